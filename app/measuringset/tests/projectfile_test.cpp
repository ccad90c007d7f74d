#include "projectfile.h"
#include "readonlyfolder.h"

#include "elementkinds.h"
#include "files.h"
#include "filetrouble.h"
#include "geometricset.h"
#include "imagerecords.h"
#include "kdmessage.h"
#include "oneofeach.h"
#include "services.h"
#include "setbench.h"
#include "testelement.h"
#include "treeview.h"
#include "twolinecrosspoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ToCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string Text(const TElement& element) {
    std::ostringstream out;
    out.precision(12);
    element.Write(out);
    return out.str();
}

// A crossing point's text whose embedded point is named "Banana" instead of "Point2D".
std::string MisnamedCrossingPoint() {
    std::string text = Text(TTwoLineCrossPoint());
    const std::size_t at = text.find("\nPoint2D\n");
    return at == std::string::npos ? text : text.replace(at + 1, 7, "Banana");
}

std::vector<std::string> Names(const TGeometricSet& set) {
    std::vector<std::string> names;
    for (const auto& element : set.Elements)
        names.push_back(element->GetName());
    return names;
}

// A mark whose text form breaks off half-way, as a full disk does.
class TFailingMark : public TTestMark {
public:
    void Write(std::ostream& out) const override {
        out << "TestMark\n1.5\n";
        out.setstate(std::ios::badbit);
    }
};

class ProjectFileTest : public ::testing::Test {
protected:
    ProjectFileTest() : folder(fs::temp_directory_path() / ("tavro_project_" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        set.TreeView = &tree;
        set.XTreeView = &xtree;
        PixelSize = 1.0;
    }
    ~ProjectFileTest() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }

    fs::path File(const std::string& name) const { return folder / name; }

    fs::path folder;
    TTreeView tree, xtree;
    TGeometricSet set;
    tavro::MessageBoxRecorder boxes;
};

TEST_F(ProjectFileTest, ADefaultPointIsThirtyOneLines) {
    set.Elements.push_back(std::make_unique<TPoint2D>());
    auto& p = dynamic_cast<TPoint2D&>(*set.Elements.back());
    p.GlobalX = 10;
    p.GlobalY = 20;
    ASSERT_TRUE(set.SaveToFile(File("point.kdp")));
    // Judged as it is saved: the position record holds its value, 0.
    std::string expected = ProjectUnitLine(false, 1) + "Point2D\n10\n20\n";
    for (int i = 0; i < 17; ++i)
        expected += "0\n";
    expected += "1\n";
    for (int i = 0; i < 7; ++i)
        expected += "0\n";
    expected += "-1\n1\n";
    EXPECT_EQ(ReadAll(File("point.kdp")), expected);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(ProjectFileTest, AnEmptyPartIsTheUnitFlagAlone) {
    set.InchUnits = true;
    ASSERT_TRUE(set.SaveToFile(File("empty.kdp")));
    EXPECT_EQ(ReadAll(File("empty.kdp")), ProjectUnitLine(true, 0));

    TGeometricSet other;
    other.Elements.push_back(std::make_unique<TPoint2D>());
    EXPECT_TRUE(other.LoadFromFile(File("empty.kdp").string()));
    EXPECT_TRUE(other.Elements.empty());
    EXPECT_TRUE(other.InchUnits);
}

TEST_F(ProjectFileTest, EveryTypeSurvivesSavingAndLoading) {
    AddOneOfEach(set);
    const std::vector<std::string> names = Names(set);
    std::set<std::string> listed;
    for (const TElementKind& kind : ElementKinds())
        listed.insert(kind.TypeName);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), listed);
    ASSERT_TRUE(set.SaveToFile(File("a.kdp")));

    TGeometricSet second, third;
    ASSERT_TRUE(second.LoadFromFile(File("a.kdp").string()));
    EXPECT_EQ(Names(second), names);
    ASSERT_TRUE(second.SaveToFile(File("b.kdp")));
    ASSERT_TRUE(third.LoadFromFile(File("b.kdp").string()));
    ASSERT_TRUE(third.SaveToFile(File("c.kdp")));
    EXPECT_EQ(ReadAll(File("b.kdp")), ReadAll(File("c.kdp")));
    EXPECT_TRUE(boxes.Calls().empty());

    // Numbers, ticks, records and datum indices come back as stored.
    const auto& p = dynamic_cast<const TPoint2D&>(*third.Elements[0]);
    EXPECT_EQ(p.Number, 7);
    EXPECT_FALSE(p.Checked);
    EXPECT_DOUBLE_EQ(p.XTolerance().Nominal, 10.1);
    EXPECT_DOUBLE_EQ(p.XTolerance().LowerTol, 0.02);
    EXPECT_DOUBLE_EQ(p.GlobalX, 10.125);
    const auto& l = dynamic_cast<const TLine&>(*third.Elements[1]);
    EXPECT_EQ(l.Tolerances[TLine::ParallelismRecord].DatumIndex, 0);
    EXPECT_NEAR(l.StartPoint.GlobalX, 1.0 / 3, 1e-12);
    const auto& pair = dynamic_cast<const TParallelLine&>(*third.Elements[9]);
    EXPECT_DOUBLE_EQ(pair.AverageLength, 3.1);
    EXPECT_EQ(pair.Tolerances[TParallelLine::MinLengthRecord].UpperTol, 0.125);
    EXPECT_EQ(pair.SecondLine.EndPoint.GlobalY, 3.2);
    EXPECT_EQ(dynamic_cast<const TTwoLineCrossPoint&>(*third.Elements[8]).AngleMode, 3);
    // The last element is current, and every element has its node, ticked as stored.
    EXPECT_EQ(third.Current, static_cast<int>(names.size()) - 1);
    EXPECT_EQ(third.TreeNodes.size(), names.size());
}

// A loaded part holds only the records its file gives values to, and writes the file's bytes again.
TEST_F(ProjectFileTest, ALoadedPartWritesItsFileAgainByteForByte) {
    AddOneOfEach(set);
    ASSERT_TRUE(set.SaveToFile(File("a.kdp")));
    TGeometricSet loaded;
    ASSERT_TRUE(loaded.LoadFromFile(File("a.kdp").string()));
    std::ostringstream out;
    ASSERT_TRUE(WriteProject(out, loaded.InchUnits, loaded.Elements));
    EXPECT_EQ(out.str(), ReadAll(File("a.kdp")));

    const auto& line = dynamic_cast<const TLine&>(*loaded.Elements[1]);
    EXPECT_TRUE(line.Tolerances.IsWritten(TLine::ParallelismRecord)); // its datum
    EXPECT_FALSE(line.Tolerances.IsWritten(TLine::LengthRecord));
    EXPECT_FALSE(line.StartPoint.Records().IsWritten());
    const auto& pair = dynamic_cast<const TParallelLine&>(*loaded.Elements[9]);
    EXPECT_FALSE(pair.FirstLine.StartPoint.Records().IsWritten());
    EXPECT_FALSE(pair.FirstLine.Tolerances.IsWritten());
    EXPECT_TRUE(boxes.Calls().empty());
}

// The file holds no boxes and no view: loading rebuilds every element's real box and fits the
// view to the part, as adding the elements one by one did.
TEST_F(ProjectFileTest, LoadingRebuildsTheBoxesAndFitsTheView) {
    SetBench original, loaded;
    AddOneOfEach(original.set);
    // The constructed kinds were placed in the list by hand: boxed as an append would.
    for (const auto& element : original.set.Elements)
        element->UpdateRealBox();
    original.set.FitView();
    ASSERT_TRUE(original.set.SaveToFile(File("boxes.kdp")));
    ASSERT_TRUE(loaded.set.LoadFromFile(File("boxes.kdp").string()));
    ASSERT_EQ(loaded.set.Elements.size(), original.set.Elements.size());
    for (std::size_t i = 0; i < loaded.set.Elements.size(); ++i) {
        const TElement& was = *original.set.Elements[i];
        const TElement& now = *loaded.set.Elements[i];
        SCOPED_TRACE(now.GetName());
        EXPECT_NEAR(now.RealBox.Left, was.RealBox.Left, 1e-9);
        EXPECT_NEAR(now.RealBox.Top, was.RealBox.Top, 1e-9);
        EXPECT_NEAR(now.RealBox.Right, was.RealBox.Right, 1e-9);
        EXPECT_NEAR(now.RealBox.Bottom, was.RealBox.Bottom, 1e-9);
        EXPECT_EQ(now.PixelBox, was.PixelBox);
    }
    EXPECT_DOUBLE_EQ(loaded.set.View.PixelSize, original.set.View.PixelSize);
    EXPECT_EQ(loaded.set.Extent, original.set.Extent);
}

// A load draws its views once, at its end, as a full redraw of the part read draws them: also a
// part that cannot be fitted (one point, whose box is a point), shown at the kept scale.
TEST_F(ProjectFileTest, ALoadedPartIsDrawnAsARedrawDrawsIt) {
    for (const bool onePoint : {false, true}) {
        SCOPED_TRACE(onePoint ? "one point" : "one of each");
        SetBench original, loaded;
        if (onePoint) {
            original.AddPoint(3, 4);
        } else {
            AddOneOfEach(original.set);
            for (const auto& element : original.set.Elements)
                element->UpdateRealBox();
        }
        ASSERT_TRUE(original.set.SaveToFile(File("drawn.kdp")));
        ASSERT_TRUE(loaded.set.LoadFromFile(File("drawn.kdp").string()));
        const QImage drawing = loaded.drawing.Canvas()->Bitmap().copy();
        const QImage hits = loaded.hitMap.Canvas()->Bitmap().copy();
        loaded.set.RedrawAll();
        EXPECT_EQ(loaded.drawing.Canvas()->Bitmap(), drawing);
        EXPECT_EQ(loaded.hitMap.Canvas()->Bitmap(), hits);
        if (onePoint) {
            const TPoint2D& point = loaded.Point(0);
            EXPECT_EQ(loaded.hitMap.Canvas()->GetPixel(point.PixelX, point.PixelY), TColor{0});
        }
    }
}

TEST_F(ProjectFileTest, LoadingReplacesThePartAndKeepsTheFilesUnit) {
    AddOneOfEach(set);
    set.InchUnits = true;
    ASSERT_TRUE(set.SaveToFile(File("inch.kdp")));
    const std::size_t count = set.Elements.size();

    TGeometricSet other;
    AddOneOfEach(other);
    other.UndoStack.Push({});
    ASSERT_TRUE(other.LoadFromFile(File("inch.kdp").string()));
    EXPECT_EQ(other.Elements.size(), count);
    EXPECT_TRUE(other.InchUnits);
    EXPECT_TRUE(other.UndoStack.Empty());
    // Values are taken as stored, not converted.
    EXPECT_DOUBLE_EQ(dynamic_cast<const TPoint2D&>(*other.Elements[0]).GlobalX, 10.125);
}

TEST_F(ProjectFileTest, CrlfLineEndsAndBlankLinesReadLikeTheFileItself) {
    AddOneOfEach(set);
    ASSERT_TRUE(set.SaveToFile(File("lf.kdp")));
    std::string text = ToCrlf(ReadAll(File("lf.kdp")));
    text.insert(text.find("Line"), "\r\n\r\n  \r\n");
    WriteAll(File("crlf.kdp"), text + "\r\n\r\n");

    TGeometricSet fromLf, fromCrlf;
    ASSERT_TRUE(fromLf.LoadFromFile(File("lf.kdp").string()));
    ASSERT_TRUE(fromCrlf.LoadFromFile(File("crlf.kdp").string()));
    EXPECT_EQ(Names(fromCrlf), Names(set));
    ASSERT_TRUE(fromLf.SaveToFile(File("lf2.kdp")));
    ASSERT_TRUE(fromCrlf.SaveToFile(File("crlf2.kdp")));
    EXPECT_EQ(ReadAll(File("lf2.kdp")), ReadAll(File("crlf2.kdp")));
    EXPECT_TRUE(boxes.Calls().empty());
}

// A point and a line, then an element whose entry is spoilt.
TEST_F(ProjectFileTest, AMalformedFileKeepsTheElementsBeforeTheFaultAndTellsItsLine) {
    TGeometricSet source;
    AddOneOfEach(source);
    std::ostringstream pointAndLine;
    WriteProject(pointAndLine, false, source.Elements);
    const std::string good = pointAndLine.str();
    // The point's entry ends at line 30 + its 8 set-value lines; the line's entry follows.
    const std::size_t lineStart = good.find("Line\n");
    const std::size_t circleStart = good.find("Circle\n");
    const std::string head = good.substr(0, lineStart);
    const std::string twoElements = good.substr(0, circleStart);
    auto lineOf = [](const std::string& text, std::size_t pos) {
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
    };
    const int headLines = lineOf(head, head.size());
    const std::string collectHead = twoElements + "Point2DCollect\n";

    struct Case {
        const char* what;
        std::string text;
        std::size_t elements;
        int line;
    };
    const std::vector<Case> cases{
        {"unit flag 2", "2\n" + good.substr(2), 0, 1},
        {"unit flag word", "mm\n" + good.substr(2), 0, 1},
        {"empty file", "", 0, 1},
        {"cut mid-entry", good.substr(0, lineStart + 30), 1, lineOf(good, lineStart + 30)},
        {"unknown word", head + "Banana\n" + good.substr(lineStart), 1, headLines},
        {"negative count", collectHead + "-1\n", 2, lineOf(collectHead, collectHead.size())},
        {"huge count", collectHead + "2000000000\n" + good.substr(circleStart), 2,
         lineOf(collectHead, collectHead.size())},
        {"nan", head + "Line\n5\nnan\n", 1, headLines + 2},
        {"inf", head + "Line\n5\n4\n-inf\n", 1, headLines + 3},
        {"malformed number", head + "Line\n5\n4.0.1\n", 1, headLines + 2},
        {"number with junk", "0\nPoint2D\n10x\n", 0, 3},
        // The unit flag, the name, the centre's 29 lines and six values come before the count.
        {"arc without points", "0\n" + Text(TArc()), 0, 38},
        // The crossing point's own point has a wrong type name on line 3 of the file.
        {"crossing point's point misnamed", "0\n" + MisnamedCrossingPoint(), 0, 3},
    };
    for (const Case& c : cases) {
        for (bool crlf : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (crlf ? " (CRLF)" : ""));
            WriteAll(File("bad.kdp"), crlf ? ToCrlf(c.text) : c.text);
            tavro::MessageBoxRecorder recorder;
            TGeometricSet target;
            target.InchUnits = true;
            target.ProjectNamed = true;
            EXPECT_FALSE(target.LoadFromFile(File("bad.kdp").string()));
            EXPECT_EQ(target.Elements.size(), c.elements);
            EXPECT_FALSE(target.ProjectNamed);
            if (c.line == 1) {
                EXPECT_TRUE(target.InchUnits);
            }
            ASSERT_EQ(recorder.Calls().size(), 1u);
            // The fault's line first; the elements' count follows where the file holds one.
            const std::string fault = MessageTable().Text(3) + " (line " + std::to_string(c.line) + ")";
            EXPECT_EQ(recorder.Calls()[0].text.substr(0, fault.size()), fault);
            EXPECT_EQ(recorder.Calls()[0].caption, MessageTable().Caption);
        }
    }
}

// The element count in the first line's blanks: a file that ends between elements is told with
// its counts; a file written before the count loads as it always did.
TEST_F(ProjectFileTest, AFileCutBetweenElementsIsToldWithItsCounts) {
    AddOneOfEach(set);
    ASSERT_TRUE(set.SaveToFile(File("whole.kdp")));
    const std::string whole = ReadAll(File("whole.kdp"));
    ASSERT_EQ(ProjectElementCount(whole), set.Elements.size());
    const std::size_t second = whole.find("Line\n");
    const std::size_t third = whole.find("Circle\n");
    const std::string old = "0\n" + whole.substr(whole.find('\n') + 1);
    struct Case {
        const char* what;
        std::string text;
        bool told;
        std::size_t elements;
    };
    const std::vector<Case> cases{
        {"whole", whole, false, set.Elements.size()},
        {"cut after two elements", whole.substr(0, third), true, 2},
        {"cut after one, CRLF", ToCrlf(whole.substr(0, second)), true, 1},
        {"cut to the unit line", whole.substr(0, whole.find('\n') + 1), true, 0},
        {"written before the count", old, false, set.Elements.size()},
        {"written before the count, cut", old.substr(0, old.find("Circle\n")), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(File("cut.kdp"), c.text);
        tavro::MessageBoxRecorder recorder;
        TGeometricSet target;
        EXPECT_EQ(target.LoadFromFile(File("cut.kdp").string()), !c.told);
        EXPECT_EQ(target.Elements.size(), c.elements);
        ASSERT_EQ(recorder.Calls().size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(
                recorder.Calls()[0].text,
                FillText(MessageTable().Text(6352), {File("cut.kdp").string(), std::to_string(c.elements),
                                                     std::to_string(set.Elements.size())}));
        }
    }

    // The list is sized by the count told, but never beyond what the text could hold.
    WriteAll(File("cut.kdp"), ProjectUnitLine(false, 0xFFFFFFFFu) + whole.substr(whole.find('\n') + 1));
    tavro::MessageBoxRecorder recorder;
    TGeometricSet target;
    EXPECT_FALSE(target.LoadFromFile(File("cut.kdp").string()));
    EXPECT_EQ(target.Elements.size(), set.Elements.size());
    EXPECT_LT(target.Elements.capacity(), whole.size());
    EXPECT_EQ(recorder.Calls().size(), 1u);
}

// What a read told its progress and the operator, in order: "E" for its end, "M" for a message.
class TToldProgress : public TReadProgress {
public:
    void Progress(int percent) override { told.push_back(std::to_string(percent)); }
    void Ended() override { told.push_back("E"); }
    std::vector<std::string> told;
};

// A load tells its progress each whole percent, never back: the text read, then the part read
// drawn, at most once an element; and its end once, before any message about the file, however
// the file ends.
TEST_F(ProjectFileTest, ALoadTellsItsPercentAsItGoesAndItsEndBeforeAnyMessage) {
    for (int n = 0; n < 40; ++n)
        AddOneOfEach(set);
    ASSERT_TRUE(set.SaveToFile(File("whole.kdp")));
    const std::string whole = ReadAll(File("whole.kdp"));
    const std::size_t elements = set.Elements.size();
    const std::size_t half = whole.find("Circle\n", whole.size() / 2);
    struct Case {
        const char* what;
        std::string text; // none: no file
        bool read;
        int readTo; // the percent the text's read came to, within 3; -1: nothing told
    };
    const std::vector<Case> cases{
        {"whole", whole, true, ProjectReadShare},
        // Its own text is read to its end; its count tells that it is short.
        {"cut between elements", whole.substr(0, half), false, ProjectReadShare},
        {"damaged half-way", whole.substr(0, half) + "Banana\n" + whole.substr(half), false,
         ProjectReadShare / 2},
        {"unit flag 2", "2\n" + whole.substr(2), false, -1},
        {"missing", {}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(File("told.kdp"), ec);
        if (!c.text.empty()) WriteAll(File("told.kdp"), c.text);
        TToldProgress progress;
        const auto previous =
            tavro::SetMessageBoxHandler([&](const std::string&, const std::string&, tavro::MsgButtons) {
                progress.told.push_back("M");
                return tavro::MsgResult::Ok;
            });
        SetBench target(160, 120);
        EXPECT_EQ(target.set.LoadFromFile(File("told.kdp").string(), &progress), c.read);
        tavro::SetMessageBoxHandler(previous);
        const auto& told = progress.told;
        const auto end = std::find(told.begin(), told.end(), "E");
        ASSERT_NE(end, told.end());
        EXPECT_EQ(std::count(told.begin(), told.end(), "E"), 1);
        // Only the messages come after the end: one for each file not read whole.
        EXPECT_EQ(std::count(end + 1, told.end(), "M"), told.end() - end - 1);
        EXPECT_EQ(told.end() - end - 1, c.read ? 0 : 1);
        std::vector<int> percents;
        for (auto it = told.begin(); it != end; ++it)
            percents.push_back(std::stoi(*it));
        if (c.readTo < 0) {
            EXPECT_TRUE(percents.empty());
            continue;
        }
        if (c.read) {
            EXPECT_EQ(target.set.Elements.size(), elements);
        }
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.front(), 0);
        EXPECT_EQ(percents.back(), 100);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
        EXPECT_LE(percents.size(), 2 * target.set.Elements.size() + 2);
        // The read: every percent or nearly so up to where it came, as there are more elements
        // than percents; then the drawing, from the read's share on.
        const auto drawing = std::lower_bound(percents.begin(), percents.end(), ProjectReadShare);
        ASSERT_NE(drawing, percents.begin());
        EXPECT_NEAR(*(drawing - 1), c.readTo, 3);
        EXPECT_GE(drawing - percents.begin(), c.readTo * 9 / 10);
        EXPECT_GE(percents.end() - drawing, (100 - ProjectReadShare) * 9 / 10);
    }
}

// A full disk, as a file size limit makes it: the project's and the DXF export's messages name the
// file and say the system's reason, in each language; the files stay as they were.
TEST_F(ProjectFileTest, AFullDiskIsSaidWithTheSystemsReasonInEachLanguage) {
    AddOneOfEach(set);
    const DxfWriter earlier = SetDxfWriter([](const TResourceVector&, bool, int, std::ostream& out) {
        out << std::string(200000, 'x');
        return static_cast<bool>(out);
    });
    const auto reasons = tavro::SetSystemReasons(&SystemReasonText);
    struct sigaction ignore {
    }, kept{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &kept);
    rlimit limit{}, saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 1000;
    const std::uint8_t language = MessageTable().Language;
    for (const std::uint8_t shown : {0, 1, 2}) {
        MessageTable().SetLanguage(shown);
        tavro::MessageBoxRecorder recorder;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool project = set.SaveToFile(File("full.kdp").string());
        const bool drawing = set.ExportDxf(File("full.dxf").string(), false);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(project);
        EXPECT_FALSE(drawing);
        ASSERT_EQ(recorder.Calls().size(), 2u);
        const std::string reason = SystemReasonText(EFBIG);
        EXPECT_EQ(recorder.Calls()[0].text,
                  FillText(MessageTable().Text(6351), {File("full.kdp").string(), reason}));
        EXPECT_EQ(recorder.Calls()[1].text,
                  File("full.dxf").string() + "\n" + MessageTable().Text(6050) + "\n(" + reason + ")");
    }
    MessageTable().SetLanguage(language);
    ::sigaction(SIGXFSZ, &kept, nullptr);
    tavro::SetSystemReasons(reasons);
    SetDxfWriter(earlier);
    EXPECT_FALSE(fs::exists(File("full.kdp")));
    EXPECT_FALSE(fs::exists(File("full.dxf")));
}

TEST_F(ProjectFileTest, AFileThatCannotBeReadLeavesThePartEmpty) {
    AddOneOfEach(set);
    set.ProjectNamed = true;
    set.InchUnits = true;
    EXPECT_FALSE(set.LoadFromFile(File("missing.kdp").string()));
    EXPECT_TRUE(set.Elements.empty());
    EXPECT_TRUE(set.InchUnits);
    EXPECT_FALSE(set.ProjectNamed);
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(ProjectFileTest, AFailedWriteLeavesTheOldFile) {
    AddOneOfEach(set);
    ASSERT_TRUE(set.SaveToFile(File("old.kdp")));
    const std::string old = ReadAll(File("old.kdp"));

    set.Elements.push_back(std::make_unique<TFailingMark>());
    EXPECT_FALSE(set.SaveToFile(File("old.kdp")));
    EXPECT_EQ(ReadAll(File("old.kdp")), old);
    EXPECT_EQ(boxes.Calls().size(), 1u);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ProjectFileTest, ANotFiniteValueIsNeverSaved) {
    AddOneOfEach(set);
    ASSERT_TRUE(set.SaveToFile(File("old.kdp")));
    const std::string old = ReadAll(File("old.kdp"));
    dynamic_cast<TPoint2D&>(*set.Elements[0]).GlobalY = std::nan("");
    EXPECT_FALSE(set.SaveToFile(File("old.kdp")));
    EXPECT_EQ(ReadAll(File("old.kdp")), old);
}

TEST_F(ProjectFileTest, ASaveIntoAReadOnlyFolderLeavesTheOldFile) {
    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    WriteAll(locked / "old.kdp", "0\n");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // A privileged user writes into any folder that is not immutable.
    ReadOnlyFolder immutable(locked);
    if (::access(locked.c_str(), W_OK) == 0 && !immutable.Set())
        GTEST_SKIP() << "no folder is read-only for this user";
    AddOneOfEach(set);
    EXPECT_FALSE(set.SaveToFile((locked / "old.kdp").string()));
    EXPECT_EQ(ReadAll(locked / "old.kdp"), "0\n");
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(ProjectFileTest, TheDxfWriterGetsThePartInItsUnit) {
    AddOneOfEach(set);
    // Without a writer nothing is written, and the operator is told.
    EXPECT_FALSE(set.ExportDxf(File("none.dxf").string(), false));
    EXPECT_FALSE(fs::exists(File("none.dxf")));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find(MessageTable().Text(6050)), std::string::npos);

    int unit = 0;
    bool local = false;
    std::size_t count = 0;
    SetDxfWriter([&](const TResourceVector& elements, bool inPart, int unitCode, std::ostream& out) {
        unit = unitCode;
        local = inPart;
        count = elements.size();
        out << "0\nEOF\n";
        return true;
    });
    set.InchUnits = true;
    EXPECT_TRUE(set.ExportDxf(File("part.dxf").string(), true));
    EXPECT_EQ(unit, DxfUnitInch);
    EXPECT_TRUE(local);
    EXPECT_EQ(count, set.Elements.size());
    EXPECT_EQ(ReadAll(File("part.dxf")), "0\nEOF\n");

    // A writer that fails leaves the old drawing.
    SetDxfWriter([](const TResourceVector&, bool, int, std::ostream& out) {
        out << "half";
        return false;
    });
    set.InchUnits = false;
    EXPECT_FALSE(set.ExportDxf(File("part.dxf").string(), false));
    EXPECT_EQ(ReadAll(File("part.dxf")), "0\nEOF\n");
    EXPECT_EQ(boxes.Calls().size(), 2u);

    // A drawing that has no place to go says why.
    EXPECT_FALSE(set.ExportDxf(File("gone/part.dxf").string(), false));
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_NE(boxes.Calls()[2].text.find(std::strerror(ENOENT)), std::string::npos) << boxes.Calls()[2].text;
    SetDxfWriter(nullptr);
}

} // namespace
