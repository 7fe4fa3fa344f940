/*
 * Builds and runs dialogs and alerts. A dialog is a window record with a vector of items, made
 * from a decoded 'DITL' list or grown by insertion, and calls reach it again through AsDialog and
 * ItemOf. Item numbers are 1-based at the interface, while editField and FindDialogItem count from
 * 0. ModalDialog passes pending updates, queued events, the event source and one last null event
 * through the filters, and DialogSelect turns presses and keys into item hits. One DialogState is
 * shared by modal loops and alerts, including the queue of posted hits.
 */
#include "platform/dialogs.h"

#include "platform/modal_box.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/toolbox_private.h"

struct DialogItem {
  int16_t type = 0;        // stored kind, itemDisable included
  // The item's bytes: its text, or a 2-byte resource id for pictures, icons and resource controls.
  // For a user item it is the draw procedure cast to a Handle, so code must test IsUserItem before
  // it sizes, reads or disposes it.
  Handle handle = nullptr;
  Rect box{0, 0, 0, 0};
  // Byte offsets into the text, equal when there is just a caret. Being 16-bit, they limit an edit
  // to 32767 bytes.
  int16_t selStart = 0;    // edit items
  int16_t selEnd = 0;
  bool readOnly = false;   // ZMKXSetDialogItemReadOnlyFlag
  ControlHandle control = nullptr;  // the control of a control item, made with the dialog
  bool borrowed = false;   // inserted with a handle the caller keeps (ZMKXInsertDialogItem)
};

// The record holds this by pointer. Inserting or deleting may move the vector's elements, so a
// DialogItem pointer or reference must not be kept across either.
struct DialogItemList {
  std::vector<DialogItem> items;
};

namespace {

struct DialogState {
  ZMKXGlobalModalFilterProcPtr globalFilter = nullptr;
  ZMKXModalEventSourcePtr source = nullptr;
  std::deque<int16_t> hits;
  std::string params[4];
  std::string lastAlert;
};

// Made at the first call, so it is ready even when another file's static initializer comes here
// first.
DialogState& D() {
  static DialogState s;
  return s;
}

constexpr int kModalEventLimit = 10000;  // events one ModalDialog call takes at most

// Drops the disable bit so that enabled and disabled items compare alike. With the Toolbox values
// a disabled edit field is stored as 16 + 128 = 144, and 144 & 0x7F gives 16 again.
int16_t BaseKind(int16_t type) { return int16_t(type & 0x7F); }
bool IsUserItem(int16_t type) { return BaseKind(type) == userItem; }
bool IsEditItem(int16_t type) { return BaseKind(type) == editText; }

// The gate for nearly every call here: null for an invalid window pointer or a window of another
// kind. The downcast is unchecked, so dialogKind must be set only on windows whose record is a
// DialogRecord, as MakeDialog does.
DialogPeek AsDialog(DialogPtr dialog) {
  if (!IsValidWindowPtr(dialog) || dialog->windowKind != dialogKind) return nullptr;
  return static_cast<DialogPeek>(dialog);
}

// Takes the 1-based number and gives null for a bad dialog or a number outside 1 to the item
// count. Item 1 is items[0].
DialogItem* ItemOf(DialogPtr dialog, int16_t itemNo) {
  DialogPeek d = AsDialog(dialog);
  if (!d || itemNo < 1 || size_t(itemNo) > d->itemList->items.size()) return nullptr;
  return &d->itemList->items[size_t(itemNo) - 1];
}

// Skips user items, whose handle is a procedure, and borrowed handles, which the caller still
// owns. Disposing either would free something the dialog does not own.
void FreeItemHandles(DialogItemList* list) {
  if (!list) return;
  for (DialogItem& it : list->items)
    if (!IsUserItem(it.type) && !it.borrowed && it.handle) DisposeHandle(it.handle);
  list->items.clear();
}

// Installed as the record's disposeRecord by MakeDialog, which makes the cast to DialogRecord
// hold. The item handles go before the list that names them, and the record goes last.
void DisposeDialogRecord(WindowRecord* w) {
  DialogRecord* d = static_cast<DialogRecord*>(w);
  FreeItemHandles(d->itemList);
  delete d->itemList;
  if (d->items) DisposeHandle(d->items);
  delete d;
}

// The item list of a 'DITL' record: a handle of bytes for every item but user items.
bool BuildItems(const DitlRecord& rec, DialogItemList* out) {
  for (const DitlItem& src : rec.items) {
    DialogItem it;
    it.type = src.kind;
    it.box = Rect{src.rect.top, src.rect.left, src.rect.bottom, src.rect.right};
    if (!IsUserItem(it.type)) {
      it.handle = NewHandle(Size(src.data.size()));
      if (!it.handle) {
        // Frees the handles of the items added so far, so on false the caller has just the empty
        // list to delete.
        FreeItemHandles(out);
        return false;
      }
      if (!src.data.empty()) std::memcpy(*it.handle, src.data.data(), src.data.size());
      // The caret starts behind the text: 5 bytes give selStart = selEnd = 5.
      it.selStart = it.selEnd = int16_t(src.data.size());
    }
    out->items.push_back(it);
  }
  return true;
}

// The handle's size is the text's length; there is no length byte or terminator. A null handle or
// an empty master pointer reads as empty text.
std::string HandleText(Handle h) {
  if (!h || !*h) return {};
  return std::string(*h, size_t(GetHandleSize(h)));
}

bool SetHandleText(Handle h, const std::string& s) {
  if (!h) return false;
  SetHandleSize(h, Size(s.size()));
  // A failed resize shows as an unchanged size, and then no bytes are copied. The block may move
  // when it grows, so *h is read only after this point.
  if (GetHandleSize(h) != Size(s.size())) return false;
  if (!s.empty()) std::memcpy(*h, s.data(), s.size());
  return true;
}

// The dialog and item that own a handle.
bool FindOwner(Handle h, DialogPeek* dialog, int16_t* itemNo) {
  for (WindowPtr w = LMGetWindowList(); w; w = w->nextWindow) {
    DialogPeek d = AsDialog(w);
    if (!d) continue;
    for (size_t i = 0; i < d->itemList->items.size(); ++i) {
      // A user item's handle is a procedure address, not data, so it never counts as the owner of
      // a text handle.
      if (d->itemList->items[i].handle == h && !IsUserItem(d->itemList->items[i].type)) {
        *dialog = d;
        *itemNo = int16_t(i + 1);
        return true;
      }
    }
  }
  return false;
}

void InvalItem(DialogPeek d, const DialogItem& it) { InvalWindowRect(d, &it.box); }

// Being hidden is a position, not a flag: HideDialogItem shifts the box far to the right. A left
// edge of 20 is shown, one of 8192 or more is hidden, so moving a box can also change whether its
// item shows.
bool ItemShown(const DialogItem& it) { return it.box.left < 8192; }

// Relies on the button, check box, radio and resource kinds being consecutive; with the Toolbox
// values they are 4 to 7.
bool IsControlKind(int16_t type) {
  const int16_t k = BaseKind(type);
  return k >= ctrlItem + btnCtrl && k <= ctrlItem + resCtrl;
}

// The definition id of a button, check box or radio button item; -1 for a resource control.
int16_t ControlProcOf(int16_t type) {
  switch (BaseKind(type)) {
    case ctrlItem + btnCtrl:
      return pushButProc;
    case ctrlItem + chkCtrl:
      return checkBoxProc;
    case ctrlItem + radCtrl:
      return radioButProc;
    default:
      // Callers test for a result of 0 or more to learn that the item's handle holds a title and
      // not a resource id.
      return -1;
  }
}

// The item's control while it is still the dialog's (a caller may have disposed it).
ControlHandle LiveControl(DialogPtr d, DialogItem& it) {
  // The validity test must come first, since contrlOwner is read through the handle. The owner
  // test also drops a handle that now names another window's control. Clearing the field makes
  // later calls see no control at once.
  if (it.control && (!IsValidControlHandle(it.control) || (**it.control).contrlOwner != d)) it.control = nullptr;
  return it.control;
}

// An item without a live control counts as active, so plain items are not blocked by this test.
bool ControlInactive(DialogPtr d, DialogItem& it) {
  ControlHandle c = LiveControl(d, it);
  return c && (**c).contrlHilite == kControlInactivePart;
}

// Builds a Pascal string, with the length in byte 0. That byte holds at most 255, so a 300-byte
// text is cut to its first 255 bytes.
void TitleOf(Handle h, Str255 title) {
  const std::string s = HandleText(h);
  title[0] = uint8_t(std::min<size_t>(s.size(), 255));
  if (title[0]) std::memcpy(title + 1, s.data(), title[0]);
}

// The control a control item owns: a button, check box or radio button titled with the item's
// text, or the control of the item's 'CNTL' resource, on the item's rectangle and shown while
// the item is. A resource control whose 'CNTL' is missing or damaged leaves the item without one.
void MakeItemControl(DialogPtr d, int16_t itemNo, DialogItem& it) {
  it.control = nullptr;
  if (!IsControlKind(it.type)) return;
  const int16_t proc = ControlProcOf(it.type);
  if (proc >= 0) {
    Str255 title;
    TitleOf(it.handle, title);
    // Made hidden and then marked shown: the dialog draws its items at its first update, so
    // a dialog of many controls is not drawn twice while it is being made.
    it.control = NewControl(d, &it.box, title, false, 0, 0, 1, proc, 0);
    if (it.control && ItemShown(it)) (**it.control).contrlVis = 255;
    return;
  }
  // The two bytes are the 'CNTL' id, low byte first: 0x2C 0x01 gives 0x012C = 300. For a handle of
  // any other size no control is requested, and the id 0 appears just in the message.
  const int16_t id = it.handle && GetHandleSize(it.handle) == 2
                         ? int16_t(uint8_t((*it.handle)[0]) | (uint8_t((*it.handle)[1]) << 8))
                         : int16_t(0);
  ControlHandle c = it.handle && GetHandleSize(it.handle) == 2 ? GetNewControl(id, d) : nullptr;
  if (!c) {
    std::fprintf(stderr, "dialog item %d: 'CNTL' %d is missing or not a %d-byte record; the item has no control\n",
                 int(itemNo), int(id), int(kCntlRecordSize));
    return;
  }
  // Placed while hidden so that nothing is drawn where the resource put it.
  HideControl(c);
  MoveControl(c, it.box.left, it.box.top);
  SizeControl(c, int16_t(it.box.right - it.box.left), int16_t(it.box.bottom - it.box.top));
  if (ItemShown(it)) ShowControl(c);
  it.control = c;
}

// After an item changed (SetDialogItem): a control that no longer fits the item's kind goes, a
// new control kind gets its control, and a kept one follows the item's rectangle and title.
void SyncItemControl(DialogPtr d, int16_t itemNo, DialogItem& it, int16_t oldType, Handle oldHandle) {
  ControlHandle c = LiveControl(d, it);
  // The base kind decides, so switching only the disable bit keeps the control. A resource control
  // must also keep its handle, because the handle holds the 'CNTL' id and a new one may name
  // another control.
  const bool sameKind = IsControlKind(it.type) && BaseKind(it.type) == BaseKind(oldType) &&
                        (ControlProcOf(it.type) >= 0 || it.handle == oldHandle);
  if (c && !sameKind) {
    DisposeControl(c);
    it.control = c = nullptr;
  }
  if (!c) {
    // An item of unchanged kind that has no control is left alone. A missing 'CNTL' is therefore
    // not looked up and reported again at each SetDialogItem, and a control the caller disposed is
    // not made anew.
    if (IsControlKind(it.type) && !sameKind) MakeItemControl(d, itemNo, it);
    return;
  }
  const Rect r = (**c).contrlRect;
  if (!EqualRect(&r, &it.box)) {
    // Hidden during the move and resize, so no intermediate position is drawn; the end of the
    // function shows it again if the item is shown.
    HideControl(c);
    MoveControl(c, it.box.left, it.box.top);
    SizeControl(c, int16_t(it.box.right - it.box.left), int16_t(it.box.bottom - it.box.top));
  }
  if (ControlProcOf(it.type) >= 0 && it.handle != oldHandle) {
    Str255 title;
    TitleOf(it.handle, title);
    SetControlTitle(c, title);
  }
  if (ItemShown(it))
    ShowControl(c);
  else
    HideControl(c);
}

// Takes over itemList: a failure before the window opens disposes it, and otherwise it belongs to
// the record. rec supplies the items, so itemList may be null even when rec has some.
DialogPtr MakeDialog(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                     int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon,
                     Handle itemList, const DitlRecord& rec) {
  DialogRecord* d = new (std::nothrow) DialogRecord{};
  DialogItemList* list = d ? new (std::nothrow) DialogItemList : nullptr;
  if (!list || !BuildItems(rec, list)) {
    delete list;
    delete d;
    if (itemList) DisposeHandle(itemList);
    return nullptr;
  }
  d->itemList = list;
  d->items = itemList;
  // A 0-based index, with -1 for no field. The loop below moves it to the first edit item that is
  // shown.
  d->editField = -1;
  d->aDefItem = kOkItem;
  // Set before OpenWindowRecord takes over the record, since after a failure there nothing is
  // freed here.
  d->disposeRecord = DisposeDialogRecord;
  for (size_t i = 0; i < list->items.size(); ++i) {
    if (IsEditItem(list->items[i].type) && ItemShown(list->items[i])) {
      d->editField = int16_t(i);
      break;
    }
  }
  // Opened hidden whatever visible says. The controls need the window as their owner, and
  // windowKind must be set before AsDialog accepts it, so ShowWindow comes last.
  WindowPtr w = OpenWindowRecord(d, storage, bounds, title, false, procID, behind, goAwayFlag, refCon);
  if (!w) return nullptr;  // the record and its items were freed
  w->windowKind = dialogKind;
  for (size_t i = 0; i < list->items.size(); ++i) MakeItemControl(w, int16_t(i + 1), list->items[i]);
  if (visible) ShowWindow(w);
  return w;
}

// Puts the new text in place of the selection and leaves the caret behind it. With "abcdef" and
// selection 2 to 4, "X" gives "abXef" and caret 3. Offsets are first limited to the text and put
// in order. A result over 32767 bytes, or a failed resize, leaves text and selection as they were.
void ReplaceSelection(DialogItem& it, const std::string& with) {
  std::string text = HandleText(it.handle);
  size_t a = std::min<size_t>(size_t(std::max<int16_t>(it.selStart, 0)), text.size());
  size_t b = std::min<size_t>(size_t(std::max<int16_t>(it.selEnd, 0)), text.size());
  if (a > b) std::swap(a, b);
  text.replace(a, b - a, with);
  if (text.size() > 32767) return;
  if (!SetHandleText(it.handle, text)) return;
  it.selStart = it.selEnd = int16_t(a + with.size());
}

// Moves to the next shown, writable edit field and selects its whole text. The search starts
// behind the current field and wraps: with 4 items and editField 3, the first index tried is 4 % 4
// = 0. The current field is tried last. When none qualifies editField stays unchanged, which
// HideDialogItem relies on.
void NextEditField(DialogPeek d) {
  std::vector<DialogItem>& v = d->itemList->items;
  for (size_t k = 1; k <= v.size(); ++k) {
    size_t i = (size_t(std::max<int16_t>(d->editField, -1) + 1) + k - 1) % v.size();
    if (IsEditItem(v[i].type) && ItemShown(v[i]) && !v[i].readOnly) {
      d->editField = int16_t(i);
      v[i].selStart = 0;
      v[i].selEnd = int16_t(GetHandleSize(v[i].handle));
      return;
    }
  }
}

bool Enabled(const DialogItem& it) { return (it.type & itemDisable) == 0; }

// The item whose draw hook (kind 5) runs now, so that a draw the hook asks for is reported
// with its draw flag cleared.
struct HookedItem {
  DialogPtr dialog = nullptr;
  int16_t item = 0;
};
// Works as a stack, because a hook may draw an item and so enter DrawItem again. The push and pop
// around RaiseEventHook must stay paired, or later draws of that item would be taken for nested
// ones.
std::vector<HookedItem>& HookedItems() {
  static std::vector<HookedItem> v;
  return v;
}

bool MouseOverItem(DialogPeek d, const DialogItem& it) {
  if (FrontWindow() != d) return false;
  EventRecord now{};
  FillEventState(&now);
  Point p = now.where;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // GlobalToLocal converts for the current port, so the dialog's port is set for the call and the
  // earlier one put back.
  SetPort(d);
  GlobalToLocal(&p);
  SetPort(saved);
  return PtInRect(p, &it.box);
}

void DrawOwnLook(DialogPeek d, int16_t itemNo, DialogItem& it);

// The item in the dialog manager's look, then the program's draw hook for it.
void DrawItem(DialogPeek d, int16_t itemNo, DialogItem& it) {
  if (!ItemShown(it)) return;
  DrawOwnLook(d, itemNo, it);
  if (!ZMKXGetEventHook(5)) return;
  bool nested = false;
  for (const HookedItem& h : HookedItems()) nested = nested || (h.dialog == d && h.item == itemNo);
  ZMKXDrawItemHookData data{d, itemNo, uint8_t(nested ? 0 : 1), uint8_t(MouseOverItem(d, it) ? 1 : 0)};
  EventRecord e{};
  FillEventState(&e);
  // The hook reads its data through this pointer to a local variable, so it must not keep the
  // pointer after it returns.
  e.message = reinterpret_cast<intptr_t>(&data);
  HookedItems().push_back({d, itemNo});
  RaiseEventHook(5, &e);
  HookedItems().pop_back();
}

// A live control draws itself and ends the call. The other kinds draw their frame or image and
// leave any text in one string, which the code after the switch draws.
void DrawOwnLook(DialogPeek d, int16_t itemNo, DialogItem& it) {
  Rect box = it.box;
  std::string text;
  if (ControlHandle c = LiveControl(d, it)) {
    Draw1Control(c);
    return;
  }
  switch (BaseKind(it.type)) {
    case ctrlItem + btnCtrl:  // an item whose control could not be made: its plain look
      FrameRoundRect(&box, 16, 16);
      text = HandleText(it.handle);
      break;
    case ctrlItem + chkCtrl:
    case ctrlItem + radCtrl: {
      // The mark is a 12 by 12 square at the left edge, centred on the height. A box from 10 to 26
      // has its middle at 18, so the mark runs from 12 to 24.
      int16_t mid = int16_t((box.top + box.bottom) / 2);
      Rect mark{int16_t(mid - 6), box.left, int16_t(mid + 6), int16_t(box.left + 12)};
      if (BaseKind(it.type) == ctrlItem + chkCtrl)
        FrameRect(&mark);
      else
        FrameOval(&mark);
      text = HandleText(it.handle);
      break;
    }
    case statText:
      text = HandleText(it.handle);
      break;
    case editText: {
      Rect frame = box;
      InsetRect(&frame, -3, -3);
      FrameRect(&frame);
      text = HandleText(it.handle);
      break;
    }
    case picItem:
    case iconItem: {
      // An inserted picture item holds the picture itself.
      if (it.borrowed && BaseKind(it.type) == picItem && it.handle &&
          CheckPicture(reinterpret_cast<PicHandle>(it.handle)) == noErr) {
        DrawPicture(reinterpret_cast<PicHandle>(it.handle), &box);
        break;
      }
      if (!it.handle || GetHandleSize(it.handle) != 2) break;
      // The id is stored low byte first, as for resource controls.
      int16_t id = int16_t(uint8_t((*it.handle)[0]) | (uint8_t((*it.handle)[1]) << 8));
      if (BaseKind(it.type) == picItem) {
        if (Handle pic = GetResource(FourCC("PICT"), id)) DrawPicture(reinterpret_cast<PicHandle>(pic), &box);
      } else if (Handle icon = GetResource(FourCC("ICON"), id); icon && GetHandleSize(icon) >= 128) {
        // An 'ICON' is 32 rows of 4 bytes at one bit per pixel, hence the test for at least 128
        // bytes before this bitmap points into it.
        BitMap bm{*icon, 4, Rect{0, 0, 32, 32}};
        CopyBits(&bm, GetPortBitMapForCopyBits(d), &bm.bounds, &box, srcCopy, nullptr);
      }
      break;
    }
    case userItem:
      // Here the handle is the draw procedure itself; it gets the dialog and the 1-based item
      // number.
      if (it.handle) reinterpret_cast<UserItemProcPtr>(it.handle)(d, itemNo);
      break;
    default:
      break;
  }
  if (text.empty()) return;
  // A field's text stays inside its frame: a long path would run over the items beside it.
  RgnHandle was = nullptr, inside = nullptr;
  if (BaseKind(it.type) == editText) {
    was = NewRgn();
    inside = NewRgn();
    GetClip(was);
    RectRgn(inside, &box);
    // Intersected with the earlier clip, so that the field cannot draw where the caller had
    // already excluded drawing.
    SectRgn(inside, was, inside);
    SetClip(inside);
  }
  MoveTo(int16_t(box.left + 2), int16_t(box.top + 12));
  // DrawText takes a 16-bit count, so longer text is cut at 32767 bytes.
  DrawText(text.data(), 0, int16_t(std::min<size_t>(text.size(), 32767)));
  if (was) {
    SetClip(was);
    DisposeRgn(was);
    DisposeRgn(inside);
  }
}

// A press in a control item: followed with TrackControl while the button is held (or queued
// mouse states are to play), a hit only when released inside. A press the mouse state does not
// show held (an event posted by code or played from a script, its release to come as an event
// of its own) counts as released where it was pressed.
bool TrackItemControl(ControlHandle c, Point local) {
  if (QueuedMouseStatesLeft() > 0 || Button()) return TrackControl(c, local, nullptr) != 0;
  return TestControl(c, local) != 0;
}

// The item under a click (0-based, -1 for none): the program's hook (kind 6) may answer it;
// without an answer, the item whose rectangle holds the local point.
int16_t FindItemUnder(DialogPeek d, Point global, Point local) {
  if (ZMKXGetEventHook(6)) {
    ZMKXFindItemHookData data{d, 0, 0};
    EventRecord e{};
    FillEventState(&e);
    e.where = global;
    e.message = reinterpret_cast<intptr_t>(&data);
    RaiseEventHook(6, &e);
    // The hook answers with a 1-based number, -1 for no item, or 0 left as it was. An answer of 3
    // becomes index 2; 0 or a number past the last item falls through to the rectangle test.
    if (data.item == -1) return -1;
    if (data.item > 0 && size_t(data.item) <= d->itemList->items.size()) return int16_t(data.item - 1);
  }
  return FindDialogItem(d, local);
}

// Runs the filters on one event: true when the local filter answered.
bool Filter(DialogPtr d, EventRecord* e, ModalFilterProcPtr filter, int16_t* hit) {
  // The library's filter goes first, and an event it takes is not seen by the local filter. The
  // result is then still false, so callers must test for nullEvent afterwards to know that the
  // event was taken.
  if (D().globalFilter && D().globalFilter(d, e)) {
    e->what = nullEvent;  // taken by the library's filter
    return false;
  }
  return filter && filter(d, e, hit);
}

// Replaces ^0 to ^3 with the ParamText strings in one pass, so a ^1 inside a parameter is not
// expanded again. With parameter 0 "disk", "Save ^0?" becomes "Save disk?"; ^4 or a final ^ is
// copied as it is.
std::string Substitute(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      out += D().params[text[i + 1] - '0'];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// An alert's box on the screen: its static texts, its buttons in item order answering their item
// numbers, the default the item the alert's stages name, Escape the button "Cancel" (else "No"),
// in English or as the program's labels have them.
// An alert has no caption of its own: its title bar stays empty.
int16_t ShowAlertOnScreen(const DitlRecord& items, int16_t defaultItem) {
  ModalBoxContent content;
  for (size_t i = 0; i < items.items.size(); ++i) {
    const DitlItem& it = items.items[i];
    const uint8_t k = uint8_t(it.kind & 0x7F);
    if (k == statText) {
      if (!content.text.empty()) content.text += '\n';
      content.text += Substitute(it.data);
    } else if (k == (ctrlItem | btnCtrl)) {
      // The answer is the item's place in the whole list, not among the buttons. A button listed
      // third answers 3 even if it is the first button.
      content.buttons.push_back(ModalBoxButton{it.data, int32_t(i + 1)});
    }
  }
  if (content.buttons.empty()) return defaultItem;  // nothing to press: answered as headless
  // Button 0 stays the default when no button has the number defaultItem.
  content.defaultButton = 0;
  int no = -1;
  for (size_t b = 0; b < content.buttons.size(); ++b) {
    if (content.buttons[b].answer == defaultItem) content.defaultButton = int(b);
    const std::string& label = content.buttons[b].label;
    if (label == "Cancel" || label == ModalBoxLabelText(kBoxLabelCancel, "Cancel")) content.cancelButton = int(b);
    if (label == "No" || label == ModalBoxLabelText(kBoxLabelNo, "No")) no = int(b);
  }
  // "No" stands in for Escape only if no "Cancel" button was found.
  if (content.cancelButton < 0) content.cancelButton = no;
  return int16_t(RunModalBox(content));
}

// Returns the number of the answering item, or -1 when the alert or its item list is missing or
// does not decode; the resource error is set either way. The text is recorded and logged before
// any box appears. A hit queued by PostDialogItemHit answers first, then the box on the screen,
// then the default.
int16_t RunAlert(int16_t alertID, const char* kind) {
  Handle a = GetResource(FourCC("ALRT"), alertID);
  if (!a || !*a) {
    SetResRecordError(resNotFound);
    return -1;
  }
  AlrtRecord rec;
  OSErr err = DecodeAlrt(*a, size_t(GetHandleSize(a)), &rec);
  DitlRecord items;
  if (err == noErr) {
    Handle l = GetResource(FourCC("DITL"), rec.itemsID);
    err = (l && *l) ? DecodeDitl(*l, size_t(GetHandleSize(l)), &items) : OSErr(resNotFound);
  }
  SetResRecordError(err);
  if (err != noErr) return -1;
  std::string text;
  for (const DitlItem& it : items.items) {
    if ((it.kind & 0x7F) != statText) continue;
    if (!text.empty()) text += '\n';
    text += Substitute(it.data);
  }
  D().lastAlert = text;
  std::fprintf(stderr, "%s %d: %s\n", kind, int(alertID), text.c_str());
  // Bit 3 of the stages picks the default: 0x5 gives kOkItem and 0xD gives kCancelItem.
  int16_t answer = (rec.stages & 0x8) ? kCancelItem : kOkItem;
  if (!D().hits.empty()) {
    answer = D().hits.front();
    D().hits.pop_front();
  } else if (CanShowModalBox()) {
    answer = ShowAlertOnScreen(items, answer);
  }
  return answer;
}

}  // namespace

void InitDialogs(void*) {
  // Drops queued hits and the ParamText strings. The filter, the event source and the last alert
  // text stay.
  D().hits.clear();
  for (std::string& p : D().params) p.clear();
}

void TEInit() {}
void InitFonts() {}

DialogPtr NewDialog(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                    int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon, Handle itemList) {
  DitlRecord rec;
  // Without a list rec stays empty and the dialog opens with no items. The list belongs to this
  // call from here on, so a decoding error disposes it.
  if (itemList && *itemList) {
    OSErr err = DecodeDitl(*itemList, size_t(GetHandleSize(itemList)), &rec);
    SetResRecordError(err);
    if (err != noErr) {
      DisposeHandle(itemList);
      return nullptr;
    }
  }
  return MakeDialog(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon, itemList, rec);
}

DialogPtr NewColorDialog(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                         int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon,
                         Handle itemList) {
  return NewDialog(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon, itemList);
}

DialogPtr GetNewDialog(int16_t dialogID, void* storage, WindowPtr behind) {
  Handle h = GetResource(FourCC("DLOG"), dialogID);
  if (!h || !*h) {
    SetResRecordError(resNotFound);
    return nullptr;
  }
  DlogRecord dlog;
  OSErr err = DecodeDlog(*h, size_t(GetHandleSize(h)), &dlog);
  if (err != noErr) {
    SetResRecordError(err);
    return nullptr;
  }
  Handle l = GetResource(FourCC("DITL"), dlog.itemsID);
  if (!l || !*l) {
    SetResRecordError(resNotFound);
    return nullptr;
  }
  DitlRecord rec;
  err = DecodeDitl(*l, size_t(GetHandleSize(l)), &rec);
  SetResRecordError(err);
  if (err != noErr) return nullptr;
  // The dialog keeps its own copy of the list: the resource stays the resource manager's.
  Handle copy = l;
  // HandToHand puts a new handle into copy. If it fails the dialog is still made, because its
  // items come from rec, which is already decoded.
  if (HandToHand(&copy) != noErr) copy = nullptr;
  Rect b{dlog.bounds.top, dlog.bounds.left, dlog.bounds.bottom, dlog.bounds.right};
  Str255 title;
  title[0] = uint8_t(dlog.title.size());
  std::memcpy(title + 1, dlog.title.data(), dlog.title.size());
  return MakeDialog(storage, &b, title, dlog.visible, dlog.procID, behind, dlog.goAway, dlog.refCon, copy,
                    rec);
}

void DisposeDialog(DialogPtr dialog) {
  // A null, stale or non-dialog pointer is ignored. The record's own storage goes through its
  // disposeRecord, not through code here.
  if (AsDialog(dialog)) DisposeWindow(dialog);
}

void CloseDialog(DialogPtr dialog) { DisposeDialog(dialog); }

bool IsDialog(WindowPtr window) { return AsDialog(window) != nullptr; }

int16_t ZMKXInsertDialogItem(DialogPtr dialog, int16_t kind, Handle item, const Rect* box) {
  DialogPeek d = AsDialog(dialog);
  // Item numbers are 16-bit, so the list stops at 32767 items. The result 0 means nothing was
  // inserted, as numbers start at 1.
  if (!d || !box || d->itemList->items.size() >= 32767) return 0;
  DialogItem it;
  it.type = kind;
  it.handle = item;
  it.box = *box;
  // The caller keeps the handle, so deleting the item or disposing the dialog will not free it.
  // For a user item the handle is a procedure and is skipped anyway.
  it.borrowed = item != nullptr && !IsUserItem(kind);
  d->itemList->items.push_back(it);
  const int16_t itemNo = int16_t(d->itemList->items.size());
  // Works on the element in the vector, not on the local copy, so that the control is stored in
  // the dialog's own item.
  MakeItemControl(dialog, itemNo, d->itemList->items.back());
  InvalItem(d, d->itemList->items.back());
  return itemNo;
}

void ZMKXDeleteDialogItem(DialogPtr dialog, int16_t itemNo) {
  DialogPeek d = AsDialog(dialog);
  if (!d) return;
  std::vector<DialogItem>& v = d->itemList->items;
  // Item 3 gives the range 2 to 3, and -1 gives the whole list. A number of 0 wraps around here,
  // but the range test below returns before it is used.
  const size_t first = itemNo == -1 ? 0 : size_t(itemNo - 1);
  const size_t last = itemNo == -1 ? v.size() : size_t(itemNo);
  if (itemNo != -1 && (itemNo < 1 || size_t(itemNo) > v.size())) return;
  for (size_t i = first; i < last; ++i) {
    DialogItem& it = v[i];
    InvalItem(d, it);
    if (ControlHandle c = LiveControl(dialog, it)) DisposeControl(c);
    if (!IsUserItem(it.type) && !it.borrowed && it.handle) DisposeHandle(it.handle);
  }
  // Later items move down: after item 3 is deleted the old item 4 answers to 3. Numbers held by
  // the caller, and the default and cancel items, are not adjusted.
  v.erase(v.begin() + long(first), v.begin() + long(last));
  // The edit field is an index: it no longer names the item it did.
  if (d->editField >= int16_t(first)) d->editField = -1;
}

int16_t CountDITL(DialogPtr dialog) {
  DialogPeek d = AsDialog(dialog);
  return d ? int16_t(d->itemList->items.size()) : 0;
}

// Each output may be null. An unknown item gives type 0, a null handle and an empty box, and a
// hidden item gives its shifted box.
void GetDialogItem(DialogPtr dialog, int16_t itemNo, int16_t* itemType, Handle* item, Rect* box) {
  DialogItem* it = ItemOf(dialog, itemNo);
  if (itemType) *itemType = it ? it->type : 0;
  if (item) *item = it ? it->handle : nullptr;
  if (box) *box = it ? it->box : Rect{0, 0, 0, 0};
}

void SetDialogItem(DialogPtr dialog, int16_t itemNo, int16_t itemType, Handle item, const Rect* box) {
  DialogItem* it = ItemOf(dialog, itemNo);
  if (!it) return;
  // Kept because SyncItemControl compares old and new to decide whether the control stays, is
  // retitled or is replaced.
  const int16_t oldType = it->type;
  Handle oldHandle = it->handle;
  it->type = itemType;
  it->handle = item;
  if (box) it->box = *box;
  if (!IsUserItem(itemType) && item) {
    // The new text may be shorter: a caret at 10 with a 4-byte handle moves to 4, so offsets never
    // point past the data.
    int16_t n = int16_t(std::min<Size>(GetHandleSize(item), 32767));
    it->selStart = std::min(it->selStart, n);
    it->selEnd = std::min(it->selEnd, n);
  }
  SyncItemControl(dialog, itemNo, *it, oldType, oldHandle);
}

ControlHandle GetDialogItemControl(DialogPtr dialog, int16_t itemNo) {
  DialogItem* it = ItemOf(dialog, itemNo);
  return it ? LiveControl(dialog, *it) : nullptr;
}

// Gives a Pascal string of at most 255 bytes; longer text is cut, with the length in byte 0.
void GetDialogItemText(Handle item, Str255 text) {
  if (!text) return;
  std::string s = HandleText(item);
  size_t n = std::min<size_t>(s.size(), 255);
  text[0] = uint8_t(n);
  std::memcpy(text + 1, s.data(), n);
}

// Shared by the Pascal and C string setters. The handle's bytes change first; if no open dialog
// owns the handle, that is all. Otherwise the caret goes to the end, a button, check box or radio
// control gets the new title, and a shown item is marked for redrawing.
static void SetItemText(Handle item, const std::string& s) {
  if (!item || !SetHandleText(item, s)) return;
  DialogPeek d = nullptr;
  int16_t itemNo = 0;
  if (!FindOwner(item, &d, &itemNo)) return;
  DialogItem& it = d->itemList->items[size_t(itemNo) - 1];
  it.selStart = it.selEnd = int16_t(std::min<size_t>(s.size(), 32767));
  if (ControlProcOf(it.type) >= 0) {
    if (ControlHandle c = LiveControl(d, it)) {
      Str255 title;
      TitleOf(it.handle, title);
      SetControlTitle(c, title);
    }
  }
  if (ItemShown(it)) InvalItem(d, it);
}

void SetDialogItemText(Handle item, ConstStr255Param text) {
  SetItemText(item, text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string());
}

// Copies at most 255 bytes and then a terminator, so the buffer needs 256 bytes to be sure to hold
// the result.
void getdialogitemtext(Handle item, char* text) {
  if (!text) return;
  std::string s = HandleText(item);
  size_t n = std::min<size_t>(s.size(), 255);
  std::memcpy(text, s.data(), n);
  text[n] = '\0';
}

void setdialogitemtext(Handle item, const char* text) { SetItemText(item, text ? text : ""); }

void SelectDialogItemText(DialogPtr dialog, int16_t itemNo, int16_t strtSel, int16_t endSel) {
  DialogPeek d = AsDialog(dialog);
  DialogItem* it = ItemOf(dialog, itemNo);
  if (!d || !it || !IsEditItem(it->type)) return;
  int16_t n = int16_t(std::min<Size>(GetHandleSize(it->handle), 32767));
  // Both ends are limited to the text, so 0 and 32767 select everything: on 5 bytes they become 0
  // and 5. Reversed ends are swapped, and the item becomes the edit field.
  it->selStart = std::clamp<int16_t>(strtSel, 0, n);
  it->selEnd = std::clamp<int16_t>(endSel, 0, n);
  if (it->selEnd < it->selStart) std::swap(it->selStart, it->selEnd);
  d->editField = int16_t(itemNo - 1);
}

void GetDialogItemSelection(DialogPtr dialog, int16_t* itemNo, int16_t* selStart, int16_t* selEnd) {
  DialogPeek d = AsDialog(dialog);
  // With no edit field, the item number and both offsets come back as 0.
  DialogItem* it = d && d->editField >= 0 ? ItemOf(dialog, int16_t(d->editField + 1)) : nullptr;
  if (itemNo) *itemNo = it ? int16_t(d->editField + 1) : 0;
  if (selStart) *selStart = it ? it->selStart : 0;
  if (selEnd) *selEnd = it ? it->selEnd : 0;
}

int16_t GetDItemType(DialogPtr dialog, int16_t itemNo) {
  const DialogItem* it = ItemOf(dialog, itemNo);
  return it ? it->type : int16_t(0);
}

bool ZMKXGetDialogItemReadOnlyFlag(DialogPtr dialog, int16_t itemNo) {
  const DialogItem* it = ItemOf(dialog, itemNo);
  return it && it->readOnly;
}

void ZMKXSetDialogItemReadOnlyFlag(DialogPtr dialog, int16_t itemNo, bool readOnly) {
  // A read-only item gives no hit for a click and takes no typing in DialogSelect, and Tab passes
  // over it. Its text can still be set by code.
  if (DialogItem* it = ItemOf(dialog, itemNo)) it->readOnly = readOnly;
}

void ZMKXDraw1DlogItem(DialogPtr dialog, int16_t itemNo) {
  DialogPeek d = AsDialog(dialog);
  DialogItem* it = ItemOf(dialog, itemNo);
  if (!d || !it || !ItemShown(*it)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  Rect box = it->box;
  if (IsEditItem(it->type)) InsetRect(&box, -3, -3);  // its frame lies outside the box
  // The old look is erased first, since drawing text does not clear what lies under it.
  EraseRect(&box);
  DrawItem(d, itemNo, *it);
  if (saved) SetPort(saved);
}

void HideDialogItem(DialogPtr dialog, int16_t itemNo) {
  DialogPeek d = AsDialog(dialog);
  DialogItem* it = ItemOf(dialog, itemNo);
  if (!it || !ItemShown(*it)) return;
  // Marked for redrawing before the box moves; afterwards the box no longer covers the place that
  // has to be cleared.
  InvalItem(d, *it);
  OffsetRect(&it->box, kHiddenItemOffset, 0);
  if (ControlHandle c = LiveControl(d, *it)) {
    HideControl(c);
    MoveControl(c, it->box.left, it->box.top);
  }
  // The item no longer counts as shown, so the search passes it over. If editField still names it
  // afterwards, no other field could take over and it becomes -1.
  if (d->editField == itemNo - 1) NextEditField(d);
  if (d->editField == itemNo - 1) d->editField = -1;
}

void ShowDialogItem(DialogPtr dialog, int16_t itemNo) {
  DialogPeek d = AsDialog(dialog);
  DialogItem* it = ItemOf(dialog, itemNo);
  if (!it || ItemShown(*it)) return;
  // Undoes the shift of HideDialogItem by the same amount. The control and the redraw must follow
  // this line, since both use the restored box.
  OffsetRect(&it->box, -kHiddenItemOffset, 0);
  if (ControlHandle c = LiveControl(d, *it)) {
    MoveControl(c, it->box.left, it->box.top);
    ShowControl(c);
  }
  InvalItem(d, *it);
  if (d->editField < 0 && IsEditItem(it->type)) d->editField = int16_t(itemNo - 1);
}

bool IsDialogItemVisible(DialogPtr dialog, int16_t itemNo) {
  DialogItem* it = ItemOf(dialog, itemNo);
  return it && ItemShown(*it);
}

int16_t FindDialogItem(DialogPtr dialog, Point thePt) {
  DialogPeek d = AsDialog(dialog);
  if (!d) return -1;
  // The first match in list order wins, so of two overlapping items the earlier one gets the
  // click. Disabled items match too; DialogSelect sorts them out later. The result is 0-based,
  // unlike item numbers.
  for (size_t i = 0; i < d->itemList->items.size(); ++i)
    if (PtInRect(thePt, &d->itemList->items[i].box)) return int16_t(i);
  return -1;
}

void SetDialogDefaultItem(DialogPtr dialog, int16_t newItem) {
  // This item answers Return and Enter, and also ModalDialog when no input is left. The number is
  // not checked here; DialogSelect checks it when a key arrives.
  if (DialogPeek d = AsDialog(dialog)) d->aDefItem = newItem;
}

void SetDialogCancelItem(DialogPtr dialog, int16_t newItem) {
  if (DialogPeek d = AsDialog(dialog)) d->cancelItem = newItem;
}

void DrawDialog(DialogPtr dialog) {
  DialogPeek d = AsDialog(dialog);
  if (!d) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  EraseRect(&d->portRect);
  // Drawn in list order, so a later item covers an earlier one where they overlap.
  for (size_t i = 0; i < d->itemList->items.size(); ++i)
    DrawItem(d, int16_t(i + 1), d->itemList->items[i]);
  if (saved) SetPort(saved);
}

void UpdateDialog(DialogPtr dialog, RgnHandle) { DrawDialog(dialog); }

// Update and activate events name their window in the message. A press must land in the content of
// the front window, and keys and null events go by the front window alone.
bool IsDialogEvent(const EventRecord* e) {
  if (!e) return false;
  switch (e->what) {
    case updateEvt:
    case activateEvt:
      return AsDialog(reinterpret_cast<WindowPtr>(e->message)) != nullptr;
    case mouseDown: {
      WindowPtr w = nullptr;
      int16_t part = FindWindow(e->where, &w);
      return part == inContent && AsDialog(w) && w == FrontWindow();
    }
    case nullEvent:
    case keyDown:
    case keyUp:
    case autoKey:
      return AsDialog(FrontWindow()) != nullptr;
    default:
      return false;
  }
}

// Returns true only for an item hit, with its 1-based number in itemHit. False can still mean that
// the event was handled, as for updates, Tab or a press on a disabled item, and theDialog is then
// set.
bool DialogSelect(const EventRecord* e, DialogPtr* theDialog, int16_t* itemHit) {
  if (theDialog) *theDialog = nullptr;
  if (itemHit) *itemHit = 0;
  if (!e || !IsDialogEvent(e)) return false;
  auto answer = [&](DialogPeek d, int16_t item) {
    if (theDialog) *theDialog = d;
    if (itemHit) *itemHit = item;
    return true;
  };
  switch (e->what) {
    case updateEvt: {
      DialogPeek d = AsDialog(reinterpret_cast<WindowPtr>(e->message));
      if (theDialog) *theDialog = d;
      // BeginUpdate and EndUpdate settle the window's update region; drawing without them would
      // leave the same update pending.
      BeginUpdate(d);
      DrawDialog(d);
      EndUpdate(d);
      return false;
    }
    case activateEvt:
      if (theDialog) *theDialog = reinterpret_cast<WindowPtr>(e->message);
      return false;
    case mouseDown: {
      DialogPeek d = AsDialog(FrontWindow());
      Point local = e->where;
      GrafPtr saved = nullptr;
      GetPort(&saved);
      SetPort(d);
      GlobalToLocal(&local);
      SetPort(saved);
      int16_t index = FindItemUnder(d, e->where, local);
      if (theDialog) *theDialog = d;
      if (index < 0) return false;
      DialogItem& it = d->itemList->items[size_t(index)];
      if (it.readOnly) return false;
      if (IsEditItem(it.type)) {
        // Done before the Enabled test, so a click in a disabled field still makes it the edit
        // field without reporting a hit. The caret goes to the end of the text, wherever the click
        // was.
        d->editField = index;
        it.selStart = it.selEnd = int16_t(std::min<Size>(GetHandleSize(it.handle), 32767));
      }
      if (!Enabled(it)) return false;
      if (ControlHandle c = LiveControl(d, it)) {
        if ((**c).contrlHilite == kControlInactivePart) return false;
        // Released outside the control: the press counts as withdrawn and gives no hit.
        if (!TrackItemControl(c, local)) return false;
      }
      return answer(d, int16_t(index + 1));
    }
    case keyDown:
    case autoKey: {
      DialogPeek d = AsDialog(FrontWindow());
      if (theDialog) *theDialog = d;
      // Command keys are left to the caller and do not reach the edit field.
      if (e->modifiers & cmdKey) return false;
      uint8_t ch = uint8_t(e->message & charCodeMask);
      // A key may stand for a button only if a click on it could work too: the item must exist, be
      // enabled and shown, and have no inactive control.
      auto enabledItem = [&](int16_t n) {
        DialogItem* it = ItemOf(d, n);
        return it && Enabled(*it) && ItemShown(*it) && !ControlInactive(d, *it);
      };
      // Return (0x0D) or Enter (0x03) goes to the default item and never into the text, even when
      // that item cannot answer.
      if (ch == 0x0D || ch == 0x03) return enabledItem(d->aDefItem) ? answer(d, d->aDefItem) : false;
      if (ch == 0x1B) return (d->cancelItem > 0 && enabledItem(d->cancelItem)) ? answer(d, d->cancelItem) : false;
      if (ch == 0x09) {
        NextEditField(d);
        return false;
      }
      if (d->editField < 0) return false;
      DialogItem& it = d->itemList->items[size_t(d->editField)];
      if (it.readOnly) return false;
      if (ch == 0x08) {  // backspace: the selection, or the character before the caret
        // With a bare caret at 3 the selection becomes 2 to 3, so the replacement removes the byte
        // at offset 2. At 0 the selection stays empty and nothing is removed.
        if (it.selStart == it.selEnd && it.selStart > 0) --it.selStart;
        ReplaceSelection(it, std::string());
      } else if (ch >= 0x1C && ch <= 0x1F) {  // arrows move the caret
        int16_t n = int16_t(std::min<Size>(GetHandleSize(it.handle), 32767));
        // Left and up step back from the start of the selection, right and down forward from its
        // end. Selection 2 to 5 gives 1 for left and 6 for right, within 0 and n. The two lines
        // below then send up to the start and down to the end.
        int16_t at = (ch == 0x1C || ch == 0x1E) ? std::max<int16_t>(int16_t(it.selStart - 1), 0)
                                                : std::min<int16_t>(int16_t(it.selEnd + 1), n);
        if (ch == 0x1E) at = 0;
        if (ch == 0x1F) at = n;
        it.selStart = it.selEnd = at;
      } else if (ch >= 0x20) {
        ReplaceSelection(it, std::string(1, char(ch)));
      } else {
        return false;
      }
      InvalItem(d, it);
      // Typing, backspace and arrows all report the field as hit, so ModalDialog returns to its
      // caller after such a key.
      return answer(d, int16_t(d->editField + 1));
    }
    default:
      return false;
  }
}

namespace {
std::atomic<int32_t> gModalDepth{0};
}  // namespace

// The dialog a modal loop runs is the front window; it rises over the floating palettes, which
// would otherwise cover a part of what must be answered before anything else.
static void RaiseFrontDialogToModalLayer() {
  WindowPtr front = FrontWindow();
  // Only a dialog in the document layer is raised; one already in another layer keeps its place.
  if (AsDialog(front) && ZMKXGetWindowLayer(front) == kDocumentWindowLayer)
    ZMKXSetWindowLayer(front, kModalWindowLayer);
}

void EnterModalLoop() {
  gModalDepth.fetch_add(1);
  RaiseFrontDialogToModalLayer();
}
void LeaveModalLoop() {
  // fetch_sub gives the value before the subtraction. A Leave without an Enter sees 0, would leave
  // -1, and is set back to 0.
  if (gModalDepth.fetch_sub(1) <= 0) gModalDepth.store(0);
}
int32_t ModalLoopDepth() { return gModalDepth.load(); }

// Returns once a filter or an item answers, and does not wait for input. It offers pending
// updates, then the event queue, then the source, then one null event; after that a posted hit or
// the default item answers.
void ModalDialog(ModalFilterProcPtr filter, int16_t* itemHit) {
  DialogState& s = D();
  RaiseFrontDialogToModalLayer();
  // Null when the front window is no dialog. No item hit can then end the loops; a filter, a
  // posted hit or the final answer 0 does.
  DialogPtr d = AsDialog(FrontWindow()) ? FrontWindow() : nullptr;
  int16_t hit = 0;
  auto done = [&](int16_t item) {
    if (itemHit) *itemHit = item;
  };

  // Windows needing an update, each offered once.
  std::vector<WindowPtr> stale;
  for (WindowPtr w = LMGetWindowList(); w; w = w->nextWindow) {
    RgnHandle r = NewRgn();
    GetWindowUpdateRgn(w, r);
    if (w->visible && !EmptyRgn(r)) stale.push_back(w);
    DisposeRgn(r);
  }
  for (WindowPtr w : stale) {
    // The windows were collected beforehand because a filter or a draw may close or reorder them.
    // One closed since then is skipped here.
    if (!IsValidWindowPtr(w)) continue;
    EventRecord e{};
    FillEventState(&e);
    e.what = updateEvt;
    e.message = reinterpret_cast<intptr_t>(w);
    if (Filter(d, &e, filter, &hit)) return done(hit);
    if (e.what == nullEvent) continue;
    DialogPtr which = nullptr;
    if (IsDialogEvent(&e))
      DialogSelect(&e, &which, &hit);
    else
      RaiseEventHook(0, &e);
  }

  EventRecord e{};
  int taken = 0;
  // Updates are masked out, as the pass above has offered them. The loop ends when the queue is
  // empty or the limit is reached.
  while (taken++ < kModalEventLimit && GetNextEvent(EventMask(everyEvent & ~updateMask), &e)) {
    if (Filter(d, &e, filter, &hit)) return done(hit);
    if (e.what == nullEvent) continue;
    if (IsDialogEvent(&e)) {
      DialogPtr which = nullptr;
      // A hit counts only for the dialog that was in front when the call began; one in another
      // dialog is dropped and the loop goes on.
      if (DialogSelect(&e, &which, &hit) && which == d && d) return done(hit);
      continue;
    }
    RaiseEventHook(0, &e);
  }

  // The queue is empty: the source's events (a script being played) come next, each as a queued
  // one. A null event from it is a line that had its effect elsewhere; the loop asks again.
  for (int n = 0; s.source && n < kModalEventLimit; ++n) {
    EventRecord se{};
    if (!s.source(&se)) break;
    // Nothing to dispatch: a null event, or a kind beyond the toolbox's own (the answers a
    // source keeps for tracking code).
    if (se.what == nullEvent || se.what > kWheelEvt) continue;
    // An event without a time gets the current tick count, so the filters see one like a queued
    // event's.
    if (se.when == 0) se.when = TickCount();
    if (Filter(d, &se, filter, &hit)) return done(hit);
    if (se.what == nullEvent) continue;
    if (IsDialogEvent(&se)) {
      DialogPtr which = nullptr;
      if (DialogSelect(&se, &which, &hit) && which == d && d) return done(hit);
      continue;
    }
    RaiseEventHook(0, &se);
  }

  // Nothing more: the filters see one null event, then a fed hit or the default answers.
  e = EventRecord{};
  FillEventState(&e);
  e.what = nullEvent;
  if (Filter(d, &e, filter, &hit)) return done(hit);
  // Posted hits wait until the events have run out, so an event that hits an item answers before
  // them. One hit is used for each call.
  if (!s.hits.empty()) {
    hit = s.hits.front();
    s.hits.pop_front();
    return done(hit);
  }
  hit = d ? static_cast<DialogPeek>(d)->aDefItem : int16_t(0);
  std::fprintf(stderr, "ModalDialog: no input, answering item %d\n", int(hit));
  done(hit);
}

// Hits are taken in the order they were posted, by whichever ModalDialog or alert asks first.
void PostDialogItemHit(int16_t item) { D().hits.push_back(item); }

void ZMKXSetGlobalModalFilter(ZMKXGlobalModalFilterProcPtr filter) { D().globalFilter = filter; }
void ZMKXSetModalEventSource(ZMKXModalEventSourcePtr source) { D().source = source; }

// The filter parameter is unused in these four calls. They differ just in the word that the log
// line shows.
int16_t Alert(int16_t alertID, ModalFilterProcPtr) { return RunAlert(alertID, "Alert"); }
int16_t StopAlert(int16_t alertID, ModalFilterProcPtr) { return RunAlert(alertID, "StopAlert"); }
int16_t NoteAlert(int16_t alertID, ModalFilterProcPtr) { return RunAlert(alertID, "NoteAlert"); }
int16_t CautionAlert(int16_t alertID, ModalFilterProcPtr) { return RunAlert(alertID, "CautionAlert"); }

void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3) {
  ConstStr255Param ps[4] = {p0, p1, p2, p3};
  // All four strings are replaced each time, a null pointer giving an empty one. They are copies,
  // so the caller may reuse its buffers.
  for (int i = 0; i < 4; ++i)
    D().params[i] = ps[i] ? std::string(reinterpret_cast<const char*>(ps[i] + 1), ps[i][0]) : std::string();
}

// The pointer reads the stored string directly, so copy the text if it must outlast the next
// alert.
const char* ZMKXGetLastAlertText() { return D().lastAlert.c_str(); }
