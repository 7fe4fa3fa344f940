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

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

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
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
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

namespace geowin {
namespace {

// A BMP file as the format lays it down: 14-byte file header, 40-byte info header, a palette
// for up to 8 bits a pixel, rows bottom-up padded to 4 bytes.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint16_t bpp, const std::vector<uint8_t>& rows,
                         const std::vector<uint32_t>& palette = {}) {
  std::vector<uint8_t> b(54 + 4 * palette.size());
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, uint32_t(b.size() + rows.size()));
  put32(10, uint32_t(b.size()));
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  b[26] = 1;
  b[28] = uint8_t(bpp);
  put32(46, uint32_t(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) put32(54 + 4 * i, palette[i]);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

std::string WriteTemp(const char* name, const std::vector<uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

std::string gPatternPath;
std::string gTexturePath;

// The pattern file is read once, at its first use: an 8 x 8 one-bit image gives its rows (top
// row first, a black pixel a 1 bit); a file of 10 bytes, or none, gives the standard grey.
TEST(PreSelectFiles, ThePatternIsReadOnceOrIsTheStandardGrey) {
  const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  const uint8_t want[8] = {0xF0, 0x0F, 0x81, 0x42, 0x24, 0x18, 0xFF, 0x00};
  std::vector<uint8_t> rows;
  for (int r = 7; r >= 0; --r) {  // bottom row first; palette 0 black, 1 white: a 1 bit is black
    rows.push_back(uint8_t(~want[r]));
    rows.insert(rows.end(), {0, 0, 0});
  }
  const std::string good = WriteTemp("ps_good.bmp", Bmp(8, 8, 1, rows, {0x000000, 0xFFFFFF}));
  const std::string tenBytes = WriteTemp("ps_ten.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8});
  const struct {
    std::string path;
    bool fromFile;
  } cases[] = {{good, true}, {tenBytes, false}, {::testing::TempDir() + "ps_missing.bmp", false}};
  for (const auto& c : cases) {
    ResetPreSelect();
    gPatternPath = c.path;
    PreSelectHooks hooks;
    hooks.patternPath = [] { return gPatternPath; };
    SetPreSelectHooks(hooks);
    const Pattern got = GetPreSelectPattern();
    EXPECT_EQ(std::memcmp(got.pat, c.fromFile ? want : grey.pat, 8), 0) << c.path;
    GetPreSelectPattern();
    EXPECT_EQ(PreSelectPatternReads(), 1) << c.path;
  }
  ResetPreSelect();
}

// The texture file: a 2 x 2 image of 24 bits gives its pixels (rows bottom-up, BGR in the file);
// a missing file, a truncated one and one of another kind give none.
TEST(PreSelectFiles, TheTextureIsReadOnlyFromAReadableBitmap) {
  const std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const std::vector<uint8_t> good = Bmp(2, 2, 24, rows);
  std::vector<uint8_t> truncated = good;
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> rle = good;
  rle[30] = 1;  // compressed
  const struct {
    std::string path;
    bool ok;
  } cases[] = {{WriteTemp("pt_good.bmp", good), true},
               {WriteTemp("pt_short.bmp", truncated), false},
               {WriteTemp("pt_rle.bmp", rle), false},
               {WriteTemp("pt_png.bmp", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}), false},
               {::testing::TempDir() + "pt_missing.bmp", false}};
  for (const auto& c : cases) {
    ResetPreSelect();
    gTexturePath = c.path;
    PreSelectHooks hooks;
    hooks.texturePath = [] { return gTexturePath; };
    SetPreSelectHooks(hooks);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_EQ(LoadPreSelectTexture(&rgba, &w, &h), c.ok) << c.path;
    if (!c.ok) continue;
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    const std::vector<uint8_t> want = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255};
    EXPECT_EQ(rgba, want);
  }
  ResetPreSelect();
}

}  // namespace
}  // namespace geowin
