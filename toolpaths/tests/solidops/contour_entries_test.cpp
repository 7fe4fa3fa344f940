// The entry points that contour operations made from solids hand to the drill processes of the
// same run: a stub face-section engine gives each contour process the level regions of a plate
// with a pocket-like hole (or a boss alone, an outside profile), and the points the drill
// operation drills are compared with the plunges read from the contour's own stored toolpath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/feature_groups.h"
#include "document/processes.h"
#include "pathdata/steppers/mach_tree.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/contour/level_groups.h"
#include "toolpaths/contour/solid_route.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/solidops/solid_process_ops.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;

namespace {

// A closed square loop [x, x+s] x [y, y+s] at z 0: counter-clockwise for an outline, clockwise
// for a hole.
// An open loop leaves out the square's last side.
struct Loop {
  double x, y, s;
  bool outline;
  bool open = false;
};
std::vector<CFeature> LoopFeatures(const Loop& l) {
  std::vector<CFeature> f = SquareFeatures(l.x, l.y, l.s, 0);
  if (l.open) f.pop_back();
  if (l.outline) return f;
  std::vector<CFeature> reversed;
  for (auto it = f.rbegin(); it != f.rend(); ++it) reversed.push_back(LineF(it->end(), it->start()));
  return reversed;
}

// What the stub engine returns per process: the levels from the top down, each holding the part
// region made of the loops (an outline followed by its holes).
struct PartLevels {
  std::vector<double> levels;
  std::vector<Loop> loops;
};
std::map<int16_t, PartLevels> gParts;

int16_t StubFaceSections(int16_t process, LevelRecordList& records, int32_t, ContourRegionSets& sets, bool,
                         bool) {
  const auto it = gParts.find(process);
  if (it == gParts.end()) return 0;
  for (double z : it->second.levels) {
    LevelRecord r{z, 0};
    records.Insert(records.count(), 1, &r);
    CPathRgn region(1, z);
    for (const Loop& l : it->second.loops) {
      region.begin_shape(!l.open, l.outline);
      for (const CFeature& f : AtZ(LoopFeatures(l), z)) region.add(f);
      region.end_shape();
    }
    RgnContainerAdd(sets[0], region);
  }
  return 0;
}

// A 40 x 40 plate with a 10 x 10 hole in its middle, at x0.
PartLevels PlateWithHole(double x0, std::vector<double> levels = {-1, -2}) {
  return {std::move(levels), {{x0, 0, 40, true}, {x0 + 15, 15, 10, false}}};
}
// A 10 x 10 boss alone: only an outside profile.
PartLevels Boss(double x0) { return {{-1, -2}, {{x0, 0, 10, true}}}; }

bool IsFeed(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle || f.type == kFeatSpline; }

// Read from the stored toolpath alone: the start of the first feed move that comes down inside
// the box [x0, x1] x [y0, y1] after a rapid, i.e. where the tool plunges into that hole first.
bool FirstPlungeIn(const std::vector<CFeature>& path, double x0, double y0, double x1, double y1, TPt3d& out) {
  bool afterRapid = true;
  for (const CFeature& f : path) {
    if (f.type == kFeatRapid) afterRapid = true;
    if (!IsFeed(f)) continue;
    const TPt3d s = f.start();
    const bool inside = s.x > x0 - 1e-9 && s.x < x1 + 1e-9 && s.y > y0 - 1e-9 && s.y < y1 + 1e-9;
    if (afterRapid && inside) {
      out = s;
      return true;
    }
    afterRapid = false;
  }
  return false;
}
// The lowest Z of the feed moves inside the box, the top one of which is the region's first level.
double HighestCutIn(const std::vector<CFeature>& path, double x0, double y0, double x1, double y1) {
  double z = -1e300;
  for (const CFeature& f : path) {
    if (!IsFeed(f)) continue;
    const TPt3d s = f.start(), e = f.end();
    if (std::fabs(s.z - e.z) > 1e-9) continue;  // plunges and ramps are not the level
    if (s.x > x0 - 1e-9 && s.x < x1 + 1e-9 && s.y > y0 - 1e-9 && s.y < y1 + 1e-9) z = std::max(z, s.z);
  }
  return z;
}

class ContourEntries : public SolidEngineTest {
 protected:
  void SetUp() override {
    SolidEngineTest::SetUp();
    gParts.clear();
    GetContourEngineHooks().faceSectionLevels = StubFaceSections;
  }
  void TearDown() override {
    SetFeatureGroupHooks({});
    gParts.clear();
    SolidEngineTest::TearDown();
  }

  // Every process of the run binds the feature attribute "a", so that the one selected feature
  // makes one geometry group.
  static void OneFeatureGroup() {
    FeatureGroupHooks h;
    h.selectedFeatures = [](std::vector<UserAttrFeature>* out) {
      UserAttr a;
      a.name = "a";
      a.type = 4;
      a.value.resize(8);
      const double v = 1.0;
      std::memcpy(a.value.data(), &v, 8);
      UserAttrFeature f;
      f.id = 1;
      f.attrs = {a};
      *out = {f};
    };
    h.globalAttrs = [](std::vector<UserAttr>* out) {
      UserAttr g;
      g.name = "a";
      g.wideName = u"a";
      *out = {g};
    };
    SetFeatureGroupHooks(h);
  }
  static trOpInfo Bound(trOpInfo info) {
    OpInfoMill::SetBindingSource(info, 1, 3);
    OpInfoMill::SetBindingName(info, 1, u"a");
    return info;
  }
  static trOpInfo Contour() { return Bound(SolidInfo()); }
  static trOpInfo DrillWithEntries() {
    trOpInfo info = MillInfo(0);
    info.set(OpInfoField<uint8_t>{3279}, uint8_t(1));
    info.set(OpInfoField<uint8_t>{3280}, uint8_t(1));
    info.set(OpInfoField<double>{3281}, 25.0);
    return Bound(info);
  }
  static trOpInfo Pocket() {
    trOpInfo info = MillInfo(2);
    info.set(OpInfoField<int32_t>{3213}, int32_t(1));
    return Bound(info);
  }
  // The XY of the points in the pattern of drill operation op.
  static std::vector<TPt3d> DrilledPoints(int16_t op) {
    std::vector<TPt3d> out;
    for (const CFeature& f : OpPath(op, 14))
      if (f.type == kFeatPoint) out.push_back(f.start());
    return out;
  }
  static std::vector<int16_t> OpsOf(const std::vector<int16_t>& ops, int16_t process) {
    std::vector<int16_t> out;
    for (int16_t op : ops)
      if (GetOpProcessItem(op) == GetProcessItem(process)) out.push_back(op);
    return out;
  }
};

// The solid route with an entry array: one entry for the hole, at the start of the plunge into it
// on its top level, owned by the operation; the outline round the outside of the plate adds none,
// nor does the hole's second level.
TEST_F(ContourEntries, AContourLeavesOneEntryPerHoleAtItsTopLevel) {
  gParts[1] = PlateWithHole(0);
  MakeProcess(1, SolidInfo());
  std::vector<int16_t> slots, ops;
  trPassList entries;
  CreateSolidContourOps(1, 0, false, slots, &entries);
  OpSlotsToOpList(slots, ops);
  ASSERT_EQ(ops.size(), 1u);
  const std::vector<CFeature> path = OpPath(ops[0]);
  TPt3d plunge;
  ASSERT_TRUE(FirstPlungeIn(path, 15, 15, 25, 25, plunge));
  const double top = HighestCutIn(path, 15, 15, 25, 25);
  EXPECT_NEAR(top, -1.0, 1e-9);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NEAR(entries[0].start.x, plunge.x, 1e-9);
  EXPECT_NEAR(entries[0].start.y, plunge.y, 1e-9);
  EXPECT_NEAR(entries[0].start.z, top, 1e-9);
  EXPECT_EQ(entries[0].done, 1);
  EXPECT_EQ(int16_t(entries[0].op_slot), GetOpDataIndex(ops[0]));
  // The plate's outline was cut too: the path is not the hole's alone.
  EXPECT_TRUE(std::any_of(path.begin(), path.end(), [](const CFeature& f) {
    return IsFeed(f) && (f.start().x < 5 || f.start().x > 35);
  }));
  for (trEntryHole& r : entries) FreeLoopTreeNode(r);
}

// A boss alone is cut round its outside, and an open chain inside the plate is no region the
// tool plunges into: neither adds an entry, though both are cut.
TEST_F(ContourEntries, OutsideProfilesAndOpenChainsAddNone) {
  const struct {
    const char* name;
    PartLevels part;
    Loop cut;  // where the tool comes down for the loop in question
  } cases[] = {
      {"a boss", Boss(0), {0, 0, 10, true}},
      {"an open chain in a plate", {{-1, -2}, {{0, 0, 40, true}, {15, 15, 10, true, true}}}, {15, 15, 10, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gParts[1] = c.part;
    MakeProcess(1, SolidInfo());
    std::vector<int16_t> slots, ops;
    trPassList entries;
    CreateSolidContourOps(1, 0, false, slots, &entries);
    OpSlotsToOpList(slots, ops);
    ASSERT_EQ(ops.size(), 1u);
    const std::vector<CFeature> path = OpPath(ops[0]);
    const Loop& l = c.cut;
    TPt3d plunge;
    EXPECT_TRUE(FirstPlungeIn(path, l.x, l.y, l.x + l.s, l.y + l.s, plunge));
    EXPECT_NEAR(HighestCutIn(path, l.x, l.y, l.x + l.s, l.y + l.s), -1.0, 1e-9);
    EXPECT_TRUE(entries.empty());
  }
}

// The solid-process creation over one geometry group: the drill process with both entry-point
// flags drills the plunges of the first contour alone, and only when no pocket ran before it.
TEST_F(ContourEntries, TheDrillsDrillThePlungesOfTheFirstContourOnly) {
  struct Hole {
    double x0;  // the hole is [x0, x0+10] x [15, 25]
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int16_t, char>> processes;  // c contour, p pocket
    std::map<int16_t, PartLevels> parts;
    std::vector<Hole> drilled;  // whose plunges the drill operation drills
  };
  const std::vector<Case> cases = {
      {"one contour", {{1, 'c'}}, {{1, PlateWithHole(0)}}, {{15}}},
      {"a second contour's plunges are not drilled", {{1, 'c'}, {2, 'c'}},
       {{1, PlateWithHole(0)}, {2, PlateWithHole(100)}}, {{15}}},
      {"a contour after a pocket hands none", {{1, 'p'}, {2, 'c'}}, {{2, PlateWithHole(0)}}, {}},
      {"an outside profile hands none", {{1, 'c'}}, {{1, Boss(0)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    OneFeatureGroup();
    gParts = c.parts;
    for (const auto& [n, kind] : c.processes) MakeProcess(n, kind == 'c' ? Contour() : Pocket());
    constexpr int16_t kDrill = 9;
    MakeProcess(kDrill, DrillWithEntries());
    Select(Point({1, 2, 0}));

    std::vector<int16_t> out;
    CreateSolidProcessOps(out);
    const std::vector<int16_t> drills = OpsOf(out, kDrill);
    ASSERT_EQ(drills.size(), 2u);  // from the entries, from the geometry
    const std::vector<TPt3d> points = DrilledPoints(drills[0]);
    if (c.drilled.empty()) {
      EXPECT_TRUE(points.empty());
      EXPECT_EQ(GetOpStatus(drills[0]), 1);
      continue;
    }
    // The contour whose plunges are drilled is the first one of the case.
    const std::vector<int16_t> contours = OpsOf(out, c.processes.front().first);
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(points.size(), c.drilled.size());
    EXPECT_EQ(GetOpStatus(drills[0]), 2);
    for (size_t i = 0; i < points.size(); ++i) {
      TPt3d plunge;
      const double x0 = c.drilled[i].x0;
      ASSERT_TRUE(FirstPlungeIn(OpPath(contours[0]), x0, 15, x0 + 10, 25, plunge));
      EXPECT_NEAR(points[i].x, plunge.x, 1e-9);
      EXPECT_NEAR(points[i].y, plunge.y, 1e-9);
    }
  }
}

}  // namespace
