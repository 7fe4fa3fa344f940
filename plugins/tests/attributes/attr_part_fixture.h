#pragma once
// The part the attribute tests work on: a part with solids, the attribute store loaded, the
// feature state reset and both selection lists empty (the geometry list not live, so that no
// window follows it), and the small makers the tests share.
#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace attrtest {

class AttrPartTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
    GetFeatureColorState().Reset();
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
  }
  void TearDown() override {
    GetFeatureColorState().Reset();
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    GetSolidSelectList().ClearQuiet();
    SolidTableTest::TearDown();
  }
  // A line of length 1 along x at height y in the current workgroup.
  static GeoRef NewLine(double y) {
    trLine r{};
    r.start[1] = r.end[1] = y;
    r.end[0] = 1;
    return MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
  }
  // The attribute manager's record of a 2-D entity of workgroup wg.
  static UATR::Geos Geo(const GeoRef& ref, int32_t wg = GetCurWG()) {
    UATR::Geos g;
    g.owner = wg;
    g.id = PackGeoId(ref);
    g.kind = UATR::GEOS_GEOMETRY;
    return g;
  }
};

}  // namespace attrtest
