// The id rule through the real modeller's booleans, blends and transforms. Outside oracles:
// OpenCASCADE's own BRepCheck_Analyzer (CBiBody::check) and closed-form volumes.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "solids/bi/body_store.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

class OcctBodies : public BiTest<OcctImpl> {
 protected:
  static double Volume(CBiId b) {
    double area = 0, volume = 0;
    EXPECT_EQ(CBiBody(b).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
    return volume;
  }
  static std::map<uint64_t, CBiBBox> FaceBoxes(CBiId b) {
    std::map<uint64_t, CBiBBox> m;
    for (CBiId f : WalkIds(b).faces) m[f] = CBiFace(b, f).precise_bbox();
    return m;
  }
  static void MarkFaces(CBiId b) {
    int mark = 1;
    for (CBiFace f = CBiBody(b).first_topology().first_face(); f.is(); f = f.next()) f.mark_attach(mark++);
  }
  // The first edge of the block parallel to z.
  static CBiEdge VerticalEdge(CBiId b) {
    for (CBiEdge e = CBiBody(b).first_topology().first_edge(); e.is(); e = e.next()) {
      CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
      if (std::fabs(p.x - q.x) < 1e-12 && std::fabs(p.y - q.y) < 1e-12) return e;
    }
    return CBiEdge();
  }
};

constexpr double s = 0.01;  // one centimetre: the blocks below are in units of s

TEST_F(OcctBodies, UnionKeepsTheIdsOfFacesThatComeOutWholeAndLeavesItsInputs) {
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, s, s});
  CBiId b = BiPrimitiveBlock({s, 0.25 * s, 0.25 * s}, {3 * s, 0.75 * s, 0.75 * s});
  MarkFaces(a);
  auto boxesA = FaceBoxes(a), boxesB = FaceBoxes(b);
  WalkedIds wa = WalkIds(a), wb = WalkIds(b);
  CBiId u = BiBoolean(a, b, kBiUnion);
  ASSERT_NE(u, 0u) << BiError();
  EXPECT_NE(u, a);
  EXPECT_NE(u, b);
  EXPECT_EQ(CBiBody(u).check(), 0) << "the union passes BRepCheck_Analyzer";
  EXPECT_NEAR(Volume(u), (2 + 0.5 - 0.25) * s * s * s, 1e-12);
  // Both inputs are still whole, with their old ids.
  EXPECT_EQ(WalkIds(a).faces, wa.faces);
  EXPECT_EQ(WalkIds(b).faces, wb.faces);
  EXPECT_NEAR(Volume(a), 2 * s * s * s, 1e-12);

  // Each of A's six faces and five of B's come out as one face each: 11 faces, all with the
  // ids they had; B's face inside A is gone.
  WalkedIds wu = WalkIds(u);
  ASSERT_EQ(wu.faces.size(), 11u);
  std::set<uint64_t> unique(wu.faces.begin(), wu.faces.end());
  EXPECT_EQ(unique.size(), 11u);
  int fromA = 0, fromB = 0;
  for (CBiId f : wu.faces) {
    CBiBBox box = CBiFace(u, f).precise_bbox();
    if (boxesA.count(f)) {
      ++fromA;
      EXPECT_TRUE(SameBox(box, boxesA[f], 1e-9)) << "a kept id names the same face";
      int32_t m;
      EXPECT_TRUE(CBiFace(u, f).mark_attached(&m)) << "marks follow the face";
    } else {
      ASSERT_TRUE(boxesB.count(f)) << "no face of this union is new";
      ++fromB;
      // A face of B trimmed by A: inside B's old face, and outside A's interior in x.
      EXPECT_GE(box.minpnt.x, boxesB[f].minpnt.x - 1e-9);
      EXPECT_LE(box.maxpnt.x, boxesB[f].maxpnt.x + 1e-9);
      EXPECT_GE(box.maxpnt.x, 2 * s - 1e-9);
    }
  }
  EXPECT_EQ(fromA, 6);
  EXPECT_EQ(fromB, 5);
  // The edges where B meets A's end face are new: their ids are above every input id.
  uint64_t maxInput = std::max(*std::max_element(wa.vertices.begin(), wa.vertices.end()),
                               *std::max_element(wb.vertices.begin(), wb.vertices.end()));
  int newEdges = 0;
  for (CBiId e : WalkIds(u).edges) newEdges += e > maxInput;
  EXPECT_EQ(newEdges, 4);
  BiBodyDestroy(a);
  BiBodyDestroy(b);
  EXPECT_TRUE(CBiBody(u).is());
}

TEST_F(OcctBodies, SubtractionAndIntersectionWithAMovedTool) {
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, 2 * s, s});
  CBiId tool = BiPrimitiveSphere({0, 0, 0}, 0.5 * s);
  trMatrix m;
  m.m[0][3] = s, m.m[1][3] = s, m.m[2][3] = s;  // the sphere's centre onto the top face
  ClassifyMatrix(m);
  CBiId cut = BiBoolean(a, tool, kBiSubtraction, CBiTransform(m));
  ASSERT_NE(cut, 0u) << BiError();
  EXPECT_EQ(CBiBody(cut).check(), 0);
  const double half = 2.0 / 3 * M_PI * std::pow(0.5 * s, 3);
  EXPECT_NEAR(Volume(cut), 4 * s * s * s - half, 1e-11);
  EXPECT_EQ(CBiBody(cut).n_faces(), 7) << "six faces and the spherical dimple";
  // The top face has a hole now but is still one face: it keeps its id.
  std::set<uint64_t> before;
  for (CBiId f : WalkIds(a).faces) before.insert(f);
  int kept = 0;
  for (CBiId f : WalkIds(cut).faces) kept += before.count(f);
  EXPECT_EQ(kept, 6);
  CBiId common = BiBoolean(a, tool, kBiIntersection, CBiTransform(m));
  ASSERT_NE(common, 0u);
  EXPECT_EQ(CBiBody(common).check(), 0);
  EXPECT_NEAR(Volume(common), half, 1e-11);
  EXPECT_TRUE(SameBox(CBiBody(tool).precise_bbox(), CBiBBox{{-0.5 * s, -0.5 * s, -0.5 * s}, {0.5 * s, 0.5 * s, 0.5 * s}}, 1e-7))
      << "the tool itself did not move";
  // Disjoint bodies intersect in nothing.
  CBiId far = BiPrimitiveBlock({10 * s, 0, 0}, {11 * s, s, s});
  BiErrorSilent(1);
  EXPECT_EQ(BiBoolean(a, far, kBiIntersection), 0u);
  EXPECT_EQ(BiError(), kBiErrEmptyResult);
}

TEST_F(OcctBodies, RoundOfOneVerticalEdgeAddsOneNewFaceAndKeepsTheSixMarkedFaces) {
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, 3 * s, 4 * s});
  MarkFaces(a);
  std::map<uint64_t, int32_t> marks;
  for (CBiId f : WalkIds(a).faces) CBiFace(a, f).mark_attached(&marks[f]);
  BiErrorSilent(1);
  EXPECT_EQ(BiRound(a, 0.2 * s), 0u) << "no edge selected";
  EXPECT_EQ(BiError(), kBiErrNoSelection);
  BiErrorSilent(0);
  CBiEdge e = VerticalEdge(a);
  ASSERT_TRUE(e.is());
  e.select(0);
  const double r = 0.5 * s;
  CBiId round = BiRound(a, r);
  ASSERT_NE(round, 0u) << BiError();
  EXPECT_EQ(CBiBody(round).check(), 0);
  EXPECT_NEAR(Volume(round), 24 * s * s * s - (r * r - M_PI * r * r / 4) * 4 * s, 1e-11);
  WalkedIds w = WalkIds(round);
  ASSERT_EQ(w.faces.size(), 7u);
  int old = 0;
  CBiId blend;
  for (CBiId f : w.faces) {
    if (marks.count(f)) {
      ++old;
      int32_t m;
      ASSERT_TRUE(CBiFace(round, f).mark_attached(&m));
      EXPECT_EQ(m, marks[f]) << "the face keeps its id and its mark";
    } else {
      blend = f;
    }
  }
  EXPECT_EQ(old, 6);
  ASSERT_NE(blend, 0u);
  EXPECT_GT(blend, WalkIds(a).vertices.back()) << "the blend face's id is new";
  CBiBBox bb = CBiFace(round, blend).precise_bbox();
  EXPECT_NEAR(bb.maxpnt.z - bb.minpnt.z, 4 * s, 1e-7) << "the blend runs the edge's length";
  EXPECT_TRUE(e.is()) << "the input and its edge stay";
  EXPECT_EQ(CBiBody(a).n_faces(), 6);
}

TEST_F(OcctBodies, ChamferOfOneEdge) {
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, 3 * s, 4 * s});
  VerticalEdge(a).select(0);
  const double d = 0.5 * s;
  CBiId ch = BiChamfer(a, d);
  ASSERT_NE(ch, 0u) << BiError();
  EXPECT_EQ(CBiBody(ch).check(), 0);
  EXPECT_EQ(CBiBody(ch).n_faces(), 7);
  EXPECT_NEAR(Volume(ch), 24 * s * s * s - d * d / 2 * 4 * s, 1e-11);
  std::set<uint64_t> before;
  for (CBiId f : WalkIds(a).faces) before.insert(f);
  int kept = 0;
  for (CBiId f : WalkIds(ch).faces) kept += before.count(f);
  EXPECT_EQ(kept, 6);
}

TEST_F(OcctBodies, BodiesReadBackFromADatabasePassTheCheckWithTheirIds) {
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, s, s});
  CBiId b = BiPrimitiveSphere({2 * s, 0.5 * s, 0.5 * s}, 0.4 * s);
  CBiId u = BiBoolean(a, b, kBiUnion);
  ASSERT_NE(u, 0u);
  VerticalEdge(a).select(0);
  CBiId r = BiRound(a, 0.1 * s);
  ASSERT_NE(r, 0u);
  trMatrix m;
  m.m[0][0] = 0, m.m[0][1] = -1, m.m[1][0] = 1, m.m[1][1] = 0, m.m[2][3] = 0.5;
  ClassifyMatrix(m);
  CBiId t = BiTransformAffine(r, CBiTransform(m));
  ASSERT_NE(t, 0u);
  std::map<uint64_t, std::map<uint64_t, CBiBBox>> boxes;
  std::map<uint64_t, double> volumes;
  for (CBiId id : {a, b, u, r, t}) {
    EXPECT_EQ(CBiBody(id).check(), 0) << id;
    boxes[id] = FaceBoxes(id);
    volumes[id] = Volume(id);
  }
  std::vector<uint8_t> db;
  ASSERT_EQ(BiDatabaseSave(db), 0);
  BiDatabaseClose();
  ASSERT_EQ(BiDatabaseOpen(db.data(), db.size()), 0) << BiError();
  ASSERT_EQ(BiDatabaseCount(), 5);
  for (int i = 0; i < BiDatabaseCount(); ++i) {
    CBiId id = BiDatabaseIndexedBody(i);
    ASSERT_TRUE(boxes.count(id));
    EXPECT_EQ(CBiBody(id).check(), 0) << "read back: " << id;
    auto now = FaceBoxes(id);
    ASSERT_EQ(now.size(), boxes[id].size());
    for (auto& [f, box] : boxes[id]) EXPECT_TRUE(SameBox(now[f], box, 1e-9)) << "face " << f;
    EXPECT_NEAR(Volume(id), volumes[id], 1e-12);
  }
}

int gStops = 0, gSpins = 0;

TEST_F(OcctBodies, AnInterruptHookStopsABooleanWithAnErrorUnlessProgressIsSilenced) {
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, 2 * s, s});
  CBiId b = BiPrimitiveSphere({s, s, s}, 0.5 * s);
  gSpins = 0;
  BiHookSpinCursorSet(+[] { ++gSpins; });
  CBiId ok = BiBoolean(a, b, kBiSubtraction);
  ASSERT_NE(ok, 0u);
  EXPECT_GT(gSpins, 0) << "long work spins the cursor";
  gStops = 0;
  BiHookInterruptSet(+[] { return ++gStops >= 1 ? 1 : 0; });
  int count = BiDatabaseCount();
  BiErrorSilent(1);
  EXPECT_EQ(BiBoolean(a, b, kBiSubtraction), 0u);
  EXPECT_EQ(BiError(), kBiErrInterrupted);
  EXPECT_GT(gStops, 0);
  EXPECT_EQ(BiDatabaseCount(), count) << "a stopped call makes no body";
  EXPECT_TRUE(CBiBody(a).is());
  gStops = 0;
  BiProgressSilent(1);
  EXPECT_NE(BiBoolean(a, b, kBiSubtraction), 0u) << "silenced progress asks no one";
  EXPECT_EQ(gStops, 0);
  BiProgressSilent(0);
}

TEST_F(OcctBodies, SphereShowsNoSeamOrPoleAndBlockEdgesStayStraight) {
  CBiId sp = BiPrimitiveSphere({0, 0, 0}, s);
  CBiBody body(sp);
  EXPECT_EQ(body.n_edges(), 0) << "the seam and the degenerated pole edges are no edges";
  EXPECT_EQ(body.n_vertices(), 0);
  EXPECT_EQ(body.first_topology().first_face().n_edges(), 0);
  EXPECT_EQ(body.check(), 0);
  // Through a general map the sphere becomes an ellipsoid, still without edges.
  trMatrix m;
  m.m[0][0] = 2;
  ClassifyMatrix(m);
  CBiId ell = BiTransformNonAffine(sp, CBiTransform(m));
  ASSERT_NE(ell, 0u);
  EXPECT_EQ(CBiBody(ell).n_edges(), 0);
  EXPECT_EQ(CBiBody(ell).check(), 0);
  double area, volume;
  CBiBody(ell).mass_props(1e-6, &area, &volume, nullptr, nullptr);
  // A general map turns the sphere into an approximating B-spline surface (a few parts in a
  // million here), so the volume is that of the approximation.
  EXPECT_NEAR(volume, 2 * 4.0 / 3 * M_PI * s * s * s, 1e-5 * volume);
}

}  // namespace

namespace {

// A body file holding a cylinder (radius 5 mm, height 30 mm, axis z through (10, 20) mm) that
// OpenCASCADE's own BinTools wrote: three faces and two circular edges; the seam is no edge.
TEST_F(OcctBodies, CylinderFromABodyFileHasThreeFacesAndTwoCircularEdges) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/cylinder.kvbidb", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CBiIds got = BiDatabaseImport(bytes.data(), bytes.size());
  ASSERT_EQ(got.size(), 1u) << BiError();
  CBiBody cyl(got[0]);
  EXPECT_EQ(cyl.check(), 0);
  EXPECT_EQ(cyl.n_faces(), 3);
  EXPECT_EQ(cyl.n_edges(), 2);
  EXPECT_EQ(cyl.n_vertices(), 2);
  for (CBiEdge e = cyl.first_topology().first_edge(); e.is(); e = e.next()) {
    EXPECT_EQ(e.n_faces(), 2) << "each circle bounds the side and one end";
    std::vector<CBiPoint> pts;
    ASSERT_GT(e.points(&pts), 8);
    for (const CBiPoint& p : pts) EXPECT_NEAR(std::hypot(p.x - 0.01, p.y - 0.02), 0.005, 1e-9);
    EXPECT_NEAR(std::fabs(pts.front().z - 0.015), 0.015, 1e-12);
  }
  double area, volume;
  ASSERT_EQ(cyl.mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
  EXPECT_NEAR(volume, M_PI * 0.005 * 0.005 * 0.03, 1e-12);
  EXPECT_NEAR(area, 2 * M_PI * 0.005 * (0.005 + 0.03), 1e-10);
  // Its facets close the surface: their area approaches the exact one from below.
  BiFacetTolerance(got[0], 1e-5);
  double facetArea = 0;
  for (CBiFace f = cyl.first_topology().first_face(); f.is(); f = f.next()) {
    SBiFacetStrip* st;
    int n = f.polygons(&st);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k + 2 < st[i].n; ++k) {
        auto P = [&](int j) { return CBiPoint{st[i].points[j].x, st[i].points[j].y, st[i].points[j].z}; };
        facetArea += ((P(k + 1) - P(k)) * (P(k + 2) - P(k))).length() / 2;
      }
  }
  EXPECT_LT(facetArea, area);
  EXPECT_GT(facetArea, area * (1 - 4 * 1e-5 / 0.005));
}

}  // namespace

namespace {

// A one-body database with its shape bytes changed by `edit` and every length and checksum made
// right again, so that the change reaches the module's reader as a part file could bring it.
std::vector<uint8_t> WithShape(const std::vector<uint8_t>& db, const std::function<void(std::string&)>& edit) {
  auto get32 = [&](size_t at) {
    return uint32_t(db[at]) | uint32_t(db[at + 1]) << 8 | uint32_t(db[at + 2]) << 16 | uint32_t(db[at + 3]) << 24;
  };
  auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  constexpr size_t kHeader = 28;
  const uint32_t plen = get32(kHeader);
  const size_t payAt = kHeader + 4;
  // The shape is the payload's tail, after its length and checksum; OpenCASCADE's binary shape
  // opens with its version line.
  const std::string marker = "\nOpen CASCADE Topology";
  const auto found = std::search(db.begin() + long(payAt), db.end(), marker.begin(), marker.end());
  EXPECT_NE(found, db.end());
  const size_t shapeAt = size_t(found - db.begin());
  EXPECT_EQ(size_t(get32(shapeAt - 8)), payAt + plen - shapeAt) << "the shape's length field";
  std::string shape(db.begin() + long(shapeAt), db.begin() + long(payAt + plen));
  edit(shape);
  std::vector<uint8_t> pay(db.begin() + long(payAt), db.begin() + long(shapeAt - 8));
  put32(pay, uint32_t(shape.size()));
  put32(pay, bi::Crc32(reinterpret_cast<const uint8_t*>(shape.data()), shape.size()));
  pay.insert(pay.end(), shape.begin(), shape.end());
  std::vector<uint8_t> out(db.begin(), db.begin() + long(kHeader));
  put32(out, uint32_t(pay.size()));
  out.insert(out.end(), pay.begin(), pay.end());
  put32(out, bi::Crc32(pay.data(), pay.size()));
  return out;
}

void ReplaceOnce(std::string& s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

// Shape bytes from a part file: bounded before OpenCASCADE sees them, read in a child process,
// and taken only when OpenCASCADE's check finds the shape valid. Each refusal names its reason
// and keeps the database that was open.
TEST_F(OcctBodies, DamagedShapeBytesBehindRightChecksumsAreRefusedWithTheirReason) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {s, s, s});
  ASSERT_NE(block, 0u);
  CBiId u = BiBoolean(block, BiPrimitiveSphere({s, s, s}, 0.5 * s), kBiUnion);
  ASSERT_NE(u, 0u);
  std::vector<uint8_t> good;
  ASSERT_EQ(BiDatabaseExport({u}, 0, good), 0);
  ASSERT_EQ(BiDatabaseImport(good.data(), good.size()).size(), 1u) << BiErrorReason();

  void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(m, nullptr);
  auto invalid = reinterpret_cast<int (*)(uint8_t*, int)>(dlsym(m, "BiTestOcctInvalidShapeBytes"));
  dlclose(m);
  ASSERT_NE(invalid, nullptr);
  std::string badBox(65536, '\0');
  const int n = invalid(reinterpret_cast<uint8_t*>(badBox.data()), int(badBox.size()));
  ASSERT_GT(n, 0);
  badBox.resize(size_t(n));
  // An edge on a B-spline whose pole count, inside its record, asks for 200,000,000 poles
  // (4.8 GB) in a block of a few hundred bytes: its table's count of one record is right.
  // Likewise a meshed box whose first triangulation counts 100,000,000 nodes.
  auto bsplineBytes = reinterpret_cast<int (*)(uint8_t*, int)>(dlsym(m, "BiTestOcctBSplineEdgeShapeBytes"));
  ASSERT_NE(bsplineBytes, nullptr);
  std::string hugeSpline(65536, '\0');
  const int ns = bsplineBytes(reinterpret_cast<uint8_t*>(hugeSpline.data()), int(hugeSpline.size()));
  ASSERT_GT(ns, 0);
  hugeSpline.resize(size_t(ns));
  {
    // The record: type 7, rational, periodic, degree (2 bytes), then the pole count (4 bytes,
    // least significant first).
    const size_t at = hugeSpline.find("Curves 1\n");
    ASSERT_NE(at, std::string::npos);
    const size_t rec = at + 9;
    ASSERT_EQ(hugeSpline[rec], '\x07');
    ASSERT_EQ(hugeSpline.substr(rec + 5, 4), std::string("\x04\0\0\0", 4));
    const uint32_t poles = 200000000;
    for (int i = 0; i < 4; ++i) hugeSpline[rec + 5 + size_t(i)] = char(poles >> (8 * i));
  }
  auto meshedBytes = reinterpret_cast<int (*)(uint8_t*, int)>(dlsym(m, "BiTestOcctMeshedBoxShapeBytes"));
  ASSERT_NE(meshedBytes, nullptr);
  std::string hugeMesh(1 << 20, '\0');
  const int nm = meshedBytes(reinterpret_cast<uint8_t*>(hugeMesh.data()), int(hugeMesh.size()));
  ASSERT_GT(nm, 0);
  hugeMesh.resize(size_t(nm));
  {
    // The record: node count, triangle count (4 bytes each, least significant first). The
    // table's header is the last "Triangulations " (the first ends "PolygonOnTriangulations ").
    const size_t at = hugeMesh.rfind("Triangulations ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(hugeMesh[at - 1], 'n');
    const size_t rec = hugeMesh.find('\n', at) + 1;
    ASSERT_GT(std::atoi(hugeMesh.c_str() + at + 15), 0) << "the box has no triangulation";
    ASSERT_EQ(hugeMesh.substr(rec, 4), std::string("\x04\0\0\0", 4));
    const uint32_t nodes = 100000000;
    for (int i = 0; i < 4; ++i) hugeMesh[rec + size_t(i)] = char(nodes >> (8 * i));
  }

  struct Case {
    const char* name;
    std::function<void(std::string&)> edit;
    const char* reason;
  };
  const Case cases[] = {
      {"a version OpenCASCADE never wrote",
       [](std::string& b) { ReplaceOnce(b, "Topology V4,", "Topology V9,"); }, "not of a known version"},
      {"a curve count beyond its table's bytes",
       [](std::string& b) {
         const size_t at = b.find("Curves ");
         ASSERT_NE(at, std::string::npos);
         b.replace(at + 7, b.find('\n', at) - at - 7, "2000000000");
       },
       "Curves table counts 2000000000 records"},
      {"no shape table", [](std::string& b) { ReplaceOnce(b, "TShapes ", "TShapez "); }, "no TShapes table"},
      {"shape records of garbage",
       [](std::string& b) {
         const size_t at = b.find("TShapes ");
         ASSERT_NE(at, std::string::npos);
         const size_t from = b.find('\n', at) + 1;
         std::fill(b.begin() + long(from), b.end(), '\xff');
       },
       "reader"},
      {"a shape OpenCASCADE's check refuses", [&](std::string& b) { b = badBox; }, "check finds the shape invalid"},
      {"a B-spline record asking for gigabytes", [&](std::string& b) { b = hugeSpline; },
       "curve 1 counts 200000000 poles and 2 knots in "},
      {"a triangulation asking for gigabytes", [&](std::string& b) { b = hugeMesh; },
       "triangulation 1 counts 100000000 nodes and 2 triangles in "},
  };
  const int open = BiDatabaseCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> db = WithShape(good, c.edit);
    if (HasFatalFailure()) return;
    BiErrorSet(0);
    EXPECT_NE(BiDatabaseOpen(db.data(), db.size()), 0);
    EXPECT_EQ(BiError(), kBiErrBadShape);
    EXPECT_NE(std::string(BiErrorReason()).find(c.reason), std::string::npos) << BiErrorReason();
    EXPECT_NE(std::string(BiErrorReason()).find("body 1: "), std::string::npos) << BiErrorReason();
    EXPECT_EQ(BiDatabaseCount(), open) << "the open database stays";
  }
  // The untouched bytes still open.
  EXPECT_EQ(BiDatabaseOpen(good.data(), good.size()), 0) << BiErrorReason();
  EXPECT_EQ(BiDatabaseCount(), 1);
}

// A reader that takes memory without end is stopped at its limit with a reason; the program
// goes on.
TEST_F(OcctBodies, AnIsolatedReaderThatTakesTooMuchMemoryIsStopped) {
  void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(m, nullptr);
  auto hog = reinterpret_cast<int (*)(int, char*, int)>(dlsym(m, "BiTestOcctIsolatedHog"));
  dlclose(m);
  ASSERT_NE(hog, nullptr);
  char why[512] = {};
  EXPECT_EQ(hog(256, why, int(sizeof why)), kBiErrModellerFailure);
  EXPECT_STREQ(why, "the modeller's reader needed more than 256 MB of memory and was stopped");
  EXPECT_NE(BiPrimitiveBlock({0, 0, 0}, {s, s, s}), 0u) << "the modeller works on";
}

// A reader that hangs is stopped at its time limit with a reason, and neither it nor a process
// it started outlives the refusal.
TEST_F(OcctBodies, AnIsolatedReaderThatHangsIsStoppedWithItsProcessGroup) {
  void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(m, nullptr);
  auto stall = reinterpret_cast<int (*)(int, const char*, char*, int)>(dlsym(m, "BiTestOcctIsolatedStall"));
  dlclose(m);
  ASSERT_NE(stall, nullptr);
  const std::string pidsPath = ::testing::TempDir() + "isolated_stall_pids.txt";
  std::remove(pidsPath.c_str());
  char why[512] = {};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stall(1, pidsPath.c_str(), why, int(sizeof why)), kBiErrModellerFailure);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_STREQ(why, "the modeller's reader took longer than 1 s and was stopped");
  // The reader waits a minute: only the limit can have ended it.
  EXPECT_LT(took, 30);
  int child = 0, grandchild = 0;
  std::ifstream pids(pidsPath);
  ASSERT_TRUE(pids >> child >> grandchild) << "the child never ran";
  ASSERT_GT(child, 0);
  ASSERT_GT(grandchild, 0);
  // The child is reaped: no trace of it is left.
  EXPECT_FALSE(std::ifstream("/proc/" + std::to_string(child) + "/stat")) << "the child is not reaped";
  // The grandchild was killed with the group; whoever adopted it reaps it in their own time.
  auto alive = [](int pid) {
    std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(st, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
  };
  for (int i = 0; i < 100 && alive(grandchild); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(alive(grandchild)) << "a process the reader started outlives it";
  std::remove(pidsPath.c_str());
}

}  // namespace
