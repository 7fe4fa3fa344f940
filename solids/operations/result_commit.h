#pragma once
// The modelling commands that replace a solid by the modeller's result (offset, shell, draft,
// chamfer, round) hand it to the solid table the same way.
#include <cstdint>
#include <functional>

#include "solids/bi/body_interface.h"
#include "solids/table/solid_table.h"

// The result body takes the source's place in the part (or stands beside it) with a copy of
// attribute set `attrSet` (none when negative); `record` writes its history step. The hole
// features follow their faces onto the result. The result solid, or 0 when the table could not
// take it: the body is then given back to the modeller and the features stay on the source.
// `invalidateSource` redraws the source's box first.
int32_t CommitModelledResult(SolidRec& work, int32_t source, CBiId body, int32_t attrSet,
                             bool replace, bool invalidateSource,
                             const std::function<void(int32_t)>& record);
