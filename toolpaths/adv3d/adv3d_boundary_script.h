#pragma once
// Boundaries handed to the engine as script text: each boundary is one entity definition that
// makes a 2-D boundary from a point list and a list of point numbers. The text is the same in
// every locale.
#include <cstdint>
#include <ostream>
#include <vector>

class CFeature;

// Writes one boundary of lines and arcs (already segmented) as the entity "ekBoundary<counter>",
// then advances the counter. `closing` 1 writes "false" as the closing argument, anything else
// "true". Inch parts are written in millimetres. False, nothing written, for an empty boundary.
bool WriteBoundaryScriptEntity(std::ostream& out, const std::vector<CFeature>& elements,
                               int32_t* counter, int32_t closing);
