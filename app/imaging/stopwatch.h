#pragma once
// The clock of every timed operation of the image library: milliseconds on the steady clock, so a
// change of the wall clock never makes a duration negative.

#include <chrono>

class KzStopwatch {
public:
    KzStopwatch() : start_(std::chrono::steady_clock::now()) {}
    int ElapsedMs() const {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
                .count());
    }

private:
    std::chrono::steady_clock::time_point start_;
};
