// Machining regions from chosen solid faces on the test kit: blocks of 40 x 30 x 20 mm from the
// origin with their faces listed by pass, a sphere for a face of no plain class. Oracles: the
// closed form of a W x H rectangle grown by r (W H + 2 r (W + H) + pi r^2) and the block's
// corners; the levels are the ones the test's level strategy gives (15 and 5).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/progress.h"
#include "services/user_abort.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/pocket/solid_profile_paths.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/solid_face_regions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kFlat = 1, kBall = 2;

double ToolRadius(int32_t tool) { return tool == kFlat || tool == kBall ? 2.0 : 0; }
double CornerRadius(int32_t tool) { return tool == kBall ? 2.0 : 0; }

double Grown(double w, double h, double r) { return w * h + 2 * r * (w + h) + kPi * r * r; }

double ShapeArea(CPathRgn& r, int32_t i) {
  std::vector<TPt3d> pts;
  CFeature f;
  for (int32_t j = r.shapes()[size_t(i)].first; j <= r.shapes()[size_t(i)].last; ++j) {
    if (!r.path()->get(j, f)) continue;
    const int n = f.type == kFeatLine ? 1 : 256;
    for (int k = 0; k < n; ++k) pts.push_back(f.point_at(double(k) / n));
  }
  double a = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const TPt3d& u = pts[k];
    const TPt3d& v = pts[(k + 1) % pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(0.5 * a);
}

void Levels(const trOpInfo&, double, const std::vector<double>&, bool, bool, ZLevelList& out) {
  out.resize(2, false);
  out.data[0] = ZLevel{15, 0, 0};
  out.data[1] = ZLevel{5, 0, 0};
}

class SolidFaceRegions : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops;
    ops.getMTlRad = ToolRadius;
    ops.getMTlCornerRad = CornerRadius;
    SetOpServiceHooks(ops);
    savedLevels_ = GetSliceLoopLevelHooks();
    SliceLoopLevelHooks h;
    h.levels = &Levels;
    SetSliceLoopLevelHooks(h);
    info_.setMachineType(0);
    info_.setKind(1);
    info_.set(OpInfoField<uint8_t>{3524}, uint8_t(1));  // the record's own tolerances
    info_.set(OpInfoField<double>{3472}, 0.01);        // cut tolerance
    info_.set(OpInfoField<double>{3444}, 0.5);         // part allowance
    info_.set(OpInfoField<double>{3452}, 1.0);         // stock allowance
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().SetHighlightFlag();
    SetSliceLoopLevelHooks(savedLevels_);
    SetOpServiceHooks(savedOps_);
    xAccuracy = savedTol_;
    SolidTableTest::TearDown();
    QDShutdown();  // the screen the stop polls made
  }

  // A 40 x 30 x 20 block solid of the type.
  static int32_t Block(int32_t type) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
    r.cs = 1;
    const int32_t solid = AddSolidToList(r, "block");
    // A new solid is a part solid: the type is set after.
    SolidRec* rec = GetSolidRecPtr(solid);
    EXPECT_NE(rec, nullptr);
    if (rec) rec->type = type;
    return solid;
  }
  // The solid's byte at 8, its selection flag (listing a face sets it).
  static void SetByte8(int32_t solid, uint8_t v) {
    if (SolidRec* rec = GetSolidRecPtr(solid)) rec->selected = v;
  }
  // The block's four walls (and its top when asked) into the face list with the mark.
  static void ListWalls(int32_t solid, int32_t mark, bool top = false) {
    const CBiBody b(GetSolidBiId(solid));
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox box = f.precise_bbox();
      const bool wall = box.maxpnt.z - box.minpnt.z > 1e-9;
      const bool isTop = !wall && box.minpnt.z > 0.01;
      if (wall || (top && isTop)) GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, mark, false);
    }
  }
  // The regions hold one shape at 15 and one at 5, each the block grown by r.
  static void ExpectGrownBlock(CRgnContainer* set, double r, const char* name) {
    ASSERT_NE(set, nullptr) << name;
    ASSERT_EQ(set->regions.size(), 2u) << name;
    for (double z : {15.0, 5.0}) {
      CPathRgn* g = set->find_level(z);
      ASSERT_NE(g, nullptr) << name << " z " << z;
      ASSERT_EQ(g->shape_count(), 1) << name;
      EXPECT_NEAR(ShapeArea(*g, 0), Grown(40, 30, r), 1e-3) << name << " z " << z;
      CBox3d box;
      ASSERT_TRUE(g->path()->bbox(box, g->shapes()[0].first, g->shapes()[0].last)) << name;
      EXPECT_NEAR(box.min.x, -r, 1e-6) << name;
      EXPECT_NEAR(box.max.y, 30 + r, 1e-6) << name;
    }
  }
  // A stop request waiting in the queue, with the interruption on.
  static void RequestStop() {
    FlushEvents(everyEvent, 0);
    ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}), noErr);
  }

  trOpInfo info_{};
  double savedTol_ = 0;
  OpServiceHooks savedOps_;
  SliceLoopLevelHooks savedLevels_;
};

// Which faces the boundary way takes, by pass, solid type, mark and the strict-list flag, and the
// offset each pass gives (the tool radius plus the part, stock or no allowance).
TEST_F(SolidFaceRegions, BoundaryWayTakesTheFacesOfThePass) {
  struct Case {
    const char* name;
    int32_t type;
    uint8_t byte8;
    int32_t mark;  // -1: not listed
    uint8_t strict;
    int32_t pass;
    int16_t status;
    double offset;
  } cases[] = {
      {"part walls, part pass", 0, 1, 0, 0, 0, 0, 2.5},
      {"part solid with byte 8 clear is still walked", 0, 0, 0, 0, 0, 0, 2.5},
      {"stock marks skipped on the part pass", 0, 1, 1, 0, 0, kFaceRegionsNone, 0},
      {"stock pass takes the part marks of a type-2 solid", 2, 1, 0, 0, 1, 0, 3.0},
      {"stock pass skips the part marks of a part solid", 0, 1, 0, 0, 1, kFaceRegionsNone, 0},
      {"other pass takes the part marks of a type-1 solid", 1, 1, 0, 0, 2, 0, 2.0},
      {"unlisted faces of a type-2 solid", 2, 1, -1, 0, 1, 0, 3.0},
      {"unlisted faces refused with the strict list", 2, 1, -1, 1, 1, kFaceRegionsNone, 0},
      {"unlisted faces of a part solid", 0, 1, -1, 0, 0, kFaceRegionsNone, 0},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    const int32_t solid = Block(c.type);
    if (c.mark >= 0) ListWalls(solid, c.mark);
    SetByte8(solid, c.byte8);
    trOpInfo info = info_;
    info.set(OpInfoField<uint8_t>{3520}, c.strict);
    CRgnContainer* out = nullptr;
    ProgressScope outer(1);
    outer->push(0.5);
    const int32_t depth = outer->depth();
    EXPECT_EQ(BuildSolidFaceBoundaries(info, kFlat, &out, c.pass, true, true, {}, {}), c.status) << c.name;
    // Skipped faces close their steps as used ones do.
    EXPECT_EQ(outer->depth(), depth) << c.name;
    if (c.status == 0) ExpectGrownBlock(out, c.offset, c.name);
    else EXPECT_EQ(out, nullptr) << c.name;
    CloseRgnPath(&out);
    SetSolidStatus(solid, 2);
  }
}

// The boundary way's failures: no solid at all, a face of no plain class (a sphere's), a stop.
// The caller's regions stay as they were, and so does the modeller's error mode.
TEST_F(SolidFaceRegions, BoundaryWayFailuresLeaveTheRegions) {
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  CPathRgn marker(1, 42);
  CPath* p = &out->path;
  ASSERT_TRUE(p->is_open() || p->open(2, -1));
  const int32_t first = p->count();
  CFeature l;
  l.set_type(kFeatLine);
  l.init_attributes();
  l.set_start({0, 0, 42});
  l.set_end({1, 0, 42});
  p->append(l);
  marker.attach(p, 1, 42);
  marker.add_range(false, true, first, first);
  RgnContainerAdd(out, marker);
  ASSERT_EQ(out->regions.size(), 1u);
  BiErrorSilent(0);

  EXPECT_EQ(BuildSolidFaceBoundaries(info_, kFlat, &out, 0, true, true, {}, {}), kFaceRegionsFailed);

  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
  r.cs = 1;
  r.status = 0;
  const int32_t sphere = AddSolidToList(r, "sphere");
  const CBiFace f = CBiBody(GetSolidBiId(sphere)).first_topology().first_face();
  ASSERT_TRUE(f.is());
  GetSolidSelectList().AddWithValue(sphere, f.entity(), kSolidListFace, 0, false);
  EXPECT_EQ(BuildSolidFaceBoundaries(info_, kFlat, &out, 0, true, true, {}, {}), kFaceRegionsFailed);
  SetSolidStatus(sphere, 2);

  ListWalls(Block(0), 0);
  const int32_t was = SetInterruptMode(1);
  RequestStop();
  EXPECT_EQ(BuildSolidFaceBoundaries(info_, kFlat, &out, 0, true, true, {}, {}), kFaceRegionsStopped);
  SetInterruptMode(was);

  ASSERT_EQ(out->regions.size(), 1u);
  EXPECT_NEAR(out->regions[0]->z(), 42, 1e-12);
  EXPECT_EQ(out->regions[0]->shape_count(), 1);
  EXPECT_EQ(BiErrorSilent(1), 0);  // the mode the test left, put back
  // Success adds the new levels to what the caller had.
  EXPECT_EQ(BuildSolidFaceBoundaries(info_, kFlat, &out, 0, true, true, {}, {}), 0);
  EXPECT_EQ(out->regions.size(), 3u);
  CloseRgnPath(&out);
}

// The outline way's answers before any cut: no face of the pass (a stock pass without a stock
// solid), a part solid with its byte at 8 clear giving no face at all (so a pending stop is never
// polled), and the stop itself; the record's +3432 is cleared and the caller's set not touched.
TEST_F(SolidFaceRegions, OutlineWayFaceWalk) {
  struct Case {
    const char* name;
    uint8_t byte8;
    int32_t pass;
    bool stop;
    int16_t status;
  } cases[] = {
      {"stock pass without a stock solid", 1, 1, false, kFaceRegionsNone},
      {"part solid with byte 8 clear", 0, 0, true, kFaceRegionsNone},
      {"part solid walked and stopped", 1, 0, true, kFaceRegionsStopped},
  };
  for (const Case& c : cases) {
    GetSolidSelectList().ClearQuiet();
    const int32_t solid = Block(0);
    ListWalls(solid, 0, true);
    SetByte8(solid, c.byte8);
    trOpInfo info = info_;
    info.set(OpInfoField<int32_t>{3432}, 7);
    BiErrorSilent(0);
    const int32_t was = SetInterruptMode(c.stop ? 1 : 0);
    if (c.stop) RequestStop();
    CRgnContainer* out = nullptr;
    bool made = true;
    EXPECT_EQ(BuildSolidFaceRegions(info, kFlat, &out, c.pass, true, 0, 0, &made, true, {}, {}), c.status)
        << c.name;
    SetInterruptMode(was);
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(info.get(OpInfoField<int32_t>{3432}), 0) << c.name;
    EXPECT_FALSE(made) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
    EXPECT_EQ(BiErrorSilent(1), 0) << c.name;
    // The faces the walk selected in the modeller are let go again.
    for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next())
      EXPECT_EQ(f.selected(), 0) << c.name;
    SetSolidStatus(solid, 2);
  }
}

// The contour entries renew the sets and put the new regions into set 0 only on success; the
// hooks the start-up fills reach them, and the pocket engine's section builder writes the
// regions into its path as a region table that reads back.
TEST_F(SolidFaceRegions, EntriesAndHooks) {
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, true, true, true, true);
  CRgnContainer* before = sets[0];
  // No solid: the boundary entry fails, set 0 stays.
  EXPECT_EQ(ContourFaceBoundaries(info_, kFlat, sets, {}, {}), kFaceRegionsFailed);
  EXPECT_EQ(sets[0], before);

  ListWalls(Block(0), 0, true);
  const ContourEngineHooks savedContour = GetContourEngineHooks();
  const SolidProfileHooks savedPocket = SolidProfileHooks::Get();
  InstallSolidFaceRegions();
  std::vector<double> levels{1};
  std::vector<bool> flags{true};
  ASSERT_EQ(SectionContourRegions(info_, kFlat, sets, levels, flags), 0);
  EXPECT_TRUE(levels.empty());
  EXPECT_TRUE(flags.empty());
  ExpectGrownBlock(sets[0], 2.5, "contour boundaries");

  // The part stage of the pocket's quiet builder: pass 0 with both flags on.
  CPath part, stock;
  const uint16_t status = BuildPocketSolidPathsQuiet(info_, kFlat, part, stock, {}, {});
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(part.is_open());
  const int32_t size = part.block_size(kPathRegionBlockId);
  Handle h = part.block(kPathRegionBlockId);
  ASSERT_TRUE(h && *h && size > 0);
  std::vector<RgnTableRecord> records;
  ASSERT_TRUE(DecodeRegionTable(reinterpret_cast<const uint8_t*>(*h), size_t(size), records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NEAR(records[0].z, 15, 1e-9);
  ASSERT_EQ(records[0].shapes.size(), 1u);
  EXPECT_GE(records[0].shapes[0].first, 0);
  EXPECT_LT(records[1].shapes[0].last, part.count());
  // The tolerance the pocket engine shares, and the one a contour entry publishes, is the lift
  // the section loops cut a flat-face level by.
  const double lift = LevelLift();
  SolidProfileHooks::Get().setSharedTolerance(0.25);
  EXPECT_DOUBLE_EQ(LevelLift(), 0.25);
  EXPECT_DOUBLE_EQ(SetSolidPassTolerance(info_), 0.01);
  EXPECT_DOUBLE_EQ(LevelLift(), 0.01);
  SetLevelLift(lift);
  part.close();
  if (stock.is_open()) stock.close();
  GetContourEngineHooks() = savedContour;
  SolidProfileHooks::Get() = savedPocket;
}

// An exception out of either way still puts back the modeller's error mode and the current CS,
// and leaves the caller's regions alone.
TEST_F(SolidFaceRegions, AnExceptionRestoresTheModellerMode) {
  ListWalls(Block(0), 0, true);
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getMTlRad = [](int32_t) -> double { throw std::runtime_error("no tool"); };
  ops.getMTlCornerRad = [](int32_t) -> double { throw std::runtime_error("no tool"); };
  SetOpServiceHooks(ops);
  const int16_t cs = GetCurCS();
  BiErrorSilent(0);
  CRgnContainer* out = nullptr;
  EXPECT_THROW(BuildSolidFaceRegions(info_, kFlat, &out, 0, true, 0, 0, nullptr, true, {}, {}), std::runtime_error);
  EXPECT_EQ(BiErrorSilent(0), 0);
  EXPECT_THROW(BuildSolidFaceBoundaries(info_, kFlat, &out, 0, true, true, {}, {}), std::runtime_error);
  EXPECT_EQ(BiErrorSilent(1), 0);
  EXPECT_EQ(GetCurCS(), cs);
  EXPECT_EQ(out, nullptr);
}

}  // namespace

namespace {

// The boundary way's moves carry the ids of the walls they run along: the four walls listed in
// the order west, south, east, north get ids 101 to 104 and only the west wall's moves are to
// be marked. Every straight move of the regions lies along one wall (x or y constant beside the
// block), which tells the id it must carry; it is marked (move class 1) only with mark-move
// stamping on: offset 3520 set, the part pass and the mark flag. (The outline way cuts sheets,
// which the test kit does not make: its stamps are checked on OpenCASCADE.)
class SolidFaceStamps : public SolidFaceRegions {
 protected:
  // The walls listed west, south, east, north.
  static void ListWallsInOrder(int32_t solid) {
    const CBiBody b(GetSolidBiId(solid));
    std::vector<std::pair<int, UBiEntity>> walls;
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox box = f.precise_bbox();
      if (box.maxpnt.z - box.minpnt.z < 1e-9) continue;
      const bool alongY = box.maxpnt.x - box.minpnt.x < 1e-9;
      const int side = alongY ? (box.minpnt.x < 0.01 ? 0 : 2) : (box.minpnt.y < 0.01 ? 1 : 3);
      walls.push_back({side, f.entity()});
    }
    ASSERT_EQ(walls.size(), 4u);
    std::sort(walls.begin(), walls.end());
    for (const auto& w : walls) GetSolidSelectList().AddWithValue(solid, w.second, kSolidListFace, 0, false);
  }
  // The wall a straight move runs along (0 west, 1 south, 2 east, 3 north), -1 for none.
  static int WallOf(const CFeature& f) {
    const TPt3d s = f.start(), e = f.end();
    if (std::fabs(s.x - e.x) < 1e-6) return s.x < 20 ? 0 : 2;
    if (std::fabs(s.y - e.y) < 1e-6) return s.y < 15 ? 1 : 3;
    return -1;
  }
  static void ExpectStamped(CRgnContainer* set, bool marked, const char* name) {
    ASSERT_NE(set, nullptr) << name;
    int lines = 0;
    std::set<int> walls;
    CFeature f;
    for (int32_t i = 0; i < set->path.count(); ++i) {
      if (!set->path.get(i, f) || f.type != kFeatLine) continue;
      const int wall = WallOf(f);
      ASSERT_GE(wall, 0) << name;
      walls.insert(wall);
      ++lines;
      EXPECT_EQ(f.ref()->slot, 101 + wall) << name << " wall " << wall;
      EXPECT_EQ(f.ref()->type, kGeoSolid) << name;
      EXPECT_EQ(f.nibble(0) == 1, marked && wall == 0) << name << " wall " << wall;
    }
    EXPECT_EQ(walls.size(), 4u) << name;
    EXPECT_GE(lines, 8) << name << ": four walls at two levels";
  }
};

TEST_F(SolidFaceStamps, TheMovesCarryTheIdsOfTheirWallsAndTheMarksWithTheSwitch) {
  const std::vector<int32_t> ids = {101, 102, 103, 104}, marks = {1, 0, 0, 0};
  enum Way { kBoundary, kBoundaryPlain };
  struct Case {
    const char* name;
    Way way;
    uint8_t strict;
    bool marked;
  } cases[] = {
      {"boundary way, switch on", kBoundary, 1, true},
      {"boundary way, switch off", kBoundary, 0, false},
      {"boundary way without the mark flag", kBoundaryPlain, 1, false},
  };
  const int32_t solid = Block(0);
  ListWallsInOrder(solid);
  SetByte8(solid, 1);
  for (const Case& c : cases) {
    trOpInfo info = info_;
    info.set(OpInfoField<uint8_t>{3520}, c.strict);
    CRgnContainer* out = nullptr;
    ASSERT_EQ(BuildSolidFaceBoundaries(info, kFlat, &out, 0, true, c.way == kBoundary, ids, marks), 0) << c.name;
    ExpectStamped(out, c.marked, c.name);
    CloseRgnPath(&out);
  }
  // No ids given: the moves keep what the loop sets made of them.
  CRgnContainer* out = nullptr;
  ASSERT_EQ(BuildSolidFaceBoundaries(info_, kFlat, &out, 0, true, true, {}, {}), 0);
  CFeature f;
  for (int32_t i = 0; i < out->path.count(); ++i)
    if (out->path.get(i, f) && f.type == kFeatLine) EXPECT_NE(f.ref()->type, kGeoSolid);
  CloseRgnPath(&out);
}

}  // namespace
