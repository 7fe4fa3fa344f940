#pragma once
// What one surfacing run sets for the whole program: the parameter record, the two tolerances
// the path writers read, the show-passes and immediate-links switches, the current model and
// tessellation set, and the extent of the stock faces. One run is active at a time; each run
// sets these afresh.
#include <cstdint>

#include "toolpaths/solidsupport/pass_links.h"

class SurfaceModel;
class TessellationSet;

struct SurfaceRunState {
  SurfaceParams params;
  double pathTolerance = 0.0001;
  double gapTolerance = 0.00001;
  int32_t showPasses = 0;
  int32_t immediateLinks = 0;
  int32_t engineMode = 3;  // the mode reported to the engine bridge; read it by GetSurfaceMode
  SurfaceModel* model = nullptr;
  TessellationSet* tessellation = nullptr;
  // How far above its Z a lifted depth level is computed. Unlike the rest it outlives a run: the
  // waterline driver, the pocket engine and the process dialog set it, the contour
  // computations of later runs read it.
  double levelLift = 0;
  // SetStockFaceExtent: the XY extent of the stock faces' boxes (empty: maxima -3.4e38).
  double stockMaxX = -3.4e38, stockMaxY = -3.4e38;
  double stockMinX = 3.4e38, stockMinY = 3.4e38;
};

SurfaceRunState& SurfaceRun();

// The process-wide copy of the surfacing mode that the engine bridge and the cut processing read:
// the run state's engine mode. FillSurfaceParams and the job fillers set it.
void SetSurfaceMode(int32_t mode);
int32_t GetSurfaceMode();
