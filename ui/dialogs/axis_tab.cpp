#include <cmath>
#include <cstdio>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/process_options.h"

namespace {

enum : int16_t {
  kOff = 1,
  kOn = 2,
  kAngle = 4,
  kAngleFrame = 5,
  kAxis1 = 6,
  kCSPopUp = 7,
  kCount = 8,
  kCountFrame = 9,
  kStep = 11,
  kStepFrame = 12,
  kAxis2 = 13,
  kRotationFrame = 14,
  kRepeatNote = 15,
  kCSLabel = 16,
  kExtraCheck = 17,
};
constexpr int16_t kRadioGroup = 1;
constexpr int16_t kCSPopUpFlags = 21;

int16_t Decimals() { return PartUnitsInches() ? 5 : 3; }

void ShowValue(int16_t window, int16_t item, double value, int16_t decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
  std::string t = text;
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  if (t == "-0") t = "0";
  TKSetItemText(window, item, t.c_str());
}

std::string ListString(int16_t list, int16_t index) {
  Str255 s{};
  GetIndString(s, list, index);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

bool UseMachineAxisOption() {
  const ProcessOptionHooks& h = GetProcessOptionHooks();
  return h.useMachineAxisOption && h.useMachineAxisOption();
}

}  // namespace

CAxisTab::CAxisTab(int16_t windowNumber, bool showExtraCheck) : CDlog(kAxisTabDialog, windowNumber, false) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  // The page fills the process dialog's tab area.
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(131, true);
    const int16_t w = int16_t(full.right - full.left - 20), h = int16_t(full.bottom - full.top - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  TKInitRadio(true, kRadioGroup, true, s, kOff, 5);
  TKInitRadio(UseMachineAxisOption(), kRadioGroup, false, s, kOn, 5);
  TKInitCheck(true, 0, s, kExtraCheck, 5);
  TKSetItemVisible(s, kExtraCheck, showExtraCheck);
  TKInitNumericEditText(true, s, kAngle, kAngleFrame, kTKCheckAny, 3, 1, 9, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kCount, kCountFrame, kTKCheckPositiveWhole, 3, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kStep, kStepFrame, kTKCheckAny, 3, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {3, 6, 10, 13, 15, 16}) TKInitStaticText(true, s, item, 6);
  TKInitFrame(true, s, kRotationFrame, 0);
  // The note's box follows its text in the dialog's font, whatever width the resource gave it.
  FitItemToText(s, kRepeatNote);
  const ProcessOptionHooks& h = GetProcessOptionHooks();
  if (MachineHasRotaryAxis() && h.initCSPopUp) {
    // The pop-up selects the current CS's entry itself: a CS number is no entry of its menu.
    h.initCSPopUp(s, kCSPopUp, kCSPopUpFlags);
  } else {
    TKSetItemVisible(s, kCSPopUp, false);
    TKSetItemVisible(s, kCSLabel, false);
  }
  const std::string axis = ListString(kAxisLabelStrings, int16_t(GetWPLinAxisMap(1) + 1));
  TKSetItemTitle(s, kAxis1, axis.c_str());
  TKSetItemTitle(s, kAxis2, axis.c_str());

  // Load.
  block_ = ReadAxisRotateBlock(nullptr, GetCurrentProcess());
  const bool on = block_.flag != 0;
  TKSetItemValue(s, kOn, on ? 1 : 0, false);
  TKSetItemValue(s, kOff, on ? 0 : 1, false);
  ShowValue(s, kAngle, block_.value1, Decimals());
  ShowValue(s, kCount, double(block_.index2), 0);
  ShowValue(s, kStep, block_.value2, Decimals());
  if (!MachineAllowsAxisRotation()) {
    TKEnableItem(s, kOn, false);
    EventRecord e{};
    ItemHit(kOff, e);
  }
  ApplyEnabling();
}

CAxisTab::~CAxisTab() = default;

void CAxisTab::ApplyEnabling() {
  const int16_t s = GetWindowNumber();
  const bool off = TKGetItemValue(s, kOff) != 0;
  TKEnableItem(s, kAngle, off);
  TKEnableItem(s, kAxis1, off);
  if (off)
    if (WindowPtr w = GetWindow()) SelectDialogItemText(reinterpret_cast<DialogPtr>(w), kAngle, 0, 32767);
}

void CAxisTab::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  const ProcessOptionHooks& h = GetProcessOptionHooks();
  switch (item) {
    case kOff:
    case kOn:
      if (!TKIsItemEnabled(s, item)) return;
      TKSetItemValue(s, kOff, item == kOff ? 1 : 0, true);
      TKSetItemValue(s, kOn, item == kOn ? 1 : 0, true);
      ApplyEnabling();
      block_.flag = item == kOn ? 1 : 0;
      break;
    case kAngle: block_.value1 = GetItemReal(s, kAngle); break;
    case kCSPopUp:
      if (h.doCSPopUp) h.doCSPopUp(s, kCSPopUp);
      break;
    case kCount: block_.index2 = int16_t(std::lround(GetItemReal(s, kCount))); break;
    case kStep: block_.value2 = GetItemReal(s, kStep); break;
    case kExtraCheck: TKSetItemValue(s, kExtraCheck, TKGetItemValue(s, kExtraCheck) != 0 ? 0 : 1, true); break;
    default: return;
  }
  WriteAxisRotateBlock(GetCurrentProcess(), block_);
  if (item == kCSPopUp && h.refreshProcessTabs) h.refreshProcessTabs();
}

int16_t CAxisTab::StoreItem(int16_t item) {
  if (item != kAngle && item != kCount && item != kStep) return 0;
  const int16_t s = GetWindowNumber();
  const int16_t n = GetCurrentProcess();
  if (GetProcessStatus(n) == 0) return 0;
  if (item == kAngle) block_.value1 = GetItemReal(s, kAngle);
  if (item == kCount) block_.index2 = int16_t(std::lround(GetItemReal(s, kCount)));
  if (item == kStep) block_.value2 = GetItemReal(s, kStep);
  trOpInfo info = ProcessOpInfo(n);
  OpInfoMill::SetRotary(info, block_);
  SetProcessOpInfo(n, info);
  const int32_t kind = GetMProcessType(n);
  const int16_t section = MillDefaultsSection(kind);
  if (section >= 0) SaveProcessDefaults(info, section);
  // The other mill kinds start with the same rotation.
  PropagateProcessDefaults(info, kind != 0, kind != 1, kind != 2, kind != 3, kind != 4);
  return 1;
}

int16_t CAxisTab::GetHelpIndex(int16_t item, int16_t) {
  return item < 100 ? int16_t(32700 + item) : int16_t(-(int32_t(item) + 32600));
}

bool OpenAxisTab(int16_t windowNumber, bool showExtraCheck) {
  CloseProcessOptionDialog(windowNumber);
  return OpenNewDialog(new CAxisTab(windowNumber, showExtraCheck));
}
