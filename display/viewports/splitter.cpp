#include "display/viewports/splitter.h"

#include <algorithm>

Rect GlobalContentRect(WindowPtr w) {
  if (w == nullptr) return Rect{0, 0, 0, 0};
  Point tl{w->portRect.top, w->portRect.left};
  Point br{w->portRect.bottom, w->portRect.right};
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(saved);
  return Rect{tl.v, tl.h, br.v, br.h};
}

void PlaceWindow(WindowPtr w, const Rect& r) {
  if (w == nullptr) return;
  const int16_t width = int16_t(std::max(0, r.right - r.left));
  const int16_t height = int16_t(std::max(0, r.bottom - r.top));
  MoveWindow(w, r.left, r.top, false);
  SizeWindow(w, width, height, false);
}
