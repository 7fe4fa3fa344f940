/*
 * Ignores its arguments and returns 0 without opening the file.
 */
#include "exchange/sat_import.h"

int32_t ImportAcisSolids(const char*, double, int32_t, int32_t) { return 0; }
