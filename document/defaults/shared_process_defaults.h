#pragma once
// The values the process kinds share, copied from one record into the defaults of its sibling
// kinds: the mill kinds (drill 0, contour 1, pocket 2, thread mill 3, surfacing 17) and the
// lathe kinds (contour 7, rough 8, thread 9, drill 10). Each section changed gets its deferred
// mark.
#include <cstdint>

struct trOpInfo;

// Copies the clearances, coolant, depths, tool, rebuild switch and shared block of the record
// (and, by which sections are targets, feeds, speeds and entry and exit moves) into the chosen
// mill sections.
void CopySharedMillDefaults(const trOpInfo& info, bool toDrill, bool toContour, bool toPocket,
                            bool toThreadMill, bool toSurfacing);
// Copies the coolant (and, into the lathe contour or rough section while the other is not a
// target, the speeds, feeds and entry and exit moves) into the chosen lathe sections; the
// part's clearance table is handed to the deferred marking too.
void CopySharedLatheDefaults(const trOpInfo& info, bool toContour, bool toRough, bool toThread,
                             bool toDrill);

// The names the process dialogs call these by.
inline constexpr auto& ShareProcessDefaults = CopySharedMillDefaults;
inline constexpr auto& PropagateProcessDefaults = CopySharedMillDefaults;
inline constexpr auto& UpdateDefaultsRecord = CopySharedMillDefaults;
inline constexpr auto& ShareCommonProcessDefaults = CopySharedMillDefaults;
inline constexpr auto& StoreLatheDefaults = CopySharedLatheDefaults;

// The stock values a lathe roughing record keeps for each cut side, filled for the record's cut
// side (+113) when the side changes. Which stored values each side takes is not settled yet: the
// record is left as it is.
void ApplyLatheRoughModeValues(trOpInfo& info);
