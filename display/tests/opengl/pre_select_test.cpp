// The pre-selection state: records and their equality, the plug-ins' event, nested suspension,
// the texture of the clean image, and the erase that puts the clean image back.
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/pre_select.h"
#include "display/tests/support/geo_window_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace geowin {
namespace {

TEST(PreSelectTexture, SizesArePowersOfTwo) {
  const struct {
    int32_t w, h, w2, h2;
  } cases[] = {{700, 500, 1024, 512}, {1, 1, 1, 1}, {0, 0, 1, 1}, {512, 513, 512, 1024}};
  for (const auto& c : cases) {
    int32_t w2 = 0, h2 = 0;
    double u = 0, v = 0;
    PreSelectTextureSize(c.w, c.h, &w2, &h2, &u, &v);
    EXPECT_EQ(w2, c.w2);
    EXPECT_EQ(h2, c.h2);
    EXPECT_DOUBLE_EQ(u, double(c.w) / c.w2);
    EXPECT_DOUBLE_EQ(v, 1 - double(c.h) / c.h2);
  }
}

TEST(PreSelectRecords, EqualityAndTheEventFollowTheFaceAndEdgeSwitches) {
  ResetDisplayOptions();
  ResetPreSelect();
  PreSelectRecord a{2, 5, 13, 5, int64_t(0xC0000007)}, b = a;
  b.id = 0xC0000008;
  const struct {
    bool faces, edges, equal;
    int32_t kind;
  } cases[] = {{false, false, true, 2}, {true, false, false, 3}, {false, true, false, 3 - 1}, {true, true, false, 3}};
  for (const auto& c : cases) {
    SetTBFaces(c.faces);
    SetDisplayBarItem(11, c.edges);
    EXPECT_EQ(a.Equals(b), c.equal) << c.faces << c.edges;
    GetCurrentPreSelect() = a;  // a face id: never an edge
    PreSelectEvent e;
    GetPreSelectEvent(&e);
    EXPECT_EQ(e.kind, c.faces ? 3 : 2) << c.faces << c.edges;
    EXPECT_EQ(e.entityCode, 5 * 20 + 13);
    EXPECT_EQ(e.solid, 5);
    EXPECT_EQ(e.id, a.id);
  }
  // An edge id with edge pre-selection on.
  SetDisplayBarItem(11, 1);
  GetCurrentPreSelect().id = 0x40000003;
  PreSelectEvent e;
  GetPreSelectEvent(&e);
  EXPECT_EQ(e.kind, 4);
  // A geometry entity, and none.
  GetCurrentPreSelect() = PreSelectRecord{1, 7, 2, -1, 0};
  GetPreSelectEvent(&e);
  EXPECT_EQ(e.kind, 1);
  EXPECT_EQ(e.solid, 0);
  EXPECT_EQ(e.entityCode, 142);
  ClearPreSelectRecord(&GetCurrentPreSelect());
  EXPECT_TRUE(GetCurrentPreSelect().IsNone());
  GetPreSelectEvent(&e);
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.workgroup, 0);
  // The style: 2, plus 256 with the face-and-edge highlight, 0 while tracing contours.
  EXPECT_EQ(GetPreSelectStyle(), 258);
  GetOpenGLRender()->SetPrefsInt(3160, 0);
  EXPECT_EQ(GetPreSelectStyle(), 2);
  SetPreselectContourTrace(true);
  EXPECT_EQ(GetPreSelectStyle(), 0);
  GetOpenGLRender()->ResetPrefs();
  ResetPreSelect();
  ResetDisplayOptions();
}

TEST(PreSelectSuspension, NestsAndEndsAllAtOnce) {
  ResetPreSelect();
  const struct {
    std::vector<int> steps;  // +1 suspend, -1 resume one, -2 resume all
    int32_t left;
  } cases[] = {{{1, 1, -1}, 1}, {{1, 1, -2}, 0}, {{1, -1, -1}, 0}, {{-1}, 0}, {{1, 1, 1, -1, -1}, 1}, {{-2}, 0}};
  for (const auto& c : cases) {
    ResetPreSelect();
    for (int s : c.steps) {
      if (s == 1) SuspendPreSelect();
      else ResumePreSelect(s == -2);
    }
    EXPECT_EQ(PreSelectSuspensions(), c.left);
  }
  ResetPreSelect();
}

class PreSelectImage : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!EglDrawable::DisplayAvailable()) GTEST_SKIP() << "no EGL display";
    ResetPreSelect();
    SetGLCallChecking(true);
    ClearGLErrors();
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    r->PrepareWindow(window_, offscreen_);
    r->AttachWindow(window_);
    ASSERT_TRUE(IsGLActive());
  }
  void TearDown() override {
    ResetPreSelect();
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    COpenGLRender* r = GetOpenGLRender();
    r->Private()->RemoveDrawables();
    r->ResetPrefs();
    r->UseOpenGL();
    GeoWindowTest::TearDown();
  }
  std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> px;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) px.push_back(Px(window_, h, v));
    return px;
  }
  // A frame with a white square in a blue field, presented.
  void Frame() {
    uint8_t* e = GetOpenGLRender()->Prefs().data() + kPrefsColorTable + 5 * 12;
    const float blue[3] = {0, 0, 1};
    std::memcpy(e, blue, 12);
    COpenGLRender* r = GetOpenGLRender();
    r->BeginWindowDraw(nullptr);
    r->SetMarkChanges(true);
    r->ClearFrame();
    GLC_SCISSOR();
    MarkGLDrawn(true);
    r->SetMarkChanges(false);
    r->EndWindowDraw();
  }
  static void GLC_SCISSOR() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 30, 50, 40);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  // The highlight's stand-in: the front buffer painted red, shown in the window.
  static void Scribble() {
    COpenGLRender* r = GetOpenGLRender();
    r->SelectDrawBuffer(false);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    r->ShowFrontBuffer();
    r->SelectDrawBuffer(true);
  }
};

// The clean image read before the first highlight is drawn back by the erase (through its
// texture); a stale image restores nothing, and a suspended pre-selection captures nothing.
TEST_F(PreSelectImage, TheEraseDrawsTheCleanImageBack) {
  Frame();
  const std::vector<uint32_t> clean = Snapshot();
  ASSERT_EQ(Px(window_, 60, 100), 0xFFFFFFu);  // the square (GL rows are bottom-up)
  ASSERT_TRUE(IsPreSelectActive());
  ASSERT_TRUE(IsPreSelectBackgroundStale());
  CapturePreSelectBackground();
  EXPECT_FALSE(IsPreSelectBackgroundStale());
  Scribble();
  ASSERT_NE(Snapshot(), clean);
  UpdatePreSelect(nullptr);
  EXPECT_EQ(Snapshot(), clean);
  EXPECT_FALSE(GetOpenGLRender()->IsPreSelectDrawing());
  // Stale: nothing is restored.
  InvalidatePreSelectBackground();
  Scribble();
  UpdatePreSelect(nullptr);
  EXPECT_EQ(Px(window_, 5, 5), 0xFF0000u);
  // Suspended: nothing is captured.
  SuspendPreSelect();
  Frame();
  CapturePreSelectBackground();
  EXPECT_TRUE(IsPreSelectBackgroundStale());
  ResumePreSelect(true);
}

}  // namespace
}  // namespace geowin
