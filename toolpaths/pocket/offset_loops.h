#pragma once
// The pocket offset engine's entry for loops whose elements carry their own offset distance.
class CPath;

// Offsets the closed loops of `path` outwards by `distance` into new closed loops appended to
// `out`. False, with `out` untouched, when no loop was made; the engine is not built yet, so
// every call answers false.
bool OffsetStampedLoops(CPath& path, CPath& out, double distance, double tolerance);
