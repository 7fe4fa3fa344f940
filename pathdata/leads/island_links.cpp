/*
 * Joins, repeats and extends cut loops. Links can be written as a marked straight move, or be led
 * around islands along the shorter side of the island loop. Spring passes and the run-on from a
 * point both find the loop's element range with LoopRange, build their elements in a TempPath and
 * then copy them to out, so a failure before the copy leaves out untouched. CTool elements mark
 * where a link, spring pass or framed overlap begins and ends. Readers carry a position, so the
 * order of calls on them matters.
 */
#include "pathdata/leads/island_links.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/readers/reader_search.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One crossing of a link with an island loop. distance orders the hits along the link; shape,
// index and parameter tell where on which loop to enter or leave.
struct IslandHit {
  double distance;
  TPt3d point;
  int32_t index;
  double parameter;
  int16_t shape;
};

bool BoxesOverlapXY(const CBox3d& a, const CBox3d& b) {
  return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y;
}

// Compares per axis and ignores z, so points at different depths can match.
bool NearXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

CFeature CTool(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, {0, 0, 0}, f);
  return f;
}

// The range of the loop that holds element a: the shape holding it, else the whole path.
bool LoopRange(int32_t a, trPockShapes* shapes, CPath& path, int32_t& first, int32_t& last) {
  first = 0;
  last = path.count() - 1;
  if (shapes) {
    bool found = false;
    for (int32_t i = 0; i < shapes->count() && !found; ++i)
      if (shapes->valid_shape(i) && RegionContainsFeature(a, shapes->shape(i))) {
        first = shapes->shape(i).first;
        last = shapes->shape(i).last;
        found = true;
      }
    // The whole path is the range just when shapes is null; if shapes are given and none holds a,
    // the call fails.
    if (!found) return false;
  }
  return first >= 0 && last < path.count() && first <= last;
}

bool OffPartBoundary(const CFeature& f) {
  if (!IsMoveElemKind(f.type) || f.type == kFeatDwell) return false;
  const bool has_class = f.u.std_feat.attr != -1 && f.u.std_feat.attr_kind == 11;  // -1: no fields
  const int move_class = has_class ? f.nibble(0) : 0;
  // A class with bit 0 or bit 3 set is refused, so 1, 3 and 8 fail while 2 and 4 pass. Class 0
  // passes the next test if the element refers to no valid geometry.
  if (move_class & 0x9) return false;
  return !(move_class == 0 && IsValidGeo(f.u.std_feat.ref));
}

// The destructor closes the path, so the early returns of its users need no cleanup.
struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

}  // namespace

// Runs the reader forward from its start, so a caller that wants to read it again must reset it.
double AccumulateElems(CLoopReader& reader, const std::function<double(const CFeature&)>& measure) {
  ElemAccumulator acc{measure};
  reader.reset();
  return AccumulateRest(reader, acc);
}

std::shared_ptr<CReverseReader> MakeReverseReader(CRandomReader& reader) {
  return std::make_shared<CReverseReader>(reader, true);
}

// Both ranges follow the loop's own direction. If the one from to back to from is shorter, it is
// read in reverse, so the way still begins at from. With 70 ahead and 30 behind, the 30 are used;
// equal lengths keep the forward way.
std::shared_ptr<CRandomReader> ShorterLoopWay(CPathReader& reader, const CPathPos& from, const CPathPos& to) {
  std::shared_ptr<CRandomReader> fwd = MakeRangeReader(reader, from, to, true);
  std::shared_ptr<CRandomReader> back = MakeRangeReader(reader, to, from, true);
  auto length = [](const CFeature& f) { return IsMoveElemKind(f.type) ? f.length() : 0.0; };
  const double a = AccumulateElems(*fwd, length), b = AccumulateElems(*back, length);
  if (a > b) return MakeReverseReader(*back);
  fwd->reset();
  return fwd;
}

// With hits at 10, 20, 40 and 50 on a link of length 60, buffer gets 0 to 10, a way round, 20 to
// 40 and another way round. link itself is cut to 50 to 60 and left for the caller to write.
// Without hits, link and buffer stay unchanged.
void RouteAroundIslands(trPockShapes& set, CFeature& link, PathBuffer& buffer) {
  if (set.levels.size() < 2) return;
  CBox3d lbox;
  link.bbox(lbox);
  // The margin keeps the box test from dropping an island that the link touches within tolerance.
  lbox = GrowBox(lbox, xAccuracy);
  std::vector<IslandHit> recs;
  const trLevShapes& l = set.levels[1];
  for (int32_t i = std::max(0, l.first); i <= l.last && i < set.count(); ++i) {
    if (!set.valid_shape(i)) continue;
    trShape& s = set.shape(i);
    if (!s.runs.empty() || !BoxesOverlapXY(s.cached_box(set.path), lbox)) continue;
    CPockShapeReader r(set, i);
    CBox3d box;
    r.bbox_2d(box);
    FeaturePair pair;
    pair.probe = link;
    CollectLoopIntersections(r, &box, pair);
    // A loop crossed an odd number of times is touched, not passed through.
    if (pair.hits.size() % 2 != 0) continue;
    for (const LoopHit& h : pair.hits) {
      CFeature f;
      const double t = set.path.get(h.index, f) ? f.param(h.pt()) : 0;
      recs.push_back({h.distance, h.pt(), h.index, t, int16_t(i)});
    }
  }
  if (recs.empty()) return;
  // Taken in pairs, the sorted hits are the entry to and exit from one island. This needs islands
  // that do not overlap along the link, because both positions of a pair are looked up on the loop
  // of its first hit.
  std::stable_sort(recs.begin(), recs.end(),
                   [](const IslandHit& x, const IslandHit& y) { return x.distance < y.distance; });
  const GeoRef ids = link.u.std_feat.ref;
  for (size_t j = 0; j + 1 < recs.size(); j += 2) {
    CFeature front = link;
    if (j > 0) front.set_end(recs[j - 1].point, false);
    front.set_end(recs[j].point, true);
    buffer.add(front);
    CPockShapeReader r(set, recs[j].shape);
    std::shared_ptr<CRandomReader> way =
        ShorterLoopWay(r, CPathPos{recs[j].index, recs[j].parameter}, CPathPos{recs[j + 1].index, recs[j + 1].parameter});
    CFeature f;
    for (way->reset(); !way->at_end(); way->next()) {
      way->current(f);
      // The elements of the way carry the link's reference instead of the island's.
      f.u.std_feat.ref = ids;
      buffer.add(f);
    }
  }
  link.set_end(recs.back().point, false);
}

bool AppendLinkMove(CPath& out, CPath& next, int32_t mode, bool flag) {
  TPt3d a, b;
  if (!out.last_point(&a, nullptr) || !next.first_point(&b, nullptr)) return false;
  // Modes 1 and 2 get NextLevJmpStart whatever flag says; in other modes flag decides.
  out.append(CTool(mode != 1 && mode != 2 && flag ? NextShapeJmpStart : NextLevJmpStart));
  CFeature link;
  link.set_type(kFeatLine);
  link.init_attributes();
  link.set_start(a);
  link.set_end(b);
  out.append(link);
  out.append(CTool(EndJump));
  return true;
}

bool AppendLinkedPath(CPath& out, CPath& next, int32_t mode, bool flag) {
  if (!AppendLinkMove(out, next, mode, flag)) return false;
  next.copy_to(out);
  return true;
}

// Copies the loop once, from P round to P, or from P to the last element if it is open, and
// appends that copy count times between spring markers.
bool BuildSpringPasses(const TPt3d& P, int32_t a, trPockShapes* shapes, const SpringSettings& settings, CPath& path,
                       CPath& out) {
  if (settings.count <= 0 || a < 0 || a >= path.count()) return false;
  int32_t first, last;
  if (!LoopRange(a, shapes, path, first, last)) return false;
  CPathReader loop(&path, first, last);
  const bool closed = loop.is_closed();
  int32_t motions = 0;
  CFeature f;
  for (int32_t i = first; i <= last; ++i)
    if (path.type_at(i) != kFeatCTool) ++motions;

  TempPath copy;
  bool started = false;
  const int32_t n = last - first + 1;
  int32_t i = a;
  // On a closed loop the index wraps from last to first. The bound of about two laps ends the walk
  // if no element leads back to P.
  for (int32_t steps = 0; steps <= 2 * n + 1; ++steps) {
    if (!path.get(i, f)) break;
    // The copy drops custom data, so it does not hold on to the original element's pointer.
    if (f.has_custom()) {
      f.clear_custom_ptr();
      f.zero_custom();
    }
    bool stop = false;
    if (f.type == kFeatCTool) {
      copy.p.append(f);
    } else if (!started) {
      started = true;
      if (closed && motions > 1 && NearXY(f.end(), P)) {
        // The point is this element's end: the copy begins with the next element.
      } else {
        f.set_start({P.x, P.y, f.start().z});
        // A single closed element both starts and ends at P and is the whole motion of the copy.
        if (closed && motions == 1) {
          f.set_end(TPt3d{P.x, P.y, f.end().z});
          stop = true;
        }
        copy.p.append(f);
      }
    } else {
      // Back at a, its part before P is still missing, so it is added with its end cut to P. If P
      // is the start of a, the element before it already ends there and stops the walk.
      if (i == a || NearXY(f.end(), P)) {
        f.set_end(TPt3d{P.x, P.y, f.end().z});
        stop = true;
      }
      copy.p.append(f);
    }
    if (stop) break;
    if (++i > last) {
      if (!closed) break;
      i = first;
    }
  }
  TPt3d p0;
  if (!copy.p.first_point(&p0, nullptr)) return false;
  bool wrote = false;
  for (int32_t k = 0; k < settings.count; ++k) {
    // An open loop ends away from its start, so later passes need a link back. If that fails, the
    // passes already written still count as success.
    if (k > 0 && !closed && !AppendLinkMove(out, copy.p, settings.link_mode)) break;
    out.append(CTool(SpringStartCT));
    copy.p.copy_to(out);
    out.append(CTool(SpringEndCT));
    wrote = true;
  }
  return wrote;
}

bool CanOffsetFromElement(double d, int32_t a, CPath& path, bool whole) {
  if (std::fabs(d) <= xAccuracy || a < 0 || a >= path.count()) return false;
  CFeature f;
  if (!path.get(a, f)) return false;
  // Without whole the element's source is tested in its place; an element with no source is
  // accepted.
  if (!whole) {
    const int32_t id = SourceOfFeature(path, a);
    if (id < 0) return true;
    if (!path.get(id, f)) return false;
  }
  return OffPartBoundary(f);
}

bool OffsetLoopFromPoint(const TPt3d& P, int32_t a, trPockShapes* shapes, double d, CPath& path, CPath& out,
                         TPt3d& start, int32_t& index, bool framed) {
  // Set first, so that a false return hands back P and a.
  start = P;
  index = a;
  if (!CanOffsetFromElement(d, a, path, shapes == nullptr)) return false;
  int32_t first, last;
  if (!LoopRange(a, shapes, path, first, last)) return false;
  CPathReader loop(&path, first, last);
  std::shared_ptr<CRandomReader> span = MakeReaderSpanAtPoint(loop, a, P);
  TempPath run;
  TakeLength(*span, d, run.p);
  TPt3d end;
  if (!run.p.last_point(&end, nullptr)) return false;
  // The run leaves the reader one past the element where the length ran out.
  span->prev();
  index = span->index();
  start = end;
  if (framed) out.append(CTool(OverLapStartCT));
  {
    // The inner block ends the buffer's life before OverLapEndCT is appended, so anything it
    // writes on destruction comes ahead of that marker. The last argument is 2.6e-7 radians in
    // degrees, about 1.5e-5.
    PathBuffer buffer(&out, 0, xAccuracy, 2.6e-7 * 180 / kPi);
    CFeature f;
    for (int32_t i = 0; i < run.p.count(); ++i)
      if (run.p.get(i, f)) buffer.add(f);
  }
  if (framed) out.append(CTool(OverLapEndCT));
  return true;
}

bool BuildSpringPasses(const TPt3d& P, int32_t a, trPockShapes* shapes, const trOpInfo& info, CPath& path,
                       CPath& out) {
  SpringSettings s;
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  // No hook, or one that returns false, means no passes and an unchanged out.
  if (!hooks.springSettings || !hooks.springSettings(info, s)) return false;
  return BuildSpringPasses(P, a, shapes, s, path, out);
}
