#pragma once
// The small drawing calls of the OpenGL renderer that the toolpath display cache uses: a line
// strip, a point marker, the current colour and a batch around a drawing. The renderer has no
// GL drawable yet (IsGLActive is false), so the cache never takes its GL way; a sink installed
// by a caller (tests, the renderer when it lands) receives the calls meanwhile.
#include <cstdint>
#include <vector>

#include "platform/rgb_color.h"
#include "platform/vecmat.h"

struct TPt3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const TPt3f&) const = default;
};

class GLDrawSink {
 public:
  virtual ~GLDrawSink() = default;
  virtual void Polyline(const std::vector<TPt3f>& points, bool dashed) = 0;
  virtual void PointMarker(const TPt3d& point, double size) = 0;
  virtual void Color(const RGBColor& colour) = 0;
  virtual void Batch(bool open) = 0;
};
void SetGLDrawSink(GLDrawSink* sink);

// The points as one line strip, with a dash pattern while dashed.
void GLDrawPolyline(const std::vector<TPt3f>& points, bool dashed);
// A point marker 3.5 pixels in size.
void GLDrawPointMarker(const TPt3d& point);
// The current port's foreground colour to the renderer.
void SetGLColorFromPort(const RGBColor& colour);

// Opens a drawing batch while OpenGL draws (active) and closes it at scope exit; otherwise
// nothing.
class GLDrawBatch {
 public:
  explicit GLDrawBatch(bool active);
  ~GLDrawBatch();
  GLDrawBatch(const GLDrawBatch&) = delete;
  GLDrawBatch& operator=(const GLDrawBatch&) = delete;

 private:
  bool open_ = false;
};
