#include "pathdata/loops/lead_moves.h"

#include "pathdata/elements/feature.h"
#include "pathdata/leads/entry_moves.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"

// One side of the closed-loop leads: the other side's settings count as absent, so only the
// asked side's slots are built and only they can clear the flags.
void BuildLeadMoves(int32_t feature, const TPt3d& point, trPockShapes& set, int32_t direction, const trOpInfo& info,
                    int32_t mode, const LeadMoveContext& context, bool& clear, bool& built, CFeature* leads) {
  clear = false;
  built = false;
  if (!leads) return;
  for (int k = 0; k < 6; ++k) leads[k].clear();
  trPockShapes& walls_set = context.set ? *context.set : set;

  LeadSettings settings;
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  if (hooks.leadSettings && !hooks.leadSettings(info, settings)) settings = LeadSettings{};
  if (mode == kLeadEntry) settings.exit = LeadSideSettings{};
  else settings.entry = LeadSideSettings{};

  // The walls: the clearance level when the set has one, else its boundaries, else every shape.
  LeadWalls walls;
  walls.set = &walls_set;
  if (walls_set.levels.size() >= 2) {
    walls.first = walls_set.levels[1].first;
    walls.last = walls_set.levels[1].last;
  } else if (walls_set.levels.size() == 1) {
    walls.first = walls_set.levels[0].first;
    walls.last = walls_set.levels[0].last;
  } else {
    walls.first = 0;
    walls.last = walls_set.count() - 1;
  }
  walls.loop_shape = context.shape;
  walls.mill_pocket_open_mode1 = EntrySettingsOf(info, context.tool).mill_pocket_open_mode1;

  uint8_t clean = 1, usable = 1;
  // The caller's slots are those of the loop leads in their order: entry lead, exit lead, entry
  // extension, exit extension, entry line, exit line; each call fills only its side.
  LoopLeadSlots slots{&leads[0], &leads[1], &leads[2], &leads[3], &leads[4], &leads[5]};
  const int32_t side = direction != 0 ? 1 : 0;
  BuildLoopLeads(feature, &point, set.path, side, settings, mode != 0, walls, clean, usable, slots);
  built = usable != 0;
  clear = built && clean != 0;
}
