#include "geometry/solid_marks.h"

// The part keeps no solids yet: nothing can be marked.
bool HasMarkedSolid() { return false; }
