#pragma once
// Joins, deletion and trimming of the entity arrays.
#include <cstdint>

// Cuts free slots off the end of every changed array of workgroup wg.
void TrimGeoLists(int16_t wg);
