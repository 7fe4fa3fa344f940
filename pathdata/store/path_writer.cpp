#include "pathdata/store/path_writer.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_base.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "pathdata/store/stored_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kDegenerateFactor = 2e-4;  // of xAccuracy: shorter moves carry no motion
constexpr double kAxisSameDirRad = 2.6e-7;
constexpr double kSplineTangentCross2 = 2.5e-9;

const char* const kPolarMarkers[] = {"MRK.PI.PolarInterpOn", "MRK.PI.PolarInterpOff"};
const char* const kCylMarkers[] = {"MRK.PI.CylInterpOn", "MRK.PI.CylInterpOff"};

bool IsMarkerOf(const CFeature& f, const char* const (&names)[2]) {
  return f.type == kFeatMarker && (f.is_marker(names[0]) || f.is_marker(names[1]));
}

bool IsStrokeCTool(const CFeature& f) {
  return f.type == kFeatCTool && (f.u.ctool.code == StrokeStartCT || f.u.ctool.code == StrokeEndCT);
}

bool IsMergeable(const CFeature& f) {
  switch (f.type) {
    case kFeatLine: case kFeatCircle: case kFeatRapid: case kFeatThread: case kFeatSpline:
    case kFeatLineIJK: case kFeatRapidIJK: case kFeatArcThread:
      return true;
    case kFeatCTool:
      return IsStrokeCTool(f);
    case kFeatMarker:
      return IsMarkerOf(f, kPolarMarkers) || IsMarkerOf(f, kCylMarkers);
    default:
      return false;
  }
}

bool IsSegmentedKind(int32_t t) {
  return t == kFeatSpline || t == kFeatArc3D || t == kFeatSpiral || t == kFeatArcIJK ||
         t == kFeatSplineIJK || t == kFeatSpiralIJK;
}

bool IsStraightMergeKind(int32_t t) {
  return t == kFeatLine || t == kFeatRapid || t == kFeatThread || t == kFeatLineIJK || t == kFeatRapidIJK;
}
bool IsAxisLine(int32_t t) { return t == kFeatLineIJK || t == kFeatRapidIJK; }
bool IsRapidKind(int32_t t) { return t == kFeatRapid || t == kFeatRapidIJK; }

// Angle between two directions within tol radians; a zero vector points nowhere.
bool SameDir(TPt3d a, TPt3d b, double tol) {
  if (!a.normalize(1.0, 1e-15) || !b.normalize(1.0, 1e-15)) return false;
  return std::atan2(Cross(a, b).length(), Dot(a, b)) <= tol;
}

// Above it a squared coordinate of twice a limit cannot underflow.
constexpr double kPrecheckLimit = 1e-100;

// Shorter than limit. Every element is asked this once or twice on its way into a path: a move
// with one coordinate moved by twice the limit is long whatever the rounding of its length.
bool ShorterThan(const TPt3d& d, double limit) {
  if (limit > kPrecheckLimit &&
      (std::fabs(d.x) >= 2 * limit || std::fabs(d.y) >= 2 * limit || std::fabs(d.z) >= 2 * limit))
    return false;
  return d.length() < limit;
}

// Longer than limit; a coordinate of twice the limit answers without the root.
bool LongerThan(const TPt3d& d, double limit) {
  if (limit > kPrecheckLimit &&
      (std::fabs(d.x) >= 2 * limit || std::fabs(d.y) >= 2 * limit || std::fabs(d.z) >= 2 * limit))
    return true;
  return d.length() > limit;
}

// True only when q is certainly more than twice tol from the line through a and b, by the cross
// product of the unnormalised direction: the exact test (offset minus its part along the unit
// tangent, longer than tol) then fails too, whatever the rounding of either. The bounds keep
// the direction long enough to have a tangent and every square finite and far from underflow.
inline bool FarOffLine(const TPt3d& a, const TPt3d& b, const TPt3d& q, double tol) {
  if (!(tol > kPrecheckLimit && tol < 1e100)) return false;
  const TPt3d d = b - a, off = q - a;
  const double dd = Dot(d, d), oo = Dot(off, off);
  const double reach = tol * 1e12;  // where the rounding of the exact test is far below tol
  if (!(dd > 1e-20 && dd < 1e200 && oo < reach * reach)) return false;
  const TPt3d c = Cross(off, d);
  return Dot(c, c) > 4 * tol * tol * dd;
}

bool Degenerate(const CFeature& f) {
  const double limit = kDegenerateFactor * xAccuracy;
  switch (f.type) {
    case kFeatLine: case kFeatRapid: case kFeatThread:
      return ShorterThan(f.end() - f.start(), limit);
    case kFeatLineIJK: case kFeatRapidIJK:
      return ShorterThan(f.end() - f.start(), limit) && SameDir(f.start_ijk(), f.end_ijk(), kAxisSameDirRad);
    default:
      return false;
  }
}

bool WithinEach(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// P takes N's end: the end point, and the end tool axis where both carry one.
void TakeEnd(CFeature& p, const CFeature& n) {
  p.set_end(n.end());
  if (IsAxisLine(p.type) && IsAxisLine(n.type))
    std::memcpy(p.u.std_feat.feat_type.anormline.end_axis, n.u.std_feat.feat_type.anormline.end_axis,
                kPackedUnitVecSize);
}

trCircleGeo CircleGeoOf(const CFeature& f) { return FeatureCircleGeo(f); }

bool Planar(const CFeature& f) { return std::fabs(f.start().z - f.end().z) <= xAccuracy; }

double PlanDistance(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// XYZIJK straight merge: the side test, then the tool axis that the joined move would have at
// P's end must match P's end axis within the angular tolerance, so that the joined move turns
// the tool through the same axes.
bool AxisLineMergeOk(const CFeature& p, const CFeature& n, double angTolDeg) {
  const TPt3d ps = p.start_ijk(), pe = p.end_ijk(), ne = n.end_ijk();
  const Geom::LineIJK pl(p.start(), p.end(), ps, pe);
  // Only a turning axis has a rotation axis to keep to; a constant one is left to the axis test.
  if (!SameDir(ps, pe, kAxisSameDirRad) && Dot(Cross(pl.rot_axis(), pe), ne) < 0) return false;
  const Geom::LineIJK joined(p.start(), n.end(), ps, ne);
  double t;
  if ((n.end() - p.start()).length() >= xAccuracy)
    t = joined.param(p.end());
  else
    t = joined.axis_angle() > 0 ? pl.axis_angle() / joined.axis_angle() : 1.0;
  return SameDir(joined.tl_norm(t), pe, angTolDeg * rad_con);
}

// Joins next onto pending as one spline: both in their spline forms, next's appended to
// pending's, pending taking the joined spline. False, pending unchanged, when either has no
// spline form or the two cannot be joined.
bool JoinFeaturesAsSpline(CFeature& pending, const CFeature& next) {
  Geom::Spline joined, tail;
  if (!pending.to_spline(joined, false) || !next.to_spline(tail, false)) return false;
  if (!joined.append(tail)) return false;
  CFeature merged(pending);
  merged.set_geom(joined);
  if (merged.type != kFeatSpline) return false;
  pending = merged;
  return true;
}

// The record of an element without custom data into pending, as assign copies it. One block
// copy: measured against copies in pieces no wider than the fields a generator has just written
// (which a wide load cannot take from the store buffer), it is no slower and takes a third of the
// instructions.
//
// The stores go in an order of their own: the next add reads the pending move's attribute word
// and type, and the store's append its start and end, while these stores may still wait to
// reach the cache (behind the path's own writes to fresh memory). A load takes its bytes from
// waiting stores only when one store holds them all; a load across two waits until both are in
// the cache. The usual copy's last piece, overlapping the one before, would split the attribute
// word: written first here, it leaves every field those reads ask for in one store.
inline void CopyRecord(CFeature& to, const CFeature& from) {
#if defined(__SSE2__)
  static_assert(kFeatureRecordSize == 121 && offsetof(trFeature, type) == 117);
  auto* d = reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&to));
  const auto* s = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&from));
  const auto load = [s](int o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o)); };
  const auto store = [d](int o, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), v); };
  const __m128i tail = load(105), c0 = load(0), c1 = load(16), c2 = load(32), c3 = load(48), c4 = load(64),
                c5 = load(80), c6 = load(96);
  store(105, tail);  // state and type (105 to 120)
  store(0, c0);
  store(16, c1);
  store(32, c2);  // the end point's x and y
  store(48, c3);
  store(64, c4);
  store(80, c5);
  store(96, c6);  // the attribute word and its kind (104 to 111)
#else
  std::memcpy(static_cast<trFeature*>(&to), static_cast<const trFeature*>(&from), kFeatureRecordSize);
#endif
}

// The moves that almost every element of a toolpath is, and that the quick refusal below knows.
bool IsQuickKind(int32_t t) { return t == kFeatLine || t == kFeatRapid || t == kFeatCircle; }

// True only when the base rules certainly refuse to merge N into P, both of a quick kind and
// neither with custom data: the same tests in the same order, each taking the early answer the
// rules take, and anything they would have to look at closer (a possibly degenerate move, a
// tiny line after a circle, two circles, a straight continuation) left to them.
bool QuickRefusal(const CFeature& p, const CFeature& n, const PathBufParams& params) {
  if (params.AttrMergeType == 1 &&
      (p.u.std_feat.attr != n.u.std_feat.attr || p.u.std_feat.attr_kind != n.u.std_feat.attr_kind))
    return true;
  const double limit = kDegenerateFactor * xAccuracy;
  const TPt3d ps = p.start(), pe = p.end(), ns = n.start(), ne = n.end();
  if (!(std::fabs(pe.x - ns.x) <= limit && std::fabs(pe.y - ns.y) <= limit && std::fabs(pe.z - ns.z) <= limit))
    return true;
  // Long by one coordinate, as ShorterThan answers before any root.
  const auto clearlyLong = [limit](const TPt3d& a, const TPt3d& b) {
    return limit > kPrecheckLimit &&
           (std::fabs(b.x - a.x) >= 2 * limit || std::fabs(b.y - a.y) >= 2 * limit || std::fabs(b.z - a.z) >= 2 * limit);
  };
  if (n.type != kFeatCircle && !clearlyLong(ns, ne)) return false;
  if (p.type != kFeatCircle && !clearlyLong(ps, pe)) return false;
  if (p.type == kFeatCircle && n.type == kFeatLine && WithinEach(ns, ne, xAccuracy)) return false;
  if (p.type != n.type) return true;
  if (p.type == kFeatCircle) return false;
  return FarOffLine(ps, pe, ne, params.Tolerance);
}

}  // namespace

bool IsDegenerateMove(const CFeature& element) { return Degenerate(element); }

PathBufParams::PathBufParams()
    : BufferType(0), AttrMergeType(1), SegType(1), Tolerance(xAccuracy), AngTolerance(2.6e-7 * deg_con) {}

PathBuffer::PathBuffer(CPath* path, const PathBufParams& params) {
  pending_.clear();
  pending_.init_attributes();
  attach(path, params);
}

PathBuffer::PathBuffer(CPath* path, int32_t attrMerge, double tolerance, double angTolerance)
    : PathBuffer(path, PathBufParams(0, attrMerge, 1, tolerance, angTolerance)) {}

PathBuffer::PathBuffer() { pending_.init_attributes(); }

PathBuffer::~PathBuffer() {
  flush();
  pending_.clear();
}

bool PathBuffer::same_attrs(const CFeature& a, const CFeature& b) {
  return a.u.std_feat.attr == b.u.std_feat.attr && a.u.std_feat.attr_kind == b.u.std_feat.attr_kind;
}

void PathBuffer::on_write(CFeature&) {}

bool PathBuffer::try_merge(CFeature&, const CFeature&) { return false; }

void PathBuffer::sync() {
  flush();
  base_count_ = path_ ? path_->count() : 0;
}

void PathBuffer::attach(CPath* path, const PathBufParams& params) {
  sync();
  path_ = path;
  params_ = params;
  replace_last_ = false;
  pending_valid_ = false;
  quick_ = false;
  pending_.clear();
  clear_caches();
  base_count_ = path_ ? path_->count() : 0;
  // FarOffLine's bounds and scale, in the same operations it does them.
  const double tol = params_.Tolerance;
  far_usable_ = tol > kPrecheckLimit && tol < 1e100;
  const double reach = tol * 1e12;
  far_reach2_ = reach * reach;
  far_scale_ = 4 * tol * tol;
}

void PathBuffer::flush() {
  if (path_ == nullptr || !pending_valid_) return;
  pending_valid_ = false;
  quick_ = false;
  if (plain_ <= 0) on_write(pending_);
  if (replace_last_)
    path_->put(path_->count() - 1, pending_);
  else
    path_->append(pending_);
  pending_.clear();
  replace_last_ = false;
}

void PathBuffer::write_through(const CFeature& element) {
  if (plain_ > 0) {  // nothing to change on the way: no copy of the element and its data
    path_->append(element);
    return;
  }
  CFeature copy(element);
  on_write(copy);
  path_->append(copy);
}

void PathBuffer::take_pending(const CFeature& element) {
  pending_.assign(element);
  replace_last_ = false;
  pending_valid_ = true;
  clear_caches();
  note_quick_pending();
}

void PathBuffer::note_quick_pending() {
  quick_ = plain_ > 0 && path_ != nullptr && pending_valid_ && !replace_last_ && params_.BufferType != 1 &&
           IsQuickKind(pending_.type) && !pending_.has_custom();
  pending_long_limit_ = std::numeric_limits<double>::quiet_NaN();
}

bool PathBuffer::take_back() {
  if (path_ == nullptr || replace_last_) return false;
  quick_ = false;
  pending_.clear();
  pending_valid_ = false;
  clear_caches();
  const int32_t n = path_->count();
  if (n > base_count_) {
    CFeature last;
    path_->get(n - 1, last);
    if (IsMergeable(last)) {
      pending_.assign(last);
      pending_valid_ = true;
      replace_last_ = true;
    }
  }
  return true;
}

bool PathBuffer::pending_start_tangent(TPt3d& tangent) {
  if (tangent_state_ == 0) {
    const bool ok = pending_.tangent_at(0.0, start_tangent_);
    tangent_state_ = ok ? 1 : -1;
  }
  if (tangent_state_ < 0) return false;
  tangent = start_tangent_;
  return true;
}

bool PathBuffer::same_circle(const CFeature& p, const CFeature& n) const {
  const double t = params_.Tolerance;
  const FeatCircle& a = p.u.std_feat.feat_type.acircle;
  const FeatCircle& b = n.u.std_feat.feat_type.acircle;
  if ((a.direction != 0) != (b.direction != 0)) return false;
  if (std::fabs(a.radius - b.radius) > t || std::fabs(a.centre[0] - b.centre[0]) > t ||
      std::fabs(a.centre[1] - b.centre[1]) > t)
    return false;
  if (!Planar(p) || !Planar(n)) return false;
  trCircleGeo extended = CircleGeoOf(p);
  extended.end = n.end();
  return ArcSweepDeg(extended) > ArcSweepDeg(CircleGeoOf(p));
}

// The base merge rules, pending element P = pending_, new element N = next. True when N has been
// absorbed (P changed, or N dropped). needTakeBack asks the caller to drop P afterwards.
bool PathBuffer::merge_rules(const CFeature& next, bool& needTakeBack) {
  CFeature& p = pending_;
  const CFeature& n = next;
  needTakeBack = false;

  if (IsPathMotionType(p.type) && IsPathMotionType(n.type)) {
    if (params_.AttrMergeType == 1) {
      const bool same = plain_ > 0 ? p.u.std_feat.attr == n.u.std_feat.attr &&
                                         p.u.std_feat.attr_kind == n.u.std_feat.attr_kind
                                   : same_attrs(p, n);
      if (!same) return false;
    }
    if (p.type != kFeatPoint) {
      if (!WithinEach(p.end(), n.start(), kDegenerateFactor * xAccuracy)) return false;
      if (IsAxisLine(p.type) && (n.type != p.type || !SameDir(n.start_ijk(), p.end_ijk(), kAxisSameDirRad)))
        return false;
    }
    if (Degenerate(n)) {
      TakeEnd(p, n);
      pending_valid_ = true;
      return true;
    }
    if (Degenerate(p)) {
      const TPt3d start = p.start();
      p.assign(n);
      p.set_start(start);
      clear_caches();
      return true;
    }
  }

  const auto lineCircleSpline = [](int32_t t) { return t == kFeatLine || t == kFeatCircle || t == kFeatSpline; };
  if (lineCircleSpline(p.type) && lineCircleSpline(n.type) &&
      (p.type == kFeatSpline || n.type == kFeatSpline)) {
    TPt3d tp, tn;
    if (!p.tangent_at(1.0, tp) || !n.tangent_at(0.0, tn)) return false;
    if (!tp.normalize(1.0, 1e-15) || !tn.normalize(1.0, 1e-15)) return false;
    const TPt3d c = Cross(tp, tn);
    if (Dot(c, c) > kSplineTangentCross2 || Dot(tp, tn) <= 0) return false;
    if (!JoinFeaturesAsSpline(p, n)) return false;
    clear_caches();
    return true;
  }

  if (p.type == kFeatCircle && n.type == kFeatLine && WithinEach(n.start(), n.end(), xAccuracy)) {
    // P reaching on to N's end: a circle through N's end about P's centre.
    CFeature extended(p);
    extended.set_end(n.end());
    const FeatCircle& c = p.u.std_feat.feat_type.acircle;
    extended.u.std_feat.feat_type.acircle.radius = PlanDistance(n.end(), TPt3d{c.centre[0], c.centre[1], c.centre[2]});
    if (ArcSweepDeg(CircleGeoOf(extended)) > ArcSweepDeg(CircleGeoOf(p)) && same_circle(p, extended)) {
      p.set_end(n.end());
      return true;
    }
  }

  if ((IsMarkerOf(p, kPolarMarkers) && IsMarkerOf(n, kPolarMarkers)) ||
      (IsMarkerOf(p, kCylMarkers) && IsMarkerOf(n, kCylMarkers))) {
    if (!n.is_marker(p.u.custom_feat.name)) {
      p.assign(n);
      clear_caches();
    }
    return true;
  }

  if (p.type != n.type) return false;

  if (IsStraightMergeKind(p.type)) {
    // Most moves of a real path turn: N's end lies far off P's line, and that needs neither
    // P's unit tangent (a root and a division) nor the exact offset. A plain buffer only: a
    // subclass may look at the tangent the rules leave.
    if (plain_ > 0 && FarOffLine(p.start(), p.end(), n.end(), params_.Tolerance)) return false;
    TPt3d tangent;
    if (pending_start_tangent(tangent)) {
      const TPt3d off = n.end() - p.start();
      const TPt3d across = off - Dot(off, tangent) * tangent;
      if (LongerThan(across, params_.Tolerance)) return false;
      if (!IsRapidKind(p.type) && Dot(tangent, n.end() - n.start()) < 0) return false;
    }
    if (IsAxisLine(p.type) && !AxisLineMergeOk(p, n, params_.AngTolerance)) return false;
    TakeEnd(p, n);
    if (IsRapidKind(p.type) && Degenerate(p)) needTakeBack = true;
    return true;
  }

  if (IsCircleKind(p.type)) {
    if (!same_circle(p, n)) return false;
    p.set_end(n.end());
    return true;
  }

  if (p.type == kFeatCTool && IsStrokeCTool(p) && IsStrokeCTool(n)) {
    if (p.u.ctool.code == n.u.ctool.code) return true;  // a repeat: N dropped
    // A stroke start and end cancel only when P can still be dropped; P in place of the path's
    // last element cannot, and then both stay.
    if (replace_last_) return false;
    needTakeBack = true;
    return true;
  }
  return false;
}

namespace {
// Longer than the degenerate limit by one coordinate, as ShorterThan answers before any root.
inline bool ClearlyLong(const TPt3d& a, const TPt3d& b, double limit) {
  return limit > kPrecheckLimit &&
         (std::fabs(b.x - a.x) >= 2 * limit || std::fabs(b.y - a.y) >= 2 * limit || std::fabs(b.z - a.z) >= 2 * limit);
}
}  // namespace

// QuickRefusal of next after the pending move, whose ClearlyLong is pending_long_. nextLong and
// nextKnown: the same of next, for when next is pending (not known when the answer came first).
inline bool PathBuffer::quick_refusal(const CFeature& n, double limit, bool& nextLong, bool& nextKnown) const {
  const CFeature& p = pending_;
  nextKnown = false;
  if (params_.AttrMergeType == 1 &&
      (p.u.std_feat.attr != n.u.std_feat.attr || p.u.std_feat.attr_kind != n.u.std_feat.attr_kind))
    return true;
  const TPt3d pe = p.end(), ns = n.start(), ne = n.end();
  if (!(std::fabs(pe.x - ns.x) <= limit && std::fabs(pe.y - ns.y) <= limit && std::fabs(pe.z - ns.z) <= limit))
    return true;
  nextLong = ClearlyLong(ns, ne, limit);
  nextKnown = true;
  if (n.type != kFeatCircle && !nextLong) return false;
  if (p.type != kFeatCircle && !pending_long_) return false;
  if (p.type == kFeatCircle && n.type == kFeatLine && WithinEach(ns, ne, xAccuracy)) return false;
  if (p.type != n.type) return true;
  if (p.type == kFeatCircle) return false;
  // FarOffLine, its bounds and scale of the tolerance made once in attach.
  if (!far_usable_) return false;
  const TPt3d ps = p.start();
  const TPt3d d = pe - ps, off = ne - ps;
  const double dd = Dot(d, d), oo = Dot(off, off);
  if (!(dd > 1e-20 && dd < 1e200 && oo < far_reach2_)) return false;
  const TPt3d c = Cross(off, d);
  return Dot(c, c) > far_scale_ * dd;
}

bool PathBuffer::add(const CFeature& element) {
  // A plain buffer's usual case: a move that the rules refuse to merge pushes the pending one
  // into the path and takes its place, with none of the general steps on the way.
  if (quick_ && IsQuickKind(element.type) && !element.has_custom()) {
    const double limit = kDegenerateFactor * xAccuracy;
    // Known when the pending move was asked as the next one, for this limit (never for NaN).
    if (pending_long_limit_ != limit) pending_long_ = ClearlyLong(pending_.start(), pending_.end(), limit);
    bool nextLong = false, nextKnown = false;
    if (quick_refusal(element, limit, nextLong, nextKnown)) {
      // What is known of element, noted first: only this buffer and element then live across the
      // store's append.
      pending_long_ = nextLong;
      pending_long_limit_ = nextKnown ? limit : std::numeric_limits<double>::quiet_NaN();
      path_->append(pending_);
      // What assign does when neither element has custom data.
      CopyRecord(pending_, element);
      pending_.zero_custom();
      clear_caches();
      return true;
    }
  }
  return add_general(element);
}

[[gnu::noinline]] bool PathBuffer::add_general(const CFeature& element) {
  quick_ = false;
  if (path_ == nullptr) return false;
  if (plain_ < 0) plain_ = typeid(*this) == typeid(PathBuffer) ? 1 : 0;
  if (plain_ > 0 && pending_valid_ && !replace_last_ && params_.BufferType != 1 && IsQuickKind(element.type) &&
      IsQuickKind(pending_.type) && !element.has_custom() && !pending_.has_custom() &&
      QuickRefusal(pending_, element, params_)) {
    path_->append(pending_);
    CopyRecord(pending_, element);
    pending_.zero_custom();
    clear_caches();
    note_quick_pending();
    return true;
  }

  if (params_.SegType == 0 && IsSegmentedKind(element.type)) {
    std::vector<CFeature> segments;
    if (SegmentFeatureForWriter(element, params_.Tolerance, segments)) {
      for (const CFeature& s : segments) add(s);
      return true;
    }
    // No segmenting reader for this element: it is written whole, never lost.
  }

  if (params_.BufferType == 1) {
    write_through(element);
    return true;
  }

  if (!IsMergeable(element)) {
    sync();
    write_through(element);
    return true;
  }

  if (pending_valid_) {
    bool needTakeBack = false;
    if (merge_rules(element, needTakeBack)) {
      if (needTakeBack) take_back();
      return true;
    }
    if (plain_ <= 0 && try_merge(pending_, element)) {
      pending_valid_ = true;
      clear_caches();
      if (Degenerate(pending_)) take_back();
      return true;
    }
    flush();
  }
  take_pending(element);
  return true;
}

bool PathBuffer::last_motion(TPt3d& point, CFeature& element) {
  if (pending_valid_ && IsPathMotionType(pending_.type)) {
    point = pending_.end();
    element.assign(pending_);
    return true;
  }
  if (path_ == nullptr) return false;
  int32_t index = -1;
  if (!path_->last_point(&point, &index)) return false;
  path_->get(index, element);
  return true;
}

bool PathBuffer::last_point_type(TPt3d& point, int32_t& type) {
  if (pending_valid_ && IsPathMotionType(pending_.type)) {
    point = pending_.end();
    type = pending_.type;
    return true;
  }
  if (path_ == nullptr) return false;
  return path_->last_point_type(&point, nullptr, &type);
}

bool PathBuffer::last_point(TPt3d* point) {
  if (pending_valid_ && IsPathMotionType(pending_.type)) {
    if (point) *point = pending_.end();
    return true;
  }
  if (path_ == nullptr) return false;
  return path_->last_point(point, nullptr);
}
