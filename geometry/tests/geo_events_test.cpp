#include "geometry/geo_events.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gOrder;
void A(void*) { gOrder += 'a'; }
void B(void*) { gOrder += 'b'; }
void C(void*) { gOrder += 'c'; }
int32_t gSolid = 0;
bool gInside = false;
void S(void* arg) {
  gSolid = static_cast<int32_t*>(arg)[0];
  gInside = InGeoCallback();
}

TEST(GeoEvents, RowsKeepOrderAndOneEntryPerFunction) {
  gOrder.clear();
  ASSERT_TRUE(SetGeomCallback(0, A));
  ASSERT_TRUE(SetGeomCallback(0, B));
  ASSERT_TRUE(SetGeomCallback(0, A));
  ASSERT_TRUE(SetGeomCallback(0, C));
  EXPECT_FALSE(SetGeomCallback(2, A));
  CallGeomCallbacks(-1, MakeGeoRef(1, kGeoPoint), 0);
  EXPECT_EQ(gOrder, "abc");
  ClearGeomCallback(0, B);
  ClearGeomCallback(0, B);
  gOrder.clear();
  CallGeomCallbacks(-1, MakeGeoRef(1, kGeoPoint), 0);
  EXPECT_EQ(gOrder, "ac");
  gOrder.clear();
  CallGeomCallbacks(-1, MakeGeoRef(1, kGeoPoint), 1);  // empty row
  EXPECT_EQ(gOrder, "");
  ASSERT_TRUE(SetSolidCallback(3, S));
  CallSolidCallbacks(-1, 3);
  EXPECT_EQ(gSolid, -1);
  EXPECT_TRUE(gInside);
  EXPECT_FALSE(InGeoCallback());
  ClearAllGeomCallbacks();
}

TEST(GeoEvents, ConstructionCodes) {
  struct Case {
    int32_t target, p, l, c, b, code;
  } cases[] = {
      {0, 0, 2, 1, 0, 4},  {0, 0, 1, 1, 0, 5},  {0, 0, 1, 0, 1, 36}, {0, 0, 0, 2, 0, 6},
      {0, 0, 0, 1, 1, 37}, {0, 0, 0, 0, 2, 38}, {0, 3, 0, 0, 1, 40}, {1, 2, 0, 0, 0, 16},
      {1, 1, 0, 1, 0, 17}, {1, 0, 0, 2, 0, 18}, {1, 1, 3, 0, 0, 40}, {2, 1, 1, 1, 0, 23},
      {2, 0, 2, 0, 0, 27}, {2, 0, 1, 1, 0, 28}, {2, 1, 1, 0, 0, 25}, {2, 0, 0, 2, 0, 29},
      {2, 1, 0, 1, 0, 26}, {2, 2, 0, 0, 0, 24}, {2, 0, 0, 0, 5, 40}, {3, 2, 2, 2, 2, 40},
  };
  for (const Case& k : cases)
    EXPECT_EQ(SelectionConstructionCode(k.target, k.p, k.l, k.c, k.b), k.code)
        << k.target << " P" << k.p << " L" << k.l << " C" << k.c << " B" << k.b;
}

class GeoCommands : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
  }
};

TEST_F(GeoCommands, ArcDirectionToggleFlipsCirclesAndSheetKinds) {
  trCircle c{};
  c.radius = 1;
  c.dir = 1;
  const GeoRef ref = MakeGeoRef(CreateCircle(GetCurWG(), c, false), kGeoCircle);
  trCircle stored;
  GetCircleRecord(ref.slot, false, stored);
  stored.sheetKind = 6;
  PutCircleRecord(ref.slot, false, stored);
  ASSERT_TRUE(ToggleArcDirection(ref));  // a full circle flips too
  GetCircleRecord(ref.slot, false, stored);
  EXPECT_EQ(uint32_t{stored.dir}, 0u);
  EXPECT_EQ(int32_t{stored.sheetKind}, 8);
  ASSERT_TRUE(ToggleArcDirection(ref));
  GetCircleRecord(ref.slot, false, stored);
  EXPECT_EQ(uint32_t{stored.dir}, 1u);
  EXPECT_EQ(int32_t{stored.sheetKind}, 6);
  EXPECT_FALSE(ToggleArcDirection(MakeGeoRef(1, kGeoPoint)));
  trLine l{};
  l.feed = 1;
  const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
  ASSERT_TRUE(ToggleLineFeedStatus(line));
  GetLineRecord(line.slot, false, l);
  EXPECT_EQ(l.feed, 0);
}

}  // namespace
