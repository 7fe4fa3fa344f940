#pragma once
// The result of a surfacing run before it becomes an operation toolpath: one temporary path with
// the elements of every cutting plane, plane after plane, in plane coordinates (X the position u
// along the plane's line, Y the height, Z 0), and one plane path per plane naming its stretch of
// that path. The set owns its path, its pass array and the plane paths in it.
#include <cstdint>

#include "pathdata/store/stored_path.h"

struct VSPathSet;

struct VSPlanePath {
  VSPathSet* set = nullptr;
  int32_t first = 0;   // index of the plane's first element in the set's path
  int32_t count = 0;   // elements the plane contributed
  CPath* run = nullptr;  // curve mode: the run of curve pieces being gathered
  int16_t tool = 0;
  double tolerance = 0;
  int32_t reverse = 0;  // set by the pass writers
  double planePoint[3] = {0, 0, 0};
  double lineDirection[3] = {0, 0, 0};
};

struct VSPathSet {
  CPath path;
  VSPlanePath** passes = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growth = 16;
  int16_t tool = 0;
  double tolerance = 0;
  int16_t reserved = 0;
};

// Opens the temporary path; an empty pass array (a reserve above 0 gives exactly that capacity).
VSPathSet* InitVSPathSet(VSPathSet* set, int16_t tool, double tolerance, int32_t reserve);
// Deletes every plane path (and its run path), frees the array and releases the path.
void FreeVSPathSet(VSPathSet* set);
// Inserts the pointer at index `at` (clamped to the count). False when the array cannot grow.
bool AppendPass(VSPathSet* set, int32_t at, VSPlanePath* pass);
// The count becomes n; the capacity grows to the growth start doubled until it holds n, or to
// exactly n when asked. New slots are null. False when the array cannot grow.
bool ResizePassArray(VSPathSet* set, int32_t n, bool exact);
void ReversePassOrder(VSPathSet* set);
// A new plane path on the set: first = the set's element count; a run path in curve mode.
VSPlanePath* NewVSPlanePath(VSPathSet* set, int32_t curveFlag, int16_t tool, double tolerance);
