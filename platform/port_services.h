#pragma once
// Small services of the port layer that the display code relies on beside drawing: the
// offscreen image's dirty flag, numbered user metrics, the drag-drawing state, font numbers by
// name and the composition question of the window system.
#include <cstdint>

// The offscreen image changed outside a drawing pass (the idle repaint then redraws). The
// update flag brackets a full repaint: while it is set, SetDirtyBuffer (true) is ignored, since
// the repaint itself makes the image right.
void ZMKXSetDirtyBuffer(bool dirty);
bool ZMKXGetDirtyBuffer();
void ZMKXSetDirtyBufferUpdateFlag(int32_t on);
int32_t ZMKXGetDirtyBufferUpdateFlag();

// User metrics by number (0 to 15). Metric 0 is the window system's drag feedback switch, 1 by
// default; the others start at 0. Get with a number outside the range gives `fallback`; Set
// outside it does nothing.
int32_t ZMKXGetUserMetric(int32_t number, int32_t fallback);
void ZMKXSetUserMetric(int32_t number, int32_t value);

// On while code draws during a drag (so the window system does not redraw under it); nested
// calls count, off below 0 is ignored. Returns the depth after the call.
int32_t ZMKXManageDragDrawState(bool on);
int32_t ZMKXGetDragDrawDepth();

// A number for a font by name and style: the same name and style always give the same number,
// from 1024 up (below are the fixed fonts of the toolbox). An empty name gives 0 (the system
// font). Text in a registered number is drawn in the family of that name (quickdraw.h); the
// style only tells numbers apart.
int16_t OSKRegisterFont(const char* name, int32_t style);
// The registered name of a number, or null.
const char* OSKRegisteredFontName(int16_t number);

// Whether the window system composes windows itself: never here (we compose the screen).
bool OSKOSWinIsOSWMComposited();

// Everything back to the start values (tests, end of run).
void ResetPortServices();
