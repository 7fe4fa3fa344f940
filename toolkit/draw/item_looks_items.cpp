// PLACEHOLDER bodies until the item looks land: each draws nothing.
#include "toolkit/draw/item_looks.h"

void TKDrawPopUp(WindowPtr, int16_t) {}
void TKDrawTabs(WindowPtr, int16_t, bool) {}
void TKRedrawTabs(WindowPtr window, int16_t item) { TKDrawTabs(window, item, true); }
void TKDrawRaisedFrame(const Rect*) {}
void TKDrawSunkenFrame(const Rect*) {}
void TKDrawRaisedFrameItem(WindowPtr, int16_t) {}
void TKDrawSunkenFrameItem(WindowPtr, int16_t) {}
void TKDrawEtchedLine(const Rect*) {}
void TKDrawStaticFrameProc(DialogPtr, int16_t) {}
void TKDrawUserTextProc(DialogPtr, int16_t) {}
void TKDrawClippedPicture(WindowPtr, int16_t) {}
