/*
 * Runs a dialog page whose items mirror the current process's record: LoadItem shows a field, and
 * StoreItem changes a fresh copy of the record and writes it back. A click goes first through
 * HitItem, which changes how the items look, and then through StoreItem, which reads the new state
 * from them. The Z-level items are passed to group_, which commits to the record by itself, so
 * StoreItem reads the record again afterwards. Changed heights, depth step and cut count are
 * echoed on the main page if it is open, and the Z-level link radio is pushed to the main and
 * feature pages.
 */
#include "ui/processdlg/pocket_solids_tab.h"

#include <cmath>
#include <initializer_list>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "document/processes/through_data.h"
#include "solids/profiles/shadow_body.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/tool_widths.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"

namespace {

// Ties a position in the record to the type held there, so get and set need no type at the call
// sites. T must match what the record really holds at that position.
template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
constexpr auto kAuxZ = F<double>(49);
constexpr auto kClearanceZ = F<double>(57);
constexpr auto kBottomZ = F<double>(402);
constexpr auto kTopZ = F<double>(410);
constexpr auto kSolidSideMode = F<int32_t>(458);
constexpr auto kDepthStep = F<double>(3185);
constexpr auto kPockOpt50 = F<uint8_t>(3203);
constexpr auto kPockOpt112 = F<uint8_t>(3204);
constexpr auto kSolidOpt62 = F<int32_t>(3432);
constexpr auto kCuspHeight = F<double>(3436);
constexpr auto kZStock = F<double>(3504);
constexpr auto kSolidFlags = F<uint8_t>(3521);
constexpr auto kSolidOpt14 = F<uint8_t>(3523);
constexpr auto kNoSolidWork = F<uint8_t>(3524);
constexpr auto kSolidOpt67 = F<int32_t>(3525);
constexpr auto kWallMode = F<int32_t>(3238);
constexpr auto kZBase = F<double>(492);

constexpr int16_t kFeaturePage = 133;
constexpr int16_t kWallsWindow = 89;
// Heights items to fill again when the link radio changes. Radios 88 and 89 are absent because
// SetZGroupRadio sets them itself.
constexpr int16_t kZReload[] = {111, 91, 90, 92, 94, 97, 100, 103, 106};
// The sequence here is the order in which the items are appended to the tab order, so it must not
// be sorted by number.
constexpr int16_t kTabOrder[] = {1, 7, 4, 10, 39, 42, 17, 20, 22, 26, 100, 92, 97, 94, 111, 106, 103, 28, 60, 48, 45, 52};

struct ValueItem {
  int16_t item;
  OpInfoField<double> field;
};
// Items whose commit is a plain write of one double, with nothing else to recompute. StoreItem
// searches this table before its switch, so an item listed here never reaches a case of its own
// there.
constexpr ValueItem kValues[] = {{1, F<double>(3444)},  {4, F<double>(3452)},  {7, F<double>(3504)},
                                 {39, F<double>(3472)}, {42, F<double>(3480)}, {45, F<double>(3488)},
                                 {48, F<double>(3496)}, {52, F<double>(3460)}};
// The checks kept in the bits of the solids flags byte.
struct FlagItem {
  int16_t item;
  int bit;
};
constexpr FlagItem kFlags[] = {{56, 0}, {57, 1}, {58, 2}, {59, 3}, {64, 4}, {65, 5}};

// Null means that the item is not in the table; StoreItem and LoadItem use that to move on to
// their other cases.
const ValueItem* ValueOf(int16_t item) {
  for (const ValueItem& v : kValues)
    if (v.item == item) return &v;
  return nullptr;
}
const FlagItem* FlagOf(int16_t item) {
  for (const FlagItem& f : kFlags)
    if (f.item == item) return &f;
  return nullptr;
}
bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

// Gives a copy of the current process's record. Changes to it have no effect until they go back
// through SetProcessOpInfo, and a copy taken before another commit is stale.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}
int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }
// The conversions read the tool's radii: only a mill tool has them.
bool HasMillTool() {
  const int16_t t = Tool();
  // The number is tested first, so the type is asked for only when the process has a tool.
  return t > 0 && GetToolType(t) == 0;
}
// Radius 0 stands for "no mill tool", so the cuts can still be counted without one.
double CutRadius() { return HasMillTool() ? GetMTlRad(Tool()) : 0.0; }

// Does nothing when the window is closed or lacks the item, which lets StoreItem echo values to
// the main page without testing for it each time.
void ShowValue(int16_t window, int16_t item, double value) {
  if (GetWindowOfNumber(window) && TKItemRec(window, item)) SetItemReal(window, item, value);
}

void ShowCutsOnMain(const trOpInfo& r) {
  if (!GetWindowOfNumber(kPocketMainPage)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(r.get(F<int16_t>(3201))));
  TKSetItemTitle(kPocketMainPage, 29, text);
  std::snprintf(text, sizeof text, "%.4f", r.get(F<double>(3177)));
  TKSetItemTitle(kPocketMainPage, 26, text);
  TKEnableItem(kPocketMainPage, 93, true);
  TKEnableItem(kPocketMainPage, 79, true);
}

// Null when the main page is not open or the window's object is of another class; callers must
// test it.
PockMainTab* MainTab() { return dynamic_cast<PockMainTab*>(DialogObjectOf(kPocketMainPage)); }

// Passed to the toolkit as a void pointer, so the compiler does not check its signature: the
// parameters must stay as the toolkit calls them.
void CommitOnPick(int16_t window, int16_t item) {
  if (CDlog* page = DialogObjectOf(window)) page->StoreItem(item);
}
// Item 106 holds the linked base while the unlinked radio 89 is off: a pick does not change it.
void CommitZBottomOnPick(int16_t window, int16_t item) {
  if (TKGetItemValue(window, 89) == 0) {
    // The pick may already have changed the shown number, so the record's base is put back over
    // it.
    if (TKItemRec(window, item)) SetItemReal(window, item, Record().get(kZBase));
    return;
  }
  CommitOnPick(window, item);
}

// The shadow-body settings of items 75 to 83: options A to D and the two lengths.
void ShowShadowSettings(int16_t s) {
  const ThroughData& t = GetThroughData();
  // The two lengths are not filled here; LoadItem does that for items 78 and 80.
  TKSetItemValue(s, 75, GetThroughOptionA(t), true);
  TKSetItemValue(s, 76, GetThroughOptionB(t), true);
  TKSetItemValue(s, 77, GetThroughOptionC(t), true);
  TKSetItemValue(s, 83, GetThroughOptionD(t), true);
}

}  // namespace

PockSolidTab::PockSolidTab(int16_t windowNumber)
    : CDlog(kPocketSolidsPageDialog, windowNumber, false),
      group_(std::make_unique<CHeightsGroup>(windowNumber, kPockSolidTabHeights)) {
  // group_ exists even when the window could not be made, but no item may be touched then, so the
  // rest of the setup is skipped.
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(131, true);
    // The page takes its size from window 131, less 20 across and 37 down: a right edge of 640 and
    // a bottom of 500 give 620 by 463. A result of zero or less leaves the size alone.
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  SetUpItems();
  group_->Refresh();
  RefreshZPictures();
}

// Defined here and not in the header because unique_ptr needs the complete CHeightsGroup to delete
// it, and the header only declares that class.
PockSolidTab::~PockSolidTab() = default;

// Order matters: each item is initialised before a value is loaded into it, and ApplySolidsRules
// runs after the radios and checks are set because it reads their state. Several items are hidden
// but still initialised and loaded.
void PockSolidTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  TKInitCheck(true, r.get(kSolidOpt14) ? 1 : 0, s, 14, 0);
  TKInitCheck(false, 0, s, 34, 0);
  TKInitCheck(true, r.get(kPockOpt50) ? 1 : 0, s, 36, 0);
  TKInitCheck(true, r.get(kPockOpt112) ? 1 : 0, s, 37, 0);
  const uint8_t flags = r.get(kSolidFlags);
  // Each check shows one bit of the byte: flags of 18 (bits 1 and 4) turn on items 57 and 64.
  for (const FlagItem& f : kFlags) TKInitCheck(true, (flags >> f.bit) & 1u, s, f.item, 0);
  TKInitRadio(true, 1, false, s, 13, 0);
  TKInitRadio(true, 1, false, s, 38, 0);
  TKInitRadio(true, 2, r.get(kSolidOpt62) == 0, s, 62, 0);
  TKInitRadio(true, 2, r.get(kSolidOpt62) != 0, s, 63, 0);
  // A stored value other than 0 or 1 leaves both radios off.
  TKInitRadio(true, 3, r.get(kSolidOpt67) == 0, s, 67, 0);
  TKInitRadio(true, 3, r.get(kSolidOpt67) == 1, s, 68, 0);
  // Side mode 3 is shown as 1.
  const int32_t side = r.get(kSolidSideMode) == 3 ? 1 : r.get(kSolidSideMode);
  TKInitRadio(true, 4, side == 2, s, 71, 0);
  TKInitRadio(true, 4, side != 2, s, 72, 0);
  // The switch starts on if the walls window is already open; the record decides only its look.
  SetUpPocketWallSwitch(s, 109, r, GetWindowOfNumber(kWallsWindow) != nullptr);
  TKInitCheck(true, 0, s, 75, 0);
  TKInitCheck(true, 0, s, 76, 0);
  TKInitCheck(true, 0, s, 77, 0);
  TKInitCheck(false, 0, s, 83, 0);
  ShowShadowSettings(s);
  for (int16_t item : {1, 4, 7, 10, 17, 20, 22, 26, 28, 39, 42, 45, 48, 52, 60}) {
    // These four also commit when a value is picked, through CommitOnPick.
    const bool onPick = In(item, {17, 20, 22, 26});
    TKInitNumericEditText(true, s, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0,
                          onPick ? reinterpret_cast<void*>(&CommitOnPick) : nullptr, nullptr, nullptr);
  }
  TKInitNumericEditText(false, s, 78, 79, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(false, s, 80, 81, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitButton(true, s, 82, 0);
  LoadItem(78);
  LoadItem(80);
  // The advanced tolerance switch (off) and the Z-level group.
  SetupAdvTolButton();
  const bool linked = r.get(F<uint8_t>(508)) != 0;
  TKInitRadio(true, 5, linked, s, 88, 0);
  TKInitRadio(true, 5, !linked, s, 89, 0);
  const uint8_t rapid = r.get(F<uint8_t>(3207));
  // Items 90 and 91 show the same field, so they start out equal.
  TKInitCheck(true, rapid ? 1 : 0, s, 90, 0);
  TKInitCheck(true, rapid ? 1 : 0, s, 91, 0);
  for (int16_t item : {96, 99, 102, 105, 108, 110}) TKInitStaticText(false, s, item, 0);
  for (int16_t item : {92, 94, 97, 100, 103, 106, 111})
    TKInitNumericEditText(true, s, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0,
                          item == 106 ? reinterpret_cast<void*>(&CommitZBottomOnPick) : reinterpret_cast<void*>(&CommitOnPick),
                          nullptr, nullptr);
  const struct {
    int16_t item, pict;
  } pictures[] = {{113, 3800}, {114, 3800}, {115, 3803}, {116, 3804}, {117, 3803}, {118, 3804}, {119, 3803}};
  for (const auto& p : pictures) TKInitBGPict(true, s, p.item, p.pict, 0, false, false);
  // Stays hidden until RefreshZPictures finds a second picture to show.
  TKSetItemVisible(s, 114, false);
  for (int16_t item : kZReload) LoadItem(item);
  for (int16_t item : kTabOrder) AppendTabOrderItem(s, item);
  for (int16_t item : {3, 6, 9, 12, 15, 30, 50, 73, 84, 85, 87}) TKInitStaticText(true, s, item, 0);
  for (int16_t item : {55, 6, 4, 16, 42, 44, 45, 47, 7, 9, 15, 39, 13, 38, 34, 36, 37, 71, 72, 31, 40, 73, 74})
    TKSetItemVisible(s, item, false);
  for (int16_t item : {1, 4, 7, 17, 20, 22, 26, 28, 39, 42, 45, 48, 52, 60}) LoadItem(item);
  ApplySolidsRules();
  // Without the part-wide work from solids the process is marked as not working from solids.
  if (!qvi_GetWorkFromSolidsPref() && r.get(kNoSolidWork) == 0) {
    r.set(kNoSolidWork, uint8_t(1));
    SetProcessOpInfo(GetCurrentProcess(), r);
    SaveProcessDefaults(r, 2);
  }
  // The local record already carries the mark if it was set just above, so these items are
  // disabled at once.
  const bool work = r.get(kNoSolidWork) == 0;
  for (int16_t item : {55, 66, 67, 68}) TKEnableItem(s, item, work);
  for (int16_t item = 75; item <= 87; ++item) TKSetItemVisible(s, item, false);
  RefreshPocketCSTitles();
}

// Works from the items on screen, not from the record, so a radio or check must be changed before
// the call. Radio 72 enables its dependent items; checks 56 to 59 also need check 65. With 72 on
// and 65 off, 64 and 65 can be used but 56 to 59 cannot.
void PockSolidTab::ApplySolidsRules() {
  const int16_t s = GetWindowNumber();
  const bool a = TKGetItemValue(s, 72) != 0, b = TKGetItemValue(s, 65) != 0;
  for (int16_t item : {48, 50, 35}) TKEnableItem(s, item, a);
  for (int16_t item : {56, 57, 58, 59}) TKEnableItem(s, item, a && b);
  TKEnableItem(s, 64, a);
  TKEnableItem(s, 65, a);
  char text[256] = {};
  getlocalresstr(text, 150, int16_t(a ? 2 : 1));
  TKSetItemTitle(s, 73, text);
  TKSetItemVisible(s, 73, false);
  TKSetItemVisible(s, 74, false);
}

void PockSolidTab::RefreshRules() {
  ApplySolidsRules();
  group_->Refresh();
}

void PockSolidTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  // The look must change before the commit, because StoreItem takes the state of checks from the
  // items and would otherwise store the old one.
  HitItem(item);
  StoreItem(item);
  if ((item == 71 || item == 72) && GetWindowOfNumber(kAdvTolWindow)) {
    // The tolerance dialog shows the side mode's values: it is made again, and its switch,
    // which its closing turned off, stays on.
    OpenAdvTol(2);
    if (TKGetItemValue(GetWindowNumber(), 69) == 0) TKToggleTextPictItem(GetWindowNumber(), 69);
  }
  PushZGroupRadio();
  group_->Refresh();
  RefreshZPictures();
}

// Sends the state of radio 88 to the main page and the feature page. Each is skipped when it is
// not open, and the feature page also when its hook is not set.
void PockSolidTab::PushZGroupRadio() {
  const bool linked = TKGetItemValue(GetWindowNumber(), 88) != 0;
  if (PockMainTab* main = MainTab()) main->SetZGroupRadio(linked);
  if (auto feature = GetPocketDialogHooks().featurePageZGroupRadio; feature && DialogObjectOf(kFeaturePage)) feature(linked);
}

// Only brings this page in line with a choice made elsewhere. It does not call PushZGroupRadio,
// which would send the radio straight back to the page it came from.
void PockSolidTab::SetZGroupRadio(bool on) {
  const int16_t s = GetWindowNumber();
  for (int16_t item : kZReload) group_->ReloadItem(item);
  group_->PreviewLinkSwitch(on ? 88 : 89);
  TKSetRadioValue(s, 88, on ? 1 : 0);
  TKSetRadioValue(s, 89, on ? 0 : 1);
  RefreshZPictures();
  group_->Refresh();
}

void PockSolidTab::RefreshZPictures() {
  const int16_t s = GetWindowNumber();
  const int16_t first = group_->MainPictureId(), second = group_->FocusPictureId();
  // The last ids shown are kept so that the pictures are not initialised again on each hit or
  // commit. A new id in either place redoes both.
  if (first == pictures_[0] && second == pictures_[1]) return;
  pictures_[0] = first;
  pictures_[1] = second;
  TKInitBGPict(true, s, 113, first, 0, false, false);
  if (second > 0) TKInitBGPict(true, s, 114, second, 0, false, false);
  // An id of 0 or less means there is no second picture, and item 114 is hidden.
  TKSetItemVisible(s, 114, second > 0);
}

// Changes only the look and the windows for most items; writing the record is left to StoreItem.
// The cases of the first switch do their whole job and return, the rest fall through to the groups
// below it.
void PockSolidTab::HitItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    case 69:
      // Toggled first, so the test below sees the new state: off closes the tolerance window, on
      // brings it forward or opens it.
      TKToggleTextPictItem(s, 69);
      if (TKGetItemValue(s, 69) == 0)
        CloseProcessOptionDialog(kAdvTolWindow);
      else if (GetWindowOfNumber(kAdvTolWindow))
        SelectWindowSlot(kAdvTolWindow, 1);
      else
        OpenAdvTol(2);
      return;
    case 82: {
      PocketShadowItems items;
      items.filtersOn = TKGetItemValue(s, 75) != 0;
      items.circular = TKGetItemValue(s, 76) != 0;
      items.small = TKGetItemValue(s, 77) != 0;
      items.diameter = GetItemReal(s, 78);
      items.size = GetItemReal(s, 80);
      ThroughData& t = GetThroughData();
      uint8_t d = GetThroughOptionD(t);
      bool on83 = false;
      PocketBuildShadow(items, &d, &on83);
      // Option D and check 83 change only when the build reports it through on83; otherwise both
      // keep their state.
      if (on83) {
        SetThroughOptionD(t, d);
        TKSetItemValue(s, 83, 1, true);
      }
      return;
    }
    case 83:
      TKSetItemValue(s, 83, TKGetItemValue(s, 83) != 0 ? 0 : 1, true);
      ToggleShadowCallbacks();
      return;
    case 88:
    case 89:
      // The group handles the switch before the radio itself is set.
      group_->HitItem(item);
      TKSetRadio(s, item);
      return;
    case 109:
      TogglePocketWallSwitches(s, 109);
      return;
    default:
      break;
  }
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, TKGetItemValue(s, i) != 0 ? 0 : 1, true); };
  if (In(item, {13, 38})) {
    TKSetRadio(s, item);
    TKEnableItem(s, 36, item == 38);
    // Item 37 depends on two others: radio 38 must be chosen and check 36 must be on.
    TKEnableItem(s, 37, item == 38 && TKGetItemValue(s, 36) != 0);
  } else if (In(item, {14, 56, 57, 58, 59, 75, 76, 77, 90, 91})) {
    flip(item);
  } else if (In(item, {36, 37})) {
    flip(item);
    TKEnableItem(s, 37, TKGetItemValue(s, 36) != 0);
  } else if (In(item, {62, 63})) {
    TKSetRadio(s, item);
    TKEnableItem(kPocketMainPage, 93, true);
    TKEnableItem(kPocketMainPage, 79, true);
  } else if (In(item, {64, 65})) {
    flip(item);
    ApplySolidsRules();
  } else if (In(item, {67, 68, 71, 72})) {
    TKSetRadio(s, item);
    ApplySolidsRules();
  }
}

// Finds the item in the value table, then the flag table, then the switch, and changes a copy of
// the record. The copy is written back only if stored is still true at the end; the defaults are
// shared and the pages refreshed either way.
int16_t PockSolidTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  const DlogItemRec* rec = TKItemRec(s, item);
  const bool numeric = rec && rec->kind == kTKNumericEditText;
  const double value = numeric ? GetItemReal(s, item) : 0;
  // A number that is infinite or not a number is refused: the record's value is shown again and
  // nothing is written.
  if (numeric && !std::isfinite(value)) {
    LoadItem(item);
    return 1;
  }
  const auto state = [&](int16_t i) { return uint8_t(TKGetItemValue(s, i) != 0 ? 1 : 0); };
  bool stored = true;
  if (const ValueItem* v = ValueOf(item)) {
    r.set(v->field, value);
  } else if (const FlagItem* f = FlagOf(item)) {
    uint8_t flags = r.get(kSolidFlags);
    // Only the item's own bit changes: with flags of 1, turning on item 58 (bit 2) gives 5, and
    // turning it off again gives 1.
    flags = state(item) ? uint8_t(flags | (1u << f->bit)) : uint8_t(flags & ~(1u << f->bit));
    r.set(kSolidFlags, flags);
  } else {
    switch (item) {
      case 14:
        r.set(kSolidOpt14, state(14));
        break;
      case 36:
        r.set(kPockOpt50, state(36));
        break;
      case 37:
        r.set(kPockOpt112, state(37));
        break;
      case 17:
        r.set(kAuxZ, value);
        ShowValue(kPocketMainPage, 3, value);
        break;
      case 22:
        r.set(kClearanceZ, value);
        ShowValue(kPocketMainPage, 7, value);
        break;
      case 20:
      case 26:
        r.set(item == 20 ? kTopZ : kBottomZ, value);
        // The new height must be in r before this call, since the step and the cut count are
        // worked out from it. A pocket 12 deep with one cut and no part-relative level gets a step
        // of 12.
        ApplyPocketDepthStepRule(r, Tool());
        ShowValue(kPocketMainPage, 12, r.get(kDepthStep));
        ShowValue(s, 28, r.get(kDepthStep));
        ShowValue(kPocketMainPage, item == 20 ? 5 : 9, value);
        ShowCutsOnMain(r);
        break;
      case 28: {
        // The step is kept without a sign: -2.5 typed is stored as 2.5. It must be set before the
        // cuts are counted from it.
        r.set(kDepthStep, std::fabs(value));
        CalcNumCuts(r, CutRadius());
        ShowCutsOnMain(r);
        ShowValue(kPocketMainPage, 12, r.get(kDepthStep));
        // The cusp height of the new step, with the process's mill tool only.
        if (HasMillTool()) {
          double cusp = 0;
          const int16_t status = ChamferWidthToDepth(r.get(kDepthStep), Tool(), &cusp);
          // On failure the stored cusp height stays and item 60 shows the error.
          if (status == 0) {
            r.set(kCuspHeight, cusp);
            ShowValue(s, 60, cusp);
          } else {
            ShowToolWidthError(status, s, 60);
          }
        }
        break;
      }
      case 60: {
        // Without a mill tool there are no radii to convert with; a failed conversion keeps the
        // stored depth step (the height typed stays, the items tell why).
        r.set(kCuspHeight, value);
        // This leaves only the switch, so the typed height is still saved below.
        if (!HasMillTool()) break;
        double step = 0;
        // The reverse of the conversion for item 28: the height gives the step, and the step then
        // gives the cut count.
        const int16_t status = ChamferDepthToWidth(value, Tool(), &step);
        if (status != 0) {
          ShowToolWidthError(status, s, 28);
          ShowToolWidthError(status, kPocketMainPage, 12);
          break;
        }
        r.set(kDepthStep, step);
        ShowValue(s, 28, step);
        ShowValue(kPocketMainPage, 12, step);
        CalcNumCuts(r, CutRadius());
        ShowCutsOnMain(r);
        break;
      }
      case 62:
      case 63:
        r.set(kSolidOpt62, int32_t(item == 63 ? 1 : 0));
        break;
      case 67:
      case 68:
        r.set(kSolidOpt67, int32_t(item == 68 ? 1 : 0));
        break;
      case 71:
      case 72:
        // A stored 3, which the page shows as radio 72, stays 3 until one of the two radios is
        // hit; then it becomes 2 or 1.
        r.set(kSolidSideMode, int32_t(item == 71 ? 2 : 1));
        break;
      case 75:
      case 76:
      case 77:
      case 83:
      case 78:
      case 80: {
        // The shadow-body settings are the part's through data, not the process record.
        ThroughData& t = GetThroughData();
        if (item == 75) SetThroughOptionA(t, state(75));
        if (item == 76) SetThroughOptionB(t, state(76));
        if (item == 77) SetThroughOptionC(t, state(77));
        if (item == 83) SetThroughOptionD(t, state(83));
        if (item == 78) SetThroughLength1(t, value);
        if (item == 80) SetThroughLength2(t, value);
        // The record has not changed, so it is not written and its defaults are not saved.
        stored = false;
        break;
      }
      case 88:
      case 89:
      case 90:
      case 91:
      case 92:
      case 94:
      case 97:
      case 100:
      case 103:
      case 111:
        group_->CommitItem(item);
        // The group has written to the record itself. Keeping the older copy would undo that
        // change when r is saved below.
        r = Record();
        break;
      case 106: {
        // As on the main page: the rule decides on the count before the group's own recount.
        const int16_t cuts = r.get(F<int16_t>(3201));
        group_->CommitItem(item);
        r = Record();
        // The count from before the commit is put back so that the rule sees it: if it was 1 and
        // the group made it 4, the rule still treats the pocket as one cut.
        r.set(F<int16_t>(3201), cuts);
        ApplyPocketDepthStepRule(r, Tool());
        ShowValue(kPocketMainPage, 12, r.get(kDepthStep));
        ShowValue(s, 28, r.get(kDepthStep));
        ShowCutsOnMain(r);
        break;
      }
      default:
        stored = false;
        break;
    }
  }
  if (stored) {
    SetProcessOpInfo(GetCurrentProcess(), r);
    SaveProcessDefaults(r, 2);
  }
  ShareProcessDefaults(r, true, true, !stored, true, true);
  // Must come before PushZGroupRadio below, whose call to the main page looks at this flag. It is
  // false for 20, 26, 28 and 60, whose cases here deal with the step and the cuts themselves.
  if (PockMainTab* main = MainTab()) main->SetRecomputeFlag(!In(item, {20, 26, 28, 60}));
  group_->Refresh();
  RefreshZPictures();
  PushZGroupRadio();
  return 1;
}

int16_t PockSolidTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  // The group gets the first chance at the items in its range; one that it does not take goes on
  // to the tests below.
  if (item >= 88 && item <= 111 && group_->ReloadItem(item)) return 1;
  if (item == 78 || item == 80) {
    const ThroughData& t = GetThroughData();
    ShowValue(s, item, item == 78 ? GetThroughLength1(t) : GetThroughLength2(t));
    return 1;
  }
  if (const ValueItem* v = ValueOf(item)) {
    ShowValue(s, item, r.get(v->field));
    return 1;
  }
  switch (item) {
    case 17:
      ShowValue(s, 17, r.get(kAuxZ));
      break;
    case 20:
      ShowValue(s, 20, r.get(kTopZ));
      break;
    case 22:
      ShowValue(s, 22, r.get(kClearanceZ));
      break;
    case 26:
      ShowValue(s, 26, r.get(kBottomZ));
      break;
    case 28:
      ShowValue(s, 28, r.get(kDepthStep));
      break;
    case 60:
      ShowValue(s, 60, r.get(kCuspHeight));
      break;
    default:
      break;
  }
  return 1;
}

int16_t PockSolidTab::ItemSyncQuery() {
  Slot23(1);
  return 1;
}

int16_t PockSolidTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // While the link is on, item 106 shows the linked base and so has a help entry of its own, that
  // of 107.
  if (item == 106 && TKGetItemValue(GetWindowNumber(), 88) != 0) item = 107;
  // Items from 100 up use negative numbers: item 20 gives 32420, item 106 gives -32406, or -32407
  // when linked.
  return item < 100 ? int16_t(32400 + item) : int16_t(-(32300 + item));
}

int16_t PockSolidTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  if (item == 69) return Record().get(kNoSolidWork) ? 31701 : 31700;
  if (item == 109) {
    const int32_t wall = Record().get(kWallMode);
    // Any wall mode other than 1 and 2 gets the picture of mode 0.
    return wall == 1 ? 3650 : wall == 2 ? 3652 : 3651;
  }
  return -1;
}

void PockSolidTab::Slot23(int value) {
  (void)value;
  RefreshZPictures();
}

bool OpenPockSolidTab(int16_t window) { return OpenNewDialog(new PockSolidTab(window)); }
