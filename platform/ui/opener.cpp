#include "opener.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <utility>

namespace tavro {
namespace {

constexpr int kQueryTimeoutMs = 3000;

// The desktop's launcher starts without waiting for the program, so a type that no program
// opens would fail unseen: the desktop is asked first whether it has a program for the type.
bool DesktopHasProgramFor(const QString& file) {
    const QString query = QStandardPaths::findExecutable("xdg-mime");
    if (query.isEmpty()) return true; // nothing to ask: the launcher answers itself
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess process;
    process.start(query, {"query", "default", type});
    if (!process.waitForFinished(kQueryTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(kQueryTimeoutMs);
        return true;
    }
    return process.exitCode() != 0 || !process.readAllStandardOutput().trimmed().isEmpty();
}

bool OpenOnDesktop(const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.string());
    return DesktopHasProgramFor(name) && QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

OpenerHandler& CurrentOpener() {
    static OpenerHandler handler = OpenOnDesktop;
    return handler;
}

UnopenedTeller& CurrentTeller() {
    static UnopenedTeller teller;
    return teller;
}

} // namespace

bool OpenDocument(const std::filesystem::path& file) {
    if (CurrentOpener()(file)) return true;
    if (CurrentTeller()) CurrentTeller()(file);
    return false;
}

OpenerHandler SetOpenerHandler(OpenerHandler handler) {
    if (!handler) handler = OpenOnDesktop;
    return std::exchange(CurrentOpener(), std::move(handler));
}

UnopenedTeller SetUnopenedTeller(UnopenedTeller teller) {
    return std::exchange(CurrentTeller(), std::move(teller));
}

OpenerRecorder::OpenerRecorder()
    : previous_(SetOpenerHandler([this](const std::filesystem::path& file) {
          opened_.push_back(file);
          return true;
      })) {}

OpenerRecorder::~OpenerRecorder() {
    SetOpenerHandler(std::move(previous_));
}

} // namespace tavro
