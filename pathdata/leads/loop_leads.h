#pragma once
// Lead-in and lead-out moves of a closed pass: up to three elements per side, from the loop
// outwards a lead arc (or an angled lead line), a lead line and an extension, checked against the
// walls of a pocket shape set and cut back or dropped where they would cross one, then ramped in
// Z. Elements are XY moves at the start point's height unless ramped.
#include <cstdint>

#include "pathdata/leads/lead_settings.h"
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPath;
class trPockShapes;
struct LoopHit;
struct trShape;

// The walls the leads are checked against: shapes [first, last] of set, those that apply to the
// loop's shape (ShapeAppliesTo; every shape when loop_shape is null). No set, or first > last:
// no check.
struct LeadWalls {
  trPockShapes* set = nullptr;
  int32_t first = 0;
  int32_t last = -1;
  const trShape* loop_shape = nullptr;
  bool mill_pocket_open_mode1 = false;  // the record is a mill pocket of boundary type 1
};

// The six element slots, from the loop outwards on each side. Unused slots are NOTHING.
struct LoopLeadSlots {
  CFeature* entry_lead;
  CFeature* exit_lead;
  CFeature* entry_extension;
  CFeature* exit_extension;
  CFeature* entry_line;
  CFeature* exit_line;
};

// Leads for the loop starting at element a of path. start: where the loop is entered (null: a's
// start when an entry element is used, else its end). side 0 puts the leads on the left of
// travel, 1 on the right. force: treat the preference flag as clear for the perpendicular test.
// clean is cleared when a wall cut or dropped a lead, usable when the start is unfit. Returns 0.
int32_t BuildLoopLeads(int32_t a, const TPt3d* start, CPath& path, int32_t side, const LeadSettings& settings,
                       bool force, const LeadWalls& walls, uint8_t& clean, uint8_t& usable,
                       const LoopLeadSlots& slots);

// A hit on a wall made by the pocket's own material boundary, which the leads may cross.
bool IsHitOnOwnBoundary(int32_t element, CPath& path, int32_t shape, trPockShapes& shapes,
                        bool mill_pocket_open_mode1);
// A hit at the start vertex of element a + 1, or the end vertex of a - 1 (wrapping within
// [first, last]), is where the loop itself goes on; any other clears usable.
void CheckNeighbourHit(const LoopHit& hit, int32_t a, int32_t first, int32_t last, uint8_t& usable);
// The point is the start of some element within 10 xAccuracy, or its end within xAccuracy.
bool IsPointOnLoop(const TPt3d& point, CLoopReader& reader);

// The same with the lead settings of an operation record (PocketEngineHooks::leadSettings).
struct trOpInfo;
int32_t BuildLoopLeads(int32_t a, const TPt3d* start, CPath& path, int32_t side, const trOpInfo& info, bool force,
                       const LeadWalls& walls, uint8_t& clean, uint8_t& usable, const LoopLeadSlots& slots);
