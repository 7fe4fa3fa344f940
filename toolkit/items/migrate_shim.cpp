// TEMPORARY: the least bodies of the item, value and tab-order calls whose own work lands in
// parallel, so that the moved callers build and run before it does. Deleted once it lands.
#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

// Common first step of the TKInit calls below. The record is cleared, so they set only what
// differs from zero, and setting an item up again drops its earlier values. The rectangle comes
// from the dialog's item; item 0 is refused because dialog items count from 1. Null tells the
// caller to store nothing.
DlogItemRec* SetUp(int16_t window, int16_t item, int32_t kind, bool enabled, int16_t helpId) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 1) return nullptr;
  std::memset(r, 0, sizeof *r);
  r->kind = kind;
  r->enabled = enabled;
  r->helpId = helpId;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(GetWindowOfNumber(window), item, &type, &h, &box);
  r->rect = box;
  return r;
}

// Tab orders by window number. The map is built on first use, so callers do not depend on the
// order in which globals are constructed.
std::map<int16_t, std::vector<int16_t>>& Orders() {
  static std::map<int16_t, std::vector<int16_t>> o;
  return o;
}

}  // namespace

// Mind the order of arguments: enabled comes first here but after the kind in SetUp.
void TKInitButton(bool e, int16_t w, int16_t i, int16_t h) { SetUp(w, i, kTKButton, e, h); }
void TKInitTextButton(bool e, int16_t w, int16_t i, int16_t h) { SetUp(w, i, kTKTextButton, e, h); }
void TKInitGenericItem(bool e, int16_t w, int16_t i, int16_t h) { SetUp(w, i, kTKGeneric, e, h); }
void TKInitStaticText(bool e, int16_t w, int16_t i, int16_t h) { SetUp(w, i, kTKStaticText, e, h); }
// The value is kept in 8 bits, so 256 would be stored as 0.
void TKInitCheck(bool e, int16_t v, int16_t w, int16_t i, int16_t h) {
  if (DlogItemRec* r = SetUp(w, i, kTKCheck, e, h)) r->data.check.value = uint8_t(v);
}
void TKInitRadio(bool e, int16_t g, bool on, int16_t w, int16_t i, int16_t h) {
  if (DlogItemRec* r = SetUp(w, i, kTKRadio, e, h)) {
    // The group has to be stored before TKSetRadio, which reads it from the record to find the
    // other buttons. As TKSetRadio passes over disabled items, a disabled Radio starts off even
    // when on is true.
    r->data.radio.group = g;
    if (on) TKSetRadio(w, i);
  }
}
// The selection is stored as given, without being checked against the menu's entries.
void TKInitPopUp(bool e, int16_t menuId, int16_t sel, int16_t w, int16_t i, int16_t h, bool d) {
  if (DlogItemRec* r = SetUp(w, i, kTKPopUp, e, h)) {
    r->data.popUp.menuId = menuId;
    r->data.popUp.selected = sel;
    r->data.popUp.drawable = d;
  }
}
void TKInitNumericEditText(bool e, int16_t w, int16_t i, int16_t frame, int32_t check, int16_t h,
                           int32_t format, int32_t l, int16_t s, void* p0, void* p1, void* p2) {
  if (DlogItemRec* r = SetUp(w, i, kTKNumericEditText, e, h)) {
    r->data.numeric.frameItem = frame;
    r->data.numeric.checkCode = check;
    r->data.numeric.formatCode = format;
    r->extraLong = l;
    r->extraShort = s;
    r->extraPtr[0] = p0;
    r->extraPtr[1] = p1;
    r->extraPtr[2] = p2;
    // Called last, once the record holds its frame item, codes and extras.
    LoadItemByWindow(w, i);
  }
}
// Shares data.numeric with NumericEditText. It takes no format code, so SetUp's 0 stands when
// LoadItemByWindow is called; proc goes into the second extra pointer.
void TKInitRadDiaNumericEditText(bool e, int16_t w, int16_t i, int16_t frame, int32_t check, int16_t h,
                                 int32_t l, int16_t s, void* p0, void* proc, void* p2) {
  if (DlogItemRec* r = SetUp(w, i, kTKRadDiaNumericEditText, e, h)) {
    r->data.numeric.frameItem = frame;
    r->data.numeric.checkCode = check;
    r->extraLong = l;
    r->extraShort = s;
    r->extraPtr[0] = p0;
    r->extraPtr[1] = proc;
    r->extraPtr[2] = p2;
    LoadItemByWindow(w, i);
  }
}
void TKInitUserText(bool e, int16_t w, int16_t i, const TextStyleBlock* style, int16_t h) {
  // The style is copied into the record, so the caller's block need not outlive the call. A null
  // style leaves the cleared one.
  if (DlogItemRec* r = SetUp(w, i, kTKUserText, e, h); r && style) r->data.userText.style = *style;
}
// The on value and the second state are separate fields, and setting one does not affect the
// other.
void TKInitTextPictCOCO(bool e, bool on, int16_t w, int16_t i, const TextStyleBlock* style, int16_t h,
                        int16_t second) {
  if (DlogItemRec* r = SetUp(w, i, kTKTextPictCOCO, e, h)) {
    r->data.textPictCOCO.on = on;
    r->data.textPictCOCO.secondState = uint8_t(second);
    if (style) r->data.textPictCOCO.style = *style;
  }
}
void TKInitTextPictButton(bool e, bool on, int16_t w, int16_t i, const TextStyleBlock* style, int16_t h) {
  if (DlogItemRec* r = SetUp(w, i, kTKTextPictButton, e, h)) {
    r->data.textPictButton.on = on;
    if (style) r->data.textPictButton.style = *style;
  }
}
// The pictures stay 0 from SetUp until TKSetItemPicture gives them.
void TKInitPictureButton(bool e, bool on, int16_t w, int16_t i, int16_t h, int16_t g) {
  if (DlogItemRec* r = SetUp(w, i, kTKPictureButton, e, h)) {
    r->data.pictButton.on = on;
    r->data.pictButton.group = g;
  }
}
// Only a dialog has an item list, so the window is checked before CountDITL and the number before
// GetDialogItem. With 8 items, 1 to 8 pass while 0 and 9 give null. The handle still belongs to
// the dialog and must not be disposed by the caller.
Handle TKGetItemHandle(int16_t w, int16_t i) {
  WindowPtr d = GetWindowOfNumber(w);
  if (!d || !IsDialog(d) || i < 1 || i > CountDITL(d)) return nullptr;
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(d, i, &type, &h, &r);
  return h;
}

int32_t TKToggleCheck(int16_t w, int16_t i) {
  DlogItemRec* r = TKItemRec(w, i);
  if (!r || r->kind != kTKCheck) return 0;
  // Any value but 0 counts as on: 5 flips to 0, and the next flip gives 1.
  if (r->enabled) r->data.check.value = r->data.check.value ? 0 : 1;
  return r->data.check.value;
}
// Clears the whole group, then sets one, which keeps at most one Radio of it on. Other groups in
// the window are left alone.
void TKSetRadio(int16_t w, int16_t i) {
  DlogItemRec* r = TKItemRec(w, i);
  if (!r || r->kind != kTKRadio || !r->enabled) return;
  for (int16_t k = 0; k <= TKGetLastItem(w); ++k) {
    DlogItemRec* o = TKItemRec(w, k);
    if (o->kind == kTKRadio && o->data.radio.group == r->data.radio.group) o->data.radio.on = 0;
  }
  // Must follow the loop, which also clears this item.
  r->data.radio.on = 1;
}
// Goes upwards from item 0, so the lowest number wins if several are on.
int16_t TKGetRadioGroupChoice(int16_t w, int16_t g) {
  for (int16_t k = 0; k <= TKGetLastItem(w); ++k) {
    DlogItemRec* o = TKItemRec(w, k);
    if (o && o->kind == kTKRadio && o->data.radio.group == g && o->data.radio.on) return k;
  }
  return -1;
}
void TKGetItemText(int16_t w, int16_t i, char* buffer) {
  // Emptied first, so an item without a handle reads as an empty text.
  buffer[0] = 0;
  if (Handle h = TKGetItemHandle(w, i)) getdialogitemtext(h, buffer);
}
// Needs a record as well as a dialog item; with either missing nothing changes.
void TKSetItemTitle(int16_t w, int16_t i, const char* text) {
  if (!TKItemRec(w, i)) return;
  if (Handle h = TKGetItemHandle(w, i)) setdialogitemtext(h, text);
}
// The pressed picture is found by number: 1200 brings 1300 with it, so both must exist as a pair.
void TKSetItemPicture(int16_t w, int16_t i, int16_t pict, bool) {
  DlogItemRec* r = TKItemRec(w, i);
  if (r && r->kind == kTKPictureButton) {
    r->data.pictButton.normalPict = pict;
    r->data.pictButton.pressedPict = int16_t(pict + 100);
  }
}
// Entries count from 1, so 0 cannot be mistaken for a selection.
int16_t TKGetPopUpValue(int16_t w, int16_t i) {
  DlogItemRec* r = TKItemRec(w, i);
  return r && r->kind == kTKPopUp ? r->data.popUp.selected : 0;
}
bool TKSetPopUpValue(int16_t w, int16_t i, int16_t entry, bool) {
  DlogItemRec* r = TKItemRec(w, i);
  if (!r || r->kind != kTKPopUp) return false;
  r->data.popUp.selected = entry;
  return true;
}
void TKGetPopUpEntryTextC(int16_t, int16_t, char* out) { out[0] = 0; }

// Both numeric kinds keep their value in data.numeric; another kind reads as 0.
double GetItemReal(int16_t w, int16_t i, int32_t) {
  DlogItemRec* r = TKItemRec(w, i);
  return r && (r->kind == kTKNumericEditText || r->kind == kTKRadDiaNumericEditText) ? r->data.numeric.value : 0;
}
// Checks the kind before writing, so the data of other kinds is not overwritten.
void SetItemReal(int16_t w, int16_t i, double v) {
  DlogItemRec* r = TKItemRec(w, i);
  if (r && (r->kind == kTKNumericEditText || r->kind == kTKRadDiaNumericEditText)) r->data.numeric.value = v;
}
// Goes through SetItemReal, so its kind check holds here too.
void SetItemRealValue(int16_t w, int16_t i, double v) { SetItemReal(w, i, v); }
void SetItemRealPrec(int16_t w, int16_t i, double v, int16_t) { SetItemReal(w, i, v); }

// The first append for a window creates its list. Order and repeats are kept: 3, 5, 3 stays 3, 5,
// 3.
void AppendTabOrderItem(int16_t w, int16_t i) { Orders()[w].push_back(i); }
// Uses find because indexing would add an empty list for an unknown window. The caller gets a
// copy, which later appends do not change.
std::vector<int16_t> GetTabOrder(int16_t w) {
  auto it = Orders().find(w);
  return it == Orders().end() ? std::vector<int16_t>{} : it->second;
}
// Needed before a window number is used again, or new items would be appended behind the old ones.
// Without an order it does nothing.
void DisposeTabOrder(int16_t w) { Orders().erase(w); }
