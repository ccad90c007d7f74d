#pragma once
// The program's start as the entry runs it: one instance per machine folder, the splash window,
// the program's windows in their fixed order and the main window shown. The entry then runs the
// message loop; tests drive the events themselves.

#include "appwindows.h"
#include "instancelock.h"
#include "startform.h"
#include "systemclose.h"

#include <memory>

class TProgram {
public:
    // The instance lock is for the machine folder in force now.
    explicit TProgram(int splashIntervalMs = TStartForm::DefaultIntervalMs);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // False when another instance holds the folder (it was asked to come to the front). An error
    // of the start-up leaves as an exception.
    bool Start();

private:
    int splashIntervalMs_;
    TInstanceLock lock_;
    std::unique_ptr<TApplicationWindows> windows_;
    // From the windows' creation on, every end the system asks for closes them in order.
    std::unique_ptr<TSystemCloseRequests> systemClose_;
};
