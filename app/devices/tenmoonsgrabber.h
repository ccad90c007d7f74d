#pragma once
// The frame grabber of the image card reached through the DSStream capture library (image card
// types other than 0). The card runs its stream into an owner window; a grab takes the card's
// current picture (a bottom-up bitmap) into the camera's buffer, turns it into the colour image
// and, for gray, averages the three channels. Cameras sit on input pins 0 to 2; gain, offset and
// hue drive the card's contrast, brightness and hue, clamped to the ranges the card reports.
// Failures are shown in message boxes captioned "Error!".

#include "kzimage.h"
#include "tavroframegrabber.h"

#include <array>
#include <cstdint>
#include <memory>

// One set-up camera.
struct CameraData10Moons {
    explicit CameraData10Moons(int grayCount);

    std::unique_ptr<KzImageBW8[]> GrayImages;
    KzImageC24 ColourImage;
    std::unique_ptr<std::uint8_t[]> PictureBuffer; // null when the card could not tell its size
    int Height = 0;
    int Width = 0;
    std::int32_t PictureBufferSize = 0;
    int VideoStandard = 1;
    int GrayCount = 1;
    std::int32_t Brightness1 = 5000;
    std::int32_t Contrast1 = 5000;
    std::int32_t Brightness2 = 5000;
    std::int32_t Contrast2 = 5000;
    std::int32_t Hue = 5000;
    std::int32_t Saturation = 5000;
};

class TTenMoonsGrabber final : public TTAVROFrameGrabber {
public:
    // Syncs are 0 PAL, 1 NTSC, 2 SECAM; counts are gray images per camera; the owner window
    // receives the card's video stream.
    TTenMoonsGrabber(int deviceIndex, bool enable1, bool enable2, bool enable3, int sync1, int count1,
                     int sync2, int count2, int sync3, int count3, std::uintptr_t ownerWindow);
    // Disconnects and releases the library (also after a failed start), then frees the cameras.
    ~TTenMoonsGrabber() override;

    bool IsInitialized() override { return initialised; }
    bool SelectCamera(int camera) override;
    KzImageBW8* GrabGray(int buffer) override;
    KzImageC24* GrabColour() override;
    void SetGain1(int position) override;
    void SetOffset1(int position) override;
    void SetGain2(int position) override;
    void SetOffset2(int position) override;
    void SetHue(int position) override;
    int GetGain1() override;
    int GetOffset1() override;
    int GetGain2() override;
    int GetOffset2() override;
    int GetHue() override;

    static constexpr int kSetUpPauseMs = 200;
    static constexpr int kNotifyMessage = 10053;
    static constexpr int kHeaderBytes = 40;

    const CameraData10Moons* CurrentCamera() const { return current; }
    const CameraData10Moons* Camera(int camera) const;
    int CurrentCameraNumber() const { return currentCameraNumber; }
    std::int32_t PictureSize() const { return pictureSize; }

private:
    // The card's range of one property (0 brightness, 1 contrast, 2 hue, 3 saturation).
    struct Range {
        std::int32_t minimum = 0;
        std::int32_t maximum = 10000;
    };
    enum Property { Brightness = 0, Contrast = 1, HueProperty = 2, SaturationProperty = 3 };

    std::unique_ptr<CameraData10Moons> SetUpCamera(int sync, int count);
    // Standard, information record and window size for the camera's sync flag.
    void ApplyVideoFormat(CameraData10Moons& camera, int sync);
    void AllocatePictureBuffer(CameraData10Moons& camera);
    void ReadPropertyRanges();
    void SendPictureSettings(const CameraData10Moons& camera);
    // Takes the card's picture into the current camera's colour image.
    void CaptureColour();
    // Sends position x factor + base, truncated and clamped to the property's range; the value sent,
    // stored into `field` when the card took it.
    void SetProperty(Property property, int position, float factor, float base, std::int32_t& field,
                     const char* failure);
    void Fail(const char* text, bool clearInitialised);

    int deviceIndex = 0;
    int currentCameraNumber = -1;
    std::array<std::unique_ptr<CameraData10Moons>, 3> cameras;
    CameraData10Moons* current = nullptr;
    std::int32_t pictureSize = 0;
    bool initialised = true;
    // Kept at 0 to 10000 where the card could not tell its range.
    std::array<Range, 4> ranges{};
    const float gainFactor = 10.0f, gainBase = 0.0f;
    const float offsetFactor = 10.0f, offsetBase = 0.0f;
    const float hueFactor = 10.0f, hueBase = 0.0f;
};
