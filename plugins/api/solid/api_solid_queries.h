#pragma once
// The services behind the exported face and edge queries.
#include <cstdint>

// The position, from 0, of the lump (solid region) of the solid's body that holds the face or
// edge with that whole modeller id, in *lump: 0; -1 for an invalid or deleted solid; -2 when the
// body has no such entity or no lump holds it.
int32_t FindEntityLump(int32_t solid, int64_t id, int32_t* lump);
