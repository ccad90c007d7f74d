/*
 * Builds three groups of number boxes, for a point, a line and a circle, each with a button that
 * reads its boxes and adds the element to the set given to Prepare. Adding leaves the dialog open,
 * so several elements can be entered before Button4 closes it. Until a set is given the three
 * buttons do nothing.
 */
#include "manualinput.h"

#include "captionapply.h"
#include "captions.h"
#include "dialogparts.h"
#include "geometricset.h"
#include "kdmessage.h"
#include "numberbox.h"
#include "services.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TManualInput::TManualInput(QWidget* parent) : QDialog(parent) {
    setObjectName("TManualInput");
    setFixedWidth(255);
    auto* layout = new QVBoxLayout(this);
    struct Row {
        int box;
        const char* label;
        bool z;
    };
    // Makes one group and stores its button through the input reference. The row's box number is
    // both the object name and the index: box 13 is "Edit13" and Edit[13].
    auto group = [&](const char* name, std::initializer_list<Row> rows, QPushButton*& input, const char* button) {
        auto* box = new QGroupBox(this);
        box->setObjectName(name);
        auto* form = new QFormLayout(box);
        for (const Row& row : rows) {
            auto* edit = new QLineEdit("0.0", box);
            edit->setObjectName(QStringLiteral("Edit%1").arg(row.box));
            Edit[static_cast<std::size_t>(row.box)] = edit;
            if (row.z) {
                // Z cannot be typed. Box 3 stays enabled but frameless, while 6, 9 and 12 are
                // disabled; the click handlers pass 0.0 for z without reading these boxes.
                edit->setReadOnly(true);
                edit->setEnabled(row.box == 3);
                if (row.box == 3) edit->setFrame(false);
            } else {
                CheckNumberOnChange(edit);
            }
            form->addRow(row.label, edit);
        }
        input = NamedButton(box, button);
        form->addRow(input);
        layout->addWidget(box);
        return box;
    };
    GroupBox1 = group("GroupBox1", {{1, "X=", false}, {2, "Y=", false}, {3, "Z=", true}}, Button1, "Button1");
    GroupBox2 = group("GroupBox2",
                      {{4, "X1=", false}, {5, "Y1=", false}, {6, "Z1=", true}, {7, "X2=", false}, {8, "Y2=", false},
                       {9, "Z2=", true}},
                      Button2, "Button2");
    GroupBox3 = group("GroupBox3", {{10, "X=", false}, {11, "Y=", false}, {12, "Z=", true}, {13, "R=", false}},
                      Button3, "Button3");
    Button4 = NamedButton(this, "Button4");
    layout->addWidget(Button4);
    connect(Button1, &QPushButton::clicked, this, &TManualInput::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TManualInput::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TManualInput::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because the captions go onto the controls made above; Prepare writes them again
    // in the language asked for.
    ApplyCaptions(this, "TManualInput", DesignCaptions);
}

// Keeps the pointer without owning it, so the set must live as long as the buttons can be clicked.
void TManualInput::Prepare(int language, TGeometricSet* set) {
    ApplyCaptions(this, "TManualInput", language);
    MeasuringSet = set;
}

int TManualInput::ExecuteInLanguage(int language, TGeometricSet* set) {
    Prepare(language, set);
    return exec();
}

// Fills values in the order of boxes and stops at the first text that is no number. Values before
// it are already overwritten then, so callers drop the whole array on false.
template <std::size_t N>
bool TManualInput::ReadBoxes(const std::array<int, N>& boxes, std::array<double, N>& values) const {
    for (std::size_t i = 0; i < N; ++i)
        if (!ReadBoxNumber(Edit[static_cast<std::size_t>(boxes[i])]->text(), values[i])) return false;
    return true;
}

// Speaks up only when the set refused the element; an unreadable box ends the click earlier,
// without this message.
void TManualInput::Added(bool added) const {
    if (!added) tavro::MessageBox(MessageTable().Text(3), MessageTable().Caption, tavro::MsgButtons::Ok);
}

void TManualInput::Button1Click() {
    std::array<double, 2> v{};
    if (!MeasuringSet || !ReadBoxes(std::array<int, 2>{1, 2}, v)) return;
    Added(MeasuringSet->AddManualPoint(v[0], v[1], 0.0));
}

void TManualInput::Button2Click() {
    std::array<double, 4> v{};
    // Skips the z boxes 6 and 9, so v holds X1, Y1, X2, Y2.
    if (!MeasuringSet || !ReadBoxes(std::array<int, 4>{4, 5, 7, 8}, v)) return;
    Added(MeasuringSet->AddManualLine(v[0], v[1], 0.0, v[2], v[3], 0.0));
}

void TManualInput::Button3Click() {
    std::array<double, 3> v{};
    if (!MeasuringSet || !ReadBoxes(std::array<int, 3>{10, 11, 13}, v)) return;
    // v[2] is the radius from box 13, not a z.
    Added(MeasuringSet->AddManualCircle(v[0], v[1], 0.0, v[2]));
}
