#pragma once
// The hole-feature queries the drilling code asks: depths, levels, the top, the reference point
// and the coordinate systems of a hole feature. They are the program's own functions over the
// hole table, which live in the plug-in interface's layer (plugins/api/hole/) and are handed in
// at start-up; unfilled, every query answers -1 (the work-piece CS 1) and the drilling code
// takes no hole feature. Arguments and codes as the plug-in interface states them.
#include <cstdint>

#include "toolpaths/holes/hole_depth_ref.h"

struct HoleFeatureQueries {
  int32_t (*endDepth)(int32_t unused, uint8_t relative, const HoleDepthRef* ref, int32_t hole,
                      int32_t mode, int32_t cs, double* depth, double* startDiameter,
                      double* endDiameter) = nullptr;
  int32_t (*startDepth)(uint8_t relative, const HoleDepthRef* ref, int32_t hole,
                        int32_t startType, int32_t cs, double* depth) = nullptr;
  int32_t (*startLevels)(int32_t hole, int32_t cs, double* topZ, double* startZ) = nullptr;
  int32_t (*setDepthFirstHole)(int32_t hole, int32_t segment, int32_t matchOthers,
                               int32_t compareLength, int32_t compareDiameter,
                               int32_t compareAngle, int32_t compareShapeThread,
                               HoleDepthRef* out) = nullptr;
  int32_t (*topZ)(int32_t hole, double* z) = nullptr;
  int32_t (*createHoleCS)(int32_t hole, int32_t* cs) = nullptr;
  int32_t (*infoD)(int32_t hole, int32_t field, double* value) = nullptr;
  int32_t (*wpCS)(int32_t hole) = nullptr;
};
void SetHoleFeatureQueries(const HoleFeatureQueries& queries);
const HoleFeatureQueries& GetHoleFeatureQueries();
// Whether the queries are filled.
bool HoleQueriesReady();

// The queries, each -1 while unfilled.
int32_t HoleQueryEndDepth(bool relative, const HoleDepthRef* ref, int32_t hole, int32_t mode,
                          int32_t cs, double* depth, double* startDiameter, double* endDiameter);
int32_t HoleQueryStartDepth(bool relative, const HoleDepthRef* ref, int32_t hole,
                            int32_t startType, int32_t cs, double* depth);
int32_t HoleQueryStartLevels(int32_t hole, int32_t cs, double* topZ, double* startZ);
// segment: the reference segment; flags (four compare switches) count only with matchOthers.
int32_t HoleQuerySetDepthRef(int32_t hole, int32_t segment, const uint8_t* flags,
                             bool matchOthers, HoleDepthRef* out);
int32_t HoleQueryTopZ(int32_t hole, double* z);
int32_t HoleQueryCreateCS(int32_t hole, int32_t* cs);
// Field 17: the bottom point in the XY CS of the hole's work piece.
int32_t HoleQueryInfoD(int32_t hole, int32_t field, double* value);
int32_t HoleQueryWPCS(int32_t hole);  // 1 while unfilled
