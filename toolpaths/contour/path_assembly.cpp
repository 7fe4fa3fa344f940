/*
 * Stores the shapes of region sets as a contour operation's toolpath, then reads that path back
 * and rebuilds it from its runs of genuine contour features. Each group of motion features between
 * jump markers is given a start, rotated to it if closed, and split into runs. The features beside
 * a run decide whether an edge is kept or a detour along a boundary is added. Rebuilding deletes
 * the stored path, so it works from a scratch copy taken first. Stamped feature indices link a
 * run's features to the region sets, so those sets must keep their numbering until assembly is
 * done.
 */
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/path_assembly.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/links/tool_bracket.h"

namespace {

constexpr double kAngleTolDeg = 2.6e-7 * 180.0 / 3.14159265358979323846;

bool IsEdge(const CFeature& f) { return IsReaderMotion(f) && FeatureHasFlag4(f); }
bool IsArc(const CFeature& f) { return f.type == kFeatCircle; }

// The derivative is not normalised. That is enough here, because callers use only the sign of dot
// and cross products.
TPt3d EndTangent(const CFeature& f) {
  TPt3d t{0, 0, 0};
  f.deriv_at(1.0, t);
  return t;
}
TPt3d StartTangent(const CFeature& f) {
  TPt3d t{0, 0, 0};
  f.deriv_at(0.0, t);
  return t;
}
double Dot2(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y; }
// Z is ignored, so a point matches a feature at any height. The callers that need a level set Z
// themselves.
double Dist2(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nearest point of the path to p: feature index and parameter; index -1 for no motion.
LoopStart NearestOnPath(CPath& path, const TPt3d& p, double* distance) {
  LoopStart best{-1, 0};
  double bestD = 1e300;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    if (!IsReaderMotion(f)) continue;
    double t = f.param(p);
    // The projection may fall beyond the feature; clamping measures to its nearer end instead, so
    // a parameter of 1.3 becomes 1.
    t = std::fmax(0.0, std::fmin(1.0, t));
    const double d = Dist2(f.point_at(t), p);
    // The margin keeps the earlier feature on a tie. A point on the joint of features 2 and 3
    // therefore gives index 2 with parameter 1, not index 3 with parameter 0, and ChooseLoopStart
    // has to handle that case.
    if (d < bestD - 1e-12) {
      bestD = d;
      best = {i, t};
    }
  }
  if (distance) *distance = bestD;
  return best;
}

// The features of loop read once round from (start index, parameter); a start inside a feature
// splits it so that its two pieces open and close the sequence.
std::vector<CFeature> RotateLoop(const std::vector<CFeature>& loop, const LoopStart& s) {
  std::vector<CFeature> out;
  const size_t n = loop.size();
  if (n == 0) return out;
  const size_t k = size_t(std::max<int32_t>(0, std::min<int32_t>(s.index, int32_t(n) - 1)));
  // A start within 1e-9 of either end does not split, which avoids slivers; the sequence then
  // opens with the whole feature. With features A, B, C and start {1, 0.25} the result is the last
  // three quarters of B, C, A, then the first quarter of B: one feature more than the input.
  const bool split = s.parameter > 1e-9 && s.parameter < 1 - 1e-9;
  CFeature head, tail;
  if (split) {
    head = loop[k];
    head.split_at(s.parameter, nullptr, tail);
    out.push_back(tail);
  } else {
    out.push_back(loop[k]);
  }
  for (size_t i = 1; i < n; ++i) out.push_back(loop[(k + i) % n]);
  if (split) out.push_back(head);
  return out;
}

// Appends the part of shape d (a closed shape path) from a to b, every Z set to z.
void WriteDetour(CPath& d, const TPt3d& a, const TPt3d& b, double z, CPath& out) {
  ScratchPath arc;
  ShapeArcBetween(d, a, b, arc.p);
  if (arc.p.count() == 0) return;
  CPathReader reader(&arc.p);
  WritePathWithCoord(reader, out, 2, z);
}

// Borrowed sets and switches shared by the two neighbour functions; nothing here is owned, so the
// sets must outlive the assembly.
struct AssemblyInputs {
  CRgnContainer* m = nullptr;
  CRgnContainer* f1 = nullptr;
  bool keepEdges = false;
  bool noR3 = true;
  int32_t side = 0;
};

// Handles p, the feature before a run, and must be called before the run is appended to o. An edge
// is either kept whole or dropped, never replaced by a detour; anything else is offered to
// AppendBoundaryDetour, which ignores all but arcs.
void LeadingNeighbour(const AssemblyInputs& in, const CFeature& p, const CFeature& first, CPath& o) {
  if (IsEdge(p)) {
    if (in.keepEdges && TurnsToSide(p, first, in.noR3, in.side)) {
      CFeature kept = p;
      kept.set_nibble(1, 1, true);
      o.append(kept);
    }
    return;
  }
  AppendBoundaryDetour(in.m, in.f1, p, first, true, o);
}

void TrailingNeighbour(const AssemblyInputs& in, const CFeature& q, const CFeature& leading,
                       CPath& o) {
  // The run's end is taken from what o already holds, so the run must have been appended first.
  // Scanning backwards skips non-motion features, and a path without motion gets no trailing part.
  CFeature last;
  int32_t li = -1;
  for (int32_t i = o.count() - 1; i >= 0; --i) {
    o.get(i, last);
    if (IsReaderMotion(last)) {
      li = i;
      break;
    }
  }
  if (li < 0) return;
  if (IsEdge(q)) {
    if (in.keepEdges && TurnsToSide(last, q, in.noR3, in.side)) {
      CFeature kept = q;
      kept.set_nibble(1, 1, true);
      o.append(kept);
    }
    return;
  }
  // A run entered from an edge gets no detour at its end; lead is an empty feature when the run
  // has no predecessor.
  if (!IsEdge(leading)) AppendBoundaryDetour(in.m, in.f1, q, last, false, o);
}

void AssemblePathFromGroups(int16_t op, CPath& old, CPath* s1, const AssemblyInputs& in,
                            bool freeStart, const TPt3d* start) {
  const int16_t slot = GetOpDataIndex(op);
  DeleteStoredPath(kOpPathToolpath, slot);
  CPath t;
  if (!t.open_ex(kOpPathToolpath, slot, false, 1, 0)) return;
  CPathReader reader(&old);
  reader.reset();
  ScratchPath group;
  int32_t marker = DummyFeature;
  while (true) {
    group.p.clear();
    if (!ReadJumpGroup(reader, group.p, marker)) break;
    std::vector<CFeature> loop = ReadElements(group.p);
    if (std::none_of(loop.begin(), loop.end(), IsContourRunFeature)) continue;
    TPt3d a, b;
    group.p.first_point(&a, nullptr);
    group.p.last_point(&b, nullptr);
    const bool closed = SamePoint3d(a, b);
    const LoopStart ls = ChooseLoopStart(group.p, freeStart, start, s1);
    // An open group cannot wrap: it loses the features before the start index and begins with a
    // whole feature, whatever the parameter.
    if (closed) loop = RotateLoop(loop, ls);
    else loop.erase(loop.begin(), loop.begin() + std::min<size_t>(size_t(std::max(0, ls.index)), loop.size()));
    // Taken after the rotation or trimming, since a split adds a feature and the erase removes
    // some.
    const size_t n = loop.size();
    // The group's own marker goes in front of its first run only; later runs of the group are
    // written behind NextLevJmpStart.
    int32_t l = marker;
    size_t i = 0;
    while (i < n) {
      if (!IsContourRunFeature(loop[i])) {
        ++i;
        continue;
      }
      // The run is the longest stretch i to j without wrapping, so a run lying across the end of
      // the loop would come out as two. ChooseLoopStart avoids this where it picks run starts.
      size_t j = i;
      while (j + 1 < n && IsContourRunFeature(loop[j + 1])) ++j;
      ScratchPath o;
      AppendCToolMarker(o.p, l);
      AppendCToolMarker(o.p, EndJump);
      // In a closed group the neighbours wrap: with n = 4 and a run 0 to 2, feature 3 is both lead
      // and trail. In an open group a run touching an end has no neighbour there.
      const bool hasLead = closed || i > 0;
      const bool hasTrail = closed || j + 1 < n;
      CFeature lead;
      lead.set_type(kFeatNothing);
      if (hasLead) {
        lead = loop[(i + n - 1) % n];
        LeadingNeighbour(in, lead, loop[i], o.p);
      }
      for (size_t k = i; k <= j; ++k) o.p.append(loop[k]);
      if (hasTrail) TrailingNeighbour(in, loop[(j + 1) % n], lead, o.p);
      l = NextLevJmpStart;
      {
        PathBuffer buffer(&t, PathBufParams(0, 1, 1, xAccuracy, kAngleTolDeg));
        CFeature f;
        for (int32_t k = 0; k < o.p.count(); ++k) {
          o.p.get(k, f);
          buffer.add(f);
        }
      }
      i = j + 1;
    }
  }
  // The closing marker pair is written only behind real content; if no group held a run, the
  // stored path stays empty.
  if (t.count() > 0) {
    AppendCToolMarker(t, NextShapeJmpStart);
    AppendCToolMarker(t, EndJump);
  }
  t.close();
}

}  // namespace

bool AppendBoundaryDetour(CRgnContainer* m, CRgnContainer* f1, const CFeature& arc, const CFeature& runEnd,
                          bool leading, CPath& out) {
  if (!IsArc(arc) || RgnSetEmpty(m) || RgnSetEmpty(f1)) return false;
  // The flagged level's feature at the arc's stamped index must be a flagged arc.
  const int32_t index = arc.u.std_feat.ref.slot;
  ScratchPath x;
  // The copy in x serves only as a test that the shape at this index has moves; the detour itself
  // follows m.
  if (!CopyShapeContaining(index, f1, x.p) || x.p.has_no_moves(false)) return false;
  CFeature v;
  if (!f1->path.get(index, v) || !IsArc(v) || v.u.std_feat.generated == 0) return false;
  // Only where the path would turn back.
  const double turn = leading ? Dot2(EndTangent(arc), StartTangent(runEnd)) : Dot2(EndTangent(runEnd), StartTangent(arc));
  // The dot product is taken in plan. Directions (1, 0) then (-1, 0) give -1 and a detour; a
  // right-angle corner gives 0 and none.
  if (turn >= 0) return false;
  ScratchPath d;
  if (!CopyShapeContaining(runEnd.u.std_feat.ref.slot, m, d.p)) return false;
  const int32_t before = out.count();
  if (leading) WriteDetour(d.p, v.end(), runEnd.start(), runEnd.start().z, out);
  else WriteDetour(d.p, runEnd.end(), v.start(), runEnd.end().z, out);
  // WriteDetour may add nothing, for example when a point lies off the shape, so success is judged
  // by the growth of out.
  return out.count() > before;
}

// Assembly, region writing, start selection and shape reordering all share this test, so a change
// here alters which shapes survive as well as where runs break.
bool IsContourRunFeature(const CFeature& f) {
  return IsReaderMotion(f) && !FeatureIsMarked(f) && !FeatureHasFlag4(f);
}

void WriteRegionSetToOpPath(int16_t op, CRgnContainer* set) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return;
  DeleteStoredPath(kOpPathToolpath, slot);
  CPath out;
  if (!out.open_ex(kOpPathToolpath, slot, false, 1, 0)) return;
  if (set) {
    CFeature f;
    for (auto& region : set->regions) {
      bool first = true;
      for (CPathShape& s : region->shapes()) {
        bool genuine = false;
        for (int32_t i = s.first; i <= s.last && !genuine; ++i)
          genuine = region->path()->get(i, f) && IsContourRunFeature(f);
        if (!genuine) continue;
        // The flag is cleared only after a shape is written, so skipped shapes do not use up the
        // level marker. If the first of three shapes has no genuine feature, the second gets
        // NextLevJmpStart and the third NextShapeJmpStart.
        AppendCToolMarker(out, first ? NextLevJmpStart : NextShapeJmpStart);
        AppendCToolMarker(out, EndJump);
        s.copy_to(*region->path(), out);
        first = false;
      }
    }
  }
  // The closing pair is written even for a null set, which leaves a path of markers alone.
  AppendCToolMarker(out, NextShapeJmpStart);
  AppendCToolMarker(out, EndJump);
  out.close();
}

void AssembleContourOpPath(int16_t op, CRgnContainer* r3, CRgnContainer* m, CRgnContainer* f1) {
  if (op < 1 || op > 16000) return;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  ScratchPath old;
  {
    CPath src;
    if (!src.open_ex(kOpPathToolpath, slot, false, 0, 0)) return;
    src.copy_to(old.p);
    src.close();
  }
  trOpInfo info;
  GetOpInfo(&info, op);
  ScratchPath s1;
  bool haveS1 = false;
  TPt3d start{0, 0, 0};
  // With several shapes in the first region there is no single start to follow, so every group
  // then starts freely at its first run.
  if (!RgnSetEmpty(r3) && r3->regions.front()->shape_count() == 1) {
    CPathRgn& r = *r3->regions.front();
    r.shapes().front().copy_to(*r.path(), s1.p);
    haveS1 = s1.p.first_point(&start, nullptr);
  }
  AssemblyInputs in;
  in.m = m;
  in.f1 = f1;
  in.keepEdges = HasStockValues(info);
  // This tests the pointer, not the content: an existing but empty r3 still selects the
  // side-dependent test in TurnsToSide.
  in.noR3 = r3 == nullptr;
  in.side = GetOpToolSide(op);
  AssemblePathFromGroups(op, old.p, haveS1 ? &s1.p : nullptr, in, !haveS1, haveS1 ? &start : nullptr);
}

bool ReadJumpGroup(CPathReader& reader, CPath& out, int32_t& marker) {
  marker = DummyFeature;
  CFeature f;
  while (!reader.at_end()) {
    reader.current(f);
    if (IsReaderMotion(f)) break;
    const int32_t code = ControlCode(f);
    if (marker == DummyFeature && (code == NextLevJmpStart || code == NextShapeJmpStart || code == ForceRetractCT))
      marker = code;
    reader.next();
  }
  // The reader stops on the first non-motion feature after the group, so the next call finds that
  // group's marker. False means no motion was left, which ends the caller's loop. Features are
  // appended, so the caller clears out beforehand.
  bool copied = false;
  while (!reader.at_end()) {
    reader.current(f);
    if (!IsReaderMotion(f)) break;
    out.append(f);
    copied = true;
    reader.next();
  }
  return copied;
}

LoopStart ChooseLoopStart(CPath& group, bool freeStart, const TPt3d* start, CPath* s1) {
  std::vector<CFeature> loop = ReadElements(group);
  if (!freeStart && start) {
    double d = 0;
    LoopStart at = NearestOnPath(group, *start, &d);
    if (at.index >= 0) {
      if (at.parameter < 1 - 1e-9) return at.parameter <= 1e-9 ? LoopStart{at.index, 0} : at;
      // At a feature's end: the start of the next run after it.
      const size_t n = loop.size();
      // The first candidate, the feature directly after, is accepted even in the middle of a run;
      // later ones must begin a run. With n = 5 and index 4 the search goes 0, 1, 2, 3, 4.
      for (size_t k = 1; k <= n; ++k) {
        const size_t i = (size_t(at.index) + k) % n;
        const size_t prev = (i + n - 1) % n;
        if (IsContourRunFeature(loop[i]) && (k == 1 || !IsContourRunFeature(loop[prev])))
          return {int32_t(i), 0};
      }
    }
  }
  // A closed group's runs are maximal round its seam: a run ending at the last feature goes on
  // into the first.
  TPt3d a, b;
  const bool closed = group.first_point(&a, nullptr) && group.last_point(&b, nullptr) &&
                      std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
  const size_t n = loop.size();
  std::vector<int32_t> runStarts;
  for (size_t i = 0; i < n; ++i) {
    if (!IsContourRunFeature(loop[i])) continue;
    // In a closed group of six whose run features are 4, 5, 0 and 1, only 4 is a run start,
    // because feature 0 continues the run from 5.
    const bool afterOther = i == 0 ? !closed || !IsContourRunFeature(loop[n - 1]) : !IsContourRunFeature(loop[i - 1]);
    if (afterOther) runStarts.push_back(int32_t(i));
  }
  // A closed group made wholly of run features has no break and so no run start; it begins at 0.
  if (runStarts.empty() && std::any_of(loop.begin(), loop.end(), IsContourRunFeature)) runStarts.push_back(0);
  if (freeStart) return {runStarts.empty() ? 0 : runStarts.front(), 0};
  if (runStarts.empty()) return {0, 0};
  if (runStarts.size() == 1 || !s1) return {runStarts.front(), 0};
  // Several runs: the one whose start lies on S1 at the lowest feature index, the nearer on a tie.
  LoopStart best{runStarts.front(), 0};
  int32_t bestIndex = INT32_MAX;
  double bestD = 1e300;
  for (int32_t r : runStarts) {
    double d = 0;
    const LoopStart on = NearestOnPath(*s1, loop[size_t(r)].start(), &d);
    // Runs starting off S1 do not compete; if none lies on it, the first run is used.
    if (on.index < 0 || d > xAccuracy) continue;
    if (on.index < bestIndex || (on.index == bestIndex && d < bestD)) {
      bestIndex = on.index;
      bestD = d;
      best = {r, 0};
    }
  }
  return best;
}

bool CopyShapeContaining(int32_t index, CRgnContainer* set, CPath& out) {
  if (!set || index < 0) return false;
  for (auto& region : set->regions)
    for (CPathShape& s : region->shapes())
      if (index >= s.first && index <= s.last) {
        s.copy_to(*region->path(), out);
        return true;
      }
  return false;
}

void ShapeArcBetween(CPath& shape, const TPt3d& a, const TPt3d& b, CPath& out) {
  TPt3d s, e;
  if (!shape.first_point(&s, nullptr) || !shape.last_point(&e, nullptr)) return;
  if (std::fabs(s.x - e.x) > xAccuracy || std::fabs(s.y - e.y) > xAccuracy) return;
  double da = 0, db = 0;
  const LoopStart pa = NearestOnPath(shape, a, &da);
  const LoopStart pb = NearestOnPath(shape, b, &db);
  if (pa.index < 0 || pb.index < 0 || da > xAccuracy || db > xAccuracy) return;
  std::vector<CFeature> loop = ReadElements(shape);
  const size_t n = loop.size();
  // Walk from a's feature round to b's feature, trimming the ends.
  size_t i = size_t(pa.index);
  bool firstStep = true;
  // Up to n + 1 steps are allowed, because a's feature may be needed twice, once for each end.
  for (size_t step = 0; step <= n; ++step, i = (i + 1) % n) {
    CFeature f = loop[i];
    if (!IsReaderMotion(f)) continue;
    const bool isA = firstStep;
    // When both points share a feature, b ends the first step only if it is not behind a. With a
    // at 0.7 and b at 0.2 the output is 0.7 to 1, every other motion feature, then 0 to 0.2.
    const bool isB = int32_t(i) == pb.index && !(isA && pb.parameter < pa.parameter - 1e-12);
    const double t0 = isA ? pa.parameter : 0.0;
    const double t1 = isB ? pb.parameter : 1.0;
    firstStep = false;
    if (t1 - t0 > 1e-12) {
      if (t0 > 1e-12 || t1 < 1 - 1e-12) f.trim_to(t0, t1, nullptr, nullptr);
      out.append(f);
    }
    if (isB) return;
  }
}

bool TurnsToSide(const CFeature& e1, const CFeature& e2, bool g, int32_t d) {
  TPt3d t1 = EndTangent(e1);
  if (!g && d == 0) t1 = TPt3d{-t1.x, -t1.y, -t1.z};
  const TPt3d t2 = StartTangent(e2);
  // For e1 ending along (1, 0) and e2 starting along (0, 1), z is 1: true with g set, false
  // without it unless d is 0, where the reversal makes z -1. Parallel tangents give 0 and always
  // false.
  const double z = t1.x * t2.y - t1.y * t2.x;
  return g ? z > 0 : z < 0;
}

ContourLoopNode::ContourLoopNode() = default;
ContourLoopNode::ContourLoopNode(ContourLoopNode&& o) noexcept
    : visited(o.visited), path(o.path), columnZ(o.columnZ), parents(std::move(o.parents)),
      children(std::move(o.children)) {
  // The source gives up its path, so that only one node closes and deletes it.
  o.path = nullptr;
}
ContourLoopNode& ContourLoopNode::operator=(ContourLoopNode&& o) noexcept {
  if (this != &o) {
    if (path) {
      path->close();
      delete path;
    }
    visited = o.visited;
    path = o.path;
    o.path = nullptr;
    columnZ = o.columnZ;
    parents = std::move(o.parents);
    children = std::move(o.children);
  }
  return *this;
}
ContourLoopNode::~ContourLoopNode() {
  if (path) {
    path->close();
    delete path;
  }
}

void WriteLoopTreeToPath(std::vector<ContourLoopNode>& nodes, int32_t i, CPath& out) {
  ContourLoopNode& node = nodes[size_t(i)];
  node.visited = 1;  // guards against a cycle while the parents are written
  // Only parents are checked, so a caller must itself skip a node already visited. Two parents
  // sharing a grandparent write it once: grandparent, first parent, second parent, node.
  for (const auto& parent : node.parents)
    if (!nodes[size_t(parent.second)].visited) WriteLoopTreeToPath(nodes, parent.second, out);
  AppendCToolMarker(out, NextLevJmpStart);
  AppendCToolMarker(out, EndJump);
  if (node.path) node.path->copy_to(out);
}
