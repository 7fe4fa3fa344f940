#pragma once
// The bodies of the plug-in offset calls: the settings block filled from the call's arguments,
// the offset, and the removal of the loops it leaves.
#include <cstdint>

#include "pathdata/offsets/path_offset.h"

class CAttStamper;
class CLoopReader;
class CPath;

// distance, side, sharpCorners, closed, defaultCornerClass, filletRadius and cornerThreshold in
// that order; smallFactor 0.0002, no source tangents, non-motion elements dropped.
OffsetSettings MakeOffsetSettings(double distance, int32_t side, int32_t sharpCorners, int32_t closed,
                                  int32_t defaultCornerClass, double filletRadius, double cornerThreshold);

// Offsets into a temporary path and appends it to out without its self-intersection loops.
void OffsetPathWithoutLoops(CLoopReader& reader, CPath& out, const OffsetSettings& settings);

enum class OffsetLoopResult {
  NoBridges,     // the offset had nothing to cut
  LoopsRemoved,  // every bridge loop was cut out
  LoopsKept,     // the cut failed: out holds the uncut, self-intersecting offset
};
// Offsets straight into out; when the result holds a bridge line the loops are removed in place.
// A removal that fails (also by crossings that run backwards) keeps the uncut offset, is logged
// and says so: a tool that follows such a path gouges.
OffsetLoopResult OffsetPathRemovingLoops(CLoopReader& reader, CPath& out, const OffsetSettings& settings);
// The same with the caller's stamper on every element the offset writes (the contours stamp the
// source indices their entries and exits read). out should be empty: the cut works on all of it.
OffsetLoopResult OffsetPathRemovingLoopsWith(CLoopReader& reader, CPath& out, const OffsetSettings& settings,
                                             const CAttStamper& stamper);
