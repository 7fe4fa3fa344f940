#pragma once
// The view palette (window 12): a ring of eight view-command buttons around a trackball ball,
// four drag handles beside the ball that spin or tilt the view, and the orientation indicator
// drawn as an outlined box. Coordinates are palette-local pixels of its 100 x 100 picture, whose
// centre is (50, 50).
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

constexpr int16_t kViewPaletteWindowNumber = 12;

// Hit cells: 1 to 4 the drag handles (above, left of, right of, below the ball), 5 the centre,
// 6 to 13 the 25-pixel cells of the rim; any other part gives the rectangle of -32767s.
Rect GetViewPaletteRect(int32_t part);
// The first hit cell that holds the mouse (palette-local), 0 when none or without a palette.
int32_t HitTestViewPalette();
bool IsMouseInViewPaletteRect(int32_t part);

// The button a point of the button ring stands for, by its octant about the centre: 0 top view,
// 1 front, 2 side, 3 isometric, 4 re-render, 5 previous view, 6 fit, 7 the current CS.
int32_t ViewButtonAtPoint(Point local);
// Where button 0 to 7 sits (8: the ball); the empty rectangle for any other number.
Rect ViewButtonRect(int32_t button);

// The orientation as a box of 32 x 20 x 12 pixels with a mark on its top face, seen through
// the orientation (work piece 1's base, or its lathe plane on a lathe work piece): the faces
// toward the viewer are outlined with a 2-pixel pen in the current port.
void DrawViewIndicator(const trMatrix* orientation);

// A drag from a drag handle (1 to 4) starting at the palette-local point: the first move decides
// a tilt (a vertical first move on handles 1 and 4, a horizontal one on 2 and 3) or a spin, which
// holds for the whole drag. While the right button is held each step shows in the geometry
// window at once; the final view goes into the history once. True when the mouse moved.
bool ViewPaletteHandleDrag(int32_t handle, Point start);
// A click in the palette at a global point: a handle drag on the handles, the trackball on the
// ball (live while the right button is held), and on a button the button is pressed while the
// mouse stays in it; released inside, its view command runs (flip turns a standard view around).
void ViewPaletteClick(Point where, bool flip);

// The hit regions of the buttons and the ball, made from their mask pictures (the mask's ink);
// a picture that is missing or damaged leaves its button without a region. Made again on each
// call; the dispose forgets them.
void MakeViewPaletteRegions();
void DisposeViewPaletteRegions();
// Whether the palette-local point lies in button 0 to 7's region (8: the ball's).
bool IsInViewButtonRegion(int32_t button, Point local);
// Shows the button pressed while the mouse stays in its region (normal when it leaves); true
// when the button comes up inside.
bool TrackViewButton(int32_t button, RgnHandle region);

// The palette's picture: the background (the variant for an open part when one is open), the
// buttons in their normal pictures (the side and isometric buttons in the machine's own), the
// ball, the indicator and the drag handles, kept in a 99 x 99 image shown through the palette's
// mask. Made again on each call (the pictures come from the open resource files); a missing
// picture leaves its part of the image blank.
void InitViewPaletteImages(bool partOpen);
// The background for the part state now (open or not) into the image and the palette's mask
// into its mask; with withButtons the buttons and the ball again on top. Nothing before the
// images are made.
void DrawViewPaletteBack(bool withButtons);
// Whether the image holds the background of an open part.
bool ViewPaletteBackShowsOpenPart();
void DisposeViewPaletteImages();
// Draws the drag handles' pictures into the current port.
void DrawViewDragStrips();
// Copies the image through the mask into port, then the drag handles.
void RedrawViewPalette(GrafPtr port);
// The indicator of the orientation given, else of the current one (the default view's without a
// geometry window), into the image, and the image into the palette window when there is one.
// A background drawn for another part state (a part opened or closed since) is drawn again.
void DrawViewIndicatorIn(int16_t windowNumber, const trMatrix* orientation = nullptr);

// The window table's say over the palette window: whether its slot flag marks it hidden (and
// it should show again when its indicator is drawn), and the showing of the slot. Unset: the
// palette is never shown from here.
struct ViewPaletteSlotHooks {
  bool (*slotHidden)(int16_t windowNumber) = nullptr;
  void (*showSlot)(int16_t windowNumber) = nullptr;
};
void SetViewPaletteSlotHooks(const ViewPaletteSlotHooks& hooks);

// The cursor over the palette at a global point: 1000 over its frame (the system's arrow when
// windows are native), 1001 over the buttons, 1002 over the ball, the arrow elsewhere (the drag
// handles included). A cursor resource that is missing gives the arrow.
void SetViewPaletteCursor(Point where);
// Sets cursor resource id, or the arrow when it is missing.
void SetViewCursor(int16_t id);

