// One contract, run over both implementations of the body interface.
#include <algorithm>
#include <cmath>
#include <set>

#include "solids/tests/bi/bi_fixture.h"

namespace {

// Each test below is compiled twice, once with TypeParam set to TestKitImpl and once to OcctImpl.
// Bodies are made with the free Bi functions, read back through the CBi views, and failures are
// read from BiError. Where the two may differ, a test branches on TypeParam::kModels: the kit has
// to answer kBiErrNotAvailable and leave the body count as it was, while the modeller has to build
// the real shape.
template <class Impl>
class BodyContract : public BiTest<Impl> {};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(BodyContract, Impls);

// A global, because the error hook is a plain function pointer and can capture nothing. Both typed
// runs share it, so a test clears it before it installs RecordError.
std::vector<int> gErrors;
void RecordError(int n) { gErrors.push_back(n); }

TYPED_TEST(BodyContract, BlockWalksSixFacesTwelveEdgesEightVertices) {
  CBiId id = SixInchBlock();
  ASSERT_NE(id, 0u);
  CBiBody body(id);
  ASSERT_TRUE(body.is());
  // The type numbers the tests rely on: 9 for this solid block, 5 for the sheets made further
  // down.
  EXPECT_EQ(body.type(), 9);
  EXPECT_EQ(body.entity_type(), 1);
  EXPECT_EQ(body.n_topologies(), 1);
  EXPECT_EQ(body.n_solidregions(), 1);
  EXPECT_FALSE(body.is_facet_body());
  WalkedIds w = WalkIds(id);
  EXPECT_EQ(w.faces.size(), 6u);
  EXPECT_EQ(w.edges.size(), 12u);
  EXPECT_EQ(w.vertices.size(), 8u);
  std::set<uint64_t> all;
  // Ids come from one space across kinds, so faces, edges and vertices go into one set together
  // with the body: 6 + 12 + 8 + 1 = 27. A face and an edge sharing a number would make the set
  // smaller.
  for (auto* v : {&w.faces, &w.edges, &w.vertices})
    for (CBiId x : *v) {
      EXPECT_NE(x, 0u);
      all.insert(x);
    }
  all.insert(id);
  EXPECT_EQ(all.size(), 27u) << "ids of the body, faces, edges and vertices are distinct";

  CBiTopology t = body.first_topology();
  EXPECT_EQ(t.topology_type(), 1);
  EXPECT_EQ(t.n_faces(), 6);
  EXPECT_FALSE(t.next().is()) << "the walk stops after the one region";
  // The geometry walk: faces, then edges, then vertices, each once.
  std::vector<int> kinds;
  for (CBiGeometry g = t.first_geometry(); g.is(); g = g.next()) kinds.push_back(g.type());
  // Geometry kinds are 2 for a face, 1 for an edge and 3 for a vertex, so the order of the walk is
  // not the numeric order of the kinds.
  std::vector<int> expect(6, 2);
  expect.insert(expect.end(), 12, 1);
  expect.insert(expect.end(), 8, 3);
  EXPECT_EQ(kinds, expect);
  // node_id counts from 1 while face_n takes an index from 0.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.face_n(i).node_id(), i + 1);
  for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
    EXPECT_EQ(f.geometry_type(), 2);
    EXPECT_EQ(f.entity_type(), 2);
    EXPECT_EQ(f.body_id(), id);
    ASSERT_EQ(f.n_edges(), 4);
    // An index one past the last edge gives an empty view, which is() reports. It is the same sign
    // that ends the next() walks.
    EXPECT_FALSE(f.edge_n(4).is());
    // The face's box is flat in exactly one direction: a planar face of the block.
    CBiBBox b = f.precise_bbox();
    // Each comparison adds 1 when the box has no thickness that way. The face at z = 0 measures
    // 0.0254 by 0.0508 by 0, which gives 0 + 0 + 1 = 1; a box with real depth would give 0.
    int flat = (b.maxpnt.x - b.minpnt.x < 1e-7) + (b.maxpnt.y - b.minpnt.y < 1e-7) +
               (b.maxpnt.z - b.minpnt.z < 1e-7);
    EXPECT_EQ(flat, 1);
    for (int i = 0; i < 4; ++i) {
      CBiEdge e = f.edge_n(i);
      ASSERT_TRUE(e.is());
      // The block is closed, so each edge lies between two faces and none is a boundary. Which of
      // the two comes first is not part of the contract, so the check below accepts either place.
      EXPECT_EQ(e.n_faces(), 2);
      EXPECT_FALSE(e.is_boundary());
      bool found = e.face_n(0).id() == f.id() || e.face_n(1).id() == f.id();
      EXPECT_TRUE(found) << "an edge of a face names that face";
    }
  }
  for (CBiVertex v = t.first_vertex(); v.is(); v = v.next()) {
    EXPECT_EQ(v.geometry_type(), 3);
    EXPECT_EQ(v.n_edges(), 3);
    CBiPoint p = v.point();
    // Every corner coordinate is either 0 or a full side of the block. The shortest side is
    // 0.0254, so the limit of 0.025 accepts all three sides and rejects anything in between.
    for (double c : {p.x, p.y, p.z}) EXPECT_TRUE(std::fabs(c) < 1e-9 || c > 0.025) << c;
    // Each edge of a vertex ends at it.
    CBiEdge e = v.edge_n(0);
    EXPECT_TRUE(e.vertex_n(0).id() == v.id() || e.vertex_n(1).id() == v.id());
  }
  for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
    EXPECT_EQ(e.geometry_type(), 1);
    ASSERT_EQ(e.n_vertices(), 2);
    double t0, t1;
    ASSERT_TRUE(e.param_bounds(&t0, &t1));
    CBiPoint a, b;
    e.eval(t0, &a);
    e.eval(t1, &b);
    CBiPoint v0 = e.vertex_n(0).point(), v1 = e.vertex_n(1).point();
    // An edge may run from its first vertex to its second or the other way round, so both pairings
    // of curve ends and vertices pass. A mixed pairing, with both ends at one vertex, does not.
    EXPECT_TRUE((Near(a, v0, 1e-9) && Near(b, v1, 1e-9)) || (Near(a, v1, 1e-9) && Near(b, v0, 1e-9)));
    double tm;
    CBiPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    // On a straight edge the middle of the chord lies at the middle of the parameter range, so
    // this checks param as the inverse of eval. The tolerance grows with t1 because rounding grows
    // with the size of the parameter.
    ASSERT_TRUE(e.param(mid, &tm));
    EXPECT_NEAR(tm, (t0 + t1) / 2, 1e-9 * std::max(1.0, std::fabs(t1)));
  }
}

TYPED_TEST(BodyContract, SixCubicInchBlockHasItsBoxVolumeAndArea) {
  CBiId id = SixInchBlock();
  CBiBody body(id);
  CBiBBox box = body.precise_bbox();
  EXPECT_TRUE(SameBox(box, CBiBBox{{0, 0, 0}, {0.0254, 0.0508, 0.0762}}, 1e-9));
  // The quick box may be larger than the precise one but must not cut into the body, so the checks
  // are one-sided.
  CBiBBox quick = body.bbox();
  EXPECT_LE(quick.minpnt.x, 1e-9);
  EXPECT_GE(quick.maxpnt.z, 0.0762 - 1e-9);
  double area, volume, ab, vb;
  ASSERT_EQ(body.mass_props(1e-6, &area, &volume, &ab, &vb), 0);
  // The sides are 1, 2 and 3 inches, so the volume is 6 x 0.0254^3 = 9.8322384e-5 cubic metres.
  EXPECT_NEAR(volume, 9.8322384e-5, 1e-12);
  EXPECT_NEAR(area, 2 * (0.0254 * 0.0508 + 0.0508 * 0.0762 + 0.0254 * 0.0762), 1e-10);
  EXPECT_GE(ab, 0);
  EXPECT_GE(vb, 0);
  // The box of the block turned a quarter about z and moved by (1, 0, 0).
  trMatrix m;
  // These entries map (x, y) to (1 - y, x). The far corner (0.0254, 0.0508) goes to (0.9492,
  // 0.0254), which is why the long side now lies along x and ends at 1. ClassifyMatrix runs after
  // the entries are written and before the transform is built from them.
  m.m[0][0] = 0, m.m[0][1] = -1, m.m[1][0] = 1, m.m[1][1] = 0, m.m[0][3] = 1;
  ClassifyMatrix(m);
  CBiBBox turned = body.precise_bbox(CBiTransform(m));
  EXPECT_TRUE(SameBox(turned, CBiBBox{{1 - 0.0508, 0, 0}, {1, 0.0254, 0.0762}}, 1e-9));
}

TYPED_TEST(BodyContract, ViewsConvertBetweenTagsAndIds) {
  CBiId id = SixInchBlock();
  CBiFace f = CBiBody(id).first_topology().first_face().next();
  ASSERT_TRUE(f.is());
  // An entity has two names: a tag, which finds it without a body, and an id, which can be looked
  // up with or without its body. The checks below go from each name to the other and must land on
  // the same face.
  UBiEntity tag = f.entity();
  EXPECT_NE(tag, 0u);
  EXPECT_EQ(CBiEntity(tag).id(), f.id());
  EXPECT_EQ(CBiFace(id, f.id()).entity(), tag);
  EXPECT_EQ(CBiGeometry(id, f.id()).type(), 2);
  EXPECT_EQ(CBiEntity(f.id()).entity(), tag) << "an id alone finds its entity";
  EXPECT_FALSE(CBiEdge(tag).is()) << "a face's tag is no edge";
  // An unknown id is no error at construction; the view is simply empty, so callers must ask is()
  // before using it.
  EXPECT_FALSE(CBiFace(id, CBiId{999999}).is());
  EXPECT_FALSE(CBiEntity(UBiEntity(0)).is());

  // After this call f still holds the names of a face that no longer exists. The tag has to
  // resolve to nothing and give id 0, and a second destroy has to fail with kBiErrNoSuchBody.
  ASSERT_EQ(BiBodyDestroy(id), 0);
  EXPECT_FALSE(CBiEntity(tag).is()) << "a stale tag names nothing";
  EXPECT_FALSE(CBiBody(id).is());
  EXPECT_EQ(CBiEntity(tag).id(), 0u);
  EXPECT_NE(BiBodyDestroy(id), 0);
  EXPECT_EQ(BiError(), kBiErrNoSuchBody);
  // Ids are never reused: a new block's ids are all above the destroyed body's.
  CBiId again = SixInchBlock();
  WalkedIds w = WalkIds(again);
  for (CBiId x : w.faces) EXPECT_GT(x, f.id());
  EXPECT_GT(again, id);
}

TYPED_TEST(BodyContract, SelectOneEntityAndDeselectTheWholeBody) {
  CBiId id = SixInchBlock();
  CBiBody body(id);
  CBiTopology t = body.first_topology();
  CBiFace f = t.first_face().next();
  CBiEdge e = t.first_edge();
  EXPECT_FALSE(f.selected());
  f.select(0);
  e.select(0);
  EXPECT_TRUE(f.selected());
  EXPECT_TRUE(e.selected());
  EXPECT_FALSE(t.first_face().selected()) << "select 0 picks one entity";
  EXPECT_FALSE(e.next().selected());
  f.deselect(0);
  EXPECT_FALSE(f.selected());
  EXPECT_TRUE(e.selected());
  // The face is selected again so that both a face and an edge are selected when the whole body is
  // cleared. With argument 1 the deselect reaches everything under the body, where 0 above touched
  // one entity.
  f.select(0);
  body.deselect(1);
  for (CBiGeometry g = t.first_geometry(); g.is(); g = g.next()) EXPECT_FALSE(g.selected());
}

TYPED_TEST(BodyContract, MarksColoursAndLayersStayOnTheirEntities) {
  CBiId id = SixInchBlock();
  // Marks 1 to 6 follow the face walk, so the second face carries 2.
  int mark = 1;
  for (CBiFace f = CBiBody(id).first_topology().first_face(); f.is(); f = f.next())
    EXPECT_TRUE(f.mark_attach(mark++));
  CBiFace second = CBiBody(id).first_topology().first_face().next();
  int32_t m = -1;
  EXPECT_TRUE(second.mark_attached(&m));
  EXPECT_EQ(m, 2);
  // Whether a mark exists is told by the result of mark_attached and not by its value. Code that
  // treats 0 as unmarked would lose this one; only mark_remove takes it away.
  second.mark_attach(0);
  EXPECT_TRUE(second.mark_attached(&m)) << "mark 0 is a mark";
  EXPECT_EQ(m, 0);
  second.mark_remove();
  EXPECT_FALSE(second.mark_attached(&m));

  CBiEdge e = CBiBody(id).first_topology().first_edge();
  EXPECT_TRUE(e.set_color(0.25, 0.5, 1.0));
  EXPECT_TRUE(e.set_layer("fixture"));
  double r, g, b;
  ASSERT_TRUE(e.get_color(&r, &g, &b));
  EXPECT_EQ(r, 0.25);
  EXPECT_EQ(g, 0.5);
  EXPECT_EQ(b, 1.0);
  EXPECT_EQ(e.layer(), "fixture");
  EXPECT_FALSE(e.next().get_color(&r, &g, &b));
  // The refused call comes after a good one, so the colour read back must still be 0.25, 0.5, 1.0.
  // A setter that wrote components before checking their range would fail here.
  EXPECT_FALSE(e.set_color(1.5, 0, 0)) << "a colour outside 0..1 is refused";
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(e.get_color(&r, &g, &b), 1);
  EXPECT_EQ(r, 0.25) << "a refused colour changes nothing";
}

TYPED_TEST(BodyContract, AttributesOfADefinitionStayOnTheirEntitiesUntilTheDefinitionGoes) {
  CBiId id = SixInchBlock();
  // Field type 1 takes 32-bit integers and type 2 takes doubles, as the arrays below show. counts
  // and values run parallel to the fields: three integers for field 0, one double for field 1. A
  // count or pointer in the wrong place would make the call read the wrong array.
  const int types[2] = {1, 2};
  const BiAttrDef def = BiAttributeDefCreate("contract:attr", 2, types);
  ASSERT_NE(def, 0u);
  CBiFace first = CBiBody(id).first_topology().first_face();
  CBiFace second = first.next();
  const int32_t ints[3] = {7, 8, 9};
  const double dbl[1] = {2.5};
  const int counts[2] = {3, 1};
  const void* values[2] = {ints, dbl};
  EXPECT_EQ(first.find_attribute(def), 0u);
  EXPECT_EQ(first.create_attribute(def, counts, values), 0);
  EXPECT_NE(first.find_attribute(def), 0u);
  EXPECT_EQ(second.find_attribute(def), 0u) << "only the entity it was put on carries it";
  std::vector<int32_t> got;
  ASSERT_TRUE(first.attribute_ints(def, 0, &got));
  EXPECT_EQ(got, (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(first.count_attributes(), 1);
  // Taken off twice: the second time there is nothing to remove.
  EXPECT_EQ(first.delete_attribute(def), 0);
  EXPECT_NE(first.delete_attribute(def), 0);
  EXPECT_EQ(first.find_attribute(def), 0u);
  // Deleting the definition takes its attributes with it; its number names nothing after.
  EXPECT_EQ(second.create_attribute(def, counts, values), 0);
  EXPECT_EQ(BiAttributeDefDelete(def), 0);
  EXPECT_EQ(second.find_attribute(def), 0u);
  EXPECT_EQ(second.count_attributes(), 0);
  EXPECT_EQ(BiAttributeDefFind("contract:attr"), 0u);
  EXPECT_NE(second.create_attribute(def, counts, values), 0);
  EXPECT_NE(BiAttributeDefDelete(def), 0);
  // The name is free again and gets a new number.
  const BiAttrDef again = BiAttributeDefCreate("contract:attr", 2, types);
  EXPECT_NE(again, 0u);
  // The new definition must not take the old number, or a caller still holding def would reach
  // attributes it never made.
  EXPECT_NE(again, def);
  EXPECT_EQ(second.find_attribute(again), 0u);
  EXPECT_EQ(BiAttributeDefDelete("contract:attr"), 0);
  EXPECT_NE(CBiEntity(UBiEntity(0)).create_attribute(again, counts, values), 0) << "the null tag";
}

TYPED_TEST(BodyContract, CopiesAndTransformsKeepIdsMarksAndColours) {
  CBiId id = SixInchBlock();
  WalkedIds before = WalkIds(id);
  CBiFace f = CBiBody(id).first_topology().first_face();
  f.mark_attach(41);
  f.set_color(1, 0, 0);
  f.select(0);
  CBiId copy = BiBodyDuplicate(id);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, id);
  trMatrix m;
  // The shift is 0.1 in x and -0.05 in z, so the z range 0 to 0.0762 becomes -0.05 to 0.0262.
  m.m[0][3] = 0.1;
  m.m[2][3] = -0.05;
  ClassifyMatrix(m);
  CBiId moved = BiTransformAffine(id, CBiTransform(m));
  ASSERT_NE(moved, 0u);
  for (CBiId b : {copy, moved}) {
    WalkedIds after = WalkIds(b);
    EXPECT_EQ(after.faces, before.faces);
    EXPECT_EQ(after.edges, before.edges);
    EXPECT_EQ(after.vertices, before.vertices);
    // The input, the copy and the moved body now all hold a face with this id, so the face has to
    // be named by body and id together.
    CBiFace g(b, f.id());
    ASSERT_TRUE(g.is());
    EXPECT_EQ(g.body_id(), b) << "the copy's face lives under the copy's own body id";
    int32_t mk;
    EXPECT_TRUE(g.mark_attached(&mk));
    EXPECT_EQ(mk, 41);
    double r, gg, bb;
    EXPECT_TRUE(g.get_color(&r, &gg, &bb));
    EXPECT_TRUE(g.selected());
  }
  EXPECT_TRUE(CBiBody(id).is()) << "the input stays";
  CBiBBox box = CBiBody(moved).precise_bbox();
  EXPECT_TRUE(SameBox(box, CBiBBox{{0.1, 0, -0.05}, {0.1254, 0.0508, 0.0262}}, 1e-9));
  // Each face of the moved body keeps the id of the face it moved from: same box, shifted.
  for (CBiId fid : before.faces) {
    // The input face is measured under the same transform and compared with the moved face of the
    // same id. Equal id lists alone would not show a renumbering that swapped two faces.
    CBiBBox a = CBiFace(id, fid).precise_bbox(CBiTransform(m));
    EXPECT_TRUE(SameBox(a, CBiFace(moved, fid).precise_bbox(), 1e-9));
  }
}

TYPED_TEST(BodyContract, NonAffineScaleChangesTheVolumeByTheDeterminant) {
  CBiId id = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  trMatrix m;
  // The determinant is 2 x 0.5 x 3 = 3, so the volume goes from 6e-6 to 1.8e-5, and the sides
  // 0.01, 0.02, 0.03 become 0.02, 0.01, 0.09.
  m.m[0][0] = 2;
  m.m[1][1] = 0.5;
  m.m[2][2] = 3;
  ClassifyMatrix(m);
  EXPECT_EQ(BiTransformAffine(id, CBiTransform(m)), 0u) << "an unequal scale is not affine here";
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  CBiId s = BiTransformNonAffine(id, CBiTransform(m));
  ASSERT_NE(s, 0u);
  double area, volume;
  ASSERT_EQ(CBiBody(s).mass_props(1e-6, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(volume, 0.01 * 0.02 * 0.03 * 3, 1e-12);
  // A general map approximates the geometry: exact within the modeller's linear tolerance.
  EXPECT_TRUE(SameBox(CBiBody(s).precise_bbox(), CBiBBox{{0, 0, 0}, {0.02, 0.01, 0.09}}, 2e-7));
  EXPECT_EQ(WalkIds(s).faces, WalkIds(id).faces);
  trMatrix flat;
  // A fresh trMatrix is the identity, so this one entry flattens z and makes the determinant 0.
  flat.m[2][2] = 0;
  ClassifyMatrix(flat);
  EXPECT_EQ(BiTransformNonAffine(id, CBiTransform(flat)), 0u) << "a singular map is refused";
}

TYPED_TEST(BodyContract, SphereFacetsLieOnTheSphereAndTurnOutward) {
  const double r = 0.02, tol = 1e-4;
  CBiPoint c{0.1, -0.2, 0.3};
  CBiId id = BiPrimitiveSphere(c, r);
  ASSERT_NE(id, 0u);
  // With a second argument BiFacetTolerance sets the body's tolerance and returns an error code;
  // with the id alone it returns the stored value, which must come back exactly.
  ASSERT_EQ(BiFacetTolerance(id, tol), 0);
  EXPECT_EQ(BiFacetTolerance(id), tol);
  CBiBody body(id);
  WalkedIds w = WalkIds(id);
  EXPECT_EQ(w.faces.size(), 1u);
  EXPECT_EQ(w.edges.size(), 0u) << "a sphere has no edges";
  EXPECT_EQ(w.vertices.size(), 0u);
  EXPECT_TRUE(SameBox(body.precise_bbox(), CBiBBox{{0.08, -0.22, 0.28}, {0.12, -0.18, 0.32}}, 1e-7));
  ASSERT_EQ(body.facet(), 0);
  EXPECT_TRUE(body.has_facets());
  SBiFacetStrip* strips = nullptr;
  int n = body.first_topology().first_face().polygons(&strips);
  ASSERT_GT(n, 0);
  double area = 0;
  int triangles = 0;
  for (int s = 0; s < n; ++s) {
    const SBiFacetStrip& st = strips[s];
    for (int i = 0; i < st.n; ++i) {
      CBiPoint p{st.points[i].x, st.points[i].y, st.points[i].z};
      // This limit is far tighter than the chord tolerance of 1e-4. The tolerance covers the gap
      // between a flat triangle and the sphere, while the corner points themselves have to lie on
      // the surface.
      EXPECT_NEAR((p - c).length(), r, 2e-6) << "a facet point lies on the sphere";
      CBiVector nn{st.normals[i].x, st.normals[i].y, st.normals[i].z};
      // For unit vectors % gives the cosine of the angle between them, so 0.95 allows a normal to
      // lean about 18 degrees from the true radius.
      EXPECT_GT(nn % CBiUnitVector(p - c), 0.95) << "normals point outward";
    }
    // A strip of n points holds n - 2 triangles, and each one shares two points with the one
    // before, which flips its turning direction. The swap undoes that for odd k: k = 0 reads
    // points 0, 1, 2 and k = 1 reads 3, 2, 1. Without it every second triangle would seem to face
    // inward.
    for (int k = 0; k + 2 < st.n; ++k) {
      int a = k, b = k + 1, d = k + 2;
      if (k % 2) std::swap(a, d);
      auto P = [&](int i) { return CBiPoint{st.points[i].x, st.points[i].y, st.points[i].z}; };
      // Here * is the cross product. Its direction shows which way the triangle faces, and half
      // its length is the triangle's area.
      CBiVector cr = (P(b) - P(a)) * (P(d) - P(a));
      if (cr.length() < 1e-14) continue;  // a collapsed triangle at a pole
      CBiPoint centroid = P(a) + ((P(b) - P(a)) + (P(d) - P(a))) * (1.0 / 3);
      EXPECT_GT(cr % (centroid - c), 0) << "strip order turns every triangle outward";
      area += cr.length() / 2;
      ++triangles;
    }
  }
  // This guards the sums above: an empty or nearly empty facet set would otherwise pass the loop
  // without checking much.
  EXPECT_GT(triangles, 20);
  // Inscribed triangles within the chord tolerance: the area lies a little below 4 pi r^2.
  double exact = 4 * M_PI * r * r;
  EXPECT_LT(area, exact);
  // The allowed loss is 4 x 1e-4 / 0.02 = 0.02, so the triangles must cover more than 98 percent
  // of the sphere.
  EXPECT_GT(area, exact * (1 - 4 * tol / r));
  double ma, mv, ab, vb;
  ASSERT_EQ(body.mass_props(1e-4, &ma, &mv, &ab, &vb), 0);
  EXPECT_NEAR(mv, 4.0 / 3 * M_PI * r * r * r, 1e-4 * mv);
  EXPECT_NEAR(ma, exact, 1e-4 * exact);
  BiFacetDestroy(id);
  EXPECT_FALSE(body.has_facets());
}

TYPED_TEST(BodyContract, BlockFaceStripsCoverEachFaceAndFaceParamsRoundTrip) {
  CBiId id = SixInchBlock();
  double total = 0;
  for (CBiFace f = CBiBody(id).first_topology().first_face(); f.is(); f = f.next()) {
    SBiFacetStrip* strips;
    // No call to facet() comes first here, unlike in the sphere test: asking a face for its
    // polygons must give strips all the same.
    int n = f.polygons(&strips);
    ASSERT_GT(n, 0);
    double u0, u1, v0, v1;
    ASSERT_TRUE(f.param_bounds(&u0, &u1, &v0, &v1));
    CBiPoint p;
    CBiUnitVector nn;
    f.eval((u0 + u1) / 2, (v0 + v1) / 2, &p);
    f.normal((u0 + u1) / 2, (v0 + v1) / 2, &nn);
    // The outward normal points away from the block's centre.
    EXPECT_GT(nn % (p - CBiPoint{0.0127, 0.0254, 0.0381}), 0);
    double u, v;
    // param has to undo eval: the point made from the middle of the ranges must give the same
    // middle u and v back.
    ASSERT_TRUE(f.param(p, &u, &v));
    EXPECT_NEAR(u, (u0 + u1) / 2, 1e-9 * std::max(1.0, std::fabs(u1)));
    EXPECT_NEAR(v, (v0 + v1) / 2, 1e-9 * std::max(1.0, std::fabs(v1)));
    for (int s = 0; s < n; ++s)
      for (int k = 0; k + 2 < strips[s].n; ++k) {
        auto P = [&](int i) { return CBiPoint{strips[s].points[i].x, strips[s].points[i].y, strips[s].points[i].z}; };
        int a = k, b = k + 1, d = k + 2;
        if (k % 2) std::swap(a, d);
        CBiVector cr = (P(b) - P(a)) * (P(d) - P(a));
        // The strips are compared with the normal evaluated on the surface, so a face whose strips
        // and normal disagree fails even when its area is right.
        EXPECT_GT(cr % nn, 0) << "each triangle turns with the face's normal";
        total += cr.length() / 2;
      }
  }
  // The strips of all six faces together must cover the closed-form area, 0.01419352 square
  // metres. A gap would make the sum too small and an overlap too large. Planes need no allowance
  // for chords, so the limit is tight.
  EXPECT_NEAR(total, 2 * (0.0254 * 0.0508 + 0.0508 * 0.0762 + 0.0254 * 0.0762), 1e-8);
  std::vector<CBiPoint> pts;
  CBiEdge e = CBiBody(id).first_topology().first_edge();
  ASSERT_GE(e.points(&pts), 2);
  EXPECT_TRUE(Near(pts.front(), e.vertex_n(0).point(), 1e-7) || Near(pts.front(), e.vertex_n(1).point(), 1e-7));
}

TYPED_TEST(BodyContract, DatabaseRoundTripKeepsIdsAttributesAndFreeIds) {
  CBiId block = SixInchBlock();
  CBiId sphere = BiPrimitiveSphere({0, 0, 1}, 0.01);
  BiFacetTolerance(sphere, 2e-4);
  WalkedIds w = WalkIds(block);
  std::vector<CBiBBox> boxes;
  int k = 1;
  for (CBiId f : w.faces) {
    boxes.push_back(CBiFace(block, f).precise_bbox());
    CBiFace(block, f).mark_attach(k++);
  }
  CBiEdge(block, w.edges[3]).set_color(0, 1, 0);
  CBiEdge(block, w.edges[3]).set_layer("edges");
  CBiVertex(block, w.vertices[5]).select(0);
  // BiDatabaseSave appends to the vector and must leave the bytes already there alone. The
  // database therefore starts at offset 1, which is why the open below is given data() + 1 and
  // size() - 1.
  std::vector<uint8_t> bytes = {0xEE};  // appended after what the part file already holds
  ASSERT_EQ(BiDatabaseSave(bytes), 0);
  EXPECT_EQ(bytes[0], 0xEE);
  // Closing drops every body, so whatever is found after the open can only have come from the
  // bytes.
  BiDatabaseClose();
  EXPECT_EQ(BiDatabaseCount(), 0);
  EXPECT_FALSE(CBiBody(block).is());
  ASSERT_EQ(BiDatabaseOpen(bytes.data() + 1, bytes.size() - 1), 0) << BiError();
  ASSERT_EQ(BiDatabaseCount(), 2);
  // Bodies return in the order they were made, and an index past the last gives id 0.
  EXPECT_EQ(BiDatabaseIndexedBody(0), block);
  EXPECT_EQ(BiDatabaseIndexedBody(1), sphere);
  EXPECT_EQ(BiDatabaseIndexedBody(2), 0u);
  EXPECT_EQ(BiFacetTolerance(sphere), 2e-4);
  WalkedIds r = WalkIds(block);
  EXPECT_EQ(r.faces, w.faces);
  EXPECT_EQ(r.edges, w.edges);
  EXPECT_EQ(r.vertices, w.vertices);
  // Each stored box is matched to its face by id. This ties the id to the geometry, where the list
  // comparisons above only show that the same numbers exist.
  for (size_t i = 0; i < w.faces.size(); ++i) {
    CBiFace f(block, w.faces[i]);
    EXPECT_TRUE(SameBox(f.precise_bbox(), boxes[i], 1e-9)) << "the id names the same face";
    int32_t m;
    EXPECT_TRUE(f.mark_attached(&m));
    EXPECT_EQ(m, int32_t(i + 1));
  }
  double rr, g, b;
  EXPECT_TRUE(CBiEdge(block, w.edges[3]).get_color(&rr, &g, &b));
  EXPECT_EQ(g, 1.0);
  EXPECT_EQ(CBiEdge(block, w.edges[3]).layer(), "edges");
  EXPECT_TRUE(CBiVertex(block, w.vertices[5]).selected());
  double area, volume;
  CBiBody(block).mass_props(1e-6, &area, &volume, nullptr, nullptr);
  EXPECT_NEAR(volume, 9.8322384e-5, 1e-12);
  // The next id continues after every id of the saved database.
  CBiId fresh = SixInchBlock();
  for (CBiId f : WalkIds(fresh).faces) EXPECT_GT(f, w.vertices.back());
}

TYPED_TEST(BodyContract, BodyFilesCarryTheChosenBodiesUnderNewIds) {
  CBiId a = SixInchBlock();
  CBiId b = BiPrimitiveSphere({0, 0, 0}, 0.01);
  CBiFace(a, WalkIds(a).faces[0]).mark_attach(7);
  std::vector<uint8_t> file;
  // Only the block is named, so the sphere must stay out of the file. Import then adds to the open
  // database where BiDatabaseOpen replaces it: block, sphere and imported block make 3.
  ASSERT_EQ(BiDatabaseExport({a}, 80, file), 0);
  CBiIds got = BiDatabaseImport(file.data(), file.size());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0], a);
  EXPECT_NE(got[0], b);
  EXPECT_EQ(BiDatabaseCount(), 3);
  CBiBody in(got[0]);
  EXPECT_EQ(in.n_faces(), 6);
  int32_t m;
  // The mark travels with the face although its id does not, so the face is found by its place in
  // the walk.
  EXPECT_TRUE(in.first_topology().first_face().mark_attached(&m));
  EXPECT_EQ(m, 7);
  WalkedIds wa = WalkIds(a);
  std::set<uint64_t> ids(wa.faces.begin(), wa.faces.end());
  for (CBiId f : WalkIds(got[0]).faces) EXPECT_FALSE(ids.count(f)) << "imported ids are fresh";
  EXPECT_NE(BiDatabaseExport({CBiId{987654}}, 80, file), 0);
  EXPECT_NE(BiDatabaseExport({}, 80, file), 0);
}

TYPED_TEST(BodyContract, DamagedDatabaseIsRefusedAndKeepsTheOpenOne) {
  CBiId block = SixInchBlock();
  std::vector<uint8_t> good;
  ASSERT_EQ(BiDatabaseSave(good), 0);
  BiErrorSilent(1);
  // Every cut: each prefix is refused.
  for (size_t len = 0; len < good.size(); ++len) {
    EXPECT_NE(BiDatabaseOpen(good.data(), len), 0) << "cut at " << len;
    EXPECT_NE(BiError(), 0);
    ASSERT_TRUE(CBiBody(block).is()) << "a refused open keeps the open database";
  }
  // Every byte changed.
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    // XOR with a value other than zero changes the byte whatever it held. Every position must
    // therefore be covered by some check in the reader. Either error number passes, because damage
    // near the start may make the bytes look foreign.
    bad[i] ^= 0x5A;
    EXPECT_NE(BiDatabaseOpen(bad.data(), bad.size()), 0) << "byte " << i;
    int e = BiError();
    EXPECT_TRUE(e == kBiErrDatabaseDamaged || e == kBiErrDatabaseForeign) << e;
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_NE(BiDatabaseOpen(longer.data(), longer.size()), 0) << "trailing bytes";
  EXPECT_NE(BiDatabaseOpen(nullptr, 0), 0);
  // The untouched bytes must still open at the end, which shows that the refusals above came from
  // the changes.
  EXPECT_EQ(BiDatabaseOpen(good.data(), good.size()), 0);
}

TYPED_TEST(BodyContract, SilenceStatesAndHooks) {
  // Both silence setters return the previous state, so calling one is also the way to read it. The
  // first pair shows that the test starts with nothing silenced.
  EXPECT_EQ(BiErrorSilent(1), 0);
  EXPECT_EQ(BiErrorSilent(0), 1);
  EXPECT_EQ(BiProgressSilent(1), 0);
  EXPECT_EQ(BiProgressSilent(0), 1);
  gErrors.clear();
  EXPECT_EQ(BiHookErrorSet(RecordError), nullptr);
  EXPECT_EQ(BiPrimitiveBlock({0, 0, 0}, {0, 1, 1}), 0u) << "a flat block is refused";
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(gErrors, std::vector<int>{kBiErrBadArgument});
  BiErrorSilent(1);
  EXPECT_EQ(BiPrimitiveSphere({0, 0, 0}, -1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument) << "silenced failures still set the number";
  EXPECT_EQ(gErrors.size(), 1u) << "but do not call the hook";
  BiErrorSilent(0);
  EXPECT_NE(SixInchBlock(), 0u);
  EXPECT_EQ(BiError(), 0) << "a call that succeeds clears the number";
  EXPECT_EQ(BiBoolean(SixInchBlock(), SixInchBlock(), 4), 0u);
  EXPECT_EQ(BiError(), EBi_Error_) << "a boolean code outside 1..3";
  // Setting the number by hand goes through the same path as a failure, so the hook hears 331 too.
  BiErrorSet(331);
  EXPECT_EQ(BiError(), 331);
  EXPECT_EQ(gErrors.back(), 331);
  // Installing a hook returns the one it replaces. Passing null here removes RecordError, so later
  // tests do not write into gErrors.
  EXPECT_EQ(BiHookErrorSet(nullptr), RecordError);
  // Both switches are off when the state is saved and on when it is restored, so the two setters
  // below must report 0 as the previous value.
  CBiState saved = CBiState::Save();
  BiErrorSilent(1);
  BiProgressSilent(1);
  saved.Restore();
  EXPECT_EQ(BiErrorSilent(0), 0);
  EXPECT_EQ(BiProgressSilent(0), 0);
}

TYPED_TEST(BodyContract, TheDraftAngleSilhouetteIsTheModellersAndTheKitSaysNotAvailable) {
  CBiId id = SixInchBlock();
  CBiBody(id).face_n(0).select();
  // The silhouette at a draft angle (faces leaning from square to the pull): a plane has no
  // line of its own, so the modeller makes a copy with nothing selected.
  const CBiId made = BiDraftImprintSelected(id, CBiUnitVector(0, 0, 1), 0.1);
  if (!TypeParam::kModels) {
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(BiError(), kBiErrNotAvailable);
    EXPECT_EQ(BiDatabaseCount(), 1) << "no body was made";
    return;
  }
  ASSERT_NE(made, 0u);
  EXPECT_EQ(BiDatabaseCount(), 2);
  // An equal edge count shows that nothing was imprinted on the copy.
  EXPECT_EQ(CBiBody(made).n_edges(), CBiBody(id).n_edges());
  for (int i = 0; i < CBiBody(made).n_edges(); ++i) EXPECT_FALSE(CBiBody(made).edge_n(i).selected()) << i;
}

TYPED_TEST(BodyContract, CurveProjectionRefusesWhatItCannotProjectAndMakesNothing) {
  CBiId block = SixInchBlock();
  const CBiUnitVector down(0, 0, -1);
  // No shape list completed yet in this database's session: nothing to project.
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiBodyProjCurve(block, CBiId{}, down), 0u);
  EXPECT_EQ(BiError(), EBi_Error_) << "an empty shape list";
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  // The line runs at z = 0.1, above the block's top at 0.0762, and stays inside its 0.0254 by
  // 0.0508 outline, so projecting it down does meet the block. An empty curve id in the calls
  // below means the curves come from this shape list.
  ASSERT_EQ(BiShapeEdgeLine({0.005, 0.01, 0.1}, {0.02, 0.04, 0.1}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  struct Case {
    const char* what;
    CBiId body, curve;
    CBiUnitVector direction;
    int error;
  };
  const CBiId sphere = BiPrimitiveSphere({0, 0, 0}, 0.01);
  ASSERT_NE(sphere, 0u);
  CBiUnitVector notFinite;
  // The component is overwritten after construction, so the NaN reaches the call as it is.
  notFinite.x = std::nan("");
  const Case cases[] = {
      {"no body", CBiId{}, CBiId{}, down, kBiErrBadArgument},
      {"a body that is gone", CBiId{block + 1000}, CBiId{}, down, kBiErrNoSuchBody},
      {"a curve body that is gone", block, CBiId{block + 1000}, down, kBiErrNoSuchBody},
      {"the body as its own curves", block, block, down, kBiErrWrongKind},
      {"curves of a body without edges", block, sphere, down, kBiErrWrongKind},
      {"a direction that is not finite", block, CBiId{}, notFinite, kBiErrBadArgument},
  };
  // The same errors are expected from both implementations, so the arguments have to be checked
  // before the modeller is asked. The number is cleared before each case so that one left by an
  // earlier case cannot pass for this one.
  for (const Case& c : cases) {
    BiErrorSet(0);
    EXPECT_EQ(BiBodyProjCurve(c.body, c.curve, c.direction), 0u) << c.what;
    EXPECT_EQ(BiError(), c.error) << c.what;
  }
  BiErrorSet(0);
  const CBiId made = BiBodyProjCurve(block, CBiId{}, down);
  if (TypeParam::kModels) {
    EXPECT_NE(made, 0u) << BiError();
    EXPECT_EQ(BiDatabaseCount(), 3) << "one wire body of the projected line";
    BiErrorSet(0);
    EXPECT_EQ(BiBodyProjCurve(made, CBiId{}, down), 0u) << "nothing lands on a wire body";
    EXPECT_EQ(BiError(), kBiErrWrongKind);
  } else {
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(BiError(), kBiErrNotAvailable) << "the test kit projects nothing";
    EXPECT_EQ(BiDatabaseCount(), 2) << "no body was made";
    bi::SetTestKitFacetBlocks(true);
    const CBiId faceted = SixInchBlock();
    // The switch goes back before the assertion that follows, since a failed ASSERT leaves the
    // test at once and would otherwise leave later blocks faceted.
    bi::SetTestKitFacetBlocks(false);
    ASSERT_TRUE(CBiBody(faceted).is_facet_body());
    BiErrorSet(0);
    EXPECT_EQ(BiBodyProjCurve(faceted, CBiId{}, down), 0u);
    EXPECT_EQ(BiError(), kBiErrWrongKind) << "a facet body, refused before the modeller is asked";
  }
}

// A shape list of unit squares (metres) at the given heights, one shape each.
static void SquareList(std::initializer_list<double> heights) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  for (double z : heights) {
    ASSERT_EQ(BiShapeBegin(), 0);
    const CBiPoint c[4] = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
    // The modulo closes each square: the last edge runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(BiShapeEdgeLine(c[i], c[(i + 1) % 4]), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
  }
  ASSERT_EQ(BiShapeListEnd(), 0);
}

TYPED_TEST(BodyContract, LoftsOutOfOrderOrShortOfChainsAndCapsOfNoSheetAreRefused) {
  EXPECT_EQ(BiShapeLoftEnd(), 0u);
  EXPECT_EQ(BiError(), EBi_Error_);
  BiShapeLoft();
  EXPECT_EQ(BiError(), EBi_Error_);
  // A span of one chain, then an end with the second span missing.
  ASSERT_EQ(BiShapeLoftBegin(2, 0, 1), 0);
  SquareList({0});
  BiShapeLoft();
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  SquareList({0, 1});
  BiShapeLoft();
  EXPECT_EQ(BiError(), 0);
  EXPECT_EQ(BiShapeLoftEnd(), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiShapeLoftEnd(), 0u) << "the loft was cleared";
  EXPECT_EQ(BiError(), EBi_Error_);
  BiShapeLoftBegin(0, 0, 1);
  EXPECT_EQ(BiError(), kBiErrBadArgument);

  CBiId block = SixInchBlock();
  // The block is already a solid, so there is no open sheet to cap.
  EXPECT_EQ(BiSolidifyCap(block), 0u);
  EXPECT_EQ(BiError(), kBiErrWrongKind);

  // The one-shot loft of two unit squares one apart: a unit cube, or none from the test kit.
  SquareList({0, 1});
  const CBiId cube = BiShapeLoft(1, 0, 1);
  if (!TypeParam::kModels) {
    EXPECT_EQ(cube, 0u);
    EXPECT_EQ(BiError(), kBiErrNotAvailable);
    EXPECT_EQ(BiDatabaseCount(), 1);
    return;
  }
  ASSERT_NE(cube, 0u) << BiError();
  EXPECT_EQ(CBiBody(cube).check(), 0);
  double v = 0;
  ASSERT_EQ(CBiBody(cube).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  EXPECT_NEAR(v, 1, 1e-9);
  EXPECT_EQ(BiShapeLoft(2, 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
}

// The open tube lofted between two squares, capped: the unit cube again; a sheet whose edge
// does not lie in one plane cannot be capped.
TEST(OcctCaps, AnOpenTubeBetweenTwoSquaresCapsIntoAUnitCube) {
  if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  SquareList({0, 1});
  // With 0 as the last argument the loft stays an open sheet of type 5; with 1, as in the test
  // above, the same two squares give the solid cube.
  const CBiId tube = BiShapeLoft(1, 0, 0);
  ASSERT_NE(tube, 0u) << BiError();
  EXPECT_EQ(CBiBody(tube).type(), 5);
  const CBiId cube = BiSolidifyCap(tube);
  ASSERT_NE(cube, 0u) << BiError();
  EXPECT_EQ(CBiBody(cube).check(), 0);
  EXPECT_GE(CBiBody(cube).type(), 9);
  double v = 0;
  ASSERT_EQ(CBiBody(cube).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  EXPECT_NEAR(v, 1, 1e-9);
  // Capping makes a new body and must not turn the input into a solid.
  EXPECT_EQ(CBiBody(tube).type(), 5) << "the sheet stays";

  // A saddle: one face bounded by a skew quadrilateral.
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  // The corners (0,0,0), (1,0,0) and (0,1,1) lie in the plane z = y, but the fourth, (1,1,0), does
  // not, so no flat cap fits this outline. The error is kBiErrNotDone and not kBiErrWrongKind: the
  // body is a sheet, but the operation fails on its shape.
  ASSERT_EQ(BiShapeEdgeLine({0, 0, 0}, {1, 0, 0}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeLine({0, 1, 1}, {1, 1, 0}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId saddle = BiShapeLoft(1, 0, 0);
  ASSERT_NE(saddle, 0u) << BiError();
  EXPECT_EQ(BiSolidifyCap(saddle), 0u);
  EXPECT_EQ(BiError(), kBiErrNotDone);
  BiDatabaseClose();
}

// Sheets of the plane and of revolved edges, measured by Pappus: a line at distance r from the
// axis sweeps 2 pi r h, a square's outline its perimeter times the path of its centroid.
TYPED_TEST(BodyContract, PlanesAndRevolvedEdgesAreSheetsOfTheirClosedFormAreas) {
  // The point is the centre of the square and the length of the direction is half its side: 0.5
  // gives a side of 1, so x runs from 0.5 to 1.5 and y from 1.5 to 2.5. The result is looked at
  // only after the refusals, which both implementations must give.
  const CBiId plane = BiShapePlane({1, 2, 3}, CBiUnitVector(0, 0, 1), CBiVector(0, 0.5, 0), 1);
  struct Bad {
    const char* what;
    CBiVector direction;
    int option;
  };
  for (const Bad& b : {Bad{"along the normal", CBiVector(0, 0, 2), 1}, Bad{"no length", CBiVector(0, 0, 0), 1},
                       Bad{"option 2", CBiVector(1, 0, 0), 2}}) {
    EXPECT_EQ(BiShapePlane({0, 0, 0}, CBiUnitVector(0, 0, 1), b.direction, b.option), 0u) << b.what;
    EXPECT_EQ(BiError(), kBiErrBadArgument) << b.what;
  }
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeLine({0.5, 0, 0}, {0.5, 0, 2}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeRevolve2({0, 0, 0}, CBiUnitVector(0, 0, 1), 0), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  // The line stands at distance 0.5 from the axis and is 2 long, so a full turn sweeps 2 pi x 0.5
  // x 2 = 2 pi.
  const CBiId tube = BiShapeRevolve2({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * M_PI);
  if (!TypeParam::kModels) {
    EXPECT_EQ(plane, 0u);
    EXPECT_EQ(tube, 0u);
    EXPECT_EQ(BiError(), kBiErrNotAvailable);
    return;
  }
  // The lambda returns a value, so it has to use EXPECT; ASSERT compiles only where the function
  // returns void.
  auto area = [](CBiId id) {
    double a = 0;
    EXPECT_EQ(CBiBody(id).mass_props(1e-8, &a, nullptr, nullptr, nullptr), 0);
    return a;
  };
  ASSERT_NE(plane, 0u) << BiError();
  EXPECT_EQ(CBiBody(plane).type(), 5);
  EXPECT_EQ(CBiBody(plane).check(), 0);
  EXPECT_NEAR(area(plane), 1, 1e-12);
  EXPECT_TRUE(SameBox(CBiBody(plane).precise_bbox(), CBiBBox{{0.5, 1.5, 3}, {1.5, 2.5, 3}}, 1e-7));
  ASSERT_NE(tube, 0u) << BiError();
  EXPECT_EQ(CBiBody(tube).type(), 5);
  EXPECT_EQ(CBiBody(tube).check(), 0);
  EXPECT_NEAR(area(tube), 2 * M_PI * 0.5 * 2, 1e-9);
  // A negative angle turns the other way and is valid, unlike 0. Half a turn sweeps pi, and the
  // area stays positive.
  const CBiId half = BiShapeRevolve2({0, 0, 0}, CBiUnitVector(0, 0, 1), -M_PI);
  ASSERT_NE(half, 0u) << BiError();
  EXPECT_NEAR(area(half), M_PI, 1e-9);

  // A closed square x 1..2, z 0..1 turned a full turn about z stays a sheet: 4 x 2 pi 1.5.
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  const CBiPoint c[4] = {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(BiShapeEdgeLine(c[i], c[(i + 1) % 4]), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId ring = BiShapeRevolve2({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * M_PI);
  ASSERT_NE(ring, 0u) << BiError();
  EXPECT_EQ(CBiBody(ring).type(), 5) << "no solid";
  EXPECT_NEAR(area(ring), 4 * 2 * M_PI * 1.5, 1e-8);
}

TYPED_TEST(BodyContract, AttributeDefinitionsAreNamedOnce) {
  const int fields[] = {1, 2};
  // The definition is not deleted at the end, so the name includes the type's own name. With one
  // fixed name the second run could meet the definition of the first and be refused as a
  // duplicate.
  const std::string name = std::string("KvTestAttr") + typeid(TypeParam).name();
  BiAttrDef d = BiAttributeDefCreate(name.c_str(), 2, fields);
  EXPECT_NE(d, 0u);
  EXPECT_EQ(BiAttributeDefFind(name.c_str()), d);
  // A name in use gives 0 and kBiErrAttributeDef, even when the fields are the same; the existing
  // number is not handed out again. To get that, a caller uses BiAttributeDefFind.
  EXPECT_EQ(BiAttributeDefCreate(name.c_str(), 2, fields), 0u);
  EXPECT_EQ(BiError(), kBiErrAttributeDef);
  // Field type 9 is unknown, so the whole definition is refused.
  const int bad[] = {9};
  EXPECT_EQ(BiAttributeDefCreate("KvBadAttr", 1, bad), 0u);
  std::vector<int> got;
  EXPECT_EQ(BiAttributeDefFields(d, got), 0);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

}  // namespace
