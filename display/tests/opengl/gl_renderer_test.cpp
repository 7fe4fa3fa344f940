// The renderer on the geometry window: drawables, buffers, drawing sections, the GL side of an
// update pass and its presentation into the window, the frame timer, and the camera of the view.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/prefs_module.h"
#include "display/opengl/view_camera.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/gl_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"


namespace geowin {
namespace {

using namespace gltest;

class GLRendererTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
    Calls().clear();
    SetGLCallChecking(true);
    ClearGLErrors();
    SetGLCallObserver([](const char* call) { Calls().push_back(call); });
  }
  void TearDown() override {
    SetGLCallObserver(nullptr);
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    EglDrawable::ForceCreateFailure(false);
    COpenGLRender* r = GetOpenGLRender();
    r->Private()->RemoveDrawables();
    r->SetCaptureMode(false);
    r->ResetPrefs();
    r->UseOpenGL();
    GeoWindowTest::TearDown();
  }
  // OpenGL on, the geometry window prepared and attached.
  void Attach() {
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    r->PrepareWindow(window_, offscreen_);
    ASSERT_TRUE(r->AttachWindow(window_));
    ASSERT_TRUE(IsGLActive());
  }
};

TEST_F(GLRendererTest, WithoutAValidDrawableNothingIsActive) {
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  EXPECT_FALSE(IsGLActive());
  EXPECT_EQ(r->IsDrawingBack(), -1);
  EXPECT_EQ(r->SelectDrawBuffer(true), 0);
  EXPECT_EQ(r->ClearFrame(), -1);
  r->PrepareWindow(window_, offscreen_);
  EXPECT_FALSE(IsGLActive());  // no context yet
  EXPECT_EQ(r->IsDrawingBack(), -1);
  r->SetPrefsInt(kPrefsOpenGLSwitch, 2);
  EXPECT_FALSE(r->AttachWindow(window_));
}

TEST_F(GLRendererTest, AContextThatCannotBeMadeLeavesThePortPath) {
  EglDrawable::ForceCreateFailure(true);
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  r->PrepareWindow(window_, offscreen_);
  EXPECT_FALSE(r->AttachWindow(window_));
  EXPECT_FALSE(IsGLActive());
  r->BeginWindowDraw(nullptr);
  r->EndWindowDraw();
  EXPECT_EQ(CountCalls("glCopyPixels"), 0);
}

TEST_F(GLRendererTest, AnUpdatePassPresentsOnlyWhatWasDrawnAndTheWindowShowsIt) {
  SetTableEntry(5, 0, 1, 0);  // a green background
  GetOpenGLRender()->SetPrefsInt(3128, 0);  // no corner triad over it
  Attach();
  COpenGLRender* r = GetOpenGLRender();
  Fill(window_, 0x123456);
  r->BeginWindowDraw(nullptr);
  EXPECT_EQ(r->IsDrawingBack(), 1);
  *r->GLDrawnFlag() = 0;
  r->EndWindowDraw();
  EXPECT_EQ(CountCalls("glCopyPixels"), 0);  // nothing drawn: no presentation
  EXPECT_EQ(r->IsDrawingBack(), 0);
  EXPECT_EQ(Px(window_, 5, 5), 0x123456u);

  r->BeginWindowDraw(nullptr);
  r->SetMarkChanges(true);
  EXPECT_EQ(r->ClearFrame(), 0);
  MarkGLDrawn(true);
  r->SetMarkChanges(false);
  r->EndWindowDraw();
  EXPECT_EQ(CountCalls("glCopyPixels"), 1);
  EXPECT_EQ(Px(window_, 0, 0), 0x00FF00u);
  EXPECT_EQ(Px(window_, kWidth - 1, kHeight - 1), 0x00FF00u);
  EXPECT_EQ(Count(window_, 0x00FF00), kWidth * kHeight);
  EXPECT_EQ(r->GetContextForPort(window_), r->GetCurrentContext());
  EXPECT_NE(r->GetCurrentContext(), 0u);
  EXPECT_EQ(r->GetContextForPort(offscreen_), 0u);  // an image port has no drawable
}

TEST_F(GLRendererTest, CaptureNeedsAThirtyTwoBitPort) {
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  const Rect b{0, 0, 20, 30};
  CGrafPtr eight = NewOffscreenPort(&b, 8);
  ASSERT_NE(eight, nullptr);
  r->PrepareWindow(eight, nullptr);
  r->SetCaptureMode(true);
  EXPECT_FALSE(r->AttachWindow(eight));
  EXPECT_FALSE(r->CurrentDevice()->HasBitmapContext());
  EXPECT_FALSE(r->CurrentDevice()->HasWindowContext());
  r->Private()->RemoveDrawables();
  DisposeOffscreenPort(eight);
}

TEST_F(GLRendererTest, CaptureDrawsIntoABitmapOfItsOwnAndCopiesItToTheImage) {
  COpenGLRender* r = GetOpenGLRender();
  SetTableEntry(5, 0, 0, 1);
  Attach();
  r->SetCaptureMode(true);
  r->SetFrameMode(1);  // a white frame for captures
  ASSERT_TRUE(r->AttachWindow(window_));
  EXPECT_TRUE(r->CurrentDevice()->HasBitmapContext());
  Fill(offscreen_, 0x000000);
  r->EndWindowDraw();
  EXPECT_FALSE(r->CurrentDevice()->HasBitmapContext());
  EXPECT_EQ(Count(offscreen_, 0xFFFFFF), kWidth * kHeight);
}

TEST_F(GLRendererTest, ASectionInsideAnExclusiveOneIsInert) {
  Attach();
  COpenGLRender* r = GetOpenGLRender();
  r->BeginWindowDraw(nullptr);
  ASSERT_EQ(r->IsDrawingBack(), 1);
  GLDrawSection outer, inner;
  EXPECT_FALSE(IsInGLDrawSection());
  BeginGLDraw(&outer, false, false, true);
  EXPECT_TRUE(IsInGLDrawSection());
  EXPECT_TRUE(IsExclusiveGLSection());
  EXPECT_EQ(r->IsDrawingBack(), 0);
  BeginGLDraw(&inner, false, true, false);
  EXPECT_EQ(inner.exclusive, 0);
  EXPECT_EQ(r->IsDrawingBack(), 0);
  SetImmediateFlush(&inner, true);  // not the exclusive section's record: refused
  EXPECT_FALSE(IsImmediateFlush());
  EndGLDraw(&inner);
  EXPECT_TRUE(IsInGLDrawSection()) << "the outer section is still open";
  EXPECT_TRUE(IsExclusiveGLSection());
  EXPECT_EQ(r->IsDrawingBack(), 0);
  EndGLDraw(&outer);
  EXPECT_FALSE(IsInGLDrawSection());
  EXPECT_FALSE(IsExclusiveGLSection());
  EXPECT_EQ(r->IsDrawingBack(), 1);  // the buffer found when it opened
}

TEST_F(GLRendererTest, AWriteOfThePreferencesSwitchesThePortProceduresAndRedraws) {
  COpenGLRender* r = GetOpenGLRender();
  r->PrepareWindow(window_, offscreen_);
  EXPECT_FALSE(r->PortProcsInstalled(window_));
  std::array<uint8_t, kDisplayPrefsSize> rec = r->Prefs();
  PutPrefsInt(rec.data(), kPrefsOpenGLSwitch, 1);
  ResetGeoRepaint();
  OnDisplayPrefsMessage(8194, 0, rec.data());  // no redraw asked
  EXPECT_FALSE(IsWholeGeoWindowInvalid());
  EXPECT_FALSE(r->PortProcsInstalled(window_));
  PutPrefsInt(rec.data(), kPrefsOpenGLSwitch, 0);
  OnDisplayPrefsMessage(8194, 1, rec.data());
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  EXPECT_FALSE(r->PortProcsInstalled(window_));
  PutPrefsInt(rec.data(), kPrefsOpenGLSwitch, 1);
  ResetGeoRepaint();
  OnDisplayPrefsMessage(8194, 1, rec.data());
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  EXPECT_TRUE(r->PortProcsInstalled(window_));
  // The same record again: nothing, not even with the redraw argument.
  ResetGeoRepaint();
  OnDisplayPrefsMessage(8194, 1, rec.data());
  EXPECT_FALSE(IsWholeGeoWindowInvalid());
}

TEST_F(GLRendererTest, ReleasingTheGLResourcesDropsDrawablesAndConnectsTheModuleAgain) {
  Attach();
  COpenGLRender* r = GetOpenGLRender();
  r->PrefsData().pluginIndex = -1;
  const uint32_t drops = r->DisplayListDrops();
  const size_t contexts = SharedGLContextHandles().size();
  r->ReleaseGLResources();
  EXPECT_EQ(r->DisplayListDrops(), drops + 1);
  EXPECT_FALSE(IsGLActive());
  EXPECT_EQ(r->GetContextForPort(window_), 0u);
  EXPECT_EQ(SharedGLContextHandles().size(), contexts - 1);
  EXPECT_EQ(r->PrefsData().pluginIndex, 0);  // our module, the one plug-in
  EXPECT_TRUE(PrefsModuleConnected());
  PrefsModuleEnd();
  r->PrefsData().pluginIndex = -1;
}

TEST_F(GLRendererTest, TwoTimerReadingsInOneTickGiveARateOfAThousand) {
  COpenGLRender* r = GetOpenGLRender();
  uint32_t start = 0;
  gTicks = 500;
  r->StartFrameTimer(&start);
  EXPECT_EQ(start, 500u);
  r->EndFrameTimer(start);
  EXPECT_EQ(r->GetRedrawRate(), 1000.0);
  gTicks = 530;
  r->EndFrameTimer(start);
  EXPECT_EQ(r->GetRedrawRate(), 2000.0);
}

// ---- Camera ----

TEST_F(GLRendererTest, CameraFromTheViewSetsTheSameViewBack) {
  ViewRecord& v = CurrentView();
  // A free orientation: 30 degrees about z, then 50 about x.
  const double a = 30 * M_PI / 180, b = 50 * M_PI / 180;
  const double rz[3][3] = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
  const double rx[3][3] = {{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += rx[i][k] * rz[k][j];
      v.orientation.m[i][j] = s;
    }
  v.zoom = 3.5;
  v.panX = 61.25;
  v.panY = 143.5;
  const ViewRecord before = v;
  double eye[3], target[3], up[3], zoom, w, h;
  ASSERT_EQ(GetCameraFromView(eye, target, up, &zoom, &w, &h), 0);
  EXPECT_DOUBLE_EQ(w, kWidth / 3.5);
  EXPECT_DOUBLE_EQ(h, kHeight / 3.5);
  // The eye lies a window width away along the view's z axis, in part coordinates.
  const double dist = std::sqrt(std::pow(eye[0] - target[0], 2) + std::pow(eye[1] - target[1], 2) +
                                std::pow(eye[2] - target[2], 2));
  EXPECT_NEAR(dist, kWidth / 3.5, 1e-9);
  v.zoom = 1;
  v.panX = v.panY = 0;
  ASSERT_EQ(SetViewFromCamera(eye, target, up, zoom), 0);
  EXPECT_NEAR(v.zoom, before.zoom, 1e-12);
  EXPECT_NEAR(v.panX, before.panX, 1e-9);
  EXPECT_NEAR(v.panY, before.panY, 1e-9);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(v.orientation.m[i][j], before.orientation.m[i][j], 1e-12);
}

TEST_F(GLRendererTest, ProjectionNeverNarrowerThanAtZoomTwoHundredThousand) {
  CurrentView().zoom = 400000;
  double mv[16], proj[16];
  GetViewAndProjection(mv, proj);
  // An orthographic matrix has 2 / width in its first term.
  EXPECT_NEAR(2 / proj[0], kWidth * 5e-6, 1e-15);
  EXPECT_NEAR(2 / proj[5], kHeight * 5e-6, 1e-15);
  CurrentView().zoom = 4;
  GetViewAndProjection(mv, proj);
  EXPECT_NEAR(2 / proj[0], kWidth / 4.0, 1e-12);
}

TEST_F(GLRendererTest, DepthRangeFollowsTheSmallerHalfOfAOnePixelWideWindow) {
  const Rect b{20, 0, int16_t(20 + kHeight), 1};
  WindowPtr narrow = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(narrow, nullptr);
  SetGeoWindowPorts(narrow, offscreen_);
  CurrentView().zoom = 2;
  double mv[16], proj[16];
  GetViewAndProjection(mv, proj);
  // -2 / (far - near) with far - near = 2 x 10,000 x half of 1 / 2.
  const double m = std::min(0.5 / 2, kHeight / 2.0 / 2);
  EXPECT_NEAR(proj[10], -2 / (2 * 10000 * m), 1e-15);
  SetGeoWindowPorts(window_, offscreen_);
  DisposeWindow(narrow);
}

TEST_F(GLRendererTest, TrackballRedrawsOnlyWhenZoomOrPanMoved) {
  TrackballViewRecord rec;
  ASSERT_EQ(ExchangeTrackballView(108, &rec), 0);
  EXPECT_EQ(rec.panX, CurrentView().panX);
  EXPECT_EQ(rec.orient[2][3], 0.0);
  ResetGeoRepaint();
  rec.panX += 4e-5;
  ExchangeTrackballView(109, &rec);
  EXPECT_FALSE(IsWholeGeoWindowInvalid());
  rec.panX += 2e-4;
  ExchangeTrackballView(109, &rec);
  EXPECT_TRUE(IsWholeGeoWindowInvalid());
  EXPECT_EQ(ExchangeTrackballView(107, &rec), -1);
  EXPECT_EQ(ExchangeTrackballView(108, nullptr), -1);
}

// The record a device is given: the top view at zoom 4 with the origin at (100, 75) puts a
// point (x, y, z) at window pixel (4x + 100, 75 - 4y) at depth z (rows run downward); looking
// down the Z axis, into the screen is -Z and up the screen is +Y.
TEST_F(GLRendererTest, TheViewRecordCarriesTheDisplayMatrixItsInverseAndTheViewAxes) {
  CurrentView().zoom = 4;
  ClearViewMatrixCache();
  GLViewRecord v;
  GetCurrentViewRecord(&v);
  EXPECT_EQ(v.flag, 1);
  const double p[4] = {1.5, -2, 3, 1};
  double q[4] = {0, 0, 0, 0};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) q[r] += v.matrix[c * 4 + r] * p[c];  // column-major
  EXPECT_NEAR(q[0], 4 * 1.5 + 100, 1e-12);
  EXPECT_NEAR(q[1], 75 + 4 * 2, 1e-12);
  EXPECT_NEAR(q[2], 3, 1e-12);
  EXPECT_NEAR(q[3], 1, 1e-12);
  double inv[9], origin[9], dir[9], up[9];
  v.Block(kViewRecordInverse, inv);
  v.Block(kViewRecordInverseOrigin, origin);
  v.Block(kViewRecordViewDirection, dir);
  v.Block(kViewRecordUpVector, up);
  for (int r = 0; r < 3; ++r) {
    const double back = inv[r * 3] * q[0] + inv[r * 3 + 1] * q[1] + inv[r * 3 + 2] * q[2] + origin[r];
    EXPECT_NEAR(back, p[r], 1e-12) << r;
  }
  const double wantDir[3] = {0, 0, -1}, wantUp[3] = {0, 1, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(dir[k], wantDir[k], 1e-12) << k;
    EXPECT_NEAR(up[k], wantUp[k], 1e-12) << k;
  }
}

// Without update clipping (the first field 0) a pass opens on the whole window: a partial
// update clip left by an earlier pass is dropped and the port's clip and visible regions cover
// its rectangle; with clipping on they are left alone.
TEST_F(GLRendererTest, WithoutUpdateClippingThePassTakesTheWholeWindow) {
  for (int32_t clipping : {0, 1}) {
    SCOPED_TRACE(clipping);
    Attach();
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsUpdateClipSwitch, clipping);
    // A clip of the window's top-left 10 x 10, given in global coordinates.
    Point o{0, 0};
    SetPort(window_);
    LocalToGlobal(&o);
    const Rect part{o.v, o.h, int16_t(o.v + 10), int16_t(o.h + 10)};
    RgnHandle g = NewRgn();
    RectRgn(g, &part);
    SetGeoUpdateClip(g);
    DisposeRgn(g);
    const Rect small{0, 0, 10, 10};
    ClipRect(&small);
    RectRgn(window_->visRgn, &small);
    r->BeginWindowDraw(nullptr);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    const Rect want = clipping ? small : window_->portRect;
    EXPECT_TRUE(ZMKEqualRect(&(**clip).rgnBBox, &want));
    EXPECT_TRUE(ZMKEqualRect(&(**window_->visRgn).rgnBBox, &want));
    if (clipping) {
      ASSERT_NE(GetGeoUpdateClip(), nullptr);
      EXPECT_TRUE(ZMKEqualRect(&(**GetGeoUpdateClip()).rgnBBox, &small));
    } else {
      EXPECT_EQ(GetGeoUpdateClip(), nullptr);  // the whole window
    }
    DisposeRgn(clip);
    r->EndWindowDraw();
    SetGeoUpdateClip(nullptr);
    r->Private()->RemoveDrawables();
  }
}

}  // namespace
}  // namespace geowin
