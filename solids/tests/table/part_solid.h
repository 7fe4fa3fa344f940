#pragma once
// A body added to the solid table as a part solid (type 0) in a CS, for the tests that machine
// solids.
#include <cstdint>
#include <new>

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

}  // namespace solidtest
