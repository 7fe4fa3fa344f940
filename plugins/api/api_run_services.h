#pragma once
// The services a plug-in uses around its own work: the user-break poll of a long computation,
// closing the part as the Close command does, undo steps, a complete posting run, the lists the
// program iterator keeps for plug-ins, named part data and the machine-definition cache.
// Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

extern "C" {
// 1 when the user asks to stop. Only in interrupt mode, and at most once every 20 ticks: a call
// in between answers 0 without looking at the events.
int32_t qv_CheckUserBreak(void);
// Closes the part as File > Close does (journal line, the question about changes unless
// noQuestion, else saved as save says), then flushes the pending events. 0 when closed or none
// was open, -1 when the user kept the part.
int32_t qv_ClosePart(int32_t noQuestion, int32_t save);
// Opens an undo step of the internal kind the API kind maps to; -1 for a kind without one.
int32_t qv_CreateUndo(int32_t apiKind);
// A whole posting run with the part's post and NC file: 0 when it ran to its end without an
// error, -2 when it started and then failed (the error went to the post error window or the
// script error file), -1 when it could not start. skipCallBacks: events 0, 5 and 1 are not sent.
int32_t qv_DoPosting(int32_t skipCallBacks);
// -1 for a null iterator; 0.
int32_t qv_ClearProgItrErrors(void* itr);
int32_t qv_ClearProgItrIncidentalCuttingRules(void* itr);
// The inter-operation events of flow (from 1); -1 for a null iterator or a flow it lacks.
int32_t qv_ClearProgItrInterOpEvents(void* itr, int32_t flow);
// Removes the part's named data block (nothing when absent) and marks the part changed. -1
// without an open part or for a null name.
int32_t qv_ClearPartCustomData(const char* name);
// Releases the loaded definition of machine-list entry index; -1 outside the list.
int32_t qv_ClearMTKCache(int32_t index);
}
