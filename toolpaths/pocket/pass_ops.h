#pragma once
// Operations from the pass records of a level: one per group key (the region group the record's
// pass derives from) or one for all records, each with the passes as its toolpath and the cut
// regions of its records stored with it. Every record given to an operation then shares the
// operation's toolpath and carries its data slot.
#include <cstdint>
#include <memory>
#include <vector>

#include "toolpaths/pocket/pass_records.h"

class CProcGeo;
class trPockShapes;

// The per-shape policy when the one-operation-per-shape switch is on, else one operation.
void CreatePocketPassOps(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process, int32_t first,
                         trPassList& passes, bool merge, std::vector<int16_t>& slots);
// One operation per group key from the records from first on (nearest-start order); with merge
// the later records of a key join the first one's operation behind a shape jump. When the
// process can make no further operation, the records left over lose their passes.
void CreateOpsPerShape(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process, int32_t first,
                       trPassList& passes, bool merge, std::vector<int16_t>& slots);
// One operation for every record from first on (an empty one when there is none).
void CreateOpForAllPasses(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process,
                          int32_t first, trPassList& passes, std::vector<int16_t>& slots);
// One operation for record r alone (nothing when it has no passes): a record of a later level
// that no operation of an earlier level took.
void CreateOpForRecord(trPockShapes& set, const std::shared_ptr<CProcGeo>& geometry, int16_t process,
                       trPassList& passes, int32_t r, std::vector<int16_t>& slots);
