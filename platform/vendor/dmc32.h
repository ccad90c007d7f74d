#pragma once
// Stand-in for the DMC32 library of the Galil motion controller: controller 1 with axes X, Y, Z
// driving the simulated machine's stage and W a motor of its own, all at 1000 counts per
// millimetre through the model's axis mover. The controller understands the command texts the
// Galil card sends (jogs, moves, vector moves, speeds, limits, positions, motor status and the
// program variables GOK, OK, X1, Y1, Z1) and runs the labels of downloaded programs it knows:
// #G (ready after a few polls of GOK), #PT (OK stays 1 until the probe is pressed, then 0 with
// the latched stage position in X1, Y1, Z1) and #A (ends the running program).
// Every call answers 0 on success; a refused command answers -1 and replies "?\r". Replies end
// in CR and are always terminated inside the caller's buffer.

#include <cstdint>

extern "C" {

typedef std::int32_t Dmc32Handle;

// Opens controller `controller` (1 is the only one); the handle goes to *handle.
std::int32_t Dmc32Open(std::int32_t controller, void* window, Dmc32Handle* handle);
std::int32_t Dmc32Close(Dmc32Handle handle);
// Sends one command line (statements separated by ';') and receives its reply.
std::int32_t Dmc32Command(Dmc32Handle handle, const char* command, char* reply, std::int32_t length);
// Clears the controller's reply buffers.
std::int32_t Dmc32Clear(Dmc32Handle handle);
// Downloads a program file or text; it replaces the program held before. label: null or empty.
std::int32_t Dmc32DownloadFile(Dmc32Handle handle, const char* file, const char* label);
std::int32_t Dmc32DownloadText(Dmc32Handle handle, const char* text, const char* label);

} // extern "C"
