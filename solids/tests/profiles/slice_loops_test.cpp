// Section loops without a cut: chaining tables of section edges, the sides, the stored loops'
// direction, crossings, merges and regions, and the offset of the test kit's solids.
// Oracles: hand-worked squares (their areas by the shoelace sum over the elements' points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/user_abort.h"
#include "solids/bi/neutral.h"
#include "solids/profiles/body_slices.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

std::vector<CFeature> Square(double x0, double y0, double s, bool ccw = true, double z = 0) {
  std::vector<TPt3d> p{{x0, y0, z}, {x0 + s, y0, z}, {x0 + s, y0 + s, z}, {x0, y0 + s, z}};
  if (!ccw) p = {{x0, y0, z}, {x0, y0 + s, z}, {x0 + s, y0 + s, z}, {x0 + s, y0, z}};
  std::vector<CFeature> out;
  for (size_t i = 0; i < 4; ++i) out.push_back(Line(p[i], p[(i + 1) % 4]));
  return out;
}
std::vector<CFeature> Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  std::vector<TPt3d> p{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (!ccw) std::swap(p[1], p[3]);
  std::vector<CFeature> out;
  for (size_t i = 0; i < 4; ++i) out.push_back(Line(p[i], p[(i + 1) % 4]));
  return out;
}

// Signed plan area of a chain of elements, each sampled along its length.
double Area(const std::vector<CFeature>& loop) {
  std::vector<TPt3d> pts;
  for (const CFeature& f : loop) {
    const int n = f.type == kFeatLine ? 1 : 256;
    for (int k = 0; k < n; ++k) pts.push_back(f.point_at(double(k) / n));
  }
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const TPt3d& u = pts[i];
    const TPt3d& v = pts[(i + 1) % pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return 0.5 * a;
}

// Every element starts where the one before it ends.
bool Continuous(const std::vector<CFeature>& c, bool closed) {
  for (size_t i = 1; i < c.size(); ++i) {
    const TPt3d a = c[i - 1].end(), b = c[i].start();
    if (std::hypot(a.x - b.x, a.y - b.y) > 1e-9) return false;
  }
  if (closed && !c.empty()) {
    const TPt3d a = c.back().end(), b = c.front().start();
    if (std::hypot(a.x - b.x, a.y - b.y) > 1e-9) return false;
  }
  return true;
}

SectionEdge Edge(TPt3d a, TPt3d b, uint64_t va, uint64_t vb) {
  SectionEdge e;
  e.elems = {Line(a, b)};
  e.v0 = va, e.v1 = vb;
  e.p0 = a, e.p1 = b;
  e.converted = true;
  return e;
}

class SliceLoops : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    SetPartUnits(false);
    SetModellerScale(false);
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
  }
  void TearDown() override {
    xAccuracy = savedTol_;
    SolidTableTest::TearDown();
    QDShutdown();  // the screen the stop polls made
  }
  double savedTol_ = 0;
};

// The square (0,0)-(2,2) by its corners 1..4, edges given out of order and some against the
// chain's way; rings stand alone; with turning a chain started in the middle grows both ways.
TEST_F(SliceLoops, ChainsFollowVertexIdentity) {
  const TPt3d c1{0, 0, 0}, c2{2, 0, 0}, c3{2, 2, 0}, c4{0, 2, 0};
  struct Case {
    const char* name;
    std::vector<SectionEdge> edges;
    bool turn;
    std::vector<size_t> sizes;  // elements per chain, in order
    std::vector<bool> closed;
  } cases[] = {
      {"square out of order",
       {Edge(c1, c2, 1, 2), Edge(c4, c3, 4, 3), Edge(c2, c3, 2, 3), Edge(c1, c4, 1, 4)}, false, {4}, {true}},
      {"two rings", {Edge(c1, c2, 0, 0), Edge(c3, c4, 0, 0)}, false, {1, 1}, {true, true}},
      {"open, started in the middle, no turn",
       {Edge(c2, c3, 2, 3), Edge(c3, c4, 3, 4), Edge(c1, c2, 1, 2)}, false, {2, 1}, {false, false}},
      {"open, started in the middle, turned",
       {Edge(c2, c3, 2, 3), Edge(c3, c4, 3, 4), Edge(c1, c2, 1, 2)}, true, {3}, {false}},
      {"square and a stray edge of another section",
       {Edge(c1, c2, 1, 2), Edge({5, 5, 0}, {6, 5, 0}, 7, 8), Edge(c2, c3, 2, 3), Edge(c3, c4, 3, 4),
        Edge(c4, c1, 4, 1)},
       false, {4, 1}, {true, false}},
  };
  for (Case& c : cases) {
    const std::vector<SectionChain> chains = ChainSectionEdges(c.edges, c.turn);
    ASSERT_EQ(chains.size(), c.sizes.size()) << c.name;
    for (size_t i = 0; i < chains.size(); ++i) {
      EXPECT_EQ(chains[i].elems.size(), c.sizes[i]) << c.name << " chain " << i;
      EXPECT_EQ(chains[i].closed, c.closed[i]) << c.name << " chain " << i;
      EXPECT_TRUE(Continuous(chains[i].elems, false)) << c.name << " chain " << i;
    }
    for (const SectionEdge& e : c.edges) EXPECT_TRUE(e.used) << c.name;
  }
}

// An edge the modeller could not copy still closes its loop: a LINE between its two vertices
// stands in. Without two vertices nothing can stand in and the chain stays open.
TEST_F(SliceLoops, AnEdgeThatFailsIsBridgedBetweenItsVertices) {
  // Vertices in modeller units (metres); the part is in millimetres.
  const SectionEdge lost = SectionEdgeFrom(nullptr, 2, 3, {0.002, 0, 0}, {0.002, 0.002, 0}, 1, 1, 0.01, 1);
  EXPECT_FALSE(lost.converted);
  ASSERT_TRUE(lost.bridged);
  ASSERT_EQ(lost.elems.size(), 1u);
  EXPECT_EQ(int32_t(lost.elems[0].type), int32_t(kFeatLine));
  EXPECT_NEAR(lost.elems[0].start().x, 2, 1e-9);
  EXPECT_NEAR(lost.elems[0].end().y, 2, 1e-9);
  std::vector<SectionEdge> edges{Edge({0, 0, 0}, {2, 0, 0}, 1, 2), lost, Edge({2, 2, 0}, {0, 2, 0}, 3, 4),
                                 Edge({0, 2, 0}, {0, 0, 0}, 4, 1)};
  auto chains = ChainSectionEdges(edges, false);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_TRUE(chains[0].closed);
  EXPECT_NEAR(Area(chains[0].elems), 4, 1e-9);
  // A ring that failed has nothing to put in its place.
  const SectionEdge ring = SectionEdgeFrom(nullptr, 0, 0, {}, {}, 1, 1, 0.01, 1);
  EXPECT_TRUE(ring.elems.empty());
  std::vector<SectionEdge> one{ring};
  auto none = ChainSectionEdges(one, false);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none[0].closed);
}

// A neutral line edge becomes a LINE in part units, its vertices following its elements.
TEST_F(SliceLoops, NeutralEdgeConverts) {
  CUiEdge e(5);
  e.set_curve(std::make_unique<CUiLine>(CBiPoint(0.001, 0.002, 0), CBiVector(0.003, 0, 0)));
  auto* a = e.add_vertex(std::make_unique<CUiVertex>(11));
  a->set_point(std::make_unique<CUiPoint>(0.001, 0.002, 0));
  auto* b = e.add_vertex(std::make_unique<CUiVertex>(12));
  b->set_point(std::make_unique<CUiPoint>(0.004, 0.002, 0));
  // Vertex ids handed in the other order: the edge's own direction decides.
  const SectionEdge s = SectionEdgeFrom(&e, 12, 11, {0.004, 0.002, 0}, {0.001, 0.002, 0}, 1, 1, 0.01, 3);
  ASSERT_TRUE(s.converted);
  ASSERT_EQ(s.elems.size(), 1u);
  EXPECT_NEAR(s.elems[0].start().x, 1, 1e-9);
  EXPECT_NEAR(s.elems[0].end().x, 4, 1e-9);
  EXPECT_EQ(s.v0, 11u);
  EXPECT_EQ(s.v1, 12u);
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  EXPECT_FALSE(EdgeToPath(nullptr, p, 1, 1, false, 0.01, 0));
  ASSERT_TRUE(EdgeToPath(&e, p, 1, 1, true, 0.01, 3));
  CFeature f;
  ASSERT_TRUE(p.get(0, f));
  EXPECT_NEAR(f.start().x, 4, 1e-9);  // reversed
  p.close();
}

// The material side from the face normal at the first edge's midpoint.
TEST_F(SliceLoops, MaterialSideFromTheFaceNormal) {
  struct Case {
    const char* name;
    std::vector<CFeature> loop;
    TPt3d normal, mid;
    int32_t side;
  } cases[] = {
      {"block wall, loop counter-clockwise", Square(0, 0, 2), {1, 0, 0}, {2, 1, 0}, 1},
      {"block wall, loop clockwise", Square(0, 0, 2, false), {1, 0, 0}, {2, 1, 0}, 0},
      {"hole wall, loop counter-clockwise", Square(0, 0, 2), {-1, 0, 0}, {2, 1, 0}, 0},
      {"no element", {}, {1, 0, 0}, {2, 1, 0}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(LoopMaterialSide(c.loop, c.normal, c.mid), c.side) << c.name;
}

TEST_F(SliceLoops, ToolOffsetsOfTheSet) {
  struct Case {
    double r, c, a, b, base, loop;
  } cases[] = {{5, 1, 0.2, 0.3, 1.2, 4.3}, {3, 3, 0, -0.5, 3, 0}, {4, 0, 0.1, 0, 0.1, 4}};
  for (const Case& k : cases) {
    double base = -1, loop = -1;
    SliceLoopSet::ToolOffsets(k.r, k.c, k.a, k.b, base, loop);
    EXPECT_NEAR(base, k.base, 1e-12);
    EXPECT_NEAR(loop, k.loop, 1e-12);
    SliceLoopSet set(base, loop, 0.01);
    EXPECT_NEAR(set.base_offset(), k.base, 1e-12);
    EXPECT_NEAR(set.loop_offset(), k.loop, 1e-12);
  }
}

// Stored loops: closure within the tolerance, direction by side, open loops dropped.
TEST_F(SliceLoops, StoredLoopsDirectionAndOpenLoops) {
  SliceLoopSet set(0, 0, 0.01);
  std::vector<CFeature> gap = Square(0, 0, 2);
  gap.back().set_end({0.005, 0, 0});  // within the tolerance of the start
  const int32_t a = set.store_loop(gap, 0, 5);
  const int32_t b = set.store_loop(Square(3, 0, 2), 1, 5);
  const int32_t c = set.store_loop(Square(6, 0, 2), 2, 5);
  std::vector<CFeature> open = Square(9, 0, 2);
  open.pop_back();
  const int32_t d = set.store_loop(open, 0, 5);
  auto& loops = set.loops();
  EXPECT_TRUE(loops[size_t(a)].closed);
  EXPECT_NEAR(set.loop_elements(a).back().end().x, 0, 1e-12);  // snapped onto the start
  EXPECT_FALSE(loops[size_t(d)].closed);
  EXPECT_EQ(loops[size_t(b)].orientation, 1);
  for (const CFeature& f : set.loop_elements(a)) EXPECT_NEAR(f.start().z, 5, 1e-12);
  const std::vector<std::vector<CFeature>> before{set.loop_elements(a), set.loop_elements(b), set.loop_elements(c),
                                                  set.loop_elements(d)};
  set.set_direction(1);
  // Exactly the loops of side 0 run the other way now.
  const bool reversedWant[] = {true, false, false, true};
  for (int32_t i = 0; i < 4; ++i) {
    const auto now = set.loop_elements(i);
    const bool reversed = std::fabs(now.front().start().x - before[size_t(i)].back().end().x) < 1e-9 &&
                          std::fabs(now.front().start().y - before[size_t(i)].back().end().y) < 1e-9 &&
                          std::fabs(Area(now) + Area(before[size_t(i)])) < 1e-9;
    EXPECT_EQ(reversed, reversedWant[i]) << "loop " << i;
  }
  EXPECT_EQ(loops[size_t(a)].side, 1);
  EXPECT_EQ(loops[size_t(c)].side, 2);
  set.drop_open_loops();
  EXPECT_FALSE(loops[size_t(d)].valid);
  EXPECT_TRUE(loops[size_t(a)].valid);
  EXPECT_TRUE(set.has_valid_loop());
  for (auto& l : loops) l.valid = 0;
  EXPECT_FALSE(set.has_valid_loop());
}

// Loops at one level: crossings of different sense drop both; overlapping loops of the same
// sense are united; a hole loop is cut back by the other solid's outer loop.
TEST_F(SliceLoops, SameLevelMerges) {
  struct Case {
    const char* name;
    std::vector<CFeature> k, l;
    int32_t sideK, sideL;
    bool crossings;
    bool kValid, lValid;
    double areaK;  // |area| of loop k afterwards
  } cases[] = {
      // Counter-clockwise loops: side 1 is an outer loop of material, side 0 a hole.
      {"crossing, different sense", Square(0, 0, 2), Square(1, 1, 2), 1, 0, true, false, false, 0},
      {"overlapping, same sense", Square(0, 0, 2), Square(1, 1, 2), 1, 1, true, true, false, 7},
      {"hole cut back by an outer loop", Square(0, 0, 2), Rect(1, 0.5, 3, 1.5), 0, 1, false, true, false, 3},
      {"apart, same sense", Square(0, 0, 2), Square(3, 0, 2), 1, 1, true, true, true, 4},
  };
  for (const Case& c : cases) {
    SliceLoopSet set(0, 0, 0.01);
    const int32_t k = set.store_loop(c.k, c.sideK, 0);
    const int32_t l = set.store_loop(c.l, c.sideL, 0);
    if (c.crossings) set.find_crossings();
    set.merge_same_level_loops();
    EXPECT_EQ(bool(set.loops()[size_t(k)].valid), c.kValid) << c.name;
    EXPECT_EQ(bool(set.loops()[size_t(l)].valid), c.lValid) << c.name;
    if (c.kValid) EXPECT_NEAR(std::fabs(Area(set.loop_elements(k))), c.areaK, 1e-6) << c.name;
  }
}

// Crossing lists hold real crossings only: loops that share a side touch.
TEST_F(SliceLoops, CrossingListsLeaveTouchesOut) {
  SliceLoopSet set(0, 0, 0.01);
  set.store_loop(Square(0, 0, 2), 1, 0);
  set.store_loop(Square(1, 1, 2), 1, 0);  // crosses 0
  set.store_loop(Square(-2, 0, 2), 1, 0);  // shares a side with 0
  set.find_crossings();
  EXPECT_TRUE(set.crosses(1, 0));
  EXPECT_TRUE(set.crosses(0, 1));
  EXPECT_FALSE(set.crosses(2, 0));
  EXPECT_FALSE(set.crosses(0, 2));
}

// One region per level, highest first, each loop a shape.
TEST_F(SliceLoops, RegionsByLevel) {
  SliceLoopSet set(0, 0, 0.01);
  set.store_loop(Square(0, 0, 2, true, -4), 1, -4);
  set.store_loop(Square(0, 0, 4, true, 0), 1, 0);
  set.store_loop(Square(1, 1, 2, false, 0), 1, 0);
  set.store_loop(Square(5, 5, 1, true, -4), 1, -4);
  set.sort_loops();
  EXPECT_EQ(set.loops().front().z, 0);
  CRgnContainer out;
  set.regions_by_level(out);
  ASSERT_EQ(out.regions.size(), 2u);
  EXPECT_NEAR(out.regions[0]->z(), 0, 1e-12);
  EXPECT_NEAR(out.regions[1]->z(), -4, 1e-12);
  EXPECT_EQ(out.regions[0]->shape_count(), 2);
  EXPECT_EQ(out.regions[1]->shape_count(), 2);
  // The outer loop and its island: 16 - 4.
  double net = 0;
  CPathRgn& top = *out.regions[0];
  for (int32_t i = 0; i < top.shape_count(); ++i) {
    std::vector<CFeature> e;
    CFeature f;
    for (int32_t j = top.shapes()[size_t(i)].first; j <= top.shapes()[size_t(i)].last; ++j)
      if (top.path()->get(j, f)) e.push_back(f);
    net += Area(e);
  }
  EXPECT_NEAR(std::fabs(net), 12, 1e-9);
}

EventRecord Escape() { return EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}; }

// The test kit's solids offset: spheres both ways, blocks inward; a block cannot grow there,
// which is the modeller's null offset body. A user stop leaves the bodies as they were.
TEST_F(SliceLoops, OffsetSolidsOfTheKit) {
  struct Case {
    const char* name;
    bool sphere;
    double base;
    int16_t status;
    double halfWidth;  // of the result's box along x, millimetres
  } cases[] = {
      {"sphere grown", true, 2, 0, 12},
      {"sphere shrunk", true, -3, 0, 7},
      {"block shrunk", false, -1, 0, 9},
      {"block grown", false, 1, kSliceNoOffsetBody, 10},
  };
  for (const Case& c : cases) {
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(c.sphere ? BiPrimitiveSphere({0, 0, 0}, 0.010)
                                 : BiPrimitiveBlock({-0.010, -0.010, -0.010}, {0.010, 0.010, 0.010}));
    ASSERT_NE(uint64_t(r.bodyId), 0u);
    SliceLoopSet set(c.base, 0, 0.01);
    set.add_solid(r);
    EXPECT_EQ(set.offset_solids(), c.status) << c.name;
    const CBiBBox box = CBiBody(CBiId(set.solids()[0].bodyId)).precise_bbox();
    EXPECT_NEAR(0.5 * (box.maxpnt.x - box.minpnt.x) * 1000, c.halfWidth, 1e-6) << c.name;
    if (c.status == 0) EXPECT_NE(uint64_t(set.solids()[0].bodyId), uint64_t(r.bodyId)) << c.name;
    EXPECT_EQ(uint64_t(CBiBody(CBiId(r.bodyId)).is() ? 1 : 0), c.status == 0 ? 0u : 1u) << c.name;
  }
  FlushEvents(everyEvent, 0);
  const int32_t was = SetInterruptMode(1);
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.010));
  SliceLoopSet set(2, 0, 0.01);
  set.add_solid(r);
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  EXPECT_EQ(set.offset_solids(), kSliceUserStop);
  EXPECT_EQ(uint64_t(set.solids()[0].bodyId), uint64_t(r.bodyId));
  // A new set polls at once.
  SolidRec s = r;
  s.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.010));
  SliceLoopSet other(0, 0, 0.01);
  other.add_solid(s);
  other.levels_from_list({0});
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  EXPECT_EQ(other.slice_solids(), kSliceUserStop);
  EXPECT_TRUE(other.loops().empty());
  FlushEvents(everyEvent, 0);
  SetInterruptMode(was);
  QDShutdown();
}

// A cut that makes no section: no loop comes out.
TEST_F(SliceLoops, NoSectionIsAnError) {
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.010));
  SliceLoopSet set(0, 0, 0.01);
  set.add_solid(r);
  set.levels_from_list({20, 30});  // above the sphere
  EXPECT_EQ(set.slice_solids(), kSliceNoSection);
  EXPECT_TRUE(set.loops().empty());
}

double RegionNetArea(CPathRgn& r) {
  double net = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    std::vector<CFeature> e;
    CFeature f;
    for (int32_t j = r.shapes()[size_t(i)].first; j <= r.shapes()[size_t(i)].last; ++j)
      if (r.path()->get(j, f)) e.push_back(f);
    net += Area(e);
  }
  return r.direction() == 1 ? net : -net;
}

// The kit's block 40 x 30 x 20 from the origin, cut from the top down: a depth above adds
// nothing, three cuts give a rectangle each, a depth below repeats the lowest.
TEST_F(SliceLoops, BodySlicesOfAKitBlock) {
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
  const int32_t solid = AddSolidToList(r, "block");
  CRgnContainer set;
  GetBodySlices(solid, 1, 0.01, 1, {25, 15, 10, 5, -5}, set);
  const double zs[] = {15, 10, 5, -5};
  ASSERT_EQ(set.regions.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    CPathRgn& g = *set.regions[i];
    EXPECT_NEAR(g.z(), zs[i], 1e-9);
    ASSERT_EQ(g.shape_count(), 1);
    EXPECT_EQ(g.shapes()[0].last - g.shapes()[0].first + 1, 4);
    EXPECT_NEAR(RegionNetArea(g), 1200, 1e-6);
    CBox3d b;
    ASSERT_TRUE(g.path()->bbox(b, g.shapes()[0].first, g.shapes()[0].last));
    EXPECT_NEAR(b.min.x, 0, 1e-9);
    EXPECT_NEAR(b.max.x, 40, 1e-9);
    EXPECT_NEAR(b.max.y, 30, 1e-9);
    EXPECT_NEAR(b.min.z, zs[i], 1e-9);
  }
  // Depths that never cut leave the set as it was.
  CRgnContainer none;
  GetBodySlices(solid, 1, 0.01, 1, {30, 25}, none);
  EXPECT_TRUE(none.regions.empty());
}

// The contour calling order over the kit's blocks: one block, and two that touch, grown by the
// tool; with the region-offset flag the raw sections.
TEST_F(SliceLoops, ContourRegionsOfKitBlocks) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* name;
    std::vector<std::pair<CBiPoint, CBiPoint>> blocks;
    bool regionOffset;
    int32_t direction;
    double area;
  } cases[] = {
      {"one block, loops grown by 2", {{{0, 0, 0}, {0.04, 0.03, 0.02}}}, false, 1, 1200 + 140 * 2 + 4 * pi},
      {"one block, the other way", {{{0, 0, 0}, {0.04, 0.03, 0.02}}}, false, 0, 1200 + 140 * 2 + 4 * pi},
      {"one block, regions left to the tab", {{{0, 0, 0}, {0.04, 0.03, 0.02}}}, true, 1, 1200},
      {"two blocks touching", {{{0, 0, 0}, {0.02, 0.03, 0.02}}, {{0.02, 0, 0}, {0.04, 0.03, 0.02}}}, false, 1,
       1200 + 140 * 2 + 4 * pi},
  };
  for (const Case& c : cases) {
    ContourSliceRequest q;
    for (const auto& b : c.blocks) {
      SolidRec r;
      r.cs = 1;
      r.bodyId = uint64_t(BiPrimitiveBlock(b.first, b.second));
      q.solids.push_back(r);
    }
    q.toolRadius = 2;
    q.cutTolerance = 0.02;
    q.depths = {15, 5};
    q.regionOffset = c.regionOffset;
    q.cutDirection = c.direction;
    CRgnContainer out;
    ASSERT_EQ(BuildContourSectionRegions(q, out), 0) << c.name;
    ASSERT_EQ(out.regions.size(), 2u) << c.name;
    for (size_t i = 0; i < 2; ++i) {
      CPathRgn& g = *out.regions[i];
      EXPECT_NEAR(g.z(), i == 0 ? 15 : 5, 1e-9) << c.name;
      EXPECT_EQ(g.shape_count(), 1) << c.name;
      EXPECT_NEAR(std::fabs(RegionNetArea(g)), c.area, 0.01) << c.name;
    }
  }
  // A level above every solid: no section.
  ContourSliceRequest q;
  q.depths = {40};
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
  q.solids.push_back(r);
  CRgnContainer out;
  EXPECT_EQ(BuildContourSectionRegions(q, out), kSliceNoSection);
}

// A lifted level is cut one cut tolerance higher and recorded at its own z; lifted above the
// block it cuts nothing.
TEST_F(SliceLoops, LiftedLevelsOfAKitBlock) {
  static double lift = 0;
  SliceLoopLevelHooks h;
  h.cutTolerance = [] { return lift; };
  SetSliceLoopLevelHooks(h);
  struct Case {
    double lift;
    int16_t status;
  } cases[] = {{3, 0}, {30, kSliceNoSection}};
  for (const Case& c : cases) {
    lift = c.lift;
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
    SliceLoopSet set(0, 0, 0.01);
    set.add_solid(r);
    set.levels_from_list({5});
    set.levels().data[0].lifted = 1;
    EXPECT_EQ(set.slice_solids(), c.status) << c.lift;
    if (c.status != 0) continue;
    ASSERT_EQ(set.loops().size(), 1u);
    EXPECT_NEAR(set.loops()[0].z, 5, 1e-12);
    // The block's outline has its material inside, whichever way the chain runs.
    EXPECT_TRUE(set.is_same_sense(0));
    EXPECT_NE(set.loops()[0].side, 2);
    for (const CFeature& f : set.loop_elements(0)) EXPECT_NEAR(f.start().z, 5, 1e-12);
  }
  SetSliceLoopLevelHooks(SliceLoopLevelHooks{});
}

// The levels of a process come from the machining support; the flat depths go in once each,
// highest first, and the per-level flags come back when the process asks for them.
TEST_F(SliceLoops, LevelsFromTheProcess) {
  static std::vector<double> seen;
  SliceLoopLevelHooks h;
  h.levels = [](const trOpInfo&, double, const std::vector<double>& flats, bool, bool, ZLevelList& out) {
    seen = flats;
    out.resize(3, false);
    out.data[0] = ZLevel{10, 0, 0};
    out.data[1] = ZLevel{5, 1, 1};
    out.data[2] = ZLevel{0, 0, 1};
  };
  SetSliceLoopLevelHooks(h);
  SliceLoopSet set(0, 0, 0.01);
  // Every face of a 20 mm block about the origin: its lowest points lie at -10 or +10.
  const CBiId block = BiPrimitiveBlock({-0.010, -0.010, -0.010}, {0.010, 0.010, 0.010});
  for (CBiTopology t = CBiBody(block).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) set.add_face_top(f, 1);
  ASSERT_EQ(set.flat_depths().size(), 2u);
  trOpInfo info{};
  std::vector<double> depths;
  std::vector<bool> bits;
  set.levels_from_process(info, false, depths, bits);
  EXPECT_EQ(depths, (std::vector<double>{10, 5, 0}));
  EXPECT_TRUE(bits.empty());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 10, 1e-9);
  EXPECT_NEAR(seen[1], -10, 1e-9);
  info.bytes[3800] = 1;
  set.levels_from_process(info, false, depths, bits);
  EXPECT_EQ(bits, (std::vector<bool>{false, true, false}));
  set.levels_from_list({3, 2});
  EXPECT_EQ(set.levels().count, 2);
  EXPECT_EQ(set.levels().data[0].lifted, 0);
  SetSliceLoopLevelHooks(SliceLoopLevelHooks{});
  set.levels_from_process(info, false, depths, bits);
  EXPECT_TRUE(depths.empty());
}

// The valid loops become part geometry at their level: a closed loop's lines share their points
// round the loop, an open chain has a point at each end, and a dropped loop makes nothing.
TEST_F(SliceLoops, ValidLoopsBecomePartGeometry) {
  const int16_t wg = GetCurWG();
  ASSERT_GE(wg, 1);
  auto live = [wg](int32_t type) {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s)
      if (IsGeoNotDeleted(wg, MakeGeoRef(s, type))) out.push_back(MakeGeoRef(s, type));
    return out;
  };
  auto made = [&](int32_t type, const std::vector<GeoRef>& before) {
    std::vector<GeoRef> out;
    for (const GeoRef& r : live(type))
      if (std::find(before.begin(), before.end(), r) == before.end()) out.push_back(r);
    return out;
  };
  const std::vector<GeoRef> points0 = live(kGeoPoint), lines0 = live(kGeoLine), circles0 = live(kGeoCircle);

  SliceLoopSet set(0, 0, 0.01);
  ASSERT_EQ(set.store_loop(Square(0, 0, 2), 0, 5), 0);
  ASSERT_EQ(set.store_loop({Line({10, 0, 0}, {12, 0, 0}), Line({12, 0, 0}, {12, 3, 0})}, 1, 5), 1);
  ASSERT_EQ(set.store_loop(Square(20, 0, 4), 0, 5), 2);
  set.loops()[2].valid = 0;
  set.make_geometry();

  const std::vector<GeoRef> lines = made(kGeoLine, lines0), points = made(kGeoPoint, points0);
  EXPECT_TRUE(made(kGeoCircle, circles0).empty());
  ASSERT_EQ(lines.size(), 6u);
  ASSERT_EQ(points.size(), 7u);
  std::vector<std::pair<double, double>> at;
  for (const GeoRef& p : points) {
    trPoint r;
    ASSERT_TRUE(GetPointRecord(p.slot, false, r));
    EXPECT_NEAR(r.z, 5, 1e-12);
    at.emplace_back(r.x, r.y);
  }
  std::sort(at.begin(), at.end());
  const std::vector<std::pair<double, double>> want{{0, 0}, {0, 2}, {2, 0}, {2, 2}, {10, 0}, {12, 0}, {12, 3}};
  ASSERT_EQ(at.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(at[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(at[i].second, want[i].second, 1e-9) << i;
  }
  // The square closes through its first point; the chain's ends stay apart.
  EXPECT_EQ(GetGeoConnect(lines[3], 2), GetGeoConnect(lines[0], 1));
  EXPECT_EQ(GetGeoConnect(lines[4], 2), GetGeoConnect(lines[5], 1));
  EXPECT_FALSE(GetGeoConnect(lines[5], 2) == GetGeoConnect(lines[4], 1));
}

}  // namespace
}  // namespace solidtest
