#pragma once
// Lead-in and lead-out moves of a pass on a pocket shape's loop.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class trPockShapes;
struct trOpInfo;
struct trShape;

struct LeadMoveContext {
  trPockShapes* shapes = nullptr;  // the shape list's set
  int32_t tool = 0;
  trPockShapes* set = nullptr;
  trShape* shape = nullptr;        // the shape of the feature
};

inline constexpr int32_t kLeadEntry = 0;
inline constexpr int32_t kLeadExit = 1;

// The three entry features (slots 0, 2, 4; mode kLeadEntry) or exit features (slots 1, 3, 5) of a
// pass at feature and point (BuildLoopLeads for one side; a non-zero mode also forces the
// perpendicular test past the preference flag). built: the start is fit for leads; clear: they
// were also found clear of the walls. The slots not built are NOTHING.
void BuildLeadMoves(int32_t feature, const TPt3d& point, trPockShapes& set, int32_t direction, const trOpInfo& info,
                    int32_t mode, const LeadMoveContext& context, bool& clear, bool& built, CFeature* leads);
