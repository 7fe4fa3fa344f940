#pragma once
// The regions to machine for a process whose geometry comes from faces chosen on the solids of
// the current solid group, for the contour and pocketing generators. Two ways build them:
// - the outline way: the chosen faces become sheet bodies that the section-loop set cuts into
//   loops at the process's levels (the flat faces' depths among them), the sheets grown first by
//   the tool's corner radius and the allowance (neighbouring faces kept joined, arcs over their
//   convex edges) and cut at the corner's centre height; the loops are oriented,
//   sorted and written one region per level, and for pocketing moved out by the flat part of
//   the tool;
// - the boundary way: the chosen walls' own boundaries are chained by the face-loop set, offset
//   by the tool radius and the allowance and written one region per level.
// Both work into a region set of their own and hand it over only on success, so a failure
// leaves the caller's regions as they were. The modeller's error reports are silent while they
// run and put back on every way out.
//
// Which faces: the process's face list is the current face selection (the process group's
// stored list becomes the selection when the group is made current); every listed face carries
// its pass as its mark value: 0 part, 1 stock, 2 other.
#include <cstdint>
#include <vector>

class CPath;
struct CRgnContainer;
struct ContourRegionSets;
struct trOpInfo;

// Result codes, shared with the other solid-machining code.
inline constexpr int16_t kFaceRegionsNone = -5255;     // no solid or no face to use
inline constexpr int16_t kFaceRegionsStopped = -5256;  // stopped by the user
inline constexpr int16_t kFaceRegionsNoLoop = -5271;   // no closed loop left
inline constexpr int16_t kFaceRegionsFailed = -5272;   // the computation failed

// Publishes the record's cut tolerance as the tolerance of the solid passes (the lift of a level
// on a flat face, LevelLift); returns it.
double SetSolidPassTolerance(const trOpInfo& info);

// The outline way into *regions (a region set the caller owns; made when null). pass: 0 part,
// 1 stock, 2 other faces. With the pocket flag the open loops are dropped and the regions are
// moved out by the flat part of the tool; d is the allowance, e the extra wall value. madeSheets
// (may be null) tells whether the sheets were offset. Offset 3432 of the record is set to 0.
// faceIds and markMoves: the caller's face-id stamping vectors (see the .cpp).
int16_t BuildSolidFaceRegions(trOpInfo& info, int32_t tool, CRgnContainer** regions, int32_t pass, bool pocket,
                              double d, double e, bool* madeSheets, bool firstPass,
                              const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves);
// The boundary way into *regions. takeClass3: the flat faces facing up give their depths as
// levels; markFlag: the faces' ids are stamped (see the .cpp).
int16_t BuildSolidFaceBoundaries(const trOpInfo& info, int32_t tool, CRgnContainer** regions, int32_t pass,
                                 bool takeClass3, bool markFlag, const std::vector<int32_t>& faceIds,
                                 const std::vector<int32_t>& markMoves);

// The contour generator's entries: the part faces built into a new temporary region set which,
// on success, replaces set 0 of the renewed sets. ContourFaceRegions publishes the record's cut
// tolerance first.
int16_t ContourFaceRegions(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                           const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves);
int16_t ContourFaceBoundaries(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                              const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves);

// The pocket engine's two solid profile builders over the two ways (stage 0 the part faces, 1
// the stock faces), their regions written into path (its moves and its region table) on
// success; the status as the pocket engine reads it (the result code as 16 bits).
uint16_t BuildSolidProfilePath(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage, double offset,
                               bool& madeSheets, const std::vector<int32_t>& faceIds,
                               const std::vector<int32_t>& markMoves);
uint16_t BuildSolidSectionPath(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage,
                               const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves);

// Fills the pocket engine's solid profile hooks and the contour engine's face-region hooks.
void InstallSolidFaceRegions();
