#pragma once
#include <cstdint>

#include "platform/quickdraw.h"

// The contour process dialog in the shell: its builder for mill process kind 1, the tab group's
// dispatch, the option palettes' hooks into its tabs, the windows its tabs open, and the entry
// and exit tab as tab 6 of the pocket dialog. Run once before start-up.
void WireContourDialog();

// The rectangles the dialog zooms between as it opens: the CAM palette's item (window 13) and
// window 131, both global. False, and nothing set, while either window is not open or the item
// has no rectangle.
bool ContourDialogZoomRects(int16_t paletteItem, Rect* from, Rect* to);
