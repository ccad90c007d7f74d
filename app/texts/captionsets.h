#pragma once
// The caption rows of each window, one file per window (captions_<window>.cpp).

#include "captions.h"

std::span<const TCaptionRow> OutputFormatCaptionRows();
std::span<const TCaptionRow> DigitsCaptionRows();
std::span<const TCaptionRow> UISetupCaptionRows();
