/*
 * Turns the plunge points collected by a pocket or contour creator into drilling operations, and
 * reroutes milling toolpaths so that they enter through the drilled holes. Entries arrive as a
 * tree of views and are flattened into pairs of view and index; the pairs point into the caller's
 * views and must not outlive them. The settings are shared by the whole module and must be set
 * before entries are thinned or plunges moved, since both take their distance from them. When
 * BuildPreDrillOps cannot build an operation, it marks it failed and its stored paths are deleted.
 */
#include "toolpaths/holes/predrill.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "toolpaths/holes/boring.h"
#include "toolpaths/holes/feature_loops.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/drill_op.h"

namespace {

struct PreDrillSettings {
  bool enabled = false;
  double overlap = 0;
  double radius = 0;
};
PreDrillSettings gSettings;

constexpr int32_t kScratchKind = 2;

bool IsMillDrillRecord(const trOpInfo& info) { return info.machineType() == 0 && info.kind() == 0; }

bool IsBoringCycle(int32_t cycle) { return cycle == 12 || cycle == 13 || cycle == 15; }

double DistXY2(const TPt3d& a, const TPt3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

void Flatten(PreDrillEntries& entries, std::vector<PreDrillEntryRef>& out) {
  for (int32_t i = 0; i < entries.count(); ++i) {
    out.emplace_back(&entries, i);
    if (PreDrillEntries* kids = entries.children(i)) Flatten(*kids, out);
  }
}

// The key of the entry's milling operation: its own, else that of the first entry of its group.
int16_t EntryOpKey(const std::vector<PreDrillEntryRef>& all, const PreDrillEntryRef& e) {
  // The group's first entry in flattened order answers even when its own key is negative too, so
  // the result can still be negative.
  const int16_t own = e.first->opKey(e.second);
  if (own >= 0) return own;
  const int16_t group = e.first->groupKey(e.second);
  for (const PreDrillEntryRef& o : all)
    if (o.first->groupKey(o.second) == group) return o.first->opKey(o.second);
  return own;
}

bool MillOpInfo(int16_t h, trOpInfo& info) {
  // The record is filled before the machine type is tested, so info can hold data even when the
  // answer is false.
  if (h <= 0 || GetOpStatus(h) == 0) return false;
  GetOpInfo(&info, h);
  return info.machineType() == 0;
}

bool IsDepthFromOpBottom(int16_t h) {
  trOpInfo info{};
  return gSettings.enabled && MillOpInfo(h, info) && IsOpBottomDepth(h);
}

// Solids are not selectable yet, so no milling operation takes its depth from them.
bool SolidsSelectedInSolidMode() { return false; }

bool IsDepthFromToolpath(int16_t h) {
  trOpInfo info{};
  if (!MillOpInfo(h, info) || info.kind() == 4) return false;
  return SolidsSelectedInSolidMode() && info.get(OpInfoPreDrill::kSolidDepth) != 0;
}

// End Z of the last move (not a rapid) of h's toolpath that ends at (x, y); 0 when none.
double ToolpathDepthAt(int16_t h, double x, double y) {
  CPath path = OpenOpToolpath(h, false);
  CFeature f;
  double z = 0;
  // Walking from the end makes the first match the last move that ends there. The 1e-10 window in
  // effect asks for the same stored coordinates, not merely a nearby point.
  for (int32_t i = path.count() - 1; i >= 0; --i) {
    if (!path.get(i, f) || f.type == kFeatRapid || f.type == kFeatRapidABC ||
        f.type == kFeatRapidIJK)
      continue;
    const TPt3d e = f.end();
    if (std::fabs(e.x - x) <= 1e-10 && std::fabs(e.y - y) <= 1e-10) {
      z = e.z;
      break;
    }
  }
  path.close();
  return z;
}

void ZeroPointZ(CFeature& f, void*, int32_t) { f.set_coord(2, 0.0); }

// The used entry nearest to p in XY within distance x; null when none.
const PreDrillEntryRef* NearestEntry(const std::vector<PreDrillEntryRef>& entries, const TPt3d& p,
                                     double x) {
  const PreDrillEntryRef* best = nullptr;
  // Starting from x squared makes the limit inclusive: with x = 5, an entry 3 and 4 away gives 25
  // <= 25 and counts. Between equally near entries the earlier one in the list stays.
  double bestD = x * x;
  for (const PreDrillEntryRef& e : entries) {
    if (!e.first->used(e.second)) continue;
    const double d = DistXY2(e.first->entryPoint(e.second), p);
    if (d <= bestD) {
      if (best && d == bestD) continue;
      best = &e;
      bestD = d;
    }
  }
  return best;
}

bool SamePoint(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

CFeature MakeMove(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

}  // namespace

std::vector<PreDrillEntryRef> FlattenEntries(PreDrillEntries& entries) {
  std::vector<PreDrillEntryRef> out;
  Flatten(entries, out);
  return out;
}

void SetPreDrillEnabled(bool on) { gSettings.enabled = on; }
void SetPreDrillOverlap(double percent) { gSettings.overlap = percent; }
void SetPreDrillRadius(double radius) { gSettings.radius = radius; }
bool PreDrillEnabled() { return gSettings.enabled; }
// Overlap 25 and radius 5 give 0.75 x 10 = 7.5. No overlap keeps centres a full diameter apart;
// 100 gives 0, and ThinEntries then drops nothing.
double PreDrillMinDistance() { return (1.0 - gSettings.overlap / 100.0) * 2.0 * gSettings.radius; }

bool IsPreDrillFromEntries(const trOpInfo& info) {
  return IsMillDrillRecord(info) && info.get(OpInfoPreDrill::kFromEntries) != 0;
}
bool IsPreDrillFromGeometry(const trOpInfo& info) {
  return IsMillDrillRecord(info) && info.get(OpInfoPreDrill::kFromGeometry) != 0;
}
bool IsPreDrillFromEntriesOnly(const trOpInfo& info) {
  return IsPreDrillFromEntries(info) && !IsPreDrillFromGeometry(info);
}

void ThinEntries(PreDrillEntries& entries) {
  // Only this view's own entries are compared; children are not looked at.
  std::vector<int32_t> order;
  for (int32_t i = 0; i < entries.count(); ++i)
    if (entries.used(i)) order.push_back(i);
  // Deepest first, so that an entry can clear only those as deep as itself or shallower.
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return entries.entryPoint(a).z < entries.entryPoint(b).z;
  });
  const double min = PreDrillMinDistance();
  const double min2 = min * min;
  for (size_t k = 0; k < order.size(); ++k) {
    // A dropped entry no longer drops others. With a minimum of 5 and entries at x = 0, 4, 8
    // getting shallower in that order, the first clears the second, and the third stays because it
    // is 8 from the first.
    if (!entries.used(order[k])) continue;
    const TPt3d p = entries.entryPoint(order[k]);
    for (size_t m = k + 1; m < order.size(); ++m)
      if (entries.used(order[m]) && DistXY2(entries.entryPoint(order[m]), p) < min2)
        entries.setUsed(order[m], false);
  }
}

void OrderEntries(int32_t first, PreDrillEntries& entries, int32_t corner, bool usedOnly) {
  const int32_t n = entries.count();
  bool any = false;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The box is taken over the same entries that will be ordered, so with usedOnly a dropped entry
  // cannot shift the starting corner.
  for (int32_t i = std::max(first, 0); i < n; ++i) {
    if (usedOnly && !entries.used(i)) continue;
    const TPt3d p = entries.entryPoint(i);
    if (!any) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      any = true;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (!any) return;
  TPt3d current{0, 0, 0};
  if (corner == 0) current = {minX, maxY, 0};
  else if (corner == 1) current = {maxX, minY, 0};

  uint32_t lastSpin = TickCount();
  for (int32_t i = std::max(first, 0); i < n; ++i) {
    if (usedOnly && !entries.used(i)) continue;
    const uint32_t now = TickCount();
    // Turns the cursor at most once in 20 ticks. The unsigned difference stays right when the tick
    // counter wraps.
    if (now - lastSpin >= 20) {
      SpinCursor(1);
      lastSpin = now;
    }
    // A selection sort: places before i are settled, and the nearest of the rest is swapped into
    // place i. The work grows with the square of the number of entries.
    int32_t best = -1;
    double bestD = 0;
    for (int32_t j = i; j < n; ++j) {
      if (usedOnly && !entries.used(j)) continue;
      // Candidates are measured by orderPoint while the walk goes on from entryPoint, so a view
      // has to keep the two in step for the order to follow the real distances.
      const double d = DistXY2(entries.orderPoint(j), current);
      if (best < 0 || d < bestD) {
        best = j;
        bestD = d;
      }
    }
    if (best != i) entries.swap(i, best);
    current = entries.entryPoint(i);
  }
}

void MarkPreDrillOpFailed(int16_t op) {
  if (op <= 0) return;
  // The status is set before the slot is looked up, so an operation without a data slot is still
  // marked.
  SetOpStatus(op, 1);
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return;
  DeleteStoredPath(int16_t(kOpPathToolpath), slot);
  DeleteStoredPath(int16_t(kOpPathSecond), slot);
  DeleteStoredPath(int16_t(kOpPathPatternSource), slot);
}

std::vector<TPt3d> UsedEntryHoles(const trOpInfo& info, PreDrillEntries& entries) {
  std::vector<TPt3d> out;
  const std::vector<PreDrillEntryRef> all = FlattenEntries(entries);
  const bool useOpDepth = info.get(OpInfoPreDrill::kUseOpDepth) != 0;
  const double offset = info.get(OpInfoPreDrill::kDepthOffset);
  for (const PreDrillEntryRef& e : all) {
    if (!e.first->used(e.second)) continue;
    const int16_t h = GetOpNumberFromKey(EntryOpKey(all, e));
    const TPt3d p = e.first->entryPoint(e.second);
    double z = p.z;
    // The record's own bottom wins unless it asks for the operation's depth; failing both tests
    // below, the entry keeps its own Z. The offset is signed and added in every case: a depth of
    // -10 with an offset of -2 drills to -12.
    if (!useOpDepth) {
      z = info.get(OpInfoMill::kBottomZ);
    } else if (IsDepthFromOpBottom(h)) {
      trOpInfo hInfo{};
      GetOpInfo(&hInfo, h);
      z = hInfo.get(OpInfoMill::kBottomZ);
    } else if (IsDepthFromToolpath(h)) {
      z = ToolpathDepthAt(h, p.x, p.y);
    }
    out.push_back({p.x, p.y, z + offset});
  }
  return out;
}

bool BuildPreDrillFromEntries(int16_t op, PreDrillEntries& entries) {
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  trOpInfo info{};
  GetOpInfo(&info, op);
  // The holes are worked out before the pattern is opened, so an empty list returns without
  // touching the stored pattern.
  const std::vector<TPt3d> holes = UsedEntryHoles(info, entries);
  if (holes.empty()) return false;
  CPath pattern;
  if (!OpenNewPatternSource(op, pattern)) return false;
  for (const TPt3d& p : holes) {
    CFeature f;
    f.set_type(kFeatPoint);
    f.set_start(p);
    f.set_end(p);
    pattern.append(f);
  }
  // BuildPreDrillOps sends these cycles to CreateBoringOpFromEntries, so this step serves direct
  // callers.
  if (IsBoringCycle(info.get(OpInfoDrill::kCycle))) {
    CPathReader reader(&pattern);
    RewriteFeaturesOfType(reader, kFeatPoint, ZeroPointZ, nullptr, 0);
  }
  pattern.set_discard(false);
  if (!pattern.close()) return false;
  RebuildOpPath(op);
  return true;
}

void BuildPreDrillOps(const std::vector<PreDrillOpPair>& pairs, PreDrillEntries* entries) {
  // Unused entries count here as well; a list with nothing used is found out later, when the build
  // returns false.
  const bool haveEntries = entries && !FlattenEntries(*entries).empty();
  for (const PreDrillOpPair& pair : pairs) {
    const int16_t d = GetOpNumberFromKey(pair.fromEntries);
    const int16_t c = GetOpNumberFromKey(pair.fromGeometry);
    trOpInfo dInfo{}, cInfo{};
    if (d > 0) GetOpInfo(&dInfo, d);
    if (c > 0) GetOpInfo(&cInfo, c);
    const bool dEntries = d > 0 && IsPreDrillFromEntries(dInfo);
    const bool dGeometry = d > 0 && IsPreDrillFromGeometry(dInfo);
    const bool cGeometry = c > 0 && IsPreDrillFromGeometry(cInfo);
    // Does nothing unless c reads process geometry, so the branches below can call it without
    // testing first.
    auto rebuildC = [&] {
      if (cGeometry && !ComputePreDrillPoints(c)) MarkPreDrillOpFailed(c);
    };
    if (!haveEntries) {
      // An operation built from entries alone ends the pair here, and c is not attempted.
      if (dEntries && !dGeometry) {
        MarkPreDrillOpFailed(d);
        continue;
      }
      if (dEntries) MarkPreDrillOpFailed(d);
      if (c > 0 && !ComputePreDrillPoints(c)) MarkPreDrillOpFailed(c);
      continue;
    }
    // A boring cycle settles the pair by itself: d is bored from the used entries whatever its
    // source flags say, and c is left as it is.
    if (d > 0 && IsBoringCycle(dInfo.get(OpInfoDrill::kCycle))) {
      if (!CreateBoringOpFromEntries(d, *entries)) MarkPreDrillOpFailed(d);
      continue;
    }
    if (dEntries) {
      if (!BuildPreDrillFromEntries(d, *entries)) MarkPreDrillOpFailed(d);
      rebuildC();
    } else if (d != c) {
      rebuildC();
    } else if (cGeometry) {
      rebuildC();
    } else {
      // Reached when both keys lead to the same number and that operation reads neither source. A
      // number of 0 or below is ignored by the call.
      MarkPreDrillOpFailed(d);
    }
  }
}

void MoveOpEntriesToHoles(int16_t h, const std::vector<PreDrillEntryRef>& entries,
                          double x) {
  const int16_t slot = GetOpDataIndex(h);
  if (h <= 0 || slot < 0) return;
  const int32_t kind = GetOpPathKind(h, false);
  if (!StoredPathExists(int16_t(kind), slot)) return;
  CPath path;
  if (!path.open_ex(kind, slot, false, 1, 0)) return;
  // The path is rewritten into a scratch path, so the operation's own elements stay untouched
  // until the swap at the end.
  CPath out;
  if (!out.open(kScratchKind, -1)) {
    path.close();
    return;
  }
  const double tol = UnitTolerance();
  // pending means that the next cutting move may be a plunge; it starts true so that a path
  // without a leading rapid is covered. inZone lets a start-of-entry mark set it again. The last
  // three describe the previous rapid: whether its end was moved, where it ended originally and
  // where it ends now.
  bool pending = true, inZone = false, lastRedirected = false;
  TPt3d lastRapidEnd{0, 0, 0}, lastRapidMovedEnd{0, 0, 0};
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    const int32_t t = f.type;
    if (t == kFeatLine || t == kFeatCircle || t == kFeatSpline) {
      const TPt3d s = f.start(), e = f.end();
      // Only the first cut after a rapid or a start-of-entry mark is tested; later cuts are copied
      // unchanged even when they pass close to a hole.
      const PreDrillEntryRef* hole = pending ? NearestEntry(entries, s, x) : nullptr;
      if (hole) {
        const TPt3d p = hole->first->entryPoint(hole->second);
        const double lim = 2e-4 * tol;
        if (std::fabs(p.x - s.x) > lim || std::fabs(p.y - s.y) > lim) {
          const bool vertical = t == kFeatLine && std::fabs(s.x - e.x) <= tol &&
                                std::fabs(s.y - e.y) <= tol;
          // A vertical plunge is made at the hole instead, and the move itself becomes the link at
          // depth. A plunge from (0,0,5) to (0,0,-3) with a hole at (2,0) becomes (2,0,5) to
          // (2,0,-3), then (2,0,-3) to (0,0,-3).
          if (vertical) {
            out.append(MakeMove(kFeatLine, {p.x, p.y, s.z}, {p.x, p.y, e.z}));
            f.set_start({p.x, p.y, e.z});
          } else {
            // A ramp or arc keeps its shape; a line at its starting height leads from the hole to
            // its start.
            out.append(MakeMove(kFeatLine, {p.x, p.y, s.z}, s));
          }
        }
      }
      pending = false;
      inZone = true;
      lastRedirected = false;
    } else if (t == kFeatRapid) {
      const TPt3d s = f.start(), e = f.end();
      bool moved = false;
      // Only level or descending rapids are moved. A rising one is a retract and keeps its place.
      const PreDrillEntryRef* hole = s.z >= e.z ? NearestEntry(entries, e, x) : nullptr;
      if (hole) {
        const TPt3d p = hole->first->entryPoint(hole->second);
        const bool vertical = std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol;
        // Cross to the hole at the upper height, then drop. A rapid from (0,0,10) to (0,0,1) with
        // a hole at (2,0) becomes (0,0,10) to (2,0,10), then down to (2,0,1). After a moved rapid
        // the crossing is already done, so the other branch applies.
        if (vertical && std::fabs(s.z - e.z) > tol && !lastRedirected) {
          out.append(MakeMove(kFeatRapid, s, {p.x, p.y, s.z}));
          f.set_start({p.x, p.y, s.z});
        } else if (lastRedirected && SamePoint(s, lastRapidEnd, tol)) {
          // The rapid before was moved: start where it now ends, so the path stays joined.
          f.set_start(lastRapidMovedEnd);
        }
        f.set_end({p.x, p.y, e.z});
        moved = true;
      }
      pending = true;
      inZone = true;
      lastRedirected = moved;
      // The original end is kept beside the moved one because the next element, read from the old
      // path, still starts at the original.
      lastRapidEnd = e;
      lastRapidMovedEnd = f.end();
    } else if (t == kFeatCTool) {
      if (f.u.ctool.code == StartEntryCT && inZone) pending = true;
      // From here a start-of-entry mark has no effect until another rapid or cut has been met.
      if (f.u.ctool.code == EndEntryCT) inZone = false;
    }
    out.append(f);
  }
  // After the swap the scratch path holds the old elements and the operation's path the new ones.
  path.swap(out);
  out.close();
  path.close();
}

void MoveEntriesToHoles(PreDrillEntries& entries) {
  const std::vector<PreDrillEntryRef> all = FlattenEntries(entries);
  std::vector<int16_t> done;
  const double x = PreDrillMinDistance();
  for (const PreDrillEntryRef& e : all) {
    const int16_t h = GetOpNumberFromKey(EntryOpKey(all, e));
    // One pass handles all of an operation's plunges, so an operation owning several entries is
    // done once. The pass gets the full list, so a plunge may also move onto a hole collected for
    // another operation.
    if (h <= 0 || std::find(done.begin(), done.end(), h) != done.end()) continue;
    done.push_back(h);
    MoveOpEntriesToHoles(h, all, x);
  }
}

void CloseEntryPaths(PreDrillEntries& entries) {
  for (const PreDrillEntryRef& e : FlattenEntries(entries))
    if (CPath* p = e.first->path(e.second); p && p->is_open()) p->close();
}

bool ComputePreDrillPoints(int16_t) { return false; }
bool CreateBoringOpFromEntries(int16_t op, PreDrillEntries& entries) {
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  trOpInfo info{};
  GetOpInfo(&info, op);
  // Each used entry is a hole of the process's diameter from the record's top down to the
  // entry's depth.
  std::vector<HoleRecord> holes;
  const double top = info.get(OpInfoMill::kTopZ);
  // The Z returned here already includes the choice of depth and the offset, so it serves directly
  // as the hole's bottom.
  for (const TPt3d& p : UsedEntryHoles(info, entries)) {
    HoleRecord h{};
    h.ref = kNoGeoRef;
    h.x = p.x;
    h.y = p.y;
    h.z = top;
    h.top = top;
    h.bottom = p.z;
    h.radius = info.get(OpInfoDrill::kBoreHoleDiameter) / 2.0;
    h.rLevel = top;
    h.endLevel = top;
    holes.push_back(h);
  }
  // BoreHoles is not called with an empty list; its result of 0 counts as success.
  if (holes.empty()) return false;
  return BoreHoles(op, holes, true) == 0;
}
