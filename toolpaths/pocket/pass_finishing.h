#pragma once
// The steps that finish the pass records of one level after the passes were built: reversed
// stock approaches, re-generated trim passes, grouping with the process geometry, ordering and
// the links between overlapping records. n is the number of records the list held before the
// level.
#include <cstdint>
#include <memory>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class CPath;
class CProcGeo;
class trPockShapes;
struct trOpInfo;

void ReverseStockApproachPasses(trPockShapes& set, const trShapeList& regions, CPath& boundary, int32_t n,
                                trPassList& list, double s, int16_t process, const trOpInfo& info, int32_t setting);
void RegenerateTrimPasses(int32_t n, trPassList& list, CPath& level_path, const trShapeList& regions,
                          CPath& boundary, double r, double s, const trOpInfo& info, int16_t process,
                          int32_t setting, int32_t f1);
void StampPassRecords(int32_t n, trPassList& list, int16_t process, const trOpInfo& info,
                      const std::shared_ptr<CProcGeo>& geometry, CPath& level_path);
void OrderPassRecordsWithStockGroups(trPassList& list, int32_t n, int32_t flag, CPath& level_path);
// Links the records first..last that overlap.
void LinkOverlappingPassRecords(trPassList& list, int32_t first, int32_t last);
