// The construction and coordinate tools while the measurement document learns: each completed
// construction or frame becomes one stored step with its picks, its element copies and numbers,
// and its frame number; with learning off, or without a document, they only show their elements.

#include "toolbench.h"

#include "autoinspection.h"
#include "listbox.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// The part, every element of it the product of a stored step of its own, so element positions
// and steps agree as they do in a program being taught.
struct RecordingBench : ToolBench {
    // These names are positions in set.Elements, so their order must match the order in which the
    // constructor makes the elements: kA is 0, kPair is 7, and kParts, the last, is the count of
    // 10.
    enum : int { kA, kB, kC, kL1, kL2, kC1, kC2, kPair, kFar, kL3, kParts };

    // Set, document and list are linked to each other first, then the part is built, given its
    // steps, and learning is switched on last.
    RecordingBench() {
        doc.MeasuringSet = &set;
        doc.StepList = &list;
        set.Document = &doc;
        Point(0, 0);
        Point(10, 0);
        Point(3, 4);
        Segment(0, -10, 0, 10);
        Segment(-10, 5, 10, 5);
        Circle(0, 0, 5);
        Circle(6, 0, 5);
        // The pair's lines run along y = -3 and y = -6, far enough apart that a click at y = -5.5
        // is plainly nearer to the second.
        TLine first, second;
        first.StartPoint.GlobalX = -10, first.StartPoint.GlobalY = -3;
        first.EndPoint.GlobalX = 10, first.EndPoint.GlobalY = -3;
        second.StartPoint.GlobalX = -10, second.StartPoint.GlobalY = -6;
        second.EndPoint.GlobalX = 10, second.EndPoint.GlobalY = -6;
        first.UpdateLengthAndDeltas();
        second.UpdateLengthAndDeltas();
        Pair(first, second);
        Point(20, 0);
        Segment(-10, 8, 10, 8);
        // The steps are pushed straight into the document instead of being committed, so the list
        // stays empty. Element i, its Number and its step index are all i, and the first
        // construction recorded afterwards becomes step 10.
        for (int i = 0; i < kParts; ++i) {
            TAutoMethodInspection step;
            step.Kind = 22;
            step.ElementIndex = i;
            doc.Steps.push_back(step);
            set.Elements[static_cast<std::size_t>(i)]->Number = i;
        }
        set.DistanceDialog = &dialog;
        Learn(true);
    }
    // Clears the count of frame picks, so that a frame left half picked in one bench does not
    // carry its picks into the next.
    ~RecordingBench() { FramePickCount = 0; }

    // Recording needs both fields: with Learning at 1 and Mode at 0 the tools already store
    // nothing.
    void Learn(bool on) {
        doc.Learning = on ? 1 : 0;
        doc.Mode = on ? 1 : 0;
    }
    // A click at machine position (x, y) on the element.
    void PickAt(int index, double x, double y) {
        // The scope object lives to the end of the function, so it covers the conversion to pixels
        // as well as the pick made with them.
        const TGeometricSet::TViewScope scope(set);
        TPoint2D p;
        p.GlobalX = x;
        p.GlobalY = y;
        p.GlobalToPixel(&set.Grid);
        Pick(index, p.PixelX, p.PixelY);
    }
    // Picking near the end point is what gives point index 1 in the step's table, as the row with
    // the line to a line's end expects.
    void PickEnd(int line) { PickNear(line, Line(line).EndPoint); }
    void Frame(std::int16_t mode, const TCoordinateSetup* offset = nullptr) {
        set.StartCoordinateCommand(mode, offset);
    }

    TAutoInspection doc;
    TListBox list;
    DistanceDialog dialog;
    Messages messages;
};

using B = RecordingBench;
using Picks = std::vector<std::pair<int, int>>;

// One row of the session: drive operates the tool, and the other fields say what the single step
// it stores must hold. The picks are pairs of element index and point index, where -1 is the point
// index expected for a circle or line taken as a whole.
struct RecordedCase {
    const char* what;
    std::function<void(B&)> drive;
    int kind;
    Picks picks;
    // Type names of the step's copies, first slot first; as many elements were produced.
    std::vector<std::string> copies;
    int frameNumber; // checked for coordinate steps only (0: not checked)
    // Extra checks for one row, run after the common ones; nullptr when there are none.
    std::function<void(B&, const TAutoMethodInspection&)> more;
};

const TCoordinateSetup kOffset{1.0, 2.0, 0.1};

// One teaching session, in order: each row is one construction or frame, stored as the next step.
const RecordedCase kSession[] = {
    {"point",
     [](B& b) {
         // In these rows the stored kind is the tool's number plus 32: Select(0) gives 32 and
         // Select(17) gives 49. For the frame commands it is the command less 949, so 1002 gives
         // 53 and 1010 gives 61.
         b.Select(0);
         b.Pick(B::kA, 0, 0);
     },
     32,
     {{B::kA, 0}},
     {"Point2D"},
     0,
     nullptr},
    {"line to a line's end",
     [](B& b) {
         b.Select(1);
         b.Pick(B::kC, 0, 0);
         b.PickEnd(B::kL2);
     },
     33,
     {{B::kC, 0}, {B::kL2, 1}},
     {"Line"},
     0,
     nullptr},
    {"circle after a reselection and a refused circle",
     [](B& b) {
         b.Select(2);
         b.Pick(B::kFar, 0, 0);
         // Selecting the tool again drops the pick of kFar, which would otherwise stand first in
         // the step's table.
         b.Select(2);
         // kA, kB and kFar all lie on y = 0, so the first three picks give no circle and bring the
         // message. The tool starts afresh, and the next three, with kC at (3, 4), complete it.
         for (int i : {B::kA, B::kB, B::kFar, B::kA, B::kB, B::kC})
             b.Pick(i, 0, 0);
         EXPECT_EQ(b.messages.Texts(), std::vector<std::string>{Messages::Text(kMsgSameLine)});
     },
     34,
     {{B::kA, 0}, {B::kB, 0}, {B::kC, 0}},
     {"Circle"},
     0,
     nullptr},
    {"arc, its second point given twice",
     [](B& b) {
         b.Select(15);
         // The second kA is refused but the first stays, so kB and kC complete the arc and the
         // table holds kA once.
         for (int i : {B::kA, B::kA, B::kB, B::kC})
             b.Pick(i, 0, 0);
         // Compares just the last message, because the circle row has already left one on the same
         // bench.
         EXPECT_EQ(b.messages.Texts().back(), Messages::Text(kMsgSameInputPoint));
     },
     47,
     {{B::kA, 0}, {B::kB, 0}, {B::kC, 0}},
     {"Arc"},
     0,
     nullptr},
    {"middle of a pair's nearer line",
     [](B& b) {
         b.Select(5);
         // The click is 0.5 from the line at y = -6 and 2.5 from the one at y = -3, so the second
         // line is taken, with point index 1, and its middle is (0, -6).
         b.PickAt(B::kPair, 0, -5.5);
     },
     37,
     {{B::kPair, 1}},
     {"Point2D"},
     0,
     [](B& b, const TAutoMethodInspection&) { ExpectAt(b.At<TPoint2D>(b.Last()), 0, -6); }},
    {"centre distance by the method chosen",
     [](B& b) {
         // The choice has to be set before the picks: the second pick completes the construction,
         // and the choice comes back as the step's AngleMode.
         b.dialog.Choice = 2;
         b.Select(6);
         b.Pick(B::kC1, 0, 0);
         b.Pick(B::kC2, 0, 0);
     },
     38,
     {{B::kC1, -1}, {B::kC2, -1}},
     {"Line"},
     0,
     [](B&, const TAutoMethodInspection& step) { EXPECT_EQ(step.AngleMode, 2); }},
    {"crossing after two parallel lines",
     [](B& b) {
         b.Select(7);
         // kL2 and kL3 are both horizontal and do not cross, so their picks are dropped. kL1 on x
         // = 0 and kL2 on y = 5 then cross at (0, 5).
         for (int i : {B::kL2, B::kL3, B::kL1, B::kL2})
             b.Pick(i, 0, 0);
     },
     39,
     {{B::kL1, -1}, {B::kL2, -1}},
     {"TwoLineCrossPoint"},
     0,
     [](B& b, const TAutoMethodInspection& step) {
         ExpectAt(b.At<TPoint2D>(b.Last()), 0, 5);
         // The row before stored a 2 in this field, so a value left over in the record would show
         // here.
         EXPECT_EQ(step.AngleMode, 1);
     }},
    {"two circles' crossings",
     [](B& b) {
         // Circles of radius 5 around (0, 0) and (6, 0) meet at x = 3, where y is 4 or -4, since 9
         // + 16 = 25. The order of the two products is checked as well.
         b.Select(11);
         b.Pick(B::kC1, 0, 0);
         b.Pick(B::kC2, 0, 0);
     },
     43,
     {{B::kC1, -1}, {B::kC2, -1}},
     {"Point2D", "Point2D"},
     0,
     [](B& b, const TAutoMethodInspection& step) {
         ExpectAt(dynamic_cast<const TPoint2D&>(*step.FirstProduct), 3, 4);
         ExpectAt(dynamic_cast<const TPoint2D&>(*step.SecondProduct), 3, -4);
         EXPECT_TRUE(b.set.Elements.back()->IsSecondProduct);
     }},
    {"tangents from a point",
     [](B& b) {
         // kB at (10, 0) lies outside the circle of radius 5 around the origin, so there are two
         // tangents.
         b.Select(13);
         b.Pick(B::kB, 0, 0);
         b.Pick(B::kC1, 0, 0);
     },
     45,
     {{B::kB, 0}, {B::kC1, -1}},
     {"Line", "Line"},
     0,
     nullptr},
    {"circle and line crossings",
     [](B& b) {
         // The line on x = 0 runs from y = -10 to 10 and passes right through the circle of radius
         // 5, which gives two crossings.
         b.Select(10);
         b.Pick(B::kC1, 0, 0);
         b.Pick(B::kL1, 0, 0);
     },
     42,
     {{B::kC1, -1}, {B::kL1, -1}},
     {"Point2D", "Point2D"},
     0,
     nullptr},
    {"point group",
     [](B& b) {
         b.Select(17);
         for (int i : {B::kA, B::kB, B::kC})
             b.Pick(i, 0, 0);
     },
     49,
     {{B::kA, 0}, {B::kB, 0}, {B::kC, 0}},
     {"Point2DCollect"},
     0,
     nullptr},
    {"translated frame",
     [](B& b) {
         // A frame makes no element, so the row lists no copies and the element count must stay as
         // it was. This is the first frame of the bench, hence number 1.
         b.Frame(1002);
         b.PickNear(B::kC, b.At<TPoint2D>(B::kC));
     },
     53,
     {{B::kC, 0}},
     {},
     1,
     nullptr},
    {"X axis from circle to circle, with an offset",
     [](B& b) {
         b.Frame(1008, &kOffset);
         b.Pick(B::kC2, 0, 0);
         b.Pick(B::kC1, 0, 0);
     },
     59,
     {{B::kC2, 0}, {B::kC1, 0}},
     {},
     2,
     [](B&, const TAutoMethodInspection& step) {
         // The axis runs from (6, 0) to (0, 0), a direction of pi, and the step keeps the negative
         // of it. The sign is checked, although pi and -pi turn the axes alike.
         EXPECT_NEAR(step.AxisAngle, -kPi, 1e-6);
         EXPECT_EQ(step.CoordinateSetup.X, 1.0);
         EXPECT_EQ(step.CoordinateSetup.Y, 2.0);
         EXPECT_EQ(step.CoordinateSetup.Angle, 0.1);
     }},
    {"two lines' crossing after a refused third pick",
     [](B& b) {
         b.Frame(1007);
         // Two picks on the same line at (-1, -1) give its two points, recorded as point indices 0
         // and 1.
         for (int i : {B::kL1, B::kL1})
             b.Pick(i, -1, -1);
         // The point (0, 5) lies on kL1 as well as on kL2, and this pick is refused. The table
         // must end with just the four picks made afterwards.
         b.PickAt(B::kL2, 0, 5);
         for (int i : {B::kL1, B::kL1, B::kL2, B::kL2})
             b.Pick(i, -1, -1);
     },
     58,
     {{B::kL1, 0}, {B::kL1, 1}, {B::kL2, 0}, {B::kL2, 1}},
     {},
     3,
     [](B&, const TAutoMethodInspection& step) { EXPECT_NEAR(step.AxisAngle, -kPi / 2, 1e-6); }},
    {"pan of the origin",
     [](B& b) {
         b.Frame(1010);
         b.PickNear(B::kB, b.At<TPoint2D>(B::kB));
     },
     61,
     {{B::kB, 0}},
     {},
     4,
     [](B& b, const TAutoMethodInspection& step) {
         // The pan keeps the rotation already in force. The row before left a rotated and shifted
         // frame, so the third of the three flags is the one set; the row depends on its place in
         // the session.
         EXPECT_EQ(step.AxisAngle, b.set.Grid.RotOrigin.GetAngle());
         EXPECT_EQ((std::array<int, 3>{step.PanTranslated, step.PanRotated, step.PanRotatedTranslated}),
                   (std::array<int, 3>{0, 0, 1}));
     }},
    {"back to the machine frame", [](B& b) { b.set.ReturnToMachineFrame(); }, 52, {}, {}, 5, nullptr},
};

// One bench serves all rows, so that step numbers, frame numbers 1 to 5 and the frame in force run
// on from row to row. A row moved or removed changes what the later ones must expect.
TEST(Recording, EachConstructionAndFrameIsOneStepWithItsPicksCopiesAndNumbers) {
    B b;
    for (const RecordedCase& c : kSession) {
        SCOPED_TRACE(c.what);
        // The number of steps before the row is also the index of the step it stores, and so the
        // Number its elements and copies must carry.
        const int steps = static_cast<int>(b.doc.Steps.size()), elements = b.Count(), lines = b.list.Count();
        c.drive(b);
        // An assertion, because without a new step back() would give the step of the row before.
        ASSERT_EQ(static_cast<int>(b.doc.Steps.size()), steps + 1);
        const TAutoMethodInspection& step = b.doc.Steps.back();
        EXPECT_EQ(step.Kind, c.kind);
        Picks picks;
        for (const TObjectPointTable& entry : step.PointTable)
            picks.emplace_back(entry.ElementIndex, entry.PointIndex);
        EXPECT_EQ(picks, c.picks);
        if (c.frameNumber > 0) {
            EXPECT_EQ(step.FrameNumber, c.frameNumber);
        }

        const int produced = static_cast<int>(c.copies.size());
        ASSERT_EQ(b.Count(), elements + produced);
        if (produced > 0) {
            // A step with two products names the second one, which is the last element.
            EXPECT_EQ(step.ElementIndex, b.Last());
        }
        const std::shared_ptr<TElement> copies[] = {step.FirstProduct, step.SecondProduct};
        const std::uint8_t taken[] = {step.FirstProductSet, step.SecondProductSet};
        for (int slot = 0; slot < 2; ++slot) {
            SCOPED_TRACE(slot);
            if (slot >= produced) {
                // A slot beyond the products must be empty, so that no copy from an earlier step
                // remains in it.
                EXPECT_EQ(copies[slot], nullptr);
                continue;
            }
            ASSERT_NE(copies[slot], nullptr);
            EXPECT_EQ(taken[slot], 1);
            EXPECT_EQ(copies[slot]->GetName(), c.copies[static_cast<std::size_t>(slot)]);
            EXPECT_EQ(copies[slot]->Number, steps);
            const TElement& made = *b.set.Elements[static_cast<std::size_t>(elements + slot)];
            // The step owns a copy apart from the shown element; a shared object would let later
            // changes to the part reach into the program.
            EXPECT_NE(&made, copies[slot].get());
            EXPECT_EQ(made.Number, steps);
        }
        if (c.more) c.more(b, step);

        // The record is ready for the next step, the list has its line, the tool its start.
        EXPECT_EQ(b.set.RecordStep.Kind, 0);
        EXPECT_TRUE(b.set.RecordStep.PointTable.empty());
        EXPECT_TRUE(b.set.PendingCommits.empty());
        EXPECT_EQ(b.list.Count(), lines + 1);
        EXPECT_EQ(PointsTaken, 0);
        b.ExpectOneNodeEach();
    }
}

TEST(Recording, InsertedConstructionTakesItsPlaceAmongTheSteps) {
    B b;
    b.doc.InsertMode = 1;
    // Insertion goes after the current step: with step 6 current, the new step is 7 and its two
    // elements take positions 7 and 8.
    b.doc.CurrentStep = B::kC2;
    b.Select(11);
    b.Pick(B::kC1, 0, 0);
    b.Pick(B::kC2, 0, 0);
    // Both crossing points stand after the elements of the steps up to the current one.
    const int p = B::kC2 + 1;
    ASSERT_EQ(b.doc.Steps.size(), static_cast<std::size_t>(B::kParts + 1));
    EXPECT_EQ(b.doc.CurrentStep, p);
    const TAutoMethodInspection& step = b.doc.Steps[static_cast<std::size_t>(p)];
    EXPECT_EQ(step.Kind, 43);
    EXPECT_EQ(step.ElementIndex, p + 1);
    ExpectAt(b.At<TPoint2D>(p), 3, 4);
    ExpectAt(b.At<TPoint2D>(p + 1), 3, -4);
    for (int i = 0; i < b.Count(); ++i) {
        // Every element's number names its step, and that step names the element back.
        const int number = b.set.Elements[static_cast<std::size_t>(i)]->Number;
        // Elements before p keep their step, the two new ones share step p, and the later ones
        // stand one ahead of theirs. With p = 7, elements 7 and 8 belong to step 7, and the old
        // pair, now element 9, to step 8.
        const int expected = i < p ? i : i <= p + 1 ? p : i - 1;
        EXPECT_EQ(number, expected) << i;
        // Element p is the first of two products, and the step names the second, so the way back
        // does not hold for it.
        if (i != p) {
            EXPECT_EQ(b.doc.Steps[static_cast<std::size_t>(number)].ElementIndex, i) << i;
        }
    }
    EXPECT_EQ(b.list.ItemIndex(), p);
}

// The shift of a frame is typed in the part's unit and kept in machine millimetres: played back
// in either unit, the frame puts a point where the taught frame put it.
TEST(Recording, AFramesShiftPlacesThePointAlikeInEitherUnit) {
    for (const bool taughtInInch : {false, true}) {
        SCOPED_TRACE(taughtInInch ? "taught in inch" : "taught in mm");
        B b;
        if (taughtInInch) b.set.ToggleInchUnits();
        const double unit = taughtInInch ? 25.4 : 1.0;
        // Typed in inch, the shift is 1/25.4 and 0.5/25.4, which the step must keep as 1.0 and 0.5
        // mm. The angle has no length in it and is kept as it is.
        const TCoordinateSetup shift{1.0 / unit, 0.5 / unit, 0.1};
        b.Frame(1008, &shift);
        b.Pick(B::kC2, 0, 0);
        b.Pick(B::kC1, 0, 0);
        const TAutoMethodInspection step = b.doc.Steps.back();
        ASSERT_EQ(step.Kind, 59);
        EXPECT_NEAR(step.CoordinateSetup.X, 1.0, 1e-12);
        EXPECT_NEAR(step.CoordinateSetup.Y, 0.5, 1e-12);
        EXPECT_EQ(step.CoordinateSetup.Angle, 0.1);
        // A reference to the element on the part, so its local position read later in the loop is
        // the one the played frame gave it.
        const TPoint2D& probe = b.At<TPoint2D>(B::kFar);
        const double taughtX = probe.LocalX * unit, taughtY = probe.LocalY * unit;
        // The return to the machine frame in the loop would otherwise be stored as a step of its
        // own.
        b.Learn(false);
        for (const bool playedInInch : {false, true, false}) {
            SCOPED_TRACE(playedInInch ? "played in inch" : "played in mm");
            if (b.set.InchUnits != playedInInch) b.set.ToggleInchUnits();
            // Takes the taught frame away first; if it stayed in force, the first round would
            // agree without the step having done anything.
            b.set.ReturnToMachineFrame();
            b.doc.ElementTotal = b.Count();
            // A fresh copy for each round, so that whatever the evaluation writes into the step
            // does not reach the next round.
            TAutoMethodInspection played = step;
            ASSERT_TRUE(b.doc.EvaluateFrameStep(played));
            const double shown = playedInInch ? 25.4 : 1.0;
            EXPECT_NEAR(probe.LocalX * shown, taughtX, 1e-9);
            EXPECT_NEAR(probe.LocalY * shown, taughtY, 1e-9);
        }
    }
}

// Learning off, recording in another mode, or no document: the tools show their elements and
// store nothing.
TEST(Recording, NothingIsStoredWithoutLearning) {
    // Each state leaves out something different: Learn(false) clears both fields, the second
    // clears Mode alone, and the third leaves the document learning but takes it from the set.
    const std::pair<const char*, std::function<void(B&)>> states[] = {
        {"learning off", [](B& b) { b.Learn(false); }},
        {"another mode", [](B& b) { b.doc.Mode = 0; }},
        {"no document", [](B& b) { b.set.Document = nullptr; }},
    };
    for (const auto& [what, state] : states) {
        SCOPED_TRACE(what);
        B b;
        state(b);
        const std::size_t steps = b.doc.Steps.size();
        EXPECT_FALSE(b.set.RecordsConstructions());
        b.Select(0);
        b.Pick(B::kA, 0, 0);
        b.Select(11);
        b.Pick(B::kC1, 0, 0);
        b.Pick(B::kC2, 0, 0);
        b.Frame(1002);
        b.PickNear(B::kC, b.At<TPoint2D>(B::kC));
        b.set.ReturnToMachineFrame();
        // One point and two crossings are added; the frames add no elements.
        EXPECT_EQ(b.Count(), B::kParts + 3);
        EXPECT_EQ(b.doc.Steps.size(), steps);
        EXPECT_EQ(b.list.Count(), 0);
        EXPECT_TRUE(b.set.RecordStep.PointTable.empty());
        EXPECT_TRUE(b.set.PendingCommits.empty());
        EXPECT_EQ(b.set.CommittedIndex, -1);
        // The new elements are shown: the last one current, each with its node, unnumbered.
        EXPECT_EQ(b.set.Current, b.Last());
        EXPECT_EQ(b.set.Elements.back()->Number, -1);
        b.ExpectOneNodeEach();
    }
}

} // namespace

namespace {

// An image result is committed in place of being shown while the document records, so the step
// that records it finds it; either way it gets one node and the set tells where it stands.
TEST(Recording, AnImageResultIsCommittedOnlyWhileRecording) {
    for (bool learning : {true, false}) {
        SCOPED_TRACE(learning);
        B b;
        b.Learn(learning);
        TImgPoint point;
        point.RealX = 40;
        ASSERT_TRUE(b.set.AddImageElement(point));
        EXPECT_EQ(b.Count(), B::kParts + 1);
        EXPECT_EQ(b.set.AddedIndex(), b.Last());
        // CommittedIndex tells of a commit while recording and stays -1 otherwise, whereas
        // AddedIndex gives the position in both cases.
        EXPECT_EQ(b.set.CommittedIndex, learning ? b.Last() : -1);
        // The entry is still waiting because no step is committed here; storing a step is what
        // empties the list.
        EXPECT_EQ(b.set.PendingCommits.size(), learning ? 1u : 0u);
        EXPECT_EQ(b.set.Current, b.Last());
        b.ExpectOneNodeEach();
    }
}

} // namespace
