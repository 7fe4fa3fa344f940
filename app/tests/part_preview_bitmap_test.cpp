// The part's preview a plug-in takes as a bitmap, made from the headless geometry window's own
// picture: a line of the part from world (0, 0) to (5, 0) lies on row 75, pixels 100 to 140, of
// the 200 x 150 window, so in the 512 x 384 preview (2.56 times) it lies near row 192, columns
// 256 to 358, and nothing else is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/geo_window_wiring.h"
#include "display/geowindow/display_options.h"
#include "display/tests/support/geo_window_fixture.h"
#include "document/part_io.h"
#include "document/part_preview.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/api/qv_plugin.h"

namespace {

class PartPreviewBitmap : public geowin::GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (HasFatalFailure()) return;
    savedOpen_ = rPart.open;
    rPart.open = 1;
    // The picture is to hold the part's line alone: the work pieces' outlines, which an earlier
    // test may have left switched on over a stock box of its own, stay off.
    savedOutlines_ = AreWorkpieceOutlinesShown();
    SetWorkpieceOutlinesShown(false);
    // Nor is there a stock: an earlier run of the whole program leaves its part's work piece
    // with the stock box it was given, and the picture would show it.
    hadStock_ = GetWPStockBox(1, 0, savedStock_) && !savedStock_.IsEmpty();
    if (hadStock_) SetWPStockBox(1, 0, CBox3d{});
    WirePartPreviewSource();
    DisposePartPreview();
  }
  void TearDown() override {
    DisposePartPreview();
    SetPartPreviewSource(PartPreviewSource{});
    rPart.open = savedOpen_;
    SetWorkpieceOutlinesShown(savedOutlines_);
    if (hadStock_) SetWPStockBox(1, 0, savedStock_);
    GeoWindowTest::TearDown();
  }
  uint8_t savedOpen_ = 0;
  bool savedOutlines_ = false;
  bool hadStock_ = false;
  CBox3d savedStock_;
};

int32_t Le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

TEST_F(PartPreviewBitmap, TheLineOfThePartIsWhereTheWindowShowsIt) {
  ASSERT_TRUE(LoadWorkgroupTable());
  trLine l{};
  l.end[0] = 5;
  l.feed = 1;
  ASSERT_GT(CreateLine(GetCurWG(), l, false, false), 0);
  void* bitmap = nullptr;
  ASSERT_EQ(qv_GetPartPreviewBitmap(&bitmap), 0);
  ASSERT_NE(bitmap, nullptr);
  const auto* b = static_cast<const uint8_t*>(bitmap);
  EXPECT_EQ(Le32(b), 40);
  const int32_t width = Le32(b + 4), height = -Le32(b + 8);
  ASSERT_EQ(width, 512);
  ASSERT_EQ(height, 384);
  EXPECT_EQ(b[14], 24);
  const int32_t stride = 512 * 3;
  EXPECT_EQ(Le32(b + 20), stride * height);
  const uint8_t* rows = b + 40;
  int inBand = 0, outside = 0;
  std::string stray;  // where the first pixels off the line are, and their colour
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* px = rows + size_t(y) * size_t(stride) + size_t(x) * 3;
      if (px[0] == 0 && px[1] == 0 && px[2] == 0) continue;
      const bool band = y >= 184 && y <= 200 && x >= 250 && x <= 364;
      (band ? inBand : outside) += 1;
      if (!band && outside <= 5)
        stray += " (" + std::to_string(x) + ", " + std::to_string(y) + ") bgr " + std::to_string(px[0]) + "/" +
                 std::to_string(px[1]) + "/" + std::to_string(px[2]);
    }
  EXPECT_GT(inBand, 30) << "the line";
  EXPECT_EQ(outside, 0) << "nothing but the line; first off it:" << stray;
  std::free(bitmap);
  EXPECT_EQ(qv_GetPartPreviewBitmap(nullptr), -1);
}

TEST_F(PartPreviewBitmap, WithoutAPartThereIsNoPicture) {
  rPart.open = 0;
  void* bitmap = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_GetPartPreviewBitmap(&bitmap), -1);
  EXPECT_EQ(bitmap, nullptr);
}

}  // namespace
