// A millimetre part on the shipped 3-axis mill with a 100 x 60 x 20 stock box: the creation run
// makes a pocket of a 40 x 30 rectangle with a 10 mm end mill, and a second process that
// machines what is left asks for the stock at its depths. Every region is judged by its area
// with Boost.Geometry: the stock rectangle less the pocket's own stored cut regions, each grown
// by Boost's round buffer by the tool's radius less 1.000001 x tolerance, and against the closed
// form of a rectangle less a rounded rectangle.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/quickdraw.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "toolpaths/adv3d/remaining_stock.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/solidsupport/waterline_driver.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;
using BMulti = bg::model::multi_polygon<BPoly>;

// The stock box: 100 x 60 x 20, its top at Z 0.
constexpr double kStockX0 = 0, kStockY0 = 0, kStockX1 = 100, kStockY1 = 60, kStockBottom = -20;
constexpr double kStockArea = (kStockX1 - kStockX0) * (kStockY1 - kStockY0);
// The pocket: a 40 x 30 rectangle from (30, 15), 10 deep.
constexpr double kPocketX0 = 30, kPocketY0 = 15, kPocketW = 40, kPocketH = 30;
constexpr double kPocketDepth = -10;
constexpr double kToolRadius = 5;
// The clearance plane of the work piece, above the part's top.
constexpr double kClearancePlane = 25;

// A region as Boost polygons, each outer loop followed by its islands; each arc is flattened into
// 2048 chords.
BMulti ToBoost(CPathRgn& r) {
  BMulti out;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const CPathShape& s = r.shapes()[size_t(i)];
    BPoly p;
    for (const CFeature& f : readtest::PathElements(*r.path(), s.first, s.last)) {
      if (f.type == kFeatLine) {
        p.outer().push_back(BPt(f.start().x, f.start().y));
      } else if (f.type == kFeatCircle) {
        constexpr int kChords = 2048;
        for (int k = 0; k < kChords; ++k) {
          const TPt3d q = f.point_at(double(k) / kChords);
          p.outer().push_back(BPt(q.x, q.y));
        }
      }
    }
    bg::correct(p);
    if (s.outer || out.empty()) {
      out.push_back(p);
    } else {
      out.back().inners().push_back(p.outer());
      bg::correct(out.back());
    }
  }
  return out;
}

double Area(const BMulti& m) { return std::fabs(bg::area(m)); }
double Area(CPathRgn& r) { return Area(ToBoost(r)); }

BMulti StockRect() {
  BPoly p;
  for (const auto& [x, y] : {std::pair{kStockX0, kStockY0}, {kStockX0, kStockY1}, {kStockX1, kStockY1},
                             {kStockX1, kStockY0}, {kStockX0, kStockY0}})
    p.outer().push_back(BPt(x, y));
  bg::correct(p);
  return BMulti{p};
}

// The area a w x h rectangle covers grown by r.
double Grown(double w, double h, double r) { return w * h + 2 * r * (w + h) + M_PI * r * r; }

// A cut region as stored with its operation: its height and its area as Boost sees it.
struct StoredCut {
  double z;
  BMulti area;
};

class RemainingStockPart : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    StartMill();
    if (HasFatalFailure()) return;
    InstallPocketOpCreator();
    savedRegionHooks_ = RegionEngineHooks::Get();
    savedPocketHooks_ = PocketEngineHooks::Get();
    InstallRegionEngineHooks();
    InstallPocketEngineHooks();
    SetPartUnits(false);
    wp_ = GetCurOpCSWP();
    ASSERT_GT(wp_, 0);
    ASSERT_TRUE(GetWPStockBox(wp_, 0, savedStock_));
    haveStock_ = true;
    ASSERT_TRUE(SetWPStockBox(wp_, 0, CBox3d{{kStockX1, kStockY1, 0}, {kStockX0, kStockY0, kStockBottom}}));
    savedPartOffsetZ_ = GetWPPartOffsetCoord(1, 2);
    SetWPPartOffsetCoord(1, 2, kClearancePlane);
    StartPosting("leftover.kvp");
  }
  void TearDown() override {
    EndPosting();
    GetGeoSelectList().Clear(false);
    SetWPPartOffsetCoord(1, 2, savedPartOffsetZ_);
    if (haveStock_) SetWPStockBox(wp_, 0, savedStock_);
    ClearOpCreators();
    PocketEngineHooks::Get() = savedPocketHooks_;
    RegionEngineHooks::Get() = savedRegionHooks_;
    EndMill();
    SetPartUnits(true);
    ContourPartTest::TearDown();
    // The stop polls of the pocket's generation open the toolbox's screen port on first use.
    QDShutdown();
  }

  // Tool 1: a 10 mm end mill with the corner radius given (0: flat).
  static void MakeEndMill(double cornerRadius) {
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(1)->SetTG(1);
    QVTools::GetTool(1)->SetTGPos(1);
    SetToolStatus(1, 2);
    SetMTlRad(1, kToolRadius);
    SetMTlCornerRad(1, cornerRadius);
    QVTools::GetMillTool(1)->SetFluteLen(25);
    ASSERT_DOUBLE_EQ(GetMTlRad(1), kToolRadius);
    ASSERT_DOUBLE_EQ(GetMTlCornerRad(1), cornerRadius);
    ASSERT_DOUBLE_EQ(QVTools::GetMillTool(1)->GetFluteLen(true), 25);
  }

  // An offset pocket from Z 0 to the pocket's depth in `cuts` equal cuts, stepover 4.
  static trOpInfo PocketInfo(int cuts = 2) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(2);
    info.set(OpInfoCommon::kClearance0, 2.0);
    info.set(OpInfoCommon::kClearance1, 5.0);
    info.set(OpInfoCommon::kZValue, kClearancePlane);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, kPocketDepth);
    // The toolpath holds the first cut; the program's run repeats it a step lower each time.
    info.set(OpInfoCut::kSeveralDepths, uint8_t(cuts > 1 ? 1 : 0));
    info.set(OpInfoCut::kDepthStep, -kPocketDepth / cuts);
    info.set(OpInfoPocket::kActualDepthStep, -kPocketDepth / cuts);
    info.set(OpInfoPocket::kNumCuts, uint16_t(cuts));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    info.set(OpInfoPocket::kStepOver, 0.4);  // of the tool's diameter
    info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    for (auto field : {OpInfoPocket::kPocketMethod, OpInfoPocket::kBossMethod, OpInfoPocket::kFillMethod,
                       OpInfoPocket::kVoidMethod})
      info.set(field, int32_t(0));
    info.set(OpInfoCommon::kTolerance, 0.01);
    info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
    info.set(OpInfoCut::kEntryFeed, 150.0);
    info.set(OpInfoCut::kFeed, 250.0);
    return info;
  }
  // The process that machines what is left: a pocket of the current selection with the as-is
  // flag and the full-radius flag as given.
  static trOpInfo LeftoverInfo(uint8_t asIs, uint8_t fullRadius) {
    trOpInfo info = PocketInfo(2);
    info.set(OpInfoField<uint8_t>{3522}, uint8_t(1));  // takes the current selection
    info.set(OpInfoCut::kUseSelectionAsIs, asIs);
    info.set(OpInfoField<uint8_t>{3204}, fullRadius);
    return info;
  }
  static void MakeProcess(int16_t n, const trOpInfo& info) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
  }

  // The pocket made by the creation run from one process over the rectangle, as the NC
  // programmer would: its operation, complete with a toolpath.
  int16_t MakePocket(int cuts = 2) {
    const std::vector<GeoRef> rect =
        Rectangle(kPocketX0, kPocketY0, kPocketX0 + kPocketW, kPocketY0 + kPocketH);
    ClearProcessList();
    DeselectAllTiles();
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(rect[0], false);
    MakeProcess(1, PocketInfo(cuts));
    CreateOpsForProcessGroup();
    GetGeoSelectList().Clear(false);
    const std::vector<int16_t> ops = ExistingOps();
    EXPECT_EQ(ops.size(), 1u);
    if (ops.size() != 1) return 0;
    EXPECT_EQ(GetOpStatus(ops[0]), 2);
    EXPECT_FALSE(OpPath(ops[0]).empty());
    return ops[0];
  }

  // The regions the operation stored as its cuts, as Boost areas.
  static std::vector<StoredCut> StoredCuts(int16_t op) {
    std::vector<StoredCut> out;
    CRgnContainer* c = nullptr;
    OpenRgnPath(&c, 4, GetOpDataIndex(op), 0, false);
    if (!c) return out;
    for (auto& held : c->regions)
      if (held) out.push_back({held->z(), ToBoost(*held)});
    CloseRgnPath(&c);
    return out;
  }

  int32_t wp_ = 0;
  bool haveStock_ = false;
  CBox3d savedStock_;
  double savedPartOffsetZ_ = 0;
  RegionEngineHooks savedRegionHooks_;
  PocketEngineHooks savedPocketHooks_;
};

// The leftover process's flags (subtracting what came before; growing it by the full radius) and
// the corner radius of the 10 mm end mill that cut the pocket.
struct LeftoverCase {
  const char* name;
  uint8_t asIs, fullRadius;
  double cornerRadius;
};

// The radius a 10 mm end mill with corner radius c has at height h above its tip.
double EndMillRadiusAt(double c, double h) {
  if (h < 0 || h >= c) return kToolRadius;
  return kToolRadius - c + std::sqrt(c * c - (c - h) * (c - h));
}

class RemainingStockAtDepths : public RemainingStockPart, public testing::WithParamInterface<LeftoverCase> {
 protected:
  // What the oracle takes from the stock at depth d: nothing unless the process subtracts, else
  // every cut at or below d grown by the tool's radius (at the height above the cut unless the
  // full radius is asked for) less 1.000001 x tolerance.
  BMulti Expected(const std::vector<StoredCut>& cuts, double d) const {
    const LeftoverCase& c = GetParam();
    BMulti left = StockRect();
    if (!c.asIs) return left;
    for (const StoredCut& cut : cuts) {
      if (cut.z > d + 0.02 * xAccuracy) continue;
      const double full = c.fullRadius ? kToolRadius : EndMillRadiusAt(c.cornerRadius, d - cut.z);
      const double r = std::max(0.0, full - 1.000001 * xAccuracy);
      for (const BPoly& p : cut.area) {
        BMulti grown, less;
        if (r > 0) {
          bg::buffer(p, grown, bg::strategy::buffer::distance_symmetric<double>(r),
                     bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(3600),
                     bg::strategy::buffer::end_round(3600), bg::strategy::buffer::point_circle(3600));
        } else {
          grown.push_back(p);
        }
        bg::difference(left, grown, less);
        left.swap(less);
      }
    }
    return left;
  }
  // The same by the closed form: the pocket's tool-centre rectangle (the pocket shrunk by the
  // tool) grown by the radius of its cut, taken from the stock; none below the pocket.
  double ClosedForm(double d) const {
    const LeftoverCase& c = GetParam();
    if (!c.asIs || d < kPocketDepth - 0.02 * xAccuracy) return kStockArea;
    const double full = c.fullRadius ? kToolRadius : EndMillRadiusAt(c.cornerRadius, d - kPocketDepth);
    const double r = std::max(0.0, full - 1.000001 * xAccuracy);
    return kStockArea - Grown(kPocketW - 2 * kToolRadius, kPocketH - 2 * kToolRadius, r);
  }
};

// Depths in the pocket's range (above its first cut, at its level, between the cuts, just above
// and at the pocket's bottom) and one below it.
const std::vector<double> kDepths{-2, -5, -7.5, -9, -10, -14};

// The stock the leftover process gets at each depth, by the program and by the oracle: the stock
// rectangle less the union of the pocket's stored cut regions at or below the depth, each polygon
// grown by Boost's round buffer; and by the closed form.
TEST_P(RemainingStockAtDepths, TheStockLessThePocketsCutsGrownByItsTool) {
  const LeftoverCase& c = GetParam();
  MakeEndMill(c.cornerRadius);
  if (HasFatalFailure()) return;
  ASSERT_NEAR(xAccuracy, 0.00127, 1e-12);  // the millimetre tolerance
  const int16_t pocket = MakePocket();
  ASSERT_GT(pocket, 0);
  const std::vector<StoredCut> cuts = StoredCuts(pocket);
  ASSERT_FALSE(cuts.empty());

  // The leftover process, whose operation would follow the pocket's.
  ClearProcessList();
  MakeProcess(1, LeftoverInfo(c.asIs, c.fullRadius));
  ASSERT_EQ(ProcessUsesMatRemoved(1), c.asIs != 0);
  ASSERT_EQ(ProcessUsesFullToolRadius(1), c.fullRadius != 0);
  const int16_t next = int16_t(pocket + 1);

  struct Entry {
    const char* name;
    uint16_t (*run)(int16_t next, int16_t cs, std::vector<double>& depths, CRgnContainer** set);
    bool emptiesDepths;
  };
  // Directly in the part's CS; through the solid-based support's entry that takes the CS from
  // the process; and as the waterline run's slices of the process, with the operation a creation
  // for the process would make.
  const Entry entries[] = {
      {"in the part's CS",
       [](int16_t next, int16_t cs, std::vector<double>& depths, CRgnContainer** set) {
         return GetRemainingStockRegions(1, next, cs, 1, depths, set);
       },
       true},
      {"from the process",
       [](int16_t next, int16_t, std::vector<double>& depths, CRgnContainer** set) {
         return GetProcessRemainingStock(1, next, depths, set);
       },
       true},
      {"as the waterline slices",
       [](int16_t, int16_t, std::vector<double>& depths, CRgnContainer** set) {
         return uint16_t(SliceProcessSolid(1, depths, *set));
       },
       false},
  };
  std::vector<double> expected;
  for (const double d : kDepths) expected.push_back(Area(Expected(cuts, d)));
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    CRgnContainer* set = nullptr;
    OpenRgnPath(&set, 2, -1, 1, true);
    std::vector<double> depths = kDepths;
    EXPECT_EQ(e.run(next, cs_, depths, &set), 0);
    EXPECT_EQ(depths.empty(), e.emptiesDepths);
    for (size_t i = 0; i < kDepths.size(); ++i) {
      const double d = kDepths[i];
      SCOPED_TRACE(testing::Message() << "depth " << d);
      CPathRgn* level = set->find_level(d);
      ASSERT_NE(level, nullptr);
      const double got = Area(*level);
      EXPECT_NEAR(got, expected[i], 0.01);
      EXPECT_NEAR(got, ClosedForm(d), 0.01);
    }
    CloseRgnPath(&set);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Leftover, RemainingStockAtDepths,
    testing::Values(LeftoverCase{"SubtractingByTheFullRadius", 1, 1, 0},
                    LeftoverCase{"NotSubtracting", 0, 1, 0},
                    LeftoverCase{"SubtractingByTheRadiusAtHeight", 1, 0, 0},
                    LeftoverCase{"ABullNoseByTheFullRadius", 1, 1, 2},
                    LeftoverCase{"ABullNoseByTheRadiusAtHeight", 1, 0, 2}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// The pocket's stored cut is what its posted program cuts. Cut in one pass to its depth, the
// pocket is posted with the shipped LinuxCNC post and read by LinuxCNC's interpreter: every feed
// goes down or stays level, none goes below the stored cut's height, and there the tool's centre
// keeps to the stored region and reaches its edges, the pocket shrunk by the tool.
TEST_F(RemainingStockPart, ThePocketsStoredCutIsWhereItsProgramCuts) {
  MakeEndMill(0);
  if (HasFatalFailure()) return;
  const int16_t pocket = MakePocket(1);
  ASSERT_GT(pocket, 0);
  const std::vector<StoredCut> cuts = StoredCuts(pocket);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_NEAR(cuts[0].z, kPocketDepth, 1e-9);

  std::vector<std::string> lines;
  nccheck::Interpreted run;
  const std::string table = dir_ + "tools.tbl";
  std::ofstream(table) << "T1 P1 D10 Z0\n";
  ASSERT_NO_FATAL_FAILURE(PostAndRead(table, lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  const nccheck::InterpreterMoves read = nccheck::MovesOf(run);
  ASSERT_FALSE(read.feeds.empty());
  constexpr double kPrinted = 1e-3;  // what the program's digits lose
  // The stored region grown by that.
  BMulti within;
  bg::buffer(cuts[0].area, within, bg::strategy::buffer::distance_symmetric<double>(kPrinted),
             bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(),
             bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_square());
  bg::model::box<BPt> reached(BPt(1e9, 1e9), BPt(-1e9, -1e9));
  int onFloor = 0;
  for (size_t i = 0; i < read.feeds.size(); ++i) {
    const std::vector<double>& f = read.feeds[i];
    SCOPED_TRACE(testing::Message() << "feed to " << f[0] << ", " << f[1] << ", " << f[2]);
    if (i > 0) {
      EXPECT_LE(f[2], read.feeds[i - 1][2] + 1e-9);
    }
    EXPECT_GE(f[2], kPocketDepth - kPrinted);
    if (f[2] > 0) continue;  // above the stock
    EXPECT_NEAR(f[2], kPocketDepth, kPrinted);
    EXPECT_TRUE(bg::covered_by(BPt(f[0], f[1]), within));
    bg::expand(reached, BPt(f[0], f[1]));
    ++onFloor;
  }
  EXPECT_GT(onFloor, 4);
  EXPECT_NEAR(reached.min_corner().x(), kPocketX0 + kToolRadius, kPrinted);
  EXPECT_NEAR(reached.min_corner().y(), kPocketY0 + kToolRadius, kPrinted);
  EXPECT_NEAR(reached.max_corner().x(), kPocketX0 + kPocketW - kToolRadius, kPrinted);
  EXPECT_NEAR(reached.max_corner().y(), kPocketY0 + kPocketH - kToolRadius, kPrinted);
}


// The tool's path as LinuxCNC's interpreter reads a program: each rapid, feed and arc from where
// the one before it ended, in the XY plane (arcs as their end point: the checks here are about
// where moves start and end, not the way between).
struct ReadMove {
  bool rapid;
  double from[3], to[3];
};
std::vector<ReadMove> ReadMoves(const nccheck::Interpreted& run) {
  std::vector<ReadMove> out;
  double at[3] = {0, 0, 0};
  bool known = false;
  for (const std::string& l : run.lines) {
    std::vector<double> a;
    bool rapid = false;
    if (l.find("STRAIGHT_TRAVERSE(") != std::string::npos) {
      a = nccheck::CallArguments(l, "STRAIGHT_TRAVERSE");
      rapid = true;
    } else if (l.find("STRAIGHT_FEED(") != std::string::npos) {
      a = nccheck::CallArguments(l, "STRAIGHT_FEED");
    } else if (l.find("ARC_FEED(") != std::string::npos) {
      const std::vector<double> arc = nccheck::CallArguments(l, "ARC_FEED");
      if (arc.size() >= 6) a = {arc[0], arc[1], arc[5]};
    }
    if (a.size() < 3) continue;
    ReadMove m{rapid, {at[0], at[1], at[2]}, {a[0], a[1], a[2]}};
    if (known) out.push_back(m);
    at[0] = a[0], at[1] = a[1], at[2] = a[2];
    known = true;
  }
  return out;
}

// The pocket cut in several equal depths, posted with the shipped LinuxCNC post by default and
// with its depth passes written out in full, and read by LinuxCNC's interpreter: every depth
// level is cut over the whole pocket (its centre reaches the rectangle shrunk by the tool's
// radius and keeps inside it), the deepest feed reaches the pocket's depth and none goes below,
// no feed goes up, every feed that goes down into the stock goes straight down, and rapids cross
// only above the stock and come down no lower than what has been cut.
struct DepthPassCase {
  const char* name;
  int cuts;
  int32_t longhandMode;
};
class PocketInDepths : public RemainingStockPart, public testing::WithParamInterface<DepthPassCase> {};

TEST_P(PocketInDepths, EveryLevelIsCutAndNoFeedClimbsOrSlantsIntoTheStock) {
  const DepthPassCase& c = GetParam();
  MakeEndMill(0);
  if (HasFatalFailure()) return;
  const int16_t pocket = MakePocket(c.cuts);
  ASSERT_GT(pocket, 0);
  settings_->LonghandMode = c.longhandMode;

  std::vector<std::string> lines;
  nccheck::Interpreted run;
  const std::string table = dir_ + "tools.tbl";
  std::ofstream(table) << "T1 P1 D10 Z0\n";
  ASSERT_NO_FATAL_FAILURE(PostAndRead(table, lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  std::string program;
  for (const std::string& l : lines) program += l + "\n";
  SCOPED_TRACE(program);
  const std::vector<ReadMove> moves = ReadMoves(run);
  ASSERT_FALSE(moves.empty());

  constexpr double kPrinted = 1e-3;  // what the program's digits lose
  const double step = -kPocketDepth / c.cuts;
  // Per level, the box the tool's centre reaches there.
  std::vector<bg::model::box<BPt>> reached(size_t(c.cuts), bg::model::box<BPt>(BPt(1e9, 1e9), BPt(-1e9, -1e9)));
  double deepest = 1e9;
  double cutTo = 0;  // the lowest level fed so far, the stock's top before any
  for (const ReadMove& m : moves) {
    if (m.rapid) {
      // Rapids cross over the stock, and come down no lower than what has been cut.
      SCOPED_TRACE(testing::Message() << "rapid from " << m.from[0] << ", " << m.from[1] << ", " << m.from[2]
                                      << " to " << m.to[0] << ", " << m.to[1] << ", " << m.to[2]);
      if (std::hypot(m.to[0] - m.from[0], m.to[1] - m.from[1]) > kPrinted) {
        EXPECT_GE(std::min(m.from[2], m.to[2]), -kPrinted);
      }
      EXPECT_GT(m.to[2], cutTo + kPrinted);
      continue;
    }
    cutTo = std::min(cutTo, m.to[2]);
    SCOPED_TRACE(testing::Message() << "feed from " << m.from[0] << ", " << m.from[1] << ", " << m.from[2] << " to "
                                    << m.to[0] << ", " << m.to[1] << ", " << m.to[2]);
    EXPECT_LE(m.to[2], m.from[2] + kPrinted);
    if (m.to[2] < -kPrinted && m.to[2] < m.from[2] - kPrinted) {
      EXPECT_NEAR(m.to[0], m.from[0], kPrinted);
      EXPECT_NEAR(m.to[1], m.from[1], kPrinted);
    }
    deepest = std::min(deepest, m.to[2]);
    if (m.to[2] > -kPrinted) continue;  // above the stock
    const double level = std::round(-m.to[2] / step);
    ASSERT_NEAR(m.to[2], -level * step, kPrinted) << "a feed between the levels";
    ASSERT_GE(level, 1);
    ASSERT_LE(level, c.cuts);
    EXPECT_GE(m.to[0], kPocketX0 + kToolRadius - kPrinted);
    EXPECT_LE(m.to[0], kPocketX0 + kPocketW - kToolRadius + kPrinted);
    EXPECT_GE(m.to[1], kPocketY0 + kToolRadius - kPrinted);
    EXPECT_LE(m.to[1], kPocketY0 + kPocketH - kToolRadius + kPrinted);
    bg::expand(reached[size_t(level) - 1], BPt(m.to[0], m.to[1]));
  }
  EXPECT_NEAR(deepest, kPocketDepth, kPrinted);
  for (int k = 0; k < c.cuts; ++k) {
    SCOPED_TRACE(testing::Message() << "level " << -(k + 1) * step);
    const bg::model::box<BPt>& r = reached[size_t(k)];
    EXPECT_NEAR(r.min_corner().x(), kPocketX0 + kToolRadius, kPrinted);
    EXPECT_NEAR(r.min_corner().y(), kPocketY0 + kToolRadius, kPrinted);
    EXPECT_NEAR(r.max_corner().x(), kPocketX0 + kPocketW - kToolRadius, kPrinted);
    EXPECT_NEAR(r.max_corner().y(), kPocketY0 + kPocketH - kToolRadius, kPrinted);
  }
}

INSTANTIATE_TEST_SUITE_P(Posting, PocketInDepths,
                         testing::Values(DepthPassCase{"OneCut", 1, 0}, DepthPassCase{"TwoCuts", 2, 0},
                                         DepthPassCase{"TwoCutsLongHand", 2, 1},
                                         DepthPassCase{"ThreeCutsLongHand", 3, 1}),
                         [](const testing::TestParamInfo<DepthPassCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
