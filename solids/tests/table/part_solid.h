#pragma once
// A body added to the solid table as a part solid (type 0) in a CS, for the tests that machine
// solids.
#include <cstdint>
#include <new>

#include "solids/bi/body_interface.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

namespace solidtest {

// The solid's number, 0 when the table refused it. The packed record is made where its body id
// (byte 10) falls on an 8-byte boundary: the sanitizer checks the alignment of the member
// initialisers.
inline int32_t AddPartSolid(uint64_t body, int16_t cs, const char* name) {
  alignas(8) unsigned char space[sizeof(SolidRec) + 6];
  SolidRec& r = *new (space + 6) SolidRec;
  r.bodyId = body;
  r.cs = cs;
  const int32_t solid = AddSolidToList(r, name);
  if (solid > 0) SetSolidType(solid, 0);
  return solid;
}

// A 0.01 x 0.02 x 0.03 block of the modeller at x along X, added in CS 1: the solid's number, 0
// when the table refused it.
inline int32_t AddSmallBlock(double x, const char* name = "block") {
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({x, 0, 0}, {x + 0.01, 0.02, 0.03}));
  r.cs = 1;
  return AddSolidToList(r, name);
}

}  // namespace solidtest
