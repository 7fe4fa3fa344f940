#pragma once
// The selected solids' bodies tidied in place: redundant topology removed (faces on one surface
// and edges on one curve joined), or free-form faces put on the simpler surfaces they fit.

// The selection is emptied (a copy kept); every solid of the copy that is not a facet body gets
// the modeller's merged body when it gives one (the old body goes) and is selected again whole.
// Facet bodies and single picks drop out of the selection. One progress step per solid.
void MergeSelectedSolids();
// The same walk with the modeller's simplification; a one-face sheet's comment gains
// "--Simplify: <old kind> to <new kind>".
void SimplifySelectedSolids();
