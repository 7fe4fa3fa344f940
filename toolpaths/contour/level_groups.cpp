/*
 * Turns the levels of a contour process into operations, working in groups of levels.
 * CreateLevelContourOps clips each level's region when asked, BuildLevelLoopRecords cuts it into
 * nets, and LinkLevelLoops or AttachLevelLoops ties those nets to the records of the group before
 * or of the same group. Links are positions in the final record list, so records must reach that
 * list in exactly the order the links were computed for. OrderLevelRecords runs last, because it
 * follows these links to write the nets into one operation or one per chain.
 */
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/level_groups.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/contour/region_sets.h"

namespace OC = OpInfoContour;

namespace {

void AddShape(CPathRgn& region, const std::vector<CFeature>& features, bool closed, bool outer) {
  region.begin_shape(closed, outer);
  for (const CFeature& f : features) region.add(f);
  region.end_shape();
}

bool IsCheckEdge(const CFeature& f) { return IsReaderMotion(f) && FeatureHasFlag4(f); }

// Keeps the list ascending and free of duplicates; OrderLevelRecords depends on the order when it
// follows the lowest link not yet taken.
void AddIndex(std::vector<int32_t>& v, int32_t i) {
  if (std::find(v.begin(), v.end(), i) == v.end()) {
    v.push_back(i);
    std::sort(v.begin(), v.end());
  }
}

// The nets of every record (and of its attached children) into one region set.
void AddNets(LevelLoopRecord& r, CRgnContainer* set) {
  // A closed net goes in as its closed shape, an open one as its open shape. Children are visited
  // too, so the nets of attached levels land in the same operation as their parent.
  RgnContainerAdd(set, r.closed ? r.regionA : r.regionC);
  for (LevelLoopRecord& c : r.children) AddNets(c, set);
}

// Returns 0 and writes nothing when no operation could be made. The set stays the caller's to
// close either way.
int16_t WriteNetsToNewOp(int16_t process, CRgnContainer* set, std::vector<int16_t>& createdOps) {
  const int16_t op = NewOpFromProcess(process, CProcGeoID{});
  if (op <= 0) return 0;
  RefreshOpDisplay(op);
  AddOpSlotToList(op, createdOps);
  WriteRegionSetToOpPath(op, set);
  return op;
}

}  // namespace

// An empty region counts as counter-clockwise, and 1 is also the value the reader starts from.
int32_t LastShapeOrientation(CPathRgn& region) {
  if (region.shape_count() == 0) return 1;
  CPathShapeReader reader(region, region.shape_count() - 1);
  int direction = 1;
  reader.find_direction(direction);
  return direction;
}

// With setting 1 a counter-clockwise loop gives 0, with setting 0 it gives 1. Callers only compare
// the results of two records taken with the same setting.
int32_t ClassifyLevelRecord(LevelLoopRecord& record, int32_t setting) {
  return LastShapeOrientation(record.regionB) == (setting != 0 ? 1 : 0) ? 0 : 1;
}

// Z is left out on purpose of the test, since the compared records come from different levels. A
// gap of up to xAccuracy in X or Y still counts as overlap, and an empty box overlaps nothing.
bool LevelRecordsOverlap(LevelLoopRecord& a, LevelLoopRecord& b) {
  const CBox3d& x = a.regionB.bbox();
  const CBox3d& y = b.regionB.bbox();
  if (x.IsEmpty() || y.IsEmpty()) return false;
  const double t = xAccuracy;
  return x.min.x <= y.max.x + t && y.min.x <= x.max.x + t && x.min.y <= y.max.y + t && y.min.y <= x.max.y + t;
}

namespace {
bool RegionsMeet(CPathRgn& a, CPathRgn& b) {
  RgnBoolStatus status;
  RgnBoolOptions options;
  options.tolerance = xAccuracy;
  CPathRgn out;
  // The boolean works on copies, so the records keep their regions whatever it does to its
  // operands. A reported crossing counts as meeting even when no shape results.
  CPathRgn ca(a), cb(b);
  RgnIntersect(status, ca, cb, out, options);
  return out.shape_count() > 0 || status.crossed;
}
}  // namespace

// The final list holds previous from base on, then fresh. With base 3 and two previous records,
// previous 1 is at position 4 and fresh 0 at position 5, and each of the two gets the other's
// position.
void LinkLevelLoops(int32_t setting, int32_t base, LevelRecords& previous, LevelRecords& fresh) {
  const int32_t np = int32_t(previous.size());
  int32_t pendingP = -1, pendingN = -1;
  auto link = [&](int32_t p, int32_t n) {
    AddIndex(previous[size_t(p)].links, base + np + n);
    AddIndex(fresh[size_t(n)].links, base + p);
  };
  for (int32_t p = 0; p < np; ++p) {
    LevelLoopRecord& P = previous[size_t(p)];
    for (int32_t n = 0; n < int32_t(fresh.size()); ++n) {
      LevelLoopRecord& N = fresh[size_t(n)];
      if (ClassifyLevelRecord(P, setting) != ClassifyLevelRecord(N, setting) || !LevelRecordsOverlap(P, N))
        continue;
      // The costly intersection runs only when both nets are open; one closed net is enough to
      // link the pair.
      if (P.closed || N.closed || RegionsMeet(P.regionA, N.regionA)) {
        link(p, n);
      } else {
        pendingP = p;
        pendingN = n;
      }
    }
  }
  // Of the pairs that passed the class and box tests but did not meet, only the last one is
  // linked, one for the whole call and not one per record.
  if (pendingP >= 0) link(pendingP, pendingN);
}

// The first matching parent that is closed or meets the net wins, then the last one that only
// overlaps, then simply the last previous record. So every fresh record finds a parent as long as
// previous is not empty.
void AttachLevelLoops(int32_t setting, LevelRecords& previous, LevelRecords& fresh) {
  if (previous.empty()) return;
  for (LevelLoopRecord& N : fresh) {
    int32_t chosen = -1, fallback = -1;
    for (int32_t p = 0; p < int32_t(previous.size()) && chosen < 0; ++p) {
      LevelLoopRecord& P = previous[size_t(p)];
      if (ClassifyLevelRecord(P, setting) != ClassifyLevelRecord(N, setting) || !LevelRecordsOverlap(P, N))
        continue;
      if (P.closed || RegionsMeet(N.regionA, P.regionA)) chosen = p;
      else fallback = p;
    }
    if (chosen < 0) chosen = fallback >= 0 ? fallback : int32_t(previous.size()) - 1;
    // Stores a copy, so the fields of the fresh record must be final before this call.
    previous[size_t(chosen)].children.push_back(N);
  }
}

void OrderLevelRecords(LevelRecords& records, int16_t process, std::vector<int16_t>& createdOps) {
  if (records.empty()) return;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return records[a].group < records[b].group; });
  if (info.get(OC::kOpPerChain) == 0) {
    CRgnContainer* set = nullptr;
    OpenRgnPath(&set, 2, -1, 1, true);
    for (size_t i : order) AddNets(records[i], set);
    WriteNetsToNewOp(process, set, createdOps);
    CloseRgnPath(&set);
    return;
  }
  // One operation per chain: from each record not yet taken (first group first) down through the
  // first record of its links not yet taken.
  for (size_t start : order) {
    if (records[start].visited) continue;
    CRgnContainer* set = nullptr;
    OpenRgnPath(&set, 2, -1, 1, true);
    int32_t r = int32_t(start);
    while (r >= 0) {
      LevelLoopRecord& rec = records[size_t(r)];
      rec.visited = 1;
      AddNets(rec, set);
      int32_t next = -1;
      for (int32_t l : rec.links)
        if (l >= 0 && l < int32_t(records.size()) && !records[size_t(l)].visited) {
          next = l;
          break;
        }
      r = next;
    }
    WriteNetsToNewOp(process, set, createdOps);
    CloseRgnPath(&set);
  }
}

namespace {
// The detour of a net's end along the boundary, appended to the piece.
void AppendNetDetour(CRgnContainer* m, CRgnContainer* set1, const CFeature& arc, const CFeature& runEnd,
                     bool leading, std::vector<CFeature>& piece) {
  // The detour is built in full in a scratch path before anything is appended: runEnd may refer to
  // the last feature of piece, and growing piece could invalidate it.
  ScratchPath detour;
  if (!AppendBoundaryDetour(m, set1, arc, runEnd, leading, detour.p)) return;
  CFeature f;
  for (int32_t i = 0; i < detour.p.count(); ++i)
    if (detour.p.get(i, f)) piece.push_back(f);
}
}  // namespace

void BuildLevelLoopRecords(CPathRgn& levelRegion, const trOpInfo& info, int32_t tool, CRgnContainer* m,
                           CRgnContainer* set1, LevelRecords& out) {
  const bool stock = HasStockValues(info);
  const int32_t corner = GetOpInfoSetting(info, tool) != 0 ? 1 : 0;
  const double z = levelRegion.z();
  for (int32_t s = 0; s < levelRegion.shape_count(); ++s) {
    const CPathShape shape = levelRegion.shapes()[size_t(s)];
    std::vector<CFeature> loop;
    CFeature f;
    // Only motion features take part; markers and other records of the path are left out, and a
    // shape without motions gives no net.
    for (int32_t i = shape.first; i <= shape.last; ++i)
      if (levelRegion.path()->get(i, f) && IsReaderMotion(f)) loop.push_back(f);
    const size_t n = loop.size();
    if (n == 0) continue;
    // The whole loop, counter-clockwise.
    CPathRgn whole(1, z);
    AddShape(whole, loop, shape.closed != 0, true);
    if (LastShapeOrientation(whole) != 1) {
      // Reversing a loop means both the order of the features and each feature itself. Only the
      // copy in whole is turned; the nets below are cut from loop and keep its direction.
      std::vector<CFeature> rev(loop.rbegin(), loop.rend());
      for (CFeature& g : rev) g.reverse();
      whole.reset(1, z);
      AddShape(whole, rev, shape.closed != 0, true);
    }
    // Walk from the first run start round the loop.
    size_t begin = 0;
    bool anyRun = false;
    // A run start is a run feature whose predecessor is none. Starting there keeps a run that
    // passes the end of the array in one piece: with run, run, mark, run the walk begins at index
    // 3 and takes 3, 0, 1 as one net.
    for (size_t i = 0; i < n; ++i)
      if (IsContourRunFeature(loop[i]) && !IsContourRunFeature(loop[(i + n - 1) % n])) {
        begin = i;
        anyRun = true;
        break;
      }
    // No run start means that the features are all run features or none is. In the first case the
    // whole loop becomes one net without end pieces, in the second there is nothing to cut.
    if (!anyRun && !std::any_of(loop.begin(), loop.end(), IsContourRunFeature)) continue;
    size_t k = 0;
    while (k < n) {
      const size_t i0 = (begin + k) % n;
      if (!IsContourRunFeature(loop[i0])) {
        ++k;
        continue;
      }
      std::vector<CFeature> piece;
      const CFeature& lead = loop[(i0 + n - 1) % n];
      // A net that begins after a check edge takes that edge along, marked, only when stock values
      // are set and the turn goes to the cutting side. After any other feature it gets a detour
      // along the boundary instead.
      if (anyRun && IsCheckEdge(lead)) {
        if (stock && TurnsToSide(lead, loop[i0], true, corner)) {
          CFeature kept = lead;
          kept.set_nibble(1, 1, true);
          piece.push_back(kept);
        }
      } else if (anyRun) {
        AppendNetDetour(m, set1, lead, loop[i0], true, piece);
      }
      size_t j = k;
      while (j < n && IsContourRunFeature(loop[(begin + j) % n])) piece.push_back(loop[(begin + j++) % n]);
      if (anyRun) {
        // With a run start, the feature just before begin is not a run feature, so j stops below n
        // and trail is never part of a run.
        const CFeature& trail = loop[(begin + j) % n];
        if (IsCheckEdge(trail)) {
          if (stock && TurnsToSide(piece.back(), trail, true, corner)) {
            CFeature kept = trail;
            kept.set_nibble(1, 1, true);
            piece.push_back(kept);
          }
        } else {
          AppendNetDetour(m, set1, trail, piece.back(), false, piece);
        }
      }
      k = j;
      LevelLoopRecord rec;
      // Decided by the end points after edges and detours were added, so a net can be closed
      // although its run alone was not.
      rec.closed = SamePoint3d(piece.front().start(), piece.back().end()) ? 1 : 0;
      rec.regionA.reset(1, z);
      rec.regionB.reset(1, z);
      rec.regionC.reset(1, z);
      // The outer flag of the source shape is kept only for a closed net; an open one is entered
      // as outer.
      AddShape(rec.regionA, piece, rec.closed != 0, rec.closed ? shape.outer != 0 : true);
      rec.lastShapeA = rec.regionA.shape_count() - 1;
      rec.regionB = whole;
      AddShape(rec.regionC, piece, false, true);
      out.push_back(std::move(rec));
    }
  }
}

int16_t CreateLevelContourOps(int16_t process, CRgnContainer* p, CRgnContainer* m, ContourRegionSets& sets,
                              std::vector<double> levels, std::vector<bool> levelFlags,
                              std::vector<int16_t>& createdOps) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const int32_t tool = GetProcessTool(process);
  CRgnContainer* set1 = sets[1];
  if ((RgnSetEmpty(p) && RgnSetEmpty(set1)) || (!levelFlags.empty() && levelFlags.size() != levels.size()))
    return -5265;
  const int32_t setting = GetOpInfoSetting(info, tool) != 0 ? 1 : 0;
  const double radius = GetMTlRad(tool);
  const double reduction = GetRadiusLessStep(tool, info);
  LevelRecords done, current;
  int32_t w = 0;
  // Levels wait here until an unflagged one arrives and are then taken from the back. For levels
  // A, B, C, D with B and C flagged, A forms a group alone, then D, C, B form the next.
  std::deque<double> deque;
  for (size_t i = 0; i < levels.size(); ++i) {
    deque.push_back(levels[i]);
    if (!levelFlags.empty() && levelFlags[i]) continue;
    // Collects the open nets of this group so far; flagged regions of the later levels in the
    // group are merged with them.
    CRgnContainer* e = nullptr;
    OpenRgnPath(&e, 2, -1, 1, true);
    bool first = true;
    while (!deque.empty()) {
      const double z = deque.back();
      deque.pop_back();
      CPathRgn* found = p ? p->find_level(z) : nullptr;
      if (!found) continue;
      CPathRgn r(*found);
      CPathRgn* flagged = set1 ? set1->find_level(z) : nullptr;
      if (info.get(OC::kFlaggedLevels) != 0 && flagged) {
        CPathRgn s(*flagged);
        for (auto& region : e->regions) {
          // Only nets at this level or below it, within a small tolerance, are merged in.
          if (region->z() > s.z() + 0.04 * xAccuracy) continue;
          region->mark_all();
          MergeFlaggedShapes(s, *region, radius);
        }
        CPathRgn t(s.direction(), s.z());
        CIndexStamper stamper;
        // A negative reduction is ignored: radius 5 with reduction 0.5 offsets by 4.5, with
        // reduction -1 by 5.
        s.offset_to(t, radius - std::max(0.0, reduction), 0, nullptr, &stamper);
        RgnBoolStatus status;
        RgnBoolOptions options;
        options.tolerance = xAccuracy / 100;
        CPathRgn clipped;
        RgnIntersect(status, t, r, clipped, options);
        r = clipped;
      }
      LevelRecords fresh;
      BuildLevelLoopRecords(r, info, tool, m, set1, fresh);
      // Stays true until a level of the group yields a net, so the first such level supplies the
      // parents and the group number is spent only then.
      if (first) {
        if (!fresh.empty()) {
          first = false;
          ++w;
        }
        // Must run before current moves to done: done.size() is the position its first record is
        // about to get, and fresh follows right behind.
        if (!current.empty()) LinkLevelLoops(setting, int32_t(done.size()), current, fresh);
        for (LevelLoopRecord& rec : fresh) {
          RgnContainerAdd(e, rec.regionC);
          rec.group = w;
        }
        for (LevelLoopRecord& rec : current) done.push_back(std::move(rec));
        current = std::move(fresh);
      } else if (!fresh.empty()) {
        for (LevelLoopRecord& rec : fresh) {
          // Set before attaching, because the parent stores a copy of the record.
          rec.group = w;
          RgnContainerAdd(e, rec.regionC);
        }
        AttachLevelLoops(setting, current, fresh);
      }
    }
    CloseRgnPath(&e);
  }
  // The last group has no successor to push it out, so it is moved here.
  for (LevelLoopRecord& rec : current) done.push_back(std::move(rec));
  OrderLevelRecords(done, process, createdOps);
  return 0;
}
