// Pictures of solids through OpenGL (EGL offscreen on Mesa's software renderer) against goldens
// made with the Mesa version their names carry: a box with a half-transparent box in front, and
// a cylinder, seen tilted, shaded with edges, as hidden lines, over the ground shadow and the
// gradient, and with the box's or the cylinder's top face pre-selected. Each picture is also checked at points worked by hand, so
// that a golden cannot hold a wrong picture unseen.
#include "display/opengl/pre_select.h"
#include "display/tests/support/image_compare.h"
#include "display/tests/support/solid_gl_fixture.h"
#include "geometry/workgroups.h"
#include "platform/events.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {
namespace {

constexpr const char* kMesa = "mesa-22.3.6";

class SolidGolden : public SolidGLTest {
 protected:
  void SetUp() override {
    SolidGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strstr(version, "Mesa 22.3.6") == nullptr)
      KV_SKIP_MISSING("the goldens are Mesa 22.3.6's; this is " << (version ? version : "no GL"));
    ResetPreSelect();
    // Tilted: 30 degrees about z, then 50 degrees about x, so that three sides of each box show.
    const double a = 30 * M_PI / 180, b = -50 * M_PI / 180;
    trMatrix& m = CurrentView().orientation;
    const double rz[3][3] = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += rx[i][k] * rz[k][j];
        m.m[i][j] = v;
      }
    ClassifyMatrix(m);
    CurrentView().kind = 0;
    ClearViewMatrixCache();
    gltest::SetTableEntry(53, 1, 1, 0);  // the highlight: yellow
    Scene();
  }
  virtual void Scene() {
    box_ = BiPrimitiveBlock({-9, -5, -2}, {3, 5, 2});
    Add(box_, 1);                                             // red
    Add(BiPrimitiveBlock({-1, -8, -1}, {8, -2, 4}), 0, 0.5);  // blue, half transparent
  }
  void TearDown() override {
    ResetPreSelect();
    SolidGLTest::TearDown();
  }
  void Check(const std::string& name) {
    const std::string golden = std::string("solids_") + prefix_ + name + "_200x150_" + kMesa + ".png";
    EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(window_), golden, {2, 0.01}), "");
  }
  // The window pixel of a world point through the view: orientation, zoom and pan.
  void Project(double x, double y, double z, int* h, int* v) const {
    const trMatrix& m = CurrentView().orientation;
    const double sx = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z;
    const double sy = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z;
    *h = int(std::lround(CurrentView().zoom * sx + CurrentView().panX));
    *v = int(std::lround(CurrentView().panY - CurrentView().zoom * sy));
  }
  // The face of the solid's body whose box lies in the plane z = at.
  static CBiId FaceAtHeight(CBiId body, double at) {
    for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next())
      if (std::fabs(f.precise_bbox().minpnt.z - at) < 1e-9 && std::fabs(f.precise_bbox().maxpnt.z - at) < 1e-9)
        return f.id();
    return CBiId{};
  }
  // Pre-selects the face (face pre-selection on, no outline) with the mouse on the window
  // pixel (h, v) over a picture drawn as a frame of the geometry pass; before_ holds the
  // pixels of `watch` (h, v first) as they were before the highlight.
  void RenderAndPreSelect(CBiId face, int h, int v, std::vector<std::pair<int, int>> watch = {}) {
    ASSERT_TRUE(LoadWorkgroupTable());
    GetOpenGLRender()->SetPrefsInt(3160, 0);
    SetTBFaces(true);
    uint32_t ticks = 0;
    GetOpenGLRender()->StartFrameTimer(&ticks);
    Render();
    GetOpenGLRender()->EndFrameTimer(ticks);
    InvalidatePreSelectBackground();
    watch.insert(watch.begin(), {h, v});
    before_.clear();
    for (auto [x, y] : watch) before_.push_back(Px(window_, x, y));
    GrafPtr saved = GetQDPort();
    SetPort(window_);
    Point p{int16_t(v), int16_t(h)};
    LocalToGlobal(&p);
    SetPort(saved);
    SetMouseState(p, false);
    const PreSelectRecord forced{GetCurWG(), 1, 13, 1, int64_t(uint64_t(face))};
    TrackPreSelect(&forced);
  }
  CBiId box_;
  const char* prefix_ = "";
  std::vector<uint32_t> before_;
};

// A face's light: GL's global ambient share (0.2 by default) and the diffuse share of the light
// along the view, the cosine between the face's normal (here z) and the view direction.
double TopFaceLight() { return std::min(1.0, 0.2 + std::fabs(CurrentView().orientation.m[2][2])); }

// A point of the red box's top face shows red lit at the tilt, and a point beyond both boxes
// shows the background.
TEST_F(SolidGolden, ShadedWithEdges) {
  Render();
  int h = 0, v = 0;
  Project(-7, 3, 2, &h, &v);  // on the red box's top face, clear of the blue box
  const uint32_t px = Px(window_, h, v);
  EXPECT_NEAR(R(px), 255 * TopFaceLight(), 1.5) << std::hex << px;
  EXPECT_EQ(G(px), 0);
  EXPECT_EQ(Px(window_, 2, 2), 0x00FF00u);
  Check("shaded");
}

// Hidden line: the faces show the background, the outlines are black.
TEST_F(SolidGolden, HiddenLine) {
  SetDisplayBarItem(7, 3);
  Render();
  int h = 0, v = 0;
  Project(-7, 3, 2, &h, &v);
  EXPECT_EQ(Px(window_, h, v), 0x00FF00u);
  EXPECT_GT(Count(window_, 0x000000u), 100);
  Check("hidden_line");
}

// The ground shadow over the gradient background. Seen tilted, setting 2 casts along y onto the
// plane a twentieth of the joint box's half depth beyond its far side (y = -1.5 + 6.5 + 0.325):
// where the blue box's outline falls on that plane above the red box, the gradient is darker
// than without the shadow; the corner far from the boxes is the same.
TEST_F(SolidGolden, GroundShadowOverTheGradient) {
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsGradient, 1);
  Render();
  int h = 0, v = 0;
  Project(6, -1.5 + 6.5 + 6.5 / 20, 3, &h, &v);
  const uint32_t plain = Px(window_, h, v), plainFar = Px(window_, 197, 147);
  r->SetPrefsInt(kPrefsGroundShadow, 2);
  Render();
  const uint32_t shaded = Px(window_, h, v);
  for (int shift : {16, 8, 0}) EXPECT_LT((shaded >> shift) & 0xFF, ((plain >> shift) & 0xFF) * 0.8) << shift;
  EXPECT_EQ(Px(window_, 197, 147), plainFar);
  Check("shadow_gradient");
}

// The red box's top face pre-selected (face pre-selection on, no outline): only that face
// changes, to the highlight (yellow, lit as the face is) blended at alpha 128 over it.
TEST_F(SolidGolden, TopFacePreSelected) {
  int h = 0, v = 0;
  Project(-7, 3, 2, &h, &v);
  int sideH = 0, sideV = 0;
  Project(-9, 0, 0, &sideH, &sideV);  // the middle of the box's side towards x = -9
  const CBiId top = FaceAtHeight(box_, 2);
  ASSERT_NE(uint64_t(top), 0u);
  RenderAndPreSelect(top, h, v, {{sideH + 2, sideV}});
  const uint32_t before = before_[0], side = before_[1];
  const uint32_t after = Px(window_, h, v);
  const double a = 128 / 255.0, lit = 255 * TopFaceLight();
  EXPECT_NEAR(R(after), lit * a + R(before) * (1 - a), 1.5);
  EXPECT_NEAR(G(after), lit * a + G(before) * (1 - a), 1.5);
  EXPECT_NEAR(B(after), B(before) * (1 - a), 1.5);
  EXPECT_EQ(Px(window_, sideH + 2, sideV), side) << "another face of the same box";
  Check("preselect_top");
  SetMouseState(Point{0, 0}, false);
}

// The same view of the test kit's cylinder: a circle of radius 5 about the origin swept from
// z = -3 to z = 3, red. Its facets carry the exact radial normals, so a side point lit by the
// light along the view shows 0.2 plus the cosine between the radius there and the view.
class CylinderGolden : public SolidGolden {
 protected:
  void Scene() override {
    prefix_ = "cylinder_";
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeEllipse({0, 0, -3}, CBiUnitVector(0, 0, 1), CBiVector(kR, 0, 0), 1, 0, 2 * M_PI), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    cylinder_ = BiShapeExtrude(1, CBiVector(0, 0, 6), 0, 0);
    ASSERT_NE(uint64_t(cylinder_), 0u) << BiError();
    Add(cylinder_, 1);
  }
  // The view direction in the world (the orientation's third row) and the angle about z of the
  // side's radius that faces it most.
  static double Front() {
    const trMatrix& m = CurrentView().orientation;
    return std::atan2(m.m[2][1], m.m[2][0]);
  }
  static double SideLight(double u) {
    const trMatrix& m = CurrentView().orientation;
    return std::min(1.0, 0.2 + std::max(0.0, m.m[2][0] * std::cos(u) + m.m[2][1] * std::sin(u)));
  }
  void ProjectSide(double u, double z, int* h, int* v) const { Project(kR * std::cos(u), kR * std::sin(u), z, h, v); }
  static constexpr double kR = 5;
  CBiId cylinder_;
};

// Shaded with edges: the top disc lit as a face along z, the side at the radius facing the view
// and 60 degrees round from it each by its own cosine, the background beyond the cylinder; the
// top circle's front point is drawn in the edge pen (not the face's red).
TEST_F(CylinderGolden, ShadedWithEdges) {
  Render();
  int h = 0, v = 0;
  Project(0, 0, 3, &h, &v);
  EXPECT_NEAR(R(Px(window_, h, v)), 255 * TopFaceLight(), 1.5);
  EXPECT_EQ(G(Px(window_, h, v)), 0);
  for (double du : {0.0, M_PI / 3, -M_PI / 3}) {
    ProjectSide(Front() + du, 0, &h, &v);
    const uint32_t px = Px(window_, h, v);
    // Round from the front the light changes fast across the pixels: take the radius that
    // projects onto the centre of the pixel's column, half a pixel right of its left edge (the
    // side's x on the window is zoom r cos(u + 30 degrees) from the pan point).
    const double a = 30 * M_PI / 180, c = (h + 0.5 - CurrentView().panX) / (CurrentView().zoom * kR);
    const double t = std::acos(std::clamp(c, -1.0, 1.0)), want = Front() + du + a;
    const double u = (std::fabs(std::remainder(t - want, 2 * M_PI)) < std::fabs(std::remainder(-t - want, 2 * M_PI)) ? t : -t) - a;
    EXPECT_NEAR(std::remainder(u - (Front() + du), 2 * M_PI), 0, 0.1) << du;
    EXPECT_NEAR(R(px), 255 * SideLight(u), 2) << du << " " << std::hex << px;
    EXPECT_EQ(G(px) + B(px), 0) << du;
  }
  // The top circle's front point: a dark edge pixel among the face's red.
  ProjectSide(Front(), 3, &h, &v);
  int darkest = 255;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, R(Px(window_, h + dx, v + dy)));
  EXPECT_LT(darkest, 100);
  EXPECT_EQ(Px(window_, 2, 2), 0x00FF00u);
  Check("shaded");
}

// Hidden line: the top and the side show the background; the top circle's front and back
// points and the bottom circle's front point are on black lines, the bottom circle's back point
// (behind the side) is not.
TEST_F(CylinderGolden, HiddenLine) {
  SetDisplayBarItem(7, 3);
  Render();
  int h = 0, v = 0;
  Project(0, 0, 3, &h, &v);
  EXPECT_EQ(Px(window_, h, v), 0x00FF00u);
  ProjectSide(Front(), 0, &h, &v);
  EXPECT_EQ(Px(window_, h, v), 0x00FF00u);
  auto blackNear = [&](double u, double z) {
    int x = 0, y = 0;
    ProjectSide(u, z, &x, &y);
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) n += Px(window_, x + dx, y + dy) == 0;
    return n;
  };
  EXPECT_GT(blackNear(Front(), 3), 0);
  EXPECT_GT(blackNear(Front() + M_PI, 3), 0);
  EXPECT_GT(blackNear(Front(), -3), 0);
  EXPECT_EQ(blackNear(Front() + M_PI, -3), 0);
  Check("hidden_line");
}

// The ground shadow over the gradient: setting 2 casts along y onto the plane a twentieth of the
// half depth beyond the far side (y = 5 + 5 / 20). The cylinder cast along y is the rectangle
// -5 <= x <= 5, -3 <= z <= 3 there; its point (-4, 0), seen left of the cylinder, is darker
// than without the shadow; the far corner is the same.
TEST_F(CylinderGolden, GroundShadowOverTheGradient) {
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsGradient, 1);
  Render();
  int h = 0, v = 0;
  Project(-4, kR + kR / 20, 0, &h, &v);
  int left = 0, unused = 0;
  Project(-kR, 0, 0, &left, &unused);
  ASSERT_LT(h, left - 3) << "the point must show beside the cylinder";
  const uint32_t plain = Px(window_, h, v), plainFar = Px(window_, 197, 147);
  r->SetPrefsInt(kPrefsGroundShadow, 2);
  Render();
  const uint32_t shaded = Px(window_, h, v);
  for (int shift : {16, 8, 0}) EXPECT_LT((shaded >> shift) & 0xFF, ((plain >> shift) & 0xFF) * 0.8) << shift;
  EXPECT_EQ(Px(window_, 197, 147), plainFar);
  Check("shadow_gradient");
}

// The top disc pre-selected: its centre takes the highlight (yellow, lit as the disc is) blended
// at alpha 128; the side keeps its pixels.
TEST_F(CylinderGolden, TopFacePreSelected) {
  int h = 0, v = 0;
  Project(0, 0, 3, &h, &v);
  int sideH = 0, sideV = 0;
  ProjectSide(Front(), 0, &sideH, &sideV);
  const CBiId top = FaceAtHeight(cylinder_, 3);
  ASSERT_NE(uint64_t(top), 0u);
  RenderAndPreSelect(top, h, v, {{sideH, sideV}});
  const uint32_t before = before_[0], after = Px(window_, h, v);
  const double a = 128 / 255.0, lit = 255 * TopFaceLight();
  EXPECT_NEAR(R(after), lit * a + R(before) * (1 - a), 1.5);
  EXPECT_NEAR(G(after), lit * a + G(before) * (1 - a), 1.5);
  EXPECT_NEAR(B(after), B(before) * (1 - a), 1.5);
  EXPECT_EQ(Px(window_, sideH, sideV), before_[1]) << "the side of the same cylinder";
  Check("preselect_top");
  SetMouseState(Point{0, 0}, false);
}

}  // namespace
}  // namespace geowin
