#pragma once
// The pocket offset engine's entry for loops whose elements carry their own offset distance.
class CPath;

// Offsets the closed loop of `path` outwards by `distance` and appends the clean outline the loop
// ordering traces through that offset to `out`. False, with `out` untouched, when no loop was
// made (no motion, or a loop without a direction).
bool OffsetStampedLoops(CPath& path, CPath& out, double distance, double tolerance);
