#include "pathdata/loops/lead_moves.h"

#include "pathdata/elements/feature.h"

// The lead builder lands with the lead moves of closed loops; until then no lead fits.
void BuildLeadMoves(int32_t, const TPt3d&, trPockShapes&, int32_t, const trOpInfo&, int32_t, const LeadMoveContext&,
                    bool& clear, bool& built, CFeature* leads) {
  clear = false;
  built = false;
  if (!leads) return;
  for (int k = 0; k < 6; ++k) leads[k].clear();
}
