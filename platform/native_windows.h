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

// The toolbox's own prompt of a palette window in native mode: a state (0 none, 1 a text shown)
// and the text, kept with the window until it is disposed or cleared. Off native mode nothing
// reads it; the prompt palettes show their own windows then.
void ZMKXSetPromptState(WindowPtr window, int32_t state, const char* text);
int32_t ZMKXGetPromptState(WindowPtr window);       // 0 for no window or none set
const char* ZMKXGetPromptStateText(WindowPtr window);  // "" for none
