#pragma once
// The process defaults sections: the values a new process of each kind starts from, kept as
// records ('EngC' for inch parts, 'MetC' for metric parts, id = section) of the defaults file.
#include <cstdint>

struct trOpInfo;

constexpr int16_t kSurfaceProcessSection = 17;  // the whole record of a surfacing process

// Fills the record from its section: 0 when it was loaded. The surfacing record (section 17)
// is copied whole with byte 13 cleared, its pattern's sub-block (sections 18 to 21 by the I32
// at 425) copied over it, and an I32 at 545 of 4 made 1. A missing section leaves the record
// as it is, says so in the log and answers -1; other sections are not kept yet (-1).
int32_t LoadProcessDefaults(trOpInfo& info, int16_t section);
