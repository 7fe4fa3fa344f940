/*
 * Moves values between the items of the roughing window, its sub-window and the lathe dialog's
 * operation record. Set-up fills the items from the record and registers a store and a load
 * function. From then on an edit reads the record, changes one field, writes the record back and
 * updates the defaults. Most items find their field through tables of item numbers and byte
 * offsets, but a position item's field can depend on the record's cut side, so the side must be in
 * the record before such an item is stored or refreshed.
 */
#include "app/lathedlg/rough_dialog.h"

#include "app/lathedlg/lathe_dialog_hooks.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/window_table.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/taborder/tab_order.h"
#include "ui/dialogs/machining_calculator.h"

#include <cmath>
#include <iterator>
#include <optional>

namespace {

constexpr int16_t W = kLatheRoughWindow;
constexpr int16_t S = kRoughSubWindow;

constexpr OpInfoField<int32_t> kCoolant{9};
constexpr OpInfoField<int32_t> kCtrl16{16};
constexpr OpInfoField<double> kPos49{49};
constexpr OpInfoField<double> kPos57{57};
constexpr OpInfoField<int32_t> kCutSide{113};
constexpr OpInfoField<uint8_t> kOwnMoves{402};
constexpr OpInfoField<int32_t> kXSide{422};
constexpr OpInfoField<uint8_t> kAutoClear{436};
constexpr OpInfoField<uint8_t> kTurnLevels{437};
constexpr OpInfoField<int32_t> kSides{439};
constexpr OpInfoField<double> kPos475{475};
constexpr OpInfoField<int32_t> kMethod{483};
constexpr OpInfoField<uint8_t> kByte522{522};
// Bytes 767 and 768 lie inside the double that items 27 and 112 keep at 767, which covers bytes
// 767 to 774. Writing one reading of this room overwrites the other.
constexpr OpInfoField<uint8_t> kSubOpened{767};
constexpr OpInfoField<uint8_t> kByte768{768};
constexpr OpInfoField<double> kDouble785{785};
constexpr OpInfoField<int16_t> kShiftCount{809};

// Plain number items and their doubles.
struct NumberField {
  int16_t item;
  int32_t offset;
};
// Each offset is read and written as an eight-byte double, so an item may be listed only if its
// field is one. Items 27 and 112 share offset 767: the method in use decides which of them the
// value belongs to.
constexpr NumberField kNumbers[] = {{36, 443}, {39, 451}, {43, 459}, {46, 467}, {51, 488},
                                    {54, 496}, {57, 512}, {63, 524}, {93, 542}, {96, 504},
                                    {105, 703}, {101, 785}, {27, 767}, {112, 767}};
// Check items and their bytes.
constexpr NumberField kChecks[] = {{49, 487}, {66, 520}, {69, 402}, {72, 532}, {73, 533},
                                   {74, 534}, {75, 535}, {79, 536}, {84, 783}, {92, 436},
                                   {100, 784}, {114, 793}};
// Window 77: number items and their doubles.
constexpr NumberField kSubNumbers[] = {{1, 769}, {4, 777}, {8, 801}, {11, 793}};

// A value of -1 means that nothing is remembered. The variable outlives the window, which is why
// set-up clears it.
double gRemembered54 = -1;

// Linear search that returns a pointer into the static table, or null when the item is not listed.
// Callers use the null to try the next kind of item.
const NumberField* Find(const NumberField* table, size_t n, int16_t item) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].item == item) return &table[i];
  return nullptr;
}

// These items are in neither the number table nor the check table, because PositionField picks
// their field.
bool IsPositionItem(int16_t item) {
  return item == 8 || item == 10 || item == 12 || item == 14 || item == 16 || item == 18 || item == 87;
}

// The field a position item stores for a cut side; none when it does not apply.
std::optional<OpInfoField<double>> PositionField(int16_t item, int32_t side) {
  // The same item can mean different fields. Item 12 stores offset 57 for side 0, 475 for side 1
  // and 49 for side 3, and has no field for sides 2 and 4. Items 16, 87 and 18 have one fixed
  // field whatever the side.
  switch (item) {
    case 8:
      if (side == 0 || side == 4) return kPos49;
      if (side == 2) return kPos475;
      return std::nullopt;
    case 10:
      if (side == 1 || side == 2) return kPos49;
      return std::nullopt;
    case 12:
      if (side == 0) return kPos57;
      if (side == 1) return kPos475;
      if (side == 3) return kPos49;
      return std::nullopt;
    case 14:
      if (side == 0) return kPos475;
      if (side == 1 || side == 2) return kPos57;
      return std::nullopt;
    case 16:
    case 87: return kPos57;
    case 18: return kPos475;
    default: return std::nullopt;
  }
}

int32_t SideOfRadio(int16_t radio) {
  switch (radio) {
    case 5: return 0;
    case 6: return 1;
    case 7: return 3;
    default: return 4;  // 89
  }
}

// Window 69's changes reach the record through the item handler registered for the window; a
// field whose shown value stands unchanged is no change.
void StoreRoughItem(int16_t window, int16_t item) {
  if (ItemValueChanged(window, item)) OnLatheRoughItem(item);
}
void LoadRoughItem(int16_t, int16_t item) { RefreshLatheRoughItem(item); }
void StoreRoughSubItem(int16_t, int16_t item) { OnRoughSubItem(item); }
void LoadRoughSubItem(int16_t, int16_t item) { RefreshRoughSubItem(item); }

// Undoes SideOfRadio for sides 0, 1, 3 and 4, so a stored side comes back as the radio that set
// it.
int16_t RadioOfSide(int32_t side) {
  switch (side) {
    case 0: return 5;
    case 1: return 6;
    case 3: return 7;
    default: return 89;
  }
}

}  // namespace

// Takes one edited item into the record. The item is looked up as a position, then as a number,
// then as a check, and the switch handles those that need their own rule. The record is read anew
// on each call, so edits made elsewhere in between are kept.
void OnLatheRoughItem(int16_t item) {
  // The lookup buttons of the speed (82) and the feeds (98, 83) write their items, which then
  // come back here as edits.
  if (item == 82 || item == 83 || item == 98) {
    HandleMaterialLookupItem(item);
    return;
  }
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  const double v = GetItemReal(W, item);
  const bool on = TKGetItemValue(W, item) != 0;
  // Turns false when a position item has no field for the current side. The record is then written
  // back unchanged and the general roughing defaults are not saved.
  bool stored = true;
  int16_t section = kRoughDefaults;
  if (IsPositionItem(item)) {
    const auto field = PositionField(item, info.get(kCutSide));
    if (field)
      info.set(*field, v);
    else
      stored = false;
  } else if (const NumberField* f = Find(kNumbers, std::size(kNumbers), item)) {
    info.set(OpInfoField<double>{f->offset}, v);
    // These values belong to one roughing method, so they go to that method's defaults section and
    // not to the general one.
    if (item == 27 || item == 101) section = kRoughSecondDefaults;
    if (item == 112) section = kRoughMethodDefaults;
  } else if (const NumberField* c = Find(kChecks, std::size(kChecks), item)) {
    info.set(OpInfoField<uint8_t>{c->offset}, uint8_t(on));
    if (item == 100 || item == 114) section = kRoughSecondDefaults;
  } else {
    switch (item) {
      case 1:
      case 4: {
        const bool first = TKGetItemValue(W, 1) != 0;
        // Checks 1 and 4 share one field. With 4 off, or method radio 25 on, the result is 0 or 1
        // by check 1; otherwise it is 3 or 2. For example, 1 on and 4 on gives 3, and choosing
        // method 25 as well makes the next edit of either check store 0.
        const bool plain = TKGetItemValue(W, 25) != 0 || TKGetItemValue(W, 4) == 0;
        info.set(kSides, plain ? (first ? 0 : 1) : (first ? 3 : 2));
        break;
      }
      case 2: info.set(kXSide, int32_t(on)); break;
      case 5:
      case 6:
      case 7:
      case 89: info.set(kCutSide, SideOfRadio(item)); break;
      case 24:
      case 25:
      case 26:
      case 109:
        // Radios 24, 25 and 26 give methods 0, 1 and 2; radio 109 lies outside the run and gives
        // 3. Section 0 matches none of the saves below, so a change of method saves no section of
        // defaults here.
        info.set(kMethod, int32_t(item == 109 ? 3 : item - 24));
        section = 0;
        break;
      case 61:
      case 62: info.set(kByte522, uint8_t(item == 61)); break;
      case 70:
      case 71:
        // The pop-up's choice counts only while check 70 is on. With the check off the stored code
        // is 0, whatever the menu shows.
        info.set(kCoolant, TKGetItemValue(W, 70) == 0 ? 0 : CoolMenuToCode(TKGetPopUpValue(W, 71)));
        break;
      default: return;  // not an item of the dialog: nothing changes, nothing is saved
    }
  }
  // The record is written before any defaults are saved from it. Position items also save their
  // own section, even when the side gave them no field.
  StoreLatheDialogRecord(info);
  const bool saved8 = stored && section == kRoughDefaults;
  if (saved8) SaveProcessDefaults(info, kRoughDefaults);
  if (section == kRoughSecondDefaults || section == kRoughMethodDefaults) SaveProcessDefaults(info, section);
  if (IsPositionItem(item)) SaveProcessDefaults(info, kLathePositionDefaults);
  CopySharedLatheDefaults(info, saved8, section != kRoughSecondDefaults, true, true);
}

// Shows the stored value of a position or number item. Other items, and positions without a field
// for the current side, are left as they are.
void RefreshLatheRoughItem(int16_t item) {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  if (IsPositionItem(item)) {
    if (const auto field = PositionField(item, info.get(kCutSide))) SetItemRealValue(W, item, info.get(*field));
  } else if (const NumberField* f = Find(kNumbers, std::size(kNumbers), item)) {
    SetItemRealValue(W, item, info.get(OpInfoField<double>{f->offset}));
  }
}

// The items are appended in the order of this list, which differs from their numeric order: 12
// comes before 10.
void RegisterRoughSyncItems() {
  for (int16_t item : {8, 12, 10, 14, 16, 18, 87, 93, 27, 101, 31, 112, 36, 39, 43, 46, 51, 54, 96, 57, 63, 105})
    AppendTabOrderItem(W, item);
}

void RememberRoughItem54(double value) { gRemembered54 = value; }
double GetRememberedRoughItem54() { return gRemembered54; }
void ForgetRoughItem54() { gRemembered54 = -1; }

void RestoreRoughItem54(int16_t window) {
  if (window != W) return;
  // Swaps the shown and the remembered value. With 800 remembered and 1200 shown, item 54 becomes
  // 800 and 1200 is remembered, so a second call swaps them back. The first call after set-up
  // finds -1 and only remembers.
  const double before = gRemembered54;
  gRemembered54 = GetItemReal(W, 54);
  if (before > -1) {
    SetItemRealValue(W, 54, before);
    // Writing the item does not change the record, so the value is committed here as an edit would
    // be.
    OnLatheRoughItem(54);
  }
}

// Builds the window from the record: number items first, then their values, then radios, checks,
// pop-ups and texts. The item rules run near the end because they read the state of the radios and
// checks set here.
void SetUpLatheRoughDialog(int16_t selectItem) {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  ForgetRoughItem54();
  RegisterWindowItemHandler(W, WindowItemHandler{StoreRoughItem, LoadRoughItem});
  ResetLatheItems(W);
  int32_t side = info.get(kCutSide);
  // A record with side 4 falls back to side 3 on a machine without that side. It is stored at once
  // because RefreshLatheRoughItem reads the record again and would otherwise pick the fields of
  // side 4.
  if (side == 4 && the_machine_def.cut_side_4 == 0) {
    side = 3;
    info.set(kCutSide, side);
    StoreLatheDialogRecord(info);
  }
  for (int16_t item : {27, 112, 51, 54, 57, 105, 96, 39, 63, 93, 31, 36, 43, 46}) InitLatheNumber(W, item);
  for (int16_t item : {16, 18, 87}) InitLatheNumber(W, item, kTKNumericEditText, OnRoughPointPicked);
  // Items 8 to 14 show plain lengths for sides 3 and 4, and a radius or diameter for the other
  // sides.
  const int32_t posKind = side == 3 || side == 4 ? kTKNumericEditText : kTKRadDiaNumericEditText;
  for (int16_t item : {8, 10, 12, 14}) InitLatheNumber(W, item, posKind, OnRoughPointPicked);
  for (int16_t item : {8, 10, 12, 14, 16, 18, 87, 27, 112, 51, 54, 57, 105, 96, 39, 63, 93, 36, 43, 46, 101})
    RefreshLatheRoughItem(item);
  // Item 101 is set up after the refresh loop, so its value is written once more from the same
  // field the table gives it.
  InitLatheNumber(W, 101);
  SetItemRealValue(W, 101, info.get(kDouble785));
  InitLatheRadios(W, {5, 6, 7, 89}, RadioOfSide(side));
  TKSetItemVisible(W, 89, the_machine_def.cut_side_4 != 0);
  const int32_t method = info.get(kMethod);
  InitLatheRadios(W, {24, 25, 26, 109}, int16_t(method == 3 ? 109 : 24 + method));
  InitLatheRadios(W, {61, 62}, info.get(kByte522) != 0 ? 61 : 62);
  const int32_t sides = info.get(kSides);
  // Reverses the coding of items 1 and 4: check 1 is on for 0 and 3, check 4 for 2 and 3.
  InitLatheCheck(W, 1, sides != 1 && sides != 2);
  InitLatheCheck(W, 4, sides == 2 || sides == 3);
  InitLatheCheck(W, 2, info.get(kXSide) != 0);
  InitLatheCheck(W, 68, info.get(kCtrl16) != 0);
  TKSetItemVisible(W, 68, false);
  InitLatheCheck(W, 70, info.get(kCoolant) != 0);
  for (const NumberField& c : kChecks) InitLatheCheck(W, c.item, info.get(OpInfoField<uint8_t>{c.offset}) != 0);
  // Check 69 cannot be changed while the part's automatic clearances are on and the process uses
  // them.
  TKEnableItem(W, 69, !(AutoLatheClearancesOn() && info.get(kAutoClear) != 0));
  TKEnableItem(W, 92, AutoLatheClearancesOn());
  InitLatheCheck(W, 91, false);
  TKSetItemVisible(W, 91, false);
  InitLatheCoolantPopUp(W, 71, info.get(kCoolant));
  InitLatheWorkPiecePopUp(W, 85);
  char material[256] = {};
  getlocalresstr(material, 25, 3);
  const LatheDialogHooks& hooks = GetLatheDialogHooks();
  InitLatheTextPict(W, 50, material, 19, hooks.customMaterialState && hooks.customMaterialState());
  TKInitGenericItem(true, W, 23, 0);
  for (int16_t item : {3, 31, 33, 34}) TKSetItemVisible(W, item, false);
  const std::string unit = LengthUnitText();
  for (int16_t item : {60, 99, 108}) InitLatheText(W, item, unit);
  InitLatheText(W, 86, "");
  TKSetItemVisible(W, 86, PartWorkpieceCount() > 1);
  InitLatheText(W, 90, "");
  TKSetItemVisible(W, 2, XSideChoiceAllowed());
  TKSetItemVisible(W, 90, XSideChoiceAllowed());
  SetXSideTitle(W, 2, 90);
  RegisterRoughSyncItems();
  // The items the cut side, the method, the lookup and the options leave out start out so.
  ApplyLatheRoughRulesAtSetUp();
  // Comes after the rules, which select an item themselves, so that the caller's choice wins. Zero
  // or a negative number leaves their selection alone.
  if (selectItem > 0)
    if (WindowPtr w = GetWindowOfNumber(W)) SelectDialogItemText(w, selectItem, 0, 32767);
}

// Puts a picked position into a position item and commits it like an edit. The pick carries its
// own coordinates or refers to an entity, whose start is then read in the current coordinate
// system. If that fails, nothing changes.
void OnRoughPointPicked(int16_t window, int16_t item, const ItemPick& pick) {
  if (window != W) return;
  double p[3] = {pick.x, pick.y, pick.z};
  if (!pick.pointGiven) {
    // Only point entities give a position.
    if (pick.refIndex < 1 || pick.refType != 0) return;
    if (!GetGeoStartInCS(GeoRef{pick.refIndex, pick.refType}, GetCurCS(), p)) return;
  }
  bool takes = false;
  bool useX = false;
  // The radio that is on decides which items accept a pick and which coordinate they take. With
  // radio 7, a pick at x 2, y 5 puts 2 in item 12; with radio 5 the same pick puts 5 there. A pick
  // for an item outside the list is dropped.
  switch (TKGetRadioGroupChoice(W, 5)) {
    case 5: takes = item == 8 || item == 12 || item == 14; break;
    case 6: takes = item == 10 || item == 12 || item == 14; break;
    case 7: takes = item == 12 || item == 16 || item == 18; useX = true; break;
    case 89: takes = item == 8 || item == 18 || item == 87; useX = true; break;
    default: break;
  }
  if (!takes) return;
  SetItemRealValue(W, item, useX ? p[0] : p[1]);
  OnLatheRoughItem(item);
}

// ---- Pattern-shift sub-dialog ---------------------------------------------------------------

void OpenRoughSubDialog() {
  CallDlogModule(2, 2, LatheDialogProcess(), 0);
  // A sub-window that is already open is only brought forward. Its items are not set up again.
  if (WindowPtr w = GetWindowOfNumber(S)) {
    SelectWindow(w);
    return;
  }
  const WindowTableHooks& hooks = GetWindowTableHooks();
  if (hooks.openDialogWindow && hooks.openDialogWindow(145, S)) SetUpRoughSubDialog();
}

void CloseRoughSubDialog() {
  CloseWindowByNumber(S);
  CallDlogModule(2, 0, LatheDialogProcess(), 0);
}

void SetUpRoughSubDialog() {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  // Marks the record as soon as the sub-dialog is set up, before any item is edited.
  info.set(kSubOpened, uint8_t(1));
  StoreLatheDialogRecord(info);
  RegisterWindowItemHandler(S, WindowItemHandler{StoreRoughSubItem, LoadRoughSubItem});
  ResetLatheItems(S);
  for (int16_t item : {1, 4, 11, 15}) InitLatheNumber(S, item);
  InitLatheNumber(S, 8, kTKRadDiaNumericEditText);
  // Values are filled in only after all five number items have been initialised.
  for (int16_t item : {1, 4, 8, 11, 15}) RefreshRoughSubItem(item);
  InitLatheCheck(S, 14, info.get(kByte768) != 0);
  // The check is the reverse of the stored byte: on means 0. OnRoughSubItem turns it round again
  // when it stores.
  InitLatheCheck(S, 18, info.get(kTurnLevels) == 0);
  const TextStyleBlock none = TKTextStyle("", 0, 0);
  TKInitUserText(true, S, 7, &none, 0);
  // Radio 62 is read from window 69 and not from the record, so the main window's radios must be
  // set up first.
  const bool shift = TKGetItemValue(W, 62) != 0;
  for (int16_t item : {8, 11, 14, 15}) TKEnableItem(S, item, shift);
}

void RefreshRoughSubItem(int16_t item) {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  if (const NumberField* f = Find(kSubNumbers, std::size(kSubNumbers), item))
    SetItemRealValue(S, item, info.get(OpInfoField<double>{f->offset}));
  else if (item == 15)
    SetItemRealValue(S, 15, info.get(kShiftCount));
}

// Stores one item of the sub-dialog and saves the sub-dialog's defaults. An item without a rule
// returns before anything is written.
void OnRoughSubItem(int16_t item) {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  if (const NumberField* f = Find(kSubNumbers, std::size(kSubNumbers), item)) {
    info.set(OpInfoField<double>{f->offset}, GetItemReal(S, item));
  } else if (item == 14) {
    info.set(kByte768, uint8_t(TKGetItemValue(S, 14) != 0));
  } else if (item == 15) {
    // The count is a whole number, so a fraction is cut off and not rounded: 3.9 is stored as 3.
    info.set(kShiftCount, int16_t(std::trunc(GetItemReal(S, 15))));
  } else if (item == 18) {
    info.set(kTurnLevels, uint8_t(TKGetItemValue(S, 18) == 0 ? 1 : 0));
  } else {
    return;
  }
  StoreLatheDialogRecord(info);
  SaveProcessDefaults(info, kRoughSubDefaults);
}

// ---- Part information window -----------------------------------------------------------------

void SetUpWindow81() {
  constexpr int16_t P = kPartInfoWindow;
  ResetLatheItems(P);
  for (int16_t item : {2, 4, 6, 8}) InitLatheNumber(P, item);
  // The machine definition is in metres.
  const double toPart = PartUnitsInches() ? 39.37007874 : 1000.0;
  InitLatheNumber(P, 12);
  // A stored 0.5 shows as 500 in a metric part and as about 19.685 in an inch part.
  SetItemRealValue(P, 12, the_machine_def.part_info_vec.x * toPart);
  InitLatheNumber(P, 14);
  SetItemRealValue(P, 14, the_machine_def.part_info_vec.z * toPart);
  // Hides the two values together with the items numbered between and after them, up to 17. This
  // must follow their set-up.
  if (the_machine_def.hide_part_info_items != 0) {
    for (int16_t item = 12; item <= 17; ++item) TKSetItemVisible(P, item, false);
  }
}
