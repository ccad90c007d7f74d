#pragma once
// A test of this executable run as a helper process beside the test that needs one (the other
// side of a race, or a save to kill): the helper test runs only when its variable is set, and says
// it is ready by a file.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tavro::testing {

class HelperProcess {
public:
    // Runs the test named by filter ("Suite.Name") with variable set to value; its output goes
    // nowhere. Waits (with a generous deadline) until the file ready exists.
    HelperProcess(const std::string& test, const char* variable, const std::string& value,
                  const std::filesystem::path& ready) {
        ::setenv(variable, value.c_str(), 1);
        std::string filter = "--gtest_filter=" + test;
        char program[] = "/proc/self/exe";
        char* arguments[] = {program, filter.data(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid_, program, &quiet, nullptr, arguments, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&quiet);
        ::unsetenv(variable);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && !std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::error_code ec;
        std::filesystem::remove(ready, ec);
    }
    ~HelperProcess() { Kill(); }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The helper's end: true when it ended by itself with exit code 0.
    bool Wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return false;
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Wait();
    }

private:
    pid_t pid_ = 0;
};

} // namespace tavro::testing
