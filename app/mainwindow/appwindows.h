#pragma once
// The program's 23 windows, created once by the entry in a fixed order and reached through their
// global pointers for the rest of the run. The main window comes first; the about box, second to
// last, finishes start-up (captions, frame grabber, live timer).

#include <memory>
#include <string>
#include <vector>

class QWidget;
class TMainForm;
class TSpcDefineForm;
class TMeasureSetupForm;
class TSpcFm;
class TAcquisitionDeviceForm;
class TBSSmoothFm;
class TManualInput;
class TPasswordForm;
class TFundamentalFm;
class TUISetupForm;
class TMethodSetUpFm;
class TCoorSetupFm;
class TReCoorSetupForm;
class TExportDataFormatFm;
class TAngleSetupFm;
class TDistanceMethodFm;
class TShapeFm;
class TPlaneCabForm;
class TCheckUnitFm;
class TCalibrateCircleForm;
class TRatioForm;
class TAboutBox;
class TOpticalSetUpFm;

extern TMainForm* MainForm;
extern TSpcDefineForm* SpcDefineForm;
extern TMeasureSetupForm* MeasureSetupForm;
extern TSpcFm* SpcFm;
extern TAcquisitionDeviceForm* AcquisitionDeviceForm;
extern TBSSmoothFm* BSSmoothFm;
extern TManualInput* ManualInput;
extern TPasswordForm* PasswordForm;
extern TFundamentalFm* FundamentalFm;
extern TUISetupForm* UISetupForm;
extern TMethodSetUpFm* MethodSetUpFm;
extern TCoorSetupFm* CoorSetupFm;
extern TReCoorSetupForm* ReCoorSetupForm;
extern TExportDataFormatFm* ExportDataFormatFm;
extern TAngleSetupFm* AngleSetupFm;
extern TDistanceMethodFm* DistanceMethodFm;
extern TShapeFm* ShapeFm;
extern TPlaneCabForm* PlaneCabForm;
extern TCheckUnitFm* CheckUnitFm;
extern TCalibrateCircleForm* CalibrateCircleForm;
extern TRatioForm* RatioForm;
extern TAboutBox* AboutBox;
extern TOpticalSetUpFm* OpticalSetUpFm;

// Owns the windows from their creation to the end of the run; destroying it destroys them in
// reverse order and clears the global pointers.
class TApplicationWindows {
public:
    TApplicationWindows();
    ~TApplicationWindows();
    TApplicationWindows(const TApplicationWindows&) = delete;
    TApplicationWindows& operator=(const TApplicationWindows&) = delete;

    // The class names in creation order.
    static const std::vector<std::string>& Order();

private:
    void DestroyAll();
    std::vector<std::unique_ptr<QWidget>> windows_;
};
