#pragma once
// A ray cast against one body: the faces a ray meets and where.
#include <cstdint>

#include "solids/bi/body_interface.h"

// The faces of the body met by the ray from p along d (metres, the body's own coordinates), in
// order of distance from p, each face with the point where the line through p meets it nearest
// p (the modeller's projection of p along d onto the face); points behind p are not hits. The
// mode is the modeller's (0 every face). At most maxhits hits are written (three doubles a point
// into points, the face's id into ids; either may be null); returns how many were found, -1
// (with BiError) for no body or a zero direction. Misses leave no error behind.
int BiPickBody(CBiId body, int mode, const CBiPoint& p, const CBiVector& d, int maxhits, double* points, CBiId* ids);
