/*
 * Holds one table of function pointers and forwards each hole query to it, so callers need not
 * know who measures the holes. Until an entry is filled its wrapper answers a fixed fallback and
 * leaves the output arguments unwritten. SetHoleFeatureQueries replaces the whole table, including
 * entries that are null in the new one.
 */
#include "toolpaths/holes/hole_queries.h"

namespace {
HoleFeatureQueries gQueries;
}  // namespace

void SetHoleFeatureQueries(const HoleFeatureQueries& queries) { gQueries = queries; }
const HoleFeatureQueries& GetHoleFeatureQueries() { return gQueries; }
// Readiness is judged by the end depth entry alone, so the other wrappers still test their own
// pointers.
bool HoleQueriesReady() { return gQueries.endDepth != nullptr; }

int32_t HoleQueryEndDepth(bool relative, const HoleDepthRef* ref, int32_t hole, int32_t mode,
                          int32_t cs, double* depth, double* startDiameter, double* endDiameter) {
  return gQueries.endDepth ? gQueries.endDepth(0, relative ? 1 : 0, ref, hole, mode, cs, depth,
                                               startDiameter, endDiameter)
                           : -1;
}

int32_t HoleQueryStartDepth(bool relative, const HoleDepthRef* ref, int32_t hole,
                            int32_t startType, int32_t cs, double* depth) {
  return gQueries.startDepth ? gQueries.startDepth(relative ? 1 : 0, ref, hole, startType, cs, depth)
                             : -1;
}

int32_t HoleQueryStartLevels(int32_t hole, int32_t cs, double* topZ, double* startZ) {
  return gQueries.startLevels ? gQueries.startLevels(hole, cs, topZ, startZ) : -1;
}

int32_t HoleQuerySetDepthRef(int32_t hole, int32_t segment, const uint8_t* flags,
                             bool matchOthers, HoleDepthRef* out) {
  if (!gQueries.setDepthFirstHole) return -1;
  // Null flags switch the matching off even when it was asked for, and four zeros are passed
  // instead.
  const bool use = matchOthers && flags != nullptr;
  return gQueries.setDepthFirstHole(hole, segment, use ? 1 : 0, use ? flags[0] : 0,
                                    use ? flags[1] : 0, use ? flags[2] : 0, use ? flags[3] : 0, out);
}

int32_t HoleQueryTopZ(int32_t hole, double* z) { return gQueries.topZ ? gQueries.topZ(hole, z) : -1; }

int32_t HoleQueryCreateCS(int32_t hole, int32_t* cs) {
  return gQueries.createHoleCS ? gQueries.createHoleCS(hole, cs) : -1;
}

int32_t HoleQueryInfoD(int32_t hole, int32_t field, double* value) {
  return gQueries.infoD ? gQueries.infoD(hole, field, value) : -1;
}

// The fallback here is 1 rather than the -1 of the other wrappers, because the return value is
// itself the CS number.
int32_t HoleQueryWPCS(int32_t hole) { return gQueries.wpCS ? gQueries.wpCS(hole) : 1; }
