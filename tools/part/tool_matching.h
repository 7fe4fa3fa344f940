#pragma once
// The graded comparison of an incoming tool with a tool of the part. Match levels, worst to
// best: 0 none; 1 usable (the part tool can do the job); 2 same geometry; 3 same geometry with
// the same turret position, ids, offsets and compensation settings. Lengths and angles agree
// within the part's point tolerance (xAccuracy), in the tools' own units.
#include <cstdint>

namespace QVTools {
class QV_MarskTool;
class QV_MillTool;
}

// The shanks of two mill tools: 0 when their types differ; straight shanks 2 when the radii
// agree, else 1 when the part tool's shank is the thinner, else 0; tapered shanks 2 when taper
// angle and length agree; stepped shanks 2 when shank radius, neck radius and neck length agree;
// other types 0.
int32_t MatchShank(const QVTools::QV_MillTool* partTool, const QVTools::QV_MillTool* incoming);

// 3 when level is 2 and the placement agrees: turret position and group, the use-id flag (and
// the id when used), the stored length offset, the sub-position flag (and the sub-position
// when used); then a mill tool's stored compensation number, or a grooving tool's deflection
// compensation (flag, and value when on). Any other level is answered as it is.
int32_t RaiseToExactMatch(const QVTools::QV_MarskTool* partTool,
                          const QVTools::QV_MarskTool* incoming, int32_t level);

// The level of one pair by the geometry of a lathe tool (partNo and srcNo name the two tools
// in the part and in the source file, whose stored paths a form tool is compared by).
int32_t MatchLatheTool(int32_t partNo, const QVTools::QV_MarskTool* partTool, int32_t srcNo,
                       const QVTools::QV_MarskTool* incoming, int16_t srcFile);
// The same of a mill tool.
int32_t MatchMillTool(int32_t partNo, const QVTools::QV_MarskTool* partTool, int32_t srcNo,
                      const QVTools::QV_MarskTool* incoming, int16_t srcFile);
// Whether the holders of the pair agree (only asked above level 1); a disagreement may lower
// the level to 2 (another holder) or 1 (another holder solid).
bool MatchHolder(int32_t srcNo, int16_t srcFile, const QVTools::QV_MarskTool* incoming,
                 int32_t partNo, const QVTools::QV_MarskTool* partTool, int32_t* level);
// Whether part tool partNo's profile cell (or, for the shape, its lathe shape) is the path the
// source file carries for tool srcNo (tools/part/tool_path_copies.h), element by element within
// the point tolerance; false when either is missing or empty, or the file's copy is damaged.
bool SameProfileInFile(int32_t partNo, int32_t srcNo, int16_t srcFile);
bool SameShapeInFile(int32_t partNo, int32_t srcNo, int16_t srcFile);

// The part tool (status 2, of the incoming tool's kind, units and material) that stands for the
// incoming tool, with its level; 0 and level 0 when none. With the holder check only an exact
// match whose holders agree is taken; without it the best level found (3 at once, then the
// first of level 2, then the first of level 1). A tool marked 4 by the run is not taken again
// at level 2 or 3.
int32_t FindMatchingTool(int32_t srcNo, int16_t srcFile, const QVTools::QV_MarskTool* incoming,
                         int32_t* level, bool skipHolderCheck);
