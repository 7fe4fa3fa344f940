#pragma once
// The turned part of the roughing-then-finishing and lathe link tests, in an inch part: from the face at x 0
// towards the chuck at x -3, a 45-degree chamfer, radius 0.4 to x -1.5, a step up to 0.6 whose
// top is rounded off with a convex arc of radius 0.1, and radius 0.7 on to x -3.
#include <cmath>
#include <vector>

#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace lathetest {

// The bar, radius 1 from x -3 to the face at x 0, as the work piece's stock box.
inline bool TurnedBarBox(int32_t, int16_t, CBox3d& box) {
  box.min = TPt3d{-3, -1, -1};
  box.max = TPt3d{0, 1, 1};
  return true;
}

// The profile as the process selects it.
inline std::vector<CFeature> TurnedProfile() {
  return {L({0, 0.3, 0}, {-0.1, 0.4, 0}), L({-0.1, 0.4, 0}, {-1.5, 0.4, 0}),
          L({-1.5, 0.4, 0}, {-1.5, 0.6, 0}),
          CircleArc({-1.5, 0.6, 0}, {-1.6, 0.7, 0}, {-1.6, 0.6, 0}, 0.1, 1),
          L({-1.6, 0.7, 0}, {-3, 0.7, 0})};
}

// The length of the part's outline off the axis: the face below the chamfer, the chamfer, the
// diameter 0.4, the step, the convex arc and the diameter 0.7.
inline double TurnedProfileLength() {
  return 0.3 + std::hypot(0.1, 0.1) + 1.4 + 0.2 + 0.1 * 3.14159265358979323846 / 2 + 1.4;
}

// The finished part down to the axis, counter-clockwise, the arc flattened to 1-degree chords.
inline roughtest::Ring TurnedPart() {
  constexpr double kPi = 3.14159265358979323846;
  roughtest::Ring p = {{-3, 0, 0}, {0, 0, 0}, {0, 0.3, 0}, {-0.1, 0.4, 0}, {-1.5, 0.4, 0},
                       {-1.5, 0.6, 0}};
  for (int k = 1; k < 90; ++k) {
    const double t = k * kPi / 180;
    p.push_back({-1.6 + 0.1 * std::cos(t), 0.6 + 0.1 * std::sin(t), 0});
  }
  p.push_back({-1.6, 0.7, 0});
  p.push_back({-3, 0.7, 0});
  return p;
}

// A grooved shaft, in an inch part: from the face at x 0 towards the chuck, radius 0.5 to x -1, a
// step up to 0.7, on to x -1.5, a groove 0.4 deep down to radius 0.3 and 0.4 wide, and radius 0.7
// on to x -3. Its floors are the three diameters and the groove's bottom.
inline std::vector<CFeature> GroovedProfile() {
  return {L({0, 0.5, 0}, {-1, 0.5, 0}),      L({-1, 0.5, 0}, {-1, 0.7, 0}),
          L({-1, 0.7, 0}, {-1.5, 0.7, 0}),   L({-1.5, 0.7, 0}, {-1.5, 0.3, 0}),
          L({-1.5, 0.3, 0}, {-1.9, 0.3, 0}), L({-1.9, 0.3, 0}, {-1.9, 0.7, 0}),
          L({-1.9, 0.7, 0}, {-3, 0.7, 0})};
}

// The grooved part down to the axis, counter-clockwise.
inline roughtest::Ring GroovedPart() {
  return {{-3, 0, 0},     {0, 0, 0},      {0, 0.5, 0},    {-1, 0.5, 0},   {-1, 0.7, 0},
          {-1.5, 0.7, 0}, {-1.5, 0.3, 0}, {-1.9, 0.3, 0}, {-1.9, 0.7, 0}, {-3, 0.7, 0}};
}

}  // namespace lathetest
