#pragma once
// The tolerance dialog: the nominal and tolerances of every output quantity of the measuring
// set's current element in the content grid, and the geometric tolerances its kind allows on the
// tolerance pages. Every entry goes into the element's records at once; the dialog keeps no copy.
// It never frees an element: each handler takes the shown element again from the set and writes
// only while it is still the element the last refresh showed.

#include "canvas.h"
#include "elementlist.h"
#include "stringgrid.h"

#include <QDialog>
#include <QFont>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TEditableGrid;
class TFilteredEdit;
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

    // Position page: measured, nominal and deviation of X and Y; position value, tolerance, excess.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    TFilteredEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
                  *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr;
    // Straightness page.
    QLabel *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr;
    TFilteredEdit *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr;
    // Parallelism page.
    QLabel *Label24 = nullptr, *Label10 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    QComboBox* ParallelismCbx = nullptr;
    TFilteredEdit *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    // Angularity page; Edit22 is the angle in degrees.
    QLabel *Label16 = nullptr, *Label25 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr;
    QComboBox* AngularityCbx = nullptr;
    TFilteredEdit *Edit22 = nullptr, *Edit16 = nullptr, *Edit17 = nullptr, *Edit18 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    // Perpendicularity page.
    QLabel *Label20 = nullptr, *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr;
    QComboBox* PerpendicularityCbx = nullptr;
    TFilteredEdit *Edit19 = nullptr, *Edit20 = nullptr, *Edit21 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    // Circularity page.
    QLabel *Label26 = nullptr, *Label27 = nullptr, *Label28 = nullptr;
    TFilteredEdit *Edit23 = nullptr, *Edit24 = nullptr, *Edit25 = nullptr;
    // Concentricity page.
    QLabel *Label29 = nullptr, *Label30 = nullptr, *Label31 = nullptr, *Label32 = nullptr;
    QComboBox* ConcentricityCbx = nullptr;
    TFilteredEdit *Edit26 = nullptr, *Edit27 = nullptr, *Edit28 = nullptr;
    QToolButton* SpeedButton5 = nullptr;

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
    // from the caption rows, numbered ones from the message table; the caption reads "Tolerance"
    // until the next refresh.
    void ApplyLanguage(std::uint8_t language);

    // The refresh: the set's current element with its kind's pages, caption, rows and default
    // nominals; an empty part hides the dialog.
    void ShowSelectedElement();
    // Sizes the content grid's columns to the widest text each can show in the language (its
    // title, the labels of every kind, a wide figure and the shown element's figures), the
    // reference boxes to their longest item, and the pages and the window around them; never
    // below the design sizes. The refresh and the language switch run it; a hidden dialog keeps
    // its size until the refresh that shows it.
    void FitToTexts();
    void FormShow();
    void Btn_OKClick();
    // Finishes the shown element before the dialog moves on: the main window's result table is
    // rebuilt from it.
    void ApplyToElement();
    void HideTolerancePages();
    // Exactly the tolerance pages of the bits given visible (bit k: TolerancePage(k)).
    void ShowTolerancePages(unsigned pages);

    // The content grid's events.
    void StringGrid1SelectCell(int col, int row, bool& canSelect);
    void StringGrid1DrawCell(TCanvas& canvas, int col, int row, const TRect& rect);
    void StringGrid1KeyPress(char& key);
    void StringGrid1KeyDown(std::uint16_t& key);
    void StringGrid1Click();

    void DrawQuantityCell(TCanvas& canvas, int col, const TRect& rect, const std::string& label, double value,
                          const TStandardValue_Tolerance& record);
    // The text DrawQuantityCell draws.
    static std::string QuantityCellText(int col, const std::string& label, double value,
                                        const TStandardValue_Tolerance& record);
    void FilterQuantityKey(double value, TStandardValue_Tolerance& record, char& key);
    void StartEmptyCell(char& key);
    void CommitQuantityCell(int col, int row, double value, TStandardValue_Tolerance& record);

    // The page of each tolerance kind, in the order of HideTolerancePages.
    QWidget* TolerancePage(int page) const;

    // The position page. The change handler runs on the operator's page switches only.
    void PageControl1Change();
    void SyncPositionPage();
    void EvaluateSelectedPosition();
    void ShowPositionResults();
    // 2: the X nominal from Edit2, 5: the Y nominal from Edit5.
    void StorePositionNominal(int selector);
    void Edit2Change();
    void Edit5Change();

    // The page fills of a line and of a circle.
    void FillLineReferences();
    void FillStraightnessPage();
    void FillParallelismPage();
    void FillAngularityPage();
    void FillPerpendicularityPage();
    void FillCircleReferences();
    void FillCircularityPage();
    void FillConcentricityPage();

    // The tolerance edit family (operator edits only).
    void Edit8Change();
    void Edit11Change();
    void Edit14Change();
    void Edit17Change();
    void Edit20Change();
    void Edit24Change();
    void Edit27Change();
    // The angle of the angularity record, typed in degrees.
    void Edit22Change();
    // The reference combo family (operator picks only).
    void ParallelismCbxChange();
    void AngularityCbxChange();
    void PerpendicularityCbxChange();
    void ConcentricityCbxChange();
    // The clear button family.
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    // The key filter of every box the operator types into, against that box's own text.
    static void EditKeyPress(const TFilteredEdit& edit, char& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shown, or being shown: what the operator can see.
    bool Showing() const;
    // The shown element while it is still the set's element at SelectedIndex; null otherwise.
    TElement* ShownElement() const;
    // The same for a handler that writes: a list changed behind the dialog refreshes it (telling
    // so through refreshed) and gives null.
    TElement* ElementToWrite(bool* refreshed = nullptr);
    // The kind's caption, rows, default nominals and page fills; its pages are shown before.
    void ShowKind(const TShapeKind& kind);
    void FitGridColumns();
    // A cell text's width in the grid's font.
    int TextWidth(const std::string& text);
    void FitReferenceBoxes();
    void FitPagesAndWindow();
    // Commits a cell of the shown element's rows, telling the operator of a failure.
    void CommitCell(int col, int row);
    // The cell the editor is on, when the operator typed into it since it came there.
    void CommitEditedCell();
    // Commits a typed cell; it shows the record from then on.
    void CommitTypedCell(int col, int row);
    // What an editable cell shows of the shown element's record: the editor's text on a cell not
    // typed into.
    std::string ShownCellText(int col, int row);
    // The editor's text as a typed key finds it: without the selection the key replaces.
    std::string TypingText() const;
    void RepaintGrid();
    static void ShowInputError();

    // What a tolerance page's handlers work on: its boxes and controls, the record of the shown
    // element (null for a kind the page does not serve), when the excess is shown, and the
    // evaluation a reference pick runs.
    struct TPageRule {
        TFilteredEdit* Value;
        TFilteredEdit* Tolerance;
        TFilteredEdit* Excess;
        TFilteredEdit* Angle;
        QComboBox* Reference;
        QToolButton* Clear;
        TStandardValue_Tolerance* (*Record)(TElement& element);
        bool (*ExcessShown)(const TStandardValue_Tolerance& record);
        void (*Evaluate)(TElement& element);
    };
    enum TPageIndex {
        PositionPage,
        StraightnessPage,
        ParallelismPage,
        AngularityPage,
        PerpendicularityPage,
        CircularityPage,
        ConcentricityPage
    };
    void BuildTolerancePages();
    // The families over one page's rule.
    void ToleranceEdited(TPageIndex page);
    void ReferencePicked(TPageIndex page);
    void ClearPressed(TPageIndex page);
    // Value, tolerance and excess boxes from the record as last evaluated.
    void ShowPageRecord(TPageIndex page, const TStandardValue_Tolerance& record);
    // A reference page's combo selection and boxes from its record.
    void FillReferencePage(TPageIndex page);
    // What the reference boxes show items of: the family's first box, the shown element's index,
    // the language, and the list as it stood (its mark), so that a list that only grew is known
    // without a walk.
    struct TReferenceFill {
        const QComboBox* Family = nullptr;
        int Selected = -1;
        int Language = -1;
        TElementList::TMark List;
    };
    void FillReferences(QComboBox* const* combos, int comboCount, const char* const* types, const int* texts,
                        int typeCount);
    // Whether the element at index would be listed by the last FillReferences.
    bool IsReferenceCandidate(int index) const;
    // The boxes brought to the list from the last fill by the items that changed; false when the
    // list changed otherwise than by growing (or the family or language did).
    bool UpdateReferences(QComboBox* const* combos, int comboCount, const int* texts);
    // Whether the set's list is the one the boxes were filled from, with elements added after it.
    bool ListOnlyGrew() const;
    // Lists the element at index in the boxes at item at (-1: last).
    void AddReference(QComboBox* const* combos, int comboCount, const int* texts, int index, int at);
    // The reference box's place in referenceWidths_.
    int ReferenceBoxSlot(const QComboBox* box) const;
    // The position page's transfer on leaving it for the content page.
    void TransferPositionNominals();
    // Runs a dialog-made page change without the operator's change handler.
    void SelectPage(QWidget* page);

    std::vector<TPageRule> pageRules_;
    // The candidates' elements when the lists were filled: a pick of one no longer there is refused.
    std::vector<const TElement*> candidateElements_;
    // What the reference boxes were filled from (TReferenceFill). A refresh on the same list,
    // shown element and language keeps them, one on a list that grew changes the items that
    // changed; a hidden dialog leaves them to the refresh that shows it, as filling them costs
    // every element of the part.
    TReferenceFill referencesFilledFrom_;
    bool referencesFilled_ = false;
    const char* const* referenceTypes_ = nullptr;
    int referenceTypeCount_ = 0;
    // Each reference box's widest item as last measured, and the font and fill it was measured in.
    struct TBoxWidth {
        QFont Font;
        int Widest = 0;
        bool Known = false;
    };
    TBoxWidth referenceWidths_[4];
    bool inShowEvent_ = false;
    // The cell the editor was on when the last selection was asked for, and whether it was typed
    // into: a click takes that cell in.
    int leftCol_ = -1;
    int leftRow_ = -1;
    bool leftEdited_ = false;
    // Set while the dialog itself changes the active page.
    int pageChangesByDialog_ = 0;
    // The element the position page's typed boxes were last filled for, and which nominal boxes
    // the operator edited since.
    const TElement* positionFilledFor_ = nullptr;
    bool positionEdited_[2] = {false, false};
    // The widest text each grid column shows whatever the element: the titles, a wide figure and
    // (column 0) the labels of every kind, in the language and number format measured in.
    struct TFixedWidths {
        int Language = -1;
        std::string NumberFormat;
        int Widest[6] = {};
    };
    TFixedWidths fixedWidths_;
    // Widths of the cell texts measured so far, in the grid's font (a refresh measures every cell
    // of the shown element; most of its texts were measured before).
    std::unordered_map<std::string, int> textWidths_;

    TGeometricSet* set_;
};
