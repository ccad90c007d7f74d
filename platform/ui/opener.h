#pragma once
// Hands a finished file (a report) to the desktop, which opens it in its default program. Tests
// record the files instead.

#include <filesystem>
#include <functional>
#include <vector>

namespace tavro {

// False when the desktop could not open it (the file stays where it is).
bool OpenDocument(const std::filesystem::path& file);
using OpenerHandler = std::function<bool(const std::filesystem::path& file)>;
// Installs a handler; returns the previous one. An empty handler restores the default.
OpenerHandler SetOpenerHandler(OpenerHandler handler);

// Records the files opened while alive.
class OpenerRecorder {
public:
    OpenerRecorder();
    ~OpenerRecorder();
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;
    const std::vector<std::filesystem::path>& Opened() const { return opened_; }

private:
    std::vector<std::filesystem::path> opened_;
    OpenerHandler previous_;
};

} // namespace tavro
