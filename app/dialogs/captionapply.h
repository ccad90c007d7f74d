#pragma once
// Applies a window's caption rows (app/texts/captions.h) to its objects, found by object name
// under a root widget: the window itself for its title, a page of a tab widget, a button, label
// or group, an item of a list, combo box or radio group, or an action.

#include <string>
#include <string_view>
#include <vector>

class QWidget;

// Language 0 to 2 or DesignCaptions; any other value changes nothing. Returns the number of
// rows applied. A row whose object (or item, or page) is missing applies nothing and is added to
// misses as "object[item]", so that a window that lost a control is reported, not passed over.
int ApplyCaptions(QWidget* root, std::string_view window, int language,
                  std::vector<std::string>* misses = nullptr);

// The buttons, check boxes, labels and group titles under root, placed by hand (not by a layout), whose
// caption is wider than the control, as "object: text"; a translation must fit its control.
std::vector<std::string> CaptionsThatDoNotFit(QWidget* root);
