#pragma once
// What the camera settings window needs of the main window. The main window keeps one
// TCameraContext (the record through which the measuring interaction and the document read the
// camera state) and implements TCameraWindowHost for the rest.

#include <cstdint>

class TTAVROFrameGrabber;
class TCalibrate;
class TMeasure;
class KzImageBW8;
class KzImageC24;

namespace tavro {
class TIniFile;
}

struct TCameraContext {
    TTAVROFrameGrabber* FrameGrabber = nullptr; // a copy of the main window's pointer
    bool* GrayFlag = nullptr;
    KzImageBW8* GrayFrame = nullptr;
    KzImageC24* ColourFrame = nullptr;
    bool* RulerFlag = nullptr;
    TCalibrate* Calibrate = nullptr;
    TMeasure* Engine = nullptr;
    int CameraSetting = 0;
};

// Place and size of a live image control (the bitmap may be larger than the control).
struct TLiveImageBounds {
    int Left = 0;
    int Top = 0;
    int Width = 640;
    int Height = 480;
};

class TCameraWindowHost {
public:
    virtual ~TCameraWindowHost() = default;

    virtual TCameraContext& CameraContext() = 0;
    // The main window's grabber pointer (null while there is none); the camera window owns it.
    virtual TTAVROFrameGrabber* FrameGrabber() const = 0;
    virtual void SetFrameGrabber(TTAVROFrameGrabber* grabber) = 0;
    virtual int ImageCardType() const = 0;
    // The sync-type choice of camera 0 to 2 loaded from the settings: true for PAL.
    virtual bool SyncIsPal(int camera) const = 0;
    virtual void SetCameraImageType(int camera, int type) = 0; // 0 colour, 1 black-and-white
    virtual void SetSelectedCamera(int camera) = 0;
    virtual void SetCameraInUse(int camera) = 0;
    virtual void SetImageIsGray(bool gray) = 0;
    // Both live image controls (PlotImage and imageRawImage) at once; with bitmapWidth and
    // bitmapHeight above 0 their bitmaps get that size too.
    virtual void PlaceLiveImages(const TLiveImageBounds& bounds, int bitmapWidth, int bitmapHeight) = 0;
    virtual TLiveImageBounds PlotImage() const = 0;
    virtual void SetLiveTimerInterval(int milliseconds) = 0;
    // The window that receives the DSStream card's video.
    virtual std::uintptr_t VideoOwnerWindow() const = 0;
    // The application settings file the main window holds open; null: the window opens its own.
    virtual tavro::TIniFile* ApplicationIni() = 0;
};
