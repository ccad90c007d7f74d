#pragma once
// The SPC window: the list of SPC items and the working item, the item grid, the data grid of the
// current item, the analysis and grade grids, the control charts and histogram, and the file and
// delete commands. It is the measuring set's SPC seam: values are posted to its items by index.

#include "spcseam.h"
#include "spcstatistic.h"
#include "stringgrid.h"

#include <QWidget>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QButtonGroup;
class QLineSeries;
class QBarSeries;
class QBarSet;
class QBarCategoryAxis;
class QChartView;
class QValueAxis;
class QMenu;
class QTabWidget;
class QToolButton;
class TSpcChartView;
class TSpcHost;
class TStringGridWidget;
struct TSpcLimitLine;

// A data-grid cell painted red.
struct TColRow {
    int Col = 0;
    int Row = 0;
};

// The six histogram classes of an item between its limits.
struct TSpcHistogram {
    double Start = 0; // the lower limit, start of class 0
    double Width = 0; // (U - L) / 6
    int Counts[6] = {};
};
// Every value strictly between the limits, classed by (L + i w, L + (i + 1) w]; the class bounds
// compare with a tolerance of 1e-9 of the width, so a value on a bound stays in the lower class
// although the bound itself was rounded.
TSpcHistogram SpcHistogram(const TSpcStatistic& item);

class TSpcFm : public QWidget, public TSpcSeam {
public:
    explicit TSpcFm(QWidget* parent = nullptr);
    ~TSpcFm() override;

    // The main window; null until it takes the window over (never busy, nobody to tell).
    TSpcHost* Host = nullptr;

    TSpcStatistic WorkItem;
    std::vector<TSpcStatistic> Items;
    int ChartPointCount = 0;
    int ChartLastSubgroup = 0;
    int CurrentItem = 0;
    std::filesystem::path ChartBitmapPath;
    std::vector<TColRow> OutCells;

    TStringGrid SpcAnalysisStrGd{6, 10};
    TStringGrid SpcDesbribeStrGd{2, 4};
    TStringGrid SpcDataStrGd{9, 2048};
    TStringGrid SpcObjectStrGd{6, 2048};

    // Controls.
    QWidget* ToolBar1 = nullptr;
    QToolButton* SpcClearSBtn = nullptr;
    QToolButton* SpcOpenFileSBtn = nullptr;
    QToolButton* SpcSaveFileSBtn = nullptr;
    QToolButton* SpcOutToExcelSBtn = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpcOutToWordSBtn = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpcXRSBtn = nullptr;
    QToolButton* SpcXmRSBtn = nullptr;
    QToolButton* SpcXRmSBtn = nullptr;
    QToolButton* SpcXSSBtn = nullptr;
    QToolButton* Btn_SPChistogram = nullptr;
    QToolButton* Btn_DozevORSPC = nullptr;
    QToolButton* Btn_Hollis = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* AnalysisTbSht = nullptr;
    QWidget* GraphTbSht = nullptr;
    QWidget* DataTbSht = nullptr;
    TStringGridWidget* SpcAnalysisStrGdView = nullptr;
    TStringGridWidget* SpcDesbribeStrGdView = nullptr;
    TStringGridWidget* SpcDataStrGdView = nullptr;
    TStringGridWidget* SpcObjectStrGdView = nullptr;

    // Charts: Chart1 covers Chart2 (location), Chart3 covers Chart4 (dispersion); Chart5 is the
    // histogram over the whole sheet.
    TSpcChartView* Chart1 = nullptr;
    TSpcChartView* Chart2 = nullptr;
    TSpcChartView* Chart3 = nullptr;
    TSpcChartView* Chart4 = nullptr;
    QChartView* Chart5 = nullptr;
    QLineSeries* XSeriesX_R = nullptr;
    QLineSeries* XSeriesXm_R = nullptr;
    QLineSeries* XSeriesX_S = nullptr;
    QLineSeries* XSeriesX_Rm = nullptr;
    QLineSeries* RSeriesX_R = nullptr;
    QLineSeries* RSeriesXm_R = nullptr;
    QLineSeries* RSeriesX_S = nullptr;
    QLineSeries* RSeriesX_Rm = nullptr;
    QBarSeries* Series1 = nullptr; // histogram bars
    QBarSet* Series1Bars = nullptr;
    QLineSeries* Series2 = nullptr; // histogram line
    QBarCategoryAxis* Chart5Classes = nullptr;
    QValueAxis* Chart5Counts = nullptr;
    TSpcLimitLine* CLXChartShape = nullptr;
    TSpcLimitLine* UCLXChartShape = nullptr;
    TSpcLimitLine* LCLXChartShape = nullptr;
    TSpcLimitLine* CLRChartShape = nullptr;
    TSpcLimitLine* UCLRChartShape = nullptr;
    TSpcLimitLine* LCLRChartShape = nullptr;
    TSpcLimitLine* CLXChartShape1 = nullptr;
    TSpcLimitLine* UCLXChartShape1 = nullptr;
    TSpcLimitLine* LCLXChartShape1 = nullptr;
    TSpcLimitLine* CLRChartShape1 = nullptr;
    TSpcLimitLine* UCLRChartShape1 = nullptr;
    TSpcLimitLine* LCLRChartShape1 = nullptr;
    QMenu* XPopupMenu = nullptr;
    QAction* XFullView1 = nullptr;
    QAction* XReturn = nullptr;
    QAction* X3DView1 = nullptr;
    QAction* X2DView1 = nullptr;

    // The SPC seam.
    int ItemCount() const override { return static_cast<int>(Items.size()); }
    bool AddValue(int item, double value) override;
    void ShowAnalysis(int item) override;
    void ShowDataGrid() override;
    void ShowItemRow(int item) override;
    const TSpcStatistic* ItemRecord(int item) const override;
    void ShiftStepIndices(int position) override;

    // The index of the first item of that name (the one a program's SPC step posts to and saves);
    // -1 when there is none.
    int ItemNamed(const std::string& name) const;
    // Appends a copy of the working item as a new item, shows its row and the data grid, and
    // clears the working item. Refused with text 3 when the list is full (the file holds at
    // most SpfMaxItems items).
    bool AppendItem();
    // True, after telling the operator, for a value no item can keep (SpcValueAccepted): it is
    // not added anywhere, so every item stays one its file can hold.
    static bool RefusesValue(const TSpcStatistic& item, double value);
    // Every item's out-of-limit count judged again at the display digits of now (after the
    // operator changed them), with the item rows and the current data grid.
    void RejudgeItems();

    // Analysis and grades.
    std::string ShowCaGrade(double ca);
    std::string ShowCpGrade(double cp);
    std::string ShowCpkGrade(double cpk);
    void SetGridTitles();
    void ClearDataGrid();
    void ClearItemGrid();
    void ClearAnalysisGrid();
    void ClearDescriptionGrid();
    void ResetGrids();
    void RebuildDataGrid(TSpcStatistic& item);
    void SpcObjectStrGdSelectCell(int ACol, int ARow, bool& CanSelect);
    void SpcDataStrGdSelectCell(int ACol, int ARow, bool& CanSelect);
    // Whether a data-grid cell is painted red.
    bool IsOutCell(int col, int row) const;

    // Commands.
    void ResetView();
    bool NewProject();
    void SpcClearSBtnClick();
    void SpcOpenFileSBtnClick();
    // The save command: true when the file was written.
    bool SpcSaveFileSBtnClick();
    void SpeedButton5Click(); // delete the last value
    void SpeedButton4Click(); // delete the last row
    void SpeedButton1Click(); // delete the current item
    void Btn_SPChistogramClick();
    // The shown pair of control charts, one above the other, as a bitmap in ChartBitmapPath;
    // false when it could not be written.
    bool SaveChartBitmap();

    // Charts.
    void FillCharts(TSpcStatistic& item);
    void SelectDefaultChart();
    void ShowXLimitLines(int last);
    void ShowRLimitLines(int last);
    double RoundToDisplay(double v) const;
    void ResetChartAxes();
    void HideAllSeries();
    void ClearAllSeries();
    void SetSeriesCursor();
    void SpcXRSBtnClick();
    void SpcXmRSBtnClick();
    void SpcXSSBtnClick();
    void SpcXRmSBtnClick();
    void XFullView1Click();
    void X3DView1Click();
    void X2DView1Click();
    void SpcOutToWordSBtnClick();
    void SpcOutToExcelSBtnClick();
    // The chart type in use ("X-R", "Xm-R", "X-Rm", "X-S"; empty for the histogram) and its
    // lines in a record (zeros for the histogram).
    std::string ChartTypeWord() const;
    TSpcLimits ChartLines(const TSpcStatistic& item, const TSpcBasicStatistic& record) const;

    // Reports: each a new file in the machine folder's reports, opened on the desktop; a file
    // that cannot be written is named with text 3. The chart picture is ChartBitmapPath, left
    // out when missing.
    void ExportExcel();
    void ExportWord();
    void ExportInspectionSheet();
    void SpeedButton2Click();
    void SpeedButton3Click(); // the OK/NG table
    void Btn_HollisClick();   // the customer inspection form

    // The value text file: every value of every item, one tab-separated line each.
    void Btn_DozevORSPCClick();
    // Written atomically, one item per poll of the wait box; false when it was not written (a
    // message names a file that could not be written; a cancelled wait writes nothing).
    bool WriteValuesText(const std::string& fileName);
    // The name the save dialog proposes: the last chosen one.
    std::string SPCDozevORTXTFileName = "DozevORSPC";

    // Replaces the list by a file's items, or shows why the file was refused and changes nothing.
    bool LoadFile(const std::string& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar();
    void BuildCharts();
    void BuildPages();
    bool Busy() const;
    TSpcStatistic* Current();
    void AddOutCell(int col, int row);
    void WriteValueCell(const TSpcStatistic& item, int col, int row, double value);
    void WriteRecordRows(const TSpcStatistic& item, const TSpcBasicStatistic* record,
                         const TSpcLimits& lines);
    std::string ShowGrade(int row, int firstText, int band);
    bool AskToSaveFirst();
    void ShowLoadedItems();
    void RefreshAfterDelete();
    void ShowAllItemRows();
    void ShowChartType(int type);
    void PlaceLines(bool location, int last);
    bool ChartsHoldRecords() const;
    void RescaleCharts();
    void ResetAxes();

    bool handCursor_ = false;

    std::set<std::pair<int, int>> outCellSet_;
};
