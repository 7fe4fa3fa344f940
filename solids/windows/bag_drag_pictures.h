#pragma once
// The pictures a drag of body bag icons shows on the screen: each dragged solid's thumbnail with
// the tints of a selected icon, black left transparent, or, for a solid without a picture, a
// white frame on its rectangle inset by 2 pixels with a black frame 1 pixel inside that. What
// lies under each picture is kept in an offscreen image of its own and put back when the
// pictures move on, when they are hidden and when the object goes, so that the screen is left
// as the drag found it. Where a display back-end shows the screen (platform/screen_overlay.h),
// the screen port is first given the composed windows, and the part of it the pictures cover is
// laid over the display while they show.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/quickdraw.h"

class BagDragPictures {
 public:
  // The dragged solids with their icon rectangles in global coordinates, where the drag began.
  explicit BagDragPictures(std::vector<std::pair<int32_t, Rect>> items);
  ~BagDragPictures();
  BagDragPictures(const BagDragPictures&) = delete;
  BagDragPictures& operator=(const BagDragPictures&) = delete;

  // The pictures at the rectangles moved by (dh, dv); the places they were shown at get their
  // screen back first.
  void ShowAt(int16_t dh, int16_t dv);
  // Every shown picture taken off the screen.
  void Hide();
  bool Shown() const { return shown_; }

 private:
  struct Item {
    int32_t solid = 0;
    Rect home{0, 0, 0, 0};
    Rect at{0, 0, 0, 0};
    CGrafPtr under = nullptr;  // what the screen held at `at`
  };
  void Restore();  // the screen port given back, the display not shown yet
  void Present();
  std::vector<Item> items_;
  bool shown_ = false;
  CGrafPtr overlay_ = nullptr;  // what the display is shown over the pictures' places
  Rect overlayAt_{0, 0, 0, 0};
};
