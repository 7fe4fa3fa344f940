#include "toolpaths/pocket/wall_material_loops.h"
#include "pathdata/store/scratch_path.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/loops/loop_intersect.h"
#include <algorithm>
#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/pocketgraph/wall_runs.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/readers/readers_trim.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr OpInfoField<double> kPlainAllowance{3119};
constexpr OpInfoField<double> kSideOneAllowance{3334};
constexpr OpInfoField<int32_t> kDirectionChoice{3342};
constexpr OpInfoField<uint8_t> kRoundingFlag{3109};
constexpr OpInfoField<double> kDiameterFraction{3350};
constexpr int32_t kConnectorMarker = -40;

// What one call has added, so that a give-up can take it back whole.
struct CallMark {
  int32_t out_count;
  size_t record_count;
};

void Rollback(const CallMark& mark, CPath& out, std::vector<std::shared_ptr<trShape>>& records) {
  if (out.count() > mark.out_count) {
    CPath kept;
    kept.open(2, -1);
    if (mark.out_count > 0) out.copy_to(kept, 0, mark.out_count - 1);
    out.clear();
    if (kept.count() > 0) kept.copy_to(out);
    kept.close();
  }
  records.resize(mark.record_count);
}

// The side flag of a loop record: the group's when dir equals the loop's orientation, else the
// inverse; 2 when the orientation cannot be measured.
int32_t RecordSide(CPath& path, int32_t first, int32_t last, int32_t group_side, int32_t dir) {
  if (last < first) return 2;
  CPathRangeReader reader(path, {first, last});
  int orientation = 0;
  if (!reader.is_clockwise(orientation)) return 2;
  if ((orientation != 0) == (dir != 0)) return group_side;
  return group_side == 1 ? 0 : 1;
}

void AddKind3LoopRecord(std::vector<std::shared_ptr<trShape>>& records, CPath& out, int32_t first, int32_t last,
                        int32_t group, const trLoopGroup& g, int32_t group_side, int32_t dir) {
  trShape& r = AppendLoopRecord(records);
  FillLoopRecord(r, 3, RecordSide(out, first, last, group_side, dir), first, last, group, g);
  r.update_centroid(out);
}

constexpr int32_t kCapMarker = -30;
constexpr int32_t kSideLineMarker = -50;

bool CarriesCustomData(int32_t type) {
  return type == 16 || type == 18 || type == 19 || type == 28 || (type >= 34 && type <= 43);
}

void SetMarker(CFeature& f, int32_t marker) {
  f.u.std_feat.ref.slot = marker;
  f.u.std_feat.ref.type = 11;
}

// One element of a band loop holds state 1, or none holds 0, 2 or 3.
bool LoopHasLiveElement(CPath& path, int32_t first, int32_t last) {
  CFeature f;
  bool dead = false;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f)) continue;
    if (f.u.std_feat.state == 1) return true;
    if (f.u.std_feat.state == 0 || f.u.std_feat.state == 2 || f.u.std_feat.state == 3) dead = true;
  }
  return !dead;
}

// An offset side holds elements, none vanished, and not only inverted ones.
bool SideIsValid(CPath& side) {
  if (side.count() == 0) return false;
  CFeature f;
  bool all_inverted = true;
  for (int32_t i = 0; i < side.count(); ++i) {
    if (!side.get(i, f) || f.u.std_feat.state == 0) return false;
    if (f.u.std_feat.state != 2) all_inverted = false;
  }
  return !all_inverted;
}

CFeature MarkedLine(const TPt3d& a, const TPt3d& b, int32_t marker, int32_t state) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  SetMarker(f, marker);
  f.u.std_feat.state = state;
  return f;
}

CFeature CapArc(const TPt3d& centre, const TPt3d& from, const TPt3d& to, double r, int32_t direction) {
  CFeature f = MakeArcFeature(from, to, centre, r, direction);
  SetMarker(f, kCapMarker);
  f.u.std_feat.generated = 1;
  f.u.std_feat.state = 3;
  return f;
}

OffsetSettings BandSettings(double distance, int32_t side, bool sharp) {
  OffsetSettings o;
  o.distance = distance;
  o.side = side;
  o.sharpCorners = sharp ? 1 : 0;
  o.closed = 0;
  o.defaultCornerClass = 0;
  o.filletRadius = 0;
  o.cornerThreshold = 0;
  o.smallFactor = 0.0002;
  o.useSourceTangents = 0;
  o.dropNonMotion = 1;
  return o;
}

}  // namespace

bool BuildWallBand(CPath& source, const RangePair& loop, const RangePair& run, double c, int32_t s, bool sharp,
                   int32_t g, int32_t dir, CPath& bands, std::vector<RangePair>& ranges) {
  const int32_t n = loop.last - loop.first + 1;
  if (n <= 0 || run.first < loop.first || run.first > loop.last || run.last < loop.first || run.last > loop.last)
    return false;
  ScratchPath P, L, R, reversed, band, cleaned;
  CFeature f;
  for (int32_t k = run.first;; k = k == loop.last ? loop.first : k + 1) {
    // Kinds with custom data are copied without it.
    const bool raw = CarriesCustomData(source.type_at(k));
    if (raw ? source.get_raw(k, f) : source.get(k, f)) P.p.append(f);
    if (k == run.last || P.p.count() > n) break;
  }
  if (P.p.count() == 0) return false;
  const OffsetSettings settings = BandSettings(c, s, sharp);
  {
    CPathReader reader(&P.p, 0, P.p.count() - 1);
    StampPathCopy(reader, L.p, settings, false);
  }
  P.p.copy_reversed_to(reversed.p);
  {
    CPathReader reader(&reversed.p, 0, reversed.p.count() - 1);
    StampPathCopy(reader, R.p, settings, false);
  }
  const bool left_valid = SideIsValid(L.p), right_valid = SideIsValid(R.p);
  if (!left_valid && !right_valid) return false;

  CFeature run_first, run_last, a, b;
  P.p.get(0, run_first);
  P.p.get(P.p.count() - 1, run_last);
  const TPt3d run_start = run_first.start(), run_end = run_last.end();
  TPt3d p, q;
  if (!left_valid) {
    R.p.get(R.p.count() - 1, a);
    R.p.get(0, b);
    PointBackFromEnd(p, a.end(), run_start, -c);
    PointBackFromEnd(q, b.start(), run_end, -c);
    L.p.clear();
    L.p.append(MarkedLine(p, q, kSideLineMarker, 1));
  }
  if (!right_valid) {
    L.p.get(L.p.count() - 1, a);
    L.p.get(0, b);
    PointBackFromEnd(p, a.end(), run_end, -c);
    PointBackFromEnd(q, b.start(), run_start, -c);
    R.p.clear();
    R.p.append(MarkedLine(p, q, kSideLineMarker, 3));
  }
  const int32_t right_state = left_valid ? 3 : 1;
  const int32_t cap_direction = g == 1 ? dir : (dir ? 0 : 1);

  CFeature l_first, l_last, r_first, r_last;
  L.p.get(0, l_first);
  L.p.get(L.p.count() - 1, l_last);
  R.p.get(0, r_first);
  R.p.get(R.p.count() - 1, r_last);
  L.p.copy_to(band.p);
  band.p.append(CapArc(run_end, l_last.end(), r_first.start(), c, cap_direction));
  for (int32_t i = 0; i < R.p.count(); ++i) {
    R.p.get(i, f);
    f.u.std_feat.state = right_state;
    band.p.append(f);
  }
  band.p.append(CapArc(run_start, r_last.end(), l_first.start(), c, cap_direction));

  std::vector<std::pair<int32_t, int32_t>> loops;
  if (!CleanPocketLoops(band.p, g, uint32_t(dir), 0.0001, cleaned.p, loops)) return false;
  for (const auto& [first, last] : loops) {
    if (last < first || !LoopHasLiveElement(cleaned.p, first, last)) continue;
    const int32_t at = bands.count();
    cleaned.p.copy_to(bands, first, last);
    ranges.push_back({at, bands.count() - 1});
  }
  return true;
}

namespace {

// The loop's orientation (1 counter-clockwise, 0 clockwise), 2 when it cannot be measured.
int LoopOrientation(CPath& path, const RangePair& range) {
  CPathRangeReader reader(path, range);
  int o = 2;
  return reader.is_clockwise(o) ? o : 2;
}

// A region of one loop that runs with the region's direction.
void LoopRegion(CPath& path, const RangePair& range, int orientation, CPathRgn& region) {
  region.reset(orientation == 2 ? 1 : orientation, 0.0);
  CPathRangeReader reader(path, range);
  region.add_shape(reader, true, true);
}

}  // namespace

void MergeLoops(CPath& path, std::vector<RangePair>& ranges, int32_t dir) {
  ScratchPath scratch, work;
  path.copy_to(scratch.p);
  path.clear();
  std::vector<RangePair> list = ranges;
  ranges.clear();
  RgnBoolOptions options;
  options.filter = UnionHitFilter;
  options.tolerance = xAccuracy;
  options.keep_marks = 0;
  // Every combination uses up a loop, so the comparisons end; the guard only bounds a result
  // that keeps handing back further shapes.
  size_t combinations = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].first < 0) continue;
    work.p.clear();
    scratch.p.copy_to(work.p, list[i].first, list[i].last);
    list[i].first = -1;
    for (size_t j = 0; j < list.size(); ++j) {
      if (list[j].first < 0 || work.p.count() == 0) continue;
      const RangePair whole{0, work.p.count() - 1};
      const int other_o = LoopOrientation(scratch.p, list[j]);
      const int work_o = LoopOrientation(work.p, whole);
      std::vector<LoopHit> hits;
      uint8_t start_inside = 0;
      {
        CPathRangeReader w(work.p, whole), other(scratch.p, list[j]);
        w.collect_crossings(other, other_o, UnionHitFilter, false, &start_inside, hits);
      }
      if (hits.empty()) continue;
      CPathRgn a, b, result;
      LoopRegion(work.p, whole, work_o, a);
      LoopRegion(scratch.p, list[j], other_o, b);
      RgnBoolStatus status;
      if (work_o == other_o) {
        RgnUnion(status, a, b, result, options);
        list[j].first = -1;
      } else {
        if (work_o == dir)
          RgnSubtract(status, a, b, result, options);
        else
          RgnSubtract(status, b, a, result, options);
        if (status.crossed) list[j].first = -1;
      }
      if (status.error != 0 || result.shape_count() == 0) continue;
      CPath* rp = result.path();
      work.p.clear();
      const CPathShape& s0 = result.shapes()[0];
      if (s0.last >= s0.first) rp->copy_to(work.p, s0.first, s0.last);
      for (int32_t k = 1; k < result.shape_count(); ++k) {
        const CPathShape& sk = result.shapes()[size_t(k)];
        if (sk.last < sk.first) continue;
        const int32_t at = scratch.p.count();
        rp->copy_to(scratch.p, sk.first, sk.last);
        list.push_back({at, scratch.p.count() - 1});
      }
      if (++combinations > 4 * list.size() + 64) break;
      j = size_t(-1);  // compare again from the first loop
    }
    if (work.p.count() == 0) continue;
    const int32_t at = path.count();
    work.p.copy_to(path);
    ranges.push_back({at, path.count() - 1});
  }
}

namespace {

// The end of f moved by distance across its direction of travel: to the left when left is set.
TPt3d OffsetPointAlongNormal(const CFeature& f, const TPt3d& at, double distance, bool left) {
  TPt3d t{0, 0, 0};
  if (!LoopTangentAtPoint(f, at, t)) return at;
  const double len = std::hypot(t.x, t.y);
  if (len <= 0) return at;
  const double nx = -t.y / len, ny = t.x / len;
  const double k = left ? distance : -distance;
  return {at.x + k * nx, at.y + k * ny, at.z};
}

// The features of a run, in order, wrapping within the loop's range.
void CopyRun(CPath& source, const RangePair& loop, const RangePair& run, CPath& out) {
  const int32_t n = loop.last - loop.first + 1;
  CFeature f;
  int32_t copied = 0;
  for (int32_t k = run.first; copied <= n; k = k == loop.last ? loop.first : k + 1) {
    if (source.get(k, f)) out.append(f);
    ++copied;
    if (k == run.last) break;
  }
}

}  // namespace

void BuildMaterialStrips(CPath& source, const RangePair& loop, const std::vector<RangePair>& material,
                         double distance, int32_t s, bool sharp, int32_t g, int32_t dir, const trOpInfo& info,
                         int32_t tool, CPath& strips, std::vector<RangePair>& ranges) {
  const double fraction = info.get(kDiameterFraction);
  const double radius = GetMTlRad(tool);
  double h = (GetToolType(tool) == 0 && radius > 0) ? 2.0 * radius * fraction : fraction;
  h = std::max(xAccuracy, std::min(h, distance - xAccuracy));
  const double small = PartUnitsInches() ? 0.005 : 0.127;
  const bool left = s == 1;
  CFeature f;
  for (const RangePair& run : material) {
    if (run.first < loop.first || run.first > loop.last || run.last < loop.first || run.last > loop.last) continue;
    ScratchPath features, chain, marked, small_offset, reversed, strip, cleaned;
    CopyRun(source, loop, run, features.p);
    const int32_t n = features.p.count();
    if (n == 0) continue;
    // Moved positions of the run's vertices: the ends moved across, the midpoints inside.
    std::vector<CFeature> elems(static_cast<size_t>(n), CFeature{});
    for (int32_t k = 0; k < n; ++k) features.p.get(k, elems[size_t(k)]);
    std::vector<TPt3d> moved(size_t(n) + 1);
    moved[0] = OffsetPointAlongNormal(elems[0], elems[0].start(), distance, left);
    moved[size_t(n)] = OffsetPointAlongNormal(elems[size_t(n - 1)], elems[size_t(n - 1)].end(), distance, left);
    for (int32_t k = 1; k < n; ++k) {
      const TPt3d a = OffsetPointAlongNormal(elems[size_t(k - 1)], elems[size_t(k - 1)].end(), distance, left);
      const TPt3d b = OffsetPointAlongNormal(elems[size_t(k)], elems[size_t(k)].start(), distance, left);
      MidPoint3d(moved[size_t(k)], a, b);
    }
    for (int32_t k = 0; k < n; ++k) {
      CFeature e = elems[size_t(k)];
      TPt3d a, b;
      PointBackFromEnd(a, moved[size_t(k)], e.start(), h - distance);
      PointBackFromEnd(b, moved[size_t(k) + 1], e.end(), h - distance);
      e.set_start(a);
      e.set_end(b);
      if (e.type == kFeatCircle) {
        trCircleGeo arc = FeatureCircleGeo(e);
        arc.start = a;
        arc.end = b;
        arc.radius = std::hypot(a.x - arc.centre.x, a.y - arc.centre.y);
        ArcRecalcCenter(arc);
        FeatCircle& c = e.u.std_feat.feat_type.acircle;
        c.radius = arc.radius;
        c.centre[0] = arc.centre.x;
        c.centre[1] = arc.centre.y;
        c.centre[2] = arc.centre.z;
      }
      chain.p.append(e);
      CFeature m = elems[size_t(k)];
      SetMarker(m, kConnectorMarker);
      marked.p.append(m);
    }
    {
      CPathReader reader(&marked.p, 0, marked.p.count() - 1);
      StampPathCopy(reader, small_offset.p, BandSettings(small, 1 - s, sharp), false);
    }
    if (small_offset.p.count() == 0) continue;
    small_offset.p.copy_reversed_to(reversed.p);
    CFeature chain_first, chain_last, rev_first, rev_last;
    chain.p.get(0, chain_first);
    chain.p.get(chain.p.count() - 1, chain_last);
    reversed.p.get(0, rev_first);
    reversed.p.get(reversed.p.count() - 1, rev_last);
    chain.p.copy_to(strip.p);
    strip.p.append(MarkedLine(chain_last.end(), rev_first.start(), kConnectorMarker, 3));
    reversed.p.copy_to(strip.p);
    strip.p.append(MarkedLine(rev_last.end(), chain_first.start(), kConnectorMarker, 3));
    std::vector<std::pair<int32_t, int32_t>> loops;
    if (!CleanPocketLoops(strip.p, g, uint32_t(dir), 0.0001, cleaned.p, loops)) continue;
    const int32_t shift = strips.count();
    if (cleaned.p.count() > 0) cleaned.p.copy_to(strips);
    for (const auto& [first, last] : loops)
      if (last >= first) ranges.push_back({first + shift, last + shift});
  }
  if (ranges.size() > 1) MergeLoops(strips, ranges, dir);
}

void CollectStripBandHits(CPath& strips, const std::vector<RangePair>& strip_ranges, CPath& bands,
                          const std::vector<RangePair>& band_ranges, std::vector<StripBandHit>& hits) {
  hits.clear();
  CFeature f;
  FeaturePair pair;
  for (size_t si = 0; si < strip_ranges.size(); ++si) {
    const RangePair& strip = strip_ranges[si];
    for (int32_t k = strip.first; k >= 0 && k <= strip.last; ++k) {
      if (!strips.get(k, f)) continue;
      if (f.u.std_feat.ref.slot == kConnectorMarker && f.u.std_feat.ref.type == 11) continue;
      for (size_t bi = 0; bi < band_ranges.size(); ++bi) {
        const RangePair& band = band_ranges[bi];
        if (band.first < 0 || band.last < band.first) continue;
        CPathRangeReader reader(bands, band);
        pair.probe = f;
        pair.clear_carried();
        CollectLoopIntersectionsTol(reader, nullptr, pair, nullptr, 0.1 * xAccuracy);
        for (const LoopHit& h : pair.hits) {
          StripBandHit hit;
          hit.point[0] = h.point[0];
          hit.point[1] = h.point[1];
          hit.point[2] = h.point[2];
          hit.band = int16_t(bi);
          hit.band_feature = h.index;
          hit.strip = int16_t(si);
          hit.strip_feature = k;
          hits.push_back(hit);
        }
      }
    }
  }
}

bool HitsTouch(const std::vector<StripBandHit>& hits) {
  for (size_t i = 0; i < hits.size(); ++i)
    for (size_t j = i + 1; j < hits.size(); ++j)
      if (std::fabs(hits[i].point[0] - hits[j].point[0]) <= xAccuracy &&
          std::fabs(hits[i].point[1] - hits[j].point[1]) <= xAccuracy)
        return true;
  return false;
}

namespace {

constexpr double kParamMargin = 1e-7;

bool HasMarker(const CFeature& f, int32_t marker) {
  return f.u.std_feat.ref.type == 11 && f.u.std_feat.ref.slot == marker;
}

// A band feature that is the offset of a part wall: not one of the caps, side lines or connectors
// this build makes, and not carrying the material mark (offsets keep the mark of their source).
bool FollowsPlainWall(const CFeature& f) {
  return !HasMarker(f, kCapMarker) && !HasMarker(f, kConnectorMarker) && !HasMarker(f, kSideLineMarker) &&
         !FeatureIsMarked(f, false);
}

int32_t NextIn(const RangePair& r, int32_t i) { return i >= r.last ? r.first : i + 1; }
int32_t PrevIn(const RangePair& r, int32_t i) { return i <= r.first ? r.last : i - 1; }

bool ExactEnds(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

// The piece [t0, t1] of f, its ends put on the given points where they are known exactly. False
// when the piece is shorter than min_length or cannot be cut; a zero-length arc would otherwise
// read as a full circle.
bool PieceOf(CFeature f, double t0, double t1, const TPt3d* from, const TPt3d* to, double min_length,
             CFeature& out) {
  if (t1 < t0) return false;
  const double length = (t1 - t0) * f.length();
  if (length <= 0 || length < min_length) return false;
  if ((t0 > 0 || t1 < 1) && !TrimFeatureTo(f, t0, t1)) return false;
  if (ExactEnds(f)) {
    if (from) f.set_start(*from);
    if (to) f.set_end(*to);
  }
  out = f;
  return true;
}

void SetFirstStart(CPath& path, const TPt3d& p) {
  CFeature f;
  if (path.count() == 0 || !path.get(0, f)) return;
  f.set_start(p);
  path.put(0, f);
}

void SetLastEnd(CPath& path, const TPt3d& p) {
  CFeature f;
  const int32_t last = path.count() - 1;
  if (last < 0 || !path.get(last, f)) return;
  f.set_end(p);
  path.put(last, f);
}

double NearerFirst(const TPt3d& from, const TPt3d& a, const TPt3d& b, TPt3d& out) {
  const double da = std::hypot(a.x - from.x, a.y - from.y), db = std::hypot(b.x - from.x, b.y - from.y);
  out = da <= db ? a : b;
  return std::min(da, db);
}

// The point where the offset feature `a` meets the strip feature `b`, chosen near a's end: the
// single crossing, or of two the one that lies on the arc, then the one ahead along the line and
// nearer its start; of two circle crossings the one reached first from a's start. False without
// a crossing.
bool IntersectFeaturesNearEnd(const CFeature& a, const CFeature& b, TPt3d& at) {
  SolutionBlock block;
  const bool a_line = a.type == kFeatLine, b_line = b.type == kFeatLine;
  const bool a_arc = a.type == kFeatCircle, b_arc = b.type == kFeatCircle;
  if (a_line && b_line) {
    if (IntersectLineLine(FeatureLineGeo(a), FeatureLineGeo(b), 5e-5, block) < 1) return false;
    at = SolutionPoint(block, 0);
  } else if ((a_line && b_arc) || (a_arc && b_line)) {
    const trLineGeo line = FeatureLineGeo(a_line ? a : b);
    const trCircleGeo arc = FeatureCircleGeo(a_arc ? a : b);
    const int n = IntersectLineArc(line, arc, block);
    if (n < 1) return false;
    if (n == 1) {
      at = SolutionPoint(block, 0);
    } else {
      const TPt3d p[2] = {SolutionPoint(block, 0), SolutionPoint(block, 1)};
      const bool on[2] = {LocateOnArc(arc, p[0], true) != kLocOutside, LocateOnArc(arc, p[1], true) != kLocOutside};
      if (on[0] != on[1]) {
        at = on[0] ? p[0] : p[1];
      } else {
        const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
        const bool ahead[2] = {(p[0].x - line.start.x) * dx + (p[0].y - line.start.y) * dy > 0,
                               (p[1].x - line.start.x) * dx + (p[1].y - line.start.y) * dy > 0};
        if (ahead[0] != ahead[1])
          at = ahead[0] ? p[0] : p[1];
        else
          NearerFirst(line.start, p[0], p[1], at);
      }
    }
  } else if (a_arc && b_arc) {
    const trCircleGeo first = FeatureCircleGeo(a);
    const int n = IntersectArcArc(first, FeatureCircleGeo(b), block);
    if (n < 1) return false;
    at = SolutionPoint(block, 0);
    if (n == 2) {
      const TPt3d other = SolutionPoint(block, 1);
      if (SweepAngle3Pt(first.start, first.centre, other, first.direction) <
          SweepAngle3Pt(first.start, first.centre, at, first.direction))
        at = other;
    }
  } else {
    return false;
  }
  at.z = a.start().z;
  return true;
}

// The walk over the strip and band loops: hits are taken in turn, the loop following a strip from
// one hit to the next and then the band it arrives on up to its next hit, until it is back where it
// began.
class StripBandWalk {
 public:
  StripBandWalk(CPath& strips, const std::vector<RangePair>& strip_ranges, CPath& bands,
                const std::vector<RangePair>& band_ranges, std::vector<StripBandHit>& hits, int32_t g, int32_t dir,
                bool sharp, CPath& walked, std::vector<RangePair>& walked_ranges)
      : strips_(strips), strip_ranges_(strip_ranges), bands_(bands), band_ranges_(band_ranges), hits_(hits), g_(g),
        dir_(dir), sharp_(sharp), walked_(walked), walked_ranges_(walked_ranges) {
    CFeature f;
    for (const StripBandHit& h : hits_) {
      const TPt3d p{h.point[0], h.point[1], h.point[2]};
      strip_t_.push_back(strips_.get(h.strip_feature, f) ? std::clamp(f.param(p), 0.0, 1.0) : 0.0);
      band_t_.push_back(bands_.get(h.band_feature, f) ? std::clamp(f.param(p), 0.0, 1.0) : 0.0);
    }
  }

  bool Run();

 private:
  TPt3d Point(int h) const { return {hits_[size_t(h)].point[0], hits_[size_t(h)].point[1], hits_[size_t(h)].point[2]}; }
  bool Touch(const TPt3d& a, const TPt3d& b) const {
    return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
  }
  bool ValidRange(const RangePair& r) const { return r.first >= 0 && r.last >= r.first; }

  int ChooseBandHit(int band);
  bool HitIsFirstOnStrip(int candidate);
  int NextAlong(int h, bool on_strip, int also) const;
  double CopyAlong(CPath& path, const RangePair& range, int32_t from_feature, double from_t, const TPt3d& from,
                   int32_t to_feature, double to_t, const TPt3d& to, double min_length, CPath& out) const;
  bool FollowWallRun(int h, bool leaving, double remembered, CPath& out);
  void AppendStripPiece(int from, int to);
  bool GiveUp();

  CPath& strips_;
  const std::vector<RangePair>& strip_ranges_;
  CPath& bands_;
  const std::vector<RangePair>& band_ranges_;
  std::vector<StripBandHit>& hits_;
  int32_t g_, dir_;
  bool sharp_;
  CPath& walked_;
  std::vector<RangePair>& walked_ranges_;
  std::vector<double> strip_t_, band_t_;
};

// An open hit of the band: the only one, or the first in list order that is the first open hit
// along its strip stretch (from the connector before it). When no candidate passes, the first
// open one is taken, so that the walk always moves on.
int StripBandWalk::ChooseBandHit(int band) {
  std::vector<int> open;
  for (size_t k = 0; k < hits_.size(); ++k)
    if (hits_[k].band == band && hits_[k].open) open.push_back(int(k));
  if (open.empty()) return -1;
  if (open.size() == 1) return open[0];
  for (int k : open)
    if (HitIsFirstOnStrip(k)) return k;
  return open[0];
}

bool StripBandWalk::HitIsFirstOnStrip(int candidate) {
  const StripBandHit& c = hits_[size_t(candidate)];
  if (c.strip < 0 || size_t(c.strip) >= strip_ranges_.size()) return false;
  const RangePair& r = strip_ranges_[size_t(c.strip)];
  if (!ValidRange(r)) return false;
  const int32_t n = r.last - r.first + 1;
  CFeature f;
  // The stretch starts after the connector before the candidate's feature; a strip without one
  // starts at the candidate's own feature.
  int32_t start = c.strip_feature;
  for (int32_t i = c.strip_feature, step = 0; step < n; ++step) {
    i = PrevIn(r, i);
    if (strips_.get(i, f) && HasMarker(f, kConnectorMarker)) {
      start = NextIn(r, i);
      break;
    }
  }
  for (int32_t i = start, step = 0; step < n; ++step, i = NextIn(r, i)) {
    if (strips_.get(i, f) && HasMarker(f, kConnectorMarker)) return false;
    for (size_t k = 0; k < hits_.size(); ++k) {
      const StripBandHit& h = hits_[k];
      if (!h.open || h.strip != c.strip || h.strip_feature != i) continue;
      return i == c.strip_feature && strip_t_[k] >= strip_t_[size_t(candidate)] - kParamMargin;
    }
  }
  return false;
}

// The next hit after h along its strip (on_strip) or its band: on h's own feature the open hit
// with the smallest parameter beyond h's, else the one nearest the start of the first feature
// further on (wrapping within the loop) that holds one. `also` counts as open.
int StripBandWalk::NextAlong(int h, bool on_strip, int also) const {
  const StripBandHit& from = hits_[size_t(h)];
  const int loop = on_strip ? from.strip : from.band;
  const std::vector<RangePair>& ranges = on_strip ? strip_ranges_ : band_ranges_;
  if (loop < 0 || size_t(loop) >= ranges.size() || !ValidRange(ranges[size_t(loop)])) return -1;
  const RangePair& r = ranges[size_t(loop)];
  const std::vector<double>& t = on_strip ? strip_t_ : band_t_;
  auto feature_of = [&](size_t k) { return on_strip ? hits_[k].strip_feature : hits_[k].band_feature; };
  auto usable = [&](size_t k) {
    return int(k) != h && (hits_[k].open || int(k) == also) && (on_strip ? hits_[k].strip : hits_[k].band) == loop;
  };
  const int32_t own = feature_of(size_t(h));
  const double t0 = t[size_t(h)];
  int best = -1;
  for (size_t k = 0; k < hits_.size(); ++k)
    if (usable(k) && feature_of(k) == own && t[k] > t0 + kParamMargin && (best < 0 || t[k] < t[size_t(best)]))
      best = int(k);
  if (best >= 0) return best;
  const int32_t n = r.last - r.first + 1;
  for (int32_t i = own, step = 0; step < n; ++step) {
    i = NextIn(r, i);
    for (size_t k = 0; k < hits_.size(); ++k)
      if (usable(k) && feature_of(k) == i && (i != own || t[k] <= t0 + kParamMargin) &&
          (best < 0 || t[k] < t[size_t(best)]))
        best = int(k);
    if (best >= 0) return best;
  }
  return -1;
}

// The features of a loop from one point on it to another (forwards, wrapping within the range;
// the same feature with the end not ahead of the start goes once round). Pieces shorter than
// min_length are dropped. The length of the last feature copied is returned.
double StripBandWalk::CopyAlong(CPath& path, const RangePair& range, int32_t from_feature, double from_t,
                                const TPt3d& from, int32_t to_feature, double to_t, const TPt3d& to,
                                double min_length, CPath& out) const {
  CFeature f, piece;
  double last_length = 0;
  auto put = [&](const CFeature& e) {
    out.append(e);
    last_length = e.length();
  };
  if (!path.get(from_feature, f)) return 0;
  if (from_feature == to_feature && to_t > from_t) {
    if (PieceOf(f, from_t, to_t, &from, &to, min_length, piece)) put(piece);
    return last_length;
  }
  if (PieceOf(f, from_t, 1, &from, nullptr, min_length, piece)) put(piece);
  const int32_t n = range.last - range.first + 1;
  int32_t i = NextIn(range, from_feature);
  for (int32_t step = 0; i != to_feature && step < n; ++step, i = NextIn(range, i))
    if (path.get(i, f) && f.length() >= min_length) put(f);
  if (path.get(to_feature, f) && PieceOf(f, 0, to_t, nullptr, &to, min_length, piece)) put(piece);
  return last_length;
}

// The stretch of part wall at one end of a strip piece: the band is followed from hit h (forwards
// for the end the walk leaves the band at, backwards for the end it enters it at) while its
// features are offsets of plain walls, and the stretch is closed by a thin return offset that ends
// on the strip feature of the hit. out holds it running away from the hit and back; false when
// the feature at the hit is no wall, when another hit lies on the stretch, or when the return
// cannot be made.
bool StripBandWalk::FollowWallRun(int h, bool leaving, double remembered, CPath& out) {
  const StripBandHit& hit = hits_[size_t(h)];
  if (hit.band < 0 || size_t(hit.band) >= band_ranges_.size()) return false;
  const RangePair& r = band_ranges_[size_t(hit.band)];
  CFeature f, piece;
  if (!ValidRange(r) || !bands_.get(hit.band_feature, f) || !FollowsPlainWall(f)) return false;
  const double t = band_t_[size_t(h)];
  const TPt3d at = Point(h);
  auto hit_on = [&](int32_t feature, bool beyond) {
    for (size_t k = 0; k < hits_.size(); ++k) {
      if (int(k) == h || hits_[k].band != hit.band || hits_[k].band_feature != feature) continue;
      if (feature != hit.band_feature) return true;
      if (leaving ? band_t_[k] > t + kParamMargin : band_t_[k] < t - kParamMargin) return true;
      if (!beyond) return true;
    }
    return false;
  };
  ScratchPath followed, reversed, offset;
  if (hit_on(hit.band_feature, true)) return false;
  if (leaving ? PieceOf(f, t, 1, &at, nullptr, 0, piece) : PieceOf(f, 0, t, nullptr, &at, 0, piece)) {
    if (!leaving) piece.reverse();
    followed.p.append(piece);
  }
  const int32_t n = r.last - r.first + 1;
  bool stopped = false;
  for (int32_t i = hit.band_feature, step = 1; step < n; ++step) {
    i = leaving ? NextIn(r, i) : PrevIn(r, i);
    if (!bands_.get(i, f)) return false;
    if (!FollowsPlainWall(f)) {
      stopped = true;
      break;
    }
    if (hit_on(i, false)) return false;
    if (!leaving) f.reverse();
    followed.p.append(f);
  }
  // A band made of wall offsets alone gives no end to stop at.
  if (!stopped || followed.p.count() == 0) return false;

  const double step = PartUnitsInches() ? 0.001 : 0.0254;
  const double distance = remembered < step ? 0.5 * remembered : step;
  if (distance <= 0) return false;
  const int32_t k = (g_ == 1 && dir_ != 1) || (g_ != 1 && dir_ == 1) ? 1 : 0;
  followed.p.copy_reversed_to(reversed.p);
  {
    CPathReader reader(&reversed.p, 0, reversed.p.count() - 1);
    StampPathCopy(reader, offset.p, BandSettings(distance, leaving ? k : 1 - k, sharp_), false);
  }
  if (offset.p.count() == 0) return false;
  CFeature first_offset, last_offset, last_followed, strip_feature;
  offset.p.get(0, first_offset);
  followed.p.get(followed.p.count() - 1, last_followed);
  const int32_t last = offset.p.count() - 1;
  offset.p.get(last, last_offset);
  TPt3d end;
  if (strips_.get(hit.strip_feature, strip_feature) && IntersectFeaturesNearEnd(last_offset, strip_feature, end)) {
    last_offset.set_end(end);
    offset.p.put(last, last_offset);
  }
  followed.p.copy_to(out);
  CFeature join = MarkedLine(last_followed.end(), first_offset.start(), 0, 3);
  join.u.std_feat.ref = last_followed.u.std_feat.ref;
  out.append(join);
  for (int32_t i = 0; i <= last; ++i) {
    offset.p.get(i, f);
    f.u.std_feat.state = 3;
    out.append(f);
  }
  return true;
}

// The strip from hit `from` to hit `to`, with the wall stretches at its two ends, into the loop.
void StripBandWalk::AppendStripPiece(int from, int to) {
  const StripBandHit& a = hits_[size_t(from)];
  const StripBandHit& b = hits_[size_t(to)];
  ScratchPath piece, leave, enter, entering;
  const double remembered =
      CopyAlong(strips_, strip_ranges_[size_t(a.strip)], a.strip_feature, strip_t_[size_t(from)], Point(from),
                b.strip_feature, strip_t_[size_t(to)], Point(to), 0, piece.p);
  if (piece.p.count() > 0 && !Touch(Point(from), Point(to))) {
    if (FollowWallRun(from, true, remembered, leave.p)) {
      CFeature f;
      leave.p.get(leave.p.count() - 1, f);
      SetFirstStart(piece.p, f.end());
    }
    if (FollowWallRun(to, false, remembered, entering.p)) {
      entering.p.copy_reversed_to(enter.p);
      CFeature f;
      enter.p.get(0, f);
      SetLastEnd(piece.p, f.start());
    }
  }
  if (leave.p.count() > 0) leave.p.copy_to(walked_);
  if (piece.p.count() > 0) piece.p.copy_to(walked_);
  if (enter.p.count() > 0) enter.p.copy_to(walked_);
}

bool StripBandWalk::GiveUp() {
  walked_.clear();
  walked_ranges_.clear();
  SysBeep(8);
  return false;
}

bool StripBandWalk::Run() {
  std::vector<uint8_t> used(band_ranges_.size(), 0);
  for (size_t b = 0; b < band_ranges_.size(); ++b)
    if (!ValidRange(band_ranges_[b])) used[b] = 1;
  for (;;) {
    int band = -1;
    for (size_t b = 0; b < band_ranges_.size() && band < 0; ++b) {
      if (used[b]) continue;
      bool any = false, open = false;
      for (const StripBandHit& h : hits_)
        if (h.band == int(b)) {
          any = true;
          open = open || h.open;
        }
      if (open || !any) band = int(b);
    }
    if (band < 0) break;
    const int start = ChooseBandHit(band);
    if (start < 0) {
      // A band no strip crosses is a loop of its own.
      const RangePair& r = band_ranges_[size_t(band)];
      const int32_t at = walked_.count();
      bands_.copy_to(walked_, r.first, r.last);
      walked_ranges_.push_back({at, walked_.count() - 1});
      used[size_t(band)] = 1;
      continue;
    }
    hits_[size_t(start)].open = 0;
    const TPt3d origin = Point(start);
    const int32_t loop_first = walked_.count();
    // Each turn closes at least one hit, so the turns are bounded by the hits.
    int arrival = start;
    for (size_t turn = 0;; ++turn) {
      if (turn > hits_.size()) return GiveUp();
      const int along_strip = NextAlong(arrival, true, -1);
      if (along_strip < 0) return GiveUp();
      hits_[size_t(along_strip)].open = 0;
      AppendStripPiece(arrival, along_strip);
      const int along_band = NextAlong(along_strip, false, start);
      if (along_band < 0) return GiveUp();
      hits_[size_t(along_band)].open = 0;
      const StripBandHit& a = hits_[size_t(along_strip)];
      const StripBandHit& b = hits_[size_t(along_band)];
      CopyAlong(bands_, band_ranges_[size_t(a.band)], a.band_feature, band_t_[size_t(along_strip)],
                Point(along_strip), b.band_feature, band_t_[size_t(along_band)], Point(along_band), xAccuracy,
                walked_);
      if (Touch(Point(along_band), origin)) break;
      arrival = along_band;
    }
    if (walked_.count() > loop_first) walked_ranges_.push_back({loop_first, walked_.count() - 1});
  }
  // Strip loops the merge left without connectors are loops of their own.
  CFeature f;
  for (const RangePair& r : strip_ranges_) {
    if (!ValidRange(r)) continue;
    bool connector = false;
    for (int32_t i = r.first; i <= r.last && !connector; ++i)
      connector = strips_.get(i, f) && (HasMarker(f, kCapMarker) || HasMarker(f, kConnectorMarker));
    if (connector) continue;
    const int32_t at = walked_.count();
    strips_.copy_to(walked_, r.first, r.last);
    walked_ranges_.push_back({at, walked_.count() - 1});
  }
  return true;
}

}  // namespace

bool WalkStripsAndBands(CPath& strips, const std::vector<RangePair>& strip_ranges, CPath& bands,
                        const std::vector<RangePair>& band_ranges, std::vector<StripBandHit>& hits, int32_t g,
                        int32_t dir, bool sharp, CPath& walked, std::vector<RangePair>& walked_ranges) {
  walked_ranges.clear();
  StripBandWalk walk(strips, strip_ranges, bands, band_ranges, hits, g, dir, sharp, walked, walked_ranges);
  return walk.Run();
}

void KeepMaterialLoops(CPath& loops, const std::vector<RangePair>& ranges, CPath& source, const RangePair& boundary,
                       int32_t g, int32_t dir, int32_t group, const trLoopGroup& group_record,
                       std::vector<std::shared_ptr<trShape>>& records, CPath& out) {
  CFeature f;
  for (const RangePair& range : ranges) {
    if (range.first < 0 || range.last < range.first) continue;
    CPathRangeReader loop(loops, range);
    int orientation = 0;
    const bool measured = loop.is_clockwise(orientation);
    if (measured && (orientation != 0) != (dir != 0) &&
        !(g == 1 && LoopHasLiveElement(loops, range.first, range.last)))
      continue;
    CPathRangeReader walls(source, boundary);
    std::vector<LoopHit> hits;
    uint8_t start_inside = 0;
    walls.collect_crossings(loop, measured ? orientation : 2, nullptr, false, &start_inside, hits);
    bool on_material = true;
    for (const LoopHit& h : hits)
      if (!source.get(h.probe_index, f) || !FeatureIsMarked(f, true)) on_material = false;
    if (!on_material) continue;
    const int32_t first = out.count();
    loops.copy_to(out, range.first, range.last);
    AddKind3LoopRecord(records, out, first, out.count() - 1, group, group_record, g, dir);
  }
}

trShape& AppendLoopRecord(std::vector<std::shared_ptr<trShape>>& records) { return AppendDefaultRegion(records); }

void FillLoopRecord(trShape& record, int32_t kind, int32_t side, int32_t first, int32_t last, int32_t group,
                    const trLoopGroup& g) {
  record.wall_class = kind;
  record.nesting_parity = side;
  record.flag = last < first ? 1 : 0;
  record.first = first;
  record.last = last;
  record.walk_group = group;
  record.selection_index = g.number;
  record.pass_record = g.tag;
}

bool BuildWallMaterialLoops(int32_t group, const std::vector<trLoopGroup>& groups,
                            std::vector<std::shared_ptr<trShape>>& records, CPath& source, CPath& out,
                            const trOpInfo& info, int32_t tool, double distance, bool first_try) {
  if (group < 0 || group >= int32_t(groups.size()) || groups[size_t(group)].loops.empty()) return false;
  const trLoopGroup& g = groups[size_t(group)];
  const int32_t first_record = g.loops.front();
  if (first_record < 0 || first_record >= int32_t(records.size()) || !records[size_t(first_record)]) return false;
  // The boundary record is copied: appending records may move the vector's storage.
  const trShape boundary = *records[size_t(first_record)];
  const int32_t side = boundary.nesting_parity;
  int32_t dir = ((info.get(kDirectionChoice) == 0) != (GetMTlSpindleDir(tool) == 1)) ? 1 : 0;
  const int32_t s = dir ? 0 : 1;
  double c;
  if (side == 1) {
    dir = dir ? 0 : 1;
    c = distance + info.get(kSideOneAllowance);
  } else {
    c = distance + info.get(kPlainAllowance);
  }
  const CallMark mark{out.count(), records.size()};

  if (c < xAccuracy) {
    trShape range = boundary;
    CPockShapeReader reader(range, source);
    OffsetSettings copy;
    copy.defaultCornerClass = 0;
    copy.smallFactor = 0.0002;
    copy.dropNonMotion = 1;
    const int32_t first = out.count();
    StampPathCopy(reader, out, copy, true);
    AddKind3LoopRecord(records, out, first, out.count() - 1, group, g, side, dir);
    return true;
  }

  std::vector<RangePair> material, walls;
  if (!SplitMarkedRuns(source, {boundary.first, boundary.last}, material, walls)) return false;
  const RangePair loop{boundary.first, boundary.last};
  const bool sharp = info.get(kRoundingFlag) == 0;
  ScratchPath bands, strips, walked;
  std::vector<RangePair> band_ranges, strip_ranges, walked_ranges;
  for (const RangePair& run : walls)
    if (!BuildWallBand(source, loop, run, c, s, sharp, side, dir, bands.p, band_ranges)) return false;
  if (band_ranges.size() > 1) MergeLoops(bands.p, band_ranges, dir);
  if (band_ranges.empty()) return false;
  BuildMaterialStrips(source, loop, material, distance, s, sharp, side, dir, info, tool, strips.p, strip_ranges);
  if (strip_ranges.empty()) return false;
  std::vector<StripBandHit> hits;
  CollectStripBandHits(strips.p, strip_ranges, bands.p, band_ranges, hits);
  // Touching hits make the walk ambiguous; the retry moves the distance by twice the tolerance.
  if (first_try && HitsTouch(hits)) return false;
  if (WalkStripsAndBands(strips.p, strip_ranges, bands.p, band_ranges, hits, side, dir, sharp, walked.p,
                         walked_ranges)) {
    KeepMaterialLoops(walked.p, walked_ranges, source, loop, side, dir, group, g, records, out);
    return true;
  }

  // A give-up: nothing this call made stays, so that the engine's retry with the larger distance
  // starts clean; after the retry the group is left without a first loop.
  Rollback(mark, out, records);
  if (!first_try)
    KvLogInfo("pocket: no loop along the walls and material edges of group %d (distance %g)", int(g.number),
              distance);
  return false;
}
