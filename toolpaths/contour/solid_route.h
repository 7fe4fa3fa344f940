#pragma once
// The solid route of the contour generator: one XY pass of a contour process whose geometry is
// taken from solids. A solid engine slices the solids into level regions, the regions become one
// operation (or one per flagged level group), its passes are ordered and finished, and the Z
// regions of the result are recorded. Also the regeneration of a chain contour against the
// solids, which shares the engine choice and the region operations.
#include <cstdint>
#include <vector>

#include "toolpaths/nckernel/nc_loop_group.h"

struct ContourRegionSets;
struct CRgnContainer;
struct trEntryHole;
struct trOpInfo;

// The process's tool can machine it (a mill process with a mill tool whose radius reaches the
// cut tolerance plus the geometric tolerance).
bool IsSurfaceToolUsable(int16_t process);
// False (after reporting -5270) when the tool cannot cut; a depth step below the cut tolerance is
// raised to it and stored back.
bool PrepareContourProcess(int16_t process);
// The Duz3 engine (chosen for the process, with a solid selection) or the face sections: the
// sets filled and the levels (given ones passed in when useGiven) written back, with the level
// flags when levelFlags is given, and the Duz3 engine's loop groups when groups is given.
int16_t RunContourLevelEngine(int16_t process, ContourRegionSets& sets, int32_t engineMode, bool passFlag,
                              bool useGiven, std::vector<double>& levels, std::vector<bool>* levelFlags,
                              NC_LoopGroups* groups = nullptr);
// The level regions of the process from the Duz3 engine or the face sections.
int16_t ComputeSolidContourLevels(int16_t process, int32_t tool, ContourRegionSets& sets, int32_t engineMode,
                                  bool passFlag, std::vector<double>& levels, std::vector<bool>& levelFlags);
// Calls the "MRK:Duz3 test init" named callback with its name when one is registered.
bool CallDuz3TestInit();
// The operation exists and its stored toolpath holds a motion feature.
bool OpPathHasMoves(int16_t op);
// Re-reads op's toolpath as shapes and rebuilds it from them with its record and tool; 0 on
// success.
int16_t RebuildOpPathFromShapes(int16_t op);

// Regions clipped level by level (regions = regions n clip); whether anything changed.
bool ClipToRegions(CRgnContainer*& regions, CRgnContainer* clip);
// regions = regions n (levelRegions grown by the tool radius less the step reduction).
bool TrimByLevelRegions(CRgnContainer*& regions, CRgnContainer* levelRegions, int16_t process);
// regions = regions u check (unite) or regions - check, the check edges marked with nibble 4.
bool MergeCheckRegions(CRgnContainer*& regions, CRgnContainer* check, bool unite);
// The shapes of every region ordered by where their first genuine move lies along reference.
void ReorderShapesByReference(CRgnContainer*& regions, class CPath& reference);
// The regions of op against the solids; changed tells whether they differ from op's own shapes.
int16_t ComputeContourOpRegions(int16_t op, int16_t process, bool& changed, ContourRegionSets& sets,
                                CRgnContainer*& opShapes, int32_t engineMode, bool passFlag);

// The entry points of contour operation op for the pre-drilling, appended to entries: one per
// place where its stored toolpath plunges (the first feed move after a rapid, as the pre-drilling
// moves plunges onto holes) into a closed loop of the part regions enclosed by an outline of the
// part, at the pass's cutting level, owned by op's data slot. Passes round the outside of every
// outline (an outside profile) and passes along open loops add none, and a plunge below an entry
// already taken for op within the tool's radius in XY is the same region's deeper level and adds
// none, so each region column is drilled from its top level. material holds the part regions per
// level; returns the number of entries added.
int32_t AddContourEntryPoints(int16_t op, CRgnContainer* material, double toolRadius,
                              std::vector<trEntryHole>& entries);
