/*
 * Cuts solids by horizontal planes at a list of levels, chains the cut edges into loops and
 * gathers them into path regions by level. SliceLoopSet keeps one element path, and each
 * SliceLoopRec names a range in it, so a step that rebuilds the path must also move the ranges.
 * Later steps mark a loop invalid instead of erasing its record. Crossings are record indexes,
 * noted before the loops are offset and read by the merge, so sorting has to wait until after it.
 * BuildContourSectionRegions runs the steps in that order, and the set's destructor frees the
 * bodies.
 */
#include "solids/profiles/slice_loop_set.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/body_slices.h"
#include "solids/table/modeller_boxes.h"

namespace {

SliceLoopLevelHooks& Hooks() {
  // A local static is built on the first call, so the hooks can be set even while other units'
  // globals are still being initialised.
  static SliceLoopLevelHooks h;
  return h;
}

// The flat-face depth list takes a value once.
void AddDepthUnique(std::vector<double>& list, double z) {
  // Depths within 1e-10 of each other count as one, so two coplanar faces give a single entry; the
  // value that came first stays.
  for (double v : list)
    if (std::fabs(v - z) <= 1e-10) return;
  list.push_back(z);
}

constexpr OpInfoField<uint8_t> kLevelsWithFlags{3800};
// The angle tolerance of the region writer: 2.6e-7 radians in degrees.
const double kCleanAngleDegrees = 2.6e-7 * 180.0 / std::acos(-1.0);

bool IsMove(const CFeature& f) { return IsMoveElemKind(f.type); }

}  // namespace

void SetSliceLoopLevelHooks(const SliceLoopLevelHooks& hooks) { Hooks() = hooks; }

void CleanOffsetLoop(CPath& in, CPath& out, bool closed, int32_t orientation, bool sameSense) {
  const bool pocketCleaner = closed && RegionEngineHooks::Get().cleanLoopPath != nullptr;
  CleanPathRotating(in, out, pocketCleaner, orientation, sameSense ? 1 : 0);
}
const SliceLoopLevelHooks& GetSliceLoopLevelHooks() { return Hooks(); }

int32_t LoopMaterialSide(const std::vector<CFeature>& loop, const TPt3d& normal, const TPt3d& mid) {
  double best = 1e300;
  const CFeature* at = nullptr;
  TPt3d where{};
  for (const CFeature& f : loop) {
    if (!IsMove(f)) continue;
    TPt3d probe = mid;
    probe.z = f.start().z;
    // The parameter is clamped to 0..1, so the distance is measured to the element itself and not
    // to its extension. The probe takes the element's own Z, which keeps the search in plan.
    const double t = std::clamp(f.param(probe), 0.0, 1.0);
    const TPt3d q = f.point_at(t);
    if (LocateOnFeatureTol(f, q, xAccuracy, false) == 1) continue;
    const double d = std::hypot(q.x - mid.x, q.y - mid.y);
    if (d < best) best = d, at = &f, where = q;
  }
  if (!at) return 2;
  TPt3d t{};
  if (!at->tangent_at_point(where, t)) return 2;
  // Cross product of tangent and outward normal. With the tangent (1, 0) and the normal (0, -1) it
  // is -1, giving side 1: the material lies to the left of the direction of travel. The normal (0,
  // 1) gives +1 and side 0, material to the right.
  return t.x * normal.y - t.y * normal.x < 0.00005 ? 1 : 0;
}

bool CloseLoopEnds(CPath& path, int32_t first, int32_t last, double tolerance) {
  CFeature a, b;
  if (last < first || !path.get(first, a) || !path.get(last, b)) return false;
  const TPt3d s = a.start(), e = b.end();
  // Each axis is tested by itself, not the distance: at a tolerance of 0.01 a gap of 0.008 in both
  // X and Y still closes, though the ends are about 0.0113 apart.
  if (std::fabs(s.x - e.x) > tolerance || std::fabs(s.y - e.y) > tolerance || std::fabs(s.z - e.z) > tolerance)
    return false;
  b.set_end(s, true);
  path.put(last, b);
  return true;
}

void ReversePathRange(CPath& path, int32_t first, int32_t last, bool closed) {
  (void)closed;  // the elements of a loop reversed in place keep its start where its end was
  std::vector<CFeature> elems;
  CFeature f;
  for (int32_t i = first; i <= last; ++i)
    if (path.get(i, f)) elems.push_back(f);
  // All or nothing: if one element could not be read, the path is left untouched, since writing a
  // shorter list back would shift elements against their places.
  if (int32_t(elems.size()) != last - first + 1) return;
  ReverseElements(elems);
  for (int32_t i = first; i <= last; ++i) path.put(i, elems[size_t(i - first)]);
}

void SliceLoopSet::ToolOffsets(double r, double c, double a, double b, double& base, double& loop) {
  // For r = 5, c = 1, a = 0.2 and b = 0.3 the base is 1.2 and the loop offset 4.3. With r = c = 5
  // and b = 0 the loop offset is 0, so the base offset does all the work.
  base = c + a;
  loop = std::max(0.0, r + b - c);
}

SliceLoopSet::SliceLoopSet(double baseOffset, double loopOffset, double tolerance) {
  // Has to come before the assignments, because reset sets both offsets to 0.
  reset();
  baseOffset_ = baseOffset;
  loopOffset_ = loopOffset;
  tolerance_ = tolerance;
}

SliceLoopSet::~SliceLoopSet() {
  clear();
  if (path_.is_open()) path_.close();
}

// Forgets the solid records without destroying their bodies; clear does that first and then calls
// this. Calling reset alone suits records whose bodies belong to someone else.
void SliceLoopSet::reset() {
  flats_.clear();
  TArrayResize(levels_, 0, true);
  solids_.clear();
  loops_.clear();
  if (path_.is_open()) path_.close();
  path_ = CPath();
  baseOffset_ = loopOffset_ = 0;
}

void SliceLoopSet::clear() {
  for (const SolidRec& r : solids_)
    if (r.bodyId) BiBodyDestroy(CBiId(r.bodyId));
  const double tol = tolerance_;
  reset();
  tolerance_ = tol;
}

void SliceLoopSet::add_solid(const SolidRec& solid) { solids_.push_back(solid); }

void SliceLoopSet::add_face_top(const CBiFace& face, int16_t cs) {
  CBox3d box = BiBBoxToBox3d(face.precise_bbox());
  BoxFromModeller(box);
  TransformBoxCS(box, cs, GetCurCS());
  AddDepthUnique(flats_, box.min.z);
}

void SliceLoopSet::levels_from_process(const trOpInfo& info, bool flag, std::vector<double>& depths,
                                       std::vector<bool>& bits) {
  // The hook expects the flat depths in descending order, while add_face_top appends them in the
  // order the faces arrive.
  std::sort(flats_.begin(), flats_.end(), std::greater<double>());
  TArrayResize(levels_, 0, true);
  const bool merged = info.get(kLevelsWithFlags) != 0;
  if (Hooks().levels) Hooks().levels(info, baseOffset_, flats_, flag, merged, levels_);
  // The flags are appended in step with the levels, and just for merged levels; otherwise bits
  // stays as the caller passed it.
  if (merged)
    for (int32_t i = 0; i < levels_.count; ++i) bits.push_back(levels_.data[i].flat != 0);
  levels_.ToZValues(depths);
}

void SliceLoopSet::levels_from_list(const std::vector<double>& depths) {
  levels_.resize(int32_t(depths.size()), false);
  // Listed depths carry neither flag, so slice_solids does not lift their planes by the cut
  // tolerance.
  for (size_t i = 0; i < depths.size(); ++i) levels_.data[i] = ZLevel{depths[i], 0, 0};
}

bool SliceLoopSet::user_stopped() {
  if (InterruptMode() == 0) return false;
  const uint32_t now = TickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFA to 0x10 it is
  // 22, so a poll is due. Between polls the answer is false.
  if (lastPoll_ != 0 && now - lastPoll_ < 20) return false;
  // 0 means that no poll has happened yet, so a tick count of 0 is stored as 1.
  lastPoll_ = now == 0 ? 1 : now;
  return CheckUserAbort(0);
}

int16_t SliceLoopSet::offset_solids() {
  for (SolidRec& r : solids_) {
    const CBiId body(r.bodyId);
    int faces = 0;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) ++faces;
    if (user_stopped()) return kSliceUserStop;
    if (faces == 0) return kSliceOffsetFailed;
    CBiVector d(baseOffset_, 0, 0);
    BiVectorToModeller(d);
    // The chosen faces come as sheets, which keep their neighbours joined as they grow; a
    // whole solid grows as a solid.
    const CBiId grown = CBiBody(body).type() == 5 ? BiOffsetSheetJoined(body, d.x) : BiOffset(body, d.x);
    if (uint64_t(grown) == 0) return kSliceNoOffsetBody;
    if (BiError() != 0) {
      BiBodyDestroy(grown);
      return kSliceOffsetFailed;
    }
    // The old body is destroyed only once the grown one is known to be good. On the failure exits
    // above the record still names a live body, which clear can destroy.
    BiBodyDestroy(body);
    r.bodyId = uint64_t(grown);
  }
  return 0;
}

bool SliceLoopSet::ensure_path() { return path_.is_open() || path_.open(2, -1); }

int32_t SliceLoopSet::orientation_of(int32_t first, int32_t last) {
  CPathReader r(&path_, first, last);
  int dir = 2;
  if (!r.is_clockwise(dir)) dir = 2;
  return dir;
}

std::vector<CFeature> SliceLoopSet::loop_elements(int32_t i) {
  std::vector<CFeature> out;
  if (i < 0 || size_t(i) >= loops_.size() || !path_.is_open()) return out;
  CFeature f;
  for (int32_t k = loops_[size_t(i)].first; k <= loops_[size_t(i)].last; ++k)
    if (path_.get(k, f)) out.push_back(f);
  return out;
}

int32_t SliceLoopSet::store_loop(const std::vector<CFeature>& elems, int32_t side, double z) {
  if (elems.empty() || !ensure_path()) return -1;
  SliceLoopRec rec;
  rec.first = path_.count();
  for (CFeature f : elems) {
    // Levelling each element first means that the Z test in CloseLoopEnds sees no difference, so X
    // and Y decide whether the loop closes.
    f.set_coord(2, z);
    path_.append(f);
  }
  rec.last = path_.count() - 1;
  rec.side = side;
  rec.closed = CloseLoopEnds(path_, rec.first, rec.last, tolerance_) ? 1 : 0;
  rec.valid = 1;
  rec.orientation = orientation_of(rec.first, rec.last);
  rec.z = z;
  loops_.push_back(std::move(rec));
  return int32_t(loops_.size()) - 1;
}

int16_t SliceLoopSet::slice_solids() {
  const int16_t op = GetCurCS();
  const double lift = Hooks().cutTolerance ? Hooks().cutTolerance() : 0.0;
  for (const SolidRec& r : solids_) {
    const CBiId body(r.bodyId);
    const int16_t scs = r.cs;
    TPt3d zAxis{0, 0, 1};
    // The body lives in its own CS, so the plane's normal and point are taken there from the
    // operation CS; the midpoints and normals of the cut edges come back the other way.
    TransformVecCS(zAxis, op, scs);
    const CBiUnitVector normal(zAxis.x, zAxis.y, zAxis.z);
    for (int32_t li = 0; li < levels_.count; ++li) {
      const ZLevel& level = levels_.data[li];
      // The plane lies above the level by the base offset, which is the corner radius once the
      // bodies have been grown. A level at -5 with a radius of 1 is cut at -4, but its loops are
      // stored at -5 below.
      const double height = level.z + baseOffset_ + (level.lifted ? lift : 0.0);
      if (user_stopped()) return kSliceUserStop;
      TPt3d o{0, 0, height};
      TransformPosCS(o, op, scs, true);
      CBiPoint point(o);
      BiPointToModeller(point);
      CBiIds pieces;
      const int k = BiSlice(body, point, normal, false, &pieces);
      if (k == 0) return kSliceNoSection;
      if (BiError() != 0) {
        for (CBiId p : pieces) BiBodyDestroy(p);
        return kSliceModellerError;
      }
      std::vector<SectionEdge> edges;
      if (k >= 2) {
        // Errors are silenced while edges are queried, because an edge that cannot be evaluated is
        // simply skipped; the previous setting is put back after the loop.
        const int silent = BiErrorSilent(1);
        const CBiBody cut(pieces[0]);
        for (CBiTopology t = cut.first_topology(); t.is(); t = t.next())
          for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
            if (!e.is_boundary()) continue;
            double t0 = 0, t1 = 0;
            CBiPoint m;
            if (!e.param_bounds(&t0, &t1) || !e.eval(0.5 * (t0 + t1), &m)) continue;
            CBiUnitVector n;
            double u = 0, v = 0;
            // The face's own normal, out of the material, tells the side the material lies on.
            const CBiFace face = e.face_n(0);
            const bool hasNormal =
                face.is() && face.params(m, &u, &v) && face.normal(0, kBiEvalFaceNormal, u, v, &n);
            BiPointFromModeller(m);
            TPt3d mid = m.pt3d();
            TransformPosCS(mid, scs, op, true);
            // A piece also has boundary edges away from the cut. With a tolerance of 0.01 the
            // midpoint may be at most 0.0001 off the plane to count as a section edge.
            if (std::fabs(mid.z - height) > 0.01 * tolerance_) continue;  // not on the plane
            TPt3d nv{n.x, n.y, n.z};
            if (hasNormal) TransformVecCS(nv, scs, op);
            const double len = std::sqrt(nv.x * nv.x + nv.y * nv.y + nv.z * nv.z);
            nv = hasNormal && len >= 1e-15 ? TPt3d{nv.x / len, nv.y / len, nv.z / len} : TPt3d{0, 0, 0};
            SectionEdge se = MakeSectionEdge(e, scs, op, tolerance_, 0);
            se.normal = nv;
            se.mid = mid;
            edges.push_back(std::move(se));
          }
        BiErrorSilent(silent);
      }
      // The edges have been converted to path elements by now, so the pieces can go. The body
      // itself stays in its record for the next level.
      for (CBiId p : pieces) BiBodyDestroy(p);
      for (SectionChain& c : ChainSectionEdges(edges, true)) {
        if (c.elems.empty()) continue;
        const SectionEdge& e0 = edges[size_t(c.first)];
        // The chain's first edge supplies the normal and midpoint that settle the side for the
        // whole loop.
        store_loop(c.elems, LoopMaterialSide(c.elems, e0.normal, e0.mid), level.z);
      }
    }
  }
  if (!path_.is_open() || path_.has_no_moves(false) || loops_.empty()) return kSliceNoSection;
  return 0;
}

void SliceLoopSet::drop_open_loops() {
  for (SliceLoopRec& l : loops_)
    if (!l.closed) l.valid = 0;
}

bool SliceLoopSet::has_valid_loop() const {
  return std::any_of(loops_.begin(), loops_.end(), [](const SliceLoopRec& l) { return l.valid != 0; });
}

bool SliceLoopSet::is_same_sense(int32_t loop) const {
  if (loop < 0 || size_t(loop) >= loops_.size()) return false;
  const SliceLoopRec& l = loops_[size_t(loop)];
  // True when the material lies inside the loop: counter-clockwise with material on the left (1,
  // 1), or clockwise with it on the right (0, 0). An unknown side or orientation, 2, gives false.
  return (l.orientation == 0 && l.side == 0) || (l.orientation == 1 && l.side == 1);
}

bool SliceLoopSet::crosses(int32_t l, int32_t k) const {
  if (k < 0 || size_t(k) >= loops_.size()) return false;
  const auto& c = loops_[size_t(k)].crossings;
  return std::find(c.begin(), c.end(), l) != c.end();
}

void SliceLoopSet::find_crossings() {
  if (!path_.is_open()) return;
  const size_t n = loops_.size();
  std::vector<CBox3d> boxes(n);
  for (size_t i = 0; i < n; ++i) {
    SliceLoopRec& r = loops_[i];
    if (!r.valid || !r.closed) continue;
    CBox3d b;
    if (!path_.bbox_2d(b, r.first, r.last)) continue;
    // The boxes are shrunk by xAccuracy on each side, so two loops whose boxes merely share an
    // edge do not overlap.
    b.min.x += xAccuracy, b.min.y += xAccuracy, b.max.x -= xAccuracy, b.max.y -= xAccuracy;
    boxes[i] = b;
    r.box[0] = b.min.x, r.box[1] = b.min.y, r.box[2] = b.min.z;
    r.box[3] = b.max.x, r.box[4] = b.max.y, r.box[5] = b.max.z;
  }
  for (size_t j = 0; j < n; ++j) {
    SliceLoopRec& a = loops_[j];
    if (!a.valid || !a.closed) continue;
    // Both orders of a pair are tested, because each loop keeps its own list and crosses looks
    // only in the list of its second argument.
    for (size_t l = 0; l < n; ++l) {
      const SliceLoopRec& b = loops_[l];
      if (l == j || !b.valid || !b.closed) continue;
      CPathReader ra(&path_, a.first, a.last), rb(&path_, b.first, b.last);
      bool touch = false;
      if (ra.intersects_loop(rb, &boxes[j], &boxes[l], a.orientation, &touch) && !touch) {
        if (a.crossings.size() % 16 == 0) a.crossings.reserve(a.crossings.size() + 16);
        a.crossings.push_back(int32_t(l));
      }
    }
  }
}

int16_t SliceLoopSet::offset_loops() {
  if (!path_.is_open() || path_.has_no_moves(false) || loops_.empty()) return 0;
  CPath fresh;
  if (!fresh.open(2, -1)) return 0;
  for (size_t i = 0; i < loops_.size(); ++i) {
    SliceLoopRec& r = loops_[i];
    if (!r.valid) continue;
    OffsetSettings s;
    s.distance = loopOffset_;
    s.side = r.side;
    s.closed = r.closed;
    s.smallFactor = 0.0002;
    CPath tmp, clean;
    if (!tmp.open(2, -1) || !clean.open(2, -1)) {
      r.valid = 0;
      continue;
    }
    CPathReader reader(&path_, r.first, r.last);
    StampPathCopy(reader, tmp, s, true);
    bool ok = tmp.count() > 0;
    CFeature f;
    // One element that did not come out of the offset as valid rejects the whole loop, since a
    // chain with a missing element could not be cleaned or closed.
    for (int32_t k = 0; ok && k < tmp.count(); ++k)
      if (!tmp.get(k, f) || f.u.std_feat.state != kFeatValid) ok = false;
    if (ok) {
      CleanOffsetLoop(tmp, clean, r.closed != 0, r.orientation, is_same_sense(int32_t(i)));
      ok = clean.count() > 0;
    }
    if (ok) {
      // Only here does the record move to its range in the new path; until then it refers to the
      // old one, which the reader above still needs.
      r.first = fresh.count();
      for (int32_t k = 0; k < clean.count(); ++k)
        if (clean.get(k, f)) fresh.append(f);
      r.last = fresh.count() - 1;
    } else {
      r.valid = 0;
      // An empty range, so that a loop over first..last does nothing for this record.
      r.first = 0, r.last = -1;
    }
    tmp.close();
    clean.close();
  }
  path_.close();
  path_ = fresh;
  return 0;
}

bool SliceLoopSet::same_level(int32_t k, int32_t l) {
  CFeature a, b;
  if (!path_.get(loops_[size_t(k)].first, a) || !path_.get(loops_[size_t(l)].first, b)) return false;
  return std::fabs(a.start().z - b.start().z) <= 0.00005;
}

void SliceLoopSet::merge_same_level_loops() {
  if (!path_.is_open() || path_.has_no_moves(false)) return;
  RgnBoolOptions options;
  options.tolerance = xAccuracy;
  for (size_t k = 0; k < loops_.size(); ++k) {
    if (!loops_[k].valid || !loops_[k].closed) continue;
    const bool s = is_same_sense(int32_t(k));
    // The size is read again on each pass, because replace_loop_by_region can append loops, and
    // those must be compared too. Records are reached by index for the same reason: an append may
    // move them in memory.
    for (size_t l = 0; l < loops_.size() && loops_[k].valid; ++l) {
      if (l == k || !loops_[l].valid || !loops_[l].closed) continue;
      const bool b = is_same_sense(int32_t(l));
      // A loop with material inside does not take on one with material outside; that pair is
      // handled when their roles are swapped.
      if (s && !b) continue;
      // A loop around open space and one around material that crossed before the offset and still
      // cross after it cancel each other, and both are dropped.
      if (!s && b && crosses(int32_t(l), int32_t(k))) {
        CPathReader rk(&path_, loops_[k].first, loops_[k].last), rl(&path_, loops_[l].first, loops_[l].last);
        bool touch = false;
        if (rk.intersects_loop(rl, nullptr, nullptr, loops_[k].orientation, &touch)) {
          loops_[k].valid = loops_[l].valid = 0;
          break;
        }
      }
      if (!same_level(int32_t(k), int32_t(l))) continue;
      CPathRgn a(&path_, loops_[k].orientation, loops_[k].z), c(&path_, loops_[l].orientation, loops_[l].z);
      a.add_range(true, true, loops_[k].first, loops_[k].last);
      c.add_range(true, true, loops_[l].first, loops_[l].last);
      RgnBoolStatus status;
      CPathRgn result;
      // The subtraction runs for each pair at one level, because its status tells whether the
      // outlines cross. Its result is kept just for loops of opposite sense: a square from 0 to 10
      // less one from 8 to 18 leaves 0 to 8.
      RgnSubtract(status, a, c, result, options);
      if (!status.crossed) continue;
      // Loops of the same sense are joined instead: squares from 0 to 10 and from 8 to 18 become
      // one outline from 0 to 18.
      if (b == s) {
        RgnBoolStatus u;
        CPathRgn joined;
        RgnUnion(u, a, c, joined, options);
        result.swap(joined);
      }
      if (replace_loop_by_region(int32_t(k), result)) loops_[l].valid = 0;
    }
  }
}

bool SliceLoopSet::replace_loop_by_region(int32_t k, CPathRgn& region) {
  if (!path_.is_open() || k < 0 || size_t(k) >= loops_.size() || region.shape_count() == 0) return false;
  CPath fresh;
  if (!fresh.open(2, -1)) return false;
  SliceLoopRec& rec = loops_[size_t(k)];
  const int32_t oldLen = rec.last - rec.first + 1;
  CFeature f;
  // The path is rebuilt in three parts: the elements before the loop, the region's first shape in
  // its place, then the elements after it.
  for (int32_t i = 0; i < rec.first; ++i)
    if (path_.get_raw(i, f)) fresh.append(f);
  CPath* rp = region.path();
  const CPathShape first = region.shapes()[0];
  const int32_t newFirst = fresh.count();
  for (int32_t i = first.first; i <= first.last; ++i)
    if (rp->get(i, f)) fresh.append(f);
  const int32_t newLen = fresh.count() - newFirst;
  for (int32_t i = rec.last + 1; i < path_.count(); ++i)
    if (path_.get_raw(i, f)) fresh.append(f);
  const int32_t h = newLen - oldLen;
  const int32_t oldLast = rec.last;
  rec.last += h;
  // Ranges behind the replaced one move by the change in length. If range 4..7 gets 6 elements, h
  // is 2: it becomes 4..9, and a loop at 8..11 becomes 10..13. Emptied records, with first 0, stay
  // put.
  for (SliceLoopRec& other : loops_)
    if (&other != &rec && other.first > oldLast) other.first += h, other.last += h;
  path_.close();
  path_ = fresh;
  rec.orientation = orientation_of(rec.first, rec.last);
  // Further shapes go to the end of the path and of loops_, so existing ranges and crossing
  // indexes keep their meaning. The push_back may move the records, hence the fresh lookup by k
  // instead of rec.
  for (int32_t s = 1; s < region.shape_count(); ++s) {
    const CPathShape sh = region.shapes()[size_t(s)];
    SliceLoopRec add;
    add.first = path_.count();
    for (int32_t i = sh.first; i <= sh.last; ++i)
      if (rp->get(i, f)) path_.append(f);
    add.last = path_.count() - 1;
    if (add.last < add.first) continue;
    add.side = loops_[size_t(k)].side;
    add.z = loops_[size_t(k)].z;
    add.closed = 1;
    add.valid = 1;
    add.orientation = orientation_of(add.first, add.last);
    loops_.push_back(std::move(add));
  }
  return true;
}

void SliceLoopSet::set_direction(int32_t wanted) {
  if (wanted != 0 && wanted != 1) return;
  for (SliceLoopRec& r : loops_) {
    // A side of 2 never equals 1 - wanted, so loops whose material side is unknown keep their
    // direction.
    if (!r.valid || r.side != 1 - wanted) continue;
    r.side = wanted;
    ReversePathRange(path_, r.first, r.last, r.closed != 0);
    // Side and orientation flip together, so is_same_sense gives the same answer before and after:
    // (0, 0) becomes (1, 1).
    if (r.orientation == 0 || r.orientation == 1) r.orientation = 1 - r.orientation;
  }
}

void SliceLoopSet::sort_loops() {
  // Highest level first, which regions_by_level relies on. The indexes in crossings are not
  // renumbered, so they must not be used after this.
  std::sort(loops_.begin(), loops_.end(), [](const SliceLoopRec& a, const SliceLoopRec& b) { return a.z > b.z; });
}

void SliceLoopSet::regions_by_level(CRgnContainer& set) {
  if (!path_.is_open() || path_.has_no_moves(false) || loops_.empty()) return;
  // The container may already hold moves from earlier calls; the stamps at the end go only to
  // those added from here on.
  const int32_t before = set.path.is_open() ? set.path.count() : 0;
  // The starting Z is above any real level, so the first usable loop opens its own region; the
  // hand-over it triggers finds no shapes and does nothing.
  CPathRgn current(0, 3.4e38);
  const auto handOver = [&] {
    if (current.shape_count() == 0) return;
    const bool open = std::any_of(current.shapes().begin(), current.shapes().end(),
                                  [](const CPathShape& s) { return s.closed == 0; });
    // A region with an open shape is added as it is; one with closed shapes only must first be
    // oriented, and is left out if that fails.
    if (open || current.orient_shapes(1)) RgnContainerAdd(&set, current);
  };
  const PathBufParams clean(0, 1, 1, tolerance_, kCleanAngleDegrees);
  for (const SliceLoopRec& r : loops_) {
    if (!r.valid || r.last < r.first) continue;
    // A new region starts only when Z drops by more than xAccuracy, so unsorted loops would end up
    // in the region of a lower level.
    if (r.z < current.z() - xAccuracy) {
      handOver();
      current.reset(0, r.z);
    }
    CPathReader reader(&path_, r.first, r.last);
    current.add_shape_clean(reader, clean, r.closed != 0, true);
  }
  handOver();
  StampPathMoves(set.path, before, set.path.count() - 1, stamps_);
}

void SliceLoopSet::make_geometry() {
  if (!path_.is_open()) return;
  MakeGeoOptions o;
  o.jointTol = 2e-4 * UnitTolerance();
  for (const SliceLoopRec& r : loops_) {
    if (!r.valid || r.last < r.first) continue;
    CPathReader reader(&path_, r.first, r.last);
    // Closed loops are made as closed chains and open ones are left open, one chain for each valid
    // loop.
    o.closeChain = r.closed;
    reader.make_geometry(o);
  }
}

int16_t BuildContourSectionRegions(const ContourSliceRequest& request, CRgnContainer& out) {
  double base = 0, loop = 0;
  SliceLoopSet::ToolOffsets(request.toolRadius, request.cornerRadius, request.allowanceA, request.allowanceB, base,
                            loop);
  SliceLoopSet set(base, loop, 0.5 * request.cutTolerance);
  // The set now owns these bodies and destroys them on each way out, including the early returns,
  // so the caller must not use the request's solids afterwards.
  for (const SolidRec& r : request.solids) set.add_solid(r);
  int16_t status = 0;
  if (set.base_offset() > 0.00005) {
    status = set.offset_solids();
    if (status != 0) return status;
    // The allowance is now part of the grown bodies. Leaving it in the base offset would count it
    // again in the cutting height: with c = 1 and a = 0.2 the bodies grow by 1.2, but the planes
    // rise by 1.
    set.set_base_offset(request.cornerRadius);
  }
  if (request.process) {
    std::vector<double> depths;
    std::vector<bool> bits;
    // slice_solids reads the levels kept inside the set; the two local lists only satisfy the
    // call.
    set.levels_from_process(*request.process, request.levelFlag, depths, bits);
  } else {
    set.levels_from_list(request.depths);
  }
  status = set.slice_solids();
  if (status != 0) return status;
  if (request.regionOffset) {
    set.drop_open_loops();
    if (!set.has_valid_loop()) return kSliceNoValidLoop;
  } else if (set.loop_offset() > 0.00005) {
    set.find_crossings();
    set.offset_loops();
    set.merge_same_level_loops();
  }
  set.set_direction(request.cutDirection);
  set.sort_loops();
  set.regions_by_level(out);
  return 0;
}
