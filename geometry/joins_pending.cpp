// Trimming arrives with joins and deletion; until then arrays are written with their free
// slots, which loses nothing.
#include "geometry/joins.h"

void TrimGeoLists(int16_t wg) {}
