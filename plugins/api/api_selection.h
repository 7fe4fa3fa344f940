#pragma once
// Selection and attribute-list functions of the plug-in interface: geometry entities, connected
// chains, solids, faces and edges added to the program's selections as the user would add them,
// and the attribute lists of coordinate systems, entities, operations, solids, faces, edges,
// tools and workgroups made on demand. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// The processes told of the geometry selection: its result is what the selection exports answer.
// Exported with the operation lists for plug-ins, which give it its body.
extern "C" int32_t qv_UpdateProcessesFromSelection(void);
