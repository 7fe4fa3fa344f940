// Operation queries of an instance: wrap and pattern counts, pattern points, CS lists, the
// instance scan and where a flow stands.
#include "machine/interop/op_instance_queries.h"

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/flow_itr.h"
#include "machine/tests/interop/interop_test_support.h"
#include "pathdata/store/op_paths.h"
#include "services/callback_lists.h"

using namespace interoptest;

namespace {

class InstanceQueries : public LinkTest {
 protected:
  // A pattern source of points for op.
  void AddPattern(int16_t op, const std::vector<TPt3d>& points) {
    CPath p;
    ASSERT_TRUE(p.open_ex(kOpPathPatternSource, GetOpDataIndex(op), false, 1, 0));
    for (const TPt3d& pt : points) {
      CFeature f;
      f.set_type(kFeatPoint);
      f.set_start(pt);
      f.set_end(pt);
      p.append(f);
    }
    ASSERT_TRUE(p.close());
  }
  // A drilling operation of a cycle, its path one plunge at (4, 5) from z 0 to -3.
  void MakeDrill(int16_t op, int32_t cycle) {
    trOpInfo info = ZeroInfo(0, 0);
    info.set(OpInfoDrill::kCycle, cycle);
    MakeOp(op, info, 1);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({4, 5, 0});
    f.set_end({4, 5, -3});
    path.append(f);
    ASSERT_TRUE(path.close());
  }
};

}  // namespace

TEST_F(InstanceQueries, LatheOperationsHaveOneWrapAndNoMarkers) {
  MakeOpWithPath(1, ZeroInfo(1, 0));
  MakeOpWithPath(2, ZeroInfo(0, 1));
  Wrap().wrapped = {1, 2};
  Wrap().polar = true;
  EXPECT_EQ(GetOpWrapCount(1), 1);
  EXPECT_FALSE(OpNeedsInterpMarkers(1));
  EXPECT_TRUE(OpNeedsInterpMarkers(2));
  EXPECT_EQ(GetOpWrapCount(0), 1);
}

TEST_F(InstanceQueries, PatternCountAndPoints) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  MakeOpWithPath(2, ZeroInfo(0, 1));
  AddPattern(2, {{0, 0, 0}, {10, 0, 1}, {20, 5, 2}});
  TPt3d p{9, 9, 9};
  EXPECT_EQ(GetOpPatternCount(1), 1);
  EXPECT_FALSE(GetOpPatternPoint(1, 0, p));
  EXPECT_EQ(p, (TPt3d{0, 0, 0}));
  EXPECT_EQ(GetOpPatternCount(2), 3);
  EXPECT_TRUE(GetOpPatternPoint(2, 2, p));
  EXPECT_EQ(p, (TPt3d{20, 5, 2}));
  EXPECT_FALSE(GetOpPatternPoint(2, 3, p));
  EXPECT_FALSE(GetOpPatternPoint(2, -1, p));
}

TEST_F(InstanceQueries, ScanGivesTheFirstPointWithPatternAndDrillHeights) {
  trOpInfo contour = ZeroInfo(0, 1);
  MakeOpWithPath(1, contour);
  AddPattern(1, {{0, 0, 0}, {100, 50, 0.5}});
  MakeDrill(2, 1);
  MakeDrill(3, 12);
  // A drilling's pattern is its list of holes, which its path already stands at.
  AddPattern(2, {{4, 5, -3}, {9, 5, -3}});
  AddPattern(3, {{4, 5, -3}});
  // Contours 4 and 5 cut 0.5 deep from a start depth of 7: 4 holds its own level, 5 is one level
  // the replay repeats three times.
  trOpInfo levels = ZeroInfo(0, 1);
  levels.set(OpInfoCut::kCutDepth, 0.5);
  levels.set(OpInfoCommon::kZValue, 7.0);
  MakeOpWithPath(4, levels);
  levels.set(OpInfoCut::kSeveralDepths, uint8_t(1));
  levels.set(OpInfoCut::kDepthCuts, uint16_t(3));
  MakeOpWithPath(5, levels);
  // A thread milling's path is its helix repeated at each hole of its list.
  MakeOpWithPath(6, ZeroInfo(0, 3));
  AddPattern(6, {{0, 0, 0}, {40, 0, 0}});
  const OpInst i1 = OpInstOf(1), i2 = OpInstOf(2), i3 = OpInstOf(3), i4 = OpInstOf(4), i5 = OpInstOf(5),
               i6 = OpInstOf(6);
  struct Case {
    const OpInst* inst;
    int32_t pattern;
    bool reversed;
    TPt3d expected;
  } cases[] = {
      {&i1, 0, false, {0, 0, 0}},
      {&i1, 1, false, {100, 50, 0.5}},   // the second pattern point added, z too
      {&i1, -1, false, {100, 50, 0.5}},  // negative: the last pattern instance
      {&i1, 0, true, {2, 0, 0}},         // walking backwards: the end of the cut
      {&i2, 0, false, {4, 5, 2}},        // drilling: the part-zero Z (the record's 2)
      {&i2, 1, false, {4, 5, 2}},        // no hole of its list is added as an origin
      {&i3, 0, false, {4, 5, 0}},        // cycle 12 keeps the Z of its path
      {&i4, 0, false, {0, 0, 0}},        // its own levels: where its first move starts
      {&i5, 0, false, {0, 0, 7}},        // repeated in depth: the start depth
      {&i6, 1, false, {0, 0, 0}},        // a thread milling's holes are not origins either
  };
  for (const Case& c : cases) {
    InstanceRef ref;
    ref.inst = c.inst;
    ref.pattern_index = c.pattern;
    ref.reversed = c.reversed;
    ref.feature_index = c.reversed ? -1 : 0;
    CSList list;
    TPt3d p{-1, -1, -1};
    EXPECT_TRUE(ScanOpInstance(ref, ScanData{}, nullptr, list, &p, nullptr));
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.inst->id.op << " " << c.pattern;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.inst->id.op << " " << c.pattern;
    EXPECT_NEAR(p.z, c.expected.z, 1e-9) << c.inst->id.op << " " << c.pattern;
    EXPECT_EQ(list.size(), 1u);
  }
  // No operation: nothing found, no list.
  OpInst none = OpInstOf(0);
  InstanceRef ref;
  ref.inst = &none;
  CSList list{7};
  EXPECT_FALSE(ScanOpInstance(ref, ScanData{}, nullptr, list, nullptr, nullptr));
  EXPECT_TRUE(list.empty());
}

TEST_F(InstanceQueries, PolarInstanceOnTheReferenceAngleKeepsItsCS) {
  MakeOpWithPath(1, ZeroInfo(0, 1));  // its cut starts at (0, 0, 0): on the reference angle
  Wrap().wrapped = {1};
  Wrap().polar = true;
  const OpInst inst = OpInstOf(1);
  InstanceRef ref;
  ref.inst = &inst;
  CSList list;
  TPt3d p;
  ASSERT_TRUE(ScanOpInstance(ref, ScanData{}, nullptr, list, &p, nullptr));
  EXPECT_EQ(list, GetOpCSList(1));
}

TEST_F(InstanceQueries, InstancePlacementNeedsAMatrix) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  OpInst inst = OpInstOf(1);
  CSList a{0}, b{0};
  EXPECT_FALSE(ApplyInstanceCS(inst, a, b));
  EXPECT_EQ(a, CSList{0});
  OpWrapInfo wrap;
  wrap.enabled = true;
  wrap.count = 2;
  wrap.angles = {0.0, 3e-5};
  EXPECT_FALSE(ApplyWrapToCSLists(0, wrap, a, b));  // no angle
  EXPECT_FALSE(ApplyWrapToCSLists(1, wrap, a, b));  // below 5e-5 degrees
  EXPECT_FALSE(ApplyWrapToCSLists(2, wrap, a, b));  // no such instance
  CSList l, s;
  EXPECT_TRUE(GetOpInstCSLists(inst, 0, false, l, s));
  EXPECT_EQ(l, GetOpBaseCSList(1));
  EXPECT_EQ(s, GetOpCSList(1));
  EXPECT_FALSE(GetOpInstCSLists(OpInstOf(0), 0, false, l, s));
  EXPECT_TRUE(l.empty());
}

TEST_F(InstanceQueries, FlowPositionKeyByPositionKind) {
  FlowInfo* f = itr_.flow_info(1);
  ASSERT_NE(f, nullptr);
  f->Active = 1;
  f->CurOp.id = {4, 1};
  f->NextOp.id = {6, 1};
  f->ZPassIndex = 2;
  f->OriginIndex = 3;
  f->RotationIndex = 1;
  struct Case {
    int32_t state;
    FlowPosKeyRec expected;
  } cases[] = {
      {1, {2, 4, 0, {0, 0, 0}}},
      {2, {3, 4, 6, {0, 0, 0}}},
      {3, {1, 4, 0, {0, 0, 0}}},
      {0, {0, 4, 0, {2, 3, 1}}},
      {7, {4, 4, 0, {2, 3, 1}}},
  };
  for (const Case& c : cases) {
    f->FeatState = c.state;
    const FlowPosKeyRec k = FlowPosKey(&itr_, 1);
    EXPECT_TRUE(k == c.expected) << c.state << ": kind " << k.kind << " op " << k.op << " next " << k.next;
  }
}

TEST_F(InstanceQueries, DepthRepeatsLowerTheStartFromTheStartDepth) {
  trOpInfo contour = ZeroInfo(0, 1);  // start depth (z value) 0.5
  contour.set(OpInfoCut::kCutDepth, 1.0);
  MakeOpWithPath(1, contour);
  const OpInst inst = OpInstOf(1);
  struct Case {
    int32_t index;
    bool reversed;
    double z;
  } cases[] = {{0, false, 0.5}, {2, false, -1.5}, {-1, false, -1.5}, {2, true, -2.0}};
  for (const Case& c : cases) {
    InstanceRef ref;
    ref.inst = &inst;
    ref.repeat_index = c.index;
    ref.repeat_count = 3;
    ref.reversed = c.reversed;
    ref.feature_index = c.reversed ? -1 : 0;
    CSList list;
    TPt3d p;
    ASSERT_TRUE(ScanOpInstance(ref, ScanData{}, nullptr, list, &p, nullptr));
    // Reversed: the path's own end (z 0) lowered by two repeats.
    EXPECT_NEAR(p.z, c.z, 1e-9) << c.index << " " << c.reversed;
  }
}

// A toolpath repeated in depth is entered at the start depth only when it can get down to its
// first cut by itself, or that cut lies no lower than the operation's top. One that begins
// cutting inside the material at its level is entered where it begins: from the start depth
// its first cut would go slantwise into the stock. The contours cut 1 deep per repeat from a
// start depth of 0.5, their top Z at 1.
TEST_F(InstanceQueries, ARepeatedToolpathThatBeginsCuttingInTheMaterialIsEnteredThere) {
  trOpInfo contour = ZeroInfo(0, 1);
  contour.set(OpInfoCut::kCutDepth, 1.0);
  contour.set(OpInfoMill::kTopZ, 1.0);
  MakeOpWithPath(1, contour);  // level along x at z 0
  MakeOp(2, contour, 1);       // a plunge from z 0 to -1, then along x
  {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(2), false, 1, 0));
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({0, 0, 0});
    f.set_end({0, 0, -1});
    path.append(f);
    f.set_start({0, 0, -1});
    f.set_end({2, 0, -1});
    path.append(f);
    ASSERT_TRUE(path.close());
  }
  contour.set(OpInfoMill::kTopZ, -0.5);
  MakeOpWithPath(3, contour);  // level at z 0, above its top
  const OpInst i1 = OpInstOf(1), i2 = OpInstOf(2), i3 = OpInstOf(3);
  struct Case {
    const OpInst* inst;
    int32_t index;
    double z;
  } cases[] = {
      {&i1, 0, 0.0},   // where its first cut begins
      {&i1, 2, -2.0},  // that lowered by two repeats
      {&i2, 0, 0.5},   // it plunges by itself: the start depth
      {&i2, 2, -1.5},
      {&i3, 0, 0.5},   // its first cut is not in the material: the start depth
      {&i3, -1, -1.5},
  };
  for (const Case& c : cases) {
    InstanceRef ref;
    ref.inst = c.inst;
    ref.repeat_index = c.index;
    ref.repeat_count = 3;
    CSList list;
    TPt3d p{-9, -9, -9};
    ASSERT_TRUE(ScanOpInstance(ref, ScanData{}, nullptr, list, &p, nullptr));
    EXPECT_NEAR(p.x, 0, 1e-9) << c.inst->id.op << " " << c.index;
    EXPECT_NEAR(p.z, c.z, 1e-9) << c.inst->id.op << " " << c.index;
  }
}

// A lathe operation's instance that names no CS lists the operation's own CS, not the work
// fixture offset the instance carries for it; a CS the instance names is kept.
TEST_F(InstanceQueries, ALatheInstanceListsItsOperationsCS) {
  LoadCSList();
  trMatrix shifted;
  GetIdentityMatrix(shifted);
  shifted.m[2][3] = 4;
  shifted.cls = kMatTranslate;
  const int16_t cs = NewCSFromMatrix(shifted, 1, "Chuck");
  ASSERT_GT(cs, 1);
  SetCSWFO(cs, 55);
  MakeOpWithPath(1, ZeroInfo(1, 0));
  SetOpCS(1, cs);
  CSList l, s;
  ASSERT_TRUE(GetOpInstCSLists(OpInstOf(1), 0, false, l, s));
  EXPECT_EQ(l, CSList{cs});
  EXPECT_EQ(s, CSList{cs});
  OpInst named;
  OpInst::set(named, OpInstID{1, 1}, false, trMatrix{}, 1, false, nullptr);
  ASSERT_TRUE(GetOpInstCSLists(named, 0, false, l, s));
  EXPECT_EQ(l, CSList{1});
}

namespace {

// The first program CS of an operation: its own CS, or for an operation wrapped by a first
// angle the CS turned about the wrap axis, made once and held: asking again neither keeps a
// second temporary CS nor hands out another number; closing the part lets it go.
TEST_F(InstanceQueries, TheFirstProgramCSOfAWrappedOperationIsHeldOnce) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  MakeOpWithPath(2, ZeroInfo(0, 1));
  MakeOpWithPath(3, ZeroInfo(1, 0));
  OpWrapQueryHooks w;
  w.getOpWrapInfo = [](int16_t op, OpWrapInfo& out) {
    if (op != 2) return false;
    out.enabled = true;
    out.count = 2;
    out.angles = {90.0, 180.0};
    return true;
  };
  SetOpWrapQueryHooks(w);
  EXPECT_EQ(OpFirstProgCS(1), GetOpCS(1));
  EXPECT_EQ(OpFirstProgCS(3), GetOpCS(3)) << "a lathe operation: its own CS";
  EXPECT_EQ(OpFirstProgCS(0), 0);

  const int16_t turned = OpFirstProgCS(2);
  ASSERT_TRUE(IsTempMachineCS(turned));
  EXPECT_FALSE(SameCoordSystem(turned, GetOpCS(2)));
  const CSList fresh = GetOpProgCSList(OpInstOf(2), 0);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_TRUE(SameCoordSystem(turned, fresh.front()));
  RemoveTempCS(fresh.front());
  const int32_t slots = GetMachineCSArraySize();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(OpFirstProgCS(2), turned) << k;
  EXPECT_EQ(GetMachineCSArraySize(), slots) << "no temporary CS is left behind by an ask";

  CallFileIOCallbacks(1, "");
  EXPECT_FALSE(IsTempMachineCS(turned)) << "the part went: the held CS is released";
  SetOpWrapQueryHooks(OpWrapQueryHooks{});
}

}  // namespace
