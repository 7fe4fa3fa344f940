// A round sphere imprinted with its shadow and cut by planes, and a cylinder cut across its axis.
// Oracles: closed forms (a hemisphere's area 2 pi r^2 from its facets, a cap's volume
// pi a^2 (3 r - a) / 3, the box of a circle of radius sqrt(r^2 - h^2) in its plane), and the
// same calls on OpenCASCADE where both implementations answer.
#include <algorithm>
#include <vector>

#include "solids/bi/neutral.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr double kR = 0.008;
const CBiPoint kC{0.02, 0.015, 0.3};
// Facet points are floats: near the centre's height 0.3 one float step is 2^-25, about 3e-8.
constexpr double kFacetTol = 3e-8;

std::vector<CBiFace> FacesOf(CBiId body) {
  std::vector<CBiFace> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
  return out;
}
std::vector<CBiEdge> EdgesOf(CBiId body) {
  std::vector<CBiEdge> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) out.push_back(e);
  return out;
}

// The box of the circle about `centre` of radius rho in the plane square to unit n.
CBiBBox CircleBox(const CBiPoint& centre, const CBiVector& n, double rho) {
  const double h[3] = {rho * std::sqrt(1 - n.x * n.x), rho * std::sqrt(1 - n.y * n.y), rho * std::sqrt(1 - n.z * n.z)};
  return CBiBBox{{centre.x - h[0], centre.y - h[1], centre.z - h[2]}, {centre.x + h[0], centre.y + h[1], centre.z + h[2]}};
}

// The area of a face's facets, every triangle checked to turn away from `inside`, and the
// least and greatest height of its points along n above `at`.
struct FacetArea {
  double area = 0, low = 1e300, high = -1e300;
  bool outward = true;
};
FacetArea Facets(const CBiFace& f, const CBiPoint& inside, const CBiVector& n, const CBiPoint& at) {
  FacetArea out;
  SBiFacetStrip* strips = nullptr;
  const int count = f.polygons(&strips);
  for (int s = 0; s < count; ++s) {
    const SBiFacetStrip& st = strips[s];
    auto P = [&](int i) { return CBiPoint{st.points[i].x, st.points[i].y, st.points[i].z}; };
    for (int i = 0; i < st.n; ++i) {
      const double h = (P(i) - at) % n;
      out.low = std::min(out.low, h), out.high = std::max(out.high, h);
    }
    for (int k = 0; k + 2 < st.n; ++k) {
      int a = k, b = k + 1, d = k + 2;
      if (k % 2) std::swap(a, d);
      const CBiVector cr = (P(b) - P(a)) * (P(d) - P(a));
      if (cr.length() < 1e-14) continue;  // collapsed at a pole
      const CBiPoint centroid = P(a) + ((P(b) - P(a)) + (P(d) - P(a))) * (1.0 / 3);
      if (!(cr % (centroid - inside) > -1e-12)) out.outward = false;
      out.area += cr.length() / 2;
    }
  }
  return out;
}

// The edges of the face on the circle about `centre` of radius rho square to unit n (the
// circle may come in pieces) run with the face on their left seen from outside: at each edge's
// middle the face's outward normal crossed with the edge's direction in the loop points into
// the face, towards the centroid of its facet points (the faces here are convex). The number
// of such edges, -1 when an edge on the circle runs the wrong way or none lies on it.
int CircleEdgesWithTheFaceOnTheirLeft(const CBiFace& f, const CBiPoint& centre, const CBiVector& n, double rho) {
  CBiPoint centroid{0, 0, 0};
  int points = 0;
  SBiFacetStrip* strips = nullptr;
  const int count = f.polygons(&strips);
  for (int s = 0; s < count; ++s)
    for (int i = 0; i < strips[s].n; ++i) {
      const SBiFacetPoint& q = strips[s].points[i];
      centroid = centroid + CBiVector(q.x, q.y, q.z), ++points;
    }
  if (points == 0) return -1;
  centroid = CBiPoint{centroid.x / points, centroid.y / points, centroid.z / points};
  auto onCircle = [&](const CBiPoint& p) {
    const CBiVector q = p - centre;
    const double along = q % n;
    return std::fabs(along) < 1e-7 && std::fabs((q - n * along).length() - rho) < 1e-7;
  };
  int good = 0;
  for (int i = 0; i < f.n_edges(); ++i) {
    const CBiEdge e = f.edge_n(i);
    std::vector<CBiPoint> pts;
    if (e.points(&pts) < 2 || !std::all_of(pts.begin(), pts.end(), onCircle)) continue;
    // The edge's points run in its own direction.
    const size_t k = pts.size() / 2 - 1;
    const CBiPoint p = pts[k];
    CBiVector along = pts[k + 1] - pts[k];
    if (!f.fin_edge_same_dir(i)) along = along * -1.0;
    double u = 0, v = 0;
    CBiUnitVector normal;
    if (!f.param(p, &u, &v) || !f.normal(u, v, &normal)) return -1;
    const CBiVector inward = CBiVector(normal.x, normal.y, normal.z) * along;
    if (!(inward % (centroid - p) > 0)) return -1;
    ++good;
  }
  return good > 0 ? good : -1;
}

class KitSphereCut : public BiTest<TestKitImpl> {};
class OcctSphereCut : public BiTest<OcctImpl> {};

const CBiUnitVector kDirections[] = {CBiUnitVector(0, 0, -1), CBiUnitVector(1, 0, 0), CBiUnitVector(1, 2, 2)};

// What both implementations answer for the imprint: two faces, each the hemisphere on one side
// of the great circle square to the direction, with the sphere's area between them, and new
// faces and edges reported.
void CheckImprint(const CBiUnitVector& d) {
  const CBiId sphere = BiPrimitiveSphere(kC, kR);
  std::vector<UBiEntity> faces, edges;
  const CBiId split = BiShadowsImprint(sphere, d, &faces, &edges);
  ASSERT_NE(uint64_t(split), 0u) << BiError();
  EXPECT_EQ(CBiBody(split).check(), 0);
  ASSERT_EQ(FacesOf(split).size(), 2u);
  EXPECT_EQ(faces.size(), 2u);
  EXPECT_GE(edges.size(), 1u);
  const CBiVector n(d.x, d.y, d.z);
  int towardsEye = 0, away = 0;
  for (const CBiFace& f : FacesOf(split)) {
    const FacetArea a = Facets(f, kC, n, kC);
    EXPECT_TRUE(a.outward);
    EXPECT_GE(CircleEdgesWithTheFaceOnTheirLeft(f, kC, n, kR), 1);
    // Inscribed facets at the tolerance 1e-4 of a radius 8e-3 keep within a few per cent.
    EXPECT_LT(a.area, 2 * kPi * kR * kR * (1 + 1e-9));
    EXPECT_GT(a.area, 2 * kPi * kR * kR * 0.95);
    if (a.high < 1e-7 && a.low < -kR * 0.99) ++towardsEye;
    else if (a.low > -1e-7 && a.high > kR * 0.99) ++away;
  }
  EXPECT_EQ(towardsEye, 1);
  EXPECT_EQ(away, 1);
  double area = 0, volume = 0;
  ASSERT_EQ(CBiBody(split).mass_props(1e-6, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(area, 4 * kPi * kR * kR, 1e-5 * area);
  EXPECT_NEAR(volume, 4.0 / 3 * kPi * kR * kR * kR, 1e-5 * volume);
  // The new edges make up the great circle (in one piece or more).
  CBiBBox ring;
  for (UBiEntity e : edges) {
    const CBiBBox b = CBiEntity(e).precise_bbox();
    ring.add(b.minpnt), ring.add(b.maxpnt);
  }
  EXPECT_TRUE(SameBox(ring, CircleBox(kC, n, kR), 1e-7));
  EXPECT_EQ(FacesOf(sphere).size(), 1u);  // the source stays whole
}

TEST_F(KitSphereCut, ASpheresImprintIsTwoHemispheresAtTheGreatCircleSquareToTheDirection) {
  for (const CBiUnitVector& d : kDirections) {
    SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
    CheckImprint(d);
  }
}
TEST_F(OcctSphereCut, ASpheresImprintIsTwoHemispheresAtTheGreatCircleSquareToTheDirection) {
  for (const CBiUnitVector& d : kDirections) {
    SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
    CheckImprint(d);
  }
}

// The kit's own rules: the hemispheres are new faces (new ids) that keep the sphere's mark, the
// circle is one edge without vertices, and the body survives a copy and a save to the database.
TEST_F(KitSphereCut, TheHemispheresTakeNewIdsAndKeepTheMark) {
  const CBiId sphere = BiPrimitiveSphere(kC, kR);
  CBiFace face = FacesOf(sphere)[0];
  ASSERT_TRUE(face.mark_attach(7));
  std::vector<UBiEntity> faces, edges;
  const CBiId split = BiShadowsImprint(sphere, CBiUnitVector(0, 0, -1), &faces, &edges);
  ASSERT_NE(uint64_t(split), 0u);
  const WalkedIds before = WalkIds(sphere), after = WalkIds(split);
  ASSERT_EQ(after.faces.size(), 2u);
  EXPECT_EQ(after.edges.size(), 1u);
  EXPECT_EQ(after.vertices.size(), 0u);
  for (uint64_t id : after.faces) EXPECT_NE(id, before.faces[0]);
  for (const CBiFace& f : FacesOf(split)) {
    int32_t mark = 0;
    EXPECT_EQ(f.mark_attached(&mark), 1);
    EXPECT_EQ(mark, 7);
  }
  const CBiId copy = BiBodyDuplicate(split);
  ASSERT_NE(uint64_t(copy), 0u);
  EXPECT_EQ(WalkIds(copy).faces.size(), 2u);
  EXPECT_TRUE(SameBox(CBiBody(copy).precise_bbox(), CBiBody(sphere).precise_bbox(), 1e-12));
  // Saved and opened again: the hemispheres and a closed cap (its disc, its height) come back
  // with their ids, boxes and volumes.
  CBiIds pieces;
  ASSERT_EQ(BiSlice(sphere, kC + CBiVector(0, 0, 0.003), CBiUnitVector(0, 0.6, 0.8), true, &pieces), 2);
  const CBiId cap = pieces[0];
  std::vector<CBiBBox> boxes;
  std::vector<double> volumes;
  for (CBiId b : {split, cap}) {
    for (const CBiFace& f : FacesOf(b)) boxes.push_back(f.precise_bbox());
    double v = 0;
    ASSERT_EQ(CBiBody(b).mass_props(1e-6, nullptr, &v, nullptr, nullptr), 0);
    volumes.push_back(v);
  }
  const WalkedIds capIds = WalkIds(cap);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(BiDatabaseSave(bytes), 0) << BiError();
  BiDatabaseClose();
  ASSERT_EQ(BiDatabaseOpen(bytes.data(), bytes.size()), 0) << BiError();
  EXPECT_EQ(WalkIds(split).faces, after.faces);
  EXPECT_EQ(WalkIds(cap).faces, capIds.faces);
  EXPECT_EQ(WalkIds(cap).edges, capIds.edges);
  size_t at = 0;
  int i = 0;
  for (CBiId b : {split, cap}) {
    for (const CBiFace& f : FacesOf(b)) EXPECT_TRUE(SameBox(f.precise_bbox(), boxes[at++], 1e-15));
    double v = 0;
    ASSERT_EQ(CBiBody(b).mass_props(1e-6, nullptr, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, volumes[size_t(i++)]);
  }
  EXPECT_EQ(at, boxes.size());
  // Mirrored and doubled, the cap stays a cap (the image of the plane's point and normal under
  // the map give the expected circle) with eight times its volume and its faces looking out;
  // stretched, it is no longer round and is refused.
  trMatrix mirror;
  mirror.m[0][0] = -2, mirror.m[1][1] = 2, mirror.m[2][2] = 2;
  mirror.m[0][3] = 0.1, mirror.m[1][3] = -0.05, mirror.m[2][3] = 0.01;
  ClassifyMatrix(mirror);
  const CBiId big = BiTransformNonAffine(cap, CBiTransform(mirror));
  ASSERT_NE(uint64_t(big), 0u) << BiError();
  double bigVolume = 0;
  ASSERT_EQ(CBiBody(big).mass_props(1e-6, nullptr, &bigVolume, nullptr, nullptr), 0);
  EXPECT_NEAR(bigVolume, 8 * volumes[1], 1e-12 * bigVolume);
  {
    const CBiTransform t(mirror);
    const CBiPoint bigCentre = t.apply(kC);
    const CBiVector bigNormal(0, 0.6, 0.8);  // (0, 0.6, 0.8) is unchanged by x -> -x
    const CBiPoint bigAt = bigCentre + bigNormal * (2 * (0.003 * 0.8));
    const double rho = 2 * std::sqrt(kR * kR - 0.0024 * 0.0024);
    for (const CBiFace& f : FacesOf(big)) {
      EXPECT_EQ(CircleEdgesWithTheFaceOnTheirLeft(f, bigAt, bigNormal, rho), 1);
      EXPECT_TRUE(Facets(f, bigCentre + bigNormal * (4 * kR * 0.3), bigNormal, bigAt).outward);
    }
  }
  trMatrix stretch;
  stretch.m[1][1] = 3;
  ClassifyMatrix(stretch);
  EXPECT_EQ(uint64_t(BiTransformNonAffine(cap, CBiTransform(stretch))), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  // A stretched sphere's silhouette is no great circle: not available, and nothing made.
  trMatrix m;
  m.m[0][0] = 2;
  ClassifyMatrix(m);
  const CBiId egg = BiTransformNonAffine(BiPrimitiveSphere(kC, kR), CBiTransform(m));
  ASSERT_NE(uint64_t(egg), 0u);
  EXPECT_EQ(uint64_t(BiShadowsImprint(egg, CBiUnitVector(0, 0, -1), &faces, &edges)), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
}

// Plane cuts of the sphere: both pieces kept, each the cap on its side of the plane, closed by
// a disc whose circle is the selected edge; without, the open cap and the disc as the section.
struct PlaneCut {
  CBiUnitVector normal;
  double h;  // the plane's height above the centre along the normal
};
const PlaneCut kCuts[] = {{CBiUnitVector(0, 0, 1), 0.003}, {CBiUnitVector(0, 0, -1), 0.005}, {CBiUnitVector(2, -1, 2), -0.004}};

double CapVolume(double a) { return kPi * a * a * (3 * kR - a) / 3; }

void CheckSphereCut(const PlaneCut& c, bool openToo) {
  const CBiVector n(c.normal.x, c.normal.y, c.normal.z);
  const CBiPoint at = kC + n * c.h;
  const double rho = std::sqrt(kR * kR - c.h * c.h);
  const CBiBBox ring = CircleBox(at, n, rho);
  const CBiId sphere = BiPrimitiveSphere(kC, kR);
  CBiIds pieces;
  ASSERT_EQ(BiSlice(sphere, at, c.normal, true, &pieces), 2) << BiError();
  const double volumes[2] = {CapVolume(kR - c.h), CapVolume(kR + c.h)};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(CBiBody(pieces[size_t(i)]).check(), 0);
    double volume = 0;
    ASSERT_EQ(CBiBody(pieces[size_t(i)]).mass_props(1e-6, nullptr, &volume, nullptr, nullptr), 0);
    EXPECT_NEAR(volume, volumes[i], 1e-5 * volumes[i]) << "piece " << i;
    int onRing = 0;
    for (const CBiEdge& e : EdgesOf(pieces[size_t(i)]))
      if (e.selected()) onRing += SameBox(e.precise_bbox(), ring, 1e-7);
    EXPECT_EQ(onRing, 1) << "piece " << i;
    for (const CBiFace& f : FacesOf(pieces[size_t(i)])) EXPECT_GE(CircleEdgesWithTheFaceOnTheirLeft(f, at, n, rho), 1);
  }
  if (!openToo) return;
  ASSERT_EQ(BiSlice(sphere, at, c.normal, false, &pieces), 2) << BiError();
  EXPECT_EQ(CBiBody(pieces[0]).type(), 5);
  ASSERT_EQ(FacesOf(pieces[0]).size(), 1u);
  ASSERT_EQ(FacesOf(pieces[1]).size(), 1u);
  const FacetArea cap = Facets(FacesOf(pieces[0])[0], kC, n, at);
  EXPECT_TRUE(cap.outward);
  EXPECT_GT(cap.low, -kFacetTol);
  EXPECT_NEAR(cap.high, kR - c.h, kFacetTol);
  EXPECT_LT(cap.area, 2 * kPi * kR * (kR - c.h) * (1 + 1e-9));
  EXPECT_GT(cap.area, 2 * kPi * kR * (kR - c.h) * 0.95);
  const FacetArea disc = Facets(FacesOf(pieces[1])[0], at + n, n, at);
  EXPECT_NEAR(disc.low, 0, kFacetTol);
  EXPECT_NEAR(disc.high, 0, kFacetTol);
  EXPECT_TRUE(disc.outward);  // looking away from the cap's side
  EXPECT_LT(disc.area, kPi * rho * rho * (1 + 1e-9));
  EXPECT_GT(disc.area, kPi * rho * rho * 0.95);
  for (CBiId p : pieces) {
    const std::vector<CBiEdge> e = EdgesOf(p);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_TRUE(e[0].selected());
    EXPECT_TRUE(e[0].is_boundary());
    EXPECT_TRUE(SameBox(e[0].precise_bbox(), ring, 1e-7));
    EXPECT_EQ(CircleEdgesWithTheFaceOnTheirLeft(FacesOf(p)[0], at, n, rho), 1);
  }
}

TEST_F(KitSphereCut, APlaneCutsTheSphereIntoCapsWithTheCircleSelected) {
  for (const PlaneCut& c : kCuts) {
    SCOPED_TRACE(c.h);
    CheckSphereCut(c, true);
  }
}
TEST_F(OcctSphereCut, APlaneCutsTheSphereIntoCapsWithTheCircleSelected) {
  for (const PlaneCut& c : kCuts) {
    SCOPED_TRACE(c.h);
    CheckSphereCut(c, false);
  }
}

// The kit's pieces of a sphere seen along their axis, from above and from below: one circle,
// about the centre's image, of the sphere's radius when the piece reaches the centre's height
// and of the cut's radius sqrt(r^2 - h^2) otherwise, named by the face along it that looks
// more at the eye (a cap seen from its round side, a disc from its flat side, the nearer
// hemisphere). Seen across the axis, not available.
TEST_F(KitSphereCut, ASpheresPiecesCastTheirCircleAlongTheAxis) {
  const CBiUnitVector down(0, 0, -1), up(0, 0, 1);
  const CBiId sphere = BiPrimitiveSphere(kC, kR);
  const double h = 0.003, rho = std::sqrt(kR * kR - h * h);
  CBiIds closed, open;
  ASSERT_EQ(BiSlice(sphere, kC + CBiVector(0, 0, h), up, true, &closed), 2);
  ASSERT_EQ(BiSlice(sphere, kC + CBiVector(0, 0, h), up, false, &open), 2);
  std::vector<UBiEntity> made;
  const CBiId split = BiShadowsImprint(sphere, down, &made, &made);
  ASSERT_NE(uint64_t(split), 0u);
  // The face a circle should name: 's' the spherical face, 'p' the plane, 'h' the hemisphere
  // nearer the eye.
  struct Case {
    CBiId body;
    CBiUnitVector view;
    double radius;
    char face;
  } cases[] = {
      {closed[0], down, rho, 's'}, {closed[0], up, rho, 'p'}, {closed[1], down, kR, 's'}, {closed[1], up, kR, 's'},
      {open[0], down, rho, 's'},   {open[0], up, rho, 's'},   {open[1], down, rho, 'p'},  {open[1], up, rho, 'p'},
      {split, down, kR, 'h'},      {split, up, kR, 'h'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "body " << uint64_t(c.body) << " seen along z " << c.view.z);
    int32_t want = 0, mark = 100;
    for (CBiFace f : FacesOf(c.body)) {
      f.mark_attach(++mark);
      const CBiBBox b = f.precise_bbox();
      const bool nearer = c.view.z < 0 ? b.maxpnt.z > kC.z + kR * 0.99 : b.minpnt.z < kC.z - kR * 0.99;
      if ((c.face == 's' && f.surf_class() == 2) || (c.face == 'p' && f.surf_class() == 1) || (c.face == 'h' && nearer))
        want = mark;
    }
    ASSERT_NE(want, 0);
    std::unique_ptr<CUiEdge> edges;
    ASSERT_EQ(BiBodyMakeCurvesOutline(c.body, c.view, &edges), 0) << BiError();
    ASSERT_TRUE(edges);
    EXPECT_FALSE(edges->next);
    auto* circle = dynamic_cast<const CUiEllipse*>(edges->curve.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->major_radius, c.radius, 1e-12);
    EXPECT_NEAR(circle->ratio, 1, 1e-12);
    EXPECT_NEAR(circle->centre.x, kC.x, 1e-12);
    EXPECT_NEAR(circle->centre.y, kC.y, 1e-12);
    EXPECT_NEAR(circle->centre.z, 0, 1e-12);
    EXPECT_EQ(edges->key, want);
  }
  std::unique_ptr<CUiEdge> edges;
  EXPECT_NE(BiBodyMakeCurvesOutline(closed[0], CBiUnitVector(1, 0, 0), &edges), 0);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  EXPECT_FALSE(edges);
}

// A cylinder of radius 8 mm and height 20 mm cut parallel to its discs, from above and below;
// an oblique plane (an ellipse) is not available in the kit.
void CheckCylinderCut(bool kit) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({0.02, 0.015, 0}, CBiUnitVector(0, 0, 1), CBiVector(kR, 0, 0), 1, 0, 2 * kPi) ||
      BiShapeEnd() || BiShapeListEnd())
    FAIL();
  const CBiId cyl = BiShapeExtrude(1, CBiVector(0, 0, 0.02), 0, 1);
  ASSERT_NE(uint64_t(cyl), 0u);
  const CBiBBox ring = CircleBox({0.02, 0.015, 0.005}, CBiVector(0, 0, 1), kR);
  struct Case {
    CBiUnitVector normal;
    double first;  // the height of the piece on the normal's side
  } cases[] = {{CBiUnitVector(0, 0, 1), 0.015}, {CBiUnitVector(0, 0, -1), 0.005}};
  for (const Case& c : cases) {
    CBiIds pieces;
    ASSERT_EQ(BiSlice(cyl, {0, 0, 0.005}, c.normal, true, &pieces), 2) << BiError();
    const double heights[2] = {c.first, 0.02 - c.first};
    for (int i = 0; i < 2; ++i) {
      double volume = 0;
      ASSERT_EQ(CBiBody(pieces[size_t(i)]).mass_props(1e-6, nullptr, &volume, nullptr, nullptr), 0);
      EXPECT_NEAR(volume, kPi * kR * kR * heights[i], 1e-5 * volume);
      int onRing = 0;
      for (const CBiEdge& e : EdgesOf(pieces[size_t(i)]))
        if (e.selected()) onRing += SameBox(e.precise_bbox(), ring, 1e-7);
      EXPECT_EQ(onRing, 1);
    }
    if (!kit) continue;
    ASSERT_EQ(BiSlice(cyl, {0, 0, 0.005}, c.normal, false, &pieces), 2) << BiError();
    EXPECT_EQ(FacesOf(pieces[0]).size(), 2u);  // the far disc and the side
    EXPECT_EQ(FacesOf(pieces[1]).size(), 1u);
    const CBiBBox box = CBiBody(pieces[0]).precise_bbox();
    EXPECT_NEAR(box.maxpnt.z - box.minpnt.z, c.first, 1e-12);
    int boundary = 0;
    for (const CBiEdge& e : EdgesOf(pieces[0]))
      if (e.is_boundary()) {
        ++boundary;
        EXPECT_TRUE(e.selected());
        EXPECT_TRUE(SameBox(e.precise_bbox(), ring, 1e-7));
      }
    EXPECT_EQ(boundary, 1);
  }
  if (!kit) return;
  CBiIds pieces;
  EXPECT_EQ(BiSlice(cyl, {0.02, 0.015, 0.01}, CBiUnitVector(1, 0, 1), false, &pieces), 0);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
}

TEST_F(KitSphereCut, ACylinderCutAcrossItsAxisGivesShorterCylinders) { CheckCylinderCut(true); }
TEST_F(OcctSphereCut, ACylinderCutAcrossItsAxisGivesShorterCylinders) { CheckCylinderCut(false); }

}  // namespace
