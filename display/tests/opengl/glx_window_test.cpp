// GL drawing through GLX child windows on the test's own X server (Xvfb, Mesa's software GLX).
// What reached the screen is read back from outside the program (a second X client's XGetImage),
// and compared with the colours the test asked GL for: the child window alone over another
// window, then the renderer drawing the geometry window's frame into a child of the program's X
// window, double- and single-buffered.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_surface_form.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/glx_display.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/prefs_module.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/gl_test_support.h"
#include "platform/settings.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/x11/x11_screen.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include "platform/tests/support/test_skip.h"

namespace geowin {
namespace {

using namespace gltest;

using namespace std::chrono_literals;

int gCopies = 0;  // glCopyPixels calls: the present that copies instead of swapping

xtest::XvfbServer* gServer = nullptr;

// One server for the file's tests; none when Xvfb is not installed.
const xtest::XvfbServer* Server() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!xtest::FindXvfb().empty()) {
      auto* s = new xtest::XvfbServer;
      std::string error;
      if (s->Start(&error)) gServer = s;
      else ADD_FAILURE() << "Xvfb did not start: " << error, delete s;
    }
  }
  return gServer;
}

uint32_t RGBAt(const DecodedPNG& img, int x, int y) {
  const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 3;
  return uint32_t(img.rgb[i]) << 16 | uint32_t(img.rgb[i + 1]) << 8 | img.rgb[i + 2];
}
// Pixels of the image that are not `rgb`.
int Other(const DecodedPNG& img, uint32_t rgb) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += RGBAt(img, x, y) != rgb;
  return n;
}

// The best configuration of the given buffering for a plain RGBA window with depth and stencil.
int32_t WindowConfig(const GlxDisplay& glx, bool doubleBuffered) {
  for (int32_t i = 1; i <= glx.Formats().Count(); ++i) {
    GlxConfigAttribs a;
    if (glx.ConfigAttributes(i, &a) && a.window && a.rgba && a.doubleBuffer == doubleBuffered && !a.slow &&
        a.level == 0 && a.depthSize >= 16 && a.bufferSize - a.alphaSize == 24)
      return i;
  }
  return 0;
}

class GlxWindowSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Server()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    std::string error;
    ASSERT_TRUE(glx_.Open(Server()->display(), &error)) << error;
    ASSERT_TRUE(client_.Connect(Server()->display(), &error)) << error;
    parent_ = client_.MapCoveringWindow(0, 0, 200, 150, 0x00FF00);
    ASSERT_NE(parent_, 0u);
  }
  void TearDown() override {
    ReleaseCurrentGLSurface();
    if (parent_) client_.DestroyWindow(parent_);
  }
  DecodedPNG Shot(int x, int y, int w, int h) {
    client_.Sync();
    return client_.Capture(parent_, x, y, w, h);
  }
  GlxDisplay glx_;
  xtest::XClient client_;
  uint32_t parent_ = 0;
};

// A frame cleared in one colour reaches the child's part of the parent, and nothing else of it;
// double-buffered by the swap, single-buffered by drawing to the front. Moved and sized, the
// child shows the next frame at its new place.
TEST_F(GlxWindowSurfaceTest, AFrameReachesTheChildWindowsPartOfTheParent) {
  for (bool doubleBuffered : {true, false}) {
    SCOPED_TRACE(doubleBuffered ? "double-buffered" : "single-buffered");
    const int32_t config = WindowConfig(glx_, doubleBuffered);
    ASSERT_GT(config, 0);
    std::string error;
    std::unique_ptr<GlxWindowSurface> s(
        GlxWindowSurface::Create(&glx_, config, nullptr, parent_, 10, 20, 64, 48, &error));
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->DoubleBuffered(), doubleBuffered);
    ASSERT_TRUE(s->IsCurrent());
    EXPECT_EQ(s->IsDrawingBack(), doubleBuffered);
    auto frame = [&](float r, float g, float b) {
      s->SelectDrawBuffer(true);
      glClearColor(r, g, b, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      EXPECT_EQ(s->Swap(), doubleBuffered);
      glFinish();
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    };
    frame(1, 0, 0);
    const DecodedPNG shot = Shot(0, 0, 200, 150);
    ASSERT_EQ(shot.width, 200);
    int red = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool inside = x >= 10 && x < 74 && y >= 20 && y < 68;
        const uint32_t want = inside ? 0xFF0000 : 0x00FF00;
        red += RGBAt(shot, x, y) == 0xFF0000;
        if (RGBAt(shot, x, y) != want) ADD_FAILURE() << x << "," << y << " is " << std::hex << RGBAt(shot, x, y);
        if (HasFailure()) break;
      }
    EXPECT_EQ(red, 64 * 48);

    ASSERT_TRUE(s->Place(100, 50, 40, 30));
    EXPECT_EQ(s->Width(), 40);
    EXPECT_EQ(s->Height(), 30);
    glViewport(0, 0, 40, 30);
    frame(0, 0, 1);
    EXPECT_EQ(Other(Shot(100, 50, 40, 30), 0x0000FF), 0);
    EXPECT_EQ(RGBAt(Shot(99, 49, 1, 1), 0, 0), 0x00FF00u);
    EXPECT_EQ(RGBAt(Shot(140, 80, 1, 1), 0, 0), 0x00FF00u);
    s.reset();
    // The child is gone: the parent shows its own background again.
    EXPECT_EQ(Other(Shot(100, 50, 40, 30), 0x00FF00), 0);
  }
}

// Drawing to the front buffer of a double-buffered window goes over the frame the last swap
// showed: the rest of the window keeps that frame once the drawing is flushed. Also after a
// second, smaller swap with a scissor box left on, and after the window was resized.
TEST_F(GlxWindowSurfaceTest, FrontBufferDrawingGoesOverTheFrameTheSwapShowed) {
  const int32_t config = WindowConfig(glx_, true);
  ASSERT_GT(config, 0);
  std::string error;
  std::unique_ptr<GlxWindowSurface> s(GlxWindowSurface::Create(&glx_, config, nullptr, parent_, 10, 20, 64, 48, &error));
  ASSERT_NE(s, nullptr) << error;
  struct Step {
    int width, height;
    float r, g, b;
    uint32_t frame;
  } const steps[] = {{64, 48, 1, 0, 0, 0xFF0000}, {64, 48, 1, 1, 0, 0xFFFF00}, {50, 40, 1, 0, 1, 0xFF00FF}};
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.frame));
    ASSERT_TRUE(s->Place(10, 20, st.width, st.height));
    glViewport(0, 0, st.width, st.height);
    glDisable(GL_SCISSOR_TEST);
    s->SelectDrawBuffer(true);
    glClearColor(st.r, st.g, st.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A scissor box still on at the swap.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 4);
    ASSERT_TRUE(s->Swap());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(s->IsDrawingBack());
    // A 6 x 5 blue box drawn on the front at GL (2, 3): window rows run downward.
    s->SelectDrawBuffer(false);
    glScissor(2, 3, 6, 5);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const DecodedPNG shot = Shot(10, 20, st.width, st.height);
    ASSERT_EQ(shot.width, st.width);
    int blue = 0, frame = 0;
    for (int y = 0; y < st.height; ++y)
      for (int x = 0; x < st.width; ++x) {
        const int gy = st.height - 1 - y;
        const bool box = x >= 2 && x < 8 && gy >= 3 && gy < 8;
        blue += box && RGBAt(shot, x, y) == 0x0000FF;
        frame += !box && RGBAt(shot, x, y) == st.frame;
      }
    EXPECT_EQ(blue, 30);
    EXPECT_EQ(frame, st.width * st.height - 30);
  }
}

TEST_F(GlxWindowSurfaceTest, WhatCannotBeMadeIsRefusedWithTheReason) {
  const int32_t config = WindowConfig(glx_, true);
  ASSERT_GT(config, 0);
  const struct {
    const char* name;
    int32_t config;
    uint32_t parent;
    const char* reason;
  } cases[] = {
      {"no configuration", glx_.Formats().Count() + 1, parent_, "no GLX configuration"},
      {"no parent", config, 0, "no X window"},
      {"a parent that does not exist", config, 0x7FFFFF, "cannot be made in X window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    GlxWindowSurface* s = GlxWindowSurface::Create(&glx_, c.config, nullptr, c.parent, 0, 0, 8, 8, &error);
    EXPECT_EQ(s, nullptr);
    delete s;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// ---- The renderer on the program's X window -----------------------------------------------------

class GlxRendererTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!Server()) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    std::string error;
    ASSERT_TRUE(OpenX11Screen(Server()->display().c_str(), &error)) << error;
    ASSERT_TRUE(client_.Connect(Server()->display(), &error)) << error;
    SetSurface("glx");
    SetGLCallChecking(true);
    ClearGLErrors();
    gCopies = 0;
    SetGLCallObserver([](const char* call) { gCopies += std::strncmp(call, "glCopyPixels", 12) == 0; });
  }
  void TearDown() override {
    SetGLCallObserver(nullptr);
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    COpenGl::ForceWindowFormat(0);
    COpenGLRender* r = GetOpenGLRender();
    r->Private()->RemoveDrawables();
    r->ResetPrefs();
    r->UseOpenGL();
    SettingsDeleteValue(kPrefsModuleKey, kGLSurfaceSettingValue);
    ResetGLSurfaceForm();
    CloseX11Screen();
    GeoWindowTest::TearDown();
  }
  static void SetSurface(const char* value) {
    ASSERT_EQ(SettingsWriteString(kPrefsModuleKey, kGLSurfaceSettingValue, value), SettingsStatus::ok);
    ResetGLSurfaceForm();
  }
  // An update pass that clears the frame, as the full repaint opens it.
  void ClearedPass() {
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    r->SetPrefsInt(kPrefsOrientationTriad, 0);  // no corner triad over the cleared frame these tests count
    r->PrepareWindow(window_, offscreen_);
    r->AttachWindow(window_);  // true only when it made the drawable valid
    ASSERT_TRUE(IsGLActive());
    r->BeginWindowDraw(offscreen_);
    r->SetMarkChanges(true);
    ASSERT_EQ(r->ClearFrame(), 0);
    MarkGLDrawn(true);
    r->SetMarkChanges(false);
    r->EndWindowDraw();
  }
  // The geometry window's content as the X server shows it.
  DecodedPNG Content() {
    Point o{0, 0};
    GrafPtr saved = GetQDPort();
    SetPort(window_);
    LocalToGlobal(&o);
    SetPort(saved);
    client_.Sync();
    return client_.Capture(GetX11WindowId(), o.h, o.v, kWidth, kHeight);
  }
  GLSurface* Surface() { return GetOpenGLRender()->CurrentDevice()->Drawable(); }
  xtest::XClient client_;
};

TEST_F(GlxRendererTest, TheGeometryWindowsFrameIsSwappedIntoItsChildWindow) {
  SetTableEntry(5, 0, 0, 1);  // a blue background
  ClearedPass();
  ASSERT_NE(Surface(), nullptr);
  EXPECT_EQ(Surface()->SurfaceKind(), GLSurface::Kind::kGlx);
  COpenGl* dev = GetOpenGLRender()->CurrentDevice();
  EXPECT_TRUE(dev->IsDoubleBuffered());
  EXPECT_EQ(gCopies, 0);  // presented by the swap
  const DecodedPNG shown = Content();
  ASSERT_EQ(shown.width, kWidth);
  EXPECT_EQ(Other(shown, 0x0000FF), 0);
  // The port gets the front buffer too, for the repaint code and captures.
  EXPECT_EQ(Count(window_, 0x0000FF), kWidth * kHeight);

  // The next frame in another colour replaces it: the back buffer was drawn and swapped.
  SetTableEntry(5, 1, 1, 0);
  ClearedPass();
  EXPECT_EQ(Other(Content(), 0xFFFF00), 0);
}

TEST_F(GlxRendererTest, ASingleBufferedWindowDrawsToTheFrontEvenWhenTheBackIsAsked) {
  auto* glx = GlxFormDisplay();
  ASSERT_NE(glx, nullptr);
  const int32_t single = WindowConfig(*glx, false);
  ASSERT_GT(single, 0);
  COpenGl::ForceWindowFormat(single);
  SetTableEntry(5, 1, 0, 1);
  ClearedPass();
  COpenGLRender* r = GetOpenGLRender();
  ASSERT_EQ(Surface()->SurfaceKind(), GLSurface::Kind::kGlx);
  EXPECT_FALSE(r->CurrentDevice()->IsDoubleBuffered());
  EXPECT_EQ(r->SelectDrawBuffer(true), 0);
  EXPECT_EQ(r->IsDrawingBack(), 0);
  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  EXPECT_EQ(buffer, GL_FRONT);
  // Nothing to present: the pass drew straight to the screen.
  EXPECT_EQ(Other(Content(), 0xFF00FF), 0);
}

// A window laid over the child and taken away again leaves the child's pixels lost (it has no
// background); the next pump of the X window's input swaps the kept frame back in.
TEST_F(GlxRendererTest, AnUncoveredChildWindowShowsItsFrameAgain) {
  SetTableEntry(5, 0, 0, 1);
  ClearedPass();
  ASSERT_EQ(Surface()->SurfaceKind(), GLSurface::Kind::kGlx);
  ASSERT_EQ(Other(Content(), 0x0000FF), 0);
  Point o{0, 0};
  SetPort(window_);
  LocalToGlobal(&o);
  const uint32_t cover = client_.MapCoveringWindow(o.h, o.v, kWidth, kHeight, 0x00FF00);
  ASSERT_NE(cover, 0u);
  client_.DestroyWindow(cover);
  PumpX11Events();
  EXPECT_EQ(Other(Content(), 0x0000FF), 0);
}

// Switched off by a write of the preferences, OpenGL leaves the window to its port: the child
// window is hidden (the other client no longer sees it in the window tree) until OpenGL draws
// again.
TEST_F(GlxRendererTest, OpenGLSwitchedOffHidesTheChildWindow) {
  SetTableEntry(5, 0, 0, 1);
  ClearedPass();
  ASSERT_EQ(Surface()->SurfaceKind(), GLSurface::Kind::kGlx);
  EXPECT_EQ(client_.MappedChildren(GetX11WindowId()).size(), 1u);
  COpenGLRender* r = GetOpenGLRender();
  std::array<uint8_t, kDisplayPrefsSize> rec = r->Prefs();
  PutPrefsInt(rec.data(), kPrefsOpenGLSwitch, 0);
  OnDisplayPrefsMessage(8194, 1, rec.data());
  EXPECT_TRUE(client_.MappedChildren(GetX11WindowId()).empty());
  ClearedPass();  // on again
  const auto children = client_.MappedChildren(GetX11WindowId());
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].width, kWidth);
  EXPECT_EQ(children[0].height, kHeight);
  EXPECT_EQ(Other(Content(), 0x0000FF), 0);
}

// A capture into a smaller image draws into a bitmap of its own: the child window keeps its
// place, its size and its frame.
TEST_F(GlxRendererTest, ACaptureLeavesTheChildWindowAsItWas) {
  SetTableEntry(5, 0, 0, 1);
  ClearedPass();
  ASSERT_EQ(Surface()->SurfaceKind(), GLSurface::Kind::kGlx);
  COpenGLRender* r = GetOpenGLRender();
  const Rect b{0, 0, 30, 40};
  CGrafPtr small = NewOffscreenPort(&b, 32);
  ASSERT_NE(small, nullptr);
  r->SetDrawablePorts(window_, small);
  r->SetCaptureMode(true);
  r->SetFrameMode(1);  // a white frame for captures
  EXPECT_TRUE(r->AttachWindow(window_));
  r->EndWindowDraw();
  r->SetCaptureMode(false);
  r->SetDrawablePorts(window_, offscreen_);
  int white = 0;
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 40; ++h) white += Px(small, h, v) == 0xFFFFFF;
  EXPECT_EQ(white, 30 * 40);
  DisposeOffscreenPort(small);
  const auto children = client_.MappedChildren(GetX11WindowId());
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0].width, kWidth);
  EXPECT_EQ(children[0].height, kHeight);
  EXPECT_EQ(Other(Content(), 0x0000FF), 0);
}

// The GLX form serves only when asked for and while the program shows its X window.
TEST_F(GlxRendererTest, TheSettingAndTheXWindowChooseTheSurface) {
  const struct {
    const char* setting;
    bool xOpen;
    GLSurface::Kind want;
  } cases[] = {
      {"glx", true, GLSurface::Kind::kGlx},
      {"egl", true, GLSurface::Kind::kEgl},
      {"", true, GLSurface::Kind::kEgl},
      {"opengl", true, GLSurface::Kind::kEgl},  // not a form: the default, with a line in the log
      {"glx", false, GLSurface::Kind::kEgl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.xOpen ? " with the X window" : " without it"));
    GetOpenGLRender()->Private()->RemoveDrawables();
    SetSurface(c.setting);
    std::string error;
    if (c.xOpen) ASSERT_TRUE(OpenX11Screen(Server()->display().c_str(), &error)) << error;
    else CloseX11Screen();
    if (c.want == GLSurface::Kind::kEgl && !EglDrawable::DisplayAvailable()) {
      kvtest::CheckLeftOut("no EGL display");
      continue;
    }
    SetTableEntry(5, 0, 1, 1);
    ClearedPass();
    ASSERT_NE(Surface(), nullptr);
    EXPECT_EQ(Surface()->SurfaceKind(), c.want);
    // Either way the window's port gets the frame.
    EXPECT_EQ(Count(window_, 0x00FFFF), kWidth * kHeight);
  }
}

}  // namespace
}  // namespace geowin
