#include "display/viewports/splitter.h"

#include <algorithm>

void PlaceWindow(WindowPtr w, const Rect& r) {
  if (w == nullptr) return;
  const int16_t width = int16_t(std::max(0, r.right - r.left));
  const int16_t height = int16_t(std::max(0, r.bottom - r.top));
  MoveWindow(w, r.left, r.top, false);
  SizeWindow(w, width, height, false);
}
