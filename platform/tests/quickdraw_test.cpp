/*
 * Compares drawing results pixel by pixel for devices and ports, clipping, rectangles, colours,
 * pen shapes, bit transfer and pictures. Px reads the pixel map's memory directly, so drawing is
 * not judged by the library's own reading calls, and CountNot uses it to show that nothing else
 * was touched. The fixture starts the drawing world, makes each new port current and disposes of
 * its ports before shutdown. The tests at the end draw one scene twice, under a rectangular clip
 * and under an equal clip that is not one rectangle, and demand identical pixels.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"

namespace {

// These are pixel values as Px gives them at 32 bits. At 8 bits white is index 0 and black 255; at
// 1 bit white is 0 and black 1.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// Repeats each 8-bit component in both bytes of the 16-bit one: 0x12 becomes 0x1212, and 0xFF
// becomes the full 0xFFFF.
RGBColor Rgb(uint32_t v) {
  auto up = [](uint32_t c) { return uint16_t((c << 8) | c); };
  return RGBColor{up((v >> 16) & 0xFF), up((v >> 8) & 0xFF), up(v & 0xFF)};
}

// Reads a pixel straight from the pixel map in its documented layout (local coordinates).
uint32_t Px(GrafPtr port, int h, int v) {
  // The low 14 bits of rowBytes are the stride and the top two are flags. A 32-bit pixel lies in
  // memory as blue, green, red and a fourth byte that is left out; at 8 bits the result is an
  // index, at 1 bit a single bit with the leftmost pixel highest. For x = 10 that is byte 1, bit 7
  // - 2 = 5. Nothing is bounds-checked, so the point must lie inside the map.
  const PixMap& pm = **port->portPixMap;
  int x = h - pm.bounds.left, y = v - pm.bounds.top;
  const uint8_t* row = reinterpret_cast<const uint8_t*>(pm.baseAddr) + size_t(y) * size_t(pm.rowBytes & 0x3FFF);
  switch (pm.pixelSize) {
    case 32: return uint32_t(row[x * 4]) | (uint32_t(row[x * 4 + 1]) << 8) | (uint32_t(row[x * 4 + 2]) << 16);
    case 8: return row[x];
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

// Counts the pixels of the whole map that differ from value, so 0 means one uniform colour. The
// value must be in the form of the port's depth: a colour at 32 bits, an index or a bit otherwise.
int CountNot(GrafPtr port, uint32_t value) {
  const Rect& b = (**port->portPixMap).bounds;
  int n = 0;
  for (int v = b.top; v < b.bottom; ++v)
    for (int h = b.left; h < b.right; ++h) n += Px(port, h, v) != value;
  return n;
}

// Owns the ports made through Port and disposes of them before QDShutdown. A test that disposes of
// a port itself must make it with NewOffscreenPort, or TearDown would dispose of it a second time.
class QuickDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
    QDShutdown();
  }
  // Takes left, top, right, bottom, whereas a Rect is written top, left, bottom, right. The new
  // port becomes the current one, so after two calls drawing goes to the second until SetPort says
  // otherwise.
  CGrafPtr Port(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t depth = 32) {
    Rect r{top, left, bottom, right};
    CGrafPtr p = NewOffscreenPort(&r, depth);
    EXPECT_NE(p, nullptr);
    ports_.push_back(p);
    SetPort(p);
    return p;
  }
  // The pen of a clipped drawing test and the port it draws in: 120 x 100 at the pen's depth,
  // blue on red, clipped to `clip` alone or (rectangular false) to `clip` plus one pixel far
  // outside the port, which is no longer one rectangle and so takes the region path.
  struct ClipPen {
    int16_t depth, penW, penH, mode;
    bool gray;
  };
  CGrafPtr ClippedPenPort(const ClipPen& c, const Rect& clip, bool rectangular) {
    CGrafPtr p = Port(0, 0, 120, 100, c.depth);
    const RGBColor blue = Rgb(kBlue), red = Rgb(kRed);
    RGBForeColor(&blue);
    // The port starts out white and is not erased, so red appears just where a pen mode or pattern
    // writes the background colour. White therefore means unpainted.
    RGBBackColor(&red);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &clip);
    if (!rectangular) {
      RgnHandle far = NewRgn();
      // One pixel at (-60, -60). No pixel of the port lies there, so the clip shows the same area
      // while its region is no longer a rectangle.
      const Rect outside{-60, -60, -59, -59};
      RectRgn(far, &outside);
      UnionRgn(rgn, far, rgn);
      DisposeRgn(far);
    }
    SetClip(rgn);
    // The region is disposed of as soon as the clip is set; later drawing relies on the port's own
    // clip and not on this handle.
    DisposeRgn(rgn);
    PenSize(c.penW, c.penH);
    PenMode(c.mode);
    if (c.gray) PenPat(&qd.gray);
    return p;
  }
  std::vector<CGrafPtr> ports_;
};

// ---- devices and ports ------------------------------------------------------------------------

TEST_F(QuickDrawTest, MainDeviceDefaultsAndSettings) {
  GDHandle gd = GetMainDevice();
  ASSERT_NE(gd, nullptr);
  // Top, left, bottom, right: a screen 1280 wide and 1024 high.
  Rect screen{0, 0, 1024, 1280};
  EXPECT_TRUE(EqualRect(&(**gd).gdRect, &screen));
  EXPECT_EQ(OSKDeviceDepth(0), 32);
  EXPECT_EQ((**(**gd).gdPMap).pixelSize, 32);
  GrafPtr wm = LMGetWMgrPort();
  EXPECT_TRUE(EqualRect(&wm->portRect, &screen));

  // A port opened on the screen must follow the screen when it is made again.
  GrafPort onScreen;
  OpenCPort(&onScreen);
  Rect small{0, 0, 200, 300};
  ASSERT_EQ(SetMainDeviceBounds(&small), noErr);
  ASSERT_EQ(SetMainDeviceDepth(8), noErr);
  EXPECT_EQ(OSKDeviceDepth(0), 8);
  EXPECT_TRUE(EqualRect(&LMGetWMgrPort()->portRect, &small));
  // The open port has taken on the new depth, though it was opened before the change.
  EXPECT_EQ(onScreen.portPixMap[0]->pixelSize, 8);
  SetPort(&onScreen);
  Rect all{-1000, -1000, 1000, 1000};
  PaintRect(&all);  // stays within the (smaller) screen: ASan watches
  // The screen is now 300 wide and 200 high, so (299, 199) is its last pixel.
  EXPECT_EQ(Px(LMGetWMgrPort(), 299, 199), 255u) << "black is index 255";
  // Changes to the main device reach ports open on the screen, and this one is a local variable.
  // It must be closed before the function returns, or a later change would touch a dead object.
  ClosePort(&onScreen);

  Rect r{0, 0, 4, 4};
  CGrafPtr p = NewOffscreenPort(&r, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((**p->portPixMap).pixelSize, 8) << "depth 0 takes the main device's";
  DisposeOffscreenPort(p);
  EXPECT_EQ(SetMainDeviceDepth(16), pixmapTooDeepErr);
}

TEST_F(QuickDrawTest, OffscreenPortsRefuseBadRequests) {
  // The first has equal top and bottom and the second has its edges swapped. The third is valid,
  // so its refusal can come from the depth alone. The last needs 5000 x 4 = 20000 bytes a row,
  // more than the 16383 that 14 bits can hold.
  Rect empty{10, 10, 10, 20}, inverted{20, 20, 10, 10}, ok{0, 0, 10, 10}, tooWide{0, 0, 10, 5000};
  EXPECT_EQ(NewOffscreenPort(&empty, 32), nullptr);
  EXPECT_EQ(QDError(), paramErr);
  EXPECT_EQ(NewOffscreenPort(&inverted, 32), nullptr);
  EXPECT_EQ(NewOffscreenPort(&ok, 16), nullptr);
  EXPECT_EQ(QDError(), pixmapTooDeepErr);
  EXPECT_EQ(NewOffscreenPort(&tooWide, 32), nullptr) << "a row of 20000 bytes does not fit a stride";
  EXPECT_EQ(NewOffscreenPort(nullptr, 32), nullptr);
}

TEST_F(QuickDrawTest, ColourFlagFollowsDepth) {
  CGrafPtr bw = Port(0, 0, 8, 8, 1), c8 = Port(0, 0, 8, 8, 8), c32 = Port(0, 0, 8, 8, 32);
  // The top two bits of rowBytes mark a colour port: clear at 1 bit, both set at 8 and 32 bits.
  EXPECT_EQ(bw->portBits.rowBytes & 0xC000, 0);
  EXPECT_EQ(c8->portBits.rowBytes & 0xC000, 0xC000);
  EXPECT_EQ(c32->portBits.rowBytes & 0xC000, 0xC000);
  EXPECT_FALSE(IsColorPort(bw));
  EXPECT_TRUE(IsColorPort(c32));
  // Eight pixels of four bytes make a stride of 32 once the flag bits are masked off.
  EXPECT_EQ((**c32->portPixMap).rowBytes & 0x3FFF, 32);
}

TEST_F(QuickDrawTest, NewPortIsWhiteWithDefaultState) {
  for (int16_t depth : {1, 8, 32}) {
    CGrafPtr p = Port(5, 7, 25, 19, depth);
    EXPECT_EQ(CountNot(p, depth == 32 ? kWhite : 0), 0) << "depth " << depth;
    Rect expect{7, 5, 19, 25};
    EXPECT_TRUE(EqualRect(&p->portRect, &expect));
    RGBColor fg, bg;
    GetForeColor(&fg);
    GetBackColor(&bg);
    // An OR of 0 proves that all three components are 0; an AND of 0xFFFF proves that all three
    // are full.
    EXPECT_EQ(fg.red | fg.green | fg.blue, 0);
    EXPECT_EQ(bg.red & bg.green & bg.blue, 0xFFFF);
    EXPECT_EQ(p->pnSize.h, 1);
    EXPECT_EQ(p->pnMode, patCopy);
  }
}

TEST_F(QuickDrawTest, ClosingTheCurrentPortFallsBackToTheWindowManagerPort) {
  Rect r{0, 0, 4, 4};
  // Made without the fixture's Port, because it is disposed of here and must not be disposed of
  // again in TearDown.
  CGrafPtr p = NewOffscreenPort(&r, 32);
  SetPort(p);
  DisposeOffscreenPort(p);
  EXPECT_EQ(GetQDPort(), LMGetWMgrPort());
}

TEST_F(QuickDrawTest, OriginAndGlobalCoordinates) {
  CGrafPtr p = Port(0, 0, 100, 50);
  MovePortTo(200, 300);
  // A Point is vertical first: v 10, h 20. With the port at (200, 300) that gives h 20 + 200 = 220
  // and v 10 + 300 = 310.
  Point pt{10, 20};
  LocalToGlobal(&pt);
  EXPECT_EQ(pt.h, 220);
  EXPECT_EQ(pt.v, 310);
  GlobalToLocal(&pt);
  EXPECT_EQ(pt.h, 20);
  EXPECT_EQ(pt.v, 10);

  // Renumbers the port's coordinates so that its top left is (1000, 2000). The pixels and their
  // place on the screen stay as they were.
  SetOrigin(1000, 2000);
  Rect expect{2000, 1000, 2050, 1100};
  EXPECT_TRUE(EqualRect(&p->portRect, &expect));
  Point corner{2000, 1000};
  LocalToGlobal(&corner);
  EXPECT_EQ(corner.h, 200) << "the pixels did not move";
  EXPECT_EQ(corner.v, 300);
  // Drawing uses the new coordinates: the pixel at local (1003, 2004) is pixel (3, 4) of the map.
  Rect dot{2004, 1003, 2005, 1004};
  PaintRect(&dot);
  const PixMap& pm = **p->portPixMap;
  // The row is worked out from the start of the map and not from its bounds, to show where in
  // memory the dot landed: row 4, column 3.
  const uint8_t* row = reinterpret_cast<const uint8_t*>(pm.baseAddr) + 4 * (pm.rowBytes & 0x3FFF);
  EXPECT_EQ(row[3 * 4] | row[3 * 4 + 1] | row[3 * 4 + 2], 0);
  EXPECT_EQ(CountNot(p, kWhite), 1);
}

TEST_F(QuickDrawTest, ResizeKeepsTheOverlap) {
  CGrafPtr p = Port(0, 0, 10, 10);
  Rect r{2, 2, 8, 8};
  PaintRect(&r);
  // The new size is 20 wide and 5 high. The square covers rows 2 to 7 and keeps rows 2 to 4, which
  // leaves 6 x 3 = 18 black pixels; the added columns are white.
  ASSERT_EQ(ResizeOffscreenPort(p, 20, 5), noErr);
  Rect expect{0, 0, 5, 20};
  EXPECT_TRUE(EqualRect(&p->portRect, &expect));
  EXPECT_EQ(Px(p, 2, 2), kBlack);
  EXPECT_EQ(Px(p, 7, 4), kBlack);
  EXPECT_EQ(Px(p, 15, 3), kWhite);
  EXPECT_EQ(CountNot(p, kWhite), 6 * 3);
}

TEST_F(QuickDrawTest, SavesPortAsPPM) {
  CGrafPtr p = Port(0, 0, 3, 2);
  RGBColor red = Rgb(kRed);
  RGBForeColor(&red);
  Rect r{0, 1, 1, 2};
  // Top 0, left 1: the single pixel at h 1, v 0.
  PaintRect(&r);
  std::string path = testing::TempDir() + "/qd_port.ppm";
  ASSERT_TRUE(SavePortAsPPM(p, path.c_str()));
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string header = "P6\n3 2\n255\n";
  // After the text header come 3 bytes for each of the 3 x 2 pixels, row by row from the top left,
  // so pixel (1, 0) begins at byte 3.
  ASSERT_EQ(data.size(), header.size() + 3 * 2 * 3);
  EXPECT_EQ(data.substr(0, header.size()), header);
  const unsigned char* px = reinterpret_cast<const unsigned char*>(data.data() + header.size());
  EXPECT_EQ(px[3], 0xFF);  // (1, 0) red
  EXPECT_EQ(px[4], 0x00);
  EXPECT_EQ(px[0], 0xFF);  // (0, 0) white
  EXPECT_EQ(px[1], 0xFF);
  // No working file may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_FALSE(SavePortAsPPM(p, "/nonexistent-dir/x.ppm"));
  std::remove(path.c_str());
}

// ---- clipping ---------------------------------------------------------------------------------

TEST_F(QuickDrawTest, PaintRectIsClippedByClipRegion) {
  CGrafPtr p = Port(0, 0, 40, 30);
  RgnHandle clip = NewRgn(), second = NewRgn();
  SetRectRgn(clip, 10, 5, 20, 15);
  SetRectRgn(second, 30, 20, 35, 25);
  // Two separate rectangles make a clip that is not a rectangle, so clipping to its bounding box
  // would paint pixels between them.
  UnionRgn(clip, second, clip);
  SetClip(clip);
  Rect all{0, 0, 30, 40};
  PaintRect(&all);
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 40; ++h) {
      bool in = (h >= 10 && h < 20 && v >= 5 && v < 15) || (h >= 30 && h < 35 && v >= 20 && v < 25);
      ASSERT_EQ(Px(p, h, v), in ? kBlack : kWhite) << h << "," << v;
    }
  RgnHandle got = NewRgn();
  GetClip(got);
  // GetClip fills a region the caller already made; its shape must equal the one that was set.
  EXPECT_TRUE(EqualRgn(got, clip));
  DisposeRgn(clip);
  DisposeRgn(second);
  DisposeRgn(got);
}

TEST_F(QuickDrawTest, DrawingNeverLeavesThePixels) {
  // Odd sizes so that 1-bit and 8-bit rows carry padding; ASan catches any write outside.
  for (int16_t depth : {1, 8, 32}) {
    // 13 pixels wide: two bytes a row at 1 bit, with three bits left over.
    CGrafPtr p = Port(3, 5, 16, 14, depth);
    // The width of this rectangle is 64000, which does not fit in 16 signed bits. A size worked
    // out in int16_t would wrap.
    Rect huge{-32000, -32000, 32000, 32000};
    PaintRect(&huge);
    InvertRect(&huge);
    PaintOval(&huge);
    MoveTo(-30000, -30000);
    PenSize(5, 5);
    LineTo(30000, 30000);
    PenMode(patXor);
    Line(-30000, 0);
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, -500, -500, 500, 500);
    FrameRgn(rgn);
    DisposeRgn(rgn);
    Rect src{0, 0, 100, 100};
    CopyBits(reinterpret_cast<const BitMap*>(&qd.screenBits), GetPortBitMapForCopyBits(p), &src, &huge, srcCopy,
             nullptr);
    // Source and destination are the same pixels here, with huge scaled down into a smaller
    // square.
    CopyBits(GetPortBitMapForCopyBits(p), GetPortBitMapForCopyBits(p), &huge, &src, srcXor, nullptr);
    ScrollRect(&huge, 7, -3, nullptr);
    const PixMap& pm = **p->portPixMap;
    // 16 - 3 = 13: the map's own description has come through the drawing unchanged.
    EXPECT_EQ(pm.bounds.right - pm.bounds.left, 13);
  }
}

TEST_F(QuickDrawTest, VisibleRegionClipsToo) {
  CGrafPtr p = Port(0, 0, 20, 20);
  // The visible region is set directly on the port while the clip stays wide. Painting is limited
  // to where both allow it: 5 columns of 20 rows.
  SetRectRgn(p->visRgn, 0, 0, 5, 20);
  Rect all{0, 0, 20, 20};
  PaintRect(&all);
  EXPECT_EQ(CountNot(p, kWhite), 5 * 20);
  EXPECT_EQ(Px(p, 4, 19), kBlack);
  EXPECT_EQ(Px(p, 5, 0), kWhite);
}

TEST_F(QuickDrawTest, EmptyAndInvertedRectanglesDrawNothing) {
  CGrafPtr p = Port(0, 0, 10, 10);
  CGrafPtr other = Port(0, 0, 10, 10);
  // Making the second port left it current, so the first is selected again before drawing.
  SetPort(p);
  // The first rectangle has its edges swapped and the second has no height. The copies use each
  // one as source and as destination, since either end alone must be enough to stop the transfer.
  Rect inverted{8, 8, 2, 2}, flat{5, 0, 5, 10}, good{0, 0, 10, 10};
  for (const Rect* r : {&inverted, &flat}) {
    PaintRect(r);
    FrameRect(r);
    InvertRect(r);
    FillRect(r, &qd.black);
    PaintOval(r);
    FrameOval(r);
    PaintRoundRect(r, 4, 4);
    FrameRoundRect(r, 4, 4);
    CopyBits(GetPortBitMapForCopyBits(other), GetPortBitMapForCopyBits(p), r, &good, notSrcCopy, nullptr);
    CopyBits(GetPortBitMapForCopyBits(other), GetPortBitMapForCopyBits(p), &good, r, notSrcCopy, nullptr);
    ScrollRect(r, 2, 2, nullptr);
    EXPECT_EQ(OpenPicture(r), nullptr);
  }
  EXPECT_EQ(CountNot(p, kWhite), 0);
  Rect s;
  // With no overlap SectRect answers false and also leaves an empty rectangle in the result, so
  // callers may use it without looking at the answer.
  EXPECT_FALSE(SectRect(&inverted, &good, &s));
  EXPECT_TRUE(EmptyRect(&s));
  Rect u;
  UnionRect(&inverted, &good, &u);
  EXPECT_TRUE(EqualRect(&u, &good)) << "an empty rectangle adds nothing to a union";
  Rect in = good;
  // Taking 6 off both sides of a width of 10 would cross the edges; the result must count as
  // empty.
  InsetRect(&in, 6, 6);
  EXPECT_TRUE(EmptyRect(&in));
}

// ---- rectangles and points --------------------------------------------------------------------

TEST(QuickDrawRects, Basics) {
  Rect a, b, c;
  ZMKSetRect(&a, 0, 0, 10, 10);
  SetRect(&b, 5, 5, 15, 15);
  ASSERT_TRUE(SectRect(&a, &b, &c));
  Rect expect{5, 5, 10, 10};
  EXPECT_TRUE(ZMKEqualRect(&c, &expect));
  UnionRect(&a, &b, &c);
  expect = Rect{0, 0, 15, 15};
  EXPECT_TRUE(EqualRect(&c, &expect));
  // The horizontal distance comes first: left 0 + 3 and top 0 - 2.
  ZMKOffsetRect(&a, 3, -2);
  expect = Rect{-2, 3, 8, 13};
  EXPECT_TRUE(EqualRect(&a, &expect));
  // The top and left edges belong to a rectangle, the bottom and right do not. After the offset
  // the bottom is 8, so v 8 is outside.
  EXPECT_TRUE(ZMKPtInRect(Point{-2, 3}, &a));
  EXPECT_FALSE(PtInRect(Point{8, 3}, &a));
  Rect touch{10, 0, 20, 10}, base{0, 0, 10, 10};
  EXPECT_FALSE(SectRect(&touch, &base, &c)) << "touching rectangles share no pixel";
  Rect edge{0, 32760, 10, 32767};
  OffsetRect(&edge, 100, 0);
  EXPECT_EQ(edge.right, 32767) << "offsets saturate instead of wrapping";
}

TEST(QuickDrawRects, AnglesAndMapping) {
  // Angles run clockwise from the top centre. The top right corner is 45 by the rectangle's
  // proportions; measured truly, from a centre 100 across and 50 down, it would be about 63.
  Rect r{0, 0, 100, 200};  // wide: angles follow the rectangle's proportions
  int16_t a = -1;
  PtToAngle(&r, Point{0, 100}, &a);
  EXPECT_EQ(a, 0);
  PtToAngle(&r, Point{0, 200}, &a);
  EXPECT_EQ(a, 45);
  PtToAngle(&r, Point{50, 200}, &a);
  EXPECT_EQ(a, 90);
  PtToAngle(&r, Point{100, 100}, &a);
  EXPECT_EQ(a, 180);
  PtToAngle(&r, Point{50, 0}, &a);
  EXPECT_EQ(a, 270);
  Rect s{0, 0, 2, 2}, d{10, 20, 30, 60};
  Point p{1, 1};
  // The point is half way across and down the source, so it lands at h 20 + 40 / 2 = 40 and v 10 +
  // 20 / 2 = 20.
  MapPt(&p, &s, &d);
  EXPECT_EQ(p.h, 40);
  EXPECT_EQ(p.v, 20);
}

// ---- colours ----------------------------------------------------------------------------------

// An 8-bit port must store for every colour the index the shared table's Color2Index gives it, and
// read back that entry's colour.
TEST_F(QuickDrawTest, EightBitPixelsAgreeWithTheSharedColourTable) {
  CGrafPtr p = Port(0, 0, 1, 1, 8);
  // A fixed seed gives the same 300 random colours in every run, so a failure can be repeated.
  // Some chosen colours and the colours of all 256 table entries are tried as well.
  std::mt19937 gen(99);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint32_t> probes = {0x000000, 0xFFFFFF, 0x303030, 0x333333, 0xEE0000, 0x808080, 0x010101};
  for (int i = 0; i < 300; ++i) probes.push_back(uint32_t(byte(gen)) << 16 | uint32_t(byte(gen)) << 8 | uint32_t(byte(gen)));
  for (int i = 0; i < 256; ++i) {
    RGBColor c;
    Index2Color(i, &c);
    probes.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8));
  }
  for (uint32_t v : probes) {
    RGBColor c = Rgb(v);
    SetCPixel(0, 0, &c);
    ASSERT_EQ(Px(p, 0, 0), uint32_t(Color2Index(&c))) << std::hex << v;
    RGBColor back, entry;
    GetCPixel(0, 0, &back);
    // The colour read back is compared with the table entry, not with the colour asked for, since
    // the two differ when the table has no exact match.
    Index2Color(Color2Index(&c), &entry);
    EXPECT_EQ(back.red, entry.red);
    EXPECT_EQ(back.blue, entry.blue);
  }
}

TEST(QuickDrawColours, ToolboxColours) {
  RGBColor bg = ZmkColor(11), fg = ZmkColor(15);
  EXPECT_EQ(bg.red, bg.green);
  EXPECT_GT(bg.red, 0x7530);  // a light grey: lighter than the shadow greys, darker than face 13
  EXPECT_LT(bg.red, ZmkColor(13).red);
  EXPECT_EQ(fg.red | fg.green | fg.blue, 0);
  EXPECT_LT(ZmkColor(16).red, ZmkColor(14).red);
  EXPECT_EQ(ZmkColor(8).red, 0x7373);
}

TEST_F(QuickDrawTest, EightBitPortsStoreTheNearestIndex) {
  CGrafPtr p = Port(0, 0, 10, 10, 8);
  RGBColor odd{0x3000, 0x3100, 0x2F00};
  RGBForeColor(&odd);
  Rect r{0, 0, 5, 5};
  PaintRect(&r);
  // The stored byte must be the one Color2Index picks for this colour; painting and single-pixel
  // writes have to agree on it.
  EXPECT_EQ(Px(p, 2, 2), Color2Index(&odd));
  RGBColor red = Rgb(kRed);
  RGBForeColor(&red);
  r = Rect{5, 5, 10, 10};
  PaintRect(&r);
  EXPECT_EQ(Px(p, 7, 7), Color2Index(&red));
  RGBColor got;
  GetCPixel(7, 7, &got);
  EXPECT_EQ(got.red, 0xFFFF);
  EXPECT_EQ(got.green, 0);
  EXPECT_EQ(Px(p, 9, 0), 0u) << "white is index 0";
}

TEST_F(QuickDrawTest, ForeAndBackColoursDriveEraseAndPaint) {
  CGrafPtr p = Port(0, 0, 4, 4);
  BackColor(redColor);
  Rect all{0, 0, 4, 4};
  // Erasing writes the background colour and painting writes the foreground colour, so the two are
  // set to different values.
  EraseRect(&all);
  EXPECT_EQ(CountNot(p, kRed), 0);
  ForeColor(blueColor);
  Rect one{1, 1, 2, 2};
  PaintRect(&one);
  EXPECT_EQ(Px(p, 1, 1), kBlue);
  EXPECT_EQ(p->fgColor, blueColor);
  // A 32-bit pixel keeps the high byte of each component: 0x1200, 0x3400, 0x5600 is stored as
  // 0x123456.
  RGBColor c{0x1200, 0x3400, 0x5600};
  SetCPixel(3, 3, &c);
  EXPECT_EQ(Px(p, 3, 3), 0x123456u);
  EXPECT_TRUE(GetPixel(3, 3));
  BackColor(whiteColor);
  EraseRect(&one);
  // GetPixel is a yes or no answer: true for the coloured pixel above, false once the spot is
  // erased to white.
  EXPECT_FALSE(GetPixel(1, 1));
}

// ---- pen and shapes ---------------------------------------------------------------------------

TEST_F(QuickDrawTest, LineToDrawsBothEndsAndMovesThePen) {
  CGrafPtr p = Port(0, 0, 30, 20);
  MoveTo(2, 3);
  ZMKLineTo(12, 7);
  EXPECT_EQ(Px(p, 2, 3), kBlack);
  EXPECT_EQ(Px(p, 12, 7), kBlack);
  // From h 2 to h 12, both ends included, is 11 columns. The line falls just 4 rows over that
  // span, so one pixel a column is enough.
  EXPECT_EQ(CountNot(p, kWhite), 11) << "one pixel per column of a shallow line";
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 12);
  EXPECT_EQ(pen.v, 7);
  // Each column of the line has exactly one pixel, and rows never step back.
  int lastV = -1;
  for (int h = 2; h <= 12; ++h) {
    int found = -1, count = 0;
    for (int v = 0; v < 20; ++v)
      if (Px(p, h, v) == kBlack) {
        found = v;
        ++count;
      }
    EXPECT_EQ(count, 1) << "column " << h;
    // Rows may repeat from column to column but must not go back up, which rules out a jagged line
    // that still has the right count.
    EXPECT_GE(found, lastV);
    lastV = found;
  }
}

TEST_F(QuickDrawTest, ThickPenHangsBelowAndRight) {
  CGrafPtr p = Port(0, 0, 30, 20);
  PenSize(3, 2);
  MoveTo(5, 5);
  // The pen hangs below and right of its position. Moving from v 5 to 10 with a pen 3 wide and 2
  // high covers rows 5 to 11 and columns 5 to 7.
  LineTo(5, 10);  // vertical
  for (int v = 0; v < 20; ++v)
    for (int h = 0; h < 30; ++h) {
      bool in = h >= 5 && h < 8 && v >= 5 && v < 12;
      ASSERT_EQ(Px(p, h, v), in ? kBlack : kWhite) << h << "," << v;
    }
}

TEST_F(QuickDrawTest, HiddenPenAndZeroPenDrawNothing) {
  CGrafPtr p = Port(0, 0, 10, 10);
  HidePen();
  MoveTo(0, 0);
  LineTo(9, 9);
  Rect r{0, 0, 10, 10};
  PaintRect(&r);
  FrameRect(&r);
  ShowPen();
  EXPECT_EQ(CountNot(p, kWhite), 0);
  // A pen without width draws nothing even though its height is 3. The line still moves the pen,
  // as the position read afterwards shows.
  PenSize(0, 3);
  LineTo(0, 0);
  EXPECT_EQ(CountNot(p, kWhite), 0);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 0);
}

TEST_F(QuickDrawTest, XorPenUndoesItself) {
  CGrafPtr p = Port(0, 0, 20, 20);
  // The upper half is black before the XOR lines cross it, so both colours have to survive the
  // round trip.
  Rect bg{0, 0, 10, 20};
  PaintRect(&bg);
  std::vector<uint32_t> before;
  for (int v = 0; v < 20; ++v)
    for (int h = 0; h < 20; ++h) before.push_back(Px(p, h, v));
  PenMode(patXor);
  PenSize(2, 2);
  // The second pass inverts the same pixels again. Where two lines share a corner a pixel may be
  // inverted twice within a pass, but both passes do it alike, so the total is still even.
  for (int pass = 0; pass < 2; ++pass) {
    MoveTo(1, 18);
    LineTo(17, 2);
    Line(0, 10);
  }
  std::vector<uint32_t> after;
  for (int v = 0; v < 20; ++v)
    for (int h = 0; h < 20; ++h) after.push_back(Px(p, h, v));
  EXPECT_EQ(before, after);
}

TEST_F(QuickDrawTest, PenStateRoundTrip) {
  Port(0, 0, 4, 4);
  PenSize(3, 4);
  PenMode(patXor);
  PenPat(&qd.gray);
  MoveTo(1, 2);
  PenState saved;
  GetPenState(&saved);
  // Puts other values in place first; otherwise a SetPenState that did nothing would pass.
  PenNormal();
  MoveTo(0, 0);
  SetPenState(&saved);
  PenState now;
  GetPenState(&now);
  EXPECT_EQ(now.pnSize.h, 3);
  EXPECT_EQ(now.pnSize.v, 4);
  EXPECT_EQ(now.pnMode, patXor);
  EXPECT_EQ(now.pnLoc.h, 1);
  EXPECT_EQ(std::memcmp(&now.pnPat, &qd.gray, sizeof(Pattern)), 0);
}

TEST_F(QuickDrawTest, FrameRectDrawsInsideWithThePenSize) {
  CGrafPtr p = Port(0, 0, 20, 20);
  PenSize(2, 3);
  // Left 4, top 2, right 16, bottom 14. The pen is 2 wide and 3 high, so the hole runs from h 6 to
  // 13 and from v 5 to 10.
  Rect r{2, 4, 14, 16};
  ZMKFrameRect(&r);
  for (int v = 0; v < 20; ++v)
    for (int h = 0; h < 20; ++h) {
      bool inside = h >= 4 && h < 16 && v >= 2 && v < 14;
      bool hole = h >= 6 && h < 14 && v >= 5 && v < 11;
      ASSERT_EQ(Px(p, h, v), inside && !hole ? kBlack : kWhite) << h << "," << v;
    }
}

TEST_F(QuickDrawTest, PatternsAlignToThePixelGrid) {
  CGrafPtr p = Port(0, 0, 16, 16);
  Rect r{0, 0, 16, 16};
  ZMKFillRect(&r, &qd.gray);
  // The gray pattern is a checkerboard with black where h + v is even, so (0, 0) is black.
  // Inverting swaps the two.
  for (int v = 0; v < 16; ++v)
    for (int h = 0; h < 16; ++h) ASSERT_EQ(Px(p, h, v), ((h + v) % 2 == 0) ? kBlack : kWhite) << h << "," << v;
  InvertRect(&r);
  EXPECT_EQ(Px(p, 0, 0), kWhite);
  EXPECT_EQ(Px(p, 1, 0), kBlack);
}

TEST_F(QuickDrawTest, OvalsAndRoundRects) {
  CGrafPtr p = Port(0, 0, 40, 40);
  Rect r{5, 5, 35, 35};
  PaintOval(&r);
  EXPECT_EQ(Px(p, 20, 20), kBlack);
  // The corner of the bounding rectangle lies outside the oval, while the middle of its left edge,
  // (5, 20), is touched.
  EXPECT_EQ(Px(p, 5, 5), kWhite);
  EXPECT_EQ(Px(p, 5, 20), kBlack);
  EraseOval(&r);
  // Erasing must cover exactly the pixels that painting covered; one missed edge pixel would be
  // counted here.
  EXPECT_EQ(CountNot(p, kWhite), 0);
  FrameOval(&r);
  EXPECT_EQ(Px(p, 20, 20), kWhite) << "a frame leaves the middle alone";
  EXPECT_EQ(Px(p, 20, 5), kBlack);
  // The right edge is 35 and is not included, so the last column of the frame is 34.
  EXPECT_EQ(Px(p, 34, 20), kBlack);
  r = Rect{0, 0, 40, 40};
  EraseRect(&r);
  r = Rect{10, 10, 30, 30};
  FrameRoundRect(&r, 8, 8);
  EXPECT_EQ(Px(p, 10, 10), kWhite);
  EXPECT_EQ(Px(p, 20, 10), kBlack);
  EXPECT_EQ(Px(p, 20, 20), kWhite);
}

TEST_F(QuickDrawTest, RecordedRegionOfNestedFramesIsARing) {
  CGrafPtr p = Port(0, 0, 30, 30);
  // From here to CloseRgn the framed outlines are gathered into a region and not drawn. A point
  // inside both outlines counts as outside, so the inner frame cuts a hole.
  OpenRgn();
  Rect outer{0, 0, 20, 20}, inner{5, 5, 15, 15};
  FrameRect(&outer);
  FrameRect(&inner);
  RgnHandle rgn = NewRgn();
  CloseRgn(rgn);
  EXPECT_EQ(CountNot(p, kWhite), 0) << "nothing is drawn while a region is open";
  EXPECT_TRUE(PtInRgn(Point{2, 2}, rgn));
  EXPECT_FALSE(PtInRgn(Point{10, 10}, rgn));
  EXPECT_FALSE(PtInRgn(Point{25, 25}, rgn));
  PaintRgn(rgn);
  // Painting the region gives the outer 20 x 20 less the inner 10 x 10, which is 300 pixels.
  EXPECT_EQ(CountNot(p, kWhite), 400 - 100);
  DisposeRgn(rgn);
}

TEST_F(QuickDrawTest, ScrollRectMovesPixelsAndReportsTheUncoveredArea) {
  CGrafPtr p = Port(0, 0, 20, 10);
  Rect mark{2, 3, 4, 5};
  PaintRect(&mark);
  Rect area{0, 0, 10, 20};
  RgnHandle update = NewRgn();
  // Right by 4 and down by 1: the mark at columns 3 and 4, rows 2 and 3, moves to columns 7 and 8,
  // rows 3 and 4.
  ScrollRect(&area, 4, 1, update);
  EXPECT_EQ(Px(p, 7, 3), kBlack);
  EXPECT_EQ(Px(p, 8, 4), kBlack);
  EXPECT_EQ(Px(p, 3, 2), kWhite);
  EXPECT_EQ(CountNot(p, kWhite), 4);
  RgnHandle expect = NewRgn(), band = NewRgn();
  // The uncovered area is an L: the 4 columns on the left and the top row. It is built from two
  // rectangles to compare with the reported region.
  SetRectRgn(expect, 0, 0, 4, 10);
  SetRectRgn(band, 0, 0, 20, 1);
  UnionRgn(expect, band, expect);
  EXPECT_TRUE(EqualRgn(update, expect));
  DisposeRgn(update);
  DisposeRgn(expect);
  DisposeRgn(band);
}

// ---- bit transfer -----------------------------------------------------------------------------

struct ModeCase {
  int16_t mode;
  uint32_t src, dst, expect;
};

TEST_F(QuickDrawTest, CopyBitsModes) {
  const uint32_t grey = 0x808080, blueish = 0x1020F0;
  // Black in the source acts as ink and white as none. XOR with black inverts the destination, so
  // 0x1020F0 becomes 0xEFDF0F, and with white it changes nothing. The modes whose names begin with
  // not swap the roles of black and white, and transparent skips white, the background colour
  // here.
  const ModeCase cases[] = {
      {srcCopy, kBlack, grey, kBlack},          {srcCopy, kRed, grey, kRed},
      {srcOr, kBlack, grey, kBlack},            {srcOr, kWhite, grey, grey},
      {srcXor, kBlack, blueish, 0xEFDF0F},      {srcXor, kWhite, blueish, blueish},
      {srcBic, kBlack, grey, kWhite},           {srcBic, kWhite, grey, grey},
      {notSrcCopy, kBlack, grey, kWhite},       {notSrcCopy, kWhite, grey, kBlack},
      {notSrcOr, kWhite, grey, kBlack},         {notSrcOr, kBlack, grey, grey},
      {notSrcXor, kWhite, blueish, 0xEFDF0F},   {notSrcBic, kWhite, grey, kWhite},
      {transparent, kWhite, grey, grey},        {transparent, kRed, grey, kRed},
      {transparent, kBlack, grey, kBlack},
  };
  CGrafPtr src = Port(0, 0, 1, 1), dst = Port(0, 0, 1, 1);
  Rect one{0, 0, 1, 1};
  for (const ModeCase& c : cases) {
    SetPort(src);
    RGBColor s = Rgb(c.src);
    SetCPixel(0, 0, &s);
    // The destination is current during the copy, so its default black and white are the colours
    // in force and srcCopy passes red through as it is.
    SetPort(dst);
    RGBColor d = Rgb(c.dst);
    SetCPixel(0, 0, &d);
    CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &one, &one, c.mode, nullptr);
    EXPECT_EQ(Px(dst, 0, 0), c.expect) << "mode " << c.mode << " src " << std::hex << c.src << " dst " << c.dst;
  }
}

TEST_F(QuickDrawTest, CopyBitsColoursWithForeAndBack) {
  CGrafPtr src = Port(0, 0, 2, 1);
  Rect left{0, 0, 1, 1};
  PaintRect(&left);  // black, white
  CGrafPtr dst = Port(0, 0, 2, 1);
  // Set after the destination became current, since CopyBits takes the current port's colours:
  // black source pixels turn into the foreground and white ones into the background.
  ForeColor(redColor);
  BackColor(blueColor);
  Rect all{0, 0, 1, 2};
  CopyBits(&src->portBits, &dst->portBits, &all, &all, srcCopy, nullptr);
  EXPECT_EQ(Px(dst, 0, 0), kRed);
  EXPECT_EQ(Px(dst, 1, 0), kBlue);
}

TEST_F(QuickDrawTest, CopyBitsScalesByNearestNeighbour) {
  CGrafPtr src = Port(0, 0, 2, 2);
  RGBColor c[4] = {Rgb(0x110000), Rgb(0x002200), Rgb(0x000033), Rgb(0x444444)};
  SetCPixel(0, 0, &c[0]);
  SetCPixel(1, 0, &c[1]);
  SetCPixel(0, 1, &c[2]);
  SetCPixel(1, 1, &c[3]);
  CGrafPtr up = Port(10, 10, 14, 14);
  Rect s{0, 0, 2, 2}, d{10, 10, 14, 14};
  // Each source pixel fills a 2 x 2 block. Destination (3, 1), counted from its corner, takes
  // expect[(1 / 2) * 2 + 3 / 2] = expect[1].
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(up), &s, &d, srcCopy, nullptr);
  const uint32_t expect[4] = {0x110000, 0x002200, 0x000033, 0x444444};
  for (int v = 0; v < 4; ++v)
    for (int h = 0; h < 4; ++h) EXPECT_EQ(Px(up, 10 + h, 10 + v), expect[(v / 2) * 2 + h / 2]) << h << "," << v;
  // Down again: every other pixel.
  CGrafPtr down = Port(0, 0, 2, 2);
  CopyBits(GetPortBitMapForCopyBits(up), GetPortBitMapForCopyBits(down), &d, &s, srcCopy, nullptr);
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 2; ++h) EXPECT_EQ(Px(down, h, v), expect[v * 2 + h]);
}

// One to one between 32-bit maps, the copy windows and offscreen images make: every pixel of
// the destination rectangle inside the mask region takes the source pixel it lies over, white
// where that is outside the source map; the rest keeps its colour. Sources with a top byte set
// in their words give the colour alone.
TEST_F(QuickDrawTest, CopyBitsOneToOneWithOffsetsAMaskAndASourceTooSmall) {
  CGrafPtr src = Port(5, 5, 13, 15);  // left, top, right, bottom
  // A different colour for each pixel, so that a copy shifted by one shows. The largest parts are
  // 12 * 9 = 108 and 14 * 7 = 98, which fit in a byte, and the fixed blue of 0x40 keeps the value
  // apart from white and from the grey.
  auto colour = [](int h, int v) { return (uint32_t(h * 9) << 16) | (uint32_t(v * 7) << 8) | 0x40u; };
  {
    PixMap& pm = **src->portPixMap;
    for (int v = 5; v < 15; ++v) {
      for (int h = 5; h < 13; ++h) {
        const uint32_t word = colour(h, v) | 0xAB000000u;
        // The word goes straight into the map's memory so that its top byte is really set; a
        // colour passed to a drawing call has no such part.
        std::memcpy(reinterpret_cast<uint8_t*>(pm.baseAddr) + size_t(v - 5) * size_t(pm.rowBytes & 0x3FFF) + size_t(h - 5) * 4,
                    &word, 4);
      }
    }
  }
  CGrafPtr dst = Port(0, 0, 20, 20);
  const RGBColor grey = Rgb(0x808080);
  RGBForeColor(&grey);
  Rect whole{0, 0, 20, 20};
  // Grey marks untouched pixels, which can then be told from those the copy turns white.
  PaintRect(&whole);
  ForeColor(blackColor);
  BackColor(whiteColor);
  // 14 wide and 8 high, the same as the destination, so nothing is scaled. The source map covers h
  // 5 to 12, so the copy reaches past it on the left, top and right.
  const Rect from{3, 3, 11, 17};  // reaches past the source map on three sides
  const Rect to{4, 1, 12, 15};
  RgnHandle mask = NewRgn(), hole = NewRgn();
  SetRectRgn(mask, 0, 0, 20, 20);
  SetRectRgn(hole, 6, 6, 9, 8);
  DiffRgn(mask, hole, mask);
  SetPort(src);  // the destination is not the current port: its clip does not count
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &from, &to, srcCopy, mask);
  for (int v = 0; v < 20; ++v) {
    for (int h = 0; h < 20; ++h) {
      const bool inTo = h >= to.left && h < to.right && v >= to.top && v < to.bottom;
      const bool inHole = h >= 6 && h < 9 && v >= 6 && v < 8;
      uint32_t want = 0x808080;
      if (inTo && !inHole) {
        // Maps a destination pixel back to its source. (5, 8) comes from h 5 - 1 + 3 = 7, v 8 - 4
        // + 3 = 7, inside the map; (1, 4) comes from (3, 3), outside it, and must be white.
        const int sh = h - to.left + from.left, sv = v - to.top + from.top;
        want = (sh >= 5 && sh < 13 && sv >= 5 && sv < 15) ? colour(sh, sv) : kWhite;
      }
      ASSERT_EQ(Px(dst, h, v), want) << h << "," << v;
    }
  }
  DisposeRgn(mask);
  DisposeRgn(hole);
}

TEST_F(QuickDrawTest, CopyBitsHonoursMaskRegionAndPortClip) {
  CGrafPtr src = Port(0, 0, 10, 10);
  Rect all{0, 0, 10, 10};
  PaintRect(&all);
  CGrafPtr dst = Port(0, 0, 10, 10);
  RgnHandle mask = NewRgn();
  SetRectRgn(mask, 0, 0, 5, 10);
  ClipRect(&all);
  Rect clip{0, 0, 10, 10};
  SetRect(&clip, 0, 0, 10, 4);
  ClipRect(&clip);
  // The destination is the current port, so its clip of rows 0 to 3 and the mask of columns 0 to 4
  // both apply: 5 x 4 = 20 pixels are copied.
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &all, &all, srcCopy, mask);
  for (int v = 0; v < 10; ++v)
    for (int h = 0; h < 10; ++h) ASSERT_EQ(Px(dst, h, v), (h < 5 && v < 4) ? kBlack : kWhite) << h << "," << v;
  // A destination that is not the current port's pixels is clipped only by its bounds and the mask.
  CGrafPtr third = Port(0, 0, 10, 10);
  SetPort(dst);
  CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(third), &all, &all, srcCopy, mask);
  // The mask alone leaves 5 columns of 10 rows. The clip of the current port, four rows high,
  // plays no part.
  EXPECT_EQ(CountNot(third, kWhite), 50);
  DisposeRgn(mask);
}

TEST_F(QuickDrawTest, CopyBitsAcrossDepths) {
  CGrafPtr deep = Port(0, 0, 3, 1, 32);
  RGBColor red = Rgb(kRed), odd = Rgb(0x123456);
  SetCPixel(0, 0, &red);
  SetCPixel(1, 0, &odd);
  Rect one{0, 0, 1, 3};
  CGrafPtr indexed = Port(0, 0, 3, 1, 8);
  CopyBits(&deep->portBits, &indexed->portBits, &one, &one, srcCopy, nullptr);
  // Going to 8 bits, the copy must pick the same index as Color2Index, as painting does.
  EXPECT_EQ(Px(indexed, 0, 0), Color2Index(&red));
  EXPECT_EQ(Px(indexed, 1, 0), Color2Index(&odd));
  EXPECT_EQ(Px(indexed, 2, 0), 0u);
  CGrafPtr bw = Port(0, 0, 3, 1, 1);
  CopyBits(&deep->portBits, &bw->portBits, &one, &one, srcCopy, nullptr);
  EXPECT_EQ(Px(bw, 0, 0), 1u) << "red is dark enough to be black";
  EXPECT_EQ(Px(bw, 2, 0), 0u);
  CGrafPtr back = Port(0, 0, 3, 1, 32);
  CopyBits(&bw->portBits, &back->portBits, &one, &one, srcCopy, nullptr);
  // Coming back from 1 bit, set pixels take the foreground and clear ones the background, so the
  // red is now black for good.
  EXPECT_EQ(Px(back, 0, 0), kBlack);
  EXPECT_EQ(Px(back, 2, 0), kWhite);
}

TEST_F(QuickDrawTest, CopyBitsWithinOnePortOverlapping) {
  CGrafPtr p = Port(0, 0, 10, 1);
  for (int h = 0; h < 10; ++h) {
    RGBColor c = Rgb(uint32_t(h) * 0x10);
    SetCPixel(int16_t(h), 0, &c);
  }
  Rect s{0, 0, 1, 8}, d{0, 2, 1, 10};
  // Source and destination overlap, shifted right by 2. A plain copy from left to right would have
  // overwritten pixel 2 with 0 before pixel 4 reads it; pixel 4 must get the original 0x20.
  CopyBits(&p->portBits, &p->portBits, &s, &d, srcCopy, nullptr);
  for (int h = 2; h < 10; ++h) EXPECT_EQ(Px(p, h, 0), uint32_t(h - 2) * 0x10) << h;
}

TEST_F(QuickDrawTest, CopyBitsRejectsUnknownModes) {
  CGrafPtr a = Port(0, 0, 2, 2), b = Port(0, 0, 2, 2);
  Rect r{0, 0, 2, 2};
  SetPort(a);
  PaintRect(&r);
  // An unknown mode sets the error and leaves the destination as it was, and a missing source map
  // ends in the same error.
  CopyBits(&a->portBits, &b->portBits, &r, &r, 99, nullptr);
  EXPECT_EQ(QDError(), paramErr);
  EXPECT_EQ(CountNot(b, kWhite), 0);
  CopyBits(nullptr, &b->portBits, &r, &r, srcCopy, nullptr);
  EXPECT_EQ(QDError(), paramErr);
}

TEST_F(QuickDrawTest, CopyMaskCopiesWhereTheMaskIsSet) {
  CGrafPtr src = Port(0, 0, 4, 4);
  RGBColor red = Rgb(kRed);
  RGBForeColor(&red);
  Rect all{0, 0, 4, 4};
  PaintRect(&all);
  uint8_t maskBits[2 * 4] = {0xA0, 0, 0x50, 0, 0xF0, 0, 0x00, 0};  // rows: x.x. / .x.x / xxxx / ....
  // Each mask row is 2 bytes, 16 pixels wide, and the copy uses the left four through maskRect.
  // 0xA0 is 1010 in its high half: the first and third pixels.
  BitMap mask{reinterpret_cast<Ptr>(maskBits), 2, Rect{0, 0, 4, 16}};
  Rect maskRect{0, 0, 4, 4};
  CGrafPtr dst = Port(0, 0, 8, 8);
  Rect dstRect{4, 4, 8, 8};
  CopyMask(GetPortBitMapForCopyBits(src), &mask, GetPortBitMapForCopyBits(dst), &all, &maskRect, &dstRect);
  const char* rows[4] = {"x.x.", ".x.x", "xxxx", "...."};
  for (int v = 0; v < 4; ++v)
    for (int h = 0; h < 4; ++h) EXPECT_EQ(Px(dst, 4 + h, 4 + v), rows[v][h] == 'x' ? kRed : kWhite) << h << "," << v;
  // The mask rows set 2 + 2 + 4 + 0 = 8 pixels, so nothing outside the 4 x 4 target was written.
  EXPECT_EQ(CountNot(dst, kWhite), 8);
}

// ---- pictures ---------------------------------------------------------------------------------

void DrawScene() {
  // Needs a current port of at least 20 x 20. The oval overlaps the rectangle and the line crosses
  // both, so a picture played back in the wrong order would differ. The foreground is left black.
  Rect r{2, 2, 10, 14};
  RGBColor red = Rgb(kRed), green = Rgb(0x00AA00);
  RGBForeColor(&red);
  PaintRect(&r);
  RGBForeColor(&green);
  Rect o{6, 8, 18, 20};
  PaintOval(&o);
  ForeColor(blackColor);
  MoveTo(0, 19);
  LineTo(19, 0);
}

TEST_F(QuickDrawTest, PictureRoundTripThroughAnotherPort) {
  for (int16_t depth : {8, 32}) {
    SCOPED_TRACE(depth);
    CGrafPtr a = Port(0, 0, 20, 20, depth);
    Rect frame{0, 0, 20, 20};
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    DrawScene();
    ClosePicture();
    ASSERT_EQ(CheckPicture(pic), noErr);
    EXPECT_TRUE(EqualRect(&(**pic).picFrame, &frame));
    EXPECT_EQ((**pic).depth, depth);

    CGrafPtr b = Port(0, 0, 20, 20, depth);
    DrawPicture(pic, &frame);
    // Port a is the reference: the picture drawn in a fresh port of the same depth must give
    // exactly its pixels.
    for (int v = 0; v < 20; ++v)
      for (int h = 0; h < 20; ++h) ASSERT_EQ(Px(b, h, v), Px(a, h, v)) << h << "," << v;

    // Twice the size: each pixel becomes a 2 x 2 block; placed elsewhere in a bigger port.
    CGrafPtr c = Port(0, 0, 60, 60, depth);
    // 40 x 40 for a picture of 20 x 20, so the pixel at offset (h, v) comes from (h / 2, v / 2).
    Rect big{10, 10, 50, 50};
    DrawPicture(pic, &big);
    for (int v = 0; v < 40; ++v)
      for (int h = 0; h < 40; ++h) ASSERT_EQ(Px(c, 10 + h, 10 + v), Px(a, h / 2, v / 2)) << h << "," << v;
    EXPECT_EQ(Px(c, 5, 5), depth == 32 ? kWhite : 0u);
    // The picture does not belong to the fixture and is released in each round.
    KillPicture(pic);
  }
}

TEST_F(QuickDrawTest, PictureFromPixelsRawAndPacked) {
  uint32_t pixels[3 * 4];
  // Red in every third place and distinct greens elsewhere, so a pixel out of place is noticed and
  // the packed rows hold no long runs.
  for (int i = 0; i < 12; ++i) pixels[i] = (i % 3 == 0) ? 0xFF0000 : 0x00FF00 + uint32_t(i);
  Rect frame{100, 200, 103, 204};  // a frame away from the origin
  // The 16 is the length of a source row in bytes: 4 pixels of 4 bytes.
  PicHandle raw = NewPictureFromPixels(&frame, 32, pixels, 16, false);
  PicHandle packed = NewPictureFromPixels(&frame, 32, pixels, 16, true);
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(packed, nullptr);
  // A header of 24 bytes and 3 rows of 4 pixels at 4 bytes, unpacked: 72 in all.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(raw)), 24 + 3 * 4 * 4);
  EXPECT_EQ((**raw).encoding, 0);
  EXPECT_EQ((**packed).encoding, 1);
  for (PicHandle pic : {raw, packed}) {
    CGrafPtr p = Port(0, 0, 4, 3);
    Rect dst{0, 0, 3, 4};
    // The frame supplies the size, 4 x 3, and dst supplies the place, so the frame's distance from
    // the origin does not shift the drawing.
    DrawPicture(pic, &dst);
    EXPECT_EQ(QDError(), noErr);
    for (int v = 0; v < 3; ++v)
      for (int h = 0; h < 4; ++h) EXPECT_EQ(Px(p, h, v), pixels[v * 4 + h]);
  }
  // Header bytes are little-endian on the page, whatever the host.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*raw);
  // The frame starts at byte 2 with its top, then its left. Both are below 256, so the low byte
  // holds the whole value.
  EXPECT_EQ(bytes[2], 100);
  EXPECT_EQ(bytes[4], 200);
  EXPECT_EQ(std::memcmp(bytes + 10, "KVPC", 4), 0);
  KillPicture(raw);
  KillPicture(packed);
}

TEST_F(QuickDrawTest, DamagedPicturesDrawNothing) {
  uint8_t pixels[8 * 8];
  // Rows of one repeated value pack into runs. Neither value is 0, the white of this port, so a
  // single pixel drawn from a damaged picture would be counted.
  for (int i = 0; i < 64; ++i) pixels[i] = uint8_t(i < 32 ? 255 : 5);
  Rect frame{0, 0, 8, 8};
  CGrafPtr p = Port(0, 0, 8, 8, 8);
  // The damage is done in place, so each case starts from a new picture.
  auto fresh = [&](bool packed) { return NewPictureFromPixels(&frame, 8, pixels, 8, packed); };
  struct Damage {
    const char* name;
    bool packed;
    void (*apply)(PicHandle);
  };
  // Each entry breaks one property of a valid picture. A raw 8 x 8 picture has 24 + 64 bytes, so
  // cutting it to 24 + 63 removes a single byte. The huge claims agree with one another, and just
  // the amount of data shows that they are false.
  const Damage damages[] = {
      {"truncated raw", false, [](PicHandle h) { SetHandleSize(reinterpret_cast<Handle>(h), 24 + 63); }},
      {"truncated packed", true,
       [](PicHandle h) { SetHandleSize(reinterpret_cast<Handle>(h), GetHandleSize(reinterpret_cast<Handle>(h)) - 1); }},
      {"header only", true, [](PicHandle h) { SetHandleSize(reinterpret_cast<Handle>(h), 24); }},
      {"short header", true, [](PicHandle h) { SetHandleSize(reinterpret_cast<Handle>(h), 10); }},
      {"magic", false, [](PicHandle h) { (**h).magic ^= 1; }},
      {"depth", false, [](PicHandle h) { (**h).depth = 16; }},
      {"width against frame", false, [](PicHandle h) { (**h).width = 9; }},
      {"huge claims", true,
       [](PicHandle h) {
         (**h).picFrame = Rect{0, 0, 30000, 30000};
         (**h).width = 30000;
         (**h).height = 30000;
       }},
      {"row count overrun", true, [](PicHandle h) { reinterpret_cast<uint8_t*>(*h)[24] = 0xFF; }},
      {"run overruns row", true,
       [](PicHandle h) {
         // A row begins with its packed length in two bytes, low byte first. In the packed form a
         // count of -n repeats the next byte n + 1 times, so -127 asks for 128 bytes where the row
         // holds 8.
         uint8_t* b = reinterpret_cast<uint8_t*>(*h);
         b[24] = 2;  // count 2: a run of 128 bytes into an 8-byte row
         b[25] = 0;
         b[26] = uint8_t(-127);
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    PicHandle pic = fresh(d.packed);
    ASSERT_NE(pic, nullptr);
    d.apply(pic);
    // The check and the drawing must reject the picture alike, and the rejection has to come
    // before the first pixel is written.
    EXPECT_EQ(CheckPicture(pic), badPictureErr);
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), badPictureErr);
    EXPECT_EQ(CountNot(p, 0), 0);
    KillPicture(pic);
  }
  DrawPicture(nullptr, &frame);
  EXPECT_EQ(QDError(), badPictureErr);
}

}  // namespace

// Lines and shapes under a clip that is one rectangle are painted without building regions; the
// pixels must be those of the region path. The same rectangle plus one pixel far outside the
// port is not one rectangle, so it takes the region path and clips exactly the same pixels.
TEST_F(QuickDrawTest, ARectangularClipPaintsThePixelsOfTheRegionPath) {
  using Case = ClipPen;
  // Depth, pen width, pen height, mode and whether the pen is patterned. The modes are spread over
  // 32, 8 and 1 bits because each depth stores its pixels in its own way.
  const Case cases[] = {
      {32, 1, 1, patCopy, false}, {32, 1, 1, patXor, false}, {32, 3, 2, patCopy, false},
      {32, 2, 3, patOr, true},    {32, 1, 1, notPatCopy, true}, {32, 2, 2, patBic, true},
      {32, 2, 2, patXor, false},  {8, 1, 1, patCopy, false},   {8, 2, 1, patOr, true},
      {1, 1, 1, patXor, false},   {1, 2, 2, patCopy, true},
  };
  const Rect clip{12, 9, 87, 113};
  auto draw = [&](const Case& c, bool rectangular) {
    CGrafPtr p = ClippedPenPort(c, clip, rectangular);
    // The seed is fixed inside the lambda, so both runs draw the same lines and a difference can
    // come from the clip alone.
    std::mt19937 random(7);
    // The points reach 30 beyond the port of 120 x 100 on each side, so many lines enter, leave or
    // miss the clip.
    std::uniform_int_distribution<int> h(-30, 150), v(-30, 130);
    for (int i = 0; i < 60; ++i) {
      MoveTo(int16_t(h(random)), int16_t(v(random)));
      LineTo(int16_t(h(random)), int16_t(v(random)));
      LineTo(int16_t(h(random)), int16_t(v(random)));  // a line that continues the last
    }
    MoveTo(40, 40);
    LineTo(40, 40);  // a single stamp
    const Rect oval{5, 20, 70, 105};
    FrameOval(&oval);
    const Rect box{50, 60, 95, 118};
    PaintRect(&box);
    std::vector<uint32_t> px;
    // Row by row, 120 pixels each: (x, y) is found later at y * 120 + x.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) px.push_back(Px(p, x, y));
    return px;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " pen " << c.penW << "x" << c.penH << " mode "
                                    << c.mode << (c.gray ? " gray" : ""));
    const std::vector<uint32_t> viaRegions = draw(c, false);
    // Drawn last, so its port is the one that ports_.back() gives below.
    const std::vector<uint32_t> direct = draw(c, true);
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) {
        const bool in = y >= clip.top && y < clip.bottom && x >= clip.left && x < clip.right;
        // Pixel (0, 0) lies outside the clip, which starts at h 9, v 12. Nothing can have painted
        // it, so it still holds the port's white.
        const uint32_t white = c.depth == 32 ? kWhite : c.depth == 8 ? Px(ports_.back(), 0, 0) : 0;
        (in ? inside : outside) += direct[size_t(y) * 120 + size_t(x)] != white;
      }
    // Without a lower bound two blank ports would compare equal and the test would pass.
    EXPECT_GT(inside, 200);   // the drawing shows
    EXPECT_EQ(outside, 0);    // and stays in the clip
    EXPECT_EQ(direct, viaRegions);
  }
}

// Arcs under a rectangular clip are painted row by row without regions; a clip of another shape
// takes the region path (the ring of two ovals, the sweep, the pen). The same clip made
// non-rectangular by one pixel far outside the port must give the same pixels, for arcs from a
// single pixel to ones larger than the clip, every sweep and direction, thick and patterned pens.
TEST_F(QuickDrawTest, AnArcUnderARectangularClipPaintsThePixelsOfTheRegionPath) {
  using Pen = ClipPen;
  const Pen pens[] = {
      {32, 1, 1, patCopy, false}, {32, 1, 1, patXor, false}, {32, 3, 2, patCopy, false},
      {32, 2, 3, patOr, true},    {32, 1, 1, notPatCopy, true}, {32, 2, 2, patBic, true},
      {8, 1, 1, patCopy, false},  {1, 2, 2, patXor, false},
  };
  struct Arc {
    Rect r;
    Point start, end;
    bool ccw;
  };
  // Points and rectangles are vertical first. The chosen arcs cover the edges of the problem:
  // frames of one or two pixels, start and end in the same place, and frames that reach beyond the
  // clip.
  std::vector<Arc> arcs = {
      {{40, 50, 41, 51}, {40, 50}, {40, 50}, true},     // one pixel, the whole oval
      {{40, 60, 41, 61}, {40, 60}, {40, 61}, false},    // one pixel, ends apart
      {{44, 30, 46, 32}, {44, 31}, {45, 30}, true},     // two by two
      {{20, 20, 60, 23}, {20, 21}, {59, 21}, true},     // thin: rows that keep their centre pixel
      {{30, 70, 33, 110}, {31, 70}, {31, 109}, false},  // flat
      {{30, 30, 71, 71}, {50, 70}, {30, 50}, true},     // ends on the axes, a quarter
      {{30, 30, 71, 71}, {50, 70}, {30, 50}, false},    // three quarters
      {{30, 30, 71, 71}, {70, 50}, {70, 50}, true},     // the whole frame
      {{-20, -30, 130, 150}, {0, 60}, {100, 60}, true}, // larger than the clip on every side
      {{5, 100, 40, 135}, {5, 117}, {20, 134}, false},  // cut by the clip's right edge
  };
  std::mt19937 random(11);
  // Ends are taken from 15 before to 60 after the corner of a frame at most 45 across, so they
  // often lie off the oval. What counts is then their direction from the centre.
  std::uniform_int_distribution<int> at(-10, 110), size(1, 45), end(-15, 60);
  for (int i = 0; i < 40; ++i) {
    const int left = at(random), top = at(random), w = size(random), h = size(random);
    const Rect r{int16_t(top), int16_t(left), int16_t(top + h), int16_t(left + w)};
    // The last member is true for odd i, so the random arcs take turns in direction.
    arcs.push_back({r, Point{int16_t(top + end(random)), int16_t(left + end(random))},
                    Point{int16_t(top + end(random)), int16_t(left + end(random))}, (i & 1) != 0});
  }
  const Rect clip{12, 9, 87, 113};
  // Captures arcs by reference, so a caller can change what is drawn by replacing the list. Counts
  // painted pixels in and out of the clip into the two totals, which the caller must have set to
  // 0.
  auto draw = [&](const Pen& c, bool rectangular, int32_t* inside, int32_t* outside) {
    CGrafPtr p = ClippedPenPort(c, clip, rectangular);
    std::vector<uint32_t> px;
    // Read while the port is still new, before the first arc could change it.
    const uint32_t white = c.depth == 32 ? kWhite : c.depth == 8 ? Px(p, 0, 0) : 0;
    for (const Arc& a : arcs) OSKDrawArc(&a.r, a.start, a.end, a.ccw);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) {
        px.push_back(Px(p, x, y));
        const bool in = y >= clip.top && y < clip.bottom && x >= clip.left && x < clip.right;
        *(in ? inside : outside) += px.back() != white;
      }
    return px;
  };
  for (const Pen& c : pens) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " pen " << c.penW << "x" << c.penH << " mode "
                                    << c.mode << (c.gray ? " gray" : ""));
    int32_t inside = 0, outside = 0, unused = 0;
    // Both totals go into one variable that is not looked at; the bounds are checked on the direct
    // run.
    const std::vector<uint32_t> viaRegions = draw(c, false, &unused, &unused);
    const std::vector<uint32_t> direct = draw(c, true, &inside, &outside);
    EXPECT_GT(inside, 300);  // the drawing shows
    EXPECT_EQ(outside, 0);   // and stays in the clip
    EXPECT_EQ(direct, viaRegions);
  }
  // Each arc alone, so that an XOR pen cannot hide a difference under a second arc.
  const Pen& plain = pens[1];
  for (size_t k = 0; k < arcs.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "arc " << k);
    // A copy of the full list, since arcs itself is cut down to one entry for the two draws.
    const std::vector<Arc> all = arcs;
    arcs = {all[k]};
    int32_t inside = 0, outside = 0, unused = 0;
    const std::vector<uint32_t> viaRegions = draw(plain, false, &unused, &unused);
    const std::vector<uint32_t> direct = draw(plain, true, &inside, &outside);
    // Put back before the loop goes on: its condition reads arcs.size(), which would be 1
    // otherwise and end it early.
    arcs = all;
    // No lower bound on the painted pixels here, because a small arc can lie wholly outside the
    // clip.
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(direct, viaRegions);
  }
}
