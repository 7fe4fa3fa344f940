#pragma once
// Tool, turret, gear-range and drill-cycle words of the 301-500 group: gear-range and
// nearest-speed texts from the post's tables, tool-offset numbers and indices, the runs of
// turret-indexing lines of 15-station and 8-station turrets, and the depth, R-level and peck
// fields of the operation's own drilling cycle.
#include <cstdint>

struct TurretCommandState {
  int32_t gearRangeIndex = 0;    // command 315: the table 5000 entry taken (0-based)
  int32_t matchedTableValue = 0;  // command 408: the value of the entry nearest to the speed
  double drillDepthAdjust = 0;    // command 339: added to the depth of 340, taken from 443's level
};
TurretCommandState& TurretState();
void ResetTurretCommandState();

// The number of indexing lines of a 15-station turret from tool a to tool b and whether they
// are "M16" lines (else "M06").
struct TurretSteps {
  int32_t count = 0;
  bool m16 = false;
};
TurretSteps TurretIndexSteps(int32_t a, int32_t b);

// The entry of a table whose value is nearest to the speed (the first of equal ones), -1 for a
// missing or empty table.
int32_t NearestTableEntry(int32_t table, int32_t speed);

void RegisterTurretCommandBuiltins();
