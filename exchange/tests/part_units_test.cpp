// Switching the open part between inch and millimetre units: what follows the unit, in order,
// and that switching twice gives everything back.
#include "exchange/part_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "solids/modeller/edge_chain_select.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/item_real.h"

namespace {

// What the part looked like when the defaults were handed back and when the part-data
// callbacks ran.
struct Seen {
  bool inchesAtDefaults = false;
  int defaultsCalls = 0;
  int dataCalls = 0;
  bool inches = false;
  int16_t precision = 0;
  double tolerance = 0, toModeller = 0, facetLow = 0, facetHigh = 0;
  bool changed = false;
};
Seen gSeen;
std::vector<int32_t> gPrefsRequests;

class PartUnitsToggle : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    gSeen = Seen{};
    gPrefsRequests.clear();
    ResetPluginRegistries();
    DlogDefaultsProcs procs;
    procs.store = [](int16_t) {
      gSeen.inchesAtDefaults = PartUnitsInches();
      ++gSeen.defaultsCalls;
    };
    ASSERT_TRUE(RegisterDlogDefaults(19, procs));
    ASSERT_EQ(qv_AddZURDataCB(1, [] {
                ++gSeen.dataCalls;
                gSeen.inches = PartUnitsInches();
                gSeen.precision = GetRealPrecision();
                gSeen.tolerance = xAccuracy;
                gSeen.toModeller = ModellerToFactor();
                GetFacetSliderRange(&gSeen.facetLow, &gSeen.facetHigh);
                gSeen.changed = rPart.changed != 0;
              }),
              0);
    UnitsToggleHooks hooks;
    hooks.tellPrefsPlugIn = [](int32_t request) { gPrefsRequests.push_back(request); };
    SetUnitsToggleHooks(hooks);
  }
  void TearDown() override {
    SetUnitsToggleHooks(UnitsToggleHooks{});
    UnregisterDlogDefaults(19);
    ResetPluginRegistries();
    ResetRealPrecision();
    SolidTableTest::TearDown();
  }
};

TEST_F(PartUnitsToggle, EachSwitchTakesTheNewUnitsValuesAndTwoGiveTheOldOnesBack) {
  ASSERT_TRUE(PartUnitsInches());
  SetModellerScale(true);
  struct Expect {
    bool inches;
    int16_t precision;
    double tolerance, toModeller, facetLow, facetHigh;
  } expect[] = {{false, 3, 0.00127, 0.001, 0.001, 3}, {true, 5, 0.00005, 0.0254, 0.0001, 0.1}};
  int round = 0;
  for (const Expect& e : expect) {
    ++round;
    rPart.changed = 0;
    ToggleUnits();
    EXPECT_EQ(PartUnitsInches(), e.inches);
    EXPECT_EQ(rPart.info.units, e.inches ? 1 : 0);
    EXPECT_EQ(GetRealPrecision(), e.precision);
    EXPECT_NEAR(xAccuracy, e.tolerance, 1e-12);
    EXPECT_NEAR(UnitTolerance(), e.tolerance, 1e-12);
    EXPECT_NEAR(ModellerToFactor(), e.toModeller, 1e-15);
    EXPECT_NEAR(ModellerFromFactor(), 1 / e.toModeller, 1e-9);
    EXPECT_NE(rPart.changed, 0);
    // The defaults went back while the old unit still held; the callbacks saw the new one whole.
    EXPECT_EQ(gSeen.defaultsCalls, round);
    EXPECT_EQ(gSeen.inchesAtDefaults, !e.inches);
    EXPECT_EQ(gSeen.dataCalls, round);
    EXPECT_EQ(gSeen.inches, e.inches);
    EXPECT_EQ(gSeen.precision, e.precision);
    EXPECT_NEAR(gSeen.tolerance, e.tolerance, 1e-12);
    EXPECT_NEAR(gSeen.toModeller, e.toModeller, 1e-15);
    EXPECT_DOUBLE_EQ(gSeen.facetLow, e.facetLow);
    EXPECT_DOUBLE_EQ(gSeen.facetHigh, e.facetHigh);
    EXPECT_TRUE(gSeen.changed);
  }
  EXPECT_EQ(gPrefsRequests, (std::vector<int32_t>{4103, 4103}));
}

TEST_F(PartUnitsToggle, APartThatKeepsTheModellerUnscaledStaysUnscaledInBothUnits) {
  UseResFile(refnums.docRefNum);
  Handle fixx = NewHandle(0);
  addresource(fixx, FourCC("fixx"), 0, "");
  ASSERT_EQ(ResError(), noErr);
  for (bool inches : {false, true}) {
    ToggleUnits();
    EXPECT_EQ(PartUnitsInches(), inches);
    EXPECT_EQ(ModellerToFactor(), 1.0);
    EXPECT_EQ(ModellerFromFactor(), 1.0);
    EXPECT_TRUE(ModellerUnscaled());
  }
}

// The edge selection mode is kept in the part ('edge' 1) and in the defaults: a switch of units
// brings them together as opening the part does, and the chain walk follows the part's value.
TEST_F(PartUnitsToggle, TheSwitchBringsThePartsEdgeSelectionModeToTheDefaultsAndTheChainWalk) {
  InstallEdgeSelDefaults();
  auto partValue = [](int32_t v) {
    Handle h = GetDocRes(FourCC("edge"), 1, true);
    if (!h) {
      h = NewHandle(4);
      ASSERT_NE(h, nullptr);
      std::memcpy(*h, &v, 4);
      AddDocResCk(h, FourCC("edge"), 1, "EdgeSelDefaults");
      return;
    }
    ASSERT_EQ(GetHandleSize(h), 4);
    std::memcpy(*h, &v, 4);
    ChangedResource(h);
  };
  struct Case {
    int32_t stored;
    int32_t mode;  // the chain walk's: 1 (flat) for any value but 1
  };
  const Case cases[] = {{2, 1}, {1, 0}, {3, 1}};
  for (const Case& c : cases) {
    partValue(c.stored);
    SetEdgeChainMode(1 - c.mode);
    const bool inches = PartUnitsInches();
    ToggleUnits();
    ASSERT_NE(PartUnitsInches(), inches);
    EXPECT_EQ(GetEdgeChainMode(), c.mode) << c.stored;
    EXPECT_EQ(GetEdgeSelDefault(), c.stored) << c.stored << ": the defaults follow the part";
  }
}

}  // namespace
