// The level-by-level driver over hand-made region sets: which levels are filled in which order,
// how the records of merged levels hang under the records of their group's first level, the
// results for nothing to pocket, and the operations made from the tree afterwards. The level fill
// is replaced by a recorder that makes one record per outer boundary of the level, its region the
// boundary's area and its pass one line at the level's height.
#include "toolpaths/pocket/pocket_levels.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/partio/part_document.h"
#include "document/op_queries.h"
#include "geometry/entity_creation.h"
#include "pathdata/pockets/region_set.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/pocket/loop_tree_nodes.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_toolpath.h"
#include "toolpaths/solidsupport/level_fill.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/engine_env.h"
#include "toolpaths/tests/pocket/square_regions.h"

namespace {

using graphfix::RectLoop;
using holetest::HolePartTest;

std::vector<double> gFilledZ;
size_t gStopAfterFills = 0;  // the user stops after that many level fills (0: never)
struct FilledShape {
  CBox3d box;
  int32_t parity;
  int32_t wall_class;
};
std::vector<FilledShape> gFilledShapes;  // the boundaries of the last level filled

void RecordingFill(int32_t /*first*/, trShapeList& /*regions*/, trPockShapes& set, trOpInfo& /*info*/,
                   trPassList& list, int32_t /*tool*/) {
  CFeature f;
  const double z = set.path.get(0, f) ? f.start().z : 0;
  gFilledZ.push_back(z);
  const int32_t bounds = set.levels.empty() ? set.count() - 1 : set.levels[0].last;
  gFilledShapes.clear();
  for (int32_t i = 0; i <= bounds; ++i) {
    trShape& s = set.shape(i);
    if (s.has_features()) {
      FilledShape seen{{}, s.nesting_parity, s.wall_class};
      set.path.bbox_2d(seen.box, s.first, s.last);
      gFilledShapes.push_back(seen);
    }
    if (s.nesting_parity != 0 || !s.has_features()) continue;
    trEntryHole rec;
    InitContourSliceContext(rec);
    rec.index = int32_t(list.size());
    rec.top = z;
    rec.region = i;
    auto area = std::make_shared<CPathRgn>(1, z);
    CBox3d box;
    set.path.bbox_2d(box, s.first, s.last);
    area->begin_shape(true, true);
    for (const CFeature& g : RectLoop(box.min.x, box.min.y, box.max.x, box.max.y, true)) area->add(g);
    area->end_shape();
    rec.regions[0] = area;
    rec.path.open(2, -1);
    CFeature line;
    line.set_type(kFeatLine);
    line.init_attributes();
    line.set_start({box.min.x, box.min.y, z});
    line.set_end({box.max.x, box.min.y, z});
    rec.path.append(line);
    list.push_back(rec);
  }
  if (gStopAfterFills && gFilledZ.size() == gStopAfterFills) SetOpCreationAborted(true);
}

class PocketLevelsTest : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
    savedFill_ = SetLevelFillProc(RecordingFill);
    gFilledZ.clear();
    gStopAfterFills = 0;
    OpenRgnPath(&part_, 2, -1, 1, true);
    trOpInfo info = MillInfo(2);
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoMill::kTopZ, 12.0);
    info.set(OpInfoPocket::kStepOver, 1.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    MakeProcess(1, info);
  }
  void TearDown() override {
    CloseRgnPath(&part_);
    for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
    SetLevelFillProc(savedFill_);
    SetOpCreationAborted(false);
    env_.reset();
    HolePartTest::TearDown();
  }
  // A level of the part set: rectangles {x0, y0, x1, y1} at z.
  void Level(double z, const std::vector<std::array<double, 4>>& rects, CRgnContainer* set = nullptr,
             bool ccw = true) {
    CPathRgn r(1, z);
    for (const auto& b : rects) pockettest::AddRectLoopAtZ(r, b[0], b[1], b[2], b[3], z, ccw);
    RgnContainerAdd(set ? set : part_, r);
  }
  int32_t Run(const std::vector<double>& levels, const std::vector<bool>& bits) {
    std::vector<int16_t> ops;
    const int32_t result = PocketLevels(1, part_, nullptr, 0, nullptr, levels, bits, nodes_, ops, 0);
    EXPECT_TRUE(ops.empty());
    return result;
  }
  static std::vector<double> ChildZ(const trEntryHole& n) {
    std::vector<double> z;
    for (const trFlatNode& f : n.flat) z.push_back(n.children[size_t(f.index)].top);
    return z;
  }

  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  LevelFillProc savedFill_ = nullptr;
  CRgnContainer* part_ = nullptr;
  trPassList nodes_;
};

// Nothing to pocket: no part regions and no stock, or merge bits that do not match the levels.
TEST_F(PocketLevelsTest, NothingToPocketOrMismatchedMergeBitsGive60271) {
  EXPECT_EQ(Run({10}, {}), kNothingToPocket);
  Level(10, {{0, 0, 10, 8}});
  EXPECT_EQ(Run({10}, {false, false}), kNothingToPocket);
  EXPECT_TRUE(gFilledZ.empty());
  EXPECT_EQ(Run({10}, {false}), 0);
  EXPECT_EQ(gFilledZ, std::vector<double>{10});
}

// Merge bits by level: which z values are filled in which order, the top nodes with their group
// numbers and marks, and the heights of the records hanging under each top node.
TEST_F(PocketLevelsTest, MergeBitsHoldLevelsForTheNextGroup) {
  struct Case {
    std::vector<double> levels;
    std::vector<bool> bits;
    std::vector<double> filled;
    std::vector<double> tops;
    std::vector<uint8_t> marked;
    std::vector<std::vector<double>> children;
  } cases[] = {
      {{10}, {}, {10}, {10}, {0}, {{}}},
      {{10, 8, 6}, {}, {10, 8, 6}, {10, 8, 6}, {0, 0, 0}, {{}, {}, {}}},
      // Levels 1 and 2 wait; the group runs at level 3 as 3, 2, 1.
      {{10, 8, 6, 4}, {false, true, true, false}, {10, 4, 6, 8}, {10, 4}, {0, 0}, {{}, {6, 8}}},
      // A held level 0 is filled alone, marked, and queued again with the next group.
      {{10, 8}, {true, false}, {10, 8, 10}, {10, 8}, {1, 0}, {{}, {10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filled.size() * 10 + c.tops.size());
    RgnContainerClear(part_);
    for (double z : c.levels) Level(z, {{0, 0, 10, 8}});
    for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
    nodes_.clear();
    gFilledZ.clear();
    ASSERT_EQ(Run(c.levels, c.bits), 0);
    EXPECT_EQ(gFilledZ, c.filled);
    ASSERT_EQ(nodes_.size(), c.tops.size());
    for (size_t k = 0; k < nodes_.size(); ++k) {
      EXPECT_DOUBLE_EQ(nodes_[k].top, c.tops[k]);
      EXPECT_EQ(nodes_[k].done, c.marked[k]);
      EXPECT_EQ(nodes_[k].batch, int32_t(k) + 1);  // the group number
      EXPECT_EQ(ChildZ(nodes_[k]), c.children[k]);
      EXPECT_EQ(nodes_[k].index, int32_t(k));
      for (const trEntryHole& child : nodes_[k].children) {
        ASSERT_EQ(child.predecessors.size(), 1u);  // one parent: its index is entered
        EXPECT_EQ(child.predecessors.begin()->index, int32_t(k));
      }
    }
  }
}

// With several records on the group's first level, a later record goes to the highest-numbered
// record whose region it meets, and to the last one when it meets none.
TEST_F(PocketLevelsTest, LaterLevelsAttachToTheRecordTheyOverlap) {
  struct Case {
    std::array<double, 4> later;
    std::vector<size_t> children;  // per first-level record
  } cases[] = {
      {{22, 2, 28, 6}, {0, 1}},   // inside the second pocket only
      {{2, 2, 8, 6}, {1, 0}},     // inside the first only
      {{5, 2, 25, 6}, {0, 1}},    // meets both: the higher index
      {{40, 2, 48, 6}, {0, 1}},   // meets none: the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.later[0]);
    RgnContainerClear(part_);
    Level(10, {c.later});
    Level(8, {{0, 0, 10, 8}, {20, 0, 30, 8}});
    for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
    nodes_.clear();
    ASSERT_EQ(Run({10, 8}, {true, false}), 0);
    // Group 1 is the held level alone; group 2 is level 8 with level 10 under it.
    ASSERT_EQ(nodes_.size(), 3u);
    EXPECT_EQ(nodes_[1].children.size(), c.children[0]);
    EXPECT_EQ(nodes_[2].children.size(), c.children[1]);
    for (size_t k = 1; k < 3; ++k)
      for (const trEntryHole& child : nodes_[k].children) EXPECT_TRUE(child.predecessors.empty());
  }
}

// A region set keeps regions whose heights differ by less than 0.02 x tolerance as one level.
TEST_F(PocketLevelsTest, NearHeightsAreOneLevel) {
  Level(10, {{0, 0, 10, 8}});
  Level(10 + 0.01 * xAccuracy, {{20, 0, 30, 8}});
  EXPECT_EQ(RgnContainerCount(part_), 1);
  EXPECT_NE(part_->find_level(10 + 0.015 * xAccuracy), nullptr);
  EXPECT_EQ(RgnSetLevelAt(part_, 10 + 0.015 * xAccuracy), part_->find_level(10));
  EXPECT_EQ(RgnSetLevelAt(part_, 9), nullptr);
}

// Three levels make three top records; the operations are made from them afterwards, one
// operation holding every level's pass in order, children after their parent.
TEST_F(PocketLevelsTest, OperationsAreMadeFromTheLevelTree) {
  for (double z : {10.0, 8.0, 6.0}) Level(z, {{0, 0, 10, 8}});
  ASSERT_EQ(Run({10, 8, 6}, {}), 0);
  ASSERT_EQ(nodes_.size(), 3u);
  std::vector<int16_t> slots, ops;
  CreateOpsFromPassRecords(nodes_, 1, slots);
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<CFeature> path = OpPath(ops[0], 0);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_DOUBLE_EQ(path[0].start().z, 10);
  EXPECT_DOUBLE_EQ(path[1].start().z, 8);
  EXPECT_DOUBLE_EQ(path[2].start().z, 6);

  // Merged: 10 alone, then 6 with 8 under it.
  for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
  nodes_.clear();
  ASSERT_EQ(Run({10, 8, 6}, {false, true, false}), 0);
  ASSERT_EQ(nodes_.size(), 2u);
  slots.clear();
  ops.clear();
  CreateOpsFromPassRecords(nodes_, 1, slots);
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  // The passes in the operation, the links between them left out.
  std::vector<double> zs;
  for (const CFeature& f : OpPath(ops[0], 0))
    if (f.type == kFeatLine && f.start().y == 0 && f.end().y == 0 && f.start().x == 0 && f.end().x == 10)
      zs.push_back(f.start().z);
  EXPECT_EQ(zs, (std::vector<double>{10, 6, 8}));
}

// Pocketing from the stock: a boss alone at each level is framed by the stock box (through the
// work piece's stock box), the level is cut to the stock grown by R + 2.5 t with the stock's loop a
// material wall, and a level whose stock the group's lower levels already cleared is skipped.
TEST_F(PocketLevelsTest, FromStockLevelsAreCutToTheStock) {
  const StockFitHooks saved_box = GetStockFitHooks();
  StockFitHooks box;
  box.stockBoxOfCS = [](int16_t, CBox3d* b) {
    b->min = {0, 0, 0};
    b->max = {10, 8, 0};
    return true;
  };
  SetStockFitHooks(box);
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  info.set(OpInfoPocket::kFromStock, uint8_t(1));
  SetProcessOpInfo(1, info);
  OpServiceHooks ops_hooks = GetOpServiceHooks();
  ops_hooks.getMTlCornerRad = [](int32_t) { return 0.25; };
  SetOpServiceHooks(ops_hooks);
  CRgnContainer* stock = nullptr;
  OpenRgnPath(&stock, 2, -1, 1, true);
  for (double z : {10.0, 8.0, 6.0}) {
    Level(z, {{4, 3, 6, 5}}, part_, false);  // the boss, an island for the cut direction
    Level(z, {{0, 0, 10, 8}}, stock);
  }
  std::vector<int16_t> ops;
  // The clearance: R + 2.5 t, or with the level tool flag R - corner radius + 2.5 t.
  for (int32_t level_tool : {0, 1}) {
    SCOPED_TRACE(level_tool);
    const double w = (level_tool ? 1.0 - 0.25 : 1.0) + 2.5 * GetOpInfoTolerance(info);
    for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
    nodes_.clear();
    ASSERT_EQ(PocketLevels(1, part_, nullptr, level_tool, stock, {10}, {}, nodes_, ops, 0), 0);
    ASSERT_EQ(gFilledShapes.size(), 2u);
    const FilledShape& outer = gFilledShapes[0].parity == 0 ? gFilledShapes[0] : gFilledShapes[1];
    const FilledShape& boss = gFilledShapes[0].parity == 0 ? gFilledShapes[1] : gFilledShapes[0];
    EXPECT_NEAR(outer.box.min.x, -w, 1e-6);
    EXPECT_NEAR(outer.box.max.x, 10 + w, 1e-6);
    EXPECT_NEAR(outer.box.max.y, 8 + w, 1e-6);
    EXPECT_EQ(outer.wall_class, 1);  // along the stock: material
    EXPECT_NEAR(boss.box.min.x, 4, 1e-6);
    EXPECT_NEAR(boss.box.max.y, 5, 1e-6);
    EXPECT_EQ(boss.parity, 1);
  }

  // Levels 8 and 6 in one group (6 first): level 8's stock lies within level 6's cut area grown
  // by the tool radius, so level 8 is skipped.
  gFilledZ.clear();
  for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
  nodes_.clear();
  ASSERT_EQ(PocketLevels(1, part_, nullptr, 0, stock, {10, 8, 6}, {false, true, false}, nodes_, ops, 0), 0);
  EXPECT_EQ(gFilledZ, (std::vector<double>{10, 6}));
  EXPECT_FALSE(IsOpCreationAborted());
  CloseRgnPath(&stock);
  SetStockFitHooks(saved_box);
}

// An extra region that meets the level's pocket is merged into it (the extra marks are reset
// before the pass step); one that does not meet it is left out.
TEST_F(PocketLevelsTest, ExtraRegionsThatMeetThePocketAreMerged) {
  struct Case {
    std::array<double, 4> extra;
    double max_x;
  } cases[] = {{{8, 0, 14, 8}, 14}, {{20, 0, 24, 8}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_x);
    RgnContainerClear(part_);
    Level(10, {{0, 0, 10, 8}});
    CRgnContainer* extra = nullptr;
    OpenRgnPath(&extra, 2, -1, 1, true);
    Level(10, {c.extra}, extra);
    std::vector<int16_t> ops;
    ASSERT_EQ(PocketLevels(1, part_, extra, 0, nullptr, {10}, {}, nodes_, ops, 0), 0);
    ASSERT_EQ(gFilledShapes.size(), 1u);
    EXPECT_NEAR(gFilledShapes[0].box.min.x, 0, 1e-6);
    EXPECT_NEAR(gFilledShapes[0].box.max.x, c.max_x, 1e-6);
    CloseRgnPath(&extra);
  }
}

// A stop ends the level loop, before the first level or between two; the levels done stay and
// the stop request is cleared.
TEST_F(PocketLevelsTest, AStopKeepsTheLevelsDoneAndClearsTheRequest) {
  for (double z : {10.0, 8.0, 6.0}) Level(z, {{0, 0, 10, 8}});
  struct Case {
    bool before;
    size_t stop_after;
    std::vector<double> filled;
  } cases[] = {{true, 0, {}}, {false, 1, {10}}, {false, 2, {10, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filled.size());
    for (trEntryHole& n : nodes_) FreeLoopTreeNode(n);
    nodes_.clear();
    gFilledZ.clear();
    gStopAfterFills = c.stop_after;
    SetOpCreationAborted(c.before);
    ASSERT_EQ(Run({10, 8, 6}, {}), 0);
    EXPECT_EQ(gFilledZ, c.filled);
    EXPECT_EQ(nodes_.size(), c.filled.size());
    EXPECT_FALSE(IsOpCreationAborted());
  }
}

// The stepover cap: a strip of width w is still cut when w > R(1 - 2s); the saved record is the
// one before.
TEST_F(PocketLevelsTest, CapStepoverLowersTheShareForTheWidth) {
  struct Case {
    double share, width, expected;
  } cases[] = {{0.4, 0.1, 0.4}, {0.45, 0.2, 0.4}, {0.49, 0.5, 0.25}};
  for (const Case& c : cases) {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoPocket::kSplitShare, c.share);
    SavedProcessRecord saved;
    CapStepover(saved, info, 1, c.width);  // R = 1
    EXPECT_NEAR(info.get(OpInfoPocket::kSplitShare), c.expected, 1e-12) << c.share;
    EXPECT_DOUBLE_EQ(saved.info.get(OpInfoPocket::kSplitShare), c.share);
    EXPECT_EQ(saved.process, 1);
  }
}

// The level reference by entry mode; set stores the value less the top, and the retract value
// cannot be moved.
TEST_F(PocketLevelsTest, LevelReferenceFollowsTheEntryMode) {
  for (int32_t mode : {0, 2, 3, 4}) {
    trOpInfo info = MillInfo(2, 1.0, 0.1);
    info.set(OpInfoMill::kTopZ, 5.0);
    info.set(OpInfoPocket::kEntryMode, mode);
    SetLevelTopField(info, 7.5);
    EXPECT_DOUBLE_EQ(GetLevelTopField(info), mode == 0 ? 1.0 : 2.5) << mode;
  }
}

}  // namespace

namespace {

// The kernel's tracking scope around the level driver: pocketing takes no kernel blocks, so each
// run appends a report with no leaks and empty sorted tables next to the part.
TEST_F(PocketLevelsTest, ATrackingScopeAroundTheLevelsAppendsAReportNextToThePart) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv_levels_mem_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string saved = GetCurrentPartPath() ? GetCurrentPartPath() : "";
  SetCurrentPartPath(dir.string().c_str(), "Levels.ekvx");
  Level(10, {{0, 0, 10, 8}});
  for (int run = 0; run < 2; ++run) {
    MemoryStatsGuard scope(true);
    ASSERT_EQ(NC_CurrentMemTable, &scope.table);
    EXPECT_EQ(Run({10}, {false}), 0);
  }
  EXPECT_EQ(NC_CurrentMemTable, nullptr);
  std::ifstream in(dir / "Levels_MEMORY.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\n\n\n********  " + (dir / "Levels_MEMORY.txt").string() + "  ************************  "), 2u);
  EXPECT_EQ(count(" TOTAL MEMORY ALLOCATED (mb) 0.00000   number of allocations  0   max 10000\n"), 2u);
  EXPECT_EQ(count("\n NO MEMORY LEAKS \n"), 2u);
  EXPECT_EQ(count("\n         *** SORTED BY CALLS *** \n\n ORIGIN                   NUMBER OF CALLS        ALLOCATED (mb)\n\n\n\n"
                  "         *** SORTED BY ALLOCATION *** \n\n ORIGIN "),
            2u);
  std::filesystem::remove_all(dir);
  const size_t slash = saved.rfind('/');
  if (slash == std::string::npos) SetCurrentPartPath("", "");
  else SetCurrentPartPath(saved.substr(0, slash).c_str(), saved.substr(slash + 1).c_str());
}

}  // namespace
