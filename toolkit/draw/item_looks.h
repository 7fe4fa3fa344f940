#pragma once
// The toolkit's own looks of dialog items: the small drawing pieces every self-drawn item shares
// (dimming, highlight-colour inversion, push-button faces, rectangle edges) and the drawing of the
// PopUp, TABS, frame, etched-line, user-text and background-picture items.
//
// Every routine has two looks: in the toolbox's native mode (ZMKXGetNativeMode) the part goes to
// the themed drawing of platform/themed_controls.h; otherwise it is drawn with lines, frames and
// pictures in fixed greys (the classic look).
//
// Items are addressed by window pointer (or window number) and 1-based item number; records come
// from the window table of the window's number.
#include "platform/quickdraw.h"
#include "platform/dialogs.h"
#include "platform/windows.h"

#include <cstdint>

// ---- shared pieces -------------------------------------------------------------------------

// The dialog item's rectangle; empty when the window is missing, is not a dialog window
// (window kind 2) or the item number is below 1.
Rect TKGetItemRect(WindowPtr window, int16_t item);
// TKGetItemRect for the window of a window-table record.
Rect TKGetItemRectInSlot(int16_t windowNumber, int16_t item);

// The rectangle with each amount added to its edge.
Rect OffsetRectEdges(Rect r, int16_t left, int16_t top, int16_t right, int16_t bottom);

// Highlight-mode inversion in the current port: within r, pixels of the background colour take
// the highlight colour and the other way round; the system highlight colour and the port's
// background are put back afterwards.
void HiliteRectColors(const Rect* r, const RGBColor* background, const RGBColor* highlight);
// The disabled look over a drawn rectangle: HiliteRectColors with background
// (0x7373, 0x7373, 0x7370) and highlight (0x0505 each).
void TKDimRect(const Rect* r);

// A push-button face in the current port, raised or pressed, in the face colour; native mode:
// themed part 2 for a default button, else part 1, with state 0 raised, 4 pressed, +8 hot.
void TKDrawButtonFace(const Rect* r, bool raised, const RGBColor* face, bool isDefault, bool hot);

// ---- item looks ----------------------------------------------------------------------------

// A PopUp item: its frame, the selected entry's text and (more than one entry) the arrow,
// picture 1001 in the classic look. A stored selection below 1 becomes 1.
void TKDrawPopUp(WindowPtr window, int16_t item);
// A TABS item; TKRedrawTabs calls it with the redraw flag set.
void TKDrawTabs(WindowPtr window, int16_t item, bool redraw);
void TKRedrawTabs(WindowPtr window, int16_t item);

// Raised and sunken frames around a rectangle and around an item's rectangle.
void TKDrawRaisedFrame(const Rect* r);
void TKDrawSunkenFrame(const Rect* r);
void TKDrawRaisedFrameItem(WindowPtr window, int16_t item);
void TKDrawSunkenFrameItem(WindowPtr window, int16_t item);
// The etched line of a StaticFrame item (its user-draw procedure) and the line itself.
void TKDrawEtchedLine(const Rect* r);
void TKDrawStaticFrameProc(DialogPtr dialog, int16_t item);
// The user-draw procedure of UserText items.
void TKDrawUserTextProc(DialogPtr dialog, int16_t item);
// A BGPict item: its picture, clipped around the other visible items when its flag says so.
void TKDrawClippedPicture(WindowPtr window, int16_t item);
