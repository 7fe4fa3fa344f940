#pragma once
// Face tessellation chains for the module's tests, laid out as the body interface hands them
// out: a kind-2 entry whose triangles each have their own three points, and a kind-6 entry that
// merges coincident points into vertices through its index map. The chain owns its arrays; the
// module's entries must be gone from it (HS_FreeOffsetSurf) before it is destroyed.
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include "solids/bi/tessel_chain.h"

namespace CoreTest {

struct P3 {
  double x, y, z;
};

class TestChain {
 public:
  // One triangle a, b, c (counter-clockwise about its outward normal); normals radial from
  // the origin, as a sphere's.
  void Add(const P3& a, const P3& b, const P3& c) {
    for (const P3& p : {a, b, c}) {
      points_.insert(points_.end(), {p.x, p.y, p.z});
      const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) normals_.insert(normals_.end(), {p.x / l, p.y / l, p.z / l});
      else normals_.insert(normals_.end(), {0.0, 0.0, 1.0});
      tris_.push_back(int32_t(tris_.size()));
    }
  }

  // Links the entries; call once, after the last Add. withVertices false leaves kind 6 out.
  SBiTesselEntry* Finish(bool withVertices = true) {
    std::map<std::tuple<double, double, double>, int32_t> seen;
    for (size_t i = 0; i < points_.size(); i += 3) {
      auto key = std::make_tuple(points_[i], points_[i + 1], points_[i + 2]);
      auto [it, fresh] = seen.emplace(key, int32_t(vpos_.size() / 3));
      if (fresh) {
        vpos_.insert(vpos_.end(), {points_[i], points_[i + 1], points_[i + 2]});
        vnorm_.insert(vnorm_.end(), {normals_[i], normals_[i + 1], normals_[i + 2]});
      }
      map_.push_back(it->second);
    }
    pts_ = {int32_t(points_.size() / 3), points_.data(), normals_.data(), int32_t(tris_.size() / 3),
            tris_.data()};
    verts_ = {int32_t(map_.size()), map_.data(), int32_t(vpos_.size() / 3), vpos_.data(), vnorm_.data()};
    head_ = {kBiEntryPointsNormals, &pts_, nullptr};
    six_ = {kBiEntryVertices, &verts_, nullptr};
    if (withVertices) head_.next = &six_;
    return &head_;
  }

  SBiTesselEntry* Head() { return &head_; }
  SBiEntryPoints& Points() { return pts_; }
  const std::vector<double>& VertexPositions() const { return vpos_; }
  const std::vector<int32_t>& IndexMap() const { return map_; }
  const std::vector<double>& PointPositions() const { return points_; }
  int32_t TriangleCount() const { return int32_t(tris_.size() / 3); }

 private:
  std::vector<double> points_, normals_, vpos_, vnorm_;
  std::vector<int32_t> tris_, map_;
  SBiEntryPoints pts_{};
  SBiEntryVertices verts_{};
  SBiTesselEntry head_{}, six_{};
};

inline P3 OnSphere(double rs, double polar, double azimuth) {
  return {rs * std::sin(polar) * std::cos(azimuth), rs * std::sin(polar) * std::sin(azimuth),
          rs * std::cos(polar)};
}

// The dome z >= 0 of the sphere of radius rs about the origin, vertices on the sphere, fine
// enough that no triangle lies farther than tol inside it (sag of a quad of angle t about
// rs t^2 / 4 at the middle of its triangles). flip reverses every triangle's winding.
inline void AddDome(TestChain& c, double rs, double tol, bool flip = false) {
  const double step = 1.8 * std::sqrt(tol / rs);
  const double polarMax = std::numbers::pi / 2;
  const int rings = std::max(1, int(std::ceil(polarMax / step)));
  const int sectors = std::max(3, int(std::ceil(2 * std::numbers::pi / step)));
  auto at = [&](int i, int j) {
    return OnSphere(rs, polarMax * i / rings, 2 * std::numbers::pi * (j % sectors) / sectors);
  };
  auto tri = [&](const P3& a, const P3& b, const P3& d) {
    if (flip) c.Add(a, d, b); else c.Add(a, b, d);
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      const P3 a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
      // Counter-clockwise seen from outside: down the meridian, then along the ring.
      tri(a, b, d);
      if (i > 0) tri(a, d, e);
    }
}

}  // namespace CoreTest
