#include "solids/bi/testkit/testkit.h"
#include "solids/bi/testkit/kit_cut_faults.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/patch_body.h"
#include "solids/bi/testkit/sphere_cut.h"
#include "solids/bi/body_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace bi {

namespace {
bool& WriteFails() {
  static bool fails = false;
  return fails;
}
}  // namespace

void SetTestKitWriteFails(bool fails) { WriteFails() = fails; }
bool TestKitWritesFail() { return WriteFails(); }

namespace {
bool& FissionFails() {
  static bool fails = false;
  return fails;
}
}  // namespace
void SetTestKitFissionFails(bool fails) { FissionFails() = fails; }

namespace {
int& SliceError() {
  static int number = 0;
  return number;
}
}  // namespace
void SetTestKitSliceError(int number) { SliceError() = number; }

namespace {
int& FaceMeshesLeft() {
  static int left = -1;
  return left;
}
}  // namespace
void SetTestKitFaceMeshMemoryAfter(int n) { FaceMeshesLeft() = n; }

namespace {
bool& FacetBlocks() {
  static bool on = false;
  return on;
}
}  // namespace
void SetTestKitFacetBlocks(bool on) { FacetBlocks() = on; }

namespace {
std::vector<TestKitDraftCall>& DraftCalls() {
  static std::vector<TestKitDraftCall> calls;
  return calls;
}
bool& DraftCopies() {
  static bool on = false;
  return on;
}
}  // namespace
const std::vector<TestKitDraftCall>& TestKitDraftCalls() { return DraftCalls(); }
void ClearTestKitDraftCalls() { DraftCalls().clear(); }
void SetTestKitDraftCopies(bool on) { DraftCopies() = on; }

namespace {
struct KitFault {
  CBiPoint where;
  int face;
  CheckFault fault;
};
std::vector<KitFault>& KitFaults() {
  static std::vector<KitFault> f;
  return f;
}
}  // namespace

void AddTestKitFault(const CBiPoint& where, int face, const CheckFault& fault) {
  KitFaults().push_back(KitFault{where, face, fault});
}
void ClearTestKitFaults() { KitFaults().clear(); }

namespace {

// p -> A p + t as rows of a 3 x 4 matrix.
struct M34 {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  CBiPoint apply(double x, double y, double z) const {
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
            m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
            m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
  }
  CBiVector linear(double x, double y, double z) const {
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
  }
  double det() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }
  M34 then(const double (&a)[3][4]) const {  // a applied after this
    M34 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        double s = j == 3 ? a[i][3] : 0;
        for (int k = 0; k < 3; ++k) s += a[i][k] * m[k][j];
        r.m[i][j] = s;
      }
    return r;
  }
  M34 inverse() const {
    M34 r;
    double d = det();
    double (&o)[3][4] = r.m;
    o[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    o[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
    o[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
    o[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
    o[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    o[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
    o[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    o[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
    o[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
    for (int i = 0; i < 3; ++i) o[i][3] = -(o[i][0] * m[0][3] + o[i][1] * m[1][3] + o[i][2] * m[2][3]);
    return r;
  }
};

SBiFacetPoint F(const CBiPoint& p) { return {float(p.x), float(p.y), float(p.z)}; }
SBiFacetPoint F(const CBiVector& v) { return {float(v.x), float(v.y), float(v.z)}; }

// The unit cube's corners: bit 0 x, bit 1 y, bit 2 z.
constexpr int kEdgeV[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Faces x-, x+, y-, y+, z-, z+, corners counter-clockwise seen from outside.
constexpr int kFaceV[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

CBiPoint Corner(int i) { return {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)}; }

const Topology& BlockTopology() {
  static Topology t = [] {
    Topology t;
    t.type = 9;
    t.regionType = {1};
    t.faceRegion.assign(6, 0);
    t.edgeRegion.assign(12, 0);
    t.vertexRegion.assign(8, 0);
    t.faceLoops.assign(6, 1);
    t.faceEdges.resize(6);
    t.faceEdgeSense.resize(6);
    t.edgeFaces.resize(12);
    t.edgeVertices.resize(12);
    t.vertexEdges.resize(8);
    for (int e = 0; e < 12; ++e) {
      t.edgeVertices[size_t(e)] = {kEdgeV[e][0], kEdgeV[e][1]};
      t.vertexEdges[size_t(kEdgeV[e][0])].push_back(e);
      t.vertexEdges[size_t(kEdgeV[e][1])].push_back(e);
    }
    for (int f = 0; f < 6; ++f)
      for (int i = 0; i < 4; ++i) {
        int a = kFaceV[f][i], b = kFaceV[f][(i + 1) % 4];
        for (int e = 0; e < 12; ++e)
          if ((kEdgeV[e][0] == a && kEdgeV[e][1] == b) || (kEdgeV[e][0] == b && kEdgeV[e][1] == a)) {
            t.faceEdges[size_t(f)].push_back(e);
            t.faceEdgeSense[size_t(f)].push_back(kEdgeV[e][0] == a ? 1 : 0);
            t.edgeFaces[size_t(e)].push_back(f);
          }
      }
    return t;
  }();
  return t;
}

const Topology& SphereTopology() {
  static Topology t = [] {
    Topology t;
    t.type = 9;
    t.regionType = {1};
    t.faceRegion = {0};
    t.faceLoops = {0};
    t.faceEdges.resize(1);
    t.faceEdgeSense.resize(1);
    return t;
  }();
  return t;
}

// The unit cylinder x^2 + y^2 <= 1, 0 <= z <= 1: faces bottom, top (planar discs, (u, v) the
// disc's x and y) and the side (u the angle, v the height); edges the bottom and the top circle
// (closed, without a vertex, running counter-clockwise about z).
const Topology& CylinderTopology() {
  static Topology t = [] {
    Topology t;
    t.type = 9;
    t.regionType = {1};
    t.faceRegion = {0, 0, 0};
    t.edgeRegion = {0, 0};
    t.faceLoops = {1, 1, 2};
    t.faceEdges = {{0}, {1}, {0, 1}};
    // Seen from outside each loop runs counter-clockwise: the bottom disc against its circle.
    t.faceEdgeSense = {{0}, {1}, {1, 0}};
    t.edgeFaces = {{0, 2}, {1, 2}};
    t.edgeVertices = {{}, {}};
    return t;
  }();
  return t;
}

enum : uint8_t { kBlock = 1, kSphere = 2, kCylinder = 3 };

class KitShape : public Shape {
 public:
  KitShape(uint8_t kind, const M34& m, bool facet = false) : kind_(kind), m_(m), facet_(facet) {}
  bool isFacet() const override { return facet_; }
  uint8_t kind() const { return kind_; }
  const M34& matrix() const { return m_; }

  const Topology& topology() const override {
    return kind_ == kBlock ? BlockTopology() : kind_ == kCylinder ? CylinderTopology() : SphereTopology();
  }

  CBiBBox bodyBox(bool, const CBiTransform* t) const override {
    M34 m = t ? m_.then(t->matrix()) : m_;
    CBiBBox b;
    if (kind_ == kCylinder) {
      b = DiscBox(m, 0);
      const CBiBBox top = DiscBox(m, 1);
      b.add(top.minpnt), b.add(top.maxpnt);
      return b;
    }
    if (kind_ == kBlock) {
      for (int i = 0; i < 8; ++i) {
        CBiPoint c = Corner(i);
        b.add(m.apply(c.x, c.y, c.z));
      }
      return b;
    }
    // The image of the unit sphere: half-extent along axis i is the length of row i.
    double h[3];
    for (int i = 0; i < 3; ++i) h[i] = std::sqrt(m.m[i][0] * m.m[i][0] + m.m[i][1] * m.m[i][1] + m.m[i][2] * m.m[i][2]);
    b.add({m.m[0][3] - h[0], m.m[1][3] - h[1], m.m[2][3] - h[2]});
    b.add({m.m[0][3] + h[0], m.m[1][3] + h[1], m.m[2][3] + h[2]});
    return b;
  }

  CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const override {
    if (kind_ == kSphere) return kind == kFace && index == 0 ? bodyBox(precise, t) : CBiBBox{};
    M34 m = t ? m_.then(t->matrix()) : m_;
    if (kind_ == kCylinder) {
      if (kind == kFace && index == 2) return bodyBox(precise, t);
      if ((kind == kFace || kind == kEdge) && (index == 0 || index == 1)) return DiscBox(m, index);
      return CBiBBox{};
    }
    CBiBBox b;
    auto add = [&](int c) {
      CBiPoint p = Corner(c);
      b.add(m.apply(p.x, p.y, p.z));
    };
    if (kind == kFace) for (int c : kFaceV[index]) add(c);
    if (kind == kEdge) for (int c : kEdgeV[index]) add(c);
    if (kind == kVertex) add(index);
    return b;
  }

  CBiPoint vertexPoint(int index) const override {
    if (kind_ == kCylinder) return CBiPoint{};  // no vertices
    CBiPoint c = Corner(index);
    return m_.apply(c.x, c.y, c.z);
  }

  bool faceStrips(int face, double tol, std::vector<Strip>& out) const override {
    out.clear();
    bool flip = m_.det() < 0;
    if (kind_ == kCylinder) return cylinderStrips(face, tol, flip, out);
    if (kind_ == kBlock) {
      const int* q = kFaceV[face];
      int order[4] = {q[0], q[1], q[3], q[2]};  // a b d c: a strip of the two triangles
      if (flip) std::swap(order[1], order[2]);
      CBiPoint p[4];
      for (int i = 0; i < 4; ++i) {
        CBiPoint c = Corner(order[i]);
        p[i] = m_.apply(c.x, c.y, c.z);
      }
      CBiUnitVector n((p[1] - p[0]) * (p[2] - p[0]));
      Strip s;
      for (auto& x : p) s.points.push_back(F(x)), s.normals.push_back(F(n));
      out.push_back(std::move(s));
      return true;
    }
    // Bands of latitude, as many segments as keep the chord within the tolerance on the
    // largest radius of the (possibly stretched) sphere.
    CBiBBox b = bodyBox(true, nullptr);
    double r = std::max({b.maxpnt.x - b.minpnt.x, b.maxpnt.y - b.minpnt.y, b.maxpnt.z - b.minpnt.z}) / 2;
    double c = std::clamp(1 - tol / r, -1.0, 1.0);
    int n = std::clamp(int(std::ceil(M_PI / std::max(std::acos(c), 1e-6))), 4, 512);
    int bands = std::max(2, n / 2);
    for (int j = 0; j < bands; ++j) {
      double v0 = -M_PI / 2 + M_PI * j / bands, v1 = -M_PI / 2 + M_PI * (j + 1) / bands;
      Strip s;
      for (int i = 0; i <= n; ++i) {
        double u = 2 * M_PI * i / n;
        double vs[2] = {flip ? v0 : v1, flip ? v1 : v0};
        for (double v : vs) {
          CBiPoint p;
          CBiUnitVector nn;
          faceEval(0, u, v, p);
          faceNormal(0, u, v, nn);
          s.points.push_back(F(p));
          s.normals.push_back(F(nn));
        }
      }
      out.push_back(std::move(s));
    }
    return true;
  }

  bool edgePoints(int edge, double tol, std::vector<CBiPoint>& out) const override {
    if (kind_ == kCylinder) {
      if (edge < 0 || edge > 1) return false;
      const int n = Segments(tol);
      out.clear();
      for (int i = 0; i <= n; ++i) {  // closed: the last point is the first
        const double u = 2 * M_PI * (i % n) / n;
        out.push_back(m_.apply(std::cos(u), std::sin(u), edge));
      }
      return true;
    }
    if (kind_ != kBlock || edge < 0 || edge >= 12) return false;
    out = {vertexPoint(kEdgeV[edge][0]), vertexPoint(kEdgeV[edge][1])};
    return true;
  }

  bool massProps(double accuracy, MassProps& out) const override {
    double det = std::fabs(m_.det());
    if (kind_ == kCylinder) {
      out.volume = M_PI * det;
      out.volumeBound = 0;
      // Two discs of area pi |col0 x col1| and the side by the midpoint rule in u (the side is
      // ruled along col2, so |p_u x p_v| depends on u alone).
      const CBiVector c0 = m_.linear(1, 0, 0), c1 = m_.linear(0, 1, 0), c2 = m_.linear(0, 0, 1);
      const double discs = 2 * M_PI * (c0 * c1).length();
      auto side = [&](int n) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
          const double u = (i + 0.5) * 2 * M_PI / n;
          sum += ((c0 * -std::sin(u) + c1 * std::cos(u)) * c2).length();
        }
        return sum * 2 * M_PI / n;
      };
      double prev = side(16);
      for (int n = 32; n <= 4096; n *= 2) {
        const double a = side(n);
        out.area = discs + a;
        out.areaBound = std::fabs(a - prev);
        if (out.areaBound <= accuracy * out.area) return true;
        prev = a;
      }
      return true;
    }
    if (kind_ == kBlock) {
      out.volume = det;
      out.area = 0;
      for (auto& q : kFaceV) {
        CBiPoint a = vertexPoint(q[0]), b = vertexPoint(q[1]), d = vertexPoint(q[3]);
        out.area += ((b - a) * (d - a)).length();
      }
      out.areaBound = out.volumeBound = 0;  // exact
      return true;
    }
    out.volume = 4.0 / 3.0 * M_PI * det;
    out.volumeBound = 0;
    // Area of the image: the integral of |p_u x p_v| by the midpoint rule, refined until two
    // resolutions agree within the accuracy; their difference is the bound.
    auto integrate = [&](int n) {
      double sum = 0, du = 2 * M_PI / n, dv = M_PI / n;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double u = (i + 0.5) * du, v = -M_PI / 2 + (j + 0.5) * dv;
          CBiVector pu = m_.linear(-std::cos(v) * std::sin(u), std::cos(v) * std::cos(u), 0);
          CBiVector pv = m_.linear(-std::sin(v) * std::cos(u), -std::sin(v) * std::sin(u), std::cos(v));
          sum += (pu * pv).length() * du * dv;
        }
      return sum;
    };
    double prev = integrate(16);
    for (int n = 32; n <= 1024; n *= 2) {
      double a = integrate(n);
      out.area = a;
      out.areaBound = std::fabs(a - prev);
      if (out.areaBound <= accuracy * a) return true;
      prev = a;
    }
    return true;
  }

  bool faceEval(int face, double u, double v, CBiPoint& p) const override {
    if (kind_ == kCylinder) {
      if (face < 0 || face > 2) return false;
      p = face == 2 ? m_.apply(std::cos(u), std::sin(u), v) : m_.apply(u, v, face);
      return true;
    }
    if (kind_ == kSphere) {
      if (face != 0) return false;
      p = m_.apply(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
      return true;
    }
    if (face < 0 || face >= 6) return false;
    CBiPoint a = Corner(kFaceV[face][0]), b = Corner(kFaceV[face][1]), d = Corner(kFaceV[face][3]);
    CBiPoint q = a + (b - a) * u + (d - a) * v;
    p = m_.apply(q.x, q.y, q.z);
    return true;
  }

  bool faceParam(int face, const CBiPoint& p, double& u, double& v) const override {
    CBiPoint q = m_.inverse().apply(p.x, p.y, p.z);
    if (kind_ == kCylinder) {
      if (face < 0 || face > 2) return false;
      if (face < 2) {
        u = q.x, v = q.y;
        return true;
      }
      u = std::atan2(q.y, q.x);
      if (u < 0) u += 2 * M_PI;
      v = q.z;
      return true;
    }
    if (kind_ == kSphere) {
      if (face != 0) return false;
      u = std::atan2(q.y, q.x);
      if (u < 0) u += 2 * M_PI;
      v = std::atan2(q.z, std::hypot(q.x, q.y));
      return true;
    }
    if (face < 0 || face >= 6) return false;
    CBiPoint a = Corner(kFaceV[face][0]), b = Corner(kFaceV[face][1]), d = Corner(kFaceV[face][3]);
    u = (q - a) % (b - a);
    v = (q - a) % (d - a);
    return true;
  }

  bool faceNormal(int face, double u, double v, CBiUnitVector& n) const override {
    CBiVector pu, pv;
    if (kind_ == kCylinder) {
      if (face < 0 || face > 2) return false;
      if (face == 2) {
        pu = m_.linear(-std::sin(u), std::cos(u), 0);
        pv = m_.linear(0, 0, 1);
      } else {  // the bottom disc looks down: its (u, v) frame taken the other way round
        pu = m_.linear(face == 1 ? 1 : 0, face == 1 ? 0 : 1, 0);
        pv = m_.linear(face == 1 ? 0 : 1, face == 1 ? 1 : 0, 0);
      }
    } else if (kind_ == kSphere) {
      if (face != 0) return false;
      // At the poles the u-derivative vanishes: take the limit direction of the normal.
      double cv = std::max(std::fabs(std::cos(v)), 1e-9);
      pu = m_.linear(-cv * std::sin(u), cv * std::cos(u), 0);
      pv = m_.linear(-std::sin(v) * std::cos(u), -std::sin(v) * std::sin(u), std::cos(v));
    } else {
      if (face < 0 || face >= 6) return false;
      CBiPoint a = Corner(kFaceV[face][0]), b = Corner(kFaceV[face][1]), d = Corner(kFaceV[face][3]);
      CBiVector e1 = b - a, e2 = d - a;
      pu = m_.linear(e1.x, e1.y, e1.z);
      pv = m_.linear(e2.x, e2.y, e2.z);
    }
    CBiVector c = pu * pv;
    n = CBiUnitVector(m_.det() < 0 ? c * -1.0 : c);
    return true;
  }

  bool faceBounds(int face, double b[4]) const override {
    if (kind_ == kCylinder) {
      if (face < 0 || face > 2) return false;
      if (face == 2) b[0] = 0, b[1] = 2 * M_PI, b[2] = 0, b[3] = 1;
      else b[0] = -1, b[1] = 1, b[2] = -1, b[3] = 1;
      return true;
    }
    if (kind_ == kSphere) {
      if (face != 0) return false;
      b[0] = 0, b[1] = 2 * M_PI, b[2] = -M_PI / 2, b[3] = M_PI / 2;
      return true;
    }
    if (face < 0 || face >= 6) return false;
    b[0] = 0, b[1] = 1, b[2] = 0, b[3] = 1;
    return true;
  }

  // In the unit frame (a block's corners, the unit sphere and cylinder), then mapped.
  bool faceDerivs(int face, double u, double v, int order, std::vector<CBiVector>& out) const override {
    if (order < 0 || order > kBiMaxDerivOrder) return false;
    std::vector<CBiVector> d;
    const size_t n = size_t(order + 1);
    if ((kind_ == kCylinder && face == 2) || (kind_ == kSphere && face == 0)) {
      double f[kBiMaxDerivOrder + 1] = {}, g[kBiMaxDerivOrder + 1] = {};
      for (int j = 0; j <= order; ++j) {
        if (kind_ == kSphere) {
          f[j] = CosDeriv(v, j), g[j] = SinDeriv(v, j);
        } else {
          f[j] = j == 0 ? 1 : 0, g[j] = j == 0 ? v : j == 1 ? 1 : 0;
        }
      }
      AxialSurfaceDerivs(CBiPoint(0, 0, 0), u, order, f, g, d);
    } else if (kind_ == kCylinder && (face == 0 || face == 1)) {
      d.assign(n * n, CBiVector());
      d[0] = CBiVector(u, v, face);
      if (order >= 1) d[1] = CBiVector(0, 1, 0), d[n] = CBiVector(1, 0, 0);
    } else if (kind_ == kBlock && face >= 0 && face < 6) {
      const CBiPoint a = Corner(kFaceV[face][0]), b = Corner(kFaceV[face][1]), c = Corner(kFaceV[face][3]);
      d.assign(n * n, CBiVector());
      const CBiPoint q = a + (b - a) * u + (c - a) * v;
      d[0] = CBiVector(q.x, q.y, q.z);
      if (order >= 1) d[1] = c - a, d[n] = b - a;
    } else {
      return false;
    }
    const CBiPoint p = m_.apply(d[0].x, d[0].y, d[0].z);
    d[0] = CBiVector(p.x, p.y, p.z);
    for (size_t k = 1; k < d.size(); ++k) d[k] = m_.linear(d[k].x, d[k].y, d[k].z);
    out = std::move(d);
    return true;
  }
  bool surfaceParams(int face, SurfaceParams& p) const override {
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (kind_ == kSphere && face == 0) p = {{0, 2 * M_PI, -M_PI / 2, M_PI / 2}, {2 * M_PI, 0}};
    else if (kind_ == kCylinder && face == 2) p = {{0, 2 * M_PI, -inf, inf}, {2 * M_PI, 0}};
    else if ((kind_ == kCylinder && (face == 0 || face == 1)) || (kind_ == kBlock && face >= 0 && face < 6))
      p = {{-inf, inf, -inf, inf}, {0, 0}};
    else
      return false;
    return true;
  }

  bool edgeEval(int edge, double t, CBiPoint& p) const override {
    if (kind_ == kCylinder) {
      if (edge < 0 || edge > 1) return false;
      p = m_.apply(std::cos(t), std::sin(t), edge);
      return true;
    }
    if (kind_ != kBlock || edge < 0 || edge >= 12) return false;
    CBiPoint a = Corner(kEdgeV[edge][0]), b = Corner(kEdgeV[edge][1]);
    CBiPoint q = a + (b - a) * t;
    p = m_.apply(q.x, q.y, q.z);
    return true;
  }

  // A cylinder's rims are unit circles of the map, a block's edges the corner to corner lines
  // over [0, 1]: derivatives by their closed forms.
  bool edgeDerivs(int edge, double t, int n, std::vector<CBiVector>& out) const override {
    if (n < 0) return false;
    CBiPoint p;
    if (!edgeEval(edge, t, p)) return false;
    std::vector<CBiVector> d{CBiVector(p.x, p.y, p.z)};
    for (int k = 1; k <= n; ++k) {
      if (kind_ == kCylinder) {
        constexpr double quarter = M_PI / 2;
        d.push_back(m_.linear(std::cos(t + k * quarter), std::sin(t + k * quarter), 0));
      } else if (k == 1) {
        const CBiPoint a = Corner(kEdgeV[edge][0]), b = Corner(kEdgeV[edge][1]);
        d.push_back(m_.linear(b.x - a.x, b.y - a.y, b.z - a.z));
      } else {
        d.emplace_back(0, 0, 0);
      }
    }
    out = std::move(d);
    return true;
  }

  bool edgeParam(int edge, const CBiPoint& p, double& t) const override {
    if (kind_ == kCylinder) {
      if (edge < 0 || edge > 1) return false;
      const CBiPoint q = m_.inverse().apply(p.x, p.y, p.z);
      t = std::atan2(q.y, q.x);
      if (t < 0) t += 2 * M_PI;
      return true;
    }
    if (kind_ != kBlock || edge < 0 || edge >= 12) return false;
    CBiPoint a = vertexPoint(kEdgeV[edge][0]), b = vertexPoint(kEdgeV[edge][1]);
    CBiVector d = b - a;
    t = ((p - a) % d) / (d % d);
    return true;
  }

  bool edgeBounds(int edge, double b[2]) const override {
    if (kind_ == kCylinder) {
      if (edge < 0 || edge > 1) return false;
      b[0] = 0, b[1] = 2 * M_PI;
      return true;
    }
    if (kind_ != kBlock || edge < 0 || edge >= 12) return false;
    b[0] = 0, b[1] = 1;
    return true;
  }

  // The map is a similarity when its columns are orthogonal and of one length; only then is
  // the image of the unit sphere a sphere.
  bool similarity(double& r) const {
    double l[3];
    for (int c = 0; c < 3; ++c) l[c] = std::sqrt(m_.m[0][c] * m_.m[0][c] + m_.m[1][c] * m_.m[1][c] + m_.m[2][c] * m_.m[2][c]);
    r = l[0];
    for (int c = 0; c < 3; ++c) {
      int d = (c + 1) % 3;
      double dot = m_.m[0][c] * m_.m[0][d] + m_.m[1][c] * m_.m[1][d] + m_.m[2][c] * m_.m[2][d];
      if (std::fabs(l[c] - r) > 1e-9 * r || std::fabs(dot) > 1e-9 * r * r) return false;
    }
    return true;
  }

  bool edgeNeutral(int edge, NeutralEdge& out) const override {
    if (kind_ != kBlock || edge < 0 || edge >= 12) return false;
    out = NeutralEdge();
    out.start = kEdgeV[edge][0];
    out.end = kEdgeV[edge][1];
    out.curve.kind = kLineCurve;
    out.curve.origin = vertexPoint(out.start);
    out.curve.vec = vertexPoint(out.end) - out.curve.origin;
    return true;
  }

  bool edgeSpline(int edge, NeutralCurve& out) const override {
    if (kind_ != kBlock || edge < 0 || edge >= 12) return false;
    out = NeutralCurve();
    out.kind = kSplineCurve;
    out.degree = 1;
    out.knots = {0, 1};
    out.mults = {2, 2};
    for (int v : kEdgeV[edge]) {
      CBiPoint p = vertexPoint(v);
      out.poles.insert(out.poles.end(), {p.x, p.y, p.z, 1.0});
    }
    return true;
  }

  bool faceNeutral(int face, bool pcurves, NeutralFace& out) const override {
    out = NeutralFace();
    if (kind_ == kSphere) {
      double r;
      if (face != 0 || !similarity(r)) return false;
      out.surface.kind = kSphereSurface;
      out.surface.origin = m_.apply(0, 0, 0);
      out.surface.ref = CBiUnitVector(m_.linear(1, 0, 0));
      CBiUnitVector z(m_.linear(0, 0, 1));
      out.surface.axis = m_.det() < 0 ? z * -1.0 : CBiVector(z);  // a right-handed frame
      out.surface.r1 = r;
      return true;
    }
    if (kind_ != kBlock || face < 0 || face >= 6) return false;
    const int* q = kFaceV[face];
    const CBiPoint a = vertexPoint(q[0]);
    CBiUnitVector n;
    faceNormal(face, 0.5, 0.5, n);
    const CBiUnitVector x(vertexPoint(q[1]) - a);
    const CBiVector y = n * x;
    out.surface.kind = kPlaneSurface;
    out.surface.origin = a;
    out.surface.axis = n;
    out.surface.ref = x;
    // The corners run counter-clockwise about the outward normal unless the map mirrors.
    const bool mirrored = m_.det() < 0;
    NeutralLoop l;
    const Topology& t = topology();
    for (int k = 0; k < 4; ++k) {
      const int i = mirrored ? (4 - k) % 4 : k;        // a d c b when mirrored
      const int j = mirrored ? (i + 3) % 4 : (i + 1) % 4;
      NeutralCoedge c;
      for (int s = 0; s < 4; ++s) {
        const int e = t.faceEdges[size_t(face)][size_t(s)];
        if ((kEdgeV[e][0] == q[i] && kEdgeV[e][1] == q[j]) || (kEdgeV[e][0] == q[j] && kEdgeV[e][1] == q[i])) {
          c.edge = e;
          c.sense = kEdgeV[e][0] == q[i] ? 1 : 0;
        }
      }
      if (pcurves) {
        CBiVector p = vertexPoint(q[i]) - a, r = vertexPoint(q[j]) - a;
        c.pcurve.kind = kLineCurve;
        c.pcurve.origin = {p % x, p % y, 0};
        c.pcurve.vec = {(r - p) % x, (r - p) % y, 0};
      }
      l.coedges.push_back(std::move(c));
    }
    out.loops.push_back(std::move(l));
    return true;
  }

  int surfaceClass(int face) const override {
    double r;
    if (kind_ == kSphere) return face == 0 && similarity(r) ? 2 : 0;
    if (kind_ == kCylinder) return face == 0 || face == 1 ? 1 : face == 2 && rightCircular() ? 3 : 0;
    return face >= 0 && face < 6 ? 1 : 0;
  }

  bool check() const override { return std::fabs(m_.det()) > 0; }

  void faults(int face, std::vector<CheckFault>& out) const override {
    out.clear();
    if (face < 0 && !check()) out.push_back(CheckFault{});
    const CBiBBox b = bodyBox(true, nullptr);
    for (const KitFault& f : KitFaults()) {
      const CBiPoint& p = f.where;
      const bool inside = p.x >= b.minpnt.x && p.x <= b.maxpnt.x && p.y >= b.minpnt.y &&
                          p.y <= b.maxpnt.y && p.z >= b.minpnt.z && p.z <= b.maxpnt.z;
      if (inside && f.face == face) out.push_back(f.fault);
    }
  }

  // On a block face: within its plane and its parallelogram; on the sphere: on its surface.
  int faceContains(int face, const CBiPoint& p) const override {
    double u = 0, v = 0;
    CBiPoint q;
    if (!faceParam(face, p, u, v) || !faceEval(face, u, v, q)) return 0;
    const double scale = std::cbrt(std::fabs(m_.det()));
    if ((q - p).length() > 1e-9 * scale) return 0;
    if (kind_ == kSphere) return 1;
    if (kind_ == kCylinder) return face == 2 ? (v >= -1e-12 && v <= 1 + 1e-12 ? 1 : 0) : (u * u + v * v <= 1 + 1e-12 ? 1 : 0);
    return u >= -1e-12 && u <= 1 + 1e-12 && v >= -1e-12 && v <= 1 + 1e-12 ? 1 : 0;
  }

  bool setEdgeTolerance(int edge, double tol) override {
    if (edge < 0 || edge >= int(topology().edgeRegion.size())) return false;
    tolerance_[size_t(edge)] = tol;
    return true;
  }
  double edgeTolerance(int edge) const override {
    return edge >= 0 && edge < int(topology().edgeRegion.size()) ? tolerance_[size_t(edge)] : -1;
  }

  // Shape bytes: "TKS1", the kind, 12 little-endian doubles of the matrix.
  bool write(std::vector<uint8_t>& out) const override {
    if (WriteFails()) return false;
    const uint8_t head[5] = {'T', 'K', 'S', '1', kind_};
    out.insert(out.end(), head, head + 5);
    for (auto& row : m_.m)
      for (double d : row) {
        uint64_t x;
        std::memcpy(&x, &d, 8);
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(x >> (8 * i)));
      }
    return true;
  }

 private:
  // The box of the image of the bottom (z 0) or top (z 1) unit circle: its centre plus or
  // minus, per axis, the length of that row's x and y part.
  static CBiBBox DiscBox(const M34& m, int z) {
    const CBiPoint c = m.apply(0, 0, z);
    double h[3];
    for (int i = 0; i < 3; ++i) h[i] = std::hypot(m.m[i][0], m.m[i][1]);
    CBiBBox b;
    b.add({c.x - h[0], c.y - h[1], c.z - h[2]});
    b.add({c.x + h[0], c.y + h[1], c.z + h[2]});
    return b;
  }
  // As many segments round the circle as keep the chord within the tolerance on its largest
  // radius.
  int Segments(double tol) const {
    const double r = std::max(std::hypot(m_.m[0][0], m_.m[1][0], m_.m[2][0]),
                              std::hypot(m_.m[0][1], m_.m[1][1], m_.m[2][1]));
    const double c = std::clamp(1 - tol / r, -1.0, 1.0);
    return std::clamp(int(std::ceil(M_PI / std::max(std::acos(c), 1e-6))), 8, 512);
  }
  // The side as one strip of (top, bottom) pairs round the circle; each disc as one strip
  // zigzagging across its polygon (0, 1, n-1, 2, n-2, ...), counter-clockwise seen from outside.

 public:
  // The surfacing engine's face mesh in double precision: a block face as two triangles, the
  // sphere as a grid of latitude and longitude whose steps keep every triangle's centre within
  // the tolerance of the surface. The seam column and the pole rows keep their own copies of a
  // point, as a surface mesher's parameter grid does. False for the cylinder's faces.
  bool faceMesh(int face, double tol, Kernel::SolidMesh& out) const {
    out = Kernel::SolidMesh{};
    const bool flip = m_.det() < 0;
    auto push = [&](double u, double v) {
      CBiPoint p;
      CBiUnitVector n;
      faceEval(face, u, v, p);
      faceNormal(face, u, v, n);
      out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
      out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
      return int32_t(out.positions.size() / 3 - 1);
    };
    auto triangle = [&](int32_t a, int32_t b, int32_t c) {
      if (flip) std::swap(b, c);
      out.facetVertices.insert(out.facetVertices.end(), {a, b, c});
      out.facetFace.push_back(face);
      out.cornerTwin.insert(out.cornerTwin.end(), {-1, -1, -1});
    };
    if (kind_ == kBlock) {
      if (face < 0 || face >= 6) return false;
      const int32_t a = push(0, 0), b = push(1, 0), c = push(1, 1), d = push(0, 1);
      // (u, v) runs counter-clockwise about the outward normal when the frame is right-handed.
      CBiPoint pa, pb, pd;
      faceEval(face, 0, 0, pa), faceEval(face, 1, 0, pb), faceEval(face, 0, 1, pd);
      CBiUnitVector n;
      faceNormal(face, 0.5, 0.5, n);
      const bool ccw = ((pb - pa) * (pd - pa)) % n > 0;
      if (ccw != flip) {
        triangle(a, b, c), triangle(a, c, d);
      } else {
        triangle(a, c, b), triangle(a, d, c);
      }
      return true;
    }
    if (kind_ != kSphere || face != 0 || !(tol > 0)) return false;
    const CBiBBox box = bodyBox(true, nullptr);
    const double r = std::max({box.maxpnt.x - box.minpnt.x, box.maxpnt.y - box.minpnt.y,
                               box.maxpnt.z - box.minpnt.z}) / 2;
    // A triangle of the grid with sides of angle a deviates by about (2 a^2) / 9 of r at its
    // centre; steps with r (1 - cos a) = tol / 2 keep that below the tolerance.
    const double a = std::acos(std::clamp(1 - tol / (2 * r), -1.0, 1.0));
    const int nu = std::clamp(int(std::ceil(2 * M_PI / std::max(a, 1e-6))), 8, 4096);
    const int nv = std::clamp(int(std::ceil(M_PI / std::max(a, 1e-6))), 4, 2048);
    std::vector<int32_t> grid(size_t(nu + 1) * size_t(nv + 1));
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i)
        grid[size_t(j) * size_t(nu + 1) + size_t(i)] = push(2 * M_PI * i / nu, -M_PI / 2 + M_PI * j / nv);
    auto at = [&](int i, int j) { return grid[size_t(j) * size_t(nu + 1) + size_t(i)]; };
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        // u then v turn counter-clockwise about the outward normal; the pole rows give one
        // triangle a cell.
        if (j > 0) triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        if (j + 1 < nv) triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    return true;
  }

 private:

  bool cylinderStrips(int face, double tol, bool flip, std::vector<Strip>& out) const {
    if (face < 0 || face > 2) return false;
    const int n = Segments(tol);
    Strip s;
    auto put = [&](double u, double v, int f) {
      CBiPoint p;
      CBiUnitVector nn;
      faceEval(f, u, v, p);
      faceNormal(f, u, v, nn);
      s.points.push_back(F(p));
      s.normals.push_back(F(nn));
    };
    if (face == 2) {
      for (int i = 0; i <= n; ++i) {
        const double u = 2 * M_PI * (i % n) / n;
        put(u, flip ? 0 : 1, 2);
        put(u, flip ? 1 : 0, 2);
      }
    } else {
      // The bottom disc seen from below runs the other way round, as does a mirrored map.
      const bool reverse = (face == 0) != flip;
      for (int k = 0; k < n; ++k) {
        const int step = (k + 1) / 2;
        int i = k == 0 ? 0 : (k % 2 == 1) ? step : n - step;
        if (reverse && i != 0) i = n - i;
        const double u = 2 * M_PI * i / n;
        put(std::cos(u), std::sin(u), face);
      }
    }
    out.push_back(std::move(s));
    return true;
  }
  // The side is a right circular cylinder when the circle's two axes are orthogonal and of one
  // length and the axis stands perpendicular to both.
  bool rightCircular() const {
    const CBiVector c0 = m_.linear(1, 0, 0), c1 = m_.linear(0, 1, 0), c2 = m_.linear(0, 0, 1);
    const double r = c0.length(), tol = 1e-9 * std::max(r, c2.length());
    return std::fabs(c1.length() - r) <= tol && std::fabs(c0 % c1) <= tol * r &&
           std::fabs(c0 % c2) <= tol * c2.length() && std::fabs(c1 % c2) <= tol * c2.length();
  }

  uint8_t kind_;
  M34 m_;
  bool facet_ = false;
  std::vector<double> tolerance_ = std::vector<double>(12, 1e-7);
};

// ---- Open pieces of a block or cylinder cut without keeping both halves ----
// Some of a kit block's or cylinder's faces as a sheet: the piece on one side of a cut, left
// open where the cut face would be, or the section sheet alone. Geometry is the solid's; faces,
// edges and vertices are the chosen ones, numbered in the solid's order.
class BlockFacesShape : public Shape {
 public:
  BlockFacesShape(std::unique_ptr<KitShape> block, const std::vector<int>& faces) : block_(std::move(block)) {
    const Topology& b = block_->topology();
    const int edgeCount = int(b.count(kEdge)), vertexCount = int(b.count(kVertex));
    std::vector<int> edgeAt(size_t(edgeCount), -1), vertexAt(size_t(vertexCount), -1);
    faces_ = faces;
    for (int f : faces)
      for (int e : b.faceEdges[size_t(f)]) edgeAt[size_t(e)] = 0;
    for (int e = 0; e < edgeCount; ++e)
      if (edgeAt[size_t(e)] == 0) {
        edgeAt[size_t(e)] = int(edges_.size());
        edges_.push_back(e);
        for (int v : b.edgeVertices[size_t(e)]) vertexAt[size_t(v)] = 0;
      }
    for (int v = 0; v < vertexCount; ++v)
      if (vertexAt[size_t(v)] == 0) vertexAt[size_t(v)] = int(vertices_.size()), vertices_.push_back(v);
    vertexAt_ = vertexAt;
    t_.type = 5;
    t_.regionType = {2};
    t_.faceRegion.assign(faces_.size(), 0);
    t_.edgeRegion.assign(edges_.size(), 0);
    t_.vertexRegion.assign(vertices_.size(), 0);
    t_.faceLoops.assign(faces_.size(), 1);
    t_.edgeFaces.resize(edges_.size());
    t_.edgeVertices.resize(edges_.size());
    t_.vertexEdges.resize(vertices_.size());
    for (size_t i = 0; i < faces_.size(); ++i) {
      const int f = faces_[i];
      std::vector<int> fe;
      for (int e : b.faceEdges[size_t(f)]) fe.push_back(edgeAt[size_t(e)]), t_.edgeFaces[size_t(edgeAt[size_t(e)])].push_back(int(i));
      t_.faceEdges.push_back(fe);
      t_.faceEdgeSense.push_back(b.faceEdgeSense[size_t(f)]);
    }
    for (size_t i = 0; i < edges_.size(); ++i)
      for (int v : b.edgeVertices[size_t(edges_[i])]) {
        t_.edgeVertices[i].push_back(vertexAt[size_t(v)]);
        t_.vertexEdges[size_t(vertexAt[size_t(v)])].push_back(int(i));
      }
  }
  const Topology& topology() const override { return t_; }
  CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const override {
    const int i = map(kind, index);
    return i < 0 ? CBiBBox{} : block_->box(kind, i, precise, t);
  }
  CBiBBox bodyBox(bool precise, const CBiTransform* t) const override {
    CBiBBox b;
    for (size_t i = 0; i < faces_.size(); ++i) {
      const CBiBBox f = block_->box(kFace, faces_[i], precise, t);
      b.add(f.minpnt), b.add(f.maxpnt);
    }
    return b;
  }
  CBiPoint vertexPoint(int index) const override { return block_->vertexPoint(vertices_[size_t(index)]); }
  bool faceStrips(int face, double tol, std::vector<Strip>& out) const override {
    return block_->faceStrips(faces_[size_t(face)], tol, out);
  }
  bool edgePoints(int edge, double tol, std::vector<CBiPoint>& out) const override {
    return block_->edgePoints(edges_[size_t(edge)], tol, out);
  }
  bool massProps(double, MassProps&) const override { return false; }
  bool faceEval(int face, double u, double v, CBiPoint& p) const override {
    return block_->faceEval(faces_[size_t(face)], u, v, p);
  }
  bool faceParam(int face, const CBiPoint& p, double& u, double& v) const override {
    return block_->faceParam(faces_[size_t(face)], p, u, v);
  }
  bool faceNormal(int face, double u, double v, CBiUnitVector& n) const override {
    return block_->faceNormal(faces_[size_t(face)], u, v, n);
  }
  bool faceBounds(int face, double b[4]) const override { return block_->faceBounds(faces_[size_t(face)], b); }
  bool edgeEval(int edge, double t, CBiPoint& p) const override { return block_->edgeEval(edges_[size_t(edge)], t, p); }
  bool edgeParam(int edge, const CBiPoint& p, double& t) const override {
    return block_->edgeParam(edges_[size_t(edge)], p, t);
  }
  bool edgeBounds(int edge, double b[2]) const override { return block_->edgeBounds(edges_[size_t(edge)], b); }
  bool edgeNeutral(int edge, NeutralEdge& out) const override {
    if (!block_->edgeNeutral(edges_[size_t(edge)], out)) return false;
    if (out.start >= 0) out.start = vertexAt_[size_t(out.start)];
    if (out.end >= 0) out.end = vertexAt_[size_t(out.end)];
    return true;
  }
  int surfaceClass(int face) const override { return block_->surfaceClass(faces_[size_t(face)]); }
  bool check() const override { return block_->check(); }
  bool write(std::vector<uint8_t>&) const override { return false; }

 private:
  int map(int kind, int index) const {
    if (index < 0) return index;
    if (kind == kFace) return size_t(index) < faces_.size() ? faces_[size_t(index)] : -1;
    if (kind == kEdge) return size_t(index) < edges_.size() ? edges_[size_t(index)] : -1;
    return size_t(index) < vertices_.size() ? vertices_[size_t(index)] : -1;
  }
  std::unique_ptr<KitShape> block_;
  std::vector<int> faces_, edges_, vertices_, vertexAt_;
  Topology t_;
};

// The low and high corners of a block whose edges run along the axes.
bool AxisBox(const Shape& s, double (&box)[2][3]) {
  if (!dynamic_cast<const KitShape*>(&s)) return false;  // a mesh or a patch
  auto& k = static_cast<const KitShape&>(s);
  if (k.kind() != kBlock) return false;
  const M34& m = k.matrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j ? m.m[i][j] != 0 : !(m.m[i][j] > 0)) return false;  // no mirror either
  for (int i = 0; i < 3; ++i) box[0][i] = m.m[i][3], box[1][i] = m.m[i][3] + m.m[i][i];
  return true;
}

class TestKernel : public Kernel {
 public:
  const char* name() const override { return "test kit"; }

  // An untrimmed sheet on a B-spline surface: a patch over the surface's whole knot range.
  // Periodic surfaces are not available here.
  std::unique_ptr<Shape> splineSheet(const NeutralSurface& s, bool) override {
    if (s.kind != kSplineSurface || s.periodicU || s.periodicV || s.knotsU.size() < 2 || s.knotsV.size() < 2) {
      setError(kBiErrNotAvailable);
      return nullptr;
    }
    PatchSpec p;
    p.surface = kPatchSpline;
    p.spline = s;
    p.u0 = s.knotsU.front(), p.u1 = s.knotsU.back();
    p.v0 = s.knotsV.front(), p.v1 = s.knotsV.back();
    std::unique_ptr<Shape> shape = MakePatchShape(p);
    if (!shape) setError(kBiErrBadArgument);
    return shape;
  }

  std::unique_ptr<Shape> block(const CBiPoint& lo, const CBiPoint& hi) override {
    M34 m;
    m.m[0][0] = hi.x - lo.x, m.m[1][1] = hi.y - lo.y, m.m[2][2] = hi.z - lo.z;
    m.m[0][3] = lo.x, m.m[1][3] = lo.y, m.m[2][3] = lo.z;
    return std::make_unique<KitShape>(kBlock, m, FacetBlocks());
  }
  // A shape of four straight edges that form a parallelogram, swept without draft, is an
  // affine image of the unit block; every other shape list is not available here.
  std::unique_ptr<Shape> extrude(const std::vector<ProfileShape>& shapes, const CBiVector& v,
                                 double draft, int) override {
    setError(kBiErrNotAvailable);
    if (shapes.size() == 1 && draft == 0 && shapes[0].size() == 1) return extrudeCircle(shapes[0][0], v);
    if (shapes.size() != 1 || draft != 0 || shapes[0].size() != 4) return nullptr;
    const ProfileShape& sh = shapes[0];
    for (size_t i = 0; i < 4; ++i) {
      if (sh[i].kind != ProfileEdge::kLine) return nullptr;
      if ((sh[i].b - sh[(i + 1) % 4].a).length() > 1e-12) return nullptr;  // not a closed chain
    }
    const CBiPoint o = sh[0].a;
    CBiVector e1 = sh[0].b - o, e2 = sh[3].a - o;
    const CBiVector far = sh[2].a - o;  // the corner opposite o
    if ((far - (e1 + e2)).length() > 1e-12 || (e1 * e2).length() < 1e-18) return nullptr;
    CBiPoint base = o;
    // A right-handed frame keeps the block's faces pointing out.
    if (((e1 * e2) % v) < 0) std::swap(e1, e2);
    const CBiVector cols[3] = {e1, e2, v};
    M34 m;
    for (int c = 0; c < 3; ++c) {
      m.m[0][c] = cols[c].x;
      m.m[1][c] = cols[c].y;
      m.m[2][c] = cols[c].z;
    }
    m.m[0][3] = base.x, m.m[1][3] = base.y, m.m[2][3] = base.z;
    if (std::fabs(m.det()) < 1e-18) return nullptr;
    setError(0);
    return std::make_unique<KitShape>(kBlock, m);
  }
  // Mesh bodies (mesh_body.h) are tessellated as they are; the kit's other shapes have no
  // solid tessellation.
  bool tessellateSolid(const Shape& s, const std::vector<int>& faces, const std::vector<double>& tols,
                       int, SolidMesh& out) override {
    if (MeshTessellate(s, faces, tols, out)) return true;
    setError(IsMeshShape(s) ? kBiErrBadArgument : kBiErrNotAvailable);
    return false;
  }
  bool faceMesh(const Shape& s, int face, double tolerance, SolidMesh& out) override {
    if (FaceMeshesLeft() == 0) throw std::bad_alloc();
    if (FaceMeshesLeft() > 0) --FaceMeshesLeft();
    if (!dynamic_cast<const KitShape*>(&s)) return Kernel::faceMesh(s, face, tolerance, out);
    if (static_cast<const KitShape&>(s).faceMesh(face, tolerance, out)) return true;
    setError(kBiErrNotAvailable);
    return false;
  }
  // A mesh body's regions are its connected pieces; the kit's own shapes are one region each.
  std::unique_ptr<Shape> regionShape(const Shape& s, int region, History& h) override {
    if (FissionFails() || !IsMeshShape(s)) return setError(FissionFails() ? kBiErrNotDone : kBiErrNotAvailable), nullptr;
    auto out = MeshRegionShape(s, region, h);
    if (!out) setError(kBiErrBadArgument);
    return out;
  }
  bool radiusOfCurvature(const Shape& s, int face, double& radius) override {
    if (MeshRadius(s, face, radius)) return true;
    setError(kBiErrNotAvailable);
    return false;
  }
  // ---- Silhouettes ---------------------------------------------------------------------------
  // A block's shadow is the convex hull of its corners' images, each side the image of one of
  // its edges, named by the face of that edge turned more towards the eye; a round sphere's is
  // the circle of its radius about its centre's image. Both lie in the plane through the origin
  // square to the direction and run counter-clockwise seen from the eye. A round sphere's
  // pieces: see sphereCutOutline. Other shapes: none.
  bool curvesOutline(const Shape& s, const CBiUnitVector& d, std::vector<std::vector<OutlineCurve>>& loops) override {
    loops.clear();
    if (const SphereCut* c = SphereCutOf(s)) return sphereCutOutline(*c, d, loops);
    auto* k = dynamic_cast<const KitShape*>(&s);
    if (!k || (k->kind() != kBlock && k->kind() != kSphere)) return setError(kBiErrNotAvailable), false;
    const CBiVector dv(d.x, d.y, d.z);
    // u, v: a frame of the image plane with u x v = -d.
    CBiVector u = std::fabs(d.x) < 0.9 ? CBiVector(1, 0, 0) : CBiVector(0, 1, 0);
    u = u - dv * (u % dv);
    u = u * (1 / u.length());
    const CBiVector v = (dv * -1.0) * u;
    auto image = [&](const CBiPoint& p) { return p + dv * -((p - CBiPoint(0, 0, 0)) % dv); };
    const M34& m = k->matrix();
    if (k->kind() == kSphere) {
      const double r0 = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const double dot = m.m[0][i] * m.m[0][j] + m.m[1][i] * m.m[1][j] + m.m[2][i] * m.m[2][j];
          if (std::fabs(dot - (i == j ? r0 * r0 : 0)) > 1e-12 * r0 * r0) return setError(kBiErrNotAvailable), false;
        }
      OutlineCurve c;
      c.curve.kind = kEllipseCurve;
      c.curve.origin = image(m.apply(0, 0, 0));
      c.curve.vec = u;
      c.curve.normal = dv * -1.0;
      c.curve.major = r0;
      c.curve.ratio = 1;
      c.start = c.end = c.curve.origin + u * r0;
      c.closed = true;
      c.face = 0;
      loops.push_back({c});
      setError(0);
      return true;
    }
    // Corners whose images meet: the one nearest the eye stands for them.
    CBiPoint w[8];
    for (int i = 0; i < 8; ++i) {
      const CBiPoint c = Corner(i);
      w[i] = m.apply(c.x, c.y, c.z);
    }
    const double size = (w[7] - w[0]).length() + (w[1] - w[0]).length() + (w[2] - w[0]).length() + (w[4] - w[0]).length();
    const double eps = 1e-9 * std::max(size, 1e-9);
    std::vector<int> pts;
    for (int i = 0; i < 8; ++i) {
      bool kept = true;
      for (int j = 0; j < 8 && kept; ++j) {
        if (j == i || (image(w[i]) - image(w[j])).length() > eps) continue;
        const double di = (w[i] - CBiPoint(0, 0, 0)) % dv, dj = (w[j] - CBiPoint(0, 0, 0)) % dv;
        if (dj < di - eps || (std::fabs(dj - di) <= eps && j < i)) kept = false;
      }
      if (kept) pts.push_back(i);
    }
    auto uv = [&](int i) {
      const CBiPoint q = image(w[i]);
      const CBiVector r = q - CBiPoint(0, 0, 0);
      return std::pair<double, double>(r % u, r % v);
    };
    // Gift wrapping, counter-clockwise in (u, v).
    int start = pts[0];
    for (int i : pts) {
      const auto a = uv(i), b = uv(start);
      if (a.first < b.first - eps || (std::fabs(a.first - b.first) <= eps && a.second < b.second)) start = i;
    }
    std::vector<int> hull;
    int at = start;
    do {
      hull.push_back(at);
      int next = -1;
      for (int c : pts) {
        if (c == at) continue;
        if (next < 0) {
          next = c;
          continue;
        }
        const auto a = uv(at), b = uv(next), q = uv(c);
        const double cross = (b.first - a.first) * (q.second - a.second) - (b.second - a.second) * (q.first - a.first);
        const double lb = std::hypot(b.first - a.first, b.second - a.second), lq = std::hypot(q.first - a.first, q.second - a.second);
        if (cross < -eps * std::max(lb, lq) || (std::fabs(cross) <= eps * std::max(lb, lq) && lq > lb)) next = c;
      }
      at = next;
    } while (at != start && at >= 0 && hull.size() <= 8);
    if (hull.size() < 3 || at != start) return setError(kBiErrNotDone), false;
    const CBiPoint centre = m.apply(0.5, 0.5, 0.5);
    std::vector<OutlineCurve> loop;
    for (size_t i = 0; i < hull.size(); ++i) {
      const int a = hull[i], b = hull[(i + 1) % hull.size()];
      OutlineCurve c;
      c.curve.kind = kLineCurve;
      c.start = image(w[a]);
      c.end = image(w[b]);
      c.curve.origin = c.start;
      c.curve.vec = c.end - c.start;
      for (int e = 0; e < 12; ++e) {
        if (!((kEdgeV[e][0] == a && kEdgeV[e][1] == b) || (kEdgeV[e][0] == b && kEdgeV[e][1] == a))) continue;
        double best = -1e300;
        for (int f : BlockTopology().edgeFaces[size_t(e)]) {
          CBiPoint fc(0, 0, 0);
          for (int q = 0; q < 4; ++q) fc = fc + (w[kFaceV[f][q]] - CBiPoint(0, 0, 0)) * 0.25;
          const double facing = (fc - centre) % (dv * -1.0);
          if (facing > best) best = facing, c.face = f;
        }
      }
      loop.push_back(c);
    }
    loops.push_back(std::move(loop));
    setError(0);
    return true;
  }
  // A block's silhouette runs along its edges: the imprint is a copy. A round sphere's is the
  // great circle square to the direction, which parts its face into two hemispheres (the one
  // towards the eye first), both new faces from the sphere's one, and the circle a new edge.
  // Other shapes (a stretched sphere among them) are not available here.
  std::unique_ptr<Shape> shadowImprint(const Shape& s, const CBiUnitVector& d, History& h, std::vector<int>& newFaces,
                                       std::vector<int>& newEdges) override {
    newFaces.clear();
    newEdges.clear();
    auto* k = dynamic_cast<const KitShape*>(&s);
    SphereCut c;
    if (k && k->kind() == kSphere && RoundSphere(*k, c)) {
      Axes(c, CBiVector(-d.x, -d.y, -d.z));
      c.h = 0;
      c.faces = {SphereCut::kCapAbove, SphereCut::kCapBelow};
      std::unique_ptr<Shape> out = MakeSphereCutShape(c);
      if (!out) return setError(kBiErrNotDone), nullptr;
      h = History{};
      h.from[kFace] = {{Source{0, kFace, 0}}, {Source{0, kFace, 0}}};
      h.from[kEdge].resize(1);
      newFaces = {0, 1};
      newEdges = {0};
      setError(0);
      return out;
    }
    if (!k || k->kind() != kBlock) return setError(kBiErrNotAvailable), nullptr;
    h = History::Identity(s.topology());
    setError(0);
    return copy(s);
  }

  std::unique_ptr<Shape> sphere(const CBiPoint& c, double r) override {
    M34 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = r;
    m.m[0][3] = c.x, m.m[1][3] = c.y, m.m[2][3] = c.z;
    return std::make_unique<KitShape>(kSphere, m);
  }
  std::unique_ptr<Shape> copy(const Shape& s) override {
    if (IsMeshShape(s)) return CopyMeshShape(s, nullptr);
    if (const SphereCut* c = SphereCutOf(s)) return MakeSphereCutShape(*c);
    // Patch bodies (patch_body.h) are not copied.
    if (!dynamic_cast<const KitShape*>(&s)) return setError(kBiErrNotAvailable), nullptr;
    auto& k = static_cast<const KitShape&>(s);
    return std::make_unique<KitShape>(k.kind(), k.matrix(), k.isFacet());
  }
  std::unique_ptr<Shape> transform(const Shape& s, const CBiTransform& t, bool) override {
    if (IsMeshShape(s)) return CopyMeshShape(s, &t);
    if (SphereCutOf(s)) {
      // A sphere's pieces stay round only under a similarity.
      auto moved = TransformSphereCut(s, t.matrix());
      if (!moved) setError(kBiErrNotAvailable);
      return moved;
    }
    if (!dynamic_cast<const KitShape*>(&s)) return setError(kBiErrNotAvailable), nullptr;
    auto& k = static_cast<const KitShape&>(s);
    return std::make_unique<KitShape>(k.kind(), k.matrix().then(t.matrix()), k.isFacet());
  }
  std::unique_ptr<Shape> read(const uint8_t* data, size_t len) override {
    if (len >= 4 && !std::memcmp(data, "TKS2", 4)) {
      auto cut = ReadSphereCut(data, len);
      if (!cut) setError(kBiErrBadShape);
      return cut;
    }
    if (len != 5 + 96 || std::memcmp(data, "TKS1", 4) || (data[4] != kBlock && data[4] != kSphere && data[4] != kCylinder)) {
      setError(kBiErrBadShape);
      return nullptr;
    }
    M34 m;
    for (int i = 0; i < 12; ++i) {
      uint64_t x = 0;
      for (int b = 0; b < 8; ++b) x |= uint64_t(data[5 + 8 * i + b]) << (8 * b);
      double d;
      std::memcpy(&d, &x, 8);
      if (!std::isfinite(d)) {
        setError(kBiErrBadShape);
        return nullptr;
      }
      m.m[i / 4][i % 4] = d;
    }
    if (!(std::fabs(m.det()) > 1e-30)) {
      setError(kBiErrBadShape);
      return nullptr;
    }
    return std::make_unique<KitShape>(data[4], m);
  }
  // Booleans of two blocks whose edges run along the axes, where the result is again such a
  // block: any intersection, a union of nested blocks or of two that line up into one, a
  // subtraction that leaves the target whole, or cuts it back along one axis. Each face of the
  // result comes from the input face that lies in its plane (a subtraction's cut face from the
  // tool's opposite face). Anything else is not available here.
  std::unique_ptr<Shape> boolean(const Shape& target, const Shape& tool, int code,
                                 History& h) override {
    setError(kBiErrNotAvailable);
    double a[2][3], b[2][3];
    if (!AxisBox(target, a) || !AxisBox(tool, b)) return nullptr;
    double r[2][3];
    bool fromTool[6] = {};  // per result face: taken from the tool
    bool cut[6] = {};       // per result face: the tool's opposite face
    auto overlap = [&](int i) { return std::min(a[1][i], b[1][i]) - std::max(a[0][i], b[0][i]); };
    auto covers = [](const double (&o)[2][3], const double (&x)[2][3], int i) {
      return o[0][i] <= x[0][i] && o[1][i] >= x[1][i];
    };
    std::memcpy(r, a, sizeof r);
    if (code == 2) {
      for (int i = 0; i < 3; ++i) {
        if (!(overlap(i) > 0)) return setError(kBiErrEmptyResult), nullptr;
        r[0][i] = std::max(a[0][i], b[0][i]);
        r[1][i] = std::min(a[1][i], b[1][i]);
        fromTool[2 * i] = b[0][i] > a[0][i];
        fromTool[2 * i + 1] = b[1][i] < a[1][i];
      }
    } else if (code == 1) {
      int differ = -1, n = 0;
      for (int i = 0; i < 3; ++i)
        if (a[0][i] != b[0][i] || a[1][i] != b[1][i]) differ = i, ++n;
      const bool aHolds = covers(a, b, 0) && covers(a, b, 1) && covers(a, b, 2);
      const bool bHolds = covers(b, a, 0) && covers(b, a, 1) && covers(b, a, 2);
      if (bHolds && !aHolds) {
        std::memcpy(r, b, sizeof r);
        std::fill(fromTool, fromTool + 6, true);
      } else if (!aHolds) {
        if (n != 1 || overlap(differ) < 0) return nullptr;
        r[0][differ] = std::min(a[0][differ], b[0][differ]);
        r[1][differ] = std::max(a[1][differ], b[1][differ]);
        fromTool[2 * differ] = b[0][differ] < a[0][differ];
        fromTool[2 * differ + 1] = b[1][differ] > a[1][differ];
      }
    } else {
      bool apart = false;
      for (int i = 0; i < 3; ++i) apart = apart || !(overlap(i) > 0);
      if (!apart) {
        int along = -1, n = 0;
        for (int i = 0; i < 3; ++i)
          if (!covers(b, a, i)) along = i, ++n;
        if (n == 0) return setError(kBiErrEmptyResult), nullptr;
        if (n != 1) return nullptr;
        const bool low = b[0][along] <= a[0][along], high = b[1][along] >= a[1][along];
        if (low == high) return nullptr;  // a slot through the middle: two pieces
        if (low) r[0][along] = b[1][along], fromTool[2 * along] = cut[2 * along] = true;
        else r[1][along] = b[0][along], fromTool[2 * along + 1] = cut[2 * along + 1] = true;
      }
    }
    M34 m;
    for (int i = 0; i < 3; ++i) m.m[i][i] = r[1][i] - r[0][i], m.m[i][3] = r[0][i];
    // Face f of the kit's block: axis f / 2, the low side for even f.
    h = History{};
    h.from[kFace].resize(6);
    for (int f = 0; f < 6; ++f) {
      const int from = cut[f] ? (f ^ 1) : f;
      h.from[kFace][size_t(f)].push_back(Source{fromTool[f] ? 1 : 0, kFace, from});
    }
    h.from[kEdge].resize(12);
    h.from[kVertex].resize(8);
    setError(0);
    return std::make_unique<KitShape>(kBlock, m);
  }
  // ---- Solid offsets ----
  // A round sphere grows or shrinks by the distance (while a radius is left). A block whose
  // edges meet square shrinks into a block |distance| inside each face; grown, a block gains
  // round edges and corners, which are no kit shape.
  std::unique_ptr<Shape> draft(const Shape& s, const CBiUnitVector& pull, double angle,
                               const std::vector<DraftPair>& pairs, History& h) override {
    DraftCalls().push_back(TestKitDraftCall{pull, angle, pairs});
    if (!DraftCopies()) return setError(kBiErrNotAvailable), nullptr;
    auto out = copy(s);
    if (out) h = History::Identity(out->topology());
    return out;
  }

  std::unique_ptr<Shape> offsetSolid(const Shape& s, double distance) override {
    setError(kBiErrNotAvailable);
    auto* k = dynamic_cast<const KitShape*>(&s);
    if (!k || (k->kind() != kSphere && k->kind() != kBlock)) return nullptr;
    const M34& m = k->matrix();
    double len[3];
    for (int c = 0; c < 3; ++c) len[c] = std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) {
        const double dot = m.m[0][i] * m.m[0][j] + m.m[1][i] * m.m[1][j] + m.m[2][i] * m.m[2][j];
        if (std::fabs(dot) > 1e-12 * len[i] * len[j]) return nullptr;  // not square
      }
    M34 out = m;
    if (k->kind() == kSphere) {
      if (std::fabs(len[0] - len[1]) > 1e-12 * len[0] || std::fabs(len[0] - len[2]) > 1e-12 * len[0]) return nullptr;
      const double r = len[0] + distance;
      if (!(r > 0)) return setError(kBiErrEmptyResult), nullptr;
      for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) out.m[i][c] = m.m[i][c] * (r / len[0]);
    } else {
      if (distance > 0) return nullptr;
      const double d = -distance;
      // A mirrored block's columns still span it from its corner 0: move in along each column.
      for (int c = 0; c < 3; ++c) {
        if (!(len[c] > 2 * d)) return setError(kBiErrEmptyResult), nullptr;
        const double f = (len[c] - 2 * d) / len[c];
        for (int i = 0; i < 3; ++i) {
          out.m[i][3] += m.m[i][c] * (d / len[c]);
          out.m[i][c] = m.m[i][c] * f;
        }
      }
    }
    setError(0);
    return std::make_unique<KitShape>(k->kind(), out, k->isFacet());
  }

  // A plane that misses a block, sphere or cylinder gives its copy; a block along the axes cut
  // across one axis, a round sphere cut anywhere and a cylinder cut parallel to its discs give
  // their two pieces when both are asked for, else the open piece on the normal's side and the
  // section sheet. Any other cut is not available here.
  bool slice(const Shape& s, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth,
             std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) override {
    out.clear();
    histories.clear();
    if (SliceError() != 0) {
      setError(SliceError());
      return false;
    }
    setError(kBiErrNotAvailable);
    auto* k = dynamic_cast<const KitShape*>(&s);
    if (!k) return false;
    auto side = [&](const CBiPoint& p) { return (p - origin) % normal; };
    double lo = 0, hi = 0;
    bool first = true;
    auto add = [&](double d) {
      lo = first ? d : std::min(lo, d), hi = first ? d : std::max(hi, d);
      first = false;
    };
    const M34& m = k->matrix();
    const double r0 = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
    bool round = k->kind() == kSphere;
    for (int i = 0; i < 3 && round; ++i)
      for (int j = 0; j < 3; ++j) {
        const double dot = m.m[0][i] * m.m[0][j] + m.m[1][i] * m.m[1][j] + m.m[2][i] * m.m[2][j];
        round = round && std::fabs(dot - (i == j ? r0 * r0 : 0)) <= 1e-12 * r0 * r0;
      }
    if (k->kind() == kBlock) {
      for (int c = 0; c < 8; ++c) {
        const CBiPoint p = Corner(c);
        add(side(m.apply(p.x, p.y, p.z)));
      }
    } else if (round) {
      const double d = side(m.apply(0, 0, 0));
      add(d - r0), add(d + r0);
    } else {
      const CBiBBox b = k->bodyBox(true, nullptr);
      for (int c = 0; c < 8; ++c)
        add(side({c & 1 ? b.maxpnt.x : b.minpnt.x, c & 2 ? b.maxpnt.y : b.minpnt.y,
                  c & 4 ? b.maxpnt.z : b.minpnt.z}));
    }
    if (lo >= 0 || hi <= 0) {
      out.push_back(copy(s));
      histories.push_back(History::Identity(s.topology()));
      setError(0);
      return true;
    }
    if (round) return sliceSphere(*k, origin, normal, keepBoth, out, histories);
    if (k->kind() == kCylinder) return sliceCylinderAcross(*k, origin, normal, keepBoth, out, histories);
    double box[2][3];
    int axis = -1;
    for (int i = 0; i < 3; ++i)
      if (std::fabs(std::fabs((&normal.x)[i]) - 1) < 1e-12) axis = i;
    if (axis < 0 || !AxisBox(s, box)) return false;
    const double at = (&origin.x)[axis];
    const bool up = (&normal.x)[axis] > 0;
    if (!keepBoth) {
      // The piece on the normal's side without its cap, then the cap alone as the section.
      double r[2][3];
      std::memcpy(r, box, sizeof r);
      (up ? r[0] : r[1])[axis] = at;
      M34 pm;
      for (int i = 0; i < 3; ++i) pm.m[i][i] = r[1][i] - r[0][i], pm.m[i][3] = r[0][i];
      const int capFace = 2 * axis + (up ? 0 : 1);
      std::vector<int> rest;
      for (int f = 0; f < 6; ++f)
        if (f != capFace) rest.push_back(f);
      const std::vector<int>* lists[2] = {&rest, nullptr};
      const std::vector<int> cap{capFace};
      lists[1] = &cap;
      for (const std::vector<int>* faces : lists) {
        auto piece = std::make_unique<BlockFacesShape>(std::make_unique<KitShape>(kBlock, pm), *faces);
        History h;
        h.from[kFace].resize(faces->size());
        for (size_t i = 0; i < faces->size(); ++i)
          if ((*faces)[i] != capFace) h.from[kFace][i].push_back(Source{0, kFace, (*faces)[i]});
        h.from[kEdge].resize(piece->topology().count(kEdge));
        h.from[kVertex].resize(piece->topology().count(kVertex));
        out.push_back(std::move(piece));
        histories.push_back(std::move(h));
      }
      setError(0);
      return true;
    }
    for (int piece = 0; piece < 2; ++piece) {
      const bool high = (piece == 0) == up;  // the first piece lies on the normal's side
      double r[2][3];
      std::memcpy(r, box, sizeof r);
      (high ? r[0] : r[1])[axis] = at;
      M34 pm;
      for (int i = 0; i < 3; ++i) pm.m[i][i] = r[1][i] - r[0][i], pm.m[i][3] = r[0][i];
      History h;
      h.from[kFace].resize(6);
      const int capFace = 2 * axis + (high ? 0 : 1);  // face f: axis f / 2, the low side for even f
      for (int f = 0; f < 6; ++f)
        if (f != capFace) h.from[kFace][size_t(f)].push_back(Source{0, kFace, f});
      h.from[kEdge].resize(12);
      h.from[kVertex].resize(8);
      out.push_back(std::make_unique<KitShape>(kBlock, pm));
      histories.push_back(std::move(h));
    }
    setError(0);
    return true;
  }

  std::unique_ptr<Shape> blend(const Shape&, const std::vector<int>&, double, bool, History&) override {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  // Neutral bodies the kit can model: a block (six planar faces of one parallelepiped, with its
  // twelve straight edges and eight corners) or a sphere (one spherical face without loops),
  // one per manifold.
  bool importNeutral(const NeutralBody& nb, std::vector<std::unique_ptr<Shape>>& out,
                     std::string& why) override {
    out.clear();
    for (const NeutralLump& lump : nb.lumps) {
      std::unique_ptr<Shape> s = lump.solid && lump.shells.size() == 1 ? lumpShape(nb, lump.shells[0]) : nullptr;
      if (!s) {
        out.clear();
        setError(kBiErrNotAvailable);
        why = "the test kit rebuilds blocks and spheres only";
        return false;
      }
      out.push_back(std::move(s));
    }
    return true;
  }

 private:
  // The centre and radius of a kit sphere whose map is a similarity; false for a stretched one.
  static bool RoundSphere(const KitShape& k, SphereCut& c) {
    const M34& m = k.matrix();
    const double r0 = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double dot = m.m[0][i] * m.m[0][j] + m.m[1][i] * m.m[1][j] + m.m[2][i] * m.m[2][j];
        if (std::fabs(dot - (i == j ? r0 * r0 : 0)) > 1e-12 * r0 * r0) return false;
      }
    c.centre = m.apply(0, 0, 0);
    c.radius = r0;
    return true;
  }
  // A right-handed frame x, y, w about the direction w.
  static void Axes(SphereCut& c, const CBiVector& w) {
    c.w = w * (1 / w.length());
    CBiVector x = std::fabs(c.w.x) < 0.9 ? CBiVector(1, 0, 0) : CBiVector(0, 1, 0);
    x = x - c.w * (x % c.w);
    c.x = x * (1 / x.length());
    c.y = c.w * c.x;
  }
  // A round sphere that the plane crosses: with both pieces kept, the part on the normal's side
  // (its cap and the disc) then the other; without, the cap on the normal's side, open at the
  // circle, then the disc as the section sheet. Each cap keeps the sphere's face.
  bool sliceSphere(const KitShape& k, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth,
                   std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) {
    SphereCut c;
    RoundSphere(k, c);
    const CBiVector n(normal.x, normal.y, normal.z);
    const double h = (origin - c.centre) % n;
    std::vector<SphereCut> pieces;
    auto piece = [&](const CBiVector& w, double at, std::vector<int> faces) {
      SphereCut p = c;
      Axes(p, w);
      p.h = at;
      p.faces = std::move(faces);
      pieces.push_back(p);
    };
    if (keepBoth) {
      piece(n, h, {SphereCut::kCapAbove, SphereCut::kDisc});
      piece(n * -1.0, -h, {SphereCut::kCapAbove, SphereCut::kDisc});
    } else {
      piece(n, h, {SphereCut::kCapAbove});
      piece(n, h, {SphereCut::kDisc});
    }
    for (const SphereCut& p : pieces) {
      std::unique_ptr<Shape> shape = MakeSphereCutShape(p);
      if (!shape) return out.clear(), histories.clear(), setError(kBiErrNotDone), false;
      History hist;
      for (int f : p.faces)
        hist.from[kFace].push_back(f == SphereCut::kDisc ? std::vector<Source>{} : std::vector<Source>{Source{0, kFace, 0}});
      hist.from[kEdge].resize(1);
      out.push_back(std::move(shape));
      histories.push_back(std::move(hist));
    }
    setError(0);
    return true;
  }
  // A round sphere's piece seen along its axis casts a circle: the sphere's great circle square
  // to the axis when the piece reaches past it (a cap holding the centre's height), else the
  // circle the plane cut. Like a block's side, the curve is named by the face along it turned
  // more towards the eye. Seen along any other direction the shadow is bounded by arcs of an
  // ellipse and a circle: not available.
  bool sphereCutOutline(const SphereCut& c, const CBiUnitVector& d, std::vector<std::vector<OutlineCurve>>& loops) {
    const CBiVector dv(d.x, d.y, d.z);
    const double along = dv % c.w;
    if (std::fabs(std::fabs(along) - 1) > 1e-12) return setError(kBiErrNotAvailable), false;
    int above = -1, below = -1, disc = -1;
    for (size_t f = 0; f < c.faces.size(); ++f)
      (c.faces[f] == SphereCut::kCapAbove ? above : c.faces[f] == SphereCut::kCapBelow ? below : disc) = int(f);
    // How much a face's outward normal along the circle looks at the eye (at -d).
    const double capAboveFacing = -along * c.h / c.radius, capBelowFacing = -capAboveFacing, discFacing = along;
    const bool greatOnAbove = above >= 0 && c.h < 0, greatOnBelow = below >= 0 && c.h > 0;
    const bool great = greatOnAbove || greatOnBelow || (above >= 0 && below >= 0);
    int face = -1;
    if (great && above >= 0 && below >= 0 && c.h == 0) {
      face = along < 0 ? above : below;  // the hemisphere towards the eye
    } else if (great) {
      face = greatOnAbove ? above : below;
    } else {
      double best = -1e300;
      const std::pair<int, double> onCircle[] = {{above, capAboveFacing}, {below, capBelowFacing}, {disc, discFacing}};
      for (const auto& [f, facing] : onCircle)
        if (f >= 0 && facing > best) best = facing, face = f;
    }
    const double radius = great ? c.radius : std::sqrt(c.radius * c.radius - c.h * c.h);
    const CBiPoint centre = c.centre + c.w * (great ? 0 : c.h);
    // u, v: a frame of the image plane with u x v = -d, as for a whole sphere.
    CBiVector u = std::fabs(d.x) < 0.9 ? CBiVector(1, 0, 0) : CBiVector(0, 1, 0);
    u = u - dv * (u % dv);
    u = u * (1 / u.length());
    OutlineCurve oc;
    oc.curve.kind = kEllipseCurve;
    oc.curve.origin = centre + dv * -((centre - CBiPoint(0, 0, 0)) % dv);
    oc.curve.vec = u;
    oc.curve.normal = dv * -1.0;
    oc.curve.major = radius;
    oc.curve.ratio = 1;
    oc.start = oc.end = oc.curve.origin + u * radius;
    oc.closed = true;
    oc.face = face;
    loops.push_back({oc});
    setError(0);
    return true;
  }
  // A kit cylinder cut by a plane parallel to its discs: with both pieces kept, the shorter
  // cylinders (the one on the normal's side first), each with a new disc at the cut; without,
  // the faces on the normal's side open at the cut, then the new disc as the section sheet.
  // An oblique plane, whose section is an ellipse, is not available.
  bool sliceCylinderAcross(const KitShape& k, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth,
                           std::vector<std::unique_ptr<Shape>>& out, std::vector<History>& histories) {
    const M34& m = k.matrix();
    const CBiVector n(normal.x, normal.y, normal.z);
    const CBiVector c0 = m.linear(1, 0, 0), c1 = m.linear(0, 1, 0), c2 = m.linear(0, 0, 1);
    if (std::fabs(c0 % n) > 1e-12 * c0.length() || std::fabs(c1 % n) > 1e-12 * c1.length()) return false;
    const CBiPoint base = m.apply(0, 0, 0);
    const double s0 = (base - origin) % n, s1 = (base + c2 - origin) % n;
    if (!(s0 * s1 < 0)) return false;  // the miss was answered before
    const double t = s0 / (s0 - s1);
    const bool topUp = s1 > 0;  // the top disc lies on the normal's side
    // Piece `p` from height a to b of the unit cylinder; its cap: the disc at the cut.
    auto make = [&](bool normalSide) {
      const bool upper = normalSide == topUp;
      const double a = upper ? t : 0, b = upper ? 1 : t;
      M34 pm = m;
      const CBiPoint o = base + c2 * a;
      pm.m[0][3] = o.x, pm.m[1][3] = o.y, pm.m[2][3] = o.z;
      for (int i = 0; i < 3; ++i) pm.m[i][2] = m.m[i][2] * (b - a);
      return std::pair<std::unique_ptr<KitShape>, int>(std::make_unique<KitShape>(kCylinder, pm), upper ? 0 : 1);
    };
    if (keepBoth) {
      for (bool normalSide : {true, false}) {
        auto [shape, cap] = make(normalSide);
        History h;
        h.from[kFace].resize(3);
        h.from[kEdge].resize(2);
        for (int f = 0; f < 3; ++f)
          if (f != cap) h.from[kFace][size_t(f)].push_back(Source{0, kFace, f});
        h.from[kEdge][size_t(1 - cap)].push_back(Source{0, kEdge, 1 - cap});
        out.push_back(std::move(shape));
        histories.push_back(std::move(h));
      }
      setError(0);
      return true;
    }
    auto [shape, cap] = make(true);
    std::vector<int> rest;
    for (int f = 0; f < 3; ++f)
      if (f != cap) rest.push_back(f);
    for (const std::vector<int>& faces : {rest, std::vector<int>{cap}}) {
      auto piece = std::make_unique<BlockFacesShape>(std::make_unique<KitShape>(kCylinder, shape->matrix()), faces);
      History h;
      h.from[kFace].resize(faces.size());
      for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i] != cap) h.from[kFace][i].push_back(Source{0, kFace, faces[i]});
      h.from[kEdge].resize(piece->topology().count(kEdge));
      out.push_back(std::move(piece));
      histories.push_back(std::move(h));
    }
    setError(0);
    return true;
  }
  // A full circle swept by v: the image of the unit cylinder under the map whose columns are
  // the circle's two radii and v, the second radius turned so that the faces look out.
  std::unique_ptr<Shape> extrudeCircle(const ProfileEdge& e, const CBiVector& v) {
    if (e.kind != ProfileEdge::kEllipse || e.ratio != 1 ||
        std::fabs(std::fabs(e.end - e.start) - 2 * M_PI) > 1e-12)
      return nullptr;
    const CBiVector n = CBiUnitVector(e.normal);
    const CBiVector r0 = e.major;
    CBiVector r1 = n * r0;
    if (std::fabs(r0 % n) > 1e-12 * r0.length() || r0.length() < 1e-12) return nullptr;
    if ((r0 * r1) % v < 0) r1 = r1 * -1.0;
    M34 m;
    const CBiVector cols[3] = {r0, r1, v};
    for (int c = 0; c < 3; ++c) m.m[0][c] = cols[c].x, m.m[1][c] = cols[c].y, m.m[2][c] = cols[c].z;
    m.m[0][3] = e.centre.x, m.m[1][3] = e.centre.y, m.m[2][3] = e.centre.z;
    if (!(std::fabs(m.det()) > 1e-18)) return nullptr;
    setError(0);
    return std::make_unique<KitShape>(kCylinder, m);
  }
  static std::unique_ptr<Shape> lumpShape(const NeutralBody& nb, const std::vector<int>& faces) {
    if (faces.size() == 1) {
      const NeutralFace& f = nb.faces[size_t(faces[0])];
      const NeutralSurface& s = f.surface;
      if (s.kind != kSphereSurface || !f.loops.empty() || f.sense != 1) return nullptr;
      const CBiVector x = s.ref * s.r1, z = s.axis * s.r1, y = s.axis * s.ref * s.r1;
      M34 m;
      for (int i = 0; i < 3; ++i) {
        const double col[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
        for (int j = 0; j < 3; ++j) m.m[i][j] = col[i][j];
      }
      m.m[0][3] = s.origin.x, m.m[1][3] = s.origin.y, m.m[2][3] = s.origin.z;
      return std::make_unique<KitShape>(kSphere, m);
    }
    if (faces.size() != 6) return nullptr;
    // The corners and edges the faces use.
    std::vector<int> verts, edges;
    for (int fi : faces) {
      const NeutralFace& f = nb.faces[size_t(fi)];
      if (f.surface.kind != kPlaneSurface || f.loops.size() != 1 || f.loops[0].coedges.size() != 4) return nullptr;
      for (const NeutralCoedge& c : f.loops[0].coedges) {
        if (std::find(edges.begin(), edges.end(), c.edge) == edges.end()) edges.push_back(c.edge);
        const NeutralEdge& e = nb.edges[size_t(c.edge)];
        if (e.curve.kind != kLineCurve || e.start < 0 || e.end < 0) return nullptr;
        for (int v : {e.start, e.end})
          if (std::find(verts.begin(), verts.end(), v) == verts.end()) verts.push_back(v);
      }
    }
    if (verts.size() != 8 || edges.size() != 12) return nullptr;
    // The map from the unit cube: one corner and its three neighbours.
    const int a = verts[0];
    std::vector<int> nbr;
    for (int e : edges) {
      const NeutralEdge& ne = nb.edges[size_t(e)];
      if (ne.start == a) nbr.push_back(ne.end);
      if (ne.end == a) nbr.push_back(ne.start);
    }
    if (nbr.size() != 3) return nullptr;
    const CBiPoint o = nb.vertices[size_t(a)];
    CBiVector col[3] = {nb.vertices[size_t(nbr[0])] - o, nb.vertices[size_t(nbr[1])] - o, nb.vertices[size_t(nbr[2])] - o};
    M34 m;
    for (int i = 0; i < 3; ++i) {
      m.m[i][0] = i == 0 ? col[0].x : i == 1 ? col[0].y : col[0].z;
      m.m[i][1] = i == 0 ? col[1].x : i == 1 ? col[1].y : col[1].z;
      m.m[i][2] = i == 0 ? col[2].x : i == 1 ? col[2].y : col[2].z;
    }
    m.m[0][3] = o.x, m.m[1][3] = o.y, m.m[2][3] = o.z;
    const double scale = std::max({col[0].length(), col[1].length(), col[2].length()});
    if (!(std::fabs(m.det()) > 1e-12 * scale * scale * scale)) return nullptr;
    // Every corner of the image is a vertex of the body, and every edge joins two corners
    // that differ along one axis.
    std::vector<int> corner(nb.vertices.size(), -1);
    for (int c = 0; c < 8; ++c) {
      CBiPoint p = m.apply(c & 1, (c >> 1) & 1, (c >> 2) & 1);
      bool found = false;
      for (int v : verts)
        if ((nb.vertices[size_t(v)] - p).length() <= 1e-9 * scale && corner[size_t(v)] < 0) {
          corner[size_t(v)] = c;
          found = true;
          break;
        }
      if (!found) return nullptr;
    }
    for (int e : edges) {
      int d = corner[size_t(nb.edges[size_t(e)].start)] ^ corner[size_t(nb.edges[size_t(e)].end)];
      if (d != 1 && d != 2 && d != 4) return nullptr;
    }
    // Each face lies in its plane and looks outward.
    const CBiPoint centre = m.apply(0.5, 0.5, 0.5);
    for (int fi : faces) {
      const NeutralFace& f = nb.faces[size_t(fi)];
      CBiVector n = f.surface.axis * (f.sense ? 1.0 : -1.0);
      for (const NeutralCoedge& c : f.loops[0].coedges) {
        CBiPoint p = nb.vertices[size_t(nb.edges[size_t(c.edge)].start)];
        if (std::fabs((p - f.surface.origin) % f.surface.axis) > 1e-9 * scale) return nullptr;
        if (!((p - centre) % n > 0)) return nullptr;
      }
    }
    return std::make_unique<KitShape>(kBlock, m);
  }

};

}  // namespace

std::unique_ptr<Kernel> MakeTestKernel() {
  SliceError() = 0;
  return std::make_unique<TestKernel>();
}

CBiId AddShapeBody(std::unique_ptr<Shape> shape) {
  if (!shape || !CurrentKernel() || !TheStore().open) return CBiId{0};
  return CBiId{AddFreshBody(std::move(shape))->id};
}

}  // namespace bi
