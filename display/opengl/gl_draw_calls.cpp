#include "display/opengl/gl_draw_calls.h"

#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"

namespace {
GLDrawSink* gSink = nullptr;
}

void SetGLDrawSink(GLDrawSink* sink) { gSink = sink; }

void GLDrawPolyline(const std::vector<TPt3f>& points, bool dashed) {
  if (gSink) gSink->Polyline(points, dashed);
  DrawPolyline(points, dashed);
}

void GLDrawPointMarker(const TPt3d& point) {
  if (gSink) gSink->PointMarker(point, 3.5);
  DrawPointMarker(point);
}

void SetGLColorFromPort(const RGBColor& colour) {
  if (gSink) gSink->Color(colour);
  SetPathColor(colour);
}

GLDrawBatch::GLDrawBatch(bool active) : active_(active), open_(active && IsGLActive()) {
  if (active_ && gSink) gSink->Batch(true);
  // The elements land in the buffer the pass draws into: the section selects the buffer that is
  // current, is not an update section (the pass's tracking of drawn frames stays as it is) and
  // is not exclusive.
  if (open_) BeginGLDraw(&section_, false, GetOpenGLRender()->IsDrawingBack() == 1, false);
}

GLDrawBatch::~GLDrawBatch() {
  if (open_) EndGLDraw(&section_);
  if (active_ && gSink) gSink->Batch(false);
}
