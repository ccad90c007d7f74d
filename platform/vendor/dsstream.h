#pragma once
// Stand-in for the DSStream capture library of the image card: one card (device 0) whose input
// pins 0, 1 and 2 each see the process's picture source (the simulated camera); the routed pin
// feeds output pin 0. The current picture is a packed device-independent bitmap: a 40-byte header,
// then the rows bottom-up, 24 bits a pixel, rows of width x 3 bytes. Brightness, contrast, hue and
// saturation (properties 0 to 3, each in its range, 0 to 10000 unless set otherwise) change the
// picture about their middle values. Statuses are negative on failure.

#include <cstdint>

extern "C" {

// The video information record: 96 bytes, of which byte 0, the width (32 bits at byte 60) and the
// height (at byte 64) have a meaning to callers; the rest must come back as the card gave it.
struct DSStreamVideoInfo {
    std::uint8_t bytes[96];
};
// A property's range: 32-bit minimum at byte 4, maximum at byte 8.
struct DSStreamPropertyRange {
    std::uint8_t bytes[24];
};
using DSStreamWindow = std::uintptr_t;

std::int32_t DSStream_Initialize();
std::int32_t DSStream_Uninitialize();
std::int32_t DSStream_ConnectDevice(std::int32_t device, std::int32_t reserved1, std::int32_t reserved2);
std::int32_t DSStream_DisconnectDevice(std::int32_t device);
std::int32_t DSStream_SetOwnerWnd(std::int32_t device, DSStreamWindow owner);
std::int32_t DSStream_SetMessageDrain(std::int32_t device, DSStreamWindow owner);
std::int32_t DSStream_SetNotifyWindow(std::int32_t device, DSStreamWindow owner, std::int32_t message);
// 16 PAL and 4096 SECAM (768 x 576), 1 NTSC (640 x 480).
std::int32_t DSStream_SetVideoStandard(std::int32_t device, std::int32_t standard);
std::int32_t DSStream_GetVideoInfo(std::int32_t device, DSStreamVideoInfo* info, std::int32_t kind);
std::int32_t DSStream_SetVideoInfo(std::int32_t device, DSStreamVideoInfo info, std::int32_t kind);
std::int32_t DSStream_SetWindowPos(std::int32_t x, std::int32_t y, std::int32_t flags, std::int32_t width,
                                   std::int32_t height);
// With a null buffer: the bytes of the current picture into *size. Otherwise the picture into the
// buffer, which must hold *size bytes, at least the picture's.
std::int32_t DSStream_GetCurrentDib(std::int32_t device, std::uint8_t* buffer, std::int32_t* size);
std::int32_t DSStream_GetVideoPropertyValue(std::int32_t device, std::int32_t property,
                                            DSStreamPropertyRange* range);
std::int32_t DSStream_SetVideoPropertyValue(std::int32_t device, std::int32_t property, std::int32_t value);
std::int32_t DSStream_RouteInPinToOutPin(std::int32_t device, std::int32_t input, std::int32_t output);

} // extern "C"

namespace tavro::vendor {

// The fields of the library's records, little-endian at their byte offsets.
std::int32_t ReadInt32(const std::uint8_t* bytes, int offset);
void WriteInt32(std::uint8_t* bytes, int offset, std::int32_t value);

} // namespace tavro::vendor
