#include "display/opengl/gl_bitmap_font.h"

#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

void PlaceScreenQuad(const Point3* at, int32_t width, int32_t height, GLQuad* out, bool centre, bool setRaster,
                     bool direct, bool projectionPushed) {
  if (!at) return;
  GLdouble model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, proj[16];
  std::copy(model, model + 16, proj);
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  if (!direct) {
    GLC(glGetDoublev(GL_MODELVIEW_MATRIX, model));
    if (projectionPushed) {
      GLdouble top[16];
      GLC(glMatrixMode(GL_PROJECTION));
      GLC(glGetDoublev(GL_PROJECTION_MATRIX, top));
      GLC(glPopMatrix());
      GLC(glGetDoublev(GL_PROJECTION_MATRIX, proj));
      GLC(glPushMatrix());
      GLC(glLoadMatrixd(top));
      GLC(glMatrixMode(GL_MODELVIEW));
    } else {
      GLC(glGetDoublev(GL_PROJECTION_MATRIX, proj));
    }
  }
  double wx, wy, wz;
  gluProject(at->x, at->y, at->z, model, proj, vp, &wx, &wy, &wz);
  const double hw = width / 2.0, hh = height / 2.0;
  if (out) {
    const double c[4][2] = {{wx - hw, wy - hh}, {wx - hw, wy + hh}, {wx + hw, wy + hh}, {wx + hw, wy - hh}};
    for (int i = 0; i < 4; ++i) gluUnProject(c[i][0], c[i][1], wz, model, proj, vp, &out->p[i].x, &out->p[i].y, &out->p[i].z);
  }
  if (!setRaster) return;
  const double rx = centre ? wx - hw : wx, ry = centre ? wy - hh : wy;
  // At the viewport's centre first (always valid), then moved to the reference by a bitmap
  // move, which needs no valid position at its end.
  const double cx = vp[0] + vp[2] / 2.0, cy = vp[1] + vp[3] / 2.0;
  double ox, oy, oz;
  gluUnProject(cx, cy, 0, model, proj, vp, &ox, &oy, &oz);
  if (direct) {
    GLC(glWindowPos2d(cx, cy));
  } else {
    GLC(glRasterPos3d(ox, oy, oz));
  }
  GLC(glBitmap(0, 0, 0, 0, GLfloat(rx - cx), GLfloat(ry - cy), nullptr));
}

void CBitmapFont::DrawText(const Point3* at, GLQuad* out, bool, const char* format, ...) {
  if (!format || !at || !renderer_ || !font_) return;
  char buffer[8192];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (GetOpenGLRender()->IsPreSelectDrawing()) return;
  int32_t size[2] = {0, 0}, ascent = 0;
  const std::vector<uint8_t> bits = RenderStringBits(renderer_->Labels(), font_, buffer, size, &ascent);
  if (bits.empty()) return;
  double dh = size[0] * 0.5, dv = size[1] * 0.5;
  if (horizontal_ < 0) dh = 0;
  else if (horizontal_ > 0) dh = size[0];
  if (vertical_ < 0) dv = 0;
  else if (vertical_ > 0) dv = size[1];
  GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, false), blend(GL_BLEND, true);
  PlaceScreenQuad(at, size[0], size[1], out, false, true, false, false);
  GLint alignment = 4;
  GLC(glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment));
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 2));
  GLC(glBitmap(size[0], size[1], GLfloat(dh - 0.5), GLfloat(dv + 1.5), 0, 0, bits.data()));
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, alignment));
  MarkGLDrawn(true);
}
