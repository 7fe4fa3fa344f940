#pragma once
// The door through which the solid-based processes reach the slicing kernel. Duz3ComputePaths
// builds the cutter of the process's tool, collects the part and stock lumps within its reach,
// tessellates and prepares them, lets a Z getter choose the levels and cuts every record at every
// level into the slots of the process's region sets; Duz3SolidOutline gives the sections of one
// solid at given levels with the same machinery.
//
// Both return 0 or a status the caller reports: -5253 the tool makes no cutter, -5255 no part
// lump within reach, -5256 the user stopped, -5260 the face selection holds a body that is no
// solid, -5262 memory ran out, -5265 the Z getter failed, or a status of the kernel's cut. On
// every way out everything the run made is released, its progress closed, the classification
// caches cleared, the drawing port's offscreen flag restored and its timer stopped; what was
// already written into the caller's sets stays there.
#include <cstdint>
#include <vector>

#include "solids/bi/body_interface.h"
#include "toolpaths/nckernel/nc_loop_group.h"

struct ContourRegionSets;
struct CRgnContainer;
struct trOpInfo;

inline constexpr int16_t kDuz3BadTool = -5253;
inline constexpr int16_t kDuz3NoMaterial = -5255;
inline constexpr int16_t kDuz3UserStop = -5256;
inline constexpr int16_t kDuz3SheetBody = -5260;
inline constexpr int16_t kDuz3NoMemory = -5262;
inline constexpr int16_t kDuz3GetterFailed = -5265;

// Set 0 receives the part loops (one region per level), set 1 the outline solid's sections,
// set 2 the stock loops, sets 3 and 4 the process geometry regions; an absent set is not
// wanted. With useGivenLevels the levels are read (and the flags left alone), otherwise both are
// filled from the getter, the last level's flag clear. levelGroups: one group per level, of the
// first part lump.
int16_t Duz3ComputePaths(int16_t process, ContourRegionSets& set, std::vector<double>& levels,
                         std::vector<bool>& levelFlags, NC_LoopGroups& levelGroups, bool useGivenLevels);

// The sections of the solid at the levels into regions: the tool-centre loops of a flat cutter
// of the tool's radius offset back onto the solid, every motion of move class 1. 0 at once for
// no level.
int16_t Duz3SolidOutline(int32_t solid, int16_t tool, const trOpInfo& info, int32_t direction,
                         const std::vector<double>& levels, CRgnContainer** regions);
// The same for a modeller body.
int16_t Duz3BodySections(CBiId body, int16_t tool, const trOpInfo& info, int32_t direction,
                         const std::vector<double>& levels, CRgnContainer** regions);

// The pockets' section of the process's solids: the engine with computed levels on fresh
// region sets, whose part set is moved into part (emptied first). levels and mergeBits receive
// the levels and their flags.
int32_t Duz3PocketSectionBody(int16_t process, CRgnContainer* part, std::vector<double>& levels,
                              std::vector<bool>& mergeBits);

// The contour and pocket hooks filled with the engine; once at start-up.
void InstallDuz3EngineHooks();
