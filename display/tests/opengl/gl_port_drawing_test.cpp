// The port drawing of the geometry window under OpenGL, on a real surfaceless EGL context: the
// pen snapshot applied per verb, the oval outlines, and the GL procedures of the window's port
// checked against the toolbox's own drawing of the same calls in an offscreen port.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_bitmap_font.h"
#include "display/opengl/gl_bitmap_text.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_draw_calls.h"
#include "display/opengl/gl_outline_text.h"
#include "display/opengl/gl_port_drawing.h"
#include "display/opengl/gl_state_scopes.h"
#include "display/opengl/gl_triads.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/geowindow/freehand_manipulator.h"
#include "display/tests/support/gl_window_pass_fixture.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "display/tests/support/gl_test_support.h"
#include "platform/toolbox_util.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {
namespace {

using namespace gltest;

class GLPortDrawingTest : public GLWindowPassTest {
 protected:
  void SetUp() override {
    GLWindowPassTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ClearOvalOutlineCache();
    Calls().clear();
    SetGLCallObserver([](const char* call) { Calls().push_back(call); });
  }
  void TearDown() override {
    SetCornerTriadQueries(CornerTriadQueries());
    SetGLCallObserver(nullptr);
    GLWindowPassTest::TearDown();
  }
  void CheckAttached() override { ASSERT_TRUE(GetOpenGLRender()->PortProcsInstalled(window_)); }
  // The toolbox's drawing of the same calls, in a white offscreen port of the window's size.
  static PixelRows PortPicture(const std::function<void()>& draw) {
    GrafPtr saved = GetQDPort();
    const Rect r{0, 0, kHeight, kWidth};
    CGrafPtr port = NewOffscreenPort(&r, 32);
    SetPort(port);
    draw();
    PixelRows out;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) out.push_back(Px(port, h, v));
    DisposeOffscreenPort(port);
    SetPort(saved);
    return out;
  }
  static uint32_t At(const PixelRows& p, int h, int v) { return p[size_t(v) * kWidth + size_t(h)]; }
  static int Differ(const PixelRows& a, const PixelRows& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  static int CountIn(const PixelRows& p, uint32_t c) {
    int n = 0;
    for (uint32_t v : p) n += v == c;
    return n;
  }
};

// ---- The oval outline cache -----------------------------------------------------------------

TEST_F(GLPortDrawingTest, OvalOutlinesHaveOnePointPerPixelAndAHalfOfTheXRadius) {
  const struct {
    int16_t w, h;
    size_t n;  // points before the closing copy
  } cases[] = {{100, 50, 209}, {2, 2, 12}, {1000, 40, 1024}, {3, 9, 12}, {20, 20, 41}};
  for (const auto& c : cases) {
    const Rect r{10, 20, int16_t(10 + c.h), int16_t(20 + c.w)};
    const auto& pts = GetOvalOutline(r);
    ASSERT_EQ(pts.size(), c.n + 1) << c.w << "x" << c.h;
    EXPECT_EQ(pts.back(), pts.front()) << "closed by a copy of the first point";
    const double rx = c.w / 2, ry = c.h / 2;
    EXPECT_DOUBLE_EQ(pts.front().first, 2 * rx);
    EXPECT_DOUBLE_EQ(pts.front().second, ry);
    for (const auto& [x, y] : pts) {
      // Relative to the top-left corner, on the ellipse of the half sizes (independent form).
      const double e = std::pow((x - rx) / rx, 2) + std::pow((y - ry) / ry, 2);
      EXPECT_NEAR(e, 1.0, 1e-9);
    }
  }
}

TEST_F(GLPortDrawingTest, TheOvalCacheCountsUsesAndEmptiesWholeAtTheEleventhSize) {
  for (int16_t w = 10; w < 20; ++w) GetOvalOutline(Rect{0, 0, 8, w});
  EXPECT_EQ(OvalOutlineCacheSize(), 10u);
  const Rect again{5, 5, 13, 15};  // the size 10 x 8 at another place
  GetOvalOutline(again);
  GetOvalOutline(again);
  EXPECT_EQ(OvalOutlineUseCount(again), 2);
  EXPECT_EQ(OvalOutlineCacheSize(), 10u);
  GetOvalOutline(Rect{0, 0, 8, 40});
  EXPECT_EQ(OvalOutlineCacheSize(), 1u);
  EXPECT_EQ(OvalOutlineUseCount(again), -1);
}

// ---- The pen snapshot -----------------------------------------------------------------------

TEST_F(GLPortDrawingTest, ThePenSnapshotSetsStippleLogicOpAndScissorByVerb) {
  Begin();
  COpenGl* dev = GetOpenGLRender()->CurrentDevice();
  auto stippleOf = [] {
    GLubyte mask[128];
    glGetPolygonStipple(mask);
    return std::vector<uint8_t>(mask, mask + 8);  // two rows, four bytes each
  };
  const struct {
    const char* what;
    int16_t width;
    const Pattern* pen;
    int16_t mode;
    int32_t verb;
    int32_t lineKind;  // 0 solid, 1 dashed, 2 dotted
    bool polygonStipple;
    uint8_t row0, row1;  // the mask's first two rows when on
  } cases[] = {
      {"solid pen", 1, &qd.black, patCopy, 0, 0, false, 0, 0},
      {"grey pen, width 1", 1, &qd.gray, patCopy, 0, 2, true, qd.gray.pat[0], qd.gray.pat[1]},
      {"grey pen, width 2", 2, &qd.gray, patCopy, 0, 0, true, qd.gray.pat[0], qd.gray.pat[1]},
      {"light grey pen", 1, &qd.ltGray, patCopy, 0, 1, true, qd.ltGray.pat[0], qd.ltGray.pat[1]},
      {"paint in pattern XOR takes the outline pattern", 1, &qd.black, patXor, 1, 0, true, qd.gray.pat[0],
       qd.gray.pat[1]},
      {"paint in copy takes the pen's", 1, &qd.black, patCopy, 1, 0, false, 0, 0},
      {"invert flips every pixel", 1, &qd.gray, patCopy, 3, 2, false, 0, 0},
      {"erase with the white back pattern is solid", 1, &qd.black, patCopy, 2, 0, false, 0, 0},
      {"fill takes the fill pattern", 1, &qd.black, patCopy, 4, 0, true, qd.dkGray.pat[0], qd.dkGray.pat[1]},
  };
  for (const auto& c : cases) {
    PenSize(c.width, c.width);
    PenPat(c.pen);
    PenMode(c.mode);
    window_->fillPat = qd.dkGray;
    GLPenState s;
    CopyPortPen(&s, window_, 0);
    dev->PenState().notColorPort = 1;
    EXPECT_TRUE(ApplyPenState(s, c.verb, false)) << c.what;
    EXPECT_EQ(dev->StippleKind(), c.lineKind) << c.what;
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE, c.lineKind != 0) << c.what;
    EXPECT_EQ(glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE, c.polygonStipple) << c.what;
    if (c.polygonStipple) {
      const std::vector<uint8_t> m = stippleOf();
      EXPECT_EQ(m, (std::vector<uint8_t>{c.row0, c.row0, c.row0, c.row0, c.row1, c.row1, c.row1, c.row1})) << c.what;
    }
    GLint op = 0;
    glGetIntegerv(GL_LOGIC_OP_MODE, &op);
    EXPECT_EQ(GLenum(op), c.mode == patXor ? GLenum(GL_INVERT) : GLenum(GL_COPY)) << c.what;
  }
  // The same snapshot again sends nothing.
  GLPenState s;
  CopyPortPen(&s, window_, 0);
  Calls().clear();
  EXPECT_FALSE(ApplyPenState(s, 4, false));
  EXPECT_TRUE(Calls().empty());

  // The clip box: empty turns the scissor test off, else the box in GL's rows from the bottom.
  const Rect clip{10, 20, 30, 60};
  ClipRect(&clip);
  CopyPortPen(&s, window_, 0);
  EXPECT_TRUE(ApplyPenState(s, 1, false));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
  EXPECT_EQ(box[0], 20);
  EXPECT_EQ(box[1], kHeight - 30);
  EXPECT_EQ(box[2], 40);
  EXPECT_EQ(box[3], 20);
  const Rect none{0, 0, 0, 0};
  ClipRect(&none);
  CopyPortPen(&s, window_, 0);
  EXPECT_TRUE(ApplyPenState(s, 1, false));
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
}

TEST_F(GLPortDrawingTest, WithoutACurrentDrawableTheDefaultDeviceServes) {
  CPrivateOpenGLRenderData* data = GetOpenGLRender()->Private();
  ASSERT_NE(data, nullptr);
  data->current = -1;
  EXPECT_EQ(&data->CurrentDevice(), &data->defaultDevice);
  EXPECT_EQ(data->CurrentPort(), nullptr);
  EXPECT_EQ(data->CurrentImagePort(), nullptr);
  EXPECT_FALSE(data->CurrentDrawableValid());
  EXPECT_EQ(&data->FindDeviceForPort(window_), &data->defaultDevice);
  data->SetCurrentImagePort(offscreen_);  // nothing to set it on
  GetOpenGLRender()->PrepareWindow(window_, offscreen_);
  EXPECT_EQ(data->CurrentPort(), window_);
  EXPECT_EQ(data->CurrentImagePort(), offscreen_);
  EXPECT_EQ(&data->FindDeviceForPort(window_), &data->CurrentDevice());
  data->current = 7;  // out of range
  EXPECT_EQ(&data->CurrentDevice(), &data->defaultDevice);
}

// ---- The procedures against the toolbox -----------------------------------------------------

// Every pixel GL set lies within one pixel of one the toolbox set, and the counts are alike.
void ExpectNear(const PixelRows& gl, const PixelRows& port, const std::string& what) {
  int far = 0, glInk = 0, portInk = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) {
      const bool ink = gl[size_t(v) * kWidth + size_t(h)] != 0xFFFFFF;
      glInk += ink;
      portInk += port[size_t(v) * kWidth + size_t(h)] != 0xFFFFFF;
      if (!ink) continue;
      bool near = false;
      for (int dv = -1; dv <= 1 && !near; ++dv)
        for (int dh = -1; dh <= 1 && !near; ++dh) {
          const int x = h + dh, y = v + dv;
          near = x >= 0 && y >= 0 && x < kWidth && y < kHeight && port[size_t(y) * kWidth + size_t(x)] != 0xFFFFFF;
        }
      far += !near;
    }
  EXPECT_EQ(far, 0) << what;
  EXPECT_GT(glInk, 0) << what;
  EXPECT_NEAR(double(glInk), double(portInk), 0.25 * portInk + 8) << what;
}

TEST_F(GLPortDrawingTest, VerbsAgainstShapesDrawWhatTheToolboxDraws) {
  Begin();
  const Rect rect{30, 40, 90, 150};
  RgnHandle rgn = NewRgn(), two = NewRgn();
  const Rect a{20, 20, 60, 80}, b{70, 100, 120, 170};
  RectRgn(rgn, &a);
  RectRgn(two, &b);
  UnionRgn(rgn, two, rgn);
  DisposeRgn(two);
  PolyHandle poly = OpenPoly();
  MoveTo(30, 20), LineTo(170, 40), LineTo(90, 130), LineTo(30, 20);
  ClosePoly();
  const RGBColor red{0xFFFF, 0, 0};
  auto pen = [&](int16_t width) {
    RGBForeColor(&red);
    PenNormal();
    PenSize(width, width);
  };
  struct Case {
    const char* what;
    std::function<void()> draw;
    bool exact;  // pixel for pixel, else within one pixel
  };
  const Case cases[] = {
      {"paint rect", [&] { PaintRect(&rect); }, true},
      {"fill rect", [&] { FillRect(&rect, &qd.black); }, true},
      {"invert rect", [&] { InvertRect(&rect); }, true},
      {"frame rect", [&] { FrameRect(&rect); }, false},
      {"paint region", [&] { PaintRgn(rgn); }, true},
      {"fill region", [&] { FillRgn(rgn, &qd.black); }, true},
      {"frame region", [&] { FrameRgn(rgn); }, true},
      {"frame region, pen 3", [&] { PenSize(3, 3), FrameRgn(rgn); }, true},
      {"paint oval", [&] { PaintOval(&rect); }, true},
      {"invert oval", [&] { InvertOval(&rect); }, true},
      {"fill oval", [&] { FillOval(&rect, &qd.black); }, true},
      {"frame oval", [&] { FrameOval(&rect); }, false},
      {"paint polygon", [&] { PaintPoly(poly); }, false},
      {"invert polygon", [&] { InvertPoly(poly); }, false},
      {"frame polygon", [&] { FramePoly(poly); }, false},
      {"lines", [&] { MoveTo(10, 10), LineTo(190, 140), LineTo(190, 10), Line(-100, 0); }, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    SetPort(window_);
    pen(1);
    c.draw();
    const PixelRows gl = GLPicture();
    const PixelRows port = PortPicture([&] {
      pen(1);
      c.draw();
    });
    if (c.exact) EXPECT_EQ(Differ(gl, port), 0) << c.what;
    else ExpectNear(gl, port, c.what);
  }
  // Erasing and the verbs the procedures leave out draw nothing here.
  ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
  SetPort(window_);
  pen(1);
  EraseOval(&rect);
  ErasePoly(poly);
  EXPECT_EQ(CountIn(GLPicture(), 0xFFFFFF), kWidth * kHeight);
  KillPoly(poly);
  DisposeRgn(rgn);
}

// Inverting flips every pixel also when the pen state is applied anew for it: each invert
// below comes right after a drawing in another pen state.
TEST_F(GLPortDrawingTest, InvertAfterAPenStateChangeFlipsEveryPixel) {
  Begin();
  // The first drawing lies apart from the shape: only the shape's pixels are compared exactly.
  const Rect rect{30, 40, 90, 150}, first{100, 160, 130, 190};
  PolyHandle poly = OpenPoly();
  MoveTo(30, 20), LineTo(170, 40), LineTo(90, 130), LineTo(30, 20);
  ClosePoly();
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  struct Case {
    const char* what;
    std::function<void()> before;  // leaves a pen state the shape's drawing has to change
    std::function<void()> draw;
    bool exact;
  };
  const Case cases[] = {
      {"invert rect after a blue paint", [&] { RGBForeColor(&blue), PaintRect(&first); },
       [&] { InvertRect(&rect); }, true},
      {"invert rect after a wide pen", [&] { PenSize(3, 3), FrameRect(&first), PenNormal(); },
       [&] { InvertRect(&rect); }, true},
      {"invert oval after a blue paint", [&] { RGBForeColor(&blue), PaintRect(&first); },
       [&] { InvertOval(&rect); }, false},
      {"invert polygon after a blue paint", [&] { RGBForeColor(&blue), PaintRect(&first); },
       [&] { InvertPoly(poly); }, false},
  };
  for (const Case& c : cases) {
    auto calls = [&] {
      PenNormal();
      RGBForeColor(&red);
      c.before();
      RGBForeColor(&red);
      c.draw();
    };
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    SetPort(window_);
    calls();
    const PixelRows gl = GLPicture();
    const PixelRows port = PortPicture(calls);
    if (c.exact) {
      int differ = 0, ink = 0;
      for (int v = rect.top; v < rect.bottom; ++v)
        for (int h = rect.left; h < rect.right; ++h) {
          differ += At(gl, h, v) != At(port, h, v);
          ink += At(port, h, v) != 0xFFFFFFu;
        }
      EXPECT_EQ(differ, 0) << c.what;
      EXPECT_EQ(ink, (rect.bottom - rect.top) * (rect.right - rect.left)) << c.what;
    } else {
      ExpectNear(gl, port, c.what);
    }
  }
  KillPoly(poly);
}

TEST_F(GLPortDrawingTest, ErasingWithABlackBackColourPaintsTheWindowBackground) {
  Begin();
  SetTableEntry(5, 0, 0, 1);  // a blue window background
  const RGBColor black{0, 0, 0}, grey{0x8080, 0x8080, 0x8080};
  const Rect r{10, 10, 40, 60};
  RGBBackColor(&black);
  EraseRect(&r);
  RGBBackColor(&grey);
  const Rect g{50, 10, 80, 60};
  EraseRect(&g);
  const PixelRows p = GLPicture();
  EXPECT_EQ(At(p, 10, 10), 0x0000FFu);
  EXPECT_EQ(At(p, 59, 39), 0x0000FFu);
  EXPECT_EQ(At(p, 60, 39), 0xFFFFFFu);  // the right edge is outside
  EXPECT_EQ(At(p, 30, 60), 0x808080u);
  EXPECT_EQ(CountIn(p, 0x0000FF), 50 * 30);
  EXPECT_EQ(CountIn(p, 0x808080), 50 * 30);
}

TEST_F(GLPortDrawingTest, APatternXorOvalPaintIsARectangleWithFourWhiteCornerPoints) {
  SetTableEntry(5, 0, 0, 0);
  Begin();
  SetTableEntry(5, 0, 0, 0);
  ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
  SetPort(window_);
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PenPat(&qd.black);
  PenMode(patXor);
  const Rect r{20, 30, 40, 70};
  PaintOval(&r);
  const PixelRows p = GLPicture();
  // Grown one pixel to the left and top; the quad inverts the black background under the grey
  // stipple of the XOR outlines, and the four points flip single pixels, two of them one pixel
  // below the quad.
  const int left = 29, top = 19, right = 70, bottom = 40;
  int outside = 0, inside = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) {
      const bool in = h >= left && h < right && v >= top && v < bottom;
      if (At(p, h, v) != 0 && !in && !(v == bottom && (h == left || h == right - 1))) ++outside;
      if (in) inside += At(p, h, v) == 0xFFFFFF;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(At(p, left, bottom), 0xFFFFFFu);
  EXPECT_EQ(At(p, right - 1, bottom), 0xFFFFFFu);
  EXPECT_EQ(At(p, left - 1, bottom), 0u);
  EXPECT_NEAR(inside, (right - left) * (bottom - top) / 2, 4);
  // Exclusive or: the same paint again takes everything back.
  SetPort(window_);
  PaintOval(&r);
  EXPECT_EQ(CountIn(GLPicture(), 0), kWidth * kHeight);
}

TEST_F(GLPortDrawingTest, RecordingARegionOrPolygonGivesTheToolboxResultAndDrawsNothing) {
  Begin();
  auto record = [](GrafPtr port) {
    SetPort(port);
    OpenRgn();
    const Rect outer{10, 10, 60, 90}, inner{20, 20, 40, 50};
    FrameRect(&outer);
    FrameOval(&inner);
    RgnHandle rgn = NewRgn();
    CloseRgn(rgn);
    return rgn;
  };
  Calls().clear();
  RgnHandle gl = record(window_);
  EXPECT_EQ(CountCalls("glEnd"), 0);
  const Rect pr{0, 0, kHeight, kWidth};
  CGrafPtr plain = NewOffscreenPort(&pr, 32);
  RgnHandle port = record(plain);
  EXPECT_TRUE(EqualRgn(gl, port));
  EXPECT_FALSE(EmptyRgn(gl));
  SetPort(window_);
  PolyHandle poly = OpenPoly();
  MoveTo(5, 5), LineTo(50, 5), LineTo(50, 40), LineTo(5, 5);
  ClosePoly();
  EXPECT_EQ(PolyPointCount(poly), 4);
  EXPECT_EQ(CountCalls("glEnd"), 0);
  KillPoly(poly);
  DisposeRgn(gl);
  DisposeRgn(port);
  DisposeOffscreenPort(plain);
}

// ---- Text -----------------------------------------------------------------------------------

TEST_F(GLPortDrawingTest, TheTextBytesKeepPercentSignsDropControlsAndStopAt511) {
  const struct {
    std::string in, out;
  } cases[] = {{"50%", "50%"}, {"%s%n", "%s%n"}, {"a\tb\r\nc", "abc"}, {"x\x85", "x..."}, {"\x1f", ""}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> b = PortTextBytes(reinterpret_cast<const uint8_t*>(c.in.data()), int32_t(c.in.size()));
    EXPECT_EQ(std::string(b.begin(), b.end()), c.out) << c.in;
  }
  const std::string longText(40000, 'W');
  EXPECT_EQ(PortTextBytes(reinterpret_cast<const uint8_t*>(longText.data()), 40000).size(), 511u);
  // In a double-byte script a two-byte character is kept whole, though its second byte be 0x85
  // (Shift-JIS 0x8185 and 0x8285); a lead byte without a trail byte is a byte of its own.
  SetFontScript(smJapanese);
  const struct {
    std::string in, out;
  } japanese[] = {{"\x81\x85", "\x81\x85"},
                  {"a\x82\x85%", "a\x82\x85%"},
                  {"\x82\xA0\x85", "\x82\xA0..."},
                  {"\x81\x1F", "\x81"},
                  {"\x85", "..."}};
  for (const auto& c : japanese) {
    const std::vector<uint8_t> b = PortTextBytes(reinterpret_cast<const uint8_t*>(c.in.data()), int32_t(c.in.size()));
    EXPECT_EQ(std::string(b.begin(), b.end()), c.out) << c.in;
  }
  // A character cut by the 511-byte copy: its lead byte stays a byte of its own.
  std::string cut(510, 'a');
  cut += "\x82\x85";
  const std::vector<uint8_t> b = PortTextBytes(reinterpret_cast<const uint8_t*>(cut.data()), int32_t(cut.size()));
  ASSERT_EQ(b.size(), 511u);
  EXPECT_EQ(b.back(), 0x82);
  SetFontScript(smRoman);
}

TEST_F(GLPortDrawingTest, TextDrawsTheToolboxGlyphsAndMovesThePenByItsWidth) {
  Begin();
  const RGBColor blue{0, 0, 0xFFFF};
  auto style = [&] {
    RGBForeColor(&blue);
    TextFont(0);
    TextSize(14);
    TextMode(srcOr);
  };
  const struct {
    std::string text, drawn;
  } cases[] = {{"50% off", "50% off"}, {"%s%n", "%s%n"}, {"a\x01\x02z", "az"}};
  for (const auto& c : cases) {
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    SetPort(window_);
    style();
    MoveTo(20, 60);
    DrawText(c.text.data(), 0, int16_t(c.text.size()));
    const int16_t width = TextWidth(c.drawn.data(), 0, int16_t(c.drawn.size()));
    EXPECT_EQ(window_->pnLoc.h, 20 + width) << c.text;
    const PixelRows gl = GLPicture();
    int16_t portPen = 0;
    const PixelRows port = PortPicture([&] {
      style();
      MoveTo(20, 60);
      DrawText(c.drawn.data(), 0, int16_t(c.drawn.size()));
      portPen = GetQDPort()->pnLoc.h;
    });
    EXPECT_EQ(window_->pnLoc.h, portPen) << c.text;
    EXPECT_GT(CountIn(port, 0x0000FF), 20) << c.text;
    EXPECT_EQ(Differ(gl, port), 0) << c.text;
  }
  // A text longer than the buffer: its first 511 bytes are drawn.
  SetPort(window_);
  style();
  MoveTo(0, 100);
  const std::string longText(32767, 'i');
  DrawText(longText.data(), 0, 32767);
  EXPECT_EQ(window_->pnLoc.h, TextWidth(longText.data(), 0, 511));
}

// A label drawn as its letter and then its number, in two calls: the second text starts where
// the toolbox's pen would have it, so the pixels are the toolbox's.
TEST_F(GLPortDrawingTest, ATextDrawnInPiecesKeepsTheToolboxSpacing) {
  Begin();
  const RGBColor yellow{0xFFFF, 0xFFFF, 0};
  const std::vector<std::vector<std::string>> cases = {{"P", "2"}, {"L", "3", "x"}, {"C", "12"}};
  for (const auto& pieces : cases) {
    auto draw = [&] {
      RGBForeColor(&yellow);
      TextFont(0);
      TextSize(12);
      TextMode(srcOr);
      MoveTo(30, 40);
      for (const std::string& p : pieces) DrawText(p.data(), 0, int16_t(p.size()));
    };
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    SetPort(window_);
    draw();
    const PixelRows gl = GLPicture();
    const PixelRows port = PortPicture(draw);
    EXPECT_GT(CountIn(port, 0xFFFF00), 10) << pieces[0];
    EXPECT_EQ(Differ(gl, port), 0) << pieces[0] << pieces[1];
  }
}

// ---- Bits -----------------------------------------------------------------------------------

TEST_F(GLPortDrawingTest, ABitCopyKeepsMagentaTransparentAndWithoutGLCopiesUnscaled) {
  Begin();
  const Rect sr{0, 0, 4, 4};
  CGrafPtr src = NewOffscreenPort(&sr, 32);
  SetPort(src);
  const RGBColor green{0, 0xFFFF, 0}, magenta{0xFFFF, 0, 0xFFFF};
  RGBForeColor(&green);
  PaintRect(&sr);
  SetCPixel(1, 1, &magenta);
  SetPort(window_);
  const Rect dst{10, 10, 14, 14};
  CopyBits(&src->portBits, &window_->portBits, &sr, &dst, srcCopy, nullptr);
  const PixelRows p = GLPicture();
  EXPECT_EQ(At(p, 10, 10), 0x00FF00u);
  EXPECT_EQ(At(p, 13, 13), 0x00FF00u);
  EXPECT_EQ(At(p, 11, 11), 0xFFFFFFu) << "the key colour is transparent";
  EXPECT_EQ(CountIn(p, 0x00FF00), 15);
  // As a texture (display flag 0x1): the same pixels.
  GetOpenGLRender()->SetPrefsInt(kPrefsFlagWord, 1);
  ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
  SetPort(window_);
  Calls().clear();
  CopyBits(&src->portBits, &window_->portBits, &sr, &dst, srcCopy, nullptr);
  EXPECT_EQ(CountCalls("glDrawPixels"), 0);
  EXPECT_GT(CountCalls("glTexImage2D") + CountCalls("glTexSubImage2D"), 0);
  EXPECT_EQ(Differ(GLPicture(), p), 0);
  GetOpenGLRender()->SetPrefsInt(kPrefsFlagWord, 0);

  // OpenGL off with the procedures still in the port: a stretched copy goes into the port's
  // pixels at the destination size, from the source's top-left, unscaled.
  GetOpenGLRender()->SetPrefsInt(kPrefsOpenGLSwitch, 0);
  ASSERT_FALSE(IsGLActive());
  Fill(window_, 0xFFFFFF);
  SetPort(window_);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  const Rect big{20, 20, 28, 28};
  CopyBits(&src->portBits, &window_->portBits, &sr, &big, srcCopy, nullptr);
  EXPECT_EQ(Px(window_, 20, 20), 0x00FF00u);
  EXPECT_EQ(Px(window_, 23, 23), 0x00FF00u);
  EXPECT_EQ(Px(window_, 21, 21), 0xFF00FFu);  // one pixel: not stretched to two
  EXPECT_EQ(Px(window_, 22, 22), 0x00FF00u);
  EXPECT_EQ(Px(window_, 24, 24), 0xFFFFFFu);  // beyond the source: white
  DisposeOffscreenPort(src);
}

// ---- The toolpath cache's calls ---------------------------------------------------------------

TEST_F(GLPortDrawingTest, APointMarkerIsASphereOfThreeAndAHalfPixelsAtItsPoint) {
  Begin();
  const RGBColor red{0xFFFF, 0, 0};
  {
    GLDrawBatch batch(true);
    EXPECT_EQ(GetOpenGLRender()->IsDrawingBack(), 1) << "the pass's buffer";
    SetGLColorFromPort(red);
    glDisable(GL_LIGHTING);
    GLDrawPointMarker(TPt3d{0, 0, 0});
  }
  EXPECT_EQ(GetOpenGLRender()->IsDrawingBack(), 1);
  const PixelRows p = GLPicture();
  // The world origin is at the window's centre (100, 75) in this view.
  int n = 0;
  double sx = 0, sy = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h)
      if (At(p, h, v) != 0xFFFFFF) ++n, sx += h + 0.5, sy += v + 0.5;
  ASSERT_GT(n, 0);
  EXPECT_NEAR(sx / n, 100, 0.75);
  EXPECT_NEAR(sy / n, 75, 0.75);
  EXPECT_NEAR(n, 3.14159 * 3.5 * 3.5, 10);
}

TEST_F(GLPortDrawingTest, ADashedPolylineIsDashedOverTheBackgroundAndTheStippleGoesAfter) {
  Begin();
  EndPortDrawing(nullptr);
  glDisable(GL_LIGHTING);
  COpenGl* dev = GetOpenGLRender()->CurrentDevice();
  const RGBColor red{0xFFFF, 0, 0};
  SetPathColor(red);
  Calls().clear();
  // From the world origin along x, in the 3-D matrices of the view.
  DrawPolyline({TPt3f{0, 0, 0}, TPt3f{8, 0, 0}}, true);
  EXPECT_EQ(dev->StippleKind(), 0);
  EXPECT_EQ(CountCalls("glEnd"), 2) << "a background pass and the dashes";
  const PixelRows p = GLPicture();
  int red_ = 0;
  for (int h = 0; h < kWidth; ++h) red_ += At(p, h, 75) == 0xFF0000 || At(p, h, 74) == 0xFF0000;
  EXPECT_GT(red_, 10);
  Calls().clear();
  DrawPolyline({TPt3f{0, 0, 0}, TPt3f{0, 4, 0}}, false);
  EXPECT_EQ(CountCalls("glEnd"), 1);
}

// ---- GL state scopes and overlay shapes ---------------------------------------------------------

TEST_F(GLPortDrawingTest, APathOverlayStateMadeWithoutGLHoldsNothing) {
  Calls().clear();
  {
    PathOverlayStateHolder holder;
    EXPECT_FALSE(holder.Holds());
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(GLPortDrawingTest, ThePathOverlayStateSetsTheFlatStateAndPutsItBack) {
  Begin();
  EndPortDrawing(nullptr);
  const GLenum caps[] = {GL_LIGHTING, GL_DEPTH_TEST, GL_COLOR_LOGIC_OP, GL_LINE_SMOOTH, GL_CULL_FACE};
  for (bool depthFlag : {false, true}) {
    SetGeoDisplayFlag1(depthFlag);
    glEnable(GL_LIGHTING), glEnable(GL_DEPTH_TEST), glDisable(GL_COLOR_LOGIC_OP), glEnable(GL_LINE_SMOOTH),
        glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    {
      PathOverlayStateHolder holder;
      ASSERT_TRUE(holder.Holds());
      const bool want[] = {false, depthFlag, true, false, false};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(glIsEnabled(caps[i]) == GL_TRUE, want[i]) << i << " " << depthFlag;
      GLint func = 0;
      glGetIntegerv(GL_DEPTH_FUNC, &func);
      EXPECT_EQ(GLenum(func), depthFlag ? GLenum(GL_LEQUAL) : GLenum(GL_LESS));
      EXPECT_EQ(GetOpenGLRender()->CurrentDevice()->LineWidth(), 1.0);
    }
    const bool before[] = {true, true, false, true, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(glIsEnabled(caps[i]) == GL_TRUE, before[i]) << i << " " << depthFlag;
  }
  SetGeoDisplayFlag1(false);
}

TEST_F(GLPortDrawingTest, PolygonModeAndCSMatrixScopesPutTheirStateBack) {
  Begin();
  EndPortDrawing(nullptr);
  glPolygonMode(GL_FRONT, GL_FILL);
  glPolygonMode(GL_BACK, GL_POINT);
  PolygonModeGuard guard;
  guard.Set(GL_FRONT_AND_BACK, GL_LINE);
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_LINE);
  EXPECT_EQ(modes[1], GL_LINE);
  guard.Restore();
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  EXPECT_EQ(modes[1], GL_POINT);

  // The base CS multiplies by the identity, scaled or not.
  GLdouble before[16], inside[16];
  GLint depth0 = 0, depth1 = 0;
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth0);
  PushCSMatrix(ViewWorldCS(), true);
  glGetDoublev(GL_MODELVIEW_MATRIX, inside);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth1);
  EXPECT_EQ(depth1, depth0 + 1);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(inside[i], before[i], 1e-6 * (1 + std::fabs(before[i]))) << i;
  PopCSMatrix();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth1);
  EXPECT_EQ(depth1, depth0);

  // Column order: a quarter turn about z and a shift (1, 2, 3) take (1, 0, 0) to (1, 3, 3).
  trMatrix m;
  m.m[0][0] = 0, m.m[0][1] = -1, m.m[1][0] = 1, m.m[1][1] = 0;
  m.m[0][3] = 1, m.m[1][3] = 2, m.m[2][3] = 3;
  double gl[16];
  CSMatrixToGL(m, gl);
  const double p[4] = {1, 0, 0, 1};
  double q[4] = {0, 0, 0, 0};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) q[r] += gl[c * 4 + r] * p[c];
  EXPECT_DOUBLE_EQ(q[0], 1);
  EXPECT_DOUBLE_EQ(q[1], 3);
  EXPECT_DOUBLE_EQ(q[2], 3);
  EXPECT_DOUBLE_EQ(q[3], 1);
}

TEST_F(GLPortDrawingTest, AStippledBandTurnsByItsDirectionAndLeavesTheStateAsFound) {
  const double o[3] = {0, 0, 0};
  const uint16_t colour[3] = {0xFFFF, 0, 0};
  EXPECT_EQ(GetOpenGLRender()->DrawStippledCylinder(o, o, 1.0, colour, true), -1) << "not without GL";
  Begin();
  EndPortDrawing(nullptr);
  glEnable(GL_LIGHTING);
  glDisable(GL_POLYGON_STIPPLE);
  glEnable(GL_BLEND);
  const struct {
    double end[3];
    const char* rotation;
  } cases[] = {
      {{0, 0, 5}, "glRotated(angle, -d[2] * d[1], d[2] * d[0], 0.0)"},  // straight up: arccos, angle 0
      {{3, 4, 1e-7}, "glRotated(90.0, 0.0, 1.0, 0.0)"},                  // in the XY plane: atan2
      {{0, 0, 0}, "glRotated(90.0, 0.0, 1.0, 0.0)"},                     // zero length
  };
  for (const auto& c : cases) {
    Calls().clear();
    EXPECT_EQ(GetOpenGLRender()->DrawStippledCylinder(o, c.end, 0.5, colour, true), 0);
    EXPECT_EQ(CountCalls(c.rotation), 1) << c.end[0] << "," << c.end[2];
    EXPECT_EQ(CountCalls("gluCylinder"), 1);
    EXPECT_EQ(CountCalls("gluSphere"), 2);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_POLYGON_STIPPLE), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  }
}

// Filled ovals of the point markers' sizes (and a few flat ones) cover exactly the toolbox's
// pixels: a marker sits on the pixel the port drawing has it.
TEST_F(GLPortDrawingTest, SmallFilledOvalsCoverTheToolboxsPixels) {
  Begin();
  const RGBColor red{0xFFFF, 0, 0};
  const Rect rects[] = {{48, 48, 53, 53}, {46, 46, 55, 55}, {48, 48, 52, 52}, {49, 49, 51, 51},
                        {49, 49, 50, 50}, {40, 30, 43, 37}, {30, 40, 37, 43}};
  for (const Rect& r : rects) {
    for (int16_t verb : {kPaint, kInvert}) {
      auto draw = [&] {
        RGBForeColor(&red);
        PenNormal();
        if (verb == kPaint) PaintOval(&r);
        else InvertOval(&r);
      };
      ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
      SetPort(window_);
      draw();
      const PixelRows gl = GLPicture();
      const PixelRows port = PortPicture(draw);
      EXPECT_EQ(Differ(gl, port), 0) << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " verb " << verb;
    }
  }
}

// ---- Triads -----------------------------------------------------------------------------------

TEST_F(GLPortDrawingTest, TheCornerTriadPointsItsColouredAxesWhereTheViewTurnsThem) {
  Begin();
  COpenGLRender* r = GetOpenGLRender();
  ASSERT_EQ(*r->WholeFrameFlag(), 1) << "the frame was cleared";
  r->DrawCornerTriad();
  EXPECT_EQ(*r->WholeFrameFlag(), 0) << "once a cleared frame";
  const PixelRows p = GLPicture();
  Calls().clear();
  r->DrawCornerTriad();
  EXPECT_EQ(CountCalls("glPushAttrib"), 0) << "not twice";
  // Anchor at window point (30, 30) from the lower left: (30, kHeight - 30) in the port.
  const double ax = 30, ay = kHeight - 30;
  const trMatrix& o = CurrentView().orientation;
  const struct {
    const char* axis;
    uint32_t colour;
    int column;
  } axes[] = {{"x", 0xFF0000, 0}, {"y", 0x00FF00, 1}, {"z", 0x0000FF, 2}};
  for (const auto& a : axes) {
    // The axis on the screen, from the view's own matrix: x right, y down.
    const double dx = o.m[0][a.column], dy = -o.m[1][a.column];
    int n = 0;
    double sx = 0, sy = 0;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        const uint32_t c = At(p, h, v);
        const int red = int(c >> 16), green = int((c >> 8) & 0xFF), blue = int(c & 0xFF);
        const int mine = a.column == 0 ? red : a.column == 1 ? green : blue;
        const int others = a.column == 0 ? green + blue : a.column == 1 ? red + blue : red + green;
        if (mine > 60 && others < mine / 2) ++n, sx += h + 0.5 - ax, sy += v + 0.5 - ay;
      }
    EXPECT_GT(n, 5) << a.axis;
    if (std::hypot(dx, dy) < 0.3 || n == 0) continue;  // nearly toward the viewer
    const double cosine = (sx * dx + sy * dy) / (std::hypot(sx, sy) * std::hypot(dx, dy));
    EXPECT_GT(cosine, 0.9) << a.axis;
    EXPECT_LT(std::hypot(sx / n, sy / n), 25.0) << a.axis << ": within the triad's 25 pixels";
  }
}

// The process list (window 5) over the left edge: the triad moves right by its width in the
// viewports the layout puts along that edge, while the list is shown.
GrafPort gViewportPorts[4];
uint8_t gSlotFlag = 1;
bool gHasRect = true;
int32_t gLayout = 0;

TEST_F(GLPortDrawingTest, TheCornerTriadStepsOverTheShownProcessListInTheLeftEdgesViewports) {
  CornerTriadQueries q;
  q.windowSlotFlag = [](int16_t slot) { return slot == 5 ? gSlotFlag : uint8_t(0); };
  q.windowSlotRect = [](int16_t slot, Rect* out) {
    if (slot != 5 || !gHasRect) return false;
    *out = Rect{10, 4, 300, 104};  // 100 wide
    return true;
  };
  // Without the viewports' answers the geometry window is every viewport.
  SetCornerTriadQueries(q);
  gSlotFlag = 1, gHasRect = true;
  EXPECT_EQ(CornerTriadOffset(window_), 100);
  EXPECT_EQ(CornerTriadOffset(&gViewportPorts[0]), 0);
  EXPECT_EQ(CornerTriadOffset(nullptr), 0);
  q.viewportLayout = [] { return gLayout; };
  q.viewportPort = [](int32_t index) { return index >= 0 && index < 4 ? &gViewportPorts[index] : nullptr; };
  SetCornerTriadQueries(q);
  const struct {
    int32_t layout, viewport;  // the drawable is viewport index 0 to 3
    uint8_t flag;
    bool rect;
    int32_t offset;
  } cases[] = {{0, 0, 1, true, 100}, {0, 1, 1, true, 0},  {1, 1, 1, true, 100}, {4, 1, 1, true, 100},
               {6, 1, 1, true, 100}, {6, 2, 1, true, 0},  {5, 1, 1, true, 0},   {5, 2, 1, true, 100},
               {7, 2, 1, true, 100}, {7, 3, 1, true, 0},  {2, 1, 1, true, 0},   {3, 0, 1, true, 100},
               {0, 0, 0, true, 0},   {1, 1, 0, true, 0},  {0, 0, 1, false, 0}};
  for (const auto& c : cases) {
    gLayout = c.layout, gSlotFlag = c.flag, gHasRect = c.rect;
    EXPECT_EQ(CornerTriadOffset(&gViewportPorts[c.viewport]), c.offset)
        << "layout " << c.layout << ", viewport " << c.viewport + 1 << ", flag " << int(c.flag);
  }
  // Drawn: the triad's pixels lie 100 pixels further right.
  auto centre = [&](const PixelRows& p) {
    double sx = 0;
    int n = 0;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h)
        if (At(p, h, v) != 0xFFFFFF) sx += h, ++n;
    return n ? sx / n : -1.0;
  };
  SetCornerTriadQueries(CornerTriadQueries());
  Begin();
  GetOpenGLRender()->DrawCornerTriad();
  const double plain = centre(GLPicture());
  CornerTriadQueries shown;
  shown.windowSlotFlag = q.windowSlotFlag;
  shown.windowSlotRect = q.windowSlotRect;
  SetCornerTriadQueries(shown);
  gSlotFlag = 1, gHasRect = true;
  ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
  GetOpenGLRender()->DrawCornerTriad();
  const double moved = centre(GLPicture());
  ASSERT_GT(plain, 0);
  EXPECT_NEAR(moved - plain, 100, 0.5);
}

// The letters X, Y and Z in the axis colours, centred just past each axis' tip where the view
// turns it (the view's own matrix is the oracle), unless flag 0x8 of the flag word is set.
TEST_F(GLPortDrawingTest, TheCornerTriadLabelsItsAxesPastTheirTips) {
  Begin();
  COpenGLRender* r = GetOpenGLRender();
  r->SetPrefsInt(kPrefsFlagWord, 0x8);
  r->DrawCornerTriad();
  const PixelRows without = GLPicture();
  ASSERT_EQ(r->ClearFrame(), 0);
  r->SetPrefsInt(kPrefsFlagWord, 0);
  r->DrawCornerTriad();
  const PixelRows with = GLPicture();
  const double ax = 30, ay = kHeight - 30, reach = 25 * 1.3;
  const trMatrix& o = CurrentView().orientation;
  const struct {
    uint32_t colour;
    int column;
  } axes[] = {{0xFF0000, 0}, {0x00FF00, 1}, {0x0000FF, 2}};
  int stray = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) {
      if (At(with, h, v) == At(without, h, v)) continue;
      bool near = false;
      for (const auto& a : axes) {
        const double cx = ax + reach * o.m[0][a.column], cy = ay - reach * o.m[1][a.column];
        near |= At(with, h, v) == a.colour && std::abs(h + 0.5 - cx) <= 4.5 && std::abs(v + 0.5 - cy) <= 5.5;
      }
      stray += !near;
    }
  EXPECT_EQ(stray, 0) << "pixels the letters changed away from their places";
  for (const auto& a : axes) {
    const int cx = int(std::floor(ax + reach * o.m[0][a.column])), cy = int(std::floor(ay - reach * o.m[1][a.column]));
    int ink = 0;
    for (int v = cy - 5; v <= cy + 5; ++v)
      for (int h = cx - 4; h <= cx + 4; ++h) ink += At(with, h, v) == a.colour && At(without, h, v) != a.colour;
    EXPECT_GE(ink, 9) << "axis " << a.column;
  }
}

// With a solid format the current viewport's triad lies over its highlight: wide lines in the
// highlight colour; any other viewport's triad has none.
TEST_F(GLPortDrawingTest, OnlyTheCurrentViewportsSolidTriadIsHighlighted) {
  Begin();
  EndPortDrawing(nullptr);
  for (const bool current : {true, false}) {
    Calls().clear();
    DrawOrientationTriad(current ? static_cast<GLDrawTarget>(window_) : &gViewportPorts[1], 30, 30, 25, 0, true);
    EXPECT_EQ(CountCalls("glLineWidth(highlighted ? 12.0f"), current ? 1 : 0) << current;
    EXPECT_EQ(CountCalls("gluCylinder"), 6) << current;
  }
}

TEST_F(GLPortDrawingTest, TriadsDrawLinesOnlyWithoutASolidFormatAndLeaveTheStateAsFound) {
  Begin();
  EndPortDrawing(nullptr);
  const GLenum caps[] = {GL_LIGHT4, GL_DEPTH_TEST, GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_LIGHT0, GL_CULL_FACE};
  auto state = [&] {
    std::vector<int> s;
    for (GLenum c : caps) s.push_back(glIsEnabled(c));
    GLint d = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d), s.push_back(d);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &d), s.push_back(d);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode), s.push_back(mode);
    return s;
  };
  const GLuint labels = glGenLists(16);
  ASSERT_NE(labels, 0u);
  MakeTriadLabelList(labels);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHT0);
  const std::vector<int> before = state();
  const struct {
    const char* what;
    std::function<void()> draw;
    int cylinders;
    int ends;  // glEnd: the axis lines (three shafts, three heads), or the torus arcs' strips
  } cases[] = {
      {"software corner triad", [] { DrawOrientationTriad(nullptr, 30, 30, 25, 0, false); }, 0, 6},
      {"solid corner triad", [] { DrawOrientationTriad(nullptr, 30, 30, 25, 0, true); }, 6, 0},
      {"corner triad with its letters", [&] { DrawOrientationTriad(nullptr, 30, 30, 25, labels, false); }, 0, 6},
      {"manipulator", [] {
         const Point3 at{0, 0, 0};
         DrawManipulatorTriad(&at, 60, 0x70F);
       }, 6 + 3, 3 * 32},
  };
  for (const auto& c : cases) {
    Calls().clear();
    c.draw();
    EXPECT_EQ(CountCalls("gluCylinder"), c.cylinders) << c.what;
    EXPECT_EQ(CountCalls("glEnd"), c.ends) << c.what;
    EXPECT_EQ(state(), before) << c.what;
  }
  glDeleteLists(labels, 16);
}

TEST_F(GLPortDrawingTest, AManipulatorWithNoPartsDrawsNothingButClearsTheDepthBuffer) {
  Begin();
  EndPortDrawing(nullptr);
  const PixelRows was = GLPicture();
  glClearDepth(0.25);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  const Point3 at{0, 0, 0};
  Calls().clear();
  DrawManipulatorTriad(&at, 60, 0);
  EXPECT_EQ(CountCalls("gluCylinder") + CountCalls("gluSphere"), 0);
  GLfloat depth = 0;
  glReadPixels(100, 75, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  EXPECT_EQ(Differ(GLPicture(), was), 0);
}

// The free-hand drag's gizmo under OpenGL is the renderer's manipulator at the selection's
// centre (the window's centre), drawn in the drag's system with the model-view stack as found;
// the handles' segments are still there for the hit test.
TEST_F(GLPortDrawingTest, TheFreeHandGizmoUnderOpenGLIsTheRenderersManipulator) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(LoadWorkgroupTable());
  const GeoRef line{geotest::NewTestLine(GetCurWG(), -5, 0, 5, 0), kGeoLine};
  ASSERT_GT(line.slot, 0);
  trMatrix identity;
  const int16_t home = NewCSFromMatrix(identity, 1, "home");
  ASSERT_GT(home, 0);
  SetGeoCS(line, home);
  SetGeoSelected(line, true, false);
  SetKeyModifiers(EventModifiers(controlKey | optionKey));
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  Begin();
  EndPortDrawing(nullptr);
  const PixelRows was = GLPicture();
  GLint depth0 = 0, depth1 = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth0);
  Calls().clear();
  LiveFreehandDrag()->Draw();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth1);
  EXPECT_GT(CountCalls("gluCylinder"), 0) << "the manipulator's shafts";
  EXPECT_EQ(depth1, depth0);
  const PixelRows now = GLPicture();
  int changed = 0;
  for (int y = kHeight / 2 - 10; y <= kHeight / 2 + 10; ++y)
    for (int x = kWidth / 2 - 10; x <= kWidth / 2 + 10; ++x)
      changed += now[size_t(y) * kWidth + x] != was[size_t(y) * kWidth + x];
  EXPECT_GT(changed, 0) << "drawn about the window's centre";
  EXPECT_NE(LiveFreehandDrag()->HitTest(Point{int16_t(kHeight / 2), int16_t(kWidth / 2)}, false), kDragHitNone)
      << "the handles under the centre";
  delete LiveFreehandDrag();
  SetKeyModifiers(0);
  FreeCSRecord(home);
  FreeAttStore();
}

// ---- Bitmap text and textures -------------------------------------------------------------------

TEST_F(GLPortDrawingTest, TextKeysAndTheLabelCacheClearWholeAtItsCapacity) {
  EXPECT_EQ(TextHash("AB"), 65u * 64u + 66u);
  EXPECT_EQ(TextHash("\xff"), 0xFFFFFFFFu);  // signed bytes
  const int32_t box[2] = {10, 20};
  EXPECT_EQ(LabelKey("AB", box), 20u * 65535u + 10u - 4226u);
  EXPECT_EQ(LabelKey("AB", nullptr), 0u - 4226u);
  EXPECT_EQ(KeyBucket(0x1234), 0x34u);

  CLabelBitmapCache cache;
  const uint8_t bits[4] = {1, 2, 3, 4};
  for (int i = 0; i < 1024; ++i) cache.Insert("label " + std::to_string(i), box, bits, 4);
  EXPECT_EQ(cache.Count(), 1024);
  cache.Insert("label 7", box, bits + 1, 3);  // the same label again: replaced, not counted
  EXPECT_EQ(cache.Count(), 1024);
  ASSERT_NE(cache.Find("label 7", box), nullptr);
  EXPECT_EQ(cache.Find("label 7", box)->size(), 3u);
  // The same text in another box is another bitmap.
  const int32_t other[2] = {11, 20};
  EXPECT_EQ(cache.Find("label 7", other), nullptr);
  cache.Insert("label 1024", box, bits, 4);  // the 1025th distinct label
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.Find("label 0", box), nullptr);
  EXPECT_NE(cache.Find("label 1024", box), nullptr);
}

TEST_F(GLPortDrawingTest, PixelMapsBecomePowerOfTwoCanvasesWithTheKeyColourTransparent) {
  const struct {
    int16_t w, h;
    int32_t tw, th;
  } cases[] = {{33, 17, 64, 32}, {1, 1, 1, 1}, {64, 3, 64, 4}};
  for (const auto& c : cases) {
    const Rect r{0, 0, c.h, c.w};
    CGrafPtr port = NewOffscreenPort(&r, 32);
    SetPort(port);
    const RGBColor green{0, 0xFFFF, 0}, magenta{0xFFFF, 0, 0xFFFF};
    RGBForeColor(&green);
    PaintRect(&r);
    SetCPixel(0, 0, &magenta);
    int32_t size[2], pow2[2];
    const std::vector<uint8_t> px = BitmapToRGBA(**port->portPixMap, 0xFF00FF, size, pow2);
    EXPECT_EQ(size[0], c.w);
    EXPECT_EQ(size[1], c.h);
    EXPECT_EQ(pow2[0], c.tw);
    EXPECT_EQ(pow2[1], c.th);
    ASSERT_EQ(px.size(), size_t(c.tw) * size_t(c.th) * 4);
    // Rows bottom-up, the image in the top rows: image row 0 is the canvas's last row.
    const uint8_t* first = px.data() + size_t(c.th - 1) * size_t(c.tw) * 4;
    EXPECT_EQ(first[3], 0) << "the key colour is transparent";
    if (c.w > 1) {
      EXPECT_EQ(first[4 + 1], 255);  // green, opaque
      EXPECT_EQ(first[4 + 3], 255);
    }
    if (c.th > c.h) {
      EXPECT_EQ(px[3], 0) << "the canvas outside the image is the key colour";
    }
    DisposeOffscreenPort(port);
  }
}

TEST_F(GLPortDrawingTest, TheTextureCacheKeysByTextAndFontAndClearsPastItsCapacity) {
  Begin();
  CGLBitmapRenderer* br = CurrentBitmapRenderer();
  ASSERT_NE(br, nullptr);
  br->Clear();
  const int32_t box[2] = {40, 16};
  GLFontHandle a = GetGLFont(0, 12, 0), b = GetGLFont(0, 18, 0);
  EXPECT_EQ(a, GetGLFont(0, 12, 0));
  uint32_t ta = 0, tb = 0, again = 0;
  CFontStringTextureCache::Extent ext;
  ASSERT_TRUE(br->FindOrCreateString("Hole", a, &ta, &ext, box));
  EXPECT_DOUBLE_EQ(ext.x, 40.0 / 64);
  EXPECT_DOUBLE_EQ(ext.y, 16.0 / 16);
  ASSERT_TRUE(br->FindOrCreateString("Hole", b, &tb, &ext, box));
  ASSERT_TRUE(br->FindOrCreateString("Hole", a, &again, &ext, box));
  EXPECT_NE(ta, tb) << "two fonts, two textures";
  EXPECT_EQ(again, ta);
  EXPECT_EQ(br->Count(), 2);
  const int32_t tiny[2] = {1, 1};
  for (int i = 2; i < 1025; ++i) {
    uint32_t t = 0;
    br->FindOrCreateString(std::to_string(i), a, &t, &ext, tiny);
  }
  EXPECT_EQ(br->Count(), 1025) << "it holds 1,025 entries";
  uint32_t t = 0;
  br->FindOrCreateString("one more", a, &t, &ext, tiny);
  EXPECT_EQ(br->Count(), 1) << "the next new one cleared it";
  EXPECT_EQ(glIsTexture(ta), GL_FALSE);
  br->Clear();
}

TEST_F(GLPortDrawingTest, TheTexturePathDrawsTheBitmapPathsPixelsOneRowLower) {
  Begin();
  const RGBColor blue{0, 0, 0xFFFF};
  auto draw = [&](int16_t v) {
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    SetPort(window_);
    RGBForeColor(&blue);
    TextFont(0);
    TextSize(14);
    TextMode(srcOr);
    MoveTo(20, v);
    DrawText("Ra 0.8 %", 0, 8);
  };
  draw(61);
  const PixelRows bitmap = GLPicture();
  GetOpenGLRender()->SetPrefsInt(kPrefsFlagWord, 1);
  Calls().clear();
  draw(60);
  EXPECT_EQ(CountCalls("glBitmap"), 0);
  EXPECT_GT(CountCalls("glBindTexture"), 0);
  const PixelRows texture = GLPicture();
  EXPECT_GT(CountIn(bitmap, 0x0000FF), 20);
  EXPECT_EQ(Differ(texture, bitmap), 0);
}

TEST_F(GLPortDrawingTest, TextIsFormattedAsAnArgumentAndBoundedAt8191) {
  EXPECT_EQ(FormatGLText("%s", "%s%n"), "%s%n");
  EXPECT_EQ(FormatGLText("%s", "50% off"), "50% off");
  const std::string longText(40000, 'x');
  EXPECT_EQ(FormatGLText("%s", longText.c_str()).size(), 8191u);
  EXPECT_EQ(FormatGLText(nullptr), "");
}

// ---- Outline text ---------------------------------------------------------------------------

TEST_F(GLPortDrawingTest, AQuadraticIsHalvedUntilItsChordEstimateIsWithinTheTolerance) {
  std::vector<Point3> out;
  FlattenQuadratic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}, 10.0, out);
  ASSERT_EQ(out.size(), 2u) << "within the tolerance: its midpoint and its end";
  EXPECT_DOUBLE_EQ(out[0].x, 1.0);
  EXPECT_DOUBLE_EQ(out[0].y, 0.5);
  EXPECT_DOUBLE_EQ(out[1].x, 2.0);
  out.clear();
  FlattenQuadratic({3, 3, 0}, {5, 9, 0}, {3, 3, 0}, 1.0, out);
  EXPECT_EQ(out.size(), 1u) << "no extent: the end alone";
  out.clear();
  // e = 64: divided by 4 three times to reach 1, so 2^3 points, on the curve at t = k / 8.
  const Point3 a{0, 0, 0}, b{32, 40, 0}, c{64, 0, 0};
  FlattenQuadratic(a, b, c, 1.0, out);
  ASSERT_EQ(out.size(), 8u);
  for (int k = 1; k <= 8; ++k) {
    const double t = k / 8.0, u = 1 - t;
    EXPECT_NEAR(out[size_t(k - 1)].x, u * u * a.x + 2 * u * t * b.x + t * t * c.x, 1e-9) << k;
    EXPECT_NEAR(out[size_t(k - 1)].y, u * u * a.y + 2 * u * t * b.y + t * t * c.y, 1e-9) << k;
  }
}

TEST_F(GLPortDrawingTest, TheNinthGlyphOfABucketReplacesTheLeastUsed) {
  CTrueTypePolyFontRenderer r;
  GLLogFont f;
  f.lfHeight = 255;
  const CGlyphCache* e = nullptr;
  // Codes 65 + 128 k share bucket 65.
  for (int k = 0; k < 8; ++k) r.FindGlyph(f, 65 + 128 * k, 1.0, &e);
  for (int k = 0; k < 8; ++k)
    if (k != 3) r.FindGlyph(f, 65 + 128 * k, 1.0, &e);  // all used twice but code 449
  EXPECT_GT(r.Entry(65 * 8).advance, 0) << "'A' has an outline";
  EXPECT_FALSE(r.Entry(65 * 8).points.empty());
  r.FindGlyph(f, 65 + 128 * 8, 1.0, &e);
  EXPECT_EQ(e, &r.Entry(65 * 8 + 3));
  EXPECT_EQ(e->code, 65 + 128 * 8);
  EXPECT_EQ(e->uses, 1);
  EXPECT_EQ(r.Entry(65 * 8).code, 65);
  EXPECT_EQ(r.Entry(65 * 8).uses, 2);
  // A code beyond 16 bits: an empty entry with advance 0, kept.
  EXPECT_EQ(r.FindGlyph(f, 0x10041, 1.0, &e), 0.0);
  EXPECT_TRUE(e->points.empty());
  EXPECT_EQ(e->uses, 1);
}

// Double-byte character sets: a lead byte takes the next byte with it, and each code is read in
// the font's code page. The oracle is the code pages' own tables: each pair below is Greek
// capital alpha (U+0391), which code page 1253 (character set 161) holds as the single byte 0xC1,
// so its glyph and its measure are those of that byte in a Greek font.
TEST_F(GLPortDrawingTest, DoubleByteCodesAreReadInTheFontsCodePage) {
  auto codes = [](const CTrueTypePolyFontRenderer& r) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < 1024; ++i)
      if (r.Entry(i).uses > 0) out.push_back(r.Entry(i).code);
    std::sort(out.begin(), out.end());
    return out;
  };
  auto entry = [](const CTrueTypePolyFontRenderer& r, int32_t code) -> const CGlyphCache* {
    for (int32_t i = 0; i < 1024; ++i)
      if (r.Entry(i).uses > 0 && r.Entry(i).code == code) return &r.Entry(i);
    return nullptr;
  };
  auto measure = [](CTrueTypePolyFontRenderer& r, const GLLogFont& f, const char* text) {
    Box2 box{1e9, 1e9, -1e9, -1e9};
    r.LayoutText(f, 1, 0, 10, 0, 0, 0, text, &box, true);
    return box;
  };
  GLLogFont greek;
  greek.lfHeight = 255;
  greek.lfCharSet = 161;
  CTrueTypePolyFontRenderer reference;
  const Box2 alphaBox = measure(reference, greek, "\xC1");
  const CGlyphCache* alpha = entry(reference, 0xC1);
  ASSERT_NE(alpha, nullptr);
  ASSERT_FALSE(alpha->points.empty());
  ASSERT_GT(alphaBox.maxX, alphaBox.minX);
  const struct {
    uint8_t charset;
    const char* text;
    int32_t code;
  } cases[] = {{128, "\x83\x9F", 0x839F}, {129, "\xA5\xC1", 0xA5C1}, {134, "\xA6\xA1", 0xA6A1}, {136, "\xA3\x44", 0xA344}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.charset));
    GLLogFont f = greek;
    f.lfCharSet = c.charset;
    CTrueTypePolyFontRenderer r;
    const Box2 box = measure(r, f, c.text);
    EXPECT_EQ(codes(r), std::vector<int32_t>{c.code});
    const CGlyphCache* e = entry(r, c.code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->advance, alpha->advance);
    ASSERT_EQ(e->points.size(), alpha->points.size());
    for (size_t k = 0; k < e->points.size(); ++k) EXPECT_EQ(e->points[k].x, alpha->points[k].x) << k;
    EXPECT_EQ(box.minX, alphaBox.minX);
    EXPECT_EQ(box.maxX, alphaBox.maxX);
    EXPECT_EQ(box.maxY, alphaBox.maxY);
  }
  // Which bytes pair: none in a single-byte set; in Shift-JIS a lead byte and the next one, a
  // byte that is no lead byte alone, and a lead byte at the end with the terminating zero (an
  // empty entry of advance 0, and the text ends there).
  const struct {
    uint8_t charset;
    const char* text;
    std::vector<int32_t> codes;
  } pairs[] = {{0, "\x83\x9F", {0x83, 0x9F}},
               {161, "\x83\x9F", {0x83, 0x9F}},
               {128, "\x83\x9F\x41", {0x41, 0x839F}},
               {128, "\x41\x83", {0x41, 0x8300}},
               {128, "\x41\xA0\x42", {0x41, 0x42, 0xA0}}};
  for (const auto& c : pairs) {
    SCOPED_TRACE(c.text);
    GLLogFont f = greek;
    f.lfCharSet = c.charset;
    CTrueTypePolyFontRenderer r;
    measure(r, f, c.text);
    EXPECT_EQ(codes(r), c.codes);
    if (const CGlyphCache* end = entry(r, 0x8300)) {
      EXPECT_TRUE(end->points.empty());
      EXPECT_EQ(end->advance, 0.0);
    }
  }
}

// An outline renderer that keeps its contours instead of drawing them.
struct KeptContours : CTrueTypePolyFontRenderer {
  int glyphs = 0;
  void DrawContours(int32_t, const Point3*, int32_t, const int32_t*) override { ++glyphs; }
};

TEST_F(GLPortDrawingTest, OutlineTextLinesEscapementAndScreenHeight) {
  GLLogFont f;
  KeptContours r;
  r.SetFont(&f, 10.0, 0);
  const Point3 at{100, 50, 0};
  auto box = [&](const char* text) {
    EXPECT_TRUE(r.DrawText3D(&at, nullptr, false, "%s", text));
    return std::pair{r.BoxMin(), r.BoxMax()};
  };
  const auto one = box("A");
  EXPECT_EQ(r.glyphs, 1);
  const auto two = box("A\nA");
  // A line feed: the next line one text height (0.9 x 10) lower, from the text's start.
  EXPECT_NEAR(two.first.y, one.first.y - 9.0, 1e-9);
  EXPECT_NEAR(two.second.y, one.second.y, 1e-9);
  EXPECT_NEAR(two.first.x, one.first.x, 1e-9);
  EXPECT_NEAR(two.second.x, one.second.x, 1e-9);
  const auto same = box("AA"), withReturn = box("A\rA");
  EXPECT_NEAR(withReturn.second.x, same.second.x, 1e-9) << "a carriage return changes nothing";
  EXPECT_GT(same.second.x, one.second.x + 3);
  // Escapement 900 turns the text upward.
  f.lfEscapement = 900;
  r.SetFont(&f, 10.0, 0);
  const auto up = box("ABCD");
  EXPECT_GT(up.second.y - up.first.y, 3 * (up.second.x - up.first.x));
  EXPECT_GT(up.first.y, at.y - 1);
  EXPECT_FALSE(r.DrawText3D(&at, nullptr, false, nullptr));

  // Screen text: 0.9 x |lfHeight| pixels a line at any zoom, measured in window coordinates.
  Begin();
  EndPortDrawing(nullptr);
  f.lfEscapement = 0;
  f.lfHeight = -20;
  r.SetFont(&f, 0, 0);
  for (double zoom : {8.0, 80.0}) {
    CurrentView().zoom = zoom;
    ClearViewMatrixCache();
    GetOpenGLRender()->Private()->ApplyCurrentView();
    const Point3 origin{0, 0, 0};
    ASSERT_TRUE(r.DrawText3D(&origin, nullptr, false, "%s", "H"));
    const double top = r.BoxMax().y, bottom = r.BoxMin().y;
    ASSERT_TRUE(r.DrawText3D(&origin, nullptr, false, "%s", "H\nH"));
    EXPECT_NEAR(r.BoxMin().y, bottom - 18.0, 1e-6) << zoom;
    EXPECT_NEAR(r.BoxMax().y, top, 1e-6) << zoom;
  }
}

TEST_F(GLPortDrawingTest, OutlineGlyphsAreTessellatedWithTheirHoles) {
  Begin();
  EndPortDrawing(nullptr);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColor3ub(255, 0, 0);
  GLLogFont f;
  f.lfHeight = -80;
  CTrueTypePolyFontRenderer r;
  r.SetFont(&f, 0, 0);
  const Point3 origin{0, 0, 0};
  ASSERT_TRUE(r.DrawText3D(&origin, nullptr, false, "%s", "O"));
  const PixelRows p = GLPicture();
  const int ink = CountIn(p, 0xFF0000);
  // The box in window coordinates, y up from the bottom.
  const double w = r.BoxMax().x - r.BoxMin().x, h = r.BoxMax().y - r.BoxMin().y;
  EXPECT_GT(ink, int(0.15 * w * h));
  EXPECT_LT(ink, int(0.75 * w * h));
  const int cx = int((r.BoxMin().x + r.BoxMax().x) / 2), cy = kHeight - int((r.BoxMin().y + r.BoxMax().y) / 2);
  EXPECT_EQ(At(p, cx, cy), 0xFFFFFFu) << "the hole of the O";
  EXPECT_EQ(At(p, int(r.BoxMin().x) + 2, cy), 0xFF0000u) << "its left side";
}

TEST_F(GLPortDrawingTest, RemovingOneWindowsContextLeavesTheOthers) {
  Begin();
  COpenGLRender* r = GetOpenGLRender();
  const Rect b{0, 0, 40, 60};
  CGrafPtr other = NewOffscreenPort(&b, 32);
  r->PrepareWindow(other, nullptr);  // current now
  ASSERT_TRUE(r->AttachWindow(other));
  const uint64_t otherContext = r->GetContextForPort(other);
  ASSERT_NE(otherContext, 0u);
  ASSERT_NE(r->GetContextForPort(window_), 0u);
  r->ReleaseWindow(window_);
  EXPECT_EQ(r->GetContextForPort(window_), 0u);
  EXPECT_EQ(window_->grafProcs, nullptr) << "the window draws as standard again";
  EXPECT_EQ(offscreen_->grafProcs, nullptr);
  EXPECT_EQ(r->GetContextForPort(other), otherContext);
  EXPECT_TRUE(r->PortProcsInstalled(other));
  EXPECT_EQ(r->GetCurrentContext(), otherContext) << "the current drawable stays current";
  r->ReleaseWindow(other);
  EXPECT_EQ(other->grafProcs, nullptr);
  DisposeOffscreenPort(other);
}

TEST_F(GLPortDrawingTest, AnOutlineLabelDrawsItsFirst511BytesAsTextNotAsAFormat) {
  const std::string longText(40000, 'x');
  const struct {
    std::string text;
    int32_t length;
    std::string kept;
  } cases[] = {{"%s%n", 4, "%s%n"}, {"Hole 1", 4, "Hole"}, {std::string("ab\0cd", 5), 5, "ab"}, {longText, 40000, longText.substr(0, 511)}};
  for (const auto& c : cases) EXPECT_EQ(PortLabelText(c.text.data(), c.length), c.kept) << c.length;

  Begin();
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  // Size 10 at the window point (60, 40), scale 1: the text starts at h 55 with its baseline at
  // v 45, whatever the view (this one would put the model point (55, 35) far outside).
  DrawText3D(Point{40, 60}, 4, "%s%n", 10, 1.0);
  const PixelRows p = GLPicture();
  int ink = 0, stray = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) {
      const uint32_t c = At(p, h, v);
      if (c == 0xFFFFFF) continue;
      ++ink;
      stray += h < 53 || v > 47 || v < 45 - 22;  // right of the start, above the baseline, one line high
    }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(stray, 0);
  EXPECT_GT(CountIn(p, 0xFF0000), 50) << "filled in the fore colour";
}

TEST_F(GLPortDrawingTest, ABitmapTextIsAlignedOnItsPointsWindowPosition) {
  Begin();
  EndPortDrawing(nullptr);
  glDisable(GL_LIGHTING);
  CBitmapFont font;
  font.SetRenderer(CurrentBitmapRenderer());
  font.SetFont(GetGLFont(0, 16, 0), false);
  const Point3 origin{0, 0, 0};  // the window's centre (100, 75) in this view
  const struct {
    int32_t align;
    double left, right;  // where the ink's extent must touch, in window pixels
  } cases[] = {{-1, 100, -1}, {1, -1, 100}, {0, -2, -2}};
  for (const auto& c : cases) {
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    EndPortDrawing(nullptr);
    glColor3ub(0, 0, 0);
    font.SetAlignment(c.align, -1);
    GLQuad quad;
    font.DrawText(&origin, &quad, false, "%s", "WWW");
    const PixelRows p = GLPicture();
    int lo = kWidth, hi = -1;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h)
        if (At(p, h, v) == 0) lo = std::min(lo, h), hi = std::max(hi, h);
    ASSERT_GE(hi, lo) << c.align;
    if (c.left >= 0) {
      EXPECT_NEAR(lo, c.left, 2) << "starts at the point";
    }
    if (c.right >= 0) {
      EXPECT_NEAR(hi + 1, c.right, 2) << "ends at the point";
    }
    if (c.align == 0) {
      EXPECT_NEAR((lo + hi + 1) / 2.0, 100, 2) << "centred on the point";
    }
    EXPECT_GT(hi - lo, 20);
  }
}

TEST_F(GLPortDrawingTest, ATextureTextAtAPointCoversTheBitmapTextsPixelsForEveryAlignment) {
  Begin();
  CBitmapFont font;
  font.SetRenderer(CurrentBitmapRenderer());
  font.SetFont(GetGLFont(0, 16, 0), false);
  // The origin and a point off it, so that the pixel offsets meet a projected model point.
  const Point3 points[] = {{0, 0, 0}, {-0.37, 0.21, 0.5}};
  auto draw = [&](const Point3& at, int32_t h, int32_t v, GLQuad* quad) {
    EXPECT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    EndPortDrawing(nullptr);
    glDisable(GL_LIGHTING);
    glColor3ub(0, 0, 0xFF);
    font.SetAlignment(h, v);
    font.DrawText(&at, quad, false, "%s", "Wg 4.5");
    return GLPicture();
  };
  for (const Point3& at : points)
    for (int32_t h = -1; h <= 1; ++h)
      for (int32_t v = -1; v <= 1; ++v) {
        GetOpenGLRender()->SetPrefsInt(kPrefsFlagWord, 0);
        GLQuad unused;
        const PixelRows bitmap = draw(at, h, v, &unused);
        GetOpenGLRender()->SetPrefsInt(kPrefsFlagWord, 1);
        Calls().clear();
        GLQuad quad;
        const PixelRows texture = draw(at, h, v, &quad);
        EXPECT_EQ(CountCalls("glBitmap(size"), 0);
        EXPECT_GT(CountCalls("glBindTexture"), 0);
        EXPECT_GT(CountIn(bitmap, 0x0000FF), 30) << h << " " << v;
        EXPECT_EQ(Differ(texture, bitmap), 0) << "alignment " << h << " " << v << " at " << at.x;
      }
}

// An outline renderer that keeps its lines and the ink box of its glyphs instead of drawing.
struct KeptLines : CTrueTypePolyFontRenderer {
  struct Line {
    int32_t width;
    Point3 a, b;
  };
  std::vector<Line> lines;
  double inkMinX = 1e9, inkMaxX = -1e9, inkMinY = 1e9;
  bool DrawPolyline(int32_t, int32_t width, const Point3* p, int32_t n) override {
    if (n == 2) lines.push_back({width, p[0], p[1]});
    return true;
  }
  void DrawContours(int32_t n, const Point3* p, int32_t, const int32_t*) override {
    for (int32_t i = 0; i < n; ++i)
      inkMinX = std::min(inkMinX, p[i].x), inkMaxX = std::max(inkMaxX, p[i].x), inkMinY = std::min(inkMinY, p[i].y);
  }
};

TEST_F(GLPortDrawingTest, UnderlinedOutlineTextIsUnderlinedLineByLineAtTheFontsDescent) {
  // The test fonts are DejaVu Sans: hhea ascender 1901 and descender -483 of 2048 units, so a
  // line 0.9 x 10 high has its underline 9 x 483 / 2384 below the baseline.
  const double descent = 9.0 * 483 / 2384;
  const Point3 at{100, 50, 0};
  const struct {
    uint8_t underline;
    int32_t weight;
    const char* text;
    size_t lines;
    int32_t width;
  } cases[] = {{0, 400, "Ab\nCd", 0, 0}, {1, 400, "Ab\nAb", 2, 2}, {1, 700, "Ab", 1, 3}, {1, 400, "\n", 0, 0}};
  for (const auto& c : cases) {
    GLLogFont f;
    f.lfUnderline = c.underline;
    f.lfWeight = c.weight;
    KeptLines r;
    r.SetFont(&f, 10.0, 0);
    ASSERT_TRUE(r.DrawText3D(&at, nullptr, false, "%s", c.text));
    ASSERT_EQ(r.lines.size(), c.lines) << c.text;
    for (size_t i = 0; i < r.lines.size(); ++i) {
      const KeptLines::Line& l = r.lines[i];
      EXPECT_EQ(l.width, c.width);
      const double y = at.y - 9.0 * double(i) - descent;
      EXPECT_NEAR(l.a.y, y, 0.05) << i;
      EXPECT_NEAR(l.b.y, y, 0.05) << i;
      EXPECT_NEAR(l.a.x, at.x, 1e-9) << "from the line's start";
      // To the end of the last advance: past the ink, by less than a side bearing.
      EXPECT_GE(l.b.x, r.inkMaxX - 0.6) << i;
      EXPECT_LT(l.b.x, r.inkMaxX + 2.0) << i;
    }
    if (!r.lines.empty()) {
      EXPECT_LT(r.lines.back().a.y, r.inkMinY) << "below the ink of letters without descenders";
    }
  }
  // A measuring layout draws no underline.
  GLLogFont f;
  f.lfUnderline = 1;
  KeptLines r;
  Box2 measure{1e9, 1e9, -1e9, -1e9};
  r.LayoutText(f, 1, 0, 10, 0, 0, 0, "Ab", &measure, false);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_GT(measure.maxX, measure.minX);
}

TEST_F(GLPortDrawingTest, ALabelLetterIsCentredOnItsWindowPointAndWithoutGLIsLeftToTheCaller) {
  EXPECT_FALSE(GetOpenGLRender()->DrawLabelText(120, 50, 1, "X", 10, 1.0)) << "OpenGL off";
  Begin();
  const RGBColor black{0, 0, 0};
  // The CS marker's letters: the stroke letters they stand in for span 4 pixels either side.
  for (const char letter : {'X', 'Y', 'Z', 'H', 'V', '+', '-'}) {
    ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
    SetPort(window_);
    RGBForeColor(&black);
    ASSERT_TRUE(GetOpenGLRender()->DrawLabelText(120, 50, 1, &letter, 10, 1.0));
    const PixelRows p = GLPicture();
    int lo = kWidth, hi = -1, top = kHeight, bottom = -1;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h)
        if (At(p, h, v) != 0xFFFFFF) lo = std::min(lo, h), hi = std::max(hi, h), top = std::min(top, v), bottom = std::max(bottom, v);
    ASSERT_GE(hi, lo) << letter;
    EXPECT_NEAR((lo + hi) / 2.0, 120, 3) << letter;
    EXPECT_NEAR((top + bottom) / 2.0, 50, 3) << letter;
    EXPECT_LE(hi - lo, 16) << letter;
    EXPECT_LE(bottom - top, 16) << letter;
  }
}

TEST_F(GLPortDrawingTest, DrawingAfterAnEraseTakesTheForeColourAndPatternAgain) {
  // A dimension's text box is erased (the back colour over the box) and its
  // diameter sign framed in it; the same pen state must not keep the erase's colour.
  Begin();
  const RGBColor mag{0xFFFF, 0, 0xFFFF};
  const Rect box{40, 40, 60, 120}, oval{42, 44, 56, 54};
  const struct {
    const char* what;
    std::function<void()> draw;
  } cases[] = {{"frame oval", [&] { FrameOval(&oval); }},
               {"line", [&] { MoveTo(54, 42), LineTo(44, 56); }},
               {"paint rect", [&] { PaintRect(&oval); }}};
  for (const auto& c : cases) {
    int counts[2] = {0, 0};
    for (int erase = 0; erase < 2; ++erase) {
      ASSERT_EQ(GetOpenGLRender()->ClearFrame(), 0);
      SetPort(window_);
      RGBForeColor(&mag);
      if (erase) EraseRect(&box);
      c.draw();
      const PixelRows p = GLPicture();
      for (int v = 40; v < 60; ++v)
        for (int h = 40; h < 120; ++h) counts[erase] += At(p, h, v) != 0xFFFFFF;
    }
    EXPECT_GT(counts[0], 10) << c.what;
    EXPECT_EQ(counts[1], counts[0]) << c.what;
  }
}

}  // namespace
}  // namespace geowin
