#pragma once
// The view-dependent split of a tool's profile of revolution. The cut-part render paints a tool
// as the surface of revolution of its profile with a painter's algorithm; seen at an angle, part
// of that surface hides another part of the same tool, so the profile is cut at the vertices
// where the surface turns from facing the viewer to facing away, and the pieces are handed back
// in the order that paints the far ones first.
#include <cstdint>
#include <vector>

#include "tools/profiles/profile_cells.h"

// The vertices of the profile at which it is split for the current view, seen in the tool's
// coordinate system cs, ascending; true when there are any.
bool FindViewSplits(const ProfileCell& cell, int16_t cs, std::vector<int32_t>& splits);
// Replaces the list's one profile by its pieces in painting order (each piece shares its end
// vertices with its neighbours, capped and half a pixel longer at a cut); a profile without
// split vertices stays as it is. cs becomes the display CS. With flag the far pieces come
// first: from the tip up when the tool axis points toward the viewer, from the top down when it
// points away; flag false turns this round.
void SplitSilhouetteForView(CellList& list, int16_t cs, bool flag);
