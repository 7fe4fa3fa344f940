#pragma once
// The six chain operations of the CAD palette's chain level over the chains of the current
// selection: union, difference, intersection, keeping the parts inside or outside a target, and
// splitting where the target crosses (the shape combination codes 0 to 5).
#include <cstdint>

// Nothing for another operation or with fewer than two chains selected; without keepSources the
// source chains are removed after the operation.
void RunChainOperation(int32_t operation, bool keepSources);
