// The roughing kinds that are not built yet write nothing (docs/pending.md).
#include "toolpaths/lathe/rough_run.h"

void PlungeRoughSingle(RoughRun&, RoughContext&) {}
void PlungeRoughMulti(RoughRun&, RoughContext&, int32_t) {}
