#pragma once
// The outline of a mill tool's database holder and of the spindle back-end above it: a half
// profile in the tool's profile plane (x the radius from the tool axis, y the height above the
// holder's nose, z 0) made of straight lines. Applying a holder to a tool stores that outline
// with the tool (stored path kind 13) and sets the tool's holder offset.
#include <cstdint>

class CPath;
struct tlHolder;

// Appends the holder outline of record to path (opened as a temporary path when it is not
// open); with the back-end of tool n's turret group above it unless holderOnly. n 0 or less:
// the current tool's turret group. Lengths in the record's units.
void BuildMillHolderOutline(CPath& path, const tlHolder& record, bool holderOnly, int32_t tool);
// The back-end alone, from height 0, in the part's units; nothing for kind 25.
void BuildBackendOutline(int32_t kind, CPath& path, int32_t tool);
// Builds the outline in the part's units, sets mill tool n's holder offset (L1 + ... + L6 plus
// the gauge offset of n's own back-end) and stores the outline as its holder outline. Nothing
// for a record with a negative id or a number without a mill tool.
void ApplyMillHolderToTool(const tlHolder& record, int32_t tool);
void ApplyMillHolderToCurTool(const tlHolder& record);
// For a mill tool on a database holder (holder type 0): its record read again and applied.
void UpdateToolHolderOutline(int32_t tool);
// The stored outline less its back-end part and its trailing horizontal lines, appended to out;
// true when out then holds a feature. False, out unchanged, without a ready database, a mill
// tool or a database holder.
bool GetMTlHolderFrontPath(int32_t tool, CPath& out);
