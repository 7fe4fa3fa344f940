#pragma once
// Geometry references: how the rest of the program names an entity of a workgroup (a slot and
// a type), its packed 32-bit id at the plug-in boundary and its text label ("P12", "L3").
#include "platform/types.h"

#include <cstdint>

enum GeoType : int32_t {
  kGeoPoint = 0,
  kGeoLine = 1,
  kGeoCircle = 2,   // circle or arc
  kGeoCurve = 5,    // spline
  kGeoHole = 6,     // hole feature
  kGeoNone = 11,
  kGeoSolid = 13,
  kGeoDimension = 14,
  kGeoText = 15,
};

#pragma pack(push, 1)
struct GeoRef {
  int32_t slot;  // from 1
  int32_t type;  // GeoType
};
#pragma pack(pop)
static_assert(sizeof(GeoRef) == 8);

constexpr GeoRef kNoGeoRef{-1, kGeoNone};

inline bool operator==(const GeoRef& a, const GeoRef& b) {
  return a.slot == b.slot && a.type == b.type;
}
inline bool operator!=(const GeoRef& a, const GeoRef& b) { return !(a == b); }

// Built as the 64-bit word callers pass around: slot in the low half, type in the high half.
inline GeoRef MakeGeoRef(int32_t slot, int32_t type) { return GeoRef{slot, type}; }
inline uint64_t GeoRefWord(const GeoRef& r) {
  return uint64_t(uint32_t(r.slot)) | (uint64_t(uint32_t(r.type)) << 32);
}
inline GeoRef GeoRefFromWord(uint64_t w) {
  return GeoRef{int32_t(uint32_t(w)), int32_t(uint32_t(w >> 32))};
}

// Packed id of the plug-in boundary and the geometry events: slot x 20 + type.
inline int32_t PackGeoId(const GeoRef& r) { return r.slot * 20 + r.type; }
inline GeoRef UnpackGeoId(int32_t id) { return GeoRef{id / 20, id % 20}; }

// Counted string: the type letter (P, L, C, B, S, H) and the slot in decimal.
void FormatGeoRefText(StringPtr out, const GeoRef& ref);
// Reads a counted string whose first character is a type letter, either case, and the leading
// decimal digits after it; any other letter gives kNoGeoRef.
GeoRef ParseGeoRefText(ConstStr255Param text);
// The text of a dialog item parsed as above (none when there is no dialog toolkit to ask).
GeoRef GetItemGeoRef(void* dialog, int16_t item);
