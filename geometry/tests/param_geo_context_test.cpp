#include "geometry/param_geo_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(ParamGeoContext, TheEngravingContextIsRegisteredBeforeEntry) {
  EngravingParamGeoContext& e = TheEngravingContext();
  ASSERT_EQ(ParamGeoContexts().count(0), 1u);
  EXPECT_EQ(ParamGeoContexts()[0], &e);
  EXPECT_EQ(e.name(), "QVGeoEngCtxt");
  EXPECT_EQ(e.currentValue(), -2);
  EXPECT_FALSE(e.active());
  EXPECT_TRUE(e.values().empty());
}

TEST(ParamGeoContext, ASecondContextOfAnIdTakesTheEntryOver) {
  {
    auto newer = std::make_unique<ParamGeoContext>(0, "other");
    EXPECT_EQ(ParamGeoContexts().count(0), 1u);
    EXPECT_EQ(ParamGeoContexts()[0], newer.get());
  }
  // The newer one is gone: the entry does not keep a dangling context.
  EXPECT_EQ(ParamGeoContexts().count(0), 0u);
  ParamGeoContexts()[0] = &TheEngravingContext();
}

TEST(ParamGeoContext, WalkByIdOrAll) {
  ParamGeoContext a(5, "a"), b(7, "b");
  std::vector<int32_t> seen;
  ForEachParamGeoContext(7, [&](ParamGeoContext& c) { seen.push_back(c.id()); });
  EXPECT_EQ(seen, std::vector<int32_t>{7});
  seen.clear();
  ForEachParamGeoContext(-1, [&](ParamGeoContext& c) {
    seen.push_back(c.id());
    c.SetActive(true);
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 5, 7}));
  EXPECT_TRUE(a.active() && b.active() && TheEngravingContext().active());
  TheEngravingContext().SetActive(false);
}

#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

using namespace geotest;

namespace {
class ParamGeoCapture : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
  }
  int16_t wg_ = -1;
};
}  // namespace

// Only the contexts of the kind capture, and only what is made between the begin and the end: a
// point deleted before the begin is not new, a slot used again after it is.
TEST_F(ParamGeoCapture, TheContextsOfTheKindGetWhatWasMadeMeanwhile) {
  ParamGeoContext other(9, "other");
  const int32_t kept = NewTestPoint(wg_, 0, 0, 0);
  const int32_t freed = NewTestPoint(wg_, 1, 0, 0);
  DeleteGeo(MakeGeoRef(freed, kGeoPoint), false, false, true);
  NotifyParamGeoContexts(0, true);
  EXPECT_TRUE(TheEngravingContext().capturing());
  EXPECT_FALSE(other.capturing());
  const int32_t again = NewTestPoint(wg_, 2, 0, 0);
  const int32_t line = NewTestLine(wg_, 0, 0, 5, 5);
  NotifyParamGeoContexts(0, false);
  EXPECT_FALSE(TheEngravingContext().capturing());
  const auto& got = TheEngravingContext().captured();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0] == MakeGeoRef(again, kGeoPoint));
  EXPECT_TRUE(got[1] == MakeGeoRef(line, kGeoLine));
  EXPECT_NE(again, kept);
  EXPECT_TRUE(other.captured().empty());
  // An end without a begin hands nothing over.
  NotifyParamGeoContexts(9, false);
  EXPECT_TRUE(other.captured().empty());
}
