#pragma once
// Drawing of plug-ins into the geometry window: the bracket every drawing export opens, and the
// pen a colour word and a width argument stand for.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/rgb_color.h"

// Makes the geometry window's port current (its offscreen image mirrors everything drawn, so
// that the next copy does not wipe the drawing out) and puts the port, pen, text state and
// colours back when it ends. Without a geometry window `ok()` is false and nothing is drawn.
class ApiDrawScope {
 public:
  ApiDrawScope();
  ~ApiDrawScope();
  ApiDrawScope(const ApiDrawScope&) = delete;
  ApiDrawScope& operator=(const ApiDrawScope&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool mirrorWas_ = false;
  GrafPtr savedPort_ = nullptr;
  PenState pen_{};
  RGBColor fore_{};
  int16_t textFont_ = 0, textSize_ = 0, textMode_ = 0;
};

// The pen of a colour word (red bits 0-7, green 8-15, blue 16-23, pen mode 24-27 with 0 as
// copy) and a width: w > 0 a solid pen of w x w in the colour's mode, w < 0 a solid pen of
// |w| x |w| that flips what lies under it, w = 0 a one-pixel dashed pen (`zeroDashed`) or a pen
// of no size.
struct ApiPen {
  RGBColor rgb{};
  int16_t mode = patCopy;
  int16_t size = 1;
  bool dashed = false;
};
ApiPen ApiPenFor(int32_t colour, int32_t width, bool zeroDashed);
// Sets the pen and colour on the current port and its mirror.
void ApplyApiPen(const ApiPen& pen);

// The font record number a plug-in's font number stands for (0 is the default, 21); -1 for a
// number outside 0 to 30.
int16_t ApiFontRecord(int32_t font);

// A plug-in's dimension as the drawing takes it: kind 1 to 10, points in the CS (pairs of two
// points, the text point), the value (the text's place along the dimension line) and three texts,
// each cut to 31 characters (its field's room); null texts are empty.
struct DimensionDrawRec;
void ApiDimensionRecord(int32_t kind, int32_t cs, const double* pair1, const double* pair2, const double* textPoint,
                        const double* pair3, double value, const char* text1, const char* text2, const char* text3,
                        DimensionDrawRec* out);
