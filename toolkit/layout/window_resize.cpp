/*
 * Places the children of a resized parent by scaling or pinning the edges of stored rectangles.
 * SetResizeParent must come first, since registration converts to that parent's client coordinates
 * and layout divides by the recorded size. LayOutResizeItems then reads the parent's current size
 * and hands each item to ComputeResizedRect, which solves the two axes separately. Layout writes
 * nothing back, so the next one starts from the same base.
 */
#include "toolkit/layout/window_resize.h"

#include <algorithm>

#include "platform/oswin/child_windows.h"

COSKWindowResizeManager::~COSKWindowResizeManager() { ClearResizeItems(); }

// Items are owned here through raw pointers, so one obtained from FindResizeItem dangles after
// this call.
void COSKWindowResizeManager::ClearResizeItems() {
  for (COSKWindowResizeItem* item : items_) delete item;
  items_.clear();
}

void COSKWindowResizeManager::SetResizeParent(HWND parent) {
  parent_ = parent;
  RECT r{};
  if (parent && GetWindowRect(parent, &r)) {
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
  } else {
    width_ = height_ = 0;
  }
}

COSKWindowResizeManager::COSKWindowResizeItem* COSKWindowResizeManager::FindResizeItem(HWND child) const {
  for (COSKWindowResizeItem* item : items_)
    if (item->child == child) return item;
  return nullptr;
}

void COSKWindowResizeManager::RegisterResizeChild(HWND child, int32_t flags) {
  if (!child) {
    ClearResizeItems();
    for (HWND c = parent_ ? GetWindow(parent_, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT))
      RegisterResizeChild(c, flags);
    return;
  }
  if (COSKWindowResizeItem* known = FindResizeItem(child)) {
    // Only the flags change; geometry read now could pair a moved child with the older parent
    // size.
    known->flags = flags;
    return;
  }
  RECT r{};
  if (!GetWindowRect(child, &r)) return;
  POINT topLeft{r.left, r.top};
  if (parent_) ScreenToClient(parent_, &topLeft);
  auto* item = new COSKWindowResizeItem;
  item->x = topLeft.x;
  item->y = topLeft.y;
  item->w = r.right - r.left;
  item->h = r.bottom - r.top;
  item->child = child;
  item->flags = flags;
  items_.push_back(item);
}

void COSKWindowResizeManager::RegisterResizeItem(int32_t itemId, int32_t flags) {
  if (!parent_) return;
  if (HWND child = GetDlgItem(parent_, itemId)) RegisterResizeChild(child, flags);
}

void COSKWindowResizeManager::LayOutResizeItems() {
  if (items_.empty() || !parent_) return;
  // A parent recorded without an extent gives no scale to lay out by.
  if (width_ <= 0 || height_ <= 0) return;
  RECT r{};
  if (!GetWindowRect(parent_, &r)) return;
  for (COSKWindowResizeItem* item : items_)
    ComputeResizedRect(*item, width_, height_, r.right - r.left, r.bottom - r.top, nullptr);
}

namespace {

// One axis: the low and high edges of the item for the new extent.
void ResizeAxis(double pos, double size, double oldExtent, double newExtent, bool keepLow, bool keepHigh,
                bool fixedSize, double* low, double* high) {
  // Position 10, size 50, extent 100 to 200 gives a scale of 2. No flags give 20 to 120; keepLow
  // gives 10 to 110, the size still doubling; keepHigh gives 20 to 160, still 40 from the far
  // edge.
  const double scale = newExtent / oldExtent;
  *low = keepLow ? pos : pos * scale;
  if (keepHigh)
    *high = newExtent - (oldExtent - (pos + size));
  else
    *high = (pos + size) * scale - (keepLow ? pos * scale - pos : 0.0);
  // A fixed size overrides one edge: the low one when the high edge is pinned, otherwise the high
  // one.
  if (fixedSize) {
    if (keepHigh)
      *low = *high - size;
    else
      *high = *low + size;
  }
}

int32_t RoundHalfUp(double v) { return int32_t(v + 0.5); }

}  // namespace

void ComputeResizedRect(const COSKWindowResizeManager::COSKWindowResizeItem& item, int32_t w0, int32_t h0,
                        int32_t w, int32_t h, RECT* out) {
  if (w0 <= 0 || h0 <= 0) return;
  const int32_t f = item.flags;
  double left, right, top, bottom;
  ResizeAxis(item.x, item.w, w0, w, f & kResizeKeepLeft, f & kResizeKeepRight, f & kResizeFixedWidth, &left, &right);
  ResizeAxis(item.y, item.h, h0, h, f & kResizeKeepTop, f & kResizeKeepBottom, f & kResizeFixedHeight, &top, &bottom);
  const int32_t x = RoundHalfUp(left), y = RoundHalfUp(top);
  // The size is rounded by itself, not as a difference of rounded edges, so a fixed width of 50
  // stays 50 wherever the left edge falls.
  const int32_t cx = RoundHalfUp(right - left), cy = RoundHalfUp(bottom - top);
  if (out) {
    *out = RECT{x, y, x + cx, y + cy};
    return;
  }
  if (item.child) SetWindowPos(item.child, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}
