#pragma once
// Every camera picture comes through one frame grabber: up to three cameras (0, 1, 2) on one
// board, one of them current; grabs, setters and getters act on the current camera. Setters and
// getters exchange track-bar positions (0 to 1000); each board maps them to its own device values
// as value = position x factor + base. The grabber owns its images: a grab returns the same image
// each time, overwritten, so a caller copies what it keeps.

class KzImageBW8;
class KzImageC24;

class TTAVROFrameGrabber {
public:
    TTAVROFrameGrabber() = default;
    // Releases the board, its buffers and every image.
    virtual ~TTAVROFrameGrabber() = default;
    TTAVROFrameGrabber(const TTAVROFrameGrabber&) = delete;
    TTAVROFrameGrabber& operator=(const TTAVROFrameGrabber&) = delete;

    // The board opened, at least one camera was enabled and one became current.
    virtual bool IsInitialized() = 0;
    // False, keeping the current camera, when the camera was not set up or the board refused.
    virtual bool SelectCamera(int camera) = 0;
    // One picture of the current camera into its gray image number `buffer`; null when there is
    // no such image.
    virtual KzImageBW8* GrabGray(int buffer) = 0;
    virtual KzImageC24* GrabColour() = 0;
    virtual void SetGain1(int position) = 0;   // gray acquisition
    virtual void SetOffset1(int position) = 0; // gray acquisition
    virtual void SetGain2(int position) = 0;   // colour acquisition
    virtual void SetOffset2(int position) = 0; // colour acquisition
    virtual void SetHue(int position) = 0;
    virtual int GetGain1() = 0;
    virtual int GetOffset1() = 0;
    virtual int GetGain2() = 0;
    virtual int GetOffset2() = 0;
    virtual int GetHue() = 0;
};
