#pragma once
// The viewports' splitter bars are the toolkit's (toolkit/splitter/); what is here places the
// view windows themselves.
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/splitter/splitter_ctrl.h"

// The content rectangle of a window in global coordinates, and placing one there.
Rect GlobalContentRect(WindowPtr w);
void PlaceWindow(WindowPtr w, const Rect& global);
