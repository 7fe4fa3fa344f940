// Neutral copies of OpenCASCADE bodies, faces and edges, and bodies rebuilt from them. Outside
// oracles: OpenCASCADE's own BRepCheck_Analyzer (CBiBody::check) and GProp measures
// (mass_props), closed-form volumes and areas, and the modeller's own evaluation of the source
// edges and faces (eval) against the neutral numbers.
#include <fstream>
#include <iterator>

#include "solids/bi/neutral.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

class OcctNeutral : public BiTest<OcctImpl> {
 protected:
  static CBiId Cylinder() {
    std::ifstream in(std::string(KV_TEST_DATA) + "/cylinder.kvbidb", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CBiIds got = BiDatabaseImport(bytes.data(), bytes.size());
    return got.size() == 1 ? got[0] : CBiId{};
  }
  static void Measure(CBiId b, double& area, double& volume) {
    ASSERT_EQ(CBiBody(b).mass_props(1e-8, &area, &volume, nullptr, nullptr), 0);
  }
  // Export, import and compare box, area and volume with the source; the new body is valid.
  // `precise`: compare precise boxes (slow for offset surfaces, whose optimal box OpenCASCADE
  // searches numerically), else the quick boxes within their own slack.
  static CBiId RoundTrip(CBiId src, bool precise = true) {
    std::unique_ptr<CUiBody> nb = BiUniversalExport(src);
    EXPECT_NE(nb, nullptr) << BiError();
    if (!nb) return CBiId{};
    CBiIds ids;
    try {
      ids = BiUniversalImport(nb.get());
    } catch (const CUtX& x) {
      ADD_FAILURE() << x.what();
      return CBiId{};
    }
    EXPECT_EQ(ids.size(), 1u);
    if (ids.size() != 1) return CBiId{};
    CBiId out = ids[0];
    EXPECT_NE(out, src);
    EXPECT_EQ(CBiBody(out).check(), 0) << "the rebuilt body passes BRepCheck_Analyzer";
    EXPECT_EQ(CBiBody(out).type(), CBiBody(src).type());
    EXPECT_EQ(CBiBody(out).n_faces(), CBiBody(src).n_faces());
    EXPECT_EQ(CBiBody(out).n_edges(), CBiBody(src).n_edges());
    // Within OpenCASCADE's own tolerance (1e-7 m), which a rebuilt edge may add to its box.
    if (precise) EXPECT_TRUE(SameBox(CBiBody(out).precise_bbox(), CBiBody(src).precise_bbox(), 2e-7));
    else EXPECT_TRUE(SameBox(CBiBody(out).bbox(), CBiBody(src).bbox(), 1e-6));
    double a0, v0, a1, v1;
    Measure(src, a0, v0);
    Measure(out, a1, v1);
    EXPECT_NEAR(v1, v0, 1e-9 * std::max(v0, 1e-9));
    EXPECT_NEAR(a1, a0, 1e-8 * std::max(a0, 1e-9));
    return out;
  }
};

TEST_F(OcctNeutral, BlockCylinderAndSphereComeBackWithTheirBoxesAndVolumes) {
  CBiId block = SixInchBlock();
  CBiId cyl = Cylinder();
  CBiId ball = BiPrimitiveSphere({0.01, -0.02, 0.03}, 0.0125);
  ASSERT_NE(cyl, 0u);
  CBiId b2 = RoundTrip(block);
  double a, v;
  Measure(b2, a, v);
  EXPECT_NEAR(v, 9.8322384e-5, 1e-12);
  CBiId c2 = RoundTrip(cyl);
  Measure(c2, a, v);
  EXPECT_NEAR(v, M_PI * 0.005 * 0.005 * 0.03, 1e-12);
  EXPECT_NEAR(a, 2 * M_PI * 0.005 * (0.005 + 0.03), 1e-10);
  CBiId s2 = RoundTrip(ball);
  Measure(s2, a, v);
  EXPECT_NEAR(v, 4.0 / 3 * M_PI * std::pow(0.0125, 3), 1e-12);
  EXPECT_NEAR(a, 4 * M_PI * 0.0125 * 0.0125, 1e-10);
  EXPECT_EQ(CBiBody(s2).n_edges(), 0);
}

TEST_F(OcctNeutral, CurvedBodiesOfBooleansAndRoundsComeBackWhole) {
  // A sphere cut out of a block's corner (planes with arcs, a sphere face with a loop), a
  // rounded block (a cylinder blend between arcs), and a stretched sphere (a B-spline surface).
  CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.02, 0.02});
  CBiId ball = BiPrimitiveSphere({0.02, 0.02, 0.02}, 0.008);
  CBiId cut = BiBoolean(block, ball, kBiSubtraction);
  ASSERT_NE(cut, 0u) << BiError();
  RoundTrip(cut);
  CBiId rounded = SixInchBlock();
  CBiBody(rounded).edge_n(0).select();
  CBiId r = BiRound(rounded, 0.003);
  ASSERT_NE(r, 0u) << BiError();
  RoundTrip(r);
  trMatrix m;
  m.m[0][0] = 2, m.m[1][1] = 1, m.m[2][2] = 0.5;
  ClassifyMatrix(m);
  CBiId egg = BiTransformNonAffine(BiPrimitiveSphere({0, 0, 0}, 0.01), CBiTransform(m));
  ASSERT_NE(egg, 0u) << BiError();
  EXPECT_EQ(CBiBody(egg).face_n(0).surf_class(), kUiBSurface);
  CBiId egg2 = RoundTrip(egg);
  EXPECT_EQ(CBiBody(egg2).face_n(0).surf_class(), kUiBSurface);
}

TEST_F(OcctNeutral, TheTopEdgeOfACylinderIsAClosedCircleWithoutVertices) {
  CBiId cyl = Cylinder();
  ASSERT_NE(cyl, 0u);
  int circles = 0;
  for (CBiEdge e = CBiBody(cyl).first_topology().first_edge(); e.is(); e = e.next()) {
    std::unique_ptr<CUiEdge> u = e.extract();
    ASSERT_NE(u, nullptr) << BiError();
    ASSERT_EQ(u->curve->curve_type(), kUiEllipse);
    auto* c = dynamic_cast<CUiEllipse*>(u->curve.get());
    EXPECT_EQ(c->ratio, 1);
    EXPECT_NEAR(c->major_radius, 0.005, 1e-15);
    EXPECT_TRUE(Near(c->centre, {0.01, 0.02, c->centre.z}, 1e-15));
    EXPECT_NEAR(std::fabs(c->normal.z), 1, 1e-15);
    EXPECT_FALSE(u->start || u->end) << "a closed edge has no vertices";
    EXPECT_TRUE(u->closed());
    EXPECT_EQ(u->points.size(), 1u);
    // The modeller's points of the edge lie on the circle.
    double t0, t1;
    ASSERT_TRUE(e.param_bounds(&t0, &t1));
    for (double f : {0.1, 0.5, 0.9}) {
      CBiPoint p;
      e.eval(t0 + f * (t1 - t0), &p);
      EXPECT_NEAR((p - c->centre).length(), 0.005, 1e-12);
      EXPECT_NEAR((p - c->centre) % c->normal, 0, 1e-12);
    }
    std::unique_ptr<SBiSplineCurve> s = e.spline_edge();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->closed, 1);
    EXPECT_EQ(s->rational, 1);
    EXPECT_EQ(s->n_knots, s->n_controls + s->degree + 1);
    ++circles;
  }
  EXPECT_EQ(circles, 2);
  // The side: a cylinder (kind 3, half-angle 0) between the two circles, one loop each.
  int sides = 0;
  for (CBiFace f = CBiBody(cyl).first_topology().first_face(); f.is(); f = f.next()) {
    std::unique_ptr<CUiFace> u = f.extract(1);
    ASSERT_NE(u, nullptr);
    if (f.surf_class() != kUiCone) {
      EXPECT_EQ(u->surface->surface_type(), kUiPlane);
      continue;
    }
    ++sides;
    auto* c = dynamic_cast<CUiCone*>(u->surface.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->is_cylinder());
    EXPECT_NEAR(c->radius, 0.005, 1e-15);
    ASSERT_EQ(u->n_loops(), 2);
    EXPECT_TRUE(u->loops[0]->is_outer());
    EXPECT_FALSE(u->loops[1]->is_outer());
    for (const auto& l : u->loops) {
      ASSERT_EQ(l->n_coedges(), 1);
      EXPECT_EQ(l->coedges[0]->curve()->curve_type(), kUiEllipse);
      ASSERT_EQ(l->param_nodes.size(), 1u);
      EXPECT_EQ(l->param_nodes[0]->curve->curve_type(), kUiLine) << "a circle of a cylinder is a line in (u, v)";
    }
  }
  EXPECT_EQ(sides, 1);
}

TEST_F(OcctNeutral, TheModellerRejectsAVertexOffItsEdges) {
  std::unique_ptr<CUiBody> nb = BiUniversalExport(SixInchBlock());
  ASSERT_NE(nb, nullptr);
  nb->solids[0]->shells[0]->vertices[0]->point->z += 0.001;  // finite, and the loops still meet
  const int before = BiDatabaseCount();
  EXPECT_THROW(BiUniversalImport(nb.get()), XBiErrorTopo);
  EXPECT_EQ(BiError(), kBiErrNeutralTopology);
  EXPECT_EQ(BiDatabaseCount(), before);
}

// A neutral body built by hand, as the importers build them: one square sheet, and a sheet of
// revolution bounded by its own profile.
TEST_F(OcctNeutral, HandBuiltSheetsBecomeSheetBodies) {
  const double a = 0.01;
  CUiBody body;
  CUiSheet* sheet = body.add_sheet(std::make_unique<CUiSheet>());
  CUiShell* shell = sheet->add_shell(std::make_unique<CUiShell>());
  auto plane = std::make_unique<CUiPlane>();
  CUiFace* face = shell->add_face(std::make_unique<CUiFace>(1, sheet->add_surface(std::move(plane))));
  const CBiPoint corner[4] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  for (int i = 0; i < 4; ++i) {
    auto v = std::make_unique<CUiVertex>(100 + i);
    v->point.refer(sheet->add_point(std::make_unique<CUiPoint>(corner[i])));
    shell->add_vertex(std::move(v));
  }
  CUiLoop* loop = face->add_loop(std::make_unique<CUiLoop>(kUiLoopOuter));
  for (int i = 0; i < 4; ++i) {
    auto e = std::make_unique<CUiEdge>(200 + i);
    e->curve.refer(sheet->add_curve(std::make_unique<CUiLine>(corner[i], corner[(i + 1) % 4] - corner[i])));
    e->set_vertices(shell->get_vertex(100 + i), shell->get_vertex(100 + (i + 1) % 4));
    CUiEdge* edge = shell->add_edge(std::move(e));
    CUiCoEdge* c = loop->add_coedge(std::make_unique<CUiCoEdge>(1));
    c->edge.refer(edge);
    edge->first_coedge = c;
  }
  EXPECT_EQ(shell->get_edge(202)->key, 202);
  EXPECT_EQ(shell->get_vertex(7), nullptr);

  // A band of a cone: a straight profile from radius a to 2a turned about z.
  CUiSheet* band = body.add_sheet(std::make_unique<CUiSheet>());
  CUiShell* bandShell = band->add_shell(std::make_unique<CUiShell>());
  auto spun = std::make_unique<CUiSpun>();
  auto profile = std::make_unique<CUiBCurve>();
  profile->degree = 1, profile->vertex_count = 2, profile->knot_count = 2;
  profile->alloc_verts();
  profile->alloc_knots();
  profile->vertices = {a, 0, 0, 2 * a, 0, a};
  profile->knot_mults = {2, 2}, profile->knot_values = {0, 1};
  spun->profile = std::move(profile);
  std::unique_ptr<CUiSurface> copy = spun->copy_geom();
  ASSERT_NE(dynamic_cast<CUiSpun*>(copy.get())->profile, nullptr) << "a copy has a profile of its own";
  EXPECT_NE(dynamic_cast<CUiSpun*>(copy.get())->profile.get(), spun->profile.get());
  bandShell->add_face(std::make_unique<CUiFace>(1))->set_surface(std::move(copy));

  CBiIds ids;
  ASSERT_NO_THROW(ids = BiUniversalImport(&body));
  ASSERT_EQ(ids.size(), 2u);
  double area, volume;
  CBiBody square(ids[0]), cone(ids[1]);
  EXPECT_EQ(square.type(), 5);
  EXPECT_EQ(square.check(), 0);
  ASSERT_EQ(square.mass_props(1e-8, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(area, a * a, 1e-12);
  EXPECT_EQ(cone.type(), 5);
  EXPECT_EQ(cone.check(), 0);
  EXPECT_EQ(cone.face_n(0).surf_class(), kUiSpun);
  ASSERT_EQ(cone.mass_props(1e-8, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(area, M_PI * (a + 2 * a) * std::sqrt(2.0) * a, 1e-10) << "the lateral area of a frustum";
}

// One face on a surface, bounded by the given circles about z (none: the surface's own bounds).
std::unique_ptr<CUiBody> OneFace(std::unique_ptr<CUiSurface> surface, bool solid,
                                 std::vector<std::pair<double, double>> circles) {
  auto body = std::make_unique<CUiBody>();
  CUiManifold* m = solid ? body->add_solid(std::make_unique<CUiManifold>())
                         : body->add_sheet(std::make_unique<CUiSheet>());
  CUiShell* shell = m->add_shell(std::make_unique<CUiShell>());
  CUiFace* face = shell->add_face(std::make_unique<CUiFace>(1));
  face->set_surface(std::move(surface));
  int key = 1;
  for (auto [z, r] : circles) {
    auto c = std::make_unique<CUiEllipse>();
    c->centre = {0, 0, z};
    c->major_radius = r;
    auto e = std::make_unique<CUiEdge>(key++);
    e->set_curve(std::move(c));
    CUiEdge* edge = shell->add_edge(std::move(e));
    CUiLoop* loop = face->add_loop(std::make_unique<CUiLoop>(face->loops.empty() ? kUiLoopOuter : kUiLoopInner));
    loop->add_coedge(std::make_unique<CUiCoEdge>(1))->edge.refer(edge);
  }
  return body;
}

TEST_F(OcctNeutral, AnalyticSurfacesBuiltByHandComeBackAsTheirKinds) {
  struct Case {
    const char* what;
    std::unique_ptr<CUiBody> body;
    int kind;        // of the rebuilt face, exported again
    double area, volume;
  };
  const double R = 0.02, r = 0.005, a = 0.2, h = 0.01;
  auto torus = std::make_unique<CUiTorus>();
  torus->major_radius = R, torus->minor_radius = r;
  auto ball = std::make_unique<CUiSphere>();
  ball->radius = 0.01;
  auto offset = std::make_unique<CUiOffset>();
  offset->base = std::move(ball);
  offset->distance = 0.002;
  auto cone = std::make_unique<CUiCone>();
  cone->radius = 0.01, cone->half_angle = a;
  auto tube = std::make_unique<CUiExtrude>();
  auto circle = std::make_unique<CUiEllipse>();
  circle->major_radius = 0.01;
  tube->profile = std::move(circle);
  const double r2 = 0.01 + h * std::tan(a);
  Case cases[] = {
      {"a whole torus", OneFace(std::move(torus), true, {}), kUiTorus, 4 * M_PI * M_PI * R * r,
       2 * M_PI * M_PI * R * r * r},
      {"a sphere grown by an offset", OneFace(std::move(offset), true, {}), kUiOffset,
       4 * M_PI * 0.012 * 0.012, 4.0 / 3 * M_PI * std::pow(0.012, 3)},
      {"a band of a cone", OneFace(std::move(cone), false, {{0, 0.01}, {h, r2}}), kUiCone,
       M_PI * (0.01 + r2) * h / std::cos(a), 0},
      {"a tube extruded from a circle", OneFace(std::move(tube), false, {{0, 0.01}, {0.02, 0.01}}), kUiExtrude,
       2 * M_PI * 0.01 * 0.02, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBiIds ids;
    try {
      ids = BiUniversalImport(c.body.get());
    } catch (const CUtX& x) {
      ADD_FAILURE() << x.what();
      continue;
    }
    ASSERT_EQ(ids.size(), 1u);
    CBiBody b(ids[0]);
    EXPECT_EQ(b.check(), 0);
    EXPECT_EQ(b.type(), c.volume > 0 ? 9 : 5);
    double area, volume;
    ASSERT_EQ(b.mass_props(1e-9, &area, &volume, nullptr, nullptr), 0);
    EXPECT_NEAR(area, c.area, 1e-7 * c.area);
    if (c.volume > 0) {
      EXPECT_NEAR(volume, c.volume, 1e-7 * c.volume);
    }
    std::unique_ptr<CUiBody> again = BiUniversalExport(ids[0]);
    ASSERT_NE(again, nullptr) << BiError();
    const auto& list = c.volume > 0 ? again->solids : again->sheets;
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->shells[0]->faces.size(), 1u);
    EXPECT_EQ(list[0]->shells[0]->faces[0]->surface->surface_type(), c.kind);
    EXPECT_EQ(b.face_n(0).surf_class(), c.kind);
    RoundTrip(ids[0], c.kind != kUiOffset);
  }
}

// Planar sheets bounded by an ellipse, and by a parabolic B-spline arc closed by a line.
TEST_F(OcctNeutral, PlanarSheetsBoundedByAnEllipseOrBySplineAndLine) {
  const double a = 0.01;
  CUiBody body;
  {
    CUiSheet* sheet = body.add_sheet(std::make_unique<CUiSheet>());
    CUiShell* shell = sheet->add_shell(std::make_unique<CUiShell>());
    CUiFace* face = shell->add_face(std::make_unique<CUiFace>(1));
    face->set_surface(std::make_unique<CUiPlane>());
    auto ellipse = std::make_unique<CUiEllipse>();
    ellipse->major_radius = 2 * a, ellipse->ratio = 0.5;
    auto e = std::make_unique<CUiEdge>(1);
    e->set_curve(std::move(ellipse));
    face->add_loop(std::make_unique<CUiLoop>())->add_coedge(std::make_unique<CUiCoEdge>(1))->edge.refer(
        shell->add_edge(std::move(e)));
  }
  {
    CUiSheet* sheet = body.add_sheet(std::make_unique<CUiSheet>());
    CUiShell* shell = sheet->add_shell(std::make_unique<CUiShell>());
    CUiFace* face = shell->add_face(std::make_unique<CUiFace>(1));
    face->set_surface(std::make_unique<CUiPlane>());
    CUiVertex* v0 = shell->add_vertex(std::make_unique<CUiVertex>(1));
    CUiVertex* v1 = shell->add_vertex(std::make_unique<CUiVertex>(2));
    v0->set_point(std::make_unique<CUiPoint>(0, 0, 0));
    v1->set_point(std::make_unique<CUiPoint>(2 * a, 0, 0));
    auto arc = std::make_unique<CUiBCurve>();
    arc->degree = 2, arc->vertex_count = 3, arc->knot_count = 2;
    arc->alloc_verts();
    arc->alloc_knots();
    arc->vertices = {2 * a, 0, 0, a, a, 0, 0, 0, 0};  // from v1 over the top to v0
    arc->knot_mults = {3, 3}, arc->knot_values = {0, 1};
    auto top = std::make_unique<CUiEdge>(3);
    top->set_curve(std::move(arc));
    top->set_vertices(v1, v0);
    auto base = std::make_unique<CUiEdge>(4);
    base->set_curve(std::make_unique<CUiLine>(CBiPoint{0, 0, 0}, CBiVector{2 * a, 0, 0}));
    base->set_vertices(v0, v1);
    CUiLoop* loop = face->add_loop(std::make_unique<CUiLoop>());
    loop->add_coedge(std::make_unique<CUiCoEdge>(1))->edge.refer(shell->add_edge(std::move(base)));
    loop->add_coedge(std::make_unique<CUiCoEdge>(1))->edge.refer(shell->add_edge(std::move(top)));
  }
  CBiIds ids;
  ASSERT_NO_THROW(ids = BiUniversalImport(&body));
  ASSERT_EQ(ids.size(), 2u);
  const double areas[2] = {M_PI * 2 * a * a, 2.0 / 3 * 2 * a * (a / 2)};  // pi R r; 2/3 base height
  for (int i = 0; i < 2; ++i) {
    CBiBody b(ids[size_t(i)]);
    EXPECT_EQ(b.check(), 0);
    double area, volume;
    ASSERT_EQ(b.mass_props(1e-9, &area, &volume, nullptr, nullptr), 0);
    EXPECT_NEAR(area, areas[i], 1e-9 * areas[i]);
    RoundTrip(ids[size_t(i)]);
  }
  // The ellipse exports as itself.
  std::unique_ptr<CUiEdge> e = CBiBody(ids[0]).edge_n(0).extract();
  ASSERT_NE(e, nullptr);
  auto* el = dynamic_cast<CUiEllipse*>(e->curve.get());
  ASSERT_NE(el, nullptr);
  EXPECT_NEAR(el->major_radius, 2 * a, 1e-15);
  EXPECT_NEAR(el->ratio, 0.5, 1e-12);
  // The arc exports as a B-curve whose ends are its vertices.
  int splines = 0;
  for (CBiEdge x = CBiBody(ids[1]).first_topology().first_edge(); x.is(); x = x.next()) {
    std::unique_ptr<CUiEdge> u = x.extract();
    ASSERT_NE(u, nullptr);
    if (auto* bc = dynamic_cast<CUiBCurve*>(u->curve.get())) {
      ++splines;
      EXPECT_EQ(bc->fault(), "");
      EXPECT_EQ(bc->degree, 2);
      const CBiPoint first{bc->vertices[0], bc->vertices[1], bc->vertices[2]};
      const size_t l = size_t(bc->vertex_count - 1) * size_t(bc->dimension);
      const CBiPoint last{bc->vertices[l], bc->vertices[l + 1], bc->vertices[l + 2]};
      const CBiPoint s = u->start->point->point(), t = u->end->point->point();
      EXPECT_TRUE(u->sense ? Near(first, s, 1e-12) && Near(last, t, 1e-12) : Near(first, t, 1e-12) && Near(last, s, 1e-12));
    }
  }
  EXPECT_EQ(splines, 1);
}

// A mirror leaves OpenCASCADE's surfaces with left-handed frames; their neutral copies are
// right-handed, with the face's sense, the loops and the parameter curves turned to match.
TEST_F(OcctNeutral, AMirroredCylinderExtractsWithItsOutsideAndItsParameterCurves) {
  trMatrix m;
  m.m[0][0] = -1;  // x -> -x
  ClassifyMatrix(m);
  CBiId cyl = BiTransformAffine(Cylinder(), CBiTransform(m));
  ASSERT_NE(cyl, 0u) << BiError();
  int sides = 0;
  for (CBiFace f = CBiBody(cyl).first_topology().first_face(); f.is(); f = f.next()) {
    std::unique_ptr<CUiFace> u = f.extract(1);
    ASSERT_NE(u, nullptr);
    auto* c = dynamic_cast<CUiCone*>(u->surface.get());
    if (!c) continue;
    ++sides;
    const CBiVector z = c->direction, x = c->ref_dir, y = z * x;
    // The outside, as the modeller's normal says, is the neutral surface's normal (away from
    // the axis) turned by the face's sense.
    double u0, u1, v0, v1;
    ASSERT_TRUE(f.param_bounds(&u0, &u1, &v0, &v1));
    CBiPoint p;
    CBiUnitVector n;
    f.eval((u0 + u1) / 2, (v0 + v1) / 2, &p);
    f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n);
    CBiVector radial = (p - c->origin) - z * ((p - c->origin) % z);
    EXPECT_NEAR(CBiUnitVector(radial) % n, u->reversed() ? -1 : 1, 1e-9);
    // Each parameter curve, taken through the neutral cylinder, lies on its coedge's circle.
    ASSERT_EQ(u->n_loops(), 2);
    for (const auto& l : u->loops) {
      ASSERT_EQ(l->param_nodes.size(), 1u);
      auto* line = dynamic_cast<CUiLine*>(l->param_nodes[0]->curve.get());
      ASSERT_NE(line, nullptr);
      auto* circle = dynamic_cast<CUiEllipse*>(l->coedges[0]->curve());
      ASSERT_NE(circle, nullptr);
      for (double t : {0.0, 0.3, 1.0}) {
        const double pu = line->origin.x + t * line->vector.x, pv = line->origin.y + t * line->vector.y;
        CBiPoint q = c->origin + (x * std::cos(pu) + y * std::sin(pu)) * c->radius + z * pv;
        EXPECT_NEAR((q - circle->centre).length(), circle->major_radius, 1e-12);
        EXPECT_NEAR((q - circle->centre) % circle->normal, 0, 1e-12);
      }
    }
  }
  EXPECT_EQ(sides, 1);
  CBiId back = RoundTrip(cyl);
  double area, volume;
  Measure(back, area, volume);
  EXPECT_NEAR(volume, M_PI * 0.005 * 0.005 * 0.03, 1e-12);
}

}  // namespace

namespace {

// A cylinder swept from a circle: radius r about `axis` through `base`, length h.
CBiId SweptCylinder(const CBiPoint& base, const CBiUnitVector& axis, const CBiVector& radius, double h) {
  if (BiShapeListBegin() || BiShapeBegin() || BiShapeEdgeEllipse(base, axis, radius, 1, 0, 2 * M_PI) ||
      BiShapeEnd() || BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(axis.x * h, axis.y * h, axis.z * h), 0, 0);
}

struct SweptCase {
  const char* name;
  int code;
  bool groove;  // a cylinder along a corner of a block, else two crossing cylinders
};
const SweptCase kSwept[] = {
    {"two cylinders intersected", kBiIntersection, false},
    {"two cylinders united", kBiUnion, false},
    {"a groove subtracted from a block's corner", kBiSubtraction, true},
};

CBiId SweptBoolean(const SweptCase& c) {
  if (c.groove) {
    const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.02, 0.01});
    const CBiId tool = SweptCylinder({-0.005, 0, 0.01}, CBiUnitVector(1, 0, 0), CBiVector(0, 0.004, 0), 0.03);
    return block && tool ? BiBoolean(block, tool, c.code) : CBiId();
  }
  const CBiId a = SweptCylinder({0, 0, -0.02}, CBiUnitVector(0, 0, 1), CBiVector(0.006, 0, 0), 0.04);
  const CBiId b = SweptCylinder({-0.02, 0, 0}, CBiUnitVector(1, 0, 0), CBiVector(0, 0.006, 0), 0.04);
  return a && b ? BiBoolean(a, b, c.code) : CBiId();
}

// Booleans of swept cylinders move like any body: the moved body keeps its faces and edges
// (seams are no edges of the interface, however the copy flags them) with their ids, each
// edge where the motion takes it.
TEST_F(OcctNeutral, BooleansOfSweptCylindersMoveWithTheirEdgesAndIds) {
  // A turn of 30 degrees about z, twice the size, and a shift.
  const double c30 = std::sqrt(3.0) / 2, s30 = 0.5, k = 2;
  trMatrix m;
  m.m[0][0] = k * c30, m.m[0][1] = -k * s30, m.m[1][0] = k * s30, m.m[1][1] = k * c30, m.m[2][2] = k;
  m.m[0][3] = 0.05, m.m[1][3] = -0.01, m.m[2][3] = 0.02;
  ClassifyMatrix(m);
  auto moved = [&](const CBiPoint& p) {
    return CBiPoint{k * (c30 * p.x - s30 * p.y) + 0.05, k * (s30 * p.x + c30 * p.y) - 0.01, k * p.z + 0.02};
  };
  for (const SweptCase& c : kSwept) {
    SCOPED_TRACE(c.name);
    const CBiId body = SweptBoolean(c);
    ASSERT_NE(body, 0u) << BiError();
    ASSERT_EQ(CBiBody(body).check(), 0);
    BiErrorSet(0);
    const CBiId t = BiTransformAffine(body, CBiTransform(m));
    ASSERT_NE(t, 0u) << "error " << BiError();
    EXPECT_EQ(CBiBody(t).check(), 0);
    ASSERT_EQ(CBiBody(t).n_faces(), CBiBody(body).n_faces());
    ASSERT_EQ(CBiBody(t).n_edges(), CBiBody(body).n_edges());
    for (int i = 0; i < CBiBody(body).n_edges(); ++i) {
      const CBiEdge was = CBiBody(body).edge_n(i), now = CBiBody(t).edge_n(i);
      EXPECT_EQ(uint64_t(now.id()), uint64_t(was.id())) << "edge " << i;
      // The middle of the source edge, moved, lies on the moved edge of the same index.
      double t0, t1, t;
      CBiPoint p, q;
      ASSERT_EQ(was.param_bounds(&t0, &t1), 1);
      ASSERT_EQ(was.eval((t0 + t1) / 2, &p), 1);
      const CBiPoint target = moved(p);
      ASSERT_EQ(now.param(target, &t), 1) << "edge " << i;
      ASSERT_EQ(now.eval(t, &q), 1);
      EXPECT_TRUE(Near(q, target, 1e-7)) << "edge " << i;
    }
    double a0, v0, a1, v1;
    Measure(body, a0, v0);
    Measure(t, a1, v1);
    EXPECT_NEAR(v1, k * k * k * v0, 1e-9 * v1);
  }
}

// The neutral copy of booleans, rounds and sweeps builds again into a body that passes
// BRepCheck with the source's box, area and volume.
TEST_F(OcctNeutral, BooleansOfSweptCylindersRoundsAndSweepsComeBackThroughTheNeutralForm) {
  for (const SweptCase& c : kSwept) {
    SCOPED_TRACE(c.name);
    const CBiId body = SweptBoolean(c);
    ASSERT_NE(body, 0u) << BiError();
    if (c.groove) {
      RoundTrip(body);
      continue;
    }
    // The crossing cylinders against the closed forms (r = 6 mm, 40 mm long): the intersection
    // is the solid of Steinmetz, 16 r^3 and 16 r^2 of surface; the union's two cylinders each
    // lose 8 r^2 of side inside the other. The booleans' own intersection curves are fitted to
    // OpenCASCADE's tolerance, so the source measures within 1e-4 of them; the rebuilt body,
    // whose parameter curves shape healing makes again, within 1e-6.
    const double r = 0.006, l = 0.04;
    const double steinmetz = 16.0 / 3 * r * r * r;
    const double volume = c.code == kBiIntersection ? steinmetz : 2 * M_PI * r * r * l - steinmetz;
    const double area = c.code == kBiIntersection ? 16 * r * r : 2 * (2 * M_PI * r * l + 2 * M_PI * r * r) - 16 * r * r;
    double a0, v0;
    Measure(body, a0, v0);
    EXPECT_NEAR(v0, volume, 1e-4 * volume);
    EXPECT_NEAR(a0, area, 1e-4 * area);
    std::unique_ptr<CUiBody> nb = BiUniversalExport(body, 100);
    ASSERT_NE(nb, nullptr) << BiError();
    CBiIds ids;
    try {
      ids = BiUniversalImport(nb.get());
    } catch (const CUtX& x) {
      FAIL() << x.what();
    }
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(CBiBody(ids[0]).check(), 0) << "the rebuilt body passes BRepCheck_Analyzer";
    EXPECT_EQ(CBiBody(ids[0]).n_faces(), CBiBody(body).n_faces());
    EXPECT_EQ(CBiBody(ids[0]).n_edges(), CBiBody(body).n_edges());
    double a1, v1;
    Measure(ids[0], a1, v1);
    EXPECT_NEAR(v1, volume, 1e-6 * volume);
    EXPECT_NEAR(a1, area, 1e-6 * area);
  }
  {
    SCOPED_TRACE("a swept cylinder");
    const CBiId cyl = SweptCylinder({0.01, 0.02, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.005, 0, 0), 0.03);
    ASSERT_NE(cyl, 0u) << BiError();
    RoundTrip(cyl);
  }
  {
    SCOPED_TRACE("a block with a sphere united and its edge rounded");
    const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.01, 0.01});
    const CBiId u = BiBoolean(block, BiPrimitiveSphere({0.02, 0.005, 0.005}, 0.004), kBiUnion);
    ASSERT_NE(u, 0u) << BiError();
    {
      SCOPED_TRACE("the union");
      RoundTrip(u);
    }
    CBiBody(block).edge_n(0).select();
    const CBiId r = BiRound(block, 0.002);
    ASSERT_NE(r, 0u) << BiError();
    RoundTrip(r);
  }
}

}  // namespace
