#pragma once
// Where the program's geometry window starts on its screen: under the menu bar and the
// display-options toolbar docked below it ('DLOG' 13098 is 26 pixels tall).
#include "platform/menus.h"

inline constexpr int kToolbarStripHeight = 26;
inline constexpr int kGeoWindowTop = kMenuBarHeight + kToolbarStripHeight;
