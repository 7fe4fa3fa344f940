#pragma once
// The curves of an advanced 3-D process come from the geometry the user selected for it, one
// selection list per use. Each selection becomes a list of paths, one per connected chain of
// selected geometry, through the plug-in geometry queries (entity codes, joins, chain paths).
#include <cstdint>
#include <map>
#include <vector>

#include "pathdata/regions/geo_plugin_queries.h"

class CPath;

// Entity code -> its position in the selection; a trace takes out every entity it visits, so
// that each chain is converted once.
using Adv3DPendingSet = std::map<int32_t, int32_t>;

// The walk along the joins from point b away from entity g: the summed length of the entities
// passed; where it stopped in lastEntity and lastPoint.
double WalkChain(int32_t b, int32_t g, int32_t* lastEntity, int32_t* lastPoint);
// Walks both ways from the entity (a point: from itself; else from its two joins); the shorter
// walk wins: its last entity is written back and its last point returned.
int32_t FindChainEnd(int32_t* entity);

// True when the joins of the entity can be read (a point, line, circle or curve).
bool IsConnectable(int32_t entity);
// From the traced entity through `start` to one end of its chain, or the chain found closed.
int32_t SeekChainEnd(int32_t* traced, int32_t start, bool* closed);
// The chain through the entity as a shape record; false when the entity was taken already or
// the chain cannot be followed.
bool TraceChain(int32_t entity, Adv3DPendingSet& pending, QvGeoShape& shape);
// The chain's path in `cs` replaces `path` when the trace succeeds.
bool ChainToPath(int32_t entity, Adv3DPendingSet& pending, int32_t cs, CPath& path);
// One path per chain of the selection made under `kind`, in selection order of the chains'
// first entities; paths without moves are left out.
void CollectSelectionChains(int32_t kind, int32_t cs, std::vector<CPath>& paths);
// A path is closed when its first and last motion points agree within the geometric tolerance
// in every coordinate.
bool IsClosedPath(CPath& path);
// Removes the open paths (order kept); true when any path is left.
bool KeepClosedPaths(std::vector<CPath>& paths);
