#pragma once
// What a display back-end shows over every window at once, while a tracking loop holds the
// program and no event-loop pass lets the back-end show the screen: a picture at a place of the
// screen, laid over the windows until it is taken away. Without a back-end (headless) nothing is
// shown and the screen port (LMGetWMgrPort) is the screen.
#include "platform/quickdraw.h"

// (picture, where): the picture (its port rectangle's size) at `where` (global), shown now;
// (null, null) takes the picture away and shows the screen without it. The picture stays the
// caller's until it is taken away.
using ScreenOverlayPresenter = void (*)(CGrafPtr picture, const Rect* where);
void SetScreenOverlayPresenter(ScreenOverlayPresenter presenter);
ScreenOverlayPresenter GetScreenOverlayPresenter();
// Hands the picture to the presenter; false, with nothing shown, when there is none.
bool PresentScreenOverlay(CGrafPtr picture, const Rect* where);
