#pragma once
// A text drawn at a 3-D point as a one-bit bitmap (glBitmap) aligned on the point's window
// position, and the screen-aligned quad a text or image of a pixel size covers there.
#include <cstdint>

#include "display/opengl/gl_bitmap_text.h"
#include "display/opengl/gl_outline_text.h"

// The quad of width x height pixels at the point's window position (centred on it with centre,
// else from it), unprojected at the point's depth. setRaster: the raster position goes to the
// point (moved by half the size back with centre), valid even outside the viewport.
void PlaceScreenQuad(const Point3* at, int32_t width, int32_t height, GLQuad* out, bool centre, bool setRaster,
                     bool direct, bool projectionPushed);

// An image (a pixel map, the key colour transparent) at a point: centred on its window position
// (scale 0), or a rectangle of width x scale by height x scale in the object's x-y plane. A
// texture with display flag 0x1 (or the vendor workaround), else its pixels.
void DrawBitmap(CGLBitmapRenderer* renderer, const Point3* at, const PixMap* bitmap, uint32_t keyColour, GLQuad* out,
                double scale, bool projectionPushed);

class CBitmapFont {
 public:
  virtual ~CBitmapFont() = default;
  void SetFont(GLFontHandle font, bool direct) {
    font_ = font;
    direct_ = direct;
  }
  // -1 the text starts at the point, 0 is centred on it, 1 ends there (vertically: bottom,
  // middle, top at the point).
  void SetAlignment(int32_t horizontal, int32_t vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
  }
  void SetRenderer(CGLBitmapRenderer* r) { renderer_ = r; }
  // Every caller passes the text as the argument of "%s".
  void DrawText(const Point3* at, GLQuad* out, bool projectionPushed, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

 private:
  void DrawTextTexture(const Point3* at, GLQuad* out, bool projectionPushed, const char* text, const int32_t size[2],
                       double dh, double dv);
  CGLBitmapRenderer* renderer_ = nullptr;
  GLFontHandle font_ = nullptr;
  int32_t horizontal_ = -1, vertical_ = -1;
  bool direct_ = false;
};
