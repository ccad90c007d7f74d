#include "controls.h"

#include "services.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

namespace bandor {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int index, QWidget* parent)
    : QGroupBox(title, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        group->addButton(button);
        layout->addWidget(button);
        items_.push_back(button);
    }
    SetItemIndex(index);
}

int RadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void RadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(items_.size())) {
        items_[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    for (QRadioButton* b : items_) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

Lamp::Lamp(Shape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setFixedSize(shape == Shape::Circle ? QSize(18, 18) : QSize(40, 18));
}

void Lamp::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(color_);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (shape_ == Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 5, 5);
}

void ShowError(std::optional<std::uint16_t> status) {
    const std::string text = status ? "Error " + std::to_string(*status) : std::string("Error ");
    tavro::MessageBox(text, "Bandor", tavro::MsgButtons::Ok);
}

bool Failed(std::uint16_t status) {
    if (status) ShowError(status);
    return status != 0;
}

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

} // namespace bandor
