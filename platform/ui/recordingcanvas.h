#pragma once
// A canvas for tests that logs every drawing call with the pen, brush and font in force at that
// moment, and still draws, so a test can check both what was asked and what came out.

#include "canvas.h"

#include <string>
#include <vector>

struct TCanvasCall {
    std::string Operation; // "MoveTo", "LineTo", "Rectangle", "TextOut", ...
    std::vector<int> Args; // coordinates in call order; StretchDraw adds the source's size
    std::string Text;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TColor Color = clBlack; // SetPixel's colour
};

class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(int width = 64, int height = 64) : TCanvas(width, height) {}

    const std::vector<TCanvasCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The calls of one operation, in order.
    std::vector<TCanvasCall> CallsOf(const std::string& operation) const;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void FillRect(const TRect& r) override;
    void TextOut(int x, int y, const std::string& text) override;
    void TextRect(const TRect& box, int x, int y, const std::string& text) override;
    void SetPixel(int x, int y, TColor color) override;
    void StretchDraw(const TRect& dest, const QImage& source) override;
    using TCanvas::Rectangle;

private:
    void Log(std::string operation, std::vector<int> args, std::string text = {}, TColor color = clBlack);
    std::vector<TCanvasCall> calls_;
};
