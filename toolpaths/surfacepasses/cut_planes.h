#pragma once
// Where the cutting planes of a surfacing pass lie (a constant stepover, or one that follows the
// slope of the faces) and the runs over them: every plane asks the surfacing module for the cuts
// of every face, gathers them with the floor, boundary and gap cuts the host adds, and traces its
// envelope into the run's path set. Planes run in batches of up to ten, each with its own
// interval tree; RunSinglePlane runs one plane through a given point.
//
// A plane is known by its offset o along the normal n = (-sin a, cos a, 0) of the cut angle a: it
// holds the point o n, and positions u run from that point along d = (-n.y, n.x, 0).
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"

struct IntervalNode;
struct FaceEntry;

// An XY box.
struct VSBox {
  double maxX = -3.4e38, maxY = -3.4e38;
  double minX = 3.4e38, minY = 3.4e38;
};

using VSPlaneList = std::vector<double>;  // offsets, ascending

// The plane normal and line direction of a cut angle in degrees.
TPt3d PlaneNormalOfAngle(double degrees);
TPt3d LineDirectionOf(const TPt3d& normal);

// With use-area-box, the job's area box; else the union of the faces' boxes, started from the
// area box when it is given.
VSBox GetFaceListBox(const VSJob& job, const SurfaceModel& faces);
VSBox JobAreaBox(const VSJob& job);
// A stepover that is not above 0 or not finite gives one plane at the lowest offset (logged):
// the stepping would never end.
void PlanCutPlanes(const VSJob& job, const SurfaceModel& faces, VSPlaneList& planes, TessellationSet& tessel);
void PlanAdaptivePlanes(double cutterRadius, const TPt3d& normal, double lo, double hi, double stepover,
                        const SurfaceModel& faces, TessellationSet& tessel, VSPlaneList& planes);

// The slope spacing PlanAdaptivePlanes plans with, over triangles from anywhere: each triangle
// added (its corners and their vertex normals, offset by the cutter radius along them) shrinks
// the step wherever its plane lies flat across the normal; Planes then walks from lo to hi.
// A stepover not above 0 or not finite gives the one plane lo.
class AdaptiveSpacing {
 public:
  AdaptiveSpacing(double cutterRadius, const TPt3d& normal, double lo, double hi, double stepover);
  void Add(const double* const corners[3], const double* const normals[3]);
  void Planes(VSPlaneList& planes) const;

 private:
  double radius_, lo_, hi_, step_;
  TPt3d normal_;
  int32_t m_ = 0;
  std::vector<double> f_;
};

int16_t RunCutPlanes(const VSJob& job, const SurfaceModel& faces, VSPathSet* set, TessellationSet& tessel,
                     const VSPlaneList& planes, int32_t curveFlag, int32_t axisFlag, SurfaceStopProc stop,
                     SurfacePushProc push, SurfacePopProc pop);
int16_t RunPlaneBatches(const VSJob& job, const SurfaceModel& faces, VSPathSet* set, TessellationSet& tessel,
                        const VSPlaneList& planes, int32_t curveFlag, int32_t axisFlag, SurfaceStopProc stop,
                        SurfacePushProc push, SurfacePopProc pop, const TPt3d& normal);
int16_t RunSinglePlane(const VSJob& job, const SurfaceModel& faces, VSPathSet* set, TessellationSet& tessel,
                       const TPt3d* endPoint, const TPt3d& planePoint, int32_t curveFlag, int32_t axisFlag,
                       SurfaceStopProc stop, SurfacePushProc push, SurfacePopProc pop, bool addFloor,
                       bool singleLine);

// The points where the line P + u d enters and leaves the box: [lo, hi], lo > hi when it misses.
void RangeOnPlaneLine(const VSBox& box, const TPt3d& planePoint, const TPt3d& direction, double* lo, double* hi);
bool FaceBoxOutside(const FaceEntry& face, const TPt3d& planePoint, double band, const TPt3d& normal,
                    const VSBox* areaBox);
bool BoxBeyondLine(const VSBox& box, const TPt3d& planePoint, double band, const TPt3d& normal);
// False for an empty list.
bool AllBoxesBeyondLine(const TPt3d& planePoint, double band, const TPt3d& normal, const BoxList& boxes);
VSBox BoxOfTwoPoints(const TPt3d& a, const TPt3d& b);

int16_t AddBoundaryCut(VSCutList* list, const TPt3d& planePoint, const TPt3d& direction, const TPt3d& start,
                       const TPt3d& end, double floor, double raise, uint32_t attr, const VSToleranceSet& tol);
int16_t AddFloorCut(VSCutList* list, double lo, double hi, double height, const VSToleranceSet& tol,
                    IntervalNode* tree);
// Mode 4: cuts at height 100000 over every stretch of [lo, hi] that no boundary box covers.
int16_t AddGapCuts(VSCutList* list, const BoxList& boxes, const TPt3d& planePoint, const TPt3d& direction,
                   double lo, double hi, const VSToleranceSet& tol, IntervalNode* tree);

// Points on the cutter's circle that a request asks for: odd, at least 21 with the curve flag.
int32_t CutSampleCount(const VSJob& job, bool raiseForCurves);
// The request of one face class, everything but the planes.
void FillFaceRequest(const VSJob& job, int32_t faceClass, VSCutRequest& request);
