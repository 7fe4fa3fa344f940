// Operation paths projected onto the solids: the chains taken from the operations of one process,
// the depth levels, the records left with one depth cut and the errors. Without solids the
// engine finds no cut, so every level is the source path written at the level's Z: what the
// levels are can be read off the new path.
#include "toolpaths/solidsupport/op_projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <new>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/modules.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_params.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/surfacepasses/module/standin_control.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/solidsupport/mill_run_services.h"
#include "solids/tests/table/part_solid.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr int16_t kTool = runtest::kRunTool;
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kDepthStep{3177};
constexpr OpInfoField<uint16_t> kDepthCuts{3201};

CFeature Seg(const TPt3d& a, const TPt3d& b, int32_t type = kFeatLine) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

CFeature ArcF(const TPt3d& c, double r, double a0, double a1) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.init_attributes();
  const double d = M_PI / 180;
  f.set_start(TPt3d{c.x + r * std::cos(a0 * d), c.y + r * std::sin(a0 * d), c.z});
  f.set_end(TPt3d{c.x + r * std::cos(a1 * d), c.y + r * std::sin(a1 * d), c.z});
  SetArcGeometry(f, c, r, 1);
  return f;
}

CFeature Mark(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  return f;
}

class OpProjection : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(0.25);
    services_.Install();
  }
  void TearDown() override {
    services_.Restore();
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }
  static trOpInfo ContourRecord(uint16_t levels) {
    trOpInfo info = MillInfo(1, 1.0, 0.1);
    info.set(kTopZ, 0.0);
    info.set(kFloorZ, -0.55);
    info.set(kDepthStep, 0.2);
    info.set(kDepthCuts, levels);
    info.set(OpInfoCut::kZStock, 0.01);
    info.set(OpInfoCommon::kTolerance, 0.001);
    return info;
  }
  int16_t MakeOp(const trOpInfo& info, const std::vector<CFeature>& path, int16_t process = 1) {
    if (GetProcessStatus(process) == 0) MakeProcess(process, info, kTool);
    const int16_t op = NewOpFromProcess(process, CProcGeoID{});
    EXPECT_GT(op, 0);
    SetOpInfo(op, info);
    const int16_t slot = GetOpDataIndex(op);
    DeleteStoredPath(0, slot);
    CPath p;
    EXPECT_TRUE(p.open_ex(0, slot, false, 1, 0));
    for (const CFeature& f : path) p.append(f);
    p.close();
    return op;
  }
  static std::vector<CFeature> OpPath(int16_t op) {
    std::vector<CFeature> out;
    CPath p;
    if (!p.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return out;
    for (int32_t i = 0; i < p.count(); ++i) {
      CFeature f;
      p.get(i, f);
      out.push_back(f);
    }
    p.close();
    return out;
  }
  runtest::MillRunServices services_;
};

int32_t TypeOf(const CFeature& f) { return f.type; }
int32_t CodeOf(const CFeature& f) { return f.u.ctool.code; }

TEST_F(OpProjection, LevelsStepDownFromTheStockTopAndStopAtTheFloor) {
  trOpInfo info = ContourRecord(3);
  const int16_t op = MakeOp(info, {Seg({0, 0, 1}, {0, 0, 0}), Seg({0, 0, 0}, {4, 0, 0}), Seg({4, 0, 0}, {4, 3, 0})});
  ASSERT_EQ(ProjectOpOnSolids(info, op, kTool), 0);
  const std::vector<CFeature> path = OpPath(op);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(TypeOf(path.front()), kFeatCTool);
  EXPECT_EQ(CodeOf(path.front()), 16);
  // Every move of each level lies at the level: -0.21, -0.41 and -0.55 (held at the floor).
  std::vector<double> levels;
  int32_t markers = 0;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool && f.u.ctool.code == 29) ++markers;
    if (f.type != kFeatLine) continue;
    if (std::fabs(f.start().z - f.end().z) > 1e-12) continue;  // links between the levels
    if (levels.empty() || std::fabs(levels.back() - f.start().z) > 1e-12) levels.push_back(f.start().z);
  }
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_NEAR(levels[0], -0.21, 1e-12);
  EXPECT_NEAR(levels[1], -0.41, 1e-12);
  EXPECT_NEAR(levels[2], -0.55, 1e-12);
  EXPECT_EQ(markers, 3);  // one chain a level
  // The source moves at each level: the vertical plunge is no part of the chain.
  int32_t atFloor = 0;
  for (const CFeature& f : path)
    if (f.type == kFeatLine && std::fabs(f.start().z + 0.55) < 1e-12 && std::fabs(f.end().z + 0.55) < 1e-12) {
      ++atFloor;
      EXPECT_GT(std::hypot(f.end().x - f.start().x, f.end().y - f.start().y), 1e-9);
    }
  EXPECT_EQ(atFloor, 2);
  // The caller's record and the operation's own hold one depth cut.
  EXPECT_EQ(int(info.get(kDepthCuts)), 1);
  trOpInfo own;
  GetOpInfo(&own, op);
  EXPECT_EQ(int(own.get(kDepthCuts)), 1);
}

TEST_F(OpProjection, RapidsAndMarkersAloneLeaveOnlyTheEntryMarker) {
  trOpInfo info = ContourRecord(2);
  const int16_t op = MakeOp(info, {Mark(16), Seg({0, 0, 1}, {5, 5, 1}, kFeatRapid), Mark(29)});
  ASSERT_EQ(ProjectOpOnSolids(info, op, kTool), 0);
  const std::vector<CFeature> path = OpPath(op);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(TypeOf(path[0]), kFeatCTool);
  EXPECT_EQ(CodeOf(path[0]), 16);
}

TEST_F(OpProjection, ChainsFromLinesAndArcsWithTheirTags) {
  trOpInfo info = ContourRecord(1);
  const int16_t op = MakeOp(info, {Seg({-2, 0, 0}, {2, 0, 0}), ArcF({0, 0, 0}, 2, 0, 180),
                                   Seg({-2, 0, 0}, {-2, 0, 5}), Seg({-2, 0, 5}, {6, 0, 5}, kFeatRapid),
                                   Seg({6, 0, 0}, {7, 0, 0})});
  PassChainList chains;
  CPath source;
  source.open(2, -1);
  AppendOpPathChains(op, chains, source);
  // The rapid starts a second chain; the plunge is left out.
  ASSERT_EQ(chains.count, 2);
  ASSERT_EQ(source.count(), 3);
  const TaggedPointList& a = chains.data[0];
  ASSERT_GT(a.count, 4);  // the arc stepped into several points
  EXPECT_EQ(a.data[0].tag, 0);
  EXPECT_EQ(a.data[1].tag, 0);
  std::set<int32_t> arcTags;
  for (int32_t i = 2; i < a.count; ++i) {
    arcTags.insert(a.data[i].tag);
    EXPECT_NEAR(std::hypot(a.data[i].x, a.data[i].y), 2, 1e-9);
  }
  EXPECT_EQ(arcTags, std::set<int32_t>{1});
  EXPECT_NEAR(a.data[a.count - 1].x, -2, 1e-9);
  const TaggedPointList& b = chains.data[1];
  ASSERT_EQ(b.count, 2);
  EXPECT_EQ(b.data[0].tag, 2);
  const double bx = b.data[1].x;
  EXPECT_EQ(bx, 7);
  // The tags go on from what the source path already holds.
  AppendOpPathChains(op, chains, source);
  EXPECT_EQ(chains.count, 4);
  EXPECT_EQ(chains.data[2].data[0].tag, 3);
}

TEST_F(OpProjection, TheOtherOperationsOfTheProcessAreMergedAndDeleted) {
  trOpInfo info = ContourRecord(1);
  const int16_t a = MakeOp(info, {Seg({0, 0, 0}, {1, 0, 0})});
  const int16_t b = MakeOp(info, {Seg({0, 2, 0}, {1, 2, 0})});
  const int16_t other = MakeOp(info, {Seg({0, 4, 0}, {1, 4, 0})}, 2);
  PassChainList chains;
  CPath source;
  source.open(2, -1);
  CollectProcessOpChains(b, chains, source);
  ASSERT_EQ(chains.count, 2);
  const double y0 = chains.data[0].data[0].y, y1 = chains.data[1].data[0].y;
  EXPECT_EQ(y0, 0);  // in operation order
  EXPECT_EQ(y1, 2);
  EXPECT_EQ(GetOpStatus(a), 0);
  EXPECT_NE(GetOpStatus(b), 0);
  EXPECT_NE(GetOpStatus(other), 0);
}

TEST_F(OpProjection, ErrorsLeaveThePathAlone) {
  trOpInfo info = ContourRecord(3);
  EXPECT_EQ(ProjectOpOnSolids(info, 77, kTool), -5264);
  EXPECT_EQ(int(info.get(kDepthCuts)), 3);  // nothing else happened
  const int16_t op = MakeOp(info, {Seg({0, 0, 0}, {1, 0, 0})});
  // Tool 9 does not exist: no mill tool.
  EXPECT_EQ(ProjectOpOnSolids(info, op, 9), -5253);
  const std::vector<CFeature> path = OpPath(op);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(TypeOf(path[0]), kFeatLine);
  EXPECT_EQ(int(info.get(kDepthCuts)), 3);
}

TEST_F(OpProjection, TheChainWriterReplacesTheOperationsPathWithItsPasses) {
  trOpInfo info = ContourRecord(1);
  const int16_t op = MakeOp(info, {Seg({0, 0, 0}, {1, 0, 0}), Seg({1, 0, 0}, {1, 1, 0})});
  // Chains built by the caller from a path of their own: one line and a rapid's break after it.
  const int16_t chainsOf = MakeOp(info, {Seg({5, 0, 0}, {9, 0, 0}), Seg({9, 0, 0}, {9, 4, 0}, kFeatRapid),
                                         Seg({9, 4, 0}, {5, 4, 0})}, 2);
  PassChainList chains;
  CPath source;
  source.open(2, -1);
  AppendOpPathChains(chainsOf, chains, source);
  ASSERT_EQ(chains.count, 2);
  SurfaceParams params;
  ResetSurfaceParams(params);
  ASSERT_EQ(FillProjectionParams(kTool, info, params), 0);
  params.floorLevel = -0.3;
  for (int32_t c = 0; c < chains.count; ++c)
    for (int32_t k = 0; k < chains.data[c].count; ++k) chains.data[c].data[k].z = -0.3;
  SurfaceModel model;  // no faces: every segment is its own element at the floor
  ASSERT_EQ(RunChainPassesForOp(op, model, params, chains, source), 0);
  const std::vector<CFeature> path = OpPath(op);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(TypeOf(path.front()), kFeatCTool);
  EXPECT_EQ(CodeOf(path.front()), 16);
  // The old moves are gone; both chains are there at the floor, each closed by its marker.
  std::vector<CFeature> floorMoves;
  int32_t markers = 0;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool && f.u.ctool.code == 29) ++markers;
    if (f.type == kFeatLine && std::fabs(f.start().z + 0.3) < 1e-12 && std::fabs(f.end().z + 0.3) < 1e-12)
      floorMoves.push_back(f);
    if (IsPathMotionType(f.type)) EXPECT_GT(std::max(f.start().x, f.end().x), 4.5) << "a move of the old path";
  }
  EXPECT_EQ(markers, 2);
  ASSERT_EQ(floorMoves.size(), 2u);
  const TPt3d a0 = floorMoves[0].start(), a1 = floorMoves[0].end(), b0 = floorMoves[1].start(), b1 = floorMoves[1].end();
  EXPECT_NEAR(a0.x, 5, 1e-9);
  EXPECT_NEAR(a0.y, 0, 1e-9);
  EXPECT_NEAR(a1.x, 9, 1e-9);
  EXPECT_NEAR(a1.y, 0, 1e-9);
  EXPECT_NEAR(b0.x, 9, 1e-9);
  EXPECT_NEAR(b0.y, 4, 1e-9);
  EXPECT_NEAR(b1.x, 5, 1e-9);
  EXPECT_NEAR(b1.y, 4, 1e-9);
  for (int32_t c = 0; c < chains.count; ++c) TArrayResize(chains.data[c], 0, true);
  TArrayResize(chains, 0, true);
}

TEST_F(OpProjection, TheRunClearsTheHoleStepFlag) {
  trOpInfo info = ContourRecord(1);
  const int16_t op = MakeOp(info, {Seg({0, 0, 0}, {1, 0, 0})});
  SetPreDrillEnabled(true);
  ASSERT_EQ(ProjectOpOnSolids(info, op, kTool), 0);
  EXPECT_FALSE(PreDrillEnabled());
}

// ---- Over a block of the solid table, with the stand-in surfacing module -----------------------

// A part block on OpenCASCADE in the solid table with its faces picked, so that the projection
// finds faces and calls the engine; the engine is the stand-in module, which answers every plane
// with a flat face at 0.5 over x 1..3 and can be told to fail from its n-th cut call on.
class OpProjectionOnSolids : public OpProjection {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_TOOLPATH_CORE_DIR)
    KV_SKIP_MISSING("the OpenCASCADE module or the stand-in surfacing module is not built");
#else
    OpProjection::SetUp();
    if (HasFatalFailure()) return;
    started_ = true;
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    if (!SolidTableLoaded()) {
      ASSERT_TRUE(LoadSolidTable());
    }
    // The scale an inch part's opening sets between its units and the modeller's metres.
    SetModellerScale(true);
    GetSolidSelectList().Clear(false);
    savedSetters_ = GetInfoSetterHooks();
    ASSERT_TRUE(LoadToolpathCoreIn(KV_TOOLPATH_CORE_DIR));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    own_ = LoadModuleIn(KV_TOOLPATH_CORE_DIR, kToolpathCoreModuleName);
    ASSERT_NE(own_, nullptr);
    auto get = ModuleEntry<StandInControlProc>(own_, "GetStandInControl");
    ASSERT_NE(get, nullptr);
    control_ = get();
    Answer();
    const double in = 0.0254;
    const uint64_t block = uint64_t(BiPrimitiveBlock({-1 * in, -1 * in, -1 * in}, {5 * in, 1 * in, 0.5 * in}));
    ASSERT_NE(block, 0u);
    const int32_t solid = solidtest::AddPartSolid(uint64_t(block), int16_t(cs_), "block");
    ASSERT_GT(solid, 0);
    const CBiBody body(GetSolidBiId(solid));
    for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next())
      GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
#endif
  }
  void TearDown() override {
    if (!started_) return;
    GetSolidSelectList().Clear(false);
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    SetInfoSetterHooks(savedSetters_);
    if (own_) FreeModule(own_);
    own_ = nullptr;
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    // The other tests of this program run on the test kit.
    bi::InstallTestKit();
    OpProjection::TearDown();
  }
  // The flat face's answer, the failure switched off and the calls counted from 0.
  void Answer() {
    control_->reset();
    StandInPlane p;
    p.flat = true;
    p.height = 0.5;
    p.rect[0] = 1, p.rect[1] = -1, p.rect[2] = 3, p.rect[3] = 1;
    p.chords = 4;
    control_->planes = {p};
  }
  bool started_ = false;
  ModuleRef own_ = nullptr;
  StandInControl* control_ = nullptr;
  InfoSetterHooks savedSetters_;
};

// The engine fails in the second level: the call returns its status, the first level's moves
// stay in the operation's path exactly as a run without the failure wrote them, and nothing of
// the second level is written.
TEST_F(OpProjectionOnSolids, AFailureInTheSecondLevelKeepsTheFirstLevel) {
  const std::vector<CFeature> src = {Seg({0, 0, 0}, {4, 0, 0})};
  trOpInfo whole = ContourRecord(2);
  const int16_t a = MakeOp(whole, src);
  ASSERT_EQ(ProjectOpOnSolids(whole, a, kTool), 0);
  const std::vector<CFeature> full = OpPath(a);
  const int32_t calls = control_->cutCalls;
  ASSERT_GT(calls, 0) << "the engine was never asked: the projection found no faces";
  ASSERT_EQ(calls % 2, 0);  // both levels ask alike
  // The full run: on the face at 0.5 at both levels, at -0.21 and -0.41 off it.
  int32_t onFace = 0, first = 0, second = 0;
  for (const CFeature& f : full) {
    if (f.type != kFeatLine) continue;
    const double z = f.end().z;
    onFace += std::fabs(z - 0.5) < 1e-9;
    first += std::fabs(z + 0.21) < 1e-9;
    second += std::fabs(z + 0.41) < 1e-9;
  }
  ASSERT_GT(onFace, 0);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);

  Answer();
  control_->status = -5262;
  control_->failFromCall = calls / 2 + 1;
  trOpInfo failing = ContourRecord(2);
  const int16_t b = MakeOp(failing, src, 2);
  EXPECT_EQ(ProjectOpOnSolids(failing, b, kTool), -5262);
  EXPECT_EQ(control_->cutCalls, calls / 2 + 1);
  EXPECT_EQ(int(failing.get(kDepthCuts)), 1);
  const std::vector<CFeature> kept = OpPath(b);
  // The first level: the entry marker, its moves and its chain's marker.
  ASSERT_GE(kept.size(), 3u);
  ASSERT_LT(kept.size(), full.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(TypeOf(kept[i]), TypeOf(full[i]));
    if (TypeOf(kept[i]) == kFeatCTool) {
      EXPECT_EQ(CodeOf(kept[i]), CodeOf(full[i]));
      continue;
    }
    EXPECT_EQ(kept[i].start(), full[i].start());
    EXPECT_EQ(kept[i].end(), full[i].end());
    EXPECT_GT(kept[i].end().z, -0.3) << "a move of the second level";
  }
  int32_t markers = 0;
  for (const CFeature& f : kept) markers += f.type == kFeatCTool && f.u.ctool.code == 29;
  EXPECT_EQ(markers, 1);
}

}  // namespace
