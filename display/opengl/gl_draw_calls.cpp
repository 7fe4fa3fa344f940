#include "display/opengl/gl_draw_calls.h"

namespace {
GLDrawSink* gSink = nullptr;
}

void SetGLDrawSink(GLDrawSink* sink) { gSink = sink; }

void GLDrawPolyline(const std::vector<TPt3f>& points, bool dashed) {
  if (gSink) gSink->Polyline(points, dashed);
}

void GLDrawPointMarker(const TPt3d& point) {
  if (gSink) gSink->PointMarker(point, 3.5);
}

void SetGLColorFromPort(const RGBColor& colour) {
  if (gSink) gSink->Color(colour);
}

GLDrawBatch::GLDrawBatch(bool active) : open_(active) {
  if (open_ && gSink) gSink->Batch(true);
}

GLDrawBatch::~GLDrawBatch() {
  if (open_ && gSink) gSink->Batch(false);
}
