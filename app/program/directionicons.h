#pragma once
// The replay overlay's icons (the main window's ImageList3): eight direction arrows, 0 up and
// then clockwise in 45-degree steps, and the replay marker as icon 8; 32 x 32, drawn here.

class TImageList;

inline constexpr int ReplayMarkerIcon = 8;

void AddDirectionIcons(TImageList& icons);

// The stage calibration's progress behind them, icons 9 to 21: icon k shows the number of points
// collected, (k - 1) / 2, so that n points show icon 2n + 1 (the first four show the odd arrows,
// the corners to go to).
inline constexpr int LastCalibrationIcon = 21;
void AddCalibrationIcons(TImageList& icons);
