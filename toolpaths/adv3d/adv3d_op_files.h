#pragma once
// Earlier operations' toolpaths written for the engine: 28-byte records (x, y, z as doubles and
// a 32-bit code, little-endian), millimetres whatever the part's units.
#include <cstdint>
#include <ostream>
#include <vector>

class CFeature;

enum Adv3DOpFileCode : int32_t {
  kOpFileRunStart = 1,
  kOpFileRunEnd = 2,
  kOpFileMove = 5,
  kOpFileArcData = 9,
  kOpFileArcCentre = 17,
  kOpFileRapid = 18,
  kOpFileToolpathStart = 27,
  kOpFileToolpathEnd = 28,
  kOpFileHelixData = 32,
  kOpFileEnd = 999,
};

// The feature in millimetres: converted in an inch part, unchanged in a metric one.
void FeatureToEngineUnits(const CFeature& in, CFeature& out);
// The records of one feature; `last` when it ends its run.
void WriteFeatureForEngine(std::ostream& out, const CFeature& f, bool last);
// A whole toolpath: record 27, its runs of moves, records 28 and 999.
void WriteOpPathForEngine(std::ostream& out, const std::vector<CFeature>& path);
