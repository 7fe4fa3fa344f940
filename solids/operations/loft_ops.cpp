/*
 * Lofts a body or a sheet through the selected profiles by cutting them into equally many spans.
 * LoftInSpans finds the split points of each profile, settles on one kind for all, and feeds the
 * modeller span m of every profile together between a begin and an end call. It leaves an undo
 * state pushed when it succeeds, so the commands must revert it if the body cannot be stored. The
 * sheet command falls back to lofting whole profiles when the spans give nothing.
 */
#include "solids/operations/loft_ops.h"

#include <cmath>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The inclusive per-axis coincidence test of the split points.
bool Matches(const TPt3d& a, const TPt3d& b) {
  // Infinite coordinates match no finite point, which FindProfileSplitPoints relies on for its
  // seeds.
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

// A zero vector comes back unchanged; its cross product with anything is zero, so it yields no
// corner.
TPt3d Unit(const TPt3d& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? TPt3d{v.x / l, v.y / l, v.z / l} : v;
}

TPt3d FromArray(const double* p) { return {p[0], p[1], p[2]}; }

// Temporary paths and handles released on every way out of a command.
struct Paths {
  // The two vectors run in parallel: cs[i] is the coordinate system of paths[i].
  std::vector<CPath> paths;
  std::vector<int16_t> cs;
  ~Paths() {
    for (CPath& p : paths) p.close();
  }
};
struct OwnedHandle {
  Handle h = nullptr;
  ~OwnedHandle() {
    if (h) DisposeHandle(h);
  }
};

// The new body as a solid of the part (or into the solid being rebuilt), named by text
// nameIndex of list nameList; 0 when the table cannot take it (the body is then destroyed).
int32_t CommitLoftBody(CBiId body, int16_t nameList, int16_t nameIndex) {
  // On failure the body is destroyed here, but the undo state is left for the caller to revert.
  SolidRec r;
  r.bodyId = uint64_t(body);
  r.cs = GetCurCS();
  int32_t solid = 0;
  if (CommitSolidResult(r, &solid, -1, -1, -1, nullptr) && solid > 0) return solid;
  char name[256];
  getlocalresstr(name, nameList, nameIndex);
  solid = AddSolidToList(r, name);
  if (solid <= 0) BiBodyDestroy(body);
  return solid;
}

// The loft's inputs for the history: the selected points when there are any, else everything
// selected.
void RecordLoftInputs(int32_t solid, bool closed, bool body) {
  // The selection is read after the loft, so it must still hold the inputs when this is called.
  OwnedHandle refs;
  CSelectList& sel = GetGeoSelectList();
  if (sel.CountOfKind(kGeoPoint) > 0) sel.ToHandleOfKind(kGeoPoint, &refs.h);
  else sel.ToHandle(&refs.h);
  if (body) RecordLoft(solid, closed ? 1 : 0, refs.h);
  else RecordLoftedSheet(solid, closed ? 1 : 0, refs.h);
  InvalSolidBox(solid);
}

// The span loft shared by both commands: the lists of every profile, the kind chosen, and one
// modeller span per split point. The body id, 0 when nothing was made (no undo state is left
// then); -1 when no split kind fits (nothing pushed).
int64_t LoftInSpans(Paths& p, bool closed, bool body) {
  // Makes one modeller call per span: three profiles with four split points each give four calls
  // of three shapes. Callers must keep the results apart: -1 allows another method or an alert,
  // while 0 means the attempt failed and was undone.
  const size_t n = p.paths.size();
  std::vector<ProfileSplitLists> lists(n);
  for (size_t i = 0; i < n; ++i)
    FindProfileSplitPoints(p.paths[i], p.cs[i], &lists[i].joints, &lists[i].points, &lists[i].corners);
  const ProfileSplitKind kind = ChooseProfileSplitKind(lists);
  if (kind == ProfileSplitKind::kNone) return -1;
  PushUndoState(10);
  CBiId id;
  {
    ProgressScope progress = ProgressScope::ByKey(22, 0);
    // The chosen kind has the same count in every profile, so the first list speaks for all.
    const int32_t k = int32_t(SplitListOf(lists[0], kind).size());
    const int16_t target = GetCurCS();
    BiShapeLoftBegin(k, closed ? 1 : 0, body ? 1 : 0);
    // An error stops further spans, yet the end call below still runs to match the begin.
    for (int32_t m = 0; m < k && BiError() == 0; ++m) {
      // Declared inside the loop so that the temporary span paths are closed after each pass.
      Paths spans;
      // Spans keep their profile's coordinates, so they need its coordinate systems as well.
      spans.cs = p.cs;
      for (size_t i = 0; i < n; ++i) {
        CPath& span = spans.paths.emplace_back();
        span.open(2, -1);
        CopyProfileSpan(p.paths[i], SplitListOf(lists[i], kind), m, span);
      }
      AddProfileSplineShapes(int16_t(n), spans.cs, target, spans.paths);
      BiShapeLoft();
    }
    id = BiShapeLoftEnd();
  }
  if (BiError() != 0 || id == 0) {
    RevertLastUndo();
    return 0;
  }
  return int64_t(uint64_t(id));
}

}  // namespace

// A failed read leaves the outputs as they were, so callers should seed them with values they can
// recognise.
void GetGeoEndPointsInCS(const GeoRef& entity, int16_t cs, TPt3d& start, TPt3d& end) {
  double a[3], b[3];
  switch (entity.type) {
    case kGeoLine: {
      trLine l;
      if (!GetLineInCS(entity.slot, cs, true, l)) return;
      start = FromArray(l.start);
      end = FromArray(l.end);
      return;
    }
    case kGeoCircle: {
      const int16_t own = GetGeoCS(entity);
      trCircle c;
      if (!GetCircleInCS(entity.slot, own, c)) return;
      // A joined arc has two distinct ends, read in the circle's own system and then transformed.
      if (GeoIsConnected(entity)) {
        std::copy(c.start, c.start + 3, a);
        std::copy(c.end, c.end + 3, b);
        TransformPosCS(a, own, cs);
        TransformPosCS(b, own, cs);
        start = FromArray(a);
        end = FromArray(b);
        return;
      }
      // The first reference that is in range and readable serves as both start and end.
      for (const GeoRef& ref : {c.join1, c.join2})
        if (IsGeoRefInRange(ref, false) && GetGeoStartInCS(ref, cs, a)) {
          start = end = FromArray(a);
          return;
        }
      // A free circle starts and ends on its own y axis.
      a[0] = c.centre[0];
      a[1] = c.centre[1] + c.radius;
      a[2] = c.centre[2];
      TransformPosCS(a, own, cs);
      start = end = FromArray(a);
      return;
    }
    case kGeoCurve:
      // The two ends are read independently, so one may be set while the other keeps the caller's
      // value.
      if (GeoIsConnected(entity)) {
        if (GetConnectedPointInCS(entity, 1, cs, a)) start = FromArray(a);
        if (GetConnectedPointInCS(entity, 2, cs, b)) end = FromArray(b);
      } else {
        if (GetGeoStartInCS(entity, cs, a)) start = FromArray(a);
        if (GetGeoEndInCS(entity, cs, b)) end = FromArray(b);
      }
      return;
    default:
      return;
  }
}

// Walks the elements once, carrying the source and end direction of the one before. The profile is
// taken as a ring, so the last element precedes the first.
void FindProfileSplitPoints(CPath& profile, int16_t cs, std::vector<int32_t>* joints,
                            std::vector<int32_t>* points, std::vector<int32_t>* corners) {
  if (joints) joints->clear();
  if (points) points->clear();
  if (corners) corners->clear();
  const int32_t c = profile.count();
  if (c <= 0) return;
  CFeature f, last;
  profile.get(c - 1, last);
  TPt3d incoming{0, 0, 0};
  // If this direction cannot be read it stays zero and element 0 is not counted as a corner.
  if (corners && last.tangent_at(1, incoming)) incoming = Unit(incoming);
  GeoRef prevRef = *last.ref();
  std::vector<GeoRef> selectedPoints;
  if (points) GetGeoSelectList().CollectOfKind(kGeoPoint, selectedPoints);
  for (int32_t i = 0; i < c; ++i) {
    if (!profile.get(i, f)) continue;
    GeoRef src = *f.ref();
    // The inherited source is stored in prevRef too, so a run of elements without a source passes
    // it along.
    if (src.type == kGeoNone) src = prevRef;
    prevRef = src;
    TPt3d s{0, 0, 0}, e{0, 0, 0};
    bool known = false;
    if (src.type == kGeoLine || src.type == kGeoCircle || src.type == kGeoCurve) {
      // Seeds that cannot match: an entity whose ends cannot be read is no joint.
      s = e = TPt3d{HUGE_VAL, HUGE_VAL, HUGE_VAL};
      GetGeoEndPointsInCS(src, cs, s, e);
      known = true;
    }
    const TPt3d at = f.start();
    // When one source curve is spread over several elements, those starting inside it do not match
    // its ends and give no joint.
    if (known && (Matches(at, s) || Matches(at, e))) {
      if (joints) joints->push_back(i);
      if (points) {
        for (const GeoRef& pt : selectedPoints) {
          double p[3];
          if (GetGeoStartInCS(pt, cs, p) && Matches(at, FromArray(p))) {
            points->push_back(i);
            // One match is enough; going on would enter the same index twice where selected points
            // coincide.
            break;
          }
        }
      }
      if (corners) {
        TPt3d t{0, 0, 0};
        if (f.tangent_at(0, t)) {
          t = Unit(t);
          const TPt3d x{incoming.y * t.z - incoming.z * t.y, incoming.z * t.x - incoming.x * t.z,
                        incoming.x * t.y - incoming.y * t.x};
          // For unit vectors this is the squared sine of the turn, so the limit is a sine of about
          // 0.0045, or roughly a quarter of a degree.
          if (x.x * x.x + x.y * x.y + x.z * x.z > 0.00002) corners->push_back(i);
        }
      }
    }
    // Updated for elements that are not joints as well, since the next one must be compared with
    // its direct neighbour.
    if (corners) {
      TPt3d t{0, 0, 0};
      if (f.tangent_at(1, t)) incoming = Unit(t);
    }
  }
}

// With no usable points, two profiles with 8 and 5 joints but 4 corners each are split at their
// corners.
ProfileSplitKind ChooseProfileSplitKind(const std::vector<ProfileSplitLists>& lists) {
  if (lists.empty()) return ProfileSplitKind::kNone;
  auto sameCount = [&](const std::vector<int32_t> ProfileSplitLists::*list) {
    const size_t k = (lists[0].*list).size();
    // A count of zero shared by all profiles would give no spans, so it does not qualify.
    if (k == 0) return false;
    for (const ProfileSplitLists& l : lists)
      if ((l.*list).size() != k) return false;
    return true;
  };
  bool pointsUsable = sameCount(&ProfileSplitLists::points);
  // Every corner must be a split point, in order, or a span would cut across a corner.
  for (size_t i = 0; pointsUsable && i < lists.size(); ++i) {
    const std::vector<int32_t>& pts = lists[i].points;
    // One forward pass checks the order. Corners 0, 3, 6 fit points 0, 2, 3, 6, but with points 0,
    // 2, 6 the search for 3 runs off the end and the points are dropped.
    size_t at = 0;
    for (int32_t corner : lists[i].corners) {
      while (at < pts.size() && pts[at] != corner) ++at;
      if (at == pts.size()) {
        pointsUsable = false;
        break;
      }
      ++at;
    }
  }
  if (pointsUsable) return ProfileSplitKind::kPoints;
  if (sameCount(&ProfileSplitLists::corners)) return ProfileSplitKind::kCorners;
  if (sameCount(&ProfileSplitLists::joints)) return ProfileSplitKind::kJoints;
  return ProfileSplitKind::kNone;
}

// Returns a reference into lists, which must outlive its use. kNone would also get the joints, but
// LoftInSpans leaves before asking.
const std::vector<int32_t>& SplitListOf(const ProfileSplitLists& lists, ProfileSplitKind kind) {
  switch (kind) {
    case ProfileSplitKind::kPoints:
      return lists.points;
    case ProfileSplitKind::kCorners:
      return lists.corners;
    default:
      return lists.joints;
  }
}

// With 6 elements and splits 1 and 4, span 0 is 1, 2, 3 and span 1 is 4, 5, 0. Splits must lie
// below the element count, or the loop would not meet its end.
void CopyProfileSpan(CPath& profile, const std::vector<int32_t>& splits, int32_t m, CPath& span) {
  const int32_t c = profile.count();
  const int32_t k = int32_t(splits.size());
  if (c <= 0 || k <= 0 || m < 0 || m >= k) return;
  const int32_t from = splits[size_t(m)];
  const int32_t to = splits[size_t((m + 1) % k)];
  CFeature f;
  int32_t i = from;
  // The test comes last because with one split from equals to, and the whole ring must still be
  // copied.
  do {
    if (profile.get(i, f)) span.append(f);
    i = (i + 1) % c;
  } while (i != to);
}

void LoftBodyFromProfiles(bool closed) {
  Paths p;
  const int16_t n = CollectProfilePaths(false, true, nullptr, true, nullptr, p.cs, p.paths);
  if (n <= 1) {
    OK_Alert(int16_t(56), int16_t(16));
    return;
  }
  // Closing the loft back to the first profile takes at least three of them.
  if (n == 2 && closed) {
    OK_Alert(int16_t(56), int16_t(17));
    return;
  }
  const int64_t id = LoftInSpans(p, closed, true);
  if (id < 0) {
    OK_Alert(int16_t(56), int16_t(18));
    return;
  }
  // LoftInSpans has already reverted its undo state here.
  if (id == 0) return;
  const int32_t solid = CommitLoftBody(CBiId{uint64_t(id)}, 41, 5);
  if (solid <= 0) {
    RevertLastUndo();
    return;
  }
  RecordLoftInputs(solid, closed, true);
}

// Whichever way it returns false, no undo state remains, so the caller can start afresh with the
// whole profiles.
bool LoftSheetInSpans(bool closed, bool openAllowed) {
  Paths p;
  const int16_t n = CollectProfilePaths(openAllowed, true, nullptr, true, nullptr, p.cs, p.paths);
  if (n <= 1) return false;
  const int64_t id = LoftInSpans(p, closed, false);
  if (id <= 0) return false;
  const int32_t solid = CommitLoftBody(CBiId{uint64_t(id)}, 41, 5);
  if (solid <= 0) {
    RevertLastUndo();
    return false;
  }
  RecordLoftInputs(solid, closed, false);
  return true;
}

void LoftSheetFromProfiles(bool closed) {
  bool openAllowed = false;
  {
    OwnedHandle shapes;
    // Only the count matters here; it decides whether open profiles are accepted by both loft
    // methods below.
    openAllowed = BuildSelectedShapes(&shapes.h, false, true, false, false, false, false, false,
                                      false) > 0;
  }
  if (LoftSheetInSpans(closed, openAllowed)) return;
  OwnedHandle refs;
  // The shapes are handed to the modeller here and lofted by the single call below.
  const int16_t d = BuildProfileShapes(openAllowed, true, true, &refs.h, nullptr);
  if (d < 2) {
    OK_Alert(int16_t(56), int16_t(d == 1 ? 24 : 19));
    return;
  }
  CBiId id;
  {
    ProgressScope progress = ProgressScope::ByKey(22, 0);
    id = BiShapeLoft(1, closed ? 1 : 0, 0);
  }
  if (BiError() != 0 || id == 0) return;
  // Pushed after the modeller has succeeded, unlike in LoftInSpans, so the return above has
  // nothing to revert.
  PushUndoState(10);
  const int32_t solid = CommitLoftBody(id, 42, 4);
  if (solid <= 0) {
    RevertLastUndo();
    return;
  }
  // Records the references gathered along with the shapes rather than reading the selection again
  // as RecordLoftInputs does.
  RecordLoftedSheet(solid, closed ? 1 : 0, refs.h);
  InvalSolidBox(solid);
}
