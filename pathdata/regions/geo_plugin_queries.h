#pragma once
// The geometry queries of the plug-in interface over the current workgroup: the geometry
// selection read one entity at a time, the joins of an entity, its type and length, and a chain
// of entities turned into a temporary path. Entities are named by their entity code, slot × 20 +
// internal type (PackGeoId). The exported functions of the plug-in host call these bodies.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"

#pragma pack(push, 1)
// A chain of entities as the plug-in interface describes it: the first entity, the parameter at
// which the chain enters it, the last entity and the parameter at which it leaves it (0 or 1),
// and whether the first entity is run from its end.
struct QvGeoShape {
  int32_t kind;        // always 1
  int32_t first;       // entity code, -1 when unset
  double entry;
  int32_t last;        // entity code, -1 when unset
  double exit;
  int32_t reversed;
};
#pragma pack(pop)
static_assert(sizeof(QvGeoShape) == 32);

class CPath;
using QvPathHandle = CPath*;

extern "C" {
// Prepares the entities selected under the selection mode `kind` for qv_GetNextGeoSel, in
// selection order.
void qv_ResetGeoSelMode(int32_t kind);
// 0 and the next entity code of the prepared selection; -1 at the end (code untouched).
int32_t qv_GetNextGeoSel(int32_t* code);
}
// Replaces the prepared selection by `refs` (selection order) and starts it again: one walk for
// every plug-in, which later changes of the selection do not reach.
void SetGeoSelSnapshot(std::vector<GeoRef> refs);
// Exported to plug-ins as they stand (plugins/api/qv_plugin.h).
extern "C" {
// 0 and the entities joined at the entity's start and end (-1 for none) for points (their two
// references), lines, circles and curves (their joining points); -1 for an entity that does not
// exist, -2 for other types.
int32_t qv_GetGeoConnect(int32_t code, int32_t* start, int32_t* end);
// 0 and the interface's element type of the code's type (1 point, 2 line, 3 circle, 4 curve,
// 5 dimension, 6 text, 31 hole feature); -1 (type untouched) for a type without one. Whether the
// entity exists is not asked: the code alone answers.
int32_t qv_GetGeoType(int32_t code, int32_t* type);
// 0 and the length of a line, circle or curve along its run (a null output is skipped); -1 for
// a point, any other type or an entity that does not exist.
int32_t qv_GetGeoLength(int32_t code, double* length);
}
// 0 and a new temporary path of the chain in `cs` (0: the current CS); -2 for a CS that does not
// exist, -3 for a shape kind other than 1, -4 for a first or last entity that is not a line,
// circle or curve of the workgroup. The handle is released with qv_PathDelete.
int32_t qv_GeoShapeToPath(const QvGeoShape* shape, int32_t cs, QvPathHandle* handle);
// Releases a path handle of the plug-in interface (this one's and every other path-returning
// function's): its share of the path is dropped, the temporary path going with its last share,
// and the handle is freed. Always 0; a null handle is passed over. Exported as it stands.
extern "C" int32_t qv_PathDelete(QvPathHandle handle);
