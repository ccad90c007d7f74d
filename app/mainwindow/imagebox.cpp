/*
 * Moves an image widget out of the main window into a floating tool window made from its panel,
 * and back. Show records each widget's parent and layout index, and Hide uses them to restore
 * both, so the two must alternate; SetShown sees to that through shown_. The object belongs to the
 * main window and watches the panel for its close event.
 */
#include "imagebox.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace {

// Takes the widget out of its parent's layout: the parent and the place it held there.
std::pair<QWidget*, int> TakeFromLayout(QWidget& widget) {
    QWidget* parent = widget.parentWidget();
    int index = -1;
    if (parent && parent->layout()) {
        index = parent->layout()->indexOf(&widget);
        parent->layout()->removeWidget(&widget);
    }
    return {parent, index};
}

void PutBack(QWidget& widget, QWidget* parent, int index) {
    widget.setParent(parent);
    // An index of -1, from a widget that was in no layout, makes insertWidget append.
    if (auto* layout = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr)
        layout->insertWidget(index, &widget);
}

} // namespace

TImageBox::TImageBox(QWidget& box, QWidget& image, QWidget& mainWindow)
    : QObject(&mainWindow), box_(box), image_(image), main_(mainWindow) {
    box_.installEventFilter(this);
}

void TImageBox::SetShown(bool shown) {
    if (shown == shown_) return;
    if (shown)
        Show();
    else
        Hide();
}

void TImageBox::Show() {
    // Place and size are taken before the layouts let go of the image.
    const QPoint seen = image_.mapToGlobal(QPoint(0, 0));
    const QSize size = image_.size();
    std::tie(boxHome_, boxIndex_) = TakeFromLayout(box_);
    std::tie(imageHome_, imageIndex_) = TakeFromLayout(image_);
    // A window of its own that stays above the main window; its title is the panel's caption.
    box_.setParent(&main_, Qt::Tool);
    if (auto* label = qobject_cast<QLabel*>(&box_)) {
        box_.setWindowTitle(label->text());
        // The caption now stands in the title bar; Hide copies it back from there.
        label->setText(QString());
    }
    if (!box_.layout()) {
        auto* column = new QVBoxLayout(&box_);
        column->setContentsMargins(0, 0, 0, 0);
    }
    box_.layout()->addWidget(&image_);
    image_.show();
    box_.resize(size.expandedTo(box_.minimumSize()).boundedTo(box_.maximumSize()));
    box_.move(seen);
    shown_ = true;
    box_.show();
}

void TImageBox::Hide() {
    shown_ = false;
    box_.layout()->removeWidget(&image_);
    PutBack(image_, imageHome_, imageIndex_);
    image_.show();
    box_.hide();
    if (auto* label = qobject_cast<QLabel*>(&box_)) label->setText(box_.windowTitle());
    box_.setWindowFlags(Qt::Widget);
    PutBack(box_, boxHome_, boxIndex_);
    box_.hide();
}

void TImageBox::FollowCaption() {
    auto* label = qobject_cast<QLabel*>(&box_);
    // Text set on the label while floating moves to the title; an empty label means nothing new.
    if (!shown_ || !label || label->text().isEmpty()) return;
    box_.setWindowTitle(label->text());
    label->setText(QString());
}

bool TImageBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && event->type() == QEvent::Close && shown_) {
        Hide();
        if (OnClosed) OnClosed();
        // Consuming the event keeps Qt from closing the panel, which Hide has already put back.
        // OnClosed runs only on this path, not for SetShown(false).
        return true;
    }
    return QObject::eventFilter(watched, event);
}
