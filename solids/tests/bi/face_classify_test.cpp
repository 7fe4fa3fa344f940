// Faces classified against the tool direction (0, 0, -1) and the vertices of closed edges, in
// both implementations, over a table of solids: a block, a block with a cylindrical pocket and a
// round on one top edge, and a sheet. The oracle is the solids' own construction: which face is
// a top or floor, a wall, an underside or the round is known from where it was put, and each
// face is found by its box.
#include <cmath>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "solids/bi/testkit/mesh_body.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

constexpr double mm = 0.001;
constexpr double kPi = 3.14159265358979323846;
// The pocketed block: 20 x 20 x 10 mm, a pocket of radius 4 about (10, 10) down to z 5, the
// top edge along x at y 0 rounded by 2.
constexpr double W = 20 * mm, H = 10 * mm, R = 4 * mm, P = 5 * mm, Rho = 2 * mm, C = 10 * mm;

const CBiVector kDown(0, 0, -1);

// ---- The pocketed block of the test kit, a mesh whose corner normals are the surfaces' own --
struct MeshBuilder {
  bi::MeshBodySpec s;
  int face(int kind) {
    bi::MeshFaceSpec f;
    f.surface.kind = kind;
    s.faces.push_back(f);
    return int(s.faces.size()) - 1;
  }
  void tri(int f, CBiPoint a, CBiPoint b, CBiPoint c, CBiVector na, CBiVector nb, CBiVector nc) {
    const int i = int(s.points.size());
    s.points.insert(s.points.end(), {a, b, c});
    s.triangles.push_back({i, i + 1, i + 2});
    s.normals.push_back({na, nb, nc});
    s.triangleFace.push_back(f);
  }
  void flat(int f, CBiPoint a, CBiPoint b, CBiPoint c, CBiVector n) { tri(f, a, b, c, n, n, n); }
  void quad(int f, CBiPoint a, CBiPoint b, CBiPoint c, CBiPoint d, CBiVector n) {
    flat(f, a, b, c, n);
    flat(f, a, c, d, n);
  }
};

// The point where the ray from the pocket's axis at angle t leaves the rectangle
// [0, W] x [y0, W].
CBiPoint RayOut(double t, double y0, double z) {
  const double dx = std::cos(t), dy = std::sin(t);
  double s = 1e9;
  if (dx > 1e-12) s = std::min(s, (W - C) / dx);
  if (dx < -1e-12) s = std::min(s, -C / dx);
  if (dy > 1e-12) s = std::min(s, (W - C) / dy);
  if (dy < -1e-12) s = std::min(s, (y0 - C) / dy);
  return {C + s * dx, C + s * dy, z};
}

bi::MeshBodySpec PocketedBlockMesh() {
  MeshBuilder m;
  const int n = 48;
  // Angles of the ray fan: n even steps and the four corners of the top, so that each piece
  // between two rays is a convex quad.
  std::vector<double> ts;
  for (int i = 0; i < n; ++i) ts.push_back(2 * kPi * i / n);
  for (CBiPoint q : {CBiPoint{W, Rho, 0}, CBiPoint{W, W, 0}, CBiPoint{0, W, 0}, CBiPoint{0, Rho, 0}}) {
    double t = std::atan2(q.y - C, q.x - C);
    ts.push_back(t < 0 ? t + 2 * kPi : t);
  }
  std::sort(ts.begin(), ts.end());
  ts.erase(std::unique(ts.begin(), ts.end(), [](double a, double b) { return b - a < 1e-12; }), ts.end());
  const int top = m.face(bi::kPlaneSurface), floor = m.face(bi::kPlaneSurface), pocket = m.face(bi::kConeSurface);
  const CBiVector up(0, 0, 1);
  for (size_t i = 0; i < ts.size(); ++i) {
    const double a = ts[i], b = ts[(i + 1) % ts.size()] + (i + 1 == ts.size() ? 2 * kPi : 0);
    const CBiPoint pa{C + R * std::cos(a), C + R * std::sin(a), H}, pb{C + R * std::cos(b), C + R * std::sin(b), H};
    m.flat(top, pa, RayOut(a, Rho, H), RayOut(b, Rho, H), up);
    m.flat(top, pa, RayOut(b, Rho, H), pb, up);
    const CBiPoint fa{pa.x, pa.y, P}, fb{pb.x, pb.y, P};
    m.flat(floor, {C, C, P}, fa, fb, up);
    // The pocket's wall faces its axis.
    const CBiVector na(-std::cos(a), -std::sin(a), 0), nb(-std::cos(b), -std::sin(b), 0);
    m.tri(pocket, fa, pa, pb, na, na, nb);
    m.tri(pocket, fa, pb, fb, na, nb, nb);
  }
  const int x0 = m.face(bi::kPlaneSurface), x1 = m.face(bi::kPlaneSurface), y0 = m.face(bi::kPlaneSurface),
            y1 = m.face(bi::kPlaneSurface), bottom = m.face(bi::kPlaneSurface), round = m.face(bi::kConeSurface);
  m.quad(x0, {0, 0, 0}, {0, 0, H - Rho}, {0, W, H}, {0, W, 0}, {-1, 0, 0});
  m.flat(x0, {0, 0, H - Rho}, {0, Rho, H}, {0, W, H}, {-1, 0, 0});
  m.quad(x1, {W, 0, 0}, {W, W, 0}, {W, W, H}, {W, 0, H - Rho}, {1, 0, 0});
  m.flat(x1, {W, 0, H - Rho}, {W, W, H}, {W, Rho, H}, {1, 0, 0});
  m.quad(y0, {0, 0, 0}, {W, 0, 0}, {W, 0, H - Rho}, {0, 0, H - Rho}, {0, -1, 0});
  m.quad(y1, {0, W, 0}, {0, W, H}, {W, W, H}, {W, W, 0}, {0, 1, 0});
  m.quad(bottom, {0, 0, 0}, {0, W, 0}, {W, W, 0}, {W, 0, 0}, {0, 0, -1});
  // The round: a quarter cylinder about the x line at y = Rho, z = H - Rho, normals turning
  // from -y to +z.
  for (int k = 0; k < 8; ++k) {
    const double a = kPi / 2 * k / 8, b = kPi / 2 * (k + 1) / 8;
    const CBiVector na(0, -std::cos(a), std::sin(a)), nb(0, -std::cos(b), std::sin(b));
    const CBiPoint a0{0, Rho + Rho * na.y, H - Rho + Rho * na.z}, b0{0, Rho + Rho * nb.y, H - Rho + Rho * nb.z};
    const CBiPoint a1{W, a0.y, a0.z}, b1{W, b0.y, b0.z};
    m.tri(round, a0, a1, b1, na, na, nb);
    m.tri(round, a0, b1, b0, na, nb, nb);
  }
  return m.s;
}

// ---- The same over OpenCASCADE ---------------------------------------------------------
CBiId PocketedBlockOcct() {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, W, H});
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({C, C, P}, CBiUnitVector(0, 0, 1), CBiVector(R, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  const CBiId cyl = BiShapeExtrude(1, CBiVector(0, 0, 2 * H), 0, 1);
  const CBiId pocketed = BiBoolean(block, cyl, kBiSubtraction);
  if (!pocketed) return CBiId();
  // The top edge along x at y 0.
  for (CBiEdge e = CBiBody(pocketed).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    if (b.maxpnt.y < 1e-9 && b.minpnt.z > H - 1e-9 && b.maxpnt.x - b.minpnt.x > W / 2) e.select();
  }
  return BiRound(pocketed, Rho);
}

// A face's role in the pocketed block by its box.
std::string Role(const CBiBBox& b) {
  const double t = 1e-6;
  auto eq = [&](double a, double v) { return std::fabs(a - v) < t; };
  if (eq(b.minpnt.z, H) && eq(b.maxpnt.z, H)) return "top";
  if (eq(b.minpnt.z, P) && eq(b.maxpnt.z, P)) return "floor";
  if (eq(b.minpnt.z, 0) && eq(b.maxpnt.z, 0)) return "bottom";
  if (eq(b.minpnt.x, C - R) && eq(b.maxpnt.x, C + R) && b.minpnt.z > P - t) return "pocket";
  if (eq(b.minpnt.z, H - Rho) && eq(b.maxpnt.z, H) && eq(b.maxpnt.y, Rho)) return "round";
  if (eq(b.minpnt.x, b.maxpnt.x) || eq(b.minpnt.y, b.maxpnt.y)) return "wall";
  return "?";
}

template <class Impl>
class FaceClassify : public BiTest<Impl> {
 protected:
  CBiId PocketedBlock() {
    if constexpr (Impl::kModels) return PocketedBlockOcct();
    std::string why;
    const CBiId b = bi::MakeMeshBody(PocketedBlockMesh(), &why);
    EXPECT_NE(b, 0u) << why;
    return b;
  }
  // A sheet: the block's top face alone.
  CBiId Sheet() {
    if constexpr (Impl::kModels) {
      const CBiId b = BiPrimitiveBlock({0, 0, 0}, {W, W, H});
      for (CBiFace f = CBiBody(b).first_topology().first_face(); f.is(); f = f.next())
        if (Role(f.precise_bbox()) == "top") f.select();
      const CBiIds sheets = BiBodyFacesToSheets(b, 0);
      return sheets.size() == 1 ? sheets[0] : CBiId();
    }
    // The kit's sheet: an open mesh of one upward square.
    MeshBuilder m;
    const int f = m.face(bi::kPlaneSurface);
    m.quad(f, {0, 0, H}, {W, 0, H}, {W, W, H}, {0, W, H}, {0, 0, 1});
    return bi::MakeMeshBody(m.s);
  }
};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(FaceClassify, Impls);

TYPED_TEST(FaceClassify, TopsAndFloorsFaceTheCutterWallsAreSquareUndersidesAlongTheRoundNeither) {
  struct Case {
    std::string name;
    std::function<CBiId()> make;
    std::multiset<std::pair<std::string, int>> want;
  };
  const std::vector<Case> cases{
      {"block", [] { return BiPrimitiveBlock({0, 0, 0}, {W, W, H}); },
       {{"top", 3}, {"bottom", 1}, {"wall", 2}, {"wall", 2}, {"wall", 2}, {"wall", 2}}},
      {"pocketed block", [this] { return this->PocketedBlock(); },
       {{"top", 3}, {"floor", 3}, {"pocket", 2}, {"round", 0}, {"bottom", 1},
        {"wall", 2}, {"wall", 2}, {"wall", 2}, {"wall", 2}}},
      {"sheet", [this] { return this->Sheet(); }, {{"top", 3}}},
  };
  for (const Case& c : cases) {
    const CBiId body = c.make();
    ASSERT_NE(body, 0u) << c.name << " " << BiError();
    std::multiset<std::pair<std::string, int>> got;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) got.insert({Role(f.precise_bbox()), f.classify(kDown)});
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TYPED_TEST(FaceClassify, TheDirectionDecidesAndAZeroDirectionIsRefused) {
  const CBiId b = BiPrimitiveBlock({0, 0, 0}, {W, W, H});
  CBiFace top;
  for (CBiFace f = CBiBody(b).first_topology().first_face(); f.is(); f = f.next())
    if (Role(f.precise_bbox()) == "top") top = f;
  ASSERT_TRUE(top.is());
  // (direction, class of the top face)
  const std::vector<std::pair<CBiVector, int>> cases{
      {{0, 0, -1}, 3}, {{0, 0, -25}, 3}, {{0, 0, 1}, 1}, {{1, 0, 0}, 2}, {{0, 1, -1}, 0}};
  for (auto [d, want] : cases) EXPECT_EQ(top.classify(d), want) << d.x << " " << d.y << " " << d.z;
  BiErrorSilent(1);
  EXPECT_EQ(top.classify(CBiVector(0, 0, 0)), 0);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(CBiFace().classify(kDown), 0);
  BiErrorSilent(0);
}

TYPED_TEST(FaceClassify, ClosedEdgesHaveNoVertices) {
  if constexpr (TypeParam::kModels) {
    const CBiId b = PocketedBlockOcct();
    ASSERT_NE(b, 0u) << BiError();
    int circles = 0, open = 0;
    for (CBiEdge e = CBiBody(b).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox box = e.precise_bbox();
      const bool circle = std::fabs(box.maxpnt.x - box.minpnt.x - 2 * R) < 1e-7 &&
                          std::fabs(box.maxpnt.y - box.minpnt.y - 2 * R) < 1e-7;
      if (circle) {
        ++circles;
        EXPECT_EQ(e.n_vertices(), 0);
        EXPECT_FALSE(e.vertex_n(0).is());
      } else {
        ++open;
        EXPECT_EQ(e.n_vertices(), 2);
        EXPECT_TRUE(e.vertex_n(1).is());
      }
    }
    EXPECT_EQ(circles, 2) << "the pocket's rim and its floor's edge";
    EXPECT_GT(open, 12);
  } else {
    // The kit's cylinder: two circles without vertices; the block's edges keep theirs.
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeEllipse({C, C, 0}, CBiUnitVector(0, 0, 1), CBiVector(R, 0, 0), 1, 0, 2 * kPi), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    const CBiId cyl = BiShapeExtrude(1, CBiVector(0, 0, H), 0, 1);
    ASSERT_NE(cyl, 0u) << BiError();
    int n = 0;
    for (CBiEdge e = CBiBody(cyl).first_topology().first_edge(); e.is(); e = e.next(), ++n)
      EXPECT_EQ(e.n_vertices(), 0);
    EXPECT_EQ(n, 2);
    // Its faces: top 3, bottom 1, side 2.
    std::multiset<int> classes;
    for (CBiFace f = CBiBody(cyl).first_topology().first_face(); f.is(); f = f.next()) classes.insert(f.classify(kDown));
    EXPECT_EQ(classes, (std::multiset<int>{1, 2, 3}));
    const CBiId b = BiPrimitiveBlock({0, 0, 0}, {W, W, H});
    for (CBiEdge e = CBiBody(b).first_topology().first_edge(); e.is(); e = e.next()) EXPECT_EQ(e.n_vertices(), 2);
  }
}

}  // namespace
