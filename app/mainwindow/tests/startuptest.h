#pragma once
// What the start-up tests share: a file's bytes and a wait for a condition with a generous deadline
// that lets the window's events run.

#include "eventually.h"

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The condition is checked between rounds of the window's events, which bring it about.
template <class Done> bool WaitFor(Done done, std::chrono::seconds deadline = std::chrono::seconds(20)) {
    return Eventually(
        [&] {
            QApplication::processEvents();
            return static_cast<bool>(done());
        },
        deadline);
}
