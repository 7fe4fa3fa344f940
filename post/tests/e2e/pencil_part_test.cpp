// A millimetre part whose concave corners are cleaned by the kind-2 run itself: an OpenCASCADE
// block with a rectangular pocket (vertical walls, flat floor), kept in the part's solid table with
// all its faces picked, a ball of diameter 6 from the part's tool table, pencil passes along the
// valleys; the run's operation posted with the shipped LinuxCNC post and read by LinuxCNC's
// interpreter. Oracles: OpenCASCADE's distance from the ball's centre to the solid itself
// (BRepExtrema_DistShapeShape), at points along every move no farther apart than the tolerance,
// so how deep the ball reaches into the part is measured on the modeller's exact faces and not on
// any tessellation, for the run's path and for the interpreter's reading of the posted program;
// the ball that touches a wall and the floor has its centre R from the wall and its tip on the
// floor.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "services/ticks.h"
#include "solids/bi/body_store.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/pencil_corners.h"
#include "toolpaths/solidsupport/surface_kind2.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;

namespace {

// The part (mm): the block [-20, 20] x [-20, 20] x [-10, 0] less the pocket [-10, 10] x [-10, 10]
// from its floor at Z -5 up.
constexpr double kHalf = 20, kDepth = 10, kPocket = 10, kFloor = -5;
constexpr double kBall = 3;  // diameter 6
constexpr double kTol = 0.05;
constexpr double kRetract = 20, kClearance = 25;

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<int32_t> kSurfaceKind{425};
constexpr OpInfoField<double> kStepoverField{465};
constexpr OpInfoField<int32_t> kOutputMode{3300};
constexpr OpInfoField<double> kSegmentTolerance{3304};
constexpr OpInfoField<int32_t> kPencilMode{3336};
constexpr OpInfoField<int32_t> kCrossPasses{3340};
constexpr OpInfoField<int32_t> kMultiplePasses{3344};
constexpr OpInfoField<double> kBandReach{3352};
constexpr OpInfoField<double> kCornerAngle{3362};

struct P3 {
  double x, y, z;
};

struct Move {
  P3 a, b;
  bool cut;  // a feed outside every entry, link and retract bracket
};

std::vector<Move> MovesOf(const std::vector<CFeature>& path, std::vector<P3>* samples = nullptr) {
  std::vector<Move> out;
  int depth = 0;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool) {
      const int32_t c = f.u.ctool.code;
      if (c == ConnectStartCT || c == RetractStartCT || c == StartEntryCT) ++depth;
      if (c == ConnectEndCT || c == RetractEndCT || c == EndEntryCT) depth = std::max(0, depth - 1);
      continue;
    }
    if (!IsPathMotionType(f.type)) continue;
    const TPt3d s = f.start(), e = f.end();
    out.push_back({{s.x, s.y, s.z}, {e.x, e.y, e.z}, depth == 0 && f.type == kFeatLine});
    if (samples)
      for (const TPt3d& p : e2etest::PointsAlongFeature(f, kTol)) samples->push_back({p.x, p.y, p.z});
  }
  return out;
}

using e2etest::PointDistances;

// The clock stands still until the run switches the engine to its band mode (12, from pencil
// mode 0), so the one stop poll that sees the Escape key is one made while the chains are widened.
uint32_t TicksOnceBandsStart() { return GetSurfaceMode() == 12 ? 100000 : 0; }

class PencilPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    StartSolidMillPart("pencil.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
    if (HasFatalFailure()) return;
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    distances_ = reinterpret_cast<PointDistances>(dlsym(m, "BiTestOcctPointDistances"));
    dlclose(m);
    ASSERT_NE(distances_, nullptr);
#endif
  }
  void TearDown() override {
    if (!based_) return;
    EnableSurfaceStop(false);
    SetTickSource(nullptr);
    FlushEvents(everyEvent, 0);
    EndSolidMillPart();
    // The stop polls open the toolbox's screen port on first use.
    QDShutdown();
  }

  static void MakeBall() { MakeBallTool(kBall); }

  // The block, pocketed or not, in the solid table with all its faces picked as the drive faces,
  // and all its edges too when asked; the solid's number.
  int32_t MakePart(bool pocketed, bool edges = false) {
    int32_t s = 0;
    MakePartInto(pocketed, edges, s);
    return s;
  }
  // How deep the ball reaches into the part at any of the tips (the part made last).
  double Deepest(const std::vector<P3>& tips, P3* where) const {
    return e2etest::DeepestIntoSolid(distances_, part_, tips, kBall, where);
  }

  void MakePartInto(bool pocketed, bool edges, int32_t& s) {
    const double m = 0.001;
    CBiId part = BiPrimitiveBlock({-kHalf * m, -kHalf * m, -kDepth * m}, {kHalf * m, kHalf * m, 0});
    ASSERT_NE(uint64_t(part), 0u);
    if (pocketed) {
      const CBiId pocket = BiPrimitiveBlock({-kPocket * m, -kPocket * m, kFloor * m}, {kPocket * m, kPocket * m, 5 * m});
      part = BiBoolean(part, pocket, kBiSubtraction);
      ASSERT_NE(uint64_t(part), 0u) << BiError();
    }
    part_ = part;
    SolidRec r;
    r.bodyId = uint64_t(part);
    r.cs = int16_t(GetCurOpCS());
    s = AddSolidToList(r, "part");
    ASSERT_GT(s, 0);
    SetSolidType(s, 0);
    int faces = 0;
    CSolidList& list = GetSolidSelectList();
    for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next(), ++faces) {
      list.AddWithValue(s, f.entity(), kSolidListFace, 0, false);
      for (int i = 0; edges && i < f.n_edges(); ++i)
        if (!list.Contains(s, f.edge_n(i).entity())) list.AddWithValue(s, f.edge_n(i).entity(), kSolidListEdge, 0, false);
    }
    ASSERT_GE(faces, 6);
    CBox3d box;
    box.min = {-kHalf, -kHalf, -kDepth};
    box.max = {kHalf, kHalf, 2};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, box));
  }

  // Pencil mode `pencil`; with a band 1.5 wide each side at a stepover of 0.75 when asked.
  static trOpInfo PencilInfo(int32_t pencil, bool bands, bool cross) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(4);
    info.set(kSurfaceKind, 2);
    info.set(kRetractLevel, kRetract);
    info.set(kClearanceLevel, kClearance);
    info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
    info.set(OpInfoSurface::kFeed, 600.0);
    info.set(OpInfoSurface::kEntryFeed, 200.0);
    info.set(OpInfoSurface::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoSurface::kOwnTolerance, kTol);
    for (int32_t at : {3276, 3284, 3292}) info.set(OpInfoField<double>{at}, kTol);
    info.set(kFloorZ, -kDepth);
    info.set(kPencilMode, pencil);
    info.set(kCornerAngle, 170.0);
    info.set(kMultiplePasses, int32_t(bands ? 1 : 0));
    info.set(kCrossPasses, int32_t(cross ? 1 : 0));
    info.set(kBandReach, kBall + 1.5);
    info.set(kStepoverField, 0.75);
    info.set(kOutputMode, int32_t(1));
    info.set(kSegmentTolerance, kTol / 10);
    return info;
  }

  // Process 1 with the ball and `info`: made once, its record replaced after that.
  void Process(const trOpInfo& info) {
    if (!made_) MakeProcess(1, info, 1);
    else SetProcessOpInfo(1, info);
    made_ = true;
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D6 Z0\n";
    return path;
  }

  void ExpectBandsClear(bool cross);

  bool made_ = false;
  PointDistances distances_ = nullptr;
  CBiId part_{};
};

TEST_F(PencilPartRs274, ThePocketsPencilPassRunsRoundItsFloorAndPostsAProgramTheInterpreterReads) {
  MakeBall();
  MakePart(true);
  if (HasFatalFailure()) return;
  const trOpInfo info = PencilInfo(1, false, false);
  Process(info);
  int16_t op = 0;
  ASSERT_EQ(RunSurfaceKind2(info, 1, op), 0);
  ASSERT_GT(op, 0);

  std::vector<P3> tips;
  const std::vector<Move> moves = MovesOf(OpPath(op), &tips);
  // No point along any move, links and rapids among them, takes the ball more than the
  // tolerance into the part: over the pocket's corners too, where the valley climbs the rim.
  P3 at{};
  const double deepest = Deepest(tips, &at);
  RecordProperty("deepest_um", int(1000 * deepest));
  EXPECT_LE(deepest, kTol + 1e-9) << at.x << ", " << at.y << ", " << at.z;
  // The floor's pass: every cutting move near the floor lies R from the nearest wall and on the
  // floor along all its length, within the tolerance and the sagitta of the pass spacing, all the
  // way round: four sides of 2 (10 - 3) each.
  const double spacing = 2 * std::sqrt(2 * kBall * kTol - kTol * kTol);
  const double bound = kTol + spacing * spacing / (8 * kBall);
  int floorPts = 0;
  double worstXY = 0, worstVertexXY = 0, worstZ = 0, length = 0, minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const Move& m : moves) {
    if (!m.cut) continue;
    EXPECT_LE(std::max(m.a.z, m.b.z), kClearance + 1e-9);
    if (std::max(m.a.z, m.b.z) > kFloor + 1 || std::fabs(m.a.x) > kPocket || std::fabs(m.a.y) > kPocket) continue;
    length += std::hypot(m.b.x - m.a.x, m.b.y - m.a.y);
    const double len = std::sqrt((m.b.x - m.a.x) * (m.b.x - m.a.x) + (m.b.y - m.a.y) * (m.b.y - m.a.y) +
                                 (m.b.z - m.a.z) * (m.b.z - m.a.z));
    const int n = std::max(1, int(std::ceil(len / kTol)));
    for (int k = 0; k <= n; ++k) {
      const double t = double(k) / n;
      const P3 p{m.a.x + t * (m.b.x - m.a.x), m.a.y + t * (m.b.y - m.a.y), m.a.z + t * (m.b.z - m.a.z)};
      ++floorPts;
      const double wall = std::min(kPocket - std::fabs(p.x), kPocket - std::fabs(p.y));
      worstXY = std::max(worstXY, std::fabs(wall - kBall));
      if (k == 0 || k == n) worstVertexXY = std::max(worstVertexXY, std::fabs(wall - kBall));
      worstZ = std::max(worstZ, std::fabs(p.z - kFloor));
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  ASSERT_GT(floorPts, 0);
  // The corner points themselves lie within the bound. At each of the pocket's corners the pass
  // runs straight from the last point on one side (a from the corner) to the first on the next
  // (b from it), both within a pass spacing: that chord keeps within ab / (a + b) <= spacing / 2
  // of the corner's two sides and is shorter by a + b - sqrt(a^2 + b^2) <= (2 - sqrt 2) spacing.
  EXPECT_LE(worstVertexXY, bound);
  EXPECT_LE(worstXY, bound + spacing / 2);
  EXPECT_LE(worstZ, bound);
  EXPECT_LE(length, 8 * (kPocket - kBall) + bound);
  EXPECT_GE(length, 8 * (kPocket - kBall) - 4 * (2 - std::sqrt(2.0)) * spacing - bound);
  EXPECT_NEAR(minX, -(kPocket - kBall), bound);
  EXPECT_NEAR(maxX, kPocket - kBall, bound);
  EXPECT_NEAR(minY, -(kPocket - kBall), bound);
  EXPECT_NEAR(maxY, kPocket - kBall, bound);

  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_NE(lines[3].find("G21"), std::string::npos) << lines[3];
  const InterpreterMoves read = nccheck::MovesOf(run);
  ASSERT_GT(read.feeds.size(), 4u);
  constexpr double kPrinted = 1e-3;
  int readOnFloor = 0;
  // The interpreter's feeds and arcs, sampled along their length, keep the ball out of the
  // part as the path does, within what the printed digits move them.
  std::vector<P3> readTips;
  for (const TPt3d& p : nccheck::PointsAlongMoves(run, kTol)) readTips.push_back({p.x, p.y, p.z});
  ASSERT_GT(readTips.size(), read.feeds.size());
  EXPECT_LE(Deepest(readTips, &at), kTol + kPrinted) << at.x << ", " << at.y << ", " << at.z;
  for (const std::vector<double>& f : read.feeds) {
    readOnFloor += std::fabs(f[2] - kFloor) < bound + kPrinted;
  }
  EXPECT_GE(readOnFloor, 4);  // at least the floor pass's four corners
}

// The band passes through the whole run: no end of a move takes the ball more than the tolerance
// into the part, and the band runs off the chain across the floor and up the walls.
void PencilPartRs274::ExpectBandsClear(bool cross) {
  MakeBall();
  MakePart(true);
  if (HasFatalFailure()) return;
  const trOpInfo info = PencilInfo(1, true, cross);
  Process(info);
  int16_t op = 0;
  ASSERT_EQ(RunSurfaceKind2(info, 1, op), 0);
  ASSERT_GT(op, 0);
  std::vector<P3> tips;
  const std::vector<Move> moves = MovesOf(OpPath(op), &tips);
  P3 at{};
  const double deepest = Deepest(tips, &at);
  RecordProperty("deepest_um", int(1000 * deepest));
  EXPECT_LE(deepest, kTol + 1e-9) << at.x << ", " << at.y << ", " << at.z;
  // Off the chain across the floor (farther than R from the walls) and up the walls.
  bool acrossFloor = false, upWall = false;
  for (const Move& m : moves) {
    if (!m.cut || std::fabs(m.b.x) > kPocket || std::fabs(m.b.y) > kPocket) continue;
    const double wall = std::min(kPocket - std::fabs(m.b.x), kPocket - std::fabs(m.b.y));
    acrossFloor = acrossFloor || (std::fabs(m.b.z - kFloor) < kTol && wall > kBall + 0.5);
    upWall = upWall || (m.b.z > kFloor + 0.2 && m.b.z < -0.5 && wall < kBall);
  }
  EXPECT_TRUE(acrossFloor);
  EXPECT_TRUE(upWall);
}

TEST_F(PencilPartRs274, CrossBandPassesAroundThePocketNeverGoIntoThePart) { ExpectBandsClear(true); }

// The parallel passes cross themselves beside the crease over a pocket corner's rim; the loop
// clean-up that cuts those crossings must leave no point of them under either branch.
TEST_F(PencilPartRs274, ParallelBandPassesAroundThePocketNeverGoIntoThePart) { ExpectBandsClear(false); }

// A block without a concave corner: its cut profiles only turn down over its edges, so no pencil
// pass, in any pencil mode.
TEST_F(PencilPartRs274, ABlockWithoutAValleyGivesNoPencilPass) {
  MakeBall();
  MakePart(false);
  if (HasFatalFailure()) return;
  for (const int32_t pencil : {0, 1, 2}) {
    SCOPED_TRACE(pencil);
    const trOpInfo info = PencilInfo(pencil, false, false);
    Process(info);
    int16_t op = 0;
    EXPECT_EQ(RunSurfaceKind2(info, 1, op), -5265);
    if (op > 0) EXPECT_TRUE(MovesOf(OpPath(op)).empty());
  }
}

// Faces of the pocketed block, told apart by their boxes (modeller units, metres).
struct PocketFaces {
  int32_t floor = -1, wall = -1, top = -1, side = -1;  // part-list indexes
};

// Which faces meet along a listed edge of the same solid, on the modeller's own topology.
TEST_F(PencilPartRs274, FacesShareAnEdgeOnlyWhereTheListHoldsItAndTheSolidIsTheSame) {
  const int32_t s = MakePart(true, true);
  if (HasFatalFailure()) return;
  SurfaceModel model;
  PocketFaces idx;
  const double m = 0.001, e = 1e-7;
  for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next()) {
    FaceEntry entry;
    entry.face = f.entity();
    entry.solid = s;
    entry.faceClass = 1;
    const int32_t at = model.partList.count;
    model.partList.Append(entry);
    const CBiBBox b = f.precise_bbox();
    const bool flat = std::fabs(b.maxpnt.z - b.minpnt.z) < e;
    if (flat && std::fabs(b.maxpnt.z - kFloor * m) < e) idx.floor = at;
    if (flat && std::fabs(b.maxpnt.z) < e) idx.top = at;
    if (std::fabs(b.minpnt.x - kPocket * m) < e && std::fabs(b.maxpnt.x - kPocket * m) < e) idx.wall = at;
    if (std::fabs(b.minpnt.x - kHalf * m) < e && std::fabs(b.maxpnt.x - kHalf * m) < e) idx.side = at;
  }
  ASSERT_GE(idx.floor, 0);
  ASSERT_GE(idx.wall, 0);
  ASSERT_GE(idx.top, 0);
  ASSERT_GE(idx.side, 0);
  struct Case {
    int32_t a, b;
    bool share;
  } cases[] = {{idx.floor, idx.wall, true}, {idx.wall, idx.floor, true}, {idx.wall, idx.top, true},
               {idx.side, idx.top, true},   {idx.floor, idx.top, false}, {idx.floor, idx.side, false},
               {idx.wall, idx.side, false}, {-1, idx.floor, true},       {idx.top, -1, true}};
  for (const Case& c : cases) EXPECT_EQ(FacesShareEdge(c.a, c.b, model), c.share) << c.a << " " << c.b;

  // The same faces with the floor's edges taken off the list no longer share one.
  const CBiFace floor(model.partList[idx.floor].face);
  CSolidList& list = GetSolidSelectList();
  for (int i = 0; i < floor.n_edges(); ++i) list.RemoveEntity(s, floor.edge_n(i).entity(), false);
  EXPECT_FALSE(FacesShareEdge(idx.floor, idx.wall, model));
  EXPECT_TRUE(FacesShareEdge(idx.wall, idx.top, model));
  // An entry whose solid is not one of the group (past its last, or 0) never shares an edge.
  model.partList[idx.top].solid = s + 1;
  EXPECT_FALSE(FacesShareEdge(idx.wall, idx.top, model));
  model.partList[idx.top].solid = 0;
  EXPECT_FALSE(FacesShareEdge(idx.wall, idx.top, model));
}

// A stop while the chains are widened keeps what was made and gives 0; a stop before the chains
// are made gives -5256 and no path.
TEST_F(PencilPartRs274, AStopWhileChainsAreWidenedKeepsWhatWasMade) {
  MakeBall();
  MakePart(true, true);
  if (HasFatalFailure()) return;
  // Pencil mode 0 (engine mode 6) with parallel bands: the run switches to mode 12 for the bands.
  const trOpInfo info = PencilInfo(0, true, false);
  Process(info);
  int16_t whole = 0;
  ASSERT_EQ(RunSurfaceKind2(info, 1, whole), 0);
  const size_t wholeMoves = MovesOf(OpPath(whole)).size();
  ASSERT_GT(wholeMoves, 0u);

  struct Case {
    uint32_t (*ticks)();
    int16_t status;
    bool path;
  } cases[] = {{TicksOnceBandsStart, 0, true}, {[]() -> uint32_t { return 100000; }, -5256, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    FlushEvents(everyEvent, 0);
    const EventRecord key{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, ::Point{0, 0}, 0};
    ASSERT_EQ(PostEventRecord(key), noErr);
    SetTickSource(c.ticks);
    EnableSurfaceStop(true);
    int16_t op = 0;
    EXPECT_EQ(RunSurfaceKind2(info, 1, op), c.status);
    EnableSurfaceStop(false);
    SetTickSource(nullptr);
    ASSERT_GT(op, 0);
    std::vector<P3> tips;
    const std::vector<Move> moves = MovesOf(OpPath(op), &tips);
    if (c.path) {
      // What was made before the stop: the chains, or the bands so far, fewer moves than the whole.
      EXPECT_GT(moves.size(), 0u);
      EXPECT_LT(moves.size(), wholeMoves);
      P3 at{};
      EXPECT_LE(Deepest(tips, &at), kTol + 1e-9) << at.x << ", " << at.y << ", " << at.z;
    } else {
      EXPECT_TRUE(moves.empty());
    }
  }
}

}  // namespace
