#pragma once
// An operation's stored paths and the rebuilding of its pattern path.
//
// Every path of an operation sits in the path tables under (kind, slot), slot being the
// operation's data slot (GetOpDataIndex):
//   0   the toolpath; the drill points of standard mill drills; the positions of thread mills
//   3   the toolpath of thread mills; the positions other mill operations repeat; lathe's own
//   6   the alternate toolpath
//   14  the source of the pattern, repeated at each point of the pattern workgroup
// A drill pattern carries its retract and end levels in RLevelCT markers (a CTOOL of code 55,
// retract level at byte 42, end level at byte 50); a POINT takes the levels of the last marker
// before it.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

// Path kinds of an operation.
inline constexpr int32_t kOpPathToolpath = 0;
inline constexpr int32_t kOpPathSecond = 3;
inline constexpr int32_t kOpPathAlternate = 6;
inline constexpr int32_t kOpPathPatternSource = 14;

// Levels of the first and last point of a pattern source (a working record, never stored).
struct PointLevelHalf {
  bool valid = false;
  int32_t index = -1;         // the POINT's element index
  bool has_marker = false;    // an RLevelCT came after the previous point
  double retract = 0;
  double end = 0;
  int32_t marker_index = -1;  // that marker's element index
};
struct PointLevels {
  PointLevelHalf first;
  PointLevelHalf last;
};

int GetOpPathKind(int16_t op, bool alt);
CPath OpenOpToolpath(int16_t op, bool alt);
// path = the stored path (kind, slot) when it exists, else an unopened path (count 0, every
// read NOTHING). Never creates a path.
void OpenStoredPathIfAny(CPath& path, int16_t slot, int32_t kind);
int GetOpSecondPathKind(int16_t op);
CPath OpenOpSecondPath(int16_t op);
int GetOpPatternPathKind(int16_t op);
CPath OpenOpPatternPath(int16_t op);
CPath OpenOpKind3Path(int16_t op);

int CountOpStrokes(int16_t op);  // 0 unless the operation has a generated toolpath
int CountStrokeEnds(CPath& path);  // CTOOLs of code StrokeEndCT

void ClearOpToolpaths(int16_t op);
void ClearOpToolpaths(const std::vector<int16_t>& ops);
// False when the rebuilt path could not be written to the document.
bool RebuildOpPath(int16_t op);
bool RebuildOpPath(const std::vector<int16_t>& ops);

CPath& BuildWorkgroupOpPath(int16_t op, int16_t wg, CPath& out);
// Replaces the stored pattern path of the operation by the contents of path (taken by
// exchange). A path without motion is not stored; the old one is deleted in any case. False
// when the operation has no slot or the stored path could not be written.
bool StoreOpPatternPath(int16_t op, CPath& path);
CPath& AppendWGPoints(int16_t wg, int16_t cs, CPath& out);

void RepeatAtPoints(CPath& source, CPath& points, CPath& out);
void RepeatAtPointsWithLevels(CPath& source, CPath& points, const PointLevels& levels, CPath& out);
void CopyWithLevels(CPath& source, const TPt3d& offset, const PointLevels& levels, bool withFirst,
                    bool withLast, CPath& out);
bool UsePlainRepeat(int16_t op, CPath& source, PointLevels& levels);
bool LevelsDiffer(const PointLevels& levels);
bool DrillUsesRLevels(int16_t op);

TPt3d FeatureStartPoint(CPath& path, int32_t i);
// Every element of the reader (from its first), moved by v, appended to out.
void AppendTranslated(CLoopReader& reader, const TPt3d& v, CPath& out);
