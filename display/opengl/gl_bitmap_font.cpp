/*
 * Draws text and images at a 3-D point: the point is projected to the window, the pixels are laid
 * out there, and the quad's corners are unprojected at the same depth. Text is formatted, turned
 * into one-bit rows by RenderStringBits, then drawn with glBitmap or, with display flag 1, as a
 * textured quad. Images pass through BitmapToRGBA to a texture or to glDrawPixels, and one with a
 * scale is sized in object units instead. The matrices and viewport are read back from GL at each
 * call, so they must already be the drawing's own.
 */
#include "display/opengl/gl_bitmap_font.h"

#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"

// Has to come before gl.h, whose extension header declares prototypes such as glWindowPos2d only
// when this is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

// The do/while makes the call and its check one statement, so GLC can stand in an unbraced
// if/else, as in DrawBitmap's choice of blend function.
#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {
// The matrices that map a point to the window: identity when direct; with projectionPushed the
// real projection lies below a temporary one pushed over it.
void ScreenMatrices(bool direct, bool projectionPushed, GLdouble model[16], GLdouble proj[16], GLint vp[4]) {
  static constexpr GLdouble kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::copy(kIdentity, kIdentity + 16, model);
  std::copy(kIdentity, kIdentity + 16, proj);
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  // With identity matrices the point is taken as normalised device coordinates: in an 800 x 600
  // viewport at 0,0 the point (0,0,0) lands at window (400,300).
  if (direct) return;
  GLC(glGetDoublev(GL_MODELVIEW_MATRIX, model));
  if (projectionPushed) {
    GLdouble top[16];
    // The stack's lower matrix can only be read by popping, so the temporary top is saved, popped
    // and then put back: glPushMatrix restores the depth and glLoadMatrixd the contents. This
    // needs at least two projection matrices on the stack, and it leaves the matrix mode at
    // GL_MODELVIEW whatever it was before.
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
}  // namespace

void PlaceScreenQuad(const Point3* at, int32_t width, int32_t height, GLQuad* out, bool centre, bool setRaster,
                     bool direct, bool projectionPushed) {
  if (!at) return;
  GLdouble model[16], proj[16];
  GLint vp[4];
  ScreenMatrices(direct, projectionPushed, model, proj, vp);
  double wx, wy, wz;
  gluProject(at->x, at->y, at->z, model, proj, vp, &wx, &wy, &wz);
  const double hw = width / 2.0, hh = height / 2.0;
  if (out) {
    // Lower left, upper left, upper right, lower right, the order the texture coordinates below
    // also follow. A 20 x 12 box at window (100,50) spans x 90 to 110 and y 44 to 56; centre moves
    // only the raster position.
    const double c[4][2] = {{wx - hw, wy - hh}, {wx - hw, wy + hh}, {wx + hw, wy + hh}, {wx + hw, wy - hh}};
    for (int i = 0; i < 4; ++i) gluUnProject(c[i][0], c[i][1], wz, model, proj, vp, &out->p[i].x, &out->p[i].y, &out->p[i].z);
  }
  if (!setRaster) return;
  const double rx = centre ? wx - hw : wx, ry = centre ? wy - hh : wy;
  // At the viewport's centre first (always valid), then moved to the reference by a bitmap
  // move, which needs no valid position at its end.
  const double cx = vp[0] + vp[2] / 2.0, cy = vp[1] + vp[3] / 2.0;
  double ox, oy, oz;
  // Window depth 0 is the near plane, so what is drawn from the raster position takes that depth
  // and not the point's.
  gluUnProject(cx, cy, 0, model, proj, vp, &ox, &oy, &oz);
  if (direct) {
    GLC(glWindowPos2d(cx, cy));
  } else {
    GLC(glRasterPos3d(ox, oy, oz));
  }
  // An empty bitmap draws nothing but still adds its move to the raster position: from the centre
  // (400,300) to a reference at (100,50) it moves by (-300,-250).
  GLC(glBitmap(0, 0, 0, 0, GLfloat(rx - cx), GLfloat(ry - cy), nullptr));
}

// The alignment offsets are pixels, so they are applied in window coordinates: the quad covers
// the pixels the bitmap path's glBitmap would set (its lower-left corner at the raster position
// less the bitmap origin, on whole pixels), and is unprojected at the point's depth.
void CBitmapFont::DrawTextTexture(const Point3* at, GLQuad* out, bool projectionPushed, const char* text,
                                  const int32_t size[2], double dh, double dv) {
  uint32_t texture = 0;
  CFontStringTextureCache::Extent ext;
  int32_t box[2] = {size[0], size[1]};
  if (!renderer_->FindOrCreateString(text, font_, &texture, &ext, box)) return;
  GLdouble model[16], proj[16];
  GLint vp[4];
  ScreenMatrices(direct_, projectionPushed, model, proj, vp);
  double wx, wy, wz;
  gluProject(at->x, at->y, at->z, model, proj, vp, &wx, &wy, &wz);
  // For wx 100 and dh 20 the left edge is floor(80.5) = 80; for wy 50 and dv 6 the bottom is
  // floor(42.5) = 42.
  const double x0 = std::floor(wx - (dh - 0.5)), y0 = std::floor(wy - (dv + 1.5));
  const double corners[4][2] = {{x0, y0}, {x0, y0 + size[1]}, {x0 + size[0], y0 + size[1]}, {x0 + size[0], y0}};
  GLQuad q;
  for (int i = 0; i < 4; ++i)
    gluUnProject(corners[i][0], corners[i][1], wz, model, proj, vp, &q.p[i].x, &q.p[i].y, &q.p[i].z);
  if (out) *out = q;
  GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, false), line(GL_LINE_SMOOTH, false), poly(GL_POLYGON_SMOOTH, false),
      blend(GL_BLEND, true), tex(GL_TEXTURE_2D, true);
  GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  GLC(glBindTexture(GL_TEXTURE_2D, texture));
  GLC(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
  // The image fills the canvas from its top edge down, so t starts above the padding: 12 rows in a
  // canvas of 16 give ext.y 0.75 and t from 0.25 to 1.
  const double st[4][2] = {{0, 1 - ext.y}, {0, 1}, {ext.x, 1}, {ext.x, 1 - ext.y}};
  // GL allows no error query between glBegin and glEnd, so the calls up to glEnd go without GLC.
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2d(st[i][0], st[i][1]);
    glVertex3d(q.p[i].x, q.p[i].y, q.p[i].z);
  }
  GLC(glEnd());
  GLC(glBindTexture(GL_TEXTURE_2D, 0));
  MarkGLDrawn(true);
}

void CBitmapFont::DrawText(const Point3* at, GLQuad* out, bool projectionPushed, const char* format, ...) {
  if (!format || !at || !renderer_ || !font_) return;
  char buffer[8192];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 8191 characters and still drawn; only a formatting error stops here.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  if (GetOpenGLRender()->IsPreSelectDrawing()) return;
  int32_t size[2] = {0, 0}, ascent = 0;
  const std::vector<uint8_t> bits = RenderStringBits(renderer_->Labels(), font_, buffer, size, &ascent);
  if (bits.empty()) return;
  // The distance from the text's lower-left corner to the point, in pixels. For a text 40 wide, dh
  // is 0, 20 or 40 for alignment -1, 0 or 1.
  double dh = size[0] * 0.5, dv = size[1] * 0.5;
  if (horizontal_ < 0) dh = 0;
  else if (horizontal_ > 0) dh = size[0];
  if (vertical_ < 0) dv = 0;
  else if (vertical_ > 0) dv = size[1];
  if (GetOpenGLRender()->GetPrefsInt(kPrefsFlagWord) & 1) {
    DrawTextTexture(at, out, projectionPushed, buffer, size, dh, dv);
    return;
  }
  GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, false), blend(GL_BLEND, true);
  // glRasterPos latches the current colour, and glBitmap paints with that latched one, so the text
  // colour must be set before this call.
  PlaceScreenQuad(at, size[0], size[1], out, false, true, false, false);
  GLint alignment = 4;
  GLC(glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment));
  // The rows from RenderStringBits are padded to two bytes; with the default of 4 GL would read a
  // row 17 to 32 pixels short of a full word correctly but a 16-pixel row at the wrong step.
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 2));
  GLC(glBitmap(size[0], size[1], GLfloat(dh - 0.5), GLfloat(dv + 1.5), 0, 0, bits.data()));
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, alignment));
  MarkGLDrawn(true);
}

void DrawBitmap(CGLBitmapRenderer* renderer, const Point3* at, const PixMap* bitmap, uint32_t keyColour, GLQuad* out,
                double scale, bool projectionPushed) {
  if (!renderer || !at || !bitmap) return;
  COpenGLRender* r = GetOpenGLRender();
  const bool preSelect = r->IsPreSelectDrawing();
  GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, preSelect), blend(GL_BLEND, !preSelect);
  if (preSelect) GLC(glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR));
  else GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  int32_t size[2], pow2[2];
  std::vector<uint8_t> canvas = BitmapToRGBA(*bitmap, keyColour, size, pow2);
  const int32_t w = size[0], h = size[1];
  if (w <= 0 || h <= 0) return;
  if (r->IsVendorWorkaround() || (r->GetPrefsInt(kPrefsFlagWord) & 1)) {
    GLCapabilityGuard tex(GL_TEXTURE_2D, true), stipple(GL_POLYGON_STIPPLE, false);
    const uint32_t name = renderer->UpdateTexture(pow2[0], pow2[1], canvas.data());
    GLC(glBindTexture(GL_TEXTURE_2D, name));
    GLC(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    GLQuad q;
    if (scale != 0) {
      // Object units here, not pixels: an image 32 wide at scale 0.5 reaches 8 units to each side
      // of the point.
      const double hw = w * scale * 0.5, hh = h * scale * 0.5;
      q.p[0] = Point3{at->x - hw, at->y - hh, at->z};
      q.p[1] = Point3{at->x - hw, at->y + hh, at->z};
      q.p[2] = Point3{at->x + hw, at->y + hh, at->z};
      q.p[3] = Point3{at->x + hw, at->y - hh, at->z};
    } else {
      PlaceScreenQuad(at, w, h, &q, true, false, false, projectionPushed);
    }
    if (out) *out = q;
    const double ex = double(w) / pow2[0], ey = double(h) / pow2[1];
    const double st[4][2] = {{0, 1 - ey}, {0, 1}, {ex, 1}, {ex, 1 - ey}};
    // GL_MODULATE multiplies texels by the current colour, so white keeps the image's own colours.
    GLC(glColor4d(1, 1, 1, 1));
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
      glTexCoord2d(st[i][0], st[i][1]);
      glVertex3d(q.p[i].x, q.p[i].y, q.p[i].z);
    }
    GLC(glEnd());
    GLC(glBindTexture(GL_TEXTURE_2D, 0));
    MarkGLDrawn(true);
    return;
  }
  GLC(glColor4ub(0, 0, 0, 255));
  // The image at its own size: the canvas's top rows.
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
  // Both buffers run bottom-up, as glDrawPixels reads them: an image of 12 rows in a canvas of 16
  // is copied from canvas rows 4 to 15.
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(canvas.data() + (size_t(pow2[1] - h + y) * size_t(pow2[0])) * 4, size_t(w) * 4,
                pixels.data() + size_t(y) * size_t(w) * 4);
  PlaceScreenQuad(at, w, h, out, true, true, false, false);
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
  GLC(glDrawPixels(w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data()));
  MarkGLDrawn(true);
}
