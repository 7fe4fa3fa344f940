// Not built yet: the pass building drivers. The level gets no pass record, so an advanced pocket
// makes no operation.
#include "toolpaths/pocket/pass_drivers.h"

void BuildAdvancedLevelPasses(trPockShapes& /*set*/, int16_t /*process*/, double /*r*/, double /*s*/,
                              trOpInfo& /*info*/, trPassList& /*list*/, int32_t /*setting*/) {}
