/*
 * Drives the controls of the utility operation window from a UtilDlogModel. The constructor
 * creates the controls once in SetUpItems; LayoutItems then shows, hides, titles and fills them
 * from the layout the model works out. ItemHit passes a click or edit to the model, and where the
 * choice can change which rows, switches or states apply it calls LayoutItems again. Picks in the
 * geometry window arrive through PickProc, which finds the dialog with CurrentUtilDlog and calls
 * PickPointInto or PickLineInto. Work pieces, flows, units and tiles are reached through gHooks,
 * whose entries are tested for null before each call.
 */
#include "ui/dialogs/util_dlog_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <cstdlib>

#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

UtilDlogHooks gHooks;
// Set to a dialog only at the end of OpenUtilDlog. A UtilDlog built directly for another window is
// never the current one, so PickProc and RebindUtilDlog do not reach it.
UtilDlog* gOpen = nullptr;
// The window's place by position slot (0 process mode, 1 operation mode), kept for the run.
bool gPlaced[2] = {false, false};
// Global coordinates of the window's local point (0, 0), as Drag takes them and MoveWindow expects
// them.
Point gPlace[2] = {};

constexpr int16_t kToolGroupMenu = 333, kMachModeMenu = 336;
// Radio group numbers within the window. Each set of buttons that exclude one another has its own
// number, so that choosing in one set leaves the others alone.
constexpr int16_t kRadioDevices = 1, kRadioForward = 2, kRadioNewPos = 3, kRadioXNew = 4, kRadioZNew = 5,
                  kRadioCS = 6, kRadioToolTip = 7;
constexpr int16_t kFirstOtherStateItem = 62;

// Indexed by state number. 0 marks a state without a box of its own; ShowStates gives such a state
// the next free item from 62 on.
const int16_t kFixedStateItems[kUtilStateCount] = {0, 0, 0, 0, 0, 0, 44, 45, 46, 59, 60, 61};
//                                                                  6 WithPart, 7 OpenCollet, 8 SpindleOn,
//                                                                  9 MainLoaded, 10 PartInMain, 11 PartInSub

std::string ListText(int16_t index) {
  // Zeroed first, so if the call leaves the buffer untouched the result is an empty string, which
  // FillActionMenu tests for.
  char text[256] = {};
  getlocalresstr(text, kUtilTextList, index);
  return text;
}

void ShowItem(int16_t w, int16_t item, bool on) { TKSetItemVisible(w, item, on); }

// A pop-up emptied of an earlier fill, so that the fill appends from 1. A menu the item has is
// kept and cleared: a tracked pop-up's menu stays in the menu list until the item goes.
void EmptyPopUp(int16_t w, int16_t item, int16_t menuId) {
  if (!TKGetPopUpMenu(w, item)) TKInitPopUp(true, menuId, 1, w, item, -1, true);
  // Entries are deleted from the end, so the numbers of those still to go do not shift.
  if (MenuHandle m = TKGetPopUpMenu(w, item)) {
    while (CountMItems(m) > 0) DeleteMenuItem(m, CountMItems(m));
  } else if (DlogItemRec* r = TKItemRec(w, item)) {
    // The item still has no menu after the init, so an empty one is attached by hand to give the
    // later appends something to go into.
    r->data.popUp.menu = newmenu(menuId, "");
  }
}

// A field that cannot be read and a stored 0 give the same answer. Call GetInt directly where the
// difference matters.
int32_t IntOf(UtilOpAccess& a, const char* name) {
  int32_t v = 0;
  return a.GetInt(name, &v) ? v : 0;
}

// A pick from the geometry window: a position (already in the current CS), a point entity or a
// line entity, both expressed in the current CS. The lathe plane's first coordinate runs along Z,
// its second along X.
void PickProc(int16_t window, int16_t item, const ItemPick& pick) {
  // The pick carries a window number. One meant for another window, or arriving after the dialog
  // has gone, is dropped here.
  UtilDlog* d = CurrentUtilDlog();
  if (!d || d->GetWindowNumber() != window) return;
  // A given position wins over an entity reference, which is looked at only when no position came
  // with the pick.
  if (pick.pointGiven) {
    d->PickPointInto(item, pick.x, pick.y);
  } else if (pick.refType == kGeoPoint && pick.refIndex > 0) {
    // An entity that cannot be expressed in the current CS is dropped without a message, and the
    // field keeps its value.
    trPoint p{};
    if (GetPointInCS(pick.refIndex, GetCurCS(), p)) d->PickPointInto(item, p.x, p.y);
  } else if (pick.refType == kGeoLine && pick.refIndex > 0) {
    trLine l{};
    if (GetLineInCS(pick.refIndex, GetCurCS(), true, l)) d->PickLineInto(item, l.start[0], l.start[1], l.end[0], l.end[1]);
  }
}

}  // namespace

void SetUtilDlogHooks(const UtilDlogHooks& hooks) { gHooks = hooks; }
const UtilDlogHooks& GetUtilDlogHooks() { return gHooks; }

// A state out of range gives 0, the same answer as a state without a fixed box. State 8 gives 46.
int16_t UtilFixedStateItem(int32_t state) {
  if (state < 0 || state >= kUtilStateCount) return 0;
  return kFixedStateItems[state];
}

UtilDlogMenuIds UtilDlogMenusFor(bool processMode) {
  return processMode ? UtilDlogMenuIds{107, 108, 109, 112} : UtilDlogMenuIds{110, 111, 112, 109};
}

UtilDlog::UtilDlog(int16_t window, std::unique_ptr<UtilOpAccess> access, int32_t record)
    : CDlog(kUtilDlogId, window, false),
      processMode_(window == kUtilDlogWindow),
      record_(record),
      positionSlot_(window == kUtilDlogWindow ? 0 : 1),
      menus_(UtilDlogMenusFor(window == kUtilDlogWindow)),
      access_(std::move(access)) {
  // Without a valid accessor and a window the object stays without a model. LayoutItems, ItemHit
  // and the pick methods test model_ and then do nothing.
  if (!Valid()) return;
  model_ = std::make_unique<UtilDlogModel>(*access_);
  SetUpItems();
  LayoutItems();
  // The report of the registered types, when the program folder asks for it.
  if (gHooks.programFolder) {
    UtilOpAccess* a = access_.get();
    const UtilTypeRegistered registered = [a](int32_t x, int32_t y) { return a->Registered(x, y); };
    WriteUtilReport(gHooks.programFolder(), gHooks.modelName ? gHooks.modelName() : std::string(), registered);
  }
  // Comes after the layout, so that the window is shown with its items already filled.
  ShowWindowSlot(GetWindowNumber(), true);
}

UtilDlog::~UtilDlog() {
  // Keeps CurrentUtilDlog from handing out a destroyed dialog.
  if (gOpen == this) gOpen = nullptr;
}

bool UtilDlog::Inch() const { return !gHooks.inchPart || gHooks.inchPart(); }

// The base class moves the window first, then its new corner is read by converting the local point
// (0, 0) to global. LocalToGlobal works on the current port, so the window's port is set for the
// call and the earlier one put back.
void UtilDlog::Drag(Point where) {
  CWind::Drag(where);
  if (!GetWindow()) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindow());
  Point origin{0, 0};
  LocalToGlobal(&origin);
  SetPort(saved);
  gPlace[positionSlot_] = origin;
  gPlaced[positionSlot_] = true;
}

// Runs once, before the first LayoutItems, which needs the controls and radio groups made here.
// Most titles, values and visibility are left to the layout; the comment and text items are
// settled here because they depend only on the mode.
void UtilDlog::SetUpItems() {
  const int16_t w = GetWindowNumber();
  FillActionMenu();
  EmptyPopUp(w, kUtilFlowItem, menus_.flow);
  EmptyPopUp(w, kUtilSwitch1Item, menus_.workPiece);
  EmptyPopUp(w, kUtilSwitch2Item, menus_.toWorkPiece);
  EmptyPopUp(w, kUtilToolGroupItem, kToolGroupMenu);
  EmptyPopUp(w, kUtilMachModeItem, kMachModeMenu);
  for (int16_t i : {kUtilFlowLabel, kUtilSwitch1Label, kUtilSwitch2Label, kUtilMachModeLabel})
    TKInitStaticText(true, w, i, -1);
  for (int16_t i = 0; i < 7; ++i) TKInitRadio(true, kRadioDevices, false, w, int16_t(kUtilFirstDeviceItem + i), -1);
  TKInitUserText(true, w, kUtilDeviceTitle, nullptr, -1);
  for (int16_t r = 0; r < kUtilParamRows; ++r) {
    // Each row takes three items from 16 on, plus a unit item from 37 on. Row 2 has value 22,
    // frame 23, label 24 and unit 39.
    const int16_t value = int16_t(kUtilFirstRowItem + 3 * r);
    // PickProc is attached to the field itself, which is how a pick in the geometry window finds
    // its way to this row.
    TKInitNumericEditText(true, w, value, int16_t(value + 1), kTKCheckAny, -1, 0, 0, 0, nullptr, nullptr,
                          AsExtra(PickProc));
    TKInitStaticText(true, w, int16_t(value + 2), -1);
    TKInitStaticText(true, w, int16_t(kUtilFirstUnitItem + r), -1);
  }
  for (int16_t i : {44, 45, 46, 59, 60, 61, 62, 63, 64}) TKInitCheck(true, 0, w, i, -1);
  TKInitRadio(true, kRadioForward, false, w, kUtilReverseItem, -1);
  TKInitRadio(true, kRadioForward, false, w, kUtilForwardItem, -1);
  for (int16_t i : {kUtilCommentItem, kUtilText1Item, kUtilText2Item}) {
    TKInitEditText(true, w, i, 0, kTKCheckAny, -1);
    TKInitStaticText(true, w, int16_t(i + 1), -1);
    const bool op = !processMode_;
    ShowItem(w, i, op);
    ShowItem(w, int16_t(i + 1), op);
    // (i - 49) / 3 turns items 49, 52 and 55 into text numbers 0, 1 and 2. StoreEdit uses the same
    // sum to write them back.
    if (op && gHooks.opText) TKSetItemText(w, i, gHooks.opText(record_, (i - kUtilCommentItem) / 3).c_str());
  }
  // ItemHit holds the same pairs with their field names, and ShowToolgroup sets them from the
  // record. A new pair has to be added in all three places.
  const struct {
    int16_t off, on, group;
  } pairs[] = {{kUtilNewPosOff, kUtilNewPosOn, kRadioNewPos},
               {kUtilXNewOff, kUtilXNewOn, kRadioXNew},
               {kUtilZNewOff, kUtilZNewOn, kRadioZNew},
               {kUtilCSOff, kUtilCSOn, kRadioCS},
               {kUtilToolTipOff, kUtilToolTipOn, kRadioToolTip}};
  for (const auto& p : pairs) {
    TKInitRadio(true, p.group, false, w, p.off, -1);
    TKInitRadio(true, p.group, false, w, p.on, -1);
  }
  for (int16_t i : {kUtilXValueItem, kUtilZValueItem})
    TKInitNumericEditText(true, w, i, 0, kTKCheckAny, -1, 0, 0, 0, nullptr, nullptr, AsExtra(PickProc));
  TKInitGenericItem(true, w, kUtilXValueMark, -1);
}

// Entry n of the pop-up belongs to actions_[n - 1], so both must be filled in the same order and
// without gaps. ItemHit and LayoutItems rely on that when they translate between them.
void UtilDlog::FillActionMenu() {
  const int16_t w = GetWindowNumber();
  EmptyPopUp(w, kUtilActionItem, menus_.action);
  UtilOpAccess* a = access_.get();
  actions_ = UtilActionMenu([a](int32_t x, int32_t y) { return a->Registered(x, y); });
  for (int32_t action : actions_) {
    // Action titles start at text 46, so action 3 reads text 49. An empty text falls back on the
    // report name, so that the entry is still added and the numbering holds.
    std::string title = ListText(int16_t(46 + action));
    if (title.empty()) title = std::string(UtilActionReportName(action));
    TKAppendPopUpItem(w, kUtilActionItem, title.c_str());
  }
}

// Only value items count. Item 22 gives (22 - 16) / 3 = 2, while its frame 23 and label 24 leave a
// remainder and give -1.
int32_t UtilDlog::RowOfItem(int16_t item) {
  if (item < kUtilFirstRowItem || item > kUtilFirstRowItem + 3 * (kUtilParamRows - 1)) return -1;
  if ((item - kUtilFirstRowItem) % 3 != 0) return -1;
  return (item - kUtilFirstRowItem) / 3;
}

int32_t UtilDlog::StateOfItem(int16_t item) const {
  for (int32_t s = 0; s < kUtilStateCount; ++s)
    if (kFixedStateItems[s] == item) return s;
  // Items from 62 on mean whatever the last ShowStates put there, so the answer holds only until
  // the next layout.
  if (item >= kFirstOtherStateItem && item < kFirstOtherStateItem + int16_t(shownStates_.size()))
    return shownStates_[size_t(item - kFirstOtherStateItem)];
  return -1;
}

void UtilDlog::LayoutItems() {
  if (!model_) return;
  const int16_t w = GetWindowNumber();
  // Has to come first: everything below, including the Show methods, reads the layout this call
  // works out.
  model_->Layout();
  const UtilLayout& l = model_->Shown();
  // The action's entry.
  const auto at = std::find(actions_.begin(), actions_.end(), model_->Action());
  // Pop-up entries count from 1. An action missing from the menu leaves the pop-up as it was.
  if (at != actions_.end()) TKSetPopUpValue(w, kUtilActionItem, int16_t(at - actions_.begin() + 1), true);
  // The flow.
  ShowItem(w, kUtilFlowItem, l.userFlow);
  ShowItem(w, kUtilFlowLabel, l.userFlow);
  if (l.userFlow) {
    TKSetItemText(w, kUtilFlowLabel, ListText(1).c_str());
    DlogItemRec* r = TKItemRec(w, kUtilFlowItem);
    // Filled only while the menu is empty, because LayoutItems runs after many clicks and would
    // otherwise append the flows again each time.
    if (r && r->data.popUp.menu && CountMItems(r->data.popUp.menu) == 0 && gHooks.fillFlows)
      gHooks.fillFlows(w, kUtilFlowItem, IntOf(*access_, "UserFlow"));
  }
  // Device choices.
  for (int16_t i = 0; i < 7; ++i) {
    const int16_t item = int16_t(kUtilFirstDeviceItem + i);
    const bool used = size_t(i) < l.deviceCodes.size();
    ShowItem(w, item, used);
    if (!used) continue;
    const int32_t code = l.deviceCodes[size_t(i)];
    // Device texts start at text 1, so code 2 reads text 3.
    TKSetItemTitle(w, item, ListText(int16_t(1 + code)).c_str());
    // A code is not the device number itself. It is translated for the current action before it is
    // compared with the model's device.
    if (UtilDeviceOfCode(model_->Action(), code) == model_->Device()) TKSetRadioInGroup(w, item, kRadioDevices);
  }
  ShowItem(w, kUtilDeviceTitle, !l.deviceCodes.empty());
  ShowRows();
  // Switch pop-ups: the work pieces at 4/6, the machining mode at 88.
  const auto showSwitch = [&](int16_t item, int16_t label, int32_t sw) {
    const auto it = std::find(l.switches.begin(), l.switches.end(), sw);
    if (it == l.switches.end()) return false;
    // switchEnabled runs parallel to switches, so the position found in one indexes the other.
    const bool enabled = l.switchEnabled[size_t(it - l.switches.begin())];
    const char* name = kUtilSwitchNames[sw];
    ShowItem(w, item, true);
    ShowItem(w, label, true);
    // Switches 0 to 2 take texts 32 to 34. The machining mode, switch 3, keeps the label it has.
    if (sw < 3) TKSetItemText(w, label, ListText(int16_t(32 + sw)).c_str());
    // Entries from scratch (another switch may share the item). The menu itself stays: a tracked
    // pop-up's menu is in the menu list until the item goes.
    if (MenuHandle m = TKGetPopUpMenu(w, item))
      while (CountMItems(m) > 0) DeleteMenuItem(m, CountMItems(m));
    const int32_t current = IntOf(*access_, name);
    if (sw < 3) {
      if (gHooks.fillWorkPieces) gHooks.fillWorkPieces(w, item, current);
    } else if (gHooks.fillMachineModes) {
      gHooks.fillMachineModes(w, item);
      // The stored mode counts from 0 and the pop-up from 1, so mode 2 selects entry 3. ItemHit
      // takes the 1 off again.
      TKSetPopUpValue(w, item, int16_t(current + 1), false);
    }
    TKEnableItem(w, item, enabled);
    TKEnableItem(w, label, enabled);
    // A disabled switch, or switch 2, does not change the chosen work piece. This runs on every
    // layout, not only after a pick from the pop-up.
    if (enabled && sw < 2 && gHooks.workPieceChosen) gHooks.workPieceChosen(current);
    return true;
  };
  // Switches 0 and 1 share items 4 and 5. The || stops at the first one in the layout, so switch 1
  // gets the items only when switch 0 is absent.
  const bool first = showSwitch(kUtilSwitch1Item, kUtilSwitch1Label, 0) ||
                     showSwitch(kUtilSwitch1Item, kUtilSwitch1Label, 1);
  if (!first) ShowItem(w, kUtilSwitch1Item, false), ShowItem(w, kUtilSwitch1Label, false);
  if (!showSwitch(kUtilSwitch2Item, kUtilSwitch2Label, 2)) ShowItem(w, kUtilSwitch2Item, false), ShowItem(w, kUtilSwitch2Label, false);
  if (!showSwitch(kUtilMachModeItem, kUtilMachModeLabel, 3)) ShowItem(w, kUtilMachModeItem, false), ShowItem(w, kUtilMachModeLabel, false);
  ShowStates();
  // "Forward".
  ShowItem(w, kUtilReverseItem, l.forward);
  ShowItem(w, kUtilForwardItem, l.forward);
  if (l.forward) {
    // Any value but 1, a missing one included, selects the reverse button.
    TKSetRadioInGroup(w, IntOf(*access_, "Forward") == 1 ? kUtilForwardItem : kUtilReverseItem, kRadioForward);
    TKEnableItem(w, kUtilReverseItem, model_->ForwardEnabled());
    TKEnableItem(w, kUtilForwardItem, model_->ForwardEnabled());
  }
  ShowToolgroup();
}

void UtilDlog::ShowRows() {
  const int16_t w = GetWindowNumber();
  const UtilLayout& l = model_->Shown();
  const bool inch = Inch();
  for (int16_t r = 0; r < kUtilParamRows; ++r) {
    const int16_t value = int16_t(kUtilFirstRowItem + 3 * r);
    const int16_t unit = int16_t(kUtilFirstUnitItem + r);
    const bool used = size_t(r) < l.params.size();
    // The frame at value + 1 is shown and hidden with its row but left out of the enabling below.
    for (int16_t i : {value, int16_t(value + 1), int16_t(value + 2), unit}) ShowItem(w, i, used);
    if (!used) continue;
    const int32_t param = l.params[size_t(r)];
    // Parameter labels start at text 12, so parameter 5 reads text 17.
    TKSetItemText(w, int16_t(value + 2), ListText(int16_t(12 + param)).c_str());
    const int16_t unitText = UtilUnitText(param, inch);
    // A unit text number of 0 means no unit. The item is then emptied, since it may still hold the
    // unit of an earlier layout.
    TKSetItemText(w, unit, unitText ? ListText(unitText).c_str() : "");
    TKSetItemText(w, value, model_->RowText(r, inch).c_str());
    const bool enabled = model_->RowEnabled(r);
    for (int16_t i : {value, int16_t(value + 2), unit}) TKEnableItem(w, i, enabled);
  }
}

void UtilDlog::ShowStates() {
  const int16_t w = GetWindowNumber();
  const UtilLayout& l = model_->Shown();
  shownStates_.clear();
  // All nine boxes are hidden first, so a state that has left the layout loses its box without
  // being tracked.
  for (int16_t i : {44, 45, 46, 59, 60, 61, 62, 63, 64}) ShowItem(w, i, false);
  for (int32_t s : l.states) {
    int16_t item = kFixedStateItems[s];
    if (item == 0) {
      // Only items 62 to 64 are free for states without a fixed box. A fourth such state is
      // skipped, and the loop goes on because a later state may have a fixed one.
      if (shownStates_.size() >= 3) continue;
      // With states 2, 7 and 4 in the layout, state 2 goes to 62, state 7 to its fixed box 45 and
      // state 4 to 63. StateOfItem(63) then gives 4 through shownStates_.
      item = int16_t(kFirstOtherStateItem + shownStates_.size());
      shownStates_.push_back(s);
      TKSetItemTitle(w, item, ListText(int16_t(40 + s)).c_str());
    }
    ShowItem(w, item, true);
    TKSetItemValue(w, item, IntOf(*access_, kUtilStateNames[s]) ? 1 : 0, true);
  }
  // "WithPart" lets the collet and the main spindle's load be chosen.
  const bool withPart = std::find(l.states.begin(), l.states.end(), 6) != l.states.end()
                            ? IntOf(*access_, "WithPart") != 0
                            : true;
  // 45 and 59 are the boxes of states 7 and 9. They stay enabled when "WithPart" is not in the
  // layout at all.
  TKEnableItem(w, 45, withPart);
  TKEnableItem(w, 59, withPart);
}

void UtilDlog::ShowToolgroup() {
  const int16_t w = GetWindowNumber();
  const UtilLayout& l = model_->Shown();
  const UtilToolgroupItems& t = model_->Toolgroup();
  const bool on = l.moveToolgroup;
  // Takes in every item from 65 to 87, also those without a name in the enum. It has to precede
  // the separate ShowItem calls for the X and Z values below, which may hide some of them again.
  for (int16_t i = kUtilToolGroupItem; i <= kUtilXValueMark; ++i) ShowItem(w, i, on);
  if (!on) return;
  DlogItemRec* r = TKItemRec(w, kUtilToolGroupItem);
  if (r && r->data.popUp.menu && CountMItems(r->data.popUp.menu) == 0 && gHooks.fillTurretGroups)
    gHooks.fillTurretGroups(w, kUtilToolGroupItem, IntOf(*access_, "ToolGroup"));
  const auto pair = [&](int16_t off, int16_t onItem, int16_t group, const char* name, bool enabled) {
    TKSetRadioInGroup(w, IntOf(*access_, name) == 1 ? onItem : off, group);
    TKEnableItem(w, off, enabled);
    TKEnableItem(w, onItem, enabled);
  };
  pair(kUtilNewPosOff, kUtilNewPosOn, kRadioNewPos, "NewPos", true);
  pair(kUtilXNewOff, kUtilXNewOn, kRadioXNew, "XNew", t.newXZEnabled);
  pair(kUtilZNewOff, kUtilZNewOn, kRadioZNew, "ZNew", t.newXZEnabled);
  pair(kUtilCSOff, kUtilCSOn, kRadioCS, "CSSpindleZX", t.csEnabled);
  pair(kUtilToolTipOff, kUtilToolTipOn, kRadioToolTip, "ToolTip", t.toolTipEnabled);
  ShowItem(w, kUtilXValueItem, t.xValueShown);
  ShowItem(w, kUtilXValueMark, t.xValueShown);
  ShowItem(w, kUtilZValueItem, t.zValueShown);
  double v = 0;
  // Only a value that can be read replaces the text; otherwise the field keeps what it shows.
  if (access_->GetReal("XValue", &v)) TKSetItemText(w, kUtilXValueItem, UtilFormatValue(v, Inch()).c_str());
  if (access_->GetReal("ZValue", &v)) TKSetItemText(w, kUtilZValueItem, UtilFormatValue(v, Inch()).c_str());
}

void UtilDlog::StoreEdit(int16_t item) {
  const int16_t w = GetWindowNumber();
  if (const int32_t row = RowOfItem(item); row >= 0) {
    model_->EditRow(row, GetItemReal(w, item));
  } else if (item == kUtilXValueItem || item == kUtilZValueItem) {
    model_->EditToolgroupValue(item == kUtilZValueItem, GetItemReal(w, item));
  } else if (!processMode_ && (item == kUtilCommentItem || item == kUtilText1Item || item == kUtilText2Item)) {
    char text[256] = {};
    TKGetItemTextN(w, item, text, sizeof text);
    if (gHooks.setOpText) gHooks.setOpText(record_, (item - kUtilCommentItem) / 3, text);
  }
}

void UtilDlog::ItemHit(int16_t item, EventRecord&) {
  if (!model_) return;
  const int16_t w = GetWindowNumber();
  // Taken before the change, so that the device branch can tell whether the choice altered the
  // process's status and redraw the tile only then.
  const int32_t processStatus = processMode_ ? GetProcessStatus(int16_t(record_)) : 0;
  if (item == kUtilActionItem) {
    int16_t menu = 0;
    TKTrackPopUp(w, item, true, &menu);
    const int16_t entry = TKGetPopUpValue(w, item);
    // An entry number outside the list has no action behind it, so nothing changes.
    if (entry < 1 || size_t(entry) > actions_.size()) return;
    const int32_t action = actions_[size_t(entry - 1)];
    // Choosing the same action again does not reach ChooseAction, but the items are still laid
    // out.
    if (action != model_->Action()) model_->ChooseAction(action);
    LayoutItems();
  } else if (item == kUtilFlowItem) {
    const int32_t before = IntOf(*access_, "UserFlow");
    int16_t menu = 0;
    TKTrackPopUp(w, item, true, &menu);
    char label[256] = {};
    TKGetPopUpEntryTextC(w, item, label);
    // The flow number is read after the last space of the entry's text, so a text ending in " 12"
    // gives 12. A text without a space gives the entry's position instead.
    const char* digits = std::strrchr(label, ' ');
    const int32_t flow = digits ? std::atoi(digits + 1) : TKGetPopUpValue(w, item);
    // The tiles are redrawn only when the flow differs from the earlier one and the model accepted
    // it.
    if (flow != before && model_->SetInt("UserFlow", flow) && gHooks.refreshAllTiles) gHooks.refreshAllTiles();
  } else if (item >= kUtilFirstDeviceItem && item < kUtilFirstDeviceItem + 7) {
    const size_t i = size_t(item - kUtilFirstDeviceItem);
    const UtilLayout& l = model_->Shown();
    if (i >= l.deviceCodes.size()) return;
    model_->ChooseDeviceCode(l.deviceCodes[i]);
    LayoutItems();
    if (processMode_ && GetProcessStatus(int16_t(record_)) != processStatus) access_->RefreshTile();
  } else if (const int32_t state = StateOfItem(item); state >= 0) {
    model_->ToggleState(state);
    LayoutItems();
  } else if (item == kUtilReverseItem || item == kUtilForwardItem) {
    model_->SetInt("Forward", item == kUtilForwardItem ? 1 : 0);
    LayoutItems();
  } else if (item == kUtilSwitch1Item || item == kUtilSwitch2Item || item == kUtilToolGroupItem ||
             item == kUtilMachModeItem) {
    int16_t menu = 0;
    TKTrackPopUp(w, item, true, &menu);
    char label[256] = {};
    TKGetPopUpEntryTextC(w, item, label);
    // The machining mode goes by position, counted from 0. The other pop-ups go by the number the
    // hook finds in the entry's text, or by position without a hook.
    const int32_t number = item == kUtilMachModeItem ? TKGetPopUpValue(w, item) - 1
                           : gHooks.numberOfEntry          ? gHooks.numberOfEntry(label)
                                                           : TKGetPopUpValue(w, item);
    if (item == kUtilMachModeItem) {
      model_->SetInt("MachineMode", number);
    } else if (item == kUtilToolGroupItem) {
      model_->SetInt("ToolGroup", number);
    } else if (item == kUtilSwitch2Item) {
      model_->SetInt("ToWorkPiece", number);
    } else {
      // Item 4 serves two fields, and the one the record has decides which is written.
      const char* name = access_->Has("UserWorkPiece") ? "UserWorkPiece" : "FromWorkPiece";
      if (model_->SetInt(name, number) && gHooks.workPieceChosen) gHooks.workPieceChosen(number);
    }
  } else if (item >= kUtilNewPosOff && item <= kUtilToolTipOn && item != kUtilXValueItem &&
             item != kUtilZValueItem) {
    const struct {
      int16_t off, on;
      const char* name;
    } pairs[] = {{kUtilNewPosOff, kUtilNewPosOn, "NewPos"},
                 {kUtilXNewOff, kUtilXNewOn, "XNew"},
                 {kUtilZNewOff, kUtilZNewOn, "ZNew"},
                 {kUtilCSOff, kUtilCSOn, "CSSpindleZX"},
                 {kUtilToolTipOff, kUtilToolTipOn, "ToolTip"}};
    for (const auto& p : pairs)
      if (item == p.off || item == p.on) {
        // A hit can name a disabled button, which must not change the record.
        if (!TKIsItemEnabled(w, item)) return;
        model_->SetInt(p.name, item == p.on ? 1 : 0);
        LayoutItems();
      }
  } else {
    StoreEdit(item);
  }
}

// For Move Toolgroup only the X and Z value fields take a point, and the model gets both
// coordinates whichever of the two was active. For other actions the item must be the value field
// of a parameter row.
bool UtilDlog::PickPointInto(int16_t item, double first, double second) {
  if (!model_) return false;
  bool taken = false;
  if (model_->Action() == kUtilMoveToolgroup) {
    if (item != kUtilXValueItem && item != kUtilZValueItem) return false;
    taken = model_->PickToolgroupPoint(first, second);
  } else {
    const int32_t row = RowOfItem(item);
    if (row < 0) return false;
    taken = model_->PickPoint(row, first, second);
  }
  // Laid out again only if the model took the point, as one pick may change more than the field it
  // was made for.
  if (taken) LayoutItems();
  return taken;
}

// Lines go to parameter rows only. The tests run left to right, so the model is not asked about a
// row of -1.
bool UtilDlog::PickLineInto(int16_t item, double x0, double y0, double x1, double y1) {
  const int32_t row = RowOfItem(item);
  if (!model_ || row < 0 || !model_->PickLine(row, x0, y0, x1, y1)) return false;
  LayoutItems();
  return true;
}

void UtilDlog::Rebind(std::unique_ptr<UtilOpAccess> access, int32_t record) {
  // A null or invalid accessor leaves the dialog on its earlier record.
  if (!access || !access->Valid()) return;
  // The model was built on the old accessor, so it goes before that accessor is destroyed by the
  // assignment below.
  model_.reset();
  access_ = std::move(access);
  record_ = record;
  model_ = std::make_unique<UtilDlogModel>(*access_);
  // The new accessor may know other actions. The list is filled again before LayoutItems looks up
  // the current action in it.
  FillActionMenu();
  LayoutItems();
}

UtilDlog* OpenUtilDlog(std::unique_ptr<UtilOpAccess> access, int32_t record) {
  const int16_t window = kUtilDlogWindow;
  if (CDlog* open = DialogObjectOf(window)) {
    // One dialog at a time: the earlier one goes with its window.
    gOpen = nullptr;
    // Happens before the new accessor is checked, so a failed open also closes the earlier dialog.
    delete open;
  }
  if (!access || !access->Valid()) {
    OK_Alert(911, 80);
    return nullptr;
  }
  auto* d = new UtilDlog(window, std::move(access), record);
  if (!d->Valid()) {
    delete d;
    return nullptr;
  }
  if (!OpenNewDialog(d)) return nullptr;
  // Back where it was last dragged to (the place is kept per position slot).
  if (gPlaced[0]) MoveWindow(d->GetWindow(), gPlace[0].h, gPlace[0].v, false);
  // Set once the window is up and in place; until then CurrentUtilDlog gives null.
  gOpen = d;
  return d;
}

// Compares addresses only, so the stored pointer is never followed when window 208 has passed to
// another dialog or to none.
UtilDlog* CurrentUtilDlog() {
  if (gOpen && DialogObjectOf(kUtilDlogWindow) != gOpen) gOpen = nullptr;
  return gOpen;
}

void RebindUtilDlog() {
  UtilDlog* d = CurrentUtilDlog();
  if (!d || !d->ProcessMode()) return;
  const UtilOpAccessFactory factory = GetUtilOpAccessFactory();
  if (!factory) return;
  // The factory's result is passed on as it is, since Rebind turns down a null or invalid
  // accessor.
  d->Rebind(factory(true), GetCurrentProcess());
}
