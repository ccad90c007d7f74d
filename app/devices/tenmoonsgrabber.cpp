/*
 * Runs an image card with up to three cameras. The constructor connects the card, sets up the
 * enabled cameras one by one, reads the property ranges and makes the first enabled camera
 * current. Every grab goes through CaptureColour, which fills the current camera's buffer and then
 * its colour image; a gray picture is converted from that. The setters share SetProperty, and the
 * getters work from the values it stored, without asking the card.
 */
#include "tenmoonsgrabber.h"

#include "dsstream.h"
#include "pause.h"
#include "services.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t kInfoKind = 2;
// Byte offsets of the picture width and height within the card's video information record.
constexpr int kInfoWidth = 60, kInfoHeight = 64;
constexpr int kRangeMinimum = 4, kRangeMaximum = 8;

// Sync flag 0 is PAL (B), 2 SECAM (B), anything else NTSC (M).
int StandardCode(int sync) {
    return sync == 0 ? 16 : sync == 2 ? 4096 : 1;
}

// The inverse of the mapping in SetProperty: a stored 5000 with factor 10 and base 0 gives
// position 500. A value that was clamped therefore reads back as the clamped position, not the one
// that was asked for.
int ToPosition(std::int32_t value, float factor, float base) {
    return static_cast<int>(static_cast<float>((static_cast<float>(value) - base) / factor));
}

} // namespace

// The count must not be negative, as it sizes the array; SetUpCamera raises a negative one to 0.
CameraData10Moons::CameraData10Moons(int grayCount)
    : GrayImages(std::make_unique<KzImageBW8[]>(grayCount)), GrayCount(grayCount) {}

TTenMoonsGrabber::TTenMoonsGrabber(int deviceIndex, bool enable1, bool enable2, bool enable3, int sync1,
                                   int count1, int sync2, int count2, int sync3, int count3,
                                   std::uintptr_t ownerWindow)
    : deviceIndex(deviceIndex) {
    // Either early return leaves no camera and no current one, so later grabs give null, the
    // setters do nothing and the getters answer 0.
    if (DSStream_Initialize() < 0) {
        Fail("Can't Initialize Harvick Image Card ! ", true);
        return;
    }
    if (DSStream_ConnectDevice(deviceIndex, 0, 0) < 0) {
        Fail("Can't Connect Harvick Image Card ! ", true);
        return;
    }
    DSStream_SetOwnerWnd(deviceIndex, ownerWindow);
    DSStream_SetMessageDrain(deviceIndex, ownerWindow);
    DSStream_SetNotifyWindow(deviceIndex, ownerWindow, kNotifyMessage);

    const bool enabled[3] = {enable1, enable2, enable3};
    const int syncs[3] = {sync1, sync2, sync3};
    const int counts[3] = {count1, count2, count3};
    // A camera that fails its set-up keeps its record and the cameras after it get none.
    for (int k = 0; k < 3; ++k)
        if (enabled[k] && initialised) cameras[k] = SetUpCamera(syncs[k], counts[k]);
    ReadPropertyRanges();
    if (!enable1 && !enable2 && !enable3) {
        initialised = false;
        return;
    }
    // Picks the lowest enabled camera. It must follow the set-up, since SelectCamera accepts only
    // a camera that has a record.
    SelectCamera(enable1 ? 0 : enable2 ? 1 : 2);
    // Without a current camera every grab and setting would have nothing to act on.
    if (!current) initialised = false;
}

TTenMoonsGrabber::~TTenMoonsGrabber() {
    // The device is let go before the library that serves it is released.
    DSStream_DisconnectDevice(deviceIndex);
    DSStream_Uninitialize();
}

const CameraData10Moons* TTenMoonsGrabber::Camera(int camera) const {
    return camera >= 0 && camera < 3 ? cameras[camera].get() : nullptr;
}

// The flag is false for failures the grabber can work on with: a property range that could not be
// read, or a refused camera switch.
void TTenMoonsGrabber::Fail(const char* text, bool clearInitialised) {
    tavro::MessageBox(text, "Error!");
    if (clearInitialised) initialised = false;
}

std::unique_ptr<CameraData10Moons> TTenMoonsGrabber::SetUpCamera(int sync, int count) {
    auto camera = std::make_unique<CameraData10Moons>(std::max(count, 0));
    camera->VideoStandard = StandardCode(sync);
    // Fills in Width and Height, which the image sizes below are taken from, so it has to come
    // first.
    ApplyVideoFormat(*camera, sync);
    camera->ColourImage.Resize(camera->Width, camera->Height);
    for (int i = 0; i < camera->GrayCount; ++i)
        camera->GrayImages[i].Resize(camera->Width, camera->Height);
    // The card needs this long on the new format before it can tell its picture size.
    tavro::DevicePause(kSetUpPauseMs);
    AllocatePictureBuffer(*camera);
    return camera;
}

void TTenMoonsGrabber::ApplyVideoFormat(CameraData10Moons& camera, int sync) {
    if (DSStream_SetVideoStandard(deviceIndex, camera.VideoStandard) < 0)
        Fail("Can't set video format ! ", true);
    DSStreamVideoInfo info{};
    // The record is read, changed in a few places and written back, so its other bytes stay as the
    // card gave them.
    if (DSStream_GetVideoInfo(deviceIndex, &info, kInfoKind) < 0)
        Fail("Can't get video information ! ", true);
    // NTSC pictures are 640 x 480; PAL, and SECAM with it, 768 x 576.
    const bool ntsc = sync != 0 && sync != 2;
    camera.Width = ntsc ? 640 : 768;
    camera.Height = ntsc ? 480 : 576;
    info.bytes[0] = 1;
    tavro::vendor::WriteInt32(info.bytes, kInfoWidth, camera.Width);
    tavro::vendor::WriteInt32(info.bytes, kInfoHeight, camera.Height);
    DSStream_SetWindowPos(0, 0, 0, camera.Width, camera.Height);
    if (DSStream_SetVideoInfo(deviceIndex, info, kInfoKind) < 0) Fail("Can't Set video information ! ", true);
}

void TTenMoonsGrabber::AllocatePictureBuffer(CameraData10Moons& camera) {
    std::int32_t size = 0;
    // With no buffer the call only asks for the size. On failure PictureBuffer stays null, and
    // CaptureColour then returns before touching the image.
    if (DSStream_GetCurrentDib(deviceIndex, nullptr, &size) < 0 || size <= 0) {
        Fail("Can't get return image size ! ", true);
        return;
    }
    camera.PictureBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
    camera.PictureBufferSize = size;
    // Shared by all cameras: it holds the size found for the camera set up last.
    pictureSize = size;
}

void TTenMoonsGrabber::ReadPropertyRanges() {
    static const char* const failures[4] = {
        "Can't Get VideoProperty_Brightness ! ", "Can't Get VideoProperty_Contrast ! ",
        "Can't Get VideoProperty_Hue ! ", "Can't Get VideoProperty_Saturation ! "};
    // One index serves as the card's property number, the place in ranges and the place of the
    // failure text, so the texts must keep the order of the Property enum.
    for (int property = 0; property < 4; ++property) {
        DSStreamPropertyRange range{};
        if (DSStream_GetVideoPropertyValue(deviceIndex, property, &range) < 0) {
            Fail(failures[property], false);
            continue;
        }
        ranges[property].minimum = tavro::vendor::ReadInt32(range.bytes, kRangeMinimum);
        ranges[property].maximum = tavro::vendor::ReadInt32(range.bytes, kRangeMaximum);
    }
}

// Sends the colour acquisition pair with hue and saturation; the gray pair reaches the card from
// SetGain1 and SetOffset1.
void TTenMoonsGrabber::SendPictureSettings(const CameraData10Moons& camera) {
    DSStream_SetVideoPropertyValue(deviceIndex, Contrast, camera.Contrast2);
    DSStream_SetVideoPropertyValue(deviceIndex, Brightness, camera.Brightness2);
    DSStream_SetVideoPropertyValue(deviceIndex, HueProperty, camera.Hue);
    DSStream_SetVideoPropertyValue(deviceIndex, SaturationProperty, camera.Saturation);
}

bool TTenMoonsGrabber::SelectCamera(int camera) {
    if (camera == currentCameraNumber) return true;
    bool result = false;
    if (camera >= 0 && camera < 3 && cameras[camera]) {
        if (DSStream_RouteInPinToOutPin(deviceIndex, camera, 0) < 0) {
            Fail("Can't switch Camera ! ", false);
        } else {
            // The number and the pointer change together and only once the card has switched, so a
            // refusal leaves both on the previous camera.
            currentCameraNumber = camera;
            current = cameras[camera].get();
            result = true;
        }
    }
    // Each camera keeps its own picture settings on the card (also sent again after a refusal).
    if (current) SendPictureSettings(*current);
    return result;
}

// Needs a current camera; both grab methods test for one before calling.
void TTenMoonsGrabber::CaptureColour() {
    CameraData10Moons& camera = *current;
    if (!camera.PictureBuffer) return;
    std::int32_t size = camera.PictureBufferSize;
    if (DSStream_GetCurrentDib(deviceIndex, camera.PictureBuffer.get(), &size) < 0)
        tavro::MessageBox("Can't capture image ! ", "Error!");

    // The rows are the buffer's last h x w x 3 bytes, bottom row first. A buffer too short for
    // the header and the image's rows would be read before its start: it is left alone.
    KzImageC24& image = camera.ColourImage;
    const std::int64_t rowBytes = std::int64_t{image.width} * 3;
    // For 640 x 480 a row is 1920 bytes, so the buffer needs at least 40 + 921600 = 921640 bytes.
    if (!image.PixelAddress(0, 0) || camera.PictureBufferSize < kHeaderBytes + rowBytes * image.height)
        return;
    // With a buffer of 921640 bytes, row 0 comes from offset 919720 and row 479 from offset 40,
    // just behind the header.
    for (int r = 0; r < image.height; ++r)
        std::memcpy(image.PixelAddress(0, r),
                    camera.PictureBuffer.get() + camera.PictureBufferSize - (r + 1) * rowBytes,
                    static_cast<std::size_t>(rowBytes));
}

KzImageC24* TTenMoonsGrabber::GrabColour() {
    if (!current) return nullptr;
    CaptureColour();
    return &current->ColourImage;
}

KzImageBW8* TTenMoonsGrabber::GrabGray(int buffer) {
    if (!current || buffer < 0 || buffer >= current->GrayCount) return nullptr;
    // A gray grab passes through the colour image, so it also overwrites the picture that an
    // earlier GrabColour returned.
    CaptureColour();
    // The image library's conversion: the mean of the three channels, rounded down; the gray image
    // takes the colour image's size only when it differs.
    ConvertColorToGray(current->ColourImage, current->GrayImages[buffer]);
    return &current->GrayImages[buffer];
}

void TTenMoonsGrabber::SetProperty(Property property, int position, float factor, float base,
                                   std::int32_t& field, const char* failure) {
    // Position 500 with factor 10 and base 0 becomes 5000; the cast drops any fraction.
    auto value = static_cast<std::int32_t>(static_cast<float>(position) * factor + base);
    // The maximum is tested first, so an inverted range ends at its minimum.
    if (value > ranges[property].maximum) value = ranges[property].maximum;
    if (value < ranges[property].minimum) value = ranges[property].minimum;
    if (DSStream_SetVideoPropertyValue(deviceIndex, property, value) < 0) {
        tavro::MessageBox(failure, "Error!");
        return;
    }
    // Stored only after the card took it, so the getters and the next SendPictureSettings work
    // from the last accepted value.
    field = value;
}

// SetGain1 and SetGain2 drive the same contrast property and differ in the field that remembers
// the value; the card holds whichever was sent last. The two offset setters share brightness in
// the same way.
void TTenMoonsGrabber::SetGain1(int position) {
    if (current)
        SetProperty(Contrast, position, gainFactor, gainBase, current->Contrast1,
                    "Can't set Contrast value ! ");
}
void TTenMoonsGrabber::SetOffset1(int position) {
    if (current)
        SetProperty(Brightness, position, offsetFactor, offsetBase, current->Brightness1,
                    "Can't set Brightness value ! ");
}
void TTenMoonsGrabber::SetGain2(int position) {
    if (current)
        SetProperty(Contrast, position, gainFactor, gainBase, current->Contrast2,
                    "Can't set Contrast value ! ");
}
void TTenMoonsGrabber::SetOffset2(int position) {
    if (current)
        SetProperty(Brightness, position, offsetFactor, offsetBase, current->Brightness2,
                    "Can't set Brightness value ! ");
}
void TTenMoonsGrabber::SetHue(int position) {
    if (current)
        SetProperty(HueProperty, position, hueFactor, hueBase, current->Hue, "Can't set Hue value ! ");
}

// A camera whose gain was not yet set answers 500, from the initial 5000.
int TTenMoonsGrabber::GetGain1() {
    return current ? ToPosition(current->Contrast1, gainFactor, gainBase) : 0;
}
int TTenMoonsGrabber::GetOffset1() {
    return current ? ToPosition(current->Brightness1, offsetFactor, offsetBase) : 0;
}
int TTenMoonsGrabber::GetGain2() {
    return current ? ToPosition(current->Contrast2, gainFactor, gainBase) : 0;
}
int TTenMoonsGrabber::GetOffset2() {
    return current ? ToPosition(current->Brightness2, offsetFactor, offsetBase) : 0;
}
int TTenMoonsGrabber::GetHue() {
    return current ? ToPosition(current->Hue, hueFactor, hueBase) : 0;
}
