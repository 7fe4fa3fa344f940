#pragma once
// The geometry window drawn through OpenGL on a real surfaceless EGL context: the GL call
// checking around each test, a pass opened on the back buffer cleared to white, and the pixels
// GL drew read back top down, for tests that compare what the window's drawing put there.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/gl_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {

using PixelRows = std::vector<uint32_t>;  // 0xRRGGBB, rows top down

class GLWindowPassTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
    SetGLCallChecking(true);
    ClearGLErrors();
  }
  void TearDown() override {
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    COpenGLRender* r = GetOpenGLRender();
    if (r->Private()) r->Private()->RemoveDrawables();
    r->ResetPrefs();
    r->UseOpenGL();
    GeoWindowTest::TearDown();
  }
  // What a test checks once the window is attached, before the pass opens.
  virtual void CheckAttached() {}
  // OpenGL on, the window attached, a pass opened on the back buffer, cleared to white.
  void Begin() {
    gltest::SetTableEntry(5, 1, 1, 1);
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    r->PrepareWindow(window_, offscreen_);
    ASSERT_TRUE(r->AttachWindow(window_));
    ASSERT_TRUE(IsGLActive());
    CheckAttached();
    if (HasFatalFailure()) return;
    r->BeginWindowDraw(nullptr);
    ASSERT_EQ(r->ClearFrame(), 0);
    SetPort(window_);
  }
  // What GL drew, once the 2-D mode is left (pending lines drawn).
  PixelRows GLPicture() {
    EndPortDrawing(nullptr);
    const GLImage* im = GetOpenGLRender()->CurrentDevice()->ReadBack(false);
    PixelRows out(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = im->pixels.data() + (size_t(im->height - 1 - y) * size_t(im->width) + size_t(x)) * 4;
        out[size_t(y) * kWidth + size_t(x)] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
    return out;
  }
};

}  // namespace geowin
