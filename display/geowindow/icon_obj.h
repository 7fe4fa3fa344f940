#pragma once
// A picture drawn through a transparency mask: two 'PICT' resources, the image and its mask,
// rendered once into off-screen images; each draw copies the image through the mask.
#include <cstdint>

#include "platform/quickdraw.h"

class CIconObj {
 public:
  // A missing picture alerts "CIconObj: Picture %d does not exist." with its id and leaves the
  // object invalid; the current port is kept in every case.
  CIconObj(int16_t imageId, int16_t maskId);
  ~CIconObj();
  CIconObj(const CIconObj&) = delete;
  CIconObj& operator=(const CIconObj&) = delete;

  bool valid() const { return valid_; }
  // Nothing when invalid. Otherwise copies the image through the mask from the image frame
  // into dst of port (the previous port restored after); remember: dst becomes the last place.
  void Draw(GrafPtr port, const Rect& dst, bool remember);
  // The same into the window of a window-table number (nothing when it has no window).
  void DrawInWindow(int16_t windowNumber, const Rect& dst, bool remember);
  // Draw again at the last place, which stays as it is.
  void Redraw(GrafPtr port);
  void RedrawInWindow(int16_t windowNumber);
  const Rect& lastPlace() const { return last_; }

 private:
  // Loads one picture into a new offscreen port of its frame; false (alerted) when missing.
  bool Render(int16_t id, int16_t depth, Rect* frame, CGrafPtr* port);

  bool valid_ = false;
  int16_t imageId_;
  int16_t maskId_;
  Rect imageFrame_{0, 0, 0, 0};
  Rect maskFrame_{0, 0, 0, 0};
  CGrafPtr image_ = nullptr;
  CGrafPtr mask_ = nullptr;
  Rect last_{0, 0, 0, 0};
};
