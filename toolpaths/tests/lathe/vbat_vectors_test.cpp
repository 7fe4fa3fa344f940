// B-axis tool vectors: picking in selection mode 100, the form-tool check before Do-It, the
// vectors of each mode anchored on the contour, and the contour operation rewritten as
// tool-axis moves whose angles follow the vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/profiler_queries.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "geometry/select_list.h"
#include "platform/os.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "toolpaths/lathe/lathe_services.h"
#include "toolpaths/lathe/vbat_vectors.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"

using namespace lathetest;
namespace OL = OpInfoLathe;

namespace {

double Angle(const TPt3d& v) { return NormAngle360(VecAngleDeg(v)); }

// The difference of two angles, taken round the circle.
double AngleGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

std::string ListText(int16_t list, int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, list, item);
  return buf;
}

std::vector<CFeature> Motions(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f) && IsPathMotionType(f.type)) out.push_back(f);
  return out;
}

double PathLength(const std::vector<CFeature>& moves) {
  double total = 0;
  for (const CFeature& f : moves) total += f.length();
  return total;
}

CFeature Src(TPt3d a, TPt3d b, int32_t source) {
  CFeature f = L(a, b);
  f.u.std_feat.ref.slot = source;
  return f;
}

class VBATTest : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    VBATVectors().clear();
    VBATSelection().clear();
    SetGeoSelectionMode(0);
  }
  void TearDown() override {
    VBATVectors().clear();
    VBATSelection().clear();
    SetProfilerQueryHooks(ProfilerQueryHooks{});
    SetVBATDrawHooks(VBATDrawHooks{});
    SetGeoSelectionMode(0);
    LatheOpsTest::TearDown();
  }

  // A line between two new points, joined at both ends, picked in the vector mode.
  GeoRef Pick(const TPt3d& a, const TPt3d& b) {
    const GeoRef l = Line(Point(a), Point(b));
    GetGeoSelectList().AddEntry(l, kNoSelectParam, kVBATSelectionMode, false);
    return l;
  }
  static trOpInfo ContourInfo(int32_t mode) {
    trOpInfo info = LatheInfo(0);
    info.set(OL::kToolVectors, uint8_t(1));
    info.set(OL::kVectorMode, mode);
    info.set(OL::kVectorAngleRef, int32_t(1));  // the vector's own direction (orientation 6)
    return info;
  }
  // An operation to hang records on: a plain contour of the stepped shaft.
  int16_t PlainOp() {
    ProfileSide() = 2;
    MakeProcess(1, LatheInfo(0), kInsert);
    const std::vector<int16_t> r = Run();
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? int16_t(0) : r[0];
  }
  static void SetRecord(int16_t op, trOpInfo info) {
    info.set(OpInfoCommon::kToolSide, uint8_t(2));
    SetOpInfo(op, info);
  }
  static void Fill(CPath& p, const std::vector<CFeature>& fs) {
    ASSERT_TRUE(p.open(2, -1));
    for (const CFeature& f : fs) p.append(f);
  }
  // The motion features of the operation's toolpath.
  static std::vector<CFeature> OpMoves(int16_t op) {
    std::vector<CFeature> out;
    for (const CFeature& f : OpPath(op, 0))
      if (IsPathMotionType(f.type)) out.push_back(f);
    return out;
  }
  void StampProfileSources() {
    for (size_t k = 0; k < Profile().size(); ++k) Profile()[k].u.std_feat.ref.slot = int32_t(k);
  }
};

// ---- Picking ---------------------------------------------------------------------------------

TEST_F(VBATTest, CollectingSwitchesToTheVectorModeAndBack) {
  const GeoRef kept = Line(Point({0, 0, 0}), Point({1, 0, 0}));
  SetGeoSelectionMode(3);
  qv_StartCollectingVBATVectors();
  EXPECT_EQ(GetGeoSelectionMode(), kVBATSelectionMode);
  EXPECT_EQ(VBATSavedSelectionMode(), 3);
  const GeoRef picked = Pick({0, 8, 0}, {0, 18, 0});
  qv_StopCollectingVBATVectors();
  EXPECT_EQ(GetGeoSelectionMode(), 3);
  ASSERT_EQ(VBATSelection().size(), 1u);
  EXPECT_EQ(VBATSelection()[0].slot, picked.slot);
  (void)kept;
}

TEST_F(VBATTest, CancellingRestoresTheModeAndReselectsOnlyWhenAsked) {
  struct Case {
    int32_t reselect;
    bool oldPickSelected;  // the picks of the last stop come back
    bool newPickSelected;  // what was picked since is dropped on reselect
  };
  for (const Case& c : {Case{0, false, true}, Case{1, true, false}}) {
    SCOPED_TRACE(c.reselect);
    GetGeoSelectList().Clear(false);
    SetGeoSelectionMode(2);
    qv_StartCollectingVBATVectors();
    const GeoRef old = Pick({0, 8, 0}, {0, 18, 0});
    qv_StopCollectingVBATVectors();  // the VBAT selection is now {old}
    qv_StartCollectingVBATVectors();
    GetGeoSelectList().Remove(old, false);
    const GeoRef fresh = Pick({-40, 12, 0}, {-50, 22, 0});
    qv_CancelVBATVectors(c.reselect);
    EXPECT_EQ(GetGeoSelectionMode(), 2);
    EXPECT_EQ(VBATSavedSelectionMode(), -1);
    EXPECT_EQ(GetGeoSelectList().Contains(old), c.oldPickSelected);
    EXPECT_EQ(GetGeoSelectList().Contains(fresh), c.newPickSelected);
  }
}

TEST_F(VBATTest, StartUpInstallsTheDrawAndEventCallbacks) {
  // The draw rows are handed in by the geometry window's layer: here a recorder of them.
  static std::vector<std::pair<int32_t, int32_t (*)(void*)>> rows;
  rows.clear();
  InstallVBATCallbacks([](int32_t row, int32_t (*proc)(void*)) { rows.emplace_back(row, proc); });
  const std::vector<std::pair<int32_t, int32_t (*)(void*)>> expected = {{1, &VBATDrawCallback},
                                                                       {5, &VBATDrawCallback}};
  EXPECT_EQ(rows, expected);
  // Event 25 drops the picks; event 7 drops them only while no process uses vectors.
  Pick({0, 8, 0}, {0, 18, 0});
  MakeProcess(1, ContourInfo(0), kInsert);
  CallEventCallbacks(7, 0, 0);
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  CallEventCallbacks(25, 0, 0);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  Pick({0, 8, 0}, {0, 18, 0});
  MakeProcess(1, LatheInfo(0), kInsert);
  CallEventCallbacks(7, 0, 0);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  RemoveEventCallback(25, &VBATHighlightOff);
  RemoveEventCallback(7, &VBATProcessCheck);
}

TEST_F(VBATTest, TheDrawCallbackDrawsEachPickAndItsArrow) {
  static int lines, arrows;
  lines = arrows = 0;
  VBATDrawHooks hooks;
  hooks.drawLine3d = [](int16_t, const TPt3d&, const TPt3d&, int32_t colour, int32_t width) {
    EXPECT_EQ(colour, 65280);
    EXPECT_EQ(width, 4);
    ++lines;
  };
  hooks.drawVecArrow = [](const TPt3d&, const TPt3d&) { ++arrows; };
  SetVBATDrawHooks(hooks);
  Pick({0, 8, 0}, {0, 18, 0});
  Pick({-40, 12, 0}, {-50, 22, 0});
  struct Case {
    int32_t mode;
    uint8_t flag;
    int lines, arrows;
  };
  for (const Case& c : {Case{0, 1, 2, 2}, Case{1, 1, 2, 1}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(c.mode);
    lines = arrows = 0;
    MakeProcess(1, ContourInfo(c.mode), kInsert);
    uint8_t flag = c.flag;
    DrawVBATVectors(&flag);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(arrows, c.arrows);
  }
}

// ---- The form-tool check ---------------------------------------------------------------------

TEST_F(VBATTest, FormToolsWithVectorsNeedToolCentreProgramming) {
  struct Case {
    int32_t kind;
    uint8_t vectors;
    bool toolCenter;
    bool passes;
  };
  static int32_t kind;
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getToolKind = [](int32_t) { return kind; };
  SetOpServiceHooks(ops);
  for (const Case& c : {Case{215, 1, false, false}, Case{216, 1, false, false},
                        Case{215, 1, true, true}, Case{215, 0, false, true},
                        Case{10, 1, false, true}}) {
    SCOPED_TRACE(c.kind);
    kind = c.kind;
    ProfilerQueryHooks profiler;
    if (c.toolCenter) profiler.isToolCenter = [] { return true; };
    SetProfilerQueryHooks(profiler);
    trOpInfo info = ContourInfo(0);
    info.set(OL::kToolVectors, c.vectors);
    MakeProcess(1, info, kInsert);
    OSKClearMessageBoxLog();
    EXPECT_EQ(CheckVBATTools(), c.passes);
    ASSERT_EQ(OSKMessageBoxLog().size(), c.passes ? 0u : 1u);
    if (!c.passes) EXPECT_NE(OSKMessageBoxLog()[0].text.find(ListText(911, 115)), std::string::npos);
  }
}

// ---- Collecting ------------------------------------------------------------------------------

TEST_F(VBATTest, CollectingRefusesWhatCannotGiveVectors) {
  const int16_t op = PlainOp();
  CPath sel;
  Fill(sel, {Src({0, 8, 0}, {-20, 8, 0}, 0), Src({-20, 8, 0}, {-20, 12, 0}, 1)});
  struct Case {
    const char* name;
    int32_t mode;
    int picks;           // joined lines picked
    bool looseLine;      // a picked line without joined ends
    bool profiler;       // a profiler path is selected
    int16_t alert;       // item of list 912, 0 for none
    bool collected;
  };
  for (const Case& c : {Case{"nothing picked", 0, 0, false, false, 3, false},
                        Case{"loose line", 0, 0, true, false, 2, false},
                        Case{"count differs", 1, 1, false, false, 5, false},
                        Case{"profiler", 0, 1, false, true, 6, false},
                        Case{"profiler, from the contour", 2, 0, false, true, 0, true},
                        Case{"one line", 0, 1, false, false, 0, true}}) {
    SCOPED_TRACE(c.name);
    GetGeoSelectList().Clear(false);
    for (int i = 0; i < c.picks; ++i) Pick({0, 8, 0}, {0, 18, 0});
    if (c.looseLine) {
      trLine r{};
      r.end[1] = 5;
      GetGeoSelectList().AddEntry(MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine),
                                  kNoSelectParam, kVBATSelectionMode, false);
    }
    ProfilerQueryHooks profiler;
    if (c.profiler) profiler.anyProfilerPathSelected = [] { return true; };
    SetProfilerQueryHooks(profiler);
    SetRecord(op, ContourInfo(c.mode));
    OSKClearMessageBoxLog();
    CVBATCollector collector(false);
    EXPECT_TRUE(IsVBATCollectorActive());
    EXPECT_EQ(CollectOpVectors(collector, op, sel), c.collected);
    ASSERT_EQ(OSKMessageBoxLog().size(), c.alert ? 1u : 0u);
    if (c.alert) EXPECT_EQ(OSKMessageBoxLog()[0].text, ListText(912, c.alert));
  }
  EXPECT_FALSE(IsVBATCollectorActive());
  EXPECT_TRUE(VBATVectors().empty());
}

TEST_F(VBATTest, MirroredGeometryNegatesTheYOfEveryVector) {
  const int16_t op = PlainOp();
  CPath sel;
  Fill(sel, {Src({0, 8, 0}, {-20, 8, 0}, 0), Src({-20, 8, 0}, {-30, 18, 0}, 1)});
  Pick({0, 8, 0}, {1, 18, 0});
  Pick({-30, 18, 0}, {-40, 20, 0});
  for (int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    SetRecord(op, ContourInfo(mode));
    std::vector<VBATVector> plain;
    {
      CVBATCollector c(false);
      ASSERT_TRUE(CollectOpVectors(c, op, sel));
      plain = VBATVectors();
    }
    CVBATCollector c(true);
    ASSERT_TRUE(CollectOpVectors(c, op, sel));
    ASSERT_EQ(VBATVectors().size(), plain.size());
    ASSERT_FALSE(plain.empty());
    for (size_t i = 0; i < plain.size(); ++i) {
      const VBATVector& m = VBATVectors()[i];
      EXPECT_DOUBLE_EQ(m.point.x, plain[i].point.x);
      EXPECT_DOUBLE_EQ(m.point.y, -plain[i].point.y);
      EXPECT_DOUBLE_EQ(m.dir.x, plain[i].dir.x);
      EXPECT_DOUBLE_EQ(m.dir.y, -plain[i].dir.y);
    }
  }
}

// One entity per contour feature: the first runs from its far end to the contour, each later one
// from the start of its feature towards the entity's start, and the last entity once more from
// its far end to its end.
TEST_F(VBATTest, OneEntityPerFeatureGivesAVectorAtEachFeatureAndTheEnd) {
  const int16_t op = PlainOp();
  CPath sel;
  Fill(sel, {Src({0, 8, 0}, {-20, 8, 0}, 0), Src({-20, 8, 0}, {-20, 12, 0}, 1)});
  SetRecord(op, ContourInfo(1));
  Pick({-20, 8, 0}, {-25, 18, 0});
  Pick({-15, 0, 0}, {-20, 8, 0});
  CVBATCollector c(false);
  ASSERT_TRUE(CollectOpVectors(c, op, sel));
  ASSERT_EQ(VBATVectors().size(), 3u);
  struct Want {
    TPt3d point, to;
  };
  const Want want[] = {{{-25, 18, 0}, {-20, 8, 0}}, {{-20, 8, 0}, {-15, 0, 0}}, {{-15, 0, 0}, {-20, 8, 0}}};
  for (size_t i = 0; i < 3; ++i) {
    const VBATVector& v = VBATVectors()[i];
    const TPt3d d = want[i].to - want[i].point;
    const double n = std::hypot(d.x, d.y);
    EXPECT_NEAR(v.point.x, want[i].point.x, 1e-12) << i;
    EXPECT_NEAR(v.point.y, want[i].point.y, 1e-12) << i;
    EXPECT_NEAR(v.dir.x, d.x / n, 1e-12) << i;
    EXPECT_NEAR(v.dir.y, d.y / n, 1e-12) << i;
  }
  EXPECT_EQ(VBATSelection().size(), 2u);  // the extra entity is gone again
}

TEST_F(VBATTest, AVectorMissingTheContourIsAnchoredAtTheNearerEnd) {
  const int16_t op = PlainOp();
  CPath sel;
  Fill(sel, {Src({0, 8, 0}, {-20, 8, 0}, 0), Src({-20, 8, 0}, {-40, 8, 0}, 1)});
  SetRecord(op, ContourInfo(0));
  struct Case {
    TPt3d a, b;  // a line parallel to the contour, above it
    int32_t feature;
    double param;
  };
  for (const Case& c : {Case{{-5, 20, 0}, {-6, 20, 0}, 0, 0}, Case{{-35, 20, 0}, {-36, 20, 0}, 1, 1},
                        // Hits inside a feature: the start of the first, the end of a later one.
                        Case{{-10, 0, 0}, {-10, 30, 0}, 0, 0}, Case{{-30, 0, 0}, {-30, 30, 0}, 1, 1}}) {
    GetGeoSelectList().Clear(false);
    Pick(c.a, c.b);
    CVBATCollector collector(false);
    ASSERT_TRUE(CollectOpVectors(collector, op, sel));
    ASSERT_EQ(collector.anchors.size(), 1u);
    EXPECT_EQ(collector.anchors[0].feature, c.feature);
    EXPECT_EQ(collector.anchors[0].param, c.param);
  }
}

// ---- Applying --------------------------------------------------------------------------------

// One contour feature from x 0 to -40 at radius 8; the same feature is the operation path.
class VBATLimits : public VBATTest {
 protected:
  // The first move's start and end angles after two picked vectors of angle `deg` at both ends.
  std::pair<double, double> Apply(const trOpInfo& info, double deg) {
    const double r = deg * M_PI / 180.0;
    GetGeoSelectList().Clear(false);
    Pick({0, 8, 0}, {std::cos(r), 8 + std::sin(r), 0});
    Pick({-40, 8, 0}, {-40 + std::cos(r), 8 + std::sin(r), 0});
    SetRecord(op_, info);
    CPath sel, path;
    Fill(sel, {Src({0, 8, 0}, {-40, 8, 0}, 0)});
    Fill(path, {Src({0, 8, 0}, {-40, 8, 0}, 0)});
    CVBATCollector c(false);
    EXPECT_TRUE(CollectOpVectors(c, op_, sel));
    EXPECT_EQ(ApplyOpVectors(c, op_, sel, path), 0);
    const std::vector<CFeature> moves = Motions(path);
    EXPECT_EQ(moves.size(), 1u);
    if (moves.empty()) return {-1, -1};
    EXPECT_EQ(+moves[0].type, kFeatLineIJK);
    return {Angle(moves[0].start_ijk()), Angle(moves[0].end_ijk())};
  }
  void SetUp() override {
    VBATTest::SetUp();
    if (HasFatalFailure()) return;
    op_ = PlainOp();
  }
  int16_t op_ = 0;
};

TEST_F(VBATLimits, LimitsAreComparedWithinHalfATurnAndTheOffsetFollowsThePath) {
  struct Case {
    const char* name;
    double deg;
    uint8_t lowerOn;
    double lower;
    uint8_t upperOn;
    double upper;
    double offset;
    double want;
  };
  for (const Case& c : {Case{"350 under an upper limit of 10 is kept", 350, 0, 0, 1, 10, 0, 350},
                        Case{"20 over an upper limit of 10", 20, 0, 0, 1, 10, 0, 10},
                        Case{"350 under a lower limit of 10", 350, 1, 10, 0, 0, 0, 10},
                        Case{"5 under a lower limit of 10", 5, 1, 10, 0, 0, 0, 10},
                        Case{"inside both", 60, 1, 10, 1, 100, 0, 60},
                        Case{"offset on a path running to -x", 90, 0, 0, 0, 0, 10, 100}}) {
    SCOPED_TRACE(c.name);
    trOpInfo info = ContourInfo(0);
    info.set(OL::kVectorLowerOn, c.lowerOn);
    info.set(OL::kVectorLower, c.lower);
    info.set(OL::kVectorUpperOn, c.upperOn);
    info.set(OL::kVectorUpper, c.upper);
    info.set(OL::kVectorAngleOffset, c.offset);
    const auto [a0, a1] = Apply(info, c.deg);
    EXPECT_NEAR(AngleGap(a0, c.want), 0, 1e-9);
    EXPECT_NEAR(AngleGap(a1, c.want), 0, 1e-9);
  }
}

TEST_F(VBATLimits, ThePathDirectionSignFollowsTheMachiningSide) {
  CPath toMinus, toPlus;
  Fill(toMinus, {L({0, 8, 0}, {-40, 12, 0})});
  Fill(toPlus, {L({-40, 12, 0}, {0, 8, 0})});
  struct Case {
    int32_t side;
    int32_t minus, plus;
  };
  for (const Case& c : {Case{0, 1, -1}, Case{2, 1, -1}, Case{1, -1, 1}, Case{3, 1, -1}, Case{4, -1, 1}}) {
    SCOPED_TRACE(c.side);
    EXPECT_EQ(PathDirectionSign(toMinus, c.side), c.minus);
    EXPECT_EQ(PathDirectionSign(toPlus, c.side), c.plus);
  }
}

// Mode 2 on a contour with a corner: the two normals at the corner share one station.
TEST_F(VBATLimits, TwoVectorsOnOneStationBisectOrGetAZeroLengthMove) {
  const std::vector<CFeature> contour{Src({0, 8, 0}, {-20, 8, 0}, 0),
                                      Src({-20, 8, 0}, {-30, 18, 0}, 1)};
  for (uint8_t bisect : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(bisect));
    trOpInfo info = ContourInfo(2);
    info.set(OL::kVectorBisect, bisect);
    SetRecord(op_, info);
    CPath sel, path;
    Fill(sel, contour);
    Fill(path, contour);
    CVBATCollector c(false);
    ASSERT_TRUE(CollectOpVectors(c, op_, sel));
    ASSERT_EQ(VBATVectors().size(), 4u);
    // Right of the contour (side byte 2): up from the first line, along (1, 1) from the second.
    const double corner0 = Angle(VBATVectors()[1].dir), corner1 = Angle(VBATVectors()[2].dir);
    EXPECT_NEAR(corner0, 90, 1e-9);
    EXPECT_NEAR(corner1, 45, 1e-9);
    ASSERT_EQ(ApplyOpVectors(c, op_, sel, path), 0);
    const std::vector<CFeature> moves = Motions(path);
    if (bisect) {
      ASSERT_EQ(moves.size(), 2u);
      EXPECT_NEAR(Angle(moves[0].end_ijk()), 67.5, 1e-9);
      EXPECT_NEAR(Angle(moves[1].start_ijk()), 67.5, 1e-9);
    } else {
      ASSERT_EQ(moves.size(), 3u);
      EXPECT_NEAR(moves[1].length(), 0, 1e-12);
      EXPECT_NEAR(Angle(moves[0].end_ijk()), 90, 1e-9);
      EXPECT_NEAR(Angle(moves[1].start_ijk()), 90, 1e-9);
      EXPECT_NEAR(Angle(moves[1].end_ijk()), 45, 1e-9);
      EXPECT_NEAR(Angle(moves[2].start_ijk()), 45, 1e-9);
    }
  }
}

// A move between a station at the end of one feature and one at the start of a later feature
// lies in no segment: it keeps the angle of the nearest segment end before it.
TEST_F(VBATLimits, AMoveOutsideEverySegmentKeepsTheAngleOfTheSegmentEndBeforeIt) {
  trOpInfo info = ContourInfo(0);
  SetRecord(op_, info);
  VBATVectors() = {{{0, 8, 0}, {0, 1, 0}}, {{-20, 8, 0}, {-1, 1, 0}}};
  CPath path;
  Fill(path, {L({0, 8, 0}, {-10, 8, 0}), L({-10, 8, 0}, {-20, 8, 0}), L({-20, 8, 0}, {-30, 8, 0}),
              L({-30, 8, 0}, {-40, 8, 0})});
  CVBATCollector c(false);
  c.stations = {{0, 0, 1}, {1, 2, 0}, {1, 3, 1}};
  c.BuildSegments(path, op_, info, kInsert);
  ASSERT_EQ(c.segments.size(), 2u);
  ApplySegmentAngles(c, info, path);
  const std::vector<CFeature> moves = Motions(path);
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_NEAR(Angle(moves[1].start_ijk()), 90, 1e-9);
  EXPECT_NEAR(Angle(moves[1].end_ijk()), 90, 1e-9);
  EXPECT_NEAR(Angle(moves[2].start_ijk()), 135, 1e-9);
  EXPECT_NEAR(Angle(moves[3].end_ijk()), 135, 1e-9);
}

// ---- The contour operation -------------------------------------------------------------------

// Mode 0 with lines picked at the contour's start (straight up, 90) and end (up and back, 135):
// one segment over the whole contour.
TEST_F(VBATTest, AContourOperationTurnsTheToolAlongThePickedLines) {
  StoreBar();
  ProfileSide() = 2;
  StampProfileSources();
  Pick({0, 8, 0}, {0, 18, 0});
  Pick({-40, 12, 0}, {-50, 22, 0});
  for (uint8_t interpolate : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(interpolate));
    trOpInfo info = ContourInfo(0);
    info.set(OL::kVectorInterpolate, interpolate);
    MakeProcess(1, info, kInsert);
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FALSE(IsVBATCollectorActive());
    const std::vector<CFeature> moves = OpMoves(result[0]);
    ASSERT_GE(moves.size(), 3u);
    const double total = PathLength(moves);
    double along = 0;
    for (size_t k = 0; k < moves.size(); ++k) {
      const CFeature& f = moves[k];
      ASSERT_EQ(+f.type, kFeatLineIJK) << k;
      const double a0 = Angle(f.start_ijk()), a1 = Angle(f.end_ijk());
      if (interpolate) {
        EXPECT_NEAR(a0, 90 + 45 * along / total, 1e-6) << k;
        EXPECT_NEAR(a1, 90 + 45 * (along + f.length()) / total, 1e-6) << k;
      } else {
        EXPECT_NEAR(a0, 90, 1e-9) << k;
        EXPECT_NEAR(a1, k + 1 == moves.size() ? 135 : 90, 1e-9) << k;
      }
      along += f.length();
    }
  }
}

// A lathe whose tool side swivels: the Z and X slides carry a B axis about Y, which carries
// turret group 1; the spindle is work piece 1.
CMachDef BAxisLathe() {
  CMachDef d;
  SetMachText(d.machine_name, "b-axis lathe");
  CWPDef w(1);
  w.set_parent("");
  w.set_spins_part(true);
  d.add_component(w);
  CAxisDef z("Z", CAxisDef::kLinear, 2, {0, 0, 1});
  z.set_parent("");
  d.add_axis(z);
  CAxisDef x("X", CAxisDef::kLinear, 0, {1, 0, 0});
  x.set_parent("Z");
  d.add_axis(x);
  CAxisDef b("B", CAxisDef::kRotary, 1, {0, 1, 0});
  b.set_parent("X");
  b.set_limits(true, -30, 210);
  d.add_axis(b);
  CTGDef t(1);
  t.set_parent("B");
  t.add_tool_pos(CToolPos{});
  d.add_component(t);
  return d;
}

// On that lathe, with the insert on the swivelling turret and an upper limit of 120 degrees, the
// tool turns with the length from the first picked line's angle and stops at the limit.
TEST_F(VBATTest, OnABAxisLatheTheToolTurnsWithinTheLimits) {
  const MachineDefHooks savedHooks = GetMachineDefHooks();
  InstallMachineTableServices();
  SetCurrentMachineDef(BAxisLathe());
  QVTools::GetTool(kInsert)->SetTG(1);
  QVTools::GetTool(kInsert)->SetTGPos(GetTGMinToolPos(1));
  ASSERT_TRUE(TGExists(1));
  ASSERT_TRUE(HasRotaryAxisIndex(the_machine_def, 1));  // the B axis

  StoreBar();
  ProfileSide() = 2;
  StampProfileSources();
  Pick({0, 8, 0}, {0, 18, 0});
  Pick({-40, 12, 0}, {-50, 12, 0});  // straight back: 180
  trOpInfo info = ContourInfo(0);
  info.set(OL::kVectorInterpolate, uint8_t(1));
  info.set(OL::kVectorUpperOn, uint8_t(1));
  info.set(OL::kVectorUpper, 120.0);
  MakeProcess(1, info, kInsert);
  const std::vector<int16_t> result = Run();
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(savedHooks);
  ASSERT_EQ(result.size(), 1u);
  const std::vector<CFeature> moves = OpMoves(result[0]);
  ASSERT_GE(moves.size(), 3u);
  const double total = PathLength(moves);
  double along = 0;
  bool limited = false;
  for (size_t k = 0; k < moves.size(); ++k) {
    const CFeature& f = moves[k];
    ASSERT_EQ(+f.type, kFeatLineIJK) << k;
    const double want0 = std::min(90 + 90 * along / total, 120.0);
    along += f.length();
    const double want1 = std::min(90 + 90 * along / total, 120.0);
    limited = limited || want1 == 120.0;
    EXPECT_NEAR(Angle(f.start_ijk()), want0, 1e-6) << k;
    EXPECT_NEAR(Angle(f.end_ijk()), want1, 1e-6) << k;
  }
  EXPECT_TRUE(limited);
}

// Without a collector (byte 720 clear) the moves stay plain.
TEST_F(VBATTest, AContourWithoutVectorsKeepsItsPlainMoves) {
  StoreBar();
  ProfileSide() = 2;
  StampProfileSources();
  Pick({0, 8, 0}, {0, 18, 0});
  MakeProcess(1, LatheInfo(0), kInsert);
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result.size(), 1u);
  const std::vector<CFeature> moves = OpMoves(result[0]);
  ASSERT_FALSE(moves.empty());
  for (const CFeature& f : moves) EXPECT_EQ(+f.type, kFeatLine);
}

}  // namespace
