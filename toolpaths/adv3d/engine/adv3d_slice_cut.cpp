#include "toolpaths/adv3d/engine/adv3d_slice_cut.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "geometry/plane_geom.h"
#include "solids/bi/body_interface.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_loop_group.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/z_getters.h"

namespace Adv3DEngine {

namespace {

struct V3 {
  double x, y, z;
};
V3 Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }

template <class T>
T* Copy(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  T* out = new T[v.size()];
  std::copy(v.begin(), v.end(), out);
  return out;
}

// The mesh with its corners welded: triangle t has the points p[3 t + k] and the unit normal n[t].
struct Welded {
  std::vector<TPt3d> points;
  std::vector<int32_t> corners;
  std::vector<V3> normals;
};

// Corners closer than this are one point: the same corner written by two faces may differ in
// the last bits of its single-precision coordinates.
constexpr double kWeldMm = 1e-4;

Welded Weld(const std::vector<SliceTriangle>& triangles) {
  Welded w;
  using Cell = std::tuple<int64_t, int64_t, int64_t>;
  std::map<Cell, std::vector<int32_t>> grid;
  auto cell = [](double v) { return int64_t(std::floor(v / kWeldMm)); };
  auto id = [&](const TPt3d& p) {
    const int64_t cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
      for (int64_t j = cy - 1; j <= cy + 1; ++j)
        for (int64_t k = cz - 1; k <= cz + 1; ++k) {
          const auto it = grid.find({i, j, k});
          if (it == grid.end()) continue;
          for (int32_t q : it->second)
            if (Len(Sub(w.points[size_t(q)], p)) <= kWeldMm) return q;
        }
    const int32_t q = int32_t(w.points.size());
    w.points.push_back(p);
    grid[{cx, cy, cz}].push_back(q);
    return q;
  };
  for (const SliceTriangle& t : triangles) {
    const int32_t a = id(t.a), b = id(t.b), c = id(t.c);
    if (a == b || b == c || a == c) continue;
    const TPt3d &pa = w.points[size_t(a)], &pb = w.points[size_t(b)], &pc = w.points[size_t(c)];
    const V3 n = Cross(Sub(pb, pa), Sub(pc, pa));
    const double l = Len(n);
    // A sliver whose corners are all but collinear has no direction to offset along.
    if (!(l > 1e-12 * Len(Sub(pb, pa)) * Len(Sub(pc, pa))) || !std::isfinite(l)) continue;
    w.corners.insert(w.corners.end(), {a, b, c});
    w.normals.push_back({n.x / l, n.y / l, n.z / l});
  }
  // A mesh wound inward (its volume negative) is turned the right way out: the kernel offsets
  // along the facets' outward normals.
  double volume = 0;
  for (size_t t = 0; t < w.normals.size(); ++t) {
    const TPt3d &a = w.points[size_t(w.corners[3 * t])], &b = w.points[size_t(w.corners[3 * t + 1])],
                &c = w.points[size_t(w.corners[3 * t + 2])];
    volume += Dot({a.x, a.y, a.z}, Cross({b.x, b.y, b.z}, {c.x, c.y, c.z}));
  }
  if (volume < 0)
    for (size_t t = 0; t < w.normals.size(); ++t) {
      std::swap(w.corners[3 * t + 1], w.corners[3 * t + 2]);
      w.normals[t] = {-w.normals[t].x, -w.normals[t].y, -w.normals[t].z};
    }
  return w;
}

// The corner angle at corner k of triangle t, which weights its normal in the vertex normal.
double CornerAngle(const Welded& w, size_t t, int k) {
  const TPt3d& p = w.points[size_t(w.corners[3 * t + size_t(k)])];
  const TPt3d& a = w.points[size_t(w.corners[3 * t + size_t((k + 1) % 3)])];
  const TPt3d& b = w.points[size_t(w.corners[3 * t + size_t((k + 2) % 3)])];
  const V3 u = Sub(a, p), v = Sub(b, p);
  return std::atan2(Len(Cross(u, v)), Dot(u, v));
}

// A down strategy for every level: retried 1, 3, 5, 7 and 9 nudges below it, never down to the
// next level, as the kernel's other callers retry levels of stock bodies.
class LevelGetter : public ZGetter {
 public:
  LevelGetter(std::vector<double> levels, double nudge) : nominal_(levels), current_(std::move(levels)), nudge_(nudge) {
    attempts_.assign(current_.size(), 1);
  }
  int32_t First(double& z) override {
    index_ = -1;
    return Next(z);
  }
  int32_t Next(double& z) override {
    if (++index_ >= int32_t(current_.size())) return 1;
    z = current_[size_t(index_)];
    return 0;
  }
  int32_t Retry(double& z) override {
    if (index_ < 0 || index_ >= int32_t(current_.size())) return 2;
    const size_t i = size_t(index_);
    if (++attempts_[i] > kAttempts) return 2;
    const int32_t steps = 2 * (attempts_[i] - 1) - 1;
    double next = nominal_[i] - steps * nudge_;
    if (i + 1 < current_.size()) {
      const double lower = current_[i + 1] + UnitTolerance();
      if (lower >= next) {
        next = lower;
        attempts_[i] = kAttempts;
      }
    }
    current_[i] = next;
    z = next;
    return 0;
  }

 private:
  static constexpr int32_t kAttempts = 6;
  std::vector<double> nominal_, current_;
  std::vector<int32_t> attempts_;
  double nudge_;
  int32_t index_ = -1;
};

// The part's unit setting in millimetres for one cut, with the kernel's tolerances to match; the
// setting before is put back.
class MillimetreScope {
 public:
  MillimetreScope() : inches_(PartUnitsInches()) {
    SetPartUnits(false);
    NC_SetTolerances();
  }
  ~MillimetreScope() {
    SetPartUnits(inches_);
    NC_SetTolerances();
  }
  MillimetreScope(const MillimetreScope&) = delete;
  MillimetreScope& operator=(const MillimetreScope&) = delete;

 private:
  bool inches_;
};

void AppendFeature(const NC_Feature* f, double z, SliceLoop& loop) {
  TPt3d s = NC_Feature_Start(f), e = NC_Feature_End(f);
  s.z = e.z = z;
  if (!NC_Feature_IsArc(f)) {
    SliceElement el;
    el.start = s;
    el.end = e;
    loop.push_back(el);
    return;
  }
  TPt3d c = NC_Feature_Centre(f);
  c.z = z;
  const double r = NC_Feature_Radius(f), len = NC_Feature_GetLength(f);
  // The arc's sense from a point a quarter along it (a full circle starts where it ends).
  const TPt3d q = NC_Feature_PointAt(f, 0.25 * len);
  const bool ccw = (s.x - c.x) * (q.y - c.y) - (s.y - c.y) * (q.x - c.x) > 0;
  // The host rebuilds every arc from its ends and radius: pieces of at most a quarter turn keep
  // that unambiguous, and a full circle whose ends meet becomes four.
  const double sweep = r > 0 ? len / r : 0;
  const int n = std::max(1, int(std::ceil(sweep / (0.5 * M_PI) - 1e-9)));
  TPt3d from = s;
  for (int k = 1; k <= n; ++k) {
    TPt3d to = k == n ? e : NC_Feature_PointAt(f, len * k / n);
    to.z = z;
    SliceElement el;
    el.arc = true;
    el.start = from;
    el.end = to;
    el.centre = c;
    el.radius = r;
    el.ccw = ccw;
    loop.push_back(el);
    from = to;
  }
}

std::shared_ptr<NC_Tool> MakeTool(const SliceCutter& c) {
  std::shared_ptr<NC_Tool> t;
  const double eps = 1e-9 * c.radius;
  if (c.cornerRadius >= c.radius - eps) t = std::make_shared<NC_Tool_BALL>();
  else if (c.cornerRadius <= eps) t = std::make_shared<NC_Tool_FLAT>();
  else t = std::make_shared<NC_Tool_BULL>();
  const double axis[3] = {0, 0, 1};
  if (t->Init(axis, {0, 2 * c.radius, c.radius, std::min(c.cornerRadius, c.radius)}) != 0) return nullptr;
  return t;
}

}  // namespace

SBiTessNode* BuildSliceTessellation(const std::vector<SliceTriangle>& triangles) {
  const Welded w = Weld(triangles);
  const size_t nt = w.normals.size();
  if (nt == 0) return nullptr;
  const size_t nc = 3 * nt;
  auto point = [&](size_t c) { return w.corners[c]; };
  // Corner c = 3 t + k names the edge from corner k - 1 to corner k.
  auto from = [&](size_t c) { return point(c - c % 3 + (c + 2) % 3); };
  std::map<std::pair<int32_t, int32_t>, int64_t> directed;  // -1: the edge is used twice
  for (size_t c = 0; c < nc; ++c) {
    auto [it, fresh] = directed.emplace(std::make_pair(from(c), point(c)), int64_t(c));
    if (!fresh) it->second = -1;
  }
  std::vector<int32_t> twin(nc, -1);
  for (size_t c = 0; c < nc; ++c) {
    const auto it = directed.find(std::make_pair(point(c), from(c)));
    const auto mine = directed.find(std::make_pair(from(c), point(c)));
    if (it != directed.end() && it->second >= 0 && mine->second >= 0) twin[c] = int32_t(it->second);
  }
  // Faces: triangles joined across edges where their normals turn by less than the smoothing
  // angle.
  const double cosSmooth = std::cos(kSliceSmoothAngleDeg * M_PI / 180);
  std::vector<int32_t> face(nt, -1);
  int32_t faces = 0;
  for (size_t t0 = 0; t0 < nt; ++t0) {
    if (face[t0] >= 0) continue;
    face[t0] = faces;
    std::vector<size_t> stack{t0};
    while (!stack.empty()) {
      const size_t t = stack.back();
      stack.pop_back();
      for (int k = 0; k < 3; ++k) {
        const int32_t c = twin[3 * t + size_t(k)];
        if (c < 0) continue;
        const size_t u = size_t(c) / 3;
        if (face[u] < 0 && Dot(w.normals[t], w.normals[u]) >= cosSmooth) {
          face[u] = faces;
          stack.push_back(u);
        }
      }
    }
    ++faces;
  }
  // One vertex per point and face, its normal the angle-weighted mean over the face.
  std::map<std::pair<int32_t, int32_t>, int32_t> vertexOf;
  std::vector<int32_t> cornerVertex(nc);
  std::vector<V3> sum;
  for (size_t t = 0; t < nt; ++t)
    for (int k = 0; k < 3; ++k) {
      const size_t c = 3 * t + size_t(k);
      auto [it, fresh] = vertexOf.emplace(std::make_pair(point(c), face[t]), int32_t(sum.size()));
      if (fresh) sum.push_back({0, 0, 0});
      const double a = CornerAngle(w, t, k);
      V3& s = sum[size_t(it->second)];
      s.x += a * w.normals[t].x, s.y += a * w.normals[t].y, s.z += a * w.normals[t].z;
      cornerVertex[c] = it->second;
    }
  std::vector<double> positions(3 * sum.size()), normals(3 * sum.size());
  for (const auto& [key, v] : vertexOf) {
    const TPt3d& p = w.points[size_t(key.first)];
    positions[3 * size_t(v)] = p.x, positions[3 * size_t(v) + 1] = p.y, positions[3 * size_t(v) + 2] = p.z;
    const V3& s = sum[size_t(v)];
    const double l = Len(s);
    normals[3 * size_t(v)] = s.x / l, normals[3 * size_t(v) + 1] = s.y / l, normals[3 * size_t(v) + 2] = s.z / l;
  }
  std::vector<int32_t> cornerOther(nc);
  for (size_t c = 0; c < nc; ++c) cornerOther[c] = cornerVertex[c - c % 3 + (c + 2) % 3];
  // Model edges: the corners whose twin lies in another face, one key per pair of faces.
  std::vector<int32_t> edgeCorners, edgeKeys;
  std::map<std::pair<int32_t, int32_t>, int32_t> edgeKey;
  for (size_t c = 0; c < nc; ++c) {
    if (twin[c] < 0) continue;
    const int32_t fa = face[c / 3], fb = face[size_t(twin[c]) / 3];
    if (fa == fb) continue;
    const auto key = std::minmax(fa, fb);
    auto [it, fresh] = edgeKey.emplace(std::make_pair(key.first, key.second), faces + 1 + int32_t(edgeKey.size()));
    edgeCorners.push_back(int32_t(c));
    edgeKeys.push_back(it->second);
  }
  std::vector<int32_t> faceTags(nt);
  for (size_t t = 0; t < nt; ++t) faceTags[t] = face[t] + 1;

  auto vb = std::make_unique<SBiTessVertices>();
  vb->count = int32_t(sum.size());
  vb->positions = Copy(positions);
  vb->normals = Copy(normals);
  vb->cornerCount = int32_t(nc);
  vb->cornerVertex = Copy(cornerVertex);
  vb->cornerOther = Copy(cornerOther);
  vb->cornerTwin = Copy(twin);
  auto fb = std::make_unique<SBiTessFacets>();
  fb->count = int32_t(nt);
  fb->corners = Copy(cornerVertex);
  fb->faces = Copy(faceTags);
  fb->edges.count = int32_t(edgeCorners.size());
  fb->edges.corners = Copy(edgeCorners);
  fb->edges.keys = Copy(edgeKeys);
  auto* facetNode = new SBiTessNode;
  facetNode->type = kBiTessFacets;
  facetNode->facets = fb.release();
  auto* head = new SBiTessNode;
  head->type = kBiTessVertices;
  head->vertices = vb.release();
  head->next = facetNode;
  return head;
}

SliceCutResult CutSliceLevels(const std::vector<SliceTriangle>& triangles, const SliceCutter& cutter,
                              const std::vector<double>& levels, double tolerance,
                              std::vector<std::vector<SliceLoop>>& out) {
  out.clear();
  if (!(cutter.radius > 0) || !std::isfinite(cutter.radius) || !(cutter.cornerRadius >= 0) ||
      cutter.cornerRadius > cutter.radius)
    return SliceCutResult::kBadCutter;
  for (double z : levels)
    if (!std::isfinite(z)) return SliceCutResult::kKernelFailed;
  MillimetreScope mm;
  const std::shared_ptr<NC_Tool> tool = MakeTool(cutter);
  if (!tool) return SliceCutResult::kBadCutter;
  std::vector<double> order(levels);
  std::sort(order.begin(), order.end(), std::greater<double>());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  std::vector<std::vector<SliceLoop>> byOrder(order.size());
  try {
    SBiTessNode* nodes = BuildSliceTessellation(triangles);
    if (!nodes) return SliceCutResult::kNoMesh;
    NC_Tess tess;
    const double floorZ = order.empty() ? 0 : order.back();
    if (NC_Tess_Adopt(&tess, floorZ, nodes, tool.get(), tolerance) != 0 || NC_Tess_Prepare(&tess) != 0)
      return SliceCutResult::kNoMesh;
    if (!order.empty()) {
      LevelGetter getter(order, tolerance);
      NC_LoopGroups groups;
      if (NC_Tess_ZCut_2(&tess, getter, groups) != 0 || groups.size() != order.size())
        return SliceCutResult::kKernelFailed;
      for (size_t i = 0; i < order.size(); ++i) {
        const NC_LoopGroup* g = groups[i].get();
        if (!g) continue;
        for (int32_t k = 0; k < g->count; ++k) {
          const NC_Loop& l = g->loops[k];
          if (l.removed || l.count <= 0) continue;
          SliceLoop loop;
          for (int32_t j = 0; j < l.count; ++j) AppendFeature(&l.features[j], order[i], loop);
          if (!loop.empty()) byOrder[i].push_back(std::move(loop));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return SliceCutResult::kKernelFailed;
  }
  for (double z : levels) {
    const size_t i = size_t(std::find(order.begin(), order.end(), z) - order.begin());
    out.push_back(byOrder[i]);
  }
  return SliceCutResult::kOk;
}

}  // namespace Adv3DEngine
