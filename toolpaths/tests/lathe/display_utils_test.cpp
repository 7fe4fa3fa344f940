/*
 * Checks how one-bit images become regions, along with the system version and screen depth
 * queries. One conversion collects runs of clear pixels; ConvertBitMapToRegion picks between it
 * and the toolbox's conversion of set pixels by the version in gSysEnvRec. That record and the
 * main device's pixel map are shared by the whole process, so tests that change them put the old
 * values back.
 */
#include "toolpaths/lathe/display_utils.h"

#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "services/port_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A one-bit image whose 0 pixels are the runs; rows are rowBytes apart.
struct Image {
  // bm.baseAddr points into this vector, so resizing it, or copying an Image, would leave bm
  // pointing at the wrong buffer.
  std::vector<uint8_t> bits;
  BitMap bm{};
  Image(int16_t rows, int16_t rowBytes, int16_t width, uint8_t fill) {
    bits.assign(size_t(rows) * size_t(rowBytes), fill);
    bm.baseAddr = reinterpret_cast<Ptr>(bits.data());
    bm.rowBytes = rowBytes;
    bm.bounds = Rect{0, 0, rows, width};
  }
  // The leftmost pixel is the high bit of its byte: h = 10 clears mask 0x20 in byte 1 of the row.
  void Clear(int v, int h) { bits[size_t(v) * bm.rowBytes + h / 8] &= uint8_t(~(0x80 >> (h % 8))); }
};

// Owns its region and disposes of it at scope exit, so a copy would dispose of the same handle
// twice.
struct RgnGuard {
  RgnHandle rgn = NewRgn();
  ~RgnGuard() { DisposeRgn(rgn); }
};

struct VersionGuard {
  SysEnvRec saved = gSysEnvRec;
  ~VersionGuard() { gSysEnvRec = saved; }
};

TEST(BitMapRuns, RunsOfClearPixelsCountedFromZero) {
  Image img(2, 2, 16, 0xFF);
  for (int h = 3; h < 6; ++h) img.Clear(0, h);
  img.Clear(1, 15);  // a run that ends at the row's end
  // With top 5 and bottom 2, a height taken as bottom minus top would be -3, yet both rows must
  // still be found.
  img.bm.bounds.top = 5;  // the top and left of the bounds are not read
  img.bm.bounds.left = 7;
  RgnGuard r;
  EXPECT_EQ(BitMapRunsToRegion(r.rgn, &img.bm), noErr);
  EXPECT_TRUE(PtInRgn(Point{0, 3}, r.rgn));
  EXPECT_TRUE(PtInRgn(Point{0, 5}, r.rgn));
  EXPECT_FALSE(PtInRgn(Point{0, 6}, r.rgn));
  EXPECT_FALSE(PtInRgn(Point{0, 2}, r.rgn));
  EXPECT_TRUE(PtInRgn(Point{1, 15}, r.rgn));
  EXPECT_FALSE(PtInRgn(Point{1, 14}, r.rgn));
  EXPECT_EQ((*r.rgn)->rgnBBox.top, 0);
  EXPECT_EQ((*r.rgn)->rgnBBox.bottom, 2);
}

TEST(BitMapRuns, WidthLimitedByRowBytesAndDegenerateBounds) {
  Image img(1, 2, 40, 0x00);  // right says 40 pixels, the rows hold 16
  RgnGuard r;
  BitMapRunsToRegion(r.rgn, &img.bm);
  // The width used is the smaller of 40 and 2 bytes * 8 = 16 pixels, which keeps the scan inside
  // the row.
  EXPECT_EQ((*r.rgn)->rgnBBox.right, 16);

  struct Case { int16_t rowBytes, bottom, right; };
  for (const Case& c : {Case{0, 1, 8}, Case{-2, 1, 8}, Case{2, 0, 8}, Case{2, 1, 0}, Case{2, -1, 8}}) {
    Image e(1, 2, 16, 0x00);
    e.bm.rowBytes = c.rowBytes;
    e.bm.bounds.bottom = c.bottom;
    e.bm.bounds.right = c.right;
    RgnGuard g;
    // Starting from a filled rectangle shows that degenerate bounds clear the region instead of
    // leaving it untouched.
    SetRectRgn(g.rgn, 0, 0, 5, 5);  // emptied first
    EXPECT_EQ(BitMapRunsToRegion(g.rgn, &e.bm), noErr);
    EXPECT_TRUE(EmptyRgn(g.rgn)) << c.rowBytes << " " << c.bottom << " " << c.right;
  }
}

TEST(BitMapRuns, ThreeThousandRunsAllKept) {
  // 3,000 runs of one pixel: every other pixel of 30 rows of 200 pixels is clear.
  Image img(30, 26, 200, 0xFF);
  // Each row has 26 * 8 = 208 bits for 200 pixels; the 8 spare bits stay set and add no runs.
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 100; ++h) img.Clear(v, 2 * h);
  RgnGuard r;
  EXPECT_EQ(BitMapRunsToRegion(r.rgn, &img.bm), noErr);
  int inside = 0;
  for (int16_t v = 0; v < 30; ++v)
    for (int16_t h = 0; h < 200; ++h) {
      const bool in = PtInRgn(Point{v, h}, r.rgn);
      EXPECT_EQ(in, h % 2 == 0) << v << "," << h;
      inside += in;
    }
  EXPECT_EQ(inside, 3000);
}

TEST(ConvertBitMap, SystemVersionChoosesTheConversion) {
  VersionGuard guard;
  // Set pixels (toolbox) and clear pixels (runs) give complementary shapes on this image.
  Image img(1, 2, 16, 0xF0);
  struct Case { int16_t version; bool runs; };
  // The version is compared as a signed number: 0x8000 is -32768 as int16_t, below 0x0700, and so
  // takes the runs.
  const Case cases[] = {{0x06FF, true}, {0x0700, false}, {0x0710, false},
                        {int16_t(0x8000), true}, {int16_t(0xFFFF), true}};
  for (const Case& c : cases) {
    gSysEnvRec.systemVersion = c.version;
    RgnGuard r;
    EXPECT_EQ(ConvertBitMapToRegion(r.rgn, &img.bm), noErr);
    // Each 0xF0 byte has four set pixels, then four clear ones. Pixel 12 is clear and pixel 2 is
    // set, so exactly one of them is inside under either conversion.
    EXPECT_EQ(PtInRgn(Point{0, 12}, r.rgn), c.runs) << std::hex << c.version;
    EXPECT_EQ(PtInRgn(Point{0, 2}, r.rgn), !c.runs) << std::hex << c.version;
  }
}

TEST(ConvertBitMap, SysEnvironsFillsTheVersionTheToolboxReports) {
  SysEnvRec rec{};
  SetSysEnvironsVersion(0x06FF);
  EXPECT_EQ(SysEnvirons(1, &rec), noErr);
  EXPECT_EQ(rec.systemVersion, 0x06FF);
  EXPECT_EQ(rec.environsVersion, 1);
  // The reported version changes before the failing call, so a record still holding 0x06FF proves
  // that nothing was written.
  SetSysEnvironsVersion(0x0710);
  EXPECT_EQ(SysEnvirons(0, &rec), envBadVers);
  EXPECT_EQ(rec.systemVersion, 0x06FF);  // untouched on failure
  EXPECT_EQ(SysEnvirons(3, &rec), envVersTooBig);
  EXPECT_EQ(SysEnvirons(1, nullptr), envNotPresent);
}

TEST(MainDeviceColors, EightBitsOrMore) {
  PixMapHandle pm = (*GetMainDevice())->gdPMap;
  const int16_t saved = (*pm)->pixelSize;
  struct Case { int16_t depth; bool ok; };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{4, false}, Case{8, true},
                        Case{16, true}, Case{24, true}, Case{32, true}}) {
    (*pm)->pixelSize = c.depth;
    // A non-fatal check lets the loop reach the line that restores the shared pixel map's depth.
    EXPECT_EQ(MainDeviceHas256Colors(), c.ok) << c.depth;
  }
  (*pm)->pixelSize = saved;
}

}  // namespace
