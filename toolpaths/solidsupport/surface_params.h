#pragma once
// The cutter shape of a mill tool and the parameter record of a surfacing run filled from its
// process record: the tolerances and allowances of each face class, the machining box grown
// from the work piece's stock box, the mode, and the run-wide tolerances of the path writers.
#include <cstdint>

#include "toolpaths/solidsupport/pass_links.h"

struct trOpInfo;

inline constexpr int16_t kSurfaceNoMillTool = -5253;

// Cutter shape 3 (none yet), every numeric field 0, limit to box 1.
void ResetSurfaceParams(SurfaceParams& params);
// Fields tool shape, radius and corner radius from the tool. -5253, the record unchanged, for a
// tool number below 1 or a tool that is no mill tool; 0 (also unchanged) for a mill kind outside
// 0 to 19.
int16_t ToolShapeFromTool(int32_t tool, SurfaceParams& params);
// The whole record as surface kind 0 wants it; also sets the path and gap tolerances and the
// engine mode of the run. 0, or -5253 with the record unchanged.
int16_t FillSurfaceParams(int32_t tool, const trOpInfo& info, SurfaceParams& params);

// The drive, check, stock or fixture tolerance of the record for a face class; 0 for another
// class.
double ToleranceOfFaceClass(int32_t faceClass, const SurfaceParams& params);
