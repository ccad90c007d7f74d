// The element tree's check pictures, driven by presses on the widget as the operator makes them.
#include "xtreeview.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <string>

namespace {

// Fixture for a two-node tree shown in its widget. The tests press at pixel positions and read the
// result back from the tree, so the widget must have followed the tree before a rectangle is asked
// of it; the press helpers refresh first for that reason.
class XTreeView : public ::testing::Test {
protected:
    // The nodes get indexes 0 and 1 in the order they are added, and the tests read and write
    // check states by those indexes.
    void SetUp() override {
        first = tree.Add(nullptr, "Circle 1");
        second = tree.Add(nullptr, "Line 2");
        widget.resize(240, 160);
        widget.show();
        widget.Refresh();
    }

    // A hand's click: the event loop runs between the press and the release, as it does while
    // the button is held.
    void Press(const QPoint& at, bool loopBeforeRelease = false) {
        widget.Refresh();
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &press);
        // Lets whatever the press queued run while the button is still down, so a rebuild of the
        // rows would happen before the release arrives.
        if (loopBeforeRelease) QCoreApplication::processEvents();
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &release);
    }
    // The rectangle is read after a refresh, since a box that the widget has not yet laid out has
    // no usable position.
    void PressBox(TTreeNode* node) {
        widget.Refresh();
        Press(widget.StateRect(node).center());
    }
    // The point is 60 pixels in from the row's left edge, far enough to miss the box and land on
    // the text.
    void PressLabel(TTreeNode* node) {
        widget.Refresh();
        Press(widget.visualRect(widget.IndexOf(node)).topLeft() + QPoint(60, 6));
    }

    // Declared before the widget, which is built on its address; members are destroyed in reverse
    // order, so the tree also outlives the widget.
    TXTreeView tree;
    TXTreeViewWidget widget{&tree};
    TTreeNode* first = nullptr;
    TTreeNode* second = nullptr;
};

TEST_F(XTreeView, APressOnTheBoxCyclesTheStateAndReportsIt) {
    struct Case {
        bool threeState;
        TCheckState before;
        TCheckState after;
    };
    // With two states grayed leads back to unchecked and checked does too; with three, checked
    // goes to grayed first. None leads to unchecked in both modes.
    const Case cases[] = {
        {false, csNone, csUnchecked},   {false, csUnchecked, csChecked}, {false, csChecked, csUnchecked},
        {false, csGrayed, csUnchecked}, {true, csNone, csUnchecked},     {true, csUnchecked, csChecked},
        {true, csChecked, csGrayed},    {true, csGrayed, csUnchecked},
    };
    std::vector<TCheckState> reported;
    tree.OnStateClick = [&](TCheckState state) { reported.push_back(state); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threeState) + " from " + std::to_string(c.before));
        tree.ThreeState = c.threeState;
        tree.FWriteCheckState(1, c.before);
        // The first node is set to checked as a control: a press that changed the wrong row would
        // show up in the last check.
        tree.FWriteCheckState(0, csChecked);
        // Emptied after the writes above, so what is compared below comes from the press alone.
        reported.clear();
        PressBox(second);
        EXPECT_EQ(tree.FReadCheckState(1), c.after);
        // Comparing whole lists checks the count as well as the value: one press gives one report,
        // carrying the new state.
        EXPECT_EQ(reported, std::vector<TCheckState>{c.after});
        EXPECT_EQ(tree.FReadCheckState(0), csChecked) << "the other node keeps its state";
    }
}

TEST_F(XTreeView, APressOnTheLabelSelectsAndKeepsTheState) {
    tree.FWriteCheckState(0, csChecked);
    int reports = 0;
    tree.OnStateClick = [&](TCheckState) { ++reports; };
    PressLabel(first);
    EXPECT_EQ(tree.FReadCheckState(0), csChecked);
    EXPECT_EQ(tree.Selected(), first);
    EXPECT_EQ(reports, 0);
}

TEST_F(XTreeView, AClickHeldWhileTheWidgetFollowsTheTreeStaysAClick) {
    // The press selects (and a press on the box cycles the state); the widget follows the tree
    // before the release comes, and the release must still be the click on that node.
    std::vector<TTreeNode*> clicked;
    QObject::connect(&widget, &QAbstractItemView::clicked,
                     [&](const QModelIndex& index) { clicked.push_back(widget.NodeOf(index)); });
    // The first node stays at none, so one cycle leaves it unchecked and a second, unwanted one
    // would leave it checked.
    tree.FWriteCheckState(1, csUnchecked);
    widget.Refresh();
    Press(widget.visualRect(widget.IndexOf(second)).topLeft() + QPoint(60, 6), true);
    Press(widget.StateRect(first).center(), true);
    EXPECT_EQ(clicked, (std::vector<TTreeNode*>{second, first}));
    EXPECT_EQ(tree.Selected(), first);
    EXPECT_EQ(tree.FReadCheckState(0), csUnchecked) << "the box's press cycled it once";
}

TEST_F(XTreeView, BoxesOffHideThePicturesAndKeepTheStates) {
    tree.FWriteCheckState(0, csChecked);
    tree.FWriteCheckState(1, csUnchecked);
    widget.Refresh();
    // Taken while the box is still there, because its rectangle is empty once the boxes are off;
    // the press below then lands where the box used to be.
    const QPoint box = widget.StateRect(first).center();
    tree.FWriteCheckBoxes(false);
    EXPECT_TRUE(widget.StateRect(first).isEmpty());
    Press(box);
    EXPECT_EQ(tree.FReadCheckState(0), csChecked) << "no box, no cycle";
    tree.FWriteCheckBoxes(true);
    EXPECT_EQ(tree.FReadCheckState(0), csChecked);
    EXPECT_EQ(tree.FReadCheckState(1), csUnchecked);
    EXPECT_FALSE(widget.StateRect(first).isEmpty());
}

TEST_F(XTreeView, IndexesOutsideTheTreeReadNoneAndWriteNothing) {
    EXPECT_EQ(tree.FReadCheckState(-1), csNone);
    EXPECT_EQ(tree.FReadCheckState(tree.Count()), csNone);
    // Count() is one past the last node. Both nodes still read none afterwards, so an outside
    // index is not moved to the nearest node.
    tree.FWriteCheckState(tree.Count(), csChecked);
    tree.FWriteCheckState(-1, csChecked);
    EXPECT_EQ(tree.FReadCheckState(0), csNone);
    EXPECT_EQ(tree.FReadCheckState(1), csNone);
}

TEST_F(XTreeView, TheWidgetPaintsTheTreesOwnPictures) {
    // The strip: four 16 x 16 cells, the box frame grey, the ticks black and silver.
    const QImage strip = CheckStatesBitmap();
    // Cell n starts at x = 16n, so the checked cell's tick is sampled at x = 2 * 16 + 6 = 38.
    ASSERT_EQ(strip.size(), QSize(64, 16));
    EXPECT_EQ(strip.pixel(0 * 16 + 2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(strip.pixel(1 * 16 + 2, 2), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(strip.pixel(2 * 16 + 6, 7), qRgb(0, 0, 0));
    EXPECT_EQ(strip.pixel(3 * 16 + 6, 7), qRgb(0xC0, 0xC0, 0xC0));
    ASSERT_EQ(tree.CheckImages().size(), 4u);

    tree.FWriteCheckState(0, csChecked);
    widget.Refresh();
    const QImage shown = widget.viewport()->grab().toImage();
    // The same offset (6, 7) inside the box as inside the strip's cell. Reading it from the
    // grabbed image assumes one image pixel per widget pixel.
    const QPoint tick = widget.StateRect(first).topLeft() + QPoint(6, 7);
    EXPECT_EQ(shown.pixel(tick), qRgb(0, 0, 0)) << "the checked picture stands in the box";
    // Qt's item delegate draws its own check box when this role holds a value, which would stand
    // beside the tree's picture.
    EXPECT_EQ(widget.IndexOf(first).data(Qt::CheckStateRole), QVariant()) << "no platform check box";
}

TEST_F(XTreeView, ANewTreeIsListedWithItsPicturesInOneInsert) {
    // The fixture's two nodes come first, so item i has top index i + 2: index 2 is checked (i =
    // 0) and index 3 unchecked (i = 1).
    for (int i = 0; i < 3000; ++i)
        tree.Add(nullptr, "[ " + std::to_string(i + 3) + " ] Point ")
            ->SetStateIndex(i % 2 ? csUnchecked : csChecked);
    int inserts = 0, changedRows = 0;
    // Connected after the nodes are added, so the counts cover what the refresh tells the view.
    QObject::connect(widget.model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    // Both ends of the range belong to it, so a change of a single row counts 1.
    QObject::connect(
        widget.model(), &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& from, const QModelIndex& to) { changedRows += to.row() - from.row() + 1; });
    widget.Refresh();
    EXPECT_EQ(inserts, 1) << "each row told alone is laid out alone";
    EXPECT_EQ(changedRows, 0) << "the rows join the view with their pictures";
    EXPECT_EQ(widget.IndexOf(tree.TopItem(2)).data(Qt::CheckStateRole), QVariant())
        << "no platform check box";

    // A box clicked changes its row only, and the row shows the new picture.
    TTreeNode* node = tree.TopItem(3); // unchecked
    // Brings the row into the 160-pixel-high widget, so its box has a place in the viewport where
    // the press can land.
    widget.scrollTo(widget.IndexOf(node));
    changedRows = 0;
    PressBox(node);
    widget.Refresh();
    EXPECT_EQ(tree.FReadCheckState(3), csChecked);
    EXPECT_EQ(changedRows, 1);
    const QImage shown = widget.viewport()->grab().toImage();
    EXPECT_EQ(shown.pixel(widget.StateRect(node).topLeft() + QPoint(6, 7)), qRgb(0, 0, 0));
}

} // namespace
