#pragma once
// The region sets that the solid engines hand to the contour code: five level-keyed sets of
// closed shapes (set 0 the part regions, set 1 the flagged levels, sets 2 and 3 further level
// regions, set 4 renewed with set 3), the engines that fill them, and the level-by-level
// booleans the contour code runs on them.
#include <cstdint>
#include <memory>
#include <vector>

#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/nckernel/nc_loop_group.h"

struct CRgnContainer;
class CPath;
class CPathRgn;
struct trOpInfo;
struct trShape;

struct ContourRegionSets {
  CRgnContainer* sets[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  std::unique_ptr<CPathRgn> extra;

  ContourRegionSets();
  ~ContourRegionSets();
  ContourRegionSets(const ContourRegionSets&) = delete;
  ContourRegionSets& operator=(const ContourRegionSets&) = delete;

  CRgnContainer*& operator[](int i) { return sets[i]; }
  // For sets 0, 2 and 3 in that order, one shape record per shape of the region at z; both
  // outputs are emptied first. The shapes' features are copied into shapePath.
  void CollectRegionShapes(double z, std::vector<std::shared_ptr<trShape>>& shapes, CPath& shapePath);
};

// Puts new empty region sets into set 0 (a), set 1 (b), set 2 (c), sets 3 and 4 (d) and a new
// extra region (e); a slot whose flag is clear is released and stays absent.
void RenewPathBuffers(ContourRegionSets& sets, bool a, bool b, bool c, bool d, bool e);

// A set is absent or none of its regions holds a shape.
bool RgnSetEmpty(const CRgnContainer* set);
// A new temporary set holding a copy of every region of source (none when source is absent).
CRgnContainer* RgnSetCopy(CRgnContainer* source);
// Level-by-level booleans into a new set, each at a hundredth of the geometric tolerance.
CRgnContainer* RgnSetUnion(CRgnContainer* a, CRgnContainer* b);
CRgnContainer* RgnSetIntersect(CRgnContainer* a, CRgnContainer* b);
CRgnContainer* RgnSetSubtract(CRgnContainer* a, CRgnContainer* b);
// Replaces *target by replacement (closing the old set).
void RgnSetReplace(CRgnContainer** target, CRgnContainer* replacement);
// Attribute nibble 0 of every motion feature of the set set to value.
void RgnSetMarkNibble0(CRgnContainer* set, int value);
// The orientation value stored with the set's first region; -1 for an empty set.
int32_t FirstRegionOrientation(CRgnContainer* set);

// The engines of the solid route. Each hook is filled by its subsystem when it is loaded; an
// empty hook gives the neutral answer noted with it.
struct ContourEngineHooks {
  // The Duz3 kernel driver: the sets, the levels with their flags and one loop group per level.
  // Empty: status 0 and nothing computed.
  int16_t (*runDuz3)(int16_t process, ContourRegionSets& sets, std::vector<double>& levels,
                     std::vector<bool>& levelFlags, NC_LoopGroups& groups, bool useGiven) = nullptr;
  // The face sections: level records (Z and flags, the low byte the level flag) and the sets.
  // Empty: status 0 and nothing computed.
  int16_t (*faceSectionLevels)(int16_t process, LevelRecordList& records, int32_t engineMode,
                               ContourRegionSets& sets, bool passFlag, bool useGiven) = nullptr;
  // The regions of the flagged levels into set. Empty: status 0, set left empty.
  int16_t (*flaggedLevelRegions)(int16_t process, const std::vector<double>& levels,
                                 CRgnContainer* set) = nullptr;
  // The profiler route. Empty: not used.
  bool (*usesProfilerContour)(int16_t process) = nullptr;
  int16_t (*createProfilerContourOp)(int16_t op, int16_t process, int32_t engineMode, bool passFlag,
                                     const trOpInfo& info) = nullptr;
  // The contour tab's region computations. Empty: -5272 (not run).
  int16_t (*solidDepthContourRegions)(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                                      std::vector<double>& levels, std::vector<bool>& levelFlags) = nullptr;
  int16_t (*sectionContourRegions)(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                                   std::vector<double>& levels, std::vector<bool>& levelFlags) = nullptr;
  // The region merge of flagged shapes with a radius. Empty: the target is left as it is.
  void (*mergeFlaggedShapes)(CPathRgn& target, CPathRgn& source, double radius) = nullptr;
};
ContourEngineHooks& GetContourEngineHooks();

int16_t RunDuz3ContourEngine(int16_t process, ContourRegionSets& sets, std::vector<double>& levels,
                             std::vector<bool>& levelFlags, NC_LoopGroups& groups, bool useGiven);
int16_t ComputeFaceSectionLevels(int16_t process, LevelRecordList& records, int32_t engineMode,
                                 ContourRegionSets& sets, bool passFlag, bool useGiven);
int16_t FlaggedLevelRegions(int16_t process, const std::vector<double>& levels, CRgnContainer* set);
bool UsesProfilerContour(int16_t process);
int16_t CreateProfilerContourOp(int16_t op, int16_t process, int32_t engineMode, bool passFlag,
                                const trOpInfo& info);
int16_t SolidDepthContourRegions(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                                 std::vector<double>& levels, std::vector<bool>& levelFlags);
int16_t SectionContourRegions(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                              std::vector<double>& levels, std::vector<bool>& levelFlags);
void MergeFlaggedShapes(CPathRgn& target, CPathRgn& source, double radius);
