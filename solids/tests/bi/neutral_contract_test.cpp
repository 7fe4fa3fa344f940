// Neutral copies of edges, faces and bodies, and bodies rebuilt from them: one contract over
// both implementations. The numbers handed out are judged against the modeller's own answers
// for the same entities (vertex points, eval, normal, mass properties).
#include <cmath>
#include <functional>
#include <limits>

#include "solids/bi/neutral.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

// Runs each test in the suite once for each implementation in Impls, so a rule holds only if both
// modellers keep it. The tests follow one path: a body is made, copied into neutral form by
// extract or BiUniversalExport, checked with plain vector arithmetic, and in the later tests
// handed to BiUniversalImport to be built again. The damage tests spoil a fresh export before the
// import and watch two pieces of shared state, the error number behind BiError and the count of
// bodies in the database. That state outlives a single call, so tests read the count just before
// an import.
template <class Impl>
class NeutralContract : public BiTest<Impl> {};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(NeutralContract, Impls);

CBiPoint Pt(const CUiPoint* p) { return p->point(); }
bool NearV(const CBiVector& a, const CBiVector& b, double tol) { return Near({a.x, a.y, a.z}, {b.x, b.y, b.z}, tol); }

// Walks the edge list of the body's first topology and compares both orders of the ends, since a
// modeller may run the edge either way. If nothing matches within 1e-12 it returns a default edge
// whose is() is false, so callers test that first.
CBiEdge EdgeBetween(CBiId body, const CBiPoint& a, const CBiPoint& b) {
  for (CBiEdge e = CBiBody(body).first_topology().first_edge(); e.is(); e = e.next()) {
    CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
    if ((Near(p, a, 1e-12) && Near(q, b, 1e-12)) || (Near(p, b, 1e-12) && Near(q, a, 1e-12))) return e;
  }
  return CBiEdge();
}

// The start and end of a coedge in its loop's direction.
CBiPoint CoedgeStart(const CUiCoEdge& c) { return Pt((c.sense ? c.edge->start : c.edge->end)->point.get()); }
// With sense 0 the ends swap: an edge stored from A to B is walked from B to A, so this gives A.
// The edge needs both vertices and their points, because they are dereferenced without a test.
CBiPoint CoedgeEnd(const CUiCoEdge& c) { return Pt((c.sense ? c.edge->end : c.edge->start)->point.get()); }

TYPED_TEST(NeutralContract, StraightEdgeExtractsAsALineFromItsStartToItsEnd) {
  CBiId id = SixInchBlock();
  CBiEdge e = EdgeBetween(id, {0, 0, 0}, {0.0254, 0, 0});
  ASSERT_TRUE(e.is());
  std::unique_ptr<CUiEdge> u = e.extract();
  ASSERT_NE(u, nullptr) << BiError();
  EXPECT_EQ(BiError(), 0);
  ASSERT_NE(u->curve.get(), nullptr);
  EXPECT_EQ(u->curve->curve_type(), kUiLine);
  auto* line = dynamic_cast<CUiLine*>(u->curve.get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(u->sense, 1) << "a line is given in the edge's own direction";
  ASSERT_TRUE(u->start && u->end);
  EXPECT_FALSE(u->closed());
  const CBiPoint s = Pt(u->start->point.get()), t = Pt(u->end->point.get());
  EXPECT_TRUE(Near(line->origin, s, 1e-15));
  // The vector is the whole step from start to end, not a unit direction, so adding it once to the
  // origin must land on the end vertex.
  EXPECT_TRUE(Near(line->origin + line->vector, t, 1e-15));
  // From (0, 0, 0) to (0.0254, 0, 0), whichever way the modeller runs it.
  if (Near(s, {0, 0, 0}, 1e-15)) {
    EXPECT_TRUE(NearV(line->vector, {0.0254, 0, 0}, 1e-15));
  } else {
    EXPECT_TRUE(Near(s, {0.0254, 0, 0}, 1e-15));
    EXPECT_TRUE(NearV(line->vector, {-0.0254, 0, 0}, 1e-15));
  }
  // The modeller's own points of the edge lie on the line.
  double t0, t1;
  ASSERT_TRUE(e.param_bounds(&t0, &t1));
  // The samples are fractions of the modeller's own parameter range, so the test does not depend
  // on how either implementation parametrises a line.
  for (double f : {0.25, 0.5, 0.75}) {
    CBiPoint p;
    e.eval(t0 + f * (t1 - t0), &p);
    // Between vectors * is the cross product and % the dot product. The length here is the
    // distance from the line times the vector's length, so with a vector of 0.0254 the bound 1e-15
    // allows about 4e-14 of distance.
    EXPECT_NEAR(((p - line->origin) * line->vector).length(), 0, 1e-15);
  }
  // The key is the id cut to 32 bits and then read as signed, so an id with bit 31 set gives a
  // negative key. A comparison has to make the same two casts.
  EXPECT_EQ(u->key, int32_t(uint32_t(e.id())));
  const int32_t k0 = int32_t(uint32_t(e.vertex_n(0).id())), k1 = int32_t(uint32_t(e.vertex_n(1).id()));
  // Either pairing will do, because the neutral edge may run against the modeller's order of
  // vertices; what matters is that both ids appear, one at each end.
  EXPECT_TRUE((u->start->key == k0 && u->end->key == k1) || (u->start->key == k1 && u->end->key == k0));
  ASSERT_EQ(u->points.size(), 2u);
  EXPECT_TRUE(Near(Pt(u->points[0].get()), s, 0));
  EXPECT_EQ(u->next, nullptr);
}

TYPED_TEST(NeutralContract, ThePlanarFacesOfABlockExtractWithTheirNormalsAndLoops) {
  CBiId id = SixInchBlock();
  int faces = 0;
  for (CBiFace f = CBiBody(id).first_topology().first_face(); f.is(); f = f.next(), ++faces) {
    EXPECT_EQ(f.surf_class(), kUiPlane);
    std::unique_ptr<CUiFace> u = f.extract(1);
    ASSERT_NE(u, nullptr) << BiError();
    ASSERT_NE(u->surface.get(), nullptr);
    ASSERT_EQ(u->surface->surface_type(), kUiPlane);
    auto* plane = dynamic_cast<CUiPlane*>(u->surface.get());
    // The outward normal, as the modeller evaluates it, is the plane's normal turned by the
    // face's sense.
    double u0, u1, v0, v1;
    ASSERT_TRUE(f.param_bounds(&u0, &u1, &v0, &v1));
    CBiUnitVector n;
    ASSERT_TRUE(f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n));
    CBiVector outward = plane->normal() * (u->reversed() ? -1.0 : 1.0);
    // For unit vectors the dot product is the cosine of the angle between them, so 1 means the
    // same direction. A wrong sense would give -1, which is how a flipped face shows up here.
    EXPECT_NEAR(outward % n, 1, 1e-12);
    CBiPoint mid;
    f.eval((u0 + u1) / 2, (v0 + v1) / 2, &mid);
    EXPECT_NEAR((mid - plane->origin) % plane->normal(), 0, 1e-15) << "the face lies in the plane";
    EXPECT_NEAR(plane->x_dir % plane->normal(), 0, 1e-15);

    ASSERT_EQ(u->n_loops(), 1);
    const CUiLoop& l = *u->loops[0];
    EXPECT_TRUE(l.is_outer());
    ASSERT_EQ(l.n_coedges(), 4);
    CBiVector turn;
    for (int i = 0; i < 4; ++i) {
      const CUiCoEdge& c = *l.coedges[size_t(i)];
      ASSERT_NE(c.curve(), nullptr);
      // The face was extracted alone, so no neighbour shares its edges and each edge's first
      // coedge must be the one in this loop.
      EXPECT_EQ(c.edge->first_coedge, &c);
      EXPECT_TRUE(Near(CoedgeEnd(c), CoedgeStart(*l.coedges[size_t((i + 1) % 4)]), 1e-15)) << "the loop closes";
      // Sums the cross products of successive corners, which gives twice the loop's area along its
      // turning axis. For a unit square taken from its first corner the terms are 0, 1, 1 and 0,
      // so the sum is 2 for an area of 1.
      turn = turn + (CoedgeStart(c) - plane->origin) * (CoedgeEnd(c) - plane->origin);
    }
    // The sign is taken against the surface's own normal, not the outward one, so the same rule
    // holds for faces whose sense is reversed.
    EXPECT_GT(turn % plane->normal(), 0) << "the loop runs counter-clockwise about the surface normal";
    // Parameter-space nodes: each starts where its coedge starts, through the plane's frame.
    ASSERT_EQ(l.param_nodes.size(), 4u);
    // Normal cross X gives the Y axis of a right-handed frame. Swapping the factors would mirror
    // every parameter point mapped below.
    const CBiVector y = plane->normal() * plane->x_dir;
    for (int i = 0; i < 4; ++i) {
      const CUiParamNode& node = *l.param_nodes[size_t(i)];
      // Node i belongs to coedge i, and the tag ties it to that coedge's edge by key, so the two
      // lists must stay in step.
      EXPECT_EQ(node.tag, l.coedges[size_t(i)]->edge->key);
      auto* pl = dynamic_cast<CUiLine*>(node.curve.get());
      ASSERT_NE(pl, nullptr);
      // The x and y of a parameter line are distances along the plane's two axes from its origin.
      // Its vector again covers the whole edge, so origin plus vector maps to the coedge's end.
      CBiPoint a = plane->origin + plane->x_dir * pl->origin.x + y * pl->origin.y;
      CBiPoint b = a + plane->x_dir * pl->vector.x + y * pl->vector.y;
      EXPECT_TRUE(Near(a, CoedgeStart(*l.coedges[size_t(i)]), 1e-12));
      EXPECT_TRUE(Near(b, CoedgeEnd(*l.coedges[size_t(i)]), 1e-12));
    }
    EXPECT_TRUE(f.extract(0)->loops[0]->param_nodes.empty()) << "only asked for with 1";
  }
  // Without this count, a body that yielded no faces would pass, as the loop would never run.
  EXPECT_EQ(faces, 6);
}

TYPED_TEST(NeutralContract, ASphereFaceExtractsAsSurfaceKindTwo) {
  // The three centre coordinates all differ in size and one is negative, so a swapped, dropped or
  // sign-changed coordinate cannot go unnoticed.
  CBiId id = BiPrimitiveSphere({0.01, 0.02, -0.03}, 0.005);
  CBiFace f = CBiBody(id).face_n(0);
  EXPECT_EQ(f.surf_class(), kUiSphere);
  std::unique_ptr<CUiFace> u = f.extract();
  ASSERT_NE(u, nullptr) << BiError();
  auto* s = dynamic_cast<CUiSphere*>(u->surface.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->surface_type(), kUiSphere);
  EXPECT_TRUE(Near(s->origin, {0.01, 0.02, -0.03}, 1e-15));
  EXPECT_NEAR(s->radius, 0.005, 1e-15);
  EXPECT_EQ(u->n_loops(), 0) << "a sphere has no edges";
  EXPECT_EQ(u->sense, 1) << "a sphere's outside is where its normal points";
}

TYPED_TEST(NeutralContract, ExtractionThatFailsGivesNoneAndBiError) {
  CBiId id = SixInchBlock();
  CBiEdge e = CBiBody(id).edge_n(0);
  CBiFace f = CBiBody(id).face_n(0);
  // The edge and face handles are fetched before the body is destroyed, so from here on they name
  // entities that no longer exist. Fetching them afterwards would test a different failure.
  ASSERT_EQ(BiBodyDestroy(id), 0);
  EXPECT_EQ(e.extract(), nullptr);
  EXPECT_EQ(BiError(), kBiErrNoSuchEntity);
  // The next call must raise the same number again. Without the reset, the value left by the edge
  // would satisfy the check on the face.
  BiErrorSet(0);
  EXPECT_EQ(f.extract(1), nullptr);
  EXPECT_EQ(BiError(), kBiErrNoSuchEntity);
  EXPECT_EQ(CBiEdge().spline_edge(), nullptr);
  EXPECT_EQ(BiError(), kBiErrNoSuchEntity);
  EXPECT_EQ(CBiFace().surf_class(), 0);
  EXPECT_EQ(BiUniversalExport(id), nullptr);
  EXPECT_EQ(BiError(), kBiErrNoSuchBody);
  CBiId other = SixInchBlock();
  EXPECT_EQ(BiUniversalExport(other, 7), nullptr) << "an option the modeller does not know";
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  // The same body exports under option 101, which shows that the refusal above was about the
  // option and not about the body.
  EXPECT_NE(BiUniversalExport(other, 101), nullptr);
}

TYPED_TEST(NeutralContract, SplineEdgeRunsFromTheEdgeStartToItsEnd) {
  CBiId id = SixInchBlock();
  for (CBiEdge e = CBiBody(id).first_topology().first_edge(); e.is(); e = e.next()) {
    std::unique_ptr<SBiSplineCurve> s = e.spline_edge();
    ASSERT_NE(s, nullptr) << BiError();
    ASSERT_GE(s->degree, 1);
    ASSERT_GE(s->n_controls, s->degree + 1);
    // Each knot is stored as often as it repeats: a straight edge of degree 1 with 2 controls has
    // 2 + 1 + 1 = 4 knots. Repeats are why the loop below allows equal neighbours.
    EXPECT_EQ(s->n_knots, s->n_controls + s->degree + 1);
    for (int i = 1; i < s->n_knots; ++i) EXPECT_LE(s->knots[i - 1], s->knots[i]);
    EXPECT_EQ(s->closed, 0);
    std::unique_ptr<CUiEdge> u = e.extract();
    const double* c0 = s->controls;
    // Controls lie four numbers apart with the coordinates in the first three, so the last of 2
    // controls begins at index 4.
    const double* cn = s->controls + 4 * (s->n_controls - 1);
    EXPECT_TRUE(Near({c0[0], c0[1], c0[2]}, Pt(u->start->point.get()), 1e-15));
    EXPECT_TRUE(Near({cn[0], cn[1], cn[2]}, Pt(u->end->point.get()), 1e-15));
    SBiSplineCurve copy = *s;  // its own arrays
    EXPECT_NE(copy.controls, s->controls);
    EXPECT_EQ(copy.controls[4 * (copy.n_controls - 1)], cn[0]);
  }
}

TYPED_TEST(NeutralContract, ABlockComesBackWithItsBoxAndVolume) {
  // The sides are 0.03, 0.01 and 0.005, all different, so mixed-up axes would change the box. They
  // give a volume of 1.5e-6 and an area of 1e-3, the figures checked after the import.
  CBiId id = BiPrimitiveBlock({-0.01, 0.002, 0.003}, {0.02, 0.012, 0.008});
  std::unique_ptr<CUiBody> nb = BiUniversalExport(id);
  ASSERT_NE(nb, nullptr) << BiError();
  ASSERT_EQ(nb->solids.size(), 1u);
  EXPECT_TRUE(nb->sheets.empty());
  ASSERT_EQ(nb->solids[0]->shells.size(), 1u);
  const CUiShell& shell = *nb->solids[0]->shells[0];
  EXPECT_EQ(shell.faces.size(), 6u);
  // Edges and vertices are shared between faces rather than copied for each: the 6 faces use 6 * 4
  // = 24 coedges, two on each of the 12 edges.
  EXPECT_EQ(shell.edges.size(), 12u);
  EXPECT_EQ(shell.vertices.size(), 8u);
  for (const auto& e : shell.edges) {
    EXPECT_EQ(shell.get_edge(e->key), e.get()) << "edges are found by the id they were copied from";
    EXPECT_NE(e->first_coedge, nullptr);
    EXPECT_NE(e->second_coedge, nullptr) << "each edge of a solid bounds two faces";
  }
  for (const auto& v : shell.vertices) EXPECT_EQ(shell.get_vertex(v->key), v.get());
  EXPECT_EQ(shell.get_edge(0), nullptr);

  const int before = BiDatabaseCount();
  CBiIds back = BiUniversalImport(nb.get());
  ASSERT_EQ(back.size(), 1u);
  // Exactly one body is added. Comparing with the count taken just before the import keeps the
  // source body and anything older out of the sum.
  EXPECT_EQ(BiDatabaseCount(), before + 1);
  EXPECT_EQ(BiError(), 0);
  CBiBody b(back[0]);
  EXPECT_EQ(b.type(), 9);
  EXPECT_EQ(b.check(), 0);
  EXPECT_TRUE(SameBox(b.precise_bbox(), CBiBBox{{-0.01, 0.002, 0.003}, {0.02, 0.012, 0.008}}, 2e-7));
  double area, volume;
  ASSERT_EQ(b.mass_props(1e-8, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(volume, 0.03 * 0.01 * 0.005, 1e-13);
  EXPECT_NEAR(area, 2 * (0.03 * 0.01 + 0.01 * 0.005 + 0.03 * 0.005), 1e-12);
  EXPECT_NE(WalkIds(back[0]).faces, WalkIds(id).faces) << "a rebuilt body has ids of its own";
  // The neutral body stays the caller's, whole.
  EXPECT_EQ(nb->solids[0]->shells[0]->faces.size(), 6u);
}

TYPED_TEST(NeutralContract, AMirroredAndShearedBlockComesBackWithItsVolume) {
  // x -> -x + 0.3 y: a mirror with a shear, so faces meet at slants and turn the other way.
  trMatrix m;
  // The mirror only flips the sign of the volume and the shear leaves it alone, so its size stays
  // 0.01 * 0.02 * 0.03. In x the block's corners go from 0 (x = 0.01, y = 0) to 0.016 (x = 0, y =
  // 0.02).
  m.m[0][0] = -1, m.m[0][1] = 0.3, m.m[0][3] = 0.01;
  ClassifyMatrix(m);
  CBiId id = BiTransformNonAffine(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}), CBiTransform(m));
  ASSERT_NE(id, 0u) << BiError();
  std::unique_ptr<CUiBody> nb = BiUniversalExport(id);
  ASSERT_NE(nb, nullptr) << BiError();
  CBiIds back;
  ASSERT_NO_THROW(back = BiUniversalImport(nb.get()));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(CBiBody(back[0]).check(), 0);
  EXPECT_TRUE(SameBox(CBiBody(back[0]).precise_bbox(), CBiBody(id).precise_bbox(), 2e-7));
  double a0, v0, a1, v1;
  ASSERT_EQ(CBiBody(id).mass_props(1e-8, &a0, &v0, nullptr, nullptr), 0);
  ASSERT_EQ(CBiBody(back[0]).mass_props(1e-8, &a1, &v1, nullptr, nullptr), 0);
  EXPECT_NEAR(v0, 0.01 * 0.02 * 0.03, 1e-12);
  EXPECT_NEAR(v1, v0, 1e-12);
  // The area has no simple product here because the shear tilts faces, so the source body's own
  // measure is the reference.
  EXPECT_NEAR(a1, a0, 1e-10);
}

// A list of extracted edges belongs to its first edge and is freed along its next links.
struct CountedEdge : CUiEdge {
  // One counter serves every instance and every typed run, so the test sets it to zero before
  // building its list; otherwise the second implementation would start from the first one's total.
  static inline int freed = 0;
  ~CountedEdge() override { ++freed; }
};

TYPED_TEST(NeutralContract, AListOfTenThousandEdgesIsFreedEdgeByEdge) {
  CBiId id = SixInchBlock();
  CBiEdge e = CBiBody(id).edge_n(3);
  std::unique_ptr<CUiEdge> head = e.extract();
  ASSERT_NE(head, nullptr);
  CUiEdge* tail = head.get();
  for (int i = 1; i < 10000; ++i) {
    // Each edge owns the next through its unique_ptr, while tail is only a borrowed pointer to the
    // last one. It moves forward after the assignment, so appending never walks the list again.
    tail->next = e.extract();
    tail = tail->next.get();
    tail->chain = i;
  }
  head.reset();  // the sanitizer's leak check sees every edge freed
  // A list far longer than the stack could hold by recursion.
  CountedEdge::freed = 0;
  auto first = std::make_unique<CountedEdge>();
  CUiEdge* last = first.get();
  for (int i = 1; i < 200000; ++i) {
    last->next = std::make_unique<CountedEdge>();
    last = last->next.get();
  }
  first.reset();
  // The head plus 199,999 appended edges. A smaller number would mean that part of the chain was
  // dropped without being destroyed.
  EXPECT_EQ(CountedEdge::freed, 200000);
}

// ---- Malformed neutral bodies --------------------------------------------------------------

enum class Refused { kNumbers, kTopology };

// One row of the refusal table. spoil breaks a sound exported block in place, and expect selects
// both the exception type and the error number: CUtX with kBiErrNeutralGeometry for numbers,
// XBiErrorTopo with kBiErrNeutralTopology for structure.
struct Malformed {
  const char* what;
  Refused expect;
  std::function<void(CUiBody&)> spoil;
};

// These helpers index without checks, so they need a body with at least one solid, shell, face and
// edge. Edge0 comes from the shell's own list and need not lie on Face0, so rows that need an edge
// of that face go through its loop.
CUiShell& Shell(CUiBody& b) { return *b.solids[0]->shells[0]; }
CUiFace& Face0(CUiBody& b) { return *Shell(b).faces[0]; }
CUiEdge& Edge0(CUiBody& b) { return *Shell(b).edges[0]; }
// Fills in a curve without judging it, so bad degrees, counts and knots reach the importer as
// given. A negative n stays in vertex_count, but the array is sized from 0. The controls are
// spaced 0.001 apart along x, so coinciding points do not add a second fault.
std::unique_ptr<CUiBCurve> Bcurve(int degree, std::vector<int32_t> mults, std::vector<double> knots, int n) {
  auto c = std::make_unique<CUiBCurve>();
  c->degree = degree;
  c->dimension = 3;
  c->vertex_count = n;
  c->knot_count = int32_t(mults.size());
  c->knot_mults = std::move(mults);
  c->knot_values = std::move(knots);
  c->vertices.assign(size_t(std::max(n, 0)) * 3, 0.0);
  for (int i = 0; i < std::max(n, 0); ++i) c->vertices[size_t(3 * i)] = 0.001 * i;
  return c;
}
// A sound square patch of side 0.01: 2 by 2 vertices of three numbers, and multiplicities adding
// up to 2 + 1 + 1 = 4 in each direction. Each row that uses it then spoils a single property.
std::unique_ptr<CUiBSurface> Bsurface() {
  auto s = std::make_unique<CUiBSurface>();
  s->degree_u = s->degree_v = 1;
  s->count_u = s->count_v = 2;
  s->knot_count_u = s->knot_count_v = 2;
  s->knot_mults_u = s->knot_mults_v = {2, 2};
  s->knot_values_u = s->knot_values_v = {0, 1};
  s->vertices = {0, 0, 0, 0, 0.01, 0, 0.01, 0, 0, 0.01, 0.01, 0};
  return s;
}
// Every ordered comparison with NaN is false, so a range test that only looks for values too small
// or too large would let it through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Most curve rows keep the rule that multiplicities add up to vertices + degree + 1, so that only
// the named fault is left. {2, 3, 2} gives 7 = 5 + 1 + 1 and fails on its middle knot alone. The
// row that breaks the sum has {3, 3} = 6, where degree 2 with 4 vertices needs 7.
const Malformed kMalformed[] = {
    {"a NaN vertex coordinate", Refused::kNumbers, [](CUiBody& b) { Shell(b).vertices[2]->point->y = kNaN; }},
    {"an infinite vertex coordinate", Refused::kNumbers,
     [](CUiBody& b) { Shell(b).vertices[0]->point->z = std::numeric_limits<double>::infinity(); }},
    {"a coordinate beyond 1,000 km", Refused::kNumbers, [](CUiBody& b) { Shell(b).vertices[1]->point->x = 1e300; }},
    {"a NaN line vector", Refused::kNumbers,
     [](CUiBody& b) { dynamic_cast<CUiLine*>(Edge0(b).curve.get())->vector.x = kNaN; }},
    {"a line of zero length", Refused::kNumbers,
     [](CUiBody& b) { dynamic_cast<CUiLine*>(Edge0(b).curve.get())->vector = {0, 0, 0}; }},
    {"a NaN plane origin", Refused::kNumbers, [](CUiBody& b) { Face0(b).surface->origin.x = kNaN; }},
    {"a plane of zero normal", Refused::kNumbers, [](CUiBody& b) { Face0(b).surface->direction = {0, 0, 0}; }},
    {"a plane X direction off the plane", Refused::kNumbers,
     [](CUiBody& b) { dynamic_cast<CUiPlane*>(Face0(b).surface.get())->x_dir = Face0(b).surface->direction; }},
    {"a negative vertex count", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(1, {2, 2}, {0, 1}, -2)); }},
    {"knots that do not rise", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(1, {2, 1, 2}, {0, 0.7, 0.5}, 3)); }},
    {"multiplicities that do not add up", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(2, {3, 3}, {0, 1}, 4)); }},
    {"an interior multiplicity above degree + 1", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(1, {2, 3, 2}, {0, 0.5, 1}, 5)); }},
    {"an interior knot of multiplicity degree + 1", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(1, {2, 2, 2}, {0, 0.5, 1}, 4)); }},
    {"a cone of half-angle 1e-12", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = std::make_unique<CUiCone>();
       // Over a height of 1 m this cone's radius would change by only about 1e-12 m, so it is a
       // cone in name but can hardly be told from a cylinder.
       s->radius = 0.01, s->half_angle = 1e-12;
       Face0(b).set_surface(std::move(s));
     }},
    {"a NaN knot", Refused::kNumbers, [](CUiBody& b) { Edge0(b).set_curve(Bcurve(1, {2, 2}, {0, kNaN}, 2)); }},
    {"degree 0", Refused::kNumbers, [](CUiBody& b) { Edge0(b).set_curve(Bcurve(0, {1, 1}, {0, 1}, 1)); }},
    {"degree 26", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(26, {27, 27}, {0, 1}, 27)); }},
    {"degree INT32_MAX", Refused::kNumbers,
     [](CUiBody& b) { Edge0(b).set_curve(Bcurve(INT32_MAX, {2, 2}, {0, 1}, 2)); }},
    {"a knot count longer than its arrays", Refused::kNumbers,
     [](CUiBody& b) {
       auto c = Bcurve(1, {2, 2}, {0, 1}, 2);
       // The arrays still hold two entries, so a reader that trusted the count would run past
       // their end. The count has to be compared with the array sizes before any knot is read.
       c->knot_count = 1000;
       Edge0(b).set_curve(std::move(c));
     }},
    {"a zero weight", Refused::kNumbers,
     [](CUiBody& b) {
       auto c = Bcurve(1, {2, 2}, {0, 1}, 2);
       c->dimension = 4, c->rational = true;
       // With dimension 4 each vertex carries its weight last: 1 for the first and 0 for the
       // second. A rational curve divides by the weights, so zero cannot be allowed.
       c->vertices = {0, 0, 0, 1, 0.01, 0, 0, 0};
       Edge0(b).set_curve(std::move(c));
     }},
    {"an ellipse of ratio 0", Refused::kNumbers,
     [](CUiBody& b) {
       auto e = std::make_unique<CUiEllipse>();
       e->major_radius = 0.01, e->ratio = 0;
       Edge0(b).set_curve(std::move(e));
     }},
    {"an ellipse of negative radius", Refused::kNumbers,
     [](CUiBody& b) {
       auto e = std::make_unique<CUiEllipse>();
       e->major_radius = -0.01;
       Edge0(b).set_curve(std::move(e));
     }},
    {"an ellipse axis along its normal", Refused::kNumbers,
     [](CUiBody& b) {
       auto e = std::make_unique<CUiEllipse>();
       e->major_radius = 0.01, e->x_axis = {0, 0, 1};
       Edge0(b).set_curve(std::move(e));
     }},
    {"a sphere of NaN radius", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = std::make_unique<CUiSphere>();
       s->radius = kNaN;
       Face0(b).set_surface(std::move(s));
     }},
    {"a cone of half-angle 90 degrees", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = std::make_unique<CUiCone>();
       s->radius = 0.01, s->half_angle = M_PI / 2;
       Face0(b).set_surface(std::move(s));
     }},
    {"a torus of zero minor radius", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = std::make_unique<CUiTorus>();
       s->major_radius = 0.01;
       Face0(b).set_surface(std::move(s));
     }},
    {"a B-surface of negative count", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = Bsurface();
       s->count_u = -1;
       Face0(b).set_surface(std::move(s));
     }},
    {"a B-surface whose v knots fall", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = Bsurface();
       s->knot_values_v = {1, 0};
       Face0(b).set_surface(std::move(s));
     }},
    {"a B-surface with fewer vertices than its counts", Refused::kNumbers,
     [](CUiBody& b) {
       auto s = Bsurface();
       // Six numbers make two vertices, while the counts of 2 by 2 call for twelve.
       s->vertices.resize(6);
       Face0(b).set_surface(std::move(s));
     }},
    {"a revolved surface without a profile", Refused::kNumbers,
     [](CUiBody& b) { Face0(b).set_surface(std::make_unique<CUiSpun>()); }},
    {"offsets nested nine deep", Refused::kNumbers,
     [](CUiBody& b) {
       std::unique_ptr<CUiSurface> s = Face0(b).surface->copy_geom();
       // Each pass wraps the surface so far in a new offset, which takes ownership of it, so nine
       // passes leave nine offsets above a copy of the face's plane. The copy is needed because
       // the face still owns the original.
       for (int i = 0; i < 9; ++i) {
         auto o = std::make_unique<CUiOffset>();
         o->distance = 0.001;
         o->base = std::move(s);
         s = std::move(o);
       }
       Face0(b).set_surface(std::move(s));
     }},
    {"a face sense of 7", Refused::kNumbers, [](CUiBody& b) { Face0(b).sense = 7; }},
    {"a coedge sense of -1", Refused::kNumbers, [](CUiBody& b) { Face0(b).loops[0]->coedges[0]->sense = -1; }},
    {"an empty body", Refused::kTopology,
     [](CUiBody& b) {
       b.solids.clear();
       b.sheets.clear();
     }},
    {"a missing manifold", Refused::kTopology, [](CUiBody& b) { b.sheets.push_back(nullptr); }},
    {"a missing face", Refused::kTopology, [](CUiBody& b) { Shell(b).faces.push_back(nullptr); }},
    {"a face without a surface", Refused::kTopology, [](CUiBody& b) { Face0(b).surface.refer(nullptr); }},
    {"a loop without coedges", Refused::kTopology, [](CUiBody& b) { Face0(b).loops[0]->coedges.clear(); }},
    {"a coedge without its edge", Refused::kTopology,
     [](CUiBody& b) { Face0(b).loops[0]->coedges[1]->edge.refer(nullptr); }},
    {"an edge without a curve", Refused::kTopology,
     [](CUiBody& b) { Face0(b).loops[0]->coedges[2]->edge->curve.refer(nullptr); }},
    {"an edge with one vertex", Refused::kTopology,
     [](CUiBody& b) { Face0(b).loops[0]->coedges[0]->edge->end.refer(nullptr); }},
    {"a vertex without a point", Refused::kTopology, [](CUiBody& b) { Shell(b).vertices[3]->point.refer(nullptr); }},
    {"coedges that do not meet", Refused::kTopology,
     [](CUiBody& b) { std::swap(Face0(b).loops[0]->coedges[0], Face0(b).loops[0]->coedges[1]); }},
    {"a solid with a face missing", Refused::kTopology, [](CUiBody& b) { Shell(b).faces.pop_back(); }},
};

TYPED_TEST(NeutralContract, MalformedNeutralBodiesAreRefusedWithAnError) {
  CBiId id = SixInchBlock();
  for (const Malformed& m : kMalformed) {
    SCOPED_TRACE(m.what);
    // Every row starts from a new export, so the damage of one row never reaches the next.
    std::unique_ptr<CUiBody> nb = BiUniversalExport(id);
    ASSERT_NE(nb, nullptr);
    m.spoil(*nb);
    const int before = BiDatabaseCount();
    BiErrorSet(0);
    bool topo = false, numbers = false;
    std::string text;
    try {
      BiUniversalImport(nb.get());
    } catch (const XBiErrorTopo& x) {
      // This handler has to come before the one for CUtX. The random test below catches refusals
      // of both kinds as CUtX, so in the opposite order this branch would never be reached.
      topo = true;
      text = x.what();
      EXPECT_EQ(x.number(), kBiErrNeutralTopology);
    } catch (const CUtX& x) {
      numbers = true;
      text = x.what();
      EXPECT_EQ(x.number(), kBiErrNeutralGeometry);
    }
    // If the import throws nothing, both flags stay false and one of these two comparisons fails,
    // so a malformed body that is accepted is reported too.
    EXPECT_EQ(topo, m.expect == Refused::kTopology);
    EXPECT_EQ(numbers, m.expect == Refused::kNumbers);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(BiError(), m.expect == Refused::kTopology ? kBiErrNeutralTopology : kBiErrNeutralGeometry);
    EXPECT_EQ(BiDatabaseCount(), before) << "no body is left behind";
  }
  // No neutral body at all.
  EXPECT_THROW(BiUniversalImport(nullptr), CUtX);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
}

// Random damage to a sound neutral block, seeded so every run sees the same bodies: each import
// either refuses with an error of its own and leaves no body, or gives bodies that pass the
// modeller's check. Nothing crashes.
TYPED_TEST(NeutralContract, RandomlyDamagedBodiesAreRefusedOrSound) {
  CBiId id = SixInchBlock();
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  // A xorshift generator: the state must never be zero, or it would stay zero. The result lies
  // between 0 and n - 1, and n = 0 gives 0 instead of dividing by zero.
  auto next = [&](uint64_t n) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return n ? seed % n : 0;
  };
  // Mixes values that can never be valid with ones that are finite but far off, such as 2e6, past
  // the limit of 1,000 km, and plausible ones such as 0.0127, which may only put the geometry out
  // of place.
  const double values[] = {kNaN, std::numeric_limits<double>::infinity(), -1e300, 0.0, 1e-300, 0.0127, -0.5, 2e6};
  const int runs = TypeParam::kModels ? 100 : 200;
  int refused = 0, built = 0;
  for (int run = 0; run < runs; ++run) {
    std::unique_ptr<CUiBody> nb = BiUniversalExport(id);
    ASSERT_NE(nb, nullptr);
    CUiShell& sh = Shell(*nb);
    // Each body takes one to three hits, which may fall on the same entity, so faults also occur
    // in combination.
    for (int k = 0, n = 1 + int(next(3)); k < n; ++k) {
      const double v = values[next(8)];
      CUiFace& f = *sh.faces[next(sh.faces.size())];
      CUiEdge& e = *sh.edges[next(sh.edges.size())];
      switch (next(9)) {
        case 0: (&sh.vertices[next(8)]->point->x)[next(3)] = v; break;
        // The cast holds because every edge of a block is a line and no case here replaces a
        // curve. A new case that did so would need a test for null.
        case 1: (&dynamic_cast<CUiLine*>(e.curve.get())->vector.x)[next(3)] = v; break;
        case 2: (&f.surface->origin.x)[next(3)] = v; break;
        case 3: (&f.surface->direction.x)[next(3)] = v; break;
        case 4: f.sense = int32_t(next(3)); break;
        case 5: e.sense = int32_t(next(3)); break;
        case 6: {
          auto& cs = f.loops[0]->coedges;
          if (!cs.empty()) cs.erase(cs.begin() + long(next(cs.size())));
          break;
        }
        case 7: {
          auto& cs = f.loops[0]->coedges;
          // The draw may pick index 0, which swaps the edge with itself and changes nothing. Such
          // a run can leave the body sound, one reason why a successful import is accepted here.
          if (cs.size() > 1) std::swap(cs[0]->edge, cs[next(cs.size())]->edge);
          break;
        }
        // Swaps the end vertices but leaves the curve as it was, so the line now runs against its
        // own edge.
        default: e.set_vertices(e.end.get(), e.start.get()); break;
      }
    }
    const int before = BiDatabaseCount();
    try {
      CBiIds ids = BiUniversalImport(nb.get());
      ++built;
      for (CBiId b : ids) EXPECT_EQ(CBiBody(b).check(), 0) << "run " << run;
    } catch (const CUtX& x) {
      ++refused;
      EXPECT_NE(BiError(), 0) << "run " << run;
      // The number carried by the exception and the one left in BiError must agree, so callers may
      // rely on either.
      EXPECT_EQ(x.number(), BiError()) << "run " << run;
      EXPECT_FALSE(std::string(x.what()).empty());
      EXPECT_EQ(BiDatabaseCount(), before) << "run " << run;
    }
  }
  EXPECT_GT(refused, runs / 2) << "most damage is refused";
}

// The whole wires of option 101, from the modeller that cuts its wires at seams. A cylinder made
// the other way up (its circle drawn about -z) has a left-handed frame in the modeller, which
// the neutral frame turns over: both must give one closed counter-clockwise rectangle on the
// side whose corners lie on the cylinder.
class OcctWholeWires : public BiTest<OcctImpl> {};

TEST_F(OcctWholeWires, ACylinderSideIsOneClosedLoopWithItsSeamTwice) {
  const double r = 0.5, h = 2, pi = std::acos(-1.0);
  for (const double up : {1.0, -1.0}) {
    SCOPED_TRACE(up);
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeEllipse({1, 2, 0}, CBiUnitVector(0, 0, up), CBiVector(r, 0, 0), 1, 0, 2 * pi), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    // The sweep goes up by h in both passes, so with up = -1 the circle's axis points against it.
    const CBiId id = BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
    ASSERT_NE(id, 0u) << BiError();
    std::unique_ptr<CUiBody> body = BiUniversalExport(id, 101);
    ASSERT_NE(body, nullptr) << BiError();
    int sides = 0;
    for (const auto& face : body->solids.at(0)->shells.at(0)->faces) {
      const auto* cone = dynamic_cast<const CUiCone*>(face->surface.get());
      if (!cone) {
        // A cap is not a cone, so it is only checked for one parameter loop to each edge loop and
        // then skipped.
        EXPECT_EQ(face->param_loops.size(), face->loops.size()) << "a cap has no seam";
        continue;
      }
      ++sides;
      ASSERT_EQ(face->param_loops.size(), 1u);
      const auto& nodes = face->param_loops[0]->param_nodes;
      ASSERT_EQ(nodes.size(), 4u);
      // Builds the neutral surface's right-handed frame, with y = n cross x. The function below
      // uses it to turn (u, v), an angle and a height, into a point on the cylinder.
      const CBiVector n = CBiUnitVector(cone->direction), x = CBiUnitVector(cone->ref_dir), y = n * x;
      auto on = [&](const CBiPoint& uv) {
        return cone->origin + x * (cone->radius * std::cos(uv.x)) + y * (cone->radius * std::sin(uv.x)) + n * uv.y;
      };
      int seams = 0;
      double twiceArea = 0;
      for (size_t k = 0; k < 4; ++k) {
        const auto* a = dynamic_cast<const CUiLine*>(nodes[k]->curve.get());
        const auto* b = dynamic_cast<const CUiLine*>(nodes[(k + 1) % 4]->curve.get());
        ASSERT_TRUE(a && b);
        // A seam is not an edge of the body, so its nodes carry tag 0 where the others carry an
        // edge key.
        seams += nodes[k]->tag == 0;
        // These lines are centred on their origin and run over parameters -50 to 50, unlike the
        // block's, which run from 0 to 1. A full turn starting at u = 0 would have its origin at u
        // = pi and a vector of 2 pi / 100, giving ends at 0 and 2 pi.
        const CBiPoint p = a->origin + a->vector * -50.0, q = a->origin + a->vector * 50.0;
        EXPECT_TRUE(Near(q, b->origin + b->vector * -50.0, 1e-9)) << "node " << k << " ends where the next starts";
        // The shoelace sum. For corners (0, 0), (2 pi, 0), (2 pi, 2) and (0, 2) the terms are 0, 4
        // pi, 4 pi and 0, so half the sum is 4 pi, which is 2 pi h. A clockwise loop would give
        // the same size with a minus sign.
        twiceArea += p.x * q.y - q.x * p.y;
        const CBiPoint c = on(p);
        // The circle was drawn about (1, 2), so each corner must lie at distance r from that axis,
        // and by the next check at the bottom or the top.
        EXPECT_NEAR(std::hypot(c.x - 1, c.y - 2), r, 1e-9);
        EXPECT_TRUE(std::fabs(c.z) < 1e-9 || std::fabs(c.z - h) < 1e-9) << c.z;
      }
      // The closed loop passes along the seam twice, once on each side of the unrolled rectangle;
      // the other two nodes are the circles.
      EXPECT_EQ(seams, 2);
      EXPECT_NEAR(twiceArea / 2, 2 * pi * h, 1e-9) << "one turn by the height, counter-clockwise";
    }
    EXPECT_EQ(sides, 1);
  }
}

}  // namespace
