#include "toolpaths/holes/hole_services.h"

int32_t ProfilerPathCount() { return 0; }

bool ProfilerPathFirstFeature(int32_t, CFeature&) { return false; }

bool HoleFeatureEndKind(int32_t) { return false; }

void SetOpPositioning(int16_t, double, double, double) {}

int16_t CreateBoringOps(int16_t, const GeoRef*, double*, double*) { return 0; }
