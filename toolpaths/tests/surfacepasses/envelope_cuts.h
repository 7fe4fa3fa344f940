#pragma once
// A cut of a plane as the module hands it over, for the tables of the envelope tests.
#include <cstdint>

#include "toolpaths/surfacepasses/toolpath_core_api.h"

inline VSCut Cut(double u0, double z0, double u1, double z1, uint32_t attr = 256, int32_t face = 0) {
  VSCut c{};
  c.face = face;
  c.attr = attr;
  c.u0 = u0, c.z0 = z0, c.u1 = u1, c.z1 = z1;
  return c;
}
