// Inspection reports over every SPC item: the inspection sheet with every value, the OK/NG
// table of latest values and the customer's inspection form.
#include "hourglass.h"
#include "kdmessage.h"
#include "services.h"
#include "spcform.h"
#include "spcreportfiles.h"
#include "spctext.h"
#include "wait.h"

#include <algorithm>

namespace {

using tavro::office::CellRange;
using tavro::office::CellRef;
using tavro::office::Cursor;
using tavro::office::Sheet;

using spc::WriteRun;

constexpr std::nullopt_t kNoValue = std::nullopt;
// "Values past the sheet's last column (XFD) were left out of these items:"
constexpr int kCutValuesText = 6001;

// The opening every inspection workbook shares: one sheet with columns A to M 15 wide, printed
// as page sets it up.
Sheet& OpenSheet(tavro::office::Workbook& book, const tavro::office::PageSetup& page) {
    Sheet& sheet = book.AddSheet();
    sheet.SetPageSetup(page);
    sheet.ColumnWidth(0, 12, 15);
    return sheet;
}

} // namespace

// ---- Inspection sheet -----------------------------------------------------------------------

void TSpcFm::ExportInspectionSheet() {
    const THourglass busy; // every value of every item takes a while
    tavro::office::Workbook book;
    // The values run to the right: landscape, scaled to one page wide, the heads on every page.
    // Rows of more values than such a page shows readably spread over pages across, each with the
    // item's number and specification.
    tavro::office::PageSetup page = spc::SpcPage(true, 6);
    page.MinFitPercent = 60;
    page.RepeatColumns = 4;
    page.Across = true;
    Sheet& sheet = OpenSheet(book, page);
    const std::string e;
    WriteRun(sheet, "A1", {spc::Text(558), spc::Name(spc::SignerName()), spc::ReportDate()});
    WriteRun(sheet, "A2", {"某大公司品檢報告Report", kNoValue});
    WriteRun(sheet, "A3", {"客戶名稱 Customer", e, e, e, e, e, e, "品檢員 Checker", kNoValue});
    WriteRun(sheet, "A4", {"品名 Part Name", e, e, e, e, e, e, "品號 Part No.", kNoValue});
    WriteRun(
        sheet, "A5",
        {"序號 No.", "標準值 Standard", "上限 Upper Limit", "下限 Lower Limit", "檢驗值 Value", kNoValue});
    std::vector<spc::RunCell> heads{e, e, e, e};
    for (int n = 1; n <= 10; ++n)
        heads.emplace_back(std::to_string(n));
    heads.emplace_back(kNoValue);
    WriteRun(sheet, "A6", heads);

    // One item per poll of the wait box, so the window keeps answering over a long list; a row
    // stops at the sheet's last column and the items cut are named afterwards.
    std::vector<std::string> cut;
    std::size_t k = 0;
    const std::size_t count = Items.size();
    const bool finished = tavro::WaitUntil("0 / " + std::to_string(count), "SPC", 1, [&] {
        if (k < count && 7 + k <= tavro::office::MaxRow + 1) {
            const TSpcStatistic& item = Items[k];
            Cursor c = WriteRun(sheet, "A" + std::to_string(7 + k),
                                {spc::Count(static_cast<long long>(k) + 1), spc::Shown(item.Nominal),
                                 spc::Shown(item.UpperLimit), spc::Shown(item.LowerLimit)});
            const std::vector<double> values = spc::AllValues(item);
            std::size_t written = 0;
            for (; written < values.size() && c.Where().Col < tavro::office::MaxCol; ++written)
                c.Next().Centre().Entry(spc::Shown(values[written]));
            if (written < values.size())
                cut.push_back(spc::Count(static_cast<long long>(k) + 1) + " " + item.ItemName);
            else
                c.Next().Centre();
            ++k;
            tavro::SetWaitText(std::to_string(k) + " / " + std::to_string(count));
        }
        return k >= count;
    });
    if (!finished) return;
    // Room for the signer, the heads of rows 3 to 6 and every figure.
    sheet.FitColumns({{0, 0}, {0, 2}}, spc::LongestLabel);
    sheet.FitColumns({{2, 7}, {3, 7}}, spc::LongestLabel);
    sheet.FitColumns({{4, 0}, {std::max(sheet.LastFilledRow(), 5), std::max(sheet.LastFilledColumn(), 0)}},
                     spc::LongestLabel);
    // Below the rows, so it hides no value, fitted to the printed page.
    if (auto picture = spc::LoadChartPicture(ChartBitmapPath))
        sheet.PlacePictureBelow(std::move(picture->Png), picture->Width, picture->Height);
    if (!spc::SaveReport("Inspection sheet", book)) return;
    if (!cut.empty()) {
        std::string names;
        for (const std::string& item : cut)
            names += "\n" + item;
        tavro::MessageBox(MessageTable().Text(kCutValuesText) + names, "SPC");
    }
}

void TSpcFm::SpeedButton2Click() {
    ExportInspectionSheet();
}

// ---- OK/NG table ----------------------------------------------------------------------------

void TSpcFm::SpeedButton3Click() {
    tavro::office::Workbook book;
    // Five columns: one portrait page wide, the heads on every page.
    Sheet& sheet = OpenSheet(book, spc::SpcPage(false, 2));
    WriteRun(sheet, "A1", {"Name", spc::Name(spc::SignerName()), spc::ReportDate()}, true);
    WriteRun(sheet, "A2", {"NO.", "Standard Value", "Tolerance", "Measured Value", "OK / NG", kNoValue},
             true);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TSpcStatistic& item = Items[i];
        const std::string row = std::to_string(3 + i);
        const std::string label = spc::Count(static_cast<long long>(i / 2 + 3)) + (i % 2 == 0 ? "X" : "Y");
        WriteRun(sheet, "A" + row,
                 {label, spc::Shown(item.Nominal),
                  spc::Text(573) + spc::Shown(item.UpperLimit - item.Nominal), kNoValue},
                 true);
        const std::optional<double> latest = spc::LatestValue(item);
        if (!latest) continue;
        sheet.Range("D" + row).Centre().Entry(spc::Shown(*latest)).Next().Centre();
        const bool ng = item.IsOutside(*latest);
        sheet.Cells(static_cast<int>(3 + i), 5)
            .Value(ng ? "NG" : "OK")
            .Centre()
            .FontColor(ng ? tavro::office::ColorRed : tavro::office::ColorBlack);
    }
    sheet.FitColumns({{0, 0}, {std::max(sheet.LastFilledRow(), 1), 4}}, spc::LongestLabel);
    spc::SaveReport("OK-NG table", book);
}

// ---- Customer inspection form ---------------------------------------------------------------

namespace {

constexpr int kFormItems = 50;
constexpr int kHalfRows = 25;

// The column headings of one half, its first column at col (A or G).
void FormHeadings(Sheet& sheet, int col) {
    auto at = [col](int row, int offset) { return CellRef{row - 1, col + offset}; };
    auto put = [&sheet](CellRef cell, const std::string& text) {
        sheet.SetText(cell, text);
        return Cursor(sheet, cell);
    };
    sheet.Merge({at(4, 0), at(5, 0)});
    put(at(4, 0), "NO");
    sheet.Merge({at(4, 1), at(4, 2)});
    put(at(4, 1), spc::Text(579)).CentreHorizontally();
    sheet.Merge({at(4, 3), at(4, 4)});
    put(at(4, 3), spc::Text(580)).CentreHorizontally();
    sheet.Merge({at(4, 5), at(5, 5)});
    // In the middle, so that the stroke from corner to corner passes between the two words.
    Cursor(sheet, at(4, 5)).Value("OK     NG").Centre();
    sheet.RisingDiagonal(at(4, 5));
    const int headings[] = {581, 582, 581, 582};
    for (int i = 0; i < 4; ++i)
        put(at(5, 1 + i), spc::Text(headings[i])).CentreHorizontally();
}

void FormItem(Sheet& sheet, const TSpcStatistic& item, int i) {
    const bool left = i < kHalfRows;
    const int row = left ? i + 6 : i - 19;
    const int col = left ? 1 : 7; // 1-based, A or G
    // Centred under their headings, so that the nominal and the tolerance beside it do not run
    // together.
    sheet.Cells(row, col).Entry(spc::Count(i + 1));
    sheet.Cells(row, col + 1).Entry(spc::Shown(item.Nominal)).CentreHorizontally();
    sheet.Cells(row, col + 2)
        .FontSize(10)
        .Value(spc::Shown(item.UpperTolerance) + " / " + spc::Shown(item.LowerTolerance))
        .CentreHorizontally();
    const std::optional<double> latest = spc::LatestValue(item);
    if (!latest) return;
    // A number in both halves, shown with the display digits.
    sheet.Cells(row, col + 3).Entry(spc::Shown(*latest)).CentreHorizontally();
    if (!left) sheet.Cells(row, col + 4).Value("");
    const bool ok = !item.IsOutside(*latest);
    sheet.Cells(row, col + 5)
        .Value(ok ? "OK" : "NG")
        .FontColor(ok ? tavro::office::ColorBlack : tavro::office::ColorRed)
        .CentreHorizontally();
}

} // namespace

void TSpcFm::Btn_HollisClick() {
    tavro::office::Workbook book;
    const std::string& title = spc::Text(574);
    Sheet& sheet = book.AddSheet(title);
    // One portrait page: the number columns narrow, the tolerances wide enough for
    // "0.010 / -0.010" in 10 points, the verdict for "OK     NG".
    sheet.SetPageSetup({false, 1, 1, 0, 0});
    for (const int half : {0, 6}) {
        sheet.ColumnWidth(half, half, 3.13);
        sheet.ColumnWidth(half + 2, half + 2, 14);
        sheet.ColumnWidth(half + 5, half + 5, 10);
    }

    sheet.Merge({{0, 0}, {0, 11}});
    sheet.Range("A1").Value(title).CentreHorizontally().FontName("細明體").FontSize(20);
    sheet.RowHeight(0, 0, 27); // the 20-point title whole
    sheet.Range("H2").Value(spc::Text(575)).CentreHorizontally();
    sheet.Range("I2").Value(spc::ReportDate());
    sheet.Range("K2").Value(spc::Text(576));
    sheet.Range("L2").Value(spc::ReportTime());

    sheet.Merge({{2, 0}, {2, 3}});
    sheet.Range("A3").Value(spc::Text(577));
    sheet.Range("E3").Value(spc::Text(578));
    sheet.Range("H3").Value("ROUTER:");
    sheet.Merge({{2, 7}, {2, 9}});
    sheet.Range("K3").Value("MM");
    sheet.Merge({{2, 10}, {2, 11}});
    FormHeadings(sheet, 0);
    FormHeadings(sheet, 6);

    sheet.Range("B40").Value(spc::Text(583));
    sheet.Range("I40").Value(spc::Text(584));
    sheet.Borders({{2, 0}, {38, 11}});
    sheet.RowHeight(2, 29, 20);
    sheet.Merge({{30, 0}, {38, 11}});
    sheet.Range("A31").Value(spc::Text(585)).AlignTop();

    for (int i = 0; i < std::min(static_cast<int>(Items.size()), kFormItems); ++i)
        FormItem(sheet, Items[i], i);
    spc::SaveReport("Inspection form", book);
}
