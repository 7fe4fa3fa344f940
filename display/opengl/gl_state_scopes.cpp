/*
 * Puts GL into the state a drawing pass needs and back again, and draws two overlay shapes, a
 * stippled cylinder and a line segment. Capabilities are switched through guard objects; polygon
 * mode and matrices rely on the caller pairing Set with Restore and PushCSMatrix with PopCSMatrix.
 * Points reach the view's base CS in two ways: the cylinder multiplies a CS matrix onto the
 * model-view stack, while the segment transforms its end points before drawing.
 */
#include "display/opengl/gl_state_scopes.h"

#include "display/geowindow/display_options.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/toolbox_util.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

// The do/while makes the checked call a single statement, so it can follow an if without braces,
// as glDepthFunc does in Set.
#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
}

// ---- Path overlay state -----------------------------------------------------------------------

void PathOverlayState::Set() {
  // Activate runs before the guards because GL capabilities belong to whichever context is
  // current.
  COpenGLRender* r = GetOpenGLRender();
  r->Activate();
  const bool depth = GetGeoDisplayFlag1();
  guards_[0] = std::make_unique<GLCapabilityGuard>(GL_LIGHTING, false);
  guards_[1] = std::make_unique<GLCapabilityGuard>(GL_DEPTH_TEST, depth);
  guards_[2] = std::make_unique<GLCapabilityGuard>(GL_COLOR_LOGIC_OP, true);
  guards_[3] = std::make_unique<GLCapabilityGuard>(GL_LINE_SMOOTH, false);
  guards_[4] = std::make_unique<GLCapabilityGuard>(GL_CULL_FACE, false);
  if (depth) GLC(glDepthFunc(GL_LEQUAL));
  if (COpenGl* dev = r->CurrentDevice()) dev->SetLineWidth(1.0);
}

void PathOverlayState::Restore() {
  // Culling first, lighting last: the reverse of Set. The depth function stays.
  for (int i = 4; i >= 0; --i) guards_[i].reset();
}

PathOverlayStateHolder::PathOverlayStateHolder() {
  if (!IsGLActive()) return;
  state_ = std::make_unique<PathOverlayState>();
  state_->Set();
}

// Tests the held state rather than IsGLActive, so what the constructor set is undone even if GL's
// activity changed in between.
PathOverlayStateHolder::~PathOverlayStateHolder() {
  if (state_) state_->Restore();
}

// ---- Polygon mode -----------------------------------------------------------------------------

void PolygonModeGuard::Set(uint32_t face, uint32_t mode) {
  // The query fills two values, front then back; GL_FILL, GL's default, remains if it writes
  // nothing.
  GLint modes[2] = {GL_FILL, GL_FILL};
  GLC(glGetIntegerv(GL_POLYGON_MODE, modes));
  front_ = modes[0];
  back_ = modes[1];
  GLC(glPolygonMode(face, mode));
}

// The faces are set one by one because their modes may have differed before Set. Set must have
// run: the members start at 0, which is no polygon mode.
void PolygonModeGuard::Restore() {
  GLC(glPolygonMode(GL_FRONT, GLenum(front_)));
  GLC(glPolygonMode(GL_BACK, GLenum(back_)));
}

// ---- CS matrices ------------------------------------------------------------------------------

void CSMatrixToGL(const trMatrix& m, double out[16]) {
  // m is indexed [row][column] but GL reads column by column, so an element lands at out[column *
  // 4 + row]: m[1][2] goes to out[9].
  for (int j = 0; j < 3; ++j) {
    out[j * 4 + 0] = m.m[0][j];
    out[j * 4 + 1] = m.m[1][j];
    out[j * 4 + 2] = m.m[2][j];
    out[j * 4 + 3] = 0;
  }
  out[12] = m.m[0][3];
  out[13] = m.m[1][3];
  out[14] = m.m[2][3];
  out[15] = 1;
}

void PushCSMatrix(int16_t cs, bool scaled) {
  trMatrix m;
  const int16_t base = ViewWorldCS();
  // For the base CS m stays as constructed and scaled has no effect, yet a matrix is still pushed,
  // so every call needs its PopCSMatrix.
  if (cs != base) {
    if (const trMatrix* toBase = GetMatrixCSToCS(cs, base, true)) m = *toBase;
    if (scaled && !ModellerUnscaled()) {
      const double f = ModellerFromFactor();
      trMatrix scale;
      for (int i = 0; i < 3; ++i) scale.m[i][i] = f;
      ClassifyMatrix(scale);
      ConcatMatrices(m, scale);
    }
    ClassifyMatrix(m);
  }
  double gl[16];
  CSMatrixToGL(m, gl);
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glMultMatrixd(gl));
}

void PopCSMatrix() {
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPopMatrix());
}

// ---- Overlay shapes ---------------------------------------------------------------------------

int32_t COpenGLRender::DrawStippledCylinder(const double start[3], const double end[3], double radius,
                                            const uint16_t colour[3], bool spheres) {
  if (!IsGLActive()) return -1;
  const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A quadric runs along z. A direction with a z part is reached by one turn about z x d: for d =
  // (3, 0, 4) the length is 5, the angle acos(0.8) = 36.87 degrees and the axis (0, 12, 0), taking
  // z to (0.6, 0, 0.8). The axis is multiplied by d[2], so it flips for a downward d, and negating
  // the angle cancels that.
  const bool steep = std::fabs(d[2]) >= 2.6e-7;
  double angle = 0;
  if (steep) {
    angle = std::acos(d[2] / length) * kDegrees;
    if (d[2] <= 0) angle = -angle;
  } else {
    angle = std::atan2(d[1], d[0]) * kDegrees;
  }
  Activate();
  GLCapabilityGuard blend(GL_BLEND, false), lighting(GL_LIGHTING, false), stipple(GL_POLYGON_STIPPLE, true);
  // The toolbox's grey, each byte inverted, four copies a row.
  GLubyte mask[128];
  for (int row = 0; row < 32; ++row)
    for (int k = 0; k < 4; ++k) mask[row * 4 + k] = GLubyte(~qd.gray.pat[row % 8]);
  GLC(glPolygonStipple(mask));
  GLC(glColor4d(colour[0] / 65535.0, colour[1] / 65535.0, colour[2] / 65535.0, 0.0));
  PushCSMatrix(GetDisplayCS(), false);
  GLUquadric* q = gluNewQuadric();
  if (q) {
    gluQuadricDrawStyle(q, GLU_FILL);
    GLC(glPushMatrix());
    GLC(glTranslated(start[0], start[1], start[2]));
    if (steep) {
      GLC(glRotated(angle, -d[2] * d[1], d[2] * d[0], 0.0));
    } else {
      // GL applies the later call first: z is tilted by the angle towards y, then the quarter turn
      // about y carries z to x. For d = (0, 5, 0) the angle is 90 and z ends on y.
      GLC(glRotated(90.0, 0.0, 1.0, 0.0));
      GLC(glRotated(angle, -1.0, 0.0, 0.0));
    }
    gluCylinder(q, radius, radius, length, 32, 1);
    CheckGLCall("gluCylinder(q, radius, radius, length, 32, 1)", __LINE__, __FILE__);
    GLC(glPopMatrix());
    if (spheres) {
      for (const double* at : {start, end}) {
        GLC(glPushMatrix());
        GLC(glTranslated(at[0], at[1], at[2]));
        gluSphere(q, radius, 32, 32);
        CheckGLCall("gluSphere(q, radius, 32, 32)", __LINE__, __FILE__);
        GLC(glPopMatrix());
      }
    }
    gluDeleteQuadric(q);
    MarkGLDrawn(true);
  }
  PopCSMatrix();
  return 0;
}

int32_t COpenGLRender::DrawSegment3D(const double from[3], const double to[3], int32_t index) {
  if (!IsGLActive()) return 0;
  double pts[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
  const int16_t display = GetDisplayCS(), base = ViewWorldCS();
  // With both ends already in the base CS, no CS matrix is pushed around the strip.
  TransformPosCS(pts, display, base);
  TransformPosCS(pts + 3, display, base);
  GLCapabilityGuard lighting(GL_LIGHTING, false), depth(GL_DEPTH_TEST, true), material(GL_COLOR_MATERIAL, true),
      smooth(GL_LINE_SMOOTH, false);
  if (COpenGl* dev = CurrentDevice()) dev->SetLineWidth(1.0);
  RGBColor c;
  Index2Color(index, &c);
  DrawPointStrip(2, pts, c, 1);
  return 0;
}
