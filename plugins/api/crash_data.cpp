/*
 * Copies the crash-report block out for plug-ins, taking a negative size as 0.
 */
#include "plugins/api/crash_data.h"

#include "services/crash_report.h"

int32_t qvi_GetWERData(void* buffer, int32_t size) { return CopyWERData(buffer, size > 0 ? size_t(size) : 0), 0; }
