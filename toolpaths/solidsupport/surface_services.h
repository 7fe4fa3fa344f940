#pragma once
// What the pocket and contour creation asks of the surfacing engine and of the solid-model
// routes: operations made from the solids, a whole-depth region run, the recomputation of an
// operation against the solids, the engine's error report, and the wall profiles of pockets whose
// walls are not vertical.
#include <cstdint>
#include <string>
#include <vector>

#include "services/surface_progress.h"  // GetSurfaceProgressTitle
#include "services/surface_warning.h"  // ReportSurfaceMachiningError
#include "toolpaths/pocket/pass_records.h"

struct CRgnContainer;
struct trOpInfo;

// The surfacing engine is loaded.
bool IsToolpathCoreLoaded();
// Recomputes op's path against the solids with the creating process's record and tool (the record
// ends with one depth cut); the engine's error code, 0 when none.
int32_t SurfaceRecomputeOp(trOpInfo& info, int16_t op, int32_t tool);
// One whole-depth run over the regions, kept inside bounding (null: none).
void GenerateRegionPasses(CRgnContainer* regions, CRgnContainer* bounding, int16_t process, trPassList& list);
// A pocket whose regions come from the solid model.
void GenerateSolidPocket(int16_t process, trPassList& list);
// A contour of the selected solids (kind 1).
void GenerateSolidContour(int16_t process, int32_t kind, std::vector<int16_t>& slots);

// The process's solid faces (bodies) lie flat in the current operation CS; true when it has none.
bool SolidFacesFitCS(int16_t process);
bool SolidBodiesFitCS(int16_t process);
// Until the solids answer the two tests themselves, routines can be set in their place (tests
// do); null restores the answer true. Each returns the routine it replaces.
using SolidFitProc = bool (*)(int16_t process);
SolidFitProc SetSolidFacesFitProc(SolidFitProc proc);
SolidFitProc SetSolidBodiesFitProc(SolidFitProc proc);
