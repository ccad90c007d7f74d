#pragma once
// The calibration menu of the main window: stage calibrations, the calibration file and its quick
// slots, the lens-centre and zoom-ratio calibrations, the zoom choice and the plane calibration.
// The main window's handlers call these; the states of the menu items and controls they change
// live here for the window to show.

#include "imagerecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCalibrate;
class TCNC;
class TCounterCard;
class TMeasureUI;

class TCalibrationCommands {
public:
    static constexpr const char* CalibrationFileFilter = "校正檔(*.clf)|*.clf";
    static constexpr int ZoomPositionStep = 200;
    static constexpr int ZoomPositionMax = 2000;

    // Not owned; the main window wires them once.
    TCalibrate* Calibrate = nullptr;
    TMeasureUI* MeasureUI = nullptr;
    TCNC* Cnc = nullptr;
    TCounterCard* CounterCard = nullptr;
    // The main window's stage position of the lens-centre mark (real X/Y, Z reading in RealZ).
    std::function<TImgPoint()> MakeStagePoint;
    // The current X, Y and Z readings, for the quick slots.
    std::function<TImgPoint()> StagePosition;
    // Shows the ruler on the live image when it is not shown.
    std::function<void()> ShowRuler;
    // Shows (true) or closes (false) the plane calibration window.
    std::function<void(bool)> ShowPlaneWindow;

    // ---- Control states ----
    bool PlaneCalibrationChecked = false;  // C_PlaneCalibration, also the plane calibration mode
    bool PlaneTransformChecked = false;    // C_PlaneCalTranform
    int PickedPoints = 0;                  // the plane window's count
    int ZoomIndex = 0;                     // cbZoom's item, -1 none
    int FocusPosition = 0;                 // sbFocusSection
    std::string FocusCaption = "1X";       // SpeedButton5
    int LastZoomPosition = 0;

    // ---- Stage calibration and the calibration file ----
    void LinearCalibration();
    void MatrixCalibration();
    void NonlinearCalibration();
    void LoadCalibratedFile();
    void SaveCalibratedFile();
    // Slots 1 to 4. A slot that holds no calibration is told and changes nothing; true when the
    // slot's calibration is the one in use.
    bool LoadCalibratedSlot(int slot);
    void SaveCalibratedSlot(int slot);
    // cbCalibrateFile's item: 0 to 3 the slots, from 4 on the zoom calibrations (a calibration
    // file for each zoom position of the lens, in the order of this list), -1 none.
    void CalibrateFileChange(int item);
    std::vector<std::string> ZoomCalibrationFiles;
    // Told the calibration box's item (0 to 3 a slot, from 4 on a zoom calibration) whose
    // calibration was just taken, however it was chosen (the box, the menu, the zoom's own choice).
    std::function<void(int item)> CalibrationTaken;

    // ---- Lens centre and zoom ----
    void RCalibration();
    void OpticalCenterCalibration();
    // The main window calls this after every release on the live image: when a zoom-ratio
    // calibration has just switched the zoom correction on, the section of the zoom in use is
    // selected, or the correction would wait for the next zoom move.
    void AfterImageRelease();
    static int SnapZoomPosition(int position);
    static std::string ZoomCaption(int position);
    // sbFocusSectionChange.
    void FocusSectionChange(int position);
    // cbZoom's change: moves the zoom to the chosen magnification and selects its section.
    void ZoomChange(int index);

    // ---- Plane calibration ----
    void PlaneCalibration();
    void PlaneTransform();
    // The plane window's "Input" and "Ok".
    void PlaneInput();
    void PlaneOk();

private:
    void StartStageCalibration(std::uint8_t method);
    void SelectZoomInUse();
    bool ratioCalibrating_ = false;
};
