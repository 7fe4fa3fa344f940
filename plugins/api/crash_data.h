#pragma once
// The crash-report data block for plug-ins (services/crash_report.h).
#include <cstdint>

// Copies up to size bytes of the block into buffer, at most the whole block; 0.
int32_t qvi_GetWERData(void* buffer, int32_t size);
