// Drop-cutter timings: a grid of 225 x 225 vertices over 100 x 100 mm of the hills
// z = 5 sin(x/8) cos(y/8) (100,352 triangles), under a flat, a ball and a bull-nose cutter of
// diameter 6 (corner radius 1). Per cutter: the index build time, CL points per second of the
// indexed drop over a 500 x 500 raster (250,000 points), of the brute-force drop over the first
// 2,000 of them, their ratio, and the largest height difference between the two on the common
// points (0: the same per-triangle tests). Then chords per second of the cuts along 500 planes
// across the mesh, with a chordal tolerance of 0.01.
//   bench_drop_cutter
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "toolpaths/surfacepasses/engine/drop_cuts.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace {

using namespace SurfEngine;

DropMesh Hills() {
  DropMesh m;
  const int n = 225;
  const double size = 100;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = size * i / (n - 1), y = size * j / (n - 1);
      m.vertices.push_back({x, y, 5 * std::sin(x / 8) * std::cos(y / 8)});
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
      m.faces.insert(m.faces.end(), {0, 0});
    }
  return m;
}

}  // namespace

int main() {
  const DropMesh mesh = Hills();
  std::printf("mesh: %zu triangles\n", mesh.TriangleCount());
  const int side = 500;
  std::vector<std::pair<double, double>> raster;
  raster.reserve(size_t(side) * side);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) raster.push_back({100.0 * (i + 0.5) / side, 100.0 * (j + 0.5) / side});
  const size_t bruteCount = 2000;

  struct Named {
    const char* name;
    DropTool tool;
  };
  for (const Named& c : {Named{"flat D6", {3, 0}}, Named{"ball D6", {3, 3}}, Named{"bull D6 r1", {3, 1}}}) {
    double t0 = bench::ThreadCpuSeconds();
    const DropIndex index(mesh);
    const double build = bench::ThreadCpuSeconds() - t0;

    std::vector<double> fast(raster.size());
    t0 = bench::ThreadCpuSeconds();
    for (size_t k = 0; k < raster.size(); ++k) fast[k] = index.Drop(c.tool, raster[k].first, raster[k].second).height;
    const double tFast = bench::ThreadCpuSeconds() - t0;

    double worst = 0;
    t0 = bench::ThreadCpuSeconds();
    std::vector<double> slow(bruteCount);
    for (size_t k = 0; k < bruteCount; ++k) slow[k] = Drop(mesh, c.tool, raster[k].first, raster[k].second).height;
    const double tSlow = bench::ThreadCpuSeconds() - t0;
    for (size_t k = 0; k < bruteCount; ++k) worst = std::max(worst, std::abs(slow[k] - fast[k]));

    const double rFast = double(raster.size()) / tFast, rSlow = double(bruteCount) / tSlow;
    std::printf("%-11s build %.4f s  indexed %.0f CL/s  brute %.0f CL/s  ratio %.0f  max |dz| %.3g\n",
                c.name, build, rFast, rSlow, rFast / rSlow, worst);

    // Cuts across the mesh: planes at constant Y, 0.2 apart.
    size_t chordCount = 0;
    std::vector<CutChord> chords;
    t0 = bench::ThreadCpuSeconds();
    for (int p = 0; p < 500; ++p) {
      const CutLine line{{0, 0.1 + 0.2 * p, 0}, {0, -1, 0}, 0.01};
      if (!CutsAlongLine(index, c.tool, line, index.Box(), chords)) return 1;
      chordCount += chords.size();
    }
    const double tCuts = bench::ThreadCpuSeconds() - t0;
    std::printf("%-11s cuts along 500 planes: %.0f chords/s, %.0f planes/s (%zu chords)\n", c.name,
                double(chordCount) / tCuts, 500 / tCuts, chordCount);
  }
  return 0;
}
