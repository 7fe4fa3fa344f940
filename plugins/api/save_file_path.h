#pragma once
// A path a plug-in or the "-p" option leaves for later: one 260-byte slot with no meaning
// attached.
#include <cstdint>

// Copies the path into the slot; -1 (the slot as it was) for a null path or one that does not
// fit with its zero.
extern "C" int32_t qv_SaveFilePath(const char* path);  // exported to plug-ins
const char* qv_GetSavedFilePath();
