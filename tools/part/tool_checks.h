#pragma once
// Keeping the part's tools in line with the machine and the part: unique turret positions, the
// stored shapes after a change of units, the holder choice after a change of machine, and the
// registrations that hook these into the program's events.
#include <cstdint>

namespace QVTools {
class QV_MarskTool;
}

// The number of intermediate-tooling positions reported for tool n; 0 without a tool.
int32_t ToolPosHasIT(int32_t tool);
bool HasITPos(QVTools::QV_MarskTool* tool);
// A lathe tool held still in a lathe part: its position does not spin it, the machine has one
// work piece and neither linear axis 0 nor 1. False for no tool.
bool IsStaticLatheToolPos(const QVTools::QV_MarskTool* tool);

// Keeps tool n's turret position unique within its group: a group outside the machine's is
// brought to 1 or to the highest group; when another tool has the same group and position,
// n takes the lowest free position of its group (the group's highest when none is free).
void ResolvePositionClash(int32_t tool);

// After the part's units changed: profile cells of dimensioned tools are dropped (made again
// from the dimensions), form tool profiles and the holder outlines drawn by the user are scaled
// into the new units.
void RescaleToolsForUnits();
// The same for tool n alone, its stored shapes scaled by factor (a tool that came in from a file
// of the other units).
void RescaleToolForUnits(int32_t n, double factor);
// After the machine changed: lathe tools whose holder is placed on the machine's XY axes
// (holder type 4) fall back to type 2 when their turret group no longer reaches those axes.
void ToolsMachineChanged(const char* path);
// Tool event 7 while the table is loaded: a changed dimensioned tool's profile cell is dropped.
int32_t DropChangedToolProfile(int32_t tool, void* data);

// Start-up: the units-change listener in row 1 of the part-data callbacks and the machine-change
// listener on file-I/O event 5. True.
bool RegisterToolCallbacks();
