#pragma once
// The pass building drivers of an advanced pocket level: the regions of the level's offset
// levels become pass records, start regions taken deepest level first.
#include <cstdint>

#include "toolpaths/pocket/pass_records.h"

class trPockShapes;
struct trOpInfo;

// Builds all pass records of the level into list. r: the distance the offsets add to the wall
// allowances of part walls; s: the offset of material walls; setting: the process's
// cut-direction setting.
void BuildAdvancedLevelPasses(trPockShapes& set, int16_t process, double r, double s, trOpInfo& info,
                              trPassList& list, int32_t setting);
