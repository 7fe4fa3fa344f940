/*
 * Opens six numbered dialog windows, fills their items from stored defaults and turns item hits
 * into geometry constructions. OpenConstructionWindow makes a CConstructionWindow and calls
 * SetUpConstructionWindow, which picks one set-up function by window number; hits come back
 * through ItemHit to HandleConstructionItem. Each set-up creates the items first, then loads the
 * defaults, and only then derives visibility and enabling from the loaded values. ChangedDefaults
 * writes the values back, from the handlers of windows 45 and 99 and from the destructor.
 */
#include "ui/dialogs/cadpalette/construction_windows.h"

#include "display/geowindow/display_options.h"
#include "document/defaults/dlog_records.h"
#include "geometry/constructions/constructions.h"
#include "geometry/select_list.h"
#include "pathdata/constructions/corner_constructions.h"
#include "pathdata/constructions/polygon_constructions.h"
#include "pathdata/curvetools/connect_points.h"
#include "services/font_resources.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "ui/dialogs/cad_palette.h"
#include "platform/dialogs.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/display_toolbar.h"
#include "ui/processdlg/plane_items.h"

#include <algorithm>
#include <vector>

namespace {

// Each pointer is null until SetConstructionWindowHooks is called, so every use here tests its
// pointer first and skips the step when it is unset.
ConstructionWindowHooks gHooks;

// Pick kinds of the numeric fields (what a picked entity puts into them).
constexpr int32_t kPickNone = 0, kPickX = 1, kPickY = 2, kPickZ = 3, kPickRadius = 7, kPickLength = 9;
constexpr int32_t kCoordFormat = 5;
constexpr int32_t kCountFormat = 0;
constexpr int16_t kToolbarGeometryItem = 5;
constexpr size_t kRectReferenceOffset = 53;
// Choices count from 0 while the items count from 21, so choice 4 is item 25, the middle one of 21
// to 29.
constexpr int32_t kRectReferenceCentre = 4;

// Rows fill these fields by position. The check comes last so that a row can leave it out and take
// kTKCheckAny; the count fields name kTKCheckPositiveWhole instead.
struct Numeric {
  int16_t item, frame;
  int32_t format, pick;
  int16_t group;
  int32_t check = kTKCheckAny;
};

void Numbers(int16_t w, std::initializer_list<Numeric> fields) {
  for (const Numeric& f : fields)
    TKInitNumericEditText(true, w, f.item, f.frame, f.check, 0, f.format, f.pick, f.group, nullptr, nullptr, nullptr);
}

void Statics(int16_t w, std::initializer_list<int16_t> items) {
  for (int16_t i : items) TKInitStaticText(true, w, i, 0);
}

// A nonzero item value counts as on, which lets the same test serve check boxes, radio buttons and
// picture buttons.
bool On(int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; }

// The range 0 to 32767 covers the whole text, so the first key typed replaces the value. A window
// that is not open, or is not a dialog, is left alone.
void SelectText(int16_t w, int16_t item) {
  if (WindowPtr p = GetWindowOfNumber(w); p && IsDialog(p)) SelectDialogItemText(p, item, 0, 32767);
}

// The items that follow window 27's equal-steps box: the step angle is typed only for unequal
// steps, and the picture shows which.
void ShowBoltCircleSteps() {
  // With box 22 on, picture 26 takes the place of picture 4, text 25 is hidden and field 21 is
  // disabled but not hidden. Nothing is remembered between calls, so this has to run after each
  // change of the box.
  const bool equal = On(kBoltCircleWindow, 22);
  TKSetItemVisible(kBoltCircleWindow, 4, !equal);
  TKSetItemVisible(kBoltCircleWindow, 26, equal);
  TKEnableItem(kBoltCircleWindow, 21, !equal);
  TKSetItemVisible(kBoltCircleWindow, 25, !equal);
}

// Box 34 decides which of pictures 2 and 36 shows; they always get opposite visibility. It is
// called after the defaults are loaded and again after each toggle, since the box itself does not
// move the pictures.
void ShowPointGridPicture() {
  const bool outline = On(kPointGridWindow, 34);
  TKSetItemVisible(kPointGridWindow, 2, !outline);
  TKSetItemVisible(kPointGridWindow, 36, outline);
}

void SetUpBoltCircle() {
  constexpr int16_t w = kBoltCircleWindow;
  TKInitTextButton(true, w, 1, 0);
  TKInitRadio(true, 1, true, w, 2, 0);
  TKInitRadio(true, 1, false, w, 3, 0);
  TKInitCheck(true, 0, w, 22, 0);
  Numbers(w, {{8, 16, kCoordFormat, kPickX, 1},
              {9, 17, kCoordFormat, kPickY, 1},
              {6, 19, kCoordFormat, kPickZ, 1},
              {23, 10, kCoordFormat, kPickLength, 0},
              {7, 20, kCountFormat, kPickNone, 0, kTKCheckPositiveWhole},
              {5, 18, kCoordFormat, kPickRadius, 0},
              {21, 24, kCoordFormat, kPickLength, 0}});
  TKInitGenericItem(true, w, 4, 0);
  TKInitGenericItem(true, w, 26, 0);
  Statics(w, {11, 12, 13, 14, 15, 25, 27});
  ShowDlogDefaults(w);
  // This reads box 22, so it has to follow ShowDlogDefaults; run earlier, it would show the state
  // of the box before its stored value arrived.
  ShowBoltCircleSteps();
  UpdateAxisLabels(w);
  SelectText(w, 5);
}

void SetUpPointGrid() {
  constexpr int16_t w = kPointGridWindow;
  TKInitTextButton(true, w, 1, 0);
  TKInitCheck(true, 0, w, 34, 0);
  TKInitGenericItem(true, w, 2, 0);
  TKInitGenericItem(true, w, 36, 0);
  Numbers(w, {{3, 21, kCoordFormat, kPickNone, 0},
              {5, 22, kCoordFormat, kPickNone, 0},
              {11, 23, kCoordFormat, kPickX, 1},
              {9, 24, kCoordFormat, kPickY, 1},
              {19, 29, kCoordFormat, kPickZ, 1},
              {17, 26, kCoordFormat, kPickNone, 0},
              {15, 25, kCoordFormat, kPickNone, 0},
              {13, 28, kCountFormat, kPickNone, 0, kTKCheckPositiveWhole},
              {7, 27, kCountFormat, kPickNone, 0, kTKCheckPositiveWhole}});
  Statics(w, {6, 4, 14, 12, 10, 8, 20});
  ShowDlogDefaults(w);
  ShowPointGridPicture();
  UpdateAxisLabels(w);
  // On a lathe part the fields along a diameter axis show diameters.
  UpdateDiameterItems(w);
  SelectText(w, 3);
}

void SetUpRectangle() {
  constexpr int16_t w = kRectangleWindow;
  TKInitTextButton(true, w, 1, 0);
  // The reference point entries: the chosen one is framed, the window's defaults keep which.
  for (int16_t i = 21; i <= 29; ++i) TKInitGenericItem(true, w, i, 0);
  TKInitCheck(true, 0, w, 20, 0);
  // The rows of one point carry the same group number: 2 for the first X and Y, 1 for the second X
  // and Y with the Z. The radius belongs to no point and has 0.
  Numbers(w, {{2, 3, kCoordFormat, kPickX, 2},
              {5, 6, kCoordFormat, kPickY, 2},
              {8, 9, kCoordFormat, kPickX, 1},
              {11, 12, kCoordFormat, kPickY, 1},
              {15, 16, kCoordFormat, kPickZ, 1},
              {18, 19, kCoordFormat, kPickRadius, 0}});
  Statics(w, {4, 7, 17, 13, 14, 10});
  ShowDlogDefaults(w);
  // Field 18 is open for typing only while box 20 is on. The same rule is applied again in
  // HandleConstructionItem when the box is toggled, so a change here belongs there too.
  TKEnableItem(w, 18, On(w, 20));
  // The choice is read from the stored record, not from an item's value. A stored 4 gives
  // placement 4 and frames item 21 + 4 = 25.
  const int32_t ref = RectangleReferenceChoice();
  SetRectanglePlacement(RectanglePlacement{ref});
  if (gHooks.frameEntry) gHooks.frameEntry(int16_t(21 + ref));
  UpdateAxisLabels(w);
  // On a lathe part the fields along a diameter axis show diameters.
  UpdateDiameterItems(w);
  SelectText(w, 2);
}

void SetUpPolygon() {
  constexpr int16_t w = kPolygonWindow;
  TKInitTextButton(true, w, 1, 0);
  TKInitRadio(true, 1, true, w, 6, 0);
  TKInitRadio(true, 1, false, w, 7, 0);
  TKInitCheck(true, 0, w, 22, 0);
  Numbers(w, {{3, 4, kCountFormat, kPickNone, 0, kTKCheckPositiveWhole},
              {8, 9, kCoordFormat, kPickNone, 0},
              {10, 11, kCoordFormat, kPickX, 1},
              {13, 14, kCoordFormat, kPickY, 1},
              {17, 18, kCoordFormat, kPickZ, 1},
              {20, 21, kCoordFormat, kPickRadius, 0}});
  Statics(w, {2, 5, 12, 15, 19, 16});
  ShowDlogDefaults(w);
  // The record keeps radio 6; its partner shows the other choice.
  TKSetRadio(w, On(w, 6) ? 6 : 7);
  TKEnableItem(w, 20, On(w, 22));
  UpdateAxisLabels(w);
  // On a lathe part the fields along a diameter axis show diameters.
  UpdateDiameterItems(w);
  SelectText(w, 3);
}

// The fillet and chamfer palette: one picture button per mode, the radius or distance in item 8.
void SetUpFillet() {
  constexpr int16_t w = kFilletWindow;
  TKInitButton(true, w, 1, 0);
  TKInitButton(true, w, 2, 0);
  // The clamp keeps 3 + mode within the buttons 3 to 6, so exactly one of them starts on. A kind
  // of 7, for instance, becomes mode 3 and button 6.
  const int32_t mode = std::clamp(GetFilletChamferKind(), 0, 3);
  for (int16_t i = 3; i <= 6; ++i) TKInitPictureButton(true, i == 3 + mode, w, i, 0, 3);
  Numbers(w, {{8, 9, kCoordFormat, kPickRadius, 0, kTKCheckPositive}});
  Statics(w, {7});
  ShowDlogDefaults(w);
  // The stored choice is the one the corners are made with.
  const int16_t on = TKFirstOnItem(w, 3, 6);
  // A result below 3 is taken as no button being on, and the kind then stays as it was. Otherwise
  // button 5, for example, makes the kind 2.
  if (on >= 3) SetFilletChamferKind(on - 3);
  if (gHooks.placeBelowPalette) gHooks.placeBelowPalette(w);
  SelectText(w, 8);
}

// Picture buttons 3, 4 and 5 give modes 0, 1 and 2; with none of them on the mode falls back to 0.
// The buttons are the only place the mode is kept.
int32_t ConnectPointsMode() {
  const int16_t on = TKFirstOnItem(kConnectPointsWindow, 3, 5);
  return on >= 3 ? on - 3 : 0;
}

// Window 99's items by its mode: the parameterisation pop-up belongs to the fitted curve, the
// tolerance and the closed box to the lines and the fitted curve (the control polygon takes
// the points as they are).
void ShowConnectPointsItems() {
  constexpr int16_t w = kConnectPointsWindow;
  const int32_t mode = ConnectPointsMode();
  TKSetItemVisible(w, 10, mode == 1);
  // These four go together: 6 is the text, 7 the tolerance, 8 its frame and 9 the closed box.
  for (int16_t i = 6; i <= 9; ++i) TKSetItemVisible(w, i, mode != 2);
}

void SetUpConnectPoints() {
  constexpr int16_t w = kConnectPointsWindow;
  TKInitButton(true, w, 2, 0);
  TKInitButton(true, w, 1, 0);
  TKInitPictureButton(true, true, w, 3, 0, 3);
  TKInitPictureButton(true, false, w, 4, 0, 3);
  TKInitPictureButton(true, false, w, 5, 0, 3);
  Numbers(w, {{7, 8, kCoordFormat, kPickNone, 0}});
  Statics(w, {6});
  TKInitCheck(true, 0, w, 9, 0);
  TKInitPopUp(true, 300, 1, w, 10, 0, true);
  ShowDlogDefaults(w);
  // Item 1 connects the selected points, so it is enabled only if the selection holds something at
  // the time of set-up.
  TKEnableItem(w, 1, !GetGeoSelectList().Empty());
  ShowConnectPointsItems();
  if (gHooks.placeBelowPalette) gHooks.placeBelowPalette(w);
  SelectText(w, 7);
}

// Without the toolkit's close hook nothing is closed, so code that follows a call cannot take the
// window as gone.
void Close(int16_t window) {
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}

// Back to the palette's main level, drawn again.
void PaletteToMainLevel() {
  // The level is set first because SwitchCADSubPalette takes no argument and works from the
  // current one. With the palette closed only the level is changed.
  SetCurrentCADSubPalette(kCADMainSet);
  if (OpenCADPal()) SwitchCADSubPalette();
}

void HandleFilletItem(int16_t item) {
  constexpr int16_t w = kFilletWindow;
  if (item == 1) {
    // Mode and value are taken while the window is open, because item 8 cannot be read once Close
    // has run.
    const int32_t mode = std::clamp(GetFilletChamferKind(), 0, 3);
    const double value = GetItemReal(w, 8);
    // The window's values are kept before it goes.
    ChangedDefaults(w);
    // Mode 0 is the fillet. Modes 1 to 3 share one call that receives only the distance; which of
    // them is meant is held by SetFilletChamferKind and not passed along.
    if (mode == 0) {
      FilletSelectedPoints(value);
    } else {
      ChamferSelectedPoints(value);
    }
    Close(w);
  } else if (item == 2) {
    ChangedDefaults(w);
    Close(w);
    PaletteToMainLevel();
  } else if (item >= 3 && item <= 6) {
    TKSelectPictButton(w, item, true);
    SetFilletChamferKind(item - 3);
    SetUpFillet();
  } else {
    // Other items leave early, so they neither store defaults nor reach the selection hook.
    return;
  }
  // After a successful Close there are no items left to read, and the values were stored before
  // it. This saves them for a mode change, where the window stays open.
  if (GetWindowOfNumber(w)) ChangedDefaults(w);
  if (gHooks.selectionChanged) gHooks.selectionChanged();
}

void HandleConnectPointsItem(int16_t item) {
  constexpr int16_t w = kConnectPointsWindow;
  switch (item) {
    case 1: {
      // The mode by the chosen picture button, closed by check box 9, the tolerance of item 7
      // and the parameterisation chosen in pop-up 10.
      const bool closed = On(w, 9);
      const double tolerance = GetItemReal(w, 7);
      const int16_t entry = TKGetPopUpValue(w, 10);
      // The items are read and stored before the connection runs and the window closes; the next
      // opening then starts from these values.
      ChangedDefaults(w);
      ConnectPointsDialogOK(On(w, 3), On(w, 4), On(w, 5), closed, tolerance, entry);
      Close(w);
      PaletteToMainLevel();
      return;
    }
    case 2:
      ChangedDefaults(w);
      Close(w);
      PaletteToMainLevel();
      return;
    case 3:
    case 4:
    case 5:
      TKSelectPictButton(w, item, true);
      ShowConnectPointsItems();
      // Button 5 is mode 2, where field 7 has just been hidden, so there is no text to select.
      if (item != 5) SelectText(w, 7);
      break;
    case 9: TKToggleCheck(w, item); break;
    case 10: {
      TKTrackPopUp(w, item, true, nullptr);
      // Font record 13 is the one OpenConstructionWindow gives this window; it is set again after
      // the pop-up has been tracked.
      FontRec f{0, 10};
      GetFontRes(&f, 13);
      SetDlogEditFont(w, f.font, f.size, false);
      break;
    }
    default: return;
  }
  ChangedDefaults(w);
}

void RunConstruction(int16_t window) {
  switch (window) {
    case kBoltCircleWindow: CreateBoltCircle(); return;
    case kPointGridWindow: CreatePointGrid(); return;
    case kRectangleWindow: CreateRectangleFromDialog(); return;
    case kPolygonWindow: CreatePolygonFromDialog(); return;
    default: return;
  }
}

// The busy title goes up before the construction and the idle title comes back after it. The
// window is looked up again in between, because the construction may have closed it.
void Apply(int16_t window) {
  if (gHooks.showBusy) gHooks.showBusy(window);
  // The points of the bolt circle and the grid are geometry: shown, so that they can be seen.
  if ((window == kBoltCircleWindow || window == kPointGridWindow) && IsToolbarOpen() &&
      TKGetItemValue(kToolbarWindow, kToolbarGeometryItem) == 0)
    HandleDisplayBarItem(kToolbarGeometryItem);
  RunConstruction(window);
  if (GetWindowOfNumber(window) && gHooks.showIdle) gHooks.showIdle(window);
}

// The result 0 means that the number is not a construction window, and IsConstructionWindow and
// OpenConstructionWindow both rely on it. A new window needs an entry here, one in
// SetUpConstructionWindow and a branch in HandleConstructionItem.
int16_t DlogOf(int16_t window) {
  switch (window) {
    case kBoltCircleWindow: return kBoltCircleDlog;
    case kPointGridWindow: return kPointGridDlog;
    case kRectangleWindow: return kRectangleDlog;
    case kPolygonWindow: return kPolygonDlog;
    case kFilletWindow: return kFilletDlog;
    case kConnectPointsWindow: return kConnectPointsDlog;
    default: return 0;
  }
}

}  // namespace

// The structure is copied, so the caller's object need not outlive the call, and later changes to
// it have no effect here.
void SetConstructionWindowHooks(const ConstructionWindowHooks& hooks) { gHooks = hooks; }

CConstructionWindow::CConstructionWindow(int16_t dlogId, int16_t window) : CDlog(dlogId, window, false) {}

CConstructionWindow::~CConstructionWindow() {
  // Both tests come first because the values are read from the window's items: the object may have
  // no window, or its number may no longer lead to one.
  if (HasWindow() && GetWindowOfNumber(GetWindowNumber())) ChangedDefaults(GetWindowNumber());
}

void CConstructionWindow::ItemHit(int16_t item, EventRecord&) { HandleConstructionItem(GetWindowNumber(), item); }

bool IsConstructionWindow(int16_t window) { return DlogOf(window) != 0; }

void SetUpConstructionWindow(int16_t window) {
  // A window that is not open, or has no toolkit items yet, is passed over silently; the set-up
  // functions below can therefore assume both.
  if (!GetWindowOfNumber(window) || TKGetLastItem(window) < 1) return;
  switch (window) {
    case kBoltCircleWindow: SetUpBoltCircle(); return;
    case kPointGridWindow: SetUpPointGrid(); return;
    case kRectangleWindow: SetUpRectangle(); return;
    case kPolygonWindow: SetUpPolygon(); return;
    case kFilletWindow: SetUpFillet(); return;
    case kConnectPointsWindow: SetUpConnectPoints(); return;
    default: return;
  }
}

bool OpenConstructionWindow(int16_t window) {
  const int16_t dlog = DlogOf(window);
  if (dlog == 0) return false;
  const bool belowPalette = window == kFilletWindow || window == kConnectPointsWindow;
  if (GetWindowOfNumber(window)) {
    // An open palette window is left as it stands, neither set up again nor brought forward, and
    // still counts as a success.
    if (belowPalette) return true;
    if (window == kRectangleWindow || window == kPolygonWindow) {
      if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
      return false;
    }
    ShowWindowSlot(window, false);
    SelectWindowSlot(window, 1);
    return true;
  }
  // The pointer goes to OpenNewDialog and is not used here again; from then on the window is
  // reached by its number alone.
  auto* dialog = new CConstructionWindow(dlog, window);
  if (!OpenNewDialog(dialog)) return false;
  if (belowPalette) {
    FontRec f{0, 10};
    GetFontRes(&f, window == kFilletWindow ? 12 : 13);
    SetDlogEditFont(window, f.font, f.size, false);
  }
  SetUpConstructionWindow(window);
  // Showing comes after the set-up, so the window appears with its defaults already in the fields.
  ShowWindowSlot(window, false);
  // The palettes below the CAD palette leave the front to it.
  if (!belowPalette) SelectWindowSlot(window, 1);
  return true;
}

void HandleConstructionItem(int16_t window, int16_t item) {
  if (!GetWindowOfNumber(window)) return;
  if (window == kFilletWindow) {
    HandleFilletItem(item);
    return;
  }
  if (window == kConnectPointsWindow) {
    HandleConnectPointsItem(item);
    return;
  }
  // Windows 45 and 99 have returned by now, since they give item 1 their own meaning and close
  // afterwards. For the other four it always applies the construction.
  if (item == 1) {
    Apply(window);
    return;
  }
  switch (window) {
    case kBoltCircleWindow:
      if (item == 2 || item == 3) {
        TKSetRadio(window, item);
      } else if (item == 22) {
        TKToggleCheck(window, item);
        ShowBoltCircleSteps();
      }
      return;
    case kPointGridWindow:
      if (item == 34) {
        TKToggleCheck(window, item);
        ShowPointGridPicture();
      }
      return;
    case kRectangleWindow:
      if (item == 20) {
        TKToggleCheck(window, item);
        TKEnableItem(window, 18, On(window, 20));
      } else if (item >= 21 && item <= 29) {
        // Item 25 gives 4 to both calls, while the hook receives the item number itself.
        // SetUpRectangle does the reverse and adds 21 back, so the two offsets have to stay equal.
        StoreRectShapeCount(item - 21);
        SetRectanglePlacement(RectanglePlacement{item - 21});
        if (gHooks.frameEntry) gHooks.frameEntry(item);
      }
      return;
    case kPolygonWindow:
      if (item == 6 || item == 7) {
        TKSetRadio(window, item);
      } else if (item == 22) {
        TKToggleCheck(window, item);
        TKEnableItem(window, 20, On(window, 22));
      }
      return;
    default:
      return;
  }
}

int32_t RectangleReferenceChoice() {
  const std::vector<uint8_t> b = GetDlogRecord(kRectangleWindow);
  // A record shorter than 53 + 4 = 57 bytes, an empty one included, cannot hold the four-byte
  // number and yields the centre.
  if (b.size() < kRectReferenceOffset + 4) return kRectReferenceCentre;
  const int32_t v = GetRecI32(b.data(), kRectReferenceOffset);
  // A damaged record keeps the centre rather than naming an item that is not there.
  return v >= 0 && v <= 8 ? v : kRectReferenceCentre;
}
