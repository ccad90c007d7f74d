/*
 * Checks numbers typed into edit boxes, either as a whole text or key by key. ReadBoxNumber adds a
 * message to the silent ParseNumber, and the two attach functions hook such checks to a box.
 */
#include "numberbox.h"

#include "image.h"
#include "kdmessage.h"
#include "services.h"
#include "textio.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <sstream>

bool ParseNumber(const QString& text, double& value) {
    std::istringstream in(text.trimmed().toStdString());
    double parsed = 0.0;
    if (!tavro::ReadNumber(in, parsed)) return false;
    // What follows the number must be blank up to the end, so "1.5 mm" is refused at the m.
    if (!(in >> std::ws).eof()) return false;
    // The caller's value is written on success alone; a refused text leaves it untouched.
    value = parsed;
    return true;
}

void ShowInvalidNumber(const QString& text) {
    tavro::MessageBox("'" + text.toStdString() + "' is not a valid floating point value.", MessageTable().Caption,
                      tavro::MsgButtons::Ok);
}

bool ReadBoxNumber(const QString& text, double& value) {
    if (ParseNumber(text, value)) return true;
    ShowInvalidNumber(text);
    return false;
}

void CheckNumberOnChange(QLineEdit* edit) {
    // The textEdited signal follows the operator's edits but not setText, so filling a box from
    // code brings up no message.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [](const QString& text) {
        double value = 0.0;
        ReadBoxNumber(text, value);
    });
}

namespace {
class NumericKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys without a single ASCII character, such as the arrows, go on to the box unfiltered.
        if (!edit || typed.size() != 1 || typed[0].unicode() > 127) return false;
        char c = static_cast<char>(typed[0].unicode());
        FilterNumericKey(edit->text().toStdString(), c);
        // FilterNumericKey may change c: 0 swallows the key, an unchanged character passes on, and
        // another one is inserted in its place.
        if (c == 0) return true;
        if (c == typed[0].toLatin1()) return false;
        edit->insert(QString(QChar(c)));
        return true;
    }
};
} // namespace

void FilterNumericKeys(QLineEdit* edit) {
    // The box is the filter's parent and deletes it.
    edit->installEventFilter(new NumericKeyFilter(edit));
}
