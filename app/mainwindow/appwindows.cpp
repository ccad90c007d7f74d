/*
 * Creates the application's windows in a fixed order, publishes each through a global pointer and
 * destroys them in reverse. One table drives it all: the constructor walks its rows to create and
 * store, Order lists its names, and DestroyAll clears the pointers. The position of a window in
 * windows_ equals its row in the table, and the code relies on that when it clears pointers. The
 * main window has to be the first row, because later rows reach into it while they are being made.
 */
#include "appwindows.h"

#include "aboutbox.h"
#include "acquisitiondeviceform.h"
#include "anglesetupfm.h"
#include "bssmoothfm.h"
#include "calibrationforms.h"
#include "checkunitfm.h"
#include "compensationforms.h"
#include "coorsetupfm.h"
#include "distancemethodfm.h"
#include "fundamentalfm.h"
#include "mainform.h"
#include "manualinput.h"
#include "measuresetupform.h"
#include "methodsetupfm.h"
#include "outputformatfm.h"
#include "passwordform.h"
#include "passwordstore.h"
#include "recoorsetupform.h"
#include "shapefm.h"
#include "spcdefineform.h"
#include "spcform.h"
#include "uisetupform.h"
#include "windowplacement.h"

#include <QToolBar>
#include <QToolButton>
#include <functional>

// These pointers own nothing; the windows belong to TApplicationWindows. Each is null until its
// window is made and is set to null again once the window has gone.
TMainForm* MainForm = nullptr;
TSpcDefineForm* SpcDefineForm = nullptr;
TMeasureSetupForm* MeasureSetupForm = nullptr;
TSpcFm* SpcFm = nullptr;
TAcquisitionDeviceForm* AcquisitionDeviceForm = nullptr;
TBSSmoothFm* BSSmoothFm = nullptr;
TManualInput* ManualInput = nullptr;
TPasswordForm* PasswordForm = nullptr;
TFundamentalFm* FundamentalFm = nullptr;
TUISetupForm* UISetupForm = nullptr;
TMethodSetUpFm* MethodSetUpFm = nullptr;
TCoorSetupFm* CoorSetupFm = nullptr;
TReCoorSetupForm* ReCoorSetupForm = nullptr;
TExportDataFormatFm* ExportDataFormatFm = nullptr;
TAngleSetupFm* AngleSetupFm = nullptr;
TDistanceMethodFm* DistanceMethodFm = nullptr;
TShapeFm* ShapeFm = nullptr;
TPlaneCabForm* PlaneCabForm = nullptr;
TCheckUnitFm* CheckUnitFm = nullptr;
TCalibrateCircleForm* CalibrateCircleForm = nullptr;
TRatioForm* RatioForm = nullptr;
TAboutBox* AboutBox = nullptr;
TOpticalSetUpFm* OpticalSetUpFm = nullptr;

namespace {

// One row per window: its class name, how it is made (the main window exists for every row after
// the first) and its global pointer.
struct TWindowRow {
    const char* Name;
    // Hands back a raw pointer that the caller must take over; the constructor puts it into
    // windows_.
    std::function<QWidget*()> Create;
    // Also called with null, to clear the pointer when the window has gone, so it must cope with
    // that.
    std::function<void(QWidget*)> Store;
};

// The function keeps a reference to the global pointer itself, not its value at that time, so it
// can be built before any window exists. The cast is valid because the row's Create makes exactly
// a T, and null stays null.
template <typename T> std::function<void(QWidget*)> StoreIn(T*& global) {
    return [&global](QWidget* window) { global = static_cast<T*>(window); };
}

// Built once, on the first call. The functions look at MainForm only when they run, so asking for
// the names before any window exists is harmless. A new window goes after those its creation uses.
const std::vector<TWindowRow>& Rows() {
    static const std::vector<TWindowRow> rows{
        {"TMainForm",
         [] {
             // If FormCreate throws, the unique_ptr deletes the form, and the catch block of
             // TApplicationWindows clears the global pointer set here.
             auto form = std::make_unique<TMainForm>();
             MainForm = form.get(); // what FormCreate starts reaches it already
             form->FormCreate();
             return form.release();
         },
         StoreIn(MainForm)},
        {"TSpcDefineForm", [] { return new TSpcDefineForm; }, StoreIn(SpcDefineForm)},
        {"TMeasureSetupForm",
         [] {
             TMainForm& m = *MainForm;
             // The form receives references to members of the main window, so it must not outlive
             // it.
             return new TMeasureSetupForm(m.MeasureUI.Measure, m.MeasureUI, m.CrossAxis, m.Calibrate);
         },
         StoreIn(MeasureSetupForm)},
        {"TSpcFm",
         [] {
             auto* spc = new TSpcFm;
             spc->Host = MainForm;
             // The program's SPC steps post to its items and publish what they post.
             MainForm->GeometricSet.SpcItems = spc;
             MainForm->GeometricSet.Publisher = &MainForm->AutoInspection;
             return spc;
         },
         StoreIn(SpcFm)},
        {"TAcquisitionDeviceForm", [] { return new TAcquisitionDeviceForm(MainForm->CameraHost()); },
         StoreIn(AcquisitionDeviceForm)},
        {"TBSSmoothFm", [] { return new TBSSmoothFm; }, StoreIn(BSSmoothFm)},
        {"TManualInput", [] { return new TManualInput; }, StoreIn(ManualInput)},
        {"TPasswordForm", [] { return new TPasswordForm(tavro::TPasswordStore::DefaultPath()); },
         StoreIn(PasswordForm)},
        {"TFundamentalFm",
         [] {
             TMainForm& m = *MainForm;
             // The two callbacks enable controls of the main window. They refer to the window
             // object and not to the global pointer, so they stay valid for as long as that window
             // lives.
             return new TFundamentalFm(
                 &m.AutoInspection, &m.MeasureUI.Measure.PickedPoints, [&m] { m.ToolBar2->setEnabled(true); },
                 [&m] { m.Btn_InputCoordinates->setEnabled(true); });
         },
         StoreIn(FundamentalFm)},
        {"TUISetupForm", [] { return new TUISetupForm(MainForm); }, StoreIn(UISetupForm)},
        {"TMethodSetUpFm", [] { return new TMethodSetUpFm; }, StoreIn(MethodSetUpFm)},
        {"TCoorSetupFm", [] { return new TCoorSetupFm; }, StoreIn(CoorSetupFm)},
        {"TReCoorSetupForm", [] { return new TReCoorSetupForm; }, StoreIn(ReCoorSetupForm)},
        {"TExportDataFormatFm", [] { return new TExportDataFormatFm; }, StoreIn(ExportDataFormatFm)},
        {"TAngleSetupFm", [] { return new TAngleSetupFm; }, StoreIn(AngleSetupFm)},
        {"TDistanceMethodFm", [] { return new TDistanceMethodFm; },
         [](QWidget* window) {
             // Has its own store function because a second pointer must follow the first: called
             // with null, it also detaches the distance tools from the window that has gone.
             DistanceMethodFm = static_cast<TDistanceMethodFm*>(window);
             // The distance tools ask the operator's choice through it while it lives.
             if (MainForm) MainForm->GeometricSet.DistanceDialog = DistanceMethodFm;
         }},
        {"TShapeFm", [] { return new TShapeFm(&MainForm->GeometricSet); }, StoreIn(ShapeFm)},
        {"TPlaneCabForm", [] { return new TPlaneCabForm(MainForm->CalibrationCommands); },
         StoreIn(PlaneCabForm)},
        {"TCheckUnitFm", [] { return new TCheckUnitFm; }, StoreIn(CheckUnitFm)},
        {"TCalibrateCircleForm", [] { return new TCalibrateCircleForm(MainForm->Calibrate); },
         StoreIn(CalibrateCircleForm)},
        {"TRatioForm", [] { return new TRatioForm(MainForm->Calibrate); }, StoreIn(RatioForm)},
        {"TAboutBox",
         [] {
             auto about = std::make_unique<TAboutBox>(*MainForm);
             AboutBox = about.get(); // its creation handler relabels every window, itself excluded
             about->FormCreate();
             return about.release();
         },
         StoreIn(AboutBox)},
        {"TOpticalSetUpFm", [] { return new TOpticalSetUpFm; }, StoreIn(OpticalSetUpFm)},
    };
    return rows;
}

} // namespace

const std::vector<std::string>& TApplicationWindows::Order() {
    // Collected once by a function called on the spot. Only the names are read, so no window is
    // created by asking for the order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TWindowRow& row : Rows())
            list.emplace_back(row.Name);
        return list;
    }();
    return names;
}

TApplicationWindows::TApplicationWindows() {
    try {
        for (const TWindowRow& row : Rows()) {
            // Traced before the creation, so when a window fails, the last name in the trace is
            // the one at fault.
            StartupTrace(std::string("window:") + row.Name);
            QWidget* window = row.Create();
            row.Store(window);
            // Every window but the main one opens centred on the screen.
            if (window != MainForm) tavro::CentreOnScreenWhenShown(*window);
            windows_.emplace_back(window);
        }
    } catch (...) {
        // A window that failed leaves its global pointer set to nothing that lives.
        Rows()[windows_.size()].Store(nullptr);
        // Called by hand, because the destructor does not run for an object whose constructor
        // throws.
        DestroyAll();
        throw;
    }
}

TApplicationWindows::~TApplicationWindows() {
    DestroyAll();
}

void TApplicationWindows::DestroyAll() {
    // The main window goes last: the others hold references into it.
    while (!windows_.empty()) {
        windows_.pop_back();
        // After the removal the size is the index of the window just destroyed: with 23 windows
        // the first pass clears row 22. Clearing comes second, so a window can still find itself
        // through its global pointer while it is being destroyed.
        Rows()[windows_.size()].Store(nullptr);
    }
}
