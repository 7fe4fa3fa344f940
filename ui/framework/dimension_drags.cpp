/*
 * Drags a dimension by its text, line, arc, shoulder or leader and writes the result back into the
 * annotation list. DimensionMouseDown finds the dimension under the click, sets up XOR drawing and
 * passes a copy of its record to DragDimensionPart, which chooses a Drag subclass by kind and
 * part. Every followed mouse step calls Move, which reads the still unchanged record and fills the
 * feedback; Final writes the copy once, after the button is up. Begin must succeed before Depth,
 * Move or Final is called, and Final needs at least one Move before it.
 */
#include "ui/framework/dimension_drags.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "display/annotations/annot_list.h"
#include "display/annotations/dim_screen_geometry.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/arc_measures.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/geo_context_menu.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "geometry/select_list.h"
#include "geometry/solution_block.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/pick_searches.h"
#include "ui/framework/select_other.h"

namespace {

DimDragHooks gHooks;

constexpr int32_t kRecSize = 310;
constexpr int32_t kPoints = 36;
// Points 0 to 6 take 24 bytes each from offset 36, so the text position follows at 36 + 7 * 24 =
// 204.
constexpr int32_t kTextPos = 204;
constexpr double kGeoTol = 0.00005;    // the global geometry tolerance at start
constexpr double kOutside = 0.00001;   // t this far outside 0..1 puts the text beyond an end
constexpr double kMinSweep = 0.0001;   // radians
constexpr int16_t kTrashWindow = 8;
constexpr int16_t kGeoWindow = 9;
constexpr int32_t kMoveSlack = 3;      // pixels a move must exceed in h or v
constexpr int16_t kDragCursor = 1003;  // entry 5 of the cursor table: the gripping hand

double Dist2d(const TPt3d& a, const TPt3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The point at distance r from c towards p (c itself when p is c).
TPt3d Toward(const TPt3d& c, const TPt3d& p, double r) {
  const double len = Dist2d(c, p);
  if (len == 0) return c;
  // A negative r lands on the far side of c: with c (0,0) and p (3,4), r 10 gives (6,8) and r -5
  // gives (-3,-4). LeaderDrag relies on this.
  return TPt3d{c.x + (p.x - c.x) * r / len, c.y + (p.y - c.y) * r / len, c.z};
}

TPt3d Project(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  TPt3d q = p;
  ProjectToLine2d(q, trLineGeo{a, b});
  q.z = p.z;
  return q;
}

// Counter-clockwise angle in radians from a to b about c, in [0, 2 pi).
double CcwAngle(const TPt3d& a, const TPt3d& c, const TPt3d& b) {
  // Each atan2 lies within -pi to pi, so the difference can be a turn off: from 90 degrees to 0 it
  // is -90, which the loop turns into 270.
  double d = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
  while (d < 0) d += 2 * M_PI;
  while (d >= 2 * M_PI) d -= 2 * M_PI;
  return d;
}

TPt3d RotateAbout(const TPt3d& p, const TPt3d& c, double radians) {
  const double s = std::sin(radians), k = std::cos(radians);
  const double x = p.x - c.x, y = p.y - c.y;
  return TPt3d{c.x + x * k - y * s, c.y + x * s + y * k, p.z};
}

// A view onto a record it does not own: even the const setters write straight into the caller's
// bytes, and copies of a Rec share them. Indices are not checked; SetP(7) would overwrite the text
// position.
struct Rec {
  uint8_t* b;
  TPt3d P(int i) const {
    const uint8_t* p = b + kPoints + 24 * i;
    return TPt3d{lecodec::GetF64(p), lecodec::GetF64(p + 8), lecodec::GetF64(p + 16)};
  }
  void SetP(int i, const TPt3d& v) const {
    uint8_t* p = b + kPoints + 24 * i;
    lecodec::PutF64(p, v.x);
    lecodec::PutF64(p + 8, v.y);
    lecodec::PutF64(p + 16, v.z);
  }
  double T() const { return lecodec::GetF64(b + kTextPos); }
  void SetT(double t) const { lecodec::PutF64(b + kTextPos, t); }
  int32_t Kind() const { return lecodec::GetI32(b + 8); }
  int16_t CS() const { return lecodec::GetI16(b + 4); }
  GeoRef Ref(int i) const {
    return GeoRef{lecodec::GetI32(b + 12 + 8 * i), lecodec::GetI32(b + 16 + 8 * i)};
  }
};

Point ToScreen(TPt3d p) {
  bool clamped = false;
  return UnpackPoint(WorldToScreenPt(&p, &clamped));
}

// What a drag draws: lines between world points and the text frame.
struct Feedback {
  std::vector<std::pair<TPt3d, TPt3d>> lines;
  Rect text{};
  bool any = false;
};

// Under the XOR pen a second call with the same feedback takes the first off again, so the
// feedback must not change between the two. Before the first Move, any is false and nothing is
// drawn.
void DrawFeedback(const Feedback& f) {
  if (!f.any) return;
  for (const auto& [a, b] : f.lines) {
    const Point s = ToScreen(a), e = ToScreen(b);
    MoveTo(s.h, s.v);
    LineTo(e.h, e.v);
  }
  FrameRect(&f.text);
}

// The text frame of the given size centred on a screen point.
Rect CentredRect(const Rect& size, Point c) {
  const int16_t w = int16_t(size.right - size.left), h = int16_t(size.bottom - size.top);
  // The far edges are the near ones plus the full size, so halving an odd size loses no pixel: 21
  // wide about h 100 runs from 90 to 111.
  return Rect{int16_t(c.v - h / 2), int16_t(c.h - w / 2), int16_t(c.v - h / 2 + h), int16_t(c.h - w / 2 + w)};
}

class Drag {
 public:
  // text is the frame as it was hit and mouse the click point, both in the window's local
  // coordinates. Subclasses keep what the last Move worked out in members, for Final to store.
  Drag(Rec r, const Rect& text, Point mouse) : r_(r), text_(text), start_(mouse) {}
  virtual ~Drag() = default;
  virtual bool Begin() { return true; }
  // m: the mouse as a world point at the drag's working depth.
  virtual void Move(const TPt3d& m, Point mouse) = 0;
  virtual void Final() = 0;
  virtual double Depth() const { return r_.P(0).z; }
  Feedback feedback;

 protected:
  // A text drag keeps the frame's offset from the mouse.
  void FrameFollowsMouse(Point mouse) {
    feedback.text = text_;
    OffsetRect(&feedback.text, int16_t(mouse.h - start_.h), int16_t(mouse.v - start_.v));
  }
  void FrameAt(const TPt3d& anchor) { feedback.text = CentredRect(text_, ToScreen(anchor)); }
  Rec r_;
  Rect text_;
  Point start_;
};

// ---- Kinds 1 to 5 ------------------------------------------------------------------------------

void SquareLinear(const Rec& r, TPt3d& p0, TPt3d& p2) {
  // Kind 2 keeps the dimension line level, kind 3 upright; other kinds pass unchanged. For kind 2
  // with points 1 and 3 at (0,0) and (10,4), ends (0.1,20) and (10,20.2) become (0,20) and
  // (10,20).
  const TPt3d p1 = r.P(1), p3 = r.P(3);
  if (r.Kind() == 2) {
    p0.x = p1.x;
    p2.x = p3.x;
    p2.y = p0.y;
  } else if (r.Kind() == 3) {
    p0.y = p1.y;
    p2.y = p3.y;
    p2.x = p0.x;
  }
}

void StoreLinear(const Rec& r, TPt3d p0, TPt3d p2) {
  SquareLinear(r, p0, p2);
  r.SetP(0, p0);
  r.SetP(2, p2);
  // Points 5 and 6 repeat 0 and 2. Later drags read the ends from either pair, so both are written
  // together.
  r.SetP(5, p0);
  r.SetP(6, p2);
}

class LinearLine : public Drag {
 public:
  using Drag::Drag;
  bool Begin() override {
    // The text's old place on the line. Move drops it square onto the moved line to place the
    // frame; t itself is not changed by this drag.
    anchor_ = LerpPoints(r_.P(5), r_.P(6), r_.T());
    return true;
  }
  void Move(const TPt3d& m, Point) override {
    p0_ = Project(m, r_.P(0), r_.P(1));
    p2_ = Project(m, r_.P(2), r_.P(3));
    const TPt3d a = Project(anchor_, p0_, p2_);
    feedback.lines = {{r_.P(1), p0_}, {r_.P(3), p2_}, {p0_, p2_}};
    if (r_.T() < -kOutside) feedback.lines.push_back({a, p2_});
    if (r_.T() > 1 + kOutside) feedback.lines.push_back({a, p0_});
    FrameAt(a);
  }
  void Final() override {
    p0_.z = r_.P(0).z;
    p2_.z = r_.P(2).z;
    StoreLinear(r_, p0_, p2_);
  }

 private:
  TPt3d anchor_, p0_, p2_;
};

class LinearText : public Drag {
 public:
  using Drag::Drag;
  double Depth() const override { return r_.P(5).z; }
  bool Begin() override {
    const TPt3d a = r_.P(5), b = r_.P(6);
    // Ends that coincide within the tolerance give the line no direction, and Final divides by
    // their distance, so the drag is refused.
    return !(std::fabs(a.x - b.x) <= kGeoTol && std::fabs(a.y - b.y) <= kGeoTol);
  }
  void Move(const TPt3d& m, Point mouse) override {
    m_ = m;
    const TPt3d p0 = Project(m, r_.P(0), r_.P(1)), p2 = Project(m, r_.P(2), r_.P(3));
    feedback.lines = {{r_.P(1), p0}, {r_.P(3), p2}, {p0, p2}};
    const Point s = ToScreen(p0), e = ToScreen(p2);
    const bool outH = mouse.h < std::min(s.h, e.h) || mouse.h > std::max(s.h, e.h);
    const bool outV = mouse.v < std::min(s.v, e.v) || mouse.v > std::max(s.v, e.v);
    // A mouse outside the screen box of the two ends in both directions gets a line to the nearer
    // end.
    if (outH && outV) feedback.lines.push_back({m, Dist2d(m, p0) < Dist2d(m, p2) ? p0 : p2});
    FrameFollowsMouse(mouse);
  }
  void Final() override {
    const TPt3d a = r_.P(5), b = r_.P(6);
    const TPt3d q = Project(m_, a, b);
    // t is the foot of the mouse on the old line, as a signed fraction of its length. With ends
    // (0,0) and (10,0), a mouse at (12,5) gives 1.2; one at (-2,5) gives 0.2, made -0.2 because
    // the foot lies behind the start.
    double t = Dist2d(a, q) / Dist2d(a, b);
    if ((q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y) < 0) t = -t;
    r_.SetT(t);
    TPt3d p0 = Project(m_, r_.P(0), r_.P(1)), p2 = Project(m_, r_.P(2), r_.P(3));
    p0.z = p2.z = a.z;
    StoreLinear(r_, p0, p2);
  }

 private:
  TPt3d m_;
};

// ---- Kinds 6 and 7 -----------------------------------------------------------------------------

class AngleDrag : public Drag {
 public:
  // lines is true for kind 6, whose sides are two lines read in the record's CS; kind 7 works from
  // its centre, point 4, and the arc's ends alone.
  AngleDrag(Rec r, const Rect& text, Point mouse, bool lines) : Drag(r, text, mouse), lines_(lines) {}
  double Depth() const override { return r_.P(4).z; }
  bool Begin() override {
    c_ = r_.P(4);
    oldS_ = r_.P(5);
    oldE_ = r_.P(6);
    if (lines_) {
      trLine a{}, b{};
      if (!GetLineInCS(r_.Ref(0).slot, r_.CS(), true, a) || !GetLineInCS(r_.Ref(1).slot, r_.CS(), true, b))
        return false;
      l1_ = trLineGeo{{a.start[0], a.start[1], a.start[2]}, {a.end[0], a.end[1], a.end[2]}};
      l2_ = trLineGeo{{b.start[0], b.start[1], b.start[2]}, {b.end[0], b.end[1], b.end[2]}};
    }
    return true;
  }

 protected:
  // The arc through radius r with its ends on the rays through the old ends.
  void Rays(double r) {
    s_ = Toward(c_, oldS_, r);
    e_ = Toward(c_, oldE_, r);
    r_len_ = r;
  }
  // The ends put back on the lines, the extension lines, the feedback.
  void Place() {
    feedback.lines.clear();
    ext1_ = ext2_ = false;
    ps_ = s_;
    pe_ = e_;
    if (lines_) {
      trCircleGeo arc;
      arc.centre = c_;
      arc.radius = r_len_;
      arc.start = s_;
      arc.end = e_;
      arc.direction = 1;
      // Each end goes where the new circle crosses its line, at the crossing nearer the old end,
      // so that it does not flip across the centre.
      ps_ = LineArcEndNear(l1_, arc, oldS_);
      pe_ = LineArcEndNear(l2_, arc, oldE_);
      if (LocateOnSegment(l1_, ps_) != kLocInside) {
        ext1_ = true;
        n1_ = NearerSegmentEnd(ps_, l1_);
        feedback.lines.push_back({n1_, ps_});
      }
      if (LocateOnSegment(l2_, pe_) != kLocInside) {
        ext2_ = true;
        n2_ = NearerSegmentEnd(pe_, l2_);
        feedback.lines.push_back({n2_, pe_});
      }
    } else {
      feedback.lines.push_back({c_, ds_});
      feedback.lines.push_back({c_, de_});
    }
    // The arc as chords, from its drawn start to its drawn end.
    const double sweep = CcwAngle(ds_, c_, de_);
    TPt3d prev = ds_;
    for (int i = 1; i <= 16; ++i) {
      const TPt3d p = RotateAbout(ds_, c_, sweep * i / 16);
      feedback.lines.push_back({prev, p});
      prev = p;
    }
  }
  void StoreEnds() {
    if (lines_) {
      r_.SetP(5, ps_);
      r_.SetP(6, pe_);
      // Points 0 and 1 hold the first line's extension, 2 and 3 the second's; a pair without one
      // is zeroed so that no earlier extension remains.
      r_.SetP(0, ext1_ ? ps_ : TPt3d{});
      r_.SetP(1, ext1_ ? n1_ : TPt3d{});
      r_.SetP(2, ext2_ ? pe_ : TPt3d{});
      r_.SetP(3, ext2_ ? n2_ : TPt3d{});
    } else {
      r_.SetP(0, s_);
      r_.SetP(2, e_);
      r_.SetP(5, s_);
      r_.SetP(6, e_);
    }
  }

  bool lines_;
  TPt3d c_, oldS_, oldE_, s_, e_, ds_, de_, ps_, pe_, n1_, n2_;
  double r_len_ = 0;
  bool ext1_ = false, ext2_ = false;
  trLineGeo l1_{}, l2_{};
};

class AngleArc : public AngleDrag {
 public:
  using AngleDrag::AngleDrag;
  void Move(const TPt3d& m, Point) override {
    Rays(Dist2d(c_, m));
    const double t = r_.T();
    // The text keeps its fraction of the angle: with 80 degrees and t 1.25 the anchor lies 100
    // degrees from the start, and the drawn arc runs on to it.
    const TPt3d anchor = RotateAbout(s_, c_, t * CcwAngle(s_, c_, e_));
    ds_ = s_;
    de_ = e_;
    if (t < -kOutside) ds_ = anchor;
    if (t > 1 + kOutside) de_ = anchor;
    Place();
    FrameAt(anchor);
  }
  void Final() override { StoreEnds(); }
};

class AngleText : public AngleDrag {
 public:
  using AngleDrag::AngleDrag;
  bool Begin() override {
    if (!AngleDrag::Begin()) return false;
    // Moving the ends along their rays leaves the angle as it is, so Final can divide by this old
    // sweep; one too small for that is refused.
    sweep_ = SweepAngle3Pt(r_.P(5), r_.P(4), r_.P(6), 1);
    return sweep_ >= kMinSweep;
  }
  void Move(const TPt3d& m, Point mouse) override {
    Rays(Dist2d(c_, m));
    ds_ = s_;
    de_ = e_;
    const double toM = CcwAngle(s_, c_, m);
    // Outside the angle the nearer side wins. With a 60 degree angle and the mouse 90 degrees from
    // the start, c is 30 and b 270: mode 1, t 1.5. With the mouse at 330, b is 30 and c 270: mode
    // -1, t -0.5.
    if (toM <= CcwAngle(s_, c_, e_)) {
      mode_ = 0;
      a_ = toM;
    } else {
      const double b = CcwAngle(m, c_, s_);  // counter-clockwise from the mouse to the start
      const double c = CcwAngle(e_, c_, m);  // clockwise from the mouse to the end
      if (b > c) {
        mode_ = 1;
        a_ = c;
        de_ = m;
      } else {
        mode_ = -1;
        a_ = b;
        ds_ = m;
      }
    }
    Place();
    FrameFollowsMouse(mouse);
  }
  void Final() override {
    const double f = a_ / sweep_;
    r_.SetT(mode_ == 0 ? f : mode_ < 0 ? -f : 1 + f);
    StoreEnds();
  }

 private:
  double sweep_ = 0, a_ = 0;
  int mode_ = 0;
};

// ---- Kind 8 ------------------------------------------------------------------------------------

class DiameterDrag : public Drag {
 public:
  DiameterDrag(Rec r, const Rect& text, Point mouse, bool text_) : Drag(r, text, mouse), text__(text_) {}
  bool Begin() override {
    trCircle c{};
    if (!GetCircleInCS(r_.Ref(0).slot, r_.CS(), c)) return false;
    circle_ = CircleRecordGeo(c);
    a_ = r_.P(5);
    b_ = r_.P(6);
    return circle_.radius > 0;
  }
  double Depth() const override { return circle_.centre.z; }
  void Move(const TPt3d& m, Point mouse) override {
    TPt3d x = m;
    ProjectToArc(x, circle_, nullptr);
    const TPt3d& c = circle_.centre;
    const TPt3d opposite{2 * c.x - x.x, 2 * c.y - x.y, x.z};
    // A text drag brings a_ to the mouse's side. A line drag moves a_ while the chord to it is
    // shorter than the radius, that is within 60 degrees: with radius 5, 30 degrees gives 2.59 and
    // moves a_, 90 degrees gives 7.07 and moves b_.
    if (text__ || Dist2d(x, a_) < circle_.radius) {
      a_ = x;
      b_ = opposite;
    } else {
      b_ = x;
      a_ = opposite;
    }
    m_ = m;
    feedback.lines = {{a_, b_}};
    if (text__) {
      const Point s = ToScreen(a_), e = ToScreen(b_);
      const bool outH = mouse.h < std::min(s.h, e.h) || mouse.h > std::max(s.h, e.h);
      const bool outV = mouse.v < std::min(s.v, e.v) || mouse.v > std::max(s.v, e.v);
      if (outH && outV) feedback.lines.push_back({m, Dist2d(m, a_) < Dist2d(m, b_) ? a_ : b_});
      FrameFollowsMouse(mouse);
    } else {
      const double t = r_.T();
      const TPt3d anchor = LerpPoints(a_, b_, t);
      if (t < -kOutside) feedback.lines.push_back({anchor, b_});
      if (t > 1 + kOutside) feedback.lines.push_back({anchor, a_});
      FrameAt(anchor);
    }
  }
  void Final() override {
    if (text__) {
      // As a_ faces the mouse, a text outside the circle gets a negative t: with radius 5, a mouse
      // 7 from the centre gives -0.2 and one 3 from it gives 0.2.
      const TPt3d q = Project(m_, a_, b_);
      double t = Dist2d(a_, q) / Dist2d(a_, b_);
      if ((q.x - a_.x) * (b_.x - a_.x) + (q.y - a_.y) * (b_.y - a_.y) < 0) t = -t;
      r_.SetT(t);
    }
    r_.SetP(5, a_);
    r_.SetP(6, b_);
  }

 private:
  bool text__;
  trCircleGeo circle_{};
  TPt3d a_, b_, m_;
};

// ---- Kinds 9 and 10 ----------------------------------------------------------------------------

TPt3d Along(const TPt3d& from, double dirDeg, double len) {
  return PointOnCircleAt(from, dirDeg, len);
}

class LeaderDrag : public Drag {
 public:
  enum Part { kText, kShoulder, kLeader };
  LeaderDrag(Rec r, const Rect& text, Point mouse, Part part) : Drag(r, text, mouse), part_(part) {}
  bool Begin() override {
    d_ = ShoulderDirection(r_.b);
    elbow_ = r_.P(6);
    end_ = r_.P(5);
    lead_ = r_.P(1);
    shoulder_ = Dist2d(r_.P(6), r_.P(5));
    if (part_ == kLeader && r_.Kind() == 9) {
      trCircle c{};
      if (!GetCircleInCS(r_.Ref(0).slot, r_.CS(), c)) return false;
      circle_ = CircleRecordGeo(c);
      const TPt3d& centre = circle_.centre;
      // e_ is the elbow's distance from the centre, negative when the elbow lies across the centre
      // from the leader point. With radius 5, the leader point at 5 and the elbow at -3, the
      // leader is 8 long and passes through the centre, so e_ becomes -3.
      e_ = Dist2d(centre, r_.P(0));
      if (Dist2d(r_.P(0), r_.P(1)) > circle_.radius && LocateOnSegment(trLineGeo{r_.P(0), r_.P(1)}, centre) != kLocOutside)
        e_ = -e_;
    }
    leaderLen_ = Dist2d(r_.P(0), r_.P(1));
    return true;
  }
  void Move(const TPt3d& m, Point mouse) override {
    const trLineGeo leader{r_.P(0), r_.P(1)};
    if (part_ == kText) {
      // The leader point stays; the elbow slides along the leader to where a line from the mouse
      // in the shoulder's direction meets it. The shoulder's length changes in this drag alone.
      elbow_ = RayHitLine(mouse, leader, d_);
      end_ = m;
      FrameFollowsMouse(mouse);
    } else if (part_ == kShoulder) {
      elbow_ = RayHitLine(mouse, leader, d_);
      end_ = Along(elbow_, d_, shoulder_);
      FrameAt(end_);
    } else if (r_.Kind() == 9) {
      TPt3d x = m;
      ProjectToArc(x, circle_, nullptr);
      const TPt3d& c = circle_.centre;
      const TPt3d opposite{2 * c.x - x.x, 2 * c.y - x.y, x.z};
      // Of the two ends of the diameter, the one nearer the last leader point is taken, so that
      // the leader does not jump across the circle.
      lead_ = Dist2d(x, lead_) <= Dist2d(opposite, lead_) ? x : opposite;
      // The elbow keeps its signed distance from the centre along the radius through the
      // leader point.
      elbow_ = Toward(c, lead_, e_);
      end_ = Along(elbow_, d_, shoulder_);
      FrameAt(end_);
    } else {
      const TPt3d p1 = r_.P(1);
      // The leader turns about point 1 at its old length: 5 long from (0,0) towards (6,8), the
      // elbow is (3,4). A mouse exactly on point 1 gives no direction, and the old elbow serves.
      elbow_ = Dist2d(p1, m) > 0 ? Toward(p1, m, leaderLen_) : r_.P(0);
      end_ = Along(elbow_, d_, shoulder_);
      FrameAt(end_);
    }
    feedback.lines = {{end_, elbow_}, {elbow_, lead_}};
  }
  void Final() override {
    double z = r_.P(0).z;
    if (part_ == kLeader) z = r_.Kind() == 9 ? circle_.centre.z : r_.P(1).z;
    end_.z = elbow_.z = z;
    r_.SetP(5, end_);
    r_.SetP(6, elbow_);
    // The elbow is kept twice: the leader is read from points 0 and 1, the shoulder from 6 and 5,
    // so 0 and 6 must agree.
    r_.SetP(0, elbow_);
    if (part_ == kLeader && r_.Kind() == 9) {
      lead_.z = z;
      r_.SetP(1, lead_);
    }
  }

 private:
  Part part_;
  double d_ = 0, shoulder_ = 0, e_ = 0, leaderLen_ = 0;
  TPt3d elbow_, end_, lead_;
  trCircleGeo circle_{};
};

// Part 1 is the text, 4 the line, arc or shoulder, and 5 the leader of kinds 9 and 10. Any other
// pair gives null, and no drag starts.
std::unique_ptr<Drag> MakeDrag(Rec r, int32_t part, const Rect& text, Point mouse) {
  const int32_t kind = r.Kind();
  if (kind >= 1 && kind <= 5) {
    if (part == 1) return std::make_unique<LinearText>(r, text, mouse);
    if (part == 4) return std::make_unique<LinearLine>(r, text, mouse);
  } else if (kind == 6 || kind == 7) {
    if (part == 1) return std::make_unique<AngleText>(r, text, mouse, kind == 6);
    if (part == 4) return std::make_unique<AngleArc>(r, text, mouse, kind == 6);
  } else if (kind == 8) {
    if (part == 1 || part == 4) return std::make_unique<DiameterDrag>(r, text, mouse, part == 1);
  } else if (kind == 9 || kind == 10) {
    if (part == 1) return std::make_unique<LeaderDrag>(r, text, mouse, LeaderDrag::kText);
    if (part == 4) return std::make_unique<LeaderDrag>(r, text, mouse, LeaderDrag::kShoulder);
    if (part == 5) return std::make_unique<LeaderDrag>(r, text, mouse, LeaderDrag::kLeader);
  }
  return nullptr;
}

bool OverTrash(Point local) {
  // A point outside the geometry window counts as over the trash; without the hook no point does,
  // so a drag cannot delete.
  if (!gHooks.trackPtInGeoWindow) return false;
  Point global = local;
  LocalToGlobal(&global);
  return !gHooks.trackPtInGeoWindow(global);
}

}  // namespace

void SetDimDragHooks(const DimDragHooks& hooks) { gHooks = hooks; }
const DimDragHooks& GetDimDragHooks() { return gHooks; }

TPt3d LineArcEndNear(const trLineGeo& line, const trCircleGeo& arc, const TPt3d& ref) {
  if (Dist2d(line.start, line.end) == 0) return line.start;
  SolutionBlock block;
  const int n = IntersectLineArc(line, arc, block);
  // A circle too small to reach the line has no crossing; the line's start is answered instead.
  if (n <= 0 || block.pointCount <= 0) return line.start;
  TPt3d a = SolutionPoint(block, 0);
  a.z = arc.centre.z;
  if (block.pointCount == 1) return a;
  TPt3d b = SolutionPoint(block, 1);
  b.z = arc.centre.z;
  return Dist2d(a, ref) < Dist2d(b, ref) ? a : b;
}

double ShoulderDirection(const uint8_t* rec) {
  const Rec r{const_cast<uint8_t*>(rec)};
  TPt3d v = r.P(5);
  v -= r.P(6);
  const double a = VecAngleDeg(v);
  // Within 10 degrees of the positive x axis the shoulder runs at 0; every other angle, even 90,
  // counts as 180.
  return a < 10 || a > 350 ? 0 : 180;
}

TPt3d RayHitLine(Point mouse, const trLineGeo& line, double dirDeg) {
  TPt3d m;
  ScreenToWorld(PackPoint(mouse), line.start.z, &m);
  const TPt3d far = PointOnCircleAt(m, dirDeg, 99999.9);
  TPt3d out;
  // When the two do not meet, the line's start is answered, which for LeaderDrag is the old elbow.
  if (!LineLineIntersectPt(trLineGeo{m, far}, line, 0.00005, out)) return line.start;
  out.z = line.start.z;
  return out;
}

// Changes rec alone; storing it is left to the caller. False means rec is as it was: no drag for
// this part, Begin refused, or the button came up before the mouse had moved far enough.
bool DragDimensionPart(uint8_t* rec, int32_t part, Point mouse, const Rect& textRect, bool* overTrash) {
  if (overTrash) *overTrash = false;
  if (!rec) return false;
  const Rec r{rec};
  SetDisplayCS(r.CS(), false);
  std::unique_ptr<Drag> drag = MakeDrag(r, part, textRect, mouse);
  if (!drag || !drag->Begin()) return false;
  if (!StillDown()) return false;
  Point last = mouse;
  bool moved = false, trash = false;
  while (StillDown()) {
    Point m;
    GetMouse(&m);
    // last is the last place followed, so the slack applies to every step: from h 100, 103 is
    // passed over and 104 is followed.
    if (std::abs(m.h - last.h) <= kMoveSlack && std::abs(m.v - last.v) <= kMoveSlack) continue;
    if (!moved) {
      moved = true;
      if (CursHandle c = ZMKGetCursor(kDragCursor)) ZMKSetCursor(c);
      // Pushed at the first real move, while the list still holds the old record; a plain click
      // leaves no undo state.
      PushUndoState(10);
      TKEnableItem(kTrashWindow, 1, true);
    }
    DrawFeedback(drag->feedback);  // XOR: takes the previous feedback off
    TPt3d w;
    ScreenToWorld(PackPoint(m), drag->Depth(), &w);
    drag->Move(w, m);
    drag->feedback.any = true;
    DrawFeedback(drag->feedback);
    trash = OverTrash(m);
    last = m;
  }
  if (!moved) return false;
  DrawFeedback(drag->feedback);
  drag->Final();
  if (overTrash) *overTrash = trash;
  return true;
}

bool DimensionMouseDown(GeoRef* result, Point local, bool noPick, bool context) {
  if (result) *result = kNoGeoRef;
  // Runs before the search, so a click without the extend key clears selected dimensions and texts
  // even when it hits none.
  if (!ExtendSelectionKeyDown()) {
    GetGeoSelectList().RemoveAllOfKind(kGeoDimension, true);
    GetGeoSelectList().RemoveAllOfKind(kGeoText, true);
  }
  PickList picks;
  if (!CollectPickHits(picks, local, 256)) return false;
  AnnotationList* store = GetWGAnnotations(GetCurWG());
  if (!store) return false;
  CAnnotationList annots(store);
  int32_t index = -1, part = 0;
  Rect text{};
  for (int32_t i = 0; i < annots.DimensionCount() && index < 0; ++i) {
    const CDimension* d = annots.GetDimension(i);
    // The first hit in list order wins, and part and text then describe that hit; entries whose
    // status is not 2 are passed over.
    if (d && d->status == 2 && d->HitTest(PackPoint(local), &part, &text)) index = i;
  }
  if (index < 0) return false;
  const GeoRef ref{index + 1, kGeoDimension};
  if (result) *result = ref;
  WindowPtr window = GetWindowOfNumber(kGeoWindow);
  GrafPtr saved = GetQDPort();
  if (window) SetPort(window);
  if (context) {
    Point global = local;
    LocalToGlobal(&global);
    MarkAnnotationContextMenu();
    SetContextMenuEntity(ref);
    DoContextMenu(global, kGeoWindow, false, 0);
    SetPort(saved);
    return true;
  }
  PenState pen;
  GetPenState(&pen);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  PenNormal();
  PenMode(patXor);
  ForeColor(whiteColor);
  BackColor(blackColor);
  uint8_t rec[kRecSize];
  bool trash = false, changed = false;
  // rec is a local copy, so the list stays as it was until ReplaceDimension. If the record cannot
  // be read, changed stays false and the click is treated as a pick.
  if (annots.GetDimensionRecord(index, rec)) changed = DragDimensionPart(rec, part, local, text, &trash);
  // The pen and colours go back before the erase and redraw below, which must not run in XOR mode.
  SetPenState(&pen);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  ZMKSetCursor(GetArrowCursor());
  if (changed) {
    // Must come before ReplaceDimension, while the list still holds the shape that is on the
    // screen.
    annots.GetDimension(index)->Erase(true);
    if (trash) {
      // The slot becomes free: the dimension is gone, every later index stays.
      lecodec::PutI32(rec, 0);
      store->ReplaceDimension(index, rec);
      if (gHooks.drawTrashPicture) gHooks.drawTrashPicture(false);
      if (result) *result = kNoGeoRef;
    } else {
      store->ReplaceDimension(index, rec);
      // annots was built before the change, so the new record is drawn through a list object made
      // after it.
      CAnnotationList fresh(store);
      fresh.Draw(2, index, 0);
      InvalGeoEntity(ref);
    }
    GeoSetPartChanged();
    if (gHooks.updateDeleteButton) gHooks.updateDeleteButton();
  } else {
    if (!noPick) PickGeoAtPoint(ref, 1, ExtendSelectionKeyDown(), 0, local);
    if (gHooks.updateSelectionPalettes) gHooks.updateSelectionPalettes();
  }
  SetPort(saved);
  return true;
}
