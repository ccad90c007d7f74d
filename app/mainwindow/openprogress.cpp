#include "openprogress.h"

#include "kdmessage.h"
#include "waitservices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <filesystem>

namespace {

// "Opening %1 ...": the name of the file being read.
constexpr int kOpeningText = 6057;
// As wide as the part program's run progress beside it.
constexpr int kBarWidth = 160;

} // namespace

TOpenProgress::TOpenProgress(QStatusBar* status) : status_(status), bar_(new QProgressBar(status)) {
    bar_->setObjectName("OpenProgress");
    bar_->setMaximumWidth(kBarWidth);
    bar_->setRange(0, 100);
    bar_->setTextVisible(true);
    bar_->hide();
    status_->addPermanentWidget(bar_);
}

void TOpenProgress::Begin(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    text_ = QString::fromStdString(FillText(MessageTable().Text(kOpeningText), {name}));
    beganMs_ = tavro::MonotonicMs();
    shown_ = false;
}

void TOpenProgress::Progress(int percent) {
    const std::int64_t now = tavro::MonotonicMs();
    if (!shown_) {
        if (now - beganMs_ < ShowAfterMs) return;
        Show(percent);
    } else if (now - paintedMs_ >= PaintEveryMs) {
        // A shown bar paints itself at once when its look changes.
        bar_->setValue(percent);
    } else {
        return;
    }
    paintedMs_ = now;
}

void TOpenProgress::Ended() {
    if (!shown_) return;
    shown_ = false;
    bar_->hide();
    status_->showMessage(kept_);
    status_->repaint();
}

void TOpenProgress::Show(int percent) {
    shown_ = true;
    kept_ = status_->currentMessage();
    bar_->setValue(percent);
    status_->showMessage(text_);
    bar_->show();
    // The bar takes its place on the status line now: only the line's own layout request is
    // delivered, no input, so nothing reaches the part half read.
    QCoreApplication::sendPostedEvents(status_, QEvent::LayoutRequest);
    status_->repaint();
}
