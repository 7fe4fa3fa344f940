// A millimetre part machined between two drive curves by the kind-1 run itself: an OpenCASCADE
// block with a spherical dome, kept in the part's solid table; two concentric circles drawn
// around the dome and selected, a ball of diameter 6 from the part's tool table, passes along the
// curves one after another (zig-zag off); the run's operation posted with the shipped LinuxCNC
// post and read by LinuxCNC's interpreter. Oracles: the ball's exact resting height over the
// part and how deep the ball reaches into it, both in closed form (the block and the dome's
// sphere, whose union it is), the depth at points along every move and every interpreted feed
// no farther apart than the tolerance; the circles' radii, and the interpreter's own reading of
// the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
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
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/surface_kind1.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;

namespace {

// The part (mm): the block [-20, 20] x [-20, 20] x [-10, 0] with a dome of radius 6 about the
// origin. The drive circles: radii 12 and 4 about the dome's axis.
constexpr double kHalf = 20, kDepth = 10, kDome = 6;
constexpr double kOuter = 12, kInner = 4;
constexpr double kBall = 3;  // diameter 6
constexpr double kTol = 0.05, kStepover = 2.5;
constexpr double kRetract = 20, kClearance = 25;

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<int32_t> kSurfaceKind{425};
constexpr OpInfoField<double> kStepoverField{465};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<int32_t> kOutputMode{3300};
constexpr OpInfoField<double> kSegmentTolerance{3304};
constexpr OpInfoField<int32_t> kPassMode{3336};
constexpr OpInfoField<int32_t> kSpiral{3340};
constexpr OpInfoField<int32_t> kLinkType{3360};

struct P3 {
  double x, y, z;
};

// The ball's exact resting height (its tip) over (x, y): on the block's top, or on the dome.
double RestingTip(double x, double y) {
  const double s = std::hypot(x, y), R = kDome + kBall;
  const double dome = s < R ? std::sqrt(R * R - s * s) - kBall : -1e300;
  return std::max(0.0, dome);
}

// How deep the ball with its tip at t reaches into the part (0 when clear): the ball's radius less
// the distance from its centre to the union of the block and the dome's sphere.
double Reach(const P3& t) {
  const P3 c{t.x, t.y, t.z + kBall};
  const double dx = std::max(std::fabs(c.x) - kHalf, 0.0), dy = std::max(std::fabs(c.y) - kHalf, 0.0);
  const double dz = std::max({-kDepth - c.z, 0.0, c.z});
  const double block = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double sphere = std::max(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) - kDome, 0.0);
  return std::max(0.0, kBall - std::min(block, sphere));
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
    out.push_back({{s.x, s.y, s.z}, {e.x, e.y, e.z}, f.type == kFeatRapid, depth == 0 && f.type == kFeatLine, {}});
    for (const TPt3d& p : e2etest::PointsAlongFeature(f, kTol)) out.back().along.push_back({p.x, p.y, p.z});
  }
  return out;
}

class DriveCurvesPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    StartSolidMillPart("drivecurves.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
#endif
  }
  void TearDown() override {
    if (!based_) return;
    EndSolidMillPart();
  }

  static void MakeBall() { MakeBallTool(kBall); }

  // The part in the solid table with all its faces picked as the drive faces.
  static void MakePart() {
    const double m = 0.001;
    const CBiId block = BiPrimitiveBlock({-kHalf * m, -kHalf * m, -kDepth * m}, {kHalf * m, kHalf * m, 0});
    ASSERT_NE(uint64_t(block), 0u);
    const CBiId dome = BiPrimitiveSphere({0, 0, 0}, kDome * m);
    const CBiId part = BiBoolean(block, dome, kBiUnion);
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
    ASSERT_GE(faces, 6);
  }

  void SetStock() {
    CBox3d box;
    box.min = {-kHalf, -kHalf, -kDepth};
    box.max = {kHalf, kHalf, kDome + 2};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, box));
  }

  static trOpInfo CurveInfo() {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(4);
    info.set(kSurfaceKind, 1);
    info.set(kRetractLevel, kRetract);
    info.set(kClearanceLevel, kClearance);
    info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
    info.set(OpInfoSurface::kFeed, 600.0);
    info.set(OpInfoSurface::kEntryFeed, 200.0);
    info.set(OpInfoSurface::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoSurface::kOwnTolerance, kTol);
    for (int32_t at : {3276, 3284, 3292}) info.set(OpInfoField<double>{at}, kTol);
    info.set(kFloorZ, 0.0);  // the curves are flattened onto Z 0
    info.set(kStepoverField, kStepover);
    info.set(kZigZag, uint8_t(0));
    info.set(kPassMode, int32_t(0));  // along the curves
    info.set(kSpiral, int32_t(0));
    info.set(kLinkType, int32_t(0));
    info.set(kOutputMode, int32_t(1));
    info.set(kSegmentTolerance, kTol / 10);
    return info;
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D6 Z0\n";
    return path;
  }

};

TEST_F(DriveCurvesPartRs274, PassesBetweenTwoCirclesRestOnThePartAndPostAProgramTheInterpreterReads) {
  MakeBall();
  MakePart();
  SetStock();
  if (HasFatalFailure()) return;
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(Circle({0, 0, 0}, kOuter, 1), false);
  GetGeoSelectList().Add(Circle({0, 0, 0}, kInner, 1), false);
  const trOpInfo info = CurveInfo();
  MakeProcess(1, info, 1);
  int16_t op = 0;
  ASSERT_EQ(RunSurfaceKind1(info, 1, op), 0);
  ASSERT_GT(op, 0);

  const std::vector<Move> moves = MovesOf(OpPath(op));
  std::vector<Move> cuts;
  for (const Move& m : moves)
    if (m.cut) cuts.push_back(m);
  ASSERT_GT(cuts.size(), 50u);

  // No move, links and rapids among them, takes the ball more than the tolerance into the part
  // (measured along the surface normal, as the cut tolerance is: on the dome's flanks the height
  // a normal gap gives grows with the slope); the cutting moves rest on the part, no higher than
  // the tolerance above the ball's exact resting height, within the band between the circles.
  double nearest = 1e300, farthest = 0;
  for (const Move& m : moves)
    for (const P3& p : m.along) {
      EXPECT_LE(Reach(p), kTol + 1e-9) << p.x << ", " << p.y << ", " << p.z;
      // Where the ball rests on the block's top alone the height itself is within the tolerance.
      if (std::hypot(p.x, p.y) >= kDome + kBall) EXPECT_GE(p.z, -kTol) << p.x << ", " << p.y;
      EXPECT_LE(p.z, kClearance + 1e-9);
    }
  for (const Move& c : cuts)
    for (const P3& p : {c.a, c.b}) {
      EXPECT_LE(p.z, RestingTip(p.x, p.y) + kTol) << p.x << ", " << p.y << ", " << p.z;
      const double r = std::hypot(p.x, p.y);
      EXPECT_LE(r, kOuter + kTol) << p.x << ", " << p.y;
      EXPECT_GE(r, kInner - kTol) << p.x << ", " << p.y;
      nearest = std::min(nearest, r);
      farthest = std::max(farthest, r);
    }
  // The first pass runs on the outer circle, the last on the inner one.
  EXPECT_NEAR(farthest, kOuter, kTol);
  EXPECT_NEAR(nearest, kInner, kTol);
  // 8 / 2.5 + 1.5 = 4.7: four passes at radii 12 - 8 i / 3, each with cuts at its own radius.
  for (int i = 0; i < 4; ++i) {
    const double want = kOuter - (kOuter - kInner) * i / 3;
    bool found = false;
    for (const Move& c : cuts) found = found || std::fabs(std::hypot(c.b.x, c.b.y) - want) < kTol;
    EXPECT_TRUE(found) << "no pass at radius " << want;
  }

  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_NE(lines[3].find("G21"), std::string::npos) << lines[3];
  const InterpreterMoves read = nccheck::MovesOf(run);
  ASSERT_GT(read.feeds.size(), cuts.size() / 2);
  constexpr double kPrinted = 1e-3;
  // Along its feeds and arcs, not only at their ends.
  for (const TPt3d& p : nccheck::PointsAlongMoves(run, kTol)) {
    EXPECT_LE(Reach({p.x, p.y, p.z}), kTol + kPrinted) << p.x << ", " << p.y << ", " << p.z;
    EXPECT_LE(std::hypot(p.x, p.y), kHalf + kPrinted);
  }
}

}  // namespace
