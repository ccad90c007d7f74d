#pragma once
// The measured point and the building block of every other element: a pixel position on the
// element drawing (or the camera image), a global (machine) position and a local (part) position,
// with the tolerance records of its X, Y and true position.

#include "element.h"
#include "tolerance.h"

#include <iosfwd>
#include <memory>
#include <span>
#include <string>

class TImgPoint;

// Truncates toward zero and clamps to the int range, so a position far off the drawing never
// overflows; false, with pixel unchanged, for NaN. Each coordinate is clamped alone, which turns
// the direction between two far points: lines clip with the unclamped positions (TPoint2D's
// ExactPixelX and ExactPixelY) before they become pixels.
bool ToPixel(double value, int& pixel);
// An integer sum or offset in pixels, clamped to the int range.
int ClampPixel(long long value);

// The segment between two points' drawing positions in the canvas pen: from their pixels while
// both fit the int range, else the part of it near the canvas, clipped in double so that a far
// end keeps its direction. Polylines of the elements draw through it.
void DrawSegment(TCanvas* canvas, const TPoint2D& from, const TPoint2D& to);

// The type name a point was read with: "Point2D", shared by every point, unless a text named it
// otherwise (TTypeName).
inline constexpr char kPoint2DTypeName[] = "Point2D";
using TPointName = TTypeName<kPoint2DTypeName>;

class TPoint2D : public TElement {
public:
    // Index among the defining points of the element that holds this point (first, where the
    // element's fields leave room).
    int HitPart = 0;
    double LocalX = 0.0;
    double LocalY = 0.0;
    TPointName Name;
    int PixelX = 0;
    int PixelY = 0;
    // The drawing position before it was clamped into the int range (whole pixels, as PixelX and
    // PixelY), kept by GlobalToPixel; read it through ExactPixelX and ExactPixelY.
    double UnclampedPixelX = 0.0;
    double UnclampedPixelY = 0.0;
    double GlobalX = 0.0;
    double GlobalY = 0.0;
    // The tolerance records: "Point2D_X" (local X), "Point2D_Y" (local Y) and
    // "Point2D_SVT_PositionRFS" (the value is its nominal). Held in a block made when one is first
    // written: the points inside other elements never use theirs.
    enum Record { XRecord, YRecord, PositionRecord, RecordCount };
    TStandardValue_Tolerance& XTolerance() { return records_[XRecord]; }
    TStandardValue_Tolerance& YTolerance() { return records_[YRecord]; }
    TStandardValue_Tolerance& PositionTolerance() { return records_[PositionRecord]; }
    const TStandardValue_Tolerance& XTolerance() const { return records_[XRecord]; }
    const TStandardValue_Tolerance& YTolerance() const { return records_[YRecord]; }
    const TStandardValue_Tolerance& PositionTolerance() const { return records_[PositionRecord]; }
    const TRecordBlock<RecordCount>& Records() const { return records_; }

    TPoint2D();
    TPoint2D(int pixelX, int pixelY, const TColor& color);
    TPoint2D(const TPoint2D& other);
    TPoint2D& operator=(const TPoint2D& other);
    ~TPoint2D() override;

    // Positions, boxes, colour, hit part, records, number and checked flag; the name becomes
    // "Point2D" and the pen width 1. The label box, pen style and recall mark stay.
    void Assign(const TPoint2D& other);
    void AssignTolerances(const TPoint2D& other);
    // Sum of the pixel and of the global positions (middle points halve it).
    friend TPoint2D operator+(const TPoint2D& a, const TPoint2D& b);
    bool SamePixel(const TPoint2D& other) const { return PixelX == other.PixelX && PixelY == other.PixelY; }
    // The pixel position in double: the unclamped one while it still clamps to PixelX and PixelY,
    // else (they were set on their own since) PixelX and PixelY themselves.
    double ExactPixelX() const;
    double ExactPixelY() const;

    int GetPixelX() const { return PixelX; }
    int GetPixelY() const { return PixelY; }
    void SetPixelX(int x) { PixelX = x; }
    void SetPixelY(int y) { PixelY = y; }
    double GetX() const { return GlobalX; }
    double GetY() const { return GlobalY; }
    void SetX(double x) { GlobalX = x; }
    void SetY(double y) { GlobalY = y; }

    void SetFromImgPoint(const TImgPoint& point);
    // The record's real position := the global (local = false) or the local position.
    void ToImgPoint(TImgPoint& point, bool local) const;
    // X and Y by their limits, then the true position against their nominals; no datum.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    // Twice the distance of the local position from the nominals, as the position record's value.
    void ComputeTruePosition();

    void Draw(TCanvas* canvas) override;
    // Draws without regard to the drawing's borders or the cross-mark switch; without a second
    // canvas it draws on the first only.
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // Adds the picked camera point to the set as a new point. Refused (false, nothing added)
    // without a calibration or when the calibration cannot map the pixel.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault the stream fails and the point is left as it was.
    void Read(std::istream& in) override;
    void DrawNumber(TCanvas* canvas, int index) override;
    void AddTreeNode(TCanvas* canvas, TTreeView* first, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override;
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override;
    void GlobalToLocal(TGrid* grid) override;
    bool HitTest(const TPoint2D& probe, TPoint2D& hit) const override;
    void UpdateRealBox() override;
    void UpdatePixelBox() override;
    void GlobalToPixel(TGrid* grid) override;
    void IndexPoints() override { HitPart = 0; }
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;
    // X, Y and true position, all lengths.
    void ForEachRecord(const TRecordVisitor& visit) override;
    // Nominals that were never entered follow the local position, in written records only
    // (TRecordBlock::Follow).
    void FollowNominals() override;

    // First output-quantity flag of the point's result rows.
    static constexpr int FirstOutputFlag = 0;
    // The fewest characters the text form takes: 29 one-character items (name, X, Y, three
    // records of at least eight items, number, checked flag) with a separator between them.
    // Lists of points check their counts against it.
    static constexpr std::size_t MinTextChars = 57;

protected:
    // The fields of the text form, read apart so a fault changes nothing.
    struct TextForm {
        std::string Name;
        double GlobalX = 0.0;
        double GlobalY = 0.0;
        TRecordBlock<RecordCount>::Records Records;
        int Number = -1;
        bool Checked = true;
    };
    // False (the stream failed) on a fault; the point is not changed either way.
    bool ReadText(std::istream& in, TextForm& text) const;
    void ApplyText(const TextForm& text);

private:
    TRecordBlock<RecordCount> records_;

    void DrawCross(TCanvas* canvas) const;
    // The pen, then the cross or (cross marks off) the single pixel, while inside the drawing.
    void Paint(TCanvas* canvas, TColor color, int width, TColor pixelColor) const;
};

// The first of points within the pick distance of probe, copied into hit with HitPart :=
// firstPart + its position; false when none is. Elements made of point lists report their picks
// through it.
bool HitTestPoints(std::span<const TPoint2D> points, const TPoint2D& probe, TPoint2D& hit, int firstPart = 0);
// Each point's HitPart := firstPart + its position.
void IndexPointList(std::span<TPoint2D> points, int firstPart = 0);

// The camera pixel of point through the calibration: work's pixel := point's pixel, work's real
// := the stage position, point's global := that position. When the calibration is null or cannot
// map the pixel, work's real position and point stay as they were and the result is false.
bool PixelToGlobalByCalibration(TImgPoint& work, TPoint2D& point, TCalibrate* calibration);
// The inverse: work's real := point's global, work's pixel := the camera pixel, point's pixel :=
// that pixel truncated toward zero. False, leaving work's pixel and point as they were, when the
// calibration is null or cannot map the position.
bool GlobalToPixelByCalibration(TImgPoint& work, TPoint2D& point, TCalibrate* calibration);

// One pick of a point-by-point input, PointsTaken raised before the call and lowered here to
// PointsNeeded: picked becomes a red point (0xFF) at the pixel with its stage position. False,
// the counter stepped back (not below 0), when the calibration cannot place the pixel; false,
// nothing changed, while PointsTaken is below 1 and the input needs more.
bool TakePick(int pixelX, int pixelY, TCalibrate* calibration, TPoint2D& picked);
