#include "display/opengl/gl_triads.h"

#include "display/opengl/gl_check.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

const GLfloat kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kBlue[4] = {0, 0, 1, 1};

void Material(const GLfloat* c) { GLC(glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c)); }

double Distance(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The set-up both triads share, undone by the destructor: a light of their own, the projection
// carrying view, anchor and scale, and quadrics.
class TriadScope {
 public:
  TriadScope(double wx, double wy, int32_t size)
      : colorMaterial_(GL_COLOR_MATERIAL, false),
        cull_(GL_CULL_FACE, false),
        l0_(GL_LIGHT0, false),
        l1_(GL_LIGHT1, false),
        l2_(GL_LIGHT2, false),
        l3_(GL_LIGHT3, false),
        polySmooth_(GL_POLYGON_SMOOTH, true),
        pointSmooth_(GL_POINT_SMOOTH, true) {
    Point3 ends[2] = {{0, 0, 0}, {double(size), 0, 0}};
    UnprojectPoints(ends, 2);
    const double v = Distance(ends[0], ends[1]);
    Point3 anchor[1] = {{wx, wy, 0.6}};
    UnprojectPoints(anchor, 1);
    const GLfloat ambient[4] = {0.35f, 0.35f, 0.35f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, specular[4] = {0, 0, 0, 1};
    GLC(glLightfv(GL_LIGHT4, GL_AMBIENT, ambient));
    GLC(glLightfv(GL_LIGHT4, GL_DIFFUSE, diffuse));
    GLC(glLightfv(GL_LIGHT4, GL_SPECULAR, specular));
    depthOff_ = std::make_unique<GLCapabilityGuard>(GL_DEPTH_TEST, false);
    light4_ = std::make_unique<GLCapabilityGuard>(GL_LIGHT4, true);
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPushMatrix());
    GLC(glTranslated(anchor[0].x, anchor[0].y, anchor[0].z));
    GLC(glScaled(v, v, v));
    GLdouble m[16];
    GLC(glGetDoublev(GL_MODELVIEW_MATRIX, m));
    GLC(glLoadIdentity());
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPushMatrix());
    GLC(glMultMatrixd(m));
    Point3 eye[1] = {{0, 0, 0}};
    UnprojectPoints(eye, 1);
    const GLfloat pos[4] = {GLfloat(eye[0].x), GLfloat(eye[0].y), GLfloat(eye[0].z), 0};
    GLC(glLightfv(GL_LIGHT4, GL_POSITION, pos));
    quadric_ = gluNewQuadric();
    if (quadric_) {
      gluQuadricDrawStyle(quadric_, GLU_FILL);
      gluQuadricNormals(quadric_, GLU_SMOOTH);
    }
    GLC(glClear(GL_DEPTH_BUFFER_BIT));
    GLC(glEnable(GL_DEPTH_TEST));
    GLC(glDepthFunc(GL_LEQUAL));
  }
  ~TriadScope() {
    if (quadric_) gluDeleteQuadric(quadric_);
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPopMatrix());
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPopMatrix());
    light4_.reset();
    depthOff_.reset();  // the depth test as it was before the triad
  }
  GLUquadric* Quadric() const { return quadric_; }

 private:
  GLCapabilityGuard colorMaterial_, cull_, l0_, l1_, l2_, l3_, polySmooth_, pointSmooth_;
  std::unique_ptr<GLCapabilityGuard> depthOff_, light4_;
  GLUquadric* quadric_ = nullptr;
};

// An arrow along one axis (0 x, 1 y, 2 z), modelled on the projection stack.
void Arrow(GLUquadric* q, int axis, double shaft, double head) {
  auto turn = [axis] {
    if (axis == 0) GLC(glRotated(90, 0, 1, 0));
    else if (axis == 1) GLC(glRotated(-90, 1, 0, 0));
  };
  GLC(glPushMatrix());
  turn();
  gluCylinder(q, shaft, shaft, 1.0, 8, 2);
  CheckGLCall("gluCylinder(q, shaft, shaft, 1.0, 8, 2)", __LINE__, __FILE__);
  GLC(glPopMatrix());
  GLC(glPushMatrix());
  GLC(glTranslated(axis == 0 ? 0.9 : 0, axis == 1 ? 0.9 : 0, axis == 2 ? 0.9 : 0));
  turn();
  gluCylinder(q, head, 0, 0.3, 8, 2);
  CheckGLCall("gluCylinder(q, head, 0, 0.3, 8, 2)", __LINE__, __FILE__);
  GLC(glPopMatrix());
}

void Cone(GLUquadric* q) {
  gluCylinder(q, 0.09, 0, 0.3, 8, 2);
  CheckGLCall("gluCylinder(q, 0.09, 0, 0.3, 8, 2)", __LINE__, __FILE__);
}

}  // namespace

void DrawTorusArc(double tube, double ring, int32_t sides, int32_t rings) {
  if (sides <= 0 || rings <= 0) return;
  const double phi = 4.712385 / rings, theta = 6.28318 / sides;
  double a0 = 0;
  for (int32_t i = 0; i < rings; ++i, a0 += phi) {
    const double a1 = a0 + phi;
    glBegin(GL_QUAD_STRIP);
    for (int32_t j = 1; j <= sides + 1; ++j) {
      const double t = theta * j;
      for (double a : {a1, a0}) {
        glNormal3d(std::cos(t) * std::cos(a), -std::cos(t) * std::sin(a), std::sin(t));
        const double r = tube * std::cos(t) + ring;
        glVertex3d(r * std::cos(a), -r * std::sin(a), tube * std::sin(t));
      }
    }
    GLC(glEnd());
  }
}

void DrawAxisLines(double length, double headLength, double headHalfWidth, bool highlighted) {
  GLCapabilityGuard depth(GL_DEPTH_TEST, false), blend(GL_BLEND, true);
  GLfloat spec[2][4], emis[2][4], shin[2];
  GLC(glGetMaterialfv(GL_FRONT, GL_SPECULAR, spec[0]));
  GLC(glGetMaterialfv(GL_BACK, GL_SPECULAR, spec[1]));
  GLC(glGetMaterialfv(GL_FRONT, GL_EMISSION, emis[0]));
  GLC(glGetMaterialfv(GL_BACK, GL_EMISSION, emis[1]));
  GLC(glGetMaterialfv(GL_FRONT, GL_SHININESS, &shin[0]));
  GLC(glGetMaterialfv(GL_BACK, GL_SHININESS, &shin[1]));
  GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  // No viewports yet: the highlight is the active viewport's colour, a light blue here.
  const GLfloat highlight[4] = {0.4f, 0.6f, 1.0f, 0.3f};
  const GLfloat* mats[3] = {kRed, kGreen, kBlue};
  if (highlighted) {
    mats[0] = mats[1] = mats[2] = highlight;
    length *= 1.1, headLength *= 1.1, headHalfWidth *= 1.1;
  }
  GLfloat lineWidth = 1, pointSize = 1;
  GLC(glGetFloatv(GL_LINE_WIDTH, &lineWidth));
  GLC(glGetFloatv(GL_POINT_SIZE, &pointSize));
  GLC(glLineWidth(highlighted ? 12.0f : 1.0f));
  GLC(glPointSize(highlighted ? 10.0f : 1.0f));
  const GLfloat se[4] = {0, 0.5f, 0, 0};
  GLC(glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, se));
  GLC(glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, se));
  GLC(glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0));
  for (int axis = 0; axis < 3; ++axis) {
    Material(mats[axis]);
    auto turn = [axis] {
      if (axis == 0) GLC(glRotated(90, 0, 1, 0));
      else if (axis == 1) GLC(glRotated(-90, 1, 0, 0));
    };
    GLC(glPushMatrix());
    turn();
    for (GLenum kind : {GLenum(GL_LINE_STRIP), GLenum(GL_POINTS)}) {
      if (kind == GL_POINTS && (!highlighted || axis != 0)) continue;
      glBegin(kind);
      glVertex3d(0, 0, 0);
      glVertex3d(0, 0, length);
      GLC(glEnd());
    }
    GLC(glPopMatrix());
    GLC(glPushMatrix());
    const double at = 0.8 * length;
    GLC(glTranslated(axis == 0 ? at : 0, axis == 1 ? at : 0, axis == 2 ? at : 0));
    turn();
    for (GLenum kind : {GLenum(GL_LINE_STRIP), GLenum(GL_POINTS)}) {
      if (kind == GL_POINTS && !highlighted) continue;
      glBegin(kind);
      glVertex3d(headHalfWidth, 0, 0);
      glVertex3d(0, 0, headLength);
      glVertex3d(-headHalfWidth, 0, 0);
      GLC(glEnd());
    }
    GLC(glPopMatrix());
  }
  MarkGLDrawn(true);
  GLC(glLineWidth(lineWidth));
  GLC(glPointSize(pointSize));
  GLC(glMaterialfv(GL_FRONT, GL_SPECULAR, spec[0]));
  GLC(glMaterialfv(GL_BACK, GL_SPECULAR, spec[1]));
  GLC(glMaterialfv(GL_FRONT, GL_EMISSION, emis[0]));
  GLC(glMaterialfv(GL_BACK, GL_EMISSION, emis[1]));
  GLC(glMaterialf(GL_FRONT, GL_SHININESS, shin[0]));
  GLC(glMaterialf(GL_BACK, GL_SHININESS, shin[1]));
}

void DrawOrientationTriad(GLDrawTarget, int32_t x, int32_t y, int32_t size, uint32_t, bool solid) {
  // Without the viewport layouts there is no window of slot 5 to step over: x stays.
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  GLC(glPushAttrib(GL_LIGHTING_BIT));
  {
    TriadScope scope(double(vp[0] + x), double(vp[1] + y), size);
    GLC(glMatrixMode(GL_PROJECTION));
    if (solid && scope.Quadric()) {
      const GLfloat* mats[3] = {kRed, kGreen, kBlue};
      for (int axis = 0; axis < 3; ++axis) {
        Material(mats[axis]);
        Arrow(scope.Quadric(), axis, 0.075, 0.18);
      }
      MarkGLDrawn(true);
    } else {
      DrawAxisLines(1, 0.3, 0.18, false);
    }
    GLC(glMatrixMode(GL_MODELVIEW));
  }
  GLC(glPopAttrib());
}

void DrawManipulatorTriad(const Point3* at, int32_t size, uint32_t flags) {
  if (!at) return;
  GLfloat saved[4][4];
  GLC(glGetLightfv(GL_LIGHT4, GL_AMBIENT, saved[0]));
  GLC(glGetLightfv(GL_LIGHT4, GL_DIFFUSE, saved[1]));
  GLC(glGetLightfv(GL_LIGHT4, GL_SPECULAR, saved[2]));
  GLC(glGetLightfv(GL_LIGHT4, GL_POSITION, saved[3]));
  Point3 window[1] = {*at};
  ProjectPoints(window, 1);
  {
    TriadScope scope(window[0].x, window[0].y, size);
    GLUquadric* q = scope.Quadric();
    GLC(glMatrixMode(GL_PROJECTION));
    if (q) {
      if (flags & kTriadCentre) {
        const GLfloat grey[4] = {0.75f, 0.75f, 0.75f, 1};
        Material(grey);
        gluSphere(q, 0.1125, 16, 16);
        CheckGLCall("gluSphere(q, 0.1125, 16, 16)", __LINE__, __FILE__);
      }
      const struct {
        uint32_t arrow, turn;
        const GLfloat* colour;
        GLfloat tint[4];
      } axes[3] = {{kTriadArrowX, kTriadTurnX, kRed, {1, 0.6f, 0.6f, 1}},
                   {kTriadArrowY, kTriadTurnY, kGreen, {0.6f, 1, 0.6f, 1}},
                   {kTriadArrowZ, kTriadTurnZ, kBlue, {0.6f, 0.6f, 1, 1}}};
      for (int axis = 0; axis < 3; ++axis) {
        if (flags & axes[axis].arrow) {
          Material(axes[axis].colour);
          Arrow(q, axis, 0.0375, 0.09);
        }
        if (!(flags & axes[axis].turn)) continue;
        Material(axes[axis].tint);
        GLC(glPushMatrix());
        if (axis == 0) {
          GLC(glTranslated(0.765, 0, 0));
          GLC(glRotated(90, 0, 1, 0));
        }
        else if (axis == 1) {
          GLC(glTranslated(0, 0.765, 0));
          GLC(glRotated(90, 1, 0, 0));
        }
        else GLC(glTranslated(0, 0, 0.765));
        DrawTorusArc(0.0375, 0.27, 32, 32);
        GLC(glPopMatrix());
        GLC(glPushMatrix());
        if (axis == 0) {
          GLC(glTranslated(0.765, 0, -0.27));
          GLC(glRotated(-90, 1, 0, 0));
        }
        else if (axis == 1) {
          GLC(glTranslated(0, 0.765, 0.27));
          GLC(glRotated(90, 0, 1, 0));
        }
        else {
          GLC(glTranslated(0, 0.27, 0.765));
          GLC(glRotated(90, 0, 1, 0));
        }
        Cone(q);
        GLC(glPopMatrix());
      }
      if (flags) MarkGLDrawn(true);
    }
    GLC(glMatrixMode(GL_MODELVIEW));
  }
  GLC(glLightfv(GL_LIGHT4, GL_AMBIENT, saved[0]));
  GLC(glLightfv(GL_LIGHT4, GL_DIFFUSE, saved[1]));
  GLC(glLightfv(GL_LIGHT4, GL_SPECULAR, saved[2]));
  // The saved position is in eye coordinates: put back with an identity model-view.
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glLightfv(GL_LIGHT4, GL_POSITION, saved[3]));
  GLC(glPopMatrix());
}

void COpenGLRender::DrawTriadAt(const double point[3], int32_t size, int32_t flags) {
  if (!IsGLActive() || !point) return;
  EndPortDrawing(nullptr);
  const Point3 at{point[0], point[1], point[2]};
  DrawManipulatorTriad(&at, size, uint32_t(flags));
}

void COpenGLRender::DrawCornerTriad() {
  if (!IsGLActive()) return;
  EndPortDrawing(nullptr);
  CurrentDevice()->DrawTriad(30, 30, 25);
}
