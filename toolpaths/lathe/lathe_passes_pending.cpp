#include "toolpaths/lathe/lathe_passes.h"

// The threading and drilling passes are not written yet: each leaves the path as it is.
void CreateLatheThreadToolpath(int16_t, const trOpInfo&, CPath&, CPath&) {}
void CreateLatheDrillToolpath(const trOpInfo&, CPath&) {}
void CreateCustomDrillToolpath(int16_t, int32_t, CPath&) {}
