/*
 * Forwards both CS numbers to GetMatrixCSToCS and returns its pointer unchanged.
 */
#include "pathdata/path_cs.h"

#include "geometry/coord_systems.h"

const trMatrix* PathMatrixCSToCS(int16_t from, int16_t to) { return GetMatrixCSToCS(from, to, true); }
