#pragma once
// Edits of stored dimension records (310 bytes, little-endian) that the geometry commands make:
// the reflex toggle of angular dimensions and the removal of the dimensions that refer to an
// entity.
#include "geometry/georef.h"
#include "geometry/text_annot_rec.h"

#include <cstdint>

class AnnotationList;

// Field offsets of the stored dimension record.
namespace dimrec {
constexpr int32_t kStatus = 0;    // int32, 0 free
constexpr int32_t kCS = 4;        // int16
constexpr int32_t kKind = 8;      // int32, 1 to 10
constexpr int32_t kRefs = 12;     // 3 GeoRef {int32 slot, int32 type}
constexpr int32_t kA1 = 36;       // 7 points of three doubles: A1, M1, A2, M2, C, D1, D2
constexpr int32_t kM1 = 60;
constexpr int32_t kA2 = 84;
constexpr int32_t kM2 = 108;
constexpr int32_t kC = 132;
constexpr int32_t kD1 = 156;
constexpr int32_t kD2 = 180;
constexpr int32_t kTextPos = 204;  // double
constexpr int32_t kText1 = 212;    // 3 x char[32]
constexpr int32_t kTextSize = 32;
constexpr int32_t kDecimals = 308;  // int16
constexpr int32_t kSelected = 7;    // byte: base flag B, set while the dimension is selected
}  // namespace dimrec

// The text record's fields (textrec) are geometry/text_annot_rec.h's.

// Angular dimensions (kinds 6 and 7) measure the other side: the two arms (A1, M1 and A2, M2)
// and the arc's ends (D1, D2) change places and the text becomes 360 minus its angle, printed
// at the dimension's decimals followed by the degree suffix (item 4 of 'STR#' 143). The record
// goes back into its own slot of the workgroup's annotation list. False, nothing changed, for
// anything else.
bool ToggleAngularDimension(const GeoRef& ref);
// The same on a record alone.
bool ReflexAngularDimensionRecord(uint8_t* rec);

// Removes every dimension of the list that refers to ref (by any of its three references);
// returns how many went.
int32_t RemoveDimensionsAttachedTo(AnnotationList* list, const GeoRef& ref);
