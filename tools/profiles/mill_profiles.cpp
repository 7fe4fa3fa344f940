/*
 * Turns the dimensions of rotary cutters into outlines, appended to a CPath as chained lines and
 * arcs. Each tool class works out its corner and tangent points first, then walks a ProfilePen
 * through them, so the order of pen calls is the order of the outline. The end mill and thread
 * mill draw directly with the tool axis along X. The other drawn outlines use X as radius and Y as
 * height, remember path.count() in first, and hand that index to QuarterTurn and, for half
 * outlines, AppendMirrored. Dimensions that cannot form a closed shape are mostly adjusted in
 * local copies before drawing.
 */
#include "tools/profiles/mill_profiles.h"

#include <algorithm>
#include <cmath>

#include "pathdata/store/stored_path.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Measures in the XY plane only; z plays no part.
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Marks a piece as absent, so that callers testing with IsArc leave it out of the path.
CFeature Nothing() {
  CFeature f;
  f.set_type(kFeatNothing);
  return f;
}

// A null destination is skipped, which lets a caller of BuildFaceMillEdge ask for just some
// pieces, or for the returned radius alone.
void Put(CFeature* out, const CFeature& f) {
  if (out) *out = f;
}

bool IsArc(const CFeature& f) { return f.type == kFeatCircle; }

}  // namespace

// The angle b is in degrees and must not make the tangent zero. With c = 0 this reduces to a /
// tan(b). For a = 10, b = 45, c = 2 it gives 8.586 - 1.414 + 2 = 9.172.
double TaperCornerOffset(double a, double b, double c) {
  const double r = b * kDegToRad;
  return (a - std::cos(r) * c) / std::tan(r) - std::sin(r) * c + c;
}

// Height over which a cone with side angle b degrees goes from radius c to radius a: a = 10, c =
// 4, b = 45 gives 6. An angle of 0 divides by zero.
double TaperLengthFromRadii(double a, double b, double c) { return (a - c) / std::tan(b * kDegToRad); }

// Computes the cutting edge on the negative X side, from the flat bottom outward and up to height
// fluteLen, and returns the radius reached at the top. The radius is positive although the edge
// has negative X. Pieces that do not occur come back as kFeatNothing, except that bottom and lead
// are always lines.
double BuildFaceMillEdge(double noseRad, double cornerRad, double leadAngle, double fluteLen,
                         CFeature* bottom, CFeature* corner, CFeature* lead, CFeature* nose) {
  const double tol = ProfileLinearTol();
  const double nr = noseRad, cr = cornerRad, fl = fluteLen;
  double la = leadAngle;
  if (la < 2.6e-7) la = 0;  // exactly vertical
  const double s = std::sin(la * kDegToRad), c = std::cos(la * kDegToRad);

  Put(bottom, MakeProfileLine(TPt3d{nr, 0, 0}, TPt3d{-nr, 0, 0}));
  // The corner arc ends where its clockwise tangent leans outward by the lead angle.
  const TPt3d cornerCentre{-nr, cr, 0};
  // With nr = 10, cr = 2 and a lead angle of 45 this is (-11.414, 0.586). At angle 0 it is (-12,
  // 2), a full quarter arc. With cr = 0 it falls on the bottom's end, so the lead starts there.
  const TPt3d cornerEnd{-nr - cr * c, cr - cr * s, 0};
  if (cr > tol) {
    Put(corner, MakeProfileArc(TPt3d{-nr, 0, 0}, cornerEnd, cornerCentre, cr, 0));
  } else {
    Put(corner, Nothing());
  }
  Put(nose, Nothing());

  // A vertical lead needs no intersection with the top and gets no nose arc. Its radius is simply
  // nr + cr.
  if (la <= tol) {
    Put(lead, MakeProfileLine(cornerEnd, TPt3d{cornerEnd.x, fl, 0}));
    return nr + cr;
  }
  const TPt3d dir{-s, c, 0};
  // Only the direction matters here: leadFar is one unit along the lead, a second point to define
  // its line.
  const TPt3d leadFar{cornerEnd.x + dir.x, cornerEnd.y + dir.y, 0};
  const TPt3d topA{-10 * nr, fl, 0}, topB{10 * nr, fl, 0};
  TPt3d p;
  if (!LineLineIntersectPt({cornerEnd, leadFar}, {topA, topB}, kProfileParallelSine, p)) {
    Put(lead, MakeProfileLine(cornerEnd, TPt3d{cornerEnd.x, fl, 0}));
    return std::fabs(cornerEnd.x);
  }
  // Without a corner radius there is nothing to round at the top either, so the lead runs to the
  // sharp point p. For nr = 10, angle 45 and fl = 5, p is (-15, 5) and the radius is 15.
  if (cr <= tol) {
    Put(lead, MakeProfileLine(cornerEnd, p));
    return std::fabs(p.x);
  }
  TPt3d centre, onLead, onTop;
  if (!FilletTwoLines(cornerEnd, leadFar, topA, topB, cr, centre, onLead, onTop)) {
    Put(lead, MakeProfileLine(cornerEnd, p));
    return std::fabs(p.x);
  }
  // The nose reuses the corner radius. The lead must stop at the tangent point onLead instead of
  // p, and the radius is taken where the arc meets the top, which is nearer the axis than p.
  Put(lead, MakeProfileLine(cornerEnd, onLead));
  Put(nose, MakeProfileArc(onLead, onTop, centre, cr, 0));
  return std::fabs(onTop.x);
}

// ---- End-mill outline ----------------------------------------------------------------------

void QV_EndMill::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double r = GetRad(true), fl = GetFluteLen(true);
  const double tr = GetOptions() ? GetTipRad(true) : r;
  const double da = GetDraftAngle();
  const double cr = GetCornerRad(true), tcr = GetTopCornerRad(true);

  double e;
  TPt3d tipCentre, s1, s2, topCentre, t;
  double closeCentreY;
  if (std::fabs(da) > 0.01 && std::fabs(da) < 89.99) {
    // These are the interior angles at the top and tip corners. A fillet's tangent points lie
    // radius * (1 + cos) / sin, that is radius / tan(half angle), from the sharp corner. For a
    // draft of 30 and cr = 1, tb is 120 and f is 0.577.
    const double tt = (90 - da) * kDegToRad, tb = (90 + da) * kDegToRad;
    const double t1 = tcr * (1 + std::cos(tt)) / std::sin(tt);
    const double f = cr * (1 + std::cos(tb)) / std::sin(tb);
    const double w = std::hypot(r - tr, fl);
    // (ux, uy) is the unit vector along the side from (0, tr) to (fl, r). The default keeps it
    // valid when those two points coincide and w cannot be divided by.
    double ux = 1, uy = 0;
    if (w > 1e-15) {
      ux = fl / w;
      uy = (r - tr) / w;
    }
    e = tr - f;
    tipCentre = TPt3d{cr, tr - f, 0};
    s1 = TPt3d{f * ux, tr + f * uy, 0};
    s2 = TPt3d{fl - t1 * ux, r - t1 * uy, 0};
    topCentre = TPt3d{fl - tcr, r - t1, 0};
    t = TPt3d{fl, r - t1, 0};
    closeCentreY = -tipCentre.y;
  } else if (cr >= r) {
    // The tip circle touches the side line Y = R and passes through the tip point.
    const double cy = r - cr;
    // Follows from the circle passing through (0, 0). For r = 8 and cr = 13 the centre is (12, -5)
    // and the arc runs from (0, 0) to (12, 8); for cr = r it is a quarter circle and the tip is a
    // ball.
    const double cx = std::sqrt(std::max(0.0, cr * cr - cy * cy));
    e = 0;
    tipCentre = TPt3d{cx, cy, 0};
    s1 = TPt3d{cx, r, 0};
    s2 = TPt3d{fl - tcr, r, 0};
    topCentre = TPt3d{fl - tcr, r - tcr, 0};
    t = TPt3d{fl, r - tcr, 0};
    closeCentreY = -(tr - cr);
  } else {
    e = tr - cr;
    tipCentre = TPt3d{cr, tr - cr, 0};
    s1 = TPt3d{cr, tr, 0};
    s2 = TPt3d{fl - tcr, r, 0};
    topCentre = TPt3d{fl - tcr, r - tcr, 0};
    t = TPt3d{fl, r - tcr, 0};
    closeCentreY = -tipCentre.y;
  }

  ProfilePen pen(path, 0, -e);
  // Measures from wherever the pen stands at that moment, so each call belongs to the step in
  // whose argument list it appears.
  auto longer = [&](double x, double y) { return Dist(pen.at(), TPt3d{x, y, 0}) > tol; };
  pen.LineTo(0, e, longer(0, e) && !IsDegenerate(pen.at(), TPt3d{0, e, 0}, tol));
  pen.ArcTo(s1.x, s1.y, tipCentre.x, tipCentre.y, cr, 0, cr > tol);
  pen.LineTo(s2.x, s2.y, longer(s2.x, s2.y));
  pen.ArcTo(t.x, t.y, topCentre.x, topCentre.y, tcr, 0, tcr > tol);
  // The length test on the top line applies only to type 5 with equal corner radii. With r = cr =
  // tcr = 5, t.y is 0, the line has no length and the flag becomes false.
  const bool keyFlush = GetType() == 5 && tcr == cr;
  pen.LineTo(fl, -t.y, !keyFlush || longer(fl, -t.y));
  pen.ArcTo(s2.x, -s2.y, topCentre.x, -topCentre.y, tcr, 0, tcr > tol);
  pen.LineTo(s1.x, -s1.y, longer(s1.x, -s1.y));
  pen.ArcTo(0, -e, tipCentre.x, closeCentreY, cr, 0, cr > tol);
}

// ---- Face-mill outline ---------------------------------------------------------------------

void QV_FaceMill::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double fl = GetFluteLen(true), hl = GetHeadLen(true);
  CFeature bottom, corner, lead, nose;
  const double radius = BuildFaceMillEdge(GetNoseRad(true), GetCornerRad(true), GetLeadAngle(),
                                          fl, &bottom, &corner, &lead, &nose);
  const int32_t first = path.count();
  const bool leadKept = !IsDegenerate(lead.start(), lead.end(), tol);
  path.append(bottom);
  if (IsArc(corner)) path.append(corner);
  if (leadKept) path.append(lead);
  if (IsArc(nose)) path.append(nose);

  // The pen starts where the left edge ends, so the head lines join on without a gap.
  ProfilePen pen(path, IsArc(nose) ? nose.end().x : lead.end().x,
                 IsArc(nose) ? nose.end().y : lead.end().y);
  const ProfileStyle head{kNoMark, true};
  // When the head is no longer than the flutes, the outline crosses at the height where the edge
  // ended, and the two vertical head lines are left out.
  if (fl < hl) pen.LineToNd(pen.at().x, hl, tol, head);
  pen.LineToNd(radius, pen.at().y, tol, head);
  if (fl < hl) pen.LineToNd(radius, fl, tol, head);

  // The other side: the same pieces mirrored about the axis, travelled back down.
  auto mirrored = [](const CFeature& f) {
    const TPt3d c = f.type == kFeatCircle ? FeatureCentre(f) : TPt3d{};
    // Swapping the ends undoes the reversal of turning sense that mirroring causes, so the arc
    // keeps its direction value. A clockwise arc from (-10, 0) to (-12, 2) becomes one from (12,
    // 2) to (10, 0), still clockwise.
    const TPt3d s{-f.end().x, f.end().y, 0}, e{-f.start().x, f.start().y, 0};
    if (f.type == kFeatCircle) {
      return MakeProfileArc(s, e, TPt3d{-c.x, c.y, 0}, f.u.std_feat.feat_type.acircle.radius,
                            f.u.std_feat.feat_type.acircle.direction);
    }
    return MakeProfileLine(s, e);
  };
  if (IsArc(nose)) path.append(mirrored(nose));
  if (leadKept) path.append(mirrored(lead));
  if (IsArc(corner)) path.append(mirrored(corner));
  QuarterTurn(path, first);
}

// ---- Single-form thread mill ---------------------------------------------------------------

void QV_ThrdMillHalf::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  double a = GetTipAngle() / 2;
  // Moves the half angle off the pole of the tangent.
  if (a == 90 || a == 270) a += 0.005;
  const double b = std::tan(a * kDegToRad);
  const double fr = GetFluteRad(true);
  double fl = GetFluteLen(true);
  // A tooth taller than the flute radius would cross the axis, so its length is cut until the base
  // just reaches it. With a tip angle of 60, fr = 5 and fl = 10, the height would be 8.66; fl
  // becomes 5.77 and r0 becomes 0. With fl = 4 the height is 3.46 and r0 is 1.54.
  if (fr < (fl / 2) / b || fr - (fl / 2) / b <= tol) fl = 2 * fr * b;
  const double c = fl / 2;
  double e = c / b;
  if (fr - e <= tol) e = fr;
  const double r0 = fr - e;
  ProfilePen pen(path, 0, -r0);
  const TPt3d start = pen.at();
  pen.LineTo(0, r0, std::fabs(2 * r0) > tol);
  pen.LineToNd(c, fr, tol);
  pen.LineToNd(2 * c, r0, tol);
  pen.LineToNd(2 * c, -r0, tol);
  pen.LineToNd(c, -fr, tol);
  pen.LineToNd(start.x, start.y, tol);
}

// ---- Round-over outline --------------------------------------------------------------------

void QV_RoundOver::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double r = GetRad(true), pr = GetPilotRad(true), icr = GetInnerCornerRad(true);
  const double bl = GetBodyLen(true), tcl = GetTipToCornerRadLen(true);
  const TPt3d s{icr + pr, tcl, 0}, e{pr, tcl - icr, 0};
  const TPt3d centre{icr + pr, tcl - icr, 0};
  // Gives a second point for a line leaving from at the given angle in degrees; the distance 2 * r
  // only fixes the direction.
  auto toward = [r](const TPt3d& from, double deg) {
    return TPt3d{from.x + 2 * r * std::cos(deg * kDegToRad), from.y + 2 * r * std::sin(deg * kDegToRad), 0};
  };
  TPt3d q1, q2;
  // Both edges beside the arc lean 3 degrees: one rises from s to the body side, the other runs
  // down from e toward the axis. For pr = 2, icr = 3, tcl = 8 and r = 10, q1 is (10, 8.262) and q2
  // is (1.738, 0). If no intersection is found, the edges run level and straight down.
  if (!LineLineIntersectPt({s, toward(s, 3)}, {TPt3d{r, 0, 0}, TPt3d{r, bl, 0}},
                           kProfileParallelSine, q1))
    q1 = TPt3d{r, s.y, 0};
  if (!LineLineIntersectPt({e, toward(e, 267)}, {TPt3d{0, 0, 0}, TPt3d{r, 0, 0}},
                           kProfileParallelSine, q2))
    q2 = TPt3d{e.x, 0, 0};

  const int32_t first = path.count();
  ProfilePen pen(path, 0, bl);
  auto longer = [&](const TPt3d& p) { return Dist(pen.at(), p) > kProfileTol; };
  const ProfileStyle body{kNoMark, true};
  pen.LineTo(r, bl, longer(TPt3d{r, bl, 0}), body);
  pen.LineTo(q1.x, q1.y, longer(q1), body);
  pen.LineTo(s.x, s.y, longer(s));
  // Snaps the arc's end to the tip plane when it is within tolerance of it or below.
  const double endY = tcl - icr < tol ? 0 : e.y;
  pen.ArcTo(e.x, endY, centre.x, centre.y, icr, 1);
  pen.LineTo(q2.x, q2.y, longer(q2));
  pen.LineTo(0, 0, longer(TPt3d{0, 0, 0}));
  QuarterTurn(path, first);
  AppendMirrored(path, first, 0);
}

void QV_RoundOver::CreateShankProfile(CPath& path) {
  if (const QV_MillShank* shank = GetShank()) shank->CreateProfile(&path, GetLen(true) - GetBodyLen(true));
}

// ---- Lollipop outline ----------------------------------------------------------------------

void QV_Lollipop::CreateProfile(CPath& path) {
  const double fr = GetFluteRad(true);
  // A flute length beyond the ball's diameter has no meaning, so it is capped at 2 * fr.
  const double fl = std::min(GetFluteLen(true), 2 * fr);
  double n = GetShankRad(true);
  // The cast also yields null when there is no shank, in which case the shank radius stays in use.
  if (auto* adv = dynamic_cast<const QV_MillAdvShank*>(GetShank())) n = adv->GetNeckRad(true);

  const int32_t first = path.count();
  ProfilePen pen(path, 0, 0);
  if (!GetOptions() || fl < 2 * fr) {
    const double h = fl - fr;
    // The ball is cut off at height fl, and this is the half width of the cut. For fr = 5 and fl =
    // 8, h is 3 and the arc ends at (4, 8), from where a line goes to the neck radius.
    pen.ArcTo(std::sqrt(std::max(0.0, fr * fr - h * h)), fl, 0, fr, fr, 1);
    pen.LineTo(n, fl, Dist(pen.at(), TPt3d{n, fl, 0}) > 0.001);
  } else {
    pen.ArcTo(0, 2 * fr, 0, fr, fr, 1);
  }
  // A full ball already ends on the axis and needs no line back to it.
  if (pen.at().x != 0) pen.LineTo(0, pen.at().y);
  QuarterTurn(path, first);
  AppendMirrored(path, first, 0);
  // Runs last so that it covers the mirrored half as well.
  ReverseFrom(path, first);
}

// ---- Convex-tip outline --------------------------------------------------------------------

namespace {

// The side X <= 0 of a convex-tip mill in the frame X radial, Y axial.
void BuildConvexTipHalfProfile(CPath& path, double r, double fl, double w, double v, double cr,
                               bool options, double da, double tcr) {
  const double tol = ProfileLinearTol();
  ProfilePen pen(path, 0, 0);
  pen.LineTo(-w, 0, w > kProfileTol);
  const bool tapered = options && std::fabs(da) > kProfileTol && std::fabs(da) < 89.99;
  double m = -r;
  if (tapered) {
    const double t = fl * std::tan(da * kDegToRad);
    // m is where the side line meets the tip plane. For r = 10, fl = 20 and a draft of 10 it is
    // -6.47. A negative draft puts the foot outside r, and v is then raised so that the convex
    // circle still reaches that far.
    m = -r + t;
    if (da < 0 && std::fabs(t) + r > v) v = std::fabs(t) + r;
  }
  const TPt3d convexCentre{-w, v, 0};
  const TPt3d foot{m, 0, 0}, sideTop{-r, fl, 0};
  double angle = da;
  if (tapered && m + w > 0) {
    // The side's foot lies inside the flat: no fit, the side runs from the flat's end.
    angle = std::atan((r - fl) / fl) / kDegToRad;
  } else if (cr <= kProfileTol) {
    TPt3d hits[2];
    const int n = LineCircleMeet(foot, sideTop, convexCentre, v, hits);
    for (int i = 0; i < n; ++i) {
      // Only a hit on the lower half of the circle can be joined to the flat by the tip arc. If
      // that arc would be degenerate, the pen is moved to the hit so the side still starts exactly
      // there.
      if (hits[i].y < convexCentre.y) {
        if (!IsDegenerate(pen.at(), hits[i], tol)) {
          pen.ArcTo(hits[i].x, hits[i].y, convexCentre.x, convexCentre.y, v, 0);
        } else {
          pen.MoveTo(hits[i].x, hits[i].y);
        }
        break;
      }
    }
  } else {
    // The corner circle sits inside the convex circle, touching it and the side line on the
    // tool's side (right of the side, which runs up from its foot); of those the one nearest
    // the foot.
    TangentCircle c[8];
    const int n = CirclesTangentLineCircle(foot, sideTop, convexCentre, v, cr, c);
    const TPt3d up{sideTop.x - foot.x, sideTop.y - foot.y, 0};
    int pick = -1;
    for (int i = 0; i < n; ++i) {
      const TangentCircle& k = c[i];
      if (k.centre.x <= m || k.centre.y < 0 || k.centre.y > fl) continue;
      if (Dist(k.centre, convexCentre) >= v) continue;
      // The cross product is negative for points to the right of the upward side line, which is
      // the tool's interior on this half.
      if (up.x * (k.centre.y - foot.y) - up.y * (k.centre.x - foot.x) >= 0) continue;
      if (pick < 0 || k.centre.y < c[pick].centre.y) pick = i;
    }
    if (pick >= 0) {
      const TangentCircle& k = c[pick];
      // The walk goes toward negative X, so the tangent point with the larger X comes first: the
      // convex arc ends at a and the corner arc continues to b.
      const TPt3d& a = k.onCircle.x >= k.onLine.x ? k.onCircle : k.onLine;
      const TPt3d& b = k.onCircle.x >= k.onLine.x ? k.onLine : k.onCircle;
      pen.ArcTo(a.x, a.y, convexCentre.x, convexCentre.y, v, 0, !IsDegenerate(pen.at(), a, tol));
      pen.ArcTo(b.x, b.y, k.centre.x, k.centre.y, cr, 0, !IsDegenerate(pen.at(), b, tol));
    }
  }

  // Top corner: a point unless a fillet of the top corner radius fits.
  TPt3d cornerStart = sideTop, cornerEnd = sideTop, cornerCentre{};
  bool cornerArc = false;
  if (tcr > kProfileTol && options && std::fabs(angle) < 89.99) {
    TPt3d centre, onSide, onTop;
    // A fillet is accepted only if its centre lies inside the side and below the top; otherwise
    // the outline keeps the sharp point sideTop.
    if (FilletTwoLines(foot, sideTop, TPt3d{-2 * r, fl, 0}, TPt3d{0, fl, 0}, tcr, centre, onSide,
                       onTop) &&
        centre.x > -r && centre.y < fl) {
      cornerArc = true;
      cornerCentre = centre;
      cornerStart = onSide.y <= onTop.y ? onSide : onTop;
      cornerEnd = onSide.y <= onTop.y ? onTop : onSide;
    }
  }
  pen.LineTo(cornerStart.x, cornerStart.y);
  if (cornerArc) pen.ArcTo(cornerEnd.x, cornerEnd.y, cornerCentre.x, cornerCentre.y, tcr, 0);
  pen.LineTo(0, fl);
}

}  // namespace

void QV_ConvexTipMill::CreateProfile(CPath& path) {
  const double r = GetRad(true);
  double v = GetConvexRad(true);
  // The convex circle must be wider than the tool to reach the side below its centre. With r = 10
  // and v = 8, v becomes 10.1.
  if (v <= r) v = 1.01 * r;
  const bool options = GetOptions();
  const int32_t first = path.count();
  BuildConvexTipHalfProfile(path, r, GetFluteLen(true), GetFlatRad(true), v, GetCornerRad(true),
                            options, options ? GetDraftAngle() : 0,
                            options ? GetTopCornerRad(true) : 0);
  // Mirrors before the turn, while the axis is still Y, hence 1 as the last argument; the outlines
  // that mirror after the turn pass 0.
  AppendMirrored(path, first, 1);
  QuarterTurn(path, first);
}

// ---- Barrel outline ------------------------------------------------------------------------

namespace {

// start and end are in the direction of travel. When arc is false they are the same point for a
// sharp corner, or keep their defaults if nothing was found.
struct FilletResult {
  bool arc = false;
  TPt3d start, end, centre;
};

// The fillet of radius r between the line a-b and the barrel circle, inside the circle, on the
// side of refY the flag names; radius 0 gives the point where the line meets the circle.
FilletResult FilletLineWithArc(const TPt3d& a, const TPt3d& b, const TPt3d& c, double rc, double r,
                               double refY, bool top, double fr) {
  FilletResult out;
  if (r <= 0) {
    TPt3d hits[2];
    const int n = LineCircleMeet(a, b, c, rc, hits);
    for (int i = 0; i < n; ++i) {
      if (hits[i].x < 0) {
        out.start = out.end = hits[i];
        return out;
      }
    }
    return out;
  }
  TangentCircle cand[8];
  const int n = CirclesTangentLineCircle(a, b, c, rc, r, cand);
  double best = -2 * fr;
  int pick = -1;
  for (int i = 0; i < n; ++i) {
    const TPt3d& k = cand[i].centre;
    // Keeps centres on the negative X side and, of those, the one nearest the axis, though none at
    // or beyond -2 * fr. On a tie the first candidate stays.
    if (k.x >= 0 || k.x > c.x || k.x <= best) continue;
    if (top ? k.y >= refY : k.y <= refY) continue;
    if (Dist(k, c) >= rc) continue;
    best = k.x;
    pick = i;
  }
  if (pick < 0) return out;
  out.arc = true;
  out.centre = cand[pick].centre;
  // Clockwise: from the line to the barrel at the bottom, from the barrel to the line at the top.
  out.start = top ? cand[pick].onCircle : cand[pick].onLine;
  out.end = top ? cand[pick].onLine : cand[pick].onCircle;
  return out;
}

}  // namespace

void QV_BarrelMill::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  double fr = GetFluteRad(true);
  const double fl = GetFluteLen(true);
  double p = GetProfileRad(true), cr = GetCornerRad(true);
  if (cr < kProfileTol) cr = 0;
  const double b = fl / 2;
  // The arc must span the whole flute length, so its radius has to exceed half of it.
  if (p <= b) p = b + kProfileTol;
  // A corner circle as large as the barrel circle cannot lie inside it.
  if (cr >= p) cr = 0;
  // c is the X at which the barrel circle crosses the tip and top planes. For fr = 2, p = 13 and
  // fl = 24 it is 13 - 2 - 5 = 6, past the axis; enlarging fr by c + tol brings it to -tol.
  const double c = p - fr - std::sqrt(p * p - b * b);
  // The barrel arc must reach the tip and top planes on its own side.
  if (c > 0) fr += c + tol;
  const TPt3d centre{p - fr, b, 0};

  const FilletResult low =
      FilletLineWithArc(TPt3d{0, 0, 0}, TPt3d{-fr, 0, 0}, centre, p, cr, 0, false, fr);
  const FilletResult high =
      FilletLineWithArc(TPt3d{0, fl, 0}, TPt3d{-fr, fl, 0}, centre, p, cr, fl, true, fr);

  const int32_t first = path.count();
  ProfilePen pen(path, 0, 0);
  pen.LineToNd(low.start.x, low.start.y, tol);
  if (low.arc) pen.ArcTo(low.end.x, low.end.y, low.centre.x, low.centre.y, cr, 0);
  pen.ArcTo(high.start.x, high.start.y, centre.x, centre.y, p, 0,
            !IsDegenerate(pen.at(), high.start, tol));
  if (high.arc) {
    pen.ArcTo(high.end.x, high.end.y, high.centre.x, high.centre.y, cr, 0,
              !IsDegenerate(pen.at(), high.end, tol));
  }
  pen.LineToNd(0, fl, tol);
  QuarterTurn(path, first);
  AppendMirrored(path, first, 0);
}

// ---- Dove-tail outline ---------------------------------------------------------------------

void QV_DoveTailMill::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  double fl = GetFluteLen(true);
  const double fr = GetFluteRad(true);
  const double da = GetDraftAngle();
  double cr = GetCornerRad(true);
  if (fl < 2 * cr) return;
  const double a = da * kDegToRad;
  double xb = 0, yb = 0;
  if (cr > 0) {
    // Where the corner circle's clockwise tangent takes the flank's direction.
    xb = cr - cr * std::cos(a);
    yb = cr + cr * std::sin(a);
  }
  // f is the half width left at the top. For fr = 10, fl = 6, da = 45 and cr = 1, xb is 0.293, yb
  // is 1.707 and f is 5.414.
  double f = fr - xb - std::tan(a) * (fl - yb);
  double g = cr;
  // The flanks would cross below fl, so the height is cut to that of a cone ending on the axis,
  // and g = 0 drops the top fillets. For fr = 5 and da = 60 the new height is 2.887.
  if (f < 0) {
    fl = fr * std::tan((90 - da) * kDegToRad);
    f = 0;
    g = 0;
  }
  if (cr > fr) {
    cr = 0;
    g = 0;
  }

  const int32_t first = path.count();
  ProfilePen pen(path, cr - fr, 0);
  const TPt3d start = pen.at();
  auto arcNd = [&](const TPt3d& to, const TPt3d& c, double r) {
    pen.ArcTo(to.x, to.y, c.x, c.y, r, 0, !IsDegenerate(pen.at(), to, tol));
  };
  if (cr > kProfileTol) arcNd(TPt3d{xb - fr, yb, 0}, TPt3d{cr - fr, cr, 0}, cr);
  // Taken after the corner arc, so the flank and its fillet start from the point the pen really
  // reached.
  const TPt3d flankStart = pen.at();
  bool filleted = false;
  if (g > kProfileTol) {
    const TPt3d flankTop{-f, fl, 0};
    TPt3d centre, onFlank, onTop;
    if (FilletTwoLines(flankStart, flankTop, TPt3d{-fr, fl, 0}, TPt3d{fr, fl, 0}, g, centre,
                       onFlank, onTop)) {
      filleted = true;
      pen.LineToNd(onFlank.x, onFlank.y, tol);
      arcNd(onTop, centre, g);
      pen.LineToNd(-onTop.x, onTop.y, tol);
      // The right fillet reuses the left one's points with X negated, entered from the top, so it
      // stays clockwise.
      arcNd(TPt3d{-onFlank.x, onFlank.y, 0}, TPt3d{-centre.x, centre.y, 0}, g);
    }
  }
  if (!filleted) {
    pen.LineToNd(-f, fl, tol);
    pen.LineToNd(f, fl, tol);
  }
  pen.LineToNd(fr - xb, yb, tol);
  if (cr > kProfileTol) arcNd(TPt3d{fr - cr, 0, 0}, TPt3d{fr - cr, cr, 0}, cr);
  pen.LineToNd(start.x, start.y, tol);
  QuarterTurn(path, first);
}

}  // namespace QVTools

namespace QVTools {

// The 3-D form's outline is the section of one selected solid; no solid can be selected yet.
void QV_Mill3DForm::CreateProfile(CPath&) {}

}  // namespace QVTools
