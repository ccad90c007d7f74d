#pragma once
// The straight-line element: a segment from a start point to an end point with its middle point,
// length and extents, eleven output quantities with their tolerance records, and its drawing
// clipped to the element drawing. Depths, regression lines and the constructed segments derive
// from it.

#include "element.h"
#include "matrix.h"
#include "point2d.h"
#include "tolerance.h"

#include <array>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TImgLine;

inline constexpr char kLineTypeName[] = "Line";

class TLine : public TElement {
public:
    // The tolerance records, in the order of the quantity names.
    enum Record {
        LengthRecord,
        StartXRecord,
        StartYRecord,
        EndXRecord,
        EndYRecord,
        DeltaXRecord,
        DeltaYRecord,
        StraightnessRecord,
        ParallelismRecord,
        AngularityRecord,
        PerpendicularityRecord,
        RecordCount
    };
    static constexpr std::array<const char*, RecordCount> QuantityNames{"Line_Length",
                                                                        "Line_SX",
                                                                        "Line_SY",
                                                                        "Line_EX",
                                                                        "Line_EY",
                                                                        "Line_DeltaX",
                                                                        "Line_DeltaY",
                                                                        "Line_SVT_Straightness",
                                                                        "Line_SVT_Parallelism",
                                                                        "Line_SVT_Angularity",
                                                                        "Line_SVT_Perpendicularity"};
    // First output-quantity flag of the line's result rows.
    static constexpr int FirstOutputFlag = 3;

    // The border points through which the visible part is drawn; written by ClipToImage.
    TPoint ClippedStart;
    TPoint ClippedEnd;
    // Extents along X and Y: global after UpdateLengthAndDeltas, local after GlobalToLocal.
    double DeltaX = 0.0;
    double DeltaY = 0.0;
    // Carried by copies only.
    int Reserved = 0;
    TTypeName<kLineTypeName> Name;
    TPoint2D StartPoint;
    TPoint2D EndPoint;
    TPoint2D MiddlePoint;
    double Length = 0.0;
    TRecordBlock<RecordCount> Tolerances;

    TLine();
    TLine(const TLine& other);
    // A line between two global positions, with its length and extents.
    static TLine Between(double startX, double startY, double endX, double endY);
    TLine& operator=(const TLine& other);
    ~TLine() override;

    // Points, colour, length, extents, boxes, clipped ends, records and checked flag; the name
    // becomes "Line" and the pen width 1. The middle point, pen style, number, label box and
    // recall mark stay.
    void Assign(const TLine& other);
    void AssignTolerances(const TLine& other);

    TPoint2D& GetStartPoint() { return StartPoint; }
    TPoint2D& GetEndPoint() { return EndPoint; }
    TPoint2D& GetMiddlePoint() { return MiddlePoint; }
    const TPoint2D& GetStartPoint() const { return StartPoint; }
    const TPoint2D& GetEndPoint() const { return EndPoint; }
    const TPoint2D& GetMiddlePoint() const { return MiddlePoint; }
    void SetStartPoint(const TPoint2D& point) { StartPoint = point; }
    void SetEndPoint(const TPoint2D& point) { EndPoint = point; }
    double GetLength() const { return Length; }
    void SetLength(double length) { Length = length; }

    void UpdateLengthAndDeltas();
    void UpdateMiddlePoint();
    // Slope (row 0) and intercept (row 1) of y = a x + b through the global ends. The ends' X must
    // differ; the crossing and foot computations do not use it.
    Matrix SlopeIntercept() const;
    void SetFromImgLine(const TImgLine& line);
    void ToImgLine(TImgLine& line, bool local) const;

    // The value of one of the seven dimensional quantities (records 0 to 6).
    double DimensionValue(int record) const;

    // Whether the start lies at a larger global X than the end or, within 1e-10 in X, at a
    // larger Y.
    bool IsForward() const;
    // For a segment from a point to its foot on reference: the side of the point, by the cross
    // product of the reference's direction and the segment, oriented to agree with IsForward()
    // wherever the X values differ by 1e-10 or more, so that every point on one side of the
    // reference gets the same answer.
    bool IsForward(const TLine& reference) const;
    // The distance of point from the infinite line through this line's global ends, positive on
    // the side IsForward(reference) calls forward; false (distance unchanged) when it would not be
    // finite.
    bool SignedDistance(const TPoint2D& point, double& distance) const;

    // All eleven records against the part's element list. A datum index outside the list skips
    // that record (its datum pointer is cleared). Virtual, so a regression line held as a line
    // still judges its shift records.
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>& elements) override;
    // Rebuilds the angularity record's reference: the datum turned by the record's angle about
    // its end of smaller X. The reference built; null, with the record unchanged, when the datum
    // is not a line.
    const TLine* BuildAngularReference(const TElement* datum);

    // The clipped ends of the infinite line on the element drawing; false when the line lies too
    // far from the drawing's centre to be drawn.
    bool ClipToImage();

    void Draw(TCanvas* canvas) override;
    void DrawDual(TCanvas* first, TCanvas* second) override;
    void DrawColored(TCanvas* canvas, TColor color, int width) override;
    std::unique_ptr<TElement> Create() const override;
    std::string GetName() const override { return Name; }
    // The first pick sets the start, the second the end and adds the measured line to the set.
    // A pick the calibration cannot map, or a line that would not be finite, is refused: false,
    // nothing changes and nothing is added.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet* set, TCalibrate* calibration) override;
    void PixelToGlobal(TGrid* grid) override;
    void GlobalToPixelRaw(TGrid* grid) override;
    void ToInch() override;
    void ToMillimetre() override;
    void Write(std::ostream& out) const override;
    // On a fault (or a type name other than this line's) the stream fails and the line is left
    // as it was.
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
    void IndexPoints() override;
    void LocalToGlobal(TGrid* grid) override;
    void Translate(double dx, double dy) override;
    void Rotate(double angle) override;
    void RotateToGlobal(TGrid* grid, double angle) override;

    // The eleven records, all lengths.
    void ForEachRecord(const TRecordVisitor& visit) override;
    // Nominals that were never entered follow the dimensional values (TRecordBlock::Follow).
    void FollowNominals() override;
    virtual void EvaluateStraightness();
    virtual void EvaluateParallelism();
    virtual void EvaluateAngularity();
    virtual void EvaluatePerpendicularity();

protected:
    // The record's datum when it is a line, else null.
    const TLine* DatumLine(Record record) const;
    // The eleven records' result rows: the dimensional ones at rows 1 to 7, the geometric ones
    // from firstGeometricRow on; row k's label is message text labels[k - 1].
    void SetLineResultRows(TStringGrid& table, int firstGeometricRow, std::span<const int> labels) const;

    // The line's fields of the text form, read apart so a fault changes nothing.
    struct TextForm {
        std::string Name;
        double Length = 0.0;
        double DeltaX = 0.0;
        double DeltaY = 0.0;
        TPoint2D Start, End, Middle;
        std::array<TStandardValue_Tolerance, RecordCount> Tolerances;
        int Number = -1;
        bool Checked = true;
    };
    // False (the stream failed) on a fault; the line is not changed either way.
    bool ReadText(std::istream& in, TextForm& text) const;
    void ApplyText(const TextForm& text);

private:
    // The pen, then the visible part and the end points on the drawing: drawn in their own colour,
    // or with the line's colour and width when colored.
    void Paint(TCanvas* canvas, TColor color, int width, bool colored);
    // The segment from an end on the drawing toward the other end, as far as the border; whether
    // one was drawn.
    bool DrawTowardBorder(TCanvas* canvas, const TPoint2D& from, const TPoint2D& toward) const;
    // The signed distances of the start and end from reference, false when either is not finite.
    bool EndDistances(const TLine& reference, double& start, double& end) const;
};
