/*
 * Creates a unique temporary folder and points TAVRO_HOME at it for the lifetime of the object,
 * then restores the variable.
 */
#pragma once
// A machine folder of the test's own (the tests run in parallel), removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

class TestMachineFolder {
public:
    TestMachineFolder() {
        if (const char* home = std::getenv("TAVRO_HOME")) previous_ = home;
        // mkdtemp replaces the six X in place, so the string holds the real name afterwards.
        std::string folder = (std::filesystem::temp_directory_path() / "tavro-dialogs-XXXXXX").string();
        if (!mkdtemp(folder.data())) ADD_FAILURE() << "no temporary folder";
        path = folder;
        setenv("TAVRO_HOME", folder.c_str(), 1);
    }
    ~TestMachineFolder() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        // A variable that was set but empty counts as unset here.
        if (previous_.empty())
            unsetenv("TAVRO_HOME");
        else
            setenv("TAVRO_HOME", previous_.c_str(), 1);
    }
    // A copy would remove the folder and reset the variable a second time.
    TestMachineFolder(const TestMachineFolder&) = delete;
    TestMachineFolder& operator=(const TestMachineFolder&) = delete;

    void Write(const char* name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::string Read(const char* name) const {
        std::ifstream in(path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path path;

private:
    std::string previous_;
};
