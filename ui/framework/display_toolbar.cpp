/*
 * Runs the display toolbar docked under the menu bar: its switches, the keeping of selections
 * while their objects are hidden, and the progress strip with status text and STOP. A click goes
 * from Click through ItemHit to HandleDisplayBarItem, which changes the item, publishes its value
 * to the display options that the drawing code reads, calls the subsystem's hook, redraws and
 * stores the defaults. Selections, progress and remembered settings live in one static State, and
 * other subsystems are reached through gHooks. OpenToolbar must dock the window before the items
 * are laid out, since they are placed from its right edge. InstallToolbarServices connects the
 * progress, status and stop polling services to the functions here.
 */
#include "ui/framework/display_toolbar.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "display/geowindow/display_options.h"
#include "geometry/select_list.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/port_utils.h"
#include "services/progress.h"
#include "services/run_mode.h"
#include "services/scoped_timing.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "solids/selection/solid_list.h"
#include "services/usage_stats.h"
#include "document/op_services.h"
#include "document/defaults/dlog_records.h"
#include "document/partio/defaults_store.h"
#include "platform/memory.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/draw/item_drawing.h"
#include <cmath>
#include <cstdio>
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

// An unset hook is allowed: calls are guarded, so a missing query answers false or 0 and a missing
// action is skipped. Keep that guard when adding a call.
DisplayToolbarHooks gHooks;

// The switches in the order the two-row layout tests them.
constexpr int16_t kSwitches[] = {4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16, 18, 19, 20, 21, 22, 23};
// IsStateButton tests the same two numbers on its own, so both places must change together.
constexpr int16_t kStateButtons[] = {7, 9};
constexpr RGBColor kStateButtonFace{0x9696, 0x9696, 0x9696};
constexpr int16_t kEditFontRecord = 18;
// The block an earlier run of the toolbar kept under 'EngV' 121: one byte per item 1 to 23,
// then the remembered state of item 9. The toolbar's record has its own layout now; a block of
// this size is read once into it so that the user's switches survive.
constexpr Size kEarlierBlockSize = 24;
// Ticks: a run of this length or longer ends with a beep; a shorter one ends after the pause.
constexpr int32_t kLongRunTicks = 600;
constexpr int32_t kEndPauseTicks = 15;
constexpr int32_t kStopPressTicks = 5;

// One instance serves the whole program and outlives the window, so a selection hidden while the
// toolbar was open can still be there when it is opened again. ResetToolbarState brings it back to
// these start values.
struct State {
  int16_t remembered9 = 1;  // the state item 9 takes back
  bool flag14 = true;
  bool flag23 = true;
  // Owned copies of the hidden selections; null means nothing is being kept, and the restore
  // functions then do nothing.
  std::unique_ptr<CSelectList> savedGeo;
  std::unique_ptr<CSolidList> savedSolids;
  // Tick count at which the current run began, or -1 once the long-run beep has sounded, so that
  // the same run cannot beep twice.
  int32_t progressStart = 0;
  // Pixels of the strip already painted, measured from its left edge; AdvanceStrip paints only
  // beyond this.
  int16_t progressWidth = 0;
  // The strip was shown full and no run has begun or moved since: a further "done" has nothing
  // new to show and does not pause again (a nested progress whose range is already used up
  // reports done at every step).
  bool progressEnded = false;
  PicHandle endPicture = nullptr;
  bool endPictureLoaded = false;
};
// Built on the first call, so no other static initializer depends on its order.
State& S() {
  static State s;
  return s;
}

bool Ask(bool (*f)()) { return f && f(); }
void Run(void (*f)()) {
  if (f) f();
}
bool PartOpen() { return Ask(gHooks.partOpen); }
// Both the window and its dialog object must exist; functions that touch items test this first,
// because callers may run with the toolbar closed.
bool Open() { return GetWindowOfNumber(kToolbarWindow) != nullptr && DialogObjectOf(kToolbarWindow) != nullptr; }

bool IsSwitch(int16_t item) { return std::find(std::begin(kSwitches), std::end(kSwitches), item) != std::end(kSwitches); }
bool IsStateButton(int16_t item) { return item == 7 || item == 9; }

// With the toolbar closed the display options answer instead, so callers get a value either way.
// Items 7 and 9 hold their state from 0 to 3 in the button's aux value, not in the item value.
int32_t Value(int16_t item) {
  if (!Open()) return GetDisplayBarItem(item);
  return IsStateButton(item) ? TKGetGenButtonAux(kToolbarWindow, item) : TKGetItemValue(kToolbarWindow, item);
}

// The item's value into the display options, where the drawing code reads it.
void Publish(int16_t item) {
  // Skipped when closed, since Value would then only read back the option it is about to write.
  if (Open()) SetDisplayBarItem(item, Value(item));
}
void PublishAll() {
  for (int16_t item : kSwitches) Publish(item);
}

// The option is written even when the toolbar is closed. Nothing is redrawn in the geometry window
// and no defaults are stored here; callers that want this do it themselves.
void SetValue(int16_t item, int32_t value) {
  if (Open()) {
    if (IsStateButton(item))
      TKSetGenButtonAux(kToolbarWindow, item, int16_t(value));
    else
      TKSetItemValue(kToolbarWindow, item, value, true);
  }
  SetDisplayBarItem(item, value);
}

// In the window's local coordinates. A closed window gives an empty rectangle, so hit tests on it
// fail.
Rect ItemBox(int16_t item) {
  DialogPtr d = GetWindowOfNumber(kToolbarWindow);
  Rect box{0, 0, 0, 0};
  if (!d) return box;
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(d, item, &type, &h, &box);
  return box;
}

// The rectangle is kept in two places, the dialog's item list and the toolkit's item record, and
// both must agree. The size stays: a box with top 4, left 10, bottom 20, right 26 moved to top 30,
// left 50 is offset by 26 down and 40 across and ends at bottom 46, right 66.
void MoveItemTo(int16_t item, int16_t top, int16_t left) {
  DialogPtr d = GetWindowOfNumber(kToolbarWindow);
  if (!d) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  OffsetRect(&box, int16_t(left - box.left), int16_t(top - box.top));
  SetDialogItem(d, item, type, h, &box);
  if (DlogItemRec* r = TKItemRec(kToolbarWindow, item)) r->rect = box;
  // A button's control is drawn at its own rectangle.
  if (ControlHandle c = TKGetItemControl(kToolbarWindow, item)) MoveControl(c, box.left, box.top);
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }
int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

GenButtonPictSpec StateSpec(int16_t pictId) {
  GenButtonPictSpec s{};
  s.picture = GetPictFromResFiles(pictId);
  return s;
}

// The four states use consecutive picture numbers: firstPict 31358 takes 31358 to 31361, which is
// why item 9 starts at 31362.
void InitStateButton(int16_t item, int16_t firstPict) {
  const GenButtonPictSpec p0 = StateSpec(firstPict), p1 = StateSpec(int16_t(firstPict + 1)),
                          p2 = StateSpec(int16_t(firstPict + 2)), p3 = StateSpec(int16_t(firstPict + 3));
  TKInitGenButton(kToolbarWindow, item, kTKQuadButton, &kStateButtonFace, &p0, nullptr, 0, &p1, &p2, &p3, nullptr);
}

// When a shown viewport keeps its own selection of that kind, the toolbar leaves it alone.
bool ViewportKeeps(int32_t setting) { return gHooks.viewportKeepsSelection && gHooks.viewportKeepsSelection(setting); }

// The redraw step that ends a display change.
void RedrawStep() { Run(gHooks.redrawGeoWindow); }

// The picture is worked out again each time because it depends on whether the item is enabled and,
// for items 16 and 21, on a mode asked through a hook.
void RedrawItem(int16_t item) {
  if (Open()) TKSetItemPicture(kToolbarWindow, item, GetToolbarItemPict(item), true);
}

// The top is lowered by 2 pixels while the bottom stays, so the picture is fitted into a box 2
// pixels shorter than the item.
void DrawEndPicture() {
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w || !S().endPicture) return;
  Rect box = ItemBox(kToolbarProgressItem);
  box.top = int16_t(box.top + 2);
  CPortContext port;
  SetPort(w);
  DrawPicture(S().endPicture, &box);
}

// The strip grows to the fraction of item 1's width: the strip picture is drawn clipped to
// the part newly reached. It never shrinks within a run.
void AdvanceStrip(double fraction) {
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w) return;
  const Rect box = ItemBox(kToolbarProgressItem);
  // Rounded to the nearest pixel: with a 200 pixel box, 0.333 gives 66.6 + 0.5 and so 67.
  // Fractions outside 0 to 1 are clamped first.
  const int16_t width = int16_t(std::clamp(fraction, 0.0, 1.0) * Width(box) + 0.5);
  // Steps too small to reach a new pixel stop here, which also spares redrawing the status text.
  if (width <= S().progressWidth) return;
  PicHandle strip = GetPictFromResFiles(kProgressStripPict);
  CPortContext port;
  SetPort(w);
  if (strip) {
    // With the box's left at 100, 50 pixels painted and 80 now reached, only 150 to 180 is opened.
    // The picture is still drawn into the whole box, so its parts keep their place and are not
    // squeezed into the new piece.
    Rect reached{box.top, int16_t(box.left + S().progressWidth), box.bottom, int16_t(box.left + width)};
    ClipRect(&reached);
    Rect whole = box;
    DrawPicture(strip, &whole);
    ClipRect(&w->portRect);
  }
  // Recorded even when the strip picture could not be loaded, so progress goes on being counted.
  S().progressWidth = width;
  // The status text lies over the strip: drawn again in or mode, so the strip shows through.
  char text[256] = {};
  TKGetItemTextN(kToolbarWindow, kToolbarStatusItem, text, sizeof text);
  if (text[0]) {
    const Rect t = ItemBox(kToolbarStatusItem);
    ClipRect(&t);
    TextMode(srcOr);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    MoveTo(int16_t(t.left + 2), int16_t(t.bottom - 3));
    DrawText(text, 0, int16_t(std::strlen(text)));
    // Text mode and clipping belong to the port and would affect later drawing in this window, so
    // both are put back.
    TextMode(srcCopy);
    ClipRect(&w->portRect);
  }
}

// The count is cleared before the window test, so a run begun with the toolbar closed also starts
// from zero.
void ResetStrip() {
  S().progressWidth = 0;
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w) return;
  CPortContext port;
  SetPort(w);
  Rect box = ItemBox(kToolbarProgressItem);
  EraseRect(&box);
}

}  // namespace

void SetDisplayToolbarHooks(const DisplayToolbarHooks& hooks) { gHooks = hooks; }
const DisplayToolbarHooks& GetDisplayToolbarHooks() { return gHooks; }

// ---- the dialog object ------------------------------------------------------------------------

CToolbar::CToolbar() : CDlog(kToolbarDialog, kToolbarWindow, false) {}

CToolbar::~CToolbar() = default;

// The toolbar is never the front window, so the dialog layer does not see its clicks: the
// item under the point is found here.
bool CToolbar::Click(EventRecord& event) {
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w) return false;
  Point local = event.where;
  {
    CPortContext port;
    SetPort(w);
    GlobalToLocal(&local);
  }
  // Where items overlap, the enabled one with the lowest number takes the click. A hit on STOP,
  // the strip or the status text still returns true although ItemHit does nothing with it.
  for (int16_t item = 1; item <= kToolbarItems; ++item) {
    const Rect box = ItemBox(item);
    if (!PtInRect(local, &box) || !TKIsItemEnabled(kToolbarWindow, item)) continue;
    ItemHit(item, event);
    return true;
  }
  return false;
}

void CToolbar::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  if (item == kToolbarStopItem || item == kToolbarProgressItem || item == kToolbarStatusItem) return;
  HandleDisplayBarItem(item);
}

// Variant 1 is numbered 100 above the normal picture, the same distance PressToolbarStop uses.
int16_t CToolbar::GetItemPictID(int16_t item, int16_t variant) {
  const int16_t id = GetToolbarItemPict(item);
  return variant == 1 ? int16_t(id + 100) : id;
}

int16_t CToolbar::StoreItem(int16_t item) { return item >= 1 && item <= kToolbarItems ? 1 : 0; }

// ---- opening and set-up -----------------------------------------------------------------------

bool IsToolbarOpen() { return Open(); }

// Calling it on an open toolbar changes nothing and succeeds.
bool OpenToolbar() {
  if (Open()) return true;
  ZMKXSetResizeFlags(nullptr, -1500, 23);
  if (!OpenNewDialog(new CToolbar())) return false;
  ZMKXSetToolbarMode(GetWindowOfNumber(kToolbarWindow), true);
  // Docked under the menu bar: the dialog layer centres a new dialog, so the place is set here.
  DockToolbar(0);
  InitToolbarItems();
  return true;
}

// Fills the screen's width between windows 4 and 2, less the gap, keeping the height. With a 1280
// pixel screen, window 4 at 60 and window 2 at 100, the toolbar is 1120 wide and starts at 60. A
// window that is not open counts as 0, and the width never falls below 0.
void DockToolbar(int16_t gap) {
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w) return;
  Rect screen{0, 0, 0, 0};
  GetMainDeviceBounds(&screen);
  auto widthOf = [](int16_t n) {
    WindowPtr o = GetWindowOfNumber(n);
    return o ? Width(o->portRect) : int16_t(0);
  };
  const int16_t left = widthOf(4);
  const int16_t width = int16_t(std::max(0, Width(screen) - left - widthOf(2) - gap));
  SizeWindow(w, width, Height(w->portRect), false);
  ZMKMoveWindow(w, left, int16_t(screen.top + GetMBarHeight()), false);
}

// The order matters: items are initialized with start values, then the stored defaults overwrite
// them, then RefreshToolbarItems disables what is not available, and only then are the values
// published and the window shown.
void InitToolbarItems() {
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w) return;
  const int16_t s = kToolbarWindow;
  // Start values, before the stored defaults are shown: geometry, solids, annotations and hole
  // features shown, item 8 as the geometry window's flag, the rest off.
  for (int16_t item : kSwitches) {
    if (IsStateButton(item)) continue;
    const bool on = item == 5 || item == 6 || item == 14 || item == 23 || (item == 8 && GetDisplayBarItem(8) != 0);
    // The help number of each switch is its item number (the tips' 'STR ' 121 x 100 + item).
    TKInitPictureCOCO(true, on, s, item, item, false);
  }
  InitStateButton(7, 31358);
  InitStateButton(9, 31362);
  TKSetGenButtonAux(s, 7, 1);
  TKSetGenButtonAux(s, 9, 1);
  // Item 1 ends 62 pixels left of the window's right edge, the status text and its frame lie
  // over it from 1 pixel in, and the STOP button ends 2 pixels left of it.
  const Rect port = w->portRect;
  Rect strip = ItemBox(kToolbarProgressItem);
  MoveItemTo(kToolbarProgressItem, strip.top, int16_t(port.right - 62 - Width(strip)));
  // Read again after the move, since the status text, frame and STOP are placed from the strip's
  // new left edge.
  strip = ItemBox(kToolbarProgressItem);
  MoveItemTo(2, ItemBox(2).top, int16_t(strip.left + 1));
  MoveItemTo(3, ItemBox(3).top, int16_t(strip.left + 1));
  const Rect stop = ItemBox(kToolbarStopItem);
  MoveItemTo(kToolbarStopItem, stop.top, int16_t(strip.left - 2 - Width(stop)));
  TKInitButton(true, s, kToolbarStopItem, 10);
  // A search result equal to the table's count means that no entry was found, so opening the
  // toolbar again does not register the STOP picture twice.
  if (TKFindButtonPict(s, kToolbarStopItem) == TKButtonPictCount())
    TKRegisterButtonPict(s, kToolbarStopItem, ItemBox(kToolbarStopItem), GetToolbarItemPict(kToolbarStopItem),
                         int16_t(GetToolbarItemPict(kToolbarStopItem) + 100));
  TKInitGenericItem(true, s, kToolbarProgressItem, 1);
  TKInitStaticText(true, s, kToolbarStatusItem, 2);
  TKInitStaticFrame(true, s, 3, -1);
  S().progressWidth = 0;
  ShowToolbarDefaults();
  FontRec font{0, 9};
  GetFontRes(&font, kEditFontRecord);
  SetDlogEditFont(s, font.font, font.size, false);
  S().remembered9 = int16_t(std::max<int32_t>(1, S().remembered9));
  RefreshToolbarItems();
  S().flag14 = TKGetItemValue(s, 14) != 0;
  S().flag23 = TKGetItemValue(s, 23) != 0;
  // Two rows when the window is narrow and switches reach past 10 pixels left of STOP.
  if (Width(port) < kToolbarTwoRowWidth) {
    // Example: STOP at 310 gives limit 300. A switch ending at 300 stays, one from 304 to 328
    // moves. If the leftmost that stays is at 10 and the leftmost that moves at 304, the second
    // row shifts by -294 and starts at 10 too; with staying switches 24 tall it goes down by 26.
    const int16_t limit = int16_t(ItemBox(kToolbarStopItem).left - 10);
    int16_t stayLeft = INT16_MAX, stayTall = 0, movedTall = 0, movedLeft = INT16_MAX;
    bool any = false;
    for (int16_t item : kSwitches) {
      const Rect b = ItemBox(item);
      if (b.right > limit) {
        any = true;
        movedLeft = std::min(movedLeft, b.left);
        movedTall = std::max(movedTall, Height(b));
      } else {
        stayLeft = std::min(stayLeft, b.left);
        stayTall = std::max(stayTall, Height(b));
      }
    }
    if (any) {
      // When no switch stays there is no first row to align with; the shift across then becomes 0
      // instead of coming from INT16_MAX.
      if (stayLeft == INT16_MAX) stayLeft = movedLeft;
      const int16_t dh = int16_t(stayLeft - movedLeft), dv = int16_t(stayTall + 2);
      // The test repeats the one above on rectangles not yet moved, as a switch moves only after
      // its own test; limit was taken beforehand and does not change.
      for (int16_t item : kSwitches) {
        const Rect b = ItemBox(item);
        if (b.right > limit) MoveItemTo(item, int16_t(b.top + dv), int16_t(b.left + dh));
      }
      SizeWindow(w, Width(port), int16_t(Height(port) + movedTall + 2), false);
    }
  }
  PublishAll();
  ShowWindowSlot(s, false);
}

// Call this when a part is opened or closed or an option behind a hook changes; availability is
// asked again here and is not followed elsewhere in this code.
void RefreshToolbarItems() {
  if (!Open()) return;
  const int16_t s = kToolbarWindow;
  const bool part = PartOpen();
  if (part && Ask(gHooks.useMachineAxisOption)) {
    TKEnableItem(s, 15, true);
  } else {
    // Switched off before it is disabled, so an unavailable item does not go on being published as
    // on.
    TKSetItemValue(s, 15, 0, true);
    TKEnableItem(s, 15, false);
  }
  for (int16_t item : {14, 20, 21, 23}) TKEnableItem(s, item, part);
  // The click handler ignores disabled items, so item 16 has to be switched off through it before
  // the next line disables it.
  if (!part && TKGetItemValue(s, 16) != 0) HandleDisplayBarItem(16);
  TKEnableItem(s, 16, part);
  TKEnableItem(s, 22, Ask(gHooks.contextHelpAvailable));
  TKEnableItem(s, 18, part && Ask(gHooks.openGLInUse));
  TKEnableItem(s, 19, Ask(gHooks.preSelectionPossible));
  // Pictures come after the enabling above, because a disabled item shows the base picture.
  for (int16_t item : kSwitches) RedrawItem(item);
  PublishAll();
}

// A disabled item shows the empty base picture, except STOP, which keeps its own. For item 16 the
// modes 1 to 3 give 31425 to 31427 and other values 31428.
int16_t GetToolbarItemPict(int16_t item) {
  if (Open() && item != kToolbarStopItem && !TKIsItemEnabled(kToolbarWindow, item)) return kToolbarPictBase;
  switch (item) {
    case 16: {
      const int32_t mode = gHooks.profilerMode ? gHooks.profilerMode() : 0;
      return mode >= 1 && mode <= 3 ? int16_t(31424 + mode) : int16_t(31428);
    }
    case 18: return 31321;
    case 19: return 31322;
    case 20: return 31323;
    case 21: {
      const int32_t mode = gHooks.attributeColourMode ? gHooks.attributeColourMode() : 0;
      return mode == 0 ? int16_t(31325) : mode == 1 ? int16_t(31326) : int16_t(31327);
    }
    case 22: return 31320;
    case 23: return 31329;
    default: return int16_t(kToolbarPictBase + item);
  }
}

// ---- defaults -----------------------------------------------------------------------------------

namespace {

// The earlier per-item block into the record's layout: each switch's field takes that item's
// byte, the fields that no item gives keep their factory values.
void MendEarlierBlock() {
  Handle h = FindDlogRecord(kToolbarWindow);
  const DlogRecordSpec* spec = FindDlogRecordSpec(kToolbarWindow);
  // Only a block of exactly the earlier size is converted; other records are left as they are.
  if (!h || !spec || GetHandleSize(h) != kEarlierBlockSize) return;
  uint8_t earlier[kEarlierBlockSize] = {};
  // Copied out first, because resizing the handle can move or cut its block. Item 7, for example,
  // is then found at index 6.
  std::memcpy(earlier, *h, sizeof earlier);
  std::vector<uint8_t> rec = DlogRecordFactory(*spec, true);
  for (const DlogField& f : spec->fields) {
    if ((f.bind == DlogBind::kCheck || f.bind == DlogBind::kGenAux) && f.item >= 1 && f.item <= kToolbarItems)
      PutRecField(rec.data(), f, earlier[f.item - 1]);
  }
  SetHandleSize(h, Size(rec.size()));
  // If the handle could not grow, nothing is copied, as the new record would run past its end.
  if (MemError() != noErr || GetHandleSize(h) != Size(rec.size())) return;
  std::memcpy(*h, rec.data(), rec.size());
  MarkDlogDefaultsChanged(kToolbarWindow, h);
}

}  // namespace

int32_t ShowToolbarDefaults() {
  if (!Open()) return 0;
  // Must come before the record is shown, or the earlier block would be read with the new field
  // layout.
  MendEarlierBlock();
  ShowDlogDefaults(kToolbarWindow);
  // A stored record can hold any number while the buttons have four states: 7 becomes 3 and -1
  // becomes 0.
  for (int16_t item : kStateButtons)
    TKSetGenButtonAux(kToolbarWindow, item, int16_t(std::clamp<int32_t>(TKGetGenButtonAux(kToolbarWindow, item), 0, 3)));
  // Item 9 takes back the state it was shown in when it is switched off later.
  if (const int16_t nine = TKGetGenButtonAux(kToolbarWindow, 9); nine > 0) S().remembered9 = nine;
  PublishAll();
  return FindDlogRecord(kToolbarWindow) ? 0 : int32_t(resNotFound);
}

void ChangedToolbarDefaults() {
  if (Open()) ChangedDefaults(kToolbarWindow);
}

// ---- the click --------------------------------------------------------------------------------

void HandleDisplayBarItem(int16_t item) {
  // Also called by code, not only by clicks. Closed toolbar, number out of range and disabled item
  // are ignored without a message, so callers cannot assume that the item changed.
  if (!Open() || item < 1 || item > kToolbarItems) return;
  const int16_t s = kToolbarWindow;
  if (!TKIsItemEnabled(s, item)) return;
  const bool part = PartOpen();
  // Items 16, 20, 21 and 22 are flipped by the subsystem they ask, not here.
  const bool flips = IsSwitch(item) && !IsStateButton(item) && item != 16 && item != 20 && item != 21 && item != 22;
  if (flips) TKTogglePictItem(s, item);
  // Read after the flip, so for most switches this is the new state. Items 16, 20 and 21 were not
  // flipped, so here it is still the old one, and their hooks are passed the opposite.
  const bool on = TKGetItemValue(s, item) != 0;
  bool redraw = false;
  switch (item) {
    case 4:
      Publish(4);
      break;
    case 5:
      Publish(5);
      // Without an open part there is no selection to hide; the value is published but neither
      // kept selections nor the window are touched.
      if (!part) break;
      if (on)
        RestoreGeometrySelection();
      else
        HideGeometrySelection();
      Run(gHooks.refreshDoItButtons);
      Run(gHooks.refreshDeleteButton);
      redraw = true;
      break;
    case 6:
      Publish(6);
      if (!part) break;
      // Solids are visible only with item 6 on and item 7 not 0, and each case checks the other
      // item. So with item 7 at 0, switching item 6 off does not hide a second time, which would
      // replace the kept list with the emptied one.
      if (Value(7) != 0) {
        if (on)
          RestoreSolidSelection();
        else
          HideSolidSelection();
      }
      Run(gHooks.solidsShownChanged);
      redraw = true;
      break;
    case 7: {
      // Tracking may change the button's state, so the value is read afterwards. Going from one
      // non-zero state to another calls restore again, which does nothing once no list is kept.
      TKTrackGenButton(s, 7, false);
      const int32_t state = Value(7);
      Publish(7);
      if (part && Value(6) != 0) {
        if (state == 0)
          HideSolidSelection();
        else
          RestoreSolidSelection();
        Run(gHooks.refreshDeleteButton);
        redraw = true;
      }
      if (gHooks.setSimSolidStyle) gHooks.setSimSolidStyle(state);
      break;
    }
    case 8:
      Publish(8);
      if (gHooks.checkViewCommand) gHooks.checkViewCommand(51, on);
      redraw = true;
      break;
    case 9: {
      if (Value(9) != 0 || S().remembered9 < 2)
        TKTrackGenButton(s, 9, false);
      else
        TKSetGenButtonAux(s, 9, S().remembered9);
      const int32_t state = Value(9);
      S().remembered9 = int16_t(state == 0 ? 1 : state);
      Publish(9);
      redraw = part;
      break;
    }
    case 11:
      Publish(11);
      if (!on) Run(gHooks.clearFaceEdgeSelection);
      redraw = true;
      break;
    case 12:
      Publish(12);
      RedrawStep();
      break;
    case 14:
      // Editing is ended before the new state is published and the window redrawn.
      Run(gHooks.endAnnotationEditing);
      S().flag14 = on;
      Publish(14);
      Run(gHooks.updateViewMenu);
      RedrawStep();
      break;
    case 15:
      Publish(15);
      Run(gHooks.updateAxisLabels);
      redraw = true;
      break;
    case 16: {
      const bool wasOn = on;
      if (gHooks.switchProfiler) gHooks.switchProfiler(!wasOn);
      // Picture and published value follow the hook, since the profiler's mode decides the picture
      // and may have just changed.
      RedrawItem(16);
      Publish(16);
      redraw = true;
      break;
    }
    case 18:
      Publish(18);
      redraw = true;
      break;
    case 19:
      Publish(19);
      if (gHooks.setPreSelection) gHooks.setPreSelection(on);
      break;
    case 20:
      if (gHooks.switchViewports) gHooks.switchViewports(!on);
      Publish(20);
      break;
    case 21:
      if (gHooks.switchAttributeColours) gHooks.switchAttributeColours(!on);
      RedrawItem(21);
      Publish(21);
      break;
    case 22:
      Run(gHooks.startContextHelp);
      Publish(22);
      break;
    case 23:
      S().flag23 = on;
      Run(gHooks.toggleItem23);
      Publish(23);
      break;
    default:
      // Numbers that are not switches leave here, without a redraw or a change to the defaults.
      return;
  }
  // Items 12 and 14 have already redrawn in their own case and leave the flag false, which avoids
  // drawing twice.
  if (redraw) RedrawStep();
  ChangedToolbarDefaults();
}

// ---- setters ----------------------------------------------------------------------------------

void ToggleDisplayBarItem5() {
  // Only turns item 5 on; when it is already on nothing happens. The value is set directly, not
  // through the click, so a kept geometry selection is not brought back here.
  if (!Open() || Value(5) != 0) return;
  SetValue(5, 1);
  RedrawStep();
  ChangedToolbarDefaults();
  Run(gHooks.refreshDoItButtons);
}

namespace {
// Sets the value without the click's other steps: item 6 turned on this way does not restore a
// kept solid selection.
void TurnOn(int16_t item, bool redraw) {
  if (!Open() || Value(item) != 0) return;
  SetValue(item, 1);
  ChangedToolbarDefaults();
  if (redraw) RedrawStep();
}
}  // namespace

void TurnOnDisplayBarItem4() { TurnOn(4, false); }
void TurnOnDisplayBarItem6() { TurnOn(6, true); }
void TurnOnDisplayBarItem11() { TurnOn(11, true); }
// Goes through the click so that its hooks run. The click flips the item, so the test for 0 is
// what keeps a second call from turning it off.
void TurnOnDisplayBarItem14() {
  if (Open() && Value(14) == 0) HandleDisplayBarItem(14);
}
void TurnOnDisplayBarItem23() {
  if (Open() && Value(23) == 0) HandleDisplayBarItem(23);
}
void TurnOffDisplayBarItem15() {
  if (Open() && Ask(gHooks.useMachineAxisOption) && Value(15) != 0) HandleDisplayBarItem(15);
}
// These two neither store defaults nor call the item's hook, and they also work with the toolbar
// closed, where only the display option changes.
void SetDisplayBarItem19(bool on) { SetValue(19, on ? 1 : 0); }
void SetDisplayBarItem22(bool on) { SetValue(22, on ? 1 : 0); }

void SyncToolbarWithSelection() {
  if (!Open()) return;
  if (GetGeoSelectList().Count() > 0 && Value(5) == 0) HandleDisplayBarItem(5);
  if (GetSolidSelectList().Count(kSolidListAny) > 0 && Value(6) == 0) {
    // Solids have been selected while hidden. The kept list must go first, because turning item 6
    // on would otherwise swap it in over the new selection.
    DiscardSavedSolidSelection();
    HandleDisplayBarItem(6);
  }
}

// ---- selection keeping ------------------------------------------------------------------------

void HideGeometrySelection() {
  // Skipped when the viewport keeps its own selection. The list is cleared last, after the copy,
  // sweeps and markers have been saved. Each call replaces the kept copy.
  if (ViewportKeeps(3)) return;
  CSelectList& live = GetGeoSelectList();
  auto copy = std::make_unique<CSelectList>();
  copy->SetLive(0);
  copy->Assign(live);
  // Set again so that the copy ends up not live, whatever Assign carried over.
  copy->SetLive(0);
  S().savedGeo = std::move(copy);
  SaveSweepSelections();
  Run(gHooks.saveMarkers);
  live.Clear(true);
}

void RestoreGeometrySelection() {
  if (ViewportKeeps(3) || !S().savedGeo) return;
  CSelectList& live = GetGeoSelectList();
  // The live flag is remembered around Assign because the kept copy was marked not live, and the
  // selection list must keep its own flag.
  const uint8_t wasLive = live.IsLive();
  live.Assign(*S().savedGeo);
  live.SetLive(wasLive);
  S().savedGeo.reset();
  live.HighlightAll(true);
  RestoreSweepSelections();
  Run(gHooks.restoreMarkers);
}

void HideSolidSelection() {
  if (ViewportKeeps(5)) return;
  CSolidList& live = GetSolidSelectList();
  auto copy = std::make_unique<CSolidList>(live);
  copy->ClearHighlightFlag();
  S().savedSolids = std::move(copy);
  live.Clear(true);
}

// The kept list is swapped in rather than copied, so its highlight flag, cleared when it was
// hidden, is set first.
void RestoreSolidSelection() {
  if (ViewportKeeps(5) || !S().savedSolids) return;
  CSolidList& saved = *S().savedSolids;
  saved.SetHighlightFlag();
  SwapSolidSelectList(saved);
  S().savedSolids.reset();  // the list swapped out was emptied when it was hidden
}

void SaveSweepSelections() { Run(gHooks.saveSweepSelections); }
void RestoreSweepSelections() { Run(gHooks.restoreSweepSelections); }
void DiscardSavedGeometrySelection() { S().savedGeo.reset(); }
void DiscardSavedSolidSelection() {
  if (S().savedSolids) S().savedSolids->ClearHighlightFlag();
  S().savedSolids.reset();
}
bool HasSavedGeometrySelection() { return S().savedGeo != nullptr; }
bool HasSavedSolidSelection() { return S().savedSolids != nullptr; }

// ---- status line, progress and STOP -------------------------------------------------------------

bool ToolbarStopContains(Point where) {
  if (!Open()) return false;
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  Rect box = ItemBox(kToolbarStopItem);
  {
    CPortContext port;
    SetPort(w);
    Point tl{box.top, box.left}, br{box.bottom, box.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    box = Rect{tl.v, tl.h, br.v, br.h};
  }
  return PtInRect(where, &box);
}

// Shows the pressed picture, then the normal one. Each is drawn at once, without waiting for an
// update event; with no delay hook the press passes without a pause.
void PressToolbarStop() {
  if (!Open()) return;
  const int16_t normal = GetToolbarItemPict(kToolbarStopItem);
  TKSetItemPicture(kToolbarWindow, kToolbarStopItem, int16_t(normal + 100), true);
  TKDrawItem(GetWindowOfNumber(kToolbarWindow), kToolbarWindow, kToolbarStopItem, nullptr);
  if (gHooks.delayTicks) gHooks.delayTicks(kStopPressTicks);
  TKSetItemPicture(kToolbarWindow, kToolbarStopItem, normal, true);
  TKDrawItem(GetWindowOfNumber(kToolbarWindow), kToolbarWindow, kToolbarStopItem, nullptr);
}

// Returns true only for a press inside STOP. The stop itself is sent through stopEvent or, when
// that is not set, as event 38 with value 900.
bool CheckToolbarStop(Point where) {
  if (!ToolbarStopContains(where)) return false;
  PressToolbarStop();
  SysBeep(10);
  RecordData(10, "STOP Pressed", "");
  if (gHooks.stopEvent)
    gHooks.stopEvent();
  else
    OpCallEventCallbacks(38, 900, 0, nullptr);
  return true;
}

// Text beyond 255 characters is cut and colons at the end are dropped: "Saving::" shows as
// "Saving", while "Step 1: cut" stays as it is.
void SetToolbarMessage(const char* text) {
  if (qvi_GetSilent() || !text || !Open()) return;
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text);
  size_t n = std::strlen(copy);
  while (n > 0 && copy[n - 1] == ':') copy[--n] = '\0';
  char shown[256] = {};
  TKGetItemTextN(kToolbarWindow, kToolbarStatusItem, shown, sizeof shown);
  // Progress calls repeat the same message at each step; an unchanged text is not set again.
  if (std::strcmp(shown, copy) == 0) return;
  TKSetItemTitle(kToolbarWindow, kToolbarStatusItem, copy);
}

// The fraction selects the case: about 0 starts a run, a negative one draws the end picture, below
// 1 advances the strip, and 1 or more ends the run.
void ShowToolbarProgress(const char* message, double fraction, bool clearMessage, bool noDelay) {
  // The flag is set even if the load failed, so a missing picture is not looked up on each step.
  if (!S().endPictureLoaded) {
    S().endPicture = GetPictFromResFiles(kProgressEndPict);
    S().endPictureLoaded = true;
  }
  SetToolbarMessage(message);
  // Tested before the sign, so a tiny negative value such as -0.00002 from rounding still starts a
  // run.
  if (std::abs(fraction) < 0.00005) {
    ResetStrip();
    S().progressStart = int32_t(CurrentTicks());
    S().progressEnded = false;
    return;
  }
  if (fraction < 0) {
    DrawEndPicture();
    // Set directly, so unlike SetToolbarMessage a null message clears the line and colons at the
    // end remain.
    if (Open()) TKSetItemTitle(kToolbarWindow, kToolbarStatusItem, message ? message : "");
    return;
  }
  if (fraction < 1) {
    AdvanceStrip(fraction);
    S().progressEnded = false;
    return;
  }
  if (S().progressEnded) {
    if (clearMessage && Open()) TKSetItemTitle(kToolbarWindow, kToolbarStatusItem, "");
    return;
  }
  AdvanceStrip(fraction);
  const int32_t now = int32_t(CurrentTicks());
  // A run started at tick 1000 beeps if it ends at 1600 or later; at 1599 it pauses instead,
  // unless noDelay is set.
  if (S().progressStart != -1 && now - S().progressStart >= kLongRunTicks) {
    SysBeep(10);
    S().progressStart = -1;
  } else if (!noDelay && gHooks.delayTicks) {
    gHooks.delayTicks(kEndPauseTicks);
  }
  DrawEndPicture();
  // Only the count is cleared, the picture stays in view; a next run paints from the left edge
  // again.
  S().progressWidth = 0;
  S().progressEnded = true;
  if (clearMessage && Open()) TKSetItemTitle(kToolbarWindow, kToolbarStatusItem, "");
}

int32_t ToolbarProgressStart() { return S().progressStart; }
int16_t ToolbarProgressWidth() { return S().progressWidth; }
int16_t ToolbarViewBarMode() { return Open() ? 2 : 0; }

// The stop hooks start from the current set, so fields not assigned here survive. The progress
// hooks are a fresh structure and replace the earlier ones as a whole.
void InstallToolbarServices() {
  StopPollHooks stop = GetStopPollHooks();
  stop.viewBarMode = ToolbarViewBarMode;
  stop.stopButtonContains = ToolbarStopContains;
  stop.pressStopButton = PressToolbarStop;
  stop.sysBeep = SysBeep;
  stop.callOpEventCallbacks = [](int32_t event, int32_t value) { OpCallEventCallbacks(event, value, 0, nullptr); };
  SetStopPollHooks(stop);
  ProgressDisplayHooks progress;
  // A script's runs end at once: the pause that lets a user see the full strip only slows it.
  progress.showProgress = [](double fraction, const char* text) {
    ShowToolbarProgress(text, fraction, fraction >= 1.0, IsScript());
  };
  progress.setProgressTitle = [](const char* title) { SetToolbarMessage(title); };
  SetProgressDisplayHooks(progress);
  SetStatusMessageHook(SetToolbarMessage);
}

// Kept selections are dropped, not restored, and the end picture is only forgotten, to be loaded
// again on the next progress call. The hooks and an open window are left alone.
void ResetToolbarState() {
  State& s = S();
  s.savedGeo.reset();
  s.savedSolids.reset();
  s.remembered9 = 1;
  s.flag14 = s.flag23 = true;
  s.progressStart = 0;
  s.progressWidth = 0;
  s.progressEnded = false;
  s.endPicture = nullptr;
  s.endPictureLoaded = false;
}
