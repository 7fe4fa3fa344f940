#pragma once
// Matrices the frame tests write out themselves, and a machine whose tool positions, work
// pieces and rotary records the tests set.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "platform/vecmat.h"

namespace frametest {

// 3x4 product a*b (b first), written out so the tests do not lean on the matrix library.
inline trMatrix Mul(const trMatrix& a, const trMatrix& b) {
  trMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = j == 3 ? a.m[i][3] : 0.0;
      for (int k = 0; k < 3; ++k) v += a.m[i][k] * b.m[k][j];
      r.m[i][j] = v;
    }
  }
  r.cls = kMatOrient | kMatTranslate;
  return r;
}

// Rotation by degrees about coordinate axis 0 (X), 1 (Y) or 2 (Z), then the translation t.
inline trMatrix Turn(int axis, double degrees, TPt3d t = {}) {
  const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
  trMatrix m;
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  m.m[a][a] = c;
  m.m[a][b] = -s;
  m.m[b][a] = s;
  m.m[b][b] = c;
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
  m.cls = kMatOrient | kMatTranslate;
  return m;
}

inline ::testing::AssertionResult Near(const trMatrix& a, const trMatrix& b, double tol = 1e-9) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (std::fabs(a.m[i][j] - b.m[i][j]) > tol) {
        return ::testing::AssertionFailure()
               << "term [" << i << "][" << j << "]: " << a.m[i][j] << " vs " << b.m[i][j];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult NearVec(const TPt3d& a, const TPt3d& b, double tol = 1e-9) {
  if (std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol || std::fabs(a.z - b.z) > tol) {
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
  }
  return ::testing::AssertionSuccess();
}

// Tool positions (group, position) -> (frame matrix, dialog matrix), in metres; the work pieces
// each group reaches; the group-to-work-piece matrices; rotary records by group.
struct FrameMachine {
  std::map<std::pair<int32_t, int32_t>, std::pair<trMatrix, trMatrix>> positions;
  std::map<int32_t, std::vector<int32_t>> access;
  std::vector<int32_t> tableWPs;
  std::map<std::pair<int32_t, int32_t>, trMatrix> tgToWP;
  std::map<int32_t, TGRotaryAxisRec> rotary;
  // Position-side overrides by (group, position, work piece, whole group); the default.
  std::map<std::tuple<int32_t, int32_t, int32_t, bool>, TPt3d> sideOverrides;
  TPt3d defaultSide{1, 0, 0};
  std::vector<int32_t> latheWPs;
  std::map<int32_t, trMatrix> components;
};
inline FrameMachine& Frames() {
  static FrameMachine m;
  return m;
}
// Adds the frame entries to the hooks in force.
inline void InstallFrameMachine() {
  Frames() = FrameMachine{};
  MachineDefHooks h = GetMachineDefHooks();
  h.tgToolPosMatrices = [](int32_t tg, int32_t pos, trMatrix* m, trMatrix* d) {
    auto it = Frames().positions.find({tg, pos});
    if (it == Frames().positions.end()) return false;
    *m = it->second.first;
    *d = it->second.second;
    return true;
  };
  h.tgAccessWPs = [](int32_t tg, std::vector<int32_t>* list) {
    auto it = Frames().access.find(tg);
    if (it != Frames().access.end()) *list = it->second;
  };
  h.isTableWP = [](int32_t wp) {
    for (int32_t t : Frames().tableWPs)
      if (t == wp) return true;
    return false;
  };
  h.tgToWPMatrix = [](int32_t tg, int32_t wp, trMatrix* out) {
    auto it = Frames().tgToWP.find({tg, wp});
    if (it != Frames().tgToWP.end()) *out = it->second;
  };
  h.wpToTGMatrix = [](int32_t wp, int32_t tg, trMatrix* out) {
    auto it = Frames().tgToWP.find({tg, wp});
    if (it != Frames().tgToWP.end()) {
      *out = it->second;
      InvertMatrix(*out);
    }
  };
  h.tgRotaryAxisRecord = [](int32_t tg, int32_t, TGRotaryAxisRec* rec) {
    auto it = Frames().rotary.find(tg);
    if (it == Frames().rotary.end()) return 0;
    *rec = it->second;
    return 2;
  };
  h.posSideOverride = [](int32_t tg, int32_t pos, int32_t wp, bool whole, TPt3d* out) {
    auto it = Frames().sideOverrides.find({tg, whole ? 0 : pos, wp, whole});
    if (it == Frames().sideOverrides.end()) return false;
    *out = it->second;
    return true;
  };
  h.defaultPosSideVec = [](TPt3d* out) {
    *out = Frames().defaultSide;
    return true;
  };
  h.isLatheWP = [](int32_t wp) {
    for (int32_t w : Frames().latheWPs)
      if (w == wp) return true;
    return false;
  };
  h.wpComponentMatrix = [](int32_t wp, trMatrix* out) {
    auto it = Frames().components.find(wp);
    if (it == Frames().components.end()) return false;
    *out = it->second;
    return true;
  };
  SetMachineDefHooks(h);
}

}  // namespace frametest
