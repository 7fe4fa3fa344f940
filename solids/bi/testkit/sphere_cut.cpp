/*
 * Models a sphere cut by a plane at signed height h along w: the cap above, the cap below and the
 * disc between them, as a one-face sheet or a two-face solid bounded by a single circle. One
 * factory checks the radius, height, frame and face list, and new, transformed and reread cuts all
 * pass through it, so the shape's methods rely on those rules without testing them again. The
 * queries are closed forms in the frame x, y, w; sampling serves the facets and the boxes under
 * maps that distort the sphere. Writing and reading share one fixed record.
 */
#include "solids/bi/testkit/sphere_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bi {

bool TestKitWritesFail();  // testkit.cpp

namespace {

SBiFacetPoint F(const CBiPoint& p) { return {float(p.x), float(p.y), float(p.z)}; }
SBiFacetPoint F(const CBiVector& v) { return {float(v.x), float(v.y), float(v.z)}; }

// Accepts unit, mutually perpendicular axes whose triple product is near 1; a left-handed frame
// gives -1 and is refused. Comparisons with NaN are false, so a frame holding one fails too.
bool Frame(const SphereCut& c) {
  const double tol = 1e-9;
  auto unit = [&](const CBiVector& v) { return std::fabs(v.length() - 1) <= tol; };
  return unit(c.x) && unit(c.y) && unit(c.w) && std::fabs(c.x % c.y) <= tol && std::fabs(c.x % c.w) <= tol &&
         std::fabs(c.y % c.w) <= tol && (c.x * c.y) % c.w > 1 - tol;
}

class SphereCutShape : public Shape {
 public:
  explicit SphereCutShape(const SphereCut& c) : c_(c) {
    // The circle's radius and its latitude: radius 5 and h = 3 give rho_ = 4 and vh_ = asin(0.6),
    // about 0.644. The root is real because the factory admits only |h| below the radius.
    rho_ = std::sqrt(c_.radius * c_.radius - c_.h * c_.h);
    vh_ = std::asin(std::clamp(c_.h / c_.radius, -1.0, 1.0));
    const size_t n = c_.faces.size();
    // One face is a sheet; two faces close up around a volume.
    const bool solid = n == 2;
    t_.type = solid ? 9 : 5;
    t_.regionType = {solid ? 1 : 2};
    t_.faceRegion.assign(n, 0);
    t_.edgeRegion = {0};
    t_.faceLoops.assign(n, 1);
    t_.faceEdges.assign(n, {0});
    t_.edgeVertices = {{}};
    t_.edgeFaces = {{}};
    for (size_t f = 0; f < n; ++f) {
      // Seen from outside each loop runs counter-clockwise: the cap above runs along the circle
      // (it lies below the cap), the cap below and the disc against it.
      t_.faceEdgeSense.push_back({uint8_t(c_.faces[f] == SphereCut::kCapAbove ? 1 : 0)});
      t_.edgeFaces[0].push_back(int(f));
    }
  }
  const SphereCut& cut() const { return c_; }

  const Topology& topology() const override { return t_; }

  CBiBBox box(int kind, int index, bool, const CBiTransform* t) const override {
    if (kind == kFace && index >= 0 && size_t(index) < c_.faces.size()) return faceBox(c_.faces[size_t(index)], t);
    // A circle and the disc it bounds have the same box, so the edge borrows the disc's, even when
    // the shape has no disc face.
    if (kind == kEdge && index == 0) return faceBox(SphereCut::kDisc, t);
    return CBiBBox{};
  }
  CBiBBox bodyBox(bool precise, const CBiTransform* t) const override {
    CBiBBox b;
    for (size_t f = 0; f < c_.faces.size(); ++f) {
      const CBiBBox fb = box(kFace, int(f), precise, t);
      b.add(fb.minpnt), b.add(fb.maxpnt);
    }
    return b;
  }
  CBiPoint vertexPoint(int) const override { return CBiPoint{}; }  // no vertices

  bool faceStrips(int face, double tol, std::vector<Strip>& out) const override {
    out.clear();
    if (face < 0 || size_t(face) >= c_.faces.size()) return false;
    const int kind = c_.faces[size_t(face)];
    const int n = Segments(tol);
    if (kind == SphereCut::kDisc) {
      // One strip zigzagging across the polygon, turned to look along -w.
      Strip s;
      for (int k = 0; k < n; ++k) {
        const int step = (k + 1) / 2;
        // Alternates between the two sides of the circle; with n = 8 the order is 0, 7, 1, 6, 2,
        // 5, 3, 4. The swap to n - i below makes the first triangle 0, 7, 1 run clockwise about w,
        // which is counter-clockwise seen along the disc's outward side -w.
        int i = k == 0 ? 0 : (k % 2 == 1) ? step : n - step;
        if (i != 0) i = n - i;
        const CBiPoint p = circle(2 * M_PI * i / n);
        s.points.push_back(F(p));
        s.normals.push_back(F(c_.w * -1.0));
      }
      out.push_back(std::move(s));
      return true;
    }
    double b[4];
    faceBounds(face, b);
    // Gives the bands about the same angular height as the n steps around. A half sphere with n =
    // 8 spans a quarter turn of latitude and gets 2 bands.
    const int bands = std::max(1, int(std::ceil(n * (b[3] - b[2]) / (2 * M_PI))));
    for (int j = 0; j < bands; ++j) {
      const double v0 = b[2] + (b[3] - b[2]) * j / bands, v1 = b[2] + (b[3] - b[2]) * (j + 1) / bands;
      Strip s;
      for (int i = 0; i <= n; ++i) {
        // The modulo makes the last column repeat u = 0 exactly, so rounding leaves no gap at the
        // seam.
        const double u = 2 * M_PI * (i % n) / n;
        // Upper point first, then lower: this order makes the triangles counter-clockwise seen
        // from outside.
        for (double v : {v1, v0}) {
          CBiPoint p;
          CBiUnitVector nn;
          faceEval(face, u, v, p);
          faceNormal(face, u, v, nn);
          s.points.push_back(F(p));
          s.normals.push_back(F(nn));
        }
      }
      out.push_back(std::move(s));
    }
    return true;
  }

  bool edgePoints(int edge, double tol, std::vector<CBiPoint>& out) const override {
    if (edge != 0) return false;
    const int n = Segments(tol);
    out.clear();
    for (int i = 0; i <= n; ++i) out.push_back(circle(2 * M_PI * (i % n) / n));  // closed
    return true;
  }

  bool massProps(double, MassProps& out) const override {
    const double r = c_.radius;
    out = MassProps{};
    for (int f : c_.faces) {
      // A zone of a sphere has the area 2 pi r times its height.
      if (f == SphereCut::kCapAbove) out.area += 2 * M_PI * r * (r - c_.h);
      if (f == SphereCut::kCapBelow) out.area += 2 * M_PI * r * (r + c_.h);
      if (f == SphereCut::kDisc) out.area += M_PI * rho_ * rho_;
    }
    if (t_.type == 9) {
      const bool whole = c_.faces[1] == SphereCut::kCapBelow;
      // Radius 5 and h = 3 leave a cap of height 2, with volume pi * 4 * 13 / 3, about 54.5. With
      // both caps present the cut plane does not matter and the volume is the whole ball's.
      const double a = r - c_.h;  // the cap's height
      out.volume = whole ? 4.0 / 3.0 * M_PI * r * r * r : M_PI * a * a * (3 * r - a) / 3;
    }
    return true;
  }

  bool faceEval(int face, double u, double v, CBiPoint& p) const override {
    if (face < 0 || size_t(face) >= c_.faces.size()) return false;
    if (c_.faces[size_t(face)] == SphereCut::kDisc) {
      // On the disc u runs along y and v along x, so that du x dv = y x x = -w agrees with the
      // disc's normal. faceParam has to use the same swapped order.
      p = c_.centre + c_.w * c_.h + c_.y * u + c_.x * v;
      return true;
    }
    p = c_.centre + (c_.x * (std::cos(v) * std::cos(u)) + c_.y * (std::cos(v) * std::sin(u)) + c_.w * std::sin(v)) * c_.radius;
    return true;
  }
  bool faceParam(int face, const CBiPoint& p, double& u, double& v) const override {
    if (face < 0 || size_t(face) >= c_.faces.size()) return false;
    const CBiVector q = p - c_.centre;
    if (c_.faces[size_t(face)] == SphereCut::kDisc) {
      u = q % c_.y, v = q % c_.x;
      return true;
    }
    // Only the direction from the centre counts, so a point off the sphere gets the parameters of
    // its radial projection. atan2 returns -pi .. pi, and a negative angle is shifted by a turn to
    // fit the bounds 0 .. 2 pi.
    u = std::atan2(q % c_.y, q % c_.x);
    if (u < 0) u += 2 * M_PI;
    v = std::atan2(q % c_.w, std::hypot(q % c_.x, q % c_.y));
    return true;
  }
  bool faceNormal(int face, double u, double v, CBiUnitVector& n) const override {
    if (face < 0 || size_t(face) >= c_.faces.size()) return false;
    if (c_.faces[size_t(face)] == SphereCut::kDisc) {
      // The solid with a disc is the cap above it, so -w points out of the material.
      n = CBiUnitVector(c_.w * -1.0);
      return true;
    }
    n = CBiUnitVector(c_.x * (std::cos(v) * std::cos(u)) + c_.y * (std::cos(v) * std::sin(u)) + c_.w * std::sin(v));
    return true;
  }
  bool faceBounds(int face, double b[4]) const override {
    if (face < 0 || size_t(face) >= c_.faces.size()) return false;
    const int kind = c_.faces[size_t(face)];
    if (kind == SphereCut::kDisc) {
      // A square around the circle: its corners are not on the face, so a grid over these bounds
      // has to drop points farther than rho_ from the middle.
      b[0] = b[2] = -rho_, b[1] = b[3] = rho_;
      return true;
    }
    b[0] = 0, b[1] = 2 * M_PI;
    b[2] = kind == SphereCut::kCapAbove ? vh_ : -M_PI / 2;
    b[3] = kind == SphereCut::kCapAbove ? M_PI / 2 : vh_;
    return true;
  }
  bool edgeEval(int edge, double t, CBiPoint& p) const override {
    if (edge != 0) return false;
    // t is the angle from x towards y, the same as the longitude u on the caps.
    p = circle(t);
    return true;
  }
  bool edgeParam(int edge, const CBiPoint& p, double& t) const override {
    if (edge != 0) return false;
    const CBiVector q = p - c_.centre;
    t = std::atan2(q % c_.y, q % c_.x);
    if (t < 0) t += 2 * M_PI;
    return true;
  }
  bool edgeBounds(int edge, double b[2]) const override {
    if (edge != 0) return false;
    b[0] = 0, b[1] = 2 * M_PI;
    return true;
  }
  bool edgeNeutral(int edge, NeutralEdge& out) const override {
    if (edge != 0) return false;
    out = NeutralEdge();
    // A circle is passed on as an ellipse with ratio 1, its major axis along x.
    out.curve.kind = kEllipseCurve;
    out.curve.origin = c_.centre + c_.w * c_.h;
    out.curve.vec = c_.x;
    out.curve.normal = c_.w;
    out.curve.major = rho_;
    out.curve.ratio = 1;
    return true;
  }
  int surfaceClass(int face) const override {
    if (face < 0 || size_t(face) >= c_.faces.size()) return 0;
    return c_.faces[size_t(face)] == SphereCut::kDisc ? 1 : 2;
  }
  // 1 inside the face, 0 on its circle, -1 off it (within a millionth of the radius).
  int faceContains(int face, const CBiPoint& p) const override {
    if (face < 0 || size_t(face) >= c_.faces.size()) return -1;
    const double tol = 1e-6 * c_.radius;
    const CBiVector q = p - c_.centre;
    // Signed height above the cut plane. With radius 5 and h = 3, a sphere point at height 1 has
    // along = -2: inside the cap below, off the cap above.
    const double along = q % c_.w - c_.h;
    const int kind = c_.faces[size_t(face)];
    if (kind == SphereCut::kDisc) {
      const double off = std::hypot(q % c_.x, q % c_.y) - rho_;
      if (std::fabs(along) > tol || off > tol) return -1;
      return off < -tol ? 1 : 0;
    }
    if (std::fabs(q.length() - c_.radius) > tol) return -1;
    const double side = kind == SphereCut::kCapAbove ? along : -along;
    return side > tol ? 1 : side >= -tol ? 0 : -1;
  }
  bool check() const override { return true; }
  bool write(std::vector<uint8_t>& out) const override {
    // Comes before out is touched, so a refused write leaves the buffer as it was.
    if (TestKitWritesFail()) return false;
    double d[14] = {c_.centre.x, c_.centre.y, c_.centre.z, c_.radius, c_.x.x, c_.x.y, c_.x.z,
                    c_.w.x, c_.w.y, c_.w.z, c_.h, 0, 0, 0};
    // Face kinds are stored plus one, so that 0 can mark an empty slot. The y axis is not stored,
    // because ReadSphereCut rebuilds it from w and x.
    for (size_t i = 0; i < c_.faces.size(); ++i) d[11 + i] = c_.faces[i] + 1;
    out.assign({'T', 'K', 'S', '2'});
    for (double x : d) {
      uint64_t bits;
      std::memcpy(&bits, &x, 8);
      // Lowest byte first by shifting, so the record does not depend on the machine's byte order.
      // The total is 4 + 14 * 8 = 116 bytes.
      for (int b = 0; b < 8; ++b) out.push_back(uint8_t(bits >> (8 * b)));
    }
    return true;
  }

 private:
  CBiPoint circle(double t) const {
    return c_.centre + c_.w * c_.h + (c_.x * std::cos(t) + c_.y * std::sin(t)) * rho_;
  }
  int Segments(double tol) const {
    const double c = std::clamp(1 - tol / c_.radius, -1.0, 1.0);
    // The step is the angle whose cosine is 1 - tol / radius: radius 1 and tol 0.01 give 0.1415
    // and 45 segments. The floor of 1e-6 prevents a division by zero for a zero tolerance, which
    // then ends at the cap of 512.
    return std::clamp(int(std::ceil(2 * M_PI / std::max(std::acos(c), 1e-6))), 8, 512);
  }
  // The box of a cap: its circle's, widened to each pole of the sphere along an axis that the
  // cap holds; of the disc: its circle's. Under a map that is no similarity, the box of the
  // face's points on a fine grid.
  CBiBBox faceBox(int kind, const CBiTransform* t) const {
    SphereCut c = c_;
    if (t) {
      const auto& m = t->matrix();
      auto lin = [&](const CBiVector& v) {
        return CBiVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                         m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
      };
      const CBiVector x = lin(c_.x), y = lin(c_.y), w = lin(c_.w);
      const double s = x.length();
      // The map is a similarity when the images of the three axes are equally long and
      // perpendicular. Otherwise the sphere becomes an ellipsoid and the closed form below does
      // not hold.
      if (std::fabs(y.length() - s) > 1e-9 * s || std::fabs(w.length() - s) > 1e-9 * s ||
          std::fabs(x % y) > 1e-9 * s * s || std::fabs(x % w) > 1e-9 * s * s || std::fabs(y % w) > 1e-9 * s * s)
        return gridBox(kind, *t);
      const CBiPoint o = c_.centre;
      c.centre = {m[0][0] * o.x + m[0][1] * o.y + m[0][2] * o.z + m[0][3], m[1][0] * o.x + m[1][1] * o.y + m[1][2] * o.z + m[1][3],
                  m[2][0] * o.x + m[2][1] * o.y + m[2][2] * o.z + m[2][3]};
      // A similarity turns the cut into another cut, so it is enough to scale the radius and
      // height and bring the axes back to unit length.
      c.radius = c_.radius * s, c.h = c_.h * s;
      c.x = x * (1 / s), c.y = y * (1 / s), c.w = w * (1 / s);
    }
    const double rho = std::sqrt(std::max(0.0, c.radius * c.radius - c.h * c.h));
    const CBiPoint o = c.centre + c.w * c.h;
    CBiBBox b;
    const double wv[3] = {c.w.x, c.w.y, c.w.z};
    double half[3];
    // A circle with unit normal w reaches rho sqrt(1 - w_i^2) along axis i: for w along z that is
    // rho in x and y and 0 in z. The max guards against a square that rounding lifted above 1.
    for (int i = 0; i < 3; ++i) half[i] = rho * std::sqrt(std::max(0.0, 1 - wv[i] * wv[i]));
    b.add({o.x - half[0], o.y - half[1], o.z - half[2]});
    b.add({o.x + half[0], o.y + half[1], o.z + half[2]});
    if (kind == SphereCut::kDisc) return b;
    for (int i = 0; i < 3; ++i)
      for (double sgn : {-1.0, 1.0}) {
        // The sphere's extreme point along axis i lies on the cap when its height holds.
        const double height = sgn * wv[i] * c.radius;
        if (kind == SphereCut::kCapAbove ? height < c.h : height > c.h) continue;
        // The indexing from p.x below relies on x, y and z being adjacent doubles in CBiPoint.
        CBiPoint p = c.centre;
        (&p.x)[i] += sgn * c.radius;
        b.add(p);
      }
    return b;
  }
  CBiBBox gridBox(int kind, const CBiTransform& t) const {
    const auto& m = t.matrix();
    CBiBBox b;
    int face = -1;
    for (size_t f = 0; f < c_.faces.size(); ++f)
      if (c_.faces[f] == kind) face = int(f);
    double fb[4];
    if (face < 0) {
      face = 0;
      fb[0] = 0, fb[1] = 2 * M_PI, fb[2] = fb[3] = vh_;  // the circle alone
    } else {
      faceBounds(face, fb);
    }
    const int n = 128;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        CBiPoint p;
        const double u = fb[0] + (fb[1] - fb[0]) * i / n, v = fb[2] + (fb[3] - fb[2]) * j / n;
        if (kind == SphereCut::kDisc) {
          if (std::hypot(u, v) > rho_) continue;
          p = c_.centre + c_.w * c_.h + c_.y * u + c_.x * v;
        } else {
          p = c_.centre + (c_.x * (std::cos(v) * std::cos(u)) + c_.y * (std::cos(v) * std::sin(u)) + c_.w * std::sin(v)) * c_.radius;
        }
        // Points are mapped one by one before they enter the box, since the map may shear or
        // stretch unevenly.
        b.add({m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3], m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
               m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]});
      }
    return b;
  }

  SphereCut c_;
  double rho_ = 0, vh_ = 0;
  Topology t_;
};

}  // namespace

std::unique_ptr<Shape> MakeSphereCutShape(const SphereCut& c) {
  // Written as negated comparisons so that NaN is refused as well. A plane that only touches the
  // sphere is refused too, since its circle would have no radius.
  if (!(c.radius > 0) || !std::isfinite(c.radius) || !(std::fabs(c.h) < c.radius) || !Frame(c)) return nullptr;
  const std::vector<int>& f = c.faces;
  // A sheet is the cap above or the disc; a solid lists the cap above first, and massProps tells
  // its two forms apart by faces[1]. A lone cap below is refused, though the same surface is a cap
  // above once w and h change sign and the frame is kept right-handed.
  const bool ok = (f.size() == 1 && f[0] >= 0 && f[0] <= 2 && f[0] != SphereCut::kCapBelow) ||
                  (f.size() == 2 && f[0] == SphereCut::kCapAbove && (f[1] == SphereCut::kCapBelow || f[1] == SphereCut::kDisc));
  if (!ok) return nullptr;
  return std::make_unique<SphereCutShape>(c);
}

// Null for a shape of another class. The pointer refers into s and is valid only as long as s
// lives.
const SphereCut* SphereCutOf(const Shape& s) {
  auto* c = dynamic_cast<const SphereCutShape*>(&s);
  return c ? &c->cut() : nullptr;
}

std::unique_ptr<Shape> TransformSphereCut(const Shape& s, const double (&m)[3][4]) {
  const SphereCut* c = SphereCutOf(s);
  if (!c) return nullptr;
  auto lin = [&](const CBiVector& v) {
    return CBiVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                     m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
  };
  SphereCut out = *c;
  CBiVector x = lin(c->x), y = lin(c->y), w = lin(c->w);
  // The scale is read from x alone and applied to all three axes. A stretch by 2 along x only
  // would leave y and w at length 0.5, which the frame check at the end refuses.
  const double sc = x.length();
  // Stops a map that collapses x before the divisions by its length.
  if (!(sc > 0)) return nullptr;
  const CBiPoint o = c->centre;
  out.centre = {m[0][0] * o.x + m[0][1] * o.y + m[0][2] * o.z + m[0][3], m[1][0] * o.x + m[1][1] * o.y + m[1][2] * o.z + m[1][3],
                m[2][0] * o.x + m[2][1] * o.y + m[2][2] * o.z + m[2][3]};
  out.radius = c->radius * sc, out.h = c->h * sc;
  out.x = x * (1 / sc), out.y = y * (1 / sc), out.w = w * (1 / sc);
  // A mirror keeps the point set; the frame turns right-handed again by reversing y, which
  // changes no face (longitude then runs the other way about w).
  if ((out.x * out.y) % out.w < 0) out.y = out.y * -1.0;
  return MakeSphereCutShape(out);  // null unless the map was a similarity
}

std::unique_ptr<Shape> ReadSphereCut(const uint8_t* data, size_t len) {
  // The length is tested first, so neither the tag comparison nor the fixed offsets below read
  // past the buffer.
  if (len != 4 + 14 * 8 || std::memcmp(data, "TKS2", 4)) return nullptr;
  double d[14];
  for (int i = 0; i < 14; ++i) {
    uint64_t bits = 0;
    for (int b = 0; b < 8; ++b) bits |= uint64_t(data[4 + 8 * i + b]) << (8 * b);
    std::memcpy(&d[i], &bits, 8);
    // The factory does not test the centre, so infinities and NaN are caught here.
    if (!std::isfinite(d[i])) return nullptr;
  }
  SphereCut c;
  c.centre = {d[0], d[1], d[2]};
  c.radius = d[3];
  c.x = {d[4], d[5], d[6]};
  c.w = {d[7], d[8], d[9]};
  // With w and x perpendicular unit vectors, w x x completes a right-handed frame; if they are
  // not, the factory refuses the result.
  c.y = c.w * c.x;
  c.h = d[10];
  // The list ends at the first 0, and later slots go unread. An empty list or a wrong order passes
  // here and is turned down by the factory.
  for (int i = 11; i < 14 && d[i] != 0; ++i) {
    if (d[i] != 1 && d[i] != 2 && d[i] != 3) return nullptr;
    c.faces.push_back(int(d[i]) - 1);
  }
  return MakeSphereCutShape(c);
}

}  // namespace bi
