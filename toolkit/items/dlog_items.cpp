#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/port_state.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/draw/control_def_proc.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/list_items.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kBeep = 10;
constexpr int16_t kDisabledBit = itemDisable;  // 0x80 of the 'DITL' type
constexpr int16_t kHiddenLeft = 8193;          // a hidden item's left edge is at least this

const char* const kKindNames[kTKKindCount] = {
    "Button",        "TextButton",       "Check",
    "Radio",         "PopUp",            "Frame",
    "List",          "PictureButton",    "PictureCOCO",
    "EditText",      "MultiLineEditText", "NumericEditText",
    "StaticText",    "StaticFrame",      "DOSEditText",
    "ScrollBar",     "Generic",          "RadDiaNumericEditText",
    "RadDiaStaticText", "UserText",      "PictureNstring",
    "TABS",          "UserClickUI",      "TextPictCOCO",
    "TextPictButton", "Throttle",        "ThrottleThumb",
    "UserDraw",      "UserButton",       "GenButton",
    "BGPict",        "TriButton",        "DisplayOnlyText",
    "QuadButton",    "QuintButton",
};

// Keeps the caller's port across a routine that draws or invalidates.
Rect DialogItemBox(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{0, 0, 0, 0};
  if (d && item >= 1) GetDialogItem(d, item, &type, &h, &box);
  return box;
}

// Makes the dialog item a user item drawn by proc (null: drawn by nobody) on its rectangle. The
// handle the item held is the toolkit's to free once replaced.
void InstallItemProc(DialogPtr d, int16_t item, UserItemProcPtr proc) {
  if (!d || item < 1 || item > CountDITL(d)) return;
  int16_t type = 0;
  Handle old = nullptr;
  Rect box{0, 0, 0, 0};
  GetDialogItem(d, item, &type, &old, &box);
  SetDialogItem(d, item, userItem, reinterpret_cast<Handle>(proc), &box);
  if ((type & 0x7F) != userItem && old) DisposeHandle(old);
}

// What an item held that a new set-up would lose: its menu, control or tab handles.
void ReleaseKindData(DlogItemRec* r) {
  switch (r->kind) {
    case kTKPopUp:
      if (MenuHandle m = r->data.popUp.menu) {
        if (GetMenuHandle(r->data.popUp.menuId) == m) DeleteMenu(r->data.popUp.menuId);
        DisposeMenu(m);
      }
      r->data.popUp.menu = nullptr;
      break;
    case kTKScrollBar:
      if (IsValidControlHandle(r->data.scrollBar.control)) DisposeControl(r->data.scrollBar.control);
      r->data.scrollBar.control = nullptr;
      break;
    case kTKList:
      LDispose(reinterpret_cast<ListHandle>(r->data.list.list));
      r->data.list.list = nullptr;
      break;
    case kTKThrottle:
      // The thumb picture is the resource's; the track image is the item's own.
      if (r->data.throttle.track) DisposeOffscreenPort(r->data.throttle.track);
      r->data.throttle.track = nullptr;
      r->data.throttle.thumbPict = nullptr;
      break;
    case kTKTabs:
      if (r->data.tabs.flags) DisposeHandle(r->data.tabs.flags);
      if (r->data.tabs.rects) DisposeHandle(r->data.tabs.rects);
      r->data.tabs.flags = r->data.tabs.rects = nullptr;
      break;
    default:
      break;
  }
}

// Steps 1 and 2 of every set-up: the bounds check, then kind, enabled, rectangle and help id
// with the kind data cleared. Null (after a beep and a log line) past the last item.
DlogItemRec* BeginSetUp(const char* call, bool enabled, int16_t window, int16_t item, int32_t kind,
                        int16_t helpId) {
  DlogItemRec* r = item >= 0 && item <= TKGetLastItem(window) ? TKItemRec(window, item) : nullptr;
  if (!r) {
    SysBeep(kBeep);
    KvLogInfo("%s: window %d has no item %d (its last item is %d); nothing set up", call, window, item,
              TKGetLastItem(window));
    return nullptr;
  }
  ReleaseKindData(r);
  r->kind = kind;
  r->enabled = enabled ? 1 : 0;
  r->rect = DialogItemBox(TKDialogOf(window), item);
  r->helpId = helpId;
  r->extraLong = 0;
  r->extraShort = 0;
  r->extraPtr[0] = r->extraPtr[1] = r->extraPtr[2] = nullptr;
  std::memset(&r->data, 0, sizeof r->data);
  return r;
}

void InvalItem(int16_t window, int16_t item) {
  DialogPtr d = TKDialogOf(window);
  if (!d) return;
  Rect box = DialogItemBox(d, item);
  InvalWindowRect(d, &box);
}

}  // namespace

void TKBevelRect(const Rect& r, const RGBColor& topLeft, const RGBColor& bottomRight) {
  RGBColor saved;
  GetForeColor(&saved);
  RGBForeColor(&topLeft);
  MoveTo(r.left, int16_t(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo(int16_t(r.right - 1), r.top);
  RGBForeColor(&bottomRight);
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  LineTo(r.left, int16_t(r.bottom - 1));
  RGBForeColor(&saved);
}

namespace {

// ---- Shared steps -----------------------------------------------------------------------------

// TKSetRadio's rule for a Radio set up on: the whole group off, this item on (enabled items).
void TurnRadioOn(int16_t window, int16_t item) {
  DlogItemRec* me = TKItemRec(window, item);
  if (!me || me->kind != kTKRadio || !me->enabled) return;
  const int16_t group = me->data.radio.group;
  for (int16_t i = 1; i <= TKGetLastItem(window); ++i) {
    DlogItemRec* r = TKItemRec(window, i);
    if (!r || r->kind != kTKRadio || r->data.radio.group != group) continue;
    r->data.radio.on = 0;
    if (ControlHandle c = TKGetItemControl(window, i)) SetControlValue(c, 0);
  }
  me = TKItemRec(window, item);
  me->data.radio.on = 1;
  if (ControlHandle c = TKGetItemControl(window, item)) SetControlValue(c, 1);
}

void SetUpFrameItem(int16_t window, int16_t frameItem) {
  if (frameItem >= 1) TKInitFrame(false, window, frameItem, -1);
}

void SetReadOnly(int16_t window, int16_t item, bool on) {
  if (DialogPtr d = TKDialogOf(window)) ZMKXSetDialogItemReadOnlyFlag(d, item, on);
}

// The common part of the two numeric fields.
void InitNumeric(const char* call, int32_t kind, bool enabled, int16_t window, int16_t item, int16_t frameItem,
                 int32_t checkCode, int16_t helpId, int32_t formatCode, int32_t extraLong, int16_t extraShort,
                 void* p0, void* p1, void* p2) {
  DlogItemRec* r = BeginSetUp(call, enabled, window, item, kind, helpId);
  if (!r) return;
  r->extraLong = extraLong;
  r->extraShort = extraShort;
  r->extraPtr[0] = p0;
  r->extraPtr[1] = p1;
  r->extraPtr[2] = p2;
  r->data.numeric.frameItem = frameItem;
  r->data.numeric.value = 0.0;
  r->data.numeric.checkCode = checkCode;
  r->data.numeric.formatCode = formatCode;
  r->data.numeric.isDiameter = 0;
  SetUpFrameItem(window, frameItem);
  LoadItemByWindow(window, item);
  SetReadOnly(window, item, false);
  TKEnableItem(window, item, enabled);
}

void InitEdit(const char* call, int32_t kind, bool enabled, int16_t window, int16_t item, int16_t frameItem,
              int32_t checkCode, int16_t helpId, bool clearReadOnly) {
  DlogItemRec* r = BeginSetUp(call, enabled, window, item, kind, helpId);
  if (!r) return;
  r->data.edit.frameItem = frameItem;
  r->data.edit.checkCode = checkCode;
  SetUpFrameItem(window, frameItem);
  if (clearReadOnly) SetReadOnly(window, item, false);
  LoadItemByWindow(window, item);
  TKEnableItem(window, item, enabled);
}

void InitHeadOnly(const char* call, int32_t kind, bool enabled, int16_t window, int16_t item, int16_t helpId) {
  if (!BeginSetUp(call, enabled, window, item, kind, helpId)) return;
  TKEnableItem(window, item, enabled);
}

// cellWidth 0: the item's width.
void InitList(const char* call, bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window,
              int16_t item, int16_t helpId, int16_t ldefId, int16_t cellWidth, int16_t cellHeight) {
  DlogItemRec* r = BeginSetUp(call, enabled, window, item, kTKList, helpId);
  if (!r) return;
  r->data.list.list = nullptr;
  r->data.list.row = -1;
  r->data.list.column = -1;
  const Rect view = r->rect;
  const Rect data{0, 0, 0, columns};
  const Point cell{cellHeight, cellWidth > 0 ? cellWidth : int16_t(view.right - view.left)};
  {
    PortKeeper keep;
    ListHandle list = LNew(&view, &data, cell, ldefId, TKDialogOf(window), true, false, hScroll, vScroll);
    if (list) (**list).selFlags = lOnlyOne | lNoNilHilite;  // one cell at a time, empty cells plain
    r->data.list.list = reinterpret_cast<Handle>(list);
    if (!list) KvLogInfo("%s: window %d item %d: no list made", call, window, item);
  }
  TKEnableItem(window, item, enabled);
}

struct ButtonPictTable {
  ButtonPictEntry entries[kButtonPictTableSize];
  int16_t count = 0;
};

ButtonPictTable& Picts() {
  static ButtonPictTable t;
  return t;
}

void NoteButtonPictCount() {
  if (TKGlobalsBlock* block = TKGetGlobalsBlock()) block->counter = Picts().count;
}

}  // namespace

// ---- Queries -------------------------------------------------------------------------------

int32_t TKGetItemKind(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r ? r->kind : 0;
}

bool TKIsItemEnabled(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r && r->enabled;
}

const char* TKKindName(int32_t kind) {
  return kind >= 0 && kind < kTKKindCount ? kKindNames[kind] : "UNDEFINED";
}

void TKGetItemKindName(int16_t window, int16_t item, char* out) {
  if (!out) return;
  const DlogItemRec* r = TKItemRec(window, item);
  std::strcpy(out, r ? TKKindName(r->kind) : "UNDEFINED");
}

bool TKIsTextKind(int32_t kind) {
  switch (kind) {
    case kTKEditText:
    case kTKMultiLineEditText:
    case kTKNumericEditText:
    case kTKRadDiaNumericEditText:
    case kTKRadDiaStaticText:
    case kTKDisplayOnlyText:
      return true;
    default:
      return false;
  }
}

Handle TKGetItemHandle(int16_t window, int16_t item) {
  DialogPtr d = TKDialogOf(window);
  if (!d || item < 1 || item > CountDITL(d)) return nullptr;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box;
  GetDialogItem(d, item, &type, &h, &box);
  return (type & 0x7F) == userItem ? nullptr : h;
}

Rect TKGetItemRecRect(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r ? r->rect : Rect{0, 0, 0, 0};
}

bool TKIsItemVisible(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r && r->rect.left < kHiddenLeft;
}

ControlHandle TKGetItemControl(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 1) return nullptr;
  if (r->kind == kTKScrollBar)
    return IsValidControlHandle(r->data.scrollBar.control) ? r->data.scrollBar.control : nullptr;
  if (r->kind != kTKButton && r->kind != kTKTextButton && r->kind != kTKCheck && r->kind != kTKRadio)
    return nullptr;
  DialogPtr d = TKDialogOf(window);
  return d ? GetDialogItemControl(d, item) : nullptr;
}

int16_t TKItemPictID(int16_t window, int16_t item, int16_t variant) {
  if (CDlog* dlog = DialogObjectOf(window)) return dlog->GetItemPictID(item, variant);
  const ToolkitHooks& hooks = GetToolkitHooks();
  return hooks.paletteItemPictId ? hooks.paletteItemPictId(window, item, variant) : -1;
}

// ---- Set-up --------------------------------------------------------------------------------

void TKInitButton(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitButton", enabled, window, item, kTKButton, helpId);
  if (!r) return;
  const Rect rect = r->rect;
  TKRegisterButtonPict(window, item, rect, TKItemPictID(window, item, 0), TKItemPictID(window, item, 1));
  TKEnableItem(window, item, enabled);
}

void TKInitTextButton(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  InitHeadOnly("TKInitTextButton", kTKTextButton, enabled, window, item, helpId);
}

void TKInitGenericItem(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  InitHeadOnly("TKInitGenericItem", kTKGeneric, enabled, window, item, helpId);
}

void TKInitStaticText(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitStaticText", enabled, window, item, kTKStaticText, helpId);
  if (!r) return;
  r->data.staticText.needsRedraw = 0;
  TKEnableItem(window, item, enabled);
}

void FitItemToText(int16_t window, int16_t item) {
  DialogPtr d = TKDialogOf(window);
  if (!d || item < 1 || item > CountDITL(d)) return;
  char text[256] = {};
  TKGetItemText(window, item, text);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{0, 0, 0, 0};
  GetDialogItem(d, item, &type, &h, &box);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  const int16_t width = TextWidth(text, 0, int16_t(std::strlen(text)));
  InvalWindowRect(d, &box);
  box.right = int16_t(box.left + width + 2);
  SetDialogItem(d, item, type, h, &box);
  InvalWindowRect(d, &box);
  SetPort(saved);
}

void TKInitRadDiaStaticText(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitRadDiaStaticText", enabled, window, item, kTKRadDiaStaticText, helpId);
  if (!r) return;
  r->data.radDiaStatic.flag = 0;
  TKEnableItem(window, item, enabled);
}

void TKInitCheck(bool enabled, int16_t value, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitCheck", enabled, window, item, kTKCheck, helpId);
  if (!r) return;
  r->data.check.value = uint8_t(value);
  if (ControlHandle c = TKGetItemControl(window, item)) SetControlValue(c, value);
  TKEnableItem(window, item, enabled);
}

void TKInitRadio(bool enabled, int16_t group, bool on, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitRadio", enabled, window, item, kTKRadio, helpId);
  if (!r) return;
  r->data.radio.group = group;
  r->data.radio.on = on ? 1 : 0;
  if (ControlHandle c = TKGetItemControl(window, item)) SetControlValue(c, on ? 1 : 0);
  if (on) TurnRadioOn(window, item);
  TKEnableItem(window, item, enabled);
}

void TKInitPopUp(bool enabled, int16_t menuId, int16_t selected, int16_t window, int16_t item, int16_t helpId,
                 bool drawable) {
  DlogItemRec* r = BeginSetUp("TKInitPopUp", enabled, window, item, kTKPopUp, helpId);
  if (!r) return;
  r->data.popUp.menuId = menuId;
  r->data.popUp.selected = selected;
  r->data.popUp.drawable = drawable ? 1 : 0;
  // The flavour's menu wins; the language file is asked again after the branch override file.
  const int16_t files[] = {refnums.flavorRefNum, refnums.lumStrRefNum, refnums.wizardRefNum,
                           gTextFileRefs.branches, refnums.lumStrRefNum};
  MenuHandle menu = nullptr;
  for (int16_t file : files) {
    if (file < 1) continue;
    CResFileSaver use(file, true);
    if (use.state() != 0) continue;
    if ((menu = GetMenu(menuId)) != nullptr) break;
  }
  if (!menu) KvLogInfo("TKInitPopUp: window %d item %d: no 'MENU' %d in the resource files", window, item, menuId);
  r = TKItemRec(window, item);
  r->data.popUp.menu = menu;
  InstallItemProc(TKDialogOf(window), item, TKDrawPopUp);
  TKEnableItem(window, item, enabled);
}

void TKInitFrame(bool enabled, int16_t window, int16_t item, int16_t) {
  DlogItemRec* r = BeginSetUp("TKInitFrame", enabled, window, item, kTKFrame, -1);
  if (!r) return;
  r->rect = Rect{0, 0, 0, 0};
  InstallItemProc(TKDialogOf(window), item, TKDrawSunkenFrameItem);
  TKEnableItem(window, item, enabled);
}

void TKInitDiameterFrame(bool enabled, int16_t window, int16_t item) {
  DlogItemRec* r = BeginSetUp("TKInitDiameterFrame", enabled, window, item, kTKFrame, 0);
  if (!r) return;
  r->rect = Rect{0, 0, 0, 0};
  InstallItemProc(TKDialogOf(window), item, TKDrawRaisedFrameItem);
  TKEnableItem(window, item, enabled);
}

void TKInitPictureButton(bool enabled, bool on, int16_t window, int16_t item, int16_t helpId, int16_t group) {
  DlogItemRec* r = BeginSetUp("TKInitPictureButton", enabled, window, item, kTKPictureButton, helpId);
  if (!r) return;
  const int16_t normal = TKItemPictID(window, item, 0), pressed = TKItemPictID(window, item, 1);
  r = TKItemRec(window, item);
  r->data.pictButton.on = on ? 1 : 0;
  r->data.pictButton.normalPict = normal;
  r->data.pictButton.pressedPict = pressed;
  r->data.pictButton.group = group;
  TKEnableItem(window, item, enabled);
}

void TKInitPictureCOCO(bool enabled, bool on, int16_t window, int16_t item, int16_t helpId, bool nativeFrame) {
  DlogItemRec* r = BeginSetUp("TKInitPictureCOCO", enabled, window, item, kTKPictureCOCO, helpId);
  if (!r) return;
  const int16_t normal = TKItemPictID(window, item, 0), pressed = TKItemPictID(window, item, 1);
  r = TKItemRec(window, item);
  r->data.pictCOCO.on = on ? 1 : 0;
  r->data.pictCOCO.normalPict = normal;
  r->data.pictCOCO.pressedPict = pressed;
  r->data.pictCOCO.nativeFrame = nativeFrame ? 1 : 0;
  TKEnableItem(window, item, enabled);
}

void TKInitEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                    int16_t helpId) {
  InitEdit("TKInitEditText", kTKEditText, enabled, window, item, frameItem, checkCode, helpId, true);
}

void TKInitMultiLineEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                             int16_t helpId) {
  InitEdit("TKInitMultiLineEditText", kTKMultiLineEditText, enabled, window, item, frameItem, checkCode, helpId,
           true);
}

void TKInitDOSEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                       int16_t helpId) {
  InitEdit("TKInitDOSEditText", kTKDOSEditText, enabled, window, item, frameItem, checkCode, helpId, false);
}

void TKInitDisplayOnlyText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitDisplayOnlyText", enabled, window, item, kTKDisplayOnlyText, helpId);
  if (!r) return;
  r->data.edit.frameItem = frameItem;
  r->data.edit.checkCode = 5;
  SetUpFrameItem(window, frameItem);
  SetReadOnly(window, item, true);
  LoadItemByWindow(window, item);
  if (DialogPtr d = TKDialogOf(window)) SelectDialogItemText(d, item, 0, 0);
  TKEnableItem(window, item, enabled);
}

void TKInitNumericEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem, int32_t checkCode,
                           int16_t helpId, int32_t formatCode, int32_t extraLong, int16_t extraShort, void* p0,
                           void* p1, void* p2) {
  InitNumeric("TKInitNumericEditText", kTKNumericEditText, enabled, window, item, frameItem, checkCode, helpId,
              formatCode, extraLong, extraShort, p0, p1, p2);
}

void TKInitRadDiaNumericEditText(bool enabled, int16_t window, int16_t item, int16_t frameItem,
                                 int32_t checkCode, int16_t helpId, int32_t extraLong, int16_t extraShort,
                                 void* p0, void* proc, void* p2) {
  InitNumeric("TKInitRadDiaNumericEditText", kTKRadDiaNumericEditText, enabled, window, item, frameItem,
              checkCode, helpId, 0, extraLong, extraShort, p0, proc, p2);
}

void TKInitStaticFrame(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  if (!BeginSetUp("TKInitStaticFrame", enabled, window, item, kTKStaticFrame, helpId)) return;
  InstallItemProc(TKDialogOf(window), item, TKDrawStaticFrameProc);
}

void TKInitScrollBar(bool enabled, int16_t cntlId, int16_t steps, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitScrollBar", enabled, window, item, kTKScrollBar, helpId);
  if (!r) return;
  const Rect rect = r->rect;
  ControlHandle c = GetNewControl(cntlId, TKDialogOf(window));
  if (!c) {
    KvLogInfo("TKInitScrollBar: window %d item %d: 'CNTL' %d is missing or damaged; the item has no scroll bar",
              window, item, cntlId);
  } else {
    MoveControl(c, rect.left, rect.top);
    SizeControl(c, int16_t(rect.right - rect.left), int16_t(rect.bottom - rect.top));
    SetControlMinimum(c, 0);
    SetControlMaximum(c, int16_t(steps - 1));
    SetControlValue(c, 0);
  }
  TKItemRec(window, item)->data.scrollBar.control = c;
  TKEnableItem(window, item, enabled);
}

void TKInitUserText(bool enabled, int16_t window, int16_t item, const TextStyleBlock* style, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitUserText", enabled, window, item, kTKUserText, helpId);
  if (!r) return;
  if (style) {
    r->data.userText.style = *style;
    // A block is a counted text; keep its terminator inside the field whatever the count says.
    r->data.userText.style.text[std::min<size_t>(r->data.userText.style.text[0] + 1u, 256)] = 0;
  }
  InstallItemProc(TKDialogOf(window), item, TKDrawUserTextProc);
  TKEnableItem(window, item, enabled);
}

void TKInitTabs(bool enabled, int16_t window, int16_t item, int16_t tabCount, int16_t selected,
                int16_t labelStrId, int16_t firstLabel, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitTabs", enabled, window, item, kTKTabs, helpId);
  if (!r) return;
  const int16_t count = std::max<int16_t>(tabCount, 0);
  Handle flags = NewHandleClear(Size(count) * 4);
  Handle rects = NewHandleClear(Size(count) * Size(sizeof(Rect)));
  r = TKItemRec(window, item);
  auto& t = r->data.tabs;
  t.ownItem = item;
  t.tabCount = count;
  t.selected = selected;
  t.labelStrId = labelStrId;
  t.firstLabel = firstLabel;
  // The strip's drawing measures the tabs the first time when their width is negative.
  t.tabWidth = count > 0 ? int16_t(-1) : int16_t(0);
  t.tabHeight = count > 0 ? int16_t(-1) : int16_t(0);
  t.spacing = count > 0 ? int16_t(10) : int16_t(0);
  t.flags = flags;
  t.rects = rects;
  t.strip = Rect{0, 0, 0, 0};
  t.hotTab = -1;
  if (flags && GetHandleSize(flags) == Size(count) * 4) {
    auto* words = reinterpret_cast<uint32_t*>(*flags);
    for (int16_t i = 0; i < count; ++i) words[i] |= 1u;  // every tab enabled
  }
  InstallItemProc(TKDialogOf(window), item, TKRedrawTabs);
}

void TKDisposeItemHandles(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  if (r && r->kind == kTKTabs) ReleaseKindData(r);
}

void TKInitUserClickUI(int16_t window, int16_t item) {
  BeginSetUp("TKInitUserClickUI", true, window, item, kTKUserClickUI, 0);
}

namespace {
void CopyStyle(TextStyleBlock* to, const TextStyleBlock* from) {
  if (!from) return;
  *to = *from;
  to->text[std::min<size_t>(to->text[0] + 1u, 256)] = 0;
}
}  // namespace

void TKInitTextPictCOCO(bool enabled, bool on, int16_t window, int16_t item, const TextStyleBlock* style,
                        int16_t helpId, int16_t secondState) {
  DlogItemRec* r = BeginSetUp("TKInitTextPictCOCO", enabled, window, item, kTKTextPictCOCO, helpId);
  if (!r) return;
  const int16_t normal = TKItemPictID(window, item, 0), pressed = TKItemPictID(window, item, 1);
  r = TKItemRec(window, item);
  r->data.textPictCOCO.on = on ? 1 : 0;
  r->data.textPictCOCO.secondState = uint8_t(secondState);
  r->data.textPictCOCO.normalPict = normal;
  r->data.textPictCOCO.pressedPict = pressed;
  CopyStyle(&r->data.textPictCOCO.style, style);
  TKEnableItem(window, item, enabled);
}

void TKInitTextPictButton(bool enabled, bool on, int16_t window, int16_t item, const TextStyleBlock* style,
                          int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitTextPictButton", enabled, window, item, kTKTextPictButton, helpId);
  if (!r) return;
  const int16_t normal = TKItemPictID(window, item, 0), pressed = TKItemPictID(window, item, 1);
  r = TKItemRec(window, item);
  r->data.textPictButton.on = on ? 1 : 0;
  r->data.textPictButton.normalPict = normal;
  r->data.textPictButton.pressedPict = pressed;
  CopyStyle(&r->data.textPictButton.style, style);
  TKEnableItem(window, item, enabled);
}

void TKInitThrottle(bool enabled, int16_t window, int16_t item, TKThrottleProc changed, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitThrottle", enabled, window, item, kTKThrottle, helpId);
  if (!r) return;
  r->data.throttle.changed = changed;
  r->data.throttle.detentCount = 0;
  InstallItemProc(TKDialogOf(window), item, TKDrawThrottle);
  TKEnableItem(window, item, enabled);
  TKSetupThrottle(window, item);
}

namespace {

// The track image: the two ends at their widths and the middle stretched between them, at the
// item's size, in an offscreen port of the item's own. Null when the item is empty.
CGrafPtr MakeThrottleTrack(const Rect& item, PicHandle left, PicHandle middle, PicHandle right) {
  const int16_t w = int16_t(item.right - item.left), h = int16_t(item.bottom - item.top);
  if (w <= 0 || h <= 0) return nullptr;
  const Rect frame{0, 0, h, w};
  CGrafPtr track = NewOffscreenPort(&frame, 32);
  if (!track) return nullptr;
  PortKeeper keep;
  SetPort(track);
  auto width = [](PicHandle p) { return p && *p ? int16_t((**p).picFrame.right - (**p).picFrame.left) : int16_t(0); };
  const int16_t wl = std::min(width(left), w), wr = std::min(width(right), w);
  const Rect l{0, 0, h, wl}, m{0, wl, h, int16_t(w - wr)}, r{0, int16_t(w - wr), h, w};
  if (middle && m.right > m.left) DrawPicture(middle, &m);
  if (left && wl > 0) DrawPicture(left, &l);
  if (right && wr > 0) DrawPicture(right, &r);
  return track;
}

}  // namespace

void TKSetupThrottle(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r || r->kind != kTKThrottle) return;
  ReleaseKindData(r);
  int16_t left = 0, right = 0, thumbW = 8, thumbH = 16;
  PicHandle thumbPict = nullptr;
  CGrafPtr track = nullptr;
  if (!ZMKXGetNativeMode()) {
    CResFileSaver use(refnums.lumStrRefNum, true);
    PicHandle l = GetPictFromResFiles(542);
    PicHandle m = GetPictFromResFiles(543);
    PicHandle rt = GetPictFromResFiles(544);
    thumbPict = GetPictFromResFiles(538);
    if (l && *l) left = int16_t((**l).picFrame.right - (**l).picFrame.left);
    if (rt && *rt) right = int16_t((**rt).picFrame.right - (**rt).picFrame.left);
    if (thumbPict && *thumbPict) {
      // Drawn at every move of the thumb: it must not be purged meanwhile.
      HNoPurge(reinterpret_cast<Handle>(thumbPict));
      thumbW = int16_t((**thumbPict).picFrame.right - (**thumbPict).picFrame.left);
      thumbH = int16_t((**thumbPict).picFrame.bottom - (**thumbPict).picFrame.top);
    } else {
      thumbPict = nullptr;
    }
    const Rect I = TKItemRec(window, item)->rect;
    track = MakeThrottleTrack(I, l, m, rt);
  }
  r = TKItemRec(window, item);
  auto& t = r->data.throttle;
  t.leftMargin = left;
  t.rightMargin = right;
  t.thumbPict = thumbPict;
  t.track = track;
  // The value 1: the thumb at the right end of its travel.
  const Rect I = r->rect;  // a copy: the record is packed
  const int32_t travel = int32_t(I.right - I.left) - thumbW - 2 * left;
  const int16_t thumbLeft = int16_t(I.left + left + std::max<int32_t>(travel, 0));
  t.thumb = Rect{I.top, thumbLeft, int16_t(I.top + thumbH), int16_t(thumbLeft + thumbW)};
}

void TKInitUserDraw(bool enabled, int16_t window, int16_t item, int16_t helpId, UserItemProcPtr draw) {
  if (!BeginSetUp("TKInitUserDraw", enabled, window, item, kTKUserDraw, helpId)) return;
  InstallItemProc(TKDialogOf(window), item, draw);
  TKEnableItem(window, item, enabled);
}

void TKInitUserButton(bool enabled, int16_t window, int16_t item, int16_t helpId) {
  DlogItemRec* r = BeginSetUp("TKInitUserButton", enabled, window, item, kTKUserButton, helpId);
  if (!r) return;
  const int16_t normal = TKItemPictID(window, item, 0), pressed = TKItemPictID(window, item, 1);
  r = TKItemRec(window, item);
  r->data.userButton.pressed = 0;
  r->data.userButton.normalPict = normal;
  r->data.userButton.pressedPict = pressed;
  TKEnableItem(window, item, enabled);
}

void TKInitGenButton(int16_t window, int16_t item, int32_t look, const RGBColor* face,
                     const GenButtonPictSpec* state0, const TextStyleBlock* text, int16_t group,
                     const GenButtonPictSpec* state1, const GenButtonPictSpec* state2,
                     const GenButtonPictSpec* state3, const GenButtonPictSpec* state4) {
  DlogItemRec* r = BeginSetUp("TKInitGenButton", true, window, item, kTKGenButton, 5);
  if (!r) return;
  auto& g = r->data.genButton;
  g.pressed = 0;
  g.secondState = 0;
  g.look = look;
  g.group = group;
  if (face) g.face = *face;
  const GenButtonPictSpec* specs[5] = {state0, state1, state2, state3, state4};
  g.hasPictures = 0;
  for (int i = 0; i < 5; ++i) {
    if (!specs[i]) continue;
    g.picts[i] = *specs[i];
    g.hasPictures = 1;
  }
  g.hasText = text ? 1 : 0;
  CopyStyle(&g.style, text);
  g.isDefault = 0;
  TKEnableItem(window, item, true);
}

void TKInitBGPict(bool enabled, int16_t window, int16_t item, int16_t pictId, int16_t helpId, bool clipToFree,
                  bool keepBackground) {
  DlogItemRec* r = BeginSetUp("TKInitBGPict", enabled, window, item, kTKBGPict, helpId);
  if (!r) return;
  r->data.bgPict.pictId = pictId;
  r->data.bgPict.clipToFree = clipToFree ? 1 : 0;
  r->data.bgPict.keepBackground = keepBackground ? 1 : 0;
  InstallItemProc(TKDialogOf(window), item, TKDrawClippedPicture);
  TKEnableItem(window, item, enabled);
}

void TKInitList(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window, int16_t item,
                int16_t helpId, int16_t ldefId) {
  InitList("TKInitList", enabled, columns, hScroll, vScroll, window, item, helpId, ldefId, 430, kTKListCellHeight);
}
void TKInitListFullWidth(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window, int16_t item,
                         int16_t helpId, int16_t ldefId) {
  InitList("TKInitListFullWidth", enabled, columns, hScroll, vScroll, window, item, helpId, ldefId, 0, 16);
}
void TKInitListNarrow(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window, int16_t item,
                      int16_t helpId, int16_t ldefId) {
  InitList("TKInitListNarrow", enabled, columns, hScroll, vScroll, window, item, helpId, ldefId, 65, 20);
}
void TKInitListMedium(bool enabled, int16_t columns, bool hScroll, bool vScroll, int16_t window, int16_t item,
                      int16_t helpId, int16_t ldefId) {
  InitList("TKInitListMedium", enabled, columns, hScroll, vScroll, window, item, helpId, ldefId, 109, 20);
}

// ---- Changing items ------------------------------------------------------------------------

void TKSetItemKind(int16_t window, int16_t item, int32_t kind) {
  if (DlogItemRec* r = TKItemRec(window, item)) r->kind = kind;
}

void TKEnableItem(int16_t window, int16_t item, bool enabled) {
  if (item < 1) return;
  DlogItemRec* r = TKItemRec(window, item);
  DialogPtr d = TKDialogOf(window);
  if (!r || !d) return;
  PortKeeper keep;
  r->enabled = enabled ? 1 : 0;
  const int32_t kind = r->kind;
  const bool native = ZMKXGetNativeMode();
  if (native && kind != kTKList && item <= CountDITL(d)) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    if (((type & kDisabledBit) == 0) != enabled)
      SetDialogItem(d, item, int16_t(enabled ? (type & ~kDisabledBit) : (type | kDisabledBit)), h, &box);
  }
  switch (kind) {
    case kTKButton:
    case kTKTextButton:
    case kTKCheck:
    case kTKRadio: {
      ControlHandle c = TKGetItemControl(window, item);
      if (c) {
        if (native) {
          (**c).contrlHilite = enabled ? 0 : 255;
          InvalItem(window, item);
        } else {
          HiliteControl(c, enabled ? 0 : 255);
        }
        if (!enabled && kind == kTKCheck) SetControlValue(c, r->data.check.value);
        if (!enabled && kind == kTKRadio) SetControlValue(c, r->data.radio.on);
      } else if (!native && item <= CountDITL(d)) {
        // A button record on an item that owns no control (not a 'DITL' control item, or a
        // resource control without its 'CNTL'): its disabled bit keeps it from answering clicks.
        int16_t type = 0;
        Handle h = nullptr;
        Rect box;
        GetDialogItem(d, item, &type, &h, &box);
        if (((type & kDisabledBit) == 0) != enabled)
          SetDialogItem(d, item, int16_t(enabled ? (type & ~kDisabledBit) : (type | kDisabledBit)), h, &box);
        InvalItem(window, item);
      }
      break;
    }
    case kTKFrame:
    case kTKEditText:
    case kTKNumericEditText:
    case kTKGeneric:
    case kTKRadDiaNumericEditText:
    case kTKDisplayOnlyText:
      TKSetItemVisible(window, item, enabled);
      break;
    case kTKThrottle:
    case kTKGenButton:
      if (native) InvalItem(window, item);
      break;
    case kTKPopUp:
    case kTKPictureCOCO:
    case kTKStaticText:
    case kTKRadDiaStaticText:
    case kTKUserText:
    case kTKTextPictCOCO:
    case kTKUserButton:
      InvalItem(window, item);
      break;
    default:
      break;
  }
}

void TKSetItemVisible(int16_t window, int16_t item, bool visible) {
  DlogItemRec* r = TKItemRec(window, item);
  DialogPtr d = TKDialogOf(window);
  if (!r || !d || item < 1 || item > CountDITL(d)) return;
  if (r->kind == kTKScrollBar && IsValidControlHandle(r->data.scrollBar.control))
    visible ? ShowControl(r->data.scrollBar.control) : HideControl(r->data.scrollBar.control);
  visible ? ShowDialogItem(d, item) : HideDialogItem(d, item);
  r->rect = DialogItemBox(d, item);
}

void TKSetItemReadOnly(int16_t window, int16_t item, bool readOnly) {
  DialogPtr d = TKDialogOf(window);
  if (!d || item < 1 || item > TKGetLastItem(window) || item > CountDITL(d)) {
    SysBeep(kBeep);
    return;
  }
  if (ZMKXGetDialogItemReadOnlyFlag(d, item) == readOnly) return;
  ZMKXSetDialogItemReadOnlyFlag(d, item, readOnly);
  ZMKXDraw1DlogItem(d, item);
}

// ---- Closing -------------------------------------------------------------------------------

void TKDisposePopUp(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r || r->kind != kTKPopUp) return;
  ReleaseKindData(r);
  InstallItemProc(TKDialogOf(window), item, nullptr);
}

void TKReleaseItems(int16_t window) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->itemRecords) return;
  for (int16_t i = 0; i <= TKGetLastItem(window); ++i) {
    const DlogItemRec* r = TKItemRec(window, i);
    if (r && r->kind == kTKPopUp) TKDisposePopUp(window, i);
    if (r && r->kind == kTKThrottle) TKDisposeThrottle(window, i);
    // A list the dialog did not dispose would outlive its window.
    if (DlogItemRec* list = TKItemRec(window, i); list && list->kind == kTKList) {
      LDispose(reinterpret_cast<ListHandle>(list->data.list.list));
      list->data.list.list = nullptr;
    }
  }
  SetHandleSize(s->itemRecords, 0);
}

void TKCloseDialog(int16_t window) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return;
  TKReleaseItems(window);
  // Entries name the dialog by its record, which the next dialog in this slot may reuse.
  TKRemoveButtonPicts(window);
  WindowPtr w = s->window;
  // Closing a dialog frees its item list too; one that hosts a native dialog takes that along.
  if (!IsDialog(w))
    DisposeWindow(w);  // a plain window in a dialog's place: closed all the same
  else if (ZMKXWinIsWindowSubclassed(w))
    CloseDialog(w);
  else
    DisposeDialog(w);
  ResetWindowSlot(window);
}

void CloseWindowSlot(int16_t window) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return;
  DisposeWindow(s->window);
  ResetWindowSlot(window);
}

// ---- The button-picture table ---------------------------------------------------------------

bool TKRegisterButtonPict(int16_t window, int16_t item, const Rect& rect, int16_t normalPict,
                          int16_t pressedPict) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return false;
  ButtonPictTable& t = Picts();
  if (t.count >= kButtonPictTableSize) {
    SysBeep(kBeep);
    KvLogInfo("TKRegisterButtonPict: the button-picture table is full (%d entries); window %d item %d has none",
              int(kButtonPictTableSize), window, item);
    return false;
  }
  t.entries[t.count++] = ButtonPictEntry{s->window, item, rect, normalPict, pressedPict, 0};
  NoteButtonPictCount();
  return true;
}

int16_t TKFindButtonPict(int16_t window, int16_t item) {
  ButtonPictTable& t = Picts();
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return t.count;
  for (int16_t i = 0; i < t.count; ++i)
    if (t.entries[i].dialog == s->window && t.entries[i].item == item) return i;
  return t.count;
}

void TKRemoveButtonPicts(int16_t window) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return;
  ButtonPictTable& t = Picts();
  ButtonPictEntry* end = std::remove_if(t.entries, t.entries + t.count,
                                        [&](const ButtonPictEntry& e) { return e.dialog == s->window; });
  t.count = int16_t(end - t.entries);
  NoteButtonPictCount();
}

int16_t TKButtonPictCount() { return Picts().count; }

ButtonPictEntry* TKButtonPictAt(int16_t index) {
  ButtonPictTable& t = Picts();
  return index >= 0 && index < t.count ? &t.entries[index] : nullptr;
}

void TKClearButtonPicts() {
  Picts().count = 0;
  NoteButtonPictCount();
}
