/*
 * Sends a request for a colour to one process-wide handler, or to Qt's dialog while that handler
 * is empty. The recorder puts itself in that slot for its lifetime and puts back what it found
 * there, so nested recorders must end in reverse order of creation.
 */
#include "colourchoice.h"

#include <QApplication>
#include <QColorDialog>

namespace tavro {
namespace {

std::optional<std::uint32_t> ShowQtColourDialog(std::uint32_t initial) {
    // Widgets need a QApplication; with none, or only a core application, the request counts as
    // cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    // Red is the low byte: 0x00FF8000 becomes red 0, green 128, blue 255.
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, QApplication::activeWindow());
    // Qt reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
           static_cast<std::uint32_t>(chosen.blue()) << 16;
}

ColourChoiceHandler& CurrentColourChoice() {
    static ColourChoiceHandler handler;
    return handler;
}

} // namespace

std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) {
    const ColourChoiceHandler& handler = CurrentColourChoice();
    return handler ? handler(initial) : ShowQtColourDialog(initial);
}

ColourChoiceHandler SetColourChoiceHandler(ColourChoiceHandler handler) {
    ColourChoiceHandler previous = std::move(CurrentColourChoice());
    CurrentColourChoice() = std::move(handler);
    return previous;
}

ColourChoiceRecorder::ColourChoiceRecorder()
    : previous_(SetColourChoiceHandler([this](std::uint32_t initial) {
          // The initial colour is logged even when no answer is left.
          calls_.push_back(initial);
          if (answers_.empty()) return std::optional<std::uint32_t>();
          const std::optional<std::uint32_t> answer = answers_.front();
          answers_.pop_front();
          return answer;
      })) {}

ColourChoiceRecorder::~ColourChoiceRecorder() {
    SetColourChoiceHandler(std::move(previous_));
}

} // namespace tavro
