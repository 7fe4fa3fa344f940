#pragma once
// The parabolic cylinder z = c u^2 over x = a u, y = b v (u, v in 0..1) as a bicubic Bezier patch:
// the Bernstein coefficients of u are (0, 1/3, 2/3, 1), of u^2 (0, 0, 1/3, 1). The face tests
// take its closed forms (lengths, derivatives, curvature) as their oracle.
#include "solids/bi/testkit/patch_body.h"

namespace bitest {

inline constexpr double kParabolaA = 0.010, kParabolaB = 0.010, kParabolaC = 0.004;  // metres

inline bi::NeutralSurface ParabolicPatch() {
  bi::NeutralSurface s;
  s.kind = bi::kSplineSurface;
  s.degU = s.degV = 3;
  s.nU = s.nV = 4;
  s.knotsU = s.knotsV = {0, 1};
  s.multsU = s.multsV = {4, 4};
  const double lin[4] = {0, 1.0 / 3, 2.0 / 3, 1}, sq[4] = {0, 0, 1.0 / 3, 1};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      s.poles.insert(s.poles.end(), {kParabolaA * lin[i], kParabolaB * lin[j], kParabolaC * sq[i], 1.0});
  return s;
}

}  // namespace bitest
