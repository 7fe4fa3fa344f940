// Outlines of the turning tools in the insert frame: the nose arc's centre at the origin, the
// nose toward -X, the insert on the +X side, clockwise. The holder, orientation and placement
// are applied by the consumers. Marks tell them which edges meet at the nose.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "tools/classes/tool_services.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Text list of the form tools' messages; item 9 asks for one selected solid.
constexpr int16_t kFormToolMessages = 912;
constexpr int16_t kOneSolidMessage = 9;

// A step in polar form; a negative dist goes the opposite way, so At(origin, 0, -2) is (-2, 0).
// The cut-off and groove tools use this to find the contact on the -X side of the nose.
TPt3d At(const TPt3d& from, double deg, double dist) {
  return TPt3d{from.x + dist * std::cos(deg * kDegToRad), from.y + dist * std::sin(deg * kDegToRad), 0};
}

}  // namespace

// ---- Diamonds and square -------------------------------------------------------------------

namespace {

// Builds a rhombus symmetric about X from its inscribed circle ic, nose radius tr and half tip
// angle a in degrees. e and d place the flank contacts on the nose circle, c is the X of the
// middle and h the height of the unrounded side corners. For ic 10, tr 1 and a 30, c is (5 - 1) /
// 0.5 = 8 and h is 5 / 0.866 = 5.77. Sine and cosine are both divisors, so a has to lie strictly
// between 0 and 90.
void DrawDiamond(CPath& path, double ic, double tr, double a, bool sharpSides) {
  const double s = std::sin(a * kDegToRad), k = std::cos(a * kDegToRad);
  const double e = tr * s, d = tr * k;
  const double c = (ic / 2 - tr) / s;
  const double h = (ic / 2) / k;
  const bool arcs = tr > 0;
  ProfilePen pen(path, -e, -d);
  pen.ArcTo(-e, d, 0, 0, tr, 0, arcs, kNoseEdge);
  const double sideDrop = tr / k - d;
  if (sharpSides) {
    pen.LineTo(c, h, true, kLeadingEdge);
  } else {
    pen.LineTo(c - e, h - sideDrop, true, kLeadingEdge);
    pen.ArcTo(c + e, h - sideDrop, c, h - tr / k, tr, 0, arcs, kPlainEdge);
  }
  // The far corner repeats the nose at 2 * c, so it is rounded even when the side corners stay
  // sharp.
  pen.LineTo(2 * c + e, d, true, kPlainEdge);
  pen.ArcTo(2 * c + e, -d, 2 * c, 0, tr, 0, arcs, kPlainEdge);
  if (sharpSides) {
    pen.LineTo(c, -h, true, kPlainEdge);
  } else {
    pen.LineTo(c + e, -(h - sideDrop), true, kPlainEdge);
    pen.ArcTo(c - e, -(h - sideDrop), c, -(h - tr / k), tr, 0, arcs, kPlainEdge);
  }
  pen.LineTo(-e, -d, true, kTrailingEdge);
}

}  // namespace

void QV_80DiamondCLT::CreateProfile(CPath& path) {
  DrawDiamond(path, GetInscribedCircle(true), GetTipRad(true), GetTipHalfAngle(), false);
}
void QV_55DiamondDLT::CreateProfile(CPath& path) {
  DrawDiamond(path, GetInscribedCircle(true), GetTipRad(true), GetTipHalfAngle(), true);
}
void QV_35DiamondVLT::CreateProfile(CPath& path) {
  DrawDiamond(path, GetInscribedCircle(true), GetTipRad(true), GetTipHalfAngle(), true);
}
void QV_75DiamondELT::CreateProfile(CPath& path) {
  DrawDiamond(path, GetInscribedCircle(true), GetTipRad(true), GetTipHalfAngle(), false);
}
void QV_SquareSLT::CreateProfile(CPath& path) {
  DrawDiamond(path, GetInscribedCircle(true), GetTipRad(true), GetTipHalfAngle(), false);
}

// ---- Round ---------------------------------------------------------------------------------

void QV_RoundRLT::CreateProfile(CPath& path) {
  // A round insert of size 0 still draws: a circle of the part's linear tolerance.
  const double r = std::max(GetSize(true) / 2, ProfileLinearTol());
  path.append(MakeProfileArc(TPt3d{-r, 0, 0}, TPt3d{-r, 0, 0}, TPt3d{0, 0, 0}, r, 0, kNoseEdge));
}

// ---- Triangle, trigon, pentagon ------------------------------------------------------------

void QV_TriangleTLT::CreateProfile(CPath& path) {
  const double t = GetTipRad(true), ic = GetInscribedCircle(true);
  const bool neutral = IsNeutralLatheHolder(this);
  const bool arcs = t > 0;
  // The three arc centres form an equilateral triangle around a circle of radius ic / 2 - t: yc is
  // half its side and 1.5 * ic - 3 * t its height. For ic 10 and t 1 the far centres are (12,
  // 6.928) and (12, -6.928), and the first flank ends at (11.5, 7.794).
  const double yc = 1.732050808 * (ic / 2 - t);
  const TPt3d second{1.5 * ic - 3.5 * t, 0.866025403 * t + yc, 0};
  ProfilePen pen(path, -t / 2, -0.866025403 * t);
  const TPt3d start = pen.at();
  pen.ArcTo(-t / 2, 0.866025403 * t, 0, 0, t, 0, arcs, kNoseEdge);
  // With a neutral holder the marks move on by one edge: the first flank is marked as the tip flat
  // and the far side as the leading edge.
  pen.LineTo(second.x, second.y, true, neutral ? kTipFlatEdge : kLeadingEdge);
  pen.ArcTo(1.5 * ic - 2 * t, yc, 1.5 * ic - 3 * t, yc, t, 0, arcs, kPlainEdge);
  pen.LineTo(1.5 * ic - 2 * t, -yc, true, neutral ? kLeadingEdge : kPlainEdge);
  pen.ArcTo(second.x, -second.y, 1.5 * ic - 3 * t, -yc, t, 0, arcs, kPlainEdge);
  pen.LineTo(start.x, start.y, true, kTrailingEdge);
}

void QV_TrigonWLT::CreateProfile(CPath& path) {
  const double t = GetTipRad(true), ic = GetInscribedCircle(true);
  const bool arcs = t > 0;
  // The flank leaves the nose at 40 degrees, bends to 20 degrees at (a, y1) and rounds the far
  // corner between f and cc. k is the distance from the unrounded nose point to the bend; t /
  // 0.642789609 moves the origin from that point to the arc centre. For ic 10 and t 0, k is 6.840
  // and the bend is (5.240, 4.397).
  const double k = (ic / 2) * 0.866025403 / 0.6330261593460884;
  const double a = k * 0.766044443 - t / 0.642789609;
  const double y1 = k * 0.642789609;
  const double b = -t * 0.642789609, c = t * 0.766044443;
  const double d = std::hypot(a - b, y1 - c);
  const TPt3d f{a + d * 0.93969262, y1 + d * 0.342020143, 0};
  const TPt3d g{f.x + t * 0.342020143, f.y - t * 0.93969262, 0};
  const TPt3d cc{g.x + t * 0.984807753, g.y + t * 0.173648177, 0};
  // This side falls at 80 degrees to X over the same length d and ends on the axis. For ic 10 and
  // t 0 its drop, 6.840 * 0.9848, equals cc.y, 6.736, so y can be set to 0 outright.
  const TPt3d z{cc.x + d * 0.173648177, 0, 0};
  ProfilePen pen(path, b, -c);
  pen.ArcTo(b, c, 0, 0, t, 0, arcs, kNoseEdge);
  pen.LineTo(a, y1, true, kLeadingEdge);
  pen.LineTo(f.x, f.y, true, kPlainEdge);
  pen.ArcTo(cc.x, cc.y, g.x, g.y, t, 0, arcs, kPlainEdge);
  pen.LineTo(z.x, z.y, true, kPlainEdge);
  pen.LineTo(cc.x, -cc.y, true, kPlainEdge);
  pen.ArcTo(f.x, -f.y, g.x, -g.y, t, 0, arcs, kPlainEdge);
  pen.LineTo(a, -y1, true, kPlainEdge);
  pen.LineTo(b, -c, true, kTrailingEdge);
}

void QV_PentagonPLT::CreateProfile(CPath& path) {
  const double t = GetTipRad(true), ic = GetInscribedCircle(true);
  const bool arcs = t > 0;
  // r is the side of the pentagon of arc centres, 2 * (ic / 2 - t) * tan 36: 5.812 for ic 10 and t
  // 1. c2 lies r from the origin at 54 degrees and c3 a further r at 18 degrees downward; c3.y is
  // then r / 2, so the far side is r long as well.
  const double r = (ic - 2 * t) * 0.587785252 / 0.809016994;
  const double a = t * 0.587785252, c = t * 0.809016994;
  const TPt3d c2{r * 0.587785252, r * 0.809016994, 0};
  const TPt3d c3{c2.x + r * 0.951056516, c2.y - r * 0.309016994, 0};
  const double g = t * 0.309016994, h = t * 0.951056516;
  ProfilePen pen(path, -c, -a);
  pen.ArcTo(-c, a, 0, 0, t, 0, arcs, kNoseEdge);
  pen.LineTo(c2.x - c, c2.y + a, true, kLeadingEdge);
  pen.ArcTo(c2.x + g, c2.y + h, c2.x, c2.y, t, 0, arcs, kPlainEdge);
  pen.LineTo(c3.x + g, c3.y + h, true, kPlainEdge);
  pen.ArcTo(c3.x + t, c3.y, c3.x, c3.y, t, 0, arcs, kPlainEdge);
  pen.LineTo(c3.x + t, -c3.y, true, kPlainEdge);
  pen.ArcTo(c3.x + g, -(c3.y + h), c3.x, -c3.y, t, 0, arcs, kPlainEdge);
  pen.LineTo(c2.x + g, -(c2.y + h), true, kPlainEdge);
  pen.ArcTo(c2.x - c, -(c2.y + a), c2.x, -c2.y, t, 0, arcs, kPlainEdge);
  pen.LineTo(-c, -a, true, kTrailingEdge);
}

// ---- Rectangle and parallelogram -----------------------------------------------------------

namespace {

void DrawParallelogram(CPath& path, double len, double width, double t, double a) {
  const double tol = ProfileLinearTol();
  TPt3d p[4];
  // The corner is set back by t / sin a so that the nose arc's centre falls on the origin: for t 1
  // and a 45 it is (-1.414, 0). The sides leave it at a and -a, which puts the tip's bisector on
  // X.
  p[0] = TPt3d{-t / std::sin(a * kDegToRad), 0, 0};
  p[1] = At(p[0], a, width);
  p[2] = At(p[1], -a, len);
  p[3] = At(p[2], a, -width);
  // The fillet at each corner: its contact on the incoming side, its centre, its contact on
  // the outgoing side. Without a solution the corner stays sharp.
  TPt3d in[4], centre[4], out[4];
  for (int i = 0; i < 4; ++i) {
    const TPt3d& prev = p[(i + 3) % 4];
    const TPt3d& next = p[(i + 1) % 4];
    if (!FilletTwoLines(prev, p[i], p[i], next, t, centre[i], in[i], out[i])) {
      in[i] = out[i] = centre[i] = p[i];
    }
  }
  const bool arcs = t > tol;
  ProfilePen pen(path, out[0].x, out[0].y);
  pen.LineTo(in[1].x, in[1].y, true, kLeadingEdge);
  for (int i = 1; i <= 3; ++i) {
    pen.ArcTo(out[i].x, out[i].y, centre[i].x, centre[i].y, t, 0, arcs, kPlainEdge);
    const int n = (i + 1) % 4;
    pen.LineTo(in[n].x, in[n].y, true, i == 3 ? kTrailingEdge : kPlainEdge);
  }
  pen.ArcTo(out[0].x, out[0].y, centre[0].x, centre[0].y, t, 0, arcs, kPlainEdge);
}

}  // namespace

void QV_RectangleLLT::CreateProfile(CPath& path) {
  double len = GetLen(true), width = GetInscribedCircle(true);
  if (GetHolderDataUseObtuse()) std::swap(len, width);
  DrawParallelogram(path, len, width, GetTipRad(true), GetTipHalfAngle());
}

void QV_ParallelKLT::CreateProfile(CPath& path) { QV_RectangleLLT::CreateProfile(path); }

// ---- Profiling insert ----------------------------------------------------------------------

void QV_ProfileVNLT::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double len = GetLen(true), s = GetSize(true), t = GetTipRad(true);
  if (s - t > tol) {
    // The flank leaves the nose circle where its clockwise tangent points 17.5 degrees up.
    const TPt3d d = At(TPt3d{0, 0, 0}, 107.5, t);
    // A provisional end; the intersection with y = s / 2 gives the real one. For t 1 and s 10 the
    // flank leaves at (-0.301, 0.954) and reaches y 5 at x 12.53.
    TPt3d q = At(d, 17.5, len);
    LineLineIntersectPt({d, q}, {TPt3d{0, s / 2, 0}, TPt3d{len, s / 2, 0}}, kProfileParallelSine,
                        q);
    ProfilePen pen(path, d.x, -d.y);
    pen.ArcTo(d.x, d.y, 0, 0, t, 0, true, kNoseEdge);
    pen.LineTo(q.x, q.y, true, kLeadingEdge);
    pen.LineTo(len - t, s / 2, true, kPlainEdge);
    pen.LineTo(len - t, -s / 2, true, kPlainEdge);
    pen.LineTo(q.x, -q.y, true, kPlainEdge);
    pen.LineTo(d.x, -d.y, true, kTrailingEdge);
    return;
  }
  // The size is too small to open a flank, so the insert is a bar of half height t whose end is a
  // half circle; s is not used.
  ProfilePen pen(path, 0, -t);
  pen.ArcTo(0, t, 0, 0, t, 0, true, kNoseEdge);
  pen.LineTo(len - t, t, true, kLeadingEdge);
  pen.LineTo(len - t, -t, true, kPlainEdge);
  pen.LineTo(0, -t, true, kTrailingEdge);
}

// ---- Cut-off -------------------------------------------------------------------------------

void QV_CutOffLT::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double tr = GetTipRad(true), s = GetSize(true), tw = GetTipWidth(true);
  const double fa = GetFaceAngle(), sa = GetSideAngle(), len = GetLen(true);
  const TPt3d o{0, 0, 0};
  // a is the contact of the front face on the nose circle and n that of the lower flank. With both
  // angles 0 and tr 1 they are (-1, 0) and (0, -1), so the arc drawn last covers the quarter
  // between them.
  const TPt3d a = At(o, fa, -tr);
  const TPt3d b = At(a, fa + 90, tw);
  const TPt3d n = At(o, sa - 90, tr);

  TPt3d cornerStart, cornerCentre, m;
  bool corner = false;
  double f = 0;
  if (std::fabs(tr) <= tol) {
    // Without a radius there is no corner to fit: the face runs straight up, and dividing by the
    // cosine makes its rise s whatever the face angle.
    m = cornerStart = At(a, fa + 90, s / std::cos(fa * kDegToRad));
  } else {
    TPt3d onK;
    if (FilletTwoLines(a, b, TPt3d{-s, s - tr, 0}, TPt3d{len, s - tr, 0}, tr, cornerCentre,
                       cornerStart, onK)) {
      corner = true;
      // The leftmost reach of the two arcs; the far end is measured from here, so that the insert
      // is len long even when the face leans and one arc is ahead of the other.
      f = std::min(cornerCentre.x, 0.0) - tr;
      // Where the corner's clockwise tangent takes the side angle.
      m = At(cornerCentre, 90 + sa, tr);
    } else {
      m = cornerStart = b;
    }
  }
  TPt3d d = At(m, sa, tw);
  // The body, tw high, is centred on the front part, which spans -tr to s - tr. For s 10, tw 4 and
  // tr 1 it runs from 2 to 6 about the middle 4.
  const double y1 = (s - tw) / 2 - tr + tw;
  LineLineIntersectPt({m, d}, {TPt3d{f + s, y1, 0}, TPt3d{f + len, y1, 0}}, kProfileParallelSine,
                      d);
  const TPt3d e{f + len, d.y, 0}, ff{f + len, d.y - tw, 0};
  const double tanSa = std::tan(sa * kDegToRad);
  // The lower flank from n meets the body's underside here. For an almost level flank the division
  // would run away, so the X of the upper side is taken.
  const double gx = std::fabs(tanSa) <= 2.6e-7 ? d.x : (d.y - tw - n.y) / tanSa + n.x;

  ProfilePen pen(path, a.x, a.y);
  pen.LineTo(cornerStart.x, cornerStart.y, true, kTipFlatEdge);
  if (corner) pen.ArcTo(m.x, m.y, cornerCentre.x, cornerCentre.y, tr, 0, tr > tol, kPlainEdge);
  pen.LineTo(d.x, d.y, !IsDegenerate(pen.at(), d, tol), kLeadingEdge);
  pen.LineTo(e.x, e.y, true, kPlainEdge);
  pen.LineTo(ff.x, ff.y, true, kPlainEdge);
  pen.LineTo(gx, ff.y, true, kPlainEdge);
  pen.LineTo(n.x, n.y, true, kTrailingEdge);
  pen.ArcTo(a.x, a.y, 0, 0, tr, 0, tr > tol, kPlainEdge);
}

// ---- Groove --------------------------------------------------------------------------------

namespace {

struct Corner {
  bool arc = false;
  TPt3d start, end, centre;
};

// The clockwise rounding of radius r between the line a1-a2 and the line b1-b2; a sharp corner
// at their meeting point when there is none.
Corner RoundCorner(const TPt3d& a1, const TPt3d& a2, const TPt3d& b1, const TPt3d& b2, double r) {
  Corner c;
  if (FilletTwoLines(a1, a2, b1, b2, r, c.centre, c.start, c.end)) {
    c.arc = true;
  } else {
    // The fallback is the end of the first line, not a computed intersection, so the caller's a2
    // decides where a sharp corner lies.
    c.start = c.end = c.centre = a2;
  }
  return c;
}


// The groove's elements as built, then mirrored for holder type 1 and appended.
class GrooveWriter {
 public:
  // Elements are collected first and appended in Flush, so that a mark can still be changed after
  // its element was drawn. Nothing reaches the path without Flush.
  GrooveWriter(CPath& path, bool mirror, double mirrorX)
      : path_(path), mirror_(mirror), mx_(mirrorX), tol_(ProfileLinearTol()) {}

  // False when the line moves no more than the groove's own threshold.
  bool Line(const TPt3d& a, const TPt3d& b, ProfileStyle style, double skip = -1) {
    const double t = skip < 0 ? 0.0002 * tol_ : skip;
    if (IsDegenerate(a, b, t)) return false;
    els_.push_back(MakeProfileLine(a, b, style));
    return true;
  }
  void Arc(const Corner& c, double r, ProfileStyle style) {
    if (c.arc && r > tol_) els_.push_back(MakeProfileArc(c.start, c.end, c.centre, r, 0, style));
  }
  void Arc(const TPt3d& a, const TPt3d& b, const TPt3d& centre, double r, ProfileStyle style) {
    if (r > tol_) els_.push_back(MakeProfileArc(a, b, centre, r, 0, style));
  }
  // Lines that the mirror leaves within tol in X and Y are dropped when asked.
  void Flush(bool dropShortAfterTransform) {
    for (CFeature& f : els_) {
      // Every groove arc is drawn clockwise; mirrored it runs counter-clockwise.
      if (mirror_) f.mirror(0, mx_);
      if (dropShortAfterTransform && f.type == kFeatLine && IsDegenerate(f.start(), f.end(), tol_)) {
        continue;
      }
      path_.append(f);
    }
  }
  std::vector<CFeature>& Elements() { return els_; }

 private:
  CPath& path_;
  bool mirror_;
  double mx_;
  double tol_;
  std::vector<CFeature> els_;
};

TPt3d HalfTurn(const TPt3d& p, const TPt3d& c) { return TPt3d{2 * c.x - p.x, 2 * c.y - p.y, 0}; }

Corner TurnCorner(const Corner& k, const TPt3d& c) {
  Corner t = k;
  t.start = HalfTurn(k.start, c);
  t.end = HalfTurn(k.end, c);
  t.centre = HalfTurn(k.centre, c);
  return t;
}

}  // namespace

void QV_GrooveLT::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double tr = GetTipRad(true), tw = GetTipWidth(true), to = GetTipOffset(true);
  const double fa = GetFaceAngle(), sa = GetSideAngle(), len = GetLen(true);
  // At least the radius, then at most half the insert; the second limit wins. With len 10 a tip
  // length of 8 becomes 5, so the two tips meet but do not overlap.
  double tl = std::max(GetTipLen(true), tr);
  tl = std::min(tl, len / 2);
  const TPt3d o{0, 0, 0};
  const TPt3d a = At(o, fa, -tr);
  const TPt3d b = At(a, fa + 90, tw);
  const bool mirror = GetHolderType() == 1;

  // A positive offset raises the middle of the insert above both tips; the far tip is the mirror
  // image of the near one and the underside is one straight line at -tr.
  if (to > 0) {
    const Corner front = RoundCorner(a, b, TPt3d{-tl, tw - tr, 0}, TPt3d{len, tw - tr, 0}, tr);
    const TPt3d h = front.start, i = front.end;
    // With a positive face angle the face leans toward -X as it rises, so the upper corner's arc
    // is the leftmost part; otherwise the nose arc is.
    const double g = fa > 0 ? front.centre.x - tr : -tr;
    const double lp = g + len;
    const double top = tw - tr;
    const TPt3d p1{g + tl, top, 0}, p2{g + tl, top + to, 0}, p3{lp - tl, top + to, 0};
    const TPt3d p4{lp - tl, top, 0};
    const TPt3d p5{lp - (std::fabs(g) + i.x), top, 0}, p6{lp - (std::fabs(g) + h.x), top, 0};
    const TPt3d p7 = At(p6, 90 - fa, -tw);
    const Corner farTop = RoundCorner(p4, p5, p6, p7, tr);
    const TPt3d bottomA{len, -tr, 0}, bottomB{i.x, -tr, 0};
    const Corner farBottom = RoundCorner(p6, p7, bottomA, bottomB, tr);
    Corner nose = RoundCorner(bottomA, bottomB, a, b, tr);
    bool edge = true;
    if (IsDegenerate(a, h, tol)) {
      // A full-radius tip: the nose is the front corner's circle.
      nose = front;
      nose.start = TPt3d{i.x, -tr, 0};
      nose.end = h;
      // When the face has no length at all, the nose arc runs through to i and takes the place of
      // the front corner, which edge then leaves out.
      if (IsDegenerate(a, h, 0.0002 * tol)) {
        nose.end = i;
        edge = false;
      }
    }
    GrooveWriter w(path, mirror, lp);
    if (edge) {
      w.Line(a, h, kTipFlatEdge);
      w.Arc(front, tr, kPlainEdge);
    }
    w.Line(i, p1, kLeadingEdge);
    w.Line(p1, p2, kPlainEdge);
    // With tl near half the length p2 and p3 close up; the wider limit tol drops the sliver
    // between them.
    w.Line(p2, p3, kPlainEdge, tol);
    w.Line(p3, p4, kPlainEdge);
    w.Line(p4, farTop.start, kPlainEdge);
    w.Arc(farTop, tr, kPlainEdge);
    w.Line(farTop.end, farBottom.start, kPlainEdge);
    w.Arc(farBottom, tr, kPlainEdge);
    const TPt3d bs = farBottom.end, be = nose.start;
    const double bl = std::hypot(be.x - bs.x, be.y - bs.y);
    // Only the last tl of a long underside is marked as the trailing edge. For bl 18 and tl 5, f
    // is 0.722 and the split lies 13 along; tl is at most len / 2, so it is shorter than bl here.
    if (bl > len / 2) {
      const double f = 1 - tl / bl;
      const TPt3d split{bs.x + f * (be.x - bs.x), bs.y + f * (be.y - bs.y), 0};
      w.Line(bs, split, kPlainEdge);
      w.Line(split, be, kTrailingEdge);
    } else {
      w.Line(bs, be, kTrailingEdge);
    }
    w.Arc(nose, tr, kNoseEdge);
    w.Flush(false);
    return;
  }

  // A double-ended insert: the second tip is the first turned half a turn about its centre.
  const TPt3d n = At(o, sa - 90, tr);
  Corner front = RoundCorner(a, b, TPt3d{-tw, tw - tr, 0}, TPt3d{len, tw - tr, 0}, tr);
  // The corner ends where its clockwise tangent runs at the side angle, down toward the body.
  const TPt3d i = front.arc ? At(front.centre, 90 - sa, tr) : front.end;
  front.end = i;
  const double hx = std::min(front.centre.x, 0.0) - tr;
  // Midway along the length, and midway between -tr and tw - tr; the second tip is placed by it
  // alone. For tr 1 and tw 4 its y is 1.
  const TPt3d c{len / 2 + hx, tw / 2 - tr, 0};
  const double j = std::max(hx + tl, i.x);
  const double y1 = i.y + std::tan(sa * kDegToRad) * (i.x - j);
  // The body is tw + to high about the centre. to is zero or negative here, so the body is no
  // taller than the tip.
  const double yb = c.y + (to + tw) / 2;
  const double farJ = len + 2 * hx - j;
  const TPt3d side1{j, y1, 0}, step1{j, yb, 0}, body1{farJ, yb, 0}, farStep1{farJ, y1, 0};
  const TPt3d turnedN = HalfTurn(n, c);
  const bool fullRadius = IsDegenerate(a, front.start, 0.0002 * tol);

  GrooveWriter w(path, mirror, hx + len);
  // The leading-edge mark goes to the first of side, step and body top that is drawn.
  ProfileStyle lead = kLeadingEdge;
  auto leadLine = [&](const TPt3d& p, const TPt3d& q) {
    if (w.Line(p, q, lead)) lead = kPlainEdge;
  };
  if (!fullRadius) {
    w.Line(a, front.start, kTipFlatEdge);
    w.Arc(front, tr, kPlainEdge);
  }
  leadLine(i, side1);
  leadLine(side1, step1);
  leadLine(step1, body1);
  w.Line(body1, farStep1, kPlainEdge);
  w.Line(farStep1, turnedN, kPlainEdge);
  // The turned tip keeps its nose and corner as two arcs.
  const Corner tFront = TurnCorner(front, c);
  w.Arc(turnedN, HalfTurn(a, c), HalfTurn(o, c), tr, kPlainEdge);
  w.Line(HalfTurn(a, c), tFront.start, kPlainEdge);
  w.Arc(tFront, tr, kPlainEdge);
  w.Line(HalfTurn(i, c), HalfTurn(side1, c), kPlainEdge);
  w.Line(HalfTurn(side1, c), HalfTurn(step1, c), kPlainEdge);
  w.Line(HalfTurn(step1, c), HalfTurn(body1, c), kPlainEdge);
  w.Line(HalfTurn(body1, c), HalfTurn(farStep1, c), kPlainEdge);
  const bool lastSide = w.Line(HalfTurn(farStep1, c), n, kTrailingEdge);
  // If the last side is too short to be drawn, the element now last takes its mark, so that the
  // edge before the nose still carries it. This has to come before the nose arc is added.
  if (!lastSide && !w.Elements().empty()) w.Elements().back().ref()->slot = kTrailingEdgeMark;
  // With a full radius the face and front corner were left out, so the nose arc runs on to i to
  // close the outline.
  w.Arc(n, fullRadius ? i : a, o, tr, kNoseEdge);
  w.Flush(true);
}

// ---- Notch threading insert ---------------------------------------------------------------

namespace {

// Appends the element moved along X by dx; lines always, arcs when their radius exceeds tol.
class ShiftedPen {
 public:
  ShiftedPen(CPath& path, double dx) : path_(path), dx_(dx) {}
  void Line(const TPt3d& a, const TPt3d& b, ProfileStyle style, bool draw = true) {
    if (draw) path_.append(MakeProfileLine(Move(a), Move(b), style));
  }
  void Arc(const Corner& c, double r, ProfileStyle style) {
    if (c.arc && r > ProfileLinearTol()) {
      path_.append(MakeProfileArc(Move(c.start), Move(c.end), Move(c.centre), r, 0, style));
    }
  }

 private:
  TPt3d Move(const TPt3d& p) const { return TPt3d{p.x + dx_, p.y, 0}; }
  CPath& path_;
  double dx_;
};

}  // namespace

void QV_ThreadNLT::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double tr = GetTipRad(true), w = GetWidth(true), flat = GetFlatLen(true);
  const double to = GetTipOffset(true), len = GetLen(true);
  const TPt3d o{0, 0, 0};
  const int32_t style = GetThreadStyle();
  if (IsTPIStyle() && GetTPI() > tol) {
    // The pitch in the part's units: 10 threads per inch give 0.1 or, when GetPartUnits is 0,
    // 2.54.
    const double p = (GetPartUnits() != 0 ? 1.0 : 25.4) / GetTPI();
    // With 30 degree flanks the depth is the height of a full 60 degree V, 0.866 of the pitch;
    // styles 2 and 3 use 14.5 degrees and a depth of 0.5 and 0.3 of the pitch.
    double a = 30, depth = std::cos(30 * kDegToRad) * p;
    if (style == 2) {
      a = 14.5;
      depth = 0.5 * p;
    } else if (style == 3) {
      a = 14.5;
      depth = 0.3 * p;
    }
    const TPt3d lowStart = At(o, -a, len);
    TPt3d lowEnd = o, upStart = o, upEnd = At(o, a, len);
    Corner point;
    double off = 0;
    const bool square = flat > tol;
    if (square) {
      upStart = TPt3d{0, flat, 0};
      upEnd = At(upStart, a, len);
    } else {
      point = RoundCorner(lowStart, o, o, upEnd, tr);
      lowEnd = point.start;
      upStart = point.end;
      off = point.centre.x - tr;
    }
    TPt3d u = upEnd, v = lowStart;
    LineLineIntersectPt({upStart, upEnd}, {TPt3d{depth, -1, 0}, TPt3d{depth, 1, 0}},
                        kProfileParallelSine, u);
    LineLineIntersectPt({lowStart, lowEnd}, {TPt3d{depth, -1, 0}, TPt3d{depth, 1, 0}},
                        kProfileParallelSine, v);
    // The lower flank may pass below the insert's underside before it reaches the thread depth; it
    // is then held at the underside, and the closing edges of no length are skipped further down.
    if (v.y < to - w) v.y = to - w;
    const double x2 = off + len - depth;
    // Maps the near end onto the far one about the middle of the length. A mirror reverses the
    // sense of travel, so the far point is built from the upper flank to the lower one to stay
    // clockwise.
    auto mirror = [&](const TPt3d& q) { return TPt3d{off + len - q.x, q.y, 0}; };
    TPt3d farUpStart{x2, u.y, 0}, farUpEnd = mirror(upStart);
    TPt3d farLowStart = mirror(lowEnd), farLowEnd{x2, v.y, 0};
    Corner farPoint;
    if (!square) {
      farPoint = RoundCorner(farUpStart, farUpEnd, farLowStart, farLowEnd, tr);
      farUpEnd = farPoint.start;
      farLowStart = farPoint.end;
    }
    // off + tr is the X of the rounded point's centre, so this shift puts the nose arc's centre on
    // x = 0; a flat nose has off 0 and ends up at x = -tr.
    ShiftedPen pen(path, -(off + tr));
    pen.Line(v, lowEnd, kTrailingEdge);
    if (square) {
      pen.Line(o, upStart, kNoseEdge);
    } else {
      pen.Arc(point, tr, kNoseEdge);
    }
    pen.Line(upStart, u, kLeadingEdge);
    pen.Line(u, TPt3d{depth, to, 0}, kPlainEdge);
    pen.Line(TPt3d{depth, to, 0}, TPt3d{x2, to, 0}, kPlainEdge);
    pen.Line(TPt3d{x2, to, 0}, farUpStart, kPlainEdge);
    pen.Line(farUpStart, farUpEnd, kPlainEdge);
    if (square) {
      pen.Line(farUpEnd, farLowStart, kPlainEdge);
    } else {
      pen.Arc(farPoint, tr, kPlainEdge);
    }
    pen.Line(farLowStart, farLowEnd, kPlainEdge);
    const TPt3d farBottom{x2, to - w, 0}, nearBottom{depth, to - w, 0};
    pen.Line(farLowEnd, farBottom, kPlainEdge, !IsDegenerate(farLowEnd, farBottom, tol));
    pen.Line(farBottom, nearBottom, kPlainEdge);
    pen.Line(nearBottom, v, kPlainEdge, !IsDegenerate(nearBottom, v, tol));
    return;
  }

  // No pitch known: the flanks are set by the style and the insert's width.
  double lowDir = -30, upDir = 30, h = 0.5 * w;
  if (style == 5) {
    lowDir = -7;
    upDir = 45;
    h = 0.8906428132533587 * w;
  } else if (style == 6) {
    lowDir = -45;
    upDir = 7;
    h = 0.1093571867466413 * w;
  }
  const TPt3d lowStart = At(o, lowDir, len), upEnd0 = At(o, upDir, len);
  const Corner point = RoundCorner(lowStart, o, o, upEnd0, tr);
  const double t = point.centre.x - tr;
  TPt3d u = upEnd0;
  LineLineIntersectPt({point.end, upEnd0}, {TPt3d{0, h, 0}, TPt3d{len, h, 0}}, kProfileParallelSine,
                      u);
  const double wx = t + len - (u.x - t);
  auto mirror = [&](const TPt3d& q) { return TPt3d{2 * t + len - q.x, q.y, 0}; };
  const TPt3d farUpStart{wx, h, 0}, farLowEnd{wx, h - w, 0};
  const Corner farPoint = RoundCorner(farUpStart, mirror(point.end), mirror(point.start), farLowEnd, tr);
  ShiftedPen pen(path, -(t + tr));
  pen.Line(TPt3d{u.x, h - w, 0}, point.start, kTrailingEdge);
  pen.Arc(point, tr, kNoseEdge);
  pen.Line(point.end, u, kLeadingEdge);
  pen.Line(u, farUpStart, kPlainEdge);
  pen.Line(farUpStart, farPoint.start, kPlainEdge);
  pen.Arc(farPoint, tr, kPlainEdge);
  pen.Line(farPoint.end, farLowEnd, kPlainEdge);
  pen.Line(farLowEnd, TPt3d{u.x, h - w, 0}, kPlainEdge);
}

// ---- Laydown threading insert -------------------------------------------------------------

namespace {

TPt3d TurnAbout(const TPt3d& p, const TPt3d& c, double deg) {
  const double a = deg * kDegToRad, cs = std::cos(a), sn = std::sin(a);
  const double x = p.x - c.x, y = p.y - c.y;
  return TPt3d{c.x + x * cs - y * sn, c.y + x * sn + y * cs, 0};
}

// One corner of the laydown insert; false when the form has no solution. shift receives the
// move along X the corner was given.
bool DrawLaydownCorner(CPath& path, int32_t style, double s, double p, double ex, double ey,
                       bool metricTool, double& shift) {
  const double tol = ProfileLinearTol();
  const TPt3d q{-ex, -ey, 0};
  // q is the corner of the insert's triangle and 0.866 * s half its side, s being the inscribed
  // circle's diameter. The corner is drawn from the middle of one side, v0, to the middle of the
  // next, v60, so that three turned copies join end to end.
  const TPt3d v0 = At(q, 0, 0.866025403 * s), v60 = At(q, 60, 0.866025403 * s);
  const TPt3d sideFar = At(q, 60, 2 * s);
  auto vertical = [](double x, const TPt3d& a, const TPt3d& b, TPt3d& out) {
    return LineLineIntersectPt({a, b}, {TPt3d{x, -1, 0}, TPt3d{x, 1, 0}}, kProfileParallelSine,
                               out);
  };
  shift = 0;
  switch (style) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 8: case 9: {
      // r and d are the nose radius and the depth as shares of the pitch: with the defaults p 2
      // gives 0.28868 and 1.2268. Styles 7 to 9 take 27.5 degree flanks, style 3 changes the depth
      // alone, and 0, 2 and 6 keep the defaults.
      double a = 30, r = 0.14434 * p, d = 0.6134 * p;
      if (style == 1) {
        r = 0.1804 * p;
        d = 0.5774 * p;
      } else if (style == 3) {
        d = std::cos(30 * kDegToRad) * p;
      } else if (style >= 7) {
        a = 27.5;
        r = 0.1373 * p;
        d = 0.6403 * p;
      }
      const TPt3d t = At(TPt3d{0, 0, 0}, 90 + a, r), t2{t.x, -t.y, 0};
      const TPt3d lowStart = At(t2, -a, s), upEnd = At(t, a, s);
      TPt3d u, w, v;
      if (!vertical(d, t, upEnd, u) || !vertical(d, q, sideFar, w) ||
          !vertical(d, lowStart, t2, v)) {
        return false;
      }
      // The form was built round the nose centre; shifting by -t.x puts both flank contacts on x =
      // 0. For p 2 and 30 degrees that is 0.144, and the caller needs it to find the turning
      // centre.
      ShiftedPen pen(path, -t.x);
      pen.Line(v0, TPt3d{d, -ey, 0}, kPlainEdge);
      pen.Line(TPt3d{d, -ey, 0}, v, kPlainEdge);
      pen.Line(v, t2, kTrailingEdge);
      Corner arc;
      arc.arc = true;
      arc.start = t2;
      arc.end = t;
      arc.centre = TPt3d{0, 0, 0};
      pen.Arc(arc, r, kNoseEdge);
      pen.Line(t, u, kLeadingEdge);
      pen.Line(u, w, kPlainEdge);
      pen.Line(w, v60, kPlainEdge);
      shift = -t.x;
      return true;
    }
    case 4: case 5: case 10: {
      double a = 14.5, fa = style == 5 ? 0.3 : 0.5, fb = 0.3707;
      double c = (p <= 10 ? 0.02 : 0.01) * (metricTool ? 25.4 : 1);
      double k = p <= 10 ? 0.0052 : 0.0026;
      if (style == 10) {
        a = 15;
        fb = 0.5;
        c = (p <= 12 ? 0.25 : 0.5) / (metricTool ? 1 : 25.4);
        k = 0;
      }
      const double x0 = fa * p + c / 2;
      // A point on the upper flank; following the flank back to x = 0 gives half the height of the
      // flat nose. Style 10 with p 10 on a metric tool has x0 5.125 and y 5, so f.y is 5 - 5.125 *
      // tan 15 = 3.627.
      const TPt3d f0{x0, fb * p - k, 0};
      TPt3d f;
      if (!LineLineIntersectPt({f0, At(f0, a, 1)}, {TPt3d{0, -s, 0}, TPt3d{0, s, 0}},
                               kProfileParallelSine, f))
        return false;
      const TPt3d flatStart{0, -f.y, 0};
      const TPt3d lowStart = At(flatStart, -a, s);
      TPt3d w, v;
      if (!vertical(x0, q, sideFar, w) || !vertical(x0, lowStart, flatStart, v)) return false;
      ProfilePen pen(path, v0.x, v0.y);
      // The insert's side lies above the flank's end at x0, so the two meet nearer the nose, at
      // x2; going by way of v would make the outline dip below the side.
      if (-ey > v.y) {
        TPt3d x2;
        if (!LineLineIntersectPt({v0, q}, {lowStart, flatStart}, kProfileParallelSine, x2))
          return false;
        pen.LineTo(x2.x, x2.y, true, kPlainEdge);
      } else {
        pen.LineTo(x0, -ey, true, kPlainEdge);
        pen.LineTo(v.x, v.y, !IsDegenerate(pen.at(), v, tol), kPlainEdge);
      }
      pen.LineTo(flatStart.x, flatStart.y, true, kTrailingEdge);
      pen.LineTo(f.x, f.y, true, kNoseEdge);
      pen.LineTo(f0.x, f0.y, true, kLeadingEdge);
      pen.LineTo(w.x, w.y, true, kPlainEdge);
      pen.LineTo(v60.x, v60.y, true, kPlainEdge);
      return true;
    }
    case 11: {
      const double r = 0.2385 * p;
      const TPt3d centre{r, 0, 0};
      const TPt3d t = At(centre, 105, r), t2{t.x, -t.y, 0};
      const TPt3d lowStart = At(t2, -15, s), upEnd = At(t, 15, s);
      TPt3d xa, v, u;
      if (!LineLineIntersectPt({lowStart, t2}, {t, upEnd}, kProfileParallelSine, xa)) return false;
      // The 15 degree flanks are p apart at 1.866 * p from their meeting point, as 2 * 1.866 * tan
      // 15 is 1; v and u are taken at that depth.
      const double xv = xa.x + 1.866 * p;
      if (!vertical(xv, lowStart, t2, v) || !vertical(xv, t, upEnd, u)) return false;
      // Root and crest fillets turn counter-clockwise, the side fillet clockwise.
      Corner root, crest, side;
      if (!FilletTwoLines(v, At(v, 15, 1), lowStart, t2, r, root.centre, root.start, root.end) ||
          !FilletTwoLines(t, upEnd, u, At(u, 165, 1), 0.75 * r, crest.centre, crest.start,
                          crest.end) ||
          !FilletTwoLines(u, At(u, 165, 1), q, sideFar, 0.5 * r, side.centre, side.start,
                          side.end)) {
        return false;
      }
      root.start = TPt3d{root.centre.x + r, -ey, 0};
      path.append(MakeProfileLine(v0, root.start, kPlainEdge));
      path.append(MakeProfileArc(root.start, root.end, root.centre, r, 1, kPlainEdge));
      path.append(MakeProfileLine(root.end, t2, kTrailingEdge));
      path.append(MakeProfileArc(t2, t, centre, r, 0, kNoseEdge));
      path.append(MakeProfileLine(t, crest.start, kLeadingEdge));
      path.append(MakeProfileArc(crest.start, crest.end, crest.centre, 0.75 * r, 1, kPlainEdge));
      path.append(MakeProfileLine(crest.end, side.start, kPlainEdge));
      path.append(MakeProfileArc(side.start, side.end, side.centre, 0.5 * r, 0, kPlainEdge));
      path.append(MakeProfileLine(side.end, v60, kPlainEdge));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void QV_ThreadLLT::CreateProfile(CPath& path) {
  // A laydown insert without a pitch has no thread form to draw.
  const double tpi = GetTPI();
  if (tpi == 0) return;
  const double p = (GetPartUnits() != 0 ? 1.0 : 25.4) / tpi;
  const double s = GetSize(true);
  double edge[2];
  GetThreadEdge(edge, true);
  const int32_t first = path.count();
  double shift = 0;
  if (!DrawLaydownCorner(path, GetThreadStyle(), s, p, edge[0], edge[1], GetUnits() == kToolMM,
                         shift)) {
    return;  // a form without a solution appends nothing
  }
  // path may already hold elements, so first and last fence off the corner just drawn. last is
  // read before the copies are appended, or the loop would copy its own output.
  const int32_t last = path.count();
  // The middle of the triangle lies s from the corner along its 30 degree bisector, twice the
  // inscribed radius. The shift has to be included, or the copies would not meet the moved corner.
  const TPt3d k = At(TPt3d{-edge[0] + shift, -edge[1], 0}, 30, s);
  // Turning clockwise puts each copy's start on the end of the piece before it, so the outline
  // stays one chain: v0 turned by -120 falls on v60.
  for (double turn : {-120.0, -240.0}) {
    CFeature f;
    for (int32_t i = first; i < last; ++i) {
      if (!path.get(i, f)) continue;
      f.set_start(TurnAbout(f.start(), k, turn));
      f.set_end(TurnAbout(f.end(), k, turn));
      if (f.type == kFeatCircle) SetFeatureCentre(f, TurnAbout(FeatureCentre(f), k, turn));
      path.append(f);
    }
  }
  const qv_LTlHolderType holder = GetHolderType();
  const bool halfTurn = holder == 1 || (holder != 0 && GetHolderDataCutDir() == 2);
  if (halfTurn) MirrorFrom(path, first, 0);
  // Turns the outline 30 degrees clockwise, which takes (0.866, 0.5) to (1, 0): the bisector of a
  // corner with sides at 0 and 60 degrees comes to lie along X.
  MapPointsFrom(path, first, [](const TPt3d& q) {
    return TPt3d{q.x * 0.866025403 + q.y * 0.5, -q.x * 0.5 + q.y * 0.866025403, 0};
  });
}

// ---- Utility and form tools ----------------------------------------------------------------

void QV_UtilLT::CreateProfile(CPath& path) {
  // Every side is appended, even a degenerate one of a zero radius.
  const double r = GetRad(true), len = GetLen(true);
  ProfilePen pen(path, 0, 0);
  pen.LineTo(0, r, true, kPlainEdge);
  pen.LineTo(len, r, true, kPlainEdge);
  pen.LineTo(len, -r, true, kPlainEdge);
  pen.LineTo(0, -r, true, kPlainEdge);
  pen.LineTo(0, 0, true, kPlainEdge);
}

// Nothing is appended to the path in either case; the selection count decides only whether the
// message is shown.
void QV_3DFormLT::CreateProfile(CPath&) {
  // The form comes from exactly one selected solid; no solid can be selected yet.
  if (ToolSelectedSolidCount() != 1) {
    char text[256];
    KindName(text, true, kFormToolMessages, kOneSolidMessage);
    OK_Alert(text, "", "");
  }
}

// Outlines still to come: these kinds draw nothing, which the consumers treat as no profile.

}  // namespace QVTools
