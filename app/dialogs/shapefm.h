#pragma once
// The tolerance dialog: the nominal and tolerances of every output quantity of the measuring
// set's current element in the content grid, and the geometric tolerances its kind allows on the
// tolerance pages. Every entry goes into the element's records at once; the dialog keeps no copy.
// It never frees an element: each handler takes the shown element again from the set and writes
// only while it is still the element the last refresh showed.

#include "canvas.h"
#include "stringgrid.h"

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QPushButton;
class QTabWidget;
class TEditableGrid;
class TElement;
class TGeometricSet;
class TStandardValue_Tolerance;
struct TShapeKind;

class TShapeFm : public QDialog {
public:
    // Works on the given measuring set (the part's), which must outlive the dialog.
    explicit TShapeFm(TGeometricSet* set, QWidget* parent = nullptr);
    ~TShapeFm() override;

    // The system colours the grid paints with.
    static constexpr TColor clHighlightText = clWhite;
    static constexpr TColor clInactiveCaptionText = 0xC8D0D4;
    static constexpr TColor clInfoBk = 0xE1FFFF;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* ContentTbs = nullptr;
    QWidget* PositionTbs = nullptr;
    QWidget* StraightnessTbs = nullptr;
    QWidget* ParallelismTbs = nullptr;
    QWidget* AngularityTbs = nullptr;
    QWidget* PerpendicularityTbs = nullptr;
    QWidget* CircularityTbs = nullptr;
    QWidget* ConcentricityTbs = nullptr;
    TEditableGrid* StringGrid1 = nullptr;
    QPushButton* Btn_OK = nullptr;

    // The grid's cells; what the rows show is painted from the element.
    TStringGrid Cells{6, 2};

    int CurrentCol = 0;
    int PreviousCol = 0;
    int CurrentRow = 0;
    int PreviousRow = 0;
    int SelectedIndex = 0;
    TElement* SelectedElement = nullptr;
    std::vector<int> ReferenceCandidates;

    // The frame's texts in a language (0 English, 1 Traditional Chinese, 2 Simplified Chinese),
    // numbered ones from the message table; the caption reads "Tolerance" until the next refresh.
    void ApplyLanguage(std::uint8_t language);

    // The refresh: the set's current element with its kind's pages, caption, rows and default
    // nominals; an empty part hides the dialog.
    void ShowSelectedElement();
    void FormShow();
    void Btn_OKClick();
    // Finishes the shown element before the dialog moves on: the main window's result table is
    // rebuilt from it.
    void ApplyToElement();
    void HideTolerancePages();

    // The content grid's events.
    void StringGrid1SelectCell(int col, int row, bool& canSelect);
    void StringGrid1DrawCell(TCanvas& canvas, int col, int row, const TRect& rect);
    void StringGrid1KeyPress(char& key);
    void StringGrid1KeyDown(std::uint16_t& key);
    void StringGrid1Click();

    void DrawQuantityCell(TCanvas& canvas, int col, const TRect& rect, const std::string& label, double value,
                          const TStandardValue_Tolerance& record);
    void FilterQuantityKey(double value, TStandardValue_Tolerance& record, char& key);
    void StartEmptyCell(char& key);
    void CommitQuantityCell(int col, int row, double value, TStandardValue_Tolerance& record);

    // The page of each tolerance kind, in the order of HideTolerancePages.
    QWidget* TolerancePage(int page) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The shown element while it is still the set's element at SelectedIndex; null otherwise.
    TElement* ShownElement() const;
    // The same for a handler that writes: a list changed behind the dialog refreshes it (telling
    // so through refreshed) and gives null.
    TElement* ElementToWrite(bool* refreshed = nullptr);
    void ShowKind(const TShapeKind& kind);
    // Commits a cell of the shown element's rows, telling the operator of a failure.
    void CommitCell(int col, int row);
    void RepaintGrid();
    static void ShowInputError();

    TGeometricSet* set_;
};
