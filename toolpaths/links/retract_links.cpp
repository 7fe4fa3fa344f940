/*
 * Turns pairs of points into rapids and lines appended to a path. Every single move is made in
 * AppendMove, which also draws it on request; the larger shapes are combinations of it. Markers
 * come from bracket objects whose scope encloses the moves, so the order of declarations and
 * blocks decides where the closing marker falls. Heights come from process-wide retract settings
 * or from the operation record.
 */
#include "toolpaths/links/retract_links.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"

namespace {

// Compares axis by axis, not by distance: one axis beyond tol is enough.
bool DiffersBy(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol || std::fabs(a.z - b.z) > tol;
}

bool SameXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

void AppendMove(int32_t type, const TPt3d& from, const TPt3d& to, CPath& path, bool draw) {
  CFeature f;
  f.set_type(type);
  f.set_start(from);
  f.set_end(to);
  path.append(f);
  if (draw) DrawPathFeature(f);
}

// The height the link comes down to above `to` (in the CS the heights are taken in).
double RetractHeight(const TPt3d& to, const trOpInfo* info) {
  const double clearance = GetClearanceZ();
  double r;
  if (GetRetractMode() != 0) {
    // With minimum 5, increment 1 and clearance 50, a target at Z 2 gives 5, while one at Z 6 is
    // already above the minimum and gives 7.
    r = GetMinRetract() > to.z ? GetMinRetract() : to.z + GetRetractIncrement();
    r = std::min(r, clearance);
    // The cap can push r below the target: target Z 10 with clearance 8 gives 8, which is put back
    // to 10.
    if (r < to.z + xAccuracy) r = to.z;
  } else {
    double d = 0.0;
    r = to.z;
    if (info && GetInfoRapidDist(*info, &d)) r = to.z + d;
    r = std::min(r, clearance);
  }
  return r;
}

}  // namespace

int MakeRetractRapid(CPath& path, const TPt3d& from0, const TPt3d& to0, int16_t a, int16_t b,
                     bool draw, const trOpInfo* info) {
  // Declared before any move, so its end marker follows the last one, including the entry's own
  // bracket.
  CToolBracket bracket(path, RetractStartCT, RetractEndCT);
  TPt3d from = from0, to = to0;
  // Heights are measured along Z of CS a, so both points go there first and the corners are
  // brought back afterwards. With b 0, a is not used at all.
  if (b != 0) {
    TransformPosCS(from, b, a, true);
    TransformPosCS(to, b, a, true);
  }
  const double clearance = GetClearanceZ();
  const double r = RetractHeight(to, info);
  TPt3d corners[3] = {{from.x, from.y, clearance}, {to.x, to.y, clearance}, {to.x, to.y, r}};
  if (b != 0)
    for (TPt3d& p : corners) TransformPosCS(p, a, b, true);
  // The moves are written in the path's own coordinates, from the caller's own points.
  TPt3d cur = from0;
  // A corner that coincides with the current point is dropped and `cur` stays put, which keeps the
  // moves connected. From (0,0,50) to (10,0,2) with clearance 50 and r 5, the climb is skipped,
  // leaving rapids to (10,0,50) and (10,0,5) and an entry to (10,0,2).
  for (const TPt3d& p : corners) {
    if (!DiffersBy(p, cur, xAccuracy)) continue;
    AppendMove(kFeatRapid, cur, p, path, draw);
    cur = p;
  }
  // The tolerance is far tighter than the loop's, so a small remainder the loop skipped is still
  // closed and the path ends on to0 itself.
  if (DiffersBy(cur, to0, 1e-12)) EntryMove(cur, to0, path, draw);
  return 0;
}

void AppendLine(const TPt3d& from, const TPt3d& to, CPath& path, bool draw) {
  AppendMove(kFeatLine, from, to, path, draw);
}

void EntryMove(const TPt3d& from, const TPt3d& to, CPath& path, bool draw) {
  CToolBracket bracket(path, StartEntryCT, EndEntryCT);
  AppendLine(from, to, path, draw);
}

void EntryFromAbove(double height, const TPt3d& point, CPath& path, bool draw) {
  EntryMove(TPt3d{point.x, point.y, point.z + height}, point, path, draw);
}

void ApproachMove(int kind, CPath& path, const TPt3d& from, const TPt3d& to, bool draw) {
  switch (kind) {
    case 0:
      MakeRetractRapid(path, from, to, int16_t(GetCurOpCS()), int16_t(GetCurPathCS()), draw, nullptr);
      break;
    case 1:
      // With equal XY the crossing line would have no length, so only the entry is written.
      if (!SameXY(from, to)) {
        const TPt3d over{to.x, to.y, from.z};
        AppendLine(from, over, path, draw);
        EntryMove(over, to, path, draw);
      } else {
        EntryMove(from, to, path, draw);
      }
      break;
    case 2: {
      const TPt3d level{from.x, from.y, to.z};
      EntryMove(from, level, path, draw);
      AppendLine(level, to, path, draw);
      break;
    }
    case 3: {
      const TPt3d level{from.x, from.y, to.z};
      AppendLine(from, level, path, draw);
      if (!SameXY(from, to)) AppendLine(level, to, path, draw);
      break;
    }
    case 4:
      AppendMove(kFeatRapid, from, to, path, draw);
      break;
    case 5:
      if (!SameXY(from, to)) AppendLine(from, to, path, draw);
      break;
    default:
      break;
  }
}

void JumpToPath(CPath& out, CPath& next, int kind, bool shapeFlag) {
  TPt3d last, first;
  if (!next.first_point(&first, nullptr)) return;
  if (!out.last_point(&last, nullptr)) {
    // Nothing to jump from: the moves go in as they are rather than being lost with the path
    // that is joined on.
    next.copy_to(out);
    return;
  }
  {
    // The block ends the bracket before `next` is copied, keeping the joined path outside the jump
    // markers.
    const int32_t start = shapeFlag && kind != 1 && kind != 2 ? NextShapeJmpStart : NextLevJmpStart;
    CToolBracket bracket(out, start, EndJump);
    ApproachMove(kind, out, last, first, false);
  }
  next.copy_to(out);
}

bool GetRapidDist(const trOpInfo& info, double* out) {
  *out = 0.0;
  // The distance is asked for only when the record rapids in; a stored distance alone gives no
  // entry.
  if (!IsOpInfoRapidIn(info)) return false;
  double d = 0.0;
  if (!GetInfoRapidDist(info, &d)) return false;
  *out = d;
  return d != 0.0;
}

bool AddEntryFromAbove(const trOpInfo& info, const TPt3d& point, CPath& path, bool draw) {
  double d = 0.0;
  if (!GetRapidDist(info, &d)) return false;
  EntryFromAbove(d, point, path, draw);
  return true;
}

bool GetOpInfoRapidInDist(const trOpInfo& info, double* distance) { return GetRapidDist(info, distance); }

bool AppendRapidInEntry(const trOpInfo& info, const TPt3d& target, CPath& path, bool draw) {
  return AddEntryFromAbove(info, target, path, draw);
}

void PrependEntryFromAbove(double height, CPath& source, CPath& out) {
  const int32_t n = source.count();
  int32_t first = -1;
  TPt3d start;
  if (!source.first_point(&start, &first)) {
    source.copy_to(out);
    return;
  }
  // The copied ranges include both ends: with 5 elements and the first motion at index 2, elements
  // 0 to 1 go ahead of the entry and 2 to 4 after it. With motion at index 0 nothing precedes it.
  if (first > 0) source.copy_to(out, 0, first - 1);
  EntryFromAbove(height, start, out, false);
  source.copy_to(out, first, n - 1);
}
