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
#include "ui/framework/tool_widths.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"

namespace {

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

struct ValueItem {
  int16_t item;
  OpInfoField<double> field;
};
constexpr ValueItem kValues[] = {{1, F<double>(3444)},  {4, F<double>(3452)},  {7, F<double>(3504)},
                                 {39, F<double>(3472)}, {42, F<double>(3480)}, {45, F<double>(3488)},
                                 {48, F<double>(3496)}, {52, F<double>(3460)}};
// The checks kept in the bits of the solids flags byte.
struct FlagItem {
  int16_t item;
  int bit;
};
constexpr FlagItem kFlags[] = {{56, 0}, {57, 1}, {58, 2}, {59, 3}, {64, 4}, {65, 5}};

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

trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}
int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }
// The conversions read the tool's radii: only a mill tool has them.
bool HasMillTool() {
  const int16_t t = Tool();
  return t > 0 && GetToolType(t) == 0;
}
double CutRadius() { return HasMillTool() ? GetMTlRad(Tool()) : 0.0; }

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

PockMainTab* MainTab() { return dynamic_cast<PockMainTab*>(DialogObjectOf(kPocketMainPage)); }

}  // namespace

PockSolidTab::PockSolidTab(int16_t windowNumber) : CDlog(kPocketSolidsPageDialog, windowNumber, false) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(131, true);
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  SetUpItems();
}

PockSolidTab::~PockSolidTab() = default;

void PockSolidTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  TKInitCheck(true, r.get(kSolidOpt14) ? 1 : 0, s, 14, 0);
  TKInitCheck(false, 0, s, 34, 0);
  TKInitCheck(true, r.get(kPockOpt50) ? 1 : 0, s, 36, 0);
  TKInitCheck(true, r.get(kPockOpt112) ? 1 : 0, s, 37, 0);
  const uint8_t flags = r.get(kSolidFlags);
  for (const FlagItem& f : kFlags) TKInitCheck(true, (flags >> f.bit) & 1u, s, f.item, 0);
  TKInitRadio(true, 1, false, s, 13, 0);
  TKInitRadio(true, 1, false, s, 38, 0);
  TKInitRadio(true, 2, r.get(kSolidOpt62) == 0, s, 62, 0);
  TKInitRadio(true, 2, r.get(kSolidOpt62) != 0, s, 63, 0);
  TKInitRadio(true, 3, r.get(kSolidOpt67) == 0, s, 67, 0);
  TKInitRadio(true, 3, r.get(kSolidOpt67) == 1, s, 68, 0);
  // Side mode 3 is shown as 1.
  const int32_t side = r.get(kSolidSideMode) == 3 ? 1 : r.get(kSolidSideMode);
  TKInitRadio(true, 4, side == 2, s, 71, 0);
  TKInitRadio(true, 4, side != 2, s, 72, 0);
  for (int16_t item : {1, 4, 7, 10, 17, 20, 22, 26, 28, 39, 42, 45, 48, 52, 60})
    TKInitNumericEditText(true, s, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {3, 6, 9, 12, 15, 30, 50, 73, 84, 85, 87}) TKInitStaticText(true, s, item, 0);
  for (int16_t item : {55, 6, 4, 16, 42, 44, 45, 47, 7, 9, 15, 39, 13, 38, 34, 36, 37, 71, 72, 31, 40, 73, 74})
    TKSetItemVisible(s, item, false);
  for (int16_t item : {1, 4, 7, 17, 20, 22, 26, 28, 39, 42, 45, 48, 52, 60}) LoadItem(item);
  ApplySolidsRules();
  const bool work = r.get(kNoSolidWork) == 0;
  for (int16_t item : {55, 66, 67, 68}) TKEnableItem(s, item, work);
  for (int16_t item = 75; item <= 87; ++item) TKSetItemVisible(s, item, false);
  RefreshPocketCSTitles();
}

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

void PockSolidTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, TKGetItemValue(s, i) != 0 ? 0 : 1, true); };
  if (In(item, {13, 38})) {
    TKSetRadio(s, item);
    TKEnableItem(s, 36, item == 38);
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

int16_t PockSolidTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  const DlogItemRec* rec = TKItemRec(s, item);
  const bool numeric = rec && rec->kind == kTKNumericEditText;
  const double value = numeric ? GetItemReal(s, item) : 0;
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
        ApplyPocketDepthStepRule(r, Tool());
        ShowValue(kPocketMainPage, 12, r.get(kDepthStep));
        ShowValue(s, 28, r.get(kDepthStep));
        ShowValue(kPocketMainPage, item == 20 ? 5 : 9, value);
        ShowCutsOnMain(r);
        break;
      case 28: {
        r.set(kDepthStep, std::fabs(value));
        CalcNumCuts(r, CutRadius());
        ShowCutsOnMain(r);
        ShowValue(kPocketMainPage, 12, r.get(kDepthStep));
        // The cusp height of the new step, with the process's mill tool only.
        if (HasMillTool()) {
          double cusp = 0;
          const int16_t status = ChamferWidthToDepth(r.get(kDepthStep), Tool(), &cusp);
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
        if (!HasMillTool()) break;
        double step = 0;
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
        r.set(kSolidSideMode, int32_t(item == 71 ? 2 : 1));
        break;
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
  if (PockMainTab* main = MainTab()) main->SetRecomputeFlag(!In(item, {20, 26, 28, 60}));
  return 1;
}

int16_t PockSolidTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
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
  if (item == 106 && TKGetItemValue(GetWindowNumber(), 88) != 0) item = 107;
  return item < 100 ? int16_t(32400 + item) : int16_t(-(32300 + item));
}

int16_t PockSolidTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  if (item == 69) return Record().get(kNoSolidWork) ? 31701 : 31700;
  if (item == 109) {
    const int32_t wall = Record().get(kWallMode);
    return wall == 1 ? 3650 : wall == 2 ? 3652 : 3651;
  }
  return -1;
}

void PockSolidTab::Slot23(int value) { (void)value; }

bool OpenPockSolidTab(int16_t window) { return OpenNewDialog(new PockSolidTab(window)); }
