// A millimetre part of one B-spline sheet (6 x 6 bicubic poles, trimmed by a circle of its
// parameter plane) machined through its spline form by the point-grid road: the sheet kept on
// OpenCASCADE in the part's solid table and picked as the drive face, its passes built from the
// blend-face tables and laid out by the pass driver with a ball of diameter 6, once as written
// along the surface and once dropped onto the part by the drop-cutter module of the program
// folder; both operations posted with the shipped LinuxCNC post and read by LinuxCNC's
// interpreter. Oracles: the modeller's own projection of a point onto the sheet (the ball's
// centre lies the ball's radius from the surface, its foot inside the trim circle) and the
// interpreter's own reading of the program.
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
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/solidsupport/blend_tables.h"
#include "toolpaths/surfacepasses/grid_road.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;

namespace {

constexpr double kBall = 3;  // diameter 6
constexpr double kTol = 0.05, kStepover = 5;
constexpr double kRetract = 20, kClearance = 25;
// The trim circle in the sheet's own parameters.
constexpr double kCentre = 0.5, kRadius = 0.3;

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kClearanceLevel{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kStepoverField{465};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<uint8_t> kProject{3352};

struct P3 {
  double x, y, z;
};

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

// The sheet (metres): poles 0.01 apart in x and y, heights 0.003 sin(i) cos(j), over the knots 0,
// 1/3, 2/3, 1 both ways, trimmed by the circle about (0.5, 0.5) of radius 0.3 of its parameters.
CBiId MakeTrimmedSheet() {
  const double ku[10] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
  std::vector<SBiSplineControl> poles;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) poles.push_back({0.01 * i, 0.01 * j, 0.003 * std::sin(i) * std::cos(j), 1});
  const double w = std::sqrt(0.5), c = kCentre, r = kRadius;
  const double xy[9][3] = {{c + r, c, 1},     {c + r, c + r, w}, {c, c + r, 1},     {c - r, c + r, w}, {c - r, c, 1},
                           {c - r, c - r, w}, {c, c - r, 1},     {c + r, c - r, w}, {c + r, c, 1}};
  SBiSplineLoop2 loop;
  loop.curves.resize(1);
  SBiSplineCurve& circle = loop.curves[0];
  circle.degree = 2, circle.rational = 1, circle.closed = 1;
  circle.n_controls = 9;
  circle.controls = new double[36];
  for (int k = 0; k < 9; ++k) {
    circle.controls[4 * k] = xy[k][0], circle.controls[4 * k + 1] = xy[k][1];
    circle.controls[4 * k + 2] = 0, circle.controls[4 * k + 3] = xy[k][2];
  }
  const double kc[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  circle.n_knots = 12;
  circle.knots = new double[12];
  std::copy(kc, kc + 12, circle.knots);
  return BiSheetSurf(0, 0, 0, 3, 3, 10, 10, 6, 6, ku, ku, poles.data(), 1, &loop, 0, 0);
}

class GridSheetPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    StartSolidMillPart("gridsheet.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
#endif
  }
  void TearDown() override {
    if (!based_) return;
    EndSolidMillPart();
  }

  static void MakeBall() { MakeBallTool(kBall); }

  // The sheet in the solid table, its face picked as the drive face.
  void MakePart() {
    const CBiId sheet = MakeTrimmedSheet();
    ASSERT_NE(uint64_t(sheet), 0u) << BiError();
    SolidRec r;
    r.bodyId = uint64_t(sheet);
    r.cs = int16_t(GetCurOpCS());
    solid_ = AddSolidToList(r, "sheet");
    ASSERT_GT(solid_, 0);
    SetSolidType(solid_, 0);
    const CBiFace f = CBiBody(GetSolidBiId(solid_)).face_n(0);
    ASSERT_TRUE(f.is());
    GetSolidSelectList().AddWithValue(solid_, f.entity(), kSolidListFace, 0, false);
    CBox3d box;
    box.min = {0, 0, -10};
    box.max = {50, 50, 5};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, box));
  }

  static trOpInfo GridInfo(bool project) {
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
    info.set(kTopZ, 5.0);
    info.set(kFloorZ, -10.0);
    info.set(kStepoverField, kStepover);
    info.set(kZigZag, uint8_t(1));
    info.set(kProject, uint8_t(project ? 1 : 0));
    return info;
  }

  // The road's run on a new operation of process `process`: the tables of the picked face, the
  // passes and the driver. The driver's status.
  static int16_t Run(const trOpInfo& info, int16_t process, int16_t& op) {
    MakeProcess(process, info, 1);
    op = NewOpFromProcess(process, CProcGeoID{});
    EXPECT_GT(op, 0);
    SetOpInfo(op, info);
    GridPassRun run;
    int32_t count = 0;
    EXPECT_EQ(BuildBlendFaceTables(run.road.tables, &info, count), 0);
    EXPECT_EQ(count, 1);
    const int16_t built = BuildGridPasses(run, count, 1, info);
    EXPECT_EQ(built, 0);
    if (built != 0) return built;
    return GridPassDriver(run, op, count, info, nullptr, nullptr, nullptr);
  }

  // The ball's centre over tip t projected onto the sheet by the modeller: its distance from the
  // surface (mm) and the foot's distance from the trim circle's centre in the sheet's parameters.
  void Measure(const P3& t, double& distance, double& fromCentre) const {
    const CBiFace face = CBiBody(GetSolidBiId(solid_)).face_n(0);
    const CBiPoint c{t.x / 1000, t.y / 1000, (t.z + kBall) / 1000};
    double u = 0, v = 0;
    CBiPoint foot;
    ASSERT_NE(face.param(c, &u, &v), 0);
    ASSERT_NE(face.eval(u, v, &foot), 0);
    distance = std::hypot(c.x - foot.x, c.y - foot.y, c.z - foot.z) * 1000;
    fromCentre = std::hypot(u - kCentre, v - kCentre);
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D6 Z0\n";
    return path;
  }

  int32_t solid_ = 0;
};

TEST_F(GridSheetPartRs274, ATrimmedSheetIsMachinedAlongItsSurfaceAndDroppedOntoItAndBothPost) {
  MakeBall();
  MakePart();
  if (HasFatalFailure()) return;
  // A part tolerance in the sheet's parameters: the sheet spans about 50 mm over its unit box.
  constexpr double kParamTol = kTol / 50;

  // Along the surface: every tool position puts the ball's centre at its radius from the sheet,
  // the foot inside the trim circle.
  int16_t along = 0;
  ASSERT_EQ(Run(GridInfo(false), 1, along), 0);
  const std::vector<Move> written = MovesOf(OpPath(along));
  size_t cuts = 0;
  for (const Move& m : written) {
    if (!m.cut) continue;
    ++cuts;
    for (const P3& p : {m.a, m.b}) {
      double d = 0, r = 0;
      ASSERT_NO_FATAL_FAILURE(Measure(p, d, r));
      EXPECT_NEAR(d, kBall, kTol) << p.x << ", " << p.y << ", " << p.z;
      EXPECT_LE(r, kRadius + kParamTol) << p.x << ", " << p.y << ", " << p.z;
    }
    // Between its ends the chord never takes the ball into the sheet.
    for (const P3& p : m.along) {
      double d = 0, r = 0;
      ASSERT_NO_FATAL_FAILURE(Measure(p, d, r));
      EXPECT_GE(d, kBall - kTol) << p.x << ", " << p.y << ", " << p.z;
    }
  }
  ASSERT_GT(cuts, 20u);  // the disc's lines at the stepover, each of several chords

  // Dropped onto the part: wherever the ball's nearest point of the sheet lies inside the trim,
  // the ball touches the sheet at the ends of each move (within the tolerance) and never cuts
  // into it anywhere along the move.
  int16_t dropped = 0;
  ASSERT_EQ(Run(GridInfo(true), 2, dropped), 0);
  const std::vector<Move> projected = MovesOf(OpPath(dropped));
  size_t inside = 0, projectedCuts = 0;
  for (const Move& m : projected) {
    if (!m.cut) continue;
    ++projectedCuts;
    for (const P3& p : m.along) {
      double d = 0, r = 0;
      ASSERT_NO_FATAL_FAILURE(Measure(p, d, r));
      if (r > kRadius) continue;
      ++inside;
      EXPECT_GE(d, kBall - kTol) << p.x << ", " << p.y << ", " << p.z;
      const bool end = (p.x == m.a.x && p.y == m.a.y && p.z == m.a.z) || (p.x == m.b.x && p.y == m.b.y && p.z == m.b.z);
      if (end) EXPECT_LE(d, kBall + kTol) << p.x << ", " << p.y << ", " << p.z;
    }
  }
  EXPECT_GT(projectedCuts, 20u);
  EXPECT_GT(inside, 2 * projectedCuts);

  // Posted and read: every feed the interpreter makes ends where a move of the two operations
  // starts or ends (the plunge onto a pass ends at its first point), to the program's three
  // decimals.
  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_NE(lines[3].find("G21"), std::string::npos) << lines[3];
  const InterpreterMoves read = nccheck::MovesOf(run);
  ASSERT_GT(read.feeds.size(), (cuts + projectedCuts) / 2);
  std::vector<P3> ends;
  for (const std::vector<Move>* ms : {&written, &projected})
    for (const Move& m : *ms) ends.insert(ends.end(), {m.a, m.b});
  constexpr double kPrinted = 1e-3;
  for (const std::vector<double>& f : read.feeds) {
    double nearest = 1e300;
    for (const P3& e : ends) nearest = std::min(nearest, std::hypot(e.x - f[0], e.y - f[1], e.z - f[2]));
    EXPECT_LE(nearest, kPrinted) << f[0] << ", " << f[1] << ", " << f[2];
  }
}

}  // namespace
