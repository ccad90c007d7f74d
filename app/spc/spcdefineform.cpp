/*
 * Turns five typed entries into the definition of an SPC item. One reader parses and checks the
 * entries, and the limits line, the OK button and FillItem go through it, so they agree on what
 * holds. A change in a number field redraws the limits line; OK sets Accepted and closes the
 * dialog. FillItem reads the fields again instead of a stored result, so it must be called while
 * the entries still stand.
 */
#include "spcdefineform.h"

#include "kdmessage.h"
#include "numbertext.h"
#include "spcstatistic.h"
#include "spctext.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The entries read as a definition; nothing is set unless every entry holds.
struct Definition {
    // Deviations, not limits: once ReadDefinition succeeds, lower is a distance of 0 or more to
    // subtract from the nominal.
    double nominal = 0, upper = 0, lower = 0;
    int size = 0;
};

// Fills d entry by entry, so after false it may hold some of them and must be dropped. Nominal 10,
// upper 0.02 and lower -0.01 give the limits 10.02 and 9.99.
bool ReadDefinition(const TSpcDefineForm& form, Definition& d) {
    double size = 0;
    if (!ParseNumber(form.Edit1->text().toStdString(), d.nominal) ||
        !ParseNumber(form.Edit2->text().toStdString(), d.upper) ||
        !ParseNumber(form.Edit3->text().toStdString(), d.lower) ||
        !ParseNumber(form.cbSampleNum->currentText().toStdString(), size))
        return false;
    // The size box can be typed into, so its text is parsed as a number first: 4.5 differs from
    // its whole part 4 and is refused.
    if (size != static_cast<int>(size) || size < SpcMinSize || size > SpcMaxSize) return false;
    d.size = static_cast<int>(size);
    // As in the tolerance dialog, the lower deviation is how far below the nominal the limit
    // lies, typed with its minus sign or without (-0.01 and 0.01 alike).
    d.lower = std::fabs(d.lower);
    // The limits themselves must be finite and must not cross (equal limits are a valid,
    // if useless, definition: the dialog opens with all deviations 0).
    const double upperLimit = d.nominal + d.upper, lowerLimit = d.nominal - d.lower;
    // The sums are tested because two finite entries can overflow when added. A negative upper
    // deviation passes while the limits keep their order: nominal 10, upper -0.01 and lower 0.03
    // give 9.99 above 9.97.
    return std::isfinite(upperLimit) && std::isfinite(lowerLimit) && upperLimit >= lowerLimit;
}

// What the fields take, in the language shown: name, nominal, upper, lower deviation, size.
constexpr int kExplanationTexts[5] = {6450, 6451, 6452, 6453, 6454};
constexpr int kLimitsText = 6455;
// The labels are fixed at this width and ExplainFields asks for their height at it; with two
// different values wrapped text could be cut off.
constexpr int kExplanationWidth = 260;

} // namespace

TSpcDefineForm::TSpcDefineForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("SPC設定"));
    // No close box: the two buttons are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    // The row number is also the index into Explanations, so the rows must keep the order of
    // kExplanationTexts and of the two arrays in ExplainFields.
    const auto row = [this, grid](int at, const char* text, QWidget* field) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        field->setParent(this);
        field->setFixedWidth(130);
        auto* explanation = new QLabel(this);
        explanation->setWordWrap(true);
        explanation->setFixedWidth(kExplanationWidth);
        explanation->setForegroundRole(QPalette::PlaceholderText);
        grid->addWidget(label, at, 0);
        grid->addWidget(field, at, 1);
        grid->addWidget(explanation, at, 2);
        Explanations[at] = explanation;
        return label;
    };
    SpcItemNameEdit = new QLineEdit;
    Edit1 = new QLineEdit(QStringLiteral("0.000"));
    Edit2 = new QLineEdit(QStringLiteral("0.000"));
    Edit3 = new QLineEdit(QStringLiteral("0.000"));
    cbSampleNum = new QComboBox;
    cbSampleNum->setEditable(true);
    cbSampleNum->addItems({"2", "3", "4", "5", "6"});
    cbSampleNum->setCurrentText("5");
    Item_Name = row(0, "管制項目", SpcItemNameEdit);
    Standard = row(1, "標準值", Edit1);
    Upper_Limit = row(2, "上限", Edit2);
    Lower_Limit = row(3, "下限", Edit3);
    SamplingNo = row(4, "每組樣本數", cbSampleNum);
    LimitsLine = new QLabel(this);
    LimitsLine->setObjectName("LimitsLine");
    grid->addWidget(LimitsLine, 5, 0, 1, 3);

    SpcOKBbtn = new QPushButton(QString::fromUtf8("確定"), this);
    SpcCancelBBtn = new QPushButton(QString::fromUtf8("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpcOKBbtn);
    buttons->addWidget(SpcCancelBBtn);
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    setTabOrder(SpcItemNameEdit, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, cbSampleNum);
    setTabOrder(cbSampleNum, SpcOKBbtn);
    setTabOrder(SpcOKBbtn, SpcCancelBBtn);

    connect(SpcOKBbtn, &QPushButton::clicked, this, [this] { SpcOKBbtnClick(); });
    connect(SpcCancelBBtn, &QPushButton::clicked, this, [this] { SpcCancelBBtnClick(); });
    for (QLineEdit* edit : {Edit1, Edit2, Edit3})
        connect(edit, &QLineEdit::textChanged, this, [this] { ShowLimits(); });
    connect(cbSampleNum, &QComboBox::currentTextChanged, this, [this] { ShowLimits(); });
    // A line edit has no clicked signal, so mouse presses on this field are caught by the event
    // filter.
    Edit3->installEventFilter(this);
    ExplainFields();
}

void TSpcDefineForm::ExplainFields() {
    QLabel* labels[] = {Item_Name, Standard, Upper_Limit, Lower_Limit, SamplingNo};
    QWidget* fields[] = {SpcItemNameEdit, Edit1, Edit2, Edit3, cbSampleNum};
    for (int k = 0; k < 5; ++k) {
        const QString text = QString::fromStdString(spc::Text(kExplanationTexts[k]));
        Explanations[k]->setText(text);
        // The grid sizes rows by the label's hint, not by the lines it wraps to at its width.
        Explanations[k]->setMinimumHeight(Explanations[k]->heightForWidth(kExplanationWidth));
        fields[k]->setToolTip(text);
        labels[k]->setToolTip(text);
    }
    ShowLimits();
    // Comes after the loop, because the texts of another language can wrap to other heights and
    // change the size the window needs.
    setFixedSize(sizeHint());
}

void TSpcDefineForm::ShowLimits() {
    Definition d;
    if (!ReadDefinition(*this, d)) {
        LimitsLine->clear();
        return;
    }
    LimitsLine->setText(QString::fromStdString(spc::WithArguments(
        spc::Text(kLimitsText), {spc::Shown(d.nominal - d.lower), spc::Shown(d.nominal + d.upper)})));
}

void TSpcDefineForm::StartNominalAt(double value) {
    // Setting the text fires textChanged, so the limits line follows without a call here.
    Edit1->setText(QString::fromStdString(spc::Shown(value)));
}

void TSpcDefineForm::showEvent(QShowEvent* event) {
    // The explanations follow the language of each opening.
    ExplainFields();
    QDialog::showEvent(event);
}

bool TSpcDefineForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit3 && event->type() == QEvent::MouseButtonPress) Edit3Click();
    return QDialog::eventFilter(watched, event);
}

void TSpcDefineForm::Edit3Click() {
    if (LowerCopied) return;
    // The sign of the lower deviation is dropped on reading, so an upper 0.02 copied here gives
    // limits 0.02 to both sides. Later clicks keep what was typed.
    Edit3->setText(Edit2->text());
    LowerCopied = true;
}

void TSpcDefineForm::SpcOKBbtnClick() {
    Definition d;
    if (!ReadDefinition(*this, d)) {
        spc::ShowStructureError("", MessageTable().Caption);
        return;
    }
    Accepted = true;
    done(QDialog::Accepted);
}

void TSpcDefineForm::SpcCancelBBtnClick() {
    Accepted = false;
    done(QDialog::Rejected);
}

void TSpcDefineForm::reject() {
    // Escape arrives here; going through the Cancel handler clears Accepted, which a plain reject
    // would leave as it was.
    SpcCancelBBtnClick();
}

bool TSpcDefineForm::FillItem(TSpcStatistic& item) const {
    Definition d;
    if (!ReadDefinition(*this, d)) return false;
    // The name is taken as typed, even when empty; ReadDefinition checks the four numbers and not
    // the name.
    item.ItemName = SpcItemNameEdit->text().toStdString();
    item.Nominal = d.nominal;
    item.UpperLimit = d.nominal + d.upper;
    item.LowerLimit = d.nominal - d.lower;
    item.SubgroupSize = d.size;
    return true;
}
