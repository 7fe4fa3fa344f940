// A millimetre part surfaced by the kind-0 run itself: an OpenCASCADE block with a round along one
// top edge and a spherical dome, kept in the part's solid table; a surface process with a ball of
// diameter 10 from the part's tool table, an even stepover of 2, slab levels of at most 5 from the
// work piece's stock top; the run's operation posted with the shipped LinuxCNC post and read by
// LinuxCNC's interpreter. Oracles: the solid in closed form (two boxes, the round's cylinder and
// the dome's sphere, whose union it is), which gives how deep the ball reaches into it along the
// normal, at points along every move and every interpreted feed no farther apart than the
// tolerance, and the ball's exact resting height; the stock box; the slab planes worked out from the
// top, the lowest exact height and the step; the interpreter's own reading of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "document/op_link_queries.h"
#include "document/opcreate/process_geometry.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/run/posting_settings.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/surface_kind0.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/contour/contour_test_support.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"
#include "toolpaths/tests/solidsupport/surfaced_part.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;
using namespace Korvanex::PostEngine;

namespace {

using namespace surfacedpart;

// The run's top (mm): above the part, so that the first slab starts in the air.
constexpr double kTopZ = 12;

struct P3 {
  double x, y, z;
};

// Distance from p to the axis-aligned box [lo, hi].
double ToBox(const P3& p, const P3& lo, const P3& hi) {
  const double dx = std::max({lo.x - p.x, 0.0, p.x - hi.x}), dy = std::max({lo.y - p.y, 0.0, p.y - hi.y}),
               dz = std::max({lo.z - p.z, 0.0, p.z - hi.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The solid as four convex pieces: the block short of the round, the strip under it, the round's
// whole cylinder (it lies inside the other pieces but for its rounded quarter) and the sphere.
double ToPart(const P3& c) {
  const double a = ToBox(c, {-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY - kRound, 0});
  const double b = ToBox(c, {-kHalfX, kHalfY - kRound, -kDepth}, {kHalfX, kHalfY, -kRound});
  const double radial = std::max(std::hypot(c.y - (kHalfY - kRound), c.z + kRound) - kRound, 0.0);
  const double axial = std::max(std::fabs(c.x) - kHalfX, 0.0);
  const double cyl = std::hypot(radial, axial);
  const double sph = std::max(std::sqrt((c.x - kDomeX) * (c.x - kDomeX) + (c.y - kDomeY) * (c.y - kDomeY) + c.z * c.z) - kDome, 0.0);
  return std::min({a, b, cyl, sph});
}
// How deep the ball with its tip at t reaches into the part (0 when clear).
double Reach(const P3& t) { return std::max(0.0, kBall - ToPart({t.x, t.y, t.z + kBall})); }

// The lowest centre height at which the ball over (x, y) clears a box whose top is z over the XY
// rectangle, -inf when it never meets it.
double OnBoxTop(double x, double y, double x0, double y0, double x1, double y1, double z) {
  const double d = std::hypot(std::max({x0 - x, 0.0, x - x1}), std::max({y0 - y, 0.0, y - y1}));
  return d < kBall ? z + std::sqrt(kBall * kBall - d * d) : -1e300;
}
// The ball's exact resting height (its tip) over (x, y): the highest of the pieces' own.
double RestingTip(double x, double y) {
  double c = std::max(OnBoxTop(x, y, -kHalfX, -kHalfY, kHalfX, kHalfY - kRound, 0),
                      OnBoxTop(x, y, -kHalfX, kHalfY - kRound, kHalfX, kHalfY, -kRound));
  const double axial = std::max(std::fabs(x) - kHalfX, 0.0);
  if (axial < kBall) {
    const double rho = kRound + std::sqrt(kBall * kBall - axial * axial), dy = y - (kHalfY - kRound);
    if (std::fabs(dy) < rho) c = std::max(c, -kRound + std::sqrt(rho * rho - dy * dy));
  }
  const double s = std::hypot(x - kDomeX, y - kDomeY), R = kDome + kBall;
  if (s < R) c = std::max(c, std::sqrt(R * R - s * s));
  return c - kBall;
}

struct Move {
  P3 a, b;
  bool rapid;
  bool cut;  // outside every entry, link and retract bracket
  std::vector<P3> along;  // points along it no farther apart than the tolerance, ends included
};

std::vector<Move> MovesOf(const std::vector<CFeature>& path) {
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
    const bool rapid = f.type == kFeatRapid;
    out.push_back({{s.x, s.y, s.z}, {e.x, e.y, e.z}, rapid, depth == 0 && f.type == kFeatLine, {}});
    for (const TPt3d& p : e2etest::PointsAlongFeature(f, kTol)) out.back().along.push_back({p.x, p.y, p.z});
  }
  return out;
}

class SurfacedPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    StartSolidMillPart("surfaced.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
    if (HasFatalFailure()) return;
    savedBuilder_ = SetProcessGeometryBuilder(heldtest::Holders);
    heldtest::gShapes.clear();
#endif
  }
  void TearDown() override {
    if (!based_) return;
    if (started_) {
      heldtest::gShapes.clear();
      SetProcessGeometryBuilder(savedBuilder_);
    }
    EndSolidMillPart();
  }

  // Tool 1: a ball of diameter 10 mm in the part's tool table, in part units of u per mm.
  static void MakeBall(double u = 1) { MakeBallTool(kBall * u); }

  // The part in the solid table with all its faces picked as the drive faces.
  static void MakePart() {
    const CBiId part = SurfacedPartBody();
    ASSERT_NE(uint64_t(part), 0u) << BiError();
    SolidRec r;
    r.bodyId = uint64_t(part);
    r.cs = int16_t(GetCurOpCS());
    const int32_t s = AddSolidToList(r, "part");
    ASSERT_GT(s, 0);
    SetSolidType(s, 0);
    int faces = 0;
    for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next(), ++faces)
      GetSolidSelectList().AddWithValue(s, f.entity(), kSolidListFace, 0, false);
    ASSERT_GE(faces, 8);
  }

  void SetStock(const P3& lo, const P3& hi) {
    CBox3d box;
    box.min = {lo.x, lo.y, lo.z};
    box.max = {hi.x, hi.y, hi.z};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, box));
  }

  // The process record, its lengths in part units of u per mm.
  static trOpInfo SurfaceInfo(double u = 1) { return surfacedpart::SurfaceInfo(kTopZ, u); }

  // The run on process `process` made of info with tool 1: its result and operation.
  static int16_t Run(const trOpInfo& info, int16_t& op, int16_t process = 1) {
    MakeProcess(process, info, 1);
    op = 0;
    return RunSurfaceKind0(info, process, op);
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D10 Z0\n";
    return path;
  }

  ProcessGeometryBuilder savedBuilder_ = nullptr;
};

TEST_F(SurfacedPartRs274, TheRunSurfacesThePartInSlabsWithoutGougingAndPostsAProgramTheInterpreterReads) {
  MakeBall();
  MakePart();
  SetStock({-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY, kTopZ});
  if (HasFatalFailure()) return;
  int16_t op = 0;
  ASSERT_EQ(Run(SurfaceInfo(), op), 0);
  ASSERT_GT(op, 0);
  CBox3d after;
  ASSERT_TRUE(GetWPStockBox(wp_, 0, after));
  EXPECT_EQ(after.min.z, -kDepth) << "the stock box is as it was";
  const std::vector<Move> moves = MovesOf(OpPath(op));
  std::vector<Move> cuts;
  for (const Move& m : moves)
    if (m.cut) cuts.push_back(m);
  ASSERT_GT(cuts.size(), 100u);

  // Every move, links and rapids among them: the ball never reaches into the part beyond the
  // tolerance, its centre stays over the stock box and under the clearance plane.
  for (const Move& m : moves)
    for (const P3& p : m.along) {
      EXPECT_LE(Reach(p), kTol + 1e-9) << p.x << ", " << p.y << ", " << p.z;
      EXPECT_LE(std::fabs(p.x), kHalfX + 1e-9) << p.x << ", " << p.y;
      EXPECT_LE(std::fabs(p.y), kHalfY + 1e-9) << p.x << ", " << p.y;
      EXPECT_LE(p.z, kClearance + 1e-9);
    }

  // The slabs: from the top Z down to the lowest resting height over the passes (on the round at
  // the box's edge, y 10), in as few equal steps of at most 5 as cover it.
  double lowest = 1e300;
  for (const Move& c : cuts) lowest = std::min({lowest, c.a.z, c.b.z});
  const double exactLowest = RestingTip(0, kHalfY);
  EXPECT_NEAR(lowest, exactLowest, kTol);
  const int count = int(std::ceil((kTopZ - lowest) / kDepthStep));
  ASSERT_EQ(count, 3);
  const double step = (kTopZ - lowest) / count;
  int slab = 0;
  std::set<long> lastLevelPlanes;
  for (const Move& c : cuts) {
    const double lo = std::min(c.a.z, c.b.z), hi = std::max(c.a.z, c.b.z);
    while (slab < count - 1 && lo < kTopZ - (slab + 1) * step - kTol) ++slab;
    const double bottom = slab == count - 1 ? lowest : kTopZ - (slab + 1) * step;
    EXPECT_GE(lo, bottom - kTol) << "slab " << slab;
    EXPECT_LE(hi, bottom + step + kTol) << "slab " << slab;
    // Under the stock top, and where the part lies below the slab's floor the ball runs on it:
    // never higher than the part's exact resting height or the floor, whichever is higher.
    for (const P3& p : {c.a, c.b}) {
      EXPECT_LE(p.z, kTopZ + kTol);
      EXPECT_LE(p.z, std::max(RestingTip(p.x, p.y), bottom) + kTol) << p.x << ", " << p.y << ", " << p.z;
    }
    if (slab == count - 1 && std::fabs(c.a.y - c.b.y) < 1e-9) lastLevelPlanes.insert(std::lround(c.a.y * 1e6));
  }
  EXPECT_EQ(slab, count - 1);
  // The last level's passes one stepover apart across the whole box.
  ASSERT_GE(lastLevelPlanes.size(), 9u);
  for (auto it = std::next(lastLevelPlanes.begin()); it != lastLevelPlanes.end(); ++it)
    EXPECT_NEAR((*it - *std::prev(it)) * 1e-6, kStepover, 1e-6);

  // Posted with the shipped post and read by the interpreter: a millimetre program whose every
  // feed ends where a move of the operation does and keeps the ball clear of the part.
  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_NE(lines[3].find("G21"), std::string::npos) << lines[3];
  const InterpreterMoves read = nccheck::MovesOf(run);
  size_t feedsOfOp = 0;
  for (const Move& m : moves) feedsOfOp += m.rapid ? 0 : 1;
  EXPECT_GE(read.feeds.size(), feedsOfOp * 9 / 10);
  constexpr double kPrinted = 1e-3;  // three decimals
  std::vector<P3> ends;
  for (const Move& m : moves) ends.push_back(m.b);
  std::sort(ends.begin(), ends.end(), [](const P3& a, const P3& b) { return a.x < b.x; });
  // Along its feeds and arcs, not only at their ends.
  for (const TPt3d& p : nccheck::PointsAlongMoves(run, kTol))
    EXPECT_LE(Reach({p.x, p.y, p.z}), kTol + kPrinted) << p.x << ", " << p.y << ", " << p.z;
  for (const std::vector<double>& f : read.feeds) {
    const P3 p{f[0], f[1], f[2]};
    EXPECT_LE(std::fabs(p.x), kHalfX + kPrinted);
    EXPECT_LE(std::fabs(p.y), kHalfY + kPrinted);
    EXPECT_LE(p.z, kTopZ + kTol + kPrinted);
    double nearest = 1e300;
    for (auto it = std::lower_bound(ends.begin(), ends.end(), p.x - kPrinted, [](const P3& e, double x) { return e.x < x; });
         it != ends.end() && it->x <= p.x + kPrinted; ++it)
      nearest = std::min(nearest, std::hypot(it->x - p.x, it->y - p.y, it->z - p.z));
    EXPECT_LE(nearest, kPrinted) << p.x << ", " << p.y << ", " << p.z;
  }
}

TEST_F(SurfacedPartRs274, LimitedToTheStockBoxTheRunCutsOnlyUnderItsTopAndLeavesTheBoxAsItWas) {
  MakeBall();
  MakePart();
  // The stock's top at 3 cuts the dome (top 6); nothing else stands above it.
  SetStock({-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY, 3});
  if (HasFatalFailure()) return;
  trOpInfo info = SurfaceInfo();
  info.set(kTopZField, 3.0);
  int16_t op = 0;
  ASSERT_EQ(Run(info, op), 0);
  CBox3d after;
  ASSERT_TRUE(GetWPStockBox(wp_, 0, after));
  EXPECT_EQ(after.min.z, -kDepth);
  EXPECT_EQ(after.max.z, 3);
  EXPECT_EQ(after.min.x, -kHalfX);
  EXPECT_EQ(after.max.y, kHalfY);
  const std::vector<Move> moves = MovesOf(OpPath(op));
  size_t cuts = 0;
  for (const Move& m : moves) {
    for (const P3& p : m.along) EXPECT_LE(Reach(p), kTol + 1e-9) << p.x << ", " << p.y << ", " << p.z;
    if (!m.cut) continue;
    ++cuts;
    for (const P3& p : {m.a, m.b}) EXPECT_LE(p.z, 3 + kTol) << p.x << ", " << p.y << ", " << p.z;
  }
  EXPECT_GT(cuts, 10u);
}

TEST_F(SurfacedPartRs274, AStockBoxBelowThePartLeavesNothingToCut) {
  MakeBall();
  MakePart();
  // The stock lies wholly under the part's lowest point: every level is above the stock's top.
  SetStock({-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY, -7});
  if (HasFatalFailure()) return;
  int16_t op = 0;
  EXPECT_EQ(Run(SurfaceInfo(), op), -5265);
  EXPECT_GT(op, 0);
  for (const Move& m : MovesOf(OpPath(op))) EXPECT_TRUE(m.rapid) << m.a.x << ", " << m.a.y << ", " << m.a.z;
}

TEST_F(SurfacedPartRs274, CrossingBoundaryChainsEndTheRunAfterItsOperationWasMade) {
  MakeBall();
  MakePart();
  SetStock({-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY, kTopZ});
  if (HasFatalFailure()) return;
  auto rect = [](double x0, double y0, double x1, double y1) {
    using heldtest::Line;
    return std::vector<CFeature>{Line({x0, y0, 0}, {x1, y0, 0}), Line({x1, y0, 0}, {x1, y1, 0}),
                                 Line({x1, y1, 0}, {x0, y1, 0}), Line({x0, y1, 0}, {x0, y0, 0})};
  };
  heldtest::gShapes = {rect(-12, -8, 8, 8), rect(0, -4, 14, 4)};
  int16_t op = 0;
  EXPECT_EQ(Run(SurfaceInfo(), op), -5279);
  EXPECT_GT(op, 0);
  // One boundary inside the other is sound.
  heldtest::gShapes = {rect(-12, -8, 8, 8), rect(-4, -4, 4, 4)};
  int16_t op2 = 0;
  EXPECT_EQ(Run(SurfaceInfo(), op2, 2), 0);
  EXPECT_GT(op2, op);
}

TEST_F(SurfacedPartRs274, InsideACircularBoundaryEveryCutStaysInTheCircle) {
  MakeBall();
  MakePart();
  SetStock({-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY, kTopZ});
  if (HasFatalFailure()) return;
  // A whole circle about the dome's centre, wider than the dome, drawn as one arc.
  constexpr double kCircle = 7;
  const TPt3d start{kDomeX + kCircle, kDomeY, 0};
  heldtest::gShapes = {{MakeArcFeature(start, start, {kDomeX, kDomeY, 0}, kCircle, 1)}};
  int16_t op = 0;
  ASSERT_EQ(Run(SurfaceInfo(), op), 0);
  size_t cuts = 0;
  double widest = 0;
  for (const Move& m : MovesOf(OpPath(op))) {
    for (const P3& p : m.along) EXPECT_LE(Reach(p), kTol + 1e-9) << p.x << ", " << p.y << ", " << p.z;
    if (!m.cut) continue;
    ++cuts;
    for (const P3& p : {m.a, m.b}) {
      const double r = std::hypot(p.x - kDomeX, p.y - kDomeY);
      EXPECT_LE(r, kCircle + kTol) << p.x << ", " << p.y << ", " << p.z;
      widest = std::max(widest, r);
    }
  }
  EXPECT_GT(cuts, 10u);
  // The passes reach the circle: the boundary trims them, it does not merely hold them.
  EXPECT_GT(widest, kCircle - kStepover);
}

TEST_F(SurfacedPartRs274, TheSamePartInInchesGivesTheSameToolpathScaled) {
  MakeBall();
  MakePart();
  // The stock's top at 3 through the dome keeps the runs short.
  SetStock({-kHalfX, -kHalfY, -kDepth}, {kHalfX, kHalfY, 3});
  if (HasFatalFailure()) return;
  trOpInfo mm = SurfaceInfo();
  mm.set(kTopZField, 3.0);
  int16_t opMm = 0;
  ASSERT_EQ(Run(mm, opMm), 0);
  const std::vector<Move> inMm = MovesOf(OpPath(opMm));

  // The same solid (the modeller keeps it in metres) in an inch part: the part's lengths, the
  // tool's and the stock box's in inches.
  constexpr double u = 1 / 25.4;
  SetPartUnits(true);
  SetModellerScale(true);
  SetMTlRad(1, kBall * u);
  SetStock({-kHalfX * u, -kHalfY * u, -kDepth * u}, {kHalfX * u, kHalfY * u, 3 * u});
  if (HasFatalFailure()) return;
  trOpInfo inch = SurfaceInfo(u);
  inch.set(kTopZField, 3 * u);
  int16_t opInch = 0;
  ASSERT_EQ(Run(inch, opInch, 2), 0);
  const std::vector<Move> inInch = MovesOf(OpPath(opInch));

  // Scaled to millimetres the two paths are the same move for move: the same kinds of motion
  // in the same order, every end within a millionth of a millimetre (a part's lengths scaled by
  // 25.4 and back round in the last digits, and the faces' tessellation with them).
  ASSERT_GT(inMm.size(), 10u);
  ASSERT_EQ(inInch.size(), inMm.size());
  for (size_t i = 0; i < inMm.size(); ++i) {
    const Move &a = inMm[i], &b = inInch[i];
    EXPECT_EQ(b.rapid, a.rapid) << "move " << i;
    EXPECT_EQ(b.cut, a.cut) << "move " << i;
    for (const auto& [p, q] : {std::pair{a.a, b.a}, std::pair{a.b, b.b}}) {
      EXPECT_LE(std::hypot(p.x - q.x / u, p.y - q.y / u, p.z - q.z / u), 1e-6) << "move " << i << " at " << p.x << ", " << p.y << ", " << p.z;
    }
  }
}

}  // namespace
