#pragma once
// The frame grabber of the Picolo board (image card type 0). One board handle serves three
// cameras on video inputs 2, 3 and 4. Each camera's colour image and gray images lend their own
// pixel memory to the board, registered once at set-up, so a grab copies nothing: the board
// writes the picture into the image the grab returns. Board failures are shown in message boxes
// captioned "ERROR" and the set-up goes on.

#include "kzimage.h"
#include "tavroframegrabber.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// One set-up camera.
struct CameraData {
    explicit CameraData(int grayCount);

    std::unique_ptr<std::int32_t[]> GrayHandles; // negative where registering failed
    std::int32_t ColourHandle = -1;
    std::unique_ptr<KzImageBW8[]> GrayImages;
    KzImageC24 ColourImage;
    std::unique_ptr<unsigned char*[]> GrayAddresses;
    int Height = 0;
    int Width = 0;
    std::int32_t BufferSize = 0; // bytes per buffer for the format last selected
    float GrayGain = 1.0f;
    float GrayOffset = 0.0f;
    float ColourGain = 1.0f;
    float ColourOffset = 0.0f;
    float Hue = 0.0f;
    float UGain = 1.0f;
    float VGain = 1.0f;
    int VideoStandard = 2;
    int GrayCount = 1;
};

class KzFrameGrabber final : public TTAVROFrameGrabber {
public:
    // Opens board `deviceIndex` and sets up each enabled camera; syncs are 0 PAL, 1 NTSC, 2 the
    // third standard; counts are gray images per camera (at most 1024).
    KzFrameGrabber(int deviceIndex, bool enable1, bool enable2, bool enable3, int sync1, int count1,
                   int sync2, int count2, int sync3, int count3);
    // Releases every registered buffer, then stops the board.
    ~KzFrameGrabber() override;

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

    static constexpr int kMaxGrayImages = 1024;
    static constexpr int kSwitchPauseMs = 160;

    // The camera that grabs, setters and getters use (null when none).
    const CameraData* CurrentCamera() const { return current; }
    const CameraData* Camera(int camera) const;

private:
    // Sets up camera k (0 to 2) on input k + 2.
    std::unique_ptr<CameraData> SetUpCamera(int k, int sync, int count);
    // Selects the format and the camera's input, then reads the picture and buffer sizes.
    void PrepareFormat(CameraData& camera, int k, std::int32_t format, const std::string& kind);
    bool RegisterColourBuffer(CameraData& camera, int k);
    void RegisterGrayBuffers(CameraData& camera, int k);
    void ReleaseBuffers(const CameraData& camera);
    // Shows the message with the camera's digit appended and "!" after it when asked.
    static void Report(const std::string& text, int k, bool bang);

    std::int32_t board = -1;
    bool initialised = false;
    std::array<std::unique_ptr<CameraData>, 3> cameras;
    CameraData* current = nullptr;
    const float gainFactor = 0.00236f, gainBase = 0.0f;
    const float offsetFactor = 0.000996f, offsetBase = -0.5f;
    const float hueFactor = 0.1793f, hueBase = -89.3f;
    std::int32_t colourList[1] = {-1};
};
