#pragma once
// Workgroup points for the pattern paths. Kept apart from the element record: this file's
// source is the only one of the area that includes the geometry entity access.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

// The positions, in CS cs, of the live ordinary points (kind 0) of workgroup wg in slot order.
// The workgroup is made current for the walk and the previous one restored on every exit. A
// point whose position cannot be expressed in cs is left out.
void CollectWGPointPositions(int16_t wg, int16_t cs, std::vector<TPt3d>& out);

// True when wg is above 0 and in the list of workgroups.
bool WGIsListed(int16_t wg);
