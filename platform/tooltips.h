#pragma once
// The toolbox's help popups: one tooltip and two balloon slots, kept as records that the screen
// composition draws over every window (ComposeScreen) and that tests read back.
//
// Our look. A tip is a box of pale yellow with a black frame and one line of the system font,
// placed 2 pixels below the rectangle of the item it describes, its left edge on the item's;
// it moves left to stay on the main device, and above the item when there is no room below.
// A balloon is a rounded box of pale cream with a black frame, the text wrapped into lines of
// at most kZMKXBalloonTextWidth pixels, and a tail 14 pixels long whose tip lies on the given
// point. The variant (0 to 7) says on which side of the point the box sits and which way it
// leans: variant / 2 is the side (0 above the point, 1 below, 2 right of it, 3 left of it) and
// variant % 2 the lean (0 the box runs on to the right, or downwards for the side boxes; 1 to
// the left, or upwards). A variant outside 0 to 7 is taken as 0. The box is moved to stay on
// the main device; the tail keeps its tip on the point.
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>
#include <string>

// The tip handed to the toolbox: a counted text (at most 255 characters) and the rectangle of
// the item it describes, global.
struct ZMKXToolTipRec {
  Str255 text;
  Rect rect;
};

// Shows the tip at once (the program waits out the hover delay itself; the delay is kept for
// what the toolbox reports) in place of any earlier one. An empty text, or no tip, shows none.
void ZMKXMapToolTip(WindowPtr window, const ZMKXToolTipRec* tip, int32_t delay);
void ZMKXUnmapToolTip();

struct ZMKXToolTipShown {
  WindowPtr window = nullptr;
  std::string text;
  Rect itemRect{};  // global
  Rect box{};       // global: where the tip is drawn
  int32_t delay = 0;
};
// False when no tip shows.
bool ZMKXGetShownToolTip(ZMKXToolTipShown* out);

// Balloon slots: 0 the help balloon that follows the mouse, 1 the alert balloon of a refused
// entry, which goes when the next mouse-down or key-down is taken from the event queue
// (GetNextEvent, WaitNextEvent).
constexpr int32_t kZMKXBalloonSlots = 2;
constexpr int16_t kZMKXBalloonTextWidth = 220;
constexpr int16_t kZMKXBalloonTailLength = 14;
// show true: the slot's balloon with its tail tip at (x, y) (global), the tail variant and the
// zero-terminated text (at most 255 bytes are used); an empty or missing text shows nothing.
// show false hides the slot (the other arguments are not used). A slot outside 0 and 1 is
// ignored.
void ZMKXShowBalloon(int32_t slot, int32_t x, int32_t y, bool show, int32_t variant, const char* text);
// True when the global point lies in the box or the tail of a shown balloon.
bool ZMKXIsInBalloon(Point where);

struct ZMKXBalloonShown {
  Point tail{};    // global
  int32_t variant = 0;
  std::string text;
  Rect box{};      // global
};
bool ZMKXGetShownBalloon(int32_t slot, ZMKXBalloonShown* out);  // false when the slot is empty
// How many times a slot was shown since the last reset (tests see whether a balloon was shown
// again or only kept).
int32_t ZMKXGetBalloonShowCount(int32_t slot);

// Draws the tip and the balloons into the port being composed (local coordinates equal to
// global ones less the port's origin). Called by ComposeScreen after the windows.
void ZMKXDrawHelpPopups(GrafPtr port);
// No tip, no balloons, counts back to 0 (InitWindows and the end of the window layer).
void ZMKXResetHelpPopups();
