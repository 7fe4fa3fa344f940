// Rating and choosing pixel formats over tables of format attributes.
#include "display/opengl/pixel_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An in-memory format table for the choosers, numbered from 1 as Windows numbers pixel formats.
// One index can be made to fail, so a description error can be staged without a device.
class Table : public PixelFormatTable {
 public:
  // The default broken index 0 matches no valid format, so every entry can then be described.
  explicit Table(std::vector<PixelFormatDesc> f, int32_t broken = 0) : f_(std::move(f)), broken_(broken) {}
  int32_t Count() const override { return int32_t(f_.size()); }
  bool Describe(int32_t i, PixelFormatDesc* out) const override {
    // The range check comes before the lookup below, which shifts the 1-based index to the
    // vector's 0-based one. On failure *out is left untouched.
    if (i < 1 || i > Count() || i == broken_) return false;
    *out = f_[size_t(i - 1)];
    return true;
  }

 private:
  std::vector<PixelFormatDesc> f_;
  int32_t broken_;
};

constexpr uint32_t kWin = kPfdDrawToWindow | kPfdSupportOpenGL | kPfdDoubleBuffer;

// The colour default of 24 equals the colour depth the tests ask for, so a row fails on colour
// only when it passes another value. Fields not set here keep the defaults of PixelFormatDesc.
PixelFormatDesc Fmt(uint32_t flags, int32_t depth, int32_t stencil = 0, int32_t alpha = 0, int32_t color = 24) {
  PixelFormatDesc d;
  d.flags = flags;
  d.depthBits = depth;
  d.stencilBits = stencil;
  d.alphaBits = alpha;
  d.colorBits = color;
  return d;
}

TEST(PixelFormatRating, ScoresFollowTheRules) {
  const uint32_t generic = kPfdGenericFormat, accel = kPfdGenericAccelerated;
  // Expected scores are written as sums to show their parts: 2 for double or 1 for single
  // buffering, then 104 for 24 depth bits, 96 for 32 or nothing for 16, then 1024 for a driver
  // format or 2048 for an accelerated generic one when software is asked. A failed requirement
  // makes the whole score 0.
  struct Case {
    PixelFormatDesc pfd;
    bool toBitmap, softwareOnly;
    int32_t score;
  } cases[] = {
      {Fmt(kWin, 24), false, false, 2 + 104 + 1024},
      {Fmt(kWin, 32), false, false, 2 + 96 + 1024},
      {Fmt(kWin, 16), false, false, 2 + 1024},
      {Fmt(kWin & ~kPfdDoubleBuffer, 24), false, false, 1 + 104 + 1024},
      {Fmt(kWin, 8), false, false, 0},                       // depth must exceed 8
      {Fmt(kWin, 24, 0, 0, 32), false, false, 0},            // colour bits differ
      {Fmt(kPfdDrawToWindow | kPfdDoubleBuffer, 24), false, false, 0},  // no OpenGL
      {Fmt(kWin, 24), true, false, 0},                       // not for bitmaps
      {Fmt(kPfdDrawToBitmap | kPfdSupportOpenGL, 24), true, false, 1 + 104 + 1024},
      {Fmt(kWin, 24), false, true, 0},                       // a driver format, software asked
      {Fmt(kWin | generic, 24), false, true, 2 + 104},
      {Fmt(kWin | generic | accel, 24), false, true, 2 + 104 + 2048},
      {Fmt(kWin | generic | accel, 24), false, false, 2 + 104},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RatePixelFormat(c.pfd, 24, c.toBitmap, c.softwareOnly), c.score)
        << "flags " << c.pfd.flags << " depth " << c.pfd.depthBits;
  PixelFormatDesc index = Fmt(kWin, 24);
  // With the same flags and depth as the first row, which scores 1130, the colour-index format
  // scores 0.
  index.rgba = false;
  EXPECT_EQ(RatePixelFormat(index, 24, false, false), 0);
}

TEST(PixelFormatRating, TwentyFourBitDepthWinsAndTiesGoToTheHigherIndex) {
  const uint32_t bitmap = kPfdDrawToBitmap | kPfdSupportOpenGL;
  // The scores are 1121, 1129 and 1121, so the middle format wins by its depth alone.
  EXPECT_EQ(PickPixelFormat(Table({Fmt(bitmap, 32), Fmt(bitmap, 24), Fmt(bitmap, 32)}), 24, true, false), 2);
  EXPECT_EQ(PickPixelFormat(Table({Fmt(bitmap, 24), Fmt(bitmap, 24), Fmt(bitmap, 16)}), 24, true, false), 2);
  // Nothing qualifies: format 1, for both choosers.
  EXPECT_EQ(PickPixelFormat(Table({Fmt(kWin, 4), Fmt(kWin, 4)}), 24, true, true), 1);
  // Format 1 lacks depth and format 2 is single-buffered, which the window chooser refuses
  // although the rating would accept it.
  EXPECT_EQ(PickWindowPixelFormat(Table({Fmt(kWin, 4), Fmt(kWin & ~kPfdDoubleBuffer, 24)}), 24, false, false), 1);
  // Without the bitmap or software flag the window chooser decides.
  EXPECT_EQ(PickPixelFormat(Table({Fmt(kWin, 24), Fmt(kWin, 24, 8, 8)}), 24, false, false), 2);
}

TEST(PixelFormatRating, WindowChooserAddsUpItsBonuses) {
  // Stencil and alpha together give this format 3 points, so the plain rival wins only if the
  // missing bonus is worth more: 4 here, 8 for the layer type below.
  PixelFormatDesc overlay = Fmt(kWin, 24, 8, 8);
  overlay.reserved = 1;
  PixelFormatDesc underPlane = Fmt(kWin, 24, 8, 8);
  underPlane.layerType = -1;
  struct Case {
    std::vector<PixelFormatDesc> formats;
    bool a;
    int32_t pick;
  } cases[] = {
      {{Fmt(kWin, 24), Fmt(kWin, 24, 8)}, false, 2},                          // stencil +1
      {{Fmt(kWin, 24, 8), Fmt(kWin, 24, 0, 8)}, false, 2},                    // alpha +2 beats stencil
      {{overlay, Fmt(kWin, 24)}, false, 2},                                   // no extra planes +4
      {{underPlane, Fmt(kWin, 24, 0, 0)}, false, 2},                          // main plane +8
      {{Fmt(kWin, 24, 8, 8), Fmt(kWin | kPfdSwapCopy, 24)}, false, 2},        // swap copy +16
      {{Fmt(kWin | kPfdGenericFormat, 24, 8, 8), Fmt(kWin, 24)}, false, 2},   // driver +32
      {{Fmt(kWin | kPfdGenericFormat, 24), Fmt(kWin, 24)}, true, 1},          // a set: not the driver
      {{Fmt(kWin, 24, 8, 8), Fmt(kWin, 24, 8, 8)}, false, 1},                 // ties keep the lower
      {{Fmt(kWin, 12, 8, 8), Fmt(kWin, 16)}, false, 2},                       // 16 depth bits needed
  };
  // The index in the message is 0-based, while the expected picks are 1-based.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(PickWindowPixelFormat(Table(cases[i].formats), 24, cases[i].a, false), cases[i].pick) << "case " << i;
}

TEST(PixelFormatRating, AFormatThatCannotBeDescribedGivesMinusOne) {
  // Format 1 would qualify, yet one failed description ends the window chooser's whole search.
  EXPECT_EQ(PickWindowPixelFormat(Table({Fmt(kWin, 24), Fmt(kWin, 24)}, 2), 24, false, false), -1);
  // In an empty table even index 1 is out of range, so the result is -1 and not the fallback 1.
  EXPECT_EQ(PickWindowPixelFormat(Table({}), 24, false, false), -1);
  // The rating chooser passes over it.
  const uint32_t bitmap = kPfdDrawToBitmap | kPfdSupportOpenGL;
  // Both formats score the same and the tie would go to 2, so getting 1 shows that the broken
  // entry was skipped.
  EXPECT_EQ(PickPixelFormat(Table({Fmt(bitmap, 24), Fmt(bitmap, 24)}, 2), 24, true, false), 1);
}

}  // namespace
