#include <array>
#include <cmath>

#include "geometry/plane_geom.h"
#include "tools/frames/tool_frames.h"

// A tool records the way it points within its position as a code; a code follows a turned frame
// by turning its direction (and, for a lathe insert, turning it over when the frame's Z axis is
// reversed) and looking the result up again. A code outside the table, or a direction that lands
// off every entry, comes back as it was: callers pass codes read from tools and frames that keep
// the table's axes.

namespace {

struct MillOrientEntry {
  int32_t code;
  TPt3d dir;
};
struct LatheOrientEntry {
  int32_t code;
  TPt3d dir;
  uint8_t flip;
};

constexpr std::array<MillOrientEntry, 4> kMillOrientTable{{
    {0, {-1, 0, 0}},
    {1, {0, 1, 0}},
    {2, {1, 0, 0}},
    {3, {0, -1, 0}},
}};

constexpr std::array<LatheOrientEntry, 8> kLatheOrientTable{{
    {0, {0, 1, 0}, 0},
    {1, {0, 1, 0}, 1},
    {2, {0, -1, 0}, 0},
    {3, {0, -1, 0}, 1},
    {4, {1, 0, 0}, 1},
    {5, {-1, 0, 0}, 0},
    {6, {-1, 0, 0}, 1},
    {7, {1, 0, 0}, 0},
}};

constexpr double kAxisParallel = 0.99999974;

bool SameDir(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
         std::fabs(a.z - b.z) <= tol;
}

}  // namespace

bool GetMillOrientDir(int32_t code, TPt3d& dir) {
  for (const auto& e : kMillOrientTable) {
    if (e.code == code) {
      dir = e.dir;
      return true;
    }
  }
  return false;
}

bool GetLatheOrientEntry(int32_t code, TPt3d& dir, bool& flip) {
  for (const auto& e : kLatheOrientTable) {
    if (e.code == code) {
      dir = e.dir;
      flip = e.flip != 0;
      return true;
    }
  }
  return false;
}

int32_t TransformMillOrientation(int32_t code, const trMatrix& m) {
  TPt3d d;
  if (!GetMillOrientDir(code, d)) return code;
  TransformNorm(d, m);
  const double tol = UnitTolerance();
  for (const auto& e : kMillOrientTable) {
    if (SameDir(e.dir, d, tol)) return e.code;
  }
  return code;
}

int32_t TransformLatheOrientation(int32_t code, const trMatrix& m) {
  TPt3d d;
  bool flip = false;
  if (!GetLatheOrientEntry(code, d, flip)) return code;
  TransformNorm(d, m);
  if (m.m[2][2] < -kAxisParallel) flip = !flip;
  const double tol = UnitTolerance();
  for (const auto& e : kLatheOrientTable) {
    if ((e.flip != 0) == flip && SameDir(e.dir, d, tol)) return e.code;
  }
  return code;
}
