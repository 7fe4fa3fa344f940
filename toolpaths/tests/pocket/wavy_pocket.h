#pragma once
// The wavy pockets of the property tests: a boundary r(t) = base + amplitude sin(lobes t) and
// round islands of radius 5 (128 vertices, clockwise). The large one is the pocket benchmark's
// (bench/pocket); the small one keeps what makes it hard at a fraction of the work.
#include <cmath>
#include <vector>

#include "platform/vecmat.h"

namespace pockettest {

struct WavyPocket {
  double base;
  double amplitude;
  int lobes;
  int vertices;  // of the boundary
  std::vector<TPt3d> islands;  // centres
};

// r = 100 + 5 sin(16 t), 2,000 vertices, 5 x 5 islands 30 apart.
inline WavyPocket LargeWavyPocket() {
  WavyPocket w{100, 5, 16, 2000, {}};
  for (int i = -2; i <= 2; ++i)
    for (int j = -2; j <= 2; ++j) w.islands.push_back({30.0 * i, 30.0 * j, 0});
  return w;
}

// r = 36 + 1.8 sin(8 t), 720 vertices (wall segments as long as the large one's, troughs the
// tool fits as well): an island in the middle, four on the diagonals 9.8 from it and 10 from the
// wall (a tool of radius 3 passes between them, a ring 5.4 from the walls does not), and two at
// (0, ±28) that come within 2.4 of the wall, so their first rings already merge with the wall's.
inline WavyPocket SmallWavyPocket() {
  return WavyPocket{36, 1.8, 8, 720, {{0, 0, 0}, {14, 14, 0}, {-14, 14, 0}, {-14, -14, 0}, {14, -14, 0}, {0, 28, 0}, {0, -28, 0}}};
}

constexpr double kIslandRadius = 5;

inline double Wave(double t, const WavyPocket& w) {
  return w.base + w.amplitude * std::sin(w.lobes * t);
}

inline std::vector<TPt3d> WavyLoop(int n, const WavyPocket& w) {
  std::vector<TPt3d> out;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * M_PI * k / n;
    out.push_back({Wave(t, w) * std::cos(t), Wave(t, w) * std::sin(t), 0});
  }
  return out;
}

inline std::vector<TPt3d> IslandLoop(double cx, double cy) {
  std::vector<TPt3d> out;
  for (int k = 0; k < 128; ++k) {
    const double t = -2 * M_PI * k / 128;
    out.push_back({cx + kIslandRadius * std::cos(t), cy + kIslandRadius * std::sin(t), 0});
  }
  return out;
}

// The boundary of w.vertices vertices and its islands, boundary first.
inline std::vector<std::vector<TPt3d>> WavyPocketLoops(const WavyPocket& w, bool islands = true) {
  std::vector<std::vector<TPt3d>> loops{WavyLoop(w.vertices, w)};
  if (islands)
    for (const TPt3d& c : w.islands) loops.push_back(IslandLoop(c.x, c.y));
  return loops;
}

}  // namespace pockettest
