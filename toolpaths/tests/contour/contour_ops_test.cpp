// Contour processes through the creator of the mill contour list: how many operations each kind
// of process and selection makes, what the toolpaths hold and what the process record keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "document/opcreate/proc_geo_sources.h"
#include "pathdata/regions/path_region_table.h"
#include "services/custom_op_registries.h"
#include "services/progress.h"
#include "toolpaths/holes/predrill.h"
#include "document/opcreate/debug_keywords.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace contourtest;

namespace {

// Plain functions serve as creator and plug-in callbacks and can't reach the fixture, so their
// results pass through these globals. The fixture's SetUp zeroes the two counters; gPlugInMode
// keeps its value until a test sets it.
int gSurfaceCalls = 0;
int gEvent37 = 0;
int32_t gPlugInMode = 0;

// Stands in for the surfacing creator: it counts the call and empties the list, so a test that
// seeds the list can tell that control came here.
void SurfaceCreator(std::vector<int16_t>& ops) {
  ++gSurfaceCalls;
  ops.clear();
}

// The second argument carries the address of an int32_t packed into an integer. The callback
// writes 3 there and answers with the mode under test.
int32_t PlugInEvent8(int32_t, int64_t b) {
  *reinterpret_cast<int32_t*>(static_cast<intptr_t>(b)) = 3;
  return gPlugInMode;
}
int32_t PlugInEvent37(int32_t, int64_t) {
  ++gEvent37;
  return 0;
}

// One row of the table test, filled by position, so a new field belongs at the end unless every
// row is changed with it.
struct Case {
  std::string name;
  std::function<void(trOpInfo&)> record;
  // A count of 0 also makes the test expect one call of SurfaceCreator; any other count expects
  // none.
  int chains = 1;           // rectangles selected (0: nothing)
  bool openChain = false;   // the first chain is three sides of a rectangle
  int32_t opsWanted = 0;
  std::vector<int32_t> statusWanted;  // per operation
  // 0 is a real distance, the tool's centre on the chain, so "not checked" needs a negative value.
  double offsetWanted = -1;           // distance of the first operation's cutting moves, -1 none
  bool recordUnchanged = false;
};

class ContourOps : public ContourPartTest {
 protected:
  // Tests that loop over cases call this again for each one, so the counters start from zero per
  // case and not just per test. The base builds its state before the creators are registered.
  void SetUp() override {
    ContourPartTest::SetUp();
    gSurfaceCalls = gEvent37 = 0;
    SetOpCreator(10, SurfaceCreator);
    InstallContourOpCreator();
  }
  // The callbacks are process-wide. Clearing them here keeps a plug-in registered by one case from
  // answering in the next and lets the same name be registered again.
  void TearDown() override {
    CustomOpEventCallbacks::ClearAll();
    ContourPartTest::TearDown();
  }

  std::vector<std::vector<GeoRef>> chains_;

  // Rectangle i is 40 by 20 with its lower side at y = 40 * i, so the second spans y 40 to 60. The
  // gap of 20 is wider than two of the largest offset checked here, 4.5 each, so the chains'
  // contours stay apart. One side of each is selected and the rest of the chain has to be found
  // from it.
  void SelectChains(int count, bool open) {
    for (int i = 0; i < count; ++i) {
      const double y = 40.0 * i;
      std::vector<GeoRef> lines;
      if (i == 0 && open) {
        // Bottom, right and top sides, joined at shared points. The selected lines[1] is the
        // middle one, so the chain has to be followed both ways from it.
        const GeoRef a = Point({0, y, 0}), b = Point({40, y, 0}), c = Point({40, y + 20, 0}),
                     d = Point({0, y + 20, 0});
        lines = {Line(a, b), Line(b, c), Line(c, d)};
      } else {
        lines = Rectangle(0, y, 40, y + 20);
      }
      chains_.push_back(lines);
      Select(lines[1]);
    }
  }

  // Distance of p from the nearest side of chain 0 (without its left side when it is open).
  double DistanceToChain(const TPt3d& p, bool open) const {
    const double x0 = 0, y0 = 0, x1 = 40, y1 = 20;
    const TPt3d c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    double best = 1e300;
    // Side i runs from corner i to the next, and the modulo closes side 3 back to corner 0.
    // Stopping at 3 drops exactly that left side.
    for (int i = 0; i < (open ? 3 : 4); ++i) best = std::fmin(best, SegmentDistance(p, c[i], c[(i + 1) % 4]));
    return best;
  }
};

TEST_F(ContourOps, ATableOfContourProcessesMakesTheOperationsItShould) {
  const std::vector<Case> cases = {
      {"closed chain", nullptr, 1, false, 1, {2}, 3.5},
      {"open chain", nullptr, 1, true, 1, {2}, 3.5},
      {"XY pass count 0", [](trOpInfo& i) { i.set(OC::kXYPasses, int16_t(0)); }, 1, false, 1, {2}, 3.5},
      {"XY pass count 1: the larger offset first",
       [](trOpInfo& i) { i.set(OC::kXYPasses, int16_t(1)); }, 1, false, 2, {2, 2}, 4.5},
      {"XY pass count -1 makes nothing and keeps the record",
       [](trOpInfo& i) {
         // The count is of passes beyond the final one: 0 gives one operation, 1 gives two, so -1
         // gives none. The other fields set here take part in the byte comparison with the record
         // read before the run.
         i.set(OC::kXYPasses, int16_t(-1));
         i.set(OC::kSpringExpanded, uint8_t(1));
         i.set(OC::kMode, int32_t(1));
         i.set(OC::kOneDirection, uint8_t(0));
         i.set(OC::kProfileFlag, uint8_t(1));
       },
       1, false, 0, {}, -1, true},
      {"two chains, one operation each: on the chain",
       [](trOpInfo& i) { i.set(OC::kOpPerChain, uint8_t(1)); }, 2, false, 2, {2, 2}, 0.0},
      {"two chains in one operation", [](trOpInfo& i) { i.set(OC::kOpPerChain, uint8_t(0)); }, 2,
       false, 1, {2}, -1},
      {"tapered profile of a wall without height",
       [](trOpInfo& i) {
         // The bottom is put at the chain's own height, z 0, which leaves no wall to cut. The
         // operation is still made, but with stored status 1 where the other rows expect 2.
         i.set(OC::kMode, int32_t(2));
         i.set(OC::kZBottom, 0.0);
       },
       1, false, 1, {1}, -1},
      {"nothing selected goes to the surfacing creator", nullptr, 0, false, 0, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest runs the fixture's SetUp and TearDown once per test, so each case rebuilds the
    // part itself. Tearing down first keeps the calls paired, the last SetUp being matched by the
    // framework's own TearDown.
    TearDown();
    SetUp();
    chains_.clear();
    trOpInfo info = ContourInfo();
    if (c.record) c.record(info);
    MakeProcess(1, info);
    SelectChains(c.chains, c.openChain);
    trOpInfo before;
    // Read back from the process and not taken from info, so the later comparison is between two
    // reads of the same stored record.
    GetProcessOpInfo(&before, 1);

    // The 77 is a leftover the creator has to discard. If it appended instead, the size check
    // would find one operation too many, even in the cases that want none.
    std::vector<int16_t> ops = {77};
    CreateContourOps(ops);

    EXPECT_EQ(int32_t(ops.size()), c.opsWanted);
    EXPECT_EQ(gSurfaceCalls, c.chains == 0 ? 1 : 0);
    // Bounded by both sizes, so a wrong number of operations is reported by the size check above
    // and does not read past either vector.
    for (size_t k = 0; k < ops.size() && k < c.statusWanted.size(); ++k)
      EXPECT_EQ(GetOpStoredStatus(ops[k]), c.statusWanted[k]) << k;
    if (c.offsetWanted >= 0 && !ops.empty()) {
      // An operation that runs on its chain holds no CRCOnCT, as the test of one operation per
      // chain checks, so its lines are taken from the whole path. With any other distance just the
      // cutting moves count.
      std::vector<CFeature> moves = c.offsetWanted == 0 ? OpPath(ops[0]) : CuttingMoves(OpPath(ops[0]));
      int checked = 0;
      for (const CFeature& f : moves) {
        if (!IsMove(f) || f.type != kFeatLine) continue;
        // Along each line at the record's tolerance, not only at its ends.
        WalkAlong(f, info.get(OpInfoCommon::kTolerance), [&](const TPt3d& p) {
          EXPECT_NEAR(DistanceToChain(p, c.openChain), c.offsetWanted, 1e-6) << p.x << ", " << p.y;
        });
        ++checked;
      }
      // Without this, a path with no lines would pass, since the loop would have compared nothing.
      EXPECT_GT(checked, 0);
    }
    if (c.recordUnchanged) {
      trOpInfo after;
      GetProcessOpInfo(&after, 1);
      EXPECT_EQ(0, std::memcmp(before.bytes, after.bytes, sizeof before.bytes));
    }
  }
}

// The pass step adds to the allowance from the outside in: 0.5 + 1 * 1.0 = 1.5 for the first
// operation, then 0.5 for the last. Spring passes belong to the final size, so the first
// operation's record holds 0 and the second keeps the 2.
TEST_F(ContourOps, WithOneXYPassOnlyTheLastOperationKeepsTheSpringPasses) {
  trOpInfo info = ContourInfo();
  info.set(OC::kXYPasses, int16_t(1));
  info.set(OC::kSpringPasses, int16_t(2));
  MakeProcess(1, info);
  SelectChains(1, false);
  std::vector<int16_t> ops;
  CreateContourOps(ops);
  ASSERT_EQ(ops.size(), 2u);
  trOpInfo first, second;
  GetOpInfo(&first, ops[0]);
  GetOpInfo(&second, ops[1]);
  EXPECT_EQ(first.get(OC::kSpringPasses), 0);
  EXPECT_EQ(second.get(OC::kSpringPasses), 2);
  EXPECT_NEAR(first.get(OC::kXYOffset), 1.5, 1e-12);
  EXPECT_NEAR(second.get(OC::kXYOffset), 0.5, 1e-12);
  // The process gets its own record back.
  trOpInfo after;
  // Each operation stores its own offset and spring count, so the process record has to read as it
  // did before the run, or making the operations again would start from changed values.
  GetProcessOpInfo(&after, 1);
  EXPECT_EQ(after.get(OC::kSpringPasses), 2);
  EXPECT_NEAR(after.get(OC::kXYOffset), 0.5, 1e-12);
}

TEST_F(ContourOps, TwoChainsOnePerChainEachStartWithEndEntryAndNoCompensation) {
  trOpInfo info = ContourInfo();
  info.set(OC::kOpPerChain, uint8_t(1));
  MakeProcess(1, info);
  SelectChains(2, false);
  std::vector<int16_t> ops;
  CreateContourOps(ops);
  ASSERT_EQ(ops.size(), 2u);
  for (int16_t op : ops) {
    const std::vector<int32_t> codes = Codes(OpPath(op));
    // Has to stop the test here, since front() of an empty vector is undefined.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), EndEntryCT);
    for (int32_t c : codes) EXPECT_NE(c, CRCOnCT);
    trOpInfo r;
    GetOpInfo(&r, op);
    EXPECT_EQ(r.get(OC::kSide), 2);
    EXPECT_EQ(r.get(OC::kSideCode), 2);
  }
}

TEST_F(ContourOps, OneOperationForAllChainsAlternatesItsLevels) {
  trOpInfo info = ContourInfo();
  info.set(OC::kOpPerChain, uint8_t(0));
  info.set(OC::kOneDirection, uint8_t(0));
  info.set(OC::kDepthCuts, uint16_t(3));
  MakeProcess(1, info);
  SelectChains(2, false);
  std::vector<int16_t> ops;
  CreateContourOps(ops);
  ASSERT_EQ(ops.size(), 1u);
  // Three levels of two chains: the first piece follows EndEntryCT, the other five are jumped to.
  const std::vector<CFeature> path = OpPath(ops[0]);
  const std::vector<int32_t> codes = Codes(path);
  int jumps = 0;
  // The comparison yields 0 or 1, so the sum is the number of jumps.
  for (int32_t c : codes) jumps += c == NextShapeJmpStart;
  EXPECT_EQ(jumps, 5);
  // Levels at -1, -2, -3; the second one runs against the first.
  std::vector<double> zs;
  // Takes horizontal lines and adds a height when it differs from the last one added. Moves in a
  // row on one level count once, while a level returned to later would be added again, so front
  // and back are the first and last levels cut.
  for (const CFeature& f : path)
    if (f.type == kFeatLine && std::fabs(f.start().z - f.end().z) < 1e-9 &&
        (zs.empty() || std::fabs(zs.back() - f.start().z) > 1e-9))
      zs.push_back(f.start().z);
  ASSERT_GE(zs.size(), 3u);
  EXPECT_NEAR(zs.front(), -1.0, 1e-9);
  EXPECT_NEAR(zs.back(), -3.0, 1e-9);
}

// Answer 1 to event 8 yields four operations and one event 37; answer 2 yields no operation and no
// event 37. The process is tied to the callbacks by its custom name, which has to match the
// registered one.
TEST_F(ContourOps, PlugInProcessesMakeTheirOwnOperations) {
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    TearDown();
    SetUp();
    gPlugInMode = mode;
    ASSERT_TRUE(CustomOpEventCallbacks::Register("Engraver", 8, PlugInEvent8));
    ASSERT_TRUE(CustomOpEventCallbacks::Register("Engraver", 37, PlugInEvent37));
    trOpInfo info = ContourInfo();
    info.setCustomName("Engraver");
    MakeProcess(1, info);
    SelectChains(1, false);
    std::vector<int16_t> ops;
    CreateContourOps(ops);
    EXPECT_EQ(int32_t(ops.size()), mode == 1 ? 4 : 0);
    EXPECT_EQ(gEvent37, mode == 1 ? 1 : 0);
  }
}

// Both processes make an operation from the same selection, yet one node is expected, and it
// belongs to the first operation.
TEST_F(ContourOps, OnlyTheFirstContourProcessThatMadeOperationsRecordsAStartNode) {
  MakeProcess(1, ContourInfo());
  MakeProcess(2, ContourInfo());
  SelectChains(1, false);
  std::vector<int16_t> list = {1, 2}, slots;
  HolePairList pairs;
  OpStartNodeList nodes;
  ProgressScope progress(CUtString(""), 1);
  CreateContourOpsForList(list, pairs, nodes, slots, *progress, nullptr, -1);
  // The creator takes the processes it handles out of the list, so an empty list means that both
  // were consumed.
  EXPECT_TRUE(list.empty());
  std::vector<int16_t> ops;
  // The creator hands back slots, which have to be turned into operation numbers before they can
  // be compared with a node or used to read a path.
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 2u);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].op, ops[0]);
  // The node lies at the first motion point of the operation's toolpath.
  const std::vector<CFeature> path = OpPath(ops[0]);
  for (const CFeature& f : path)
    if (IsMove(f)) {
      EXPECT_NEAR(nodes[0].x, f.start().x, 1e-9);
      EXPECT_NEAR(nodes[0].y, f.start().y, 1e-9);
      break;
    }
}

// Three processes in one list, so a level opened and not closed for a process would show as a
// difference in depth afterwards.
TEST_F(ContourOps, ManyContourProcessesKeepTheProgressLevelsBalanced) {
  for (int16_t p = 1; p <= 3; ++p) MakeProcess(p, ContourInfo());
  SelectChains(1, false);
  std::vector<int16_t> list = {1, 2, 3}, slots;
  HolePairList pairs;
  OpStartNodeList nodes;
  ProgressScope progress(CUtString(""), 1);
  // Taken after the scope has opened its own level, so the comparison covers just what the creator
  // opens and closes.
  const int32_t depth = progress->depth();
  CreateContourOpsForList(list, pairs, nodes, slots, *progress, nullptr, -1);
  EXPECT_EQ(progress->depth(), depth);
}

TEST_F(ContourOps, TheRegionTableHoldsOneRegionAtTheLastDepthWhenTheDepthRepeatCutsTheLevels) {
  MakeProcess(1, ContourInfo());
  SelectChains(1, false);
  std::vector<int16_t> ops;
  CreateContourOps(ops);
  ASSERT_EQ(ops.size(), 1u);
  CRgnContainer* table = nullptr;
  OpenRgnPath(&table, 4, GetOpDataIndex(ops[0]), 0, false);
  ASSERT_NE(table, nullptr);
  // Has to stop the test on a wrong count, because the next line reads the first region.
  ASSERT_EQ(table->regions.size(), 1u);
  EXPECT_NEAR(table->regions[0]->z(), -2.0, 1e-9);
  CloseRgnPath(&table);
}

}  // namespace

namespace {

// Answering yes whatever is selected sends the creator down the solid route without a solid in the
// part.
bool SolidsSelected() { return true; }

class ContourSolidRoute : public ContourPartTest {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    ProcGeoSourceHooks hooks;
    hooks.hasSolidSelection = SolidsSelected;
    SetProcGeoSourceHooks(hooks);
  }
  // The hooks and the debug switch are global. The last case leaves the switch on, so both go back
  // to their defaults here before later tests run.
  void TearDown() override {
    SetProcGeoSourceHooks(ProcGeoSourceHooks{});
    GetContourDebugKeywords().active = 0;
    ContourPartTest::TearDown();
  }
};

// Offsets run from 0.5 + passes * 1.0 down to 0.5: a count of 2 gives 2.5, 1.5, 0.5. The springs
// stay 0 until the final entry. The services record their calls, and these records are what is
// compared.
TEST_F(ContourSolidRoute, EachXYPassRunsOutermostFirstAndOnlyTheLastKeepsItsSpringPasses) {
  struct C {
    std::string name;
    int16_t passes;
    bool stopRequested;
    bool debug;
    std::vector<double> offsets;
    std::vector<int16_t> springs;
  };
  const std::vector<C> cases = {
      {"three passes", 2, false, false, {2.5, 1.5, 0.5}, {0, 0, 2}},
      {"no pass", -1, false, false, {}, {}},
      {"a user stop ends the passes", 2, true, false, {}, {}},
      {"the debug switches send each pass to the comparison run", 1, false, true, {1.5, 0.5}, {0, 2}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one SetUp, so the recorded calls have to be emptied here or each case would
    // also see those of the one before.
    GetContourServiceCalls() = ContourServiceCalls{};
    GetContourDebugKeywords().active = c.debug ? 1 : 0;
    SetOpCreationStopRequested(c.stopRequested);
    trOpInfo info = ContourInfo();
    info.set(OC::kXYPasses, c.passes);
    info.set(OC::kSpringPasses, int16_t(2));
    // The record asks for mode 1 while each engine call is expected with mode 2. The byte
    // comparison at the end shows that this change does not stay in the process record.
    info.set(OC::kMode, int32_t(1));
    MakeProcess(1, info);
    trOpInfo before;
    GetProcessOpInfo(&before, 1);
    // A leftover slot that has to be gone after the call, also when no pass runs.
    std::vector<int16_t> slots = {5};
    CreateContourOpsForProcess(1, true, false, slots, nullptr);
    // The stop flag is global and is withdrawn at once, so it ends the passes of this case alone.
    SetOpCreationStopRequested(false);
    EXPECT_TRUE(slots.empty());
    const ContourServiceCalls& calls = GetContourServiceCalls();
    EXPECT_EQ(calls.solidOffsets, c.offsets);
    EXPECT_EQ(calls.solidSprings, c.springs);
    // One entry of 2 per expected pass, hence an empty vector for the cases without passes.
    EXPECT_EQ(calls.solidEngineModes, std::vector<int32_t>(c.offsets.size(), 2));
    EXPECT_EQ(calls.comparisonRuns.size(), c.debug ? c.offsets.size() : 0u);
    // The process gets its own record back in every case.
    trOpInfo after;
    GetProcessOpInfo(&after, 1);
    EXPECT_EQ(0, std::memcmp(before.bytes, after.bytes, sizeof before.bytes));
  }
}

}  // namespace

namespace {

// The first process fills slots 0 and 1 and the second, with one flag, slot 2. Running both in one
// list checks that the second pair points at its own slot and not back at the first process's.
TEST_F(ContourOps, AHoleProcessWithBothFlagsMakesTwoOperationsAndRecordsThePair) {
  trOpInfo hole{};
  hole.setMachineType(0);
  hole.setKind(0);
  hole.set(OC::kHoleFlagA, uint8_t(1));
  hole.set(OC::kHoleFlagB, uint8_t(1));
  MakeProcess(1, hole);
  // Differs from the first record in the second flag alone, so the lower operation count comes
  // from that flag.
  trOpInfo single = hole;
  single.set(OC::kHoleFlagB, uint8_t(0));
  MakeProcess(2, single);
  std::vector<int16_t> list = {1, 2}, slots;
  HolePairList pairs;
  OpStartNodeList nodes;
  ProgressScope progress(CUtString(""), 1);
  CreateContourOpsForList(list, pairs, nodes, slots, *progress, nullptr, -1);
  ASSERT_EQ(slots.size(), 3u);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].fromEntries, slots[0]);
  EXPECT_EQ(pairs[0].fromGeometry, slots[1]);
  EXPECT_EQ(pairs[1].fromEntries, slots[2]);
  EXPECT_EQ(pairs[1].fromGeometry, slots[2]);  // the first again when there is no second
}

}  // namespace
