/*
 * Supplies the pages' small shared parts: a radio group addressed by index, a coloured lamp,
 * message texts for the motion library's statuses, and readers that turn an edit field into a
 * number. The readers build on each other: the quiet one parses, the next adds a message for bad
 * text, and the last also refuses negative numbers. Statuses go through Failed, which shows a text
 * for a nonzero code and tells the caller whether to stop. An empty result from the two readers
 * with messages means that the user has already been told.
 */
#include "controls.h"

#include "services.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <map>
#include <string>

namespace bandor {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int index, QWidget* parent)
    : QGroupBox(title, parent) {
    auto* layout = new QVBoxLayout(this);
    // A QButtonGroup is exclusive by default, so checking one button unchecks the others.
    group_ = new QButtonGroup(this);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        group_->addButton(button);
        layout->addWidget(button);
        // The order of items_ is what gives a button its index, so it must follow the order of the
        // titles.
        items_.push_back(button);
    }
    // This has to wait until the buttons exist; before that, any index would count as out of range
    // and clear the group.
    SetItemIndex(index);
}

int RadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked()) return static_cast<int>(i);
    // No button is checked, as after SetItemIndex(-1). Callers have to handle this before using
    // the result as an index.
    return -1;
}

void RadioGroup::SetItemIndex(int index) {
    // An index outside the list, -1 included, means no choice and goes on to clear the group.
    if (index >= 0 && index < static_cast<int>(items_.size())) {
        items_[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    group_->setExclusive(false);
    for (QRadioButton* b : items_)
        b->setChecked(false);
    // Without this, the user could check several buttons at once and ItemIndex would report the
    // first of them.
    group_->setExclusive(true);
}

Lamp::Lamp(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setFixedSize(shape == Shape::Circle ? QSize(18, 18) : QSize(40, 18));
}

void Lamp::SetColor(const QColor& color) {
    // Setting the same colour again costs no repaint, so a lamp can be refreshed often.
    if (color == color_) return;
    color_ = color;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(color_);
    // The shape is drawn one pixel inside the widget, so its outline is not cut off at the edge:
    // the 18 x 18 circle lamp draws in 16 x 16.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (shape_ == Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 5, 5);
}

namespace {

// What each status of the motion library means. A code means the same check in most calls; where
// it stands for another check in some, the sentence names both.
const std::map<std::uint16_t, const char*>& Sentences() {
    // The table is built at the first call and kept for the life of the program. The codes have
    // gaps, 4 for one, and the hexadecimal ones go from 0x2009 straight to 0x2010, so a new entry
    // needs its exact number.
    static const std::map<std::uint16_t, const char*> sentences{
        {1, "The board number is above 15."},
        {2, "The board is not present."},
        {3, "A request to the board failed (looking for boards: none was found)."},
        {5, "The board's main status could not be read."},
        {6, "The axes do not suit this call: none or more than four, more than one where one is needed, or "
            "a set the board cannot interpolate."},
        {7, "The speed multiplier is above 500 (for the range register: the range is below 16000)."},
        {8, "The speed multiplier is 0 (for the range register: the range is above 8000000)."},
        {9, "The start speed is below the slowest the board can run, or the drive speed is below the start "
            "speed."},
        {10, "The start speed is above the fastest the board can run (8000 x multiplier), or above the drive "
             "speed."},
        {11, "The drive speed is above the maximum speed, or the maximum speed is above 8000 x multiplier."},
        {12, "The drive speed is below the slowest the board can run, or below the start speed."},
        {13, "The drive speed is above the fastest the board can run (8000 x multiplier), or the start speed "
             "is above the drive speed."},
        {14, "The acceleration is below the least the board can take."},
        {15, "The acceleration is above the most the board can take."},
        {16, "The deceleration is below the least the board can take."},
        {17, "The deceleration is above the most the board can take."},
        {18, "The rate of acceleration is too large."},
        {19, "The rate of acceleration is too small."},
        {20, "The position lies above the COMP+ register of its axis."},
        {21, "The position lies below the COMP- register of its axis."},
        {22, "The circle centre lies too far above the start point."},
        {23, "The circle centre lies too far below the start point."},
        {24, "The move is longer than 268435455 pulses."},
        {25, "An axis of the call is still driving."},
        {31, "The new drive speed is above the maximum speed."},
        {32, "The new drive speed is below the start speed."},
        {36, "The general outputs show the drive status (OUT4~7 Operation) and cannot be switched."},
        {37, "The library knows no register of that number."},
        {38, "A command or register access of the move, check or bit-pattern run failed."},
        {39, "The interrupt could not be armed."},
        {40, "The board is not open."},
        {41, "There is no bit-pattern data left."},
        {0x2001, "Writing register WR1 failed."},
        {0x2002, "Writing register WR2 failed."},
        {0x2003, "Writing register WR3 failed."},
        {0x2004, "Writing register WR4 failed."},
        {0x2005, "Writing register WR5 failed."},
        {0x2008, "Writing the start speed (SV) failed."},
        {0x2009, "Writing the acceleration (A) failed."},
        {0x2010, "Writing the deceleration (D) failed."},
        {0x2011, "Writing the rate of acceleration (K) failed."},
        {0x2013, "Writing the drive speed (V) failed."},
        {0x2014, "Writing the range (R) failed."},
        {0x2015, "Writing the pulses or the end point (P) failed."},
        {0x2016, "Writing the extension register (EXT) failed."},
        {0x2017, "Reading the extension register (EXT) failed."},
        {0x2018, "Writing the circle centre (C) failed."},
        {0x2019, "The bit-pattern buffer is full."},
    };
    return sentences;
}

} // namespace

std::string StatusText(std::uint16_t status) {
    std::string text = "Error " + std::to_string(status);
    const auto it = Sentences().find(status);
    // A status without a sentence still shows its number: 4 gives just "Error 4". Numbers appear
    // in decimal, so 0x2001 reads "Error 8193".
    if (it != Sentences().end()) text += std::string("\n") + it->second;
    return text;
}

// Without a status the text is the word alone, with no number and no sentence.
void ShowError(std::optional<std::uint16_t> status) {
    const std::string text = status ? StatusText(*status) : std::string("Error ");
    tavro::MessageBox(text, "Bandor", tavro::MsgButtons::Ok);
}

// The result is true on failure, so a caller can show the message and leave in one step. Status 0
// is success and shows nothing.
bool Failed(std::uint16_t status) {
    if (status) ShowError(status);
    return status != 0;
}

// Spaces around the number are ignored, so " 42 " gives 42. An empty field, "4.5" or 3000000000,
// which does not fit an int, gives no value and no message.
std::optional<std::int32_t> QuietIntOf(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<std::int32_t> IntOf(const QLineEdit* edit) {
    const std::optional<std::int32_t> value = QuietIntOf(edit);
    if (!value)
        tavro::MessageBox("'" + edit->text().toStdString() + "' is not a valid integer value", "Bandor",
                          tavro::MsgButtons::Ok);
    return value;
}

std::optional<std::int32_t> UnsignedOf(const QLineEdit* edit, const char* name) {
    const std::optional<std::int32_t> value = IntOf(edit);
    // This passes on two cases: no value, which IntOf has already reported, and a number from 0
    // up. A second message for the first case would be one too many.
    if (!value || *value >= 0) return value;
    // The field's name and the refused number go into the text, so that -5 in "Drive Speed" can be
    // told from a wrong entry in another field.
    tavro::MessageBox(std::string(name) + " " + std::to_string(*value) +
                          " is negative: the board takes speeds, accelerations and their rates from 0 up.",
                      "Bandor", tavro::MsgButtons::Ok);
    return std::nullopt;
}

} // namespace bandor
