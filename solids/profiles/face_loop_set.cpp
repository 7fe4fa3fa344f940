/*
 * Turns the edges of selected solid faces into plan loops and those loops into tool regions or
 * circles. Edges are read per face, thinned of overlaps, given the side the face's normal points
 * to and chained end to end into one shared path, where each loop record is just an index range.
 * Later steps reverse, bridge, offset, merge or filter the loops, and a step that changes the
 * path's length must also renumber the ranges. Loops are switched off by a flag and not erased, so
 * the clients at the end recount the active ones after most steps and stop when none is left.
 */
#include "solids/profiles/face_loop_set.h"
#include "solids/profiles/face_stamps.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "document/op_info.h"
#include "pathdata/readers/path_walks.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/readers/reader_copy.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/toolbox_util.h"
#include "platform/vecmat.h"
#include "services/user_abort.h"
#include "solids/profiles/body_slices.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/selection/edge_features.h"
#include "solids/table/modeller_boxes.h"

namespace {

// Largest height difference at which two elements still count as lying on one level.
constexpr double kFlat = 0.00005;
// An angle of 2.6e-7 radians expressed in degrees, about 1.49e-5.
const double kAngleDegrees = 2.6e-7 * 180.0 / std::acos(-1.0);
// Non-zero: the process's levels merge the flat depths into the steps and carry their flags.
constexpr OpInfoField<uint8_t> kLevelsWithFlags{3800};

bool Near3(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}
bool Near2(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

bool IsLine(const CFeature& f) { return f.type == kFeatLine || f.type == 32; }

TPt3d Centre(const CFeature& f) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  return TPt3d{c.centre[0], c.centre[1], c.centre[2]};
}

// Elements the chaining takes: the reference slots carry no geometry and no attributes.
void Untag(CFeature& f) {
  *f.ref() = GeoRef{-1, 11};
  f.u.std_feat.attr = -1;
  f.u.std_feat.attr_kind = 11;
}

void AddDepthUnique(std::vector<double>& list, double z) {
  for (double v : list)
    if (std::fabs(v - z) <= 1e-10) return;
  list.push_back(z);
}

// Heights 3 and 8 give d1 = 8, d2 = 3 with upperFirst and d1 = 3, d2 = 8 without.
void Ordered(bool upperFirst, double a, double b, double& d1, double& d2) {
  const double hi = std::max(a, b), lo = std::min(a, b);
  d1 = upperFirst ? hi : lo;
  d2 = upperFirst ? lo : hi;
}

// An empty range succeeds with an empty list; an element that cannot be read ends the copy with
// false.
bool ReadRange(CPath& path, int32_t first, int32_t last, std::vector<CFeature>& out) {
  out.clear();
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f)) return false;
    out.push_back(f);
  }
  return true;
}

}  // namespace

// ---- Element routines ----

int ClassifyPointOnArc(const TPt3d& p, const CFeature& f, double tolerance) {
  // The result is 0 for a point within the arc, 1 for off it, 2 at its start and 3 at its end, all
  // in plan. ClassifyPointOnElement uses the same codes.
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  const TPt3d o = Centre(f);
  if (std::fabs(std::hypot(p.x - o.x, p.y - o.y) - c.radius) > tolerance) return 1;
  const TPt3d s = f.start(), e = f.end();
  // The start is tested before the end, so the joint of a full circle counts as its start.
  if (Near2(p, s, tolerance)) return 2;
  if (Near2(p, e, tolerance)) return 3;
  // Start and end together mean a full circle, where the radius test above has already settled the
  // matter.
  if (Near2(s, e, tolerance)) return 0;
  TPt3d m{}, t{};
  if (!f.eval(0.5, &m, &t)) m = TPt3d{0, 0, 0};
  const auto cross = [&](const TPt3d& a) { return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x); };
  // The arc is split at its midpoint and the point must lie between the two ends of one half. For
  // direction 0, centre (0,0) and an arc from (-1,0) over (0,1) to (1,0), the point (-0.6, 0.8)
  // gives S = -0.8 and M = 0.6, so it lies on the first half.
  const double S = cross(s), M = cross(m), E = cross(e);
  if (c.direction == 0) return (S < 0 && M > 0) || (M < 0 && E > 0) ? 0 : 1;
  return (S > 0 && M < 0) || (M > 0 && E < 0) ? 0 : 1;
}

int ClassifyPointOnElement(const TPt3d& p, const CFeature& f, double tolerance) {
  if (IsLine(f)) {
    const TPt3d s = f.start(), e = f.end();
    // A line that is a mere point in plan, such as a vertical one, holds no point; this also keeps
    // the division below away from a zero length.
    if (Near2(s, e, tolerance)) return 1;
    const double dx = e.x - s.x, dy = e.y - s.y;
    // Position of the point's foot along the line, 0 at the start and 1 at the end.
    const double a = ((p.x - s.x) * dx + (p.y - s.y) * dy) / (dx * dx + dy * dy);
    if (a > -0.0001 && a < 1.0001 && std::fabs(s.x + a * dx - p.x) <= tolerance &&
        std::fabs(s.y + a * dy - p.y) <= tolerance) {
      if (std::fabs(a) <= tolerance) return 2;
      if (std::fabs(a - 1) <= tolerance) return 3;
      return 0;
    }
    return 1;
  }
  if (f.type == kFeatCircle) return ClassifyPointOnArc(p, f, tolerance);
  return 1;
}

bool ElementsOverlap(const CFeature& a, const CFeature& b, double tolerance) {
  if (a.type != b.type) return false;
  const int p = ClassifyPointOnElement(a.start(), b, tolerance);
  const int q = ClassifyPointOnElement(a.end(), b, tolerance);
  // From here on the ends of a are judged against b. The test is not symmetric: an element
  // reaching past b at both ends gives false, while the swapped call finds b's ends inside it.
  // DropOverlappingEdges therefore loops over ordered pairs.
  if (p == 0 || q == 0) return true;
  if (p == 1 || q == 1) return false;
  if (IsLine(a)) return true;
  // Both ends meet both ends here. Two lines are then the same, but two arcs may be opposite
  // halves of one circle, so their midpoints decide.
  return Near2(ElementMidpoint(a), ElementMidpoint(b), tolerance);
}

// Cosine of the angle between the element's start tangent and dir, which must have unit length; 0
// when there is no usable tangent.
double ElementDirDot(const CFeature& f, const TPt3d& dir) {
  TPt3d t{};
  if (!f.tangent_at(0, t)) return 0;
  const double len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  if (len < 1e-15) return 0;
  return (t.x * dir.x + t.y * dir.y + t.z * dir.z) / len;
}

void FlattenElementZ(CFeature& f, int32_t zMode, double z) {
  if (zMode == 0) return;
  // Mode 2 just lowers: with z = 10 an element at 9 keeps its height, while one at 12 comes down
  // to 10.
  if (zMode == 2 && std::max(f.start().z, f.end().z) <= z - kFlat) return;
  f.set_coord(2, z);
  // The centre has to follow the ends, or the arc would no longer pass as flat.
  if (f.type == kFeatCircle) f.u.std_feat.feat_type.acircle.centre[2] = z;
}

void DropOverlappingEdges(std::vector<FaceEdgeRec>& recs, bool upperFirst, double tolerance) {
  // Losers are marked first and made unusable after the loops, so that each comparison still sees
  // the whole list.
  for (FaceEdgeRec& r : recs) r.drop = false;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (!recs[i].usable) continue;
    for (size_t j = 0; j < recs.size(); ++j) {
      if (j == i || !recs[j].usable) continue;
      if (!ElementsOverlap(recs[i].elem, recs[j].elem, tolerance)) continue;
      const bool iLoses = upperFirst ? recs[j].depth1 >= recs[i].depth1 : recs[j].depth1 <= recs[i].depth1;
      if (iLoses) {
        recs[i].drop = true;
        // The winner takes over the loser's second depth. With upperFirst, a wall's top edge at 10
        // and its bottom edge at 0 become one edge with depth1 = 10 and depth2 = 0, which is how a
        // loop later knows how far down its wall reaches.
        recs[j].depth2 = recs[i].depth2;
        break;
      }
      recs[j].drop = true;
      recs[i].depth2 = recs[j].depth2;
    }
  }
  for (FaceEdgeRec& r : recs)
    if (r.drop) r.usable = false;
}

bool EdgeAlreadyTaken(const std::vector<LoopEdgeRec>& list, const CFeature& f, double tolerance) {
  // Neighbouring faces both deliver their common edge; the height test still lets edges that lie
  // above one another through.
  for (const LoopEdgeRec& r : list)
    if (ElementsOverlap(r.elem, f, tolerance) && std::fabs(r.elem.start().z - f.start().z) <= kFlat) return true;
  return false;
}

// Finds the first element of the range that holds the point. A joint belongs to two elements, and
// the earlier one in the path is reported. On false, elem and pos keep their values.
bool LocatePointOnRange(CPath& path, int32_t first, int32_t last, const TPt3d& p, double tolerance, int32_t* elem,
                        int32_t* pos) {
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f)) continue;
    const int c = ClassifyPointOnElement(p, f, tolerance);
    if (c != 1) {
      *elem = i;
      *pos = c;
      return true;
    }
  }
  return false;
}

// ---- The set ----

FaceLoopSet::FaceLoopSet() { reset(); }

FaceLoopSet::~FaceLoopSet() {
  clear();
  if (path_.is_open()) path_.close();
}

// Empties the lists but leaves the path's elements alone; clear() empties the path as well.
void FaceLoopSet::reset() {
  depths_.clear();
  TArrayResize(levels_, 0, true);
  faces_.clear();
  loops_.clear();
  chain_.clear();
  ensure_path();
}

void FaceLoopSet::clear() {
  depths_.clear();
  TArrayResize(levels_, 0, true);
  faces_.clear();
  loops_.clear();
  chain_.clear();
  if (path_.is_open()) path_.clear();
  reset();
}

bool FaceLoopSet::ensure_path() { return path_.is_open() || path_.open(2, -1); }

CBiFace FaceOf(const FaceLoopFace& entry) {
  // Without a body the face id alone names the entity.
  if (uint64_t(entry.body) != 0) return CBiFace(CBiEntity(entry.body, entry.face));
  return CBiFace(CBiEntity(entry.face));
}

void FaceLoopSet::add_face(CBiId face, int16_t cs, CBiId body) { faces_.push_back(FaceLoopFace{face, cs, body}); }

// Records just the lowest height of the face in the current CS as a depth. The face does not join
// faces_, so its edges never become loops.
void FaceLoopSet::add_face_top(CBiId face, int16_t cs, CBiId body) {
  const CBiFace f = FaceOf(FaceLoopFace{face, cs, body});
  if (!f.is()) return;
  CBox3d box = BiBBoxToBox3d(f.precise_bbox());
  // The box must leave modeller units before it is moved between coordinate systems.
  BoxFromModeller(box);
  TransformBoxCS(box, cs, GetCurCS());
  AddDepthUnique(depths_, box.min.z);
}

int32_t FaceLoopSet::active_loop_count() const {
  return int32_t(std::count_if(loops_.begin(), loops_.end(), [](const FaceLoopRec& l) { return l.active != 0; }));
}

bool FaceLoopSet::user_stopped() {
  if (InterruptMode() == 0) return false;
  const uint32_t now = TickCount();
  // Polls at most once in 20 ticks. The unsigned difference survives a wrap of the counter: from
  // 0xFFFFFFF6 to 5 is 15 ticks.
  if (lastPoll_ != 0 && now - lastPoll_ < 20) return false;
  // 0 means not polled yet, so a tick count of 0 is stored as 1.
  lastPoll_ = now == 0 ? 1 : now;
  return CheckUserAbort(0);
}

namespace {

// The elements of a spline edge: flattened to the depth of its first control point and broken
// into lines and arcs; lines only when kept, arcs only when flat.
void SplineEdgeRecs(Geom::Spline& s, bool upperFirst, bool keepLines, double tolerance,
                    std::vector<FaceEdgeRec>& out) {
  if (s.c_count() == 0) return;
  s.calc_bbox();
  // The box is kept from before the flattening, because the records need the spline's real height
  // range.
  const CBox3d box = s.get_bbox();
  trMatrix m;
  GetIdentityMatrix(m);
  // The flattening has to come first, since the arcs taken below must lie level.
  s.transform(ForceDepthMatrix(m, s.sp().z));
  s.calc_bbox();
  CPath tmp;
  if (!tmp.open(2, -1)) return;
  SplineToPath(s, tolerance, tmp, 0);
  double d1 = 0, d2 = 0;
  Ordered(upperFirst, box.max.z, box.min.z, d1, d2);
  CFeature p;
  for (int32_t k = 0; k < tmp.count(); ++k) {
    if (!tmp.get(k, p)) continue;
    if (p.type == kFeatCircle) {
      const TPt3d c = Centre(p);
      if (std::fabs(p.start().z - p.end().z) > kFlat || std::fabs(p.start().z - c.z) > kFlat) continue;
    } else if (!keepLines || !IsLine(p)) {
      continue;
    }
    FaceEdgeRec r;
    r.elem = p;
    r.start = p.start();
    r.depth1 = d1, r.depth2 = d2;
    out.push_back(r);
  }
  tmp.close();
}

}  // namespace

bool FaceLoopSet::face_edges(const FaceLoopFace& entry, int16_t cs, bool upperFirst, bool keepLines, double tolerance,
                             std::vector<FaceEdgeRec>& out) {
  const CBiFace face = FaceOf(entry);
  const int n = face.n_edges();
  // The list may already hold other edges; the closing loop touches just those added by this call.
  const size_t before = out.size();
  for (int i = 0; i < n; ++i) {
    // The one case that returns false; out may then hold part of the face.
    if (user_stopped()) return false;
    const CBiEdge edge = face.edge_n(i);
    if (!edge.is()) continue;
    CFeature f;
    const bool got = EdgeAsFeature(edge, entry.cs, cs, 1, f) && f.type != kFeatNothing;
    // Every element runs the way the face's boundary does, so that the edges of a face that
    // shows no side (a floor) still follow on from each other.
    if (got && f.type != kFeatSpline && face.fin_edge_same_dir(i) == 0) f.reverse();
    if (got && f.type == kFeatLine) {
      // Without keepLines the straight edges are dropped and just arcs remain, as
      // MakeFaceHoleCircles wants it.
      if (!keepLines) continue;
      FaceEdgeRec r;
      r.elem = f;
      r.start = f.start();
      Ordered(upperFirst, f.start().z, f.end().z, r.depth1, r.depth2);
      out.push_back(r);
      continue;
    }
    if (got && f.type == kFeatCircle) {
      const TPt3d c = Centre(f);
      // A circle that does not lie level has no arc as its plan view, so it is left out.
      if (std::fabs(f.start().z - f.end().z) > kFlat || std::fabs(f.start().z - c.z) > kFlat) continue;
      FaceEdgeRec r;
      r.elem = f;
      r.start = f.start();
      Ordered(upperFirst, f.start().z, f.end().z, r.depth1, r.depth2);
      out.push_back(r);
      continue;
    }
    Geom::Spline s;
    if (got && f.type == kFeatSpline) {
      if (!f.get_spline(s)) continue;
      // The reversal above passes splines by, so the spline's own data is turned here.
      if (face.fin_edge_same_dir(i) == 0) s.reverse();
    } else {
      CFeature g;
      // Reached when the edge gave no line, circle or spline; it is then asked for as a spline,
      // and skipped if that fails too.
      if (!SplineEdgeAsFeature(edge, entry.cs, cs, g) || !g.get_spline(s)) continue;
      if (face.fin_edge_same_dir(i) == 0) s.reverse();
    }
    SplineEdgeRecs(s, upperFirst, keepLines, tolerance, out);
  }
  for (size_t k = before; k < out.size(); ++k) {
    Untag(out[k].elem);
    // Steep elements are unusable: the start tangent must be more than about 37 degrees away from
    // the vertical. A direction (4, 0, 3) has cosine 0.6 and stays, a vertical one has 1 and goes.
    out[k].usable = std::fabs(ElementDirDot(out[k].elem, TPt3d{0, 0, -1})) < 0.8;
  }
  return true;
}

void FaceLoopSet::offer_face_edges(std::vector<FaceEdgeRec>& recs, const CBiFace* face, int16_t faceCS, int16_t cs,
                                   bool upperFirst, double tolerance, const std::vector<int32_t>* sides) {
  // Thinning works within one face and changes recs; the check against chain_ below covers edges
  // of the faces before it.
  DropOverlappingEdges(recs, upperFirst, tolerance);
  const auto firstUsable = std::find_if(recs.begin(), recs.end(), [](const FaceEdgeRec& r) { return r.usable; });
  if (firstUsable == recs.end()) return;
  // If the first edge left is a line without length in plan, the whole face is passed over.
  if (IsLine(firstUsable->elem) && Near2(firstUsable->elem.start(), firstUsable->elem.end(), tolerance)) return;
  for (size_t k = 0; k < recs.size(); ++k) {
    const FaceEdgeRec& r = recs[k];
    if (!r.usable || EdgeAlreadyTaken(chain_, r.elem, tolerance)) continue;
    // The given sides count just when there is no face; with a face the side is worked out from
    // its normal.
    int32_t side = sides && k < sides->size() ? (*sides)[k] : 0;
    if (face) {
      // The point goes from the working CS to the face's CS and then to modeller units, because
      // the face is evaluated there; the normal comes back the opposite way.
      TPt3d p = r.elem.start();
      TransformPosCS(p, cs, faceCS, true);
      CBiPoint m(p);
      BiPointToModeller(m);
      double u = 0, v = 0;
      CBiUnitVector n;
      // Stands in when the face gives no normal at the point.
      TPt3d nv{1, 0, 0};
      if (face->params(m, &u, &v) && face->normal(0, kBiEvalFaceNormal, u, v, &n)) {
        nv = TPt3d{n.x, n.y, n.z};
        TransformVecCS(nv, faceCS, cs);
        const double len = std::sqrt(nv.x * nv.x + nv.y * nv.y + nv.z * nv.z);
        nv = len < 1e-15 ? TPt3d{1, 0, 0} : TPt3d{nv.x / len, nv.y / len, nv.z / len};
      }
      TPt3d t{};
      if (!r.elem.tangent_at(0, t)) t = TPt3d{0, 0, 0};
      // Plan cross product of travel direction and normal: 0 when the normal points to the left, 1
      // otherwise. Travel (1,0) with normal (0,1) gives 1 and side 0. The normal (0,0,1) of a
      // floor gives 0, so its edges all get side 1 and can follow one another.
      side = t.x * nv.y - t.y * nv.x < 0.00005 ? 1 : 0;
    }
    LoopEdgeRec e;
    e.elem = r.elem;
    Untag(e.elem);
    e.side = side;
    e.depth1 = r.depth1, e.depth2 = r.depth2;
    if (chain_.size() % 16 == 0) chain_.reserve(chain_.size() + 16);
    chain_.push_back(e);
  }
}

bool FaceLoopSet::build_loops(int16_t cs, int32_t zMode, double zValue, bool upperFirst, bool keepLines,
                              double tolerance) {
  // Edges of all faces are gathered before the chaining, because a loop may run across several
  // faces.
  chain_.clear();
  for (const FaceLoopFace& entry : faces_) {
    const CBiFace face = FaceOf(entry);
    if (!face.is()) continue;
    std::vector<FaceEdgeRec> recs;
    const int silent = BiErrorSilent(1);
    const bool going = face_edges(entry, cs, upperFirst, keepLines, tolerance, recs);
    // The previous error setting is restored before the stop is looked at, so both ways out leave
    // it as it was.
    BiErrorSilent(silent);
    if (!going) {
      chain_.clear();
      return false;
    }
    offer_face_edges(recs, &face, entry.cs, cs, upperFirst, tolerance);
  }
  chain_edges(zMode, zValue, tolerance);
  return true;
}

int32_t FaceLoopSet::orientation_of(CPath& path, int32_t first, int32_t last) {
  CPathReader r(&path, first, last);
  // 2 stands for no known orientation.
  int dir = 2;
  if (!r.is_clockwise(dir)) dir = 2;
  return dir;
}

void FaceLoopSet::finish_loop(FaceLoopRec& rec, int32_t side, double tolerance) {
  // The loop's elements must already be the tail of the path, from rec.first to the last one.
  rec.last = path_.count() - 1;
  rec.side = side;
  CFeature a, b;
  rec.closed = 0;
  // The closing test is made in plan, so a loop whose ends differ just in height counts as closed.
  if (rec.last >= rec.first && path_.get(rec.first, a) && path_.get(rec.last, b))
    rec.closed = IsMoveElemKind(a.type) && IsMoveElemKind(b.type) && Near2(a.start(), b.end(), tolerance) ? 1 : 0;
  rec.active = 1;
  rec.orientation = rec.closed ? orientation_of(path_, rec.first, rec.last) : 2;
  // The first element's start stands for the height of the whole loop.
  rec.top = rec.last >= rec.first ? a.start().z : 0;
  loops_.push_back(rec);
}

bool FaceLoopSet::chain_edges(int32_t zMode, double zValue, double tolerance) {
  const size_t n = chain_.size();
  if (n < 1 || !ensure_path()) return true;
  // Height, path and pending flag change together here, so an edge cannot enter the path twice.
  const auto take = [&](LoopEdgeRec& r) {
    FlattenElementZ(r.elem, zMode, zValue);
    path_.append(r.elem);
    r.pending = false;
  };
  FaceLoopRec rec;
  rec.first = path_.count();
  take(chain_[0]);
  TPt3d start = chain_[0].elem.start(), end = chain_[0].elem.end();
  int32_t side = chain_[0].side;
  // Later edges raise this value, so a loop's bottom ends up as the highest of its edges' second
  // depths.
  rec.bottom = chain_[0].depth2;
  bool turned = false;
  for (;;) {
    int32_t firstLeft = -1, taken = -1;
    for (size_t k = 1; k < n; ++k) {
      LoopEdgeRec& r = chain_[k];
      if (!r.pending) continue;
      if (firstLeft < 0) firstLeft = int32_t(k);
      // The comparison uses a flattened copy, since the chain's end has been flattened already
      // while the waiting edge keeps its height until it is taken.
      CFeature flat = r.elem;
      FlattenElementZ(flat, zMode, zValue);
      if (r.side == side && Near3(flat.start(), end, tolerance)) {
        taken = int32_t(k);
        break;
      }
      // An edge on the other side fits when its end lies at the chain's end: reversed, it starts
      // there and its side changes to the chain's. The face side therefore stays the same along a
      // loop.
      if (r.side != side && Near3(flat.end(), end, tolerance)) {
        r.elem.reverse();
        r.side = 1 - r.side;
        taken = int32_t(k);
        break;
      }
    }
    if (taken >= 0) {
      LoopEdgeRec& r = chain_[size_t(taken)];
      take(r);
      end = r.elem.end();
      side = r.side;
      rec.bottom = std::max(rec.bottom, r.depth2);
      continue;
    }
    if (firstLeft < 0) {
      finish_loop(rec, side, tolerance);
      break;
    }
    // The chain is finished when it has closed, or when neither end finds a further edge; the
    // first edge still waiting then opens the next loop.
    if (Near3(end, start, tolerance) || turned) {
      finish_loop(rec, side, tolerance);
      rec = FaceLoopRec();
      rec.first = path_.count();
      LoopEdgeRec& r = chain_[size_t(firstLeft)];
      take(r);
      start = r.elem.start(), end = r.elem.end();
      side = r.side;
      rec.bottom = std::max(-3.4e38, r.depth2);
      turned = false;
      continue;
    }
    // An open chain is extended at its other end too. A-B-C stuck at C becomes C-B-A and the
    // search goes on from A. Reversing changes the side, and turned allows this once per chain.
    ReversePathRange(path_, rec.first, path_.count() - 1, false);
    side = 1 - side;
    int32_t index = -1;
    // Both ends are read again because the reversal swapped them.
    path_.last_point(&end, &index);
    CFeature f;
    if (path_.get(rec.first, f)) start = f.start();
    turned = true;
  }
  chain_.clear();
  return true;
}

std::vector<CFeature> FaceLoopSet::loop_elements(int32_t i) {
  std::vector<CFeature> out;
  if (i < 0 || size_t(i) >= loops_.size() || !path_.is_open()) return out;
  ReadRange(path_, loops_[size_t(i)].first, loops_[size_t(i)].last, out);
  return out;
}

// Appends a ready-made loop and returns its index, or -1 when there is nothing to store or no
// path.
int32_t FaceLoopSet::store_loop(const std::vector<CFeature>& elems, int32_t side, double bottom, double tolerance) {
  if (elems.empty() || !ensure_path()) return -1;
  FaceLoopRec rec;
  rec.first = path_.count();
  for (const CFeature& f : elems) path_.append(f);
  rec.bottom = bottom;
  finish_loop(rec, side, tolerance);
  return int32_t(loops_.size()) - 1;
}

// ---- Processing ----

bool FaceLoopSet::is_same_sense(int32_t loop) const {
  if (loop < 0 || size_t(loop) >= loops_.size()) return false;
  const FaceLoopRec& l = loops_[size_t(loop)];
  // Reversing a loop changes both values, so the answer survives set_direction. A loop with
  // orientation 2 never qualifies.
  return (l.orientation == 0 && l.side == 0) || (l.orientation == 1 && l.side == 1);
}

void FaceLoopSet::set_direction(int32_t wanted) {
  if (wanted != 0 && wanted != 1) return;
  for (FaceLoopRec& r : loops_) {
    // Loops already on the wanted side are left as they are.
    if (!r.active || r.side != 1 - wanted) continue;
    r.side = wanted;
    // An unknown orientation stays 2.
    if (r.closed && (r.orientation == 0 || r.orientation == 1)) r.orientation = 1 - r.orientation;
    ReversePathRange(path_, r.first, r.last, r.closed != 0);
  }
}

std::vector<OpenLoopLink> FaceLoopSet::collect_open_loops() {
  std::vector<OpenLoopLink> links;
  double high = -3.4e38;
  bool any = false;
  CFeature f;
  // Finds the highest level among the open loops not yet handed out.
  for (const FaceLoopRec& r : loops_)
    if (r.active && !r.closed && r.pending && path_.get(r.first, f)) high = std::max(high, f.start().z), any = true;
  if (!any) return links;
  for (size_t i = 0; i < loops_.size(); ++i) {
    FaceLoopRec& r = loops_[i];
    CFeature a, b;
    if (!r.active || r.closed || !r.pending || !path_.get(r.first, a) || !path_.get(r.last, b)) continue;
    if (std::fabs(a.start().z - high) > kFlat) continue;
    OpenLoopLink l;
    l.loop = int16_t(i);
    l.start = a.start();
    l.end = b.end();
    if (links.size() % 16 == 0) links.reserve(links.size() + 16);
    links.push_back(l);
    // Marked as handed out, so that the next call goes one level down. Open loops at 10, 10 and 5
    // come as two links, then one, then none, which ends bridge_open_loops.
    r.pending = 0;
  }
  return links;
}

void FaceLoopSet::find_bridge_targets(std::vector<OpenLoopLink>& links, double tolerance) {
  if (links.empty()) return;
  // All links of one call lie on the same level, so the first one's height serves for all.
  const double c = links[0].start.z;
  CFeature f;
  for (OpenLoopLink& l : links) {
    double startDepth = 0, endDepth = 0;
    for (size_t j = 0; j < loops_.size(); ++j) {
      const FaceLoopRec& r = loops_[j];
      if (!r.active || !r.closed || !path_.get(r.first, f)) continue;
      const double e = f.start().z;
      // Just closed loops above the open ones can carry a bridge. Among those passing through the
      // point the lowest wins: for links at 5 and loops at 8 and 12 it is the one at 8.
      if (!(c < e - tolerance)) continue;
      int32_t elem = -1, pos = 1;
      if ((l.startLoop < 0 || e < startDepth + tolerance) &&
          LocatePointOnRange(path_, r.first, r.last, l.start, tolerance, &elem, &pos)) {
        l.startLoop = int16_t(j), l.startElem = elem, l.startPos = pos, startDepth = e;
      }
      if ((l.endLoop < 0 || e < endDepth + tolerance) &&
          LocatePointOnRange(path_, r.first, r.last, l.end, tolerance, &elem, &pos)) {
        l.endLoop = int16_t(j), l.endElem = elem, l.endPos = pos, endDepth = e;
      }
    }
    // A bridge needs a closed loop under both ends.
    if (l.startLoop < 0 || l.endLoop < 0) l.usable = 0;
  }
}

namespace {

int32_t FirstUnvisitedLink(const std::vector<OpenLoopLink>& links) {
  for (size_t i = 0; i < links.size(); ++i)
    if (links[i].usable && !links[i].visited) return int32_t(i);
  return -1;
}

// The element's parameter at a point on it.
double ParamAt(const CFeature& f, const TPt3d& p) { return std::clamp(f.param(p), 0.0, 1.0); }

}  // namespace

int32_t FaceLoopSet::find_link_at(const std::vector<OpenLoopLink>& links, int32_t from, int32_t chainFirst) const {
  const OpenLoopLink& a = links[size_t(from)];
  // The link must be usable, since endLoop is -1 otherwise.
  const FaceLoopRec& wall = loops_[size_t(a.endLoop)];
  const int32_t n = wall.last - wall.first + 1;
  if (n <= 0) return -1;
  CFeature f;
  CPath& path = const_cast<CPath&>(path_);
  // An end at the end of an element means going on with the next one, wrapping round: on a wall of
  // elements 4 to 7, the end of 7 leads to 4.
  const int32_t k0 = a.endPos == 3 ? wall.first + (a.endElem - wall.first + 1) % n : a.endElem;
  const double tEnd = a.endPos == 3 ? 0.0 : (path.get(a.endElem, f) ? ParamAt(f, a.end) : 0.0);
  const auto candidate = [&](size_t i) {
    // Visited links are out, except the one the chain began with, because reaching it closes the
    // chain.
    const OpenLoopLink& l = links[i];
    return l.usable && (!l.visited || int32_t(i) == chainFirst) && l.startLoop == a.endLoop;
  };
  // Along the wall from the end: first what lies after the end on its own element, then the
  // elements that follow, then what lies before the end on its element.
  for (int32_t step = 0; step <= n; ++step) {
    const int32_t k = wall.first + (k0 - wall.first + step) % n;
    int32_t best = -1;
    double bestT = 2;
    path.get(k, f);
    for (size_t i = 0; i < links.size(); ++i) {
      if (!candidate(i) || links[i].startElem != k) continue;
      const double t = links[i].startPos == 2 ? 0.0 : links[i].startPos == 3 ? 1.0 : ParamAt(f, links[i].start);
      const bool after = t >= tEnd - 1e-12;
      if ((step == 0 && !after) || (step == n && after)) continue;
      // Of several starts on one element the nearest along the wall is taken.
      if (t < bestT) bestT = t, best = int32_t(i);
    }
    if (best >= 0) return best;
  }
  return -1;
}

void FaceLoopSet::stitch_open_loops(std::vector<OpenLoopLink>& links, double tolerance) {
  (void)tolerance;
  CPath tmp;
  if (links.empty() || !tmp.open(2, -1)) return;
  int32_t cur = FirstUnvisitedLink(links);
  int32_t chainFirst = -1;
  std::vector<int32_t> chainLinks;  // the links whose open loops the chain under way took
  CFeature f;
  const auto restart = [&] {
    tmp.clear();
    chainFirst = -1;
    chainLinks.clear();
  };
  const auto complete = [&] {
    // The closed loop takes its side and depths from the open loop the chain began with, and its
    // height from that loop's start.
    if (chainFirst >= 0 && tmp.count() > 0) {
      const int32_t src = links[size_t(chainFirst)].loop;
      append_closed_loop(src, tmp, links[size_t(chainFirst)].start.z);
    }
    restart();
  };
  // Each round marks one more link as visited, so there are at most as many rounds as links.
  for (size_t steps = 0; cur >= 0 && steps < links.size(); ++steps) {
    OpenLoopLink& l = links[size_t(cur)];
    l.visited = 1;
    if (chainFirst < 0) chainFirst = cur;
    chainLinks.push_back(cur);
    FaceLoopRec& open = loops_[size_t(l.loop)];
    // The open loop is switched off as its elements move to the work path; the failure branch
    // below switches it on again.
    open.active = 0;
    for (int32_t i = open.first; i <= open.last; ++i)
      if (path_.get(i, f)) tmp.append(f);
    const int32_t next = find_link_at(links, cur, chainFirst);
    if (next < 0) {
      // The chain cannot be completed: what it put into the work path goes, and its open
      // loops stay as they were, so that no element of theirs turns up in another loop.
      l.usable = 0;
      for (int32_t c : chainLinks) loops_[size_t(links[size_t(c)].loop)].active = 1;
      restart();
      cur = FirstUnvisitedLink(links);
      continue;
    }
    FaceLoopRec& wall = loops_[size_t(l.endLoop)];
    // The wall now ends at the level of the open loops, where the bridged loop takes over.
    wall.bottom = loops_[size_t(links[size_t(chainFirst)].loop)].top;
    const OpenLoopLink& to = links[size_t(next)];
    const int32_t n = wall.last - wall.first + 1;
    const int32_t k0 = l.endElem;
    // Number of wall elements touched, both ends included. On a wall of 4, going from element 2 to
    // element 1 gives (1 - 2 + 4) % 4 + 1 = 4.
    int32_t count = (to.startElem - k0 + n) % n + 1;
    if (count == 1 && to.startElem == k0 && path_.get(k0, f) && l.endPos != 3 &&
        (to.startPos == 2 || ParamAt(f, to.start) < ParamAt(f, l.end) - 1e-12))
      count = n + 1;  // the next start lies before the end on the same element: once round
    for (int32_t s = 0; s < count; ++s) {
      const int32_t k = wall.first + (k0 - wall.first + s) % n;
      if (!path_.get(k, f)) continue;
      const bool firstPiece = s == 0, lastPiece = s == count - 1;
      // Nothing of an element is left after its own end, nor before its own start in the test
      // below.
      if (firstPiece && l.endPos == 3) continue;
      if (lastPiece && to.startPos == 2) continue;
      double t0 = 0, t1 = 1;
      // The first and last pieces are cut at the open loops' exact end points, so that the joints
      // meet.
      if (firstPiece && l.endPos != 2) t0 = ParamAt(f, l.end);
      if (lastPiece && to.startPos != 3) t1 = ParamAt(f, to.start);
      if (t1 - t0 < 1e-12) continue;
      if ((t0 > 0 || t1 < 1) && !f.trim_to(t0, t1, firstPiece ? &l.end : nullptr, lastPiece ? &to.start : nullptr))
        continue;
      tmp.append(f);
    }
    if (next == chainFirst) {
      // This may add to loops_ and move its records, so the references open and wall must not be
      // used afterwards.
      complete();
      cur = FirstUnvisitedLink(links);
    } else {
      cur = next;
    }
  }
  if (chainFirst >= 0) complete();
  tmp.close();
}

void FaceLoopSet::bridge_open_loops(double tolerance) {
  // Levels are worked from the top down, and a loop closed on one level can serve as wall for the
  // open loops below it.
  for (FaceLoopRec& r : loops_) r.pending = 1;
  for (;;) {
    std::vector<OpenLoopLink> links = collect_open_loops();
    if (links.empty()) break;
    find_bridge_targets(links, tolerance);
    stitch_open_loops(links, tolerance);
  }
}

void FaceLoopSet::append_closed_loop(int32_t source, CPath& path, double z) {
  CPath buffered;
  if (source < 0 || size_t(source) >= loops_.size() || !buffered.open(2, -1)) return;
  {
    PathBuffer buffer(&buffered, PathBufParams(0, 1, 1, xAccuracy, kAngleDegrees));
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f)) buffer.add(f);
    // The buffer must be flushed before buffered is read.
    buffer.sync();
  }
  FaceLoopRec rec;
  rec.first = path_.count();
  buffered.copy_set_coord(path_, 2, z);
  rec.last = path_.count() - 1;
  // This reference is used up before the push_back below, which may move the records.
  const FaceLoopRec& src = loops_[size_t(source)];
  rec.side = src.side, rec.top = src.top, rec.bottom = src.bottom;
  rec.closed = 1, rec.active = 1;
  rec.orientation = orientation_of(path_, rec.first, rec.last);
  buffered.close();
  if (rec.last >= rec.first) loops_.push_back(rec);
}

void FaceLoopSet::offset_loops(double toolRadius, double extra) {
  CPath fresh;
  if (!fresh.open(2, -1)) return;
  OffsetSettings s;
  s.distance = toolRadius + extra;
  s.sharpCorners = 0;
  s.defaultCornerClass = 1;
  s.filletRadius = 0;
  s.cornerThreshold = CornerSine(toolRadius);
  s.smallFactor = 0.0002;
  s.useSourceTangents = 0;
  s.dropNonMotion = 1;
  for (size_t i = 0; i < loops_.size(); ++i) {
    FaceLoopRec& r = loops_[i];
    // The ranges are rebuilt back to back in loop order, so each begins where the loop before it
    // now ends.
    const int32_t newFirst = i == 0 ? r.first : loops_[i - 1].last + 1;
    if (r.active) {
      // The offset goes to the side the face's normal points to.
      s.side = r.side;
      s.closed = r.closed;
      CPath work, clean;
      std::vector<CFeature> kept;
      if (work.open(2, -1) && clean.open(2, -1)) {
        CPathReader reader(&path_, r.first, r.last);
        StampPathCopy(reader, work, s, true);
        CFeature f;
        if (work.count() == 1) {
          // A single remaining element is worth keeping just as a circle.
          if (work.get(0, f) && f.type == kFeatCircle) kept.push_back(f);
        } else if (work.count() > 1) {
          bool bad = false;
          for (int32_t k = 0; k < work.count() && !bad; ++k)
            if (!work.get(k, f) || f.u.std_feat.state == 0) bad = true;
          if (!bad) {
            CleanOffsetLoop(work, clean, r.closed != 0, r.orientation, is_same_sense(int32_t(i)));
            ReadRange(clean, 0, clean.count() - 1, kept);
          }
        }
      }
      if (work.is_open()) work.close();
      if (clean.is_open()) clean.close();
      if (kept.empty()) r.active = 0;
      for (const CFeature& f : kept) fresh.append(f);
    }
    r.first = newFirst;
    // A loop that lost its elements gets last = first - 1, an empty range that later steps skip.
    // If a first loop fails and the second keeps 3 elements, they become 0..-1 and 0..2.
    r.last = fresh.count() - 1;
  }
  path_.close();
  path_ = fresh;
}

bool FaceLoopSet::replace_loop_by_shape(int32_t loop, CPathRgn& region, double z) {
  // A region of several shapes cannot go into one loop record, so it is refused and nothing
  // changes.
  if (loop < 0 || size_t(loop) >= loops_.size() || region.shape_count() != 1) return false;
  CPath fresh;
  if (!fresh.open(2, -1)) return false;
  FaceLoopRec& rec = loops_[size_t(loop)];
  const int32_t oldLen = rec.last - rec.first + 1;
  CFeature f;
  for (int32_t i = 0; i < rec.first; ++i)
    if (path_.get_raw(i, f)) fresh.append(f);
  const int32_t newFirst = fresh.count();
  CPathShapeReader reader(region, 0);
  reader.reset();
  CopyPathAtHeight(reader, z, fresh);
  const int32_t newLen = fresh.count() - newFirst;
  for (int32_t i = rec.last + 1; i < path_.count(); ++i)
    if (path_.get_raw(i, f)) fresh.append(f);
  const int32_t h = newLen - oldLen;
  // Saved before the record is rewritten, because the shift below compares with the old end.
  const int32_t oldLast = rec.last;
  rec.first = newFirst;
  rec.last = newFirst + newLen - 1;
  // Loops behind the replaced one move by the change in length: if 4..7 becomes 4..9, a loop at
  // 8..10 moves to 10..12.
  for (FaceLoopRec& other : loops_)
    if (&other != &rec && other.first > oldLast) other.first += h, other.last += h;
  path_.close();
  path_ = fresh;
  return true;
}

void FaceLoopSet::merge_overlapping_loops() {
  RgnBoolOptions options;
  options.tolerance = xAccuracy;
  CFeature f;
  for (size_t i = 0; i < loops_.size(); ++i) {
    for (size_t j = 0; j < loops_.size(); ++j) {
      if (i == j || !loops_[i].active || !loops_[i].closed || !loops_[j].active || !loops_[j].closed) continue;
      // Loops are merged just with loops of the same sense.
      if (is_same_sense(int32_t(i)) != is_same_sense(int32_t(j))) continue;
      CPath pa, pb;
      if (!pa.open(2, -1) || !pb.open(2, -1)) continue;
      path_.copy_to(pa, loops_[i].first, loops_[i].last);
      path_.copy_to(pb, loops_[j].first, loops_[j].last);
      const double t = pa.get(0, f) ? f.start().z : 0;
      const double o = pb.get(0, f) ? f.start().z : 0;
      int32_t orientB = loops_[j].orientation;
      // The two operands always go into the region operations with opposite orientations when both
      // are known; the copy is turned, not the loop itself.
      if (orientB == loops_[i].orientation) {
        pb.reverse();
        orientB = orientB == 0 ? 1 : orientB == 1 ? 0 : orientB;
      }
      CPathRgn a(&pa, loops_[i].orientation, t), b(&pb, orientB, o);
      a.add_range(true, true, 0, pa.count() - 1);
      b.add_range(true, true, 0, pb.count() - 1);
      // At equal heights j counts as the lower one.
      const size_t L = o > t ? i : j, H = L == i ? j : i;  // L the lower
      FaceLoopRec& low = loops_[L];
      FaceLoopRec& high = loops_[H];
      RgnBoolStatus status;
      CPathRgn result;
      // The difference itself is not used; it shows whether the two outlines cross.
      RgnSubtract(status, a, b, result, options);
      if (status.crossed) {
        RgnBoolStatus u;
        CPathRgn joined;
        RgnUnion(u, a, b, joined, options);
        const int32_t oldOrientation = low.orientation;
        // The other loop goes only when its area now lies in the one kept.
        if (replace_loop_by_shape(int32_t(L), joined, std::min(t, o))) {
          FaceLoopRec& kept = loops_[L];
          kept.orientation = orientation_of(path_, kept.first, kept.last);
          // The joined outline may come back the other way round; it is turned to the old
          // orientation so that the loop's side still fits.
          if (kept.orientation != oldOrientation && (oldOrientation == 0 || oldOrientation == 1)) {
            ReversePathRange(path_, kept.first, kept.last, true);
            kept.orientation = oldOrientation;
          }
          // On one level the other loop is now part of the union and goes. On different levels the
          // higher one stops where the lower begins: a loop from 10 to 0 joined with one at 4
          // keeps 10 to 4.
          if (std::fabs(t - o) <= kFlat)
            loops_[H].active = 0;
          else if (loops_[L].top > loops_[H].bottom)
            loops_[H].bottom = loops_[L].top;
        }
      } else if (std::fabs(high.bottom - low.top) <= kFlat && !is_same_sense(int32_t(L))) {
        CPathReader rh(&path_, high.first, high.last), rl(&path_, low.first, low.last);
        bool touch = false;
        if (rh.intersects_loop(rl, nullptr, nullptr, high.orientation, &touch)) {
          low.active = 0;
          if (low.bottom < high.bottom) high.bottom = low.bottom;
        }
      }
      pa.close();
      pb.close();
    }
  }
}

void FaceLoopSet::drop_open_loops() {
  for (FaceLoopRec& r : loops_)
    if (!r.closed) r.active = 0;
}

void FaceLoopSet::drop_same_sense_loops() {
  for (size_t i = 0; i < loops_.size(); ++i)
    if (loops_[i].closed && is_same_sense(int32_t(i))) loops_[i].active = 0;
}

void FaceLoopSet::keep_circular_loops(double tolerance) {
  CPath fresh;
  if (!fresh.open(2, -1)) return;
  std::vector<FaceLoopRec> kept;
  std::vector<CFeature> elems;
  for (FaceLoopRec& r : loops_) {
    if (!r.active || !r.closed || !ReadRange(path_, r.first, r.last, elems) || elems.empty()) continue;
    const CFeature& a = elems.front();
    const TPt3d c = Centre(a);
    // Each element must be an arc about the same centre and in the same direction. Radii need no
    // test, since joined arcs about one centre share theirs.
    const bool round = std::all_of(elems.begin(), elems.end(), [&](const CFeature& e) {
      const TPt3d q = Centre(e);
      return e.type == kFeatCircle && a.type == kFeatCircle &&
             e.u.std_feat.feat_type.acircle.direction == a.u.std_feat.feat_type.acircle.direction &&
             std::fabs(q.x - c.x) <= tolerance && std::fabs(q.y - c.y) <= tolerance;
    });
    if (!round) continue;
    CFeature circle = a;
    const TPt3d s = circle.start();
    // Moving the arc's end to its start makes it a full circle that stands for the whole loop.
    circle.u.std_feat.end[0] = s.x, circle.u.std_feat.end[1] = s.y, circle.u.std_feat.end[2] = s.z;
    FaceLoopRec rec = r;
    rec.first = rec.last = fresh.count();
    rec.closed = 1, rec.active = 1;
    fresh.append(circle);
    kept.push_back(rec);
  }
  path_.close();
  path_ = fresh;
  // Other loops are removed here, not just switched off, so earlier loop indices no longer hold.
  loops_ = kept;
}

void FaceLoopSet::make_geometry() {
  MakeGeoOptions o;
  o.jointTol = 2e-4 * UnitTolerance();
  for (const FaceLoopRec& r : loops_) {
    if (!r.active || r.last < r.first) continue;
    CPathReader reader(&path_, r.first, r.last);
    o.closeChain = r.closed;
    reader.make_geometry(o);
  }
}

void FaceLoopSet::levels_from_process(const trOpInfo& info, bool flag, std::vector<double>& levels,
                                      std::vector<bool>& flags) {
  // The level strategy reads the flat depths from the top down.
  std::sort(depths_.begin(), depths_.end(), std::greater<double>());
  TArrayResize(levels_, 0, true);
  const auto& hooks = GetSliceLoopLevelHooks();
  const bool merged = info.get(kLevelsWithFlags) != 0;
  // Without a hook levels_ stays empty and regions_by_level produces nothing.
  if (hooks.levels) hooks.levels(info, 0, depths_, flag, merged, levels_);
  if (merged)
    for (int32_t i = 0; i < levels_.count; ++i) flags.push_back(levels_.data[i].flat != 0);
  levels_.ToZValues(levels);
}

void FaceLoopSet::levels_from_list(const std::vector<double>& depths) {
  levels_.resize(int32_t(depths.size()), false);
  for (size_t i = 0; i < depths.size(); ++i) levels_.data[i] = ZLevel{depths[i], 0, 0};
}

void FaceLoopSet::set_face_stamps(const FaceStamps& stamps) { stamps_ = std::make_unique<FaceStamps>(stamps); }

void FaceLoopSet::regions_by_level(CRgnContainer& out) {
  // The container may already hold elements; the stamps at the end go just to those added here.
  const int32_t before = out.path.is_open() ? out.path.count() : 0;
  for (int32_t li = 0; li < levels_.count; ++li) {
    const double z = levels_.data[li].z;
    CPathRgn region(1, z);
    for (const FaceLoopRec& r : loops_) {
      if (!r.active || r.last < r.first) continue;
      // The bottom level belongs to a loop, the top level does not: a loop from 10 to 0 appears at
      // levels 5 and 0 but not at 10.
      if (!(r.bottom - 1e-10 < z && z < r.top - 1e-10)) continue;
      CPath tmp;
      if (!tmp.open(2, -1)) continue;
      path_.copy_set_coord(tmp, 2, z, r.first, r.last);
      CPathReader reader(&tmp);
      region.add_shape(reader, r.closed != 0, true);
      tmp.close();
    }
    // Runs for each level, including one that no loop reaches.
    RgnContainerAdd(&out, region);
  }
  if (stamps_) StampPathMoves(out.path, before, out.path.count() - 1, *stamps_);
}

bool FaceLoopSet::face_has_edge(int32_t face, CBiId edge) const {
  if (face < 0 || size_t(face) >= faces_.size()) return false;
  const CBiFace f = FaceOf(faces_[size_t(face)]);
  for (int k = 0; k < f.n_edges(); ++k)
    if (uint64_t(f.edge_n(k).id()) == uint64_t(edge)) return true;
  return false;
}

bool FaceLoopSet::face_shares_edge(int32_t i, int32_t j) const {
  if (i == j || i < 0 || j < 0 || size_t(i) >= faces_.size() || size_t(j) >= faces_.size()) return false;
  // The same face entered twice shares all its edges with itself and must not count as its own
  // neighbour.
  if (FaceOf(faces_[size_t(i)]).entity() == FaceOf(faces_[size_t(j)]).entity()) return false;
  const CBiFace f = FaceOf(faces_[size_t(i)]);
  for (int k = 0; k < f.n_edges(); ++k)
    if (face_has_edge(j, f.edge_n(k).id())) return true;
  return false;
}

void FaceLoopSet::swap_faces(int32_t i, int32_t j) { std::swap(faces_[size_t(i)], faces_[size_t(j)]); }

void FaceLoopSet::order_faces_by_adjacency() {
  const int32_t n = int32_t(faces_.size());
  // Puts behind each face one that shares an edge with it, if there is one further on. For A, C, B
  // where A meets B and B meets C, the swap gives A, B, C.
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = i; j < n; ++j)
      if (face_shares_edge(i - 1, j)) {
        if (j != i) swap_faces(i, j);
        break;
      }
}

bool FaceLoopSet::hand_over(CRgnContainer& out, double tolerance) {
  bool any = false;
  const PathBufParams clean(0, 1, 1, tolerance, kAngleDegrees);
  if (!out.path.is_open() && !out.path.open(2, -1)) return false;
  for (const FaceLoopRec& r : loops_) {
    if (!r.active || !r.closed || r.last < r.first) continue;
    bool created = false;
    // Loops are sorted into regions by their top height, so loops of one height land together.
    CPathRgn* region = out.insert(1, r.top, &created);
    if (!region) continue;
    CPathReader reader(&path_, r.first, r.last);
    if (region->add_shape_clean(reader, clean, true, true)) any = true;
  }
  return any;
}

// ---- The clients ----

int16_t BuildFaceContourRegions(const FaceContourRequest& request, CRgnContainer& out) {
  if (request.walls.empty() && request.flats.empty()) return kFaceLoopsNoFaces;
  // Flat faces alone give depths but no outline.
  if (request.walls.empty()) return kFaceLoopsNone;
  FaceLoopSet set;
  for (const FaceLoopFace& e : request.walls) set.add_face(e.face, e.cs, e.body);
  for (const FaceLoopFace& e : request.flats) set.add_face_top(e.face, e.cs, e.body);
  if (!set.build_loops(GetCurCS(), 0, 0, true, true, request.tolerance)) return kFaceLoopsStopped;
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  int32_t direction = request.direction;
  // For solidKind 2 the side is swapped, and the offset below leaves out the extra distance.
  if (request.solidKind == 2 && (direction == 0 || direction == 1)) direction = 1 - direction;
  // The direction must be set before the bridging and the offset: bridges join an open loop's end
  // to the next one's start, and the offset uses each loop's side.
  set.set_direction(direction);
  set.bridge_open_loops(request.tolerance);
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  set.offset_loops(request.toolRadius, request.solidKind == 2 ? 0.0 : request.extra);
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  set.merge_overlapping_loops();
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  if (request.process) {
    std::vector<double> levels;
    std::vector<bool> flags;
    // These two lists are not used further; the call matters because it fills the set's own
    // levels, which regions_by_level reads.
    set.levels_from_process(*request.process, request.levelFlag, levels, flags);
  } else {
    set.levels_from_list(request.depths);
  }
  set.regions_by_level(out);
  return 0;
}

int16_t MakeFaceHoleCircles(const std::vector<FaceLoopFace>& faces, double tolerance) {
  if (faces.empty()) return kFaceLoopsNoFaces;
  FaceLoopSet set;
  for (const FaceLoopFace& e : faces) set.add_face(e.face, e.cs, e.body);
  // Here the lower edge wins over the upper one, and straight edges are left out from the start.
  if (!set.build_loops(GetCurCS(), 0, 0, false, false, tolerance)) return kFaceLoopsStopped;
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  set.drop_open_loops();
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  set.drop_same_sense_loops();
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  set.keep_circular_loops(tolerance);
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  // Reached just when there is a circle to draw, so a fruitless call leaves no undo step behind.
  PushUndoState(10);
  SysBeep(8);
  set.make_geometry();
  return 0;
}

int16_t BuildFaceMillRegions(const std::vector<FaceLoopFace>& faces, double toolRadius, double extra,
                             double cutTolerance, CRgnContainer& out) {
  if (faces.empty()) return kFaceLoopsNoFaces;
  FaceLoopSet set;
  for (const FaceLoopFace& e : faces) set.add_face(e.face, e.cs, e.body);
  // Must come before build_loops, which reads the faces in this order.
  set.order_faces_by_adjacency();
  const double tol = 2 * cutTolerance;
  // Mode 1 brings all edges down to z 0, so faces at different heights can chain into common
  // loops.
  if (!set.build_loops(GetCurCS(), 1, 0, true, true, tol)) return kFaceLoopsStopped;
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  set.offset_loops(toolRadius, extra);
  if (set.active_loop_count() == 0) return kFaceLoopsNone;
  return set.hand_over(out, tol) ? 0 : kFaceLoopsNone;
}
