#include "app/dialog_events.h"

#include "app/current_context.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/pending_calls.h"
#include "app/process_tiles.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/select_list.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "solids/table/screen_boxes.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/dialog_update.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/context_menu.h"
#include "tools/material/material_window.h"
#include "ui/dialogs/machining_calculator.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int16_t kPromptWindow = 11;
constexpr int16_t kPickingWindow = 15;
constexpr int16_t kFontWindow = 96;
constexpr int16_t kPlugInWindow = 122;

constexpr uint8_t kEnter = 3, kBackspace = 8, kTab = 9, kReturn = 13, kEscape = 27, kDelete = 127;
constexpr uint8_t kNoBreakSpace = 202;  // Option-space: the toolbox's non-breaking space
// Event rows 8 and 9 of a key come from the event loop, around the whole of its handling.

constexpr int16_t kAlertList = 911;
constexpr int16_t kEveryWorkgroupQuestion = 40;  // "Do this in every workgroup of the part? ..."

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kMmPerInch = 25.4;
// A divisor closer to 0 than this leaves the dividend: the smallest step a field shows.
constexpr double kSmallestDivisor = 5e-05;
constexpr int16_t kSelectEnd = 32767;

std::array<DialogItemHitProc, kNoWindow> gItemHit{};
std::array<WindowExtrasProc, kNoWindow> gExtras{};

// The edit item that had the focus last, validated before the focus leaves its window.
int16_t gFocusWindow = kPromptWindow;
int16_t gFocusItem = 0;

// The dialog whose items the dialog layer drew for the update being dispatched.
WindowPtr gItemsDrawn = nullptr;

std::array<DialogKeyProc, kNoWindow> gKeyHandlers{};

// The first byte of a double-byte character, held back until its second byte comes.
bool gLeadPending = false;
uint8_t gLeadByte = 0;

bool InTable(int16_t n) { return n >= 0 && n < kNoWindow; }

int16_t NumberOf(WindowPtr w) { return w ? GetWindowNumber(w) : kNoWindow; }

int16_t FrontNumber() { return NumberOf(FrontWindow()); }

bool IsNumericKind(int32_t kind) { return kind == kTKNumericEditText || kind == kTKRadDiaNumericEditText; }

bool ItemReadOnly(int16_t n, int16_t item) {
  WindowPtr d = GetWindowOfNumber(n);
  return d && IsDialog(d) && ZMKXGetDialogItemReadOnlyFlag(d, item);
}

Point LocalPointIn(int16_t n, Point where) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return where;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  GlobalToLocal(&where);
  SetPort(saved);
  return where;
}

void SetEventChar(EventRecord* e, uint8_t c) { e->message = (e->message & ~intptr_t(charCodeMask)) | c; }

// ---- Calculator reading ----------------------------------------------------------------------

// One number of an expression at pos: the P rule first (pi as the field shows it, then the rest
// of the text), then blanks, a sign and a decimal number (no hexadecimal, no "inf"). Sets
// negative from the text's own "-", so that "-0" is a negative number.
bool ReadNumber(std::string& s, size_t& pos, int16_t decimals, double* out, bool* negative, bool pi = true) {
  size_t p = pos;
  while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
  if (pi && p < s.size() && (s[p] == 'P' || s[p] == 'p')) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? GetRealPrecision() : std::min<int>(decimals, 30), kPi);
    s.replace(p, 1, text);
  }
  bool minus = false;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) minus = s[p++] == '-';
  const size_t start = p;
  size_t digits = 0;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
  if (p < s.size() && s[p] == '.') {
    ++p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
  }
  if (digits == 0) return false;
  // An exponent counts only with its digits: "2e" is 2 followed by an "e".
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    size_t q = p + 1;
    if (q < s.size() && (s[q] == '-' || s[q] == '+')) ++q;
    if (q < s.size() && s[q] >= '0' && s[q] <= '9') {
      while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
      p = q;
    }
  }
  double v = 0;
  const auto r = std::from_chars(s.data() + start, s.data() + p, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) v = HUGE_VAL;
  else if (r.ec != std::errc()) return false;
  *out = minus ? -v : v;
  *negative = minus;
  pos = p;
  return true;
}

// The ":" minutes and seconds after a number, taken off for a number written with "-".
// 0: no ":", 1: read, -1: a ":" with no minutes after it.
int ReadMinutesSeconds(std::string& s, size_t& pos, bool negative, double* value) {
  if (pos >= s.size() || s[pos] != ':') return 0;
  size_t p = pos + 1;
  double minutes = 0;
  bool ignored = false;
  if (!ReadNumber(s, p, 0, &minutes, &ignored, false)) return -1;
  const double sign = negative ? -1 : 1;
  *value += sign * minutes / 60.0;
  pos = p;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    double seconds = 0;
    if (ReadNumber(s, pos, 0, &seconds, &ignored, false)) *value += sign * seconds / 3600.0;
  }
  return 1;
}

enum class CalcRead { kNone, kNumber, kEvaluated, kBadMinutes };

CalcRead Calculate(ConstStr255Param text, double* value, int16_t decimals) {
  *value = 0;
  if (!text) return CalcRead::kNone;
  std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  size_t pos = 0;
  double a = 0;
  bool negative = false;
  if (!ReadNumber(s, pos, decimals, &a, &negative)) return CalcRead::kNone;
  *value = a;
  const int colon = ReadMinutesSeconds(s, pos, negative, value);
  if (colon < 0) return CalcRead::kBadMinutes;
  const CalcRead sofar = colon > 0 ? CalcRead::kEvaluated : CalcRead::kNumber;
  if (pos >= s.size()) return sofar;
  const char op = s[pos++];
  a = *value;
  double b = 0;
  bool bNegative = false;
  if (!ReadNumber(s, pos, decimals, &b, &bNegative)) return sofar;
  if (ReadMinutesSeconds(s, pos, bNegative, &b) < 0) return sofar;
  switch (op) {
    case '*':
    case 'X':
    case 'x':
      *value = a * b;
      break;
    case '+':
      *value = a + b;
      break;
    case '-':
      *value = a - b;
      break;
    case '/':
      *value = std::fabs(b) > kSmallestDivisor ? a / b : a;
      break;
    default:
      return sofar;
  }
  return CalcRead::kEvaluated;
}

int16_t ItemDecimals(int16_t n, int16_t item) {
  const DlogItemRec* r = TKItemRec(n, item);
  return int16_t(r && IsNumericKind(r->kind) ? TKFormatDecimals(r->data.numeric.formatCode) : GetRealPrecision());
}

// ---- Item text -------------------------------------------------------------------------------

void SelectToEnd(int16_t n, int16_t item) {
  if (WindowPtr d = GetWindowOfNumber(n); d && IsDialog(d)) SelectDialogItemText(d, item, kSelectEnd, kSelectEnd);
}

// The current edit item's selected text goes; the caret stays where it began.
void DeleteSelection(int16_t n, int16_t item) {
  WindowPtr d = GetWindowOfNumber(n);
  if (!d || !IsDialog(d)) return;
  int16_t current = 0, from = 0, to = 0;
  GetDialogItemSelection(d, &current, &from, &to);
  if (current != item || from == to) return;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  if (!h) return;
  std::string text(*h, size_t(GetHandleSize(h)));
  const size_t a = std::min<size_t>(size_t(from), text.size());
  const size_t b = std::min<size_t>(size_t(to), text.size());
  text.erase(a, b - a);
  TKSetItemText(n, item, text.c_str());
  SelectDialogItemText(d, item, int16_t(a), int16_t(a));
}

// A function key of the calculator: the value replaced, shown, handed on and reported as a hit.
void ApplyFunctionKey(EventRecord* event, int16_t n, int16_t item, char key) {
  double value = GetItemReal(n, item, 1);
  switch (key) {
    case 'A':
      value = std::atan(value) / kDegToRad;
      break;
    case 'C':
      value = std::cos(value * kDegToRad);
      break;
    case 'I':
      value = value / kMmPerInch;
      break;
    case 'M':
      value = value * kMmPerInch;
      break;
    case 'R':
      if (value >= 0) value = std::sqrt(value);
      break;
    case 'S':
      value = std::sin(value * kDegToRad);
      break;
    case 'T':
      value = std::tan(value * kDegToRad);
      break;
    default:
      return;
  }
  SetItemRealValue(n, item, value);
  SelectToEnd(n, item);
  NotifyItemChanged(n, item, false);
  DoDialogItemHit(event, n, item);
}

// Return, Enter, space and "=": the value the text reads becomes the item's, shown in its form.
void EvaluateIntoItem(int16_t n, int16_t item) {
  SetItemRealValue(n, item, GetItemReal(n, item, 1));
  SelectToEnd(n, item);
}

// An operator: what stands in the item so far is worked out, so that the operator follows its
// result ("2+3" then "*" reads "5*").
void EvaluateBeforeOperator(int16_t n, int16_t item) {
  DeleteSelection(n, item);
  if (!EvaluateItemExpression(n, item)) return;
  if (const DlogItemRec* r = TKItemRec(n, item); r && IsNumericKind(r->kind)) {
    ShowItemReal(n, item, r->data.numeric.value);
    SelectToEnd(n, item);
  }
}

// ---- The key filter's checks -------------------------------------------------------------------

bool IsMenuKeyEquivalent(const EventRecord* e, uint8_t c) {
  if (!(e->modifiers & cmdKey)) return false;
  const bool names = (MenuKey(int16_t(c)) >> 16) != 0;
  HiliteMenu(0);  // only asked here: the key commands choose the item and light its title
  return names;
}

// Command-arrows are the view's; window 7 decides for itself.
bool RouteKeyToListWindow(EventRecord* e, int16_t n, bool* result) {
  const intptr_t m = e->message & 0xFFFF;
  if ((e->modifiers & cmdKey) && (m == 0x7B1C || m == 0x7C1D || m == 0x7D1F || m == 0x7E1E)) {
    *result = false;
    return true;
  }
  if (!InTable(n)) return false;
  DialogKeyProc handler = gKeyHandlers[size_t(n)];
  if (!handler) return false;
  const int answer = handler(e, n, (e->modifiers & cmdKey) != 0, (e->modifiers & controlKey) != 0);
  if (answer < 0) return false;  // the window took note; typing goes on
  *result = answer != 0;
  return true;
}

bool KeyBypassesEditItem(int16_t n, int16_t item, uint8_t c) {
  if (item < 1 || c == kTab) return false;
  return TKGetItemKind(n, item) == kTKDisplayOnlyText || ItemReadOnly(n, item);
}

bool ReturnTypesIntoItem(int16_t n, int16_t item) {
  const int32_t kind = TKGetItemKind(n, item);
  return n == kFontWindow ? kind == kTKEditText : kind == kTKMultiLineEditText;
}

}  // namespace

// ---- Calculator fields -----------------------------------------------------------------------

bool ParseCalcExpression(ConstStr255Param text, double* value, int16_t decimals) {
  double dummy = 0;
  const CalcRead r = Calculate(text, value ? value : &dummy, decimals);
  return r == CalcRead::kEvaluated;
}

bool ReadCalcItemText(int16_t window, int16_t item, double* value) {
  Str255 text{};
  TKGetItemTextPStr(window, item, text);
  double v = 0;
  const CalcRead r = Calculate(text, &v, ItemDecimals(window, item));
  if (r == CalcRead::kNone) return false;
  if (value) *value = v;
  return true;
}

bool EvaluateItemExpression(int16_t window, int16_t item) {
  DlogItemRec* rec = TKItemRec(window, item);
  if (!rec || !IsNumericKind(rec->kind)) return false;
  Str255 text{};
  TKGetItemTextPStr(window, item, text);
  double value = rec->data.numeric.value;
  const CalcRead r = Calculate(text, &value, ItemDecimals(window, item));
  // A text with no number in front keeps what the record held.
  if (r != CalcRead::kNone) {
    if (DlogItemRec* again = TKItemRec(window, item)) again->data.numeric.value = value;
  }
  return r == CalcRead::kEvaluated;
}

// ---- Keys ------------------------------------------------------------------------------------

bool HandleCalculatorKey(EventRecord* event, int16_t n, int16_t item) {
  if (!event || (event->modifiers & cmdKey) || item < 1) return false;
  if (!IsNumericKind(TKGetItemKind(n, item)) || ItemReadOnly(n, item)) return false;
  const uint8_t c = uint8_t(event->message & charCodeMask);
  switch (c) {
    case kEnter:
    case kReturn:
    case ' ':
    case '=':
      EvaluateIntoItem(n, item);
      NotifyItemChanged(n, item, true);
      return true;
    case kBackspace:
    case 'P':
    case 'p':
      return false;
    case kTab: {
      EvaluateIntoItem(n, item);
      NotifyItemChanged(n, item, false);
      if (GetTabOrder(n).empty() || !DoCustomTab(n, item)) return false;
      CDlog* d = DialogObjectOf(n);
      return d ? d->ItemSyncQuery() != 0 : true;
    }
    case '-': {
      WindowPtr d = GetWindowOfNumber(n);
      int16_t current = 0, from = 0, to = 0;
      if (d) GetDialogItemSelection(d, &current, &from, &to);
      if (current == item && from == 0 && to == 0) return false;  // a sign
      EvaluateBeforeOperator(n, item);
      return false;
    }
    case '*':
    case '+':
    case '/':
    case 'X':
    case 'x':
      EvaluateBeforeOperator(n, item);
      return false;
    case ',':
      SetEventChar(event, '.');
      return false;
    case '.':
    case ':':
    case 'E':
    case 'e':
      DeleteSelection(n, item);
      return false;
    case 'A': case 'a': case 'C': case 'c': case 'I': case 'i': case 'M': case 'm':
    case 'R': case 'r': case 'S': case 's': case 'T': case 't':
      ApplyFunctionKey(event, n, item, char(c & ~0x20));
      return true;
    default:
      break;
  }
  if (c >= '0' && c <= '9') {
    DeleteSelection(n, item);
    return false;
  }
  if ((c < 128 && (c < ' ' || c == kDelete)) || c == kNoBreakSpace) return false;
  if (!(event->modifiers & cmdKey)) SysBeep(10);
  return true;
}

bool IsDialogControlKey(EventRecord* event, int16_t n, int16_t item) {
  if (!event) return false;
  // (The resource editor's windows would take their keys here; no editor runs in this program.)
  uint8_t c = uint8_t(event->message & charCodeMask);
  if (c == kEnter) {
    SetEventChar(event, kReturn);
    c = kReturn;
  }
  const bool command = (event->modifiers & cmdKey) != 0;
  switch (c) {
    case kReturn:
      return !ReturnTypesIntoItem(n, item);
    case kTab:
      return DoCustomTab(n, item);
    case kEscape:
    case kNoBreakSpace:
      return true;
    case ' ':
      return n == kPromptWindow;
    case kDelete:
      return !ZMKXGetNativeMode();
    default:
      break;
  }
  if (c == '.' || (c >= '1' && c <= '7')) return command;
  return false;
}

bool HandleDialogKey(EventRecord* event, bool* result) {
  if (!event || (event->what != keyDown && event->what != autoKey)) return false;
  const int16_t n = FrontNumber();
  const uint8_t byte = uint8_t(event->message & charCodeMask);
  uint16_t ch = byte;
  if (gLeadPending) {
    ch = uint16_t((gLeadByte << 8) | byte);
    gLeadPending = false;
  } else {
    const char text[3] = {char(byte), 0, 0};
    if (CharacterByteType(text, 0, smSystemScript) == smFirstByte) {
      // The dialog keeps the first byte; the character is whole with the next key.
      gLeadPending = true;
      gLeadByte = byte;
      DialogPtr d = nullptr;
      int16_t hit = 0;
      DialogSelectTab(event, &d, &hit);
      *result = true;
      return true;
    }
  }
  SetKeyHandled(true, ch);
  const int16_t item = InTable(n) ? GetCurEditItem(n) : int16_t(0);
  bool answer = false;
  bool decided = IsMenuKeyEquivalent(event, byte);
  if (!decided) decided = RouteKeyToListWindow(event, n, &answer);
  if (!decided) decided = KeyBypassesEditItem(n, item, byte);
  if (!decided) decided = HandleCalculatorKey(event, n, item);
  if (!decided) decided = IsDialogControlKey(event, n, item);
  if (!decided) return false;  // typed into the item
  *result = answer;
  return true;
}

// ---- Clicks and the focus ----------------------------------------------------------------------

bool RejectInvalidEditItem(const EventRecord* event, bool* result, bool allowExempt) {
  (void)event;
  const int16_t n = FrontNumber();
  if (!InTable(n)) return false;
  if (allowExempt && (n == kPromptWindow || n == kPickingWindow)) return false;
  if (ValidateEditItem(n, GetCurEditItem(n))) return false;
  if (result) *result = true;
  return true;
}

bool RejectInvalidEditItem(const EventRecord* event) { return RejectInvalidEditItem(event, nullptr, true); }

bool HandleDialogClick(EventRecord* event, bool* result) {
  if (!event || event->what != mouseDown) return false;
  if (RejectInvalidEditItem(event, result, true)) return true;
  // (A click with the TrueType font window in front would resize its sample item first; that
  // window is not built.)
  return false;
}

void GetEditFocusRecord(int16_t* window, int16_t* item) {
  if (window) *window = gFocusWindow;
  if (item) *item = gFocusItem;
}

void ResetEditFocusRecord() {
  gFocusWindow = kPromptWindow;
  gFocusItem = 0;
}

bool AcceptEditItemChange(int16_t w, int16_t item) {
  auto record = [&] {
    gFocusWindow = w;
    gFocusItem = InTable(w) ? GetCurEditItem(w) : int16_t(0);
    return true;
  };
  // The prompt window hands the focus on freely but for its two value items.
  if (gFocusWindow == kPromptWindow && item != 2 && item != 3) return record();
  if (gFocusWindow == kPickingWindow) return true;
  if (w == gFocusWindow && InTable(w) && item == GetCurEditItem(w)) return true;
  if (ValidateEditItem(gFocusWindow, gFocusItem)) return record();
  return false;
}

// ---- Item hits ---------------------------------------------------------------------------------

void RegisterDialogItemHitHandler(int16_t window, DialogItemHitProc handler) {
  if (InTable(window)) gItemHit[size_t(window)] = handler;
}

bool HasDialogItemHitHandler(int16_t window) { return InTable(window) && gItemHit[size_t(window)]; }

void ClearDialogItemHitHandlers() { gItemHit.fill(nullptr); }

void DoDialogItemHit(EventRecord* event, int16_t window, int16_t item) {
  if (item < 1 || !InTable(window)) return;
  EventRecord none{};
  EventRecord& e = event ? *event : none;
  if (CDlog* d = DialogObjectOf(window)) {
    d->ItemHit(item, e);
    return;
  }
  if (DialogItemHitProc h = gItemHit[size_t(window)]) h(&e, window, item);
}

void RegisterDialogKeyHandler(int16_t window, DialogKeyProc handler) {
  if (InTable(window)) gKeyHandlers[size_t(window)] = handler;
}

void ClearDialogKeyHandlers() { gKeyHandlers.fill(nullptr); }

// ---- Update extras -----------------------------------------------------------------------------

void RegisterWindowExtras(int16_t window, WindowExtrasProc proc) {
  if (InTable(window)) gExtras[size_t(window)] = proc;
}

void ClearWindowExtras() { gExtras.fill(nullptr); }

void DrawWindowExtras(int16_t window, bool before) {
  if (!InTable(window)) return;
  if (CDlog* d = DialogObjectOf(window)) d->Slot23(before ? 1 : 0);
  if (WindowExtrasProc p = gExtras[size_t(window)]) p(window, before);
}

// ---- The dispatcher ----------------------------------------------------------------------------

bool HandleDialogUpdate(EventRecord* event, bool* result) {
  if (!event) return false;
  gItemsDrawn = nullptr;
  RunIdleStep("GeoWindowUpdateIdle");
  if (event->what != updateEvt) return false;
  WindowPtr w = reinterpret_cast<WindowPtr>(event->message);
  const int16_t n = IsValidWindowPtr(w) ? NumberOf(w) : kNoWindow;
  if (!InTable(n) || GetWindowOfNumber(n) != w) {
    // A dialog outside the table: the dialog manager draws it, and its update is over.
    DialogPtr d = nullptr;
    int16_t item = 0;
    DialogSelect(event, &d, &item);
    *result = true;
    return true;
  }
  EraseUpdateRegion(n);
  // A window coming back after a suspend may hold stale pixels anywhere: all of it is drawn.
  if (!ZMKXGetNativeMode() && IsAppResumed()) RepaintWholeDialog(n);
  TKUpdateBegin(n);
  DrawWindowExtras(n, true);
  DrawDialog(w);
  gItemsDrawn = w;
  TKUpdateEnd(n, 0);
  DrawWindowExtras(n, false);
  // (The dialog layout editor would redraw its marks here; no editor runs in this program.)
  if (n == gFrontWorkWindow) FrameActivePalette(true);
  *result = false;  // the window's own update follows
  return true;
}

bool TakeDialogItemsDrawn(WindowPtr window) {
  if (!window || window != gItemsDrawn) return false;
  gItemsDrawn = nullptr;
  return true;
}

bool HandleDialogEvent(EventRecord* event) {
  if (!event) return false;
  if (const auto first = GetEventPendingHooks().handleDialogEvent; first && first(event)) return true;
  bool result = false;
  if (HandleDialogUpdate(event, &result)) return result;
  if (HandleDialogKey(event, &result)) return result;
  if (HandleDialogClick(event, &result)) return result;
  DialogPtr dialog = nullptr;
  int16_t item = 0;
  const bool hit = DialogSelectTab(event, &dialog, &item);
  if (hit) {
    const int16_t n = NumberOf(dialog);
    if (item >= 1 && InTable(n)) {
      if (!AcceptEditItemChange(n, item)) return true;
      WindowPtr w = GetWindowOfNumber(n);
      DoDialogItemHit(event, n, item);
      // A hit that closed its window (or put another in its place) hands nothing on.
      if (GetWindowOfNumber(n) == w) NotifyItemChanged(n, item, false);
      return true;
    }
  }
  if (const auto update = GetWindowTableHooks().updateDeleteButton) update();
  return hit;
}

// ---- Transform pages ---------------------------------------------------------------------------

bool RepeatTransformPage(bool (*applyTransformPage)(void* page), void* page) {
  if (!applyTransformPage) return false;
  char text[256] = {};
  getlocalresstr(text, kAlertList, kEveryWorkgroupQuestion);
  if (!OK_Cancel_Alert(text)) return false;
  // Every workgroup's run files its own undo states: grouped, they undo as one step.
  BeginMultipleUndo();
  WGWalker walker;
  walker.CollectAll({0, 2, 4});
  bool ok = true;
  while (ok && walker.Next(true)) ok = applyTransformPage(page);
  GetGeoSelectList().Clear(true);
  CommitUndoStates(0);
  walker.End();
  const SolidViewHooks& v = GetSolidViewHooks();
  if (v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
  return ok;
}

// ---- Wiring ------------------------------------------------------------------------------------

void WireDialogEvents() {
  ToolkitHooks tk = GetToolkitHooks();
  tk.evaluateItemText = ReadCalcItemText;
  SetToolkitHooks(tk);
  // The shell's windows without a dialog object, each its item handler.
  RegisterDialogItemHitHandler(16, [](EventRecord* e, int16_t, int16_t item) { HandleScaleItem(item, e); });
  RegisterDialogItemHitHandler(17, [](EventRecord* e, int16_t w, int16_t item) {
    HandlePlaybackItem(item, LocalPointIn(w, e->where));
  });
  // The machining calculator and its material editor.
  CalculatorWindowHooks calculator;
  calculator.showMaterialSelection = ShowMaterialLists;
  calculator.newMaterialEntry = [](const MaterialSelection& selected) {
    MaterialSelection made = selected;
    if (!NewMaterialEntry(&made)) return false;
    ShowCalculatorSelection(made);
    return true;
  };
  calculator.fillMaterialEditor = [](const MaterialSelection& s, int16_t) { FillMaterialEditor(s); };
  calculator.commitMaterialEditor = [] { CommitMaterialEditor(); };
  calculator.rebuildMaterialEditor = RebuildMaterialEditor;
  // Any change in the editor leaves an edit pending, which its commit writes.
  calculator.markMaterialDBChanged = [] { SetMaterialEditPending(true); };
  calculator.updateDeleteButton = [] {
    if (auto update = GetWindowTableHooks().updateDeleteButton) update();
  };
  SetCalculatorWindowHooks(calculator);
  RegisterDialogItemHitHandler(23, [](EventRecord* e, int16_t, int16_t item) { HandleCalculatorItem(item, e->where); });
  RegisterDialogItemHitHandler(46, [](EventRecord*, int16_t, int16_t item) { HandleMaterialEditorItem(item); });
  RegisterDialogItemHitHandler(43, [](EventRecord*, int16_t, int16_t item) { HandleCommItem(item); });
  RegisterDialogItemHitHandler(44, [](EventRecord*, int16_t, int16_t item) { HandleCommSettingsItem(item); });
  RegisterDialogItemHitHandler(51, [](EventRecord*, int16_t, int16_t item) { HandlePrintPrefsItem(item); });
  RegisterDialogItemHitHandler(67, [](EventRecord*, int16_t, int16_t item) { HandleWindow67Item(item); });
  RegisterDialogItemHitHandler(83, [](EventRecord*, int16_t, int16_t item) { HandleCircleSizeItem(item); });
  RegisterDialogItemHitHandler(88, [](EventRecord*, int16_t, int16_t item) { HandleGeneralPrefsItem(item); });
  RegisterDialogItemHitHandler(95, [](EventRecord*, int16_t, int16_t item) { HandleDisplayPrefsItem(item); });
  RegisterDialogItemHitHandler(104, [](EventRecord*, int16_t, int16_t item) { HandleWindow104Item(item); });
  // The list windows' items: a plain click is the list's own (the event loop leaves it to the
  // content click), a control-click on a row or an arrow comes here.
  RegisterDialogItemHitHandler(3, [](EventRecord* e, int16_t, int16_t item) { HandleOpListItem(item, e); });
  RegisterDialogItemHitHandler(4, [](EventRecord* e, int16_t, int16_t item) { HandleToolListItem(item, e); });
  RegisterDialogItemHitHandler(5, [](EventRecord* e, int16_t, int16_t item) { HandleProcessListItem(item, e); });
  // The plug-in window's control-click is its context menu at the click.
  RegisterDialogItemHitHandler(kPlugInWindow, [](EventRecord* e, int16_t w, int16_t) {
    if (e->modifiers & controlKey) DoContextMenu(e->where, w, false, 0);
  });
  // The active tile list's highlight frame: redrawn when forced or when the front slot changed.
  PendingCallHooks pending = GetPendingCallHooks();
  pending.frameActivePalette = SetFrontSlot;
  SetPendingCallHooks(pending);
}
