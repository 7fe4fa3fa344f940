#pragma once
// Process groups for plug-ins: how many the part holds, their processes and tools, and whether a
// group uses the profiler. A group is the part's 'prcs' resource of its id, an array of stored
// process records (document/process_groups.h). Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "platform/types.h"

// The group's 'prcs' resource, loaded; null without a part or without the group.
Handle GroupProcessRes(int32_t group);
// The number of whole process records in a loaded 'prcs' resource.
int32_t GroupRecordCount(Handle prcs);

extern "C" {
// Each stores 0 first; -1 without a part; -2 when the group cannot be read.
int32_t qv_GetNumPGroups(int32_t* count);
int32_t qv_GetPGroupNumProcesses(int32_t group, int32_t* count);
// -3 for an index outside 0 .. records - 1.
int32_t qv_GetPGroupTool(int32_t group, int32_t index, int32_t* tool);
// The CAM palette's custom process lists: -1 for an entry index outside the list (below 0
// too), nothing changed; the palette is laid out again only when the value changes.
int32_t qv_SetCamPalCustomProcVisibility(int32_t list, int32_t index, int32_t visibility);
int32_t qv_SetCamPalCustomProcVisibilityMask(int32_t list, int32_t index, int32_t mask);
// 1 when the group has a profile selection ('pslc'), else 0; -1 for a null pointer.
int32_t qv_GetPGroupUsesProfiler(int32_t group, int32_t* flag);
// The distinct solids of the group's profile path selection, in order of first appearance; 0
// without a 'pslc' record or for one that does not hold its references. -1 for a null pointer.
int32_t qv_GetPGroupNumProfileSolSel(int32_t group, int32_t* count);
int32_t qv_GetPGroupSolProfileSelList(int32_t group, int32_t* list);
// The stored group under a new id (the first free one, 32767 when none is free); the process
// list and the current group are as before. -1 without a part or a pointer, -2 for a group the
// part does not hold (nothing is copied).
int32_t qv_CopyProcessGroup(int32_t group, int32_t* newGroup, int32_t value1, int32_t value2);
}
