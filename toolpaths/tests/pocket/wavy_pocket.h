#pragma once
// The large pocket of the property tests and the pocket benchmark: a wavy boundary
// r(t) = 100 + 5 sin(16 t) and round islands of radius 5 (128 vertices, clockwise).
#include <cmath>
#include <vector>

#include "platform/vecmat.h"

namespace pockettest {

inline double Wave(double t) { return 100 + 5 * std::sin(16 * t); }

inline std::vector<TPt3d> WavyLoop(int n) {
  std::vector<TPt3d> out;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * M_PI * k / n;
    out.push_back({Wave(t) * std::cos(t), Wave(t) * std::sin(t), 0});
  }
  return out;
}

inline std::vector<TPt3d> IslandLoop(double cx, double cy) {
  std::vector<TPt3d> out;
  for (int k = 0; k < 128; ++k) {
    const double t = -2 * M_PI * k / 128;
    out.push_back({cx + 5 * std::cos(t), cy + 5 * std::sin(t), 0});
  }
  return out;
}

}  // namespace pockettest
