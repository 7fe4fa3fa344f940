/*
 * Moves real numbers between dialog items and the program, formatting on the way out and parsing
 * on the way in. SetItemReal doubles a diameter item's value, stores it in the record and has
 * ShowItemReal display it. GetItemRealEx compares the item's text with what the record would show,
 * parses only a text that differs, and halves a diameter again. Both directions must share the
 * decimals and zero trimming of ShownText, or untouched fields would come back rounded.
 * gRealPrecision is state shared by all dialogs: a set default, or the marker that leaves the
 * choice to the part's units.
 */
#include "toolkit/items/item_real.h"

#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "platform/themed_controls.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int16_t kPrecisionOfUnits = -1;  // no precision set: the part's units decide
int16_t gRealPrecision = kPrecisionOfUnits;

constexpr double kLargestShown = 3.4e38;  // beyond it a value is shown as a word, not digits
constexpr double kPi = 3.141592653589793;

bool IsNumericKind(int32_t kind) { return kind == kTKNumericEditText || kind == kTKRadDiaNumericEditText; }

// Diameter items show twice the value the program keeps while diameters are displayed.
bool ShowsDiameter(const DlogItemRec* r) {
  if (!r) return false;
  const bool diameterItem = r->kind == kTKRadDiaNumericEditText || r->kind == kTKRadDiaStaticText ||
                            (r->kind == kTKNumericEditText && r->data.numeric.isDiameter);
  if (!diameterItem) return false;
  const ToolkitHooks& h = GetToolkitHooks();
  // A hook that is not installed counts as off, so without diameterDisplay no value is doubled.
  const bool display = h.diameterDisplay && h.diameterDisplay();
  const bool radius = h.radiusOverride && h.radiusOverride();
  return display && !radius;
}

int16_t ItemDecimals(const DlogItemRec* r) {
  return int16_t(r && IsNumericKind(r->kind) ? TKFormatDecimals(r->data.numeric.formatCode) : GetRealPrecision());
}

// The text ShowItemReal gives a value.
void ShownText(const DlogItemRec* r, double value, Str255 out) {
  RealToPStr(out, value, ItemDecimals(r));
  TrimTrailingZeros(out);
}

bool SamePString(ConstStr255Param a, ConstStr255Param b) { return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0; }

// The number of an item's text: the shell's calculator reading when it has one, else ours.
bool ReadTextNumber(int16_t window, int16_t item, ConstStr255Param text, int16_t decimals, double* value) {
  // With the hook installed, text and decimals go unused: the hook gets only the window and item
  // numbers.
  const ToolkitHooks& h = GetToolkitHooks();
  if (h.evaluateItemText) return h.evaluateItemText(window, item, value);
  return ParseNumberText(text, value, decimals);
}

}  // namespace

// ---- Reading and writing -----------------------------------------------------------------------

double GetItemRealEx(int16_t window, int16_t item, bool hiddenCheck, bool skipCheck) {
  DlogItemRec* r = TKItemRec(window, item);
  // This answer comes before the text is read, so what was typed into a hidden item does not reach
  // its record on this path.
  if (!skipCheck && hiddenCheck && r && !TKIsItemVisible(window, item)) {
    const ToolkitHooks& h = GetToolkitHooks();
    if (h.diameterDisplay && h.diameterDisplay()) return 0;
  }
  Str255 text{};
  TKGetItemTextPStr(window, item, text);
  double value = 0;
  if (r && IsNumericKind(r->kind)) {
    // The text as shown for the stored value keeps the value's full precision; anything the
    // user typed is read into the record.
    Str255 shown{};
    ShownText(r, r->data.numeric.value, shown);
    // A stored 2.123456 with 3 decimals shows "2.123"; the texts match and 2.123456 is answered.
    // If 2.5 is typed instead, the texts differ and the record becomes 2.5. A text that does not
    // parse leaves the stored value to be answered.
    if (!SamePString(text, shown) && ReadTextNumber(window, item, text, ItemDecimals(r), &value)) {
      r = TKItemRec(window, item);  // the calculator may have moved the records
      if (r) r->data.numeric.value = value;
    }
    value = r ? r->data.numeric.value : value;
  } else if (!ReadTextNumber(window, item, text, ItemDecimals(r), &value)) {
    value = 0;
  }
  r = TKItemRec(window, item);
  // The record holds the value as shown, so halving comes last: a diameter item storing 10 answers
  // 5, and the record stays at 10.
  return ShowsDiameter(r) ? value / 2 : value;
}

double GetItemReal(int16_t window, int16_t item, int32_t hiddenCheck) {
  return GetItemRealEx(window, item, hiddenCheck != 0, false);
}

// The value is taken as the number to display, with no doubling here; SetItemReal has already
// doubled it for a diameter item.
void ShowItemReal(int16_t window, int16_t item, double value) {
  const DlogItemRec* r = TKItemRec(window, item);
  Str255 text{};
  ShownText(r, value, text);
  if (r)
    TKSetItemTitlePStr(window, item, text);
  else {
    char c[256];
    std::memcpy(c, text + 1, text[0]);
    c[text[0]] = 0;
    TKSetItemText(window, item, c);  // a dialog whose items have no records
  }
}

void SetItemReal(int16_t window, int16_t item, double value) {
  DlogItemRec* r = TKItemRec(window, item);
  if (ShowsDiameter(r)) value *= 2;
  // The unrounded value is stored and the same value is then shown, so the next GetItemRealEx
  // finds matching texts and answers with full precision.
  if (r && IsNumericKind(r->kind)) r->data.numeric.value = value;
  ShowItemReal(window, item, value);
}

void SetItemRealValue(int16_t window, int16_t item, double value) { SetItemReal(window, item, value); }

void SetItemRealPlaces(int16_t window, int16_t item, double value, int16_t decimals) {
  SetRealPrecision(decimals);
  SetItemReal(window, item, value);
  ResetRealPrecision();
}

void SetItemRealPrec(int16_t window, int16_t item, double value, int16_t decimals) {
  SetItemRealPlaces(window, item, value, decimals);
}

// ---- Precision ---------------------------------------------------------------------------------

int16_t GetRealPrecision() {
  if (gRealPrecision != kPrecisionOfUnits) return gRealPrecision;
  return PartUnitsInches() ? 5 : 3;
}

// The clamp keeps -1 out, so only ResetRealPrecision brings back the default of the units.
void SetRealPrecision(int16_t decimals) { gRealPrecision = std::clamp<int16_t>(decimals, 0, 30); }

void ResetRealPrecision() { gRealPrecision = kPrecisionOfUnits; }

// ---- Number texts ------------------------------------------------------------------------------

bool ParseNumberText(ConstStr255Param text, double* value, int16_t precision) {
  double dummy = 0;
  double& out = value ? *value : dummy;
  out = 0;
  if (!text) return false;
  std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  // A leading P stands for pi as the field's decimals show it, then the rest of the text.
  const size_t first = s.find_first_not_of(" \t");
  if (first != std::string::npos && (s[first] == 'P' || s[first] == 'p')) {
    char pi[64];
    // With 3 decimals "P" becomes "3.142", so the value read equals the one the field can show,
    // not the full pi.
    std::snprintf(pi, sizeof pi, "%.*f", precision < 0 ? GetRealPrecision() : std::min<int>(precision, 30), kPi);
    s = s.substr(0, first) + pi + s.substr(first + 1);
  }
  const char* begin = s.c_str();
  char* end = nullptr;
  const double degrees = std::strtod(begin, &end);
  // strtod stops at the first character it cannot use, so "12abc" reads as 12; only a text with no
  // number at its start fails.
  if (end == begin) return false;
  double result = degrees;
  if (*end == ':') {
    // degrees:minutes[:seconds]; a negative degree value takes the rest off.
    const char* p = end + 1;
    // "1:30:36" gives 1 + 0.5 + 0.01 = 1.51. A missing part counts as 0, so "1:" is 1.
    const double minutes = std::strtod(p, &end);
    double seconds = 0;
    if (end != p && *end == ':') {
      p = end + 1;
      seconds = std::strtod(p, &end);
      if (end == p) seconds = 0;
    }
    const double rest = minutes / 60.0 + seconds / 3600.0;
    // signbit is used because "-0:30" parses its degrees as minus zero, which is not below 0 yet
    // has to give -0.5.
    result = std::signbit(degrees) ? degrees - rest : degrees + rest;
  }
  out = result;
  return true;
}

void RealToPStr(Str255 out, double value, int16_t precision) {
  if (value > kLargestShown || value < -kLargestShown) {
    GetLocalResPStr(out, 3, 11);
    return;
  }
  const int decimals = precision < 0 ? GetRealPrecision() : std::min<int>(precision, 30);
  // Within the limit above a value has at most 39 digits before the point and 30 after it, so the
  // text fits the buffer and the 255 characters a length byte can count.
  char text[320];
  const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const size_t len = n < 0 ? 0 : std::min<size_t>(size_t(n), 255);
  out[0] = uint8_t(len);
  std::memcpy(out + 1, text, len);
}

void TrimTrailingZeros(Str255 text) {
  size_t n = text[0];
  // Only the zeros of a fraction go: "100" is a hundred, not a one.
  if (!std::memchr(text + 1, '.', n)) return;
  while (n > 0 && text[n] == '0') --n;
  // "3.000" is down to "3." here and becomes "3". "-0.000" becomes "-0", which the last test turns
  // into "0".
  if (n > 0 && text[n] == '.') --n;
  text[0] = uint8_t(n);
  if (n == 2 && text[1] == '-' && text[2] == '0') {
    text[0] = 1;
    text[1] = '0';
  }
}

// ---- Other item services -----------------------------------------------------------------------

void SetItemTextFromStrList(int16_t window, int16_t item, int16_t listId, int16_t index) {
  if (window == 0 || item == 0 || listId == 0 || index == 0) return;
  char text[256];
  getlocalresstr(text, listId, index);
  TKSetItemText(window, item, text);
}

void SetItemTitleFromList(int16_t window, int16_t item, int16_t listId, int16_t index) {
  SetItemTextFromStrList(window, item, listId, index);
}

void AutoScrollListItem(int16_t window, int16_t item) {
  if (ListHandle list = TKGetItemList(window, item)) LAutoScroll(list);
}

void EraseUpdateRegion(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // GetWindowUpdateRgn fills a region that already exists, so one is made first; it belongs to
  // this function and is disposed of below.
  RgnHandle pending = NewRgn();
  GetWindowUpdateRgn(w, pending);  // already in the window's own coordinates
  ZMKXEraseUIRgn(pending);
  DisposeRgn(pending);
  SetPort(saved);
}

void FitWindowToItem(int16_t window, int16_t item, int16_t margin) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->window || !IsDialog(slot->window)) return;
  if (item < 1 || item > CountDITL(slot->window)) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(slot->window, item, &type, &h, &box);
  const Rect port = slot->window->portRect;
  // Worked out as int, so that a sum past 32767 is caught by the next test instead of wrapping in
  // 16 bits. An item bottom of 180, a margin of 12 and a port top of 0 give 192.
  const int height = box.bottom + margin - port.top;
  if (height <= 0 || height > 32767) return;
  SizeWindow(slot->window, int16_t(port.right - port.left), int16_t(height), true);
}

bool ExtendSelectionKeyDown() { return PrimaryModifierDown(); }
