/*
 * Gives one accessor for each window's caption rows, all of the same shape: a read-only span, so
 * that the rows can be walked without knowing how many there are or where they are defined. A new
 * window needs its declaration here beside its rows.
 */
#pragma once
// The caption rows of each window, one file per window (captions_<window>.cpp).

#include "captions.h"

std::span<const TCaptionRow> OutputFormatCaptionRows();
std::span<const TCaptionRow> DigitsCaptionRows();
std::span<const TCaptionRow> UISetupCaptionRows();
std::span<const TCaptionRow> ManualInputCaptionRows();
std::span<const TCaptionRow> CoorSetupCaptionRows();
std::span<const TCaptionRow> ReCoorSetupCaptionRows();
std::span<const TCaptionRow> SmoothCaptionRows();
std::span<const TCaptionRow> AngleSetupCaptionRows();
std::span<const TCaptionRow> DistanceMethodCaptionRows();
std::span<const TCaptionRow> PasswordCaptionRows();
std::span<const TCaptionRow> MainWindowCaptionRows();
std::span<const TCaptionRow> AcquisitionDeviceCaptionRows();
std::span<const TCaptionRow> PlaneCabCaptionRows();
std::span<const TCaptionRow> MeasureSetupCaptionRows();
std::span<const TCaptionRow> ShapeCaptionRows();
