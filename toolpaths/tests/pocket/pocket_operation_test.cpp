// A whole advanced pocket from the process list to its stored toolpath: a 30 x 20 rectangle with
// two rectangular islands, every region method Offset. The toolpath's feed moves keep the tool
// inside the boundary and off the islands, clear everything the tool can reach, follow each other
// without gaps, and the stored toolpath comes back the same after the part is saved and opened.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/engine_env.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "toolpaths/tests/pocket/rect_pocket_fixture.h"

namespace {

using namespace pockettest;

constexpr double kTol = 0.001;
constexpr double kCutZ = -0.5;
constexpr double kStep = 1.2;

bool IsFeedMove(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

bool AtCutDepth(const CFeature& f) {
  return std::fabs(f.start().z - kCutZ) < kTol && std::fabs(f.end().z - kCutZ) < kTol;
}

class PocketOperation : public RectPocketTest {
 protected:
  // An advanced offset pocket 0.5 deep in one cut, every region method Offset, stepover 1.2.
  static trOpInfo AdvancedPocket() {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, kCutZ);
    info.set(OpInfoPocket::kActualDepthStep, 0.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    info.set(OpInfoPocket::kStepOver, kStep);
    info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    for (auto field : {OpInfoPocket::kPocketMethod, OpInfoPocket::kBossMethod, OpInfoPocket::kFillMethod,
                       OpInfoPocket::kVoidMethod})
      info.set(field, int32_t(0));
    return info;
  }
  void SaveAndReopen() {
    ASSERT_TRUE(SaveOpList());
    SavePathTables();
    DisposeOpList();
    ResetPathTables();
    ClosePartFile();
    OpenPart();
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
  }

};

TEST_F(PocketOperation, TheToolpathClearsThePocketAndSurvivesReopening) {
  MakeProcess(1, AdvancedPocket(), kTool);
  std::vector<int16_t> ops;
  Pocketing::CreatePocketOps(ops);
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<CFeature> path = OpPath(ops[0], 0);
  ASSERT_FALSE(path.empty());

  const Area pocket = PocketArea(gItems->rects);
  // Where a tool of radius R can reach at all: the pocket shrunk by R and grown back.
  const Area reachable = Buffer(Buffer(pocket, -kR), kR);
  const Area centres = Buffer(pocket, -(kR - kTol));
  Area swept;
  bool have = false;
  TPt3d last{};
  int feed = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const CFeature& f = path[i];
    if (!IsPathMotionType(f.type)) continue;
    if (have) {  // consecutive moves join
      EXPECT_NEAR(f.start().x, last.x, kTol) << i;
      EXPECT_NEAR(f.start().y, last.y, kTol) << i;
      EXPECT_NEAR(f.start().z, last.z, kTol) << i;
    }
    have = true;
    last = f.end();
    if (!IsFeedMove(f) || !AtCutDepth(f)) continue;
    ++feed;
    pockettest::Line line;
    for (int k = 0; k <= 32; ++k) {
      const TPt3d q = f.point_at(k / 32.0);
      bg::append(line, Pt(q.x, q.y));
    }
    // The tool centre stays R from every wall: the move lies in the pocket shrunk by R.
    EXPECT_TRUE(bg::within(line, centres)) << "feature " << i << " type " << int32_t(f.type) << " from "
                                           << f.start().x << "," << f.start().y << " to " << f.end().x << ","
                                           << f.end().y;
    Area grown = Buffer(line, kR), merged;
    Union(swept, grown, merged);
    swept.swap(merged);
  }
  ASSERT_GT(feed, 0);
  // Nothing is cut outside the pocket, and what the tool can reach is cleared.
  Area outside, left;
  Difference(swept, pocket, outside);
  Difference(reachable, swept, left);
  EXPECT_LT(bg::area(outside), 1e-3);
  // Only slivers are left where the rings round the islands meet: nothing wider than a twentieth
  // of the stepover.
  EXPECT_LT(bg::area(Buffer(left, -0.05 * kStep)), 1e-9);
  EXPECT_LT(bg::area(left), 1e-3 * bg::area(reachable));

  ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
  const std::vector<CFeature> again = OpPath(ops[0], 0);
  ASSERT_EQ(again.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(int32_t(again[i].type), int32_t(path[i].type)) << i;
    if (!IsPathMotionType(path[i].type)) continue;
    EXPECT_EQ(again[i].start().x, path[i].start().x) << i;
    EXPECT_EQ(again[i].end().y, path[i].end().y) << i;
    EXPECT_EQ(again[i].end().z, path[i].end().z) << i;
  }
}

}  // namespace
