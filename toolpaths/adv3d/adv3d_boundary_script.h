#pragma once
// Boundaries handed to the engine as script text: each boundary is one entity definition that
// makes a 2-D boundary from a point list and a list of point numbers. The text is the same in
// every locale.
#include <cstdint>
#include <memory>
#include <string>
#include <ostream>
#include <vector>

class CFeature;
class CPath;
class CAdv3DInputBoundaryMgr;

// One boundary of a script file: its path and flag byte.
struct Adv3DBoundaryEntry {
  std::shared_ptr<CPath> path;
  uint8_t flag = 0;
};

// Writes one boundary of lines and arcs (already segmented) as the entity "ekBoundary<counter>",
// then advances the counter. `closing` 1 writes "false" as the closing argument, anything else
// "true". Inch parts are written in millimetres. False, nothing written, for an empty boundary.
bool WriteBoundaryScriptEntity(std::ostream& out, const std::vector<CFeature>& elements,
                               int32_t* counter, int32_t closing);

// One script file of boundaries, written under the manager's lock: each entry's path, its
// splines cut at 20 times the geometric tolerance, as one entity. Paths without moves are
// skipped. False, and no file made, without entries; false when the file does not open.
bool WriteBoundaryScript(CAdv3DInputBoundaryMgr& mgr, const std::string& fileName,
                         const std::vector<Adv3DBoundaryEntry>& entries, int32_t* counter,
                         int32_t closing);
