#pragma once
// The main window's ImageList3, 32 x 32, drawn here: for the replay overlay eight direction
// arrows, 0 up and then clockwise in 45-degree steps, and the replay marker as icon 8; behind
// them the stage calibration's progress, icons 9 to 21: icon k shows the number of points
// collected, (k - 1) / 2, so that n points show icon 2n + 1 (the first four the odd arrows, the
// corners to go to).

class TImageList;

inline constexpr int ReplayMarkerIcon = 8;

void AddDirectionIcons(TImageList& icons);
inline constexpr int LastCalibrationIcon = 21;
