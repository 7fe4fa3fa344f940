/*
 * Writes the centre and radius words of circular moves, reports the geometry of the current and
 * next element, and decides when an arc or spline is too small to be output as one. A word is
 * rounded first and then compared with the last written value kept in CodeState(). Writing a
 * centre word makes the remembered radius forgotten, and the reverse, so a change of style always
 * writes its first word. The flow hooks answer from the stepper states once InstallArcWordHooks
 * has run.
 */
#include "post/flow/arc_words.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_step_states.h"
#include "post/output/post_output.h"
#include "post/run/program_setup.h"

namespace PE = Korvanex::PostEngine;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool CentresAbsolute() {
  const auto& def = PE::PostFormPtr();
  return def && def->formInfo.arcFormat.absArcCenter && CodeState().AbsoluteMode;
}

double XYAngle(const TPt3d& t) {
  double a = std::atan2(t.y, t.x) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  // Reached when a tiny negative angle was lifted: -1e-20 + 360 is exactly 360.0 in double, and
  // becomes 0 here.
  if (a >= 360.0) a -= 360.0;
  return a;
}

double TangentAngle(const CFeature& f, double t) {
  TPt3d d;
  if (!f.tangent_at(t, d)) return 0.0;
  return XYAngle(d);
}

// The geometry of the element a feature-loop state stands on.
bool MoveOfState(int32_t state, PostMoveInfo& m) {
  if (!IsStepStateFilled(state)) return false;
  const CFeature& f = GetStepState(state).feat.feature;
  if (f.type != kFeatLine && f.type != kFeatRapid && f.type != kFeatCircle && f.type != kFeatArcThread &&
      f.type != kFeatSpline)
    return false;
  const TPt3d s = f.point_at(0.0), e = f.point_at(1.0);
  // Cleared only after the checks, so m is untouched when the answer is false. A tangent that
  // cannot be had leaves its direction at the default.
  m = PostMoveInfo{};
  m.start[0] = s.x, m.start[1] = s.y, m.start[2] = s.z;
  m.end[0] = e.x, m.end[1] = e.y, m.end[2] = e.z;
  TPt3d ds, de;
  if (f.tangent_at(0.0, ds)) m.startDir[0] = ds.x, m.startDir[1] = ds.y, m.startDir[2] = ds.z;
  if (f.tangent_at(1.0, de)) m.endDir[0] = de.x, m.endDir[1] = de.y, m.endDir[2] = de.z;
  m.startAngleDeg = FeatureStartAngle(f);
  m.endAngleDeg = FeatureEndAngle(f);
  Geom::Arc3D arc;
  if ((f.type == kFeatCircle || f.type == kFeatArcThread) && f.get_arc(arc)) {
    m.isArc = true;
    m.radius = arc.radius();
    m.sweepDeg = std::fabs(arc.angle());
    const TPt3d c = arc.cp();
    m.centre[0] = c.x, m.centre[1] = c.y, m.centre[2] = c.z;
  }
  return true;
}

}  // namespace

void ResetArcMemory(double value) {
  PostCodeState& c = CodeState();
  for (double& v : c.LastArcCentre) v = value;
  c.LastArcRadius = value;
}

void WriteModalWord(double x, const std::string& label, bool modal, double& memory) {
  // Rounding before the compare drops words that would print the same. Memory changes only when a
  // word is written, so small skipped steps still add up against the last output.
  const double v = PE::RoundByFormatName(x, label);
  if (modal && std::fabs(v - memory) <= 1e-12) return;
  Add(label, false);
  Add(PE::FormatRoundedByName(v, label).str(), false);
  memory = v;
}

void WriteArcCentreWord(double x, int32_t index, const std::string& label, bool modal) {
  if (index < 0 || index > 2) return;
  if (modal && !CentresAbsolute()) {
    // An incremental centre of 0 says nothing: it is left out, whatever was written before.
    if (std::fabs(PE::RoundByFormatName(x, label)) <= 1e-12) return;
    // A nonzero incremental centre is written even when it equals the last one.
    modal = false;
  }
  WriteModalWord(x, label, modal, CodeState().LastArcCentre[size_t(index)]);
  CodeState().LastArcRadius = kArcWordForgotten;
}

void WriteRadiusWord(double radius, const std::string& label, bool modal) {
  WriteModalWord(radius, label, modal, CodeState().LastArcRadius);
  for (double& c : CodeState().LastArcCentre) c = kArcWordForgotten;
}

double FeatureStartAngle(const CFeature& f) { return TangentAngle(f, 0.0); }
double FeatureEndAngle(const CFeature& f) { return TangentAngle(f, 1.0); }

// The chord is projected off the axis, taken as a unit vector, so the rise of a helix does not
// count. With radius 5 and chord 6, h is 100 - 36 = 64 and s is 5 - 4 = 1; a sweep above 180
// degrees gives 10 - 1 = 9.
double ArcHeight(const Geom::Arc3D& a) {
  const double r = a.radius();
  const TPt3d n = a.axis();
  TPt3d c = a.ep() - a.sp();
  const double along = Dot(c, n);
  c = {c.x - along * n.x, c.y - along * n.y, c.z - along * n.z};
  const double h = 4 * r * r - Dot(c, c);
  const double s = h <= 0 ? r : r - std::sqrt(h) / 2;
  return std::fabs(a.angle()) > 180.0 ? 2 * r - s : s;
}

bool IsCollapsedArc(const CFeature& f) {
  Geom::Arc3D arc;
  if (!f.get_arc(arc)) return false;
  PartMachiningPref pref;
  LoadPartMachiningPref(pref);
  if (pref.flags[0] && ArcHeight(arc) < 2 * xAccuracy) return true;
  // A full circle also starts and ends at one point, so wide arcs must leave before the end-point
  // test.
  if (std::fabs(arc.angle()) >= 180.0) return false;
  const PE::FormatPtr fx = PE::FormatByName("X");
  const double k = PostRun().unitFactor;
  const TPt3d s = arc.sp(), e = arc.ep();
  // Ends are compared in output units after rounding to the X format, which serves for Y as well.
  auto same = [&](double a, double b) { return std::fabs(PE::RoundToFormat(a * k, *fx) - PE::RoundToFormat(b * k, *fx)) <= 1e-12; };
  return same(s.x, e.x) && same(s.y, e.y);
}

bool IsCollapsedFeature(const CFeature& f) {
  switch (f.type) {
    case kFeatCircle:
    case kFeatArcThread:
      return IsCollapsedArc(f);
    case kFeatSpline:
      return f.length() < 4 * xAccuracy;
    default:
      return false;
  }
}

void InstallArcWordHooks() {
  // Starts from the installed hooks so that those set elsewhere stay in place.
  PostFlowHooks h = GetPostFlowHooks();
  h.CurrentMove = [](PostMoveInfo& m) { return MoveOfState(GetCurStepStateID(false, true), m); };
  h.NextMove = [](PostMoveInfo& m) { return MoveOfState(18, m); };
  h.CurrentMoveFeatureType = [](const char** markerName) {
    const CFeature& f = GetStepState(GetCurStepStateID(false, true)).feat.feature;
    if (markerName && f.type == kFeatMarker) *markerName = f.u.custom_feat.name;
    return int32_t(f.type);
  };
  SetPostFlowHooks(h);
}
