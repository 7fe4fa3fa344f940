// The level passes of 2-D contour processes in a pocketing list: contour passes of the boundary
// shapes (compensation on and off round the walk, material-only shapes skipped), the operations
// made from them, an empty process marked done, and a pocket and a contour in one list; the
// levels of a pocket whose walls follow a wall profile.
#include "toolpaths/pocket/level_contours.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/tests/pocket/feature_makers.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/os.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/boundary_contour_passes.h"
#include "toolpaths/pocket/level_driver.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_toolpath.h"
#include "toolpaths/pocket/wall_profile_levels.h"
#include "toolpaths/solidsupport/level_fill.h"
#include "toolpaths/solidsupport/process_sections.h"
#include "document/process_selection.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace {

CFeature Segment(TPt3d a, TPt3d b) { return pockettest::LineSegment(a, b); }

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;

// The 20 x 12 rectangle from the origin that most of these tests cut: its area, and its walls as
// lines (the distance to an area is 0 inside it).
struct BigRect {
  bg::model::polygon<BPt> area;
  bg::model::linestring<BPt> walls;
  BigRect() {
    bg::read_wkt("POLYGON((0 0,0 12,20 12,20 0,0 0))", area);
    bg::read_wkt("LINESTRING(0 0,0 12,20 12,20 0,0 0)", walls);
  }
};

// Rectangles at height 0, counter-clockwise.
class Rects : public CProcGeo {
 public:
  std::vector<std::vector<CFeature>> items;
  int32_t GetCount() const override { return int32_t(items.size()); }
  int32_t hidden = -1;  // an item that gives no path while it is hidden
  CPath& GetPath(int32_t i, CPath& out) override {
    if (i == hidden) return out;
    for (const CFeature& f : items[size_t(i)]) out.append(f);
    return out;
  }
  bool GetStartPt(int32_t i, TPt3d& p) override {
    p = items[size_t(i)].front().start();
    return true;
  }
  // clockwise: the same corners the other way round.
  void Add(double x, double y, double w, double h, bool clockwise = false) {
    TPt3d c[4] = {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}};
    if (clockwise) std::swap(c[1], c[3]);
    std::vector<CFeature> item;
    for (int k = 0; k < 4; ++k) item.push_back(Segment(c[k], c[(k + 1) % 4]));
    items.push_back(item);
  }
  // A circle about (x, y) as two half arcs from its right-most point.
  void AddCircle(double x, double y, double r, bool clockwise) {
    const TPt3d right{x + r, y, 0}, left{x - r, y, 0};
    std::vector<CFeature> item;
    for (const auto& [a, b] : {std::pair{right, left}, std::pair{left, right}}) {
      CFeature f = pockettest::MoveFeature(kFeatCircle, a, b);
      SetArcGeometry(f, {x, y, 0}, r, clockwise ? 0 : 1);
      item.push_back(f);
    }
    items.push_back(item);
  }
};

std::shared_ptr<Rects> gRects;

void RectsBuilder(int16_t, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>&) { primary = gRects; }

// The plain pocket's level fill: one record whose pass is the first line of level 1.
void OneLineFill(int32_t first, trShapeList&, trPockShapes& set, trOpInfo&, trPassList& list, int32_t) {
  trEntryHole record;
  record.index = int32_t(list.size());
  record.region = first;
  record.path.open(2, -1);
  CFeature f;
  set.path.get(set.shape(first).first, f);
  record.path.append(f);
  record.start = f.start();
  list.push_back(record);
}

int CountCode(const std::vector<CFeature>& path, int32_t code) {
  return int(std::count_if(path.begin(), path.end(),
                           [code](const CFeature& f) { return f.type == kFeatCTool && f.u.ctool.code == code; }));
}

class LevelContours : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(1);
    env_ = std::make_unique<pockettest::PocketEngineEnv>();
    gRects = std::make_shared<Rects>();
    savedBuilder_ = SetProcessGeometryBuilder(RectsBuilder);
    savedFill_ = SetLevelFillProc(OneLineFill);
    ClearOpCreators();
    InstallPocketOpCreator();
  }
  void TearDown() override {
    ClearOpCreators();
    SetLevelFillProc(savedFill_);
    SetProcessGeometryBuilder(savedBuilder_);
    gRects.reset();
    env_.reset();
    HolePartTest::TearDown();
  }
  // A mill contour 0.5 deep in one cut with no leads, spring passes or overlap.
  static trOpInfo ContourInfo() {
    trOpInfo info = MillInfo(1);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -0.5);
    info.set(OpInfoPocket::kActualDepthStep, 0.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    return info;
  }
  static trOpInfo PocketInfo() {
    trOpInfo info = ContourInfo();
    info.setKind(2);
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoPocket::kStepOver, 0.2);
    return info;
  }
  // Contour processes with tapered walls (wall mode 2): a straight taper of angle a from Z 0 down
  // to Z -1 for the boundary and the island walls, no fillets, the wall allowance given.
  static trOpInfo TaperedContourInfo(double angle, bool levelsFromProfile, double step, double allowance) {
    trOpInfo info = MillInfo(1);
    info.set(OpInfoPocket::kFirstWallStock, allowance);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -1.0);
    info.set(OpInfoPocket::kActualDepthStep, 1.0);
    info.set(OpInfoPocket::kNumCuts, uint16_t(1));
    info.set(OpInfoPocket::kOneDirection, uint8_t(1));
    info.set(OpInfoCut::kWallMode, int32_t(2));
    info.set(OpInfoField<double>{3250}, angle);  // boundary walls
    info.set(OpInfoField<double>{3274}, angle);  // island walls
    info.set(OpInfoField<uint8_t>{3290}, uint8_t(levelsFromProfile ? 1 : 0));
    info.set(OpInfoField<double>{3294}, step);   // the depth step between levels
    info.set(OpInfoField<double>{3302}, step);   // the step along the wall between profile levels
    return info;
  }
  // The toolpath of the one operation a contour process makes of a 4 x 3 rectangle (empty when
  // it makes another number of operations).
  std::vector<CFeature> RectangleContourPath() {
    gRects->Add(0, 0, 4, 3);
    MakeProcess(1, ContourInfo());
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    EXPECT_EQ(ops.size(), 1u);
    return ops.size() == 1 ? OpPath(ops[0], 0) : std::vector<CFeature>{};
  }
  std::unique_ptr<pockettest::PocketEngineEnv> env_;
  ProcessGeometryBuilder savedBuilder_ = nullptr;
  LevelFillProc savedFill_ = nullptr;
};

// One rectangle: one operation whose toolpath switches compensation on before the walk round the
// rectangle and off once after it, with no exit marks; the walk is closed and lies at the cut's Z.
TEST_F(LevelContours, ARectangleGivesOneClosedCompensatedWalk) {
  const std::vector<CFeature> path = RectangleContourPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(CountCode(path, CRCOnCT), 1);
  EXPECT_EQ(CountCode(path, CRCOffCT), 1);
  EXPECT_EQ(CountCode(path, StartExitMark), 0);
  EXPECT_EQ(CountCode(path, EndExitMark), 0);
  size_t on = 0, off = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i].type != kFeatCTool) continue;
    if (path[i].u.ctool.code == CRCOnCT) on = i;
    if (path[i].u.ctool.code == CRCOffCT) off = i;
  }
  ASSERT_LT(on, off);
  double length = 0;
  TPt3d first{}, last{};
  bool any = false;
  for (size_t i = on; i < off; ++i) {
    if (path[i].type != kFeatLine) continue;
    if (!any) first = path[i].start();
    any = true;
    last = path[i].end();
    length += path[i].length();
    EXPECT_NEAR(path[i].start().z, -0.5, 1e-9);
  }
  EXPECT_NEAR(length, 14.0, 1e-6);  // once round the rectangle
  EXPECT_NEAR(first.x, last.x, 1e-9);
  EXPECT_NEAR(first.y, last.y, 1e-9);
}

// With lead arcs, lead lines and extensions on both sides, the walk is still one chain of moves:
// the entry runs from its extension through its lead line and arc to the walk, the exit from its
// arc through its lead line to its extension.
TEST_F(LevelContours, LeadsJoinTheWalkInTheOrderTheToolRunsThem) {
  PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
    out = LeadSettings{};
    out.entry.radius = out.exit.radius = 0.5;
    out.entry.line = out.exit.line = 0.3;
    out.entry.extension = out.exit.extension = 0.2;
    return true;
  };
  const std::vector<CFeature> path = RectangleContourPath();
  ASSERT_FALSE(path.empty());
  int arcs = 0;
  bool have = false;
  TPt3d last{};
  for (size_t i = 0; i < path.size(); ++i) {
    const CFeature& f = path[i];
    if (f.type != kFeatLine && f.type != kFeatCircle && f.type != kFeatRapid) continue;
    arcs += f.type == kFeatCircle ? 1 : 0;
    if (have) {
      EXPECT_LT(std::hypot(f.start().x - last.x, f.start().y - last.y), 1e-6) << i;
    }
    last = f.end();
    have = true;
  }
  EXPECT_EQ(arcs, 2);  // the entry and the exit lead
  // The exit's three features, with compensation switched off before the last one, all between
  // the exit marks.
  std::string exit;
  bool inside = false;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool && f.u.ctool.code == StartExitMark) inside = true;
    if (f.type == kFeatCTool && f.u.ctool.code == EndExitMark) inside = false;
    if (!inside) continue;
    if (f.type == kFeatCTool && f.u.ctool.code == CRCOffCT) exit += 'C';
    if (f.type == kFeatLine || f.type == kFeatCircle) exit += 'M';
  }
  EXPECT_EQ(exit, "MMCM");
  EXPECT_EQ(CountCode(path, CRCOffCT), 1);
}

// A process whose geometry holds no shape still gets one operation, of status 1.
TEST_F(LevelContours, NoShapesGiveOneOperationOfStatusOne) {
  MakeProcess(1, ContourInfo());
  trPockShapes shapes;
  ASSERT_TRUE(shapes.open_path());
  std::vector<int16_t> slots;
  GenerateLevelContourOps(1, gRects, shapes, 0, false, slots);
  std::vector<int16_t> ops;
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(GetOpStatus(ops[0]), 1);
  shapes.clear();
}

// Material-only shapes (wall class 1) make no pass record; the others one each, keyed by shape.
TEST_F(LevelContours, MaterialOnlyShapesMakeNoRecord) {
  gRects->Add(0, 0, 4, 3);
  gRects->Add(10, 0, 4, 3);
  gRects->Add(20, 0, 4, 3);
  trOpInfo W = ContourInfo();
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  gRects->LoadShapesAtZ(W, set);
  set.close_level();
  set.shape(1).wall_class = 1;
  trPassList passes;
  BuildContourPasses(set, W, 1, passes, 0);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].region, 0);
  EXPECT_EQ(passes[1].region, 2);
  EXPECT_EQ(set.shape(2).pass_record, 1);
  for (trEntryHole& r : passes) FreeLoopTreeNode(r);
  set.clear();
}

// A pocket and a contour in one list are created in list order.
TEST_F(LevelContours, APocketAndAContourInListOrder) {
  gRects->Add(0, 0, 4, 3);
  MakeProcess(1, PocketInfo());
  MakeProcess(2, ContourInfo());
  std::vector<int16_t> ops;
  Pocketing::CreatePocketOps(ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(CountCode(OpPath(ops[0], 0), CRCOnCT), 0);  // the pocket's fill line
  EXPECT_EQ(CountCode(OpPath(ops[1], 0), CRCOnCT), 1);  // the contour
  EXPECT_LT(ops[0], ops[1]);
}

// The signed areas of the compensated walks of a toolpath (positive counter-clockwise).
std::vector<double> WalkAreas(const std::vector<CFeature>& path) {
  std::vector<double> out;
  bool on = false;
  double area = 0;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool && f.u.ctool.code == CRCOnCT) {
      on = true;
      area = 0;
    } else if (f.type == kFeatCTool && f.u.ctool.code == CRCOffCT && on) {
      on = false;
      out.push_back(area / 2);
    } else if (on && (f.type == kFeatLine || f.type == kFeatCircle)) {
      // Arcs by chords of a 64th of their sweep.
      const int n = f.type == kFeatCircle ? 64 : 1;
      for (int k = 0; k < n; ++k) {
        const TPt3d a = f.point_at(double(k) / n), b = f.point_at(double(k + 1) / n);
        area += a.x * b.y - b.x * a.y;
      }
    }
  }
  return out;
}

TEST_F(LevelContours, AContourTakesTheSmallestRadiusLessStepoverOfThePockets) {
  StepperServices steps = GetStepperServices();
  const StepperServices saved = steps;
  steps.GetToolType = [](int32_t) { return int32_t(0); };  // mill tools
  SetStepperServices(steps);
  struct Restore {
    StepperServices s;
    ~Restore() { SetStepperServices(s); }
  } restore{saved};
  gRects->Add(0, 0, 4, 3);
  struct Case {
    std::vector<double> pockets;  // the pockets' diameter shares at +3512
    double contour;               // the contour operation's share
  };
  const Case cases[] = {{{0.3, 0.1}, 0.3}, {{}, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pockets.size());
    int16_t n = 1;
    for (double share : c.pockets) {
      trOpInfo pocket = PocketInfo();
      pocket.set(OpInfoField<double>{3512}, share);
      MakeProcess(n++, pocket);
    }
    trOpInfo contour = ContourInfo();
    contour.set(OpInfoField<double>{3512}, 0.05);
    MakeProcess(n, contour);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    ASSERT_FALSE(ops.empty());
    trOpInfo info;
    GetOpInfo(&info, ops.back());
    EXPECT_NEAR(info.get(OpInfoField<double>{3512}), c.contour, 1e-12);
    for (int16_t op : ops) KillOp(op);
    for (int16_t p = 1; p <= n; ++p) SetProcessStatus(p, 0);
  }
}

// An advanced pocket of three depth cuts: one operation without level chaining, and with it one
// per connected chain of records (the rectangle's rings make one). Every operation keeps the
// regions it cuts as its stored region path.
TEST_F(LevelContours, APocketsOperationsKeepTheirCutRegions) {
  gRects->Add(0, 0, 20, 12);
  for (const uint8_t chaining : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(chaining));
    trOpInfo info = PocketInfo();
    info.set(OpInfoMill::kBottomZ, -1.5);
    info.set(OpInfoPocket::kNumCuts, uint16_t(3));
    info.set(OpInfoPocket::kStepOver, 1.5);
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
    info.set(OpInfoCut::kLevelChaining, chaining);
    MakeProcess(1, info);
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    // The rectangle's rings form one chain of records.
    ASSERT_EQ(ops.size(), 1u);
    for (int16_t op : ops) {
      const int16_t slot = GetOpDataIndex(op);
      EXPECT_TRUE(StoredPathExists(4, slot)) << op;
      EXPECT_FALSE(OpPath(op, 0).empty()) << op;
    }
    for (int16_t op : ops) KillOp(op);
  }
  PocketLinkSeams::Get() = {};
}

// A drilling process whose both pair bytes are set, before a pocket in the list: its operation
// built from entries drills where the pocket's pass starts.
TEST_F(LevelContours, ADrillingPairDrillsThePocketsEntries) {
  gRects->Add(0, 0, 4, 3);
  trOpInfo drill = MillInfo(0);
  drill.set(OpInfoField<uint8_t>{3279}, uint8_t(1));
  drill.set(OpInfoField<uint8_t>{3280}, uint8_t(1));
  MakeProcess(1, drill);
  MakeProcess(2, PocketInfo());
  std::vector<int16_t> ops;
  Pocketing::CreatePocketOps(ops);
  ASSERT_EQ(ops.size(), 3u);
  const std::vector<CFeature> pocket = OpPath(ops[2], 0);
  ASSERT_FALSE(pocket.empty());
  const TPt3d entry = pocket.front().start();
  bool drilled = false;
  for (int16_t op : {ops[0], ops[1]})
    for (const CFeature& f : OpPath(op, 0))
      if (IsPathMotionType(f.type) && std::fabs(f.end().x - entry.x) < 1e-6 && std::fabs(f.end().y - entry.y) < 1e-6)
        drilled = true;
  EXPECT_TRUE(drilled);
}

// The cutting lines of a toolpath by their Z (lines that stay at one height below the top).
std::map<double, std::vector<CFeature>> LinesByLevel(const std::vector<CFeature>& path) {
  std::map<double, std::vector<CFeature>> out;
  for (const CFeature& f : path) {
    if (f.type != kFeatLine) continue;
    const double z = f.start().z;
    if (std::fabs(f.end().z - z) > 1e-9 || z > -1e-9) continue;
    out[std::round(z * 1e6) / 1e6].push_back(f);
  }
  return out;
}

// What the level contours made of each level: its bottom and the midpoints of the lines of its
// offset rings.
struct LevelRings {
  double bottom;
  std::vector<TPt3d> points;
};
std::vector<LevelRings> gLevelRings;

// Points along the element from its start to its end, no further apart than a thousandth: a
// ring that dips towards a wall between its element ends is met there.
void WalkElement(const CFeature& f, std::vector<TPt3d>& out) {
  const int n = std::max(1, int(std::ceil(f.length() / 1e-3)));
  for (int k = 0; k <= n; ++k) out.push_back(f.point_at(double(k) / n));
}

// The bottom of the level record and points along the lines of the set's first offset level.
LevelRings FirstLevelRings(trPockShapes& set, const trOpInfo& level) {
  LevelRings rings{level.get(OpInfoMill::kBottomZ), {}};
  CFeature f;
  if (set.levels.size() >= 2)
    for (int32_t k = set.levels[1].first; k <= set.levels[1].last; ++k)
      for (int32_t i = set.shape(k).first; i <= set.shape(k).last; ++i)
        if (set.path.get(i, f) && f.type == kFeatLine) WalkElement(f, rings.points);
  return rings;
}

// The levels' rings inside the 20 x 12 rectangle from the origin (a pocket's, and a contour's
// along its boundary) lie at the given bottoms, at the tool radius plus the wall allowance (across
// a wall of the taper angle, in degrees) plus the taper's sideways run at the level's Z.
void ExpectRingsFollowTheTaper(const std::vector<LevelRings>& levels, const std::vector<double>& bottoms,
                               double angle, double allowance) {
  const BigRect rect;
  const double R = GetMTlRadAtVal(3, 0);
  const double a = angle * M_PI / 180;
  ASSERT_EQ(levels.size(), bottoms.size());
  for (size_t k = 0; k < levels.size(); ++k) {
    const LevelRings& level = levels[k];
    EXPECT_NEAR(level.bottom, bottoms[k], 1e-9);
    // The wall runs out by z x tan(a) at depth z; the allowance is measured across the wall.
    const double expected = R + allowance / std::cos(a) + level.bottom * std::tan(a);
    ASSERT_FALSE(level.points.empty()) << level.bottom;
    for (const TPt3d& p : level.points) {
      const BPt q(p.x, p.y);
      EXPECT_TRUE(bg::covered_by(q, rect.area)) << level.bottom;
      EXPECT_NEAR(bg::distance(q, rect.walls), expected, 1e-6) << level.bottom << " " << p.x << " " << p.y;
      EXPECT_NEAR(p.z, level.bottom, 1e-9);
    }
  }
}

void RecordLevelRings(trPockShapes& set, const trOpInfo& level) {
  gLevelRings.push_back(FirstLevelRings(set, level));
  if (gRects) gRects->hidden = -1;  // a hidden item shows from the second level on
}

class TaperedLevelContours : public LevelContours {
 protected:
  void SetUp() override {
    LevelContours::SetUp();
    gLevelRings.clear();
    savedObserver_ = SetLevelContourObserver(RecordLevelRings);
  }
  void TearDown() override {
    SetLevelContourObserver(savedObserver_);
    gLevelRings.clear();
    LevelContours::TearDown();
  }
  LevelContourObserver savedObserver_ = nullptr;
};

// The levels of a tapered wall follow the profile: by depth steps, or by steps along the wall.
// Each level's offset ring runs inside the rectangle, the boundary's cutting side, at the tool
// radius plus the wall allowance (across the tapered wall) plus the taper's sideways run at the
// level's Z, and the level's contour runs at that Z.
TEST_F(TaperedLevelContours, LevelsTakeTheProfilesOffsetAtTheirHeight) {
  struct Case {
    double angle;
    bool fromProfile;
    double step;
    std::vector<double> levels;  // from the top down
  };
  const Case cases[] = {
      {10, false, 0.25, {-0.25, -0.5, -0.75, -1}},
      {-10, false, 0.5, {-0.5, -1}},
      // A wall 1 / cos(10 degrees) long in steps of about 0.3: four pieces.
      {10, true, 0.3, {-0.25, -0.5, -0.75, -1}},
      // Steps of 0.5 leave a remainder under a tenth of a step: two pieces.
      {-10, true, 0.5, {-0.5, -1}},
  };
  const double allowance = 0.5;
  gRects->Add(0, 0, 20, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.fromProfile << " " << c.step);
    gLevelRings.clear();
    MakeProcess(1, TaperedContourInfo(c.angle, c.fromProfile, c.step, allowance));
    std::vector<int16_t> ops;
    Pocketing::CreatePocketOps(ops);
    ASSERT_EQ(ops.size(), 1u);
    std::vector<double> zs;
    for (const auto& [z, lines] : LinesByLevel(OpPath(ops[0], 0))) zs.insert(zs.begin(), z);
    EXPECT_EQ(zs, c.levels);
    // Walking the profile, the wall's top is a level of its own unless the operation and path
    // coordinate systems agree (the tool only touches the top then).
    std::vector<double> bottoms = c.levels;
    if (c.fromProfile && GetCurOpCS() != GetCurPathCS()) bottoms.insert(bottoms.begin(), 0.0);
    ExpectRingsFollowTheTaper(gLevelRings, bottoms, c.angle, allowance);
    for (int16_t op : ops) KillOp(op);
  }
}

// A shape that the first level does not have gets its record only on a deeper level. No
// operation of the first level takes that record: it gets an operation of its own, which the
// deeper levels of the same shape join; the first shape's levels all stay in the first operation.
// The level shapes are each their own group, as the nesting of the process geometry leaves them.
TEST_F(TaperedLevelContours, ARecordNoEarlierLevelTakesGetsItsOwnOperation) {
  gRects->Add(0, 0, 20, 12);
  gRects->Add(30, 0, 4, 6);
  const trOpInfo info = TaperedContourInfo(10, false, 0.25, 0.5);
  MakeProcess(1, info);
  trPockShapes shapes;
  ASSERT_TRUE(shapes.open_path());
  gRects->LoadShapesAtZ(info, shapes);
  for (int32_t i = 0; i < shapes.count(); ++i) shapes.shape(i).origins = {i};
  gRects->hidden = 1;
  std::vector<int16_t> slots, ops;
  GenerateLevelContourOps(1, gRects, shapes, 0, false, slots);
  shapes.clear();
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 2u);
  std::vector<std::vector<double>> zs(2);
  for (size_t k = 0; k < 2; ++k) {
    for (const auto& [z, lines] : LinesByLevel(OpPath(ops[k], 0))) {
      zs[k].insert(zs[k].begin(), z);
      for (const CFeature& f : lines) EXPECT_EQ(f.start().x > 25, k == 1) << k << " " << z;
    }
  }
  EXPECT_EQ(zs[0], (std::vector<double>{-0.25, -0.5, -0.75, -1}));
  EXPECT_EQ(zs[1], (std::vector<double>{-0.5, -0.75, -1}));
}

// What the pocket's level fill was handed on each level: the level's bottom and the midpoints of
// the lines of its first offset ring.
std::vector<LevelRings> gPocketLevels;

void SeeingPocketFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                      int32_t tool) {
  gPocketLevels.push_back(FirstLevelRings(set, info));
  OneLineFill(first, regions, set, info, list, tool);
}

class TaperedPocketLevels : public LevelContours {
 protected:
  void SetUp() override {
    LevelContours::SetUp();
    gPocketLevels.clear();
    SetLevelFillProc(SeeingPocketFill);
  }
  void TearDown() override {
    gPocketLevels.clear();
    qvi_SetSilent(1);
    OSKClearMessageBoxLog();
    LevelContours::TearDown();
  }
  // A plain offset pocket (no advanced offset trim) with tapered walls.
  static trOpInfo TaperedPocketInfo(double angle, bool levelsFromProfile, double step, double allowance) {
    trOpInfo info = TaperedContourInfo(angle, levelsFromProfile, step, allowance);
    info.setKind(2);
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoPocket::kStepOver, 0.2);
    return info;
  }
  // Runs the level driver on process 1's geometry sliced at the pocket's bottom.
  static std::vector<int16_t> RunLevel(trPassList& list) {
    CRgnContainer* m = nullptr;
    OpenRgnPath(&m, 2, -1, 1, true);
    EXPECT_EQ(BuildPocketBoundaries(1, m), 0);
    CPath path;
    EXPECT_TRUE(path.open(2, -1));
    trShapeList shapes;
    SliceRegionsAt(m, -1.0, 0, path, shapes);
    std::vector<int16_t> slots;
    GeneratePocketLevel(path, list, shapes, nullptr, 1, false, false, slots);
    path.close();
    CloseRgnPath(&m);
    return slots;
  }
  static void FreeList(trPassList& list) {
    for (trEntryHole& r : list) {
      r.path.close();
      FreeLoopTreeNode(r);
    }
    list.clear();
  }
};

// A tapered-wall pocket is cut once per profile level, by depth steps or by steps along the wall;
// each level's first ring lies inside the rectangle at the tool radius plus the wall allowance
// (across the wall) plus the taper's run at the level's Z, and at that Z.
TEST_F(TaperedPocketLevels, EachProfileLevelIsCutAtTheProfilesOffset) {
  struct Case {
    double angle;
    bool fromProfile;
    double step;
    std::vector<double> levels;  // from the top down
  };
  const Case cases[] = {
      {10, false, 0.25, {-0.25, -0.5, -0.75, -1}},
      {-10, false, 0.5, {-0.5, -1}},
      {10, true, 0.3, {-0.25, -0.5, -0.75, -1}},
  };
  const double allowance = 0.5;
  gRects->Add(0, 0, 20, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.fromProfile << " " << c.step);
    gPocketLevels.clear();
    MakeProcess(1, TaperedPocketInfo(c.angle, c.fromProfile, c.step, allowance));
    trPassList list;
    RunLevel(list);
    std::vector<double> bottoms = c.levels;
    if (c.fromProfile && GetCurOpCS() != GetCurPathCS()) bottoms.insert(bottoms.begin(), 0.0);
    EXPECT_EQ(list.size(), bottoms.size());  // the fill's one record per level
    ExpectRingsFollowTheTaper(gPocketLevels, bottoms, c.angle, allowance);
    FreeList(list);
  }
}

// The first wall offset of each time the link routing was set up.
std::vector<double> gRoutingOffsets;

// The link routing is set up for the first level and again only for a level whose first wall
// offset is wider than any before: walls that lean out of the pocket (a positive taper) narrow
// the offset with depth and keep the first level's routing; walls that lean in widen it at every
// level.
TEST_F(TaperedPocketLevels, TheLinkRoutingIsSetUpAgainOnlyWhenTheWallOffsetWidens) {
  PocketEngineHooks& hooks = PocketEngineHooks::Get();
  static std::function<double(const trOpInfo&)> clearance;
  clearance = hooks.entryClearance;
  ASSERT_TRUE(clearance);
  ASSERT_TRUE(hooks.offsetLevels);
  hooks.entryClearance = [](const trOpInfo& info) {
    gRoutingOffsets.push_back(info.get(OpInfoPocket::kFirstWallStock));
    return clearance(info);
  };
  struct Case {
    double angle;
    double step;
    std::vector<double> bottoms;  // of the levels that set the routing up
  };
  const Case cases[] = {
      {10, 0.25, {-0.25}},
      {-10, 0.25, {-0.25, -0.5, -0.75, -1}},
  };
  const double allowance = 0.5;
  gRects->Add(0, 0, 20, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    gRoutingOffsets.clear();
    MakeProcess(1, TaperedPocketInfo(c.angle, false, c.step, allowance));
    trPassList list;
    RunLevel(list);
    FreeList(list);
    // The profile's offset at the level's bottom, without the tool radius.
    const double a = c.angle * M_PI / 180;
    ASSERT_EQ(gRoutingOffsets.size(), c.bottoms.size());
    for (size_t k = 0; k < c.bottoms.size(); ++k)
      EXPECT_NEAR(gRoutingOffsets[k], allowance / std::cos(a) + c.bottoms[k] * std::tan(a), 1e-6) << k;
  }
  // The environment puts the engine hooks back.
}

// The bottoms of the levels the pocket's fill was handed.
std::vector<double> FilledBottoms() {
  std::vector<double> out;
  for (const LevelRings& l : gPocketLevels) out.push_back(std::round(l.bottom * 1e9) / 1e9);
  return out;
}

// Without profile stepping the first level's top comes down by the bottom stock allowance and the
// depth less that allowance is cut in equal steps from there; the levels of the profile's points
// take no notice of it.
TEST_F(TaperedPocketLevels, TheFirstTopComesDownByTheBottomStockUnlessTheLevelsComeFromTheProfile) {
  struct Case {
    bool fromProfile;
    double stock;
    std::vector<double> bottoms;
  };
  const Case cases[] = {
      {false, 0, {-0.25, -0.5, -0.75, -1}},
      // 0.9 deep in four cuts of 0.225, from 0.1 down.
      {false, 0.1, {-0.325, -0.55, -0.775, -1}},
      {true, 0.1, {-0.25, -0.5, -0.75, -1}},
  };
  gRects->Add(0, 0, 20, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromProfile << " " << c.stock);
    gPocketLevels.clear();
    trOpInfo info = TaperedPocketInfo(10, c.fromProfile, c.fromProfile ? 0.3 : 0.25, 0.5);
    info.set(OpInfoCut::kZStock, c.stock);
    MakeProcess(1, info);
    trPassList list;
    RunLevel(list);
    FreeList(list);
    std::vector<double> bottoms = c.bottoms;
    if (c.fromProfile && GetCurOpCS() != GetCurPathCS()) bottoms.insert(bottoms.begin(), 0.0);
    EXPECT_EQ(FilledBottoms(), bottoms);
  }
}

// Walking the profile's points, a level whose top and bottom lie within the tolerance of each other
// is no level of its own (the next one starts from the same top), unless it is the first. A
// rounded top edge of radius 0.5 stepped along in 0.015 pieces starts nearly flat: its second
// piece drops less than the tolerance and is skipped; every other piece is cut.
TEST_F(TaperedPocketLevels, AFlatProfileLevelAfterTheFirstIsSkipped) {
  gRects->Add(0, 0, 20, 12);
  trOpInfo info = TaperedPocketInfo(0, true, 0.015, 0.5);
  info.set(OpInfoMill::kBottomZ, -0.1);
  info.set(OpInfoField<double>{3242}, 0.5);  // the boundary walls' top edge radius
  info.set(OpInfoField<double>{3266}, 0.5);  // the island walls'
  MakeProcess(1, info);
  // The profile's own levels, walked as the driver walks them.
  std::vector<double> all, flat;
  {
    trOpInfo W = info;
    PocketWallProfiles profiles;
    const int32_t n = profiles.Prepare(1, W, gRects, 3);
    double first = 0, second = 0;
    for (int32_t i = 0; i < n && profiles.Level(i, W, 3, first, second); ++i) {
      const double top = W.get(OpInfoMill::kTopZ), bottom = W.get(OpInfoMill::kBottomZ);
      all.push_back(std::round(bottom * 1e9) / 1e9);
      if (i > 0 && std::fabs(top - bottom) < xAccuracy) flat.push_back(all.back());
      profiles.Advance(W);
    }
  }
  ASSERT_EQ(flat.size(), 1u);
  ASSERT_GT(all.size(), 4u);
  std::vector<double> cut;
  for (double z : all)
    if (z != flat[0]) cut.push_back(z);
  trPassList list;
  RunLevel(list);
  FreeList(list);
  EXPECT_EQ(FilledBottoms(), cut);
}

// A process that machines its selection as it lies re-derives each profile level's shapes from
// the part's section at the level's bottom. A section loop that runs partly along material (one
// of its sides marked) where the level's own shapes had no such loop sets the pocket failure code
// to -4, alerted after the run; a section of plain walls leaves it alone. Either way every level
// is tried, and the plain one is cut.
TEST_F(TaperedPocketLevels, AMixedSectionLoopWhereTheLevelHadNoneSetsStatusMinusFour) {
  static bool mixed = false;
  static std::vector<double> sectioned;
  ProcessSectionHooks& sections = ProcessSectionHooks::Get();
  const ProcessSectionHooks saved = sections;
  struct Restore {
    ProcessSectionHooks hooks;
    ~Restore() { ProcessSectionHooks::Get() = hooks; }
  } restore{saved};
  sections.compute = [](int16_t, int16_t, int32_t, int32_t, const std::vector<double>& heights, CPathRgn& out) {
    const double z = heights.at(0);
    sectioned.push_back(z);
    out.reset(1, z);
    out.begin_shape(true, true);
    const TPt3d c[4] = {{1, 1, z}, {19, 1, z}, {19, 11, z}, {1, 11, z}};
    for (int k = 0; k < 4; ++k) {
      CFeature f = Segment(c[k], c[(k + 1) % 4]);
      if (mixed && k == 0) f.set_nibble(0, 1, true);  // the bottom side runs along material
      out.add(f);
    }
    out.end_shape();
    return int32_t(0);
  };
  gRects->Add(0, 0, 20, 12);
  for (bool m : {false, true}) {
    SCOPED_TRACE(m);
    mixed = m;
    sectioned.clear();
    gPocketLevels.clear();
    trOpInfo info = TaperedPocketInfo(10, false, 0.5, 0.5);
    info.set(OpInfoCut::kUseSelectionAsIs, uint8_t(1));
    info.set(OpInfoField<uint8_t>{3522}, uint8_t(1));  // the process machines the current selection
    MakeProcess(1, info);
    ASSERT_TRUE(UsesSelectionAsIs(1));
    SetPocketStatus(0);
    SetPocketError(0, false);
    trPassList list;
    RunLevel(list);
    FreeList(list);
    // The failure code stays for the alert after the run; the status is the pass step's.
    EXPECT_EQ(GetPocketError(), m ? -4 : 0);
    EXPECT_EQ(sectioned, (std::vector<double>{-0.5, -1}));
    if (!m) {
      EXPECT_EQ(gPocketLevels.size(), 2u);
    }
  }
}

// Whether every level-0 shape of the set the fill was handed is made of features on the walls of
// the 20 x 12 rectangle from the origin (each shape read from its own range of the set's path).
std::vector<bool> gShapesOnTheWalls;

void CheckingPocketFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                        int32_t tool) {
  const BigRect rect;
  const int32_t last = set.levels.empty() ? set.count() - 1 : set.levels[0].last;
  for (int32_t k = 0; k <= last; ++k) {
    bool on = set.shape(k).last >= set.shape(k).first;
    CFeature f;
    for (int32_t i = set.shape(k).first; i <= set.shape(k).last; ++i) {
      on = on && set.path.get(i, f);
      for (const TPt3d& p : {f.start(), f.end()}) on = on && bg::distance(BPt(p.x, p.y), rect.walls) < 1e-6;
    }
    gShapesOnTheWalls.push_back(on);
  }
  OneLineFill(first, regions, set, info, list, tool);
}

// A level whose shape runs partly along material (its bottom side marked) is split into the
// material loop and an open piece of its plain sides, both of which the pass step gets: the
// piece's features are the plain sides themselves, not whatever the level's own path holds at
// the piece's place.
TEST_F(TaperedPocketLevels, ASplitLevelIsCutWithThePathOfItsPieces) {
  gRects->Add(0, 0, 20, 12);
  gRects->items[0][0].set_nibble(0, 1, true);
  SetLevelFillProc(CheckingPocketFill);
  gShapesOnTheWalls.clear();
  trOpInfo info = TaperedPocketInfo(0, false, 0.5, 0.5);
  info.set(OpInfoCut::kWallMode, int32_t(0));
  MakeProcess(1, info);
  trPassList list;
  RunLevel(list);
  FreeList(list);
  // The material loop and the piece.
  EXPECT_EQ(gShapesOnTheWalls, (std::vector<bool>{true, true}));
}

TEST_F(TaperedPocketLevels, NoGeometryIsAlerted) {
  for (bool geometry : {false, true}) {
    SCOPED_TRACE(geometry);
    gRects->items.clear();
    if (geometry) gRects->Add(0, 0, 20, 12);
    gPocketLevels.clear();
    MakeProcess(1, TaperedPocketInfo(10, false, 0.5, 0.5));
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    trPassList list;
    const std::vector<int16_t> slots = RunLevel(list);
    qvi_SetSilent(1);
    EXPECT_EQ(OSKMessageBoxLog().size(), geometry ? 0u : 1u);
    EXPECT_EQ(gPocketLevels.size(), geometry ? 2u : 0u);
    EXPECT_TRUE(slots.empty());
    FreeList(list);
  }
}

// The first offset level of each level's shape set, as points along its rings (arcs finely).
std::vector<std::vector<TPt3d>> gRingPoints;

void RecordRingPoints(trPockShapes& set, const trOpInfo&) {
  CFeature f;
  if (set.levels.size() < 2) return;
  for (int32_t k = set.levels[1].first; k <= set.levels[1].last; ++k) {
    std::vector<TPt3d> ring;
    for (int32_t i = set.shape(k).first; i <= set.shape(k).last; ++i) {
      if (!set.path.get(i, f) || (f.type != kFeatLine && f.type != kFeatCircle)) continue;
      const int n = f.type == kFeatCircle ? 64 : 8;
      for (int j = 0; j < n; ++j) ring.push_back(f.point_at(double(j) / n));
    }
    if (!ring.empty()) gRingPoints.push_back(ring);
  }
}

class IslandContours : public LevelContours {
 protected:
  void SetUp() override {
    LevelContours::SetUp();
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    qvi_SetSilent(1);
    tooltest::Place<tooltest::FlatEndMill>(3)->SetRad(0.5);
    gRingPoints.clear();
    savedObserver_ = SetLevelContourObserver(RecordRingPoints);
  }
  void TearDown() override {
    SetLevelContourObserver(savedObserver_);
    gRingPoints.clear();
    tooltest::EndToolEnv();
    LevelContours::TearDown();
  }
  LevelContourObserver savedObserver_ = nullptr;
};

// A contour of a 20 x 12 rectangle with a round island of radius 2, each drawn either way round.
// Whichever way a loop was drawn, the boundary is walked one way and the island the other:
// counter-clockwise boundaries with the direction flag clear (setting 0), clockwise ones with it
// set (setting 1, and the list's setting 2 when no pocket sets one). So the compensation keeps the
// tool inside the boundary and outside the island: each loop's first offset ring, where the tool's
// centre runs, lies inside the rectangle at R + a from its walls, and outside the island at R + a
// from it.
TEST_F(IslandContours, TheIslandIsWalkedTheOtherWayRoundAndCutFromOutside) {
  const BigRect rect;
  const BPt centre(10, 6);
  const double r = 2, R = 0.5, a = 0.25;
  ASSERT_NEAR(GetMTlRadAtVal(3, 0), R, 1e-12);
  for (int32_t setting : {0, 1, 2}) {
    for (bool outerCw : {false, true}) {
      for (bool islandCw : {false, true}) {
        SCOPED_TRACE(testing::Message() << setting << " " << outerCw << " " << islandCw);
        gRects->items.clear();
        gRects->Add(0, 0, 20, 12, outerCw);
        gRects->AddCircle(10, 6, r, islandCw);
        trOpInfo info = ContourInfo();
        info.set(OpInfoPocket::kFirstWallStock, a);
        MakeProcess(1, info);
        gRingPoints.clear();
        std::vector<int16_t> ops;
        if (setting == 2) {
          // Through the list: the contour's level shapes as the creation collects them.
          Pocketing::CreatePocketOps(ops);
        } else {
          trPockShapes shapes;
          ASSERT_TRUE(shapes.open_path());
          CollectProcGeoRegions(*gRects, shapes);
          std::vector<int16_t> slots;
          GenerateLevelContourOps(1, gRects, shapes, setting, false, slots);
          shapes.clear();
          OpSlotsToOpList(slots, ops);
        }
        std::vector<double> areas;
        for (int16_t op : ops)
          for (double area : WalkAreas(OpPath(op, 0))) areas.push_back(area);
        ASSERT_EQ(areas.size(), 2u);
        std::sort(areas.begin(), areas.end(), [](double x, double y) { return std::fabs(x) > std::fabs(y); });
        EXPECT_NEAR(std::fabs(areas[0]), 240, 1e-6);
        EXPECT_NEAR(std::fabs(areas[1]), M_PI * r * r, 0.05);
        EXPECT_EQ(areas[0] > 0, setting == 0);  // the boundary's way round
        EXPECT_LT(areas[0] * areas[1], 0);      // the island's the other
        ASSERT_EQ(gRingPoints.size(), 2u);
        int islands = 0;
        for (const std::vector<TPt3d>& ring : gRingPoints) {
          const bool island = bg::distance(BPt(ring[0].x, ring[0].y), centre) < r + 2 * (R + a);
          islands += island ? 1 : 0;
          for (const TPt3d& p : ring) {
            const BPt q(p.x, p.y);
            if (island) {
              EXPECT_NEAR(bg::distance(q, centre), r + R + a, 1e-3) << p.x << " " << p.y;
            } else {
              EXPECT_TRUE(bg::covered_by(q, rect.area)) << p.x << " " << p.y;
              EXPECT_NEAR(bg::distance(q, rect.walls), R + a, 1e-3) << p.x << " " << p.y;
            }
          }
        }
        EXPECT_EQ(islands, 1);
        for (int16_t op : ops) KillOp(op);
      }
    }
  }
}

TEST(FeatureJoins, TangentInsideAndOutsideTurns) {
  const CFeature east = Segment({0, 0, 0}, {1, 0, 0});
  struct Case {
    TPt3d to;
    int32_t flag;
    int32_t kind;
  };
  const Case cases[] = {
      {{2, 0.01, 0}, 0, 2},  // within the sine limit
      {{1, 1, 0}, 0, 0},     // a left turn, the cutting side for flag 0
      {{1, -1, 0}, 0, 1},
      {{1, 1, 0}, 1, 1},
      {{1, -1, 0}, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FeatureJoinKind(east, Segment({1, 0, 0}, c.to), c.flag, 0.052336), c.kind) << c.to.y << " " << c.flag;
}

}  // namespace
