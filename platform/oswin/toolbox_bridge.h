#pragma once
// Between the toolbox's window manager (platform/windows.cpp) and the native-window layer: the
// calls the window manager makes when windows come and go and when it looks for a window under
// a point. Not for callers outside platform/.
#include "platform/quickdraw.h"

#include <cstdint>

struct WindowRecord;

// The native handle of a toolbox window (made on first use; the hosted native window for a
// hosting window); 0 for no window.
intptr_t OSWinNativeHandleOfToolboxWindow(WindowRecord* w);
bool OSWinIsHostWindow(WindowRecord* w);
// FindWindow's question to a toolbox window's native handle whose procedure was replaced:
// true with the window definition's hit code (wNoHit, wInContent, ...) it answered.
bool OSWinAskHitTest(WindowRecord* w, Point global, int32_t* hit);
// A toolbox window was made (it hosts the window of ZMKXSetCreationSubclassWin, when one waits)
// or is going (its native handle and hosted window go with it).
void OSWinToolboxWindowMade(WindowRecord* w);
void OSWinToolboxWindowGoing(WindowRecord* w);
// GrowWindow's question to a toolbox window hosting a native window: the size limits (minimum
// width and height in left and top, maximum in right and bottom) as the hosted window answers
// WM_GETMINMAXINFO with them offered as its tracking sizes; unchanged for other windows.
void OSWinGrowLimits(WindowRecord* w, Rect* limits);
// The window manager's own hit code of a toolbox window at a global point (windows.cpp).
int32_t ZMKXToolboxHitOf(WindowRecord* w, Point global);
