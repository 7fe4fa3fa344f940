// Outlines of the turning tools in the insert frame: the nose arc's centre at the origin, the
// nose toward -X, the insert on the +X side, clockwise. The holder, orientation and placement
// are applied by the consumers. Marks tell them which edges meet at the nose.
#include <algorithm>
#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "tools/classes/tool_services.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr ProfileStyle kPlain{0, false};
constexpr ProfileStyle kNose{kNoseMark, false};
constexpr ProfileStyle kLeading{kLeadingEdgeMark, false};
constexpr ProfileStyle kTrailing{kTrailingEdgeMark, false};
constexpr ProfileStyle kTipFlat{kTipFlatMark, false};

// Text list of the form tools' messages; item 9 asks for one selected solid.
constexpr int16_t kFormToolMessages = 912;
constexpr int16_t kOneSolidMessage = 9;

TPt3d At(const TPt3d& from, double deg, double dist) {
  return TPt3d{from.x + dist * std::cos(deg * kDegToRad), from.y + dist * std::sin(deg * kDegToRad), 0};
}
TPt3d Flip(const TPt3d& p) { return TPt3d{p.x, -p.y, 0}; }

}  // namespace

// ---- Diamonds and square -------------------------------------------------------------------

namespace {

void DrawDiamond(CPath& path, double ic, double tr, double a, bool sharpSides) {
  const double s = std::sin(a * kDegToRad), k = std::cos(a * kDegToRad);
  const double e = tr * s, d = tr * k;
  const double c = (ic / 2 - tr) / s;
  const double h = (ic / 2) / k;
  const bool arcs = tr > 0;
  ProfilePen pen(path, -e, -d);
  pen.ArcTo(-e, d, 0, 0, tr, 0, arcs, kNose);
  const double sideDrop = tr / k - d;
  if (sharpSides) {
    pen.LineTo(c, h, true, kLeading);
  } else {
    pen.LineTo(c - e, h - sideDrop, true, kLeading);
    pen.ArcTo(c + e, h - sideDrop, c, h - tr / k, tr, 0, arcs, kPlain);
  }
  pen.LineTo(2 * c + e, d, true, kPlain);
  pen.ArcTo(2 * c + e, -d, 2 * c, 0, tr, 0, arcs, kPlain);
  if (sharpSides) {
    pen.LineTo(c, -h, true, kPlain);
  } else {
    pen.LineTo(c + e, -(h - sideDrop), true, kPlain);
    pen.ArcTo(c - e, -(h - sideDrop), c, -(h - tr / k), tr, 0, arcs, kPlain);
  }
  pen.LineTo(-e, -d, true, kTrailing);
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
  path.append(MakeProfileArc(TPt3d{-r, 0, 0}, TPt3d{-r, 0, 0}, TPt3d{0, 0, 0}, r, 0, kNose));
}

// ---- Triangle, trigon, pentagon ------------------------------------------------------------

void QV_TriangleTLT::CreateProfile(CPath& path) {
  const double t = GetTipRad(true), ic = GetInscribedCircle(true);
  const bool neutral = IsNeutralLatheHolder(this);
  const bool arcs = t > 0;
  const double yc = 1.732050808 * (ic / 2 - t);
  const TPt3d second{1.5 * ic - 3.5 * t, 0.866025403 * t + yc, 0};
  ProfilePen pen(path, -t / 2, -0.866025403 * t);
  const TPt3d start = pen.at();
  pen.ArcTo(-t / 2, 0.866025403 * t, 0, 0, t, 0, arcs, kNose);
  pen.LineTo(second.x, second.y, true, neutral ? kTipFlat : kLeading);
  pen.ArcTo(1.5 * ic - 2 * t, yc, 1.5 * ic - 3 * t, yc, t, 0, arcs, kPlain);
  pen.LineTo(1.5 * ic - 2 * t, -yc, true, neutral ? kLeading : kPlain);
  pen.ArcTo(second.x, -second.y, 1.5 * ic - 3 * t, -yc, t, 0, arcs, kPlain);
  pen.LineTo(start.x, start.y, true, kTrailing);
}

void QV_TrigonWLT::CreateProfile(CPath& path) {
  const double t = GetTipRad(true), ic = GetInscribedCircle(true);
  const bool arcs = t > 0;
  const double k = (ic / 2) * 0.866025403 / 0.6330261593460884;
  const double a = k * 0.766044443 - t / 0.642789609;
  const double y1 = k * 0.642789609;
  const double b = -t * 0.642789609, c = t * 0.766044443;
  const double d = std::hypot(a - b, y1 - c);
  const TPt3d f{a + d * 0.93969262, y1 + d * 0.342020143, 0};
  const TPt3d g{f.x + t * 0.342020143, f.y - t * 0.93969262, 0};
  const TPt3d cc{g.x + t * 0.984807753, g.y + t * 0.173648177, 0};
  const TPt3d z{cc.x + d * 0.173648177, 0, 0};
  ProfilePen pen(path, b, -c);
  pen.ArcTo(b, c, 0, 0, t, 0, arcs, kNose);
  pen.LineTo(a, y1, true, kLeading);
  pen.LineTo(f.x, f.y, true, kPlain);
  pen.ArcTo(cc.x, cc.y, g.x, g.y, t, 0, arcs, kPlain);
  pen.LineTo(z.x, z.y, true, kPlain);
  pen.LineTo(cc.x, -cc.y, true, kPlain);
  pen.ArcTo(f.x, -f.y, g.x, -g.y, t, 0, arcs, kPlain);
  pen.LineTo(a, -y1, true, kPlain);
  pen.LineTo(b, -c, true, kTrailing);
}

void QV_PentagonPLT::CreateProfile(CPath& path) {
  const double t = GetTipRad(true), ic = GetInscribedCircle(true);
  const bool arcs = t > 0;
  const double r = (ic - 2 * t) * 0.587785252 / 0.809016994;
  const double a = t * 0.587785252, c = t * 0.809016994;
  const TPt3d c2{r * 0.587785252, r * 0.809016994, 0};
  const TPt3d c3{c2.x + r * 0.951056516, c2.y - r * 0.309016994, 0};
  const double g = t * 0.309016994, h = t * 0.951056516;
  ProfilePen pen(path, -c, -a);
  pen.ArcTo(-c, a, 0, 0, t, 0, arcs, kNose);
  pen.LineTo(c2.x - c, c2.y + a, true, kLeading);
  pen.ArcTo(c2.x + g, c2.y + h, c2.x, c2.y, t, 0, arcs, kPlain);
  pen.LineTo(c3.x + g, c3.y + h, true, kPlain);
  pen.ArcTo(c3.x + t, c3.y, c3.x, c3.y, t, 0, arcs, kPlain);
  pen.LineTo(c3.x + t, -c3.y, true, kPlain);
  pen.ArcTo(c3.x + g, -(c3.y + h), c3.x, -c3.y, t, 0, arcs, kPlain);
  pen.LineTo(c2.x + g, -(c2.y + h), true, kPlain);
  pen.ArcTo(c2.x - c, -(c2.y + a), c2.x, -c2.y, t, 0, arcs, kPlain);
  pen.LineTo(-c, -a, true, kTrailing);
}

// ---- Rectangle and parallelogram -----------------------------------------------------------

namespace {

void DrawParallelogram(CPath& path, double len, double width, double t, double a) {
  const double tol = ProfileLinearTol();
  TPt3d p[4];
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
  pen.LineTo(in[1].x, in[1].y, true, kLeading);
  for (int i = 1; i <= 3; ++i) {
    pen.ArcTo(out[i].x, out[i].y, centre[i].x, centre[i].y, t, 0, arcs, kPlain);
    const int n = (i + 1) % 4;
    pen.LineTo(in[n].x, in[n].y, true, i == 3 ? kTrailing : kPlain);
  }
  pen.ArcTo(out[0].x, out[0].y, centre[0].x, centre[0].y, t, 0, arcs, kPlain);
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
    TPt3d q = At(d, 17.5, len);
    LineLineMeet(d, q, TPt3d{0, s / 2, 0}, TPt3d{len, s / 2, 0}, q);
    ProfilePen pen(path, d.x, -d.y);
    pen.ArcTo(d.x, d.y, 0, 0, t, 0, true, kNose);
    pen.LineTo(q.x, q.y, true, kLeading);
    pen.LineTo(len - t, s / 2, true, kPlain);
    pen.LineTo(len - t, -s / 2, true, kPlain);
    pen.LineTo(q.x, -q.y, true, kPlain);
    pen.LineTo(d.x, -d.y, true, kTrailing);
    return;
  }
  ProfilePen pen(path, 0, -t);
  pen.ArcTo(0, t, 0, 0, t, 0, true, kNose);
  pen.LineTo(len - t, t, true, kLeading);
  pen.LineTo(len - t, -t, true, kPlain);
  pen.LineTo(0, -t, true, kTrailing);
}

// ---- Cut-off -------------------------------------------------------------------------------

void QV_CutOffLT::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double tr = GetTipRad(true), s = GetSize(true), tw = GetTipWidth(true);
  const double fa = GetFaceAngle(), sa = GetSideAngle(), len = GetLen(true);
  const TPt3d o{0, 0, 0};
  const TPt3d a = At(o, fa, -tr);
  const TPt3d b = At(a, fa + 90, tw);
  const TPt3d n = At(o, sa - 90, tr);

  TPt3d cornerStart, cornerCentre, m;
  bool corner = false;
  double f = 0;
  if (std::fabs(tr) <= tol) {
    m = cornerStart = At(a, fa + 90, s / std::cos(fa * kDegToRad));
  } else {
    TPt3d onK;
    if (FilletTwoLines(a, b, TPt3d{-s, s - tr, 0}, TPt3d{len, s - tr, 0}, tr, cornerCentre,
                       cornerStart, onK)) {
      corner = true;
      f = std::min(cornerCentre.x, 0.0) - tr;
      // Where the corner's clockwise tangent takes the side angle.
      m = At(cornerCentre, 90 + sa, tr);
    } else {
      m = cornerStart = b;
    }
  }
  TPt3d d = At(m, sa, tw);
  const double y1 = (s - tw) / 2 - tr + tw;
  LineLineMeet(m, d, TPt3d{f + s, y1, 0}, TPt3d{f + len, y1, 0}, d);
  const TPt3d e{f + len, d.y, 0}, ff{f + len, d.y - tw, 0};
  const double tanSa = std::tan(sa * kDegToRad);
  const double gx = std::fabs(tanSa) <= 2.6e-7 ? d.x : (d.y - tw - n.y) / tanSa + n.x;

  ProfilePen pen(path, a.x, a.y);
  pen.LineTo(cornerStart.x, cornerStart.y, true, kTipFlat);
  if (corner) pen.ArcTo(m.x, m.y, cornerCentre.x, cornerCentre.y, tr, 0, tr > tol, kPlain);
  pen.LineTo(d.x, d.y, !IsDegenerate(pen.at(), d, tol), kLeading);
  pen.LineTo(e.x, e.y, true, kPlain);
  pen.LineTo(ff.x, ff.y, true, kPlain);
  pen.LineTo(gx, ff.y, true, kPlain);
  pen.LineTo(n.x, n.y, true, kTrailing);
  pen.ArcTo(a.x, a.y, 0, 0, tr, 0, tr > tol, kPlain);
}

// ---- Utility and form tools ----------------------------------------------------------------

void QV_UtilLT::CreateProfile(CPath& path) {
  // Every side is appended, even a degenerate one of a zero radius.
  const double r = GetRad(true), len = GetLen(true);
  ProfilePen pen(path, 0, 0);
  pen.LineTo(0, r, true, kPlain);
  pen.LineTo(len, r, true, kPlain);
  pen.LineTo(len, -r, true, kPlain);
  pen.LineTo(0, -r, true, kPlain);
  pen.LineTo(0, 0, true, kPlain);
}

void QV_3DFormLT::CreateProfile(CPath&) {
  // The form comes from exactly one selected solid; no solid can be selected yet.
  if (ToolSelectedSolidCount() != 1) {
    char text[256];
    KindName(text, true, kFormToolMessages, kOneSolidMessage);
    OK_Alert(text, "", "");
  }
}

// Outlines still to come: these kinds draw nothing, which the consumers treat as no profile.
void QV_GrooveLT::CreateProfile(CPath&) {}
void QV_ThreadNLT::CreateProfile(CPath&) {}
void QV_ThreadLLT::CreateProfile(CPath&) {}

}  // namespace QVTools
