/*
 * Reads and writes the values, texts, pictures, menus and tab flags of a toolbox dialog's items,
 * addressed by window and item number. An item has two sides: the record found by TKItemRec, which
 * holds its kind and state, and the Dialog Manager's own item or control, which holds its text or
 * shows its value. The setters look up the record, check its kind before touching the kind's data,
 * and then either pass the value to the control or invalidate the item's box so that the next
 * update draws it. Requests for an absent item or an unsuitable kind mostly do nothing and give a
 * neutral result, though some of them beep. The helpers in the unnamed namespace do these lookups
 * and conversions for the functions below them.
 */
#include "toolkit/items/item_values.h"

#include "geometry/plane_geom.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The two texts of the text-and-picture buttons are 80-byte fields.
constexpr size_t kPictTextField = 80;

// The dialog item's handle and type; false for no dialog or no such item.
bool DialogItemOf(int16_t window, int16_t item, int16_t* type, Handle* handle, Rect* box) {
  // Item numbers run from 1 to CountDITL. On false the out parameters are left untouched, which is
  // why callers initialise theirs first.
  DialogPtr d = TKDialogOf(window);
  if (!d || item < 1 || item > CountDITL(d)) return false;
  GetDialogItem(d, item, type, handle, box);
  return true;
}

// Items whose dialog handle holds a text: static and edit texts, the titles of buttons, check
// boxes and radio buttons. Pictures, icons and user items hold something else.
bool HoldsText(int16_t type) {
  // The mask drops the item-disabled bit (128) from the type, so a disabled edit text, 16 + 128 =
  // 144, is still recognised as 16.
  switch (type & 0x7F) {
    case statText:
    case editText:
    case ctrlItem + btnCtrl:
    case ctrlItem + chkCtrl:
    case ctrlItem + radCtrl:
      return true;
    default:
      return false;
  }
}

// Nothing is drawn here: the box is added to the window's update region, and several changes
// before the next update cost one redraw.
void InvalItem(int16_t window, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (!DialogItemOf(window, item, &type, &h, &box)) return;
  InvalWindowRect(TKDialogOf(window), &box);
}

// An item without a control is skipped silently; the caller has already stored the value in the
// record.
void SetItemControlValue(int16_t window, int16_t item, int16_t value) {
  if (ControlHandle c = TKGetItemControl(window, item)) SetControlValue(c, value);
}

// The item's whole text; empty for items that hold no text. A text item's handle holds its
// bytes without a length byte, so texts longer than 255 characters (multi-line fields) read whole.
std::string ReadItemText(int16_t window, int16_t item) {
  // A control's title takes precedence over the item's handle. It is a counted string, so this
  // path yields 255 characters at most.
  if (ControlHandle c = TKGetItemControl(window, item)) {
    Str255 title{};
    GetControlTitle(c, title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
  }
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (!DialogItemOf(window, item, &type, &h, &box) || !HoldsText(type) || !h || !*h) return {};
  // The handle's size is the text's length, as there is neither a length byte nor a terminator. A
  // negative size counts as 0, since converting it to size_t would ask for an enormous string.
  return std::string(*h, size_t(std::max<Size>(GetHandleSize(h), 0)));
}

void ReadItemText(int16_t window, int16_t item, Str255 out) {
  const std::string text = ReadItemText(window, item);
  // The length byte can't count past 255, so a 300-character field is cut to its first 255. No
  // zero byte follows the text in the result.
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, text.data(), n);
}

// Writes only to items whose handle holds text, because the same call on a picture or user item
// would treat an unrelated handle as text. A null text empties the item.
void WriteItemTextC(int16_t window, int16_t item, const char* text) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (!DialogItemOf(window, item, &type, &h, &box) || !HoldsText(type) || !h) return;
  setdialogitemtext(h, text ? text : "");
}

void WriteItemText(int16_t window, int16_t item, ConstStr255Param text) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (!DialogItemOf(window, item, &type, &h, &box) || !HoldsText(type) || !h) return;
  SetDialogItemText(h, text);
}

// A control's title. A 'DITL' control item keeps its title as its text, and the dialog manager
// retitles the item's control with it, so both stay one; a control whose item holds no text (a
// resource control) takes the title alone.
void WriteItemTitle(int16_t window, int16_t item, ConstStr255Param text) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (DialogItemOf(window, item, &type, &h, &box) && HoldsText(type) && h) {
    SetDialogItemText(h, text);
    return;
  }
  if (ControlHandle c = TKGetItemControl(window, item)) SetControlTitle(c, text);
}

void ToPascal(const char* text, Str255 out) {
  // A null text becomes an empty string and a longer one is cut at 255. Bytes behind the counted
  // text are not written, so only the counted part may be read.
  const size_t n = text ? std::min<size_t>(std::strlen(text), 255) : 0;
  out[0] = uint8_t(n);
  if (n) std::memcpy(out + 1, text, n);
}

// Into an 80-byte field: at most 79 characters, always terminated.
void CopyPictText(char (&field)[kPictTextField], const char* text) {
  const size_t n = text ? std::min(std::strlen(text), kPictTextField - 1) : 0;
  if (n) std::memcpy(field, text, n);
  // n is 79 at most, so at least one zero is written. Clearing the whole tail also removes what a
  // longer earlier text left behind.
  std::memset(field + n, 0, kPictTextField - n);
}

// The kinds whose title is simply their text; TKSetItemTitle writes these through the dialog item
// instead of a control or the record.
bool IsTextTitleKind(int32_t kind) {
  switch (kind) {
    case kTKEditText:
    case kTKMultiLineEditText:
    case kTKNumericEditText:
    case kTKStaticText:
    case kTKRadDiaNumericEditText:
    case kTKRadDiaStaticText:
    case kTKDisplayOnlyText:
      return true;
    default:
      return false;
  }
}

// A sunken frame one pixel outside the item: dark above and left, light below and right.
void DrawSunkenFrame(const Rect& box) {
  Rect r = box;
  // A negative inset grows the rectangle: left 10 and right 50 become 9 and 51. Working on a copy
  // keeps the caller's box as it was.
  InsetRect(&r, -1, -1);
  TKBevelRect(r, RGBColor{0x7373, 0x7373, 0x7373}, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
}

void SetTextInFont(int16_t window, int16_t item, const char* text, int16_t font, int16_t size, bool frame) {
  DialogPtr d = TKDialogOf(window);
  if (!d) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // TextFont and TextSize act on the current port, so the dialog's port must be current before
  // they are called and until they have been reset. The font is set before the text so that
  // drawing caused by the new text already uses it.
  SetPort(d);
  TextFont(font);
  TextSize(size);
  TKSetItemText(window, item, text);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (frame && DialogItemOf(window, item, &type, &h, &box)) DrawSunkenFrame(box);
  // The port is left with font 0 at size 12, whatever it had before; only the current port itself
  // is saved and restored.
  TextFont(0);
  TextSize(12);
  SetPort(saved);
}

// The usual way to a record whose data is about to be used: null stands for both a missing record
// and one of another kind, so callers need a single test.
DlogItemRec* RecOfKind(int16_t window, int16_t item, int32_t kind) {
  DlogItemRec* r = TKItemRec(window, item);
  return r && r->kind == kind ? r : nullptr;
}

// The flag word of a tab (from 1), null after beeping for a tab outside the strip; null without
// a beep for a strip without tabs.
uint32_t* TabFlags(int16_t window, int16_t item, int16_t tab) {
  // Each tab has one 32-bit word, so a strip of 3 tabs needs a handle of at least 12 bytes, and
  // tab 3 is the word at index 2. A handle too short for the tab count beeps like a wrong tab
  // number.
  DlogItemRec* r = RecOfKind(window, item, kTKTabs);
  if (!r || r->data.tabs.tabCount <= 0 || !r->data.tabs.flags || !*r->data.tabs.flags) return nullptr;
  const int16_t count = r->data.tabs.tabCount;
  if (tab < 1 || tab > count || GetHandleSize(r->data.tabs.flags) < Size(count) * 4) {
    SysBeep(10);
    return nullptr;
  }
  // The result points into a relocatable block. Use it at once and don't keep it across calls that
  // may move memory.
  return reinterpret_cast<uint32_t*>(*r->data.tabs.flags) + (tab - 1);
}

MenuHandle PopUpMenuOf(int16_t window, int16_t item) {
  const DlogItemRec* r = RecOfKind(window, item, kTKPopUp);
  return r ? r->data.popUp.menu : nullptr;
}

// Returns the first matching entry, counted from 1, or -1 for no match or no menu. Accents always
// count in the comparison; only case is up to the caller. A null text searches for an empty entry.
int16_t FindEntry(MenuHandle menu, const char* text, bool caseSensitive) {
  if (!menu) return -1;
  Str255 wanted;
  ToPascal(text, wanted);
  const int16_t n = CountMItems(menu);
  for (int16_t i = 1; i <= n; ++i) {
    Str255 entry{};
    GetMenuItemText(menu, i, entry);
    if (EqualString(wanted, entry, caseSensitive, true)) return i;
  }
  return -1;
}

}  // namespace

// ---- Values ------------------------------------------------------------------------------------

int32_t TKGetItemValue(int16_t window, int16_t item) {
  // Covers only the on/off kinds. Others, a PopUp among them, answer 0 just like an item that is
  // off; a PopUp's selection comes from TKGetPopUpValue.
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r) return 0;
  switch (r->kind) {
    case kTKCheck: return r->data.check.value;
    case kTKRadio: return r->data.radio.on;
    case kTKPictureButton: return r->data.pictButton.on;
    case kTKPictureCOCO: return r->data.pictCOCO.on;
    case kTKTextPictCOCO: return r->data.textPictCOCO.on;
    case kTKGenButton: return r->data.genButton.pressed;
    default: return 0;
  }
}

void TKSetItemValue(int16_t window, int16_t item, int32_t value, bool redraw) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r) return;
  // The record keeps one byte, so only values from 0 to 255 read back unchanged.
  const uint8_t v = uint8_t(value);
  switch (r->kind) {
    case kTKCheck:
      r->data.check.value = v;
      // Checks and radios return without using redraw, because SetControlValue redraws the control
      // itself. A radio set here does not release the others of its group; TKSetRadio does that.
      SetItemControlValue(window, item, int16_t(value));
      return;
    case kTKRadio:
      r->data.radio.on = v;
      SetItemControlValue(window, item, int16_t(value));
      return;
    case kTKPictureButton: r->data.pictButton.on = v; break;
    case kTKPictureCOCO: r->data.pictCOCO.on = v; break;
    case kTKTextPictCOCO: r->data.textPictCOCO.on = v; break;
    case kTKGenButton: r->data.genButton.pressed = v; break;
    default: return;
  }
  if (redraw) InvalItem(window, item);
}

int32_t TKToggleCheck(int16_t window, int16_t item) {
  DlogItemRec* r = RecOfKind(window, item, kTKCheck);
  if (!r) return 0;
  // A disabled check keeps its state and reports it, so the answer is the current value whether or
  // not it changed.
  if (!r->enabled) return r->data.check.value;
  r->data.check.value = r->data.check.value ? 0 : 1;
  SetItemControlValue(window, item, r->data.check.value);
  return r->data.check.value;
}

void TKTogglePictItem(int16_t window, int16_t item) {
  DlogItemRec* r = RecOfKind(window, item, kTKPictureCOCO);
  // A disabled item ignores the click. A change is always followed by an update request, unlike
  // TKSetItemValue, where the caller decides.
  if (!r || !r->enabled) return;
  r->data.pictCOCO.on = r->data.pictCOCO.on ? 0 : 1;
  InvalItem(window, item);
}

void TKToggleTextPictItem(int16_t window, int16_t item) {
  DlogItemRec* r = RecOfKind(window, item, kTKTextPictCOCO);
  if (!r || !r->enabled) return;
  r->data.textPictCOCO.on = r->data.textPictCOCO.on ? 0 : 1;
  InvalItem(window, item);
}

int16_t TKGetGenButtonAux(int16_t window, int16_t item) {
  const DlogItemRec* r = RecOfKind(window, item, kTKGenButton);
  // Answers 0 both for a second state of 0 and for an item that is no GenButton.
  return r ? r->data.genButton.secondState : 0;
}

void TKSetGenButtonAux(int16_t window, int16_t item, int16_t state) {
  // Stores the state without a range check or redraw; a caller who wants the new look shown must
  // invalidate the item.
  if (DlogItemRec* r = RecOfKind(window, item, kTKGenButton)) r->data.genButton.secondState = state;
}

// ---- Radio groups --------------------------------------------------------------------------------

void TKSetRadioInGroup(int16_t window, int16_t item, int16_t group) {
  // Checked before the loop, so that a wrong item number can't leave the group with nothing
  // selected.
  if (!RecOfKind(window, item, kTKRadio)) return;
  const int16_t last = TKGetLastItem(window);
  // The whole group is released first, this item included if it belongs to it, and the item is set
  // afterwards; the other order would clear it again. With items 4, 5 and 6 in the group, choosing
  // 5 clears all three and then sets 5.
  for (int16_t i = 0; i <= last; ++i) {
    DlogItemRec* r = RecOfKind(window, i, kTKRadio);
    if (!r || r->data.radio.group != group) continue;
    r->data.radio.on = 0;
    SetItemControlValue(window, i, 0);
  }
  // The first line established that this record exists, so it is used without another test. The
  // item is set even when its own group differs from the one passed in.
  RecOfKind(window, item, kTKRadio)->data.radio.on = 1;
  SetItemControlValue(window, item, 1);
}

void TKSetRadio(int16_t window, int16_t item) {
  const DlogItemRec* r = RecOfKind(window, item, kTKRadio);
  // The enabled test is made only here; TKSetRadioInGroup selects a disabled radio too.
  if (!r || !r->enabled) return;
  TKSetRadioInGroup(window, item, r->data.radio.group);
}

void TKSetRadioValue(int16_t window, int16_t item, int32_t value) {
  DlogItemRec* r = RecOfKind(window, item, kTKRadio);
  if (!r) return;
  // Changes this radio alone, so the caller must keep the group to a single choice. Unlike
  // TKSetItemValue, any nonzero value is stored as 1.
  r->data.radio.on = value ? 1 : 0;
  SetItemControlValue(window, item, value ? 1 : 0);
}

int16_t TKGetRadioGroupChoice(int16_t window, int16_t group) {
  const int16_t last = TKGetLastItem(window);
  for (int16_t i = 0; i <= last; ++i) {
    const DlogItemRec* r = RecOfKind(window, i, kTKRadio);
    // With several radios on, the lowest item number wins; -1 means that none is on.
    if (r && r->data.radio.group == group && r->data.radio.on) return i;
  }
  return -1;
}

int16_t TKFirstOnItem(int16_t window, int16_t first, int16_t last) {
  // The second condition ends the loop if the 16-bit counter wraps: with last at 32767 the
  // increment gives -32768, which is still below last but no longer at least first. The result is
  // also first when no item is on or the range is empty, so test its value if the difference
  // matters.
  for (int16_t i = first; i <= last && i >= first; ++i)
    if (TKGetItemValue(window, i)) return i;
  return first;
}

// ---- Texts ---------------------------------------------------------------------------------------

void TKGetItemTextPStr(int16_t window, int16_t item, Str255 text) { ReadItemText(window, item, text); }
void TKGetItemTextP(int16_t window, int16_t item, Str255 text) { ReadItemText(window, item, text); }

// The buffer must have room for 256 bytes: up to 255 characters and the terminator.
void TKGetItemText(int16_t window, int16_t item, char* buffer) { TKGetItemTextN(window, item, buffer, 256); }

void TKGetItemTextN(int16_t window, int16_t item, char* buffer, int32_t length) {
  if (!buffer || length < 1) return;
  const std::string text = ReadItemText(window, item);
  // The length includes the terminator: 10 allows 9 characters, and 1 gives just an empty string.
  // With a large enough buffer, a text item longer than 255 characters comes back whole.
  const size_t n = std::min<size_t>(text.size(), size_t(length - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

void TKSetItemText(int16_t window, int16_t item, const char* text) { WriteItemTextC(window, item, text); }

void TKSetItemTextC(int16_t window, int16_t item, const char* text) { TKSetItemText(window, item, text); }

// The kind decides where a title lives: in the control or its dialog item, in the record's two
// text fields, or as the item's plain text. Kinds not handled here are left alone; a
// TextPictButton has TKSetTextPictButtonText instead.
void TKSetItemTitle(int16_t window, int16_t item, const char* text) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r) return;
  Str255 p;
  ToPascal(text, p);
  switch (r->kind) {
    case kTKButton:
    case kTKTextButton:
    case kTKCheck:
    case kTKRadio:
      WriteItemTitle(window, item, p);
      return;
    case kTKGeneric:
      SysBeep(10);
      return;
    case kTKTextPictCOCO:
      // Both looks get the same words, so the title doesn't change while the item is pressed.
      CopyPictText(r->data.textPictCOCO.normalText, text);
      CopyPictText(r->data.textPictCOCO.pressedText, text);
      InvalItem(window, item);
      return;
    default:
      if (IsTextTitleKind(r->kind)) WriteItemTextC(window, item, text);
      return;
  }
}

void TKSetItemTitlePStr(int16_t window, int16_t item, ConstStr255Param text) {
  // Our own zero-terminated copy: the caller's counted text stays as it was.
  char copy[256];
  // A counted text has 255 characters at most, so 256 bytes hold it with its terminator. A zero
  // byte inside the text ends the title there, since the copy is passed on as a C string.
  const size_t n = text ? text[0] : 0;
  if (n) std::memcpy(copy, text + 1, n);
  copy[n] = 0;
  TKSetItemTitle(window, item, copy);
}

void TKSetItemTextInFont(int16_t window, int16_t item, const char* text, int16_t font, int16_t size) {
  SetTextInFont(window, item, text, font, size, true);
}

void TKSetItemTextInFontC(int16_t window, int16_t item, const char* text, int16_t font, int16_t size) {
  SetTextInFont(window, item, text, font, size, false);
}

void TKSetItemTextAndFrame(int16_t window, int16_t item, const char* text) {
  DialogPtr d = TKDialogOf(window);
  if (!d) return;
  TKSetItemText(window, item, text);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  if (!DialogItemOf(window, item, &type, &h, &box)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  // The frame lies outside the item's box and is drawn at once in the dialog's port. Nothing is
  // recorded, so a later update doesn't get the frame from here.
  DrawSunkenFrame(box);
  SetPort(saved);
}

// Always asks for a redraw, whereas TKSetTextPictCOCOText lets the caller put it off while
// changing several things.
void TKSetTextPictButtonText(int16_t window, int16_t item, const char* text) {
  DlogItemRec* r = RecOfKind(window, item, kTKTextPictButton);
  if (!r) return;
  CopyPictText(r->data.textPictButton.normalText, text);
  CopyPictText(r->data.textPictButton.pressedText, text);
  InvalItem(window, item);
}

void TKSetTextPictCOCOText(int16_t window, int16_t item, const char* text, bool redraw) {
  DlogItemRec* r = RecOfKind(window, item, kTKTextPictCOCO);
  if (!r) return;
  CopyPictText(r->data.textPictCOCO.normalText, text);
  CopyPictText(r->data.textPictCOCO.pressedText, text);
  if (redraw) InvalItem(window, item);
}

// ---- Pictures ------------------------------------------------------------------------------------

void TKSetItemPicture(int16_t window, int16_t item, int16_t pictId, bool redraw) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r) return;
  // The pressed picture is expected 100 ids above the normal one: picture 2000 goes with 2100.
  const int16_t pressed = int16_t(pictId + 100);
  switch (r->kind) {
    case kTKButton: {
      // A Button's pictures are kept in a separate table of entries, not in its record, so they
      // are found by index.
      const int16_t index = TKFindButtonPict(window, item);
      if (index < 0 || index >= TKButtonPictCount()) return;  // a Button without pictures
      ButtonPictEntry* e = TKButtonPictAt(index);
      // The entry must name this very dialog and item before it is overwritten; otherwise another
      // button would get the pictures.
      if (!e || e->dialog != TKDialogOf(window) || e->item != item) return;
      e->normalPict = pictId;
      e->pressedPict = pressed;
      break;
    }
    case kTKPictureButton:
      r->data.pictButton.normalPict = pictId;
      r->data.pictButton.pressedPict = pressed;
      break;
    case kTKPictureCOCO:
      r->data.pictCOCO.normalPict = pictId;
      r->data.pictCOCO.pressedPict = pressed;
      break;
    case kTKUserButton:
      r->data.userButton.normalPict = pictId;
      r->data.userButton.pressedPict = pressed;
      break;
    case kTKTextPictCOCO:
      r->data.textPictCOCO.normalPict = pictId;
      r->data.textPictCOCO.pressedPict = pressed;
      break;
    case kTKBGPict:
      // A background has a single picture, so the pressed id is not used.
      r->data.bgPict.pictId = pictId;
      break;
    default:
      return;
  }
  if (redraw) InvalItem(window, item);
}

// ---- Numeric items -------------------------------------------------------------------------------

int32_t TKFormatDecimals(int32_t formatCode) {
  static constexpr int8_t kDecimals[20] = {0, 5, 3, 3, 4, 5, 14, 4, 5, 6, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // The code is an index into the table, not a number of decimals: code 4 gives 4, but code 6
  // gives 14. Index 0 only fills the place before the first code; 0, negative codes and codes
  // above 19 take the default.
  if (formatCode >= 1 && formatCode <= 19) return kDecimals[formatCode];
  // The dialogs' default, which follows the part's units (5 inch, 3 metric) unless set.
  return GetRealPrecision();
}

void TKSetEditCheckCode(int16_t window, int16_t item, int32_t code) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r) return;
  // Each of the two kinds keeps the code in its own part of the record; other kinds ignore the
  // call.
  if (r->kind == kTKEditText) r->data.edit.checkCode = code;
  if (r->kind == kTKNumericEditText) r->data.numeric.checkCode = code;
}

bool TKIsDiameterItem(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r || (r->kind != kTKNumericEditText && r->kind != kTKRadDiaNumericEditText)) return false;
  // Both numeric kinds share the numeric part of the record, so either may be read through it.
  return r->data.numeric.isDiameter != 0;
}

void TKSetDiameterMode(int16_t window, int16_t item, bool on) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r || (r->kind != kTKNumericEditText && r->kind != kTKRadDiaNumericEditText)) return;
  // The mode is stored before the frame item is looked at, so it holds even for a field without
  // one.
  r->data.numeric.isDiameter = on ? 1 : 0;
  const int16_t frame = r->data.numeric.frameItem;
  // A frame number outside the dialog, or the field's own number, means there is no companion item
  // to change. Without the last test the field itself would be set up again as a frame.
  if (frame < 1 || frame > TKGetLastItem(window) || frame == item) return;
  if (on)
    TKInitDiameterFrame(false, window, frame);
  else
    TKInitFrame(false, window, frame, -1);
  InvalItem(window, frame);
}

// ---- PopUp items ---------------------------------------------------------------------------------

int16_t TKGetPopUpValue(int16_t window, int16_t item) {
  const DlogItemRec* r = RecOfKind(window, item, kTKPopUp);
  // Entries count from 1, so 0 can only mean that there is no such PopUp or that nothing has been
  // selected.
  return r ? r->data.popUp.selected : 0;
}

bool TKSetPopUpValue(int16_t window, int16_t item, int16_t entry, bool redraw) {
  DlogItemRec* r = RecOfKind(window, item, kTKPopUp);
  if (!r) return false;
  const int16_t count = r->data.popUp.menu ? CountMItems(r->data.popUp.menu) : 0;
  // An entry outside the menu resets the selection to 1 and answers false without asking for a
  // redraw: entry 6 of a 5-entry menu selects 1. This also happens with an empty or absent menu,
  // so a selection of 1 does not prove that an entry exists.
  if (entry < 1 || entry > count) {
    r->data.popUp.selected = 1;
    return false;
  }
  r->data.popUp.selected = entry;
  if (redraw) InvalItem(window, item);
  return true;
}

MenuHandle TKGetPopUpMenu(int16_t window, int16_t item) { return PopUpMenuOf(window, item); }

Handle TKGetItemDataHandle(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r) return nullptr;
  // Only the kinds whose data starts with a handle: anything else there is no handle.
  switch (r->kind) {
    case kTKPopUp: return reinterpret_cast<Handle>(r->data.popUp.menu);
    case kTKList: return r->data.list.list;
    case kTKScrollBar: return reinterpret_cast<Handle>(r->data.scrollBar.control);
    default: return nullptr;
  }
}

void TKAppendPopUpItem(int16_t window, int16_t item, const char* text) {
  MenuHandle menu = PopUpMenuOf(window, item);
  if (!menu) return;
  // A blank entry first, then its text set literally, so that no character of the text is read
  // as a menu metacharacter.
  appendmenu(menu, " ");
  // The entry just appended is the last, so the count is its number: after 4 existing entries the
  // text goes to entry 5.
  setmenuitemtext(menu, CountMItems(menu), text ? text : "");
}

void TKSetPopUpEntryText(int16_t window, int16_t item, int16_t entry, const char* text) {
  MenuHandle menu = PopUpMenuOf(window, item);
  // Entry 0 is refused here because it has no text of its own. The selection stays on the same
  // number, whatever its new text says.
  if (!menu || entry < 1 || entry > CountMItems(menu)) return;
  setmenuitemtext(menu, entry, text ? text : "");
}

void TKGetPopUpEntryText(int16_t window, int16_t item, Str255 out) {
  // Emptied first, so that each early return below leaves a valid empty string.
  out[0] = 0;
  const DlogItemRec* r = RecOfKind(window, item, kTKPopUp);
  if (!r || !r->data.popUp.menu) return;
  const int16_t entry = r->data.popUp.selected;
  // The stored selection is checked against the menu again, as it may be 1 while the menu has no
  // entries.
  if (entry < 1 || entry > CountMItems(r->data.popUp.menu)) return;
  GetMenuItemText(r->data.popUp.menu, entry, out);
}

void TKGetPopUpEntryTextC(int16_t window, int16_t item, char* out) {
  if (!out) return;
  Str255 p{};
  TKGetPopUpEntryText(window, item, p);
  // The caller's buffer needs up to 256 bytes, as no length is passed. When nothing is selected
  // the result is an empty string.
  std::memcpy(out, p + 1, p[0]);
  out[p[0]] = 0;
}

void TKEnablePopUpEntry(int16_t window, int16_t item, int16_t entry, bool enable) {
  MenuHandle menu = PopUpMenuOf(window, item);
  // Entry 0 is allowed on purpose: to the Menu Manager item 0 is the whole menu, so this can
  // enable or disable all of it.
  if (!menu || entry < 0 || entry > CountMItems(menu)) return;
  if (enable)
    EnableItem(menu, entry);
  else
    DisableItem(menu, entry);
}

int16_t TKFindPopUpEntry(int16_t window, int16_t item, const char* text, bool caseSensitive, bool* found) {
  const int16_t entry = FindEntry(PopUpMenuOf(window, item), text, caseSensitive);
  if (found) *found = entry > 0;
  // Falls back to entry 1, so the result can be used as a selection directly. Only found tells a
  // real match on entry 1 from no match.
  return entry > 0 ? entry : 1;
}

// Ignores case and answers -1 when nothing matches, without the fallback to 1 of TKFindPopUpEntry.
int16_t TKFindMenuEntry(MenuHandle menu, const char* text) { return FindEntry(menu, text, false); }

bool TKPopUpHasText(MenuHandle menu, const char* text) { return TKFindMenuEntry(menu, text) > 0; }

void TKSelectPopUpByText(int16_t window, int16_t item, const char* text, bool caseSensitive) {
  const int16_t entry = FindEntry(PopUpMenuOf(window, item), text, caseSensitive);
  // A text that isn't in the menu leaves the selection as it was.
  if (entry > 0) TKSetPopUpValue(window, item, entry, true);
}

// ---- TABS flags ----------------------------------------------------------------------------------

void TKSetTabEnabled(int16_t window, int16_t item, int16_t tab, bool on) {
  // Bit 0 is the enabled flag and the other bits are kept: switching off a word of 3 leaves 2. No
  // redraw is requested, unlike in TKMarkTab.
  if (uint32_t* flags = TabFlags(window, item, tab)) *flags = on ? (*flags | 1u) : (*flags & ~1u);
}

void TKMarkTab(int16_t window, int16_t item, int16_t tab, bool on) {
  uint32_t* flags = TabFlags(window, item, tab);
  if (!flags) return;
  *flags = on ? (*flags | 2u) : (*flags & ~2u);
  // The mark, bit 1, is written before this call, so the pointer into the flags handle is no
  // longer needed if memory moves here.
  InvalItem(window, item);
}
