// Depth passes and the bottom stock shift of an operation's stored paths, through a part save
// and reopen.
#include <gtest/gtest.h>

#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/tests/links/links_test_support.h"

using namespace linktest;

namespace {

CFeature Line(TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  return f;
}

// The retract settings outlive a single test, so they are saved before and put back after. Both
// current coordinate systems are set to 0 so that the z values read back are the ones written.
class OpPassesPersist : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    saved_ = GetRetractSettings();
    SetCurOpCS(0);
    SetCurPathCS(0);
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    OpsTest::TearDown();
  }
  // An operation with a generated toolpath (one cut along x at z 0) and a region path holding
  // one square at z 0.
  int16_t MakeCutOp(int16_t op, const trOpInfo& info, int32_t status = 2) {
    // The operation has to exist first: its data index is the slot under which both the toolpath
    // and the region path are opened. Status 2 stands for a generated toolpath; with 1 the passes
    // and the stock shift leave the path alone.
    MakeOp(op, info, 1, -1, 0, status);
    const int16_t slot = GetOpDataIndex(op);
    CPath path;
    EXPECT_TRUE(path.open_ex(0, slot, false, 1, 0));
    path.append(Line({0, 0, 0}, {2, 0, 0}));
    EXPECT_TRUE(path.close());
    CRgnContainer* regions = nullptr;
    OpenRgnPath(&regions, 4, slot, 1, false);
    CPathRgn r(1, 0.0);
    r.begin_shape(true, true);
    const TPt3d c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The modulo closes the square: for k = 3 the side runs from c[3] back to c[0].
    for (int k = 0; k < 4; ++k) r.add(Line(c[k], c[(k + 1) % 4]));
    EXPECT_TRUE(r.end_shape());
    RgnContainerAdd(regions, r);
    CloseRgnPath(&regions);
    return slot;
  }
  std::vector<double> CutLevels(int16_t slot) {
    std::vector<double> z;
    CPath path;
    EXPECT_TRUE(path.open_ex(0, slot, false, 0, 0));
    CFeature f;
    // Keeps only lines that stay at one z, in path order, so plunges and retracts between passes
    // do not count as cuts.
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f) && f.type == kFeatLine && f.start().z == f.end().z) z.push_back(f.start().z);
    path.close();
    return z;
  }
  double RegionLevel(int16_t slot) {
    CRgnContainer* regions = nullptr;
    OpenRgnPath(&regions, 4, slot, 0, false);
    // Any count other than one region gives -999, a level no test expects, so a lost or doubled
    // region fails the comparison instead of reading out of range.
    const double z = RgnContainerCount(regions) == 1 ? regions->regions[0]->z() : -999.0;
    CloseRgnPath(&regions);
    return z;
  }
  RetractSettings saved_;
};

// Three passes of step 0.5 from z 0 lie at 0, -0.5 and -1; the stock of 0.1 then lifts them to
// 0.1, -0.4 and -0.9. The region gets the stock shift alone, 0 + 0.1, and is not repeated per
// pass.
TEST_F(OpPassesPersist, PassesAndStockShiftSurviveSaveAndReopen) {
  trOpInfo info = ContourInfo(5.0, 1.0, 0.5, 3);
  info.set(OpInfoCut::kZStock, 0.1);
  const int16_t slot = MakeCutOp(1, info);
  ApplyDepthPasses(std::vector<int16_t>{1});
  ApplyZStock(std::vector<int16_t>{1});
  SaveAndReopen();
  const int16_t reopened = GetOpDataIndex(1);
  ASSERT_EQ(reopened, slot);
  const std::vector<double> z = CutLevels(reopened);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[0], 0.1, 1e-12);
  EXPECT_NEAR(z[1], -0.4, 1e-12);
  EXPECT_NEAR(z[2], -0.9, 1e-12);
  EXPECT_NEAR(RegionLevel(reopened), 0.1, 1e-12);
}

TEST_F(OpPassesPersist, OperationsThatDoNotAskAreLeftAsTheyAre) {
  struct Case {
    const char* what;
    void (*edit)(trOpInfo&);
    int32_t status;
  };
  const Case cases[] = {
      {"depth block on", [](trOpInfo& i) { i.set(OpInfoCut::kDepthBlockMode, int32_t(1)); }, 2},
      {"no-passes byte set", [](trOpInfo& i) { i.set(OpInfoCut::kNoDepthPasses, uint8_t(1)); }, 2},
      {"no generated toolpath", [](trOpInfo&) {}, 1},
      {"lathe record", [](trOpInfo& i) { i.setMachineType(1); }, 2},
  };
  // Each case gets an operation number of its own, so no case sees the paths of the one before.
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trOpInfo info = ContourInfo(5.0, 1.0, 0.5, 3);
    info.set(OpInfoCut::kZStock, 0.1);
    // The edit runs last, so it overrides what ContourInfo and the stock line have set.
    c.edit(info);
    const int16_t slot = MakeCutOp(op, info, c.status);
    ApplyDepthPasses(op);
    ApplyZStock(op);
    EXPECT_EQ(CutLevels(slot).size(), 1u);
    // The two edits have separate conditions. A depth block or the no-passes byte stops only the
    // passes, so the single cut still moves to 0.1; a lathe record or a missing toolpath stops
    // both, and the cut stays at exactly 0.
    if (c.status == 2 && info.machineType() == 0)
      EXPECT_NEAR(CutLevels(slot)[0], 0.1, 1e-12);  // the stock shift still applies
    else
      EXPECT_EQ(CutLevels(slot)[0], 0.0);
    ++op;
  }
}

// With the depth block on, a contour gets no passes, but this pocket does. The second level tells
// which step was used: -0.3 from the block, where the requested step would give -0.5.
TEST_F(OpPassesPersist, PocketOfPassKindTwoTakesPassesWithItsDepthBlockOn) {
  trOpInfo info = ContourInfo(5.0, 1.0, 0.5, 2);
  info.setKind(2);
  info.set(OpInfoCut::kPocketType, int32_t(2));
  info.set(OpInfoCut::kDepthBlockMode, int32_t(1));
  info.set(OpInfoCut::kDepthBlockStep, 0.3);  // the block's step replaces the requested one
  const int16_t slot = MakeCutOp(1, info);
  ApplyDepthPasses(1);
  const std::vector<double> z = CutLevels(slot);
  ASSERT_EQ(z.size(), 2u);
  EXPECT_NEAR(z[1], -0.3, 1e-12);
}

}  // namespace
