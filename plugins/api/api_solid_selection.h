#pragma once
// The faces and edges a plug-in finds selected on one of the part's solids, read from the
// program's current face-and-edge selection. Kinds at the interface: 0 faces, 1 edges. Each walk
// writes one value per selected entity of the kind, in the selection's own order.
#include <cstdint>

// -1 for a kind other than 0 and 1, for a facet body while facet bodies are not handled, or
// when the solid has nothing of that kind selected (the count is then 0); else 0.
int32_t SolSelCount(int32_t solid, int32_t kind, int32_t* count);
// The entities' ids packed into 32 bits (the interface's body-id form).
int32_t SolSelIds(int32_t solid, int32_t kind, int32_t* ids);
// The entities' ids whole, one 8-byte value each.
int32_t SolSelIds64(int32_t solid, int32_t kind, int64_t* ids);
// The order in which each entity was selected (its selection stamp).
int32_t SolSelOrder(int32_t solid, int32_t kind, int32_t* order);
// Each entity's selection mode (the mark value the selection keeps with it).
int32_t SolSelModes(int32_t solid, int32_t kind, int32_t* modes);
