// The contour generator's solid route with the regions from chosen solid faces filled in as the
// start-up fills them: a 40 x 30 block from z -10 to 0 (mm) on OpenCASCADE with its four walls in
// the face list, engine bits 5 and 0, a flat end mill of radius 1. Oracle: the block's outline
// (its corners as given to the modeller), every cutting move at the tool radius from it, at each
// level the test's level strategy gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "document/op_info_setters.h"
#include "document/processes.h"
#include "pathdata/regions/path_region_table.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_create.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/pocket/solid_profile_paths.h"
#include "toolpaths/solidsupport/solid_face_regions.h"
#include "toolpaths/tests/contour/solid_contour_support.h"
#include "toolpaths/tests/occt_bodies.h"

using namespace solidtest;

namespace {

void TwoLevels(const trOpInfo&, double, const std::vector<double>&, bool, bool, ZLevelList& out) {
  out.resize(2, false);
  out.data[0] = ZLevel{-3, 0, 0};
  out.data[1] = ZLevel{-7, 0, 0};
}

// Distance in XY from p to the outline of the rectangle [0, w] x [0, h] (outside it).
double ToOutline(const TPt3d& p, double w, double h) {
  const double dx = std::max({-p.x, 0.0, p.x - w}), dy = std::max({-p.y, 0.0, p.y - h});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return -std::min({p.x, w - p.x, p.y, h - p.y});
}

class FaceRegionsRoute : public SolidEngineTest {
 protected:
  void SetUp() override {
    SolidEngineTest::SetUp();
    OpenOcctBodies(&maker_);
    if (IsSkipped() || HasFatalFailure()) return;
    opened_ = true;
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    SetModellerScale(false);
    NC_SetTolerances();
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    savedLevels_ = GetSliceLoopLevelHooks();
    SliceLoopLevelHooks h;
    h.levels = &TwoLevels;
    SetSliceLoopLevelHooks(h);
    savedPocket_ = SolidProfileHooks::Get();
    InstallSolidFaceRegions();
  }
  void TearDown() override {
    if (opened_) {
      SolidProfileHooks::Get() = savedPocket_;
      GetSolidSelectList().ClearQuiet();
      GetSolidSelectList().SetHighlightFlag();
      SetSliceLoopLevelHooks(savedLevels_);
      DisposeSolidTable();
      ResetModellerScale();
      SetPartUnits(savedInches_);
      NC_SetTolerances();
      BiDatabaseClose();
      BiFreeLibrary();
      bi::InstallTestKit();  // the other tests of this program run on the test kit
    }
    SolidEngineTest::TearDown();
  }

  OcctBodyMaker maker_ = nullptr;
  bool opened_ = false, savedInches_ = false;
  SliceLoopLevelHooks savedLevels_;
  SolidProfileHooks savedPocket_;
};

TEST_F(FaceRegionsRoute, TheContourGoesRoundTheBlocksWallsAtTheToolRadiusAtEachLevel) {
  SolidRec rec;
  rec.bodyId = uint64_t(BiPrimitiveBlock({0, 0, -0.010}, {0.040, 0.030, 0}));
  rec.cs = 1;
  const int32_t solid = AddSolidToList(rec, "block");
  ASSERT_GT(solid, 0);
  int walls = 0;
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > 1e-9) {
      GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
      ++walls;
    }
  }
  ASSERT_EQ(walls, 4);
  // The solids of a process's face list are selected when the list becomes the selection.
  GetSolidRecPtr(solid)->selected = 1;

  trOpInfo info = SolidInfo();
  info.set(OC::kEngineFlags, uint8_t(0x80 | 0x04));  // bits 0 and 5 from the high bit
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoCut::kOwnTolerance, 0.01);
  MakeProcess(1, info);
  std::vector<int16_t> slots, ops;
  CreateContourOpsForProcess(1, false, false, slots, nullptr);
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);

  const std::vector<CFeature> path = OpPath(ops[0]);
  std::set<long> levels;
  int moves = 0;
  double lengthAt3 = 0;
  for (const CFeature& f : path) {
    if (!IsReaderMotion(f)) continue;
    const TPt3d s = f.start(), e = f.end();
    if (std::fabs(s.z - e.z) > 1e-9) continue;  // plunges and retracts
    if (std::fabs(s.z + 3) > 1e-6 && std::fabs(s.z + 7) > 1e-6) continue;  // the clearance moves
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      TPt3d q{}, tan{};
      ASSERT_TRUE(f.eval(t, &q, &tan));
      EXPECT_NEAR(ToOutline(q, 40, 30), 1.0, 0.02) << "at " << q.x << ", " << q.y << ", " << q.z;
    }
    levels.insert(std::lround(s.z));
    if (std::fabs(s.z + 3) < 1e-6) lengthAt3 += f.length();
    ++moves;
  }
  EXPECT_GT(moves, 0);
  EXPECT_EQ(levels, (std::set<long>{-7, -3}));
  // Once round the outline grown by 1: 2 (40 + 30) + 2 pi.
  EXPECT_NEAR(lengthAt3, 140 + 2 * M_PI, 0.1);
}

// The outline way's moves carry the ids of the walls they were cut from: the walls listed west,
// south, east, north get ids 101 to 104 and only the west wall's moves are to be marked. Each
// straight move runs beside one wall (x or y constant), which names the id it must carry; move
// class 1 marks it only with mark-move stamping: offset 3520 set, the part pass, the first pass.
// The pocket's regions keep their stamps through their last offset.
TEST_F(FaceRegionsRoute, TheOutlineMovesCarryTheIdsOfTheirWallsAndTheMarksWithTheSwitch) {
  SolidRec rec;
  rec.bodyId = uint64_t(BiPrimitiveBlock({0, 0, -0.010}, {0.040, 0.030, 0}));
  rec.cs = 1;
  const int32_t solid = AddSolidToList(rec, "block");
  ASSERT_GT(solid, 0);
  std::vector<std::pair<int, UBiEntity>> walls;
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z < 1e-9) continue;
    const bool alongY = b.maxpnt.x - b.minpnt.x < 1e-9;
    walls.push_back({alongY ? (b.minpnt.x < 0.01 ? 0 : 2) : (b.minpnt.y < 0.01 ? 1 : 3), f.entity()});
  }
  ASSERT_EQ(walls.size(), 4u);
  std::sort(walls.begin(), walls.end());
  for (const auto& w : walls) GetSolidSelectList().AddWithValue(solid, w.second, kSolidListFace, 0, false);
  GetSolidRecPtr(solid)->selected = 1;
  const std::vector<int32_t> ids = {101, 102, 103, 104}, marks = {1, 0, 0, 0};
  struct Case {
    const char* name;
    uint8_t strict;
    bool pocket, first, marked;
  } cases[] = {
      {"contour, switch on", 1, false, true, true},
      {"contour, switch off", 0, false, true, false},
      {"contour, not the first pass", 1, false, false, false},
      {"pocket, switch on", 1, true, true, true},
  };
  for (const Case& c : cases) {
    trOpInfo info = SolidInfo();
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, 0.01);
    info.set(OpInfoField<uint8_t>{3520}, c.strict);
    CRgnContainer* out = nullptr;
    bool made = false;
    ASSERT_EQ(BuildSolidFaceRegions(info, 3, &out, 0, c.pocket, 0, 0, &made, c.first, ids, marks), 0) << c.name;
    ASSERT_NE(out, nullptr);
    std::set<int> seen;
    int lines = 0;
    CFeature f;
    for (int32_t i = 0; i < out->path.count(); ++i) {
      if (!out->path.get(i, f) || f.type != kFeatLine) continue;
      const TPt3d s = f.start(), e = f.end();
      int wall = -1;
      if (std::fabs(s.x - e.x) < 1e-6) wall = s.x < 20 ? 0 : 2;
      else if (std::fabs(s.y - e.y) < 1e-6) wall = s.y < 15 ? 1 : 3;
      ASSERT_GE(wall, 0) << c.name << ": a line beside no wall";
      seen.insert(wall);
      ++lines;
      EXPECT_EQ(f.ref()->slot, 101 + wall) << c.name << " wall " << wall;
      EXPECT_EQ(f.ref()->type, kGeoSolid) << c.name;
      EXPECT_EQ(f.nibble(0) == 1, c.marked && wall == 0) << c.name << " wall " << wall;
    }
    EXPECT_EQ(seen.size(), 4u) << c.name;
    EXPECT_GE(lines, 8) << c.name << ": four walls at two levels";
    CloseRgnPath(&out);
  }
}

// The boundary way works in the operation's CS: with an operation CS whose origin lies at
// x = 10 of the current one, the walls' regions come out shifted by -10 (the east wall's moves at
// x = 40 + r - 10), and the current CS is the one it was afterwards.
TEST_F(FaceRegionsRoute, TheBoundaryWayWritesItsRegionsInTheOperationsCS) {
  SolidRec rec;
  rec.bodyId = uint64_t(BiPrimitiveBlock({0, 0, -0.010}, {0.040, 0.030, 0}));
  rec.cs = 1;
  const int32_t solid = AddSolidToList(rec, "block");
  ASSERT_GT(solid, 0);
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > 1e-9) GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
  }
  GetSolidRecPtr(solid)->selected = 1;
  const int16_t was = GetCurCS();
  const uint16_t opWas = GetCurOpCS();
  CreateCSAtOrigin({10, 0, 0}, false, 1);
  const int16_t shifted = GetCurCS();
  ASSERT_NE(shifted, was);
  ASSERT_TRUE(SetCurCS(was, false));
  SetCurOpCS(uint16_t(shifted));
  trOpInfo info = SolidInfo();
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
  info.set(OpInfoCut::kOwnTolerance, 0.01);
  ContourRegionSets sets;
  std::vector<double> levels;
  std::vector<bool> flags;
  const int16_t status = SectionContourRegions(info, 3, sets, levels, flags);
  SetCurOpCS(opWas);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(GetCurCS(), was);
  ASSERT_NE(sets[0], nullptr);
  double lowX = 1e9, highX = -1e9;
  CFeature f;
  for (int32_t i = 0; i < sets[0]->path.count(); ++i) {
    if (!sets[0]->path.get(i, f) || !IsReaderMotion(f)) continue;
    lowX = std::min({lowX, f.start().x, f.end().x});
    highX = std::max({highX, f.start().x, f.end().x});
  }
  EXPECT_NEAR(lowX, -1 - 10, 1e-3);
  EXPECT_NEAR(highX, 41 - 10, 1e-3);
}

}  // namespace
