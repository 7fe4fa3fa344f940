/*
 * Edits the entry values of helix, ramp and user plunge, keeping linked numbers such as slope,
 * angle and length in step. A constructor loads the section's defaults if the kind was just
 * chosen, then shows the record; the helix and ramp also commit item 5 once so that the value
 * derived from it fits the current tool. After that StoreItem works on a copy of the record,
 * recomputes what depends on the changed item, and writes the copy to the process and to the
 * defaults. OpenEntryDialog picks the class by window number.
 */
#include "ui/processdlg/entry_dialogs.h"

#include <cmath>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/drill_rules.h"

namespace {

template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
constexpr auto kMode = F<int32_t>(3708);     // helix direction, ramp mode
// This double covers bytes 3708 to 3715 and so overlaps the mode and the start of kValue2. The
// block therefore holds the values of one entry kind at a time; writing the plunge point
// overwrites the mode.
constexpr auto kPlungeX = F<double>(3708);
constexpr auto kPlungeY = F<double>(3716);
constexpr auto kValue2 = F<double>(3712);
constexpr auto kSlope = F<double>(3720);
constexpr auto kRelative = F<double>(3728);  // item 5 over the tool radius
constexpr auto kRampLength = F<double>(3736);
constexpr auto kValue44 = F<double>(3744);    // helix diameter, ramp mode 3 value

constexpr int16_t kPlungeDefaults = 4, kRampDefaults = 35, kHelixDefaults = 36;

// Returns a copy, so a change reaches the process only when the copy is handed to Store.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}
void Store(const trOpInfo& r) { SetProcessOpInfo(GetCurrentProcess(), r); }

// Answers 0 without a tool or for a tool whose type is not 0, which makes the two ToolRelative
// functions pass values through unchanged.
double Radius() {
  const int16_t tool = GetProcessTool(GetCurrentProcess());
  return tool > 0 && GetToolType(tool) == 0 ? GetMTlRad(tool) : 0.0;
}

void ShowValue(int16_t window, int16_t item, double value) {
  // Skips an item the window does not have.
  if (TKItemRec(window, item)) SetItemReal(window, item, value);
}

void SetZLabel(int16_t window) {
  char unit[256] = {};
  // The unit text depends on the part's units, so Refresh calls this again to keep the label
  // current.
  getlocalresstr(unit, 5, PartUnitsInches() ? 20 : 21);
  TKSetItemTitle(window, 11, (std::string("Z/") + unit).c_str());
}

// The change filter: the typed value against the one the record implies, rounded at the
// dialogs' precision.
bool Differs(int16_t window, int16_t item, double implied) {
  int16_t p = GetRealPrecision();
  // The precision can come back negative; the comparison takes its magnitude.
  if (p < 0) p = int16_t(-p);
  return DrillValueDiffers(GetItemReal(window, item), implied, p, xAccuracy);
}

// The focused edit item chooses the picture. The angle item is a parameter because it is 19 in the
// helix and 23 in the ramp.
int16_t PictureOf(int16_t focus, int16_t angleItem) {
  if (focus == 5) return 3202;
  if (focus == 8) return 3205;
  if (focus == 12) return 3204;
  if (focus == angleItem) return 3203;
  return 3201;
}

void ShowPicture(int16_t window, int16_t item, int16_t pict) { TKInitBGPict(true, window, item, pict, 0, false, false); }

}  // namespace

// With radius 4 a typed 6 is stored as 1.5; if the tool is then changed to radius 5,
// ToolRelativeShown gives 7.5, so the value scales with the tool.
double ToolRelativeStored(double typed, double radius) { return radius > 0 ? typed / radius : typed; }
double ToolRelativeShown(double stored, double radius) { return radius > 0 ? stored * radius : stored; }

// ---- Helix ---------------------------------------------------------------------------------

CHelix::CHelix(int16_t dlogId, int16_t window, bool kindChosen) : CDlog(dlogId, window, false), kindChosen_(kindChosen) {
  if (!HasWindow()) return;
  const int16_t s = window;
  TKInitGenericItem(true, s, 1, 0);
  TKSetItemVisible(s, 1, false);
  for (int16_t i : {2, 5, 8, 12, 19})
    TKInitNumericEditText(true, s, i, int16_t(i + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  const trOpInfo before = Record();
  TKInitRadio(true, 1, before.get(kMode) == 1, s, 15, 0);
  TKInitRadio(true, 1, before.get(kMode) == 0, s, 16, 0);
  for (int16_t i : {4, 7, 10, 11, 14, 18, 21, 22}) TKInitStaticText(true, s, i, 0);
  TKInitFrame(true, s, 17, -1);
  ShowPicture(s, 23, 3201);
  // The defaults go into the record before ShowValues reads it. A nonzero answer from the load
  // leaves the record as it was.
  if (kindChosen_) {
    trOpInfo r = Record();
    if (LoadProcessDefaults(r, kHelixDefaults) == 0) Store(r);
  }
  ShowValues();
  SetZLabel(s);
  // Item 5 was just filled from the record, so the change filter would find nothing new and stop.
  // The flag lets this commit through, which recomputes kValue44 and item 12 for the present tool
  // radius.
  opening_ = true;
  StoreItem(5);
  opening_ = false;
  EventRecord e{};
  // Not a radio item, so this just brings the picture in line with the edit item that has the
  // focus.
  ItemHit(8, e);
}

CHelix::~CHelix() = default;

void CHelix::ShowValues() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  ShowValue(s, 2, r.get(kValue2));
  ShowValue(s, 8, r.get(kSlope));
  ShowValue(s, 12, r.get(kValue44));
  ShowValue(s, 5, ToolRelativeShown(r.get(kRelative), Radius()));
  // The angle has no field of its own and is derived from the slope: slope 1 shows 45.
  ShowValue(s, 19, AtanDegrees(r.get(kSlope)));
  TKSetRadioValue(s, 15, r.get(kMode) == 1 ? 1 : 0);
  TKSetRadioValue(s, 16, r.get(kMode) == 0 ? 1 : 0);
}

void CHelix::Refresh() {
  CDlog::Refresh();
  SetZLabel(GetWindowNumber());
}

void CHelix::SetPicture() {
  const int16_t s = GetWindowNumber();
  const int16_t pict = PictureOf(GetCurEditItem(s), 19);
  // Avoids setting the same picture again. picture_ starts at 3201, the picture the constructor
  // shows.
  if (pict == picture_) return;
  picture_ = pict;
  ShowPicture(s, 23, pict);
}

void CHelix::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  // Changes the control only; StoreItem writes the mode.
  if (item == 15 || item == 16) TKSetRadio(GetWindowNumber(), item);
  SetPicture();
}

int16_t CHelix::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  const double R = Radius();
  const double typed = TKItemRec(s, item) && TKItemRec(s, item)->kind == kTKNumericEditText ? GetItemReal(s, item) : 0;
  // A value that is not a finite number never reaches the record or the defaults.
  if (!std::isfinite(typed)) return 1;
  switch (item) {
    case 5: case 8: case 12: case 19: {
      // The value the record already implies for the item. The angle is compared with the slope
      // shown in item 8, since it is not stored. A commit that matches ends here, before linked
      // items are recomputed and anything is written.
      const double implied = item == 5 ? ToolRelativeShown(r.get(kRelative), R)
                             : item == 8 ? r.get(kSlope)
                             : item == 12 ? r.get(kValue44)
                                          : AtanDegrees(GetItemReal(s, 8));
      // Item 5 is committed once at opening, whatever it shows.
      if (!(item == 5 && opening_) && !Differs(s, item, implied)) return 1;
      break;
    }
    default:
      break;
  }
  switch (item) {
    case 15: case 16:
      r.set(kMode, int32_t(item == 15 ? 1 : 0));
      break;
    case 2:
      r.set(kValue2, typed);
      // Item 12 is merely shown again from items 8 and 5; kValue44 is not written in this case.
      ShowValue(s, 12, PiQuotientOf(GetItemReal(s, 8), GetItemReal(s, 5)));
      break;
    case 5:
      r.set(kRelative, ToolRelativeStored(typed, R));
      // Item 5 divided by pi times the slope: 3.1416 at slope 0.1 gives 10. With slope 0
      // PiQuotientOf answers item 5 itself.
      r.set(kValue44, PiQuotientOf(r.get(kSlope), typed));
      ShowValue(s, 12, r.get(kValue44));
      break;
    case 8:
    case 19: {
      // Slope and angle are two views of one stored number, so the item not typed in is refreshed:
      // a typed angle of 45 stores slope 1. Item 5 stays as shown and item 12 follows from it.
      const double slope = item == 8 ? typed : TanDegrees(typed);
      r.set(kSlope, slope);
      if (item == 8) ShowValue(s, 19, AtanDegrees(slope));
      else ShowValue(s, 8, slope);
      r.set(kValue44, PiQuotientOf(slope, GetItemReal(s, 5)));
      ShowValue(s, 12, r.get(kValue44));
      break;
    }
    case 12: {
      r.set(kValue44, typed);
      // The reverse of case 5: 10 at slope 0.1 gives 3.1416 for item 5. Its tool-relative form is
      // stored too, so that reopening the dialog shows the same pair.
      const double five = PiProductOf(r.get(kSlope), typed);
      ShowValue(s, 5, five);
      r.set(kRelative, ToolRelativeStored(five, R));
      break;
    }
    default:
      // Other items leave here, before the record and the defaults are written.
      return 1;
  }
  Store(r);
  SaveProcessDefaults(r, kHelixDefaults);
  return 1;
}

int16_t CHelix::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  return int16_t(item + 23500);
}

// ---- Ramp ----------------------------------------------------------------------------------

CRamp::CRamp(int16_t dlogId, int16_t window, bool kindChosen) : CDlog(dlogId, window, false), kindChosen_(kindChosen) {
  if (!HasWindow()) return;
  const int16_t s = window;
  TKInitGenericItem(true, s, 1, 0);
  TKSetItemVisible(s, 1, false);
  for (int16_t i : {2, 5, 8, 12, 20, 23})
    TKInitNumericEditText(true, s, i, int16_t(i + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  // Radio 16 is on just until ShowValues sets the radios from the recorded mode.
  for (int16_t i = 16; i <= 19; ++i) TKInitRadio(true, 1, i == 16, s, i, 0);
  for (int16_t i : {4, 7, 10, 11, 14, 22, 25, 26}) TKInitStaticText(true, s, i, 0);
  ShowPicture(s, 27, 3201);
  if (kindChosen_) {
    trOpInfo r = Record();
    if (LoadProcessDefaults(r, kRampDefaults) == 0) Store(r);
  }
  ShowValues();
  SetZLabel(s);
  // As in the helix, item 5 passes the filter once. Here it recomputes the ramp length from the
  // item and the slope; with slope 0 the recorded length stays.
  opening_ = true;
  StoreItem(5);
  opening_ = false;
  // Has to follow ShowValues, because it reads the state of radio 19.
  ShowModeItems();
}

CRamp::~CRamp() = default;

void CRamp::ShowValues() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  const int32_t mode = r.get(kMode);
  // Radios 16 to 19 stand for modes 0 to 3; a recorded mode outside that range leaves them off.
  for (int16_t i = 16; i <= 19; ++i) TKSetRadioValue(s, i, mode == i - 16 ? 1 : 0);
  ShowValue(s, 2, r.get(kValue2));
  ShowValue(s, 5, ToolRelativeShown(r.get(kRelative), Radius()));
  ShowValue(s, 8, r.get(kSlope));
  ShowValue(s, 12, r.get(kRampLength));
  ShowValue(s, 23, AtanDegrees(r.get(kSlope)));
  ShowValue(s, 20, r.get(kValue44));
}

void CRamp::ShowModeItems() {
  const int16_t s = GetWindowNumber();
  // Reads the radio and not the record, so a hit can show or hide items 20 and 22 before the mode
  // is stored.
  const bool custom = TKGetItemValue(s, 19) != 0;
  TKSetItemVisible(s, 20, custom);
  TKSetItemVisible(s, 22, custom);
}

void CRamp::Refresh() {
  CDlog::Refresh();
  SetZLabel(GetWindowNumber());
}

void CRamp::SetPicture() {
  const int16_t s = GetWindowNumber();
  const int16_t pict = PictureOf(GetCurEditItem(s), 23);
  if (pict == picture_) return;
  picture_ = pict;
  ShowPicture(s, 27, pict);
}

void CRamp::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  if (item >= 16 && item <= 19) {
    TKSetRadio(GetWindowNumber(), item);
    // The radio must be switched first, since the visibility follows its state.
    ShowModeItems();
  }
  SetPicture();
}

int16_t CRamp::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  const double R = Radius();
  const double typed = TKItemRec(s, item) && TKItemRec(s, item)->kind == kTKNumericEditText ? GetItemReal(s, item) : 0;
  if (!std::isfinite(typed)) return 1;
  switch (item) {
    case 5: case 8: case 12: case 23: {
      const double implied = item == 5 ? ToolRelativeShown(r.get(kRelative), R)
                             : item == 8 ? r.get(kSlope)
                             : item == 12 ? r.get(kRampLength)
                                          : AtanDegrees(GetItemReal(s, 8));
      if (!(item == 5 && opening_) && !Differs(s, item, implied)) return 1;
      break;
    }
    default:
      break;
  }
  // Without a slope the length cannot come from item 5: it keeps its stored value.
  const auto lengthFrom = [&](double five, double slope) {
    // Item 5 over twice the slope: 2 at slope 0.25 gives a length of 4. Item 12 is shown again in
    // either case.
    if (slope != 0) r.set(kRampLength, five / (2 * slope));
    ShowValue(s, 12, r.get(kRampLength));
  };
  switch (item) {
    case 16: case 17: case 18: case 19:
      r.set(kMode, int32_t(item - 16));
      break;
    case 2:
      r.set(kValue2, typed);
      break;
    case 20:
      // kValue44 is independent of the other ramp values, so nothing else is recomputed.
      r.set(kValue44, typed);
      break;
    case 5:
      lengthFrom(typed, r.get(kSlope));
      r.set(kRelative, ToolRelativeStored(typed, R));
      break;
    case 8:
    case 23: {
      // A typed angle of 90 becomes slope 0 through TanDegrees, and lengthFrom then keeps the
      // recorded length.
      const double slope = item == 8 ? typed : TanDegrees(typed);
      r.set(kSlope, slope);
      if (item == 8) ShowValue(s, 23, AtanDegrees(slope));
      else ShowValue(s, 8, slope);
      // A new slope keeps item 5 as shown and moves the length.
      lengthFrom(GetItemReal(s, 5), slope);
      break;
    }
    case 12: {
      r.set(kRampLength, typed);
      // The reverse of lengthFrom: length 4 at slope 0.25 gives 2 for item 5, which is then stored
      // relative to the tool.
      const double five = 2 * r.get(kSlope) * typed;
      ShowValue(s, 5, five);
      r.set(kRelative, ToolRelativeStored(five, R));
      break;
    }
    default:
      return 1;
  }
  SaveProcessDefaults(r, kRampDefaults);
  Store(r);
  return 1;
}

// ---- User plunge ---------------------------------------------------------------------------

CUserPlunge::CUserPlunge(int16_t dlogId, int16_t window, bool kindChosen)
    : CDlog(dlogId, window, false), kindChosen_(kindChosen) {
  if (!HasWindow()) return;
  const int16_t s = window;
  for (int16_t i : {1, 2})
    TKInitNumericEditText(true, s, i, int16_t(i + 2), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  // The plunge has no linked values, so loading the defaults and showing the two coordinates
  // completes the dialog.
  if (kindChosen_) {
    trOpInfo r = Record();
    if (LoadProcessDefaults(r, kPlungeDefaults) == 0) Store(r);
  }
  const trOpInfo r = Record();
  ShowValue(s, 1, r.get(kPlungeX));
  ShowValue(s, 2, r.get(kPlungeY));
}

CUserPlunge::~CUserPlunge() = default;

void CUserPlunge::ItemHit(int16_t, EventRecord&) {}

int16_t CUserPlunge::StoreItem(int16_t item) {
  if (item != 1 && item != 2) return 1;
  const double v = GetItemReal(GetWindowNumber(), item);
  if (!std::isfinite(v)) return 1;
  trOpInfo r = Record();
  // There is no change filter here: a finite value in item 1 or 2 is written even when it equals
  // the recorded one.
  r.set(item == 1 ? kPlungeX : kPlungeY, v);
  SaveProcessDefaults(r, kPlungeDefaults);
  Store(r);
  return 1;
}

void OpenEntryDialog(int16_t window, bool kindChosen) {
  // For a window already open kindChosen has no effect, because the defaults are loaded in the
  // constructors.
  if (WindowPtr w = GetWindowOfNumber(window)) {
    BringToFront(w);
    return;
  }
  CDlog* dialog = nullptr;
  if (window == kPlungeEntryWindow) dialog = new CUserPlunge(kPlungeEntryDialog, window, kindChosen);
  else if (window == kRampEntryWindow) dialog = new CRamp(kRampEntryDialog, window, kindChosen);
  else if (window == kHelixEntryWindow) dialog = new CHelix(kHelixEntryDialog, window, kindChosen);
  // A window number outside the three leaves dialog null and ends here, as does a dialog that
  // fails to open; the slot is shown only after success.
  if (!dialog || !OpenNewDialog(dialog)) return;
  ShowWindowSlot(window, true);
}
