/*
 * Remembers one modeller attribute definition id and returns it to -1 when the definition is given
 * up.
 */
#include "geometry/hole_topo_map.h"

namespace {
int32_t gAttribId = -1;
}

int32_t GetHoleTopoMapAttribId() { return gAttribId; }

void SetHoleTopoMapAttribId(int32_t id) { gAttribId = id; }

void ForgetHoleTopoMapAttrib(void (*deleteDefinition)(int32_t id)) {
  if (gAttribId == -1) return;
  if (deleteDefinition != nullptr) deleteDefinition(gAttribId);
  gAttribId = -1;
}
