#include "app/interrogation.h"

void InterrogatePick(int16_t, const GeoRef&, int32_t, bool, bool, const TPt3d*, int32_t, int32_t) {}
