#pragma once
// Small meshes for the engine's tests: a block top at z = 0 with a spherical dome on it, as a
// grid of triangles; and the closed-form height of the dome's surface.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace adv3dengine {

constexpr double kDomeRadius = 6;    // sphere radius
constexpr double kDomeCentreZ = -2;  // the sphere's centre lies below the block top

inline double DomeZ(double x, double y) {
  const double q = kDomeRadius * kDomeRadius - x * x - y * y;
  return q > 0 ? std::max(0.0, kDomeCentreZ + std::sqrt(q)) : 0.0;
}

// The surface over [-half, half]^2 on an n x n grid of cells, two triangles each.
inline SurfEngine::DropMesh DomeMesh(double half = 10, int n = 20) {
  SurfEngine::DropMesh m;
  const double h = 2 * half / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = -half + i * h, y = -half + j * h;
      m.vertices.push_back({x, y, DomeZ(x, y)});
    }
  const auto at = [n](int i, int j) { return uint32_t(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      m.faces.insert(m.faces.end(), {0, 0});
    }
  return m;
}

// A binary STL file of the mesh, as the host writes it.
inline bool WriteStl(const std::string& path, const SurfEngine::DropMesh& m) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  char header[80] = "test mesh";
  std::fwrite(header, 1, 80, f);
  const uint32_t count = uint32_t(m.TriangleCount());
  std::fwrite(&count, 4, 1, f);
  for (uint32_t t = 0; t < count; ++t) {
    float rec[12] = {0, 0, 1};
    for (int k = 0; k < 3; ++k) {
      const TPt3d& p = m.vertices[m.indices[3 * t + k]];
      rec[3 + 3 * k] = float(p.x);
      rec[4 + 3 * k] = float(p.y);
      rec[5 + 3 * k] = float(p.z);
    }
    std::fwrite(rec, 4, 12, f);
    const uint16_t attr = 0;
    std::fwrite(&attr, 2, 1, f);
  }
  return std::fclose(f) == 0;
}

// The mesh as the engine reads it back from an STL file: coordinates rounded to floats.
inline SurfEngine::DropMesh AsFloats(const SurfEngine::DropMesh& m) {
  SurfEngine::DropMesh out = m;
  for (TPt3d& p : out.vertices) p = {double(float(p.x)), double(float(p.y)), double(float(p.z))};
  return out;
}

}  // namespace adv3dengine
