#pragma once
// The cuts of one cutting plane, gathered face after face: cleaned, turned to growing u, clipped,
// trimmed at the floor, split into cubic pieces in curve mode, and stored as items with a live
// parameter range. Items live in a process-wide pool of ten buffers, one per plane of a batch,
// which InitCutBuffers makes before a run and FreeCutBuffers frees after it.
//
// Inside the intake a cut is a toolpath element in plane coordinates: X holds u, Y the height,
// Z is 0; the first id field holds the face index and the attribute word the cut's.
#include <cstddef>
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "toolpaths/surfacepasses/toolpath_core_api.h"

struct IntervalNode;

struct VSCutList {
  double planePoint[3] = {0, 0, 0};
  double lineDirection[3] = {0, 0, 0};
  int32_t count = 0;
  int32_t slot = -1;           // 0 to 9, -1 none
  VSCutItem* items = nullptr;  // the slot's array, or the list's own (a copy)
  int16_t status = 0;
  int32_t curveFlag = 0;
  int32_t axisFlag = 0;
};

struct VSCrossing {
  double u;
  double z;
  int32_t item;
  int32_t kind;
};
static_assert(sizeof(VSCrossing) == 24);

// The four tolerances of the job, tolerance 1 to tolerance 4.
struct VSToleranceSet {
  double tol[4] = {0, 0, 0, 0};
};

inline constexpr int32_t kCutSlotCount = 10;
inline constexpr int32_t kCutSlotItems = 5000;
inline constexpr int32_t kCrossingEntries = 1000;

// 0, or -5262 (nothing is left allocated).
int32_t InitCutBuffers();
void FreeCutBuffers();
// The pool as it stands: a slot's capacity in items, whether it is free; the crossing array.
int32_t CutSlotCapacity(int32_t slot);
bool CutSlotFree(int32_t slot);
VSCrossing* CrossingArray();
int32_t CrossingCapacity();
// The pool's crossing array and capacity in place, for the trace that fills it through
// AddCrossing (which may move the array).
VSCrossing** CrossingArrayPlace();
int32_t* CrossingCapacityPlace();
// The allocation InitCutBuffers makes the crossing array with and AddCrossing grows it with; a
// test puts a refusing one in. Null restores the C library's. Returns the one replaced.
using CrossingRealloc = void* (*)(void* block, size_t bytes);
CrossingRealloc SetCrossingRealloc(CrossingRealloc grow);

// Takes the first free slot. With none free the list has no storage and status -5262: its
// intake stores nothing and answers that status.
VSCutList* OpenCutList(VSCutList* list, const double* planePoint, const double* lineDirection,
                       int32_t curveFlag, int32_t axisFlag);
VSCutList* InitCutList(VSCutList* list, int32_t curveFlag, int32_t axisFlag);
// Point, direction, curve flag, count and items into an array of the target's own (status -5262
// when it cannot be had). CloseCutList frees such an array.
VSCutList* CopyCutList(VSCutList* target, const VSCutList& source);
void CloseCutList(VSCutList* list);
// 0, or -5263 (the list unchanged).
int32_t GrowCutList(VSCutList* list);
// Appends to the crossing array in place (count grows); doubles it when full. 0 or -5263.
int32_t AddCrossing(VSCrossing** array, int32_t* capacity, int32_t* count, double u, double z,
                    int32_t item, int32_t kind);

// The intake. clip is [lo, hi] or null. The first non-zero status of a store ends it.
int16_t AddCuts(VSCutList* list, int32_t n, const VSCut* cuts, double floor, const double* clip,
                const VSToleranceSet& tolerances);
int16_t AddCutsIndexed(VSCutList* list, int32_t n, const VSCut* cuts, double floor, const double* clip,
                       const VSToleranceSet& tolerances, IntervalNode* tree);

void CutToFeature(int32_t curveFlag, int32_t axisFlag, const VSCut& cut, CFeature& feature);
// True when the element (running left to right) lies wholly outside [lo, hi].
bool ClipCutFeature(CFeature& feature, double lo, double hi, bool* trimmed);
int32_t StoreCutItem(VSCutList* list, const CFeature& feature, const float* startNormal,
                     const float* endNormal, IntervalNode* tree);
void MakeCutItem(int32_t curveFlag, const CFeature& feature, const float* startNormal, const float* endNormal,
                 VSCut& cut);
int32_t SortCutList(VSCutList* list);
double CutSlope(double u0, double z0, double u1, double z1);
double CutParamAt(const VSCutItem& item, double u, double z);
enum : int32_t { kCutParamStart = 0, kCutParamEnd = 1 };
void SetCutParam(VSCutList* list, int32_t which, int32_t item, double value);
void LiveStartAt(const VSCutList& list, int32_t item, double* u, double* z);
void LiveEndAt(const VSCutList& list, int32_t item, double* u, double* z);
struct VSLivePiece {
  int32_t face;
  uint32_t attr;
  double u0, z0, u1, z1;
  double t0, t1;
};
VSLivePiece LivePiece(const VSCutList& list, int32_t item);
// The tolerance (0 to 3: tolerance 1 to 4) that a cut's attribute word selects for its curve
// pieces.
int32_t CutToleranceIndex(uint32_t attr);

// One face's share of a plane or a batch of planes: asks the module for the face's cuts
// (GetFaceCuts), writes the face index into every cut returned, takes plane j's cuts into
// lists[j] (filed in trees[j] when trees is given; clipped to clips[2j], clips[2j + 1] when
// clips is given) and hands every array back through VS_free_cuts, also those of the planes
// after a failed intake. The module's status, else the first intake status, else 0.
int16_t IntakeFaceCuts(VSCutRequest& request, SBiTesselEntry* tessel, bool ball, int32_t faceFlag,
                       int32_t faceIndex, VSCutList* lists, IntervalNode** trees, double floor,
                       const double* clips, const VSToleranceSet& tolerances);
