#pragma once
// The replay overlay's icons (the main window's ImageList3): eight direction arrows, 0 up and
// then clockwise in 45-degree steps, and the replay marker as icon 8; 32 x 32, drawn here.

class TImageList;

inline constexpr int ReplayMarkerIcon = 8;

void AddDirectionIcons(TImageList& icons);
