#pragma once
// The layer between the Duz3 driver and the kernel's per-tessellation pipeline: a growable array
// of tessellation records, the loop that tessellates body lumps into it, the preparation of every
// record with its debug displays, the part Z getter with what it needs to know of the
// tessellations, and the loops that cut every record at every level and write the loops into
// region sets.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "toolpaths/nckernel/nc_loop_group.h"
#include "toolpaths/nckernel/nc_tess.h"

class CFaceInfo;
class CZGetter;
class NC_Tool;
class SolidBodyRef;
struct CRgnContainer;
struct SBiTessNode;

// The records are allocated as one array. A record owns vectors, so the array moves them by
// their move construction when it is reallocated, never by a byte copy.
struct NC_TessSet {
  NC_Tess* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growBase = 16;

  NC_TessSet() = default;
  ~NC_TessSet();
  NC_TessSet(const NC_TessSet&) = delete;
  NC_TessSet& operator=(const NC_TessSet&) = delete;
  NC_Tess& operator[](int32_t i) { return items[i]; }
};

void NC_TessSet_Init(NC_TessSet* set);
// Every record in use destroyed, the array freed; the set is empty and can be used again.
void NC_TessSet_Destroy(NC_TessSet* set);
// Records n and above destroyed; the capacity n when exact, otherwise kept while it holds n,
// else the growth base doubled until it does; new records from count to n fresh.
void NC_TessSet_Resize(NC_TessSet* set, int32_t n, bool exact);

// The faces of the body that the face info accepts (class not 0), in the body's face order,
// into list (emptied first). Nothing for a reference without a body.
void TessellateFaces(const SolidBodyRef& ref, const CFaceInfo& info, std::vector<NC_TessFace>& list);

// One record per body, in order, each created from all the body's faces for the cutter (also
// a body that gives no facets keeps its empty record). 0, or -5256 when the user stops.
int32_t TessellateBodies(const std::vector<SolidBodyRef>& bodies, std::shared_ptr<NC_Tool> cutter, double floorZ,
                         double tol, NC_TessSet* set);
// Every record prepared for the cut, under one progress step, with the debug displays that
// their switches ask for.
void NC_TessSet_PrepareAll(NC_TessSet* set);

// What the variable stepper of the part getter reads of the tessellations: one node list per
// record, in set order.
struct CTessInfo {
  uint8_t flag = 0;
  std::vector<SBiTessNode*> nodes;
};
// A reference when the process's step mode is 1 and the set holds a record; else empty.
std::shared_ptr<CTessInfo> MakeTessInfo(int16_t process, const NC_TessSet* set);

// The part Z getter of the first record: a C1stPartZGetter of the process, unless a factory is
// installed (tests script the levels through one).
using FirstPartZGetterFactory = std::function<std::shared_ptr<CZGetter>(
    int16_t process, std::shared_ptr<CTessInfo> info, double cornerRadius, const std::vector<double>& flatZs,
    bool useFlats, uint8_t levelFlagSwitch)>;
// Installs the factory (empty: C1stPartZGetter) and returns the one it replaces.
FirstPartZGetterFactory SetFirstPartZGetterFactory(FirstPartZGetterFactory factory);
std::shared_ptr<CZGetter> MakeFirstPartZGetter(int16_t process, double cornerRadius,
                                               const std::vector<double>& flatZs, bool useFlats,
                                               uint8_t levelFlagSwitch, const NC_TessSet* set);

// Record 0 with the getter, its groups into groupsOut; every later record with a getter of the
// same levels made from it, its groups dropped. The first non-zero result ends the loop.
int32_t NC_TessSet_CutPart(NC_TessSet* set, const std::shared_ptr<CZGetter>& getter, int32_t direction,
                           CRgnContainer** regions, NC_LoopGroups& groupsOut);
// Every record at the given levels (one downward strategy each, nudged by tol).
int32_t NC_TessSet_CutStock(NC_TessSet* set, const std::vector<double>& levels, double tol, int32_t direction,
                            CRgnContainer** regions);
// One record cut at the getter's levels, the loops written into regions and the groups moved
// into groupsOut, then the record's tessellation data released. Under "NOCUT" nothing is cut
// and nothing written. A non-zero result of the cut is returned at once, the record kept.
int32_t NC_Tess_CutLevels(NC_Tess* tess, CZGetter& getter, int32_t direction, CRgnContainer** regions,
                          NC_LoopGroups& groupsOut);
void WriteLevelLoops(NC_LoopGroups& groups, const CZGetter& getter, int32_t direction, CRgnContainer** regions);

// The level list of a getter: one Z per level (its nominal Z), and one flat-level bit each.
void GetLevelZs(const CZGetter& getter, std::vector<double>& list);
void GetLevelFlags(const CZGetter& getter, std::vector<bool>& bits);
// Each group back at its level's Z when it has drifted by more than the unit tolerance x 0.0002;
// nothing when the getter's level count is not the group count.
void SyncLoopGroupZ(const CZGetter& getter, NC_LoopGroups& groups);
void NC_LGroup_SyncZ(NC_LoopGroup* group, double z);
