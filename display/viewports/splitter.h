#pragma once
// The viewports' splitter bars are the toolkit's (toolkit/splitter/); what is here places the
// view windows themselves.
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/splitter/splitter_ctrl.h"

// Placing a window's content rectangle at a global rectangle (GlobalContentRect, the toolkit's,
// reads it back).
void PlaceWindow(WindowPtr w, const Rect& global);
