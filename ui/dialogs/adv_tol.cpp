/*
 * Runs the dialog that gives a process its own set of four tolerances. The constructor fixes the
 * process kind, builds the items and loads them from the current process; each hit and the
 * destructor write them back through SaveValues, both to the process and to the saved defaults.
 * The kind selects the places of the fields in the process record, the defaults section and the
 * button that opens the dialog. The program-wide preference overrides the check box: when it is
 * off, the process must use its own tolerances.
 */
#include <cstring>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "ui/dialogs/process_options.h"

namespace {

enum : int16_t {
  kUseOwn = 1,
  kToleranceA = 4,
  kHiddenValue = 7,
  kToleranceD = 10,
  kToleranceC = 14,
  kToleranceB = 17,
  kHiddenValue2 = 20,
};
// Items enabled along with the check box. The hidden items 6, 7, 19 and 20 are not among them.
constexpr int16_t kFollowsCheck[] = {2, 3, 4, 9, 10, 12, 13, 14, 16, 17};
constexpr int16_t kFitBelow = 10;  // the window ends 8 pixels below this item

// The section of the saved defaults for a process kind: kinds 1 and 2 use their own number, kind 4
// uses 17, others have none (-1).
int16_t SectionOfKind(int32_t kind) {
  if (kind == 1 || kind == 2) return int16_t(kind);
  return kind == 4 ? int16_t(17) : int16_t(-1);
}

std::string ListString(int16_t list, int16_t index) {
  Str255 s{};
  GetIndString(s, list, index);
  // A Pascal string: the first byte is the length and the text starts after it.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Gives -1 when the current process is not in use, which no layout or button accepts.
int32_t CurrentKind() {
  const int16_t n = GetCurrentProcess();
  return GetProcessStatus(n) != 0 ? GetMProcessType(n) : -1;
}

}  // namespace

// Kinds 1 and 2 share one layout and kind 4 has another. For other kinds *out stays untouched; out
// may be null to ask only whether the kind has these fields.
bool WorkFromSolidsLayoutOf(int32_t kind, WorkFromSolidsLayout* out) {
  WorkFromSolidsLayout l{};
  if (kind == 1 || kind == 2)
    l = {3524, 3452, 3480, 3472, 3488};
  else if (kind == 4)
    l = {3175, 453, 3276, 3268, 3284};
  else
    return false;
  if (out) *out = l;
  return true;
}

// Kinds 1 and 2 have different buttons in the same window. Either output may be null, and neither
// is written on failure.
bool AdvTolButtonOf(int32_t kind, int16_t* window, int16_t* item) {
  int16_t w = 0, i = 0;
  switch (kind) {
    case 1: w = 134, i = 65; break;
    case 2: w = 134, i = 69; break;
    case 4: w = 132, i = 122; break;
    default: return false;
  }
  if (window) *window = w;
  if (item) *item = i;
  return true;
}

namespace {
void InitButton(int32_t kind, bool on) {
  int16_t w = 0, i = 0;
  // Nothing happens for a kind without a button or while the button's window is closed.
  if (!AdvTolButtonOf(kind, &w, &i) || !GetWindowOfNumber(w)) return;
  FontRec font{0, 0};
  GetFontRes(&font, kOptionButtonFontRecord);
  const std::string text = ListString(kProcessOptionStrings, 18);
  const TextStyleBlock style = TKTextStyle(text.c_str(), font.font, font.size);
  TKInitTextPictCOCO(true, on, w, i, &style, 0, 0);
  TKSetItemTitle(w, i, text.c_str());
}
}  // namespace

void SetupAdvTolButton() { InitButton(CurrentKind(), false); }

CAdvTol::CAdvTol(int32_t ownerKind) : CDlog(kAdvTolDialog, kAdvTolWindow, false), kind_(ownerKind) {
  // The kind passed in counts only when no process is current. It stays fixed afterwards, and
  // SaveValues compares against it.
  if (CurrentKind() >= 0) kind_ = CurrentKind();
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  TKInitCheck(true, 0, s, kUseOwn, 6);
  FontRec font{0, 0};
  for (int16_t item : {int16_t(12), int16_t(2)}) {
    char text[256] = {};
    TKGetItemText(s, item, text);
    const TextStyleBlock style = TKTextStyle(text, font.font, font.size);
    TKInitUserText(true, s, item, &style, 0);
  }
  for (int16_t item : {3, 6, 9, 13, 16, 19}) TKInitStaticText(true, s, item, 0);
  TKInitNumericEditText(true, s, kToleranceA, 5, kTKCheckAny, 6, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kToleranceD, 11, kTKCheckPositive, 6, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kToleranceC, 15, kTKCheckPositive, 6, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kHiddenValue2, 21, kTKCheckPositive, 6, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kToleranceB, 18, kTKCheckPositive, 6, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kHiddenValue, 8, kTKCheckAny, 6, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {int16_t(kHiddenValue2), int16_t(19), int16_t(kHiddenValue), int16_t(6)}) TKSetItemVisible(s, item, false);
  if (WindowPtr w = GetWindow()) {
    const Rect below = TKGetItemRecRect(s, kFitBelow);
    // The height comes from the item's lower edge: a bottom of 212 gives a window 220 high.
    SizeWindow(w, int16_t(w->portRect.right - w->portRect.left), int16_t(below.bottom + 8), true);
  }
  // The tab order runs A, C, B, D, not in item number order; the two hidden fields are in it too.
  for (int16_t item : {int16_t(kToleranceA), int16_t(kHiddenValue), int16_t(kToleranceC), int16_t(kToleranceB),
                       int16_t(kToleranceD), int16_t(kHiddenValue2)})
    AppendTabOrderItem(kAdvTolWindow, item);

  // Load.
  WorkFromSolidsLayout l{};
  const int16_t n = GetCurrentProcess();
  // Without a layout or a current process the fields are left unloaded.
  if (!WorkFromSolidsLayoutOf(kind_, &l) || GetProcessStatus(n) == 0) return;
  trOpInfo info = ProcessOpInfo(n);
  const bool pref = qvi_GetWorkFromSolidsPref();
  bool useOwn = info.get(OpInfoField<uint8_t>{l.useOwn}) != 0;
  // Kind 4 is not written here; its check is just shown on further down, and the flag is stored at
  // the next save.
  if ((kind_ == 1 || kind_ == 2) && !pref && !useOwn) {
    // Without the program-wide tolerances the process must have its own: switched on for good.
    useOwn = true;
    info.set(OpInfoField<uint8_t>{l.useOwn}, uint8_t(1));
    SetProcessOpInfo(n, info);
    SaveProcessDefaults(info, SectionOfKind(kind_));
  }
  TKSetItemValue(s, kUseOwn, useOwn ? 1 : 0, false);
  // Loaded even when the check is off, so the disabled fields still show the stored numbers.
  SetItemReal(s, kToleranceA, info.get(OpInfoField<double>{l.tolA}));
  SetItemReal(s, kToleranceB, info.get(OpInfoField<double>{l.tolB}));
  SetItemReal(s, kToleranceC, info.get(OpInfoField<double>{l.tolC}));
  SetItemReal(s, kToleranceD, info.get(OpInfoField<double>{l.tolD}));
  ApplyEnabling();
  // The check is forced on and locked, and the fields are enabled again because the first pass may
  // have seen it off.
  if (!pref) {
    TKSetItemValue(s, kUseOwn, 1, false);
    TKEnableItem(s, kUseOwn, false);
    ApplyEnabling();
  }
}

CAdvTol::~CAdvTol() {
  int16_t w = 0, i = 0;
  // The button is switched off only if it is on, since a toggle would otherwise turn it on.
  if (AdvTolButtonOf(kind_, &w, &i) && GetWindowOfNumber(w) && TKGetItemValue(w, i) != 0) TKToggleTextPictItem(w, i);
  // Saved in this destructor because the base class part, with the window, is still there.
  SaveValues();
}

void CAdvTol::ApplyEnabling() {
  const int16_t s = GetWindowNumber();
  const bool on = TKGetItemValue(s, kUseOwn) != 0;
  for (int16_t item : kFollowsCheck) TKEnableItem(s, item, on);
}

void CAdvTol::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  if (item == kUseOwn) {
    // The check is locked while the program-wide preference is off, so a hit on it changes
    // nothing.
    if (!TKIsItemEnabled(s, kUseOwn)) return;
    TKSetItemValue(s, kUseOwn, TKGetItemValue(s, kUseOwn) != 0 ? 0 : 1, true);
    ApplyEnabling();
    // Saved before the tabs are refreshed, so that they can read the new state.
    SaveValues();
    InitButton(kind_, true);
    if (GetProcessOptionHooks().refreshProcessTabs) GetProcessOptionHooks().refreshProcessTabs();
    return;
  }
  SaveValues();
}

void CAdvTol::SaveValues() {
  // If the current process is now of another kind, nothing is written: the field places of kind_
  // would land on other data in its record.
  if (!HasWindow() || CurrentKind() != kind_) return;
  WorkFromSolidsLayout l{};
  const int16_t n = GetCurrentProcess();
  if (!WorkFromSolidsLayoutOf(kind_, &l)) return;
  const int16_t s = GetWindowNumber();
  trOpInfo info = ProcessOpInfo(n);
  const bool useOwn = TKGetItemValue(s, kUseOwn) != 0 || !qvi_GetWorkFromSolidsPref();
  // With the check off the stored tolerances stay as they were, so switching it on again later
  // finds them.
  if (useOwn) {
    info.set(OpInfoField<double>{l.tolA}, GetItemReal(s, kToleranceA));
    info.set(OpInfoField<double>{l.tolB}, GetItemReal(s, kToleranceB));
    info.set(OpInfoField<double>{l.tolC}, GetItemReal(s, kToleranceC));
    info.set(OpInfoField<double>{l.tolD}, GetItemReal(s, kToleranceD));
  }
  info.set(OpInfoField<uint8_t>{l.useOwn}, uint8_t(useOwn ? 1 : 0));
  SetProcessOpInfo(n, info);
  SaveProcessDefaults(info, SectionOfKind(kind_));
}
