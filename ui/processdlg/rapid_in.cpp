/*
 * Runs two small dialogs that exist at most once: the rapid-in palette and the profile depth
 * dialog. Each opener brings an open window forward or creates the dialog, whose constructor sets
 * up the items before loading their values. The palette stores its switch and distance in the
 * current process at every change and keeps the matching buttons of the open tab windows on during
 * its lifetime. The depth dialog changes the profiler only when its item 1 is hit.
 */
#include "ui/processdlg/rapid_in.h"

#include <cmath>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "services/res_access.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/user_text_rec.h"

namespace {

constexpr OpInfoField<uint8_t> kRapidInSwitch{421};
constexpr OpInfoField<double> kRapidInDistance{3328};
constexpr int16_t kSurfaceDefaults = 17;
constexpr int16_t kLabelList = 25;
constexpr int16_t kLabelEntry = 19;
constexpr int16_t kLabelFont = 19;

// The tab windows that carry a rapid-in button pair.
struct ButtonPair {
  int16_t window, a, b;
};
constexpr ButtonPair kButtons[] = {{132, 149, 150}, {134, 103, 104}, {133, 31, 32}};

bool WindowIsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// Only a switch of that number is a rapid-in button: window 132 of another process kind's
// dialog holds other items there, which keep their values and kinds.
bool IsSwitch(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r) return false;
  switch (r->kind) {
    case kTKCheck:
    case kTKPictureCOCO:
    case kTKTextPictCOCO: return true;
    default: return false;
  }
}

void SelectAll(int16_t window, int16_t item) {
  // The range 0 to 32767 covers the whole text whatever its length.
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

}  // namespace

// Sets both buttons of each pair in the tab windows that are open now; a tab window opened later
// is not reached by this call.
void SetRapidInButtons(bool on) {
  for (const ButtonPair& p : kButtons) {
    if (!WindowIsOpen(p.window)) continue;
    for (int16_t item : {p.a, p.b})
      if (IsSwitch(p.window, item)) TKSetItemValue(p.window, item, on ? 1 : 0, true);
  }
}

void RelabelRapidInButtons() {
  char text[256] = {};
  getlocalresstr(text, kLabelList, kLabelEntry);
  FontRec font{0, 0};
  GetFontRes(&font, kLabelFont);
  // The font goes into the low 16 bits and the size into the high 16: font 3 at size 12 gives
  // 786435. The uint16_t casts keep the sign bits of a negative font number out of the size half.
  const int32_t fontPair = int32_t(uint32_t(uint16_t(font.font)) | uint32_t(uint16_t(font.size)) << 16);
  for (const ButtonPair& p : kButtons) {
    if (!WindowIsOpen(p.window)) continue;
    for (int16_t item : {p.a, p.b}) {
      if (!IsSwitch(p.window, item)) continue;
      TextStyleBlock style{};
      MakeUserTextRecEx(&style, p.window, item, text, text, 0, fontPair, 0, 0);
      // Sets the button up anew as a text-picture switch. IsSwitch accepts that kind too, so the
      // relabelling can be repeated.
      TKInitTextPictCOCO(true, true, p.window, item, &style, 0, 5);
      TKSetItemTitle(p.window, item, text);
    }
  }
}

// ---- The rapid-in palette -------------------------------------------------------------------------

CRapidIn::CRapidIn() : CDlog(kRapidInDialog, kRapidInWindowNumber, false) {
  // Without a window there are no items to set up, and the tab buttons are not turned on.
  if (!HasWindow()) return;
  SetRapidInButtons(true);
  const int16_t s = GetWindowNumber();
  TKInitCheck(true, 0, s, 1, 0);
  TKInitNumericEditText(true, s, 2, 0, kTKCheckAny, 0, 5, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(true, s, 3, 0);
  TKInitStaticText(true, s, 4, 0);
  // Comes last because it writes into items 1, 2 and 4, which must have been set up by then.
  Load();
}

CRapidIn::~CRapidIn() { SetRapidInButtons(false); }

void CRapidIn::Load() {
  const int16_t s = GetWindowNumber();
  const int16_t p = GetCurrentProcess();
  // Without a process the items keep the state their set-up gave them.
  if (GetProcessStatus(p) == 0) return;
  const trOpInfo r = ProcessOpInfo(p);
  TKSetItemValue(s, 1, r.get(kRapidInSwitch) ? 1 : 0, true);
  SetItemReal(s, 2, r.get(kRapidInDistance));
  // Passing false keeps loading from selecting the distance text; only a hit on the switch does
  // that.
  ApplyEnableRule(false);
}

void CRapidIn::ApplyEnableRule(bool selectText) {
  const int16_t s = GetWindowNumber();
  // The rule follows the check item, not the record, so the item must hold its new value before
  // this is called.
  const bool on = TKGetItemValue(s, 1) != 0;
  TKEnableItem(s, 2, on);
  TKEnableItem(s, 4, on);
  if (on && selectText) SelectAll(s, 2);
}

bool CRapidIn::Save() {
  const int16_t s = GetWindowNumber();
  const int16_t p = GetCurrentProcess();
  // The range is tested before the status, so GetProcessStatus is not asked about a number outside
  // 1 to kMaxProcesses here.
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) {
    KvLogInfo("CRapidIn: no current process (%d): nothing stored", int(p));
    return false;
  }
  const double distance = GetItemReal(s, 2);
  // A distance that is not finite stops the whole store, so the switch is not saved without its
  // distance.
  if (!std::isfinite(distance)) return false;
  // Starts from the process's present info, so only the two rapid-in fields differ when it is
  // written back.
  trOpInfo r = ProcessOpInfo(p);
  r.set(kRapidInSwitch, uint8_t(TKGetItemValue(s, 1) != 0 ? 1 : 0));
  r.set(kRapidInDistance, distance);
  SetProcessOpInfo(p, r);
  SaveProcessDefaults(r, kSurfaceDefaults);
  return true;
}

void CRapidIn::SaveValues() { Save(); }

void CRapidIn::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  if (item == 1) {
    // The toggle must come first, since both the store and the enable rule read the check's value.
    TKToggleCheck(s, 1);
    SaveValues();
    RelabelRapidInButtons();
    ApplyEnableRule(true);
  } else if (item == 2) {
    SaveValues();
  }
}

bool OpenRapidInPalette() {
  if (WindowPtr w = GetWindowOfNumber(kRapidInWindowNumber)) {
    BringToFront(w);
    return true;
  }
  auto* d = new CRapidIn();
  if (!OpenNewDialog(d)) return false;
  ShowWindowSlot(kRapidInWindowNumber, false);
  return true;
}

// ---- The profile depth dialog --------------------------------------------------------------------

CProfDepthDlog::CProfDepthDlog() : CDlog(kProfDepthDialog, kProfDepthWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  TKInitButton(true, s, 1, 0);
  TKInitNumericEditText(true, s, 2, 0, kTKCheckAny, 0, 5, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, 5, 0, kTKCheckAny, 0, 3, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(true, s, 3, 0);
  TKInitStaticText(true, s, 6, 0);
  Load();
  SelectAll(s, 2);
}

CProfDepthDlog::~CProfDepthDlog() = default;

void CProfDepthDlog::Load() {
  const int16_t s = GetWindowNumber();
  // Profiler mode 4 has a depth of its own, shown in item 5; every other mode uses item 2. Only
  // the enabled item is filled.
  const bool mode4 = GetProfilerMode() == 4;
  TKEnableItem(s, 2, !mode4);
  TKEnableItem(s, 5, mode4);
  if (mode4) SetItemReal(s, 5, GetProfilerMode4Depth());
  else SetItemReal(s, 2, GetProfilerDepth());
}

bool CProfDepthDlog::Apply() {
  const int16_t s = GetWindowNumber();
  // The mode is asked again here. If it changes while the dialog is open, ReloadProfDepthDlog has
  // to run first, or the depth is read from an item that Load did not fill for this mode.
  const bool mode4 = GetProfilerMode() == 4;
  const double depth = GetItemReal(s, mode4 ? 5 : 2);
  if (!std::isfinite(depth)) return false;
  if (mode4) SetProfilerMode4Depth(depth);
  else SetProfilerDepth(depth);
  // Follows the store so that the view is refreshed with the new depth.
  RefreshProfilerView();
  return true;
}

void CProfDepthDlog::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  if (item == 1) Apply();
}

bool OpenProfDepthDlog() {
  if (WindowPtr w = GetWindowOfNumber(kProfDepthWindow)) {
    BringToFront(w);
    return true;
  }
  auto* d = new CProfDepthDlog();
  if (!OpenNewDialog(d)) return false;
  ShowWindowSlot(kProfDepthWindow, false);
  return true;
}

void ReloadProfDepthDlog() {
  // The cast gives null when the window has no such dialog, so a call while it is closed does
  // nothing.
  if (auto* d = dynamic_cast<CProfDepthDlog*>(DialogObjectOf(kProfDepthWindow))) d->Load();
}
