// The OpenGL device on a real surfaceless EGL context (Mesa's software rasteriser): contexts and
// their sharing, render state caching, the polyline buffer, selection, clearing and read-back.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_surface.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/pixel_formats.h"
#include "display/tests/support/gl_test_support.h"
#include "display/view/view_matrices.h"
#include "platform/quickdraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

// Mesa's software rasteriser keeps a few blocks to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\n"; }

namespace {

using namespace gltest;

class GLDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
    GetOpenGLRender()->ResetPrefs();
    GetOpenGLRender()->SetCaptureMode(false);
    GetOpenGLRender()->SetFrameMode(1);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    Calls().clear();
    SetGLCallChecking(true);
    ClearGLErrors();
    SetGLCallObserver([](const char* call) { Calls().push_back(call); });
  }
  void TearDown() override {
    SetGLCallObserver(nullptr);
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    GetOpenGLRender()->SetCaptureMode(false);
    GetOpenGLRender()->ResetPrefs();
    QDShutdown();
  }
  // A device with a context of w x h pixels, current.
  std::unique_ptr<COpenGl> Device(int16_t w = 16, int16_t h = 8) {
    auto d = std::make_unique<COpenGl>();
    const Rect r{0, 0, h, w};
    EXPECT_EQ(d->CreateContext(this, &r), 0);
    return d;
  }
  static std::array<int, 4> Pixel(const GLImage& im, int x, int yFromTop) {
    const uint8_t* p = im.pixels.data() + (size_t(im.height - 1 - yFromTop) * size_t(im.width) + size_t(x)) * 4;
    return {p[2], p[1], p[0], p[3]};  // red, green, blue, alpha
  }
};

TEST_F(GLDeviceTest, LineWidthAndLogicOpAreCachedAndOnlyChangesReachGL) {
  auto d = Device();
  Calls().clear();
  EXPECT_EQ(d->SetLineWidth(-1.0), -1.0);
  EXPECT_EQ(d->SetLineWidth(-5.0), -1.0);
  EXPECT_EQ(d->LineWidth(), -5.0);
  EXPECT_EQ(CountCalls("glLineWidth"), 0);
  EXPECT_EQ(d->SetLineWidth(3.0), -5.0);
  EXPECT_EQ(d->SetLineWidth(3.0), 3.0);
  EXPECT_EQ(CountCalls("glLineWidth"), 1);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3.0f);

  // The transfer modes of the port as GL logic operations.
  const struct {
    int32_t kind;
    GLenum op;
  } ops[] = {{1, GL_NOR},  {2, GL_INVERT}, {3, GL_NOR},  {4, GL_COPY_INVERTED}, {5, GL_OR},   {6, GL_XOR},
             {7, GL_OR},   {8, GL_COPY},   {9, GL_OR},   {10, GL_INVERT},       {11, GL_NOR}, {12, GL_COPY_INVERTED},
             {13, GL_OR},  {14, GL_XOR},   {15, GL_OR},  {0, GL_COPY},          {16, GL_COPY}, {-3, GL_COPY}};
  for (const auto& c : ops) {
    d->SetLogicOp(6);
    d->SetLogicOp(c.kind);
    GLint mode = 0;
    glGetIntegerv(GL_LOGIC_OP_MODE, &mode);
    EXPECT_EQ(GLenum(mode), c.op) << "kind " << c.kind;
    EXPECT_EQ(d->LogicOpKind(), c.kind);
  }
  Calls().clear();
  d->SetLogicOp(-3);  // the cached kind again
  EXPECT_EQ(CountCalls("glLogicOp"), 0);
}

TEST_F(GLDeviceTest, CaptureInWhiteFrameSwapsBlackAndWhiteOnly) {
  auto d = Device();
  COpenGLRender* r = GetOpenGLRender();
  r->SetCaptureMode(true);
  r->SetFrameMode(1);
  const struct {
    int32_t packed;
    float expected;
  } cases[] = {{0xFFFFFF, 0.0f}, {0x000000, 1.0f}, {0x808080, 128 / 255.0f}};
  for (const auto& c : cases) {
    d->SetColor(c.packed);
    GLfloat col[4];
    glGetFloatv(GL_CURRENT_COLOR, col);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(col[k], c.expected, 1e-6) << std::hex << c.packed;
  }
  // In a black frame nothing is swapped.
  r->SetFrameMode(3);
  d->SetColor(0x010101);
  d->SetColor(0xFFFFFF);
  GLfloat col[4];
  glGetFloatv(GL_CURRENT_COLOR, col);
  EXPECT_EQ(col[0], 1.0f);
}

TEST_F(GLDeviceTest, DashedPolylineDrawsEachSegmentOverABackgroundLine) {
  COpenGLRender* r = GetOpenGLRender();
  // The renderer's current device is the one whose stipple decides.
  COpenGl& d = r->Private()->CurrentDevice();
  const Rect b{0, 0, 8, 16};
  ASSERT_EQ(d.CreateContext(this, &b), 0);
  for (bool inverted : {false, true}) {
    r->SetCaptureMode(inverted);
    d.SetLineStipple(1);
    GLPenState pen;
    pen.penH = 1, pen.penV = 1;
    d.Polyline().Start(pen);
    d.Polyline().Append(Point{5, 6});
    d.Polyline().Append(Point{1, 12});
    Calls().clear();
    pen.penH = 99;  // another place: the collected line is drawn
    d.Polyline().Flush(pen, false);
    EXPECT_EQ(CountCalls("glDrawArrays"), inverted ? 2 : 4) << inverted;
    EXPECT_EQ(d.Polyline().Count(), 1);
  }
  d.SetLineStipple(0);
  GLPenState pen;
  d.Polyline().Start(pen);
  d.Polyline().Append(Point{5, 6});
  d.Polyline().Append(Point{1, 12});
  Calls().clear();
  d.Polyline().Flush(pen, true);
  EXPECT_EQ(CountCalls("glDrawArrays"), 1);
  // One point alone draws nothing and restarts at the new pen location.
  pen.penH = 3, pen.penV = 4;
  d.Polyline().Flush(pen, true);
  EXPECT_EQ(CountCalls("glDrawArrays"), 1);
  EXPECT_EQ(d.Polyline().Points()[0], 3);
  d.DestroyContext(this);
}

TEST_F(GLDeviceTest, AFullPolylineBufferIsFlushedBeforeThePointIsStored) {
  COpenGl& d = GetOpenGLRender()->Private()->CurrentDevice();
  const Rect b{0, 0, 8, 16};
  ASSERT_EQ(d.CreateContext(this, &b), 0);
  d.SetLineStipple(0);
  GLPenState pen;
  d.Polyline().Start(pen);
  Calls().clear();
  for (int i = 0; i < 1029; ++i) {
    Point p;
    p.h = int16_t(i % 7);
    p.v = int16_t(i % 5);
    d.Polyline().Append(p);
  }
  // 1,024 points drawn once; the next stroke starts at the last of them.
  EXPECT_EQ(CountCalls("glDrawArrays"), 1);
  EXPECT_EQ(d.Polyline().Count(), 1 + 1029 - 1023);
  EXPECT_EQ(d.Polyline().Points()[0], 1022 % 7);
  EXPECT_EQ(d.Polyline().Points()[1], 1022 % 5);
  d.DestroyContext(this);
}

TEST_F(GLDeviceTest, NewContextsShareWithTheOldestOneLeft) {
  auto first = Device();
  auto second = Device();
  EXPECT_EQ(first->SharedWith(), 0u);
  EXPECT_EQ(second->SharedWith(), first->ContextHandle());
  // A display list made in the first context is one in the second.
  ASSERT_TRUE(first->Drawable()->MakeCurrent());
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEndList();
  second->Drawable()->MakeCurrent();
  EXPECT_TRUE(glIsList(list));
  first.reset();
  auto third = Device();
  EXPECT_EQ(third->SharedWith(), second->ContextHandle());
  EXPECT_EQ(SharedGLContextHandles(), (std::vector<uint64_t>{second->ContextHandle(), third->ContextHandle()}));
}

// A context that cannot be made current again is tried once more; when that fails too it is
// made anew, and from then on every context is a software one.
TEST_F(GLDeviceTest, AContextThatCannotBeMadeCurrentAgainIsRebuiltForSoftware) {
  const struct {
    int32_t failures;
    bool rebuilt;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    SetForceSoftwareGL(false);
    auto d = Device();
    const uint64_t first = d->ContextHandle();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(d->IsAccelerated());  // llvmpipe is a driver
    EglDrawable::ForceCurrentFailures(c.failures);
    const Rect r{0, 0, 8, 16};
    EXPECT_EQ(d->CreateContext(this, &r), 0);
    EglDrawable::ForceCurrentFailures(0);
    EXPECT_EQ(d->ContextHandle() != first, c.rebuilt);
    EXPECT_EQ(GetForceSoftwareGL(), c.rebuilt);
    EXPECT_EQ(d->IsAccelerated(), !c.rebuilt);
    EXPECT_TRUE(d->Drawable()->IsCurrent());
    EXPECT_EQ(d->Drawable()->Width(), 16);
  }
  SetForceSoftwareGL(false);
}

TEST_F(GLDeviceTest, AQuadDrawnInSelectionModeGivesOneHitWithItsName) {
  // Without a geometry window the view spans -1 to 1 part units at zoom 1 and pan 1, 1.
  CurrentView().zoom = 1;
  CurrentView().panX = 1;
  CurrentView().panY = 1;
  COpenGl d;
  std::vector<GLuint> buffer(64, 0);
  EXPECT_EQ(d.EndSelection(this), 0);  // no selection running
  GLViewRecord view;
  // A 2 x 2 pick at the middle of a 4 x 4 drawable: part coordinates -0.5 to 0.5.
  ASSERT_EQ(d.BeginSelection(this, &view, 2, 2, 2, 2, buffer.data(), int32_t(buffer.size()), 0), 0);
  EXPECT_TRUE(COpenGl::IsGLSelecting());
  EXPECT_TRUE(d.HasWindowContext());
  glPushName(7);
  glRectf(-0.5f, -0.5f, 0.5f, 0.5f);  // covers the pick point at the centre
  glLoadName(9);
  glRectf(0.8f, 0.8f, 0.9f, 0.9f);  // far from it
  glPopName();
  EXPECT_EQ(d.EndSelection(this), 1);
  EXPECT_EQ(buffer[0], 1u);  // one name
  EXPECT_EQ(buffer[3], 7u);
  EXPECT_FALSE(d.HasWindowContext());  // made for the selection, gone with it
  EXPECT_FALSE(COpenGl::IsGLSelecting());
}

TEST_F(GLDeviceTest, ReadBackOfARedTopRowShowsRedInThePortsTopRow) {
  auto d = Device(16, 8);
  d->Drawable()->SelectDrawBuffer(true);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 7, 16, 1);  // GL rows count from the bottom
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  GLImage* image = d->ReadBack(false);
  ASSERT_EQ(image->width, 16);
  ASSERT_EQ(image->height, 8);
  EXPECT_EQ(Pixel(*image, 3, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(*image, 3, 1), (std::array<int, 4>{0, 0, 255, 255}));

  // A port taller than the image: only the image's rows land, top down.
  const Rect pr{0, 0, 12, 16};
  CGrafPtr port = NewOffscreenPort(&pr, 32);
  ASSERT_NE(port, nullptr);
  CopyReadBackToPort(image, port, nullptr);
  SetPort(port);
  RGBColor c;
  GetCPixel(5, 0, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.blue, 0);
  GetCPixel(5, 7, &c);
  EXPECT_EQ(c.blue, 0xFFFF);
  EXPECT_EQ(c.red, 0);
  GetCPixel(5, 8, &c);  // below the image: still white
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.green, 0xFFFF);
  // A rectangle inside the port steps by the port's own rows.
  const Rect part{2, 4, 4, 8};
  const Rect whole{0, 0, 12, 16};
  SetPort(port);
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  PaintRect(&whole);
  CopyReadBackToPort(image, port, &part);
  GetCPixel(4, 2, &c);  // image row 2 from the top: blue
  EXPECT_EQ(c.blue, 0xFFFF);
  EXPECT_EQ(c.red, 0);
  GetCPixel(3, 2, &c);  // left of the rectangle
  EXPECT_EQ(c.red, 0xFFFF);
  GetCPixel(4, 4, &c);  // below it
  EXPECT_EQ(c.green, 0xFFFF);
  SetPort(nullptr);
  DisposeOffscreenPort(port);
}

TEST_F(GLDeviceTest, EmptyBoundsGiveAnEmptyImageAndAOnePixelViewport) {
  auto d = std::make_unique<COpenGl>();
  const Rect empty{0, 0, 0, 0};
  ASSERT_EQ(d->CreateContext(this, &empty), 0);
  GLImage* image = d->ReadBack(false);
  EXPECT_TRUE(image->pixels.empty());
  EXPECT_EQ(image->width, 0);
  EXPECT_EQ(CountCalls("glReadPixels"), 0);
  GLViewRecord view;
  ASSERT_EQ(d->Activate(this, &view), 0);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 1);
  EXPECT_EQ(vp[3], 1);

  COpenGl none;
  EXPECT_EQ(none.Activate(this, &view), -1);
  Calls().clear();
  none.Present();  // nothing to present
  EXPECT_TRUE(Calls().empty());
}

TEST_F(GLDeviceTest, SwapHintOffLeavesTheScissorTestAlone) {
  auto d = Device();
  GLViewRecord view;
  ASSERT_EQ(d->Activate(this, &view), 0);
  GetOpenGLRender()->SetPrefsInt(kPrefsUpdateClipSwitch, 0);
  const int32_t r[4] = {1, 1, 5, 5};
  for (bool scissor : {false, true}) {
    if (scissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(d->SetSwapHintRect(r));
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, scissor);
  }
  GetOpenGLRender()->SetPrefsInt(kPrefsUpdateClipSwitch, 1);
  glDisable(GL_SCISSOR_TEST);
  EXPECT_TRUE(d->SetSwapHintRect(r));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 1);
  EXPECT_EQ(box[1], 8 - 5);  // y from the bottom of the 8-pixel-high viewport
  EXPECT_EQ(box[2], 4);
  EXPECT_EQ(box[3], 4);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLDeviceTest, GradientFrameCarriesItsFourColourEntriesToTheCorners) {
  GetOpenGLRender()->SetPrefsInt(kPrefsGradient, 1);
  auto d = Device(64, 48);
  d->ClearFrame(1);
  const GLImage* image = d->ReadBack(false);
  const struct {
    int x, y, entry;
  } corners[] = {{0, 0, 9}, {63, 0, 8}, {0, 47, 6}, {63, 47, 7}};
  for (const auto& c : corners) {
    uint8_t want[3];
    GetOpenGLRender()->TableColor8(c.entry, &want[0], &want[1], &want[2]);
    const auto got = Pixel(*image, c.x, c.y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[size_t(k)], want[k], 4) << "entry " << c.entry << " channel " << k;
  }
  EXPECT_EQ(d->WholeFrame(), 1);
}

TEST_F(GLDeviceTest, PresentCopiesTheBackBufferToTheFrontOne) {
  auto d = Device(8, 8);
  d->Drawable()->SelectDrawBuffer(false);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  d->Drawable()->SelectDrawBuffer(true);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GLViewRecord view;
  d->Activate(this, &view);
  EXPECT_EQ(Pixel(*d->ReadFront(), 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
  d->Present();
  EXPECT_EQ(Pixel(*d->ReadFront(), 2, 2), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(*d->ReadFront(), 7, 7), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(GLDeviceTest, EraseRectFillsWithTheBackgroundAndLeavesTheColourToBeSentAgain) {
  float green[3] = {0, 1, 0};
  std::memcpy(GetOpenGLRender()->Prefs().data() + kPrefsColorTable + 5 * 12, green, 12);
  auto d = Device(16, 8);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Window pixels, y from the top: an orthographic projection of the window as the port
  // drawing sets it up.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 16, 8, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  d->SetColor(0x0000FF);
  const int32_t r[4] = {2, 1, 6, 4};
  d->EraseRect(r);
  EXPECT_EQ(d->CurrentColor(), -1);
  const GLImage* image = d->ReadBack(false);
  EXPECT_EQ(Pixel(*image, 3, 2), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(*image, 5, 3), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(*image, 6, 2), (std::array<int, 4>{0, 0, 0, 255}));  // right edge excluded
  EXPECT_EQ(Pixel(*image, 3, 4), (std::array<int, 4>{0, 0, 0, 255}));  // bottom edge excluded
  EXPECT_EQ(Pixel(*image, 1, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(GLDeviceTest, ProjectionOfPointsAgreesWithTheMatricesWorkedByHand) {
  auto d = Device(20, 10);
  glViewport(0, 0, 20, 10);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -1, 1, -5, 5);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0.5, 0, 0);
  Point3 p[2] = {{0, 0, 0}, {1, 0.5, 2.5}};
  ProjectPoints(p, 2);
  // Mesa keeps its matrices in single precision: agreement to 1e-7.
  constexpr double kTol = 1e-7;
  // x: (x + 0.5 + 2) / 4 x 20; y: (y + 1) / 2 x 10; depth: (-z / 5 + 1) / 2.
  EXPECT_NEAR(p[0].x, 12.5, kTol);
  EXPECT_NEAR(p[0].y, 5, kTol);
  EXPECT_NEAR(p[0].z, 0.5, kTol);
  EXPECT_NEAR(p[1].x, 17.5, kTol);
  EXPECT_NEAR(p[1].y, 7.5, kTol);
  EXPECT_NEAR(p[1].z, 0.25, kTol);
  UnprojectPoints(p, 2);
  EXPECT_NEAR(p[1].x, 1, kTol);
  EXPECT_NEAR(p[1].y, 0.5, kTol);
  EXPECT_NEAR(p[1].z, 2.5, kTol);
}

TEST_F(GLDeviceTest, PickRegionIsTheSelectionRectangleAboutThePickPoint) {
  COpenGl d;
  std::vector<GLuint> buffer(16, 0);
  GLViewRecord view;
  ASSERT_EQ(d.BeginSelection(this, &view, 10, 7, 5, 4, buffer.data(), int32_t(buffer.size()), 0), 0);
  RgnHandle rgn = d.PickRegion();
  const Rect b = (**rgn).rgnBBox;
  EXPECT_EQ(b.left, 10 - 2);
  EXPECT_EQ(b.top, 7 - 2);
  EXPECT_EQ(b.right, 8 + 5);
  EXPECT_EQ(b.bottom, 5 + 4);
  DisposeRgn(rgn);
  EXPECT_EQ(d.EndSelection(this), 0);
}

TEST_F(GLDeviceTest, ImmediateFlushDrawsThePolylineAtTheEndOfAPortCall) {
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  COpenGl& d = r->Private()->CurrentDevice();
  const Rect b{0, 0, 8, 16};
  ASSERT_EQ(d.CreateContext(this, &b), 0);
  d.SetLineStipple(0);
  const Rect pr{0, 0, 8, 16};
  CGrafPtr port = NewOffscreenPort(&pr, 32);
  ASSERT_NE(port, nullptr);
  SetPort(port);
  GLPenState pen;
  d.Polyline().Start(pen);
  d.Polyline().Append(Point{4, 4});
  Calls().clear();
  PortCallEpilogue();  // no immediate flush: nothing
  EXPECT_EQ(CountCalls("glDrawArrays"), 0);
  GLDrawSection section;
  SetImmediateFlush(&section, true);
  PortCallEpilogue();
  EXPECT_EQ(CountCalls("glDrawArrays"), 1);
  EXPECT_GE(CountCalls("glFinish"), 1);  // the epilogue's own flush, whatever the buffer did
  SetImmediateFlush(&section, false);
  SetPort(nullptr);
  DisposeOffscreenPort(port);
  d.DestroyContext(this);
}

}  // namespace
