#pragma once
// The stored shapes of the part's tools: the profile cell (a stored path of kind 1 under the
// tool's cell) and the paths made from it. Building profiles comes with the tool profiles; until
// then no cell is built and the getters answer that there is none.
#include <cstdint>

class CPath;

// Rebuilds the stored profile cell of tool n; false when it could not be built.
bool RegenerateToolProfile(int32_t tool);
// Copies tool n's profile cell into path (built first when missing or asked); false when none.
bool GetToolCellPath(CPath& path, int32_t tool, bool rebuild);
// The shape of tool n as drawn; false when none.
bool GetToolShapePath(CPath& path, int32_t tool);
// The shank outline of mill tool n moved up by its flute length: 0, or -6 when there is none.
int32_t GetToolShankPath(CPath& path, int32_t tool);
// Deletes the stored profile cell of a cutting tool, so that it is made again when needed.
void RefreshToolShape(int32_t tool);
