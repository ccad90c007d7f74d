#pragma once
// One step of the measurement program and its parts. A plain value type: steps are copied into
// the document's list and kept in the program file; the elements a step produced are shared by
// all copies of the step. The measuring set fills one while the document learns and hands it to
// the document through TStepRecorder, which the document implements.

#include "calibrate.h"
#include "geometry.h"
#include "imagerecords.h"
#include "spcstatistic.h"

#include <cstdint>
#include <memory>
#include <vector>

class TElement;

// One pick of a step: the element and which of its points was hit.
struct TObjectPointTable {
    std::int32_t ElementIndex = 0;
    std::int32_t PointIndex = 0;
};

// The element selected on the image for a composition step.
struct TSelectObjectID {
    std::int32_t Index = 0;
    TImgPoint PickPoint;
    std::uint8_t Flag = 0;
};

struct TIntRect {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// One mouse event of the live image that a measurement took, as a run plays it again: where it
// was (the pixel and the machine position that pixel saw) and where the stage stood.
struct TStepEvent {
    enum : std::uint8_t { Press = 0, Move = 1, Release = 2 };
    std::uint8_t Kind = Press;
    std::uint8_t Button = 0; // 0 left, 1 right, 2 middle
    std::uint8_t Shift = 0;  // the shift state's bits (TShiftState)
    std::int32_t PixelX = 0, PixelY = 0;
    double RealX = 0.0, RealY = 0.0;
    double StageX = 0.0, StageY = 0.0, StageZ = 0.0;
};

// The measuring window carried with a step: its corners and parameters.
struct TStepWindow {
    TIntRect Corners{290, 210, 350, 270};
    double Value1 = 12.0;
    double Value2 = 0.1;
    std::int32_t Count = 60;
    std::uint8_t Flag = 1;
    std::int32_t Option = 0;
};

struct TAutoMethodInspection {
    std::int16_t Kind = 0;
    std::uint8_t SubMode = 0; // composition steps: variant 0, 1 or 2
    TIntRect ToolRect;
    double StageX = 0.0, StageY = 0.0, StageZ = 0.0;
    double Scale = 1.0;
    TImgPoint ImagePoint1, ImagePoint2;
    TIntRect EdgeSearchRect;
    TIntRect EdgeLine;
    double FrameAngle = 0.0; // axis direction, written into step 1 by ComputeLineStepAngle
    std::vector<TObjectPointTable> PointTable;
    double RefX = 0.0, RefY = 0.0;
    TImgLine ImageLine;
    std::int32_t PickX = 0, PickY = 0;
    std::int32_t DetectPixel = 5;
    TSpcStatistic Spc;
    std::int32_t SpcIndex = -1;
    std::uint8_t SpcDefined = 0;
    std::uint8_t PanTranslated = 0, PanRotated = 0, PanRotatedTranslated = 0;
    double AxisAngle = 0.0;
    std::int32_t FrameNumber = -1;
    std::int32_t LampLevels[5] = {};
    std::uint8_t LampSegments = 0;
    std::uint8_t FromPointSets = 0;
    TCoordinateSetup CoordinateSetup;
    TStepWindow Window;
    TZoomSection ZoomSection; // the calibration's zoom section when an image or stage step was taken
    std::uint8_t PartFrame = 0;
    TImgPoint ImagePoints1[5];
    std::int32_t ToolValues[3] = {}; // written with ImagePoints1; nothing reads them
    std::uint8_t ToolFlag = 0;
    std::int32_t ElementCounter = 0;
    std::int32_t ElementIndex = -1;
    std::int32_t AngleMode = 1;
    std::uint8_t FirstProductSet = 0;
    std::shared_ptr<TElement> FirstProduct;
    std::uint8_t SecondProductSet = 0;
    std::shared_ptr<TElement> SecondProduct;
    TSelectObjectID Selection;
    std::uint8_t SelectionTaken = 0; // a later composition took up this step's selection
    TImgPoint MatchPoint1, MatchPoint2;
    std::int32_t MatchValues[2] = {};
    TImgPoint MatchCorners[4];
    TImgPoint MatchPoint3, MatchPoint4;

    // What a run needs to measure the step again (image and stage steps): the engine's tool code
    // (0 for stage steps), the stage-point mode, the threshold in force and the events of the
    // measurement in order. A gesture that gave several elements is recorded once, with the
    // first; the later ones carry its ordinal and no events.
    std::int32_t ToolCode = 0;
    std::int32_t StageMode = 1000;
    std::int32_t Threshold = -1;
    std::uint8_t InvertBinary = 0;
    std::vector<TStepEvent> Gesture;
    std::int32_t GestureOrdinal = 0;
    std::uint8_t Locked = 0; // the lock mode of the image tools was on
    // The points a counted construction input took (the point count N in force).
    std::int32_t PointsNeeded = 0;

    // A fresh input record again after a commit; the definition fields (element index, frame
    // number, SPC record, window and the rest) stay.
    void Reset() {
        Kind = 0;
        StageX = StageY = StageZ = 0.0;
        Scale = 1.0;
        EdgeSearchRect = {};
        EdgeLine = {};
        PointTable.clear();
        Gesture.clear();
        GestureOrdinal = 0;
        FirstProductSet = 0;
        FirstProduct.reset();
        SecondProductSet = 0;
        SecondProduct.reset();
    }
};

// What the measuring set asks of the measuring interaction when it takes an image element while
// the document records: the step that measures it again. False when no measurement of its own
// gave the element (the caller then records a step of its own).
class TImageStepSource {
public:
    virtual bool FillImageStep(TAutoMethodInspection& step) = 0;

protected:
    ~TImageStepSource() = default;
};

// What the measuring set asks of the measurement document that records its steps.
class TStepRecorder {
public:
    // The document learns in recording mode: the tools record their steps.
    virtual bool RecordsSteps() const = 0;
    // New elements go in after the current step's, not at the end of the list.
    virtual bool InsertsSteps() const = 0;
    // Elements the steps up to the current one produced.
    virtual int ElementsUpToCurrentStep() const = 0;
    // Every step's reference to element position k or later moves up by one.
    virtual void ShiftStepElementIndices(int k) = 0;
    // Stores a copy of the record and resets the record for the next step.
    virtual void CommitStep(TAutoMethodInspection& step) = 0;

protected:
    ~TStepRecorder() = default;
};
