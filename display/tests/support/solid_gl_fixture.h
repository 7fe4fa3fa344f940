#pragma once
// The geometry window with OpenGL on (a real EGL context on Mesa's software renderer) and solids
// of the body interface's test kit installed through the display's solid source: a green
// background, class 1 red, class 4 blue, one white light along the view and no ambient or
// specular light, so that a face seen straight on shows its own colour.
#include "display/geowindow/display_options.h"
#include "display/opengl/egl_drawable.h"
#include "display/opengl/facet_vertex_data.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/gl_test_support.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/testkit/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {

class SolidGLTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    SetGLCallChecking(true);
    ClearGLErrors();
    source_.count = [this] { return int32_t(solids_.size()); };
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > solids_.size()) return false;
      *out = solids_[size_t(i - 1)];
      return true;
    };
    SetDisplaySolidSource(&source_);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    gltest::SetTableEntry(5, 0, 1, 0);    // green background
    gltest::SetTableEntry(0, 1, 0, 0);    // class 1: red
    gltest::SetTableEntry(10, 0, 0, 1);   // class 4: blue
    // Lights: one white light along the view, no ambient or specular light, so that a face
    // facing the viewer shows its own colour.
    uint8_t* p = GetOpenGLRender()->Prefs().data();
    for (int k = 0; k < 3; ++k) p[kPrefsAmbient + k] = p[kPrefsSpecular + k] = 0;
    for (int i = 0; i < 4; ++i) p[kPrefsLights + i * 16 + 15] = 0;
    uint8_t* l = p + kPrefsLights;
    l[0] = l[1] = l[2] = 255;
    const float dir[3] = {0, 0, 1};
    std::memcpy(l + 3, dir, 12);
    l[15] = 1;
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    r->SetPrefsInt(kPrefsOrientationTriad, 0);  // no corner triad over the pictures these tests read
    r->PrepareWindow(window_, offscreen_);
    ASSERT_TRUE(r->AttachWindow(window_));
    ASSERT_TRUE(IsGLActive());
  }
  void TearDown() override {
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    SetTessellateFaceProc(nullptr);
    SetDisplaySolidSource(nullptr);
    COpenGLRender* r = GetOpenGLRender();
    r->InvalidateDisplayLists(-1);
    r->Private()->softShadows = true;  // the renderer outlives the test: its start setting again
    r->Private()->RemoveDrawables();
    r->ResetPrefs();
    r->UseOpenGL();
    ResetModellerScale();
    BiDatabaseClose();
    GeoWindowTest::TearDown();
  }
  void Add(CBiId body, int32_t type, double transparency = 0) {
    DisplaySolid s;
    s.body = body;
    s.type = type;
    s.transparency = transparency;
    solids_.push_back(s);
  }
  void Render() {
    COpenGLRender* r = GetOpenGLRender();
    r->BeginWindowDraw(nullptr);
    r->SetMarkChanges(true);
    ASSERT_EQ(r->ClearFrame(), 0);
    MarkGLDrawn(true);
    r->DrawSolidsPass();
    r->SetMarkChanges(false);
    r->EndWindowDraw();
  }
  // Window pixel of a point of the world (top view): zoom pixels a unit from the pan point.
  int H(double x) const { return int(std::lround(CurrentView().zoom * x + CurrentView().panX)); }
  int V(double y) const { return int(std::lround(CurrentView().panY - CurrentView().zoom * y)); }
  static int R(uint32_t px) { return int(px >> 16); }
  static int G(uint32_t px) { return int((px >> 8) & 0xFF); }
  static int B(uint32_t px) { return int(px & 0xFF); }

  DisplaySolidSource source_;
  std::vector<DisplaySolid> solids_;
};

}  // namespace geowin
