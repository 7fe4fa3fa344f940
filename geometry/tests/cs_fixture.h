/*
 * Gives the CS tests a base class, a machine they can change and their own matrix arithmetic. The
 * hooks read `machine` at the moment they are called, so a test changes what the library sees of a
 * work piece by writing a field. SetUp makes three work pieces, none of them a lathe, and installs
 * the hooks before the work-piece table is built; TearDown takes them out and builds the table
 * again.
 */
#pragma once
// A part with coordinate systems on a test machine of several work pieces. The language file
// holds string lists 14 and 530; the machine definition's hooks read `machine`.
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/tests/geo_fixture.h"

#include <array>
#include <cmath>

namespace cstest {

// The vectors run in parallel, one entry per work piece. InRange tests wpCount alone, so they must
// hold that many entries before a hook uses an index; SetMachine fills them together.
struct TestMachine {
  int32_t wpCount = 1;
  std::vector<trMatrix> placement, placementInv, frame, frameInv;  // index wp - 1
  std::vector<bool> lathe;
  std::vector<bool> hasDef;
  std::vector<std::vector<RequiredCSDef>> required;
  std::vector<std::string> names;
  bool rotary = false;
  bool live = false;
  int32_t firstLinAxis = 0;
};

// Inline, so a program has one machine however many sources include this header.
inline TestMachine machine;
inline bool diameterSuppressed = false;
inline std::vector<std::pair<int32_t, int16_t>> events;

// Turns first and then moves along the unturned axes, so `move` is the origin: a half turn about X
// with move (3, 3, 7) still has its origin at z = 7.
inline trMatrix Rot(const TPt3d& axis, double degrees, const TPt3d& move) {
  trMatrix m;
  RotationMatrix(m, axis, std::sin(degrees * PI / 180), std::cos(degrees * PI / 180));
  TranslateMatrix(m, move);
  return m;
}

// Work piece w: placed turned about Z by 30w degrees and moved; its frame adds a quarter turn
// about X, so placement and frame differ.
inline void SetMachine(int32_t wps) {
  machine = TestMachine{};
  machine.wpCount = wps;
  for (int32_t w = 1; w <= wps; ++w) {
    // For work piece 2 this is a turn of 60 degrees with the origin at (200, 20, -10).
    trMatrix p = Rot({0, 0, 1}, 30.0 * w, {100.0 * w, 10.0 * w, -5.0 * w});
    trMatrix f = p;
    ConcatMatrices(f, Rot({1, 0, 0}, 90, {0, 0, 2.0 * w}));
    // InvertMatrix works in place, so copies are inverted and p and f stay as they are.
    trMatrix pi = p, fi = f;
    InvertMatrix(pi);
    InvertMatrix(fi);
    machine.placement.push_back(p);
    machine.placementInv.push_back(pi);
    machine.frame.push_back(f);
    machine.frameInv.push_back(fi);
    machine.lathe.push_back(false);
    machine.hasDef.push_back(true);
    machine.required.push_back({});
    machine.names.push_back("Fixture " + std::to_string(w));
  }
}

inline bool InRange(int32_t wp) { return wp >= 1 && wp <= machine.wpCount; }

inline MachineDefHooks TestHooks() {
  MachineDefHooks h;
  h.wpCount = [] { return machine.wpCount; };
  h.wpExists = [](int32_t wp) { return InRange(wp); };
  // The pointers lead into the vectors of `machine` and hold until SetMachine replaces it. A
  // number out of range gives null.
  h.placementMatrix = [](int32_t wp) { return InRange(wp) ? static_cast<const trMatrix*>(&machine.placement[size_t(wp - 1)]) : nullptr; };
  h.placementInvMatrix = [](int32_t wp) { return InRange(wp) ? static_cast<const trMatrix*>(&machine.placementInv[size_t(wp - 1)]) : nullptr; };
  h.frameMatrix = [](int32_t wp) { return InRange(wp) ? static_cast<const trMatrix*>(&machine.frame[size_t(wp - 1)]) : nullptr; };
  h.frameInvMatrix = [](int32_t wp) { return InRange(wp) ? static_cast<const trMatrix*>(&machine.frameInv[size_t(wp - 1)]) : nullptr; };
  h.isLatheWP = [](int32_t wp) { return InRange(wp) && machine.lathe[size_t(wp - 1)]; };
  h.getWPDef = [](int32_t wp, std::vector<RequiredCSDef>* req) {
    if (!InRange(wp) || !machine.hasDef[size_t(wp - 1)]) return false;
    *req = machine.required[size_t(wp - 1)];
    return true;
  };
  h.getWPName = [](int32_t wp, std::string* name) {
    if (!InRange(wp)) return false;
    *name = machine.names[size_t(wp - 1)];
    return true;
  };
  h.wpFirstLinAxis = [](int32_t) { return machine.firstLinAxis; };
  h.machineHasRotaryAxis = [] { return machine.rotary; };
  h.hasLiveTooling = [] { return machine.live; };
  return h;
}

class CSTest : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // Resources are added to the file in use, so the language file is chosen for the two string
    // lists and the part file is put back afterwards.
    UseResFile(langRef_);
    std::vector<std::string> s14(32);
    s14[0] = " Plane";
    s14[1] = "New CS";
    s14[18] = "Copy";
    s14[26] = " Plane (reversed)";
    s14[30] = " / WP ";
    s14[31] = "CS ";
    addresource(StrList(s14), FourCC("STR#"), 14, "");
    addresource(StrList({"A", "B", "C", "R", "X", "Y", "Z", "X'", "Y'", "Z'", " rad", " dia"}),
                FourCC("STR#"), 530, "");
    UseResFile(partRef_);
    SetMachine(3);
    SetMachineDefHooks(TestHooks());
    diameterSuppressed = false;
    events.clear();
    CSServiceHooks hooks;
    hooks.diameterDisplaySuppressed = [] { return diameterSuppressed; };
    SetCSServiceHooks(hooks);
    RegisterCSEventCallback(Record, nullptr);
    BuildWPTable();
  }

  void TearDown() override {
    // Unregistered first, so the clean-up below adds nothing to events.
    UnregisterCSEventCallback(Record, nullptr);
    DeselectCurCS();
    ReleaseCSNames();
    SetMachineDefHooks(MachineDefHooks{});
    SetCSServiceHooks(CSServiceHooks{});
    SetWPFrameOverride(0);
    BuildWPTable();
    GeoTest::TearDown();
  }

  static void Record(int32_t event, int16_t cs, void*) { events.emplace_back(event, cs); }

  // Writes the CS state and the part, closes it and opens it again.
  void SaveAndReopen() {
    SaveCSList();
    // After the save the state in memory is dropped, so that LoadCSList has to read it from the
    // file.
    DeselectCurCS();
    ReleaseCSNames();
    ClosePartFile();
    OpenPart();
    LoadCSList();
  }
};

// Independent 4x4 arithmetic for checking the matrices the library composes.
using M4 = std::array<std::array<double, 4>, 4>;

// trMatrix holds three rows of four, with the origin in column 3; the fixed fourth row makes it
// square.
inline M4 ToM4(const trMatrix& m) {
  M4 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r[size_t(i)][size_t(j)] = m.m[i][j];
  r[3] = {0, 0, 0, 1};
  return r;
}

// The product applies b first and then a.
inline M4 Mul(const M4& a, const M4& b) {
  M4 r{};
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j)
      for (size_t k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// Gauss-Jordan with partial pivoting.
inline M4 Inverse(M4 a) {
  M4 inv{};
  for (size_t i = 0; i < 4; ++i) inv[i][i] = 1;
  for (size_t c = 0; c < 4; ++c) {
    // The pivot is sought from row c down, since the rows above already belong to finished
    // columns. A singular matrix would leave d at 0, so the input must be invertible.
    size_t p = c;
    for (size_t r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(inv[c], inv[p]);
    const double d = a[c][c];
    for (size_t j = 0; j < 4; ++j) {
      a[c][j] /= d;
      inv[c][j] /= d;
    }
    for (size_t r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Kept in a variable, because at j = c the loop turns a[r][c] into 0 while later columns
      // still need the factor.
      const double f = a[r][c];
      for (size_t j = 0; j < 4; ++j) {
        a[r][j] -= f * a[c][j];
        inv[r][j] -= f * inv[c][j];
      }
    }
  }
  return inv;
}

// The point counts as having a fourth coordinate of 1, so the move in column 3 is added.
inline std::array<double, 3> Apply(const M4& m, const std::array<double, 3>& p) {
  std::array<double, 3> r{};
  for (size_t i = 0; i < 3; ++i) r[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
  return r;
}

// An axis (column c) of a CS matrix.
inline TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

inline void ExpectNear(const TPt3d& a, const TPt3d& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Orthonormal right-handed axes, and the stored inverse really the inverse.
inline void ExpectSoundCS(int16_t n) {
  const CSRec* r = GetCSRec(n);
  ASSERT_NE(r, nullptr);
  const TPt3d x = Column(r->csToPart, 0), y = Column(r->csToPart, 1), z = Column(r->csToPart, 2);
  EXPECT_NEAR(x.length(), 1, 1e-12);
  EXPECT_NEAR(y.length(), 1, 1e-12);
  EXPECT_NEAR(Dot(x, y), 0, 1e-12);
  // This also fixes the length and sense of z: with x = (1, 0, 0) and y = (0, 1, 0) it must be (0,
  // 0, 1), and a mirrored (0, 0, -1) fails.
  ExpectNear(Cross(x, y), z, 1e-12);
  const M4 prod = Mul(ToM4(r->csToPart), ToM4(r->partToCS));
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-12);
}

}  // namespace cstest
