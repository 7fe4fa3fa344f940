#pragma once
// The small drawing calls of the OpenGL renderer that the toolpath display cache uses: a line
// strip, a point marker, the current colour and a batch around a drawing. Each draws only while
// OpenGL draws the geometry window (IsGLActive).
#include <cstdint>
#include <vector>

#include "display/opengl/opengl_render.h"
#include "platform/rgb_color.h"
#include "platform/vecmat.h"

struct TPt3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const TPt3f&) const = default;
};

// An observer of the calls (tests): it sees every call as the cache makes it, whether OpenGL
// draws now or not.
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
// A point marker: a sphere of the model length of 3.5 pixels.
void GLDrawPointMarker(const TPt3d& point);
// The current port's foreground colour to the renderer.
void SetGLColorFromPort(const RGBColor& colour);

// Opens a drawing section while OpenGL draws (active) and closes it at scope exit; otherwise
// nothing.
class GLDrawBatch {
 public:
  explicit GLDrawBatch(bool active);
  ~GLDrawBatch();
  GLDrawBatch(const GLDrawBatch&) = delete;
  GLDrawBatch& operator=(const GLDrawBatch&) = delete;

 private:
  bool active_ = false;
  bool open_ = false;
  GLDrawSection section_;
};
