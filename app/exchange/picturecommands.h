#pragma once
// Picture capture and loading: the live picture frozen and saved as BMP or JPEG (optionally
// stamped with the magnification label), and a BMP shown in place of the camera. The main
// window's part of both commands is reached through TPictureHost.

#include <filesystem>
#include <string>

class KzImageC24;
class QImage;
class TImage;

class TPictureHost {
public:
    virtual ~TPictureHost() = default;
    // P_Camera checked or not: the live loop grabs while it is.
    virtual void SetCameraLive(bool live) = 0;
    // GrabAndShowFrame: one frame into the live image (none while LoadBmp is checked).
    virtual void GrabAndShowFrame() = 0;
    virtual bool HasFrameGrabber() = 0;
    // imageRawImage, the control that shows the live picture.
    virtual TImage& RawImage() = 0;
    // The main window's colour image buffer.
    virtual KzImageC24& ColourImage() = 0;
    // P_ShowMagnification checked, and the label ShowMagnification over the image.
    virtual bool ShowMagnification() = 0;
    struct TLabel {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        std::string Text;
    };
    virtual TLabel MagnificationLabel() = 0;
    // The LoadBmp menu item's check.
    virtual void SetLoadBmpChecked(bool checked) = 0;
    // Called after the picture load drew or cleared the image.
    virtual void Refresh() = 0;
};

// picture as a baseline JPEG of the given quality, written atomically; false, with the reason,
// when it could not be.
bool SaveJpeg(const QImage& picture, const std::filesystem::path& fileName, int quality, std::string* error);

class TPictureCommands {
public:
    explicit TPictureCommands(TPictureHost& host) : host_(host) {}
    // P_CaptureClick: stops the live loop, grabs one last frame and, with a camera, saves the
    // picture to the chosen ".bmp"/".BMP" (24-bit; a bare name gets ".bmp") or ".jpg"/".JPG"
    // (quality 90) file; other names save nothing. A failed write names the file in a message.
    // True when a file was written.
    bool P_CaptureClick();
    // LoadBmpClick: the chosen BMP drawn into the live image, which then shows no camera; a file
    // the buffer refuses is named in a message and changes nothing. Cancelled: the image black,
    // the camera shown again. True when a picture was loaded.
    bool LoadBmpClick();

private:
    TPictureHost& host_;
};
