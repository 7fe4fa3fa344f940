#pragma once
// The entry, lead and spring-pass settings of a pocket record, read for the builders of the path
// layer (pathdata/leads) through PocketEngineHooks.
#include <cstdint>

#include "pathdata/leads/lead_settings.h"

struct trOpInfo;

// The entry block, the reference height and the cutting radius of tool. Always true.
bool ReadEntrySettings(const trOpInfo& info, int32_t tool, EntrySettings& out);
// The leads of a pocket record: arcs of the allowance radii with straight extensions, entry from
// the primary allowance fields and exit from the alternate ones. Always true.
bool ReadLeadSettings(const trOpInfo& info, LeadSettings& out);
// The spring pass count and the special-drill link mode. Always true.
bool ReadSpringSettings(const trOpInfo& info, SpringSettings& out);
