/*
 * Tests the state that the drawing helpers leave in a port: pen size, mode and pattern for a draw
 * kind, the fore colour for an entity or path, and the dash pattern for a line's direction. Most
 * checks call a setter and read the port's fields back; the dash test draws and counts pixels. The
 * setters work on the current port, and on the offscreen one too while mirroring is on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "display/tests/support/geo_window_fixture.h"

namespace {

using geowin::GeoWindowTest;
using geowin::Rgb24;

class GeoPrimitivesTest : public GeoWindowTest {};

TEST_F(GeoPrimitivesTest, ThePenTableOfTheDrawKinds) {
  // In the pairs 0/1, 2/3, 4/5, 6/7 and 10/11 the odd kind clears what the even one draws, with
  // the same pattern and size. Kinds 5 and 7 keep patXor, because drawing a second time with xor
  // already restores the pixels.
  struct Case {
    int32_t kind;
    const Pattern* pat;
    int16_t text, mode, size;
  } cases[] = {
      {0, &qd.black, srcOr, patCopy, 1},   {1, &qd.black, srcBic, patBic, 1},   {2, &qd.ltGray, srcOr, patCopy, 3},
      {3, &qd.ltGray, srcBic, patBic, 3},  {4, &qd.dkGray, srcOr, patXor, 2},   {5, &qd.dkGray, srcBic, patXor, 2},
      {6, &qd.black, srcOr, patXor, 3},    {7, &qd.black, srcBic, patXor, 3},   {8, &qd.gray, srcOr, notPatXor, 3},
      {10, &qd.black, srcOr, patCopy, 2},  {11, &qd.black, srcBic, patBic, 2},  {13, &qd.black, srcBic, patBic, 1},
      {14, &qd.dkGray, srcOr, patXor, 2},  {16, &qd.black, srcOr, patCopy, 1},  {25, &qd.black, srcOr, patCopy, 1},
  };
  for (const Case& k : cases) {
    // No kind in the table has size 7, so a pen that was left alone would show.
    PenSize(7, 7);
    SetPenKind(k.kind);
    EXPECT_EQ(offscreen_->pnMode, k.mode) << k.kind;
    EXPECT_EQ(offscreen_->txMode, k.text) << k.kind;
    EXPECT_EQ(offscreen_->pnSize.h, k.size) << k.kind;
    EXPECT_EQ(std::memcmp(offscreen_->pnPat.pat, k.pat->pat, 8), 0) << k.kind;
  }
  // Other kinds leave the pen.
  PenSize(7, 7);
  SetPenKind(30);
  EXPECT_EQ(offscreen_->pnSize.h, 7);
  // The geometry form draws kind 1 as kind 0; the plain one gives the clear pen.
  SetGeoPenKind(1);
  EXPECT_EQ(offscreen_->pnMode, patCopy);
  SetPenKind(1);
  EXPECT_EQ(offscreen_->pnMode, patBic);
}

TEST_F(GeoPrimitivesTest, EntityAndPathColoursComeFromTheColourTable) {
  struct Case {
    int32_t kind;
    uint8_t flags;
    bool selected;
    int32_t pathKind;
    int entry;
  } cases[] = {
      {6, 0x80, false, -1, 27}, {8, 0x80, false, -1, 28}, {10, 0x80, false, -1, 41}, {16, 0x80, false, -1, 29},
      {19, 0, false, -1, 32},   {25, 0x80, false, -1, 52}, {26, 0, false, -1, 3},    {0, 0x80, false, -1, 38},
      {0, 0, false, 1, 43},     {0, 0, false, 2, 42},      {0, 0, false, 3, 44},     {0, 0, false, 7, 48},
      {0, 0, false, 8, 49},
  };
  for (const Case& k : cases) {
    // With kind 0 and no flags the path kind picks the entry. Kinds 3, 7 and 8 lie at kind + 41,
    // but 1 and 2 are crosswise at 43 and 42, so a plain offset would not do.
    EXPECT_EQ(ChooseEntityColor(k.kind, 0, k.selected, k.flags, 0, k.pathKind), kColorApplied);
    RGBColor c;
    GetForeColor(&c);
    EXPECT_EQ(Rgb24(c), Table(k.entry)) << "kind " << k.kind << " path kind " << k.pathKind;
  }
  // Entry 43 with float components times 65535, truncated.
  const RGBColor orange = GetOpenGLRender()->TableColor(43);
  EXPECT_EQ(orange.red, 0xFFFF);
  // 0.39 * 65535 is about 25558.65: truncated it gives 25558, rounded it would be 25559.
  EXPECT_EQ(orange.green, uint16_t(0.39f * 65535.0f));
}

TEST_F(GeoPrimitivesTest, ACustomColourIsSetOnceUntilTheCacheIsForgotten) {
  SetCustomDisplayMode(1);
  SetEntityColor(0, 0, false, 0x80, 3);  // custom 3 -> colour 9, red
  RGBColor c;
  GetForeColor(&c);
  EXPECT_EQ(Rgb24(c), 0xFF0000u);
  const RGBColor blue{0, 0, 0xFFFF};
  // This changes the port behind the cache's back. Code that does so must call
  // InvalidateGeoColorCache before it relies on SetEntityColor again.
  RGBForeColor(&blue);
  SetEntityColor(0, 0, false, 0x80, 3);
  GetForeColor(&c);
  EXPECT_EQ(Rgb24(c), 0x0000FFu) << "the same colour number is not set again";
  InvalidateGeoColorCache();
  SetEntityColor(0, 0, false, 0x80, 3);
  GetForeColor(&c);
  EXPECT_EQ(Rgb24(c), 0xFF0000u);
}

TEST_F(GeoPrimitivesTest, MirroredSettersReachBothPorts) {
  SetPort(window_);
  UseGeoOffscreen(true);
  SetGeoForeColor(RGBColor{0, 0xFFFF, 0});
  SetGeoPenKind(10);
  EXPECT_EQ(Rgb24(offscreen_->rgbFgColor), 0x00FF00u);
  EXPECT_EQ(offscreen_->pnSize.h, 2);
  EXPECT_EQ(window_->pnSize.h, 2);
  // Reaching the second port must not change which port is current for the caller.
  EXPECT_EQ(GetQDPort(), window_);
  UseGeoOffscreen(false);
}

TEST_F(GeoPrimitivesTest, DashesFollowTheDirectionOfALine) {
  // A one-pixel line drawn with the pattern of its own direction shows gaps along it, in every
  // band of directions.
  const Point c{75, 100};
  for (int deg = 0; deg < 360; deg += 15) {
    Fill(offscreen_, 0x000000);
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    // The gaps take the background colour, black as in every pass.
    SetGeoBackColor(RGBColor{0, 0, 0});
    PenNormal();
    const double a = deg * M_PI / 180.0;
    const Point e{int16_t(c.v - std::lround(60 * std::cos(a))), int16_t(c.h + std::lround(60 * std::sin(a)))};
    // Must come after PenNormal, which would put the solid pattern back.
    SetPatternByAngle(c, e);
    MoveTo(c.h, c.v);
    LineTo(e.h, e.v);
    const int lit = CountNot(offscreen_, 0x000000);
    EXPECT_GT(lit, 15) << deg;
    // Straight up, a solid line from v 75 to v 15 lights 61 pixels, so staying below 50 takes
    // gaps.
    EXPECT_LT(lit, 50) << deg;
  }
}

}  // namespace
