#pragma once
// The combination collection: the elements picked on the image for recall and combination, and
// the working records in which a merge of two picks builds its result. A merge answers one of
// the working records (the caller neither keeps nor frees it) or null; every distance is taken on
// real X and real Y, the stage position in millimetres.

#include "imagerecords.h"

#include <memory>
#include <optional>
#include <vector>

// One held pick: a copy of the picked element's image record, where the operator pressed, the
// element's index in the measuring set and whether the pick was taken for a part origin.
struct TCombineElement {
    std::unique_ptr<TImageElement> element;
    TImgPoint pickPoint;
    int elementIndex = 0;
    bool originPick = false;
};

class TCombineImageElement {
public:
    TImgCircle workingCircle;
    TImgLine workingLine;
    TImgEllipse workingEllipse;
    TImgPoint workingPoint;
    TImgArc workingArc;
    TImgPointGroup workingPointGroup;
    // Candidate points of the first and the second record of the last merge; every merge empties
    // both before it starts, and the overlay draws what is left in them.
    std::vector<TImgPoint> mergedPoints1;
    std::vector<TImgPoint> mergedPoints2;
    // Stage length within which a pick chooses a characteristic point; the measuring interaction
    // sets it from the calibration before every combination.
    double snapDistance = 10.0;
    // Degrees within which two lines count as parallel.
    double parallelTolerance = 10.0;
    std::vector<TCombineElement> elements;

    // Holds a complete copy of a "Point", "Line", "Circle", "Arc", "Ellipse" or "PointGroup"
    // record; any other kind, or a record whose class is not the one its kind names, adds nothing.
    void AddElement(const TImageElement& record, int elementIndex, TImgPoint pickPoint, bool originPick);
    int Count() const;
    // Drops every held pick; the working records, point lists and both numbers stay.
    void Clear();

    // Snaps with this collection's snapDistance (see snapgeometry.h).
    bool SnapToLine(const TImgPoint& probe, const TImgLine& line, TImgPoint& out) const;
    bool SnapToArc(const TImgPoint& probe, const TImgArc& arc, TImgPoint& out) const;
    bool SnapToCircle(const TImgPoint& probe, const TImgCircle& circle, TImgPoint& out) const;
    bool SnapToEllipse(const TImgPoint& probe, const TImgEllipse& ellipse, TImgPoint& out) const;

    static double PointDistance(const TImgPoint& a, const TImgPoint& b);
    static double VectorAngle(double dx, double dy);
    // The foot of the perpendicular from point onto the infinite line through line's ends, written
    // into the working point's real X and Y and answered as a copy of it. A line whose ends share
    // one real position has no foot: nothing is answered and the working point stays.
    std::optional<TImgPoint> PerpendicularFoot(const TImgPoint& point, const TImgLine& line);

    // Merges, named after their two kinds in order; each pick point travels with its record.
    TImageElement* CombinePointPoint(const TImgPoint& first, const TImgPoint& second, const TImgPoint& firstPick,
                                     const TImgPoint& secondPick);
    TImageElement* CombinePointLine(TImgPoint point, const TImgLine& line, const TImgPoint& pointPick,
                                    const TImgPoint& linePick);
    TImageElement* CombinePointPointGroup(const TImgPoint& point, const TImgPointGroup& group,
                                          const TImgPoint& pointPick, const TImgPoint& groupPick);
    TImageElement* CombinePointEllipse(TImgPoint point, const TImgEllipse& ellipse, const TImgPoint& pointPick,
                                       const TImgPoint& ellipsePick);
    TImageElement* CombineLinePointGroup(const TImgLine& line, const TImgPointGroup& group,
                                         const TImgPoint& linePick, const TImgPoint& groupPick);
    TImageElement* CombineEllipseEllipse(const TImgEllipse& first, const TImgEllipse& second,
                                         const TImgPoint& firstPick, const TImgPoint& secondPick);

private:
    void ClearMergedPoints();
    // Lists in mergedPoints2 the candidates strictly within snapDistance of pick, in order, and
    // answers a copy of the listed one nearest pick (the earlier on equal distances).
    std::optional<TImgPoint> ChooseCandidate(const TImgPoint& pick, std::initializer_list<const TImgPoint*> candidates);
};
