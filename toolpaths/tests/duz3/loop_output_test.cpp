// Loop groups written as path regions: move classes of the written runs, what writes no shape,
// shapes read back in loop order, sets appended and merged level by level, and the nesting and
// areas of the written shapes judged by Clipper.
#include "toolpaths/duz3/loop_output.h"

#include <clipper.hpp>

#include <deque>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/tests/nckernel/loop_test_support.h"

namespace {

using namespace looptest;

class LoopOutput : public LoopFixture {
 protected:
  void TearDown() override {
    for (CRgnContainer*& s : sets_) CloseRgnPath(&s);
    LoopFixture::TearDown();
  }
  CRgnContainer* NewSet() {
    sets_.push_back(nullptr);
    OpenRgnPath(&sets_.back(), 2, -1, 1, true);
    return sets_.back();
  }
  // A closed polygon loop whose sides carry the given attributes in turn.
  static void Polygon(NC_Loop* l, const std::vector<Pt>& p, const std::vector<int32_t>& attributes, double z) {
    for (size_t i = 0; i < p.size(); ++i)
      AddLine(l, p[i], p[(i + 1) % p.size()], attributes[i % attributes.size()], int32_t(i), z, z);
  }
  std::shared_ptr<NC_LoopGroup> Group(double z, const std::vector<std::vector<Pt>>& polys,
                                      const std::vector<int32_t>& attributes = {1}) {
    auto g = std::make_shared<NC_LoopGroup>();
    g->z = z;
    for (const auto& p : polys) {
      NC_Loop* l = NewLoop();
      Polygon(l, p, attributes, z);
      NC_LGroup_AddLoop(g.get(), l);
    }
    return g;
  }
  std::deque<CRgnContainer*> sets_;  // references to its slots stay valid as it grows
};

struct Read {
  std::vector<Pt> starts;
  std::vector<int32_t> classes;
};
Read ReadShape(CPathRgn& region, int32_t shape) {
  Read r;
  CPathShapeReader s(region, shape);
  CFeature f;
  for (s.reset(); !s.at_end(); s.next()) {
    s.current(f);
    r.starts.push_back({f.start().x, f.start().y});
    r.classes.push_back(f.nibble(0));
  }
  return r;
}

TEST_F(LoopOutput, MixedRunsTakeTheClassOfTheirNeighbours) {
  // Attributes: 1 selected (class 0), 2 mixed (class 1), 0 not selected (class 4).
  struct Case {
    const char* name;
    std::vector<int32_t> attributes;
    std::vector<int32_t> classes;
  } cases[] = {
      {"no mixed feature", {1, 1, 0, 0, 1, 0}, {0, 0, 4, 4, 0, 4}},
      {"mixed only", {2, 2, 2, 2, 2, 2}, {4, 4, 4, 4, 4, 4}},
      {"between two selected runs", {1, 2, 2, 1, 0, 1}, {0, 0, 0, 0, 4, 0}},
      {"between selected and not selected", {1, 2, 0, 0, 1, 1}, {0, 4, 4, 4, 0, 0}},
      // The first run looks past the last (mixed too) to the selected run before it; the last
      // then sees the first already given class 0.
      {"around the loop's start", {2, 1, 1, 1, 1, 2}, {0, 0, 0, 0, 0, 0}},
      // With two runs the other run is both neighbours.
      {"two runs, the other selected", {2, 2, 2, 1, 1, 1}, {0, 0, 0, 0, 0, 0}},
      {"two runs, the other not selected", {2, 2, 0, 0, 0, 0}, {4, 4, 4, 4, 4, 4}},
  };
  const std::vector<Pt> hexagon = {{0, 0}, {4, 0}, {6, 3}, {4, 6}, {0, 6}, {-2, 3}};
  for (const Case& c : cases) {
    auto g = Group(-1, {hexagon}, c.attributes);
    CRgnContainer* set = NewSet();
    ASSERT_TRUE(WriteLoopGroups({g}, 1, set)) << c.name;
    ASSERT_EQ(RgnContainerCount(set), 1) << c.name;
    CPathRgn& region = *set->regions[0];
    ASSERT_EQ(region.shape_count(), 1) << c.name;
    const Read r = ReadShape(region, 0);
    EXPECT_EQ(r.classes, c.classes) << c.name;
    ASSERT_EQ(r.starts.size(), hexagon.size()) << c.name;
  }
}

TEST_F(LoopOutput, RemovedAndEmptyLoopsWriteNoShape) {
  auto g = Group(-2, {Square(0, 0, 10), Square(20, 0, 5)});
  NC_Loop_Remove(&g->loops[0]);
  NC_LGroup_NewLoop(g.get(), g->count);  // a live loop without features
  CRgnContainer* set = NewSet();
  ASSERT_TRUE(WriteLoopGroups({g}, 1, set));
  ASSERT_EQ(RgnContainerCount(set), 1);
  EXPECT_EQ(set->regions[0]->shape_count(), 1);
  auto none = Group(-3, {Square(0, 0, 1)});
  NC_Loop_Remove(&none->loops[0]);
  CRgnContainer* empty = NewSet();
  EXPECT_FALSE(WriteLoopGroups({none}, 1, empty));
  EXPECT_FALSE(WriteLoopGroups({}, 1, empty));
  EXPECT_TRUE(RgnContainerIsEmpty(empty));
}

constexpr double kScale = 1e6;
ClipperLib::Path ToClipper(const std::vector<Pt>& p) {
  ClipperLib::Path out;
  for (const Pt& q : p) out.push_back({ClipperLib::cInt(std::llround(q.x * kScale)), ClipperLib::cInt(std::llround(q.y * kScale))});
  return out;
}

// Three levels appended into an empty set, then merged into a set that holds one of them: one
// region per level, each shape holding its loop's corners in order, islands known from outer
// loops as Clipper nests the polygons, with Clipper's areas.
TEST_F(LoopOutput, AppendedLevelsReadBackWithTheirNesting) {
  const std::vector<Pt> outer = {{0, 0}, {10, 0}, {10, 8}, {0, 8}};
  const std::vector<Pt> hole = Reversed(Square(2, 2, 3));  // clockwise, inside outer
  const std::vector<Pt> apart = {{20, 0}, {26, 0}, {23, 4}};
  const double zs[] = {-1, -2, -3};
  NC_LoopGroups groups;
  for (double z : zs) groups.push_back(Group(z, {outer, hole, apart}));
  // Into an empty set: the written set is swapped in, the empty one closed.
  sets_.push_back(nullptr);
  CRgnContainer*& target = sets_.back();
  OpenRgnPath(&target, 2, -1, 1, true);
  CRgnContainer* const emptySet = target;
  AppendLoopGroups(groups, 1, &target);
  EXPECT_NE(target, emptySet);
  ASSERT_EQ(RgnContainerCount(target), 3);
  // Into no set at all: a copy is made.
  sets_.push_back(nullptr);
  AppendLoopGroups(groups, 1, &sets_.back());
  EXPECT_EQ(RgnContainerCount(sets_.back()), 3);

  // The merge replaces the set it merges into; the fixture closes whatever the slot holds.
  sets_.push_back(nullptr);
  CRgnContainer*& holding = sets_.back();
  OpenRgnPath(&holding, 2, -1, 1, true);
  NC_LoopGroups one = {Group(-2, {Square(40, 40, 2)})};
  AppendLoopGroups(one, 1, &holding);
  ASSERT_EQ(RgnContainerCount(holding), 1);
  AppendLoopGroups(groups, 1, &holding);
  ASSERT_EQ(RgnContainerCount(holding), 3);

  const std::vector<std::vector<Pt>> polys = {outer, hole, apart};
  for (CRgnContainer* set : {target, holding}) {
    for (auto& region : set->regions) {
      const double z = region->z();
      const bool shared = set == holding && std::fabs(z + 2) < 1e-9;
      ASSERT_EQ(region->shape_count(), shared ? 4 : 3) << "z " << z;
      for (int32_t s = 0; s < region->shape_count(); ++s) {
        const Read r = ReadShape(*region, s);
        // Which polygon: the one whose corners the shape visits, in the same cyclic order.
        int32_t which = -1;
        for (size_t k = 0; k < polys.size(); ++k)
          if (r.starts.size() == polys[k].size() && std::hypot(r.starts[0].x - polys[k][0].x, r.starts[0].y - polys[k][0].y) < 1e-9)
            which = int32_t(k);
        if (which < 0) {
          EXPECT_TRUE(shared) << "z " << z;
          continue;
        }
        const std::vector<Pt>& p = polys[size_t(which)];
        for (size_t i = 0; i < p.size(); ++i)
          EXPECT_LT(std::hypot(r.starts[i].x - p[i].x, r.starts[i].y - p[i].y), 1e-9) << which << " corner " << i;
        const ClipperLib::Path cp = ToClipper(r.starts);
        // Nesting by Clipper: a written loop whose corner lies inside another given polygon is
        // an island.
        bool inside = false;
        for (size_t k = 0; k < polys.size(); ++k)
          if (int32_t(k) != which && ClipperLib::PointInPolygon(cp[0], ToClipper(polys[k])) == 1) inside = true;
        const CPathShape& shape = region->shapes()[size_t(s)];
        EXPECT_EQ(shape.outer != 0, !inside) << which;
        // Outer loops run counter-clockwise (the region's direction), islands the other way, as
        // the loops were given.
        EXPECT_EQ(ClipperLib::Orientation(cp), !inside) << which;
        EXPECT_NEAR(std::fabs(ClipperLib::Area(cp)) / (kScale * kScale), which == 0 ? 80 : which == 1 ? 9 : 12, 1e-9);
      }
    }
  }
}

}  // namespace
