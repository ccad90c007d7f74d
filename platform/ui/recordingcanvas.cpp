/*
 * Every override here takes the same two steps: Log appends an entry to calls_, then the TCanvas
 * method of that name draws with the same arguments. Log copies Pen, Brush and Font as they stand,
 * so a caller must set them before the drawing call they are meant for. Entries gather in call
 * order until ClearCalls.
 */
#include "recordingcanvas.h"

#include <utility>

void TRecordingCanvas::Log(std::string operation, std::vector<int> args, std::string text, TColor color) {
    calls_.push_back({std::move(operation), std::move(args), std::move(text), Pen, Brush, Font, color});
}

// Matches the name exactly and returns copies, so the result outlives ClearCalls; a name that was
// not logged gives an empty vector.
std::vector<TCanvasCall> TRecordingCanvas::CallsOf(const std::string& operation) const {
    std::vector<TCanvasCall> found;
    for (const TCanvasCall& call : calls_)
        if (call.Operation == operation) found.push_back(call);
    return found;
}

void TRecordingCanvas::MoveTo(int x, int y) {
    Log("MoveTo", {x, y});
    TCanvas::MoveTo(x, y);
}

void TRecordingCanvas::LineTo(int x, int y) {
    Log("LineTo", {x, y});
    TCanvas::LineTo(x, y);
}

void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Log("Rectangle", {x1, y1, x2, y2});
    TCanvas::Rectangle(x1, y1, x2, y2);
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Log("Ellipse", {x1, y1, x2, y2});
    TCanvas::Ellipse(x1, y1, x2, y2);
}

void TRecordingCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Log("Arc", {x1, y1, x2, y2, x3, y3, x4, y4});
    TCanvas::Arc(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TRecordingCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Log("Pie", {x1, y1, x2, y2, x3, y3, x4, y4});
    TCanvas::Pie(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TRecordingCanvas::FillRect(const TRect& r) {
    Log("FillRect", {r.Left, r.Top, r.Right, r.Bottom});
    TCanvas::FillRect(r);
}

void TRecordingCanvas::TextOut(int x, int y, const std::string& text) {
    Log("TextOut", {x, y}, text);
    TCanvas::TextOut(x, y, text);
}

void TRecordingCanvas::TextRect(const TRect& box, int x, int y, const std::string& text) {
    Log("TextRect", {box.Left, box.Top, box.Right, box.Bottom, x, y}, text);
    TCanvas::TextRect(box, x, y, text);
}

void TRecordingCanvas::SetPixel(int x, int y, TColor color) {
    // The empty text fills its parameter so that the colour reaches the entry; the other
    // operations leave Color at clBlack.
    Log("SetPixel", {x, y}, {}, color);
    TCanvas::SetPixel(x, y, color);
}

void TRecordingCanvas::StretchDraw(const TRect& dest, const QImage& source) {
    // A 5 x 4 source drawn into (0, 0, 10, 20) logs {0, 0, 10, 20, 5, 4}.
    Log("StretchDraw", {dest.Left, dest.Top, dest.Right, dest.Bottom, source.width(), source.height()});
    TCanvas::StretchDraw(dest, source);
}
