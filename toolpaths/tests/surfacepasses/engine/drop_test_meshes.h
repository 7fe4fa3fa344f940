#pragma once
// Small meshes the drop-cutter tests share, and the cutter's lower surface written out on its
// own so that contacts are checked against the shape rather than against the engine's algebra.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace SurfEngineTest {

using SurfEngine::DropMesh;
using SurfEngine::DropTool;

inline void AddTriangle(DropMesh& m, const TPt3d& a, const TPt3d& b, const TPt3d& c, int32_t face = 0) {
  const uint32_t base = uint32_t(m.vertices.size());
  m.vertices.push_back(a);
  m.vertices.push_back(b);
  m.vertices.push_back(c);
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  m.faces.push_back(face);
}

// z = 0.5 x over [-5, 5]^2.
inline DropMesh SlopedPlane() {
  DropMesh m;
  auto p = [](double x, double y) { return TPt3d{x, y, 0.5 * x}; };
  AddTriangle(m, p(-5, -5), p(5, -5), p(5, 5));
  AddTriangle(m, p(-5, -5), p(5, 5), p(-5, 5));
  return m;
}

// z = -|x| over [-5, 5]^2: a ridge along Y at Z 0.
inline DropMesh Roof() {
  DropMesh m;
  auto p = [](double x, double y) { return TPt3d{x, y, -std::abs(x)}; };
  AddTriangle(m, p(0, -5), p(5, -5), p(5, 5));
  AddTriangle(m, p(0, -5), p(5, 5), p(0, 5));
  AddTriangle(m, p(-5, -5), p(0, -5), p(0, 5));
  AddTriangle(m, p(-5, -5), p(0, 5), p(-5, 5));
  return m;
}

// Apex (0, 0, 0), base corners (+-1, +-1, -10).
inline DropMesh Pyramid() {
  DropMesh m;
  const TPt3d apex{0, 0, 0};
  const TPt3d c[4] = {{1, 1, -10}, {-1, 1, -10}, {-1, -1, -10}, {1, -1, -10}};
  for (int i = 0; i < 4; ++i) AddTriangle(m, apex, c[i], c[(i + 1) % 4]);
  return m;
}

// Largest distance of a triangle's plane from a sphere of radius rs about the origin whose
// points are its vertices: at the triangle's circumcentre.
inline double SagOfTriangle(const TPt3d& a, const TPt3d& b, const TPt3d& c, double rs) {
  const TPt3d ab = b - a, ac = c - a;
  const TPt3d n = Cross(ab, ac);
  const double n2 = Dot(n, n);
  if (n2 == 0) return 0;
  const TPt3d centre = a + (Cross(n, ab) * Dot(ac, ac) + Cross(ac, n) * Dot(ab, ab)) * (1.0 / (2 * n2));
  return rs - centre.length();
}

// The cap z >= zMin of the sphere of radius rs about the origin, with vertices on the sphere;
// rings and sectors fine enough that no triangle lies farther than tol inside it. *sag gets
// the largest distance measured.
inline DropMesh SphereCap(double rs, double tol, double zMin, double* sag = nullptr) {
  DropMesh m;
  // A quad of angle t on both sides sags about rs t^2 / 4 at the middle of its triangles.
  const double step = 1.8 * std::sqrt(tol / rs);
  const double polarMax = std::acos(std::clamp(zMin / rs, -1.0, 1.0));
  const int rings = std::max(1, int(std::ceil(polarMax / step)));
  const int sectors = std::max(3, int(std::ceil(2 * std::numbers::pi / step)));
  auto at = [&](int i, int j) {
    const double th = polarMax * i / rings, ph = 2 * std::numbers::pi * j / sectors;
    return TPt3d{rs * std::sin(th) * std::cos(ph), rs * std::sin(th) * std::sin(ph), rs * std::cos(th)};
  };
  double worst = 0;
  auto add = [&](const TPt3d& a, const TPt3d& b, const TPt3d& c) {
    worst = std::max(worst, SagOfTriangle(a, b, c, rs));
    AddTriangle(m, a, b, c);
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      if (i == 0) {
        add(at(0, 0), at(1, j), at(1, j + 1));
        continue;
      }
      add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  if (sag) *sag = worst;
  return m;
}

// Height of the cutter's lower surface above its tip at plan distance d from the axis (d <= R).
inline double CutterRise(const DropTool& t, double d) {
  const double a = t.radius - t.cornerRadius;
  if (d <= a) return 0;
  const double k = std::min(d - a, t.cornerRadius);
  return t.cornerRadius - std::sqrt(t.cornerRadius * t.cornerRadius - k * k);
}

// How far p lies above the lower surface of the cutter whose corner centre is at (x, y, h);
// negative: inside the cutter. Points outside the footprint give +infinity.
inline double GapAbove(const DropTool& t, double x, double y, double h, const TPt3d& p) {
  // A point on the rim may come out outside it by the rounding of a near-tangent crossing
  // (the square root of the unit roundoff times R).
  const double d = std::hypot(p.x - x, p.y - y);
  if (d > t.radius * (1 + 1e-7)) return INFINITY;
  return (h - t.cornerRadius + CutterRise(t, std::min(d, t.radius))) - p.z;
}

// A jittered grid of random heights with random loose triangles among them, some of them
// standing vertical and some facing down.
inline DropMesh RandomMesh(uint32_t seed, int n = 16, double size = 20) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3), height(-2, 2), anywhere(0, size);
  DropMesh m;
  const double step = size / (n - 1);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      m.vertices.push_back({i * step + (i > 0 && i < n - 1 ? jitter(rng) : 0),
                            j * step + (j > 0 && j < n - 1 ? jitter(rng) : 0), height(rng)});
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
      m.faces.insert(m.faces.end(), {1, 1});
    }
  for (int k = 0; k < 40; ++k) {
    const TPt3d a{anywhere(rng), anywhere(rng), height(rng) + 1};
    TPt3d b{a.x + jitter(rng) * 5, a.y + jitter(rng) * 5, height(rng) + 1};
    TPt3d c{a.x + jitter(rng) * 5, a.y + jitter(rng) * 5, height(rng) + 1};
    if (k % 4 == 0) c = {b.x, b.y, b.z + 2};               // standing vertical
    if (k % 4 == 1) std::swap(b, c);                       // facing down
    AddTriangle(m, a, b, c, 2);
  }
  return m;
}

}  // namespace SurfEngineTest
