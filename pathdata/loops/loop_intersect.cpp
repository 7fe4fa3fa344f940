#include "pathdata/loops/loop_intersect.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/loops/kept_memory.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/store/path_reader.h"

namespace {

CRandomReader* Random(CLoopReader* r) {
  return (r && r->random()) ? static_cast<CRandomReader*>(r) : nullptr;
}

bool IsArc(const CFeature& f) { return IsCircleKind(f.type); }
const FeatCircle& Circ(const CFeature& f) { return f.u.std_feat.feat_type.acircle; }
int ArcFlag(const CFeature& f) { return Circ(f).direction; }
double Radius(const CFeature& f) { return Circ(f).radius; }

double Dot2(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y; }

// Inward normal of an arc at p: the tangent turned towards the centre.
TPt3d InwardNormal(const CFeature& arc, const TPt3d& p) {
  const FeatCircle& c = Circ(arc);
  TPt3d n{c.centre[0] - p.x, c.centre[1] - p.y, 0};
  const double l = std::hypot(n.x, n.y);
  if (l > 0) n = {n.x / l, n.y / l, 0};
  return n;
}

// Plan length of an element, by its chords for curved kinds.
double PlanLength(const CFeature& f) {
  if (f.type == kFeatLine) {
    const TPt3d d = f.end() - f.start();
    return std::hypot(d.x, d.y);
  }
  double len = 0;
  TPt3d prev;
  if (!LoopElementEval(f, 0, &prev, nullptr)) return 0;
  for (int i = 1; i <= 64; ++i) {
    TPt3d p;
    if (!LoopElementEval(f, i / 64.0, &p, nullptr)) return len;
    len += std::hypot(p.x - prev.x, p.y - prev.y);
    prev = p;
  }
  return len;
}

}  // namespace

int SideOfVector(const TPt3d& a, const TPt3d& b) {
  const double c = a.y * b.x - b.y * a.x;
  if (c > kTangentCross) return 0;
  if (c < -kTangentCross) return 1;
  return 2;
}

bool LoopTangentAtPoint(const CFeature& f, const TPt3d& p, TPt3d& t) {
  TPt3d d;
  if (f.type == kFeatLine) {
    d = f.end() - f.start();
  } else if (IsArc(f)) {
    const FeatCircle& c = Circ(f);
    const double rx = p.x - c.centre[0], ry = p.y - c.centre[1];
    d = ArcCounterClockwise(c.direction) ? TPt3d{-ry, rx, 0} : TPt3d{ry, -rx, 0};
  } else {
    TPt3d s = f.start(), e = f.end();
    const bool at_end = std::hypot(p.x - e.x, p.y - e.y) < std::hypot(p.x - s.x, p.y - s.y);
    TPt3d q;
    if (!LoopElementEval(f, at_end ? 1.0 : 0.0, &q, &d)) return false;
  }
  const double l = std::hypot(d.x, d.y);
  if (!(l > 1e-12)) return false;
  t = {d.x / l, d.y / l, 0};
  return true;
}

bool LoopCursor::next_index(int32_t& i) {
  CRandomReader* r = Random(loop);
  if (!r) return false;
  const int32_t lo = first >= 0 ? first : r->first();
  const int32_t hi = last >= 0 ? last : r->last();
  if (i < lo || i > hi) return false;
  if (i == hi) {
    if (!closed) return false;
    i = lo;
    return true;
  }
  ++i;
  return true;
}

bool LoopCursor::prev_index(int32_t& i) {
  CRandomReader* r = Random(loop);
  if (!r) return false;
  const int32_t lo = first >= 0 ? first : r->first();
  const int32_t hi = last >= 0 ? last : r->last();
  if (i < lo || i > hi) return false;
  if (i == lo) {
    if (!closed) return false;
    i = hi;
    return true;
  }
  --i;
  return true;
}

bool LoopCursor::read_feature(int32_t i, CFeature& f) {
  CRandomReader* r = Random(loop);
  if (!r) return false;
  const bool was_end = r->at_end();
  const int32_t here = was_end ? -1 : r->index();
  if (!r->seek(i) || r->at_end()) return false;
  r->current(f);
  if (here >= 0) {
    r->seek(here);
  } else {
    r->reset();
    while (!r->at_end()) r->next();
  }
  return true;
}

bool LoopCursor::side_at(int32_t i, int& cls, const TPt3d* point, const CFeature& probe,
                         uint8_t* opposed, uint8_t* not_parallel) {
  cls = 2;
  CFeature f;
  if (!read_feature(i, f)) return false;
  const TPt3d p = point ? *point : f.end();
  TPt3d t1, t2;
  if (!LoopTangentAtPoint(probe, p, t1) || !LoopTangentAtPoint(f, p, t2)) {
    if (opposed) *opposed = Dot2(probe.end() - probe.start(), f.end() - f.start()) < 0;
    return false;
  }
  if (opposed) *opposed = Dot2(t1, t2) < 0;
  cls = SideOfVector(t1, t2);
  if (cls != 2) {
    if (not_parallel) *not_parallel = 0;
    return true;
  }
  // Tangent touch: curvature decides.
  const double tol = xAccuracy;
  auto near = [&](const TPt3d& q) {
    return std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol;
  };
  const bool arc_f = IsArc(f), arc_p = IsArc(probe);
  if (!arc_p && arc_f) {
    if (near(f.end())) {
      const TPt3d n = InwardNormal(f, p);
      cls = SideOfVector(t1, TPt3d{-n.x, -n.y, 0});
    } else if (near(f.start())) {
      cls = SideOfVector(t1, InwardNormal(f, p));
    } else {
      cls = ArcFlag(f) == 1 ? 1 : 0;
    }
  } else if (arc_p && !arc_f) {
    if (near(probe.end())) {
      const TPt3d n = InwardNormal(probe, p);
      cls = SideOfVector(TPt3d{-n.x, -n.y, 0}, t2);
    } else if (near(probe.start())) {
      cls = SideOfVector(InwardNormal(probe, p), t2);
    } else {
      // The line lies on the side the probe turns away from. A class is the side the loop's
      // direction turns to, which for a line running against the probe is the other one (a
      // loop arc's class above follows its own direction and needs no such turn).
      cls = (ArcFlag(probe) == 1 ? 0 : 1) ^ (Dot2(t1, t2) < 0 ? 1 : 0);
    }
  } else if (arc_p && arc_f) {
    const TPt3d n1 = InwardNormal(probe, p), n2 = InwardNormal(f, p);
    const int v = ArcFlag(probe) == 1 ? 0 : 1;
    if (Dot2(n1, n2) < 0) {
      cls = v;
    } else if (std::fabs(Radius(probe) - Radius(f)) > tol) {
      cls = v ^ (Radius(probe) > Radius(f) ? 1 : 0);
    }
    // So far the side the loop's arc lies on; run against the probe, its direction turns to
    // the other one.
    if (cls != 2 && Dot2(t1, t2) < 0) cls ^= 1;
  }
  return cls != 2;
}

int VertexSide(const CFeature& f_in, bool reversed, const CFeature& prev, const CFeature& next) {
  CFeature f = f_in;
  if (reversed) f.reverse();
  const TPt3d at = f.start();
  TPt3d tf, tp, tn;
  if (!LoopTangentAtPoint(f, at, tf) || !LoopTangentAtPoint(prev, at, tp) ||
      !LoopTangentAtPoint(next, at, tn))
    return 2;
  const double tol = xAccuracy;
  const bool arc_f = IsArc(f);
  const int ff = arc_f ? ArcFlag(f) : -1;
  int r = SideOfVector(tf, tp);
  if (r == 2) {
    if (arc_f) {
      if (Dot2(tf, tp) > 0) {
        r = (IsArc(prev) && ArcFlag(prev) == ff && Radius(prev) <= Radius(f)) ? (ff == 1)
                                                                               : (ff != 1);
      } else if (IsArc(prev) && ArcFlag(prev) != ff) {
        if (std::fabs(Radius(prev) - Radius(f)) <= tol) return 2;
        r = Radius(prev) > Radius(f) ? (ff == 1) : (ff != 1);
      } else {
        r = ff == 1;
      }
    } else if (IsArc(prev)) {
      r = ArcFlag(prev) == 1;
    } else if (Dot2(tf, tp) < 0) {
      return 2;
    }
  }
  int o = SideOfVector(tf, tn);
  if (o == 2) {
    if (arc_f) {
      if (Dot2(tf, tn) > 0) {
        if (IsArc(next) && ArcFlag(next) == ff) {
          if (std::fabs(Radius(next) - Radius(f)) <= tol) return 2;
          r = Radius(next) > Radius(f) ? (ff != 1) : (ff == 1);
        } else {
          r = ff != 1;
        }
      } else {
        r = (IsArc(next) && ArcFlag(next) != ff && Radius(next) <= Radius(f)) ? (ff != 1)
                                                                              : (ff == 1);
      }
    } else if (IsArc(next)) {
      o = ArcFlag(next) == 1;
    } else if (Dot2(tf, tn) > 0) {
      return 2;
    }
  }
  if (r == 2) {
    if (o == 2) return 2;
    r = o;
  } else if (o != 2 && o != r) {
    r = (tp.x * tn.y - tp.y * tn.x >= 0) ? 1 : 0;
  }
  if (reversed && r != 2) r ^= 1;
  return r;
}

namespace {

bool SameXY(const LoopHit& a, const LoopHit& b) {
  return std::fabs(a.point[0] - b.point[0]) <= xAccuracy &&
         std::fabs(a.point[1] - b.point[1]) <= xAccuracy;
}

bool IsVertexHit(const LoopHit& h) { return h.probe_place != 0 || h.place != 0; }

// Where p lies on f: 2 at its start, 3 at its end (xAccuracy in x and y), 0 inside, -1 off it.
int PlaceOn(const CFeature& f, const TPt3d& p) {
  const double tol = xAccuracy;
  auto near = [&](const TPt3d& q) {
    return std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol;
  };
  if (near(f.start())) return 2;
  if (near(f.end())) return 3;
  if (f.type == kFeatLine || (!IsArc(f) && IsStraightKind(f))) {
    const TPt3d a = f.start(), d = f.end() - a;
    const double dd = Dot2(d, d);
    if (!(dd > 0)) return -1;
    const double u = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / dd;
    if (u < 0 || u > 1) return -1;
    return std::hypot(a.x + u * d.x - p.x, a.y + u * d.y - p.y) <= tol ? 0 : -1;
  }
  if (IsArc(f)) {
    const FeatCircle& c = Circ(f);
    const double rp = std::hypot(p.x - c.centre[0], p.y - c.centre[1]);
    if (std::fabs(rp - c.radius) > tol) return -1;
    // Inside the sweep: the angle from the start to p, in the arc's sense, within its sweep.
    auto ang = [&](const TPt3d& q) { return std::atan2(q.y - c.centre[1], q.x - c.centre[0]); };
    const double s = ang(f.start());
    double sw = ArcCounterClockwise(c.direction) ? ang(f.end()) - s : s - ang(f.end());
    double at = ArcCounterClockwise(c.direction) ? ang(p) - s : s - ang(p);
    sw = std::fmod(sw, TWO_PI);
    if (sw <= 0) sw += TWO_PI;  // start and end coincide: a whole circle
    at = std::fmod(at, TWO_PI);
    if (at < 0) at += TWO_PI;
    return at <= sw ? 0 : -1;
  }
  // Curves by their chords, within the chord tolerance of the collector.
  TPt3d prev;
  if (!LoopElementEval(f, 0, &prev, nullptr)) return -1;
  for (int i = 1; i <= 64; ++i) {
    TPt3d q;
    if (!LoopElementEval(f, i / 64.0, &q, nullptr)) return -1;
    const TPt3d d = q - prev;
    const double dd = Dot2(d, d);
    const double u = dd > 0 ? std::clamp(((p.x - prev.x) * d.x + (p.y - prev.y) * d.y) / dd, 0.0,
                                         1.0)
                            : 0.0;
    if (std::hypot(prev.x + u * d.x - p.x, prev.y + u * d.y - p.y) <= 10 * tol) return 0;
    prev = q;
  }
  return -1;
}

// Plan distance from f's start to a point on it.
double DistanceAlong(const CFeature& f, const TPt3d& p) {
  if (IsArc(f)) {
    const FeatCircle& c = Circ(f);
    const double s = std::atan2(f.start().y - c.centre[1], f.start().x - c.centre[0]);
    const double a = std::atan2(p.y - c.centre[1], p.x - c.centre[0]);
    double at = std::fmod(ArcCounterClockwise(c.direction) ? a - s : s - a, TWO_PI);
    if (at < 0) at += TWO_PI;
    return at * c.radius;
  }
  if (f.type == kFeatLine || IsStraightKind(f)) {
    const TPt3d d = p - f.start();
    return std::hypot(d.x, d.y);
  }
  // Curves: the length of the chords up to the one nearest the point.
  double len = 0, best_len = 0, best = 1e300;
  TPt3d prev;
  if (!LoopElementEval(f, 0, &prev, nullptr)) return 0;
  for (int i = 1; i <= 64; ++i) {
    TPt3d q;
    if (!LoopElementEval(f, i / 64.0, &q, nullptr)) break;
    const TPt3d d = q - prev;
    const double dd = Dot2(d, d);
    const double u = dd > 0 ? std::clamp(((p.x - prev.x) * d.x + (p.y - prev.y) * d.y) / dd, 0.0,
                                         1.0)
                            : 0.0;
    const double gap = std::hypot(prev.x + u * d.x - p.x, prev.y + u * d.y - p.y);
    if (gap < best) {
      best = gap;
      best_len = len + u * std::sqrt(dd);
    }
    len += std::sqrt(dd);
    prev = q;
  }
  return best_len;
}

// One resolution of a vertex hit: the walk along a stretch the two loops share, backward or
// forward along a, until the loops part; the class is the side of b there. The places I (on a's
// feature) and J (on b's feature) are 0 inside, 2 at the start, 3 at the end. Written for the
// backward walk; the forward one mirrors it along a: the "live" end of a's feature (the one that
// extends the way the walk goes) is its end when walking back and its start when walking on, and
// b runs "against the walk" when it is opposed to a walking back and not opposed walking on.
class VertexWalk {
 public:
  VertexWalk(LoopCursor& ca, LoopCursor& cb, const LoopHit& h, bool forward, bool guard)
      : ca_(ca), cb_(cb), h_(h), fwd_(forward), guard_(guard) {}

  // False when the hit keeps its place (the walk ended without finishing); out is the rewritten
  // hit otherwise. cls is the last side found either way.
  bool run(LoopHit& out, int& cls);

  // Whether the walk went along a stretch the loops share and which way b ran there: 0 no
  // stretch, 1 the same way as a, 2 against it.
  int stretch() const { return stretch_; }

 private:
  enum Step { kGoOn, kFinish, kEnd };

  int live() const { return fwd_ ? 2 : 3; }
  int dead() const { return fwd_ ? 3 : 2; }
  Step step_a();
  Step step_b(bool back);
  void move_b_end(bool to_end);
  Step vertex_of_both();
  bool lines_part(int& cls, bool only_crossing_ahead) const;
  void visit(int32_t n, int32_t hist[2], int32_t own);

  LoopCursor& ca_;
  LoopCursor& cb_;
  const LoopHit& h_;
  const bool fwd_;
  const bool guard_;
  TPt3d p_{};
  int32_t ia_ = -1, ib_ = -1;
  int i_ = 0, j_ = 0;
  CFeature fa_, fb_;
  bool a_back_ = false, b_back_ = false;  // come back to the hit's own feature
  int32_t a_hist_[2] = {-1, -1}, b_hist_[2] = {-1, -1};
  int cls_ = 2;
  int stretch_ = 0;
};

// Cycle guard: a feature visited again within the last two steps (other than the first return
// to the hit's own feature, which the come-back flags handle) means the walk goes round.
void VertexWalk::visit(int32_t n, int32_t hist[2], int32_t own) {
  if (guard_ && (n == hist[0] || n == hist[1]) && n != own) throw LoopLoopException();
  hist[1] = hist[0];
  hist[0] = n;
}

VertexWalk::Step VertexWalk::step_a() {
  if (a_back_) return kEnd;
  const int32_t n = fwd_ ? ca_.next_index_or(ia_, -1) : ca_.prev_index_or(ia_, -1);
  if (n < 0) return kEnd;  // an open loop's end: nothing to walk on to
  CFeature f;
  if (!ca_.read_feature(n, f)) return kEnd;
  visit(ia_, a_hist_, h_.probe_index);
  ia_ = n;
  fa_ = f;
  p_ = fwd_ ? fa_.start() : fa_.end();
  i_ = live();
  if (ia_ == h_.probe_index) a_back_ = true;
  return kGoOn;
}

VertexWalk::Step VertexWalk::step_b(bool back) {
  if (b_back_) return kEnd;
  // An open loop's end has no neighbour: the loops part there, so the walk stops rather than
  // jumping to an unrelated feature.
  const int32_t n = back ? cb_.prev_index_or(ib_, -1) : cb_.next_index_or(ib_, -1);
  if (n < 0) return kEnd;
  CFeature f;
  if (!cb_.read_feature(n, f)) return kEnd;
  visit(ib_, b_hist_, h_.index);
  ib_ = n;
  fb_ = f;
  p_ = back ? fb_.end() : fb_.start();
  j_ = back ? 3 : 2;
  if (ib_ == h_.index) b_back_ = true;
  return kGoOn;
}

void VertexWalk::move_b_end(bool to_end) {
  p_ = to_end ? fb_.end() : fb_.start();
  const int place = PlaceOn(fa_, p_);
  if (place < 0) {
    // b's feature reaches beyond a's: go on from a's far end, which lies inside b's feature.
    p_ = fwd_ ? fa_.end() : fa_.start();
    i_ = dead();
    j_ = 0;
  } else {
    i_ = place;
    j_ = to_end ? 3 : 2;
  }
}

// Two lines whose tangents count as parallel need not run together: at a shallow crossing, or
// where a vertex of one lies within the accuracy of the other, they part again before the far end
// of either comes within the accuracy of the other line. They then share no stretch, and the side
// of b is where a's line lies from b's just past the hit: the side of a's nearest point to the hit
// when the lines cross further on than the accuracy (that crossing is a hit of its own), else the
// side the lines part to, by the sign of their tangents' cross product however small it is. Lines
// whose tangents do differ are sided by that sign, save where they cross further on in the same
// way (only_crossing_ahead: false then leaves the side as it is).
bool VertexWalk::lines_part(int& cls, bool only_crossing_ahead) const {
  if (fa_.type != kFeatLine || fb_.type != kFeatLine) return false;
  TPt3d ta, tb;
  if (!LoopTangentAtPoint(fa_, p_, ta) || !LoopTangentAtPoint(fb_, p_, tb)) return false;
  const double w = fwd_ ? 1.0 : -1.0;  // the way the walk goes along a
  const TPt3d aFar = fwd_ ? fa_.end() : fa_.start();
  const TPt3d s = fb_.start(), e = fb_.end();
  const TPt3d bFar = w * Dot2(e - s, ta) >= 0 ? e : s;
  const double tol = xAccuracy;
  // Both features reach on beyond the accuracy the way the walk goes.
  if (w * Dot2(aFar - p_, ta) <= tol || w * Dot2(bFar - p_, ta) <= tol) return false;
  // A far end on the other feature makes a stretch the two share, when the tangents cannot tell
  // them apart. Lines whose tangents do differ are only sided here by where they cross: a side
  // test holds at the point where the lines meet, and a hit the collector made of two vertices
  // lying further apart than the accuracy (each within it of that crossing) is not that point.
  if (!only_crossing_ahead && (PlaceOn(fb_, aFar) >= 0 || PlaceOn(fa_, bFar) >= 0)) return false;
  // d(t) = d0 + t * w * c: the offset of a's line from b's line (to b's left positive) at t along
  // the walk from a's point nearest the hit.
  const double c = tb.x * ta.y - tb.y * ta.x;
  const TPt3d a0 = fa_.start();
  const double along = Dot2(p_ - a0, ta);
  const TPt3d x0{a0.x + along * ta.x, a0.y + along * ta.y, 0};
  const double d0 = tb.x * (x0.y - s.y) - tb.y * (x0.x - s.x);
  const double wc = w * c;
  double past;  // the sign of d just past the hit
  if (wc != 0 && -d0 / wc > tol) past = d0;
  else if (only_crossing_ahead) return false;
  else past = wc;
  if (past == 0) return false;
  cls = w * past > 0 ? 0 : 1;
  return true;
}

VertexWalk::Step VertexWalk::vertex_of_both() {
  if (b_back_) return kEnd;
  // An arriving and a leaving feature of b at the point.
  const CFeature here = fb_;
  const bool back = j_ == 2;
  const Step s = step_b(back);
  if (s != kGoOn) return s;
  const CFeature& arriving = back ? fb_ : here;
  const CFeature& leaving = back ? here : fb_;
  cls_ = VertexSide(fa_, fwd_, arriving, leaving);
  if (cls_ != 2) {
    // The tangents at the vertex tell where b heads, but lines that cross again further on than
    // the accuracy lie the other way round just past it, and that crossing is a hit of its own:
    // the side is then the one up to it, as a walk from a hit at this vertex itself finds.
    const int32_t n = fwd_ ? ca_.next_index_or(ia_, -1) : ca_.prev_index_or(ia_, -1);
    CFeature on;
    if (n >= 0 && ca_.read_feature(n, on)) {
      const CFeature arrivedOn = fa_;
      fa_ = on;
      lines_part(cls_, true);
      fa_ = arrivedOn;
    }
    return kFinish;
  }
  if (a_back_) return kEnd;
  const CFeature arr = arriving, lea = leaving;
  const Step sa = step_a();
  if (sa != kGoOn) return sa;
  cls_ = VertexSide(fa_, !fwd_, arr, lea);
  if (cls_ != 2) lines_part(cls_, true);
  return cls_ != 2 ? kFinish : kGoOn;
}

bool VertexWalk::run(LoopHit& out, int& cls) {
  cls = 2;
  p_ = h_.pt();
  ia_ = h_.probe_index;
  ib_ = h_.index;
  i_ = h_.probe_place;
  j_ = h_.place;
  if (!ca_.read_feature(ia_, fa_) || !cb_.read_feature(ib_, fb_)) return false;
  if (i_ == dead()) {
    // Begin on a's feature that extends the way the walk goes.
    if (step_a() != kGoOn) return false;
    a_back_ = false;
  }
  if (j_ == 2 || j_ == 3) {
    // Of b's two features at the vertex, the one extending the way the walk goes along a.
    int32_t leave = j_ == 2 ? ib_ : cb_.next_index_or(ib_, -1);
    int32_t arrive = j_ == 2 ? cb_.prev_index_or(ib_, -1) : ib_;
    CFeature fl, fr;
    if (leave >= 0 && !cb_.read_feature(leave, fl)) leave = -1;
    if (arrive >= 0 && !cb_.read_feature(arrive, fr)) arrive = -1;
    if (leave < 0 && arrive < 0) return false;
    bool take_leave = leave >= 0;
    TPt3d ta, tl, tr;
    if (leave >= 0 && arrive >= 0 && LoopTangentAtPoint(fa_, p_, ta) &&
        LoopTangentAtPoint(fl, p_, tl) && LoopTangentAtPoint(fr, p_, tr)) {
      const double w = fwd_ ? 1.0 : -1.0;  // the way the walk goes along a
      take_leave = w * Dot2(tl, ta) >= -w * Dot2(tr, ta);
    }
    ib_ = take_leave ? leave : arrive;
    fb_ = take_leave ? fl : fr;
    j_ = take_leave ? 2 : 3;
  }
  // Every turn either finishes, ends or moves the walk on along one loop; the come-back flags
  // bound the walk, and this cap keeps a degenerate pair from spinning.
  const int limit = 8 * ((ca_.last - ca_.first + 1) + (cb_.last - cb_.first + 1)) + 32;
  Step s = kGoOn;
  for (int turn = 0; s == kGoOn; ++turn) {
    if (turn > limit) {
      if (guard_) throw LoopLoopException();
      return false;
    }
    uint8_t opposed = 0, not_parallel = 1;
    bool decided = cb_.side_at(ib_, cls_, &p_, fa_, &opposed, &not_parallel);
    if (!decided && lines_part(cls_, false)) {
      decided = true;
      not_parallel = 0;
    } else if (decided && not_parallel == 0) {
      lines_part(cls_, true);
    }
    const bool against = fwd_ ? !opposed : opposed != 0;  // b runs back the way the walk came
    if (!decided && stretch_ == 0 && not_parallel != 0) stretch_ = opposed ? 2 : 1;
    const bool tie_break = decided && not_parallel != 0;
    if (i_ == 0) {
      if (decided || j_ == 0) {
        s = kFinish;
      } else if (j_ == 2) {
        if (against) move_b_end(true);
        else s = step_b(true);
      } else {
        if (!against) move_b_end(false);
        else s = step_b(false);
      }
    } else if (i_ == live()) {
      if (j_ == 0) {
        if (decided) {
          s = kFinish;
        } else {
          const TPt3d far = fwd_ ? fa_.end() : fa_.start();
          const int place = PlaceOn(fb_, far);
          if (place < 0) {
            s = step_b(!against);
            i_ = 0;
          } else {
            p_ = far;
            i_ = dead();
            j_ = place;
          }
        }
      } else if (j_ == 2) {
        if (decided) s = (!tie_break || against) ? kFinish : step_b(true);
        else if (against) move_b_end(true);
        else s = step_b(true);
      } else {
        if (decided) s = (!tie_break || !against) ? kFinish : step_b(false);
        else if (!against) move_b_end(false);
        else s = step_b(false);
      }
    } else {  // at a's feature's far end
      const bool both = !decided && ((j_ == 2 && !against) || (j_ == 3 && against));
      s = both ? vertex_of_both() : step_a();
    }
  }
  cls = cls_;
  if (s != kFinish) return false;
  // A point at a feature's end is given at the start of the next one.
  if (i_ == 3) {
    const int32_t n = ca_.next_index_or(ia_, -1);
    CFeature f;
    if (n >= 0 && ca_.read_feature(n, f)) {
      ia_ = n;
      fa_ = f;
      i_ = 2;
    }
  }
  if (j_ == 3) {
    const int32_t n = cb_.next_index_or(ib_, -1);
    if (n >= 0) {
      ib_ = n;
      j_ = 2;
    }
  }
  out = h_;
  out.point[0] = p_.x;
  out.point[1] = p_.y;
  out.point[2] = p_.z;
  out.probe_index = ia_;
  out.index = ib_;
  out.probe_place = i_;
  out.place = j_;
  out.distance = i_ == 2 ? 0.0 : DistanceAlong(fa_, p_);
  return true;
}

LoopCursor MakeCursor(CLoopReader& r) {
  LoopCursor c;
  c.loop = &r;
  if (CRandomReader* rr = Random(&r)) {
    c.first = rr->first();
    c.last = rr->last();
    CFeature f0, f1;
    c.closed = c.read_feature(c.first, f0) && c.read_feature(c.last, f1) &&
               SamePoint2d(f1.end(), f0.start());
  }
  return c;
}

template <class T>
void Erase(std::vector<T>& v, size_t i) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}

void EraseAll(std::vector<LoopHit>& f, std::vector<LoopHit>& b, std::vector<int>& c, size_t i) {
  Erase(f, i);
  Erase(b, i);
  Erase(c, i);
}

// A place on a's loop in its order: the element from a's first, then the distance along it.
using AlongA = std::pair<int32_t, double>;
AlongA PlaceAlong(const LoopCursor& ca, const LoopHit& h) {
  const int32_t k = h.probe_index - ca.first;  // copied out of the packed hit
  const double d = h.distance;
  return {k, d};
}

// Whether x lies strictly between lo and hi going on along a's loop (round its end when closed).
bool StrictlyBetween(const AlongA& x, const AlongA& lo, const AlongA& hi, bool closed) {
  if (lo < hi) return lo < x && x < hi;
  if (hi < lo && closed) return x > lo || x < hi;
  return false;
}

// The same end of a stretch: one point on the same element of b, on a's same element or at the
// vertex between two (a point within the accuracy of an element's end may be given inside it).
bool SameEnd(const LoopCursor& ca, const LoopHit& x, const LoopHit& y) {
  auto follows = [&](int32_t p, int32_t q) { return q == p + 1 || (ca.closed && p == ca.last && q == ca.first); };
  const bool near = x.probe_index == y.probe_index || follows(x.probe_index, y.probe_index) ||
                    follows(y.probe_index, x.probe_index);
  return near && x.index == y.index && SameXY(x, y);
}

// A vertex walk goes along the whole stretch where the loops lie within the accuracy of each
// other, and its two versions are the places where they part: the side b takes there already
// tells whether the loops crossed on the way. Every other hit the collector found on that stretch
// is the same passage of the loops, and kept it would be counted again: a crossing strictly inside
// the stretch (nearly parallel lines may cross a little more than the accuracy from a vertex and
// still run together), or another vertex hit of the stretch whose walks end within it or at its
// ends. The walk from another vertex of the stretch may end on other elements or beyond other
// hits, where the test of neighbouring hits below does not see it as the same.
void DropHitsInsideStretches(const LoopCursor& ca, const std::vector<LoopHit>& collected,
                             std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                             std::vector<int>& classes) {
  const size_t n = fwd.size();
  ScratchVector<uint8_t> goneList;
  std::vector<uint8_t>& gone = *goneList;
  gone.assign(n, 0);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (gone[i] || !IsVertexHit(collected[i])) continue;
    const AlongA lo = PlaceAlong(ca, back[i]), hi = PlaceAlong(ca, fwd[i]);
    if (lo == hi || SameXY(back[i], fwd[i])) continue;  // the walk stayed at its vertex
    auto strictly = [&](const LoopHit& x) {
      return StrictlyBetween(PlaceAlong(ca, x), lo, hi, ca.closed) && !SameXY(x, back[i]) && !SameXY(x, fwd[i]);
    };
    auto on = [&](const LoopHit& x) {
      const AlongA at = PlaceAlong(ca, x);
      return at == lo || at == hi || SameXY(x, back[i]) || SameXY(x, fwd[i]) ||
             StrictlyBetween(at, lo, hi, ca.closed);
    };
    // The hits lie in a's order: those on the stretch are i's neighbours either way.
    for (const bool ahead : {true, false}) {
      for (size_t step = 1; step < n; ++step) {
        if (!ca.closed && (ahead ? i + step >= n : step > i)) break;
        const size_t j = ahead ? (i + step) % n : (i + n - step) % n;
        if (!on(collected[j])) break;
        if (gone[j]) continue;
        const bool within = IsVertexHit(collected[j])
                                ? (SameEnd(ca, back[j], back[i]) || strictly(back[j])) &&
                                      (SameEnd(ca, fwd[j], fwd[i]) || strictly(fwd[j]))
                                : strictly(collected[j]);
        if (within) gone[j] = 1, any = true;
      }
    }
  }
  if (!any) return;
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (gone[i]) continue;
    fwd[k] = fwd[i];
    back[k] = back[i];
    classes[k] = classes[i];
    ++k;
  }
  fwd.resize(k);
  back.resize(k);
  classes.resize(k);
}

}  // namespace

namespace {

// IntersectLoops with b already read (null: read here).
void IntersectLoopsWith(CLoopReader& a, CLoopReader& b, const CBox3d* box_a, const CBox3d* box_b,
                        const CPreparedLoop* prepared_b, int arg, LoopCrossingCallback callback,
                        bool cycle_guard, uint8_t* start_inside, std::vector<LoopHit>& hits) {
  hits.clear();
  const double tol = xAccuracy;
  if (box_a && box_b) {
    CBox3d g = *box_a;
    g.min.x -= 2 * tol;
    g.min.y -= 2 * tol;
    g.max.x += 2 * tol;
    g.max.y += 2 * tol;
    if (g.min.x > box_b->max.x || g.max.x < box_b->min.x || g.min.y > box_b->max.y ||
        g.max.y < box_b->min.y)
      return;
  }
  CRandomReader* ra = Random(&a);
  if (!ra || !Random(&b)) return;  // both loops must be seekable to be walked
  LoopCursor ca = MakeCursor(a), cb = MakeCursor(b);
  FeaturePair pair;
  pair.commit_last_vertex = 1;
  uint8_t state = 1;

  // b is read once for all the probes and the state tests: a probe then costs about the
  // elements of b near it.
  std::unique_ptr<CPreparedLoop> own_b;
  if (!prepared_b) own_b = std::make_unique<CPreparedLoop>(b, tol);
  const CPreparedLoop& preparedB = prepared_b ? *prepared_b : *own_b;
  // Readers on an element: reading one by index from a reader at its end walks the whole loop to
  // put it back there.
  a.reset();
  b.reset();
  // a's elements are all read first, so that b's elements near them are found in one walk of
  // both trees; they are then collected in a's order, each hit carried to the next probe.
  const CProbeRun run(preparedB, ca);
  for (int k = 0; k < run.size(); ++k) {
    run.collect(k, box_b, pair);
    for (LoopHit& h : pair.hits) {
      h.probe_index = ca.first + k;
      hits.push_back(h);
    }
  }
  if (pair.carried.valid && ca.closed && ca.first >= 0) {
    const bool first_at_start =
        !hits.empty() && hits.front().probe_index == ca.first && hits.front().probe_place == 2;
    // The run's first probe is a's first element, read again.
    if (!first_at_start && run.size() > 0) {
      run.collect(0, box_b, pair);
      if (!pair.hits.empty()) {
        LoopHit h = pair.hits.front();
        h.probe_index = ca.first;
        if (hits.empty()) {
          hits.push_back(h);
        } else if (!SameXY(h, hits.front())) {
          hits.insert(hits.begin(), h);
        }
      }
    }
  }
  if (hits.empty()) return;

  // The copy and the classes are as long as the hits: their room is kept for the next loops.
  ScratchVector<LoopHit> backList;
  ScratchVector<int> classList;
  std::vector<LoopHit>& back = *backList;
  std::vector<int>& classes = *classList;
  ScratchVector<LoopHit> collectedList;
  std::vector<LoopHit>& collected = *collectedList;
  back.assign(hits.begin(), hits.end());
  collected.assign(hits.begin(), hits.end());
  classes.assign(hits.size(), 2);
  // A vertex hit is walked back along a to where the loops part (rewriting the backward
  // version), then on along a (rewriting the forward one); the forward walk's side is its class.
  for (size_t i = 0; i < hits.size(); ++i) {
    if (!IsVertexHit(hits[i])) continue;
    const LoopHit h = hits[i];
    int cls = 2;
    LoopHit moved;
    VertexWalk backward(ca, cb, h, false, cycle_guard), forward(ca, cb, h, true, cycle_guard);
    if (backward.run(moved, cls)) back[i] = moved;
    if (forward.run(moved, cls)) hits[i] = moved;
    classes[i] = cls;
    if (backward.stretch() == 2 || forward.stretch() == 2) {
      hits[i].overlap |= kOverlapOpposed;
      back[i].overlap |= kOverlapOpposed;
    }
  }
  DropHitsInsideStretches(ca, collected, hits, back, classes);
  for (size_t i = hits.size(); i-- > 1;) {
    const LoopHit &h = hits[i], &p = hits[i - 1];
    if (IsVertexHit(h) && IsVertexHit(p) && h.probe_index == p.probe_index &&
        h.index == p.index && SameXY(h, p))
      EraseAll(hits, back, classes, i);
  }
  if (IsVertexHit(hits.front())) {
    while (hits.size() > 1) {
      const LoopHit &h = hits.back(), &f = hits.front();
      if (!(IsVertexHit(h) && h.probe_index == f.probe_index && h.index == f.index &&
            SameXY(h, f)))
        break;
      EraseAll(hits, back, classes, hits.size() - 1);
    }
  }

  // State at a point of a that is not on b.
  CBox3d bb;
  const CBox3d* bbox = box_b;
  if (!bbox && preparedB.plan_box(bb)) bbox = &bb;
  bool found = false;
  bool at_start = false;  // the state was taken at a's start itself
  int32_t place_index = ca.first;
  double place_dist = 0;
  CFeature f0;
  if (ca.read_feature(ca.first, f0)) {
    bool on = false;
    const bool out = PointOutsideLoop(f0.start(), preparedB, bbox, on);
    if (!on) {
      state = out ? 1 : 0;
      found = at_start = true;
    }
  }
  for (int pass = 0; pass < 2 && !found; ++pass) {
    const double t = pass == 0 ? 0.5 : 0.23;
    int32_t i = ca.first;
    do {
      if (!ca.prev_index(i)) break;
      CFeature f;
      if (!ca.read_feature(i, f)) break;
      const double len = PlanLength(f);
      CFeature cut = f;
      bool on = false;
      // The first part is kept, so that its end is the point at t.
      if (cut.trim_at(t, nullptr, true)) {
        const bool out = PointOutsideLoop(cut.end(), preparedB, bbox, on);
        if (!on) {
          state = out ? 1 : 0;
          place_index = i;
          place_dist = t * len;
          found = true;
          break;
        }
      }
      if (pass == 0) {
        const bool out = PointOutsideLoop(f.start(), preparedB, bbox, on);
        if (!on) {
          state = out ? 1 : 0;
          place_index = i;
          place_dist = 0;
          found = true;
          break;
        }
      }
    } while (i != ca.first);
  }
  if (!found) {
    hits.clear();
    return;
  }
  auto before = [&](const LoopHit& h) {
    return h.probe_index < place_index || (h.probe_index == place_index && h.distance < place_dist);
  };
  bool any_before = false;
  for (const LoopHit& h : hits) any_before = any_before || before(h);
  if (any_before) {
    // The hits after the place come first: the state sampled there holds up to the first of them.
    for (size_t n = 0; n < hits.size() && !before(hits.back()); ++n) {
      std::rotate(hits.rbegin(), hits.rbegin() + 1, hits.rend());
      std::rotate(back.rbegin(), back.rbegin() + 1, back.rend());
      std::rotate(classes.rbegin(), classes.rbegin() + 1, classes.rend());
    }
  } else if (!at_start) {
    // The state was sampled late on a: every hit between there and a's end changes it.
    for (const LoopHit& h : hits)
      if (!before(h)) state ^= 1;
  }
  if (start_inside) *start_inside = state;
  if (callback) callback(hits, back, classes, state, arg);
}

}  // namespace

void IntersectLoops(CLoopReader& a, CLoopReader& b, const CBox3d* box_a, const CBox3d* box_b,
                    int arg, LoopCrossingCallback callback, bool cycle_guard,
                    uint8_t* start_inside, std::vector<LoopHit>& hits) {
  IntersectLoopsWith(a, b, box_a, box_b, nullptr, arg, callback, cycle_guard, start_inside, hits);
}

void IntersectLoops(CLoopReader& a, CLoopReader& b, int arg, LoopCrossingCallback callback,
                    bool cycle_guard, uint8_t* start_inside, std::vector<LoopHit>& hits) {
  // b's plan box is the one its reading for the probes gives: b is read once for both.
  CBox3d ba, bb;
  const bool ha = LoopPlanBox(a, ba);
  const CPreparedLoop preparedB(b, xAccuracy);
  const bool hb = preparedB.plan_box(bb);
  IntersectLoopsWith(a, b, ha ? &ba : nullptr, hb ? &bb : nullptr, &preparedB, arg, callback, cycle_guard,
                     start_inside, hits);
}

void CLoopReader::collect_crossings(CLoopReader& other, int arg, LoopCrossingCallback callback,
                                    bool cycle_guard, uint8_t* start_inside,
                                    std::vector<LoopHit>& hits) {
  IntersectLoops(*this, other, arg, callback, cycle_guard, start_inside, hits);
}

namespace {

bool PlacesDiffer(const LoopHit& x, const LoopHit& y) {
  return x.probe_place != y.probe_place || x.place != y.place;
}

// The two versions of a vertex hit where the loops run opposite ways along a stretch are its two
// ends. A stretch that lies inside one element of one loop and runs over vertices of the other
// gives the same place codes at both ends (two regions lying against each other along part of a
// side), so the elements tell them apart as well.
bool OpposedStretch(const LoopHit& x, const LoopHit& y) {
  return (x.overlap & kOverlapOpposed) != 0 &&
         (PlacesDiffer(x, y) || x.probe_index != y.probe_index || x.index != y.index);
}

// The side-swapping step shared by the union and keep-side filters. Returns true when the hit
// stays (i then points at the last kept entry).
bool SwapOrKeepBoth(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                    std::vector<int>& classes, size_t& i, bool k, bool join_opposed) {
  if (!k) {
    fwd[i] = back[i];
    return true;
  }
  if (PlacesDiffer(fwd[i], back[i]) || (join_opposed && OpposedStretch(fwd[i], back[i]))) {
    const LoopHit bh = back[i];
    const int c = classes[i];
    fwd.insert(fwd.begin() + static_cast<std::ptrdiff_t>(i), bh);
    back.insert(back.begin() + static_cast<std::ptrdiff_t>(i), bh);
    classes.insert(classes.begin() + static_cast<std::ptrdiff_t>(i), c);
    ++i;
    return true;
  }
  return false;
}

}  // namespace

void CutHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                  std::vector<int>& classes, uint8_t start_inside, int arg) {
  bool s = start_inside != 0;
  for (size_t i = 0; i < fwd.size();) {
    bool keep = true;
    if (IsVertexHit(fwd[i])) {
      keep = classes[i] != 2 && s == ((classes[i] == 1) != (arg == 1));
    }
    if (keep) {
      s = !s;
      ++i;
    } else {
      EraseAll(fwd, back, classes, i);
    }
  }
}

namespace {

// The union and keep-side filters differ only in the state in which a vertex hit is decided
// outright and in the argument that keeps it; in the other state both versions of the hit may
// stay, and the state after them is the other one.
void SideHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                   std::vector<int>& classes, uint8_t start_inside, int arg, bool decideWhen,
                   int keepArg, bool join_opposed) {
  bool s = start_inside != 0;
  for (size_t i = 0; i < fwd.size();) {
    bool keep = true;
    if (IsVertexHit(fwd[i])) {
      if (classes[i] == 2) {
        keep = false;
      } else {
        const bool k = (arg == keepArg) != (classes[i] == 1);
        if (s == decideWhen) {
          keep = k;
          if (!k && join_opposed && OpposedStretch(fwd[i], back[i])) {
            // The loops touch along a stretch they run in opposite ways, as a region in a hole
            // does along the hole's side: both its ends stay, the state after them unchanged.
            fwd.insert(fwd.begin() + static_cast<std::ptrdiff_t>(i), back[i]);
            back.insert(back.begin() + static_cast<std::ptrdiff_t>(i), back[i]);
            classes.insert(classes.begin() + static_cast<std::ptrdiff_t>(i), classes[i]);
            i += 2;
            continue;
          }
        } else {
          const size_t before = fwd.size();
          keep = SwapOrKeepBoth(fwd, back, classes, i, k, join_opposed);
          if (keep && fwd.size() != before) {
            s = !decideWhen;
            ++i;
            continue;
          }
        }
      }
    }
    if (keep) {
      s = !s;
      ++i;
    } else {
      EraseAll(fwd, back, classes, i);
    }
  }
}

}  // namespace

void UnionHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                    std::vector<int>& classes, uint8_t start_inside, int arg) {
  // A union joins two regions lying against each other along a stretch: both its ends stay
  // as crossings wherever they lie.
  SideHitFilter(fwd, back, classes, start_inside, arg, /*decideWhen=*/false, /*keepArg=*/0,
                /*join_opposed=*/true);
}

void KeepSideHitFilter(std::vector<LoopHit>& fwd, std::vector<LoopHit>& back,
                       std::vector<int>& classes, uint8_t start_inside, int arg) {
  SideHitFilter(fwd, back, classes, start_inside, arg, /*decideWhen=*/true, /*keepArg=*/1,
                /*join_opposed=*/false);
}
