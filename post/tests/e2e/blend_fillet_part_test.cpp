// A millimetre part of surface kind 3 on OpenCASCADE: a block 60 x 60 x 20 with a cylindrical
// boss of radius 10 and height 10 whose foot is filleted with radius 3 (one concave ring face),
// machined with a ball of radius 1. The fillet alone goes the blend-face road: passes round the
// ring joined over the face, then, with the spiral switch, one pass climbing from ring to ring;
// with the block's top face as well the selection goes the point-grid road, which walks the
// fillet's spline form and drops the passes onto the part by the drop-cutter module. The
// operations are posted with the shipped LinuxCNC post and read by LinuxCNC's interpreter.
// Oracles: the closed form of the part (the fillet's rolling-ball circle at radius 13, height 3;
// the exact distance of a point from the block, the boss and the fillet) and OpenCASCADE's
// distance from the ball's centre to the solid itself (BRepExtrema_DistShapeShape), at points along
// every move and every interpreted feed no farther apart than the tolerance; and the interpreter's
// own reading of the program.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/surfacepasses/grid_road.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBall = 1, kFillet = 3, kBoss = 10, kBossTop = 10, kHalf = 30, kDepth = 20;
constexpr double kTol = 0.05, kStepover = 1;
constexpr double kRetract = 20, kClearance = 25;

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kStepoverField{465};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<uint8_t> kProject{3352};
constexpr OpInfoField<uint8_t> kSpiral{3353};

struct P3 {
  double x, y, z;
};

struct Move {
  P3 a, b;
  bool cut;  // a LINE outside every entry, link and retract bracket
  std::vector<P3> along;  // points along it no farther apart than the tolerance, ends included
};

struct PathShape {
  std::vector<Move> moves;
  int retracts = 0;        // RetractStartCT markers: lifts between passes
  int surfaceMarkers = 0;  // OneSurfsStartCT: the point-grid road's passes of one surface
  size_t cuts = 0;
};

PathShape ShapeOf(const std::vector<CFeature>& path) {
  PathShape out;
  int depth = 0;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool) {
      const int32_t c = f.u.ctool.code;
      if (c == RetractStartCT) ++out.retracts;
      if (c == OneSurfsStartCT) ++out.surfaceMarkers;
      if (c == ConnectStartCT || c == RetractStartCT || c == StartEntryCT) ++depth;
      if (c == ConnectEndCT || c == RetractEndCT || c == EndEntryCT) depth = std::max(0, depth - 1);
      continue;
    }
    if (!IsPathMotionType(f.type)) continue;
    const TPt3d s = f.start(), e = f.end();
    out.moves.push_back({{s.x, s.y, s.z}, {e.x, e.y, e.z}, depth == 0 && f.type == kFeatLine, {}});
    for (const TPt3d& p : e2etest::PointsAlongFeature(f, kTol)) out.moves.back().along.push_back({p.x, p.y, p.z});
    if (out.moves.back().cut) ++out.cuts;
  }
  return out;
}

// The ball's centre over tip t.
P3 Centre(const P3& t) { return {t.x, t.y, t.z + kBall}; }

// The centre's distance from the fillet's rolling-ball circle (radius 13 at height 3).
double FromRollingCircle(const P3& c) { return std::hypot(std::hypot(c.x, c.y) - (kBoss + kFillet), c.z - kFillet); }

// The exact height of the ball's centre dropped onto the part over (x, y) inside the block: the
// highest of the resting heights on each piece of the part, the block's top (1 everywhere), the
// boss's top disc (11 over it) and its rim circle (within 1 of it), and the fillet's arc (centre
// 2 from the rolling-ball circle, wherever the contact lies on the arc). The boss's wall is
// vertical and holds the ball only at its rim.
double DropHeight(double x, double y) {
  const double r = std::hypot(x, y), R = kBoss + kFillet;
  double z = kBall;
  if (r <= kBoss) z = std::max(z, kBossTop + kBall);
  else if (r < kBoss + kBall) z = std::max(z, kBossTop + std::sqrt(kBall * kBall - (r - kBoss) * (r - kBoss)));
  const double rolled = kFillet - kBall;
  if (r >= R - rolled && r <= R) z = std::max(z, kFillet - std::sqrt(rolled * rolled - (R - r) * (R - r)));
  return z;
}

// The exact distance of a point outside the part from it; -1 inside.
double FromPart(const P3& p) {
  // The block.
  const double bx = std::max(std::fabs(p.x) - kHalf, 0.0), by = std::max(std::fabs(p.y) - kHalf, 0.0);
  const double bz = p.z > 0 ? p.z : std::max(-kDepth - p.z, 0.0);
  if (bx == 0 && by == 0 && p.z <= 0 && p.z >= -kDepth) return -1;
  double d = std::sqrt(bx * bx + by * by + bz * bz);
  // The boss and the fillet, in the half plane of the axis.
  const double r = std::hypot(p.x, p.y), z = p.z, R = kBoss + kFillet;
  if (r <= kBoss && z >= 0 && z <= kBossTop) return -1;
  const bool inFilletBox = r >= kBoss && r <= R && z >= 0 && z <= kFillet;
  if (inFilletBox && std::hypot(r - R, z - kFillet) >= kFillet) return -1;
  const double rect = std::hypot(std::max(r - kBoss, 0.0), std::max(z - kBossTop, std::max(-z, 0.0)));
  double arc = 1e300;
  const double a = std::atan2(z - kFillet, r - R);  // the arc runs from -pi (the boss) to -pi/2 (the floor)
  if (a >= -kPi && a <= -kPi / 2) arc = std::fabs(std::hypot(r - R, z - kFillet) - kFillet);
  arc = std::min({arc, std::hypot(r - kBoss, z - kFillet), std::hypot(r - R, z)});
  return std::min({d, rect, arc});
}

using e2etest::PointDistances;

class BlendFilletPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    StartSolidMillPart("blendfillet.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
    if (HasFatalFailure()) return;
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    distances_ = reinterpret_cast<PointDistances>(dlsym(m, "BiTestOcctPointDistances"));
    dlclose(m);
    ASSERT_NE(distances_, nullptr);
#endif
  }
  void TearDown() override {
    SetBlendPassProjection(nullptr);
    if (!based_) return;
    EndSolidMillPart();
  }

  // The part in the solid table; the fillet's and the block top's faces found.
  void MakePart() {
    const double m = 0.001;
    const CBiId block = BiPrimitiveBlock({-kHalf * m, -kHalf * m, -kDepth * m}, {kHalf * m, kHalf * m, 0});
    ASSERT_NE(uint64_t(block), 0u) << BiError();
    ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                  BiShapeEdgeEllipse({0, 0, -m}, CBiUnitVector(0, 0, 1), CBiVector(kBoss * m, 0, 0), 1, 0, 2 * kPi) ||
                  BiShapeEnd() || BiShapeListEnd(),
              0);
    const CBiId boss = BiShapeExtrude(1, CBiVector(0, 0, (kBossTop + 1) * m), 0, 1);
    ASSERT_NE(uint64_t(boss), 0u) << BiError();
    const CBiId joined = BiBoolean(block, boss, kBiUnion);
    ASSERT_NE(uint64_t(joined), 0u) << BiError();
    // The boss's foot: the circle of radius 10 at z = 0.
    int feet = 0;
    for (CBiEdge e = CBiBody(joined).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox b = e.precise_bbox();
      const double wx = b.maxpnt.x - b.minpnt.x, wy = b.maxpnt.y - b.minpnt.y;
      if (std::fabs(b.minpnt.z) < 1e-9 && std::fabs(b.maxpnt.z) < 1e-9 && std::fabs(wx - 2 * kBoss * m) < 1e-6 &&
          std::fabs(wy - 2 * kBoss * m) < 1e-6) {
        e.select();
        ++feet;
      }
    }
    ASSERT_EQ(feet, 1);
    const CBiId part = BiRound(joined, kFillet * m);
    ASSERT_NE(uint64_t(part), 0u) << BiError();
    SolidRec r;
    r.bodyId = uint64_t(part);
    r.cs = int16_t(GetCurOpCS());
    solid_ = AddSolidToList(r, "boss");
    ASSERT_GT(solid_, 0);
    SetSolidType(solid_, 0);
    for (CBiFace f = CBiBody(GetSolidBiId(solid_)).first_topology().first_face(); f.is(); f = f.next()) {
      double radius = 0;
      int32_t type = 0;
      const CBiBBox b = f.precise_bbox();
      if (f.IsBlend(&radius, &type) == kBiBlendFillet) fillet_ = f.entity();
      else if (std::fabs(b.maxpnt.z) < 1e-9 && std::fabs(b.minpnt.z) < 1e-9) top_ = f.entity();
    }
    ASSERT_NE(fillet_, 0u);
    ASSERT_NE(top_, 0u);
    CBox3d box;
    box.min = {-kHalf, -kHalf, -kDepth};
    box.max = {kHalf, kHalf, kBossTop};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, box));
  }

  void Select(std::initializer_list<UBiEntity> faces) {
    GetSolidSelectList().Clear(false);
    for (UBiEntity f : faces) GetSolidSelectList().AddWithValue(solid_, f, kSolidListFace, 0, false);
  }

  static trOpInfo Info(bool spiral, bool project) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(4);
    info.set(kRetractLevel, kRetract);
    info.set(kClearanceLevel, kClearance);
    info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
    info.set(OpInfoSurface::kFeed, 600.0);
    info.set(OpInfoSurface::kEntryFeed, 200.0);
    info.set(OpInfoSurface::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoSurface::kOwnTolerance, kTol);
    for (int32_t at : {3276, 3284, 3292}) info.set(OpInfoField<double>{at}, kTol);
    info.set(kTopZ, kBossTop);
    info.set(kFloorZ, -kDepth);
    info.set(kStepoverField, kStepover);
    info.set(kZigZag, uint8_t(0));
    info.set(kSpiral, uint8_t(spiral ? 1 : 0));
    info.set(kProject, uint8_t(project ? 1 : 0));
    return info;
  }

  // A new operation of process `process` made with the record, and the run on it.
  static int16_t Run(const trOpInfo& info, int16_t process, int16_t& op) {
    MakeProcess(process, info, 1);
    op = NewOpFromProcess(process, CProcGeoID{});
    EXPECT_GT(op, 0);
    SetOpInfo(op, info);
    return MakeBlendFaceToolpath(op);
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D2 Z0\n";
    return path;
  }

  // How deep the ball reaches into the part at any of the tips.
  double Deepest(const std::vector<P3>& tips, P3* where) const {
    return e2etest::DeepestIntoSolid(distances_, GetSolidBiId(solid_), tips, kBall, where);
  }

  int32_t solid_ = 0;
  UBiEntity fillet_ = 0, top_ = 0;
  PointDistances distances_ = nullptr;
};

TEST_F(BlendFilletPartRs274, TheFilletRunsItsRingsOrOneSpiralAndBothPost) {
  MakeBallTool(kBall);
  ASSERT_DOUBLE_EQ(GetMTlCornerRad(1), kBall);
  MakePart();
  if (HasFatalFailure()) return;

  // Flow passes round the ring: every ball centre rolls 2 (3 - 1) from the fillet's rolling-ball
  // circle; the closed rings are joined over the face, never by a lift.
  Select({fillet_});
  int16_t rings = 0;
  ASSERT_EQ(Run(Info(false, false), 1, rings), 0);
  const PathShape ringPath = ShapeOf(OpPath(rings));
  EXPECT_EQ(ringPath.retracts, 0);
  EXPECT_EQ(ringPath.surfaceMarkers, 0);  // the point-grid road never ran
  size_t ringCuts = 0;
  std::vector<P3> ringTips;
  for (const Move& m : ringPath.moves) {
    ringTips.insert(ringTips.end(), m.along.begin(), m.along.end());
    if (!m.cut) continue;
    ++ringCuts;
    for (const P3& p : {m.a, m.b}) EXPECT_NEAR(FromRollingCircle(Centre(p)), kFillet - kBall, kTol) << p.x << ", " << p.y << ", " << p.z;
    // Between its ends too, no centre farther from the rolling-ball circle than that: the ball
    // would reach into the fillet.
    for (const P3& p : m.along) EXPECT_LE(FromRollingCircle(Centre(p)), kFillet - kBall + kTol) << p.x << ", " << p.y << ", " << p.z;
  }
  EXPECT_GT(ringCuts, 100u);
  // No point along any move of the rings, the links over the face among them, takes the ball more
  // than the tolerance into the solid.
  P3 at{};
  const double deepest = Deepest(ringTips, &at);
  RecordProperty("rings_deepest_um", int(1000 * deepest));
  EXPECT_LE(deepest, kTol + 1e-9) << at.x << ", " << at.y << ", " << at.z;

  // The spiral: one pass climbing without a step down or a lift, from the fillet's foot to its top.
  int16_t spiral = 0;
  ASSERT_EQ(Run(Info(true, false), 2, spiral), 0);
  const PathShape spiralPath = ShapeOf(OpPath(spiral));
  EXPECT_EQ(spiralPath.retracts, 0);
  std::vector<P3> climb;
  for (const Move& m : spiralPath.moves)
    if (m.cut) climb.push_back(m.b);
  ASSERT_GT(climb.size(), 100u);
  for (size_t k = 1; k < climb.size(); ++k) EXPECT_GE(climb[k].z, climb[k - 1].z - 1e-6) << k;
  for (const P3& p : climb) EXPECT_NEAR(FromRollingCircle(Centre(p)), kFillet - kBall, kTol);
  for (const Move& m : spiralPath.moves)
    for (const P3& p : m.along) EXPECT_GE(FromPart(Centre(p)), kBall - kTol) << p.x << ", " << p.y << ", " << p.z;
  EXPECT_LT(climb.front().z, 0.5);
  EXPECT_GT(climb.back().z, kFillet - kBall - 0.5);

  // Posted and read without an error: every feed the interpreter makes ends where a move of the
  // operations starts or ends, to the program's three decimals.
  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  const InterpreterMoves read = nccheck::MovesOf(run);
  ASSERT_GT(read.feeds.size(), ringCuts / 2);
  std::vector<P3> ends;
  for (const PathShape* s : {&ringPath, &spiralPath})
    for (const Move& m : s->moves) ends.insert(ends.end(), {m.a, m.b});
  for (const std::vector<double>& f : read.feeds) {
    double nearest = 1e300;
    for (const P3& e : ends) nearest = std::min(nearest, std::hypot(e.x - f[0], e.y - f[1], e.z - f[2]));
    EXPECT_LE(nearest, 1e-3) << f[0] << ", " << f[1] << ", " << f[2];
  }
  // Along its feeds and arcs the ball keeps out of the part, within the program's decimals.
  for (const TPt3d& p : nccheck::PointsAlongMoves(run, kTol))
    EXPECT_GE(FromPart(Centre({p.x, p.y, p.z})), kBall - kTol - 1e-3) << p.x << ", " << p.y << ", " << p.z;
}

// The spiral at a stepover of 3: its points lie on the rings resampled about 3 apart along them,
// where the ball's centre sags into the fillet between them unless the spiral's steps are halved.
TEST_F(BlendFilletPartRs274, AWideSpiralKeepsTheBallOutOfThePartAlongEveryMove) {
  MakeBallTool(kBall);
  MakePart();
  if (HasFatalFailure()) return;
  Select({fillet_});
  trOpInfo info = Info(true, false);
  info.set(kStepoverField, 3.0);
  int16_t op = 0;
  ASSERT_EQ(Run(info, 1, op), 0);
  const PathShape path = ShapeOf(OpPath(op));
  EXPECT_EQ(path.retracts, 0);
  std::vector<P3> tips;
  size_t cuts = 0;
  for (const Move& m : path.moves) {
    tips.insert(tips.end(), m.along.begin(), m.along.end());
    if (!m.cut) continue;
    ++cuts;
    for (const P3& p : {m.a, m.b}) EXPECT_NEAR(FromRollingCircle(Centre(p)), kFillet - kBall, kTol) << p.x << ", " << p.y << ", " << p.z;
    for (const P3& p : m.along) EXPECT_LE(FromRollingCircle(Centre(p)), kFillet - kBall + kTol) << p.x << ", " << p.y << ", " << p.z;
  }
  EXPECT_GT(cuts, 50u);
  P3 at{};
  const double deepest = Deepest(tips, &at);
  RecordProperty("deepest_um", int(1000 * deepest));
  EXPECT_LE(deepest, kTol + 1e-9) << at.x << ", " << at.y << ", " << at.z;
}

// With the block's top face (no blend) the whole selection takes the point-grid road. The plane
// has no spline form and is passed over; the fillet's ring face is walked round by its iso lines
// with the ball on its normals, once as walked and once dropped onto the part.
TEST_F(BlendFilletPartRs274, TheGridRoadMachinesTheFilletAndTheTopFaceAndBothPost) {
  MakeBallTool(kBall);
  MakePart();
  if (HasFatalFailure()) return;
  Select({top_, fillet_});
  struct Reach {
    double turned = 0, lo = 1e300, hi = -1e300;
  };
  // Every ball centre of a cutting move rolls 2 (3 - 1) from the fillet's rolling-ball circle,
  // and none comes nearer the part than the ball's radius less the tolerance; one surface is
  // walked, the fillet's. The turns about the boss and the lowest and highest tip.
  auto check = [&](const PathShape& grid) {
    EXPECT_EQ(grid.surfaceMarkers, 1);
    Reach r;
    for (const Move& m : grid.moves) {
      if (!m.cut) continue;
      for (const P3& p : {m.a, m.b}) {
        EXPECT_NEAR(FromRollingCircle(Centre(p)), kFillet - kBall, kTol) << p.x << ", " << p.y << ", " << p.z;
        r.lo = std::min(r.lo, p.z), r.hi = std::max(r.hi, p.z);
      }
      for (const P3& p : m.along) EXPECT_GE(FromPart(Centre(p)), kBall - kTol) << p.x << ", " << p.y << ", " << p.z;
      r.turned += std::fabs(std::remainder(std::atan2(m.b.y, m.b.x) - std::atan2(m.a.y, m.a.x), 2 * kPi));
    }
    return r;
  };

  // As walked: lines round the whole ring at the stepover of 1 across the fillet's arc of
  // 3 pi / 2 (more than five turns about the boss), from the ball on the floor up to the ball
  // against the boss.
  int16_t walked = 0;
  ASSERT_EQ(Run(Info(false, false), 3, walked), 0);
  const PathShape walkedPath = ShapeOf(OpPath(walked));
  const Reach along = check(walkedPath);
  EXPECT_GT(along.turned, 5 * 2 * kPi);
  EXPECT_LT(along.lo, 0.2);
  EXPECT_GT(along.hi, kFillet - kBall - 0.2);

  // Dropped onto the part: the same rings but the one against the boss, where the ball dropped
  // from above meets the boss's top edge first (the drop height there is the boss's top) and the
  // line leaves the cut; the others stay on the fillet.
  int16_t dropped = 0;
  ASSERT_EQ(Run(Info(false, true), 4, dropped), 0);
  const PathShape droppedPath = ShapeOf(OpPath(dropped));
  const Reach down = check(droppedPath);
  EXPECT_GT(down.turned, 4 * 2 * kPi);
  EXPECT_LT(down.lo, 0.2);
  // No point of a cutting move, at its ends or between them, lies more than the tolerance below
  // the exact drop height. (That the ends rest on the part is the rolling-circle check above: along
  // the fillet's steep upper side a normal distance within the tolerance is a few times that in
  // height.)
  for (const Move& m : droppedPath.moves) {
    if (!m.cut) continue;
    for (const P3& p : m.along) EXPECT_LE(DropHeight(p.x, p.y) - Centre(p).z, kTol) << p.x << ", " << p.y << ", " << p.z;
  }

  // Posted and read without an error: every feed the interpreter makes ends where a move of the
  // operations starts or ends, to the program's three decimals.
  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  const InterpreterMoves read = nccheck::MovesOf(run);
  ASSERT_GT(read.feeds.size(), (walkedPath.cuts + droppedPath.cuts) / 2);
  std::vector<P3> ends;
  for (const PathShape* s : {&walkedPath, &droppedPath})
    for (const Move& m : s->moves) ends.insert(ends.end(), {m.a, m.b});
  for (const std::vector<double>& f : read.feeds) {
    double nearest = 1e300;
    for (const P3& e : ends) nearest = std::min(nearest, std::hypot(e.x - f[0], e.y - f[1], e.z - f[2]));
    EXPECT_LE(nearest, 1e-3) << f[0] << ", " << f[1] << ", " << f[2];
  }
  // Along its feeds and arcs the ball keeps out of the part, within the program's decimals.
  for (const TPt3d& p : nccheck::PointsAlongMoves(run, kTol))
    EXPECT_GE(FromPart(Centre({p.x, p.y, p.z})), kBall - kTol - 1e-3) << p.x << ", " << p.y << ", " << p.z;
}

TEST_F(BlendFilletPartRs274, ASelectionWithoutFacesOfMarkZeroHasNoFaceToMachine) {
  MakeBallTool(kBall);
  MakePart();
  if (HasFatalFailure()) return;
  GetSolidSelectList().Clear(false);
  GetSolidSelectList().AddWithValue(solid_, fillet_, kSolidListFace, 1, false);
  int16_t op = 0;
  EXPECT_EQ(Run(Info(false, false), 1, op), -5255);
  EXPECT_TRUE(OpPath(op).empty());
}

TEST_F(BlendFilletPartRs274, AProjectionThatFailsEndsTheRunWithItsStatusAndStoresNothing) {
  MakeBallTool(kBall);
  MakePart();
  if (HasFatalFailure()) return;
  Select({fillet_});
  SetBlendPassProjection([](CPath&, const trOpInfo&, int16_t, const std::set<uint32_t>&, bool (*)(), void (*)(double),
                            void (*)()) -> int16_t { return -5256; });
  int16_t op = 0;
  EXPECT_EQ(Run(Info(false, true), 1, op), -5256);
  EXPECT_TRUE(OpPath(op).empty());
}

}  // namespace
