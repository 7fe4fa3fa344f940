#pragma once
// The level-by-level pocket driver: region sets keyed by Z (the part's regions, extra regions to
// merge, stock regions) and a list of levels become, level by level, pocket shapes clipped to the
// stock and handed to the pass step; the pass records it makes are collected into a tree ordered
// by level. Levels held back by a merge bit are processed with the next level whose bit is clear,
// most recent first, and their records hang under the records of that first level.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class CLoopReader;
class CPath;
class CPathRgn;
struct CRgnContainer;

// The result when there is nothing to pocket or the merge bits do not match the levels.
inline constexpr int32_t kNothingToPocket = 60271;

// Pockets the levels of the process. stock may be null; merge_bits empty or one per level. The
// pass records made become the level tree appended to nodes; operations stays empty (operations
// are made from the records afterwards). 0, or kNothingToPocket.
int32_t PocketLevels(int16_t process, CRgnContainer* part, CRgnContainer* extra, int32_t level_tool_flag,
                     CRgnContainer* stock, const std::vector<double>& levels, const std::vector<bool>& merge_bits,
                     trPassList& nodes, std::vector<int16_t>& operations, int32_t from_solids);

// Pocketing's pass generator for one level: the pass step with progress silenced (no extra wall
// distance, s the offset of material walls, v the stock trimmer's value, several the
// several-levels flag). Makes pass records only; operations is emptied.
bool GeneratePocketPasses(CPath& level_path, trShapeList& shapes, double s, double v, trPassList& nodes,
                          int16_t process, const trOpInfo& info, int32_t several, std::vector<int16_t>& operations);

// The pocket area cut to the stock grown by the clearance: the stock loops become material walls.
// False (nothing changed) when the stock has no loop or the boolean fails.
bool ApplyStockToPocket(int16_t process, CPath& stock_path, trShapeList& stock_shapes, double z, double clearance,
                        double corner, CPath& pocket_path, trShapeList& pocket_shapes);
// The clip on copies; on success the copies replace the pocket shapes and path.
bool TryStockClip(trShapeList& shapes, CPath& path, trShapeList& stock_shapes, CPath& stock_path, int16_t process,
                  double z, double clearance, double corner);

// What CapStepover saved: the process and its record before the change.
struct SavedProcessRecord {
  int16_t process = 0;
  trOpInfo info{};
};
// Lowers the record's stepover fraction so that a strip of width w is still cut (stored into the
// process when lowered); saved keeps the record as it was.
void CapStepover(SavedProcessRecord& saved, trOpInfo& info, int16_t process, double w);
// The record's level reference by its entry mode: the entry height for ramps and helices, the
// entry clearance for mode 4, otherwise the retract value (set changes nothing then). Set stores
// the value less the record's top.
double GetLevelTopField(const trOpInfo& info);
void SetLevelTopField(trOpInfo& info, double v);

// A temporary region set (kind 2, index -1), closed when the scope ends.
struct ScratchSet {
  CRgnContainer* c = nullptr;
  ScratchSet();
  ~ScratchSet();
  ScratchSet(const ScratchSet&) = delete;
  ScratchSet& operator=(const ScratchSet&) = delete;
};

// The first level of the set whose z is not above z + 0.02 x tolerance, or null.
CPathRgn* RgnSetLevelAt(CRgnContainer* set, double z);
// Appends every element of the reader to path; move class 4 becomes move class 0.
void CopyResetExtraMark(CLoopReader& reader, CPath& path);
