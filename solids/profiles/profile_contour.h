#pragma once
// The cut of a contour loop down to the stretch between the profile markers: each closed shape
// of the loops computed for a mill contour is cut from the start marker to the end marker,
// trimmed or extended by the marker offsets (f at the start, g at the end; negative trims,
// positive extends), and framed by its entry and exit moves.
//
// A motion feature is cutting while bits 0 and 2 of its attribute nibble 0 are clear; the cut
// marks what it drops with the value 1.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"

class CPath;

// Motion types 0-3, 5, 12, 16-19, 24, 32-38 and 44; every other type is a control feature.
bool IsContourMotionType(int32_t type);
bool IsCuttingFeature(const CFeature& f);

// Marker set 0 as the cut sees it: the features of markers 0 and 1 (in the shape's CS, in the
// direction of travel), the offsets and single feature.
struct MarkerStretch {
  CFeature startFeature;
  CFeature endFeature;
  double f = 0;
  double g = 0;
  bool single = false;
  // Both markers sit on the same profile feature.
  bool sameFeature = false;
};

// 0: no cutting motion feature (skipped), 1: every motion feature cutting, 2: some marked.
int32_t ClassifyShape(CPath& shape);

// The start and end positions on the shape: feature index and parameter of the points nearest
// the marker positions; false when the shape has no motion feature.
bool LocateMarkerPositions(CPath& shape, const MarkerStretch& m, int32_t* i0, double* t0, int32_t* i1, double* t1);

// The cut of a shape whose motion features all cut, and of one some of whose features are
// marked already; the shape's features (cut, whole or marked) appended to out. False (nothing
// written) when a position is not found.
bool CutClosedShape(CPath& shape, const MarkerStretch& m, CPath& out);
bool CutMixedShape(CPath& shape, const MarkerStretch& m, CPath& out);

// The runs of consecutive cutting motion features; marked and control features dropped.
std::vector<std::vector<CFeature>> SplitCuttingRuns(CPath& shape);

// With f > 0 a piece continuing the first feature backwards by f before it, with g > 0 one
// continuing the last feature beyond its end by g after it.
void AddMarkerExtensions(std::vector<CFeature>& run, double f, double g);

// A shape framed by its entry features e (E1, E2, E3) and exit features x (X1, X2, X3), a
// missing one of type NOTHING: the control codes 15/16, 22/23 and 20/21 bracket the moves, 11
// and 13 mark the shape's start and end.
std::vector<CFeature> FrameEntryExit(const std::vector<CFeature>& shape, const CFeature e[3], const CFeature x[3],
                                     bool limitPairAscending);
