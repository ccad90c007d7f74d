/*
 * Plays a frame grabber board that draws the current picture source into buffers the caller
 * registers. A caller starts the board, selects format and input, registers buffers, lists their
 * handles, selects a list index and then acquires. The setters mostly just store their values, and
 * PicoloAcquire checks that they fit together and does the drawing within the call. The exported
 * calls hold boardMutex throughout and pass through the call log, where a test can make them fail.
 * At most one board is open at a time.
 */
#include "picolo32.h"

#include "picolo32control.h"
#include "picturesource.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

using tavro::vendor::PictureAdjust;

namespace {

// Failures are all negative, so calls such as PicoloStart and PicoloSetImageBuffer can return
// either a handle, which starts at 0 or above, or a status in the same integer.
enum Status : std::int32_t {
    kOk = 0,
    kNoBoard = -1,
    kBadArgument = -2,
    kNotReady = -3,
    kBufferTooSmall = -4,
    kRefused = -5, // an injected fault
};

constexpr std::int32_t kColourFormat = 2;
constexpr std::int32_t kGrayFormat = 7;
constexpr std::int32_t kFirstInput = 2, kLastInput = 4;
constexpr std::int32_t kMaxListed = 1024;

// The pixels stay the caller's memory: they must remain valid while registered, and dropping the
// entry frees nothing.
struct Buffer {
    std::int32_t handle = -1;
    std::uint8_t* pixels = nullptr;
    std::int32_t size = 0;
};

// Format 0 and input -1 mean not yet selected; sizes and acquisitions answer kNotReady until both
// are set.
struct Board {
    std::int32_t handle = -1;
    std::int32_t format = 0;
    std::int32_t input = -1;
    std::int32_t standard = 0;
    std::vector<Buffer> buffers;
    std::vector<std::int32_t> list;
    std::int32_t selected = 0;
    tavro::vendor::picolo::Settings settings;
    std::vector<std::uint8_t> scratch;
    tavro::vendor::AdjustedPictures pictures;
};

std::mutex boardMutex;
std::unique_ptr<Board> openBoard;
// Neither handle counter goes back on a stop or Reset, so a handle from an earlier board doesn't
// match a later one.
std::int32_t nextBoardHandle = 1;
std::int32_t nextBufferHandle = 0;
std::int32_t bufferSizeExtra = 0;

tavro::vendor::CallLog& TheLog() {
    static tavro::vendor::CallLog log;
    return log;
}

// The open board with this handle, or null.
Board* Find(std::int32_t handle) {
    return openBoard && openBoard->handle == handle ? openBoard.get() : nullptr;
}

bool PictureSize(const Board& board, std::int32_t* width, std::int32_t* height) {
    if (board.input < 0) return false;
    // Standard 2 gives 640 x 480, while 1 and 3 both give 768 x 576.
    if (board.standard == 2) {
        *width = 640;
        *height = 480;
    } else {
        *width = 768;
        *height = 576;
    }
    return true;
}

int BytesPerPixel(std::int32_t format) {
    return format == kColourFormat ? 3 : 1;
}

Buffer* FindBuffer(Board& board, std::int32_t handle) {
    for (auto& buffer : board.buffers)
        if (buffer.handle == handle) return &buffer;
    return nullptr;
}

// Logs the call and applies the fault rules; the board, or null with the status to return.
Board* Enter(const char* name, std::int32_t handle, std::initializer_list<double> args,
             std::int32_t* status) {
    // Logged before the look-up, so calls with a stale handle show in the log too. A missing board
    // takes precedence over an injected fault: such a call returns kNoBoard, not kRefused.
    const bool fails = TheLog().Enter(name, args);
    Board* board = Find(handle);
    *status = !board ? kNoBoard : fails ? kRefused : kOk;
    return *status == kOk ? board : nullptr;
}

// The member pointer lets the five setting calls share one body. Values are stored without a range
// check and take effect at the next acquisition.
std::int32_t WriteSetting(const char* name, std::int32_t handle, float value,
                          float tavro::vendor::picolo::Settings::*field) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    if (Board* board = Enter(name, handle, {value}, &status)) board->settings.*field = value;
    return status;
}

PictureAdjust AdjustOf(const tavro::vendor::picolo::Settings& settings) {
    PictureAdjust adjust;
    adjust.gain = settings.gain;
    // The offset is a fraction of full scale, turned into gray levels here: 0.1 becomes 25.5.
    adjust.offset = settings.offset * 255.0f;
    adjust.hueDegrees = settings.hue;
    adjust.uGain = settings.uGain;
    adjust.vGain = settings.vGain;
    return adjust;
}

} // namespace

extern "C" {

std::int32_t PicoloStart(std::int32_t device) {
    std::lock_guard lock(boardMutex);
    if (TheLog().Enter("PicoloStart", {static_cast<double>(device)})) return kRefused;
    // A second start while a board is open fails and leaves that board and its handle working.
    if (device != 0 || openBoard) return kNoBoard;
    openBoard = std::make_unique<Board>();
    openBoard->handle = nextBoardHandle++;
    // Room for the longest list accepted, so PicoloSetBufferList never has to reallocate.
    openBoard->list.reserve(kMaxListed);
    return openBoard->handle;
}

std::int32_t PicoloStop(std::int32_t board) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    // Takes the buffer registrations, list and settings with it; a restarted board needs them all
    // again.
    if (Enter("PicoloStop", board, {}, &status)) openBoard.reset();
    return status;
}

std::int32_t PicoloSelectImageFormat(std::int32_t handle, std::int32_t format) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloSelectImageFormat", handle, {static_cast<double>(format)}, &status);
    if (!board) return status;
    // A refused format leaves the earlier selection in force.
    if (format != kColourFormat && format != kGrayFormat) return kBadArgument;
    board->format = format;
    return kOk;
}

std::int32_t PicoloSetFilter(std::int32_t handle, std::int32_t filter) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    // The filter is only logged and has no effect on the pictures.
    Enter("PicoloSetFilter", handle, {static_cast<double>(filter)}, &status);
    return status;
}

std::int32_t PicoloSelectVideoInput(std::int32_t handle, std::int32_t input, std::int32_t standard) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloSelectVideoInput", handle,
                         {static_cast<double>(input), static_cast<double>(standard)}, &status);
    if (!board) return status;
    if (input < kFirstInput || input > kLastInput || standard < 1 || standard > 3) return kBadArgument;
    board->input = input;
    board->standard = standard;
    return kOk;
}

std::int32_t PicoloGetImageSize(std::int32_t handle, std::int32_t* width, std::int32_t* height) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloGetImageSize", handle, {}, &status);
    if (!board) return status;
    if (!width || !height) return kBadArgument;
    return PictureSize(*board, width, height) ? kOk : kNotReady;
}

std::int32_t PicoloGetImageBufferSize(std::int32_t handle, std::int32_t* size) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloGetImageBufferSize", handle, {}, &status);
    if (!board) return status;
    std::int32_t width, height;
    if (!size) return kBadArgument;
    // Both selections are needed first. A 768 x 576 picture takes 1327104 bytes in colour and
    // 442368 in gray, before any extra set by a test.
    if (board->format == 0 || !PictureSize(*board, &width, &height)) return kNotReady;
    *size = width * height * BytesPerPixel(board->format) + bufferSizeExtra;
    return kOk;
}

std::int32_t PicoloSetImageBuffer(std::int32_t handle, void* pixels, std::int32_t size,
                                  std::int32_t alignment, std::uint32_t* info) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloSetImageBuffer", handle,
                         {static_cast<double>(size), static_cast<double>(alignment)}, &status);
    if (!board) return status;
    if (!pixels || size <= 0) return kBadArgument;
    // The size isn't compared with the picture here, since format and input may still change;
    // PicoloAcquire does that. The alignment is only logged.
    board->buffers.push_back({nextBufferHandle++, static_cast<std::uint8_t*>(pixels), size});
    // A picture of another size than the source's goes through the scratch block: have it now,
    // so acquisitions allocate nothing.
    tavro::vendor::ReserveScratch(board->scratch);
    if (info) *info = static_cast<std::uint32_t>(board->buffers.back().handle);
    return board->buffers.back().handle;
}

std::int32_t PicoloReleaseImageBuffer(std::int32_t handle, std::int32_t buffer) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloReleaseImageBuffer", handle, {static_cast<double>(buffer)}, &status);
    if (!board) return status;
    const auto old = board->buffers.size();
    // The handle may remain in the buffer list; acquiring through that entry then gives kNotReady.
    // An unchanged number of buffers means the handle was unknown.
    std::erase_if(board->buffers, [buffer](const Buffer& b) { return b.handle == buffer; });
    return board->buffers.size() < old ? kOk : kBadArgument;
}

std::int32_t PicoloSetBufferList(std::int32_t handle, const std::int32_t* buffers, std::int32_t count) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloSetBufferList", handle, {static_cast<double>(count)}, &status);
    if (!board) return status;
    if (!buffers || count < 0 || count > kMaxListed) return kBadArgument;
    // Copies the handles without checking that they are registered, so an unknown one shows up
    // only when acquired.
    board->list.assign(buffers, buffers + count);
    return kOk;
}

std::int32_t PicoloSelectBuffer(std::int32_t handle, std::int32_t index) {
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board = Enter("PicoloSelectBuffer", handle, {static_cast<double>(index)}, &status);
    if (!board) return status;
    // Any index is accepted, even before a list is set; the range is checked at acquisition,
    // against the list of that moment.
    board->selected = index;
    return kOk;
}

std::int32_t PicoloWriteGain(std::int32_t board, float gain) {
    return WriteSetting("PicoloWriteGain", board, gain, &tavro::vendor::picolo::Settings::gain);
}
std::int32_t PicoloWriteOffset(std::int32_t board, float offset) {
    return WriteSetting("PicoloWriteOffset", board, offset, &tavro::vendor::picolo::Settings::offset);
}
std::int32_t PicoloWriteHue(std::int32_t board, float degrees) {
    return WriteSetting("PicoloWriteHue", board, degrees, &tavro::vendor::picolo::Settings::hue);
}
std::int32_t PicoloWriteUGain(std::int32_t board, float gain) {
    return WriteSetting("PicoloWriteUGain", board, gain, &tavro::vendor::picolo::Settings::uGain);
}
std::int32_t PicoloWriteVGain(std::int32_t board, float gain) {
    return WriteSetting("PicoloWriteVGain", board, gain, &tavro::vendor::picolo::Settings::vGain);
}

std::int32_t PicoloAcquire(std::int32_t handle, std::int32_t mode, std::int32_t count) {
    // The lock stays held while the picture is drawn, so no buffer is released under it.
    std::lock_guard lock(boardMutex);
    std::int32_t status;
    Board* board =
        Enter("PicoloAcquire", handle, {static_cast<double>(mode), static_cast<double>(count)}, &status);
    if (!board) return status;
    // Only a single picture in mode 9 is supported.
    if (mode != 9 || count != 1) return kBadArgument;
    std::int32_t width, height;
    if (board->format == 0 || !PictureSize(*board, &width, &height)) return kNotReady;
    if (board->selected < 0 || board->selected >= static_cast<std::int32_t>(board->list.size()))
        return kNotReady;
    // Two steps lead to the memory: the selected index gives a handle in the list, and the handle
    // gives the buffer. With list {5, 7} and index 1, buffer 7 is filled.
    Buffer* buffer = FindBuffer(*board, board->list[board->selected]);
    if (!buffer) return kNotReady;
    const bool colour = board->format == kColourFormat;
    const std::int64_t stride = static_cast<std::int64_t>(width) * BytesPerPixel(board->format);
    // Checked against the present format and standard, because a buffer big enough for gray may be
    // too small after a switch to colour. This keeps the drawing below inside the caller's memory.
    if (buffer->size < stride * height) return kBufferTooSmall;

    const auto source = tavro::vendor::CurrentPictureSource();
    // Settings are converted anew for each picture, so a change needs no restart. A source that
    // fails to render ends up as kNotReady.
    if (!board->pictures.Render(*source, colour, AdjustOf(board->settings), buffer->pixels, width, height,
                                stride, board->scratch))
        return kNotReady;
    return kOk;
}

} // extern "C"

namespace tavro::vendor::picolo {

CallLog& Log() {
    return TheLog();
}

void SetBufferSizeExtra(std::int32_t bytes) {
    std::lock_guard lock(boardMutex);
    // Raises only the size that PicoloGetImageBufferSize reports; acquisition still asks for no
    // more than the picture's own bytes.
    bufferSizeExtra = bytes;
}

int OpenBoards() {
    std::lock_guard lock(boardMutex);
    return openBoard ? 1 : 0;
}

int RegisteredBuffers() {
    std::lock_guard lock(boardMutex);
    return openBoard ? static_cast<int>(openBoard->buffers.size()) : 0;
}

Settings LastSettings() {
    std::lock_guard lock(boardMutex);
    // The settings go with the board, so after PicoloStop this gives the defaults; read them
    // before stopping.
    return openBoard ? openBoard->settings : Settings{};
}

void Reset() {
    std::lock_guard lock(boardMutex);
    openBoard.reset();
    bufferSizeExtra = 0;
    TheLog().Reset();
}

} // namespace tavro::vendor::picolo
