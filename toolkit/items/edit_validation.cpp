/*
 * Decides whether an edit item's text may stand, and answers two lookups about a dialog's items.
 * ValidateEditItem filters out items the check does not concern, turns the text into a number,
 * tests it with TKValuePassesCheck, then either reports the failure through a hook or rewrites the
 * text in the field's own form. That form has to match the one item_real.cpp gives a value,
 * because GetItemRealEx compares the two texts to tell typed input from a shown value.
 */
#include "toolkit/items/edit_validation.h"

#include "platform/dialogs.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kNonZeroTolerance = 5e-05;
constexpr double kWholeTolerance = 1e-9;

bool IsWhole(double v) { return std::fabs(v - std::round(v)) <= kWholeTolerance; }

bool IsNumericKind(int32_t kind) { return kind == kTKNumericEditText || kind == kTKRadDiaNumericEditText; }

bool IsCheckedEditKind(int32_t kind) {
  switch (kind) {
    case kTKEditText:
    case kTKMultiLineEditText:
    case kTKNumericEditText:
    case kTKDOSEditText:
    case kTKRadDiaNumericEditText:
      return true;
    default:
      return false;
  }
}

// Text kinds take any text under these; everything else asks for a number.
bool TakesAnyText(int32_t code) { return code == kTKCheckNone || code == kTKCheckAny; }

}  // namespace

const char* TKEditCheckMessage(int32_t code) {
  switch (code) {
    case kTKCheckNone: return "";
    case kTKCheckWhole: return "Please enter a whole number.";
    case kTKCheckPositiveWhole: return "Please enter a whole number greater than 0.";
    case kTKCheckPositive: return "Please enter a number greater than 0.";
    case kTKCheckNonNegative: return "Please enter a number of 0 or more.";
    case kTKCheckNonNegativeWhole: return "Please enter a whole number of 0 or more.";
    case kTKCheckNonZero: return "Please enter a number other than 0.";
    case kTKCheckLatitude: return "Please enter a number from -90 to 90.";
    case kTKCheckAny:
    default: return "Please enter a number.";
  }
}

bool TKValuePassesCheck(double v, int32_t code) {
  // strtod also reads "inf" and "nan"; they are refused here under every code, even those that
  // take any number.
  if (!std::isfinite(v)) return false;
  switch (code) {
    case kTKCheckWhole: return IsWhole(v);
    // Rounded before comparing, so that 0.9999999999, whole within the tolerance, counts as 1
    // instead of failing for being below it.
    case kTKCheckPositiveWhole: return IsWhole(v) && std::round(v) >= 1;
    case kTKCheckPositive: return v > 0;
    case kTKCheckNonNegative: return v >= 0;
    case kTKCheckNonNegativeWhole: return IsWhole(v) && std::round(v) >= 0;
    case kTKCheckNonZero: return std::fabs(v) > kNonZeroTolerance;
    case kTKCheckLatitude: return v >= -90 && v <= 90;
    default: return true;  // none, any number, and codes of no check
  }
}

bool ValidateEditItem(int16_t window, int16_t item) {
  if (window == kNoWindow || item <= 0) return true;
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->window || !IsDialog(slot->window)) return true;
  DialogPtr d = slot->window;
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r || item > CountDITL(d) || !IsCheckedEditKind(r->kind)) return true;
  if (!TKIsItemVisible(window, item) || ZMKXGetDialogItemReadOnlyFlag(d, item)) return true;

  // The codes are copied out of the record here, and r is not used after the evaluation hook,
  // which may move the records.
  const bool numeric = IsNumericKind(r->kind);
  const int32_t code = numeric ? r->data.numeric.checkCode : r->data.edit.checkCode;
  const int32_t formatCode = numeric ? r->data.numeric.formatCode : 0;
  // A numeric item goes on under kTKCheckAny, as its text must still read as a number.
  if (code == kTKCheckNone || (!numeric && TakesAnyText(code))) return true;

  Str255 text{};
  TKGetItemTextPStr(window, item, text);
  const int16_t decimals = int16_t(numeric ? TKFormatDecimals(formatCode) : GetRealPrecision());
  double value = 0;
  bool ok = false;
  const ToolkitHooks& hooks = GetToolkitHooks();
  if (numeric && hooks.evaluateItemText)
    ok = hooks.evaluateItemText(window, item, &value);
  else
    ok = ParseNumberText(text, &value, decimals);
  // A text that did not parse can leave value at 0, which would pass kTKCheckWhole, so ok is
  // tested first.
  ok = ok && TKValuePassesCheck(value, code);

  if (!ok) {
    SelectDialogItemText(d, item, 0, 32767);
    KvLogDebug("ValidateEditItem: window %d item %d: %s", window, item, TKEditCheckMessage(code));
    if (hooks.editValueRejected) hooks.editValueRejected(window, item, code, TKEditCheckMessage(code));
    return false;
  }
  if (numeric) {
    // What was typed (1:30, P, 2.50000) becomes the value in the field's own form.
    Str255 shown{};
    RealToPStr(shown, value, decimals);
    TrimTrailingZeros(shown);
    // When the texts agree the record is left alone, so a stored 2.123456 shown as 2.123 keeps its
    // digits. Otherwise the full value goes into the record along with the new text: 1:30 stores
    // 1.5 and shows "1.5".
    if (shown[0] != text[0] || std::memcmp(shown + 1, text + 1, text[0]) != 0) {
      if (DlogItemRec* rec = TKItemRec(window, item)) rec->data.numeric.value = value;
      TKSetItemTitlePStr(window, item, shown);
    }
  }
  return true;
}

int16_t GetCurEditItem(int16_t window) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->window || !IsDialog(slot->window)) return 0;
  const int16_t field = reinterpret_cast<DialogPeek>(slot->window)->editField;
  return field >= 0 ? int16_t(field + 1) : 0;
}

// For window 12, item 5 gives 5 + 1200 = 1205 and item 120 gives 100 - 1200 - 120 = -1220.
int16_t GetItemHelpIndex(int16_t window, int16_t item) {
  if (item < 0) return item;
  // Help ids are 16-bit; the sums wrap as the stored ids do.
  const int16_t general = item < 100 ? int16_t(item + 100 * window) : int16_t(100 - 100 * window - item);
  WindowSlotRec* slot = WindowSlotOf(window);
  if (slot && slot->window && slot->ownerObject) {
    // The static_cast is unchecked, so ownerObject has to hold a CWind. The dynamic_cast gives
    // null for an owner that is not a CDlog, and the prompt rules below then answer.
    if (auto* dlog = dynamic_cast<CDlog*>(static_cast<CWind*>(slot->ownerObject))) {
      if (const int16_t answer = dlog->GetHelpIndex(item, general)) return answer;
    }
  }
  // The windows with rules of their own (tile palettes, the prompt window, lathe and process
  // variants) answer by the prompt ids' rules, which the general numbering is part of.
  return GetItemPromptID(window, item);
}
