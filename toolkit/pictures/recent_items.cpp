/*
 * Keeps a dialog's items in order of last use, as 16-bit numbers in a handle that is sized to the
 * count, and frames the first one in the dialog. A list is filled from the part's resource or,
 * when that is missing or names an item no longer valid, from the caller's default order.
 * MoveToFront reorders the handle in place and moves the frame; it does not write to the part, so
 * a new order is stored only when SaveRecentItemList is called.
 */
#include "toolkit/pictures/recent_items.h"

#include <cstring>

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr ResType kRecentItemsType = FourCC("citm");
constexpr int16_t kAlertList = 911;
constexpr int16_t kNotInListText = 72;
constexpr int16_t kMarkGrow = 4;
constexpr int16_t kMarkCorner = 4;
constexpr int16_t kHighlightColour = 12;  // the toolkit's selection blue (ZmkColor)

// Window 300 keeps its first list under id 300 and its second under -300.
int16_t ResIdOf(int16_t windowNumber, bool second) { return second ? int16_t(-windowNumber) : windowNumber; }

// The pointer goes straight into the handle's block, so it holds only until the block is resized
// or purged; each method fetches it anew.
int16_t* ItemsOf(Handle h) { return h && *h ? reinterpret_cast<int16_t*>(*h) : nullptr; }

// The item's rectangle grown by the mark's margin, in the dialog's port, and that port made
// current (the caller restores the old one); false without a window or item.
bool MarkRect(int16_t windowNumber, int16_t item, Rect* r) {
  WindowPtr w = GetWindowOfNumber(windowNumber);
  if (w == nullptr || item <= 0) return false;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(w, item, &type, &h, &box);
  // The box starts out all zero, so type 0 with a still empty rectangle is taken to mean that the
  // dialog has no such item.
  if (type == 0 && EmptyRect(&box)) return false;
  InsetRect(&box, -kMarkGrow, -kMarkGrow);
  SetPort(GetWindowPort(w));
  *r = box;
  return true;
}

}  // namespace

RecentItemList::RecentItemList(int16_t windowNumber, bool marking)
    : windowNumber_(windowNumber), items_(NewHandle(0)), marking_(marking) {
  // The order lives only in this block, so it must not be purged while the list is in use; Release
  // lifts this.
  if (items_) HNoPurge(items_);
}

RecentItemList::~RecentItemList() {
  if (items_) DisposeHandle(items_);
}

void RecentItemList::Reset(int16_t windowNumber, bool marking) {
  windowNumber_ = windowNumber;
  marking_ = marking;
  count_ = 0;
  if (items_ == nullptr) items_ = NewHandle(0);
  if (items_) {
    SetHandleSize(items_, 0);
    HNoPurge(items_);
  }
}

void RecentItemList::Append(int16_t item) {
  if (items_ == nullptr || count_ == INT16_MAX) return;
  SetHandleSize(items_, Size(count_ + 1) * Size(sizeof(int16_t)));
  // The count goes up only once the block is known to hold the new item, so a failed growth leaves
  // the list as it was.
  if (MemError() != noErr || GetHandleSize(items_) != Size(count_ + 1) * Size(sizeof(int16_t))) return;
  ItemsOf(items_)[count_++] = item;
}

int16_t RecentItemList::ItemAt(int16_t index) const {
  const int16_t* items = ItemsOf(items_);
  if (items == nullptr || index < 0 || index >= count_) return 0;
  return items[index];
}

int16_t RecentItemList::First() const { return ItemAt(0); }
int16_t RecentItemList::Last() const { return ItemAt(int16_t(count_ - 1)); }

int16_t RecentItemList::IndexOf(int16_t item) const {
  const int16_t* items = ItemsOf(items_);
  for (int16_t i = 0; items && i < count_; ++i)
    if (items[i] == item) return i;
  OK_Alert(kAlertList, kNotInListText);
  return 0;
}

// IndexOf gives 0 both for the item already in front and, after its alert, for one not in the
// list; either way nothing moves. With 5, 8, 3, 9 and item 3 the index is 2: 5 and 8 shift up one
// place over the old 3, giving 3, 5, 8, 9.
void RecentItemList::MoveToFront(int16_t item) {
  const int16_t index = IndexOf(item);
  int16_t* items = ItemsOf(items_);
  if (items == nullptr || index <= 0) return;
  const int16_t oldFirst = items[0];
  std::memmove(items + 1, items, size_t(index) * sizeof(int16_t));
  items[0] = item;
  if (oldFirst != item) {
    EraseFirstMark(oldFirst);
    DrawFirstMark(item);
  }
}

void RecentItemList::DrawFirstMark(int16_t item) {
  if (!marking_) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  Rect r;
  if (MarkRect(windowNumber_, item, &r)) {
    RGBColor fore;
    GetForeColor(&fore);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    const RGBColor c = ZmkColor(kHighlightColour);
    RGBForeColor(&c);
    FrameRoundRect(&r, kMarkCorner, kMarkCorner);
    RGBForeColor(&fore);
    SetPenState(&pen);
  }
  SetPort(saved);
}

// Nothing is wiped here: the grown rectangle is only marked for update, and the dialog's next
// redraw paints it without the frame.
void RecentItemList::EraseFirstMark(int16_t item) {
  if (!marking_) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  Rect r;
  if (MarkRect(windowNumber_, item, &r)) InvalRect(&r);
  SetPort(saved);
}

void RecentItemList::Release() {
  if (items_) HPurge(items_);
}

bool LoadRecentItemList(int16_t windowNumber, RecentItemList* out, bool marking, bool second) {
  if (out == nullptr) return false;
  Handle h = GetDocRes(kRecentItemsType, ResIdOf(windowNumber, second), true);
  if (h == nullptr || *h == nullptr) return false;
  out->Reset(windowNumber, marking);
  // Whole items only: 7 bytes give 3 items and the odd byte is ignored.
  const Size n = GetHandleSize(h) / Size(sizeof(int16_t));
  for (Size i = 0; i < n && i < INT16_MAX; ++i) {
    int16_t item;
    std::memcpy(&item, *h + i * Size(sizeof(int16_t)), sizeof item);  // a resource's bytes need not be aligned
    out->Append(item);
  }
  return true;
}

void LoadOrResetRecentItemList(int16_t windowNumber, RecentItemList* out, const int16_t* validItems,
                               int16_t count, bool marking, bool second) {
  if (out == nullptr) return;
  if (LoadRecentItemList(windowNumber, out, marking, second)) {
    // Stored items 4, 9 against valid items 4, 5 fail on the 9, so the list becomes 4, 5 and is
    // saved.
    bool allValid = true;
    for (int16_t i = 0; i < out->Count() && allValid; ++i) {
      bool found = false;
      for (int16_t k = 0; validItems && k < count && !found; ++k) found = validItems[k] == out->ItemAt(i);
      allValid = found;
    }
    if (allValid) return;
  }
  out->Reset(windowNumber, marking);
  for (int16_t k = 0; validItems && k < count; ++k) out->Append(validItems[k]);
  SaveRecentItemList(windowNumber, *out, second);
}

void SaveRecentItemList(int16_t windowNumber, const RecentItemList& list, bool second) {
  const int16_t id = ResIdOf(windowNumber, second);
  // The old resource goes first, so that the id is not in the file twice.
  if (refnums.docRefNum > 0) RemoveResInFile(refnums.docRefNum, kRecentItemsType, id);
  Handle h = NewHandle(Size(list.Count()) * Size(sizeof(int16_t)));
  if (h == nullptr) return;
  for (int16_t i = 0; i < list.Count(); ++i) {
    const int16_t item = list.ItemAt(i);
    std::memcpy(*h + Size(i) * Size(sizeof(int16_t)), &item, sizeof item);
  }
  // Once added, the handle belongs to the resource file and must not be disposed of here; its
  // resource type tells whether it was taken.
  AddDocResCk(h, kRecentItemsType, id, "");
  if (GetResType(h) != kRecentItemsType) DisposeHandle(h);  // not taken: no part open (alerted)
}
