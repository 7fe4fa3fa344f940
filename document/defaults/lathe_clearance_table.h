#pragma once
// The part's lathe clearance table: resource 'LCLR' 0 of the part ("CAM Lathe Clearance"),
// three rows of five reals (120 bytes, little-endian) indexed by the clearance type 0 to 4 (the
// I32 at info +113). Row 0 holds info +49, row 1 info +57, row 2 info +475. A value whose
// magnitude exceeds 1000000 is not set; -1000000.0 is what a new table holds.
#include "platform/types.h"

#include <cstdint>

struct trOpInfo;

constexpr int32_t kLatheClearanceTableSize = 120;
constexpr double kLatheClearanceUnset = -1000000.0;

// Makes the part's table current and answers it: made anew with every value unset when the
// part has none or one of another size. Null while no part is open.
Handle LoadLatheClearance();
// Forgets the table (its handle belongs to the part); the defaults store's flush calls it.
void ForgetLatheClearance();
// Installs ForgetLatheClearance as the defaults store's hook.
void InstallLatheClearanceForgetting();

// The lathe clearance window open: 68 when the lathe contour dialog module shows its clearance
// page for the current process, else 69, 70 or 71 when that window is open, else 374.
int16_t GetOpenLatheClearanceWindow();

// Fills info +49, +57 and, while window 69 is open, +475 from the table at the record's
// clearance type; values not set come from work piece 1 (type 0: part offset X and stock
// minimum X; types 3 and 4: part offset Z and stock minimum Z) or, for types 1 and 2, from the
// largest drill radius. A type outside 0 to 4 reads nothing (the log says so).
void ApplyLatheClearance(trOpInfo& info);
// The name the lathe process dialogs call it by.
inline constexpr auto& LoadClearanceDefaults = ApplyLatheClearance;
// Section 14 of the process defaults: info +49 and +57 (and +475 while window 69 is open) into
// the table at the record's clearance type. The table is marked only while a clearance window
// (69, or the module's page) is open. A type outside 0 to 4 stores nothing. 1 when stored.
int32_t SaveLatheClearanceDefaults(const trOpInfo& info);
// Hands the table, made when missing, to the deferred marking under section 14.
void MarkLatheClearanceChanged();
