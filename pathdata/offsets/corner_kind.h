#pragma once
// The class of the corner between two adjoining features when they are offset by a distance.
class CFeature;

// 0 inside, 1 outside, 2 tangent (within the turning angle that matters at that distance); a
// corner that cannot be classed counts as outside. A negative distance offsets to the right.
int CornerKindAt(const CFeature& a, const CFeature& b, double distance);
