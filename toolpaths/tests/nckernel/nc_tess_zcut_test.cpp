// The Z cut of mesh bodies end to end. Oracles: Clipper's round offset of the body's section by
// the cutter's reach, and the closed-form radii of the tool-centre circles about vertical
// cylinders and spheres.
#include <boost/geometry/algorithms/area.hpp>

#include <random>

#include "toolpaths/tests/bg_rings.h"

#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

class ZCut : public ZCutFixture {};

Poly Star(std::mt19937& rng, int n, double rOut, double rIn) {
  std::uniform_real_distribution<double> jitter(0.85, 1.0);
  Poly p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = (i % 2 ? rIn : rOut) * jitter(rng);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

TEST_F(ZCut, StarPrismLevelsAreTheRoundOffsetOfTheSection) {
  std::mt19937 rng(145);
  struct Case {
    int kind;
    double corner;
  } cases[] = {{0, 0}, {2, 1}, {1, 3}};
  const double tol = 0.01, top = 10, radius = 3;
  for (const Case& c : cases)
    for (double offset : {0.0, 0.5}) {
      const int n = 2 * std::uniform_int_distribution<int>(3, 10)(rng);  // 6 .. 20 vertices
      const Poly star = Star(rng, n, 30, 14);
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " offset " << offset << " vertices " << n);
      NC_Tess* t = Prepare(bi::MeshPrism(OnPlane(star), 0, top), Cutter(c.kind, radius, c.corner, offset), -1, tol);
      ASSERT_TRUE(t);
      std::vector<double> zs;
      for (int k = 0; k < 20; ++k) zs.push_back(top - c.corner - (top - c.corner) * (k + 0.5) / 20);
      CNonPartZGetter getter(zs, tol);
      NC_LoopGroups out;
      ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
      ASSERT_EQ(out.size(), zs.size());
      // Both sides flattened finer than tol, so that the bound measures the kernel's own error.
      const double flat = 0.1 * tol;
      const ClipperLib::Paths want = RoundOffset({star}, radius + offset, flat);
      ASSERT_EQ(want.size(), 1u);
      for (size_t k = 0; k < out.size(); ++k) {
        const auto loops = LiveLoops(out[k].get());
        ASSERT_EQ(loops.size(), 1u) << "level " << k;
        const Poly got = Flatten(loops[0], flat);
        EXPECT_LE(Hausdorff(got, FromPath(want[0])), 2 * tol) << "level " << k;
        EXPECT_GT(SignedArea(got), 0) << "level " << k;
      }
      ExpectOneRegionPerLevel(out);
    }
}

// Under "SHOW4_A" the preparation builds the facets' domes and the piece removal tests pieces
// with the cutter's grid gouge test: the levels are still the round offset of the section.
TEST_F(ZCut, TheGridGougeTestGivesTheSameOffsetOfTheSection) {
  std::mt19937 rng(4);
  const double tol = 0.01, top = 10, radius = 3;
  struct Case {
    int kind;
    double corner;
  } cases[] = {{0, 0}, {1, 3}};
  // The switch is keyword 139; its neighbour "SHOW4_B" (140) builds no domes.
  Switches("/PART/_VXQ_DEBUG/SHOW4_B/");
  NC_Tess* plain = Prepare(bi::MeshPrism(OnPlane(Star(rng, 12, 30, 14)), 0, top), Cutter(1, radius, 3, 0), -1, tol);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->facets.domeCount, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
    Switches("/PART/_VXQ_DEBUG/SHOW4_A/");
    const Poly star = Star(rng, 12, 30, 14);
    NC_Tess* t = Prepare(bi::MeshPrism(OnPlane(star), 0, top), Cutter(c.kind, radius, c.corner, 0), -1, tol);
    ASSERT_TRUE(t);
    ASSERT_GT(t->facets.domeCount, 0);
    const std::vector<double> zs = {top - c.corner - 1, 5, 1};
    CNonPartZGetter getter(zs, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), zs.size());
    const ClipperLib::Paths want = RoundOffset({star}, radius, 0.1 * tol);
    ASSERT_EQ(want.size(), 1u);
    for (size_t k = 0; k < out.size(); ++k) {
      const auto loops = LiveLoops(out[k].get());
      ASSERT_EQ(loops.size(), 1u) << "level " << k;
      EXPECT_LE(Hausdorff(Flatten(loops[0], 0.1 * tol), FromPath(want[0])), 2 * tol) << "level " << k;
    }
  }
}

// The arcs of the loop about (cx, cy): every one of radius rr, with the kind and the fit.
void ExpectArcsOf(const NC_Loop* l, double cx, double cy, double rr, int32_t kind, double within) {
  int arcs = 0;
  for (int32_t i = 0; i < l->count; ++i) {
    const NC_Feature* f = &l->features[i];
    if (!NC_Feature_IsArc(f)) continue;
    ++arcs;
    const TPt3d c = NC_Feature_Centre(f);
    EXPECT_NEAR(NC_Feature_Radius(f), rr, within) << i;
    EXPECT_NEAR(std::hypot(c.x - cx, c.y - cy), 0, within) << i;
    EXPECT_EQ(NC_Feature_Kind(f), kind) << i;
  }
  EXPECT_GT(arcs, 0);
}

// Cuts t at the levels zs with a BALL of radius r over a sphere of radius Rs centred at height zc,
// every level reached from above: each is one loop of "Sphere" arcs about the axis of radius
// sqrt((Rs + r)^2 - h^2), h the ball centre's height over the sphere's centre.
void ExpectSphereArcLevels(NC_Tess* t, const std::vector<double>& zs, double Rs, double r, double zc, double tol,
                           NC_LoopGroups& out) {
  CNonPartZGetter getter(zs, tol);
  ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
  ASSERT_EQ(out.size(), zs.size());
  for (size_t k = 0; k < zs.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "z " << zs[k]);
    const auto loops = LiveLoops(out[k].get());
    ASSERT_EQ(loops.size(), 1u);
    const double h = zs[k] + r - zc;
    ExpectArcsOf(loops[0], 0, 0, std::sqrt((Rs + r) * (Rs + r) - h * h), NC_Kind_Sphere, tol);
  }
}

// A hole of radius R with a FLAT cutter: an outer loop as Clipper's offset of the outline and an
// inner loop on the exact circle R - reach about the hole's axis.
TEST_F(ZCut, AHoledBlockGivesTheOffsetOutlineAndAnExactArcInTheHole) {
  // 128 facets around keep the hole's chords within 0.003 of its circle: the exact arc then
  // stays clear of the facets by more than the gouge test's margin.
  const double tol = 0.01, R = 10, ro = 30, reach = 3.5;
  const int n = 128;
  NC_Tess* t = Prepare(HoledBlock(5, -2, ro, R, n, 0, 12), Cutter(0, 3, 0, 0.5), -1, tol);
  ASSERT_TRUE(t);
  std::vector<double> zs;
  for (int k = 0; k < 6; ++k) zs.push_back(11 - 2 * k);
  CNonPartZGetter getter(zs, tol);
  NC_LoopGroups out;
  ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
  ASSERT_EQ(out.size(), zs.size());
  Poly outline;
  for (int i = 0; i < n; ++i) outline.push_back({5 + ro * std::cos(2 * M_PI * i / n), -2 + ro * std::sin(2 * M_PI * i / n)});
  const ClipperLib::Paths want = RoundOffset({outline}, reach, 0.1 * tol);
  ASSERT_EQ(want.size(), 1u);
  for (size_t k = 0; k < out.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "level " << k);
    auto loops = LiveLoops(out[k].get());
    ASSERT_EQ(loops.size(), 2u);
    std::sort(loops.begin(), loops.end(), [](const NC_Loop* a, const NC_Loop* b) {
      return a->box.xmax - a->box.xmin > b->box.xmax - b->box.xmin;
    });
    const Poly outer = Flatten(loops[0], 0.1 * tol), inner = Flatten(loops[1], 0.1 * tol);
    EXPECT_LE(Hausdorff(outer, FromPath(want[0])), 2 * tol);
    EXPECT_GT(SignedArea(outer), 0);
    EXPECT_LT(SignedArea(inner), 0);  // a hole runs clockwise
    ExpectArcsOf(loops[1], 5, -2, R - reach, NC_Kind_VCyl, 1e-9);
  }
  ExpectOneRegionPerLevel(out);
}

// A boss of radius R: one full-circle arc of radius R + reach at every level.
TEST_F(ZCut, ABossGivesOneFullCircleOfRadiusRPlusReach) {
  const double tol = 0.01, R = 8;
  for (const auto& [kind, corner] : {std::pair{0, 0.0}, std::pair{2, 1.0}}) {
    NC_Tess* t = Prepare(GroupedByFace(bi::MeshFrustum({1, 2, 0}, R, R, 10, 40)), Cutter(kind, 3, corner, 0.25), -1, tol);
    ASSERT_TRUE(t);
    CNonPartZGetter getter({8, 5, 2}, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), 3u);
    for (const auto& g : out) {
      const auto loops = LiveLoops(g.get());
      ASSERT_EQ(loops.size(), 1u);
      ASSERT_EQ(int32_t(loops[0]->count), 1);
      const NC_Feature* f = &loops[0]->features[0];
      ASSERT_TRUE(NC_Feature_IsArc(f));
      EXPECT_EQ(NC_Feature_Fit(f), NC_Fit_Exact);
      EXPECT_NEAR(NC_Feature_GetLength(f), 2 * M_PI * (R + 3.25), 1e-6);
      ExpectArcsOf(loops[0], 1, 2, R + 3.25, NC_Kind_VCyl, 1e-9);
    }
    ExpectOneRegionPerLevel(out);
  }
}

// A hemisphere of radius Rs standing on its flat face at zc, with a BALL of radius r: each level
// whose ball centre lies above zc is one "Sphere" arc of radius sqrt((Rs + r)^2 - (z + r - zc)^2).
TEST_F(ZCut, AHemisphereGivesSphereArcsOfTheOffsetRadius) {
  const double tol = 0.01, Rs = 20, zc = 1, r = 3;
  NC_Tess* t = Prepare(GroupedByFace(bi::MeshSphereCap({0, 0, zc}, Rs, 0, 24, 64)), Cutter(1, r, r, 0), zc - 1, tol);
  ASSERT_TRUE(t);
  NC_LoopGroups out;
  ASSERT_NO_FATAL_FAILURE(ExpectSphereArcLevels(t, {14, 10, 6, 2, zc - r + 0.5}, Rs, r, zc, tol, out));
  ExpectOneRegionPerLevel(out);
}

// A sphere of radius Rs beyond its equator (the cap above zc - Rs/2, with a ring of the mesh on
// the equator): at every level where the cutter's widest part is below the equator, only its
// side can touch, along the equator, so the level is the round offset of the equator's ring by
// the reach, for every cutter shape and also under the base. Nothing of the facets below the
// equator is reachable from above: the level comes from the walls that hang from the equator.
TEST_F(ZCut, ASphereCutBelowItsEquatorGivesTheOffsetOfTheEquator) {
  const double tol = 0.01, Rs = 20, zc = 1, cut = -Rs / 2;
  const int rings = 24, sides = 64;  // latitudes -30 + 5 j degrees: j = 6 is the equator
  struct Case {
    int kind;
    double radius, corner, offset;
  } cases[] = {{1, 3, 3, 0}, {0, 3, 0, 0.5}, {2, 3, 1, 0.25}};
  Poly equator;
  for (int i = 0; i < sides; ++i) equator.push_back({Rs * std::cos(2 * M_PI * i / sides), Rs * std::sin(2 * M_PI * i / sides)});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " offset " << c.offset);
    NC_Tess* t = Prepare(GroupedByFace(bi::MeshSphereCap({0, 0, zc}, Rs, cut, rings, sides)),
                         Cutter(c.kind, c.radius, c.corner, c.offset), zc + cut - 1, tol);
    ASSERT_TRUE(t);
    const std::vector<double> zs = {zc - c.radius - 0.5, -4, -8, zc + cut - 0.5};
    CNonPartZGetter getter(zs, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), zs.size());
    const ClipperLib::Paths want = RoundOffset({equator}, c.radius + c.offset, 0.1 * tol);
    ASSERT_EQ(want.size(), 1u);
    for (size_t k = 0; k < zs.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "z " << zs[k]);
      const auto loops = LiveLoops(out[k].get());
      ASSERT_EQ(loops.size(), 1u);
      const Poly got = Flatten(loops[0], 0.1 * tol);
      EXPECT_LE(Hausdorff(got, FromPath(want[0])), 2 * tol);
      EXPECT_GT(SignedArea(got), 0);
    }
    ExpectOneRegionPerLevel(out);
  }
  // Above the equator the walls give nothing: with the ball's centre over it, the level is one
  // "Sphere" arc of radius sqrt((Rs + r)^2 - h^2), h the centre's height over the sphere's.
  const double r = 3;
  NC_Tess* t = Prepare(GroupedByFace(bi::MeshSphereCap({0, 0, zc}, Rs, cut, rings, sides)), Cutter(1, r, r, 0),
                       zc + cut - 1, tol);
  ASSERT_TRUE(t);
  NC_LoopGroups out;
  ExpectSphereArcLevels(t, {14, 6}, Rs, r, zc, tol, out);
}

// Under the older blend ("OLDBLEND") the preparation builds no walls: the silhouette edges of the
// sphere's equator carry the levels below it, which are again the offset of the equator.
TEST_F(ZCut, UnderTheOlderBlendTheSilhouetteCarriesTheLevelsBelowTheEquator) {
  const double tol = 0.01, Rs = 20, zc = 1, cut = -Rs / 2;
  const int rings = 24, sides = 64;
  Poly equator;
  for (int i = 0; i < sides; ++i) equator.push_back({Rs * std::cos(2 * M_PI * i / sides), Rs * std::sin(2 * M_PI * i / sides)});
  struct Case {
    int kind;
    double radius, corner, offset;
  } cases[] = {{1, 3, 3, 0}, {0, 3, 0, 0.5}, {2, 3, 1, 0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " offset " << c.offset);
    Switches("/PART/_VXQ_DEBUG/OLDBLEND/");
    NC_Tess* t = Prepare(GroupedByFace(bi::MeshSphereCap({0, 0, zc}, Rs, cut, rings, sides)),
                         Cutter(c.kind, c.radius, c.corner, c.offset), zc + cut - 1, tol);
    ASSERT_TRUE(t);
    ASSERT_NE(t->silhouettes, nullptr);
    for (const OffsetFacet& f : t->offsetFacets) EXPECT_NE(f.kind, 5);  // no walls
    const std::vector<double> zs = {zc - c.radius - 0.5, -4, -8, zc + cut - 0.5};
    CNonPartZGetter getter(zs, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), zs.size());
    const ClipperLib::Paths want = RoundOffset({equator}, c.radius + c.offset, 0.1 * tol);
    ASSERT_EQ(want.size(), 1u);
    for (size_t k = 0; k < zs.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "z " << zs[k]);
      const auto loops = LiveLoops(out[k].get());
      ASSERT_EQ(loops.size(), 1u);
      int32_t fromEdges = 0;  // features cut from the silhouette edges
      for (int32_t i = 0; i < loops[0]->count; ++i) fromEdges += loops[0]->features[i].creator == 24;
      EXPECT_GT(fromEdges, 0);
      const Poly got = Flatten(loops[0], 0.1 * tol);
      EXPECT_LE(Hausdorff(got, FromPath(want[0])), 2 * tol);
      EXPECT_GT(SignedArea(got), 0);
    }
    ExpectOneRegionPerLevel(out);
    // Without its silhouette ("NOSIL") the older blend has nothing below the equator.
    Switches("/PART/_VXQ_DEBUG/OLDBLEND/NOSIL/");
    t = Prepare(GroupedByFace(bi::MeshSphereCap({0, 0, zc}, Rs, cut, rings, sides)),
                Cutter(c.kind, c.radius, c.corner, c.offset), zc + cut - 1, tol);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->silhouettes, nullptr);
    CNonPartZGetter below({-8}, tol);
    NC_LoopGroups none;
    ASSERT_EQ(NC_Tess_ZCut_2(t, below, none), 0);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(LiveLoops(none[0].get()).empty());
  }
}

// A block's levels for cutters with a rounded tip, up to and including the level where the
// cutter's corner centre lies level with the top edges (the walls' offsets end exactly there
// and the corners' offsets start there): each level is the top rectangle grown by the cutter's
// reach at the height of the edge, four straight sides and four quarter circles, each corner
// one exact arc about the block's corner. Oracles: the closed form of that rounded rectangle
// (area, sides and arcs), boost.geometry's area of the loop and Clipper's round offset.
TEST_F(ZCut, ABlocksLevelsTurnEachCornerOnOneExactArcUpToTheTopEdge) {
  const double tol = 0.01, w = 40, h = 20, top = 10, R = 3;
  struct Case {
    int kind;
    double corner, z;
  } cases[] = {
      {1, 3, top - 3},        // the ball's centre level with the top edges
      {1, 3, top - 3 - 0.5},  // its side against the walls
      {1, 3, top - 3 + 0.5},  // rolling over the edges
      {1, 3, top - 1},
      {2, 1, top - 1},        // the bull nose's corner centre level with the top edges
      {2, 1, top - 1 - 0.5},
      {2, 1, top - 1 + 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " z " << c.z);
    NC_Tess* t = Prepare(bi::MeshBlock({0, 0, 0}, {w, h, top}), Cutter(c.kind, R, c.corner, 0), -1, tol);
    ASSERT_TRUE(t);
    // The reach at the edge's height over the tip: the corner circle's half-chord there.
    const double up = top - c.z, below = c.corner - up;
    const double reach = below > 0 ? R - c.corner + std::sqrt(c.corner * c.corner - below * below) : R;
    CNonPartZGetter getter({c.z}, tol);
    NC_LoopGroups out;
    ASSERT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
    ASSERT_EQ(out.size(), 1u);
    const auto loops = LiveLoops(out[0].get());
    ASSERT_EQ(loops.size(), 1u);
    const NC_Loop* l = loops[0];
    int lines = 0, arcs = 0;
    for (int32_t i = 0; i < l->count; ++i) {
      const NC_Feature* f = &l->features[i];
      const TPt3d s = NC_Feature_Start(f), e = NC_Feature_End(f);
      if (!NC_Feature_IsArc(f)) {
        ++lines;
        // A side: on the line the reach out from the block's side, along it.
        const bool alongX = std::fabs(s.y - e.y) < tol;
        const double off = alongX ? std::min(std::fabs(s.y + reach), std::fabs(s.y - h - reach))
                                  : std::min(std::fabs(s.x + reach), std::fabs(s.x - w - reach));
        EXPECT_LT(off, tol) << "line " << i << " from " << s.x << " " << s.y;
        EXPECT_NEAR(std::hypot(e.x - s.x, e.y - s.y), alongX ? w : h, 2 * tol) << "line " << i;
        continue;
      }
      ++arcs;
      EXPECT_EQ(NC_Feature_Fit(f), NC_Fit_Exact) << "arc " << i;
      EXPECT_NEAR(NC_Feature_Radius(f), reach, tol) << "arc " << i;
      const TPt3d m = NC_Feature_Centre(f);
      EXPECT_NEAR(std::min({std::hypot(m.x, m.y), std::hypot(m.x - w, m.y), std::hypot(m.x - w, m.y - h),
                            std::hypot(m.x, m.y - h)}),
                  0, tol)
          << "arc " << i;
      EXPECT_NEAR(NC_Feature_GetLength(f), 0.5 * M_PI * reach, 2 * tol) << "arc " << i;
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(arcs, 4);
    const Poly got = Flatten(l, 0.1 * tol);
    const double perimeter = 2 * (w + h) + 2 * M_PI * reach;
    EXPECT_NEAR(std::fabs(boost::geometry::area(bgtest::ToPoly(got))), w * h + 2 * reach * (w + h) + M_PI * reach * reach,
                tol * perimeter);
    const Poly rect = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const ClipperLib::Paths want = RoundOffset({rect}, reach, 0.1 * tol);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_LE(Hausdorff(got, FromPath(want[0])), 2 * tol);
  }
}

}  // namespace
