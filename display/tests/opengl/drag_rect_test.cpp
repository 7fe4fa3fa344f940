// The drag rectangle driven by posted mouse states: it reports the rectangle, shows while the
// mouse moves (in the front buffer under OpenGL, in the port otherwise) and leaves the window's
// pixels as they were.
#include "display/geowindow/display_options.h"
#include "display/opengl/drag_rect.h"
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/gl_test_support.h"
#include "platform/events.h"
#include "solids/bi/testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {
namespace {

using namespace gltest;

// Colours here hold blue in the high byte and red in the low one. Entry 53 is set to red 1, green
// 0.5, blue 0 and comes back as 0x007FFF, and entry 52, pure blue, as 0xFF0000. Without alpha the
// given colour and thickness pass through whatever the pattern flag says; with alpha the thickness
// is 1 even though 2 is asked for.
TEST(DragRectColours, TheStyleAndPatternChooseTheColours) {
  GetOpenGLRender()->ResetPrefs();
  SetTableEntry(53, 1, 0.5f, 0);
  SetTableEntry(52, 0, 0, 1);
  const struct {
    bool alpha, pattern;
    uint32_t fill, frame;
    int32_t thickness;
  } cases[] = {
      {false, false, 0xFFFFFF, 0xFFFFFF, 2},
      {false, true, 0xFFFFFF, 0xFFFFFF, 2},
      {true, false, 0xEF645A, 0xFF9933, 1},
      {true, true, 0x007FFF, 0xFF0000, 1},  // entries 53 and 52, not the given colour
  };
  for (const auto& c : cases) {
    // No case expects a zero, so an output that is left unwritten fails its check.
    uint32_t fill = 0, frame = 0;
    int32_t t = 0;
    DragRectColours(c.alpha, c.pattern, 0xFFFFFF, 2, &fill, &frame, &t);
    EXPECT_EQ(fill, c.fill) << c.alpha << c.pattern;
    EXPECT_EQ(frame, c.frame) << c.alpha << c.pattern;
    EXPECT_EQ(t, c.thickness) << c.alpha << c.pattern;
  }
  GetOpenGLRender()->ResetPrefs();
}

// The script of one drag and the record of what it showed. It lives in a global because the pump
// is a plain function and can't capture the fixture; Drag fills it and PathPump advances it.
struct Path {
  std::vector<Point> global;  // (v, h)
  // Index of the point last posted; reaching the last index means the button has been released.
  size_t at = 0;
  // Escape goes down in the first pass whose number exceeds this, so 2 means pass 3; a negative
  // value means no Escape.
  int escapeAt = -1;
  int passes = 0;
  std::vector<uint32_t> before;
  int changedPasses = 0;  // passes at which the window showed something else than before
  WindowPtr window = nullptr;
};
Path gPath;

// GetCPixel reads the current port, so the port is switched and put back. The high byte of each
// 16-bit channel is kept, red uppermost: {0xFFFF, 0x8000, 0} gives 0xFF8000.
uint32_t PortPixel(GrafPtr port, int h, int v) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBColor c;
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

std::vector<uint32_t> Snapshot(GrafPtr port) {
  std::vector<uint32_t> px;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) px.push_back(PortPixel(port, h, v));
  return px;
}

// Compares before it moves the mouse, so each comparison sees what was drawn for points posted in
// earlier passes. With four points, passes 1 and 2 post the second and third with the button down,
// and pass 3 posts the fourth as the release.
void PathPump(bool loopPass) {
  if (!loopPass) return;
  ++gPath.passes;
  // In pass 1 only the starting point has been posted, so there is no rectangle to look for yet.
  if (gPath.passes > 1 && Snapshot(GrafPtr(gPath.window)) != gPath.before) ++gPath.changedPasses;
  if (gPath.escapeAt >= 0 && gPath.passes > gPath.escapeAt) SetAsyncKeyDown(VK_ESCAPE, true);
  if (gPath.at + 1 < gPath.global.size()) {
    ++gPath.at;
    SetMouseState(gPath.global[gPath.at], gPath.at + 1 < gPath.global.size());
  }
}

class DragRect : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    SetGLCallChecking(true);
    ClearGLErrors();
    source_.count = [this] { return int32_t(bodies_.size()); };
    // Solids are numbered from 1, so index 1 answers bodies_[0]; 0 or an index past the end
    // answers false.
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > bodies_.size()) return false;
      out->body = bodies_[size_t(i - 1)];
      out->type = 1;
      return true;
    };
    // The source is registered by address and its callbacks capture this fixture, so TearDown must
    // unregister it before the fixture goes.
    SetDisplaySolidSource(&source_);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    SetTableEntry(5, 0, 0.5f, 0);
    bodies_.push_back(BiPrimitiveBlock({-6, -4, -1}, {6, 4, 1}));
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    SetAsyncKeyDown(VK_ESCAPE, false);
    FlushEvents(0xFFFF, 0);
    // Read while checking is still on, so that GL errors raised during the test body are reported
    // here.
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    SetDisplaySolidSource(nullptr);
    COpenGLRender* r = GetOpenGLRender();
    r->InvalidateDisplayLists(-1);
    r->Private()->RemoveDrawables();
    r->ResetPrefs();
    r->UseOpenGL();
    BiDatabaseClose();
    GeoWindowTest::TearDown();
  }
  // The picture: through OpenGL (a frame with the box), or the port's own content.
  void Picture(bool gl) {
    COpenGLRender* r = GetOpenGLRender();
    if (gl) {
      r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
      r->PrepareWindow(window_, offscreen_);
      r->AttachWindow(window_);
      ASSERT_TRUE(IsGLActive());
      r->BeginWindowDraw(nullptr);
      r->SetMarkChanges(true);
      r->ClearFrame();
      MarkGLDrawn(true);
      r->DrawSolidsPass();
      r->SetMarkChanges(false);
      r->EndWindowDraw();
    } else {
      r->SetPrefsInt(kPrefsOpenGLSwitch, 0);
      Fill(window_, 0x336699);
      GrafPtr saved = GetQDPort();
      SetPort(window_);
      const RGBColor c{0xFFFF, 0x8000, 0};
      RGBForeColor(&c);
      // Top, left, bottom, right. The test's drag from (30, 40) to (90, 120) crosses the box's top
      // left corner, so restoring the pixels involves both colours.
      const Rect box{40, 50, 100, 150};
      PaintRect(&box);
      SetPort(saved);
    }
  }
  // Drags along the local path (v, h); the last point is the release.
  bool Drag(const std::vector<Point>& local, int escapeAt, Rect* out) {
    gPath = Path{};
    gPath.window = window_;
    gPath.escapeAt = escapeAt;
    // Only v shifts: local {30, 40} is posted as {50, 40}. The cast is needed because the sum is
    // an int.
    for (const Point& p : local) gPath.global.push_back(Point{int16_t(p.v + 20), p.h});  // the window's top is 20
    gPath.before = Snapshot(window_);
    // The button must be down before tracking starts, as TrackDragRect answers false at once when
    // it is up.
    SetMouseState(gPath.global.front(), true);
    SetEventSourcePump(PathPump);
    const bool dragged = GetOpenGLRender()->TrackDragRect(window_, local.front().h, local.front().v, 7, 0xFFFFFF, 2,
                                                          out, 0, 0);
    SetEventSourcePump(nullptr);
    SetAsyncKeyDown(VK_ESCAPE, false);
    SetMouseState(Point{0, 0}, false);
    return dragged;
  }

  DisplaySolidSource source_;
  std::vector<CBiId> bodies_;
};

// Every form of the feedback shows while dragging and leaves the window's pixels as they were.
TEST_F(DragRect, TheRectangleShowsWhileDraggedAndLeavesThePictureAsItWas) {
  const struct {
    bool gl;
    int32_t alpha;
  } cases[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
  for (const auto& c : cases) {
    Picture(c.gl);
    // A failed ASSERT inside Picture leaves only that helper, so the state is asserted again here
    // to stop the test itself.
    ASSERT_EQ(IsGLActive(), c.gl);
    GetOpenGLRender()->SetPrefsInt(3156, c.alpha);
    Rect r{};
    EXPECT_TRUE(Drag({{30, 40}, {50, 70}, {60, 90}, {90, 120}}, -1, &r)) << c.gl << c.alpha;
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.bottom, 90);
    EXPECT_EQ(r.right, 120);
    // Passes 2 and 3 are the ones that can see the rectangle before the release takes effect,
    // hence at least two.
    EXPECT_GE(gPath.changedPasses, 2) << c.gl << c.alpha;
    EXPECT_TRUE(Snapshot(window_) == gPath.before) << c.gl << c.alpha;
  }
}

// The answer and the rectangle: more than the minimum both ways; clamped to the window's top and
// left; Escape gives the empty rectangle; a rectangle of 6 pixels draws nothing under OpenGL.
TEST_F(DragRect, TheAnswerFollowsTheMinimumTheWindowAndEscape) {
  // One picture serves all the cases, because each drag has to leave the pixels as it found them.
  Picture(true);
  // The minimum passed is 7 and must be exceeded: 7 high by 40 wide answers false, 8 by 8 answers
  // true. Dragging up and left to {-25, -35} swaps the corners and clamps them, giving {0, 0, 30,
  // 40}. Most paths repeat their second point, so pass 2 sees that rectangle before the release at
  // the same place.
  const struct {
    std::vector<Point> path;
    int escapeAt;
    bool dragged;
    Rect rect;
    bool drawn;
  } cases[] = {
      {{{30, 40}, {37, 80}, {37, 80}}, -1, false, {30, 40, 37, 80}, true},
      {{{30, 40}, {70, 47}, {70, 47}}, -1, false, {30, 40, 70, 47}, true},
      {{{30, 40}, {38, 48}, {38, 48}}, -1, true, {30, 40, 38, 48}, true},
      {{{30, 40}, {-20, -30}, {-25, -35}}, -1, true, {0, 0, 30, 40}, true},
      {{{30, 40}, {36, 100}, {36, 100}}, -1, false, {30, 40, 36, 100}, false},
      {{{30, 40}, {60, 90}, {90, 120}, {95, 130}, {96, 131}}, 2, false, {30, 40, 30, 40}, true},
  };
  for (const auto& c : cases) {
    Rect r{};
    EXPECT_EQ(Drag(c.path, c.escapeAt, &r), c.dragged) << c.rect.bottom << " " << c.rect.right;
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(gPath.changedPasses > 0, c.drawn) << c.rect.bottom << " " << c.rect.right;
    EXPECT_TRUE(Snapshot(window_) == gPath.before);
  }
  // A button already up: false at once, nothing drawn.
  SetMouseState(Point{50, 50}, false);
  Rect r{};
  EXPECT_FALSE(GetOpenGLRender()->TrackDragRect(window_, 40, 30, 7, 0xFFFFFF, 2, &r, 0, 0));
}

// A second, ordinary window shows that the answer depends on the window and not merely on being
// one; null answers false.
TEST_F(DragRect, OnlyTheGeometryWindowAndItsViewsAreOfTheGeometryClass) {
  EXPECT_TRUE(IsGeomWindowClass(window_));
  Rect b{200, 200, 260, 300};
  WindowPtr other = NewCWindow(nullptr, &b, nullptr, true, plainDBox, WindowPtr(-1), false, 0);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(IsGeomWindowClass(other));
  EXPECT_FALSE(IsGeomWindowClass(nullptr));
  DisposeWindow(other);
}

}  // namespace
}  // namespace geowin
