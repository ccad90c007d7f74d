#pragma once
// How far File > Open's load of a project has come, on the main window's status line: the file's
// name as the status text and a bar with the percent done (the text read, then the part drawn).
// The load holds the user-interface thread and runs no events, so the status line is painted at
// once each time it changes; a load that ends soon shows nothing at all.

#include "projectfile.h"

#include <QString>
#include <cstdint>
#include <string>

class QProgressBar;
class QStatusBar;

class TOpenProgress final : public TReadProgress {
public:
    // Nothing shows before a load has run this long, and the bar is painted at most this often.
    static constexpr std::int64_t ShowAfterMs = 300;
    static constexpr std::int64_t PaintEveryMs = 100;

    // The bar ("OpenProgress") joins the status line hidden.
    explicit TOpenProgress(QStatusBar* status);
    // A load of fileName begins now.
    void Begin(const std::string& fileName);
    void Progress(int percent) override;
    // The bar goes and the status text the load found returns, painted at once.
    void Ended() override;

private:
    // The file's name and the bar at percent, painted at once.
    void Show(int percent);

    QStatusBar* status_;
    QProgressBar* bar_;
    QString text_;
    QString kept_;
    std::int64_t beganMs_ = 0;
    std::int64_t paintedMs_ = 0;
    bool shown_ = false;
};
