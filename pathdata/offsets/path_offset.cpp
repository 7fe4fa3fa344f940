/*
 * Offsets a path one motion element at a time and settles each corner before the earlier element
 * is written. Run pulls elements through next_offset, which gathers non-motion elements in
 * pending_ and leaves source and moved copy in curSource_ and curOffset_. TurnClass then judges
 * the corner on the source elements, and the trim, fillet, bridge and join steps move the meeting
 * ends of prevOffset_ and curOffset_ in place, sometimes leaving an extra element in corner_.
 * Output order is the previous element, the pending ones, then the corner. On a closed path the
 * first element comes round again as the last corner's partner.
 */
#include "pathdata/offsets/path_offset.h"

#include <cmath>

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/constructions/fillet_features.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The sine below which two offset lines are taken for parallel when their corner is known to turn.
constexpr double kCrossingSine = 1e-9;

bool IsLineLike(int32_t t) { return t == 1 || t == 3 || t == 12 || t == 32 || t == 33; }
bool IsArc(int32_t t) { return t == kFeatCircle || t == kFeatArcThread; }
bool IsRapid(int32_t t) { return t == 3 || t == 19 || t == 33; }
bool IsMotion(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}

bool Within2d(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}
void SetState(CFeature& f, int32_t v) { f.u.std_feat.state = v; }
int32_t StateOf(const CFeature& f) { return f.u.std_feat.state; }
void SetCorner(CFeature& f, int32_t v) { f.u.std_feat.corner = v; }
int32_t CornerOf(const CFeature& f) { return f.u.std_feat.corner; }
double Radius(const CFeature& f) { return f.u.std_feat.feat_type.acircle.radius; }
int32_t Direction(const CFeature& f) { return f.u.std_feat.feat_type.acircle.direction; }
// Height counts too: a helical arc whose ends coincide in the plane but differ in z is not full.
bool FullArc(const CFeature& f) { return Within2d(f.start(), f.end(), xAccuracy) && std::fabs(f.start().z - f.end().z) <= xAccuracy; }

// Keeps the z of the end it moves, so corner work in the plane does not disturb heights.
void SetXY(CFeature& f, bool atEnd, const TPt3d& p) {
  TPt3d q = atEnd ? f.end() : f.start();
  q.x = p.x;
  q.y = p.y;
  if (atEnd) f.trFeature::set_end(q);
  else f.set_start(q);
}

// An arc whose ends moved keeps its radius; its centre is found again from the ends.
void RecalcCentre(CFeature& f) {
  if (!IsArc(f.type)) return;
  trCircleGeo arc = FeatureCircleGeo(f);
  ArcRecalcCenter(arc);
  SetFeatureCentre(f, arc.centre);
}

// The midpoint is taken in all three coordinates, so a height step between the elements is halved
// as well.
void MidJoin(CFeature& p, CFeature& q) {
  const TPt3d m = 0.5 * (p.end() + q.start());
  p.trFeature::set_end(m);
  q.set_start(m);
}

// The meeting point nearest P's end among those that lie across the gap from P's end to Q's start.
bool NearestGapIntersection(const std::vector<FeatHit>& hits, const CFeature& p, const CFeature& q, TPt3d& out) {
  const TPt3d a = p.end(), b = q.start();
  TPt3d gap{b.x - a.x, b.y - a.y, 0};
  const double len = std::hypot(gap.x, gap.y);
  // With no gap P's end is the answer, even when hits is empty.
  if (len < 1e-15) {
    out = a;
    return true;
  }
  // Compared with a squared distance, so a hit 100 units or more from P's end is not taken.
  double best = 10000;
  bool found = false;
  for (const FeatHit& h : hits) {
    if (p.param(h.pt) < 0 || q.param(h.pt) > 1) continue;
    // Projection of the hit on the gap, which must fall between its two ends. For a gap from (0,0)
    // to (4,0) and a hit at (1,3), s = (1*4 + 3*0)/4 = 1, so it is accepted with d2 = 10; the
    // sideways distance has no limit of its own here.
    const double s = ((h.pt.x - a.x) * gap.x + (h.pt.y - a.y) * gap.y) / len;
    if (s < 0 || s > len) continue;
    const double d2 = (h.pt.x - a.x) * (h.pt.x - a.x) + (h.pt.y - a.y) * (h.pt.y - a.y);
    if (d2 < best) {
      best = d2;
      out = {h.pt.x, h.pt.y, 0.5 * (a.z + b.z)};
      found = true;
    }
  }
  return found;
}

// A line's source tangent, carried in its centre fields when the source is a curved entity.
bool SourceTangent(const CFeature& a, const CFeature& b, bool useSourceTangents, TPt3d& t) {
  if (!useSourceTangents || !IsLineLike(a.type)) return false;
  const GeoRef& ra = a.u.std_feat.ref;
  const GeoRef& rb = b.u.std_feat.ref;
  // Two neighbouring pieces of the same source entity are refused, so their own directions are
  // compared instead of the stored tangents.
  if (!IsValidGeo(ra) || ra.type == 1 || (ra.slot == rb.slot && ra.type == rb.type)) return false;
  const FeatCircle& c = a.u.std_feat.feat_type.acircle;
  t = {c.centre[0], c.centre[1], 0};
  return true;
}

// A corner element the offsetter makes: P's source and attributes, valid, generated, its class.
void MarkGeneratedCorner(CFeature& e, const CFeature& p, int32_t cls) {
  e.u.std_feat.ref = p.u.std_feat.ref;
  e.u.std_feat.attr = p.u.std_feat.attr;
  e.u.std_feat.attr_kind = p.u.std_feat.attr_kind;
  SetState(e, kFeatValid);
  e.u.std_feat.generated = 1;
  SetCorner(e, cls);
}

bool IsCurvedSourceLine(const CFeature& f) {
  const GeoRef& r = f.u.std_feat.ref;
  return IsLineLike(f.type) && IsValidGeo(r) && r.type != 1;
}

}  // namespace

// With r = xAccuracy/d this is the sine of twice the angle whose sine is r, so a larger distance
// gives a finer threshold: d = 10 * xAccuracy gives 2 * 0.1 * sqrt(0.99), about 0.199. At d =
// sqrt(2) * xAccuracy the formula reaches 1; below that it would fall again, and at zero divide by
// zero, so 1 is returned.
double CornerSine(double d) {
  d = std::fabs(d);
  if (xAccuracy * std::sqrt(2.0) >= d) return 1;
  const double r = xAccuracy / d;
  return 2 * r * std::sqrt((1 - r) * (1 + r));
}

// Compares the direction at a's end with that at b's start. Returns 0 for an inside corner, 1 for
// outside, 2 for nearly tangent and 3 when no decision is possible. Example: a runs along +x and b
// along +y, so g = 0*0 - 1*1 = -1, a left turn, which is 0 on side 0 and 1 on side 1.
int TurnClass(const CFeature& a, const CFeature& b, int32_t side, double threshold, bool useSourceTangents,
              double* sine, bool* left) {
  double hOut = 0;
  bool leftOut = false;
  auto done = [&](int c) {
    if (sine) *sine = hOut;
    if (left) *left = leftOut;
    return c;
  };
  if (StateOf(a) == 0 && StateOf(b) == 0) return done(3);
  TPt3d t1, t2;
  if (SourceTangent(a, b, useSourceTangents, t1)) {
    if (!t1.normalize(1.0, 1e-15)) return done(3);
  } else if (!a.deriv_at(1, t1)) {
    return done(3);
  }
  if (SourceTangent(b, a, useSourceTangents, t2)) {
    if (!t2.normalize(1.0, 1e-15)) return done(3);
  } else if (!b.deriv_at(0, t2)) {
    return done(3);
  }
  const double g = t2.x * t1.y - t2.y * t1.x;
  const double h = std::fabs(g);
  const double f = t1.x * t2.x + t1.y * t2.y;
  hOut = h;
  // Side 0 offsets to the left: a left turn (g < 0 with this sign) is inside.
  auto byTurn = [&] { return done(g > 0 ? (side == 0 ? 1 : 0) : (side == 0 ? 0 : 1)); };
  // Beyond 90 degrees the sine shrinks again: a turn of 179 degrees has a sine of about 0.017. The
  // second test catches such sharp turns below the threshold, and reporting 1 keeps the caller
  // from taking them for gentle ones.
  if (threshold < h || (f < 0 && h > 5e-5)) {
    if (f < 0) hOut = 1;
    return byTurn();
  }
  if (f > -0.99995) {
    // Despite its name, left tells whether the slight turn is an outside one for this side: it is
    // true exactly where byTurn would return 1. Run hands it to trim_to_intersection as the
    // outside argument.
    leftOut = g > 0 ? side == 0 : side != 0;
    return done(2);
  }
  // A reversal: which way the arcs bend decides.
  hOut = 1;
  const int k = side != 0 ? 1 : 0;
  // Example on side 0: a line along +x reverses into a counter-clockwise arc (direction 1), which
  // bends down to the line's right. The left offset has to go round the tip, so the class is 1,
  // outside.
  auto classOf = [&](const CFeature& d) { return Direction(d) != 1 ? k : 1 - k; };
  const bool la = IsLineLike(a.type), lb = IsLineLike(b.type), aa = IsArc(a.type), ab = IsArc(b.type);
  if (la && lb) return h < 1e-10 ? done(3) : byTurn();
  if (la && ab) return done(classOf(b));
  if (aa && lb) return done(classOf(a));
  if (aa && ab) {
    if (Direction(a) == Direction(b)) return done(classOf(b));
    if (std::fabs(Radius(a) - Radius(b)) <= xAccuracy) return h < 1e-10 ? done(3) : byTurn();
    // With directions 0 and 1, 1 - classOf(b) equals classOf(a), so of two arcs bending opposite
    // ways the one with the smaller radius decides.
    return done(Radius(a) > Radius(b) ? classOf(b) : 1 - classOf(b));
  }
  return done(3);
}

CPathOffsetter::CPathOffsetter(const OffsetSettings& settings, const CAttStamper& stamper)
    : s_(settings), stamper_(stamper.clone()) {
  // Settings are normalised once here; the rest of the class relies on a distance that is not
  // negative.
  apply_settings();
  prevSource_.set_type(kFeatNothing);
  curSource_.set_type(kFeatNothing);
}

void CPathOffsetter::set_stamper(const CAttStamper& stamper) { stamper_.reset(stamper.clone()); }

void CPathOffsetter::apply_settings() {
  // A negative distance becomes a positive one on the other side: -2 on side 0 turns into 2 on
  // side 1. Inside and outside swap with it, so the default corner class flips too.
  if (s_.distance < 0) {
    s_.distance = -s_.distance;
    if (s_.side == 0) s_.side = 1;
    else if (s_.side == 1) s_.side = 0;
    s_.defaultCornerClass = s_.defaultCornerClass == 0 ? 1 : 0;
  }
  if (s_.sharpCorners == 0 && s_.filletRadius > xAccuracy && xAccuracy > s_.distance) {
    // At a distance this small CornerSine would give 1, which no sine exceeds, and turns up to 90
    // degrees would pass as tangent without reaching fillet_corner. A sine of 0.035, about 2
    // degrees, replaces even a threshold given in the settings.
    s_.cornerThreshold = 0.035;
  } else if (s_.cornerThreshold <= 0) {
    s_.cornerThreshold = CornerSine(s_.distance);
  }
}

// second is -1 for an element with one source; a corner element gets the indices of both its
// neighbours.
void CPathOffsetter::stamp(CFeature& f, int32_t source, int32_t second) {
  if (stamper_) (*stamper_)(f, source, second);
}

// On false, curSource_ may already hold a trailing non-motion element, so callers cannot count on
// it still being the last motion element. The index is taken before the reader moves on, so that
// it belongs to the element read.
bool CPathOffsetter::next_motion(CLoopReader& r) {
  while (!r.at_end()) {
    r.current(curSource_);
    if (IsMotion(curSource_.type)) {
      curIndex_ = r.index();
      r.next();
      return true;
    }
    if (s_.dropNonMotion == 0) pending_.push_back(curSource_);
    r.next();
  }
  return false;
}

void CPathOffsetter::offset_line(CFeature& f) const {
  const double dx = f.end().x - f.start().x, dy = f.end().y - f.start().y;
  const double h = std::hypot(dx, dy);
  if (h <= 0.0002 * xAccuracy) {
    SetState(f, kFeatVanished);
    return;
  }
  SetState(f, kFeatValid);
  const double s = s_.side == 0 ? s_.distance : -s_.distance;
  // (-dy, dx) points to the left of travel. A line from (0,0) to (10,0) with distance 2 moves by
  // (0, 2) on side 0 and by (0, -2) on side 1; z stays.
  f.translate({-dy * s / h, dx * s / h, 0});
}

void CPathOffsetter::offset_arc(CFeature& f) const {
  // The arc shrinks when its centre lies on the offset side: clockwise arcs on the right,
  // counter-clockwise ones on the left. Radius 5 with distance 2 gives c = 3; with distance 7 it
  // gives c = -2, which carries both ends across the centre.
  const bool shrink = Direction(f) == 0 ? s_.side != 0 : s_.side == 0;
  double c = shrink ? Radius(f) - s_.distance : Radius(f) + s_.distance;
  // An arc shrunk by its own radius give or take rounding ends at its centre and vanishes there
  // as an arc, as it does a rounding error short of it: a chord that short passed the other way
  // has no direction, and its neighbours would be joined along noise.
  if (c < 0 && -c < 0.0002 * xAccuracy) c = 0;
  // Must be read before the ends move: coinciding ends afterwards mean a vanished arc, except for
  // a full circle, whose ends coincided from the start.
  const bool wasFull = Within2d(f.start(), f.end(), xAccuracy);
  const TPt3d centre = FeatureCentre(f);
  bool lost = false;
  auto move = [&](bool atEnd) {
    const TPt3d p = atEnd ? f.end() : f.start();
    const double dx = p.x - centre.x, dy = p.y - centre.y, r = std::hypot(dx, dy);
    // An end lying on the centre has no direction to move in, so the whole arc is given up as
    // vanished below.
    if (r <= 0) {
      lost = true;
      return;
    }
    SetXY(f, atEnd, {centre.x + dx * c / r, centre.y + dy * c / r, 0});
  };
  move(false);
  move(true);
  f.u.std_feat.feat_type.acircle.radius = std::fabs(c);
  if (c < 0) {
    // The offset passed through the centre: what is left is the chord, run the other way.
    const TPt3d a = f.start(), b = f.end();
    f.set_type(kFeatLine);
    f.set_start(a);
    f.trFeature::set_end(b);
    f.u.std_feat.generated = 1;
    SetState(f, Within2d(a, b, 0.0002 * xAccuracy) ? kFeatVanished : kFeatInverted);
  } else {
    f.u.std_feat.generated = 0;
    SetState(f, !wasFull && Within2d(f.start(), f.end(), xAccuracy) ? kFeatVanished : kFeatValid);
  }
  if (lost || std::fabs(c) < xAccuracy) SetState(f, kFeatVanished);
}

void CPathOffsetter::offset_element(const CFeature& source, CFeature& target) const {
  target = source;
  if (IsMotion(target.type)) target.u.std_feat.generated = 0;
  if (IsLineLike(target.type)) offset_line(target);
  else if (IsArc(target.type)) offset_arc(target);
}

// A vanished line is skipped, so its neighbours meet at one corner, but a vanished arc is returned
// because Run still settles the corners on both sides of it.
bool CPathOffsetter::next_offset(CLoopReader& r) {
  while (next_motion(r)) {
    // Carries the previous source end into this element before it is offset. prevSource_ is the
    // last element returned, so a gap left by a skipped line is handled here as well.
    if (prevSource_.type != kFeatNothing && !Within2d(curSource_.start(), prevSource_.end(), 0.0002 * xAccuracy))
      curSource_.set_end(prevSource_.end(), false);
    offset_element(curSource_, curOffset_);
    stamp(curOffset_, curIndex_, -1);
    if (StateOf(curOffset_) != kFeatVanished || IsArc(curOffset_.type)) return true;
  }
  return false;
}

void CPathOffsetter::flush_pending(CPath& out) {
  for (const CFeature& f : pending_) out.append(f);
  pending_.clear();
}

bool CPathOffsetter::close_concave() {
  if (Within2d(prevOffset_.end(), curOffset_.start(), xAccuracy)) {
    // Ends within xAccuracy count as meeting. The smaller limit leaves practically identical ends
    // untouched and joins the rest.
    if (!Within2d(prevOffset_.end(), curOffset_.start(), 0.0002 * xAccuracy)) join_elements(prevOffset_, curOffset_);
    return true;
  }
  if (trim_to_intersection(false, s_.cornerThreshold)) return true;
  // The corner was classed on the source elements, but the offsets it meets here may have been
  // moved by the corner before (a tangent corner joins them at a midpoint, turning them a
  // little): a turn just above the threshold can then read just below it and the two offsets
  // would be taken for parallel. They still cross within their ends, and a bridge in place of
  // that crossing would run back along the element it leaves.
  return trim_to_intersection(false, kCrossingSine);
}

// Makes corner_ a further piece of e between two points. It stays unflagged as generated, since a
// flagged LINE would be read as a bridge by the loop removal.
bool CPathOffsetter::make_corner_from(const CFeature& e, const TPt3d& from, const TPt3d& to) {
  corner_ = e;
  corner_.set_start(from);
  corner_.trFeature::set_end(to);
  SetState(corner_, kFeatValid);
  corner_.u.std_feat.generated = 0;
  SetCorner(corner_, kCornerTangent);
  // An arc with ends this close could pass for a full circle, so it is reduced to a line.
  if (Within2d(from, to, xAccuracy)) corner_.set_type(kFeatLine);
  else RecalcCentre(corner_);
  if (corner_.type == kFeatLine) {
    corner_.set_start(from);
    corner_.trFeature::set_end(to);
  }
  cornerPending_ = true;
  return true;
}

// With outside set, the elements are extended to a meeting point beyond their ends; otherwise they
// are cut back to one within both.
bool CPathOffsetter::trim_to_intersection(bool outside, double tol) {
  CFeature& p = prevOffset_;
  CFeature& q = curOffset_;
  if (outside && (StateOf(p) == kFeatInverted || StateOf(q) == kFeatInverted || (IsArc(p.type) && IsArc(q.type) && FullArc(p) && FullArc(q))))
    return false;
  std::vector<FeatHit> hits;
  p.intersections(q, tol, hits);
  int winner = -1, accepted = 0;
  double bestP = 0, bestQ = 0;
  for (size_t i = 0; i < hits.size(); ++i) {
    double tp = hits[i].t1, tq = hits[i].t2;
    const bool atPEnd = Within2d(hits[i].pt, p.end(), xAccuracy);
    const bool atQStart = Within2d(hits[i].pt, q.start(), xAccuracy);
    bool ok;
    if (outside) {
      // Going forward from P's end, a hit behind it on the circle is reached after a full turn, so
      // one turn in units of the arc's length is added; for Q one is taken off. On a quarter arc a
      // turn is 4 lengths: a hit at -1 becomes 3, one at 0.5 becomes 4.5.
      if (IsArc(p.type) && tp < 1 && !atPEnd) tp += 2 * kPi * Radius(p) / p.length();
      if (IsArc(q.type) && tq > 0 && !atQStart) tq -= 2 * kPi * Radius(q) / q.length();
      if (IsLineLike(p.type)) ok = tp >= 1 || atPEnd;
      else if (IsLineLike(q.type)) ok = tq <= 0 || atQStart;
      else ok = IsArc(p.type) && IsArc(q.type);
    } else {
      // A hit at P's far start or Q's far end is refused, as cutting there would leave nothing of
      // the element.
      ok = ((tp > 0 && tp <= 1) || atPEnd) && ((tq >= 0 && tq < 1) || atQStart);
    }
    if (!ok) continue;
    ++accepted;
    // The hit closest to P's end wins, so P is cut or extended as little as possible.
    if (winner < 0 || std::fabs(tp - 1) < std::fabs(bestP - 1)) {
      winner = int(i);
      bestP = tp;
      bestQ = tq;
    }
  }
  if (winner < 0) return false;
  const TPt3d pt = hits[size_t(winner)].pt;
  const double rawP = hits[size_t(winner)].t1, rawQ = hits[size_t(winner)].t2;
  if (!outside) {
    SetXY(p, true, pt);
    SetXY(q, false, pt);
    TPt3d qs = q.start();
    qs.z = p.end().z;
    q.set_start(qs);
    if (accepted == 1 && (IsArc(p.type) || IsArc(q.type))) SetCorner(p, kCornerTangent);
    RecalcCentre(p);
    RecalcCentre(q);
    // An element cut down to nothing vanishes, but an arc whose source was closed is spared: its
    // ends coincide because it is a full circle. When P vanishes, Q takes over its start so the
    // chain stays connected.
    if (Within2d(p.start(), p.end(), xAccuracy) && (!IsArc(p.type) || !Within2d(prevSource_.start(), prevSource_.end(), xAccuracy))) {
      SetState(p, kFeatVanished);
      q.set_start(p.start());
    }
    if (Within2d(q.start(), q.end(), xAccuracy) && (!IsArc(q.type) || !Within2d(curSource_.start(), curSource_.end(), xAccuracy)))
      SetState(q, kFeatVanished);
    return true;
  }
  // A raw parameter within 0 to 1 with bestP above 1 means the hit lies on the arc itself. Moving
  // the end there would shorten the arc instead of extending it, so the extra run goes into
  // corner_. On the quarter arc with raw 0.5, that piece runs from 1 to 4.5, three and a half
  // lengths.
  if (bestP <= 1 || rawP < 0 || rawP > 1) {
    SetXY(p, true, pt);
    RecalcCentre(p);
  } else {
    make_corner_from(p, p.end(), pt);
  }
  // The mirror case for Q: the extra piece runs from the hit to Q's start.
  if (bestQ >= 0 || rawQ < 0 || rawQ > 1) {
    SetXY(q, false, pt);
    RecalcCentre(q);
    return true;
  }
  if (cornerPending_) return false;
  make_corner_from(q, pt, q.start());
  return true;
}

bool CPathOffsetter::fillet_corner() {
  CFeature& p = prevOffset_;
  CFeature& q = curOffset_;
  // The fillet is made on the offset path, so the distance is added: a fillet of 3 with distance 2
  // is an arc of radius 5, which lies 2 outside a radius of 3 at the source.
  const double radius = s_.filletRadius + s_.distance;
  if (p.type == kFeatCurveSpan || q.type == kFeatCurveSpan || radius < xAccuracy) return false;
  CFeature fillet;
  if (!FilletFeatures(p, q, radius, s_.side != 0 ? 1 : 0, fillet)) return false;
  const double z = p.end().z;
  TPt3d a = fillet.start(), b = fillet.end();
  a.z = b.z = z;
  corner_ = fillet;
  corner_.set_start(a);
  corner_.trFeature::set_end(b);
  FeatCircle& c = corner_.u.std_feat.feat_type.acircle;
  c.centre[2] = z;
  MarkGeneratedCorner(corner_, p, kCornerTangent);
  SetXY(p, true, a);
  SetXY(q, false, b);
  RecalcCentre(p);
  RecalcCentre(q);
  SetCorner(p, kCornerTangent);
  cornerPending_ = true;
  return true;
}

// Fills the gap with a new element and leaves the ends of p and q where they are. An inside corner
// gets a generated line, the bridge that loop removal later starts from; other classes get an arc.
// False means no corner element was made.
bool CPathOffsetter::bridge_corner(CFeature& p, const CFeature& q) {
  if (s_.distance <= xAccuracy || Within2d(p.end(), q.start(), xAccuracy)) return false;
  if (CornerOf(p) == kCornerUndetermined) SetCorner(p, s_.defaultCornerClass);
  const int32_t cls = CornerOf(p);
  if (cls == kCornerOutside && p.type == kFeatLine &&
      (p.u.std_feat.ref.type == 2 || p.u.std_feat.ref.type == 5) && q.u.std_feat.ref.slot == p.u.std_feat.ref.slot &&
      q.u.std_feat.ref.type == p.u.std_feat.ref.type)
    return false;  // two pieces of one curved entity meet without a bridge
  CFeature e;
  e.set_type(cls == kCornerInside ? kFeatLine : kFeatCircle);
  e.set_start(p.end());
  e.trFeature::set_end(q.start());
  if (e.type == kFeatCircle) {
    FeatCircle& c = e.u.std_feat.feat_type.acircle;
    // Both offset ends lie one distance from the source corner, so the arc is centred there.
    // Example on side 0 with distance 2: a path along +x turns down at (10,0); the arc runs
    // clockwise from (10,2) to (12,0) with radius 2.
    const TPt3d centre = prevSource_.end();
    c.radius = s_.distance;
    c.centre[0] = centre.x;
    c.centre[1] = centre.y;
    c.centre[2] = p.end().z;
    c.direction = s_.side != 0 ? 1 : 0;
    RecalcCentre(e);
  }
  MarkGeneratedCorner(e, p, cls);
  // The new element now carries the corner's class, and p simply runs into it.
  SetCorner(p, kCornerTangent);
  corner_ = e;
  cornerPending_ = true;
  return true;
}

// The last resort at a corner: moves the ends of p and q together without adding an element. Where
// one is a line standing for a curved source, that line gives way, unless it is inverted; two such
// lines meet halfway.
void CPathOffsetter::join_elements(CFeature& p, CFeature& q) const {
  const bool pl = IsLineLike(p.type), ql = IsLineLike(q.type), pa = IsArc(p.type), qa = IsArc(q.type);
  if (s_.useSourceTangents) {
    const bool ps = p.type == kFeatLine && IsCurvedSourceLine(p), qs = q.type == kFeatLine && IsCurvedSourceLine(q);
    if (ps && qs) {
      MidJoin(p, q);
      return;
    }
    if (ps) {
      if (StateOf(p) == kFeatInverted) q.set_start(p.end());
      else p.trFeature::set_end(q.start());
      return;
    }
    if (qs) {
      if (StateOf(q) == kFeatInverted) p.trFeature::set_end(q.start());
      else q.set_start(p.end());
      return;
    }
  }
  std::vector<FeatHit> hits;
  TPt3d at;
  auto endAtGapPoint = [&] {
    if (NearestGapIntersection(hits, p, q, at)) {
      p.trFeature::set_end(at);
      q.set_start(p.end());
    } else {
      MidJoin(p, q);
    }
  };
  // Where an arc meets a line, the arc's end moves only to a crossing inside the gap, and the
  // line's end takes up whatever remains. The line-to-arc branch below does the same the other way
  // round.
  if (pa && !qa) {
    if (ql) {
      p.intersections(q, xAccuracy, hits);
      if (NearestGapIntersection(hits, p, q, at)) p.trFeature::set_end(at);
    }
    q.set_start(p.end());
  } else if (pa && qa) {
    p.intersections(q, xAccuracy, hits);
    endAtGapPoint();
  } else if (!pl) {
    if (qa) p.trFeature::set_end(q.start());
    else MidJoin(p, q);
  } else if (qa) {
    p.intersections(q, xAccuracy, hits);
    if (NearestGapIntersection(hits, p, q, at)) q.set_start(at);
    p.trFeature::set_end(q.start());
  } else if (!ql) {
    MidJoin(p, q);
  } else {
    p.intersections(q, xAccuracy, hits);
    endAtGapPoint();
  }
}

void CPathOffsetter::Run(CLoopReader& reader, CPath& out) {
  if (stamper_) stamper_->init(reader);
  pending_.clear();
  cornerPending_ = false;
  // With practically no distance and no fillet to make there is nothing to offset: elements are
  // copied in order, with the generated flag cleared and stamps applied.
  if (std::fabs(s_.distance) < 2e-6 * xAccuracy && (s_.sharpCorners != 0 || s_.filletRadius <= xAccuracy)) {
    reader.reset();
    while (next_motion(reader)) {
      flush_pending(out);
      CFeature f = curSource_;
      f.u.std_feat.generated = 0;
      stamp(f, curIndex_, -1);
      out.append(f);
    }
    flush_pending(out);
    return;
  }
  prevSource_.set_type(kFeatNothing);
  reader.reset();
  if (!next_offset(reader)) {
    flush_pending(out);
    return;
  }
  flush_pending(out);
  bool written = false, wrapped = false, keepFirst = false;
  // The reader will have moved on when a closed path returns to its first element, so that element
  // is kept here.
  const int32_t firstSourceIndex = curIndex_;
  const CFeature firstSource = curSource_;
  int32_t firstOut = -1, lastOut = -1;
  // Remembers where the first and last elements written here sit in out, because later corners may
  // still have to change them through put.
  auto appendOut = [&](const CFeature& f) {
    out.append(f);
    lastOut = out.count() - 1;
    if (!written) firstOut = lastOut;
    written = true;
  };
  for (;;) {
    cornerPending_ = false;
    prevIndex_ = curIndex_;
    prevSource_ = curSource_;
    // Must be copied before next_offset, which overwrites the current element even when it ends up
    // returning false.
    prevOffset_ = curOffset_;
    if (!next_offset(reader)) {
      // An open path has no corner after its last element, which is written after the loop.
      if (s_.closed != 1) break;
      if (wrapped) {
        // Closure: the first element as the last corner left it, or the seam joined.
        if (!written) return;
        if (StateOf(curOffset_) == kFeatVanished && IsArc(curOffset_.type)) curOffset_.set_type(kFeatLine);
        // If the first output element took part in the last corner, its start may have moved, so
        // it is written back. Otherwise the seam is joined, where the gap in plane or height
        // exceeds the tolerance.
        if (keepFirst) {
          out.put(firstOut, curOffset_);
        } else if (lastOut > firstOut) {
          CFeature last, first;
          out.get(lastOut, last);
          out.get(firstOut, first);
          if (!Within2d(last.end(), first.start(), s_.smallFactor * xAccuracy) ||
              std::fabs(last.end().z - first.start().z) > s_.smallFactor * xAccuracy) {
            join_elements(last, first);
            out.put(lastOut, last);
            out.put(firstOut, first);
          }
        }
        return;
      }
      wrapped = true;
      // Nothing is written yet, as with a single full circle: the element is paired with itself,
      // restored from the previous one because next_offset may have overwritten it.
      if (!written) {
        curIndex_ = prevIndex_;
        curSource_ = prevSource_;
        curOffset_ = prevOffset_;
        keepFirst = true;
      } else {
        curIndex_ = firstSourceIndex;
        curSource_ = firstSource;
        CFeature w;
        out.get(firstOut, w);
        CFeature t;
        offset_element(curSource_, t);
        stamp(t, firstSourceIndex, -1);
        const bool sameKind = curSource_.type == w.type ||
                              (w.type == t.type && StateOf(w) == kFeatInverted && StateOf(t) == kFeatInverted &&
                               w.u.std_feat.generated && t.u.std_feat.generated);
        // The written element w already has its end settled by its own corner, so it is reused if
        // it still stands for the first source element. If it does not, the fresh offset t serves
        // only to settle the last corner and is not written.
        keepFirst = sameKind && w.u.std_feat.ref.slot == t.u.std_feat.ref.slot &&
                    (!w.u.std_feat.generated || StateOf(w) == kFeatInverted);
        curOffset_ = keepFirst ? w : t;
      }
    }
    double sine = 0;
    bool left = false;
    const int cls = TurnClass(prevSource_, curSource_, s_.side, s_.cornerThreshold, s_.useSourceTangents != 0, &sine, &left);
    SetCorner(prevOffset_, cls);
    CFeature& p = prevOffset_;
    CFeature& q = curOffset_;
    const bool pValid = StateOf(p) != kFeatVanished, qValid = StateOf(q) != kFeatVanished;
    // Each corner step is tried only when the one before it returned false; join_elements closes
    // the corner when the others fail.
    if (pValid && qValid) {
      switch (cls) {
        case kCornerInside:
          if (!close_concave() && !bridge_corner(p, q)) join_elements(p, q);
          break;
        case kCornerOutside:
          if (IsRapid(p.type) && IsRapid(q.type)) {
            if (!trim_to_intersection(true, s_.cornerThreshold)) join_elements(p, q);
          } else if (s_.sharpCorners == 0 && sine > 0.035) {
            if (!(s_.filletRadius > xAccuracy && fillet_corner()) && !bridge_corner(p, q) &&
                !trim_to_intersection(true, s_.cornerThreshold))
              join_elements(p, q);
          } else if (!trim_to_intersection(true, s_.cornerThreshold) && !bridge_corner(p, q)) {
            join_elements(p, q);
          }
          break;
        case kCornerTangent:
          if (!trim_to_intersection(left, xAccuracy)) join_elements(p, q);
          break;
        default:
          if (!bridge_corner(p, q)) join_elements(p, q);
          break;
      }
    } else if (pValid || !written) {
      if (cls == kCornerTangent) join_elements(p, q);
      else if (!Within2d(p.end(), q.start(), xAccuracy)) bridge_corner(p, q);
    } else {
      // The previous element vanished and will not be written, so the last one in out is fetched,
      // connected to the bridge or to q, and put back.
      CFeature last;
      out.get(lastOut, last);
      if (cls != kCornerTangent && !Within2d(last.end(), q.start(), xAccuracy)) bridge_corner(last, q);
      join_elements(last, cornerPending_ ? corner_ : q);
      out.put(lastOut, last);
    }
    // This order keeps non-motion elements behind the element they followed and ahead of the
    // corner element.
    if (StateOf(p) != kFeatVanished) appendOut(p);
    flush_pending(out);
    if (cornerPending_) {
      stamp(corner_, prevIndex_, curIndex_);
      appendOut(corner_);
    }
  }
  // Reached by open paths; a closed one returns from inside the loop.
  if (StateOf(prevOffset_) != kFeatVanished) appendOut(prevOffset_);
  flush_pending(out);
}

CPath& StampPathCopyWith(CLoopReader& reader, CPath& out, const OffsetSettings& settings, const CAttStamper& stamper) {
  CPathOffsetter o(settings, stamper);
  o.Run(reader, out);
  return out;
}

// The temporary stampers may be passed on because the offsetter works on its own clone.
CPath& StampPathCopy(CLoopReader& reader, CPath& out, const OffsetSettings& settings, bool stampIndices) {
  if (stampIndices) return StampPathCopyWith(reader, out, settings, CIndexStamper());
  return StampPathCopyWith(reader, out, settings, CNullStamper());
}
