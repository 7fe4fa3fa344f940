#pragma once
// Sync IDs of operations for plug-ins: new IDs from the part's counter, the six sync slots of an
// operation (the API writes slot 4 for the start and slot 1 for the end) and the stroke-sync flag
// of lathe operations. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

extern "C" {
int32_t qv_GetNewOpSynchID(int32_t* id);
// Channels 0 to 5 read a slot, 7 and 9 the start, 8 and 10 the end; any other channel is -1.
int32_t qv_GetOpSynch(int32_t op, int32_t channel, int32_t* id);
int32_t qv_GetOpStartSynch(int32_t op, int32_t* id);
int32_t qv_GetOpEndSynch(int32_t op, int32_t* id);
int32_t qv_SetOpStartSynch(int32_t op, int32_t id);
int32_t qv_SetOpEndSynch(int32_t op, int32_t id);
int32_t qv_GetOpStrokeSynch(int32_t op, int32_t* flag);
int32_t qv_SetOpStrokeSynch(int32_t op, int32_t flag);
}
