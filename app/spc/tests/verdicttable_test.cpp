// One value, one verdict: every toleranced quantity of every kind, at 3, 4 and 5 digits, near the
// origin and near a million, with its limit (or zone) on the shown value, one last digit beyond
// it and one inside it, gets the same verdict and the same excess in the result table, the
// tolerance dialog, the Word report, the Excel list, the SPC item's count, its data grid, the
// OK/NG table and the customer form.

#include "control.h"
#include "filterededit.h"
#include "formatfloat.h"
#include "geometricset.h"
#include "image.h"
#include "kdmessage.h"
#include "officepackage.h"
#include "oneofeach.h"
#include "opener.h"
#include "quantityrows.h"
#include "reportrows.h"
#include "scrollbox.h"
#include "shapefm.h"
#include "shownvalue.h"
#include "spcform.h"
#include "stringgrid.h"
#include "treeview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tavro::office::testing::Package;
using tavro::office::testing::ReadSheet;

// Where the shown value lies relative to the limit under test; a value exactly on its limit counts
// as within tolerance.
enum class TPlace { OnTheLimit, Inside, Beyond };
constexpr TPlace kPlaces[] = {TPlace::OnTheLimit, TPlace::Inside, TPlace::Beyond};

// A quantity row of the reports with the verdict it must get everywhere.
struct TProbe {
    int Element = 0;
    int ObjectRow = 0; // row of the result table
    int ReportRow = 0; // row of the Word table and of the Excel list, counted alike
    // Points into an element of the set, so it is valid only until the set is cleared; PlaceLimits
    // collects the probes anew for each round.
    const TStandardValue_Tolerance* Record = nullptr;
    // True for a geometric tolerance, which has a single zone width instead of a nominal with two
    // limits.
    bool Zone = false;
    // The limit under test, which also gives the excess its sign; it stays true for a zone, whose
    // excess is positive.
    bool UpperSide = true;
    double Value = 0.0;
    bool Out = false;
    std::string Excess; // as the display shows it; empty inside
};

class VerdictTable : public ::testing::Test {
protected:
    VerdictTable() {
        MessageTable().SetLanguage(0);
        set.Init(&status, &drawing, &hitMap, &tree, &xtree, &grid, &caption, &scroll, nullptr);
    }
    // The number format and the picked index outlive the fixture, so they are put back for the
    // tests that run after it in the same process.
    ~VerdictTable() override {
        MessageTable().NumberFormat = "0.000";
        PickedIndex = 0;
    }

    // One of each kind, a long reference line and a circle of area near a million; the lines are
    // judged against the reference, the circle's centre against the point.
    void BuildPart(bool farAway) {
        ASSERT_TRUE(AddOneOfEachKind(set));
        TImgLine reference;
        reference.StartPoint = oneofeach::At(-30, -20);
        reference.EndPoint = oneofeach::At(50, -19.5);
        ASSERT_TRUE(set.AddImageElement(reference));
        TImgCircle big;
        big.Center = oneofeach::At(3, 4);
        big.Radius = 564.1895835;
        // The radius is chosen so that pi times its square is about 1000000, which gives a large
        // value even near the origin.
        big.Diameter = 2 * big.Radius;
        big.MaxRadius = big.Radius + 0.0125;
        big.MinRadius = big.Radius - 0.0125;
        big.Area = 3.14159265358979 * big.Radius * big.Radius;
        ASSERT_TRUE(set.AddImageElement(big));
        // The reference line was added second to last and the big circle last, so the circle is at
        // referenceIndex + 1.
        const int referenceIndex = static_cast<int>(set.Elements.size()) - 2;
        // Clearing the records leaves only the datums set below and the limits PlaceLimits sets
        // later.
        for (const auto& element : set.Elements) {
            element->Checked = true;
            element->ForEachRecord(
                [](TStandardValue_Tolerance& r, TElement::TRecordDimension) { r.Clear(); });
        }
        // These positions depend on the order in which AddOneOfEachKind adds its elements; the
        // reference cast throws if one of them is not a line.
        for (int index : {1, 4}) {
            auto& line = dynamic_cast<TLine&>(*set.Elements[static_cast<std::size_t>(index)]);
            for (int r = TLine::ParallelismRecord; r <= TLine::PerpendicularityRecord; ++r) {
                auto& record = line.Tolerances[static_cast<std::size_t>(r)];
                record.HasDatum = true;
                record.DatumIndex = referenceIndex;
            }
            // Angularity is given an angle in addition to its datum.
            line.Tolerances[TLine::AngularityRecord].Angle = 0.25;
            line.Tolerances[TLine::AngularityRecord].AngleSet = true;
        }
        for (int index : {2, referenceIndex + 1}) {
            auto& concentricity = dynamic_cast<TCircle&>(*set.Elements[static_cast<std::size_t>(index)])
                                      .Tolerances[TCircle::ConcentricityRecord];
            concentricity.HasDatum = true;
            concentricity.DatumIndex = 0;
        }
        // Far away, every part coordinate is near a million.
        if (farAway) set.SetPartOrigin(-987654.0, -876543.0, 0.0);
        // The datums and the origin have changed by now, so the geometric deviations are worked
        // out again before limits are placed against them.
        set.JudgeAllTolerances();
    }

    // Every record the reports list, its limit or zone placed as told against the value shown.
    void PlaceLimits(TPlace place, double unit) {
        // A positive offset moves the limit away from the value, a negative one moves it past the
        // value. With 12.346 shown at 3 digits, the upper limit becomes 12.347 for Inside and
        // 12.345 for Beyond.
        const double offset = place == TPlace::Inside ? unit : place == TPlace::Beyond ? -unit : 0.0;
        // The old probes point at records of the elements cleared before this round.
        probes.clear();
        int reportRow = 0;
        int side = 0;
        // The plain quantities first: their nominals enter the true positions.
        for (bool zones : {false, true}) {
            // The first pass changed nominals that the true positions are measured from, so their
            // deviations must be current before the zones are set.
            if (zones) set.JudgeAllTolerances();
            // Both passes walk the same rows and count from the start, so a row gets the same
            // number whichever pass makes its probe.
            reportRow = 0;
            for (int e = 0; e < static_cast<int>(set.Elements.size()); ++e) {
                const TElement& element = *set.Elements[static_cast<std::size_t>(e)];
                const TReportKind* kind = ReportKindOf(element.GetName());
                if (!kind) continue;
                for (const TReportRow& row : ReportedRows(element, set.OutputFlags)) {
                    // Counted before any row is skipped, because a row without a probe still takes
                    // up a line in the reports.
                    ++reportRow;
                    const bool zone =
                        row.Form == TReportRowForm::Geometric || row.Form == TReportRowForm::DatumGeometric;
                    if (!row.Record || zone != zones) continue;
                    // Without a datum there is no deviation to judge.
                    if (row.Form == TReportRowForm::DatumGeometric && !row.Record->HasDatum) continue;
                    // The report rows offer the record as const, but it belongs to the fixture's
                    // own set, which may be changed.
                    auto& record = const_cast<TStandardValue_Tolerance&>(*row.Record);
                    TProbe probe;
                    probe.Element = e;
                    // The flags of one kind follow each other, so the first quantity lands in row
                    // 1, below the heading.
                    probe.ObjectRow = row.Flag - kind->FirstFlag + 1;
                    probe.ReportRow = reportRow;
                    probe.Record = row.Record;
                    probe.Zone = zone;
                    // A geometric record holds its measured deviation in Nominal; a plain row
                    // brings its measured value separately.
                    probe.Value = zone ? record.Nominal : row.Value;
                    // The limit is placed against the value as displayed, while the probe keeps
                    // the unrounded one, so a place that judges unrounded digits can disagree and
                    // be caught.
                    const double shown = *ShownValue(probe.Value);
                    if (zone) {
                        record.UpperTol = shown + offset;
                        record.UpperSet = true;
                    } else {
                        // Alternating sides tests upper and lower limits in one round; only plain
                        // quantities advance the counter.
                        probe.UpperSide = side++ % 2 == 0;
                        const double limit = probe.UpperSide ? shown + offset : shown - offset;
                        record.NominalSet = record.UpperSet = record.LowerSet = true;
                        record.UpperTol = record.LowerTol = 1.0;
                        // The nominal sits 1 away from the limit under test, which leaves the
                        // opposite limit 2 away and out of play. For 12.346 shown and Beyond at 3
                        // digits, the upper case has limit 12.345 and nominal 11.345, the lower
                        // case limit 12.347 and nominal 13.347.
                        record.Nominal = probe.UpperSide ? limit - 1.0 : limit + 1.0;
                    }
                    probe.Out = place == TPlace::Beyond;
                    // One last digit beyond: at 3 digits 0.001 above an upper limit or zone,
                    // -0.001 below a lower limit.
                    if (probe.Out)
                        probe.Excess =
                            tavro::FormatFloat(MessageTable().NumberFormat, probe.UpperSide ? unit : -unit);
                    probes.push_back(probe);
                }
            }
        }
    }

    // Puts a record's verdict in the form of TProbe::Excess, with empty text when it is within
    // tolerance.
    static std::string ExcessText(const TStandardValue_Tolerance& record) {
        return record.OutOfTolerance ? tavro::FormatFloat(MessageTable().NumberFormat, record.Excess) : "";
    }

    // Selects each element in turn, because the table shows one element at a time; column 3 holds
    // the excess.
    void CheckResultTable() {
        for (int e = 0; e < static_cast<int>(set.Elements.size()); ++e) {
            set.Current = e;
            set.ShowSelectedResult();
            for (const TProbe& p : probes) {
                if (p.Element != e) continue;
                EXPECT_EQ(grid.Cell(3, p.ObjectRow), p.Excess) << Where(p, "result table");
            }
        }
    }

    // The dialog's verdict: the nominal typed back into its cell and committed for a plain
    // quantity, the page's excess box for a geometric one.
    void CheckDialog(TShapeFm& dialog) {
        for (int e = 0; e < static_cast<int>(set.Elements.size()); ++e) {
            set.Current = e;
            dialog.ShowSelectedElement();
            TElement& element = *set.Elements[static_cast<std::size_t>(e)];
            const std::vector<TQuantityRow> rows = QuantityRows(element);
            for (const TProbe& p : probes) {
                if (p.Element != e) continue;
                if (p.Zone) {
                    EXPECT_EQ(PageExcess(dialog, element, *p.Record), p.Excess) << Where(p, "tolerance page");
                    continue;
                }
                // The grid row is found by the record's address, plus 1 for the heading; 0 means
                // that the dialog has no row for it.
                int gridRow = 0;
                for (std::size_t k = 0; k < rows.size(); ++k)
                    if (rows[k].Record == p.Record) gridRow = static_cast<int>(k) + 1;
                ASSERT_GT(gridRow, 0) << Where(p, "tolerance grid: no row");
                auto& record = *rows[static_cast<std::size_t>(gridRow - 1)].Record;
                // The nominal goes through its displayed text, as when a user types it, so the
                // verdict must survive that rounding.
                dialog.Cells.SetCell(NominalColumn, gridRow,
                                     tavro::FormatFloat(MessageTable().NumberFormat, record.Nominal));
                dialog.CommitQuantityCell(NominalColumn, gridRow,
                                          rows[static_cast<std::size_t>(gridRow - 1)].Value, record);
                EXPECT_EQ(ExcessText(record), p.Excess) << Where(p, "tolerance grid");
            }
        }
    }

    // Finds which of the element's records this is by comparing addresses, then reads the excess
    // box of the page belonging to it.
    static std::string PageExcess(const TShapeFm& dialog, TElement& element,
                                  const TStandardValue_Tolerance& record) {
        if (auto* line = dynamic_cast<TLine*>(&element)) {
            // In the order of the line's records from straightness to perpendicularity, which must
            // stay consecutive for the index below to fit.
            TFilteredEdit* const boxes[] = {dialog.Edit12, dialog.Edit15, dialog.Edit18, dialog.Edit21};
            for (int r = TLine::StraightnessRecord; r <= TLine::PerpendicularityRecord; ++r)
                if (&line->Tolerances[static_cast<std::size_t>(r)] == &record)
                    return boxes[r - TLine::StraightnessRecord]->text().toStdString();
        }
        if (auto* circle = dynamic_cast<TCircle*>(&element)) {
            if (&record == &circle->Tolerances[TCircle::RoundnessRecord])
                return dialog.Edit25->text().toStdString();
            if (&record == &circle->Tolerances[TCircle::ConcentricityRecord])
                return dialog.Edit28->text().toStdString();
        }
        return dialog.Edit9->text().toStdString(); // the position page's
    }

    void CheckWordReport() {
        // A recorder of its own for each call, so that exactly one opened file is expected in
        // every round.
        tavro::OpenerRecorder opener;
        ASSERT_TRUE(set.ExportWordReport());
        ASSERT_EQ(opener.Opened().size(), 1u);
        const auto doc = tavro::office::testing::ReadWordDocument(Package(opener.Opened()[0]));
        ASSERT_EQ(doc.Tables.size(), 1u);
        const auto& rows = doc.Tables[0].Rows;
        for (const TProbe& p : probes) {
            ASSERT_LT(static_cast<std::size_t>(p.ReportRow), rows.size());
            // Row 0 is the heading, so the report row counted from 1 serves directly as the index;
            // column 6 holds the excess.
            EXPECT_EQ(rows[static_cast<std::size_t>(p.ReportRow)][6].Text, p.Excess)
                << Where(p, "Word report");
        }
    }

    void CheckExcelList() {
        tavro::OpenerRecorder opener;
        ASSERT_TRUE(set.ExportExcelList());
        ASSERT_EQ(opener.Opened().size(), 1u);
        const auto sheets = tavro::office::testing::ReadWorkbook(Package(opener.Opened()[0]));
        ASSERT_EQ(sheets.size(), 1u);
        for (const TProbe& p : probes) {
            // The list starts in sheet row 4: report row 1 is cell G4.
            const std::string cell = sheets[0].Value("G" + std::to_string(p.ReportRow + 3));
            if (p.Excess.empty()) {
                EXPECT_EQ(cell, "") << Where(p, "Excel list");
            } else {
                // Compared as numbers, since the cell need not keep trailing zeros. An empty cell
                // becomes NaN, which equals nothing, so it fails the check instead of making stod
                // throw.
                EXPECT_EQ(cell.empty() ? std::nan("") : std::stod(cell), std::stod(p.Excess))
                    << Where(p, "Excel list");
            }
        }
    }

    // One SPC item per quantity with the record's limits and the quantity's value.
    void CheckSpc(TSpcFm& form) {
        form.Items.clear();
        for (const TProbe& p : probes) {
            TSpcStatistic item;
            item.ItemName = std::to_string(p.ReportRow);
            item.SubgroupSize = 5;
            item.Nominal = p.Zone ? 0.0 : p.Record->Nominal;
            item.UpperLimit = p.Zone ? p.Record->UpperTol : p.Record->Nominal + p.Record->UpperTol;
            // A zone becomes an item with nominal 0 and the zone as upper limit; the lower limit
            // of -1 keeps the other side out of play.
            item.LowerLimit = p.Zone ? -1.0 : p.Record->Nominal - p.Record->LowerTol;
            item.AddValue(p.Value);
            EXPECT_EQ(item.OutCount, p.Out ? 1 : 0) << Where(p, "SPC item count");
            form.Items.push_back(item);
            // The item just added is made current before its grid is built, so that the cell asked
            // about belongs to it.
            form.CurrentItem = static_cast<int>(form.Items.size()) - 1;
            form.RebuildDataGrid(form.Items.back());
            EXPECT_EQ(form.IsOutCell(1, 1), p.Out) << Where(p, "SPC data grid");
        }
        // The table covers all items at once, one row each from row 3, in the order of the probes.
        const ReadSheet table = Sheet([&form] { form.SpeedButton3Click(); });
        for (std::size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(table.Value("E" + std::to_string(3 + i)), probes[i].Out ? "NG" : "OK")
                << Where(probes[i], "OK/NG table");
        // A copy, because the loop replaces the form's list with at most 50 items at a time, as
        // many as the cells checked on one customer form.
        const std::vector<TSpcStatistic> all = form.Items;
        for (std::size_t first = 0; first < all.size(); first += 50) {
            form.Items.assign(all.begin() + static_cast<long>(first),
                              all.begin() + static_cast<long>(std::min(all.size(), first + 50)));
            const ReadSheet sheet = Sheet([&form] { form.Btn_HollisClick(); });
            for (std::size_t i = 0; i < form.Items.size(); ++i) {
                // Two columns of 25: items 0 to 24 are in F6 to F30, items 25 to 49 in L6 to L30.
                const std::string cell = i < 25 ? "F" + std::to_string(6 + i) : "L" + std::to_string(i - 19);
                EXPECT_EQ(sheet.Value(cell), probes[first + i].Out ? "NG" : "OK")
                    << Where(probes[first + i], "customer form");
            }
        }
    }

    // Runs one report and returns the first sheet of the workbook it opened. If nothing was opened
    // the sheet is empty, so the callers' comparisons fail without reading a missing file.
    template <typename Report> static ReadSheet Sheet(Report report) {
        tavro::OpenerRecorder opener;
        report();
        EXPECT_EQ(opener.Opened().size(), 1u);
        if (opener.Opened().empty()) return {};
        const auto sheets = tavro::office::testing::ReadWorkbook(Package(opener.Opened().back()));
        return sheets.empty() ? ReadSheet{} : sheets[0];
    }

    std::string Where(const TProbe& p, const char* place) const {
        return std::string(place) + ": element " + std::to_string(p.Element + 1) + " (" +
               set.Elements[static_cast<std::size_t>(p.Element)]->GetName() + "), result row " +
               std::to_string(p.ObjectRow) + ", value " + tavro::FloatToStr(p.Value) + ", format " +
               MessageTable().NumberFormat;
    }

    tavro::office::testing::ScopedMachineFolder home;
    // The controls come before the set because it is given pointers to them; members are destroyed
    // in reverse order, so they also outlive it.
    TImage drawing{495, 414}, hitMap{495, 414};
    TTreeView tree, xtree;
    TStringGrid grid{4, 1};
    TControl caption, status;
    TScrollBox scroll{300, 200};
    TGeometricSet set;
    std::vector<TProbe> probes;
};

TEST_F(VerdictTable, EveryPlaceGivesOneValueOneVerdict) {
    // Dialog and form are kept through all 18 rounds, so anything left over from an earlier round
    // would show up as a wrong verdict.
    TShapeFm dialog(&set);
    TSpcFm form;
    for (bool farAway : {false, true})
        for (int digits : {3, 4, 5})
            for (TPlace place : kPlaces) {
                SCOPED_TRACE(::testing::Message() << (farAway ? "near a million" : "near the origin") << ", "
                                                  << digits << " digits, place " << static_cast<int>(place));
                set.Clear();
                // Undoes the shifted origin of a far round, so that the new part is built from the
                // machine frame.
                set.ReturnToMachineFrame();
                // Set before the limits are placed, because the shown value depends on it: 4
                // digits give "0.0000" and a unit of 0.0001.
                MessageTable().NumberFormat = "0." + std::string(static_cast<std::size_t>(digits), '0');
                BuildPart(farAway);
                PlaceLimits(place, std::pow(10.0, -digits));
                // The checks loop over the probes and would pass with none, so a minimum number is
                // required.
                ASSERT_GT(probes.size(), 90u);
                CheckResultTable();
                CheckWordReport();
                CheckExcelList();
                CheckSpc(form);
                // Last, because committing a cell works on the very records that the other checks
                // read through the probes.
                CheckDialog(dialog);
            }
}

} // namespace
