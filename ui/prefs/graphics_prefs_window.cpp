/*
 * Runs a dialog whose items act as a working copy of the stored graphics preferences. Opening
 * fills the items from the record, and hits mostly change only the items. Apply then checks the
 * accuracy, re-facets the selected solids, saves the record and sets the live switches, in that
 * order. The colour slider is the exception: while the window is open its position is the
 * highlight colour, so a flag remembers an unsaved move and closing undoes it. Slot-based item
 * calls need the window, so the entry points test that it is open first.
 */
#include "ui/prefs/graphics_prefs_window.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/facet_accuracy.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t kW = kGraphicsPrefsWindow;
constexpr int16_t kFacetSlider = 12, kFacetField = 10, kColourSlider = 33, kSwatch = 32;
constexpr int16_t kAccuracyAlertList = 56, kAccuracyAlertItem = 7;
constexpr int32_t kRefacetProgressKey = 16;
constexpr int32_t kRefacetUndoKind = 10;

GraphicsPrefsHooks gHooks;
// The colour was moved since the window was filled or applied: closing puts the stored one back.
bool gColourChanged = false;

bool Open() { return SlotWindow(kW) != nullptr; }
bool On(int16_t item) { return TKGetItemValue(kW, item) != 0; }
void Set(int16_t item, bool on) { TKSetItemValue(kW, item, on ? 1 : 0, true); }

// Notes 26 and 27 tell that the extra offscreen choice takes effect at the next start.
void ShowOffscreenNotes() {
  // The notes depend on whether the offscreen port that exists now disagrees with the check: port
  // there but unchecked shows 26, no port but checked shows 27, and agreement hides both.
  const bool port = GeoOffscreenPortExists();
  const bool checked = On(25);
  TKSetItemVisible(kW, 26, port && !checked);
  TKSetItemVisible(kW, 27, !port && checked);
}

// Check 24 can be used only while 23 is on, so this has to run after each change to 23.
void EnableSecondSimCheck() { TKEnableItem(kW, 24, On(23)); }

void ShowAccuracy(int16_t field, double value) { SetItemRealPlaces(kW, field, value, 10); }

void SelectAccuracyText() { SelectDialogItemTextSlot(kW, kFacetField); }

// Apply step 1. False: the accuracy is not above 0, the user was told, nothing else happens.
bool ApplyFacetAccuracy() {
  const double accuracy = GetItemReal(kW, kFacetField);
  // The negated comparison also catches NaN, which a plain "accuracy <= 0" would let through; the
  // second test stops infinity.
  if (!(accuracy > 0) || !std::isfinite(accuracy)) {
    OK_Alert(kAccuracyAlertList, kAccuracyAlertItem);
    return false;
  }
  // The default has to be set before the loop, because RefacetSolid compares each body with it.
  // With no part open, this is all that happens.
  SetDefaultFacetTolerance(accuracy);
  if (!rPart.open) return true;
  SetPartChanged(true);
  std::vector<int32_t> solids;
  GetSolidSelectList().GetSolidsInOrder(solids);
  if (solids.empty()) return true;
  ProgressScope progress = ProgressScope::ByKey(kRefacetProgressKey, int32_t(solids.size()));
  // Pushed once ahead of the loop, so a single undo covers all the solids; with an empty selection
  // the function has already returned and no undo state is pushed.
  PushUndoState(kRefacetUndoKind);
  for (size_t i = 0; i < solids.size(); ++i) {
    RefacetSolid(solids[i]);
    RedrawSolid(solids[i]);
    // The fraction counts the solid just finished: with 4 solids it goes 0.25, 0.5, 0.75, 1.
    progress->set(double(i + 1) / double(solids.size()));
  }
  return true;
}

void SetLiveSwitchesFromItems() {
  SetRadioPairSwitch(On(15));
  SetSmoothShade(On(21));
  SetToolClipSwitch(On(22));
  SetFirstSimSwitch(On(23));
  // The switch holds the opposite of check 24, hence the negation here and the swapped 0 and 1 in
  // SetUpGraphicsPrefs.
  SetSecondSimSwitchInverse(!On(24));
  SetExtraOffscreenSwitch(true);
}

bool Apply() {
  // A stopped apply keeps everything as it was: the window stays open with the value shown,
  // so that a 0 typed by mistake never reaches the record (which would read it as unset).
  if (!ApplyFacetAccuracy()) return false;
  // The colour shown is about to become the stored one, so closing has nothing to put back.
  gColourChanged = false;
  SaveGraphicsPrefs();
  SetLiveSwitchesFromItems();
  if (!IsDisplayBarItem6And7On()) RefreshGeoWindow(false, nullptr);
  return true;
}

void RedrawGeoIfPartOpen() {
  if (gHooks.redrawGeoIfPartOpen) gHooks.redrawGeoIfPartOpen();
  else RefreshGeoWindowIfPartOpen();
}

// Drops the fraction toward zero: 7.9 gives 7.
int16_t WholeNumber(int16_t item) { return int16_t(std::trunc(GetItemReal(kW, item))); }

void StoreItemHit(int16_t window, int16_t item) {
  if (window != kW) return;
  Point where{0, 0};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // GetMouse answers in the current port's local coordinates, so this window's port is made
  // current for the call and the caller's is put back before the hit is handled.
  SetPortSlot(kW);
  GetMouse(&where);
  SetPort(saved);
  HandleGraphicsPrefsItem(item, where);
}

}  // namespace

void SetGraphicsPrefsHooks(const GraphicsPrefsHooks& hooks) { gHooks = hooks; }
const GraphicsPrefsHooks& GetGraphicsPrefsHooks() { return gHooks; }

// Positions 0, 0.5 and 1 give 16, 41 and 66; the cast cuts off any fraction, so 0.99 (65.5) gives
// 65.
int16_t ColourIndexOfPosition(double position) { return int16_t(position * 50 + 16); }
double PositionOfColourIndex(int16_t index) { return (index - 16) / 50.0; }

void OpenGraphicsPrefs() {
  // A window already open is only brought forward, not refilled, so edits not yet applied stay in
  // it.
  if (Open()) {
    SelectWindowSlot(kW, 1);
    return;
  }
  if (!NewDlogWindow(kGraphicsPrefsDlog, kW)) return;
  SetUpGraphicsPrefs();
}

void SetUpGraphicsPrefs() {
  if (!Open()) return;
  TKInitEditText(true, kW, 2, 3, 0, 0);
  TKInitEditText(true, kW, 5, 6, 0, 0);
  TKInitEditText(true, kW, kFacetField, 11, 0, 0);
  TKInitTextButton(true, kW, 1, 0);
  TKInitTextButton(true, kW, 29, 0);
  TKInitRadio(true, 15, true, kW, 15, 0);
  TKInitRadio(true, 15, false, kW, 16, 0);
  TKInitCheck(true, GetSmoothShade() ? 1 : 0, kW, 21, 0);
  TKInitCheck(true, GetExtraOffscreenSwitch() ? 1 : 0, kW, 25, 0);
  TKInitCheck(true, GetToolClipSwitch() ? 1 : 0, kW, 22, 0);
  TKInitCheck(true, GetFirstSimSwitch() ? 1 : 0, kW, 23, 0);
  TKInitCheck(true, GetSecondSimSwitchInverse() ? 0 : 1, kW, 24, 0);
  TKInitStaticText(true, kW, 26, 0);
  TKInitStaticText(true, kW, 27, 0);
  ShowOffscreenNotes();
  TKInitCheck(true, 0, kW, 28, 0);
  RefreshControlModeItem();
  TKInitThrottle(true, kW, kFacetSlider, FacetSliderMoved, 0);
  TKInitThrottle(true, kW, kColourSlider, DrawColourSwatch, 0);
  for (int16_t item : {9, 14, 18, 20, 31, 35}) {
    TKInitStaticText(false, kW, item, 0);
    FitItemToText(kW, item);
  }
  for (int16_t item : {8, 13, 17, 19, 30, 34}) TKInitFrame(false, kW, item, -1);
  // The items must be initialised before they are filled, and filled before the next two calls,
  // which read the accuracy field and check 23.
  FillGraphicsPrefs();
  SyncFacetSliderFromItem(kW, kFacetSlider, kFacetField);
  EnableSecondSimCheck();
  SelectDialogItemTextSlot(kW, 2);
  ShowWindowSlot(kW, true);
}

void FillGraphicsPrefs() {
  if (!Open()) return;
  ReapplyGraphicsPrefs();
  const GraphicsPrefs& g = CurrentGraphicsPrefs();
  // One flag drives the radio pair, so exactly one of 15 and 16 is on.
  Set(15, g.flags[0] != 0);
  Set(16, g.flags[0] == 0);
  Set(25, g.flags[1] != 0);
  Set(21, g.flags[2] != 0);
  Set(22, g.flags[3] != 0);
  Set(23, g.flags[4] != 0);
  Set(24, g.flags[5] != 0);
  ShowAccuracy(kFacetField, g.facetAccuracy);
  SetItemRealPlaces(kW, 2, g.values[0], 0);
  SetItemRealPlaces(kW, 5, g.values[1], 0);
  TKSetThrottleValue(kW, kColourSlider, PositionOfColourIndex(g.values[2]), true);
  gColourChanged = false;
}

void SaveGraphicsPrefs() {
  if (!Open()) return;
  // Starting from a copy of the record keeps whatever has no item here. The accuracy is taken from
  // the field without a test, so Apply runs ApplyFacetAccuracy first.
  GraphicsPrefs g = CurrentGraphicsPrefs();  // offset 14 as stored
  g.facetAccuracy = GetItemReal(kW, kFacetField);
  g.flags[0] = On(15) ? 1 : 0;
  g.flags[1] = On(25) ? 1 : 0;
  g.flags[2] = On(21) ? 1 : 0;
  g.flags[3] = On(22) ? 1 : 0;
  g.flags[4] = On(23) ? 1 : 0;
  g.flags[5] = On(24) ? 1 : 0;
  g.values[0] = WholeNumber(2);
  g.values[1] = WholeNumber(5);
  g.values[2] = ColourIndexOfPosition(TKGetThrottleValue(kW, kColourSlider));
  StoreGraphicsPrefs(g);
  if (gHooks.tellFirstSimSwitch) gHooks.tellFirstSimSwitch(g.flags[4] != 0);
  ChangePartFacetAccy(g.facetAccuracy);
}

bool HandleGraphicsPrefsItem(int16_t item, Point where) {
  if (!Open()) return true;
  switch (item) {
    case 1: return Apply();
    case kFacetField: SyncFacetSliderFromItem(kW, kFacetSlider, kFacetField); break;
    case kFacetSlider:
      TKTrackThrottle(kW, kFacetSlider, where);
      // Called once more with the final position after tracking, so the accuracy field agrees with
      // where the slider was left.
      FacetSliderMoved(kW, kFacetSlider, TKGetThrottleValue(kW, kFacetSlider));
      break;
    case 15:
    case 16: TKSetRadioInGroup(kW, item, 15); break;
    case 21:
    case 22:
    case 24:
    case 28: Set(item, !On(item)); break;
    case 23:
      Set(23, !On(23));
      EnableSecondSimCheck();
      break;
    case 25:
      Set(25, !On(25));
      ShowOffscreenNotes();
      break;
    case 29:
      if (gHooks.showMachSimSettings) gHooks.showMachSimSettings();
      break;
    case kColourSlider:
      TKTrackThrottle(kW, kColourSlider, where);
      // The redraw previews the colour without saving it, since GetGraphicsPrefColour reads the
      // slider while the window is open.
      RedrawGeoIfPartOpen();
      gColourChanged = true;
      break;
    default: break;
  }
  return true;
}

void SyncFacetSliderFromItem(int16_t window, int16_t slider, int16_t field) {
  SliderFromAccuracy(window, slider, field);
}

void FacetSliderMoved(int16_t window, int16_t, double position) {
  SetFacetValueFromSlider(window, position, kFacetField);
}

// Paints the swatch black and draws a cross in the chosen colour through its middle. It can be
// called in the middle of other drawing, so port, pen and fore colour are saved and restored.
void DrawColourSwatch(int16_t window, int16_t, double position) {
  WindowPtr w = SlotWindow(window);
  if (!w) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(w, kSwatch, &type, &h, &box);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  RGBColor fore{};
  GetForeColor(&fore);
  PenState pen{};
  GetPenState(&pen);
  PenNormal();
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  PaintRect(&box);
  RGBColor c{};
  Index2Color(ColourIndexOfPosition(position), &c);
  RGBForeColor(&c);
  const int16_t midV = int16_t((box.top + box.bottom) / 2), midH = int16_t((box.left + box.right) / 2);
  MoveTo(box.left, midV);
  LineTo(int16_t(box.right - 2), midV);
  MoveTo(midH, box.top);
  LineTo(midH, int16_t(box.bottom - 2));
  SetPenState(&pen);
  RGBForeColor(&fore);
  SetPort(saved);
}

void DrawGraphicsPrefsColour() {
  if (!Open()) return;
  DrawColourSwatch(kW, kColourSlider, TKGetThrottleValue(kW, kColourSlider));
}

void CloseGraphicsPrefs() {
  if (!gColourChanged) return;
  // The slider goes back before the redraw; otherwise a window still open would hand the previewed
  // colour to GetGraphicsPrefColour again.
  if (Open())
    TKSetThrottleValue(kW, kColourSlider, PositionOfColourIndex(CurrentGraphicsPrefs().values[2]),
                       false);
  gColourChanged = false;
  RedrawGeoIfPartOpen();
}

void GetGraphicsPrefColour(RGBColor* out) {
  if (!out) return;
  const int16_t index = Open() ? ColourIndexOfPosition(TKGetThrottleValue(kW, kColourSlider))
                               : CurrentGraphicsPrefs().values[2];
  Index2Color(index, out);
}

void RefreshControlModeItem() {
  if (!Open()) return;
  // With the hooks unset, the check is off and enabled.
  Set(28, gHooks.isMachSimExtraOn && gHooks.isMachSimExtraOn());
  TKEnableItem(kW, 28, !(gHooks.controlMode && gHooks.controlMode()));
}

bool RefacetSolid(int32_t solid) {
  SolidRec rec;
  if (!GetSolidRec(rec, solid)) return false;
  double now = 0, wanted = 0;
  GetBodyFacetTolerance(CBiId(rec.bodyId), &now);
  GetDefaultFacetTolerance(&wanted);
  // An exact comparison, so a body already at the default is not faceted again. False also covers
  // a solid without a record.
  if (now == wanted) return false;
  ResetSolidFacetTolerance(solid);
  return true;
}

void RedrawSolid(int32_t solid) {
  SolidRec rec;
  if (!GetSolidRec(rec, solid)) return;
  InvalBodyBox(CBiId(rec.bodyId), rec.cs);
}

void InstallGraphicsPrefsWindow() {
  RegisterWindowItemHandler(kW, {StoreItemHit, nullptr});
  // The current hooks are fetched and one is replaced, so those set by others survive.
  GraphicsSwitchHooks s = GetGraphicsSwitchHooks();
  s.showFacetAccuracy = [](double accuracy) {
    if (!Open()) return;
    ShowAccuracy(kFacetField, accuracy);
    SyncFacetSliderFromItem(kW, kFacetSlider, kFacetField);
  };
  SetGraphicsSwitchHooks(s);
}
