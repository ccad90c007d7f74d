#include "localclock.h"
#include "document.h"
#include "files.h"
#include "inifile.h"
#include "kdmessage.h"
#include "officepackage.h"
#include "opener.h"
#include "oneofeach.h"
#include "reportfile.h"
#include "reporttest.h"
#include "reportrows.h"
#include "services.h"
#include "setbench.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

namespace {

using tavro::office::testing::ReadDocument;
using Rows = std::vector<std::vector<ReadDocument::Cell>>;

class WordReportTest : public ElementReportTest {
protected:
    // Runs the report; the document it opened, read back.
    ReadDocument Report() {
        tavro::OpenerRecorder opener;
        EXPECT_TRUE(bench.set.ExportWordReport());
        if (opener.Opened().size() != 1) return {};
        const tavro::office::testing::Package package(opener.Opened()[0]);
        EXPECT_TRUE(package.Problems().empty());
        file = opener.Opened()[0];
        return tavro::office::testing::ReadWordDocument(package);
    }
    Rows TableRows() {
        const ReadDocument doc = Report();
        EXPECT_EQ(doc.Tables.size(), 1u);
        return doc.Tables.empty() ? Rows{} : doc.Tables[0].Rows;
    }
    static std::vector<std::string> Texts(const std::vector<ReadDocument::Cell>& row) {
        std::vector<std::string> texts;
        for (const auto& cell : row) texts.push_back(cell.Text);
        return texts;
    }
};

TEST_F(WordReportTest, RowsCountTheHeaderAndTheTickedQuantitiesOfTheListedKinds) {
    OnlyFlags({14, 16});
    EXPECT_EQ(bench.set.CountWordTableRows(), 1);
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements) element->Checked = false;
    EXPECT_EQ(bench.set.CountWordTableRows(), 1);
    int circles = 0;
    for (auto& element : bench.set.Elements) {
        const std::string name = element->GetName();
        element->Checked = name == "Rectangle" || (name == "Circle" && circles++ == 0);
    }
    EXPECT_EQ(bench.set.CountWordTableRows(), 3);
}

TEST_F(WordReportTest, OneCircleGivesItsHeadingPictureAndTwoRows) {
    const tavro::SetClock clock(tavro::LocalTime{2006, 6, 5, 7, 30, 0});
    tavro::TIniFile ini(tavro::MachineFolder() / "TAVRO.INI");
    ini.WriteString("MainForm", "InspectorName", "A&B <x>\x01");
    ASSERT_TRUE(ini.UpdateFile());
    OnlyFlags({16});
    AddCircle(1, 2, 2.5);
    bench.set.InchUnits = true; // the report converts nothing
    auto& circle = dynamic_cast<TCircle&>(*bench.set.Elements.back());
    circle.Tolerances[TCircle::DiameterRecord].Nominal = 5.01;
    circle.Tolerances[TCircle::DiameterRecord].NominalSet = true;

    const ReadDocument doc = Report();
    EXPECT_TRUE(doc.Landscape);
    ASSERT_GE(doc.Paragraphs.size(), 3u);
    EXPECT_EQ(doc.Paragraphs[0], "Name  A&B <x> 2006/6/5");
    EXPECT_EQ(doc.Paragraphs[1], "Unit : Inch");
    ASSERT_EQ(doc.Pictures.size(), 1u);
    EXPECT_EQ(doc.Pictures[0].Paragraph, 2u);
    ASSERT_EQ(doc.Tables.size(), 1u);
    const auto& table = doc.Tables[0];
    EXPECT_EQ(table.AfterParagraph, 3u);
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(Texts(table.Rows[0]), (std::vector<std::string>{"Object", "Content", "Measuring Value", "Standard Value",
                                                               "Positive Tolerance", "Negative Tolerance",
                                                               "Beyond Tolerance"}));
    EXPECT_EQ(Texts(table.Rows[1]),
              (std::vector<std::string>{"1. Circle ", " Diameter ", "5.000", "5.010", "", "", ""}));
    // English: only the sixth header is set smaller.
    for (std::size_t r = 0; r < table.Rows.size(); ++r)
        for (std::size_t c = 0; c < 7; ++c)
            EXPECT_EQ(table.Rows[r][c].FontSize, r == 0 && c == 5 ? 11 : 0) << r << "," << c;
    EXPECT_EQ(file.parent_path(), tavro::office::ReportFolder());
}

TEST_F(WordReportTest, ValueAndGeometricRowsFillOnlyWhatTheRecordHolds) {
    tavro::office::Document doc;
    auto& table = doc.AddTable(5, 7);
    ReportRecords records;
    auto& [out, inside, parallel] = records;
    int row = 1;
    TGeometricSet::WriteWordValueRow(row, table, out, " X ", 9.969, false);
    TGeometricSet::WriteWordValueRow(row, table, inside, " X ", 3.14159, false);
    TGeometricSet::WriteWordTextRow(row, table, parallel, " Parallelism ", true); // no datum
    parallel.HasDatum = true;
    TGeometricSet::WriteWordTextRow(row, table, parallel, " Parallelism ", true);
    TStandardValue_Tolerance position;
    position.Nominal = 0.25;
    TGeometricSet::WriteWordTextRow(row, table, position, " Position tolerance ", false);
    EXPECT_EQ(row, 6);
    const std::vector<std::vector<std::string>> expected{
        {"", " X ", "9.969", "10.000", "0.050", "0.020", "-0.031"},
        {"", " X ", "3.142", "3.142", "", "", ""},
        {"", " Parallelism ", "", "", "", "", ""},
        {"", " Parallelism ", "0.012", "", "0.010", "", "0.002"},
        {"", " Position tolerance ", "0.250", "", "", "", ""},
    };
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(table.Text(r, c), expected[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)])
                << r << "," << c;
    EXPECT_THROW(TGeometricSet::WriteWordValueRow(row, table, out, " X ", 1, false), std::out_of_range);
}

TEST_F(WordReportTest, DegreesMinutesSecondsReachOnlyTheAngleRows) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements) element->Checked = true;
    AngleInDegMinSec = true;
    const Rows rows = TableRows();
    const std::set<std::string> angleLabels{" Angle ", " Start Angle ", " End Angle ", " Included Angle ", " Angle"};
    int angleRows = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const bool angle = angleLabels.count(rows[r][1].Text) > 0;
        angleRows += angle;
        for (std::size_t c = 2; c < 7; ++c) {
            const std::string& text = rows[r][c].Text;
            if (text.empty()) continue;
            EXPECT_EQ(text.find("'' ") != std::string::npos, angle) << rows[r][1].Text << " column " << c + 1 << ": " << text;
        }
    }
    EXPECT_EQ(angleRows, 5); // the crossing, the arc's three and the pair's
}

TEST_F(WordReportTest, CountRowsAreWholeNumbersAndLeaveTheFormatAlone) {
    OnlyFlags({61, 62, 77, 16});
    AddCountedElements();
    MessageTable().NumberFormat = "0.0";
    const Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Texts(rows[1]), (std::vector<std::string>{"1. Point Cloud", " Number of Input", "25", "25", "", "", ""}));
    EXPECT_EQ(Texts(rows[2]), (std::vector<std::string>{"2. BSpline Curve", " Order Number", "4", "4", "", "", ""}));
    EXPECT_EQ(Texts(rows[3]), (std::vector<std::string>{"", " Smooth Degree", "100", "100", "", "", ""}));
    EXPECT_EQ(rows[4][2].Text, "2.5");
    EXPECT_EQ(MessageTable().NumberFormat, "0.0");
}

TEST_F(WordReportTest, TitlesKeepListNumbersAndSkipElementsWithoutRows) {
    OnlyFlags({16, 35, 36}); // the point, fourth, has every flag off
    AddTitledElements();
    AddCircle(9, 9, 3);
    bench.set.Elements[1]->Checked = false;
    auto& e = dynamic_cast<TEllipse&>(*bench.set.Elements[2]);
    e.MA = 1.5;
    e.MB = 4.25; // the minor axis longer: written as it stands, nominals never entered following
    const Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][0].Text, "1. Circle ");
    EXPECT_EQ(Texts(rows[2]), (std::vector<std::string>{"3. Ellipse", "Major Axis", "1.500", "1.500", "", "", ""}));
    EXPECT_EQ(Texts(rows[3]), (std::vector<std::string>{"", "Minor Axis", "4.250", "4.250", "", "", ""}));
    EXPECT_EQ(rows[4][0].Text, "5. Circle ");
}

TEST_F(WordReportTest, TheRegressionLabelIsSmallInEnglishAndNothingIsInChinese) {
    OnlyFlags({70, 71});
    TImgRegressionLine regression;
    regression.Line.StartPoint = RealPoint(0, 1);
    regression.Line.EndPoint = RealPoint(6, 4);
    regression.InputPoints = {RealPoint(0, 1), RealPoint(2, 2.1), RealPoint(4, 2.9), RealPoint(6, 4)};
    ASSERT_TRUE(bench.set.AddImageElement(regression));
    Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1].FontSize, 11);
    EXPECT_EQ(rows[2][1].FontSize, 0);
    for (const std::uint8_t language : {1, 2}) {
        MessageTable().SetLanguage(language);
        rows = TableRows();
        for (const auto& row : rows)
            for (const auto& cell : row) EXPECT_EQ(cell.FontSize, 0) << int{language};
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][0].Text, MessageTable().Text(2583));
    }
}

// The picture, read back.
QImage Picture(const std::string& path) {
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(path), "BMP")) << path;
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST_F(WordReportTest, ThePictureShowsEveryElementOnWhiteAtTheDrawingsSize) {
    TImage reportImage; // the hidden control: repainted on every call
    bench.set.ReportImage = &reportImage;
    ShowCoordinateSystem = false;
    const QImage blank = Picture(bench.set.SaveReportImage());
    EXPECT_EQ(blank.size(), QSize(495, 414));
    EXPECT_EQ(blank.pixel(10, 10), qRgb(255, 255, 255));
    ShowCoordinateSystem = true;
    const QImage axes = Picture(bench.set.SaveReportImage());
    EXPECT_NE(axes, blank);

    AddCircle(0, 0, 0.5);
    AddCircle(0.8, 0.3, 0.2);
    const QImage two = Picture(bench.set.SaveReportImage());
    bench.set.Elements.back()->Checked = false; // unticked: still drawn
    EXPECT_EQ(Picture(bench.set.SaveReportImage()), two);
    ShowNumbers = false;
    EXPECT_NE(Picture(bench.set.SaveReportImage()), two);
    ShowNumbers = true;

    // Fewer elements the second time: nothing of the first picture survives.
    bench.set.Elements.pop_back();
    const QImage one = Picture(bench.set.SaveReportImage());
    EXPECT_NE(one, two);
    bench.set.Elements.clear();
    ShowCoordinateSystem = false;
    EXPECT_EQ(Picture(bench.set.SaveReportImage()), blank);
    ShowCoordinateSystem = true;

    bench.drawing.SetSize(300, 200);
    EXPECT_EQ(Picture(bench.set.SaveReportImage()).size(), QSize(300, 200));
}

// The pixels the elements are drawn with (each kind in its colour; the background and the axes
// are grey, black or white), with their colour.
std::set<std::tuple<int, int, QRgb>> ColouredPixels(const QImage& image) {
    std::set<std::tuple<int, int, QRgb>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) pixels.emplace(x, y, c);
        }
    return pixels;
}

// The picture in every report is the drawing view as the operator sees it: a part far from the
// table's origin at the scale the view was fitted to, not at the default pixel size.
TEST_F(WordReportTest, EveryReportShowsThePartAtTheDrawingViewsScaleAndOrigin) {
    ShowNumbers = false; // the geometry alone
    AddCircle(250, 120, 10);
    AddCircle(280, 140, 4);
    bench.AddLine(240, 100, 300, 150);
    const QImage view = bench.drawing.Picture().convertToFormat(QImage::Format_RGB32);
    // The view was fitted to the part: its lines span most of it.
    QRect drawn;
    for (const auto& [x, y, colour] : ColouredPixels(view))
        drawn |= QRect(x, y, 1, 1);
    EXPECT_GT(drawn.width(), view.width() * 3 / 4);

    const auto pictureOf = [](const std::filesystem::path& report, const std::string& media) {
        const tavro::office::testing::Package package(report);
        for (const std::string& name : package.PartNames())
            if (name.starts_with(media))
                return QImage::fromData(QByteArray::fromStdString(*package.Part(name)));
        return QImage();
    };
    const struct {
        const char* name;
        bool (TGeometricSet::*report)();
        const char* media;
    } reports[] = {
        {"Word", &TGeometricSet::ExportWordReport, "word/media/"},
        {"Excel table", &TGeometricSet::ExportExcelTable, "xl/media/"},
        {"Excel list", &TGeometricSet::ExportExcelList, "xl/media/"},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        tavro::OpenerRecorder opener;
        ASSERT_TRUE((bench.set.*r.report)());
        ASSERT_EQ(opener.Opened().size(), 1u);
        const QImage picture = pictureOf(opener.Opened()[0], r.media).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), view.size());
        EXPECT_EQ(ColouredPixels(picture), ColouredPixels(view));
    }
}

TEST_F(WordReportTest, ThePictureLiesInTheMachineFolderAndAFailureMakesNoDocument) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    const std::string path = bench.set.SaveReportImage();
    std::filesystem::current_path(previous);
    EXPECT_EQ(std::filesystem::path(path), tavro::MachineFolder() / "Insp.bmp");

    // A folder in the picture's place: it cannot be written.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    tavro::MessageBoxRecorder boxes;
    tavro::OpenerRecorder opener;
    EXPECT_THROW(bench.set.SaveReportImage(), TReportFileError);
    EXPECT_FALSE(bench.set.ExportWordReport());
    EXPECT_TRUE(opener.Opened().empty());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find("Insp.bmp"), std::string::npos);
    EXPECT_NE(boxes.Calls()[0].text.find(MessageTable().Text(3)), std::string::npos);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(tavro::office::ReportFolder(), ec) || ec);
}

TEST_F(WordReportTest, AFolderThatCannotHoldReportsIsReportedAsNoWordProcessor) {
    // A file where the reports folder belongs.
    std::filesystem::remove_all(tavro::office::ReportFolder());
    { std::ofstream(tavro::office::ReportFolder()) << "x"; }
    tavro::MessageBoxRecorder boxes;
    EXPECT_FALSE(bench.set.ExportWordReport());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    // It says where the reports go and why they cannot go there.
    const std::string& told = boxes.Calls()[0].text;
    EXPECT_EQ(told.rfind("Can't open MS WORD!!\n" + tavro::office::ReportFolder().string() + "\n(", 0), 0u)
        << told;
    EXPECT_NE(told.find(std::make_error_code(std::errc::not_a_directory).message()), std::string::npos) << told;
    EXPECT_EQ(boxes.Calls()[0].caption, "TAVRO");
    EXPECT_FALSE(std::filesystem::exists(tavro::MachineFolder() / "Insp.bmp"));
}

TEST_F(WordReportTest, TheDocumentOpensInAnIndependentReader) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "scripts/setup installs python3";
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    const Rows rows = TableRows();
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "assert len(d.tables)==1\n"
        "print(len(d.tables[0].rows))\n";
    const auto out = tavro::MachineFolder() / "rows.txt";
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + file.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::size_t count = 0;
    in >> count;
    EXPECT_EQ(count, rows.size());
    EXPECT_EQ(static_cast<int>(count), bench.set.CountWordTableRows());
}

// Every word of the table whole, in each language: each column takes the room its texts need;
// the heading is printed again on each page the table runs on, and no row is split between pages
// (python-docx reads the same).
TEST_F(WordReportTest, TheTableKeepsEveryWordWholeAndItsHeadingOnEveryPage) {
    ASSERT_TRUE(AddOneOfEachKind(bench.set));
    for (auto& element : bench.set.Elements)
        element->Checked = true;
    AngleInDegMinSec = true;
    for (const std::uint8_t language : {0, 1, 2}) {
        SCOPED_TRACE(static_cast<int>(language));
        MessageTable().SetLanguage(language);
        const ReadDocument doc = Report();
        ASSERT_EQ(doc.Tables.size(), 1u);
        const auto& table = doc.Tables[0];
        // In the document's font, and in the wider one a desktop without it draws in.
        for (const std::string& font : {doc.Font, std::string("DejaVu Sans")}) {
            const auto cut = table.CutWords(font, doc.FontPoints);
            EXPECT_TRUE(cut.empty()) << font << ": " << cut.front();
        }
        EXPECT_EQ(table.HeadingRows, 1);
        EXPECT_TRUE(table.RowsKeptWhole);
    }
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "rows=docx.Document(sys.argv[1]).tables[0].rows\n"
        "heads=[r._tr.trPr is not None and r._tr.trPr.find(qn(\"w:tblHeader\")) is not None for r in rows]\n"
        "whole=[r._tr.trPr is not None and r._tr.trPr.find(qn(\"w:cantSplit\")) is not None for r in rows]\n"
        "print(heads.index(False), all(whole))\n";
    const auto out = tavro::MachineFolder() / "heading.txt";
    const std::string command =
        "/usr/bin/python3 -c '" + script + "' '" + file.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1 True");
}

} // namespace
