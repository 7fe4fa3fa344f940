// The passes of a level built as if every wall were a plain wall (the trim re-generation's second
// region set): material and mixed walls become plain on every level, every ring is cut exactly
// once by the closed-region loops, and no record keeps its start clip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_walk.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

using namespace graphfix;

// Link moves carry reference slot 4 and type 4. The length sum of the test leaves them out,
// because they join rings and would make the cut longer than the rings.
bool IsLink(const CFeature& f) { return f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4; }

class PlainWalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables and seams are cleared before the environment is made, so that whatever it sets up
    // stays in force for the test.
    ResetPathTables();
    PocketLinkSeams::Get() = {};
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
    ResetWalkRepeatGuard();
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(OpInfoPocket::kStepOver, 1.2);
    info_.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
  }
  // The records and the shape set give up their paths while the environment and the path tables
  // still stand; the tables are reset last.
  void TearDown() override {
    for (trEntryHole& r : passes_) FreeLoopTreeNode(r);
    passes_.clear();
    set_.clear();
    ResetWalkRepeatGuard();
    env_.reset();
    PocketLinkSeams::Get() = {};
    ResetPathTables();
  }
  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  trPockShapes set_;
  trOpInfo info_;
  trPassList passes_;
};

// Compares total lengths instead of matching rings one by one: a ring left out makes the cut sum
// short, and one cut twice makes it long.
TEST_F(PlainWalls, EveryRingIsCutOnceWithAllWallsPlain) {
  ASSERT_TRUE(set_.open_path());
  const std::vector<std::vector<CFeature>> loops = {RectLoop(0, 0, 30, 20, true), {Circle({8, 10, 0}, 3, 0)},
                                                     {Circle({21, 9, 0}, 2, 0)}};
  for (const auto& loop : loops) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.first = set_.path.count();
    for (const CFeature& f : loop) set_.path.append(f);
    s.last = set_.path.count() - 1;
  }
  NestRegions(set_.shapes, set_.path, RegionDirections(set_.shapes, set_.path), true);
  MarkAllShapesDone(set_.shapes);
  // One flag for each boundary shape; the set holds no rings yet at this point.
  std::vector<uint8_t> bits(size_t(set_.count()), 1);
  ASSERT_TRUE(
      RunOffsetLevels(set_, 1.0, 0, false, info_, 1, 0, 0, false, false, bits, nullptr, false, false));
  ASSERT_GE(set_.levels.size(), 3u);
  // Material and mixed walls on the boundary and on the rings.
  const int32_t classes[] = {1, 3, 2};
  double rings = 0;
  for (size_t level = 0; level < set_.levels.size(); ++level)
    for (int32_t i = set_.levels[level].first; i <= set_.levels[level].last; ++i) {
      if (!set_.valid_shape(i)) continue;
      // The class goes by shape index, so shapes 0, 1 and 2 get 1, 3 and 2, and shape 4 gets 3 (4
      // % 3 = 1).
      set_.shape(i).wall_class = classes[size_t(i) % 3];
      // Level 0 is the boundary, which is not a ring to cut, so it gets a class but adds no
      // length.
      if (level == 0 || !set_.shape(i).has_features()) continue;
      CFeature f;
      for (int32_t k = set_.shape(i).first; k <= set_.shape(i).last; ++k)
        if (set_.path.get(k, f)) rings += f.length();
    }

  BuildPassesAsPlainWalls(set_, 1.0, 0.0, 0, info_, 0, passes_);

  for (int32_t i = 0; i < set_.count(); ++i)
    if (set_.valid_shape(i)) EXPECT_EQ(set_.shape(i).wall_class, 2) << "shape " << i;
  ASSERT_FALSE(passes_.empty());
  double cut = 0;
  for (trEntryHole& r : passes_) {
    EXPECT_EQ(r.start_clip, 0);
    CFeature f;
    for (int32_t k = 0; k < r.path.count(); ++k)
      if (r.path.get(k, f) && (f.type == kFeatLine || f.type == kFeatCircle) && !IsLink(f)) cut += f.length();
  }
  EXPECT_NEAR(cut, rings, 1e-6);
  // The boundary shapes were marked done before the levels were generated, so only the rings from
  // level 1 on can show what the pass building did.
  for (size_t level = 1; level < set_.levels.size(); ++level)
    for (int32_t i = set_.levels[level].first; i <= set_.levels[level].last; ++i)
      if (set_.valid_shape(i) && set_.shape(i).has_features()) EXPECT_TRUE(set_.shape(i).done) << "ring " << i;
}

}  // namespace
