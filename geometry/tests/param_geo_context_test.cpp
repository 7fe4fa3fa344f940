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
