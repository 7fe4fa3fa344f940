// Not built yet: the re-generated trim passes of a level's pass records (they need the plain-wall
// pass building of a region set). The records stay as the pass building made them.
#include "toolpaths/pocket/pass_finishing.h"

void RegenerateTrimPasses(int32_t, trPassList&, CPath&, const trShapeList&, CPath&, double, double, const trOpInfo&,
                          int16_t, int32_t, int32_t) {}
