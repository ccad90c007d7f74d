#pragma once
// The template tool drawn over the live image: a rectangle about an axis, a circle through three
// points, or a circle by its centre and one point on it, each with square handles the operator
// drags. The owner asks which handle lies under the pointer on a press, moves it while the
// pointer moves, clears the grab on release, redraws after every frame and reads the geometry
// back. All coordinates are image pixels.

#include <cstdint>
#include <initializer_list>

class TImage;

struct TMyKzPoint {
    float x = 0;
    float y = 0;
};

class TMyKz {
public:
    TMyKz();

    // Each test writes its handle code into `handle` when it matches and leaves it otherwise; the
    // owner calls them in the order of codes 1, 5, 6, 2, 3, 4, so the last match wins.
    void HitTestPoint0(int x, int y);
    void HitTestPoint1(int x, int y);
    void HitTestPoint3(int x, int y);
    void HitTestCentre(int x, int y);
    void HitTestPoint4(int x, int y);
    void HitTestPoint5(int x, int y);
    void ClearHit() { handle = 0; }

    // Moves the grabbed handle of a circle template (pointer clamped to the image) and redraws.
    void MoveHandle(int x, int y);
    // Moves the grabbed handle of the rectangle template, then SetRectangle.
    void DragRectangleHandle(int x, int y);
    // Axis ends clamped to the image, half width cut to the image diagonal; draws when kind is 2.
    void SetRectangle(double x1, double y1, double x2, double y2, double half);
    void DrawRectangleTool();
    // Three coincident or collinear points (or a centre too far away to hold) keep the circle and
    // draw nothing.
    void DrawThreePointCircle();
    void DrawCircleTool();

    void GetRectangleTool(int& x0, int& y0, int& x1, int& y1, double& half, double& length) const;
    void GetRectangleCorners(TMyKzPoint& c6, TMyKzPoint& c7, TMyKzPoint& c8, TMyKzPoint& c9, TMyKzPoint& a,
                             TMyKzPoint& b) const;
    void GetCircleCentre(int& x, int& y, double& r) const;
    void GetCircleTool(TMyKzPoint& centre, TMyKzPoint& onCircle, double& r) const;

    // p0, p1 axis ends (rectangle) or first and second circle points; p2 centre; p3 third circle
    // point or point on the circle (rectangle: copy of p5); p4, p5 middles of the long sides;
    // p6 .. p9 corners.
    TMyKzPoint points[10];
    double fullWidth = 40;
    double axisLength = 40;
    double radius = 20;
    double halfWidth = 20;
    unsigned char hitRadius = 3;
    unsigned char handle = 0;
    unsigned char drawnAs = 0; // 1 rectangle, 2 circle, 0 before the first drawing
    int kind = 0;              // 0 circle through three points, 1 circle by centre, 2 rectangle
    TImage* image = nullptr;   // not owned
    int imageWidth = 0;
    int imageHeight = 0;

private:
    bool Near(const TMyKzPoint& p, int x, int y) const;
    // Filled squares of that colour (0x00BBGGRR) about the listed points.
    void HandleSquares(std::uint32_t colour, std::initializer_list<int> which);
    // The blue outline of the circle about p2 with the current radius.
    void CircleOutline();
};
