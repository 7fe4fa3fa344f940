#pragma once
// The rectangle the user drags out in a window follows the mouse at once and vanishes without a
// repaint: under OpenGL it is drawn into the front buffer (an inverted frame drawn twice to
// erase, or a translucent fill over a saved copy of the front buffer); otherwise with the port's
// exclusive-or into the window's port.
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>
#include <vector>

// The window is the geometry window or one of its viewports or popup views (9, 337 to 368).
bool IsGeomWindowClass(WindowPtr window);

// The fill and frame colours (0x00BBGGRR) and the frame thickness the drawing takes.
void DragRectColours(bool alphaStyle, bool pattern, uint32_t colour, int32_t thickness, uint32_t* fill,
                     uint32_t* frame, int32_t* drawnThickness);

class CDrawDragRect {
 public:
  CDrawDragRect();
  ~CDrawDragRect();
  CDrawDragRect(const CDrawDragRect&) = delete;
  CDrawDragRect& operator=(const CDrawDragRect&) = delete;

  void Start(WindowPtr window, Point start, uint32_t colour, int32_t thickness, int32_t pattern, int32_t extra);
  void Prepare();
  void Draw(const Rect& r);
  void Erase();

  bool alphaStyle = false;
  bool portMode = false;  // drawn with the port layer, not OpenGL
  bool vendorWorkaround = false;
  bool shown = false;
  bool final = false;
  bool begun = false;
  Rect previous{0, 0, 0, 0};
  Rect current{0, 0, 0, 0};
  Point start{0, 0};
  int32_t clientWidth = 0, clientHeight = 0;
  uint32_t fillColour = 0, frameColour = 0;
  int32_t thickness = 1;
  int32_t pattern = 0;
  int32_t extra = 0;

 private:
  void DrawGL(const Rect& r);
  void DrawPort(const Rect& r);
  WindowPtr window_ = nullptr;
  std::vector<uint8_t> saved_;  // the front buffer (OpenGL) before the first drawing, RGBA rows bottom-up
  std::vector<uint32_t> savedPort_;  // the port's pixels (alpha style on the port), rows top-down
  int32_t unpack_[3] = {0, 0, 0};
};
