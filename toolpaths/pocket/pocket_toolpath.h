#pragma once
// The operations of one mill pocket process of style 1 (offset) or 3 (zig-zag): the route that
// serves it, the region set built from the process geometry, the Z levels handed to the level
// driver, and the operations made from the pass records.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class CPath;

struct CRgnContainer;
struct trOpInfo;

// Empties slots and appends the slots of the new operations; the new pass records are appended
// to list. Leaves the pocket status: -2 when nothing was made.
void GeneratePocketToolpath(trPassList& list, int16_t process, std::vector<int16_t>& slots);
// Creates the operations of the records not yet done: with level chaining (+3208) each connected
// chain of records forms its own operation, otherwise all records of the run form one.
void CreateOpsFromPassRecords(trPassList& list, int16_t process, std::vector<int16_t>& slots);
// One new operation from record r: the record's passes (and those of its children) become its
// toolpath, its cut regions are stored with it. The record is marked done; no operation when the
// process cannot make one.
void NewOpFromPassRecord(trPassList& list, int32_t r, int16_t process, bool second_mode,
                         std::vector<int16_t>& slots);
// Stores count as the process's number of depth cuts; saved receives the record before the
// change, the previous count is returned.
int32_t SetProcessCutCount(trOpInfo& saved, int16_t process, int32_t count);

// The usage text of a pocket record: "Mill Pocketing -" with " Offset" (and " With Cleanup") or
// " ZigZag".
std::string PocketUsageText(const trOpInfo& info);

// The pocket regions of the process geometry by height: one region per distinct height of the
// items' paths, each loaded from the items at that height. 0 when built (an empty container is
// possible), non-zero when the container cannot be filled.
int32_t BuildPocketBoundaries(int16_t process, CRgnContainer* pocket);
// The nested regions of the level at z: those of the lowest region of levels at or above z
// (shapes reach down from their height), their features in path (outer loops counter-clockwise
// and islands clockwise for the cut-direction setting 0, the other way round otherwise).
bool SliceRegionsAt(CRgnContainer* levels, double z, int32_t setting, CPath& path, trShapeList& regions);
