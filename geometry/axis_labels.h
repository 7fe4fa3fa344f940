#pragma once
// Axis letters of a CS's axes, from string list 530: the part axis a CS axis runs along, a
// fallback label when it runs along none, the radius or diameter suffix of a lathe CS's radial
// axis, and the rotary letters of a CS on which a rotary axis wraps the part.
#include "platform/types.h"

#include <cstdint>

// Row 0..2 of the CS-to-part matrix equal to the unit vector of part axis k (3 when none; CS 0
// gives k). The signed form also accepts the negative unit vector.
int32_t FindAxisRow(int16_t cs, int32_t k);
int32_t FindAxisRowSigned(int16_t cs, int32_t k);

// Counted-string labels (dst: 256 bytes). sign is not used; row receives the matrix row found.
StringPtr GetAxisLabelStr(StringPtr dst, int16_t cs, int32_t k, bool noSuffix, int32_t* sign,
                          int32_t* row);
StringPtr GetWrapAxisLabelStr(StringPtr dst, int16_t cs, int32_t k, int32_t* row);

// Radial values of the CS are shown as diameters.
bool IsDiameterCS(int16_t cs);

// A point typed in the current CS (its radial Y value as shown) converted to the values the
// geometry keeps: in a diameter CS the typed diameter becomes a radius; otherwise unchanged.
struct TPt3d;
void AdaptPointToCS(TPt3d& point);
