#pragma once
// Stand-in for the Picolo32 frame grabber library: one board with up to three cameras on video
// inputs 2, 3 and 4, every input seeing the process's picture source (the simulated camera).
// Formats: 2 colour (24-bit blue, green, red), 7 gray (8-bit). Video standards: 1 and 3 give
// 768 x 576, 2 gives 640 x 480. The board writes each picture straight into a buffer the caller
// registered, rows packed (width x bytes per pixel), after applying the gain, offset, hue and
// colour gains last written. Statuses are 0 on success and negative on failure; handles are
// never negative.

#include <cstdint>

extern "C" {

// Opens board `device` (0 is the only one); the board handle, or negative.
std::int32_t PicoloStart(std::int32_t device);
// Releases the board and every buffer still registered with it.
std::int32_t PicoloStop(std::int32_t board);
std::int32_t PicoloSelectImageFormat(std::int32_t board, std::int32_t format);
std::int32_t PicoloSetFilter(std::int32_t board, std::int32_t filter);
std::int32_t PicoloSelectVideoInput(std::int32_t board, std::int32_t input, std::int32_t standard);
// The picture size of the selected input and standard.
std::int32_t PicoloGetImageSize(std::int32_t board, std::int32_t* width, std::int32_t* height);
// Bytes of one buffer of the selected format: width x height, x 3 for colour.
std::int32_t PicoloGetImageBufferSize(std::int32_t board, std::int32_t* size);
// Keeps the caller's pointer and size (the memory stays the caller's); the buffer's handle, or
// negative. `info` receives a value of the board's own.
std::int32_t PicoloSetImageBuffer(std::int32_t board, void* pixels, std::int32_t size, std::int32_t alignment,
                                  std::uint32_t* info);
std::int32_t PicoloReleaseImageBuffer(std::int32_t board, std::int32_t buffer);
// The buffers acquisitions go to; the board keeps its own copy of the handles.
std::int32_t PicoloSetBufferList(std::int32_t board, const std::int32_t* buffers, std::int32_t count);
std::int32_t PicoloSelectBuffer(std::int32_t board, std::int32_t index);
std::int32_t PicoloWriteGain(std::int32_t board, float gain);     // levels x gain
std::int32_t PicoloWriteOffset(std::int32_t board, float offset); // + offset x 255 levels
std::int32_t PicoloWriteHue(std::int32_t board, float degrees);   // chroma turned
std::int32_t PicoloWriteUGain(std::int32_t board, float gain);
std::int32_t PicoloWriteVGain(std::int32_t board, float gain);
// Mode 9, count 1: one picture into the selected buffer, there when the call returns.
std::int32_t PicoloAcquire(std::int32_t board, std::int32_t mode, std::int32_t count);

} // extern "C"
