// The axis block a module draws over the geometry window through OpenGL, on a real surfaceless
// EGL context: where its coloured axes land for the CS it shows, the GL state it leaves, and the
// calls it refuses.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/tests/support/gl_window_pass_fixture.h"
#include "display/tests/support/gl_test_support.h"
#include "geometry/machine_cs.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {
namespace {

using namespace gltest;

class GLAxisBlockTest : public GLWindowPassTest {
 protected:
  void TearDown() override {
    for (int16_t cs : temps_) RemoveTempCS(cs);
    GLWindowPassTest::TearDown();
  }
  int16_t Temp(const trMatrix& m) {
    const int16_t cs = AddTempCS(m, 1);
    temps_.push_back(cs);
    return cs;
  }
  // The pixels of one axis colour: how many, and their mean offset from (h, v).
  struct Spot {
    int n = 0;
    double dx = 0, dy = 0;
    int maxReach = 0;  // the farthest such pixel from (h, v), in pixels (Chebyshev)
  };
  static Spot Find(const PixelRows& p, int column, int h, int v) {
    Spot s;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t c = p[size_t(y) * kWidth + size_t(x)];
        const int red = int(c >> 16), green = int((c >> 8) & 0xFF), blue = int(c & 0xFF);
        // The line form's emission tints every axis with some green: the axis colour is the
        // channel that stands out.
        const int mine = column == 0 ? red : column == 1 ? green : blue;
        const int others = column == 0 ? std::max(green, blue) : column == 1 ? std::max(red, blue) : std::max(red, green);
        if (mine > 60 && mine - others > 60) {
          ++s.n, s.dx += x + 0.5 - h, s.dy += y + 0.5 - v;
          s.maxReach = std::max(s.maxReach, std::max(std::abs(x - h), std::abs(y - v)));
        }
      }
    if (s.n) s.dx /= s.n, s.dy /= s.n;
    return s;
  }
  static int NotWhite(const PixelRows& p) {
    int n = 0;
    for (uint32_t c : p) n += c != 0xFFFFFF;
    return n;
  }
  std::vector<int16_t> temps_;
};

// In the default (top) view: the X axis of the world points right and Y up on the screen; a CS
// turned a quarter about Z shows its X up and its Y to the left. The anchor counts from the top
// left, as world-to-screen points do. Both the line and the solid form.
TEST_F(GLAxisBlockTest, TheAxesOfTheCSLieWhereTheViewShowsThem) {
  trMatrix quarter;
  RotationMatrix(quarter, 1.0, 0.0);
  const int16_t turned = Temp(quarter);
  const struct {
    const char* what;
    int32_t cs;  // 0: the current CS (the world's in this part)
    int32_t options;
    double x[2], y[2];  // the screen direction of X and of Y (y down)
  } cases[] = {
      {"world, lines", 0, 0, {1, 0}, {0, -1}},
      {"world, solid", 0, kAxisBlockSolid, {1, 0}, {0, -1}},
      {"turned, lines", turned, 0, {0, -1}, {-1, 0}},
      {"turned, solid", turned, kAxisBlockSolid, {0, -1}, {-1, 0}},
  };
  const int h = 70, v = 60, size = 30;
  Begin();
  for (const auto& c : cases) {
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    ASSERT_EQ(DrawAxisBlock(nullptr, h, v, size, c.cs, c.options), 0) << c.what;
    const PixelRows p = GLPicture();
    const Spot x = Find(p, 0, h, v), y = Find(p, 1, h, v);
    ASSERT_GT(x.n, 5) << c.what;
    ASSERT_GT(y.n, 5) << c.what;
    for (const auto& [spot, dir, name] : {std::tuple{x, c.x, "X"}, std::tuple{y, c.y, "Y"}}) {
      const double len = std::hypot(spot.dx, spot.dy);
      EXPECT_GT((spot.dx * dir[0] + spot.dy * dir[1]) / len, 0.95) << c.what << " " << name;
      EXPECT_GT(len, size * 0.3) << c.what << " " << name << ": along the axis, not at the anchor";
      // The shaft size pixels long, the head reaching up to a fifth past it.
      EXPECT_LE(spot.maxReach, size * 1.2 + 2) << c.what << " " << name;
      EXPECT_GE(spot.maxReach, size - 2) << c.what << " " << name;
    }
    // Z points at the viewer: its pixels stay about the anchor.
    const Spot z = Find(p, 2, h, v);
    EXPECT_LT(std::hypot(z.dx, z.dy), 6.0) << c.what;
  }
}

// The lighting, culling, depth and material state the scene set is the same afterwards, whichever
// way it was set.
TEST_F(GLAxisBlockTest, TheSceneStateIsAsItWas) {
  Begin();
  const GLenum caps[] = {GL_LIGHTING, GL_CULL_FACE, GL_LIGHT0, GL_LIGHT4, GL_DEPTH_TEST, GL_COLOR_MATERIAL};
  for (bool on : {true, false}) {
    for (GLenum cap : caps) on ? glEnable(cap) : glDisable(cap);
    const GLfloat diffuse[4] = {0.25f, 0.5f, 0.75f, 1}, light[4] = {0.1f, 0.2f, 0.3f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT4, GL_DIFFUSE, light);
    glCullFace(GL_FRONT);
    glDepthFunc(GL_GREATER);
    glLineWidth(3);
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    for (int32_t options : {0, int32_t(kAxisBlockSolid)}) {
      ASSERT_EQ(DrawAxisBlock(nullptr, 50, 50, 25, 0, options), 0);
      for (GLenum cap : caps) EXPECT_EQ(glIsEnabled(cap) == GL_TRUE, on) << std::hex << cap << " options " << options;
      GLfloat m[4], l[4], width = 0;
      glGetMaterialfv(GL_FRONT, GL_DIFFUSE, m);
      glGetLightfv(GL_LIGHT4, GL_DIFFUSE, l);
      glGetFloatv(GL_LINE_WIDTH, &width);
      for (int i = 0; i < 4; ++i) {
        // With colour material on, the diffuse colour follows the current colour by GL's rule.
        if (!on) EXPECT_EQ(m[i], diffuse[i]) << "material " << i;
        EXPECT_EQ(l[i], light[i]) << "light " << i;
      }
      GLfloat colour[4];
      glGetFloatv(GL_CURRENT_COLOR, colour);
      EXPECT_EQ(colour[0], 0.5f) << "the current colour";
      GLint face = 0, depth = 0, mode = 0;
      glGetIntegerv(GL_CULL_FACE_MODE, &face);
      glGetIntegerv(GL_DEPTH_FUNC, &depth);
      glGetIntegerv(GL_MATRIX_MODE, &mode);
      EXPECT_EQ(face, GL_FRONT);
      EXPECT_EQ(depth, GL_GREATER);
      EXPECT_EQ(width, 3.0f);
      EXPECT_EQ(mode, GL_MODELVIEW);
    }
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_COLOR_MATERIAL);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  glLineWidth(1);
}

// Only the block's square loses its depth: a depth value far from the block survives it.
TEST_F(GLAxisBlockTest, DepthOutsideTheBlockIsKept) {
  Begin();
  glClearDepth(0.25);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  ASSERT_EQ(DrawAxisBlock(nullptr, 40, 40, 20, 0, 0), 0);
  GLfloat far = 0, under = 0;
  glReadPixels(180, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &far);  // GL rows from the bottom
  glReadPixels(40, kHeight - 40, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &under);
  EXPECT_NEAR(far, 0.25f, 1e-3);
  EXPECT_GT(under, 0.5f) << "cleared under the block";
}

// Refused and nothing drawn: without OpenGL, for another drawable, a size out of range or a CS
// that does not exist. The geometry window's own drawable is accepted.
TEST_F(GLAxisBlockTest, RefusedCallsDrawNothing) {
  EXPECT_EQ(DrawAxisBlock(nullptr, 50, 50, 20, 0, 0), -1) << "OpenGL does not draw the window";
  Begin();
  int other = 0;
  const struct {
    const void* dc;
    int32_t size, cs, status;
  } cases[] = {
      {&other, 20, 0, -1}, {nullptr, 0, 0, -2}, {nullptr, -5, 0, -2}, {nullptr, kMaxAxisBlockSize + 1, 0, -2},
      {nullptr, 20, 999, -2}, {nullptr, 20, 40000, -2}, {nullptr, 20, -40000, -2}, {nullptr, 20, -999, -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawAxisBlock(c.dc, 50, 50, c.size, c.cs, 0), c.status) << c.size << " " << c.cs;
    EXPECT_EQ(NotWhite(GLPicture()), 0) << c.size << " " << c.cs;
  }
  const void* own = reinterpret_cast<const void*>(window_->nativeID);
  ASSERT_EQ(DrawAxisBlock(own, 50, 50, 20, 0, 0), 0);
  EXPECT_GT(NotWhite(GLPicture()), 20);
}

}  // namespace
}  // namespace geowin
