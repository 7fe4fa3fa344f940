// Silhouettes of bodies seen from above (along -Z): the shadow's boundary loops and the imprint
// of the silhouette on the faces. Over OpenCASCADE: a block, a cylinder, a block with a through
// hole and a cylinder standing on a block, whose shadows are worked by hand (a rectangle, a
// circle, a rectangle around a circle, the block's rectangle), a sphere whose silhouette is its
// equator, and OpenCASCADE's own shape check, the imprinted faces' boxes and the sphere's area. In the test kit:
// its blocks and spheres (a sphere's imprint with the cuts of spheres, sphere_cut_test.cpp).
#include <vector>

#include "solids/bi/neutral.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kX = 0.04, kY = 0.03, kZ = 0.02, kR = 0.008;
const CBiUnitVector kDown(0, 0, -1);

CBiId Cylinder(double z0, double h) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({0.02, 0.015, z0}, CBiUnitVector(0, 0, 1), CBiVector(kR, 0, 0), 1, 0, 2 * kPi) ||
      BiShapeEnd() || BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}
CBiId Block() { return BiPrimitiveBlock({0, 0, 0}, {kX, kY, kZ}); }

// One loop of an outline as the edges give it.
struct Loop {
  int lines = 0, circles = 0;
  bool onRectangle = true;  // every end on the block's rectangle
  bool onCircle = true;     // every circle of radius kR about the axis
  bool joined = true;       // each edge starts where the one before it ends, the last closing it
  std::vector<int32_t> keys;
};

CBiPoint StartOf(const CUiEdge& e) { return e.points.empty() ? CBiPoint() : e.points.front()->point(); }
CBiPoint EndOf(const CUiEdge& e) { return e.points.empty() ? CBiPoint() : e.points.back()->point(); }

std::vector<Loop> Loops(const CUiEdge* e) {
  std::vector<Loop> out;
  int32_t chain = -1;
  const CUiEdge* first = nullptr;
  const CUiEdge* last = nullptr;
  auto close = [&] {
    if (first && last && !Near(EndOf(*last), StartOf(*first), 1e-9)) out.back().joined = false;
  };
  for (; e; e = e->next.get()) {
    if (e->chain != chain) {
      close();
      out.emplace_back();
      chain = e->chain;
      first = e;
      last = nullptr;
    }
    Loop& l = out.back();
    if (last && !Near(EndOf(*last), StartOf(*e), 1e-9)) l.joined = false;
    last = e;
    l.keys.push_back(e->key);
    for (const CBiPoint& p : {StartOf(*e), EndOf(*e)}) {
      const bool onX = std::fabs(p.x) < 1e-7 || std::fabs(p.x - kX) < 1e-7;
      const bool onY = std::fabs(p.y) < 1e-7 || std::fabs(p.y - kY) < 1e-7;
      const bool inside = p.x > -1e-7 && p.x < kX + 1e-7 && p.y > -1e-7 && p.y < kY + 1e-7;
      l.onRectangle = l.onRectangle && inside && (onX || onY);
    }
    if (e->curve.get() && e->curve->curve_type() == kUiLine) {
      ++l.lines;
      l.onCircle = false;
    } else if (auto* c = dynamic_cast<const CUiEllipse*>(e->curve.get())) {
      ++l.circles;
      l.onRectangle = false;
      l.onCircle = l.onCircle && std::fabs(c->major_radius - kR) < 1e-7 && std::fabs(c->ratio - 1) < 1e-9 &&
                   std::fabs(c->centre.x - 0.02) < 1e-7 && std::fabs(c->centre.y - 0.015) < 1e-7;
    } else {
      l.onRectangle = l.onCircle = false;
    }
  }
  close();
  return out;
}

// Every face marked with 100 + its place; the mark of the face on top (all of it at z).
int32_t MarkFaces(CBiId body, double top) {
  int32_t i = 0, topMark = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      const int32_t mark = 100 + i++;
      f.mark_attach(mark);
      const CBiBBox b = f.precise_bbox();
      if (std::fabs(b.minpnt.z - top) < 1e-7 && std::fabs(b.maxpnt.z - top) < 1e-7) topMark = mark;
    }
  return topMark;
}

int FaceCount(CBiId body) {
  int n = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) ++n;
  return n;
}

class OcctSilhouette : public BiTest<OcctImpl> {};
class KitSilhouette : public BiTest<TestKitImpl> {};

TEST_F(OcctSilhouette, OutlinesSeenFromAboveAreTheHandWorkedShadows) {
  enum Want { kRect, kCirc, kRectAndCirc };
  struct Case {
    const char* name;
    std::function<CBiId()> make;
    Want want;
    double top;  // the face the rectangle's edges name lies at this height
  };
  const Case cases[] = {
      {"block", [] { return Block(); }, kRect, kZ},
      {"cylinder", [] { return Cylinder(0, kZ); }, kCirc, kZ},
      {"holed block", [] { return BiBoolean(Block(), Cylinder(-0.005, kZ + 0.01), 3); }, kRectAndCirc, kZ},
      {"cylinder on a block", [] { return BiBoolean(Block(), Cylinder(kZ, 0.015), 1); }, kRect, kZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CBiId body = c.make();
    ASSERT_NE(uint64_t(body), 0u);
    const int32_t topMark = MarkFaces(body, c.top);
    std::unique_ptr<CUiEdge> edges;
    ASSERT_EQ(BiBodyMakeCurvesOutline(body, kDown, &edges), 0);
    const std::vector<Loop> loops = Loops(edges.get());
    int rects = 0, circs = 0;
    for (const Loop& l : loops) {
      EXPECT_TRUE(l.joined);
      if (l.onRectangle && l.lines == 4 && l.circles == 0) {
        ++rects;
        for (int32_t k : l.keys) EXPECT_EQ(k, topMark);
      } else if (l.onCircle && l.circles >= 1 && l.lines == 0) {
        ++circs;
        for (int32_t k : l.keys) EXPECT_GE(k, 100);
      } else {
        ADD_FAILURE() << "a loop of " << l.lines << " lines and " << l.circles << " curves";
      }
    }
    EXPECT_EQ(rects, c.want == kCirc ? 0 : 1);
    EXPECT_EQ(circs, c.want == kRect ? 0 : 1);
    EXPECT_EQ(loops.size(), size_t(c.want == kRectAndCirc ? 2 : 1));
  }
}

// The part of the cylinder on the block above a height over the block's top (the first piece of
// a cut whose normal points up) casts the cylinder's circle.
TEST_F(OcctSilhouette, ThePartAboveTheBlocksTopCastsTheCylindersCircle) {
  const CBiId body = BiBoolean(Block(), Cylinder(kZ, 0.015), 1);
  CBiIds pieces;
  ASSERT_GE(BiSlice(body, {0, 0, kZ + 0.005}, CBiUnitVector(0, 0, 1), false, &pieces), 2);
  std::unique_ptr<CUiEdge> edges;
  ASSERT_EQ(BiBodyMakeCurvesOutline(pieces[0], kDown, &edges), 0);
  const std::vector<Loop> loops = Loops(edges.get());
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0].onCircle);
  EXPECT_EQ(loops[0].lines, 0);
}

TEST_F(OcctSilhouette, ImprintSplitsASphereAtItsEquatorAndLeavesABlock) {
  constexpr double r = 0.01;
  const CBiId sphere = BiPrimitiveSphere({0, 0, 0}, r);
  std::vector<UBiEntity> faces, edges;
  const CBiId split = BiShadowsImprint(sphere, kDown, &faces, &edges);
  ASSERT_NE(uint64_t(split), 0u);
  EXPECT_EQ(CBiBody(split).check(), 0);
  ASSERT_EQ(FaceCount(split), 2);
  EXPECT_EQ(faces.size(), 2u);
  EXPECT_GE(edges.size(), 1u);
  // A hemisphere each: the whole width of the sphere, from the equator up or down.
  int upper = 0;
  for (UBiEntity f : faces) {
    const CBiBBox b = CBiEntity(f).precise_bbox();
    EXPECT_NEAR(b.minpnt.x, -r, 1e-6);
    EXPECT_NEAR(b.maxpnt.x, r, 1e-6);
    EXPECT_NEAR(b.minpnt.y, -r, 1e-6);
    EXPECT_NEAR(b.maxpnt.y, r, 1e-6);
    EXPECT_NEAR(b.maxpnt.z - b.minpnt.z, r, 1e-6);
    if (std::fabs(b.minpnt.z) < 1e-6) ++upper;
    else EXPECT_NEAR(b.maxpnt.z, 0, 1e-6);
  }
  EXPECT_EQ(upper, 1);
  // Together they hold the sphere's area.
  double area = 0, volume = 0;
  ASSERT_EQ(CBiBody(split).mass_props(1e-6, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(area, 4 * kPi * r * r, 1e-5 * area);
  EXPECT_EQ(FaceCount(sphere), 1);  // the source stays
  for (const CBiId body : {Block(), BiBoolean(Block(), Cylinder(kZ, 0.015), 1)}) {
    const int before = FaceCount(body);
    const CBiId same = BiShadowsImprint(body, kDown, &faces, &edges);
    ASSERT_NE(uint64_t(same), 0u);
    EXPECT_EQ(CBiBody(same).check(), 0);
    EXPECT_EQ(FaceCount(same), before);
    EXPECT_TRUE(faces.empty());
    EXPECT_TRUE(edges.empty());
  }
}

TEST_F(OcctSilhouette, BadArgumentsMakeNothing) {
  std::unique_ptr<CUiEdge> edges;
  EXPECT_NE(BiBodyMakeCurvesOutline(CBiId(987654), kDown, &edges), 0);
  EXPECT_FALSE(edges);
  EXPECT_NE(BiBodyMakeCurvesOutline(Block(), kDown, nullptr), 0);
  EXPECT_EQ(uint64_t(BiShadowsImprint(CBiId(987654), kDown, nullptr, nullptr)), 0u);
}

TEST_F(KitSilhouette, BlocksAndSpheresCastTheirShadows) {
  const CBiId block = Block();
  const int32_t topMark = MarkFaces(block, kZ);
  std::unique_ptr<CUiEdge> edges;
  ASSERT_EQ(BiBodyMakeCurvesOutline(block, kDown, &edges), 0);
  std::vector<Loop> loops = Loops(edges.get());
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0].onRectangle && loops[0].joined);
  EXPECT_EQ(loops[0].lines, 4);
  for (int32_t k : loops[0].keys) EXPECT_EQ(k, topMark);
  // A sphere: the circle of its radius about its centre's image, one edge.
  ASSERT_EQ(BiBodyMakeCurvesOutline(BiPrimitiveSphere({0.02, 0.015, 0.3}, kR), kDown, &edges), 0);
  loops = Loops(edges.get());
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0].onCircle);
  EXPECT_EQ(loops[0].circles, 1);
  // Seen along a diagonal a block's shadow is a hexagon.
  ASSERT_EQ(BiBodyMakeCurvesOutline(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1}), CBiUnitVector(-1, -1, -1), &edges), 0);
  loops = Loops(edges.get());
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].lines, 6);
  EXPECT_TRUE(loops[0].joined);
}

// (A sphere's imprint in the kit: sphere_cut_test.cpp.)
TEST_F(KitSilhouette, ABlocksImprintIsACopy) {
  const CBiId block = Block();
  std::vector<UBiEntity> faces, edges;
  const CBiId copy = BiShadowsImprint(block, kDown, &faces, &edges);
  ASSERT_NE(uint64_t(copy), 0u);
  EXPECT_NE(uint64_t(copy), uint64_t(block));
  EXPECT_EQ(FaceCount(copy), 6);
  EXPECT_TRUE(faces.empty());
}

}  // namespace
