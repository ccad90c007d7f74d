#pragma once
// The few control kinds the pages share: a titled group of radio buttons with an item index, a
// round or rounded lamp, and the error box every failing board call shows.

#include <QColor>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace bandor {

class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& title, const QStringList& items, int index, QWidget* parent = nullptr);
    int ItemIndex() const;        // -1 when none is chosen
    void SetItemIndex(int index); // -1 chooses none
    QRadioButton* Item(int i) const { return items_[static_cast<std::size_t>(i)]; }

private:
    std::vector<QRadioButton*> items_;
    QButtonGroup* group_;
};

class Lamp : public QWidget {
public:
    enum class Shape { Circle, RoundRect };
    explicit Lamp(Shape shape, QWidget* parent = nullptr);
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Shape shape_;
    QColor color_ = Qt::green;
};

inline const QColor kLime{0, 255, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kBlue{0, 0, 255};

// "Error " and the status in decimal, and on a line of its own what the status means.
std::string StatusText(std::uint16_t status);
// The error box of a failing board call: StatusText; an empty status shows "Error " alone.
void ShowError(std::optional<std::uint16_t> status);
// True (with the error box shown) when a board call failed.
bool Failed(std::uint16_t status);
// The integer an edit holds; a message naming the text and nullopt when it holds none.
std::optional<std::int32_t> IntOf(const QLineEdit* edit);
// The same without a message (for timers, which would show one on every tick).
std::optional<std::int32_t> QuietIntOf(const QLineEdit* edit);
// A speed, acceleration or rate of acceleration, named as its field is ("SV"): the board takes them
// unsigned, where a negative one reads as far above its fastest, so a negative one is refused as
// negative (a message and nullopt), as is text that holds no integer.
std::optional<std::int32_t> UnsignedOf(const QLineEdit* edit, const char* name);

} // namespace bandor
