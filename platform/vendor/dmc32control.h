#pragma once
// Test hooks of the DMC32 stand-in.

#include "calllog.h"

#include <string>
#include <vector>

namespace tavro::sim {
class Machine;
}

namespace tavro::vendor::dmc32 {

// The library calls, logged by name (arguments after the handle are not kept); fault rules on
// "Dmc32Open", "Dmc32DownloadFile" and the others make those calls fail.
CallLog& Log();
// The command lines received, in order.
std::vector<std::string> Commands();
// The programs downloaded: "file:" followed by the file name, or "text:" followed by the text.
std::vector<std::string> Downloads();
void ClearRecords();
// A command line starting with the prefix is refused, its next `times` times (< 0: always).
void FailCommand(const std::string& prefix, int times = -1);
// The next replies to exactly this command line, one per call, before the controller answers
// for itself again.
void ScriptReplies(const std::string& command, const std::vector<std::string>& replies);
// Motor type per axis: 1 or -1 servo, 2 or -2 stepper (servo by default).
void SetMotorType(int axis, int type);
// GOK reads 1 after this many polls once #G runs (3 by default; < 0: never).
void SetReadyPolls(int polls);
// The machine the controller drives; null restores the process's machine.
void UseMachine(sim::Machine* machine);
double Variable(const std::string& name);
bool Open();
// Closes the controller and clears records, faults, scripts, settings and the machine in use.
void Reset();

} // namespace tavro::vendor::dmc32
