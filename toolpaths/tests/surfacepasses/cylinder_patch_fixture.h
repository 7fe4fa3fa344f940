#pragma once
// The test implementation's quarter cylinder patch r (cos u, sin u), v over u in [0, pi/2],
// v in [0, 30 mm], with its closed form for the tests' oracles.
#include <gtest/gtest.h>

#include <cmath>

#include "solids/bi/testkit/patch_body.h"
#include "solids/bi/testkit/testkit.h"

namespace cyl_patch {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double Rc = 0.005, Hc = 0.03;

inline CBiPoint OnCylinder(double u, double v) {
  return {Rc * std::cos(u), Rc * std::sin(u), v};
}

// The test implementation in place and a new database open with its errors silent. The caller
// returns on a fatal failure (HasFatalFailure).
inline void OpenTestKitDatabase() {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  BiErrorSilent(1);
}

// A new database holding the patch as a body; *face its face. The caller returns on a fatal
// failure (HasFatalFailure).
inline void OpenCylinderPatch(CBiFace* face) {
  OpenTestKitDatabase();
  if (::testing::Test::HasFatalFailure()) return;
  bi::PatchSpec s;
  s.surface = bi::kPatchCylinder;
  s.r1 = Rc;
  s.u0 = 0, s.u1 = kPi / 2, s.v0 = 0, s.v1 = Hc;
  const CBiId body = bi::MakePatchBody(s);
  ASSERT_NE(body, 0u);
  *face = CBiBody(body).first_topology().first_face();
}

}  // namespace cyl_patch
