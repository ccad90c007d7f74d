#pragma once
// The output data format dialog: one page of ticks per element kind over the set's output-quantity
// flags. OK stores the ticks and saves "UI.sys"; Cancel and the close box store nothing.

#include <QDialog>
#include <array>

class QListWidget;
class QPushButton;
class QTabWidget;
struct OutputQuantityFlags;

// One page: its tab, its check list, the flag of the list's first item and the item count.
struct TOutputFormatPage {
    const char* Sheet;
    const char* List;
    int FirstFlag;
    int Items;
};
// The pages in their order on the dialog; flags 79 and 80 have no item.
const std::array<TOutputFormatPage, 11>& OutputFormatPages();

class TExportDataFormatFm : public QDialog {
public:
    explicit TExportDataFormatFm(QWidget* parent = nullptr);

    // Sets the captions (0 to 2; other values keep the layout's), keeps the record and shows the
    // dialog modally.
    int ExecuteInLanguage(int language, OutputQuantityFlags* flags);
    // The part of ExecuteInLanguage before showing.
    void Prepare(int language, OutputQuantityFlags* flags);

    QTabWidget* ExportPCtr = nullptr;
    std::array<QListWidget*, 11> Lists{};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    QListWidget* List(const char* name) const;
    void LoadTicks();
    void StoreTicks();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Not owned; loading and storing do nothing while it is empty.
    OutputQuantityFlags* flags_ = nullptr;
};
