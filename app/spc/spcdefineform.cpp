#include "spcdefineform.h"

#include "kdmessage.h"
#include "numbertext.h"
#include "spcstatistic.h"
#include "spctext.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// The entries read as a definition; nothing is set unless every entry holds.
struct Definition {
    double nominal = 0, upper = 0, lower = 0;
    int size = 0;
};

bool ReadDefinition(const TSpcDefineForm& form, Definition& d) {
    double size = 0;
    if (!ParseNumber(form.Edit1->text().toStdString(), d.nominal) ||
        !ParseNumber(form.Edit2->text().toStdString(), d.upper) ||
        !ParseNumber(form.Edit3->text().toStdString(), d.lower) ||
        !ParseNumber(form.cbSampleNum->currentText().toStdString(), size))
        return false;
    if (size != static_cast<int>(size) || size < SpcMinSize || size > SpcMaxSize) return false;
    d.size = static_cast<int>(size);
    // The limits themselves must be finite and must not cross (equal limits are a valid,
    // if useless, definition: the dialog opens with all deviations 0).
    const double upperLimit = d.nominal + d.upper, lowerLimit = d.nominal - d.lower;
    return std::isfinite(upperLimit) && std::isfinite(lowerLimit) && upperLimit >= lowerLimit;
}

} // namespace

TSpcDefineForm::TSpcDefineForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("SPC設定"));
    // No close box: the two buttons are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(260, 250);

    auto label = [this](const char* text, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(16, y, 90, 24);
        return l;
    };
    auto edit = [this](const char* text, int y) {
        auto* e = new QLineEdit(QString::fromUtf8(text), this);
        e->setGeometry(110, y, 130, 24);
        return e;
    };
    Item_Name = label("管制項目", 16);
    SpcItemNameEdit = edit("", 16);
    Standard = label("標準值", 50);
    Edit1 = edit("0.000", 50);
    Upper_Limit = label("上限", 84);
    Edit2 = edit("0.000", 84);
    Lower_Limit = label("下限", 118);
    Edit3 = edit("0.000", 118);
    SamplingNo = label("每組樣本數", 152);
    cbSampleNum = new QComboBox(this);
    cbSampleNum->setGeometry(110, 152, 130, 24);
    cbSampleNum->setEditable(true);
    cbSampleNum->addItems({"2", "3", "4", "5", "6"});
    cbSampleNum->setCurrentText("5");
    SpcOKBbtn = new QPushButton(QString::fromUtf8("確定"), this);
    SpcOKBbtn->setGeometry(40, 200, 80, 30);
    SpcCancelBBtn = new QPushButton(QString::fromUtf8("取消"), this);
    SpcCancelBBtn->setGeometry(140, 200, 80, 30);
    setTabOrder(SpcItemNameEdit, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, cbSampleNum);
    setTabOrder(cbSampleNum, SpcOKBbtn);
    setTabOrder(SpcOKBbtn, SpcCancelBBtn);

    connect(SpcOKBbtn, &QPushButton::clicked, this, [this] { SpcOKBbtnClick(); });
    connect(SpcCancelBBtn, &QPushButton::clicked, this, [this] { SpcCancelBBtnClick(); });
    Edit3->installEventFilter(this);
}

bool TSpcDefineForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit3 && event->type() == QEvent::MouseButtonPress) Edit3Click();
    return QDialog::eventFilter(watched, event);
}

void TSpcDefineForm::Edit3Click() {
    if (LowerCopied) return;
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
    SpcCancelBBtnClick();
}

bool TSpcDefineForm::FillItem(TSpcStatistic& item) const {
    Definition d;
    if (!ReadDefinition(*this, d)) return false;
    item.ItemName = SpcItemNameEdit->text().toStdString();
    item.Nominal = d.nominal;
    item.UpperLimit = d.nominal + d.upper;
    item.LowerLimit = d.nominal - d.lower;
    item.SubgroupSize = d.size;
    return true;
}
