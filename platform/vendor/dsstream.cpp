/*
 * Simulates a video capture card behind a C interface, with its whole state in one Card under
 * cardMutex. A caller initialises, connects device 0 and sets a standard or a size, then asks
 * DSStream_GetCurrentDib for the byte count and calls it again with a buffer. The capture renders
 * the current picture source with the card's property values applied and turns the rows into a
 * bottom-up bitmap. Calls are logged, and fault rules in the log can make most of them fail. The
 * dsstream functions at the end let tests set up and inspect the card.
 */
#include "dsstream.h"

#include "dsstreamcontrol.h"
#include "picturesource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Success must stay 0, since the functions test a returned status as a condition and pass on
// anything else.
enum Status : std::int32_t {
    kOk = 0,
    kNotOpen = -1,
    kBadArgument = -2,
    kNotReady = -3,
    kBufferTooSmall = -4,
    kRefused = -5, // an injected fault
};

constexpr int kHeaderBytes = 40;
// Byte offsets of width and height in the information record, not sizes; the range offsets below
// are of the same kind.
constexpr int kInfoWidth = 60, kInfoHeight = 64;
constexpr int kRangeMinimum = 4, kRangeMaximum = 8;
constexpr int kProperties = 4; // brightness, contrast, hue, saturation

struct Card {
    bool initialised = false;
    bool connected = false;
    std::int32_t width = 0, height = 0;
    // Above zero, each overrides its own dimension of the captured picture, whatever the standard
    // or the record says.
    std::int32_t forcedWidth = 0, forcedHeight = 0;
    // The input last routed, or -1 if none has been since connecting. It is only kept for
    // RoutedInput; captures do not depend on it.
    int routed = -1;
    std::array<std::int32_t, kProperties> minimum{0, 0, 0, 0};
    std::array<std::int32_t, kProperties> maximum{10000, 10000, 10000, 10000};
    std::array<std::int32_t, kProperties> value{5000, 5000, 5000, 5000};
    std::vector<std::uint8_t> picture; // top-down, before it is turned into the bitmap
    std::vector<std::uint8_t> scratch;
    tavro::vendor::AdjustedPictures pictures;
};

std::mutex cardMutex;
Card card;

tavro::vendor::CallLog& TheLog() {
    static tavro::vendor::CallLog log;
    return log;
}

// The bytes of the information record that the card does not let callers change.
std::uint8_t Filler(int i) {
    // A fixed pattern, 3, 10, 17 and so on modulo 256, that lets DSStream_SetVideoInfo notice when
    // a caller has changed a byte it should have handed back as it was.
    return static_cast<std::uint8_t>(i * 7 + 3);
}
bool IsField(int i) {
    // Byte 0 and bytes 60 to 67, the two 32-bit sizes, are the ones a caller may change.
    return i == 0 || (i >= kInfoWidth && i < kInfoHeight + 4);
}

// Captures use this size, while DSStream_GetVideoInfo reports the card's own, so the two differ
// while a size is forced.
std::int32_t PictureWidth() {
    return card.forcedWidth > 0 ? card.forcedWidth : card.width;
}
std::int32_t PictureHeight() {
    return card.forcedHeight > 0 ? card.forcedHeight : card.height;
}

// The picture blocks for the current size, taken now so captures allocate nothing.
void PreparePictureBlocks() {
    // Three bytes a pixel: 768 by 576 needs 1327104. The block only grows, so going back to a
    // smaller size keeps the memory.
    const std::size_t bytes = static_cast<std::size_t>(PictureWidth()) * PictureHeight() * 3;
    if (card.picture.size() < bytes) card.picture.resize(bytes);
    tavro::vendor::ReserveScratch(card.scratch);
}

// Logs the call, applies fault rules and checks that the card is open for the device.
std::int32_t Enter(const char* name, std::int32_t device, std::initializer_list<double> args) {
    // Logging comes first, so calls on a closed card are recorded too, and an injected fault wins
    // over kNotOpen. Callers hold cardMutex.
    if (TheLog().Enter(name, args)) return kRefused;
    if (!card.initialised || !card.connected || device != 0) return kNotOpen;
    return kOk;
}

// The card's properties as picture settings: each about the middle of its range.
tavro::vendor::PictureAdjust Adjust() {
    const auto middle = [](int p) { return 0.5f * static_cast<float>(card.minimum[p] + card.maximum[p]); };
    const auto share = [&](int p) {
        // At least 1, so a range whose ends are equal does not divide by zero.
        const float span = static_cast<float>(std::max(1, card.maximum[p] - card.minimum[p]));
        return (static_cast<float>(card.value[p]) - middle(p)) / span;
    };
    tavro::vendor::PictureAdjust adjust;
    // The share runs from -0.5 to 0.5: a brightness of 7500 in 0 to 10000 is 0.25, an offset of
    // 63.75 gray levels. With the values at the middle of the default ranges, the picture is
    // unchanged.
    adjust.offset = share(0) * 255.0f;
    // Relative to the middle, so 7500 in 0 to 10000 gives a gain of 1.5. A range centred on zero
    // or below has no usable middle, and the gain then stays 1 for any value.
    adjust.gain = middle(1) > 0 ? static_cast<float>(card.value[1]) / middle(1) : 1.0f;
    adjust.hueDegrees = share(2) * 180.0f;
    adjust.saturation = middle(3) > 0 ? static_cast<float>(card.value[3]) / middle(3) : 1.0f;
    return adjust;
}

void WriteHeader(std::uint8_t* out, std::int32_t width, std::int32_t height) {
    // The fields not written below rely on this: compression stays 0, and so do the high bytes of
    // the two 16-bit fields, planes and bits per pixel.
    std::memset(out, 0, kHeaderBytes);
    tavro::vendor::WriteInt32(out, 0, kHeaderBytes);
    tavro::vendor::WriteInt32(out, 4, width);
    tavro::vendor::WriteInt32(out, 8, height); // positive: bottom-up
    out[12] = 1;                               // planes
    out[14] = 24;                              // bits per pixel
    tavro::vendor::WriteInt32(out, 20, width * height * 3);
}

} // namespace

namespace tavro::vendor {

// Puts the value together least significant byte first, whatever the host's byte order or the
// alignment of the record. The shifts are done unsigned, so a set top bit is no signed overflow.
std::int32_t ReadInt32(const std::uint8_t* bytes, int offset) {
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                                static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
    return static_cast<std::int32_t>(value);
}

void WriteInt32(std::uint8_t* bytes, int offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

} // namespace tavro::vendor

extern "C" {

std::int32_t DSStream_Initialize() {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("DSStream_Initialize", {})) return kRefused;
    card.initialised = true;
    return kOk;
}

// The log's answer is ignored, so a fault rule cannot stop the shutdown. Size, ranges and values
// survive it; only Reset clears them.
std::int32_t DSStream_Uninitialize() {
    std::lock_guard lock(cardMutex);
    TheLog().Enter("DSStream_Uninitialize", {});
    card.initialised = false;
    card.connected = false;
    return kOk;
}

// Does not go through the helper Enter, which would demand a connection that is only made here.
// Connecting again is allowed and forgets the routed input.
std::int32_t DSStream_ConnectDevice(std::int32_t device, std::int32_t reserved1, std::int32_t reserved2) {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("DSStream_ConnectDevice", {double(device), double(reserved1), double(reserved2)}))
        return kRefused;
    if (!card.initialised || device != 0) return kNotOpen;
    card.connected = true;
    card.routed = -1;
    return kOk;
}

std::int32_t DSStream_DisconnectDevice(std::int32_t device) {
    std::lock_guard lock(cardMutex);
    // As in DSStream_Uninitialize, a fault rule is logged but does not prevent the disconnect.
    TheLog().Enter("DSStream_DisconnectDevice", {double(device)});
    if (device != 0 || !card.connected) return kNotOpen;
    card.connected = false;
    return kOk;
}

std::int32_t DSStream_SetOwnerWnd(std::int32_t device, DSStreamWindow owner) {
    std::lock_guard lock(cardMutex);
    // This call and the two after it store nothing: they are logged and succeed whenever the card
    // is open.
    return Enter("DSStream_SetOwnerWnd", device, {double(owner)});
}

std::int32_t DSStream_SetMessageDrain(std::int32_t device, DSStreamWindow owner) {
    std::lock_guard lock(cardMutex);
    return Enter("DSStream_SetMessageDrain", device, {double(owner)});
}

std::int32_t DSStream_SetNotifyWindow(std::int32_t device, DSStreamWindow owner, std::int32_t message) {
    std::lock_guard lock(cardMutex);
    return Enter("DSStream_SetNotifyWindow", device, {double(owner), double(message)});
}

std::int32_t DSStream_SetVideoStandard(std::int32_t device, std::int32_t standard) {
    std::lock_guard lock(cardMutex);
    if (const auto status = Enter("DSStream_SetVideoStandard", device, {double(standard)})) return status;
    if (standard != 1 && standard != 16 && standard != 4096) return kBadArgument;
    // Standard 1 gives 640 by 480, and the other two accepted give 768 by 576. The size replaces
    // one set earlier through the information record.
    card.width = standard == 1 ? 640 : 768;
    card.height = standard == 1 ? 480 : 576;
    PreparePictureBlocks();
    return kOk;
}

std::int32_t DSStream_GetVideoInfo(std::int32_t device, DSStreamVideoInfo* info, std::int32_t kind) {
    std::lock_guard lock(cardMutex);
    if (const auto status = Enter("DSStream_GetVideoInfo", device, {double(kind)})) return status;
    if (!info) return kBadArgument;
    for (int i = 0; i < static_cast<int>(sizeof info->bytes); ++i)
        info->bytes[i] = Filler(i);
    // Overwrites the filler, as byte 0 is a field; DSStream_SetVideoInfo logs what comes back in
    // it but does not use it.
    info->bytes[0] = 0;
    tavro::vendor::WriteInt32(info->bytes, kInfoWidth, card.width);
    tavro::vendor::WriteInt32(info->bytes, kInfoHeight, card.height);
    return kOk;
}

// Expects a record from DSStream_GetVideoInfo with only its fields changed; one built from zeros
// is refused, because the filler bytes are compared.
std::int32_t DSStream_SetVideoInfo(std::int32_t device, DSStreamVideoInfo info, std::int32_t kind) {
    std::lock_guard lock(cardMutex);
    // Read before the checks so that the log shows the requested size even when the call is
    // refused.
    const std::int32_t width = tavro::vendor::ReadInt32(info.bytes, kInfoWidth);
    const std::int32_t height = tavro::vendor::ReadInt32(info.bytes, kInfoHeight);
    if (const auto status = Enter("DSStream_SetVideoInfo", device,
                                  {double(kind), double(width), double(height), double(info.bytes[0])}))
        return status;
    for (int i = 0; i < static_cast<int>(sizeof info.bytes); ++i)
        if (!IsField(i) && info.bytes[i] != Filler(i)) return kBadArgument;
    // The upper bound keeps the largest picture at 4096 * 4096 * 3 = 50331648 bytes, well inside
    // the 32-bit sizes of the bitmap.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) return kBadArgument;
    card.width = width;
    card.height = height;
    PreparePictureBlocks();
    return kOk;
}

std::int32_t DSStream_SetWindowPos(std::int32_t x, std::int32_t y, std::int32_t flags, std::int32_t width,
                                   std::int32_t height) {
    std::lock_guard lock(cardMutex);
    if (TheLog().Enter("DSStream_SetWindowPos",
                       {double(x), double(y), double(flags), double(width), double(height)}))
        return kRefused;
    // There is no device argument, so being initialised is enough; a connection is not asked for.
    return card.initialised ? kOk : kNotOpen;
}

// With a null buffer it only reports the bytes needed, 40 + 2304 * 576 = 1327144 for 768 by 576.
// With a buffer, *size must hold its capacity on entry and receives the bytes written.
std::int32_t DSStream_GetCurrentDib(std::int32_t device, std::uint8_t* buffer, std::int32_t* size) {
    std::lock_guard lock(cardMutex);
    if (const auto status =
            Enter("DSStream_GetCurrentDib", device, {buffer ? 1.0 : 0.0, size ? double(*size) : -1.0}))
        return status;
    if (!size) return kBadArgument;
    const std::int32_t width = PictureWidth(), height = PictureHeight();
    // No standard, record or forced size has been set yet.
    if (width <= 0 || height <= 0) return kNotReady;
    const std::int64_t rowBytes = std::int64_t{width} * 3;
    const std::int64_t needed = kHeaderBytes + rowBytes * height;
    if (!buffer) {
        *size = static_cast<std::int32_t>(needed);
        return kOk;
    }
    if (*size < needed) return kBufferTooSmall;

    PreparePictureBlocks(); // nothing to do unless a forced size came after the standard
    const auto source = tavro::vendor::CurrentPictureSource();
    // Rendering goes to the card's own block first, so when the source fails the caller's buffer
    // is still untouched.
    if (!card.pictures.Render(*source, true, Adjust(), card.picture.data(), width, height, rowBytes,
                              card.scratch))
        return kNotReady;
    WriteHeader(buffer, width, height);
    // Turns the top-down picture over: row 0 goes to the last place in the buffer, matching the
    // positive height in the header.
    for (std::int32_t row = 0; row < height; ++row)
        std::memcpy(buffer + kHeaderBytes + (height - 1 - row) * rowBytes,
                    card.picture.data() + row * rowBytes, static_cast<std::size_t>(rowBytes));
    *size = static_cast<std::int32_t>(needed);
    return kOk;
}

std::int32_t DSStream_GetVideoPropertyValue(std::int32_t device, std::int32_t property,
                                            DSStreamPropertyRange* range) {
    std::lock_guard lock(cardMutex);
    if (const auto status = Enter("DSStream_GetVideoPropertyValue", device, {double(property)}))
        return status;
    if (!range || property < 0 || property >= kProperties) return kBadArgument;
    std::memset(range->bytes, 0, sizeof range->bytes);
    tavro::vendor::WriteInt32(range->bytes, 0, property);
    tavro::vendor::WriteInt32(range->bytes, kRangeMinimum, card.minimum[property]);
    tavro::vendor::WriteInt32(range->bytes, kRangeMaximum, card.maximum[property]);
    tavro::vendor::WriteInt32(range->bytes, 12, 1); // step
    // The middle of the range as the default, 5000 for 0 to 10000. The value currently set is not
    // part of the record.
    tavro::vendor::WriteInt32(range->bytes, 16, (card.minimum[property] + card.maximum[property]) / 2);
    return kOk;
}

std::int32_t DSStream_SetVideoPropertyValue(std::int32_t device, std::int32_t property, std::int32_t value) {
    std::lock_guard lock(cardMutex);
    if (const auto status =
            Enter("DSStream_SetVideoPropertyValue", device, {double(property), double(value)}))
        return status;
    if (property < 0 || property >= kProperties) return kBadArgument;
    // A value outside the range is refused and the old one kept, not clamped.
    if (value < card.minimum[property] || value > card.maximum[property]) return kBadArgument;
    card.value[property] = value;
    return kOk;
}

std::int32_t DSStream_RouteInPinToOutPin(std::int32_t device, std::int32_t input, std::int32_t output) {
    std::lock_guard lock(cardMutex);
    if (const auto status = Enter("DSStream_RouteInPinToOutPin", device, {double(input), double(output)}))
        return status;
    if (input < 0 || input > 2 || output != 0) return kBadArgument;
    card.routed = input;
    return kOk;
}

} // extern "C"

namespace tavro::vendor::dsstream {

CallLog& Log() {
    return TheLog();
}

void SetPropertyRange(int property, std::int32_t minimum, std::int32_t maximum) {
    std::lock_guard lock(cardMutex);
    if (property < 0 || property >= kProperties) return;
    card.minimum[property] = minimum;
    card.maximum[property] = maximum;
    // Keeps the value inside its range: narrowing to 0 to 255 turns 5000 into 255. std::clamp
    // needs minimum not above maximum, so callers must pass them in that order.
    card.value[property] = std::clamp(card.value[property], minimum, maximum);
}

// Works from the next capture, which enlarges the blocks if need be. Zero or less gives a
// dimension back to the card's own size.
void ForcePictureSize(std::int32_t width, std::int32_t height) {
    std::lock_guard lock(cardMutex);
    card.forcedWidth = width;
    card.forcedHeight = height;
}

bool Initialised() {
    std::lock_guard lock(cardMutex);
    return card.initialised;
}

bool Connected() {
    std::lock_guard lock(cardMutex);
    return card.connected;
}

int RoutedInput() {
    std::lock_guard lock(cardMutex);
    return card.routed;
}

std::int32_t PropertyValue(int property) {
    std::lock_guard lock(cardMutex);
    return property >= 0 && property < kProperties ? card.value[property] : 0;
}

void Reset() {
    std::lock_guard lock(cardMutex);
    // Also drops the initialised and connected state, so a caller must start again from
    // DSStream_Initialize.
    card = Card{};
    TheLog().Reset();
}

} // namespace tavro::vendor::dsstream
