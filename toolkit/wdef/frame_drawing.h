#pragma once
// What the window frames of window_def_procs.cpp and shaped_window_defs.cpp share: the drawing
// state saved across a frame's drawing, the port rectangle in global coordinates and the point a
// hit-test message carries.
#include "platform/quickdraw.h"
#include "platform/rgb_color.h"
#include "platform/windows.h"

#include <cstdint>

namespace wdef {

// Saves the port, the pen and both colours, and gives them back.
class DrawScope {
 public:
  DrawScope() {
    GetPort(&port_);
    GetPenState(&pen_);
    GetForeColor(&fore_);
    GetBackColor(&back_);
  }
  ~DrawScope() {
    SetPort(port_);
    SetPenState(&pen_);
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
  }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

 private:
  GrafPtr port_ = nullptr;
  PenState pen_{};
  RGBColor fore_{}, back_{};
};

// The window's port rectangle in global coordinates; the current port stays current.
inline Rect GlobalPortRect(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Point o;
  SetPt(&o, 0, 0);
  LocalToGlobal(&o);
  if (saved) SetPort(saved);
  Rect r = w->portRect;
  OffsetRect(&r, o.h, o.v);
  return r;
}

// The global point a hit-test message packs into its parameter: vertical high, horizontal low.
inline Point HitPoint(intptr_t param) {
  return Point{int16_t(uint32_t(param) >> 16), int16_t(uint32_t(param) & 0xFFFF)};
}

}  // namespace wdef
