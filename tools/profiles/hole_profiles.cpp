// Outlines of the hole-making tools: lines only, drawn directly in the finished frame (X along
// the axis from the tip, Y radial on both sides, clockwise). The drill, centre-drill and tap
// outlines mark the edges next to the tip.
#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/kinds/hole_tools.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// r·cos(a/2)/sin(a/2): the length of a cone of tip angle a over radius r; 0 when the half
// angle's sine or cosine is too small to divide by.
double ConeLength(double r, double tipAngle) {
  const double h = tipAngle / 2 * kDegToRad;
  const double c = std::cos(h), s = std::sin(h);
  if (std::fabs(c) < kProfileTol || std::fabs(s) < kProfileTol) return 0;
  return r * c / s;
}

double Dist(const TPt3d& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// The rectangle of a boring bar or reamer from the tip up to fl.
void DrawBar(CPath& path, double r, double fl, double tol, bool anyMove) {
  ProfilePen pen(path, 0, -r);
  auto moves = [&](double x, double y) {
    return anyMove ? !IsDegenerate(pen.at(), TPt3d{x, y, 0}, tol) : Dist(pen.at(), x, y) > tol;
  };
  pen.LineTo(0, r, 2 * r > tol);
  pen.LineTo(fl, r, moves(fl, r));
  pen.LineTo(fl, -r);
  pen.LineTo(0, -r, moves(0, -r));
}

}  // namespace

void QV_Bore::CreateProfile(CPath& path) {
  DrawBar(path, GetRad(true), GetFluteLen(true), ProfileLinearTol(), false);
}

void QV_Reamer::CreateProfile(CPath& path) {
  // The draft angle does not change the reamer's outline.
  DrawBar(path, GetRad(true), GetFluteLen(true), kProfileTol, true);
}

void QV_Drill::CreateProfile(CPath& path) { DrawDrillOutline(path); }

void QV_Drill::DrawDrillOutline(CPath& path) {
  const double fr = GetFluteRad(true), fl = GetFluteLen(true), tr = GetTipRad(true);
  const double tol = ProfileLinearTol();
  const double f = ConeLength(fr - tr, GetTipAngle());
  ProfilePen pen(path, 0, -tr);
  if (tr > kProfileTol) {
    pen.LineTo(0, tr, true, ProfileStyle{kTipFlatMark, false});
  } else {
    pen.MoveTo(0, 0);
  }
  pen.LineTo(f, fr, true, kLeadingEdge);
  if (f < fl) pen.LineToNd(fl, fr, tol, kPlainEdge);
  pen.LineTo(f < fl ? fl : f, -fr, true, kPlainEdge);
  if (f < fl) pen.LineToNd(f, -fr, tol, kPlainEdge);
  pen.LineTo(0, -tr, true, kTrailingEdge);
}

void QV_CenterDrill::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double pr = GetPilotRad(true), sr = GetShoulderRad(true);
  const double fl = GetFluteLen(true), pl = GetPilotLen(true);
  const double o = ConeLength(pr, GetTipAngle());
  // The shoulder's chamfer: its surface makes the draft angle with the axis.
  double t = 0;
  {
    const double d = GetDraftAngle() * kDegToRad;
    const double c = std::cos(d), s = std::sin(d);
    if (std::fabs(c) >= kProfileTol && std::fabs(s) >= kProfileTol) t = std::fabs(sr - pr) * c / s;
  }
  ProfilePen pen(path, 0, 0);
  pen.LineToNd(o, pr, tol, kLeadingEdge);
  pen.LineToNd(o + pl, pr, tol, kPlainEdge);
  if (std::fabs(pr - sr) <= tol) {
    pen.LineToNd(fl, pr, tol, kPlainEdge);
  } else {
    pen.LineTo(o + pl + t, sr, true, kPlainEdge);
  }
  pen.LineToNd(pen.at().x, -pen.at().y, tol, kPlainEdge);
  pen.LineToNd(o + pl, -pr, tol, kPlainEdge);
  pen.LineToNd(o, -pr, tol, kPlainEdge);
  pen.LineToNd(0, 0, tol, kTrailingEdge);
}

void QV_Tap::CreateProfile(CPath& path) {
  const double tol = ProfileLinearTol();
  const double fr = GetFluteRad(true), fl = GetFluteLen(true), tr = GetTipRad(true);
  const double ncl = GetNonCuttingLen(true);
  const double l = ConeLength(fr - tr, GetTipAngle());
  const double r = GetRadAtVal(ncl);
  ProfilePen pen(path, 0, 0);
  if (fr - r > kProfileTol) {
    pen.LineToNd(ncl, r, tol, kLeadingEdge);
    pen.LineTo(l, fr, true, kPlainEdge);
    pen.LineTo(fl, fr, true, kPlainEdge);
    pen.LineTo(fl, -fr, true, kPlainEdge);
    pen.LineTo(l, -fr, true, kPlainEdge);
    pen.LineTo(ncl, -r, true, kPlainEdge);
    pen.LineToNd(0, 0, tol, kTrailingEdge);
  } else {
    pen.LineTo(l, fr, true, kLeadingEdge);
    pen.LineTo(fl, fr, true, kPlainEdge);
    pen.LineTo(fl, -fr, true, kPlainEdge);
    pen.LineTo(l, -fr, true, kPlainEdge);
    pen.LineTo(0, 0, true, kTrailingEdge);
  }
}

}  // namespace QVTools
