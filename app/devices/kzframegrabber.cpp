/*
 * Starts one board, prepares up to three camera records on it and hands out the images that grabs
 * fill. The constructor builds a record for each enabled camera, then makes the lowest enabled one
 * current through SelectCamera. Grabs, setters and getters act on that current record alone.
 * Setters store converted values in it, and a grab writes them to the board along with its format,
 * filter and buffer list, because gray and colour share the one board.
 */
#include "kzframegrabber.h"

#include "pause.h"
#include "picolo32.h"
#include "services.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::int32_t kColourFormat = 2;
constexpr std::int32_t kGrayFormat = 7;
constexpr std::int32_t kFilter = 1;
constexpr std::int32_t kAlignment = 32;

// Sync flag 0 is PAL, 2 the third standard, anything else NTSC.
int StandardCode(int sync) {
    return sync == 0 ? 1 : sync == 2 ? 3 : 2;
}

int InputOf(int camera) {
    return camera + 2;
}

float ToValue(int position, float factor, float base) {
    return static_cast<float>(position) * factor + base;
}

// Undoes ToValue but cuts the fraction toward zero: a gain of 1.0 is 1.0 / 0.00236 = 423.7, so
// position 423, and an offset of 0.0 is 0.5 / 0.000996 = 502.0, so position 502.
int ToPosition(float value, float factor, float base) {
    return static_cast<int>((value - base) / factor);
}

// Registers an image's pixel memory with the board. The board writes `size` bytes there, so a
// size beyond the image's block is refused here instead of handed on.
template <class Image> std::int32_t Register(std::int32_t board, Image& image, std::int32_t size) {
    unsigned char* pixels = image.PixelAddress(0, 0);
    if (!pixels || size <= 0 || static_cast<std::size_t>(size) > image.BlockSize()) return -1;
    std::uint32_t info = 0;
    return PicoloSetImageBuffer(board, pixels, size, kAlignment, &info);
}

} // namespace

CameraData::CameraData(int grayCount)
    : GrayHandles(std::make_unique<std::int32_t[]>(grayCount)),
      GrayImages(std::make_unique<KzImageBW8[]>(grayCount)),
      GrayAddresses(std::make_unique<unsigned char*[]>(grayCount)), GrayCount(grayCount) {
    // Fresh array elements are 0, which ReleaseBuffers would take for a registered handle; -1
    // marks each slot as unregistered until RegisterGrayBuffers fills it.
    std::fill_n(GrayHandles.get(), grayCount, -1);
}

KzFrameGrabber::KzFrameGrabber(int deviceIndex, bool enable1, bool enable2, bool enable3, int sync1,
                               int count1, int sync2, int count2, int sync3, int count3) {
    board = PicoloStart(deviceIndex);
    // With no camera enabled the board may still have started; the destructor looks at the handle
    // alone and stops it.
    initialised = board >= 0 && (enable1 || enable2 || enable3);
    const bool enabled[3] = {enable1, enable2, enable3};
    const int syncs[3] = {sync1, sync2, sync3};
    const int counts[3] = {count1, count2, count3};
    for (int k = 0; k < 3; ++k)
        if (enabled[k] && initialised) cameras[k] = SetUpCamera(k, syncs[k], counts[k]);
    if (!initialised) return;
    const int first = enable1 ? 0 : enable2 ? 1 : 2;
    // Without a current camera every grab and setting would have nothing to act on.
    if (!SelectCamera(first) || !current) initialised = false;
}

KzFrameGrabber::~KzFrameGrabber() {
    // Buffers go before the board, so the board never holds memory the images no longer own.
    for (const auto& camera : cameras)
        if (camera) ReleaseBuffers(*camera);
    if (board >= 0) PicoloStop(board);
}

const CameraData* KzFrameGrabber::Camera(int camera) const {
    return camera >= 0 && camera < 3 ? cameras[camera].get() : nullptr;
}

void KzFrameGrabber::Report(const std::string& text, int k, bool bang) {
    tavro::MessageBox(text + std::to_string(k) + (bang ? "!" : ""), "ERROR");
}

// Runs colour first, then gray. Both passes overwrite Width, Height and BufferSize, so each
// registration has to follow its own format's PrepareFormat directly. Failed steps are reported
// and the record is returned all the same, with negative handles for buffers that could not be
// registered.
std::unique_ptr<CameraData> KzFrameGrabber::SetUpCamera(int k, int sync, int count) {
    // Clamping comes before the arrays are allocated: -5 gives no gray images, 2000 gives 1024.
    auto camera = std::make_unique<CameraData>(std::clamp(count, 0, kMaxGrayImages));
    camera->VideoStandard = StandardCode(sync);
    PrepareFormat(*camera, k, kColourFormat, "Color ");
    RegisterColourBuffer(*camera, k);
    PrepareFormat(*camera, k, kGrayFormat, "BW ");
    RegisterGrayBuffers(*camera, k);
    return camera;
}

void KzFrameGrabber::PrepareFormat(CameraData& camera, int k, std::int32_t format, const std::string& kind) {
    if (PicoloSelectImageFormat(board, format) != 0) Report("Cannot select image format-->" + kind, k, true);
    PicoloSetFilter(board, kFilter);
    if (PicoloSelectVideoInput(board, InputOf(k), camera.VideoStandard) != 0)
        Report("Cannot select video format-->" + kind, k, true);
    // A size the board cannot tell leaves the camera's size as it was (0 x 0 at first).
    std::int32_t width = 0, height = 0;
    if (PicoloGetImageSize(board, &width, &height) != 0) {
        Report("Cannot get image size ", k, true);
    } else {
        camera.Width = width;
        camera.Height = height;
    }
    if (PicoloGetImageBufferSize(board, &camera.BufferSize) != 0)
        Report("Cannot get image buffer size ", k, true);
}

bool KzFrameGrabber::RegisterColourBuffer(CameraData& camera, int k) {
    camera.ColourImage.Resize(camera.Width, camera.Height);
    camera.ColourHandle = Register(board, camera.ColourImage, camera.BufferSize);
    if (camera.ColourHandle < 0) Report("Cannot set image buffer-->Color ", k, false);
    return camera.ColourHandle >= 0;
}

void KzFrameGrabber::RegisterGrayBuffers(CameraData& camera, int k) {
    for (int i = 0; i < camera.GrayCount; ++i) {
        // The board is given this image's pixel address, so the image must not be resized while
        // its handle is registered. One failure does not end the loop; the other images still get
        // their turn.
        KzImageBW8& image = camera.GrayImages[i];
        image.Resize(camera.Width, camera.Height);
        camera.GrayAddresses[i] = image.PixelAddress(0, 0);
        camera.GrayHandles[i] = Register(board, image, camera.BufferSize);
        if (camera.GrayHandles[i] < 0) Report("Cannot set image buffer ", k, false);
    }
}

void KzFrameGrabber::ReleaseBuffers(const CameraData& camera) {
    for (int i = 0; i < camera.GrayCount; ++i)
        if (camera.GrayHandles[i] >= 0) PicoloReleaseImageBuffer(board, camera.GrayHandles[i]);
    if (camera.ColourHandle >= 0) PicoloReleaseImageBuffer(board, camera.ColourHandle);
}

// Makes a camera current only after the board has accepted its input, so a failed switch leaves
// the earlier one in use. A number outside 0 to 2 keeps the current camera, still waits and
// answers true.
bool KzFrameGrabber::SelectCamera(int camera) {
    if (camera >= 0 && camera < 3) {
        CameraData* record = cameras[camera].get();
        if (!record) return false;
        if (PicoloSelectVideoInput(board, InputOf(camera), record->VideoStandard) != 0) {
            tavro::MessageBox("Switch camera error !", "ERROR");
            return false;
        }
        current = record;
    }
    // The board needs this long before the new input's picture is steady.
    tavro::DevicePause(kSwitchPauseMs);
    return true;
}

// Answers null without a current camera or for an index outside its gray images. The returned
// image stays owned by the camera record and is used again by the next grab into the same buffer.
KzImageBW8* KzFrameGrabber::GrabGray(int buffer) {
    if (!current || buffer < 0 || buffer >= current->GrayCount) return nullptr;
    PicoloSelectImageFormat(board, kGrayFormat);
    PicoloSetFilter(board, kFilter);
    PicoloSetBufferList(board, current->GrayHandles.get(), current->GrayCount);
    PicoloSelectBuffer(board, buffer);
    PicoloWriteGain(board, current->GrayGain);
    PicoloWriteOffset(board, current->GrayOffset);
    PicoloAcquire(board, 9, 1);
    return &current->GrayImages[buffer];
}

KzImageC24* KzFrameGrabber::GrabColour() {
    if (!current) return nullptr;
    PicoloSelectImageFormat(board, kColourFormat);
    PicoloSetFilter(board, kFilter);
    // A list of one, kept in a member so that it outlives this call; index 0 is then the colour
    // image.
    colourList[0] = current->ColourHandle;
    PicoloSetBufferList(board, colourList, 1);
    PicoloSelectBuffer(board, 0);
    PicoloWriteGain(board, current->ColourGain);
    PicoloWriteOffset(board, current->ColourOffset);
    PicoloWriteHue(board, current->Hue);
    // No setter here changes UGain or VGain, so both go out as their initial 1.0.
    PicoloWriteUGain(board, current->UGain);
    PicoloWriteVGain(board, current->VGain);
    PicoloAcquire(board, 9, 1);
    return &current->ColourImage;
}

// Settings reach the board at the next grab of their kind.
void KzFrameGrabber::SetGain1(int position) {
    if (current) current->GrayGain = ToValue(position, gainFactor, gainBase);
}
// Position 0 gives -0.5 and 1000 gives 0.996 - 0.5 = 0.496.
void KzFrameGrabber::SetOffset1(int position) {
    if (current) current->GrayOffset = ToValue(position, offsetFactor, offsetBase);
}
void KzFrameGrabber::SetGain2(int position) {
    if (current) current->ColourGain = ToValue(position, gainFactor, gainBase);
}
void KzFrameGrabber::SetOffset2(int position) {
    if (current) current->ColourOffset = ToValue(position, offsetFactor, offsetBase);
}
void KzFrameGrabber::SetHue(int position) {
    if (current) current->Hue = ToValue(position, hueFactor, hueBase);
}

// The getters convert the value stored in the current record and do not ask the board; without a
// camera they answer 0.
int KzFrameGrabber::GetGain1() {
    return current ? ToPosition(current->GrayGain, gainFactor, gainBase) : 0;
}
int KzFrameGrabber::GetOffset1() {
    return current ? ToPosition(current->GrayOffset, offsetFactor, offsetBase) : 0;
}
int KzFrameGrabber::GetGain2() {
    return current ? ToPosition(current->ColourGain, gainFactor, gainBase) : 0;
}
int KzFrameGrabber::GetOffset2() {
    return current ? ToPosition(current->ColourOffset, offsetFactor, offsetBase) : 0;
}
int KzFrameGrabber::GetHue() {
    return current ? ToPosition(current->Hue, hueFactor, hueBase) : 0;
}
