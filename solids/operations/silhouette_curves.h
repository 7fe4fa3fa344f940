#pragma once
// Part geometry from the silhouette of the selected solid faces seen along the current
// coordinate system's Z axis: the modeller imprints the silhouette on a copy of each solid, the
// imprinted edges become curves, and the solids and their selection stay as they were.
#include <cstdint>

// The number of entities in the solid selection when the command started (0: nothing done, no
// undo step). One undo step covers the curves of every solid. A solid whose imprint fails gives
// no curves; a modeller error ends the walk there.
int32_t MakeSilhouetteCurves();

// The progress title of the command.
inline constexpr int32_t kSilhouetteProgressKey = 30;
