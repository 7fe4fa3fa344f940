/*
 * Finds an operation's stored paths by kind and slot, and rebuilds its pattern path by repeating a
 * source path at the points of a workgroup. RebuildOpPath drives the rebuild: BuildWorkgroupOpPath
 * fills a temporary path, then StoreOpPatternPath exchanges it into the path tables. For drills
 * with retract levels, UsePlainRepeat scans the source and fills the PointLevels record that
 * RepeatAtPointsWithLevels works from, so the scan has to come first.
 */
#include "pathdata/store/op_paths.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/wg_points.h"

using namespace pathops;

namespace {

constexpr int32_t kDrillRLevelSwitchField = 283;  // byte switch of the drill part
constexpr int32_t kDrillRLevelModeField = 284;

constexpr int32_t kTempKind = 2;

// A new temporary (kind 2) path of the given type, writable and discarded on release.
bool OpenTemp(CPath& path, int32_t type) { return path.open_ex(kTempKind, -1, true, 1, type); }

// Elements first to last of source (last < 0: to the end), moved by v, appended to out.
void AppendTranslated(CPath& source, int32_t first, int32_t last, const TPt3d& v, CPath& out);

// The marker is made at the zero point and CopyWithLevels appends it without the copy's offset: it
// carries levels, not a place.
CFeature RLevelMarker(double retract, double end) {
  CFeature m;
  MakeCToolFeature(RLevelCT, TPt3d{}, m);
  m.u.ctool.level[0] = retract;
  m.u.ctool.level[1] = end;
  return m;
}

}  // namespace

// The alternate path is chosen only when it is asked for, allowed and stored. Otherwise a mill
// operation of type 3 gives kind 3 and the rest, lathe included, kind 0.
int GetOpPathKind(int16_t op, bool alt) {
  if (alt && OpAllowsAltPath(op) && StoredPathExists(kOpPathAlternate, GetOpDataIndex(op))) return kOpPathAlternate;
  if (GetOpMachineType(op) != 0) return kOpPathToolpath;
  return GetMOpType(op) == 3 ? kOpPathSecond : kOpPathToolpath;
}

// Closing first means that a path object open on something else ends up unopened, not stale, when
// the slot is negative or nothing is stored.
void OpenStoredPathIfAny(CPath& path, int16_t slot, int32_t kind) {
  path.close();
  if (slot >= 0 && StoredPathExists(int16_t(kind), slot)) path.open(kind, slot);
}

CPath OpenOpToolpath(int16_t op, bool alt) {
  CPath path;
  OpenStoredPathIfAny(path, GetOpDataIndex(op), GetOpPathKind(op, alt));
  return path;
}

int GetOpSecondPathKind(int16_t op) { return IsMillThreadOp(op) ? kOpPathToolpath : kOpPathSecond; }

CPath OpenOpSecondPath(int16_t op) {
  CPath path;
  OpenStoredPathIfAny(path, GetOpDataIndex(op), GetOpSecondPathKind(op));
  return path;
}

int GetOpPatternPathKind(int16_t op) { return IsOpStdMillDrill(op) ? kOpPathToolpath : GetOpSecondPathKind(op); }

CPath OpenOpPatternPath(int16_t op) {
  CPath path;
  OpenStoredPathIfAny(path, GetOpDataIndex(op), GetOpPatternPathKind(op));
  return path;
}

CPath OpenOpKind3Path(int16_t op) {
  CPath path;
  OpenStoredPathIfAny(path, GetOpDataIndex(op), kOpPathSecond);
  return path;
}

int CountStrokeEnds(CPath& path) {
  int n = 0;
  const int32_t count = path.count();
  for (int32_t i = 0; i < count; ++i) {
    if (path.type_at(i) != kFeatCTool) continue;
    CFeature f;
    if (path.get_raw(i, f) && f.u.ctool.code == StrokeEndCT) ++n;
  }
  return n;
}

int CountOpStrokes(int16_t op) {
  if (GetOpStatus(op) != 2) return 0;
  CPath path = OpenOpToolpath(op, false);
  return CountStrokeEnds(path);
}

// The pattern source (kind 14) stays, so RebuildOpPath can still repeat it. Status 1 makes
// CountOpStrokes give 0 until the status is 2 again.
void ClearOpToolpaths(int16_t op) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot >= 0) {
    DeleteStoredPath(kOpPathToolpath, slot);
    DeleteStoredPath(kOpPathAlternate, slot);
  }
  SetOpStatus(op, 1);
}

void ClearOpToolpaths(const std::vector<int16_t>& ops) {
  for (int16_t op : ops) ClearOpToolpaths(op);
}

TPt3d FeatureStartPoint(CPath& path, int32_t i) {
  CFeature f;
  path.get_raw(i, f);
  return f.start();
}

void AppendTranslated(CLoopReader& reader, const TPt3d& v, CPath& out) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    f.translate(v);
    out.append(f);
  }
}

namespace {
void AppendTranslated(CPath& source, int32_t first, int32_t last, const TPt3d& v, CPath& out) {
  if (source.count() == 0) return;
  CPathReader reader(&source, first, last);
  ::AppendTranslated(reader, v, out);
}
}  // namespace

CPath& AppendWGPoints(int16_t wg, int16_t cs, CPath& out) {
  std::vector<TPt3d> points;
  CollectWGPointPositions(wg, cs, points);
  for (TPt3d p : points) {
    // These points serve as offsets in RepeatAtPoints; with Z at 0 they shift the copies in X and
    // Y only.
    p.z = 0;
    CFeature f;
    f.set_type(kFeatPoint);
    f.init_attributes();
    f.set_start(p);
    f.set_end(p);
    out.append(f);
  }
  // If out still has no moves, one point is added so that the source is repeated once instead of
  // not at all.
  if (out.has_no_moves(false)) {
    CFeature f;
    f.set_type(kFeatPoint);
    f.init_attributes();
    out.append(f);
  }
  return out;
}

void RepeatAtPoints(CPath& source, CPath& points, CPath& out) {
  const int32_t n = points.count();
  for (int32_t i = 0; i < n; ++i) AppendTranslated(source, 0, -1, FeatureStartPoint(points, i), out);
}

// A first point with its own marker sets its levels anew in each copy. Without one it would
// inherit the last point's levels from the copy before: with 10/0 first and 5/-3 last, the second
// copy would start at 5/-3.
bool LevelsDiffer(const PointLevels& l) {
  if (l.first.has_marker) return false;
  return std::fabs(l.last.retract - l.first.retract) > xAccuracy || std::fabs(l.last.end - l.first.end) > xAccuracy;
}

bool DrillUsesRLevels(int16_t op) {
  if (!IsOpStdMillDrill(op) || GetOpInfoField(op, kDrillRLevelSwitchField) == 0) return false;
  const int32_t mode = GetOpInfoField(op, kDrillRLevelModeField);
  return mode == 0 || mode == 3;
}

// True when unchanged copies will do. levels is filled only if the drill uses R levels and the
// source has a point; a source without points leaves both halves at 0 and repeats plainly.
bool UsePlainRepeat(int16_t op, CPath& source, PointLevels& levels) {
  if (!DrillUsesRLevels(op)) return true;
  // Scan: the levels in force start as the operation's retract plane and part-zero Z.
  bool pending = false;
  int32_t markerIndex = -1;
  double retract = GetOpRetractPlane(op);
  double end = GetOpPartZeroZ(op);
  const int32_t n = source.count();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t type = source.type_at(i);
    if (type == kFeatCTool) {
      CFeature f;
      source.get_raw(i, f);
      if (f.u.ctool.code != RLevelCT) continue;
      pending = true;
      markerIndex = i;
      retract = f.u.ctool.level[0];
      end = f.u.ctool.level[1];
    } else if (type == kFeatPoint) {
      // A marker counts as a point's own only for the first point after it. With a marker at 0 and
      // points at 1 and 2, both take its levels, but point 2 gets has_marker false and
      // marker_index -1.
      levels.last = PointLevelHalf{true, i, pending, retract, end, pending ? markerIndex : -1};
      if (!levels.first.valid) levels.first = levels.last;
      pending = false;
    }
  }
  if (LevelsDiffer(levels)) return false;
  return !(levels.first.retract > levels.last.end + xAccuracy);
}

void CopyWithLevels(CPath& source, const TPt3d& offset, const PointLevels& l, bool withFirst, bool withLast,
                    CPath& out) {
  int32_t pos = 0;
  if (withFirst && l.first.valid) {
    // The test also keeps -1 from being passed as the last index, which would copy the whole
    // source.
    if (l.first.index > 0) AppendTranslated(source, 0, l.first.index - 1, offset, out);
    out.append(RLevelMarker(l.first.retract, l.first.end));
    pos = l.first.index;
  }
  if (withLast && l.last.valid) {
    // The last point's own marker is replaced: only that element is left out, wherever it sits
    // between the previous point and this one.
    const int32_t stop = l.last.index - 1;
    // With a point at 0, a marker at 1 and the last point at 2, element 0 is copied, 1 is dropped,
    // the new marker is appended and copying resumes at 2.
    if (l.last.has_marker && l.last.marker_index >= pos && l.last.marker_index <= stop) {
      if (l.last.marker_index > pos) AppendTranslated(source, pos, l.last.marker_index - 1, offset, out);
      if (stop > l.last.marker_index) AppendTranslated(source, l.last.marker_index + 1, stop, offset, out);
    } else if (stop >= pos) {
      AppendTranslated(source, pos, stop, offset, out);
    }
    out.append(RLevelMarker(l.last.retract, l.last.end));
    pos = l.last.index;
  }
  if (pos < source.count()) AppendTranslated(source, pos, -1, offset, out);
}

void RepeatAtPointsWithLevels(CPath& source, CPath& points, const PointLevels& levels, CPath& out) {
  PointLevels l = levels;
  const bool raise = l.first.retract > l.last.end + xAccuracy;
  // The last point of a copy then ends as high as the next copy's first retract level: 10 and 2
  // become 10 and 10.
  if (raise) l.last.end = l.first.retract;
  // Compared after the raise, since raising the last end level can itself make a first marker
  // necessary.
  const bool differ = LevelsDiffer(l);
  const int32_t n = points.count();
  for (int32_t i = 0; i < n; ++i) {
    const TPt3d at = FeatureStartPoint(points, i);
    // The first copy starts from the operation's own levels and needs no first marker; the final
    // copy has no successor, so its end level is not raised.
    if (i == 0)
      CopyWithLevels(source, at, l, false, raise, out);
    else if (i < n - 1)
      CopyWithLevels(source, at, l, differ, raise, out);
    else
      CopyWithLevels(source, at, l, differ, false, out);
  }
}

// With a listed workgroup, drills and thread mills repeat their source at its points, and other
// operations take the points themselves as the path. Without one, the former get a single
// unshifted copy and the latter leave out as it was.
CPath& BuildWorkgroupOpPath(int16_t op, int16_t wg, CPath& out) {
  const int16_t slot = GetOpDataIndex(op);
  if (WGIsListed(wg)) {
    CPath points;
    if (!OpenTemp(points, out.type())) return out;
    AppendWGPoints(wg, GetOpCS(op), points);
    if (OpIsDrillOrThreadMill(op)) {
      CPath source;
      OpenStoredPathIfAny(source, slot, kOpPathPatternSource);
      PointLevels levels;
      if (points.count() < 2 || UsePlainRepeat(op, source, levels))
        RepeatAtPoints(source, points, out);
      else
        RepeatAtPointsWithLevels(source, points, levels, out);
    } else {
      out.swap(points);
    }
    points.close();
    return out;
  }
  if (OpIsDrillOrThreadMill(op)) {
    CPath source;
    OpenStoredPathIfAny(source, slot, kOpPathPatternSource);
    AppendTranslated(source, 0, -1, TPt3d{}, out);
  }
  return out;
}

bool StoreOpPatternPath(int16_t op, CPath& path) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return false;  // no operation: never a temporary key
  const int32_t kind = GetOpPatternPathKind(op);
  DeleteStoredPath(int16_t(kind), slot);
  if (path.has_no_moves(false)) return true;
  CPath stored;
  if (!stored.open_ex(kind, slot, false, 1, path.type())) return false;
  if (!stored.swap(path)) {
    // Discard has to be set before the close, so that the failed exchange is not written under the
    // operation's key.
    stored.set_discard(true);
    stored.close();
    return false;
  }
  return stored.close();
}

bool RebuildOpPath(int16_t op) {
  const int16_t wg = OpUsesPatternWG(op) ? GetOpPatternWG(op) : 0;
  CPath temp;
  if (!OpenTemp(temp, 1)) return false;
  BuildWorkgroupOpPath(op, wg, temp);
  const bool ok = StoreOpPatternPath(op, temp);
  temp.close();
  return ok;
}

bool RebuildOpPath(const std::vector<int16_t>& ops) {
  bool ok = true;
  // The call stands left of &&, so the remaining operations are still rebuilt after one fails.
  for (int16_t op : ops) ok = RebuildOpPath(op) && ok;
  return ok;
}
