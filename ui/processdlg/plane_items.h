#pragma once
// The dialog items that name the machining plane of a coordinate system, the items a lathe
// part's work-piece axis shows or hides on a thread-milling page, and the radius or diameter
// look of the numeric items of the construction and transform windows.
#include <cstdint>

// Item `item` of an open window: 'STR#' 0 item 24, the plane name of cs and item 25, joined by
// blanks. Nothing for an item number of 0 or less.
void SetPlaneLabel(int16_t cs, int16_t window, int16_t item);
// Items a and b (each when above 0) of an open window: 'STR#' 5 item 43 (a) or 44 (b), the plane
// name of cs and item 45, joined by blanks.
void SetPlaneValueLabels(int16_t cs, int16_t window, int16_t itemA, int16_t itemB);
// With live tooling only: items 45 and 46 of window 132 get 'STR#' 0 item 21 / 22, a blank and
// the plane name of the current operation CS.
void SetLiveToolingPlaneTexts();
// The thread-milling page's plane items: in a lathe part whose work-piece axis lies in the
// current operation CS's plane, 55 shows with radio 1 and 56 with radio 2 and 13, 14 hide;
// otherwise 13 and 14 show by the radios and 55, 56 hide. Then the live-tooling texts.
void UpdateRotaryPlaneItems(int16_t window);
// In a lathe part: the numeric items of the construction and transform windows take the
// diameter kind (17) while the current CS is a diameter CS without active wrapping, else the
// plain kind (11). window 375 means every listed window; a closed window is left alone. The
// construction window's items follow the mode it shows (0, 3 and 15, 14; other modes keep their
// kinds) and, in mode 14, byte 56 of its stored settings.
void UpdateDiameterItems(int16_t window);
