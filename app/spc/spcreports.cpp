// The Excel and Word reports of the current SPC item.
#include "hourglass.h"
#include "spcform.h"
#include "spcreportfiles.h"
#include "spctext.h"

#include <algorithm>
#include <array>

namespace {

using spc::OpenValues;
using spc::RecordValues;
using spc::WriteRun;
using tavro::office::Cursor;

// The figures of an item as the analysis grid shows them: those of the last completed record
// are empty without one, Cp and Cpk (and their grades) also without a spread.
struct ReportFigures {
    std::string Max, Min, Mean, StdDev;
    std::array<std::string, 6> Lines; // CL, UCL, LCL of X, then of R
    std::string Ca, Cp, Cpk;
    std::string CaGrade, CpGrade, CpkGrade;
};

ReportFigures Figures(TSpcFm& form, const TSpcStatistic& item) {
    ReportFigures f;
    // Without a record the strings stay empty, and the exports still print their labels beside
    // them.
    if (item.Subgroups.empty()) return f;
    const TSpcBasicStatistic& r = item.Subgroups.back();
    f.Max = spc::Shown(r.Max);
    f.Min = spc::Shown(r.Min);
    f.Mean = spc::Shown(r.Mean);
    f.StdDev = spc::Shown(r.SampleStdDev);
    const TSpcLimits l = form.ChartLines(item, r);
    // The order matters: both exports pair these six by position with the texts 512 to 517.
    f.Lines = {spc::Shown(l.CentreX), spc::Shown(l.UpperX), spc::Shown(l.LowerX),
               spc::Shown(l.CentreR), spc::Shown(l.UpperR), spc::Shown(l.LowerR)};
    // Index 1 holds Ca, 2 Cp and 3 Cpk. Ca is filled before the spread is tested, so it appears
    // even when the mean range is zero.
    f.Ca = spc::Shown(r.Capability[1]);
    f.CaGrade = form.ShowCaGrade(r.Capability[1]);
    if (r.MeanRange != 0) {
        f.Cp = spc::Shown(r.Capability[2]);
        f.Cpk = spc::Shown(r.Capability[3]);
        f.CpGrade = form.ShowCpGrade(r.Capability[2]);
        f.CpkGrade = form.ShowCpkGrade(r.Capability[3]);
    }
    return f;
}

// One further cell right of the row's last value, centred and left empty.
void CentredBlank(Cursor c) {
    c.Next().Centre();
}

// Columns wide enough for the labels and figures (a label past spc::LongestLabel wraps); the grade
// texts of rows 10 to 12 run as paragraphs across B to I, whole.
void FitFigures(tavro::office::Sheet& sheet) {
    // Rows and columns count from zero here, so {8, 9} is cell J9. The grade rows are fitted by
    // column A alone; otherwise a long grade text would widen column B for the whole sheet.
    const int last = sheet.LastFilledRow();
    sheet.FitColumns({{0, 0}, {8, 9}}, spc::LongestLabel);
    sheet.FitColumns({{9, 0}, {11, 0}}, spc::LongestLabel);
    sheet.FitColumns({{12, 0}, {last, 9}}, spc::LongestLabel);
    // Rows 9 to 11 are sheet rows 10 to 12, and columns 1 to 8 are B to I.
    for (int row = 9; row <= 11; ++row)
        sheet.WrapAcross({{row, 1}, {row, 8}});
}

// Below the figures, so it hides none of them, fitted to the printed page.
void InsertChart(tavro::office::Sheet& sheet, const std::filesystem::path& bitmap) {
    // Without a picture the report simply goes out without a chart.
    if (auto picture = spc::LoadChartPicture(bitmap))
        sheet.PlacePictureBelow(std::move(picture->Png), picture->Width, picture->Height);
}

// The subgroup table of the Word report: the serial number, the item's samples, the mean and the
// range, a column each, so the figures stand under their headings.
void WriteSubgroupTable(tavro::office::Document& doc, const TSpcStatistic& item) {
    using spc::Text;
    // The same clamp as in RecordValues, so headings and values agree in number and the index into
    // samples stays in range.
    const int size = std::clamp(item.SubgroupSize, 0, SpcMaxSize);
    // The text numbers are not consecutive: the fifth sample's heading is 537, between 564 and
    // 565.
    const std::array<int, SpcMaxSize> samples{561, 562, 563, 564, 537, 565};
    // One heading row plus one row per record, and three columns beside the samples. Ten records
    // of size 5 give 11 rows by 8 columns. Open values get no row here, unlike in the Excel
    // report.
    tavro::office::Table& table = doc.AddTable(1 + static_cast<int>(item.Subgroups.size()), size + 3);
    table.SetText(1, 1, Text(560));
    for (int k = 0; k < size; ++k)
        table.SetText(1, 2 + k, Text(samples[static_cast<std::size_t>(k)]));
    table.SetText(1, size + 2, Text(566));
    table.SetText(1, size + 3, Text(567));
    for (std::size_t g = 0; g < item.Subgroups.size(); ++g) {
        // Table rows count from 1 and the first holds the headings, so record 0 lands in row 2
        // with serial number 1.
        const int row = static_cast<int>(g) + 2;
        const TSpcBasicStatistic& record = item.Subgroups[g];
        table.SetText(row, 1, spc::Count(static_cast<long long>(g) + 1));
        const std::vector<double> values = RecordValues(item, record);
        for (std::size_t k = 0; k < values.size(); ++k)
            table.SetText(row, 2 + static_cast<int>(k), spc::Shown(values[k]));
        table.SetText(row, size + 2, spc::Shown(record.Mean));
        table.SetText(row, size + 3, spc::Shown(record.Range));
    }
}

} // namespace

// Fills the sheet from top to bottom: a heading row, eleven rows of item figures, the column
// headings in row 13 and the subgroups from row 14. Without a current item only the heading row
// and the chart, if there is one, are written.
void TSpcFm::ExportExcel() {
    const THourglass busy; // a large item's report takes a while
    using spc::Text;
    tavro::office::Workbook book;
    tavro::office::Sheet& sheet = book.AddSheet();
    sheet.SetPageSetup(spc::SpcPage(true));
    sheet.ColumnWidth(0, 12, 15); // A:M
    // The signer and the item name go in as names, so one made of digits stays text.
    WriteRun(sheet, "A1", {Text(558), spc::Name(spc::SignerName()), spc::ReportDate()});

    if (const TSpcStatistic* item = Current()) {
        const ReportFigures f = Figures(*this, *item);
        const std::string count = spc::Shown(item->TotalCount), out = spc::Shown(item->OutCount);
        WriteRun(sheet, "A2",
                 {Text(500), spc::Name(item->ItemName), Text(501), spc::Count(item->SubgroupSize)});
        // Eight cells fill A to H, so the centred blank is I3. Shorter runs end earlier: the six
        // cells of row 7 put theirs in G7.
        CentredBlank(WriteRun(sheet, "A3",
                              {Text(502), spc::Shown(item->Nominal), Text(529), count, Text(530), out,
                               Text(531), spc::Percent(item->OutRatio)}));
        CentredBlank(WriteRun(sheet, "A4",
                              {Text(503), spc::Shown(item->UpperLimit), Text(504),
                               spc::Shown(item->LowerLimit), Text(505), spc::Shown(item->UpperTolerance),
                               Text(506), spc::Shown(item->LowerTolerance)}));
        CentredBlank(WriteRun(sheet, "A5",
                              {Text(507), f.Max, Text(508), f.Min, Text(509), f.Mean, Text(510), f.StdDev}));
        WriteRun(sheet, "A6", {ChartTypeWord()});
        CentredBlank(
            WriteRun(sheet, "A7", {Text(512), f.Lines[0], Text(513), f.Lines[1], Text(514), f.Lines[2]}));
        CentredBlank(
            WriteRun(sheet, "A8", {Text(515), f.Lines[3], Text(516), f.Lines[4], Text(517), f.Lines[5]}));
        CentredBlank(WriteRun(sheet, "A9", {Text(518), f.Ca, Text(519), f.Cp, Text(520), f.Cpk}));
        WriteRun(sheet, "A10", {Text(523), f.CaGrade});
        WriteRun(sheet, "A11", {Text(524), f.CpGrade});
        WriteRun(sheet, "A12", {Text(552), f.CpkGrade});
        // The sample headings are fixed at six, B to G, whatever the subgroup size, which keeps
        // the mean in H and the range in I.
        CentredBlank(WriteRun(sheet, "A13",
                              {Text(560), Text(561), Text(562), Text(563), Text(564), Text(537), Text(565),
                               Text(566), Text(567)}));

        const int completed = static_cast<int>(item->Subgroups.size());
        // Writes the serial number and the values of row g, counted from zero: g = 0 goes to sheet
        // row 14 with serial number 1. Completed records and the open subgroup share it.
        auto dataRow = [&](int g, const std::vector<double>& values) {
            const std::string row = std::to_string(14 + g);
            std::vector<spc::RunCell> cells{spc::Count(g + 1)};
            for (double v : values)
                cells.push_back(spc::Shown(v));
            CentredBlank(WriteRun(sheet, "A" + row, cells));
        };
        for (int g = 0; g < completed; ++g) {
            const TSpcBasicStatistic& record = item->Subgroups[g];
            dataRow(g, RecordValues(*item, record));
            const std::string row = std::to_string(14 + g);
            // Mean and range are placed by address, not after the last value: a subgroup of three
            // fills B to D, and its mean still stands under its heading in H.
            sheet.Range("H" + row)
                .Entry(spc::Shown(record.Mean))
                .Next()
                .Centre()
                .Entry(spc::Shown(record.Range));
        }
        // The open subgroup continues the numbering but has no mean or range. After three
        // completed records it is number 4 in row 17.
        if (item->OpenCount > 0) dataRow(completed, OpenValues(*item));
        // The fitting reads the last filled row, so it has to follow the data rows.
        FitFigures(sheet);
    }
    InsertChart(sheet, ChartBitmapPath);
    // The result can be dropped because SaveReport itself tells the user about a failure.
    spc::SaveReport("SPC", book);
}

// Types the same figures as the Excel report, one label and value to a line, then the completed
// subgroups as a table and the chart at the end. Without a current item only the picture, if there
// is one, is added.
void TSpcFm::ExportWord() {
    const THourglass busy; // a large item's report takes a while
    using spc::Text;
    tavro::office::Document doc;
    doc.SetLandscape(true);
    if (const TSpcStatistic* item = Current()) {
        const ReportFigures f = Figures(*this, *item);
        auto line = [&doc](const std::string& text) {
            doc.TypeText(text);
            doc.TypeText("\n");
        };
        auto labelled = [&line](int text, const std::string& value) { line(Text(text) + " " + value); };
        line(Text(558) + " " + " " + spc::SignerName() + " " + spc::ReportDate());
        labelled(500, item->ItemName);
        labelled(501, spc::Count(item->SubgroupSize));
        labelled(502, spc::Shown(item->Nominal));
        labelled(529, spc::Shown(item->TotalCount));
        labelled(530, spc::Shown(item->OutCount));
        labelled(531, spc::Percent(item->OutRatio));
        labelled(503, spc::Shown(item->UpperLimit));
        labelled(504, spc::Shown(item->LowerLimit));
        labelled(505, spc::Shown(item->UpperTolerance));
        labelled(506, spc::Shown(item->LowerTolerance));
        labelled(507, f.Max);
        labelled(508, f.Min);
        labelled(509, f.Mean);
        labelled(510, f.StdDev);
        // An empty chart type word is left out entirely, so no blank line appears in the text.
        if (const std::string word = ChartTypeWord(); !word.empty()) line(word);
        // Relies on the texts 512 to 517 running in the order of Lines: i = 0 is the centre line
        // of X, i = 5 the lower line of R.
        for (int i = 0; i < 6; ++i)
            labelled(512 + i, f.Lines[i]);
        labelled(518, f.Ca);
        labelled(519, f.Cp);
        labelled(520, f.Cpk);
        labelled(523, f.CaGrade);
        labelled(524, f.CpGrade);
        labelled(552, f.CpkGrade);
        // Without a completed record the table consists of its heading row alone.
        WriteSubgroupTable(doc, *item);
    }
    if (auto picture = spc::LoadChartPicture(ChartBitmapPath))
        doc.AddPicture(std::move(picture->Png), picture->Width, picture->Height);
    spc::SaveReport("SPC", doc);
}
