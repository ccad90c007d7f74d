#include "filechoice.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>

namespace tavro {
namespace {

std::optional<std::string> ShowQtFileDialog(FileChoiceKind kind, const std::string& filter,
                                            const std::string& proposed) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QString qtFilter = QString::fromStdString(QtFileFilter(filter));
    const QString start = QString::fromStdString(proposed);
    const QString name = kind == FileChoiceKind::Open
                             ? QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), start, qtFilter)
                             : QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), start, qtFilter);
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

FileChoiceHandler& CurrentFileChoice() {
    static FileChoiceHandler handler;
    return handler;
}

} // namespace

std::optional<std::string> ChooseFile(FileChoiceKind kind, const std::string& filter,
                                      const std::string& proposed) {
    const FileChoiceHandler& handler = CurrentFileChoice();
    return handler ? handler(kind, filter, proposed) : ShowQtFileDialog(kind, filter, proposed);
}

FileChoiceHandler SetFileChoiceHandler(FileChoiceHandler handler) {
    FileChoiceHandler previous = std::move(CurrentFileChoice());
    CurrentFileChoice() = std::move(handler);
    return previous;
}

std::string QtFileFilter(const std::string& filter) {
    // Only the descriptions are kept: they carry their patterns in brackets, which Qt reads.
    std::string out;
    std::size_t start = 0;
    for (bool description = true; start <= filter.size(); description = !description) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        if (description) {
            if (!out.empty()) out += ";;";
            out += filter.substr(start, bar - start);
        }
        start = bar + 1;
    }
    return out;
}

FileChoiceRecorder::FileChoiceRecorder()
    : previous_(SetFileChoiceHandler([this](FileChoiceKind kind, const std::string& filter,
                                            const std::string& proposed) {
          calls_.push_back({kind, filter, proposed});
          if (answers_.empty()) return std::optional<std::string>();
          std::optional<std::string> answer = std::move(answers_.front());
          answers_.pop_front();
          return answer;
      })) {}

FileChoiceRecorder::~FileChoiceRecorder() {
    SetFileChoiceHandler(std::move(previous_));
}

} // namespace tavro
