#include "toolpaths/pocket/wall_material_loops.h"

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
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(from);
  f.set_end(to);
  FeatCircle& a = f.u.std_feat.feat_type.acircle;
  a.radius = r;
  a.centre[0] = centre.x;
  a.centre[1] = centre.y;
  a.centre[2] = centre.z;
  a.direction = direction;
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

struct ScratchPath {
  CPath path;
  ScratchPath() { path.open(2, -1); }
  ~ScratchPath() { path.close(); }
};

// The strips walked with the bands into closed loops (loops into walked). Not built yet: answers a give-up (false, nothing written).
bool WalkStripsAndBands(CPath& /*strips*/, const std::vector<RangePair>& /*strip_ranges*/, CPath& /*bands*/,
                        const std::vector<RangePair>& /*band_ranges*/, CPath& /*walked*/,
                        std::vector<RangePair>& /*walked_ranges*/) {
  return false;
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
    if (raw ? source.get_raw(k, f) : source.get(k, f)) P.path.append(f);
    if (k == run.last || P.path.count() > n) break;
  }
  if (P.path.count() == 0) return false;
  const OffsetSettings settings = BandSettings(c, s, sharp);
  {
    CPathReader reader(&P.path, 0, P.path.count() - 1);
    StampPathCopy(reader, L.path, settings, false);
  }
  P.path.copy_reversed_to(reversed.path);
  {
    CPathReader reader(&reversed.path, 0, reversed.path.count() - 1);
    StampPathCopy(reader, R.path, settings, false);
  }
  const bool left_valid = SideIsValid(L.path), right_valid = SideIsValid(R.path);
  if (!left_valid && !right_valid) return false;

  CFeature run_first, run_last, a, b;
  P.path.get(0, run_first);
  P.path.get(P.path.count() - 1, run_last);
  const TPt3d run_start = run_first.start(), run_end = run_last.end();
  TPt3d p, q;
  if (!left_valid) {
    R.path.get(R.path.count() - 1, a);
    R.path.get(0, b);
    PointBackFromEnd(p, a.end(), run_start, -c);
    PointBackFromEnd(q, b.start(), run_end, -c);
    L.path.clear();
    L.path.append(MarkedLine(p, q, kSideLineMarker, 1));
  }
  if (!right_valid) {
    L.path.get(L.path.count() - 1, a);
    L.path.get(0, b);
    PointBackFromEnd(p, a.end(), run_end, -c);
    PointBackFromEnd(q, b.start(), run_start, -c);
    R.path.clear();
    R.path.append(MarkedLine(p, q, kSideLineMarker, 3));
  }
  const int32_t right_state = left_valid ? 3 : 1;
  const int32_t cap_direction = g == 1 ? dir : (dir ? 0 : 1);

  CFeature l_first, l_last, r_first, r_last;
  L.path.get(0, l_first);
  L.path.get(L.path.count() - 1, l_last);
  R.path.get(0, r_first);
  R.path.get(R.path.count() - 1, r_last);
  L.path.copy_to(band.path);
  band.path.append(CapArc(run_end, l_last.end(), r_first.start(), c, cap_direction));
  for (int32_t i = 0; i < R.path.count(); ++i) {
    R.path.get(i, f);
    f.u.std_feat.state = right_state;
    band.path.append(f);
  }
  band.path.append(CapArc(run_start, r_last.end(), l_first.start(), c, cap_direction));

  std::vector<std::pair<int32_t, int32_t>> loops;
  if (!CleanPocketLoops(band.path, g, uint32_t(dir), 0.0001, cleaned.path, loops)) return false;
  for (const auto& [first, last] : loops) {
    if (last < first || !LoopHasLiveElement(cleaned.path, first, last)) continue;
    const int32_t at = bands.count();
    cleaned.path.copy_to(bands, first, last);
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
  path.copy_to(scratch.path);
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
    work.path.clear();
    scratch.path.copy_to(work.path, list[i].first, list[i].last);
    list[i].first = -1;
    for (size_t j = 0; j < list.size(); ++j) {
      if (list[j].first < 0 || work.path.count() == 0) continue;
      const RangePair whole{0, work.path.count() - 1};
      const int other_o = LoopOrientation(scratch.path, list[j]);
      const int work_o = LoopOrientation(work.path, whole);
      std::vector<LoopHit> hits;
      uint8_t start_inside = 0;
      {
        CPathRangeReader w(work.path, whole), other(scratch.path, list[j]);
        w.collect_crossings(other, other_o, UnionHitFilter, false, &start_inside, hits);
      }
      if (hits.empty()) continue;
      CPathRgn a, b, result;
      LoopRegion(work.path, whole, work_o, a);
      LoopRegion(scratch.path, list[j], other_o, b);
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
      work.path.clear();
      const CPathShape& s0 = result.shapes()[0];
      if (s0.last >= s0.first) rp->copy_to(work.path, s0.first, s0.last);
      for (int32_t k = 1; k < result.shape_count(); ++k) {
        const CPathShape& sk = result.shapes()[size_t(k)];
        if (sk.last < sk.first) continue;
        const int32_t at = scratch.path.count();
        rp->copy_to(scratch.path, sk.first, sk.last);
        list.push_back({at, scratch.path.count() - 1});
      }
      if (++combinations > 4 * list.size() + 64) break;
      j = size_t(-1);  // compare again from the first loop
    }
    if (work.path.count() == 0) continue;
    const int32_t at = path.count();
    work.path.copy_to(path);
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
    CopyRun(source, loop, run, features.path);
    const int32_t n = features.path.count();
    if (n == 0) continue;
    // Moved positions of the run's vertices: the ends moved across, the midpoints inside.
    std::vector<CFeature> elems(static_cast<size_t>(n), CFeature{});
    for (int32_t k = 0; k < n; ++k) features.path.get(k, elems[size_t(k)]);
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
      chain.path.append(e);
      CFeature m = elems[size_t(k)];
      SetMarker(m, kConnectorMarker);
      marked.path.append(m);
    }
    {
      CPathReader reader(&marked.path, 0, marked.path.count() - 1);
      StampPathCopy(reader, small_offset.path, BandSettings(small, 1 - s, sharp), false);
    }
    if (small_offset.path.count() == 0) continue;
    small_offset.path.copy_reversed_to(reversed.path);
    CFeature chain_first, chain_last, rev_first, rev_last;
    chain.path.get(0, chain_first);
    chain.path.get(chain.path.count() - 1, chain_last);
    reversed.path.get(0, rev_first);
    reversed.path.get(reversed.path.count() - 1, rev_last);
    chain.path.copy_to(strip.path);
    strip.path.append(MarkedLine(chain_last.end(), rev_first.start(), kConnectorMarker, 3));
    reversed.path.copy_to(strip.path);
    strip.path.append(MarkedLine(rev_last.end(), chain_first.start(), kConnectorMarker, 3));
    std::vector<std::pair<int32_t, int32_t>> loops;
    if (!CleanPocketLoops(strip.path, g, uint32_t(dir), 0.0001, cleaned.path, loops)) continue;
    const int32_t shift = strips.count();
    if (cleaned.path.count() > 0) cleaned.path.copy_to(strips);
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
    if (!BuildWallBand(source, loop, run, c, s, sharp, side, dir, bands.path, band_ranges)) return false;
  if (band_ranges.size() > 1) MergeLoops(bands.path, band_ranges, dir);
  if (band_ranges.empty()) return false;
  BuildMaterialStrips(source, loop, material, distance, s, sharp, side, dir, info, tool, strips.path, strip_ranges);
  if (strip_ranges.empty()) return false;
  std::vector<StripBandHit> hits;
  CollectStripBandHits(strips.path, strip_ranges, bands.path, band_ranges, hits);
  // Touching hits make the walk ambiguous; the retry moves the distance by twice the tolerance.
  if (first_try && HitsTouch(hits)) return false;
  if (WalkStripsAndBands(strips.path, strip_ranges, bands.path, band_ranges, walked.path, walked_ranges)) {
    KeepMaterialLoops(walked.path, walked_ranges, source, loop, side, dir, group, g, records, out);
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
