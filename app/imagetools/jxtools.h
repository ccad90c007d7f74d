#pragma once
// The seven interactive image tools. Each is a class of its own without a common base: the
// engine holds one of each by value and the measuring interaction drives the selected one. Here
// they hold the members every tool starts with, their result record and anchor list; outlines,
// edge searches and drawing come with the tools themselves.

#include "calibrate.h"
#include "imagerecords.h"
#include "kzimage.h"
#include "measure.h"

#include <cstdint>
#include <vector>

class TImage;

// The members every tool begins with, in this order. The tools share no behaviour through it:
// each is driven as a class of its own.
struct JxToolCommon {
    TImage* view = nullptr;            // the live image view; not owned
    TCalibrate* calibration = nullptr; // not owned
    KzImageBW8 greyImage;              // refilled from colourFrame for every edge search
    KzImageC24* colourFrame = nullptr; // the current camera frame; not owned
    std::int16_t* cursor = nullptr;    // the application's screen cursor setting; not owned
    KzMeasure edgeMeasure;
    // Where the last mouse move over the live image was (pixel X and Y).
    TImgPoint cursorPoint;
};

class JxPointMeasure : public JxToolCommon {
public:
    TImgPoint resultPoint;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};

class JxLineMeasure : public JxToolCommon {
public:
    TImgLine resultLine;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};

class JxCircleMeasure : public JxToolCommon {
public:
    TImgCircle resultCircle;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};

class JxArcMeasure : public JxToolCommon {
public:
    TImgArc resultArc;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};

class JxEllipseMeasure : public JxToolCommon {
public:
    TImgEllipse resultEllipse;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};

class JxPointGroupMeasure : public JxToolCommon {
public:
    TImgPointGroup resultGroup;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};

class JxEdgePointMeasure : public JxToolCommon {
public:
    TImgPoint resultPoint;
    std::vector<TImgPoint> anchors;

    void MouseMove(int x, int y);
};
