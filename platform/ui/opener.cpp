#include "opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <utility>

namespace tavro {
namespace {

bool OpenOnDesktop(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

OpenerHandler& CurrentOpener() {
    static OpenerHandler handler = OpenOnDesktop;
    return handler;
}

} // namespace

bool OpenDocument(const std::filesystem::path& file) {
    return CurrentOpener()(file);
}

OpenerHandler SetOpenerHandler(OpenerHandler handler) {
    if (!handler) handler = OpenOnDesktop;
    return std::exchange(CurrentOpener(), std::move(handler));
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
