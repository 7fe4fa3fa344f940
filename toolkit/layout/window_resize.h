#pragma once
// Keeps the child windows of a resizable dialog in place: each child is registered with flags
// saying which of its edges keep their distance to the parent's edges and which scale with it;
// after a size change every registered child is placed again from the geometry it had when it
// was registered (never from its last place, so repeated resizing gathers no rounding error).
#include <cstdint>
#include <vector>

#include "platform/oswin/native_controls.h"

// Flags of a registration. An edge whose flag is clear scales with the parent.
enum : int32_t {
  kResizeKeepTop = 1,
  kResizeKeepBottom = 2,
  kResizeKeepLeft = 4,
  kResizeKeepRight = 8,
  kResizeFixedWidth = 16,
  kResizeFixedHeight = 32,
};

class COSKWindowResizeManager {
 public:
  class COSKWindowResizeItem {
   public:
    virtual ~COSKWindowResizeItem() = default;
    // The child's rectangle at registration, in the parent's client coordinates.
    double x = 0, y = 0, w = 0, h = 0;
    HWND child = nullptr;
    int32_t flags = 0;
  };

  COSKWindowResizeManager() = default;
  virtual ~COSKWindowResizeManager();
  COSKWindowResizeManager(const COSKWindowResizeManager&) = delete;
  COSKWindowResizeManager& operator=(const COSKWindowResizeManager&) = delete;

  // Records the parent and its current window width and height.
  void SetResizeParent(HWND parent);
  // A child registered again keeps its item and takes the new flags. With no child every item
  // goes and every direct child of the parent is registered with the flags.
  void RegisterResizeChild(HWND child, int32_t flags);
  void RegisterResizeItem(int32_t itemId, int32_t flags);
  COSKWindowResizeItem* FindResizeItem(HWND child) const;
  // Every item placed for the parent's current window size; nothing without items or when the
  // parent was recorded with no width or height.
  void LayOutResizeItems();
  void ClearResizeItems();

  HWND ResizeParent() const { return parent_; }
  int32_t RecordedWidth() const { return width_; }
  int32_t RecordedHeight() const { return height_; }
  const std::vector<COSKWindowResizeItem*>& ResizeItems() const { return items_; }

 private:
  HWND parent_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  std::vector<COSKWindowResizeItem*> items_;
};

// The place of one item when the parent went from w0 x h0 to w x h (window sizes). With `out`
// the rectangle (left, top, right, bottom) is written there; without it the child is moved.
void ComputeResizedRect(const COSKWindowResizeManager::COSKWindowResizeItem& item, int32_t w0, int32_t h0,
                        int32_t w, int32_t h, RECT* out);
