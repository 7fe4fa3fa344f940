/*
 * Draws axis triads at a fixed size in pixels: the orientation triad with its letters, the
 * manipulator with turn rings, and the axis block of a chosen CS. All three turn a window position
 * and pixel size into an anchor and scale, and hold a TriadScope while the arrows or lines are
 * drawn. The scope moves the whole model-view transform onto the projection stack, so the shapes
 * are placed with the matrix mode at GL_PROJECTION. The entry points that can be called during 2-D
 * drawing run EndPortDrawing first, and viewport questions go through a replaceable set of
 * callbacks.
 */
#include "display/opengl/gl_triads.h"

#include "display/geowindow/geo_ports.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_state_scopes.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cmath>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

// Each callback may be null, and each use tests for that and falls back to a default.
CornerTriadQueries gTriadQueries;

// Without the viewports manager every viewport index is the geometry window, and it is current.
GrafPtr ViewportPort(int32_t index) {
  return gTriadQueries.viewportPort ? gTriadQueries.viewportPort(index) : GrafPtr(GetGeoWindow());
}
GrafPtr CurrentViewportPort() {
  return gTriadQueries.currentViewportPort ? gTriadQueries.currentViewportPort() : GrafPtr(GetGeoWindow());
}

constexpr int16_t kProcessListSlot = 5;
constexpr uint32_t kFlagNoTriadLabels = 0x8;  // of the display preferences' flag word

// The letters, 7 x 9, rows from the bottom up, one byte a row (the leftmost pixel in bit 7).
const GLubyte kLetterX[9] = {0x82, 0x44, 0x28, 0x10, 0x10, 0x28, 0x44, 0x82, 0x82};
const GLubyte kLetterY[9] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x28, 0x44, 0x82, 0x82};
const GLubyte kLetterZ[9] = {0xFE, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0xFE};
// A solid arrow ends at 0.9 + 0.3 = 1.2 and a plain line arrow at 0.8 + 0.3 = 1.1, so 1.3 clears
// both. DrawAxisBlock also sizes its depth clear from this.
constexpr double kLabelAt = 1.3;  // past the tip, in triad units

const GLfloat kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kBlue[4] = {0, 0, 1, 1};

// Shows only under lighting and with GL_COLOR_MATERIAL off, as TriadScope sets it; otherwise the
// current colour would replace the material.
void Material(const GLfloat* c) { GLC(glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c)); }

double Distance(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The set-up both triads share, undone by the destructor: a light of their own, the projection
// carrying view, anchor and scale, and quadrics.
class TriadScope {
 public:
  // clearBox: the window rectangle (x, y, width, height) whose depth is cleared under the
  // triad; null clears the whole depth buffer.
  TriadScope(double wx, double wy, int32_t size, const GLint* clearBox = nullptr)
      : colorMaterial_(GL_COLOR_MATERIAL, false),
        cull_(GL_CULL_FACE, false),
        l0_(GL_LIGHT0, false),
        l1_(GL_LIGHT1, false),
        l2_(GL_LIGHT2, false),
        l3_(GL_LIGHT3, false),
        polySmooth_(GL_POLYGON_SMOOTH, true),
        pointSmooth_(GL_POINT_SMOOTH, true) {
    // Two window points size pixels apart are taken back to the world, and their distance becomes
    // the length of one triad unit. At 0.02 world units a pixel and size 25, v is 0.5.
    Point3 ends[2] = {{0, 0, 0}, {double(size), 0, 0}};
    UnprojectPoints(ends, 2);
    const double v = Distance(ends[0], ends[1]);
    Point3 anchor[1] = {{wx, wy, 0.6}};
    UnprojectPoints(anchor, 1);
    const GLfloat ambient[4] = {0.35f, 0.35f, 0.35f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, specular[4] = {0, 0, 0, 1};
    GLC(glLightfv(GL_LIGHT4, GL_AMBIENT, ambient));
    GLC(glLightfv(GL_LIGHT4, GL_DIFFUSE, diffuse));
    GLC(glLightfv(GL_LIGHT4, GL_SPECULAR, specular));
    // This guard notes the depth test as the caller had it. It must be made before the glEnable
    // further down, or the destructor would put back the wrong state.
    depthOff_ = std::make_unique<GLCapabilityGuard>(GL_DEPTH_TEST, false);
    light4_ = std::make_unique<GLCapabilityGuard>(GL_LIGHT4, true);
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPushMatrix());
    GLC(glTranslated(anchor[0].x, anchor[0].y, anchor[0].z));
    GLC(glScaled(v, v, v));
    // View, anchor and scale are read back as one matrix and multiplied onto the projection,
    // leaving the model-view at identity. Normals and the light then stay in triad units,
    // untouched by the scale v, so the brightness does not change with zoom.
    GLdouble m[16];
    GLC(glGetDoublev(GL_MODELVIEW_MATRIX, m));
    GLC(glLoadIdentity());
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPushMatrix());
    GLC(glMultMatrixd(m));
    Point3 eye[1] = {{0, 0, 0}};
    UnprojectPoints(eye, 1);
    // The last component 0 makes the light directional. GL transforms a light position by the
    // model-view in force at the call, so this must come after the identity was loaded.
    const GLfloat pos[4] = {GLfloat(eye[0].x), GLfloat(eye[0].y), GLfloat(eye[0].z), 0};
    GLC(glLightfv(GL_LIGHT4, GL_POSITION, pos));
    quadric_ = gluNewQuadric();
    if (quadric_) {
      gluQuadricDrawStyle(quadric_, GLU_FILL);
      gluQuadricNormals(quadric_, GLU_SMOOTH);
    }
    // glClear obeys the scissor box. The guard covers only the capability, so the box itself is
    // read and put back by hand.
    if (clearBox) {
      GLCapabilityGuard scissor(GL_SCISSOR_TEST, true);
      GLint box[4];
      GLC(glGetIntegerv(GL_SCISSOR_BOX, box));
      GLC(glScissor(clearBox[0], clearBox[1], clearBox[2], clearBox[3]));
      GLC(glClear(GL_DEPTH_BUFFER_BIT));
      GLC(glScissor(box[0], box[1], box[2], box[3]));
    } else {
      GLC(glClear(GL_DEPTH_BUFFER_BIT));
    }
    // The parts of the triad have to hide one another, so the test goes on once the depth is
    // cleared. The depth function is not put back by the destructor; DrawAxisBlock covers it with
    // its attribute push.
    GLC(glEnable(GL_DEPTH_TEST));
    GLC(glDepthFunc(GL_LEQUAL));
  }
  // Pops one matrix from each stack, so pushes made inside the scope must be balanced by now. The
  // model-view mode is left selected, and the member guards restore their capabilities after this
  // body.
  ~TriadScope() {
    if (quadric_) gluDeleteQuadric(quadric_);
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPopMatrix());
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPopMatrix());
    light4_.reset();
    depthOff_.reset();  // the depth test as it was before the triad
  }
  // Null when GLU could not make one; callers test it and draw lines or nothing instead.
  GLUquadric* Quadric() const { return quadric_; }

 private:
  GLCapabilityGuard colorMaterial_, cull_, l0_, l1_, l2_, l3_, polySmooth_, pointSmooth_;
  std::unique_ptr<GLCapabilityGuard> depthOff_, light4_;
  GLUquadric* quadric_ = nullptr;
};

// An arrow along one axis (0 x, 1 y, 2 z), modelled on the projection stack.
void Arrow(GLUquadric* q, int axis, double shaft, double head) {
  // gluCylinder runs along +z: a quarter turn about y takes z to x, one of -90 about x takes z to
  // y, and the z axis needs none. On the projection stack the turn leaves normals alone, so each
  // arrow is shaded like one lying along z.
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
  // The shift comes before the turn and so runs along the untouched axis. The head starts at 0.9,
  // overlapping the end of the unit shaft by 0.1, and its tip is at 1.2.
  GLC(glTranslated(axis == 0 ? 0.9 : 0, axis == 1 ? 0.9 : 0, axis == 2 ? 0.9 : 0));
  turn();
  gluCylinder(q, head, 0, 0.3, 8, 2);
  CheckGLCall("gluCylinder(q, head, 0, 0.3, 8, 2)", __LINE__, __FILE__);
  GLC(glPopMatrix());
}

// The three axes as solid arrows in their colours: red X, green Y, blue Z.
void SolidAxisArrows(GLUquadric* q) {
  const GLfloat* mats[3] = {kRed, kGreen, kBlue};
  for (int axis = 0; axis < 3; ++axis) {
    Material(mats[axis]);
    Arrow(q, axis, 0.075, 0.18);
  }
  MarkGLDrawn(true);
}

void Cone(GLUquadric* q) {
  gluCylinder(q, 0.09, 0, 0.3, 8, 2);
  CheckGLCall("gluCylinder(q, 0.09, 0, 0.3, 8, 2)", __LINE__, __FILE__);
}

}  // namespace

void DrawTorusArc(double tube, double ring, int32_t sides, int32_t rings) {
  if (sides <= 0 || rings <= 0) return;
  // The ring spans 4.712385, three quarters of a circle, and the tube a full one. With 32 rings
  // each strip covers about 8.4 degrees.
  const double phi = 4.712385 / rings, theta = 6.28318 / sides;
  double a0 = 0;
  for (int32_t i = 0; i < rings; ++i, a0 += phi) {
    const double a1 = a0 + phi;
    glBegin(GL_QUAD_STRIP);
    // Runs to sides + 1 so that the last pair of vertices meets the first and closes the tube.
    for (int32_t j = 1; j <= sides + 1; ++j) {
      const double t = theta * j;
      for (double a : {a1, a0}) {
        glNormal3d(std::cos(t) * std::cos(a), -std::cos(t) * std::sin(a), std::sin(t));
        const double r = tube * std::cos(t) + ring;
        // The minus on y makes the arc run clockwise seen from +z: it starts at (ring, 0), passes
        // (0, -ring) and ends at (0, ring). The cones in DrawManipulatorTriad are placed on these
        // two ends.
        glVertex3d(r * std::cos(a), -r * std::sin(a), tube * std::sin(t));
      }
    }
    GLC(glEnd());
  }
}

void DrawAxisLines(double length, double headLength, double headHalfWidth, bool highlighted) {
  GLCapabilityGuard depth(GL_DEPTH_TEST, false), blend(GL_BLEND, true);
  GLfloat spec[2][4], emis[2][4], shin[2];
  // Front and back are saved apart because they may differ. Ambient and diffuse are not saved
  // here; the callers in this file hold them under a push of GL_LIGHTING_BIT.
  GLC(glGetMaterialfv(GL_FRONT, GL_SPECULAR, spec[0]));
  GLC(glGetMaterialfv(GL_BACK, GL_SPECULAR, spec[1]));
  GLC(glGetMaterialfv(GL_FRONT, GL_EMISSION, emis[0]));
  GLC(glGetMaterialfv(GL_BACK, GL_EMISSION, emis[1]));
  GLC(glGetMaterialfv(GL_FRONT, GL_SHININESS, &shin[0]));
  GLC(glGetMaterialfv(GL_BACK, GL_SHININESS, &shin[1]));
  GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
  // The current viewport's highlight: the view set's first border colour, green by default.
  GLfloat highlight[4] = {0, 1, 0, 0.3f};
  if (gTriadQueries.highlightColour) {
    float rgb[3] = {0, 1, 0};
    gTriadQueries.highlightColour(rgb);
    highlight[0] = rgb[0], highlight[1] = rgb[1], highlight[2] = rgb[2];
  }
  const GLfloat* mats[3] = {kRed, kGreen, kBlue};
  // One translucent colour replaces all three, and the 10 % growth lets the highlight stand out
  // around arrows drawn on top of it.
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
      // Points cover the corners that the 12-pixel lines leave open. The three shafts share their
      // origin, so only the x pass draws shaft points: three layers of alpha 0.3 there would build
      // up to about 0.66.
      if (kind == GL_POINTS && (!highlighted || axis != 0)) continue;
      glBegin(kind);
      glVertex3d(0, 0, 0);
      glVertex3d(0, 0, length);
      GLC(glEnd());
    }
    GLC(glPopMatrix());
    GLC(glPushMatrix());
    // The head is an open V whose apex lies at 0.8 x length + headLength, so 1.1 for the plain
    // triad.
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

// Replaces the whole set at once; a callback left null in the new set returns to its default.
void SetCornerTriadQueries(const CornerTriadQueries& queries) { gTriadQueries = queries; }
const CornerTriadQueries& GetCornerTriadQueries() { return gTriadQueries; }

// The width by which a triad moves right to clear the process list, or 0 when the list is not
// shown or the target is not one of the viewports on the left edge. A list from 0 to 180 gives
// 180.
int32_t CornerTriadOffset(GLDrawTarget target) {
  if (!target || !gTriadQueries.windowSlotFlag || !gTriadQueries.windowSlotRect) return 0;
  if (gTriadQueries.windowSlotFlag(kProcessListSlot) == 0) return 0;
  const int32_t layout = gTriadQueries.viewportLayout ? gTriadQueries.viewportLayout() : 0;
  int32_t second = -1;  // the other viewport along the left edge, by index
  if (layout == 1 || layout == 4 || layout == 6) second = 1;
  else if (layout == 5 || layout == 7) second = 2;
  // The test for a positive index keeps the -1 of the other layouts from reaching the callback.
  const bool listed = ViewportPort(0) == target || (second > 0 && ViewportPort(second) == target);
  if (!listed) return 0;
  Rect r{};
  if (!gTriadQueries.windowSlotRect(kProcessListSlot, &r)) return 0;
  return int32_t(r.right) - r.left;
}

void MakeTriadLabelList(uint32_t listBase) {
  if (listBase == 0) return;
  GLint alignment = 4;
  GLC(glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment));
  // The letters hold one byte a row; with an alignment of 4, glBitmap would step four bytes a row
  // and read past the nine. Pixel storage is client state that a list does not record, so it is
  // put back after compiling.
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));  // read while the list is compiled
  GLC(glNewList(listBase + 1, GL_COMPILE));
  // Unlit, untested by depth and not combined by a logic op: the letters show in their colours
  // over whatever lies there.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_BLEND);
  const struct {
    const GLubyte* bits;
    GLfloat r, g, b;
    double x, y, z;
  } letters[3] = {{kLetterX, 1, 0, 0, kLabelAt, 0, 0}, {kLetterY, 0, 1, 0, 0, kLabelAt, 0}, {kLetterZ, 0, 0, 1, 0, 0, kLabelAt}};
  for (const auto& l : letters) {
    // glRasterPos latches the current colour, so the colour has to be set before it.
    glColor3f(l.r, l.g, l.b);
    glRasterPos3d(l.x, l.y, l.z);
    glBitmap(7, 9, 3.5f, 4.5f, 0, 0, l.bits);  // centred on the point
  }
  glPopAttrib();
  GLC(glEndList());
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, alignment));
}

void DrawOrientationTriad(GLDrawTarget target, int32_t x, int32_t y, int32_t size, uint32_t listBase, bool solid) {
  // Clear of the process list when it lies over this viewport's left edge.
  x += CornerTriadOffset(target);
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  const double wx = double(vp[0] + x), wy = double(vp[1] + y);
  GLC(glPushAttrib(GL_LIGHTING_BIT));
  // Worked out before the scope exists, since the scope replaces the matrices. The letters, drawn
  // after it on the view's own model-view, need the same anchor and scale as the arrows.
  Point3 anchor[1] = {{wx, wy, 0.6}};
  Point3 ends[2] = {{0, 0, 0}, {double(size), 0, 0}};
  UnprojectPoints(anchor, 1);
  UnprojectPoints(ends, 2);
  const double scale = Distance(ends[0], ends[1]);
  {
    TriadScope scope(wx, wy, size);
    GLC(glMatrixMode(GL_PROJECTION));
    // The highlight goes first: with the depth test off it writes no depth, so the solid arrows
    // that follow cover its middle.
    if (solid && scope.Quadric() && target && target == CurrentViewportPort()) DrawAxisLines(1, 0.3, 0.18, true);
    if (solid && scope.Quadric()) {
      SolidAxisArrows(scope.Quadric());
    } else {
      DrawAxisLines(1, 0.3, 0.18, false);
    }
    GLC(glMatrixMode(GL_MODELVIEW));
  }
  // The letters in the triad's units about its anchor, on the view's model-view (one matrix
  // pushed, one popped).
  if (!(GetOpenGLRender()->GetPrefsInt(kPrefsFlagWord) & kFlagNoTriadLabels) && listBase != 0 &&
      glIsList(listBase + 1)) {
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPushMatrix());
    GLC(glTranslated(anchor[0].x, anchor[0].y, anchor[0].z));
    // Only the letters' positions scale, as bitmaps keep their pixel size. At size 25 they are
    // centred 1.3 x 25 = 32.5 pixels from the anchor when an axis lies flat on the screen.
    GLC(glScaled(scale, scale, scale));
    GLC(glCallList(listBase + 1));
    MarkGLDrawn(true);
    GLC(glPopMatrix());
  }
  GLC(glPopAttrib());
}

void DrawManipulatorTriad(const Point3* at, int32_t size, uint32_t flags) {
  if (!at) return;
  GLfloat saved[4][4];
  // TriadScope overwrites these parameters of light 4, and its guard restores only whether the
  // light is on.
  GLC(glGetLightfv(GL_LIGHT4, GL_AMBIENT, saved[0]));
  GLC(glGetLightfv(GL_LIGHT4, GL_DIFFUSE, saved[1]));
  GLC(glGetLightfv(GL_LIGHT4, GL_SPECULAR, saved[2]));
  GLC(glGetLightfv(GL_LIGHT4, GL_POSITION, saved[3]));
  Point3 window[1] = {*at};
  ProjectPoints(window, 1);
  {
    // Only the window x and y of the point are used: the scope anchors at a fixed depth and,
    // without a box, clears the whole depth buffer, so the scene does not hide the manipulator.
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
          // Half the thickness of the solid triad's arrows at the same length.
          Arrow(q, axis, 0.0375, 0.09);
        }
        if (!(flags & axes[axis].turn)) continue;
        Material(axes[axis].tint);
        GLC(glPushMatrix());
        // The arc lies in the xy plane about z; the turn brings its own axis onto x or y, and z
        // needs none.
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
        // Puts the cone on an open end of the arc, its start for x and its end for y and z,
        // pointing away from the arc. The offset 0.27 is the ring radius passed to DrawTorusArc,
        // so the two must change together.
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

// Returns 0 when drawn, -1 without active GL, a window or a matching dc, and -2 for a size or CS
// out of range. A null dc is accepted as the geometry window.
int32_t DrawAxisBlock(const void* dc, int32_t h, int32_t v, int32_t size, int32_t cs, int32_t options) {
  WindowPtr window = GetGeoWindow();
  if (!IsGLActive() || window == nullptr) return -1;
  if (dc != nullptr && dc != reinterpret_cast<const void*>(window->nativeID)) return -1;
  if (size < 1 || size > kMaxAxisBlockSize) return -2;
  int16_t n = GetCurCS();
  // 0 stands for the current CS. The range is tested before the narrowing, since 65537 would
  // otherwise become CS 1.
  if (cs != 0) {
    // A part CS, or one of the machine's own (their numbers are negative).
    if (cs < INT16_MIN || cs > INT16_MAX || !(IsValidCS(int16_t(cs)) || IsTempMachineCS(int16_t(cs)))) return -2;
    n = int16_t(cs);
  }
  // The CS's axes in the world of the view: the linear part of its matrix alone, the block
  // standing at its window point whatever the CS's origin.
  trMatrix turn;
  if (const trMatrix* toWorld = GetMatrixCSToCS(n, ViewWorldCS(), true)) turn = *toWorld;
  turn.m[0][3] = turn.m[1][3] = turn.m[2][3] = 0;
  ClassifyMatrix(turn);
  double gl[16];
  CSMatrixToGL(turn, gl);
  // Must precede the viewport query and the unprojection, which need the 3-D state back in place.
  EndPortDrawing(nullptr);
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  // v counts down from the top and GL up from the bottom: in a viewport of height 600 at y 0, v =
  // 40 becomes 560.
  const double wx = double(vp[0] + h), wy = double(vp[1] + vp[3] - v);
  // Only the block's own square loses its depth: what the module draws after it is still
  // tested against the scene.
  const GLint reach = GLint(std::ceil(kLabelAt * size)) + 2;
  const GLint box[4] = {GLint(wx) - reach, GLint(wy) - reach, 2 * reach, 2 * reach};
  // Also covers what the scope and DrawAxisLines leave changed, such as the depth and blend
  // functions and the material colours.
  GLC(glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT |
                   GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT));
  // The axis colours are materials: lit whatever the scene's lighting was.
  GLC(glEnable(GL_LIGHTING));
  {
    TriadScope scope(wx, wy, size, box);
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glPushMatrix());
    // Multiplied after the scope's own matrix, so the CS turn acts on the arrows first and the
    // anchor stays put. Its pop must come before the scope ends, or the scope would pop the wrong
    // projection.
    GLC(glMultMatrixd(gl));
    if ((options & kAxisBlockSolid) && scope.Quadric()) {
      SolidAxisArrows(scope.Quadric());
    } else {
      DrawAxisLines(1, 0.3, 0.18, false);
    }
    GLC(glPopMatrix());
    GLC(glMatrixMode(GL_MODELVIEW));
  }
  GLC(glPopAttrib());
  return 0;
}

void COpenGLRender::DrawTriadAt(const double point[3], int32_t size, int32_t flags) {
  if (!IsGLActive() || !point) return;
  // Leaves the 2-D mode first, because the point is projected with the 3-D matrices.
  EndPortDrawing(nullptr);
  const Point3 at{point[0], point[1], point[2]};
  DrawManipulatorTriad(&at, size, uint32_t(flags));
}

void COpenGLRender::DrawCornerTriad() {
  if (!IsGLActive()) return;
  EndPortDrawing(nullptr);
  CurrentDevice()->DrawTriad(30, 30, 25);
}
