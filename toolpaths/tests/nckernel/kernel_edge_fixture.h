#pragma once
// Shared pieces of the end point, edge and knob tests: the three cutters with and without an
// allowance, their tip points written out from the cutter geometry (not through the cutter's own
// code), a tracked allocation table to count what is still held, and a heap that refuses its
// n-th request so that every way out of an operation can be walked.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "geometry/plane_geom.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"

namespace edgetest {

struct P3 {
  double x, y, z;
};
inline P3 Add(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 Mul(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(P3 a) { return std::sqrt(Dot(a, a)); }
inline P3 Unit(P3 a) { return Mul(1 / Len(a), a); }
inline P3 At(const double* p) { return {p[0], p[1], p[2]}; }
inline double Dist(P3 a, P3 b) { return Len(Sub(a, b)); }

struct CutterCase {
  const char* name;
  int kind;  // 1 ball, 2 bull, 0 flat
  double radius, corner, offset;
};
inline const CutterCase kCutters[] = {
    {"ball", 1, 0.25, 0.25, 0},  {"ball+offset", 1, 0.25, 0.25, 0.02}, {"bull", 2, 0.3, 0.1, 0},
    {"bull+offset", 2, 0.3, 0.1, 0.02}, {"flat", 0, 0.25, 0, 0}, {"flat+offset", 0, 0.25, 0, 0.02},
};

inline std::shared_ptr<NC_Tool> MakeCutter(const CutterCase& c) {
  std::shared_ptr<NC_Tool> t;
  if (c.kind == 1) t = std::make_shared<NC_Tool_BALL>();
  else if (c.kind == 2) t = std::make_shared<NC_Tool_BULL>();
  else t = std::make_shared<NC_Tool_FLAT>();
  const double axis[3] = {0, 0, 1};
  EXPECT_EQ(t->Init(axis, {c.offset, 2 * c.radius, c.radius, c.corner}), 0) << c.name;
  return t;
}

// The lowest point on the axis of the cutter (widened by the allowance) touching the part at p
// with outward normal n, n.z >= 0: the centre of the rounding (the sphere, the torus tube or the
// flat's rim) sits at p + (rounding + offset) n, the axis lies the flat radius further along the
// normal's horizontal part, and the tip lies the rounding radius below that centre. A normal
// pointing down touches with the tip itself.
inline P3 TipOf(const CutterCase& c, P3 p, P3 n) {
  if (n.z < 0) return p;
  const double h = std::sqrt(n.x * n.x + n.y * n.y);
  const P3 u = h > 1e-12 ? P3{n.x / h, n.y / h, 0} : P3{0, 0, 0};
  if (c.kind == 1) return Add(p, Sub(Mul(c.radius + c.offset, n), P3{0, 0, c.radius}));
  if (c.kind == 2) {
    if (n.z > 0.99999) return Add(p, P3{0, 0, c.offset});  // the flat bottom touches: axis at p
    return Add(Add(p, Mul(c.corner + c.offset, n)), Sub(Mul(c.radius - c.corner, u), P3{0, 0, c.corner}));
  }
  // Flat: the rim touches; the offset surface is the rim moved out along the normal.
  if (n.z > 0.99999999) return Add(p, P3{0, 0, c.offset});
  return Add(Add(p, Mul(c.offset, n)), Mul(c.radius, u));
}

// A heap that refuses its n-th request from now (0: the next one), or none (-1).
struct RefusingHeap {
  static inline int left = -1;
  static bool Refuse() {
    if (left < 0) return false;
    if (left == 0) {
      left = -1;
      return true;
    }
    --left;
    return false;
  }
  static void* Allocate(size_t n) { return Refuse() ? nullptr : std::malloc(n); }
  static void* Reallocate(void* p, size_t n) { return Refuse() ? nullptr : std::realloc(p, n); }
  static void Release(void* p) { std::free(p); }
  static size_t Size(void* p) { return malloc_usable_size(p); }
};

class KernelEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = PartUnitsInches();
    SetPartUnits(true);
    NC_SetTolerances();
    NC_MemTable_Init(&table_);
    NC_CurrentMemTable = &table_;
    RefusingHeap::left = -1;
    heap_ = NC_SetHeap(NC_Heap{RefusingHeap::Allocate, RefusingHeap::Reallocate, RefusingHeap::Release,
                               RefusingHeap::Size});
  }
  void TearDown() override {
    NC_SetHeap(heap_);
    NC_CurrentMemTable = nullptr;
    NC_MemTable_Release(&table_);
    SetPartUnits(saved_);
    NC_SetTolerances();
  }
  // Bytes of kernel blocks still held.
  uint64_t Held() const {
    uint64_t sum = 0;
    for (int32_t k = 0; k < table_.count; ++k) sum += table_.liveBytes[k];
    return sum;
  }
  // Blocks ever taken under a tag.
  int32_t TakenUnder(int32_t tag) const {
    int32_t n = 0;
    for (int32_t k = 0; k < table_.count; ++k) n += table_.origins[k] == tag;
    return n;
  }
  // Runs make-and-run (which builds, operates and releases) with the k-th request refused, for
  // k = 0, 1, ... until it runs through; after each refusal nothing may be held. Returns the
  // number of refusals walked.
  template <class Body>
  int WalkRefusals(Body body) {
    for (int k = 0; k < 10000; ++k) {
      RefusingHeap::left = k;
      bool refused = false;
      try {
        body();
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      RefusingHeap::left = -1;
      EXPECT_EQ(Held(), 0u) << "blocks kept after the refusal of request " << k;
      if (!refused) return k;
    }
    ADD_FAILURE() << "never ran through";
    return -1;
  }
  NC_MemTable table_{};
  NC_Heap heap_{};
  bool saved_ = true;
};

}  // namespace edgetest

namespace edgetest {

// Appends to list (or starts it) the crease edge from a to b between faces of normals na and nb,
// oriented as the crease builder gives it: the fan turns about the edge's own direction.
inline NC_Edge* AppendCreaseEdge(NC_Edge*& list, P3 a, P3 b, P3 na, P3 nb, const NC_Tool& tool, int32_t id) {
  if (Dot(Cross(na, nb), Sub(b, a)) < 0) std::swap(na, nb);
  auto* e = static_cast<NC_Edge*>(NC_Malloc(int32_t(sizeof(NC_Edge)), 28, NC_CurrentMemTable));
  NC_Edge_Init(e);
  if (list) NC_Edge_AppendList(list, e);
  else list = e;
  const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z}, A[3] = {na.x, na.y, na.z}, B[3] = {nb.x, nb.y, nb.z};
  NC_Edge_Constructor_2(e, NC_EdgeCrease, p0, A, B, p1, A, B, tool, id);
  return e;
}

// n turned about the unit axis k by angle a.
inline P3 Turn(P3 n, P3 k, double a) {
  return Add(Add(Mul(std::cos(a), n), Mul(std::sin(a), Cross(k, n))), Mul(Dot(k, n) * (1 - std::cos(a)), k));
}

// Distance from X to the tip surface over the straight edge from p0 along the unit d for
// length len, whose normals turn the short way from na to nb: for each sampled normal the tips
// form a segment parallel to the edge. Cutters with a flat bottom also rest on a horizontal edge
// anywhere within their flat radius: that strip is part of the surface when the fan passes over
// the vertical.
inline double DistToEdgeSurface(const CutterCase& c, P3 p0, P3 d, double len, P3 na, P3 nb, P3 X) {
  const double T = std::acos(std::max(-1.0, std::min(1.0, Dot(na, nb))));
  const P3 k = Unit(Cross(na, nb));
  bool overTop = false;
  auto at = [&](double theta) {
    const P3 m = Turn(na, k, theta);
    overTop = overTop || m.z > 0.99999;
    const P3 a = TipOf(c, p0, m);
    const double s = std::max(0.0, std::min(len, Dot(Sub(X, a), d)));
    return Dist(X, Add(a, Mul(s, d)));
  };
  // A coarse sweep of the fan, then a fine one about its best sample.
  const int n = 500;
  double best = 1e300, bestTheta = 0;
  for (int i = 0; i <= n; ++i) {
    const double v = at(T * i / n);
    if (v < best) best = v, bestTheta = T * i / n;
  }
  for (int i = -50; i <= 50; ++i) best = std::min(best, at(std::max(0.0, std::min(T, bestTheta + T * i / (50.0 * n)))));
  if (c.kind != 1 && overTop && std::fabs(d.z) < 1e-12) {
    const double flat = c.kind == 2 ? c.radius - c.corner : c.radius;
    const P3 side = Unit(Cross({0, 0, 1}, d));
    const P3 base = Add(p0, P3{0, 0, c.offset});
    const double along = std::max(0.0, std::min(len, Dot(Sub(X, base), d)));
    const double across = std::max(-flat, std::min(flat, Dot(Sub(X, base), side)));
    best = std::min(best, Dist(X, Add(base, Add(Mul(along, d), Mul(across, side)))));
  }
  return best;
}

// Distance from X to the tip surface around the convex box corner v whose faces have the
// normals (1, 0, 0), (0, 1, 0) and (0, 0, 1): a surface of revolution about the vertical through
// v over the quarter of azimuths between x and y, its profile traced by the elevation of the
// normal; a flat bottom adds the disc it rests on.
inline double DistToCornerSurface(const CutterCase& c, P3 v, P3 X) {
  const double psi = std::max(0.0, std::min(std::atan2(X.y - v.y, X.x - v.x), 3.14159265358979323846 / 2));
  auto at = [&](double phi) {
    const P3 m = {std::cos(phi) * std::cos(psi), std::cos(phi) * std::sin(psi), std::sin(phi)};
    return Dist(X, TipOf(c, v, m));
  };
  const int n = 500;
  const double step = (3.14159265358979323846 / 2) / n;
  double best = 1e300, bestPhi = 0;
  for (int i = 0; i <= n; ++i)
    if (at(i * step) < best) best = at(i * step), bestPhi = i * step;
  for (int i = -50; i <= 50; ++i)
    best = std::min(best, at(std::max(0.0, std::min(3.14159265358979323846 / 2, bestPhi + i * step / 50))));
  if (c.kind != 1) {
    const double flat = c.kind == 2 ? c.radius - c.corner : c.radius;
    const double rho = std::min(flat, std::hypot(X.x - v.x, X.y - v.y));
    const P3 foot = {v.x + rho * std::cos(psi), v.y + rho * std::sin(psi), v.z + c.offset};
    best = std::min(best, Dist(X, foot));
  }
  return best;
}

}  // namespace edgetest
