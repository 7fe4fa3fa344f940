#pragma once
// The trash palette (window 8, dialog 3): one picture button, item 1, that is the lists' delete
// button and the place where a dragged dimension, text or tool is dropped to delete it. While a
// drag hovers outside the geometry window the button shows its lit picture.
//
// A drag in the geometry window asks TrackPtInGeoWindow at every handled mouse position with the
// answer it got the time before. The answer is whether the point lies inside the geometry
// window's content; outside it the trash is lit. A drag that is released with the last answer
// false (the point outside the content, the trash lit) ends on the trash: the dragged object is
// deleted. A drag that never left the window drops where it was released.
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

constexpr int16_t kTrashWindow = 8;
constexpr int16_t kTrashDialog = 3;
constexpr int16_t kTrashItem = 1;
// The button's picture; the lit form is this id + 100.
constexpr int16_t kTrashPicture = 28050;

// What the palette's button does: the one delete command of the front list (the shell's). Empty:
// a hit deletes nothing.
struct TrashPalHooks {
  void (*deleteSelected)() = nullptr;
};
void SetTrashPalHooks(const TrashPalHooks& hooks);
const TrashPalHooks& GetTrashPalHooks();

class CTrashPal : public CDlog {
 public:
  CTrashPal();
  ~CTrashPal() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
};

// Opens dialog 3 into window 8 (nothing when open): item 1 a picture button, disabled until the
// shell's delete button refresh enables it, the window in the bottom right corner of the main
// screen and shown. False when the dialog could not be made.
bool OpenTrashPalette();
// Window 8 moved into the main screen's bottom right corner (as it opens, and after the screen
// changed). Nothing when it is not open.
void PlaceTrashPalette();

// Draws item 1 of window 8 in its normal or lit picture, straight into the window (whatever the
// item's on state); with validate the item's rectangle is taken out of the window's update
// region, so that a pending update does not paint the other form over it. Nothing when window 8
// is not open or the picture is missing. The current port is kept.
void DrawTrashPicture(bool highlighted, bool validate);
// Item 1 of window 8 in its normal or lit picture, for a drag that hovers over it.
void DrawTrashButton(bool highlighted);
// Whether the last DrawTrashPicture showed the lit form (false once window 8 is gone).
bool IsTrashLit();
// Item 1's rectangle in global coordinates; false when window 8 is not open.
bool GetTrashItemRect(Rect* global);

// pt is in the current port's coordinates. True when it lies inside the geometry window's
// content rectangle; when that differs from wasInside the trash is drawn again, lit when the
// point is outside. The current port and its pen state are kept. False without a geometry
// window.
bool TrackPtInGeoWindow(Point pt, bool wasInside);
