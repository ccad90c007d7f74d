#pragma once
// The live image's own box (File, "Show ImageBox"): shown, the live image leaves its page for a
// window of its own above the main window, so it stays in sight while the drawing's page is on;
// hidden again, or when that window is closed, the image goes back into its page where it was.
// The main window keeps its size and layout either way, so showing and hiding it twice returns
// to the start.

#include <QObject>

#include <functional>

class QWidget;

class TImageBox : public QObject {
public:
    // The box is the window's panel that becomes the image's window; the image is what it shows.
    TImageBox(QWidget& box, QWidget& image, QWidget& mainWindow);

    bool Shown() const { return shown_; }
    void SetShown(bool shown);
    // The language switch wrote the panel's caption: a shown box takes it as its title.
    void FollowCaption();
    // Runs when the box was closed by its own window's close button.
    std::function<void()> OnClosed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void Hide();

    QWidget& box_;
    QWidget& image_;
    QWidget& main_;
    QWidget* imageHome_ = nullptr;
    int imageIndex_ = -1;
    QWidget* boxHome_ = nullptr;
    int boxIndex_ = -1;
    bool shown_ = false;
};
