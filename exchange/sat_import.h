#pragma once
// SAT files of the DXF import's solids as solids of the part. The format cannot be read here:
// every call reports that no solid was made.
#include <cstdint>

// scale: 25.4 for an inch part, -1 for a millimetre part; first: 1 for the first file of a run.
// The number of solids made (0).
int32_t ImportAcisSolids(const char* path, double scale, int32_t flag, int32_t first);
