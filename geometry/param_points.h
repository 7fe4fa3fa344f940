#pragma once
// Lists of distinct points kept by the curve routines.
#include "platform/vecmat.h"

#include <cstdint>

// Records of 32 bytes: a parameter then x, y, z; of 40 bytes: two values then x, y, z.
struct ParamPoint32 {
  double t;
  double x, y, z;
};
struct ParamPoint40 {
  double t1, t2;
  double x, y, z;
};
// True when no record's point agrees with p within xAccuracy on every axis (an empty list: true).
bool PointNotInList(const TPt3d& p, const ParamPoint32* list, int32_t count);
bool PointNotInList(const TPt3d& p, const ParamPoint40* list, int32_t count);
