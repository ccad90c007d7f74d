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
    // Merges the first two held picks by their kinds and drops every held pick; null, with the
    // picks kept, while fewer than two are held.
    TImageElement* Combine();
    // The merge of the two records' kinds, each pick with its own record: the working line, point
    // or arc the pair may answer, or null (also for a result that is not finite).
    TImageElement* CombinePair(const TImageElement* first, const TImageElement* second,
                               const TImgPoint& firstPick, const TImgPoint& secondPick);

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
    // The points where the tangents from point touch circle, the one farther along the polar
    // line's direction first; the point twice when it lies on the circle. False, out points
    // untouched, at the centre, inside the circle or for a result that is not finite.
    bool CircleTangentPoints(const TImgPoint& point, const TImgCircle& circle, TImgPoint& first,
                             TImgPoint& second) const;
    // Where the infinite line through line's ends crosses circle, the crossing farther along the
    // line's direction first; a touching line gives its point twice. False, out points untouched,
    // when the line misses the circle, has no direction or a result is not finite.
    static bool LineCircleCrossPoints(const TImgLine& line, const TImgCircle& circle, TImgPoint& first,
                                      TImgPoint& second);
    static bool WeightedPoint(TImgPoint& out, const TImgPoint& a, const TImgPoint& b, double w1, double w2);

    // Merges, named after their two kinds in order; each pick point travels with its record.
    TImageElement* CombinePointPoint(const TImgPoint& first, const TImgPoint& second,
                                     const TImgPoint& firstPick, const TImgPoint& secondPick);
    TImageElement* CombinePointLine(TImgPoint point, const TImgLine& line, const TImgPoint& pointPick,
                                    const TImgPoint& linePick);
    TImageElement* CombinePointPointGroup(const TImgPoint& point, const TImgPointGroup& group,
                                          const TImgPoint& pointPick, const TImgPoint& groupPick);
    TImageElement* CombinePointEllipse(TImgPoint point, const TImgEllipse& ellipse,
                                       const TImgPoint& pointPick, const TImgPoint& ellipsePick);
    TImageElement* CombinePointCircle(TImgPoint point, const TImgCircle& circle, const TImgPoint& pointPick,
                                      const TImgPoint& circlePick);
    TImageElement* CombinePointArc(TImgPoint point, const TImgArc& arc, const TImgPoint& pointPick,
                                   const TImgPoint& arcPick);
    TImageElement* CombineCircleCircle(const TImgCircle& a, const TImgCircle& b, const TImgPoint& pickA,
                                       const TImgPoint& pickB);
    TImageElement* CombineCircleArc(const TImgCircle& circle, const TImgArc& arc, const TImgPoint& circlePick,
                                    const TImgPoint& arcPick);
    TImageElement* CombineArcArc(const TImgArc& first, const TImgArc& second, const TImgPoint& firstPick,
                                 const TImgPoint& secondPick);
    TImageElement* CombineCircleEllipse(const TImgCircle& circle, const TImgEllipse& ellipse,
                                        const TImgPoint& circlePick, const TImgPoint& ellipsePick);
    TImageElement* CombineArcEllipse(const TImgArc& arc, const TImgEllipse& ellipse, const TImgPoint& arcPick,
                                     const TImgPoint& ellipsePick);
    // Halfway between the shorter line's ends and their feet on the longer line into out (start,
    // end and length); false for equal stored lengths, a longer line without direction or a
    // middle line of no length.
    bool MiddleLine(const TImgLine& a, const TImgLine& b, TImgLine& out);
    // The crossing of the two infinite lines, left in the working point; none for parallel lines.
    std::optional<TImgPoint> LineIntersection(const TImgLine& a, const TImgLine& b);
    TImageElement* CombineLineLine(const TImgLine& a, const TImgLine& b, const TImgPoint& pickA,
                                   const TImgPoint& pickB);
    TImageElement* CombineLineCircle(const TImgLine& line, const TImgCircle& circle,
                                     const TImgPoint& linePick, const TImgPoint& circlePick);
    TImageElement* CombineLineArc(const TImgLine& line, const TImgArc& arc, const TImgPoint& linePick,
                                  const TImgPoint& arcPick);
    TImageElement* CombineLineEllipse(const TImgLine& line, const TImgEllipse& ellipse,
                                      const TImgPoint& linePick, const TImgPoint& ellipsePick);
    TImageElement* CombineLinePointGroup(const TImgLine& line, const TImgPointGroup& group,
                                         const TImgPoint& linePick, const TImgPoint& groupPick);
    TImageElement* CombineEllipseEllipse(const TImgEllipse& first, const TImgEllipse& second,
                                         const TImgPoint& firstPick, const TImgPoint& secondPick);

private:
    // The working records a branch of the dispatch passes on.
    enum Accepts : unsigned { kLine = 1, kPoint = 2, kArc = 4 };
    // The working record of result's kind when the branch accepts it and it is finite, else null.
    TImageElement* Accept(const TImageElement* result, unsigned accepted);
    // Both lines picked at their midpoints give their middle line, any other picks the line merge.
    TImageElement* CombineTwoLines(const TImgLine& a, const TImgLine& b, const TImgPoint& pickA,
                                   const TImgPoint& pickB);
    TImageElement* DistanceLine(const TImgLine& a, const TImgLine& b);
    TImageElement* AngleArc(const TImgLine& a, const TImgLine& b, const TImgPoint& pickA,
                            const TImgPoint& pickB);
    static bool SameRealPosition(const TImgPoint& a, const TImgPoint& b);
    // A point nearer than this to a line lies on it.
    static constexpr double OnLineDistance = 1e-6;
    // The listed point nearest pick, the earlier on equal distances; the list is not empty.
    static const TImgPoint& NearestTo(const std::vector<TImgPoint>& list, const TImgPoint& pick);
    void ClearMergedPoints();
    // Lists in mergedPoints2 the candidates strictly within snapDistance of pick, in order, and
    // answers a copy of the listed one nearest pick (the earlier on equal distances).
    std::optional<TImgPoint> ChooseCandidate(const TImgPoint& pick,
                                             std::initializer_list<const TImgPoint*> candidates);
    // The rim candidates of two circles with distinct centres, each circle's into its own list.
    void AddCircleCircleCandidates(const TImgCircle& a, const TImgCircle& b);
};
