#pragma once
// The native window frame's calls, for the callers' native-mode branches. On this platform
// windows are drawn by us (ZMKXGetNativeMode is false); a test switches native mode on to run
// those branches, and the calls then act on our window records.
#include "platform/windows.h"

#include <cstdint>

// Tests only.
void ZMKXSetNativeModeForTests(bool on);
// Collapse keeps the content rectangle and sizes the content to the given width (the current
// one for 0) and no height; uncollapse sizes it back. Nothing when already in that state.
void ZMKXCollapseWindow(WindowPtr window, int16_t width, bool collapse);
bool ZMKXIsWindowCollapsed(WindowPtr window);
// Moves window to the anchor's content top-left.
void ZMKXAlignWindow(WindowPtr anchor, WindowPtr window);
