/*
 * Gets a file name from an installed handler or from Qt's dialog, and remembers the folder of the
 * last answer for each kind of file. ChooseFile keeps that folder through the current memory and
 * StartFolder recalls it for the next dialog, so both must form their key with KindOf. Handler and
 * memory are process-wide slots whose setters hand back the previous content, which lets the
 * recorder restore the handler it replaced.
 */
#include "filechoice.h"

#include "files.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>

#include <filesystem>
#include <map>

namespace tavro {
namespace {

// The kind of file a filter chooses: its first pattern ("*.kdp").
std::string KindOf(const std::string& filter) {
    // "Text (*.txt)|*.txt|All (*)|*" gives "*.txt"; a filter without a bar is its own key.
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos) return filter;
    const std::size_t end = filter.find('|', bar + 1);
    return filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
}

// The folder of the last file chosen for each kind, in this run, when no memory is installed.
std::map<std::string, std::string>& RunFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

FolderMemory RunMemory() {
    return {[](const std::string& kind) {
                // A lookup with find leaves no empty entry behind for a kind that was only asked
                // about.
                const auto found = RunFolders().find(kind);
                return found == RunFolders().end() ? std::string() : found->second;
            },
            [](const std::string& kind, const std::string& folder) { RunFolders()[kind] = folder; }};
}

FolderMemory& CurrentMemory() {
    // Starting with the run's memory means Recall and Keep can be called without a test;
    // SetFolderMemory keeps it so.
    static FolderMemory memory = RunMemory();
    return memory;
}

void RememberFolder(const std::string& filter, const std::string& chosen) {
    const std::filesystem::path folder = std::filesystem::path(chosen).parent_path();
    // A relative answer is not kept, since its folder would change meaning with the working
    // directory.
    if (folder.is_absolute()) CurrentMemory().Keep(KindOf(filter), folder.string());
}

// A bare proposed name starts in the kind's folder; one with a folder of its own stays as it is.
std::string StartPath(const std::string& filter, const std::string& proposed) {
    if (std::filesystem::path(proposed).has_parent_path()) return proposed;
    const std::filesystem::path folder = StartFolder(filter);
    // Joining an empty name would only add a trailing separator, so the folder is used alone.
    return (proposed.empty() ? folder : folder / proposed).string();
}

std::optional<std::string> ShowQtFileDialog(FileChoiceKind kind, const std::string& filter,
                                            const std::string& proposed) {
    // Without a widget application no dialog can be shown, and the caller sees a cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QString qtFilter = QString::fromStdString(QtFileFilter(filter));
    const QString start = QString::fromStdString(StartPath(filter, proposed));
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

std::string StartFolder(const std::string& filter) {
    const std::string last = CurrentMemory().Recall(KindOf(filter));
    std::error_code missing;
    // With an error code the check yields false instead of throwing, so a folder that has since
    // gone falls through to the projects folder.
    if (!last.empty() && std::filesystem::path(last).is_absolute() &&
        std::filesystem::is_directory(last, missing))
        return last;
    const std::filesystem::path projects = MachineFolder() / kProjectFolderName;
    std::error_code ignored;
    // A failure here is not reported: the path is returned whether or not the folder could be
    // made.
    std::filesystem::create_directories(projects, ignored);
    return projects.string();
}

std::optional<std::string> ChooseFile(FileChoiceKind kind, const std::string& filter,
                                      const std::string& proposed) {
    const FileChoiceHandler& handler = CurrentFileChoice();
    std::optional<std::string> chosen =
        handler ? handler(kind, filter, proposed) : ShowQtFileDialog(kind, filter, proposed);
    // This holds for a handler's answers too, so a scripted choice also moves the folder where the
    // next dialog of its kind starts. A cancel changes nothing.
    if (chosen) {
        RememberFolder(filter, *chosen);
        // The operator's path: a save to it may follow its links out of the machine folder.
        NoteChosenPath(*chosen);
    }
    return chosen;
}

FolderMemory SetFolderMemory(FolderMemory memory) {
    FolderMemory previous = std::move(CurrentMemory());
    // A memory with just one of its two functions counts as empty. Folders gathered earlier in the
    // run are still there, as they live in RunFolders and not in the memory object.
    CurrentMemory() = memory.Recall && memory.Keep ? std::move(memory) : RunMemory();
    return previous;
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
    // Pieces alternate between description and pattern, so "Text (*.txt)|*.txt|All (*)|*" becomes
    // "Text (*.txt);;All (*)". The last piece has no bar; its end is taken as the filter's size,
    // which puts start one past it and ends the loop.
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
          // The folder is taken before ChooseFile keeps this answer's own, so it shows where the
          // dialog would have opened. StartFolder may create the projects folder even under a
          // script.
          calls_.push_back({kind, filter, proposed, StartFolder(filter)});
          if (answers_.empty()) return std::optional<std::string>();
          std::optional<std::string> answer = std::move(answers_.front());
          answers_.pop_front();
          return answer;
      })) {}

FileChoiceRecorder::~FileChoiceRecorder() {
    // The installed handler points at this object, so it must leave the slot before the object is
    // gone.
    SetFileChoiceHandler(std::move(previous_));
}

} // namespace tavro
