// The part's stock record: read only at its exact size, applied as a stock workgroup whose
// profiles become the stored stock path. Oracles: bytes written by hand at the record's
// offsets, the circles' areas by formula (Boost.Geometry over the stored region).
#include "toolpaths/solidsupport/stock_record.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <cstring>

#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"

namespace {

using stocktest::StockPartTest;

void PutF64(uint8_t* p, double d) { std::memcpy(p, &d, 8); }  // the test machine is little-endian

TEST(StockRecordCodec, OnlyTheExactSizeIsRead) {
  uint8_t bytes[110] = {};
  bytes[0] = 1;   // outer circle
  bytes[4] = 1;   // tube
  bytes[8] = 0;   // inner rectangle
  PutF64(bytes + 12, 50);    // outer largest X
  PutF64(bytes + 52, -7);    // outer smallest Z
  PutF64(bytes + 60, 20);    // inner largest X
  PutF64(bytes + 100, -3);   // inner smallest Z
  StockRecord r;
  EXPECT_FALSE(DecodeStockRecord(bytes, 107, r));
  EXPECT_FALSE(DecodeStockRecord(bytes, 109, r));
  EXPECT_FALSE(DecodeStockRecord(nullptr, 108, r));
  ASSERT_TRUE(DecodeStockRecord(bytes, 108, r));
  EXPECT_EQ(r.outerShape, 1);
  EXPECT_EQ(r.hasInner, 1);
  EXPECT_EQ(r.innerShape, 0);
  EXPECT_EQ(r.outer[0], 50);
  EXPECT_EQ(r.outer[5], -7);
  EXPECT_EQ(r.inner[0], 20);
  EXPECT_EQ(r.inner[5], -3);
  uint8_t back[kStockRecordBytes];
  EncodeStockRecord(r, back);
  EXPECT_EQ(std::memcmp(back, bytes, kStockRecordBytes), 0);
}

class StockRecords : public StockPartTest {};

TEST_F(StockRecords, AStoredRecordOfTheWrongSizeIsNotRead) {
  for (const size_t size : {size_t(107), size_t(109)}) {
    std::vector<uint8_t> bytes(size, 0);
    PutDocRes(FourCC("stok"), 0, bytes.data(), bytes.size());
    EXPECT_FALSE(GetStockRecord(nullptr)) << size;
  }
  std::vector<uint8_t> bytes(108, 0);
  PutDocRes(FourCC("stok"), 0, bytes.data(), bytes.size());
  StockRecord r;
  r.outerShape = 9;
  EXPECT_TRUE(GetStockRecord(&r));
  EXPECT_EQ(r.outerShape, 0);
  DeleteStockRecord();
  EXPECT_FALSE(GetStockRecord(nullptr));
}

TEST_F(StockRecords, ANewStockWorkgroupIsNumberedAfterTheHighest) {
  for (const char* name : {"Stock1", "Other", "Stock4"}) {
    const int16_t wg = NewWG(0);
    SetWGName(wg, name, true);
  }
  EXPECT_EQ(NextStockWorkgroupName("Stock"), "Stock5");
  EXPECT_EQ(NextStockWorkgroupName("Nothing"), "Nothing1");
}

TEST_F(StockRecords, TubeStockBecomesAStockWorkgroupOfTwoCircles) {
  NewWG(1);  // an older stock workgroup loses its flag
  StockRecord r;
  r.outerShape = 1;
  r.hasInner = 1;
  r.innerShape = 1;
  const double outer[6] = {10, 10, 0, -10, -10, -5};
  const double inner[6] = {4, 4, 0, -4, -4, -5};
  std::copy(outer, outer + 6, r.outer);
  std::copy(inner, inner + 6, r.inner);
  ApplyStockRecord(r);
  StockRecord back;
  ASSERT_TRUE(GetStockRecord(&back));
  EXPECT_EQ(back.inner[0], 4);

  int stockWGs = 0;
  int16_t made = 0;
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (IsStockWorkgroup(wg)) ++stockWGs, made = wg;
  }
  EXPECT_EQ(stockWGs, 1);
  ASSERT_GT(made, 0);
  EXPECT_EQ(GetWGNameString(made, true, true), "Stock1");
  int circles = 0;
  for (int32_t slot = 1; slot <= WGArrayCount(*GetWGRec(made), kGeoCircle); ++slot) {
    SetCurWG(made);
    if (IsValidGeo(MakeGeoRef(slot, kGeoCircle))) ++circles;
  }
  EXPECT_EQ(circles, 2);
  // The stock box now holds the outer box.
  CBox3d box;
  ASSERT_TRUE(GetWPStockBox(1, 0, box));
  EXPECT_LE(box.min.x, -20);
  EXPECT_GE(box.max.x, 80);

  ASSERT_TRUE(EnsureWPStockPath(1));
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 5, 0, 0, false);
  ASSERT_NE(c, nullptr);
  ASSERT_GE(RgnContainerCount(c), 1);
  CPathRgn& region = *c->regions[0];
  EXPECT_EQ(region.shape_count(), 1);  // one keyhole outline
  EXPECT_NEAR(boost::geometry::area(boostrgn::ToBoost(region, 1e-4)), M_PI * (100 - 16), 0.01);
  CloseRgnPath(&c);
}

}  // namespace
