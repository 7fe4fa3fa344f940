#pragma once
// The geometry entity queries of the plug-in interface over the current workgroup: an entity's
// type, CS, colours, layer, visibility, attribute list and label; points, lines and circles in
// any CS; joins and whole joined chains; the selection mode; the lists of all entities of one
// kind. They read only. Declared for plug-ins in plugins/api/qv_plugin.h; the join, type and
// length queries are the path data's (pathdata/regions/geo_plugin_queries.h).
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// Writes index x 20 + type for every slot 1 .. slot count of an entity list of the current
// workgroup (points, lines, circles, curves) whose entity is not deleted, in slot order; the
// number written.
int32_t ListLiveGeoIds(int32_t type, int32_t* ids);
