// Not built yet: the reversed stock approaches and the re-generated trim passes of a level's
// pass records. The records stay as the pass building made them.
#include "toolpaths/pocket/pass_finishing.h"

void ReverseStockApproachPasses(trPockShapes&, const trShapeList&, CPath&, int32_t, trPassList&, double, int16_t,
                                const trOpInfo&, int32_t) {}
void RegenerateTrimPasses(int32_t, trPassList&, CPath&, const trShapeList&, CPath&, double, double, const trOpInfo&,
                          int16_t, int32_t, int32_t) {}
