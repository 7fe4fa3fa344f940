#pragma once
// The surfacing job and the tessellation of its faces: the job record (the run's SurfaceParams),
// the class rules for tolerances and allowances, the tessellation of the part-list faces through
// the body interface into the operation's coordinate system and part units, the offset-surface
// data the module builds for ball cutters, the run's stop poll and progress.
#include <cstdint>

#include "platform/vecmat.h"
#include "solids/bi/tessel_chain.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"

class CUtProgress;

// The job is the run's parameter record, field for field.
using VSJob = SurfaceParams;

// Cutter shape 3 (none yet), every field up to the mode 0, use-area-box 1; the fields after the
// mode (area box given, tilt angle, tilt axis flag) are left as they are.
void InitVSJob(VSJob& job);
// SetSurfaceMode/GetSurfaceMode, the process-wide copy of the mode, are in surface_run.h.

// The tessellation tolerance of a face class: tolerance 1, 4, 2 or 3 for classes 1, 2, 3 and 5;
// in the one call for all faces the larger of tolerance 1 and the class's own; 0 for another class.
double FaceTesselTolerance(const VSJob& job, int32_t faceClass, bool oneCall);
// A class-2 face whose XY box meets none of the model's boundary boxes (when it has any).
bool FaceOutsideBoundary(int32_t face, const SurfaceModel& model);

// Scales and moves the positions of a kind-1, 2 or 6 entry and turns its normals (not scaled);
// other kinds are left as they are. 0.
int32_t TransformTessel(SBiTesselEntry* entry, const trMatrix& matrix, double scale);
// Ball cutters only: HS_OffsetSurf on every tessellated face, distance by class (allowance and
// corner radius; class 3 the corner radius alone). Nothing without the module's entry.
void OffsetSurfaceFaces(const VSJob& job, const SurfaceModel& model, TessellationSet& set);

using SurfaceStopProc = bool (*)();
using SurfacePushProc = void (*)(double fraction);
using SurfacePopProc = void (*)();
// Fills the set (one entry per part-list face), moves every tessellation into the current
// operation CS in part units, then builds the offset data. 0; -5265 when the one call fails (the
// set stays empty); -5256 when stop asks in the face-by-face path (the faces done keep theirs);
// -5262 when the modeller runs out of memory (XBiMemory), the set as after a stop.
int16_t TesselateSurfaceFaces(const VSJob& job, const SurfaceModel& model, TessellationSet& set,
                              double toModeller, double fromModeller, double chordFactor, bool optionFlag,
                              SurfaceStopProc stop, SurfacePushProc push, SurfacePopProc pop);

// The run's stop function: false unless stopping is enabled; then at most every 20 ticks the
// user-abort poll (kind 0).
bool SurfaceStopRequested();
void EnableSurfaceStop(bool on);
// Push and pop on the progress object the caller made around the run (none: nothing).
void SetSurfaceProgress(CUtProgress* progress);
void PushSurfaceProgress(double fraction);
void PopSurfaceProgress();

// The runs' usual tessellation: TesselateSurfaceFaces at the open part's modeller scale with a
// chord factor of 0.9, the run's stop poll and progress, inside a progress step of `fraction`.
int16_t TessellatePartFaces(const VSJob& job, const SurfaceModel& model, TessellationSet& set, double fraction,
                            bool optionFlag = false);

// The modeller calls of the tessellation, the body interface's unless a test puts its own in
// their place (null restores them). Returns the calls replaced.
struct SurfaceTessellator {
  int (*tessellateFaces)(const uint32_t* faces, const int32_t* use, const double* tolerances,
                         const int32_t* faceFlags, int32_t count, int32_t options, double offset,
                         const double* view, SBiTesselEntry** out, SurfaceStopProc stop,
                         SurfacePushProc push, SurfacePopProc pop) = nullptr;
  int (*tessellateFace)(uint32_t face, int32_t faceFlag, int32_t options, double offset,
                        double tolerance, const double* view, SBiTesselEntry** out) = nullptr;
};
SurfaceTessellator SetSurfaceTessellator(const SurfaceTessellator& calls);
