/*
 * Checks two groups of calls: service functions that keep state between calls (a dirty flag, user
 * metrics, a drag counter, registered fonts) and drawing additions (palette colours, number text,
 * pattern lists, arcs, PNG files). The service fixture resets that state before and after each
 * test, so one test's settings cannot reach the next. The drawing fixture starts the drawing
 * world, makes a 64 x 64 port at 32 bits current and tears both down in reverse order. Arc pixels
 * are judged by separate arithmetic in degrees, not by the code under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/toolbox_util.h"

namespace {

class PortServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPortServices(); }
  void TearDown() override { ResetPortServices(); }
};

TEST_F(PortServicesTest, DirtyBufferIsHeldWhileAFullRepaintRuns) {
  EXPECT_FALSE(ZMKXGetDirtyBuffer());
  ZMKXSetDirtyBuffer(true);
  EXPECT_TRUE(ZMKXGetDirtyBuffer());
  ZMKXSetDirtyBuffer(false);
  // While the update flag is 1, marking the buffer dirty leaves it clean for a reader; with the
  // flag back at 0 the same call marks it again.
  ZMKXSetDirtyBufferUpdateFlag(1);
  ZMKXSetDirtyBuffer(true);  // the repaint makes the image right: not dirty
  EXPECT_FALSE(ZMKXGetDirtyBuffer());
  ZMKXSetDirtyBufferUpdateFlag(0);
  ZMKXSetDirtyBuffer(true);
  EXPECT_TRUE(ZMKXGetDirtyBuffer());
}

TEST_F(PortServicesTest, UserMetricsByNumberWithTheirRange) {
  // The second argument is the answer for a number out of range. Metric 3 gives its own 0 here,
  // not the 7 passed in.
  EXPECT_EQ(ZMKXGetUserMetric(0, 7), 1);
  EXPECT_EQ(ZMKXGetUserMetric(3, 7), 0);
  ZMKXSetUserMetric(0, 0);
  EXPECT_EQ(ZMKXGetUserMetric(0, 7), 0);
  // Number 16 is out of range: the 5 is dropped and the read gives the caller's 7.
  ZMKXSetUserMetric(16, 5);
  EXPECT_EQ(ZMKXGetUserMetric(16, 7), 7);
  EXPECT_EQ(ZMKXGetUserMetric(-1, 9), 9);
}

TEST_F(PortServicesTest, DragDrawStateNestsAndNeverGoesBelowOff) {
  EXPECT_EQ(ZMKXManageDragDrawState(true), 1);
  EXPECT_EQ(ZMKXManageDragDrawState(true), 2);
  EXPECT_EQ(ZMKXManageDragDrawState(false), 1);
  EXPECT_EQ(ZMKXManageDragDrawState(false), 0);
  // A release without a matching hold stays at 0, so the next hold counts from 0 and not from -1.
  EXPECT_EQ(ZMKXManageDragDrawState(false), 0);
}

TEST_F(PortServicesTest, RegisteredFontsAreNumberedByNameAndStyle) {
  const int16_t arial = OSKRegisterFont("Arial", 3);
  EXPECT_GE(arial, 1024);
  EXPECT_EQ(OSKRegisterFont("Arial", 3), arial);
  EXPECT_NE(OSKRegisterFont("Arial", 0), arial);
  EXPECT_NE(OSKRegisterFont("DejaVu Sans", 3), arial);
  // 0 means no font was registered. It cannot be mistaken for a font, whose numbers start at 1024.
  EXPECT_EQ(OSKRegisterFont("", 3), 0);
  EXPECT_EQ(OSKRegisterFont(nullptr, 3), 0);
  ASSERT_NE(OSKRegisteredFontName(arial), nullptr);
  EXPECT_STREQ(OSKRegisteredFontName(arial), "Arial");
  EXPECT_EQ(OSKRegisteredFontName(5), nullptr);
}

TEST_F(PortServicesTest, TheWindowSystemNeverComposes) { EXPECT_FALSE(OSKOSWinIsOSWMComposited()); }

// ---- drawing additions ----------------------------------------------------------------------

uint32_t Px(GrafPtr port, int h, int v) {
  // GetCPixel reads the current port, so that port is swapped for the read and put back; two ports
  // can then be compared without moving the drawing target. The high byte of each component is
  // kept: 0xFFFF, 0x6464, 0x0202 gives 0xFF6402.
  RGBColor c;
  GrafPtr saved = GetQDPort();
  SetPort(port);
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class PortDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetAnimatedEntries();
    Rect r{0, 0, 64, 64};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetPort(port_);
  }
  void TearDown() override {
    // The port goes first, while the drawing world it belongs to still exists.
    DisposeOffscreenPort(port_);
    ResetAnimatedEntries();
    QDShutdown();
  }
  CGrafPtr port_ = nullptr;
};

TEST_F(PortDrawingTest, PmForeColorTakesTheTableEntryOrItsAnimatedColour) {
  PmForeColor(4);
  RGBColor fixed;
  Index2Color(4, &fixed);
  RGBColor c;
  GetForeColor(&c);
  EXPECT_EQ(c.red, fixed.red);
  EXPECT_EQ(c.green, fixed.green);
  EXPECT_EQ(c.blue, fixed.blue);
  const RGBColor orange{0xFFFF, 0x6464, 0x0202};
  AnimateEntry(nullptr, 4, &orange);
  // The foreground is set again after the entry is animated, so that it is taken from the entry's
  // new colour.
  PmForeColor(4);
  GetForeColor(&c);
  EXPECT_EQ(c.green, 0x6464);
  EXPECT_EQ(c.blue, 0x0202);
  // Out of range: the colour stays.
  PmForeColor(300);
  GetForeColor(&c);
  EXPECT_EQ(c.green, 0x6464);
}

TEST_F(PortDrawingTest, NumToStringGivesCountedDecimalText) {
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negates its
  // input would fail on the last case.
  struct Case {
    int32_t n;
    const char* text;
  } cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const Case& k : cases) {
    Str255 s;
    NumToString(k.n, s);
    // Byte 0 is the length and the text starts at byte 1. The count bounds the string, so no
    // terminating zero is needed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), k.text);
  }
}

TEST_F(PortDrawingTest, GetIndPatternReadsOneEntryOfAPatternList) {
  ScratchResFile file;
  // The list is a 16-bit count, low byte first, then 8 bytes a pattern. Indexes start at 1, so
  // index 2 is the run 0xF0 to 0xF7.
  std::vector<uint8_t> list = {2, 0};
  for (int i = 0; i < 8; ++i) list.push_back(uint8_t(0x11 * (i + 1)));
  for (int i = 0; i < 8; ++i) list.push_back(uint8_t(0xF0 | i));
  file.Add("PAT#", 10001, list);
  Pattern p{};
  GetIndPattern(&p, 10001, 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.pat[i], uint8_t(0xF0 | i));
  Pattern keep = p;
  GetIndPattern(&p, 10001, 3);  // past the count: unchanged
  GetIndPattern(&p, 10002, 1);  // no such list
  EXPECT_EQ(std::memcmp(p.pat, keep.pat, 8), 0);
}

// The oracle of an arc: a pixel is drawn exactly when it lies on the oval's one-pixel frame
// (FrameOval drawn alone on a second port) and its centre's direction from the oval's centre
// lies in the sweep, counted independently here with angles in degrees.
TEST_F(PortDrawingTest, OSKDrawArcDrawsTheFramePixelsInsideTheSweep) {
  Rect frame;
  // An odd size of 41 puts the centre in the middle of a pixel: 8 + 41 / 2 = 28.5.
  SetRect(&frame, 8, 8, 49, 49);  // centre (28.5, 28.5)
  Rect r{0, 0, 64, 64};
  CGrafPtr ring = NewOffscreenPort(&r, 32);
  ASSERT_NE(ring, nullptr);
  SetPort(ring);
  FrameOval(&frame);
  // A Point is written vertical first: {28, 48} is h 48, v 28, the right edge of the frame.
  struct Case {
    Point start, end;
    bool ccw;
  } cases[] = {
      {{28, 48}, {8, 28}, true},    // right to top, counter-clockwise: a quarter
      {{28, 48}, {8, 28}, false},   // the same ends clockwise: three quarters
      {{48, 28}, {8, 28}, true},    // bottom to top through the right: a half
  };
  for (const Case& k : cases) {
    SetPort(port_);
    EraseRect(&r);
    OSKDrawArc(&frame, k.start, k.end, k.ccw);
    auto deg = [](double h, double v) {
      // v grows downwards, so it is negated to make angles grow counter-clockwise: the top pixel
      // (28, 8) is at 90 degrees. Negative results of atan2 are moved into 0 to 360.
      double a = std::atan2(-(v - 28.5), h - 28.5) * 180.0 / M_PI;
      return a < 0 ? a + 360.0 : a;
    };
    const double a0 = deg(k.start.h + 0.5, k.start.v + 0.5);
    const double a1 = deg(k.end.h + 0.5, k.end.v + 0.5);
    // From 0 to 90 degrees the counter-clockwise sweep is 90; clockwise it is 0 - 90 = -90, which
    // becomes 270.
    double sweep = k.ccw ? a1 - a0 : a0 - a1;
    if (sweep < 0) sweep += 360.0;
    int drawn = 0, expected = 0;
    for (int v = 0; v < 64; ++v) {
      for (int h = 0; h < 64; ++h) {
        double d = k.ccw ? deg(h + 0.5, v + 0.5) - a0 : a0 - deg(h + 0.5, v + 0.5);
        if (d < 0) d += 360.0;
        const bool onRing = Px(ring, h, v) == 0;
        // The small tolerance keeps the end pixel in when rounding puts its angle just past the
        // sweep.
        const bool want = onRing && d <= sweep + 1e-9;
        const bool got = Px(port_, h, v) == 0;
        EXPECT_EQ(got, want) << "pixel " << h << "," << v;
        drawn += got;
        expected += want;
      }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(drawn, expected);
  }
  DisposeOffscreenPort(ring);
}

TEST_F(PortDrawingTest, SavePortAsPNGWritesThePixelsAndLeavesNothingOnFailure) {
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  // A Rect is top, left, bottom, right with the last two excluded: this paints h 20 to 22 on rows
  // 10 and 11, so (23, 11) stays white.
  Rect box{10, 20, 12, 23};
  PaintRect(&box);
  const std::string dir = std::filesystem::temp_directory_path() / ("kv_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/out.png";
  ASSERT_TRUE(SavePortAsPNG(port_, path.c_str()));
  DecodedPNG img;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(path.c_str(), &img, &error)) << error;
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 64);
  auto at = [&](int x, int y) {
    // Three bytes a pixel in rows of 64: pixel (20, 10) starts at (10 * 64 + 20) * 3 = 1980.
    const uint8_t* p = &img.rgb[(size_t(y) * 64 + size_t(x)) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  };
  EXPECT_EQ(at(20, 10), 0xFF0000u);
  EXPECT_EQ(at(22, 11), 0xFF0000u);
  EXPECT_EQ(at(23, 11), 0xFFFFFFu);
  // A folder that does not exist: false, and nothing written.
  const std::string bad = dir + "/missing/out.png";
  EXPECT_FALSE(SavePortAsPNG(port_, bad.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
  // A damaged file reads as an error.
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // The PNG signature and header chunk fill the first 33 bytes, so the damage falls after them.
    // The file keeps its length.
    std::fseek(f, 40, SEEK_SET);
    const char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::fwrite(junk, 1, 8, f);
    std::fclose(f);
  }
  EXPECT_FALSE(ReadPNGFile(path.c_str(), &img, &error));
  EXPECT_FALSE(ReadPNGFile((dir + "/none.png").c_str(), &img, &error));
  std::filesystem::remove_all(dir);
}

}  // namespace
