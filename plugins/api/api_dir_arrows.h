#pragma once
// The two direction arrows a plug-in makes and draws in the geometry window: a forward and a
// reverse arrow region, made by qv_MakeDirArrows and kept for the life of the process.
#include <cstdint>

#include "platform/quickdraw.h"

// The forward (which 0) or reverse (which 1) arrow region last made; null before the first.
RgnHandle ApiDirArrowRegion(int32_t which);
// Empties both arrows as if none had been made (a fresh process).
void ForgetApiDirArrows();
