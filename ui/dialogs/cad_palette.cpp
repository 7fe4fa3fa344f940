/*
 * Drives a single 20-item window that changes its face with the current sub-palette. Functions of
 * the sub-palette, item number and a selection summary decide picture, visibility and enabling;
 * the refresh functions apply those answers to window 10, and the image drawing applies them again
 * to off-screen ports. The current sub-palette is read through a shared pointer, so a caller sets
 * it first and then calls SwitchCADSubPalette. The refresh functions look the palette up by its
 * window slot and do nothing when it is not there.
 */
#include "ui/dialogs/cad_palette.h"

#include "geometry/selection_commands.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/memory.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <cstring>
#include <map>

namespace {

int32_t gOwnSubPalette = kCADMainSet;
// Never null: binding null points it back to the file's own variable. A bound variable must
// outlive the binding, because each read and write of the current sub-palette goes through it.
int32_t* gSubPalette = &gOwnSubPalette;
CADPalHooks gHooks;

std::map<int32_t, CADPalToolHandler>& Handlers() {
  // Built on first use, so a handler can be registered even while other files' static objects are
  // still being initialised.
  static std::map<int32_t, CADPalToolHandler> handlers;
  return handlers;
}

constexpr int16_t kHelpId = 6;
constexpr int16_t kPromptWindow = 11;
constexpr int16_t kDisabledItem3Pict = 16050;
constexpr int16_t kWizardPointsPict = 19066;
// Each type listed here needs an image number in CADPalImageNumber, or its drawing is skipped.
constexpr int32_t kSubPalettes[] = {12, 0, 1, 2, 4, 10, 11};

bool WizardOpen() { return gHooks.wizardOpen && gHooks.wizardOpen(); }

CADPalSelection Selection() { return gHooks.selection ? gHooks.selection() : CurrentCADPalSelection(); }

bool In(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t s : set)
    if (s == v) return true;
  return false;
}

// A hidden dialog item's rectangle is moved far to the right; its drawing place is the one it
// had.
Rect ShownRect(Rect r) {
  // Only the left edge decides, and both edges move by the same amount, so the width is kept: left
  // 16484 and right 16516 become 100 and 132. An item already in its place stays below 8192 and is
  // returned unchanged.
  if (r.left >= 8192) {
    r.left = int16_t(r.left - 16384);
    r.right = int16_t(r.right - 16384);
  }
  return r;
}

// The on/off items of sub-palette 4 and the windows of their tools.
constexpr int16_t kSub4ToolWindows[][2] = {{10, 96}, {11, 103}, {12, 97}, {13, 98}, {14, 154}, {15, 168}, {16, 169}};

}  // namespace

// The value is not carried over: after binding, the current sub-palette is whatever the new
// variable holds.
void BindCurrentCADSubPalette(int32_t* variable) { gSubPalette = variable ? variable : &gOwnSubPalette; }
int32_t CurrentCADSubPalette() { return *gSubPalette; }
void SetCurrentCADSubPalette(int32_t type) { *gSubPalette = type; }

void SetCADPalHooks(const CADPalHooks& hooks) { gHooks = hooks; }
const CADPalHooks& GetCADPalHooks() { return gHooks; }

void RegisterCADPalToolHandler(int32_t subPalette, CADPalToolHandler handler) {
  if (handler) Handlers()[subPalette] = handler;
  else Handlers().erase(subPalette);
}
void ClearCADPalToolHandlers() { Handlers().clear(); }

void CADPalToolHit(int16_t item) {
  auto it = Handlers().find(CurrentCADSubPalette());
  if (it != Handlers().end()) it->second(item);
}

// ---- Rules -------------------------------------------------------------------------------------

int16_t CADMainItemKind(int16_t item) {
  if (item >= 1 && item <= 8) return int16_t(item - 1);
  return item == 18 ? 8 : 13;
}

// Items 10 to 16 become kinds 0 to 6, so item 12 is kind 2. CADPalPictID picks the picture range
// from the kind, so a change here also changes pictures.
int16_t CADSub4ItemKind(int16_t item) {
  if (item == 5) return 7;
  if (item >= 10 && item <= 16) return int16_t(item - 10);
  if (item == 17) return 13;
  return item == 18 ? 8 : 14;
}

int16_t CADSub11ItemKind(int16_t item) {
  if (item >= 10 && item <= 15) return int16_t(item - 10);
  return item == 18 ? 6 : 9;
}

// Starts from a base per sub-palette plus the item number, then applies two corrections. In
// sub-palette 4, item 12 gives 315 + 12 = 327, or 427 pressed; item 18 gives 324 + 18 - 9 = 333,
// or 433 pressed.
int16_t CADPalPictID(int32_t sub, int16_t item, int16_t variant, bool wizardOpen) {
  int32_t id = item;
  bool pressedForm = true;
  // Outside the main set item 18 takes the number that item 9 would have: in sub-palette 1 it is
  // 29620 + 18 - 9 = 29629.
  bool minusNine = item == 18 && sub != kCADMainSet;
  switch (sub) {
    case kCADMainSet:
      id = 29400 + item;
      break;
    case 0:
      if (item == 18 && wizardOpen) {
        id = kWizardPointsPict;  // its own picture, not one of the set
        minusNine = false;
      } else {
        id = 29600 + item;
      }
      break;
    case 1:
      id = 29620 + item;
      break;
    case 2:
      id = 29640 + item;
      break;
    case 4: {
      const int16_t kind = CADSub4ItemKind(item);
      if (kind <= 6 || kind == 9 || kind == 10) {
        id = 315 + item;
      } else if (kind == 13) {
        id = 330 + item;
        // These items have a single picture, so variant 1 returns the same number as variant 0:
        // item 17 is 347 either way.
        pressedForm = false;
      } else {
        id = 324 + item;
      }
      break;
    }
    case 10:
      id = 27000 + item;
      break;
    case 11:
      if (CADSub11ItemKind(item) <= 5) {
        id = 340 + item;
        pressedForm = false;
      } else {
        id = 324 + item;
      }
      break;
    default:
      break;  // 3 and 5 to 9: the item number
  }
  if (minusNine) id -= 9;
  if (variant == 1 && pressedForm) id += 100;
  return int16_t(id);
}

// The main set shows items 1 to 9, and sub-palettes 0 to 2 show 1 to 8 with 18 in place of 9.
// Sub-palette 4 shows 10 to 18, 11 shows 10 to 15 and 18, and 10 shows 3, 5 to 7, 10, 11, 13 and
// 18. Items 19 and 20 come on top of these.
bool CADPalItemVisible(int32_t sub, int16_t item) {
  const bool shapes = In(sub, {4, 10, 11});
  switch (item) {
    case 9: return sub == kCADMainSet;
    case 18: return sub != kCADMainSet;
    case 10: case 11: case 13: return shapes;
    case 1: case 2: case 4: case 8: return !shapes;
    case 12: case 14: case 15: return sub == 4 || sub == 11;
    case 16: case 17: return sub == 4;
    case 3: case 5: case 6: case 7: return sub != 4 && sub != 11;
    case 19: case 20: return true;  // the workgroup switches belong to every level
    default: return false;
  }
}

CADPalSelection CurrentCADPalSelection() {
  CADPalSelection s;
  s.pointSelected = AnyGeoSelected(0);
  s.canBuild = SelectionCanJoin();
  Handle shapes = nullptr;
  const int16_t n = BuildSelectedShapes(&shapes, true, false, false, false, false, false, false, false);
  // The handle must really hold n records before any is read; otherwise the shape counts stay 0.
  if (shapes && n > 0 && GetHandleSize(shapes) >= Size(n) * kShapeRecSize) {
    for (int16_t i = 0; i < n; ++i) {
      trShapeRec rec;
      // Each record is copied out, and the handle is dereferenced anew on each pass, so a call
      // that moves the block in memory cannot leave a stale pointer.
      std::memcpy(&rec, *shapes + size_t(i) * kShapeRecSize, sizeof rec);
      if (!IsShapeClosed(rec, true)) continue;
      ++s.closedShapes;
      // Counted only after the closed test, so selfClosedShapes never exceeds closedShapes.
      if (IsEntityOnClosedChain(rec.firstGeo)) ++s.selfClosedShapes;
    }
  }
  // Released even when no shape was counted, since the handle can exist with n at 0.
  if (shapes) DisposeHandle(shapes);
  return s;
}

bool CADPalItemEnabled(int32_t sub, int16_t item, bool item9On, const CADPalSelection& sel) {
  // Comes before the other rules: while item 9 is on, everything else is off in every sub-palette,
  // items 19 and 20 included.
  if (item9On) return item == 9;
  if (sub == 11 && item >= 10 && item <= 15) {
    // With two closed shapes, one of them self-closed, items 11 to 15 are enabled and item 10 is
    // not, as it needs two self-closed ones.
    if (sel.closedShapes < 2) return false;
    if (item == 10) return sel.selfClosedShapes > 1;
    if (item == 13 || item == 14) return sel.selfClosedShapes >= 1;
    return true;
  }
  if (sub == kCADMainSet) {
    if (item == 6) return sel.pointSelected;
    if (item == 8) return sel.canBuild;
  }
  return true;
}

int32_t CADPalImageNumber(int32_t sub) {
  switch (sub) {
    case 0: return 5;
    case 1: return 6;
    case 2: return 7;
    case 4: return 8;
    case 10: return 51;
    case 11: return 117;
    case kCADMainSet: return 4;
    default: return -1;
  }
}

// ---- The palette -------------------------------------------------------------------------------

CCADPal::CCADPal() : CDlog(kCADPalDlog, kCADPalWindow, false) {
  if (!HasWindow()) return;
  ZMKXSetToolbarMode(GetWindow(), true);
  const int16_t w = GetWindowNumber();
  for (int16_t item = 1; item <= kCADPalItemCount; ++item) {
    if (item <= 8 || item == 18) {
      TKInitButton(true, w, item, kHelpId);
      // The buttons show pictures: each gets its entry in the button-picture table.
      const int16_t id = GetItemPictID(item, 0);
      // Both looks are registered together for the sub-palette current at this moment.
      TKRegisterButtonPict(w, item, TKGetItemRecRect(w, item), id, GetItemPictID(item, 1));
    } else {
      TKInitPictureCOCO(true, false, w, item, kHelpId, true);
      TKSetItemPicture(w, item, GetItemPictID(item, 0), false);
    }
  }
  SetCADPalItemVisibility();
  // The first loop gave the button items only a table entry; this pass sets the picture of all
  // items.
  for (int16_t item = 1; item <= kCADPalItemCount; ++item) TKSetItemPicture(w, item, GetItemPictID(item, 0), false);
  UpdateCADPalEnabling();
  if (gHooks.setWGCaption) gHooks.setWGCaption();
  // Comes last because the images read the item rectangles and values set up above.
  DrawAllCADSubPaletteImages(this);
}

// The button pictures are removed only if a window was made, but the prompt window is asked to
// close in either case.
CCADPal::~CCADPal() {
  if (HasWindow()) TKRemoveButtonPicts(GetWindowNumber());
  if (gHooks.closePromptWindow) gHooks.closePromptWindow();
}

void CCADPal::Drag(Point where) {
  WindowPtr win = GetWindow();
  if (!win) return;
  Rect before{}, after{};
  // Taken before the base class drags, because the offset is the difference of the two boxes: left
  // 100 to 130 and top 50 to 40 give dh 30 and dv -10.
  if (win->contRgn && *win->contRgn) before = (**win->contRgn).rgnBBox;
  CDlog::Drag(where);
  if (win->contRgn && *win->contRgn) after = (**win->contRgn).rgnBBox;
  const int16_t dh = int16_t(after.left - before.left), dv = int16_t(after.top - before.top);
  if ((dh || dv) && gHooks.attachedWindowsFollow && gHooks.attachedWindowsFollow() && gHooks.moveAttachedWindows)
    gHooks.moveAttachedWindows(GetWindowNumber(), dh, dv);
  // Not tied to the offset, so the prompt window is placed again even after a drag that ended
  // where it began.
  if (gHooks.promptsShown && gHooks.promptsShown() && gHooks.placePromptWindow)
    gHooks.placePromptWindow(GetWindowNumber());
}

void CCADPal::ItemHit(int16_t item, EventRecord&) { CADPalToolHit(item); }

int16_t CCADPal::GetItemPictID(int16_t item, int16_t variant) {
  return CADPalPictID(CurrentCADSubPalette(), item, variant, WizardOpen());
}

// The unpressed picture number doubles as the help index, so help follows the sub-palette: item 3
// is 29403 in the main set and 29603 in sub-palette 0.
int16_t CCADPal::GetHelpIndex(int16_t item, int16_t) { return GetItemPictID(item, 0); }

CCADPal* OpenCADPal() { return dynamic_cast<CCADPal*>(DialogObjectOf(kCADPalWindow)); }

void ShowCADPalette() {
  if (OpenCADPal()) {
    UpdateCADPalEnabling();
    if (gHooks.setWGCaption) gHooks.setWGCaption();
    ShowWindowSlot(kCADPalWindow, true);
    SelectSlot(kCADPalWindow, 1);
    return;
  }
  CCADPal* palette = new CCADPal();
  if (!OpenNewDialog(palette)) return;
}

void SetCADPalItemVisibility() {
  if (!OpenCADPal()) return;
  const int32_t sub = CurrentCADSubPalette();
  for (int16_t item = 1; item <= kCADPalItemCount; ++item)
    TKSetItemVisible(kCADPalWindow, item, CADPalItemVisible(sub, item));
}

void UpdateCADPalEnabling() {
  if (!OpenCADPal()) return;
  const bool item9 = TKGetItemValue(kCADPalWindow, 9) != 0;
  // Summed up once for all items, since without a selection hook it builds the shapes of the whole
  // selection.
  const CADPalSelection sel = Selection();
  const int32_t sub = CurrentCADSubPalette();
  for (int16_t item = 1; item <= kCADPalItemCount; ++item)
    TKEnableItem(kCADPalWindow, item, CADPalItemEnabled(sub, item, item9, sel));
}

// The same items serve several sub-palettes, so their on/off values are set anew on entry. In type
// 4 an item is on while its tool's window exists, such as item 10 with window 96; type 11 starts
// with all six off. Other types leave the values alone.
void SetCADPalSwitchStates(int32_t type) {
  if (!OpenCADPal()) return;
  if (type == 4) {
    for (const auto& [item, window] : kSub4ToolWindows)
      TKSetItemValue(kCADPalWindow, item, GetWindowOfNumber(window) ? 1 : 0, true);
  } else if (type == 11) {
    for (int16_t item = 10; item <= 15; ++item) TKSetItemValue(kCADPalWindow, item, 0, true);
  }
}

void SwitchCADSubPalette() {
  CCADPal* palette = OpenCADPal();
  if (!palette) return;
  SetCADPalItemVisibility();
  for (int16_t item = 1; item <= kCADPalItemCount; ++item)
    TKSetItemPicture(kCADPalWindow, item, palette->GetItemPictID(item, 0), true);
  // Must precede the image drawing, which picks the pressed look from these item values.
  SetCADPalSwitchStates(CurrentCADSubPalette());
  UpdateCADPalEnabling();
  DrawCADSubPaletteImage(palette, CurrentCADSubPalette());
  SelectSlot(kCADPalWindow, 1);
}

void DrawCADSubPaletteImage(CCADPal* palette, int32_t type) {
  if (!palette || !palette->HasWindow() || ZMKXGetNativeMode()) return;
  const int32_t image = CADPalImageNumber(type);
  if (image < 0 || !gHooks.imagePort) return;
  CGrafPtr port = gHooks.imagePort(image);
  if (!port) return;
  WindowPtr win = palette->GetWindow();
  const int16_t w = kCADPalWindow;
  CPortContext keep;
  SetPort(reinterpret_cast<GrafPtr>(port));
  RGBColor background = win->rgbBkColor;
  RGBBackColor(&background);
  Rect all = port->portRect;
  EraseRect(&all);
  // The sub-palette taken as current for the pictures, its own enabling and visibility.
  const int32_t saved = CurrentCADSubPalette();
  SetCurrentCADSubPalette(type);
  const bool item9 = TKGetItemValue(w, 9) != 0;
  const CADPalSelection sel = Selection();
  for (int16_t item = 1; item <= kCADPalItemCount; ++item) {
    if (!CADPalItemVisible(type, item)) continue;
    if (item == 18 && type == kCADMainSet) continue;
    const bool enabled = CADPalItemEnabled(type, item, item9, sel);
    const bool on = TKGetItemValue(w, item) != 0;
    int16_t id = palette->GetItemPictID(item, on ? 1 : 0);
    // In the main set item 3 is disabled only while item 9 is on. It then gets this picture and is
    // still dimmed below.
    if (type == kCADMainSet && item == 3 && !enabled) id = kDisabledItem3Pict;
    // The window may be showing another sub-palette, in which case items of this type can be
    // hidden and their rectangles moved away.
    const Rect box = ShownRect(TKGetItemRecRect(w, item));
    if (PicHandle pic = GetPictFromResFiles(id); pic && *pic) DrawPicture(pic, &box);
    if (!enabled) TKDimRect(&box);
  }
  SetCurrentCADSubPalette(saved);
}

void DrawAllCADSubPaletteImages(CCADPal* palette) {
  for (int32_t type : kSubPalettes) DrawCADSubPaletteImage(palette, type);
}
