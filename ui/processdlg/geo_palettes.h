#pragma once
// The set-ups of two palettes of the geometry side that open beside the process palettes: the
// workgroup palette (window 58, dialog 72) over the current workgroup and the coordinate-system
// palette (window 59, dialog 35) titled with the current CS. Their items are handled by the
// workgroup settings' handlers (app/context/wg_settings_window.h).
#include <cstdint>

inline constexpr int16_t kWGPaletteWindow = 58;
inline constexpr int16_t kCSPaletteWindow = 59;
inline constexpr int16_t kWGPaletteFontRecord = 17;
inline constexpr int16_t kWGWorkPieceMenu = 113;

// Window 58: items 1 to 3 and check 12 hidden; the stock choice (4 for the workgroup's option
// word 1, 5 for 0), how a stock profile makes its solid (6, 7) and the stock axis (8 to 10) from
// the workgroup; check 11 (the axis flag) shown only while the machine-axis option is on, the
// flag cleared while it is off; the work-piece pop-up 13 shown only with at least 2 work pieces,
// on the workgroup's work piece. Then the dependent items and the window shown. Nothing when the
// window is closed or there is no current workgroup.
void BuildWGPalette();
// Window 59: items 1 to 3 hidden, titled entry 32 of 'STR#' 14 followed by the current CS
// number, shown.
void BuildCSPalette();
