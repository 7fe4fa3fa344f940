// Port procedure records and polygons: every drawing call of a port passes through the port's
// record, a standard record draws exactly as no record, and polygons record, fill and frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

uint32_t Px(GrafPtr port, int h, int v) {
  const PixMap& pm = **port->portPixMap;
  const int x = h - pm.bounds.left, y = v - pm.bounds.top;
  const uint8_t* row = reinterpret_cast<const uint8_t*>(pm.baseAddr) + size_t(y) * size_t(pm.rowBytes & 0x3FFF);
  return uint32_t(row[x * 4]) | (uint32_t(row[x * 4 + 1]) << 8) | (uint32_t(row[x * 4 + 2]) << 16);
}

std::vector<uint32_t> Pixels(GrafPtr port) {
  std::vector<uint32_t> out;
  const Rect& b = (**port->portPixMap).bounds;
  for (int v = b.top; v < b.bottom; ++v)
    for (int h = b.left; h < b.right; ++h) out.push_back(Px(port, h, v));
  return out;
}

int CountNot(GrafPtr port, uint32_t value) {
  int n = 0;
  for (uint32_t p : Pixels(port)) n += p != value;
  return n;
}

class PortProcsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
    QDShutdown();
  }
  CGrafPtr Port(int16_t w = 40, int16_t h = 30) {
    Rect r{0, 0, h, w};
    CGrafPtr p = NewOffscreenPort(&r, 32);
    EXPECT_NE(p, nullptr);
    ports_.push_back(p);
    SetPort(p);
    return p;
  }
  std::vector<CGrafPtr> ports_;
};

PolyHandle Triangle() {
  PolyHandle poly = OpenPoly();
  MoveTo(3, 2);
  LineTo(30, 8);
  LineTo(12, 25);
  LineTo(3, 2);
  ClosePoly();
  return poly;
}

// Every shape call of the toolbox, in each verb, with a red pen of width 2 and a pattern.
void DrawEverything() {
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PenSize(2, 2);
  const Rect r{4, 5, 20, 33};
  RgnHandle rgn = NewRgn();
  OpenOvalRgn(rgn, &r);
  PolyHandle poly = Triangle();
  for (int16_t mode : {patCopy, patXor}) {
    PenMode(mode);
    FrameRect(&r), PaintRect(&r), EraseRect(&r), InvertRect(&r), FillRect(&r, &qd.gray);
    FrameOval(&r), PaintOval(&r), EraseOval(&r), InvertOval(&r), FillOval(&r, &qd.ltGray);
    FrameRoundRect(&r, 8, 6), PaintRoundRect(&r, 8, 6), FillRoundRect(&r, 8, 6, &qd.dkGray);
    FrameRgn(rgn), PaintRgn(rgn), InvertRgn(rgn), FillRgn(rgn, &qd.gray);
    FramePoly(poly), PaintPoly(poly), InvertPoly(poly), FillPoly(poly, &qd.ltGray), ErasePoly(poly);
    OSKDrawArc(&r, Point{0, 0}, Point{30, 0}, true);
    MoveTo(1, 1);
    LineTo(38, 27);
    DrawText("Ab%", 0, 3);
  }
  KillPoly(poly);
  DisposeRgn(rgn);
}

TEST_F(PortProcsTest, AStandardRecordDrawsExactlyAsNoRecord) {
  CGrafPtr plain = Port();
  DrawEverything();
  CGrafPtr routed = Port();
  QDProcs procs;
  std::memset(&procs, 0, sizeof procs);
  SetStdProcs(&procs);
  routed->grafProcs = &procs;
  DrawEverything();
  EXPECT_GT(CountNot(plain, 0xFFFFFF), 100);
  EXPECT_EQ(Pixels(routed), Pixels(plain));
  // A record with empty entries draws with the standard procedures too.
  CGrafPtr cleared = Port();
  QDProcs none;
  std::memset(&none, 0, sizeof none);
  cleared->grafProcs = &none;
  DrawEverything();
  EXPECT_EQ(Pixels(cleared), Pixels(plain));
}

// What the replaced procedures of the test record saw.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
void LogRect(int16_t verb, const Rect* r) { Log().push_back("rect " + std::to_string(verb) + " " + std::to_string(r->right)); }
void LogOval(int16_t verb, const Rect*) { Log().push_back("oval " + std::to_string(verb)); }
void LogRgn(int16_t verb, RgnHandle) { Log().push_back("rgn " + std::to_string(verb)); }
void LogPoly(int16_t verb, PolyHandle p) {
  Log().push_back("poly " + std::to_string(verb) + " " + std::to_string(PolyPointCount(p)));
}
void LogLine(Point p) { Log().push_back("line " + std::to_string(p.h) + "," + std::to_string(p.v)); }
void LogText(int16_t n, const void* t, Point numer, Point denom) {
  Log().push_back("text " + std::string(static_cast<const char*>(t), size_t(n)) + " " + std::to_string(numer.h) +
                  std::to_string(denom.v));
}
void LogBits(const BitMap*, const Rect*, const Rect* dst, int16_t mode, RgnHandle) {
  Log().push_back("bits " + std::to_string(dst->right) + " " + std::to_string(mode));
}

TEST_F(PortProcsTest, ReplacedEntriesReceiveTheCallsAndTheOthersStayStandard) {
  CGrafPtr p = Port();
  QDProcs procs;
  SetStdProcs(&procs);
  procs.rectProc = &LogRect;
  procs.ovalProc = &LogOval;
  procs.rgnProc = &LogRgn;
  procs.polyProc = &LogPoly;
  procs.lineProc = &LogLine;
  procs.textProc = &LogText;
  procs.bitsProc = &LogBits;
  p->grafProcs = &procs;
  Log().clear();
  const Rect r{2, 3, 10, 17};
  FrameRect(&r), PaintRect(&r), EraseRect(&r), InvertRect(&r), FillRect(&r, &qd.gray);
  EXPECT_EQ(std::memcmp(p->fillPat.pat, qd.gray.pat, 8), 0) << "fill hands its pattern over in the port";
  ZMKFrameRect(&r), ZMKFillRect(&r, &qd.black);
  FrameOval(&r), FillOval(&r, &qd.gray);
  RgnHandle rgn = NewRgn();
  RectRgn(rgn, &r);
  FrameRgn(rgn), ZMKPaintRgn(rgn), EraseRgn(rgn);
  MoveTo(5, 6);
  LineTo(9, 7);
  Line(1, 1);
  DrawText("xyz", 1, 2);
  DrawChar('q');
  const uint8_t pascal[] = {2, 'h', 'i'};
  DrawString(pascal);
  const std::vector<std::string> want = {"rect 0 17", "rect 1 17", "rect 2 17", "rect 3 17", "rect 4 17",
                                         "rect 0 17", "rect 4 17", "oval 0",    "oval 4",    "rgn 0",
                                         "rgn 1",     "rgn 2",     "line 9,7",  "line 6,7", "text yz 11",
                                         "text q 11", "text hi 11"};
  EXPECT_EQ(Log(), want);
  // The line procedure owns the pen: the standard one is not run, so the pen stays at the move.
  EXPECT_EQ(p->pnLoc.h, 5);
  EXPECT_EQ(CountNot(p, 0xFFFFFF), 0) << "nothing reached the pixels";

  // The kept entry (rounded rectangle) draws as standard.
  PaintRoundRect(&r, 4, 4);
  EXPECT_GT(CountNot(p, 0xFFFFFF), 50);

  // A copy into the port's own pixels takes the bits procedure; into other pixels it does not.
  Log().clear();
  CGrafPtr other = Port(8, 8);
  SetPort(p);
  const Rect src{0, 0, 8, 8};
  CopyBits(&other->portBits, &p->portBits, &src, &r, srcCopy, nullptr);
  CopyBits(&p->portBits, &other->portBits, &r, &src, srcOr, nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{"bits 17 0"});
  EXPECT_NE(Px(other, 4, 4), 0xFFFFFFu) << "the copy out of the port ran standard";
  p->grafProcs = nullptr;
  DisposeRgn(rgn);
}

TEST_F(PortProcsTest, APolygonRecordsItsLinesWithThePenHidden) {
  CGrafPtr p = Port();
  PolyHandle poly = Triangle();
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(p->polySave, nullptr);
  EXPECT_EQ(CountNot(p, 0xFFFFFF), 0) << "recording draws nothing";
  ASSERT_EQ(PolyPointCount(poly), 4);
  EXPECT_EQ((**poly).polySize, 10 + 4 * 4);
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(poly)), 26);
  const Point want[] = {{2, 3}, {8, 30}, {25, 12}, {2, 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(PolyPointAt(poly, i).h, want[i].h) << i;
    EXPECT_EQ(PolyPointAt(poly, i).v, want[i].v) << i;
  }
  const Rect& b = (**poly).polyBBox;
  EXPECT_EQ(b.left, 3);
  EXPECT_EQ(b.top, 2);
  EXPECT_EQ(b.right, 30);
  EXPECT_EQ(b.bottom, 25);
  OffsetPoly(poly, 2, -1);
  EXPECT_EQ(PolyPointAt(poly, 1).h, 32);
  EXPECT_EQ(PolyPointAt(poly, 1).v, 7);
  EXPECT_EQ((**poly).polyBBox.left, 5);
  KillPoly(poly);
  // Drawing goes on normally once the polygon is closed.
  MoveTo(0, 0);
  LineTo(5, 0);
  EXPECT_EQ(CountNot(p, 0xFFFFFF), 6);
}

// Is the pixel centre (h + 0.5, v + 0.5) inside the triangle? Signs of the three edge cross
// products, worked here independently of the toolbox's scan conversion. 1 inside, 0 outside,
// -1 on an edge (either answer is fair there).
int InTriangle(double x, double y) {
  const double ax = 3, ay = 2, bx = 30, by = 8, cx = 12, cy = 25;
  auto side = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
  const double s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
  if (s1 == 0 || s2 == 0 || s3 == 0) return -1;
  return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0) ? 1 : 0;
}

TEST_F(PortProcsTest, PaintPolyCoversThePixelCentresInsideAndFrameDrawsTheLines) {
  CGrafPtr p = Port();
  PolyHandle poly = Triangle();
  PaintPoly(poly);
  int inside = 0;
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 40; ++h) {
      const int want = InTriangle(h + 0.5, v + 0.5);
      if (want >= 0) {
        EXPECT_EQ(Px(p, h, v) == 0, want == 1) << h << "," << v;
      }
      inside += want == 1;
    }
  EXPECT_GT(inside, 200);

  // An axis-aligned polygon paints what the rectangle paints.
  CGrafPtr a = Port(), b = Port();
  SetPort(a);
  PolyHandle box = OpenPoly();
  MoveTo(4, 6), LineTo(25, 6), LineTo(25, 19), LineTo(4, 19), LineTo(4, 6);
  ClosePoly();
  PaintPoly(box);
  SetPort(b);
  const Rect r{6, 4, 19, 25};
  PaintRect(&r);
  EXPECT_EQ(Pixels(a), Pixels(b));

  // Framed, the polygon is its lines as LineTo draws them.
  CGrafPtr f = Port(), g = Port();
  SetPort(f);
  FramePoly(poly);
  SetPort(g);
  MoveTo(3, 2), LineTo(30, 8), LineTo(12, 25), LineTo(3, 2);
  EXPECT_EQ(Pixels(f), Pixels(g));
  EXPECT_GT(CountNot(f, 0xFFFFFF), 40);
  KillPoly(poly);
  KillPoly(box);
}

// A procedure that keeps the toolbox's recording: with a region or polygon open it runs the
// standard procedure, as a drawing procedure of a port must.
int gReplacedDraws = 0;
void RecordingAwareRect(int16_t verb, const Rect* r) {
  GrafPtr p = qd.thePort;
  if (p->rgnSave || p->polySave) {
    StdRect(verb, r);
    return;
  }
  ++gReplacedDraws;
}

TEST_F(PortProcsTest, ARegionRecordedThroughAReplacedProcedureIsTheToolboxRegion) {
  auto ring = [](bool replaced) {
    QDProcs procs;
    SetStdProcs(&procs);
    procs.rectProc = &RecordingAwareRect;
    if (replaced) qd.thePort->grafProcs = &procs;
    OpenRgn();
    const Rect outer{0, 0, 20, 20}, inner{5, 5, 15, 15};
    FrameRect(&outer);
    FrameRect(&inner);
    RgnHandle rgn = NewRgn();
    CloseRgn(rgn);
    qd.thePort->grafProcs = nullptr;
    return rgn;
  };
  Port();
  gReplacedDraws = 0;
  RgnHandle plain = ring(false), routed = ring(true);
  EXPECT_TRUE(EqualRgn(plain, routed));
  EXPECT_FALSE(EmptyRgn(routed));
  EXPECT_EQ(gReplacedDraws, 0);
  DisposeRgn(plain);
  DisposeRgn(routed);
}

}  // namespace
