// Blend passes of LINE XYZIJK moves dropped onto a block with a half-sphere boss, made on
// OpenCASCADE in the solid table and cut by the drop-cutter module of the program folder.
// Oracles: the exact height of a ball's tip over a plane with a half sphere on it,
// max(0, sqrt((R + r)^2 - rho^2) - r), and its exact distance from that part; the links and
// failures are read off the written path against what each case must give.
#include "toolpaths/surfacepasses/blend_projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/operations.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/solidsupport/mill_run_services.h"
#include "solids/tests/table/part_solid.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr int16_t kTool = runtest::kRunTool;
constexpr double kBoss = 0.5;  // the half sphere's radius, inches, centred at the origin
constexpr double kBall = 0.125;
constexpr double kTol = 0.001;
constexpr double kClearanceZ = 2;
constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};

double TipHeight(double x, double y) {
  const double rho = std::hypot(x, y), R = kBoss + kBall;
  if (rho >= R) return 0;
  return std::max(0.0, std::sqrt(R * R - rho * rho) - kBall);
}

// The surface normal where the ball whose tip is over (x, y) touches the part.
TPt3d ContactNormal(double x, double y) {
  const double h = TipHeight(x, y);
  if (h <= 0) return {0, 0, 1};
  const TPt3d c{x, y, h + kBall};
  return c * (1 / std::sqrt(Dot(c, c)));
}

// How far the ball whose tip is at p lies from the part (negative: it cuts into it).
double Clearance(const TPt3d& p) {
  const TPt3d c{p.x, p.y, p.z + kBall};
  return std::min(c.z, std::sqrt(Dot(c, c)) - kBoss) - kBall;
}

CFeature Pass(const TPt3d& a, const TPt3d& b, const TPt3d& na, const TPt3d& nb) {
  CFeature line, f;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start(a);
  line.set_end(b);
  CFeature::add_ijk(line, na, nb, f);
  return f;
}

CFeature Rapid(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatRapid);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

class BlendPassProjection : public holetest::HolePartTest {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the surfacing module is not built");
#else
    HolePartTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    tooltest::Place<tooltest::BallEndMill>(kTool)->SetRad(kBall);
    services_.Install();
    started_ = true;
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    if (!SolidTableLoaded()) {
      ASSERT_TRUE(LoadSolidTable());
    }
    SetModellerScale(true);
    GetSolidSelectList().Clear(false);
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    const double in = 0.0254;
    const CBiId block = BiPrimitiveBlock({-1.5 * in, -1.5 * in, -1 * in}, {1.5 * in, 1.5 * in, 0});
    const CBiId sphere = BiPrimitiveSphere(CBiPoint{0, 0, 0}, kBoss * in);
    ASSERT_NE(uint64_t(block), 0u);
    ASSERT_NE(uint64_t(sphere), 0u);
    const CBiId part = BiBoolean(block, sphere, kBiUnion);
    ASSERT_NE(uint64_t(part), 0u);
    const int32_t solid = solidtest::AddPartSolid(uint64_t(part), int16_t(cs_), "part");
    ASSERT_GT(solid, 0);
    solid_ = solid;
    SelectAllBut(0);
    const CBiBody body(GetSolidBiId(solid));
    for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next()) {
      CBox3d b;
      GetFaceBoxInOpCS(f, GetSolidCS(solid), b);
      if (b.max.z > kBoss / 2) bossFace_ = uint32_t(f.entity());
    }
    ASSERT_NE(bossFace_, 0u);
    info_ = MillInfo(4);
    info_.set(OpInfoCommon::kTolerance, kTol);
    info_.set(kClearance, kClearanceZ);
    info_.set(kApproach, 0.5);
    info_.set(kTopZ, 0.0);
    info_.set(kFloorZ, -0.5);
    MakeProcess(1, info_, kTool);
    op_ = NewOpFromProcess(1, CProcGeoID{});
    ASSERT_GT(op_, 0);
    SetOpInfo(op_, info_);
    ASSERT_TRUE(passes_.open(2, -1));
#endif
  }
  void TearDown() override {
    if (!started_) return;
    if (passes_.is_open()) passes_.close();
    GetSolidSelectList().Clear(false);
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    bi::InstallTestKit();
    services_.Restore();
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }
  // Passes along y from x0 to x1 in steps, on the tip heights with the contact normals.
  void Row(double y, double x0, double x1, int steps) {
    for (int i = 0; i < steps; ++i) {
      const double a = x0 + (x1 - x0) * i / steps, b = x0 + (x1 - x0) * (i + 1) / steps;
      passes_.append(Pass({a, y, TipHeight(a, y)}, {b, y, TipHeight(b, y)}, ContactNormal(a, y), ContactNormal(b, y)));
    }
  }
  std::vector<CFeature> Written() {
    std::vector<CFeature> out;
    for (int32_t i = 0; i < passes_.count(); ++i) {
      CFeature f;
      passes_.get(i, f);
      out.push_back(f);
    }
    return out;
  }
  int16_t Run(bool (*stop)() = nullptr, const std::set<uint32_t>& neighbours = {}) {
    return ProjectBlendPasses(passes_, info_, op_, neighbours, stop, nullptr, nullptr);
  }
  // Every face of the part picked but the one given (0: all of them).
  void SelectAllBut(uint32_t face) {
    GetSolidSelectList().Clear(false);
    const CBiBody body(GetSolidBiId(solid_));
    for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next())
      if (uint32_t(f.entity()) != face) GetSolidSelectList().AddWithValue(solid_, f.entity(), kSolidListFace, 0, false);
  }
  void Mark() {
    CFeature mark;
    MakeCToolFeature(OneSurfsStartCT, TPt3d{0, 0, 0}, mark);
    passes_.append(mark);
  }
  std::vector<CFeature> Lines() {
    std::vector<CFeature> lines;
    for (const CFeature& f : Written())
      if (f.type == kFeatLine) lines.push_back(f);
    return lines;
  }
  std::string Dump() {
    std::ostringstream o;
    for (const CFeature& f : Written()) {
      o << f.type;
      if (f.type == kFeatCTool) o << " code " << int32_t(f.u.ctool.code + 0);
      else o << " (" << f.start().x << ", " << f.start().y << ", " << f.start().z << ") -> (" << f.end().x << ", "
             << f.end().y << ", " << f.end().z << ")";
      o << "\n";
    }
    return o.str();
  }
  int32_t solid_ = 0;
  uint32_t bossFace_ = 0;
  bool started_ = false;
  runtest::MillRunServices services_;
  trOpInfo info_;
  int16_t op_ = 0;
  CPath passes_;
};

// Rows across the boss on the planned tip heights: every written point, of the kept moves, the
// bridge between the rows and any link, keeps the ball within the tolerance of the part, and the
// kept moves climb over the boss to its height on the row.
TEST_F(BlendPassProjection, PassesOverTheBossKeepToThePartWithoutGouge) {
  for (double y : {-0.2, 0.35}) Row(y, -1, 1, 40);
  // A row planned flat on the top where the ball would cut into the boss's flank if the passes
  // were written as planned (by up to 0.17).
  const TPt3d up{0, 0, 1};
  for (int i = 0; i < 20; ++i)
    passes_.append(Pass({1 - 0.1 * i, 0.55, 0}, {0.9 - 0.1 * i, 0.55, 0}, up, up));
  ASSERT_EQ(Run(), 0);
  int32_t checked = 0;
  double highest = -1e9;
  bool entry = false;
  for (const CFeature& f : Written()) {
    if (f.type == kFeatCTool && (f.u.ctool.code == StartEntryCT || f.u.ctool.code == EndEntryCT))
      entry = f.u.ctool.code == StartEntryCT;
    if (f.type != kFeatLine) continue;
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const TPt3d p = f.start() + (f.end() - f.start()) * t;
      SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y << ", " << p.z);
      EXPECT_GE(Clearance(p), -kTol);
      ++checked;
      // The height reached on the first row (the bridge to the second row crosses the boss
      // nearer its top; the feed down of a retract link comes from above the part).
      if (!entry && std::fabs(f.start().y + 0.2) < 1e-6 && std::fabs(f.end().y + 0.2) < 1e-6)
        highest = std::max(highest, p.z);
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_NEAR(highest, TipHeight(0, -0.2), 0.01);
}

// On the flat top away from the boss: a segment whose normal points down writes nothing and
// the moves on either side are bridged over the top without a lift; after a RAPID the gap is
// closed by a retract link over the clearance height instead.
TEST_F(BlendPassProjection, GapsAreBridgedOnTheFacesAndLiftedAfterARapid) {
  const TPt3d up{0, 0, 1}, down{0, 0.6, -0.8};
  struct Case {
    bool rapid;
    int retracts;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rapid ? "after a rapid" : "a downward segment");
    passes_.clear();
    passes_.append(Pass({-1, 1.2, 0}, {-0.5, 1.2, 0}, up, up));
    if (c.rapid)
      passes_.append(Rapid({-0.5, 1.2, 0}, {0, 1.2, 0}));
    else
      passes_.append(Pass({-0.5, 1.2, 0}, {0, 1.2, 0}, down, up));
    passes_.append(Pass({0, 1.2, 0}, {0.5, 1.2, 0}, up, up));
    ASSERT_EQ(Run(), 0);
    int retracts = 0, rapids = 0;
    double minX = 1e9, maxX = -1e9;
    for (const CFeature& f : Written()) {
      if (f.type == kFeatCTool && f.u.ctool.code == RetractStartCT) ++retracts;
      if (f.type == kFeatRapid) {
        ++rapids;
        EXPECT_LE(std::max(f.start().z, f.end().z), kClearanceZ + 1e-9);
      }
      if (f.type != kFeatLine) continue;
      minX = std::min({minX, f.start().x, f.end().x});
      maxX = std::max({maxX, f.start().x, f.end().x});
      // The flat top: the ball's tip on it within the tolerance, never below it.
      if (std::fabs(f.start().z - f.end().z) < 1e-9) EXPECT_NEAR(f.start().z, 0, kTol);
    }
    EXPECT_EQ(retracts, c.retracts);
    EXPECT_EQ(rapids > 0, c.rapid);
    EXPECT_NEAR(minX, -1, 2 * kTol);
    EXPECT_NEAR(maxX, 0.5, 2 * kTol);
  }
}

bool StopAtOnce() { return true; }

void* RefuseCrossings(void*, size_t) { return nullptr; }

// A stop, cut buffers that cannot be had and a tool that is no mill tool each give their code
// and leave the pass path exactly as it was.
TEST_F(BlendPassProjection, FailuresLeaveThePassPathAlone) {
  Row(-0.2, -1, 1, 4);
  const std::vector<CFeature> before = Written();
  auto same = [&] {
    const std::vector<CFeature> now = Written();
    if (now.size() != before.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i].type != before[i].type || now[i].start() != before[i].start() || now[i].end() != before[i].end())
        return false;
    return true;
  };
  EXPECT_EQ(Run(StopAtOnce), -5256);
  EXPECT_TRUE(same());

  const CrossingRealloc was = SetCrossingRealloc(RefuseCrossings);
  const int16_t shortage = Run();
  SetCrossingRealloc(was);
  EXPECT_EQ(shortage, -5262);
  EXPECT_TRUE(same());
  for (int32_t slot = 0; slot < kCutSlotCount; ++slot) EXPECT_EQ(CutSlotCapacity(slot), 0) << slot;
  EXPECT_EQ(CrossingArray(), nullptr);

  SetProcessTool(1, 9);
  SetOpTool(op_, 9);
  EXPECT_EQ(Run(), -5253);
  EXPECT_TRUE(same());
}

}  // namespace

namespace {

// A vertical wall pass down the block's side at x 1.5 (normal +X): the drop just inside the
// wall lands on the top at 0, so a pass that starts above the top is trimmed to it and written,
// and one wholly below the top is not trimmed and writes nothing.
TEST_F(BlendPassProjection, AVerticalWallPassIsTrimmedToTheTopOrDropped) {
  const TPt3d side{1, 0, 0};
  struct Case {
    double top;
    bool written;
  } cases[] = {{0.3, true}, {-0.2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.top);
    passes_.clear();
    // The group's marker first: a path of a single feature holds no group.
    CFeature mark;
    MakeCToolFeature(OneSurfsStartCT, TPt3d{0, 0, 0}, mark);
    passes_.append(mark);
    passes_.append(Pass({1.5, 1.2, c.top}, {1.5, 1.2, -0.5}, side, side));
    ASSERT_EQ(Run(), 0);
    std::vector<CFeature> lines;
    for (const CFeature& f : Written())
      if (f.type == kFeatLine) lines.push_back(f);
    if (!c.written) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].start().x, 1.5, 1e-9);
    EXPECT_NEAR(lines[0].end().x, 1.5, 1e-9);
    EXPECT_NEAR(lines[0].start().z, c.top, 1e-9);
    EXPECT_NEAR(lines[0].end().z, 0, kTol);
  }
}

}  // namespace

namespace {

constexpr OpInfoField<uint8_t> kRapidIn{421};
constexpr OpInfoField<double> kRapidInDistance{3328};
constexpr OpInfoField<double> kCheckStock{3260};

// A kept move on the top that ends where a wall pass down the block's side begins 0.3 higher:
// the two are XY-close and far apart in Z, so a connector LINE climbs from the one to the other.
TEST_F(BlendPassProjection, AConnectorLineJoinsMovesXYCloseButApartInZ) {
  const TPt3d up{0, 0, 1}, side{1, 0, 0};
  Mark();
  passes_.append(Pass({1.0, 1.2, 0}, {1.5, 1.2, 0}, up, up));
  passes_.append(Pass({1.5, 1.2, 0.3}, {1.5, 1.2, -0.5}, side, side));
  ASSERT_EQ(Run(), 0);
  SCOPED_TRACE(Dump());
  const std::vector<CFeature> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  const CFeature& top = lines[lines.size() - 3];
  const CFeature& connector = lines[lines.size() - 2];
  const CFeature& wall = lines.back();
  EXPECT_NEAR(top.end().x, 1.5, kTol);
  EXPECT_NEAR(top.end().z, 0, kTol);
  // The connector runs from the top move's end straight up to the wall pass's start.
  EXPECT_EQ(connector.start(), top.end());
  EXPECT_NEAR(connector.end().x, 1.5, 1e-9);
  EXPECT_NEAR(connector.end().y, 1.2, 1e-9);
  EXPECT_NEAR(connector.end().z, 0.3, 1e-9);
  EXPECT_EQ(wall.start(), connector.end());
  EXPECT_NEAR(wall.end().z, 0, kTol);
  for (const CFeature& f : Written()) EXPECT_NE(int32_t(f.type), kFeatRapid);
}

// Rapid-in off, on with a distance of 0 and on with 0.2, over a path with a RAPID gap: the path
// begins with an entry LINE from the distance above its first point only in the last case, and
// the retract link of the gap plunges to the approach height (rapid-in off), feeds from the
// clearance height (distance 0) or plunges to the rapid-in distance above its target.
TEST_F(BlendPassProjection, RapidInEntriesAndPlungesFollowTheRapidInDistance) {
  const TPt3d up{0, 0, 1};
  struct Case {
    uint8_t rapidIn;
    double distance;
    bool entry;
    double plungeTo;  // where the last rapid of the link ends
  } cases[] = {{0, 0.2, false, 0.5}, {1, 0, false, kClearanceZ}, {1, 0.2, true, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rapid-in " << int(c.rapidIn) << " distance " << c.distance);
    info_.set(kRapidIn, c.rapidIn);
    info_.set(kRapidInDistance, c.distance);
    passes_.clear();
    passes_.append(Pass({-1, 1.2, 0}, {-0.5, 1.2, 0}, up, up));
    passes_.append(Rapid({-0.5, 1.2, 0}, {0, 1.2, 0}));
    passes_.append(Pass({0, 1.2, 0}, {0.5, 1.2, 0}, up, up));
    ASSERT_EQ(Run(), 0);
    SCOPED_TRACE(Dump());
    const std::vector<CFeature> all = Written();
    ASSERT_GE(all.size(), 3u);
    const bool entry = all[0].type == kFeatCTool && all[0].u.ctool.code == StartEntryCT;
    EXPECT_EQ(entry, c.entry);
    if (c.entry) {
      ASSERT_EQ(int32_t(all[1].type), kFeatLine);
      EXPECT_NEAR(all[1].start().x, -1, kTol);
      EXPECT_NEAR(all[1].start().z, c.distance, 1e-9);
      EXPECT_EQ(all[1].end().z, all[1].start().z - c.distance);
      EXPECT_EQ(int32_t(all[2].type), kFeatCTool);
      EXPECT_EQ(int32_t(all[2].u.ctool.code), EndEntryCT);
    } else {
      // Up to the gap's link every line lies on the top.
      for (const CFeature& f : all) {
        if (f.type == kFeatCTool && f.u.ctool.code == RetractStartCT) break;
        if (f.type == kFeatLine) EXPECT_LE(std::max(f.start().z, f.end().z), kTol);
      }
    }
    // The link: its last rapid, then the feed down to the gap's far side on the top.
    int32_t lastRapid = -1;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].type == kFeatRapid) lastRapid = int32_t(i);
    ASSERT_GE(lastRapid, 0);
    EXPECT_NEAR(all[size_t(lastRapid)].end().z, c.plungeTo, 1e-9);
    EXPECT_NEAR(all[size_t(lastRapid)].end().x, 0, kTol);
  }
}

// A segment on the flat top shorter than the drive tolerance projects to one short move, which is
// dropped; one a little longer than it is written.
TEST_F(BlendPassProjection, ASingleProjectedMoveShorterThanTheDriveToleranceIsDropped) {
  const TPt3d up{0, 0, 1};
  struct Case {
    double length;
    size_t lines;
  } cases[] = {{0.6 * kTol, 0}, {3 * kTol, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length);
    passes_.clear();
    Mark();
    passes_.append(Pass({-1, 1.2, 0}, {-1 + c.length, 1.2, 0}, up, up));
    ASSERT_EQ(Run(), 0);
    SCOPED_TRACE(Dump());
    EXPECT_EQ(Lines().size(), c.lines);
  }
}

// How far the ball whose tip is at p lies from the boss grown by d.
double ClearanceFromBoss(const TPt3d& p, double d) {
  const TPt3d c{p.x, p.y, p.z + kBall};
  return std::sqrt(Dot(c, c)) - kBoss - d - kBall;
}

// The boss left out of the picked faces is a check face the ball keeps its 0.1 away from; named
// as a neighbour it is a drive face again and the row over it climbs to the tip height.
TEST_F(BlendPassProjection, NeighbourFacesAreCutAsDriveFaces) {
  const double stock = 0.1, y = -0.2;
  info_.set(kCheckStock, stock);
  SelectAllBut(bossFace_);
  for (bool neighbour : {false, true}) {
    SCOPED_TRACE(neighbour ? "a neighbour" : "a check face");
    passes_.clear();
    Row(y, -1, 1, 40);
    ASSERT_EQ(Run(nullptr, neighbour ? std::set<uint32_t>{bossFace_} : std::set<uint32_t>{}), 0);
    SCOPED_TRACE(Dump());
    double highest = -1e9;
    for (const CFeature& f : Lines()) {
      for (double t : {0.0, 0.5, 1.0}) {
        const TPt3d p = f.start() + (f.end() - f.start()) * t;
        if (!neighbour) EXPECT_GE(ClearanceFromBoss(p, stock), -kTol) << p.x << ", " << p.y << ", " << p.z;
        highest = std::max(highest, p.z);
      }
    }
    if (neighbour) EXPECT_NEAR(highest, TipHeight(0, y), 0.01);
  }
}

// A gap across the boss left as a check face: no projected bridge over it is whole, so after six
// tries the gap is closed by one retract link between the move before, shortened by 6 x tol/2 at
// its end, and the move after, shortened as much at its start. With the boss a drive face the
// first bridge is whole and nothing is lifted.
TEST_F(BlendPassProjection, ABridgeStillBrokenAfterSixTriesGivesARetractLink) {
  info_.set(kCheckStock, 0.1);
  SelectAllBut(bossFace_);
  const TPt3d up{0, 0, 1}, down{0, 0.6, -0.8};
  const double y = -0.2;
  for (bool neighbour : {false, true}) {
    SCOPED_TRACE(neighbour ? "a neighbour" : "a check face");
    passes_.clear();
    passes_.append(Pass({-1, y, 0}, {-0.8, y, 0}, up, up));
    passes_.append(Pass({-0.8, y, 0}, {0.8, y, 0}, down, up));
    passes_.append(Pass({0.8, y, 0}, {1, y, 0}, up, up));
    ASSERT_EQ(Run(nullptr, neighbour ? std::set<uint32_t>{bossFace_} : std::set<uint32_t>{}), 0);
    SCOPED_TRACE(Dump());
    const std::vector<CFeature> all = Written();
    int retracts = 0;
    int32_t start = -1, end = -1;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].type != kFeatCTool) continue;
      if (all[i].u.ctool.code == RetractStartCT) ++retracts, start = int32_t(i);
      if (all[i].u.ctool.code == RetractEndCT) end = int32_t(i);
    }
    EXPECT_EQ(retracts, neighbour ? 0 : 1);
    if (neighbour) continue;
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    ASSERT_LT(size_t(end + 1), all.size());
    const CFeature& before = all[size_t(start - 1)];
    const CFeature& after = all[size_t(end + 1)];
    ASSERT_EQ(int32_t(before.type), kFeatLine);
    ASSERT_EQ(int32_t(after.type), kFeatLine);
    EXPECT_NEAR(before.end().x, -0.8 - 6 * kTol / 2, 1e-6);
    EXPECT_NEAR(after.start().x, 0.8 + 6 * kTol / 2, 1e-6);
    EXPECT_NEAR(before.end().z, 0, kTol);
    EXPECT_NEAR(after.start().z, 0, kTol);
  }
}

}  // namespace
