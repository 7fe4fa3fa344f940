#pragma once
// A port made current for a while, with the drawing state a definition procedure may change
// (colours, pen, text settings and, when asked, the clip) put back when the scope ends and the
// caller's port current again.
#include "platform/quickdraw.h"
#include "platform/rgb_color.h"

#include <cstdint>

class PortDrawingScope {
 public:
  PortDrawingScope(GrafPtr port, bool keepClip);
  ~PortDrawingScope();
  PortDrawingScope(const PortDrawingScope&) = delete;
  PortDrawingScope& operator=(const PortDrawingScope&) = delete;

  // The port's clip as it was when the scope began (null unless keepClip).
  RgnHandle SavedClip() const { return clip_; }

 private:
  GrafPtr saved_ = nullptr;
  GrafPtr port_ = nullptr;
  RgnHandle clip_ = nullptr;
  RGBColor fore_{}, back_{};
  PenState pen_{};
  int16_t font_ = 0, size_ = 0, mode_ = 0;
  uint8_t face_ = 0;
};

// Keeps the caller's port across a routine that draws (or makes another port current).
class PortKeeper {
 public:
  PortKeeper() { GetPort(&saved_); }
  ~PortKeeper() { SetPort(saved_); }
  PortKeeper(const PortKeeper&) = delete;
  PortKeeper& operator=(const PortKeeper&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};
