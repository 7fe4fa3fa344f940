#pragma once
// The self-overlap resolver of closed loops: a loop whose offset or sweep runs over itself is
// rewritten as the outline of the area it covers, turned to the direction asked.
#include <cstdint>

class CPath;

struct OverlapOptions {
  int32_t merge = 1;
  int32_t keep_outer = 1;
};

// Appends the resolved loop of source to target. mode 0 treats the whole path as one set of
// loops, mode 1 one closed loop; direction 1 counter-clockwise, 0 clockwise. False when nothing
// is left.
bool ResolvePathOverlaps(CPath& source, CPath& target, int32_t mode, int32_t direction,
                         double tolerance, const OverlapOptions& options);
