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
