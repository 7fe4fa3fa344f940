#pragma once
// Corner rounding: every corner of a chain that turns to the outside of the given side (0 left of
// the direction of travel, other values right) gets a fillet arc of a fixed radius, and the two
// elements meeting there are trimmed back to the fillet's ends. Fillets are generated elements
// that carry the source reference and attribute word of the element before the corner.
// Tolerances are xAccuracy, read at the moment of use.
#include <cstdint>

class CFeature;
class CLoopReader;
class CPath;

// True when a's end meets b's start within xAccuracy in x, y and z and the corner between them
// turns to the outside of side.
bool CornerNeedsFillet(const CFeature& a, const CFeature& b, int32_t side);
// Rounds the corner from a to b: fillet gets the arc, a's end and b's start move onto its ends.
// False (nothing changed) next to a rapid, for a corner that needs no fillet, or when no fillet
// of that radius fits.
bool RoundOneCorner(double radius, int32_t side, CFeature& a, CFeature& fillet, CFeature& b);
// Appends the reader's motion elements to out with their corners rounded; other elements are
// dropped. A chain that closes on itself (its last end on the first start it wrote) also gets the
// corner between its last and first element, and that first element is written back trimmed.
void RoundCornersOfPath(CLoopReader& reader, double radius, int32_t side, CPath& out);
