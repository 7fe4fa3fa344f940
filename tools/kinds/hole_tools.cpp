/*
 * Models the hole-making tools as variations on a common mill tool: each adds its own dimensions
 * and derives lengths and radii from them. Stored dimensions are in the tool's own units, and
 * getters scale them on request. Radius queries take a distance measured up from the tip, in part
 * units. When a tool replaces another, PreserveData carries over what fits, and the order of its
 * steps matters because later ones overwrite what the base classes copied.
 */
#include "tools/kinds/hole_tools.h"

#include <algorithm>
#include <cmath>

#include "tools/kinds/kind_cast.h"

namespace QVTools {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Compared with the tangent of the half tip angle, not with an angle. Below it, tangent times
// distance would give a radius near zero all along the cone, so the full radius is returned
// instead.
constexpr double kAngleTol = 0.00005;


std::unique_ptr<QV_MillShank> StraightShank(double r, qv_teToolUnits units) {
  auto shank = std::make_unique<QV_StraightShank>(r);
  shank->SetUnits(units);
  return shank;
}
}  // namespace

// ---- Drill ---------------------------------------------------------------------------------

QV_Drill::QV_Drill() : p_drill(std::make_unique<Drill>()) {
  SetShankObject(StraightShank(0.5, GetUnits()));
}

QV_Drill::QV_Drill(double tipAngle) : QV_Drill() { p_drill->tip_angle = tipAngle; }

// len serves as both flute length and overall length.
QV_Drill::QV_Drill(double tipAngle, double rad, double len)
    : QV_MillTool(rad, len, len), p_drill(std::make_unique<Drill>()) {
  p_drill->tip_angle = tipAngle;
  SetShankObject(StraightShank(0.5, GetUnits()));
}

QV_Drill::~QV_Drill() = default;

// On the cone the radius is the distance times the tangent of the half angle, capped at the tool
// radius. With a 118 degree tip, x = 1 gives tan 59 = 1.664.
double QV_Drill::GetRadAtVal(double x) const {
  const double r = GetRad(true);
  const double l = ConeLen();
  if (x < 0 || x > l) return r;
  const double t = std::tan(GetTipAngle() / 2 * kDegToRad);
  if (std::fabs(t) < kAngleTol) return r;
  return std::min(t * x, r);
}

void QV_Drill::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_Drill>(other)) p_drill->tip_angle = o->p_drill->tip_angle;
  // A type 6 tool keeps a copied angle only if the other tool is type 6 too; otherwise, and with
  // no other tool, it returns to 118.
  if (GetType() == 6 && (!other || other->GetType() != 6)) p_drill->tip_angle = 118;
  SetShankRad(GetRad(false));
  QV_MillTool::PreserveData(other);
}

QV_SpotDrill::QV_SpotDrill() { QV_Drill::SetTipAngle(90); }

void QV_SpotDrill::PreserveData(const QV_MarskTool* other) {
  QV_Drill::PreserveData(other);
  const auto* spot = As<QV_SpotDrill>(other);
  // Overrides the angle the drill step may have copied: a plain drill's 118 becomes 90 here.
  SetTipAngle(spot ? spot->GetTipAngle() : 90);
}

// ---- Centre drill --------------------------------------------------------------------------

QV_CenterDrill::QV_CenterDrill() : p_cdrill(std::make_unique<CDrill>()) {
  SetShankRad(1.1 * p_cdrill->pilot_rad);
}
QV_CenterDrill::~QV_CenterDrill() = default;

double QV_CenterDrill::GetPilotRad(bool inPartUnits) const {
  return ScaleValue(p_cdrill->pilot_rad, inPartUnits);
}
double QV_CenterDrill::GetPilotLen(bool inPartUnits) const {
  return ScaleValue(p_cdrill->pilot_len, inPartUnits);
}

// Height of the tip cone, in tool units. Pilot radius 1 with a 118 degree tip gives tan 31 =
// 0.601.
double QV_CenterDrill::GetTipLen() const {
  return p_cdrill->pilot_rad * std::tan((90 - GetTipAngle() / 2) * kDegToRad);
}

// The shoulder angle is measured from the axis, so 60 with radii 1 and 3 gives 2 / tan 60 = 1.155.
// At 0 the division would fail and from 90 up there is no usable slope, so the length is 0.
double QV_CenterDrill::ShoulderLen() const {
  const double d = p_cdrill->shoulder_angle;
  if (d == 0 || std::fabs(d) >= 90) return 0;
  return std::fabs(GetShoulderRad(false) - p_cdrill->pilot_rad) / std::tan(d * kDegToRad);
}

double QV_CenterDrill::GetFluteLen(bool inPartUnits) const {
  return ScaleValue(GetTipLen() + p_cdrill->pilot_len + ShoulderLen(), inPartUnits);
}

// Flute length is not stored: it is the sum of tip, pilot and shoulder. Only the pilot absorbs the
// change; with tip 0.601 and shoulder 1.155, a flute length of 5 makes the pilot 3.244.
void QV_CenterDrill::SetFluteLen(double len) { SetPilotLen(len - GetTipLen() - ShoulderLen()); }

double QV_CenterDrill::GetRadAtVal(double x) const {
  const double p = GetPilotRad(true), s = GetShoulderRad(true);
  if (x < 0) return p;
  const double fl = GetFluteLen(true);
  if (x > fl) return s;
  const double tip = ScaleValue(GetTipLen(), true);
  if (x < tip) return tip > 0 ? p * x / tip : p;
  const double pilotTop = tip + GetPilotLen(true);
  if (x <= pilotTop) return p;
  const double shoulder = fl - pilotTop;
  // Linear from pilot to shoulder radius; the test avoids dividing by a zero shoulder length.
  return shoulder > 0 ? p + (s - p) * (x - pilotTop) / shoulder : s;
}

void QV_CenterDrill::GetTileString(char* out) const {
  FormatToolNumber(out, 2 * GetShoulderRad(false), GetUnits() == kToolInch ? 3 : 2);
}

void QV_CenterDrill::PreserveData(const QV_MarskTool* other) {
  QV_Drill::PreserveData(other);
  if (auto* o = As<QV_CenterDrill>(other)) {
    *p_cdrill = *o->p_cdrill;
    QV_Drill::SetTipAngle(o->GetTipAngle());
    SetShankRad(o->GetShankRad(false));
  } else {
    QV_Drill::SetTipAngle(118);
    p_cdrill->shoulder_angle = 60;
  }
  SetShankType(0);
  // Runs for another centre drill as well, so the pilot radius copied above is replaced by that
  // tool's GetRad. The shank radius is taken only from a tool whose shank type is not 0.
  if (auto* o = As<QV_MillTool>(other)) {
    p_cdrill->pilot_rad = o->GetRad(false);
    if (o->GetShankType() != 0) SetShankRad(o->GetShankRad(false));
  }
}

// ---- Taps ----------------------------------------------------------------------------------

QV_Tap::QV_Tap() : p_tap(std::make_unique<Tap>()) { QV_Drill::SetTipAngle(180); }
QV_Tap::~QV_Tap() = default;

// Pitch is in millimetres per thread: 1.27 gives 20 threads per inch. Zero maps to zero in both
// directions, avoiding a division by zero.
double QV_Tap::GetTPI() const { return p_tap->pitch == 0 ? 0 : 25.4 / p_tap->pitch; }
void QV_Tap::SetTPI(double t) { SetPitch(t == 0 ? 0 : 25.4 / t); }

void QV_Tap::PreserveData(const QV_MarskTool* other) {
  QV_Drill::PreserveData(other);
  if (auto* o = As<QV_Tap>(other)) {
    *p_tap = *o->p_tap;
    SetTipAngle(o->GetTipAngle());
  } else {
    SetTipAngle(180);
  }
}

// ---- Countersink ---------------------------------------------------------------------------

QV_CounterSink::QV_CounterSink() : p_cs(std::make_unique<CounterSink>()) {
  QV_Drill::SetTipAngle(90);
}
QV_CounterSink::~QV_CounterSink() = default;

double QV_CounterSink::GetTaperLen(bool inPartUnits) const {
  return ScaleValue(p_cs->taper_length, inPartUnits);
}

// Derived, not stored: radius 5, taper length 3 and a 90 degree tip angle give a tip radius of 2.
double QV_CounterSink::GetTipRad(bool inPartUnits) const {
  const double h = GetTipAngle() / 2 * kDegToRad;
  return ScaleValue(GetRad(false) - std::tan(h) * p_cs->taper_length, inPartUnits);
}

// Keeps the taper length and moves the outer radius to reach the requested tip radius.
void QV_CounterSink::SetTipRad(double t) {
  const double h = GetTipAngle() / 2;
  if (h > 0 && h < 90) {
    SetRad(t + std::tan(h * kDegToRad) * p_cs->taper_length);
  } else {
    SetRad(t);
  }
}

void QV_CounterSink::SetRad(double r) {
  QV_Drill::SetRad(r);
  const double h = GetTipAngle() / 2;
  // With a 90 degree tip and taper length 3, setting radius 2 would put the tip at -1, so the
  // taper is shortened to 2.
  const double t = std::tan(h * kDegToRad);
  // The cone may not pass the axis: it ends there.
  if (r - t * p_cs->taper_length < 0 && h < 90) Store(p_cs->taper_length, r / t);
}

void QV_CounterSink::SetTaperLen(double len) {
  if (len == p_cs->taper_length) return;
  p_cs->taper_length = len;
  const double h = GetTipAngle() / 2;
  const double t = std::tan(h * kDegToRad);
  // The tip is worked out with the new length, so the radius stays put until the cone would pass
  // the axis, then grows. At 90 degrees and radius 5, length 3 keeps 5 while length 8 gives 8. The
  // drill's SetRad is called directly to bypass the taper trimming in this class.
  const double tip = std::max(0.0, GetRad(false) - t * len);
  QV_Drill::SetRad(h > 0 && h < 90 ? tip + t * len : tip);
  ChangedData();
}

void QV_CounterSink::SetTipAngle(double a) {
  QV_Drill::SetTipAngle(a);
  if (a >= 180) {
    SetTaperLen(0);
    SetTipRad(0);
  }
}

double QV_CounterSink::GetRadAtVal(double x) const {
  const double r = GetRad(true);
  const double l = ConeLen();
  if (x < 0 || x > l) return r;
  const double t = std::tan(GetTipAngle() / 2 * kDegToRad);
  if (std::fabs(t) < kAngleTol) return r;
  // The cone ends at R at the top of the taper.
  return std::min(t * x + r - t * l, r);
}

void QV_CounterSink::PreserveData(const QV_MarskTool* other) {
  const auto* cs = As<QV_CounterSink>(other);
  if (cs) p_cs->taper_length = cs->p_cs->taper_length;
  QV_Drill::PreserveData(other);
  // Set through the drill class to skip this class's own handling of angles from 180 up.
  QV_Drill::SetTipAngle(cs ? cs->GetTipAngle() : 90);
  auto* o = As<QV_MillTool>(other);
  // Comes last because SetRad trims the taper using the final angle and taper length.
  if (o && o->SyncShankNFluteRad()) SetRad(o->GetFluteRad(false));
}

// ---- Bores ---------------------------------------------------------------------------------

QV_Bore::QV_Bore() : p_bore(std::make_unique<Bore>()) {
  SetShankObject(StraightShank(0.5, GetUnits()));
}
QV_Bore::~QV_Bore() = default;

double QV_Bore::GetNonCuttingLen(bool inPartUnits) const {
  return ScaleValue(p_bore->non_cutting_tip_len, inPartUnits);
}

// A bore's flute length always follows its radius here; PreserveData restores that link after the
// base copy.
void QV_Bore::SetRad(double r) {
  QV_MillTool::SetRad(r);
  QV_MillTool::SetFluteLen(r);
}

void QV_Bore::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_Bore>(other)) *p_bore = *o->p_bore;
  QV_MillTool::PreserveData(other);
  QV_MillTool::SetFluteLen(GetRad(false));
}

QV_BackBore::QV_BackBore() : p_bbore(std::make_unique<BBore>()) {}
QV_BackBore::~QV_BackBore() = default;

double QV_BackBore::GetCuttingLen(bool inPartUnits) const {
  return ScaleValue(p_bbore->cutting_tip_len, inPartUnits);
}

void QV_BackBore::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_BackBore>(other)) *p_bbore = *o->p_bbore;
  QV_Bore::PreserveData(other);
}

void QV_BackBore::CreateShankProfile(CPath& path) {
  if (const QV_MillShank* shank = GetShank()) {
    // The shank profile is placed beyond the non-cutting tip, body and flute lengths added
    // together; without a shank the path is left untouched.
    shank->CreateProfile(&path, GetNonCuttingLen(true) + GetLen(true) + GetFluteLen(true));
  }
}

// ---- Reamer --------------------------------------------------------------------------------

QV_Reamer::QV_Reamer() : p_reamer(std::make_unique<Reamer>()) {
  SetShankObject(StraightShank(0.5, GetUnits()));
  auto options = CreateMillOptions(1);
  options->SetUnits(GetUnits());
  SetOptionsObject(std::move(options));
}

// The fifth argument is ignored. The shank takes the cutting radius, unlike the default reamer's
// 0.5.
QV_Reamer::QV_Reamer(double rad, double fluteLen, double ncLen, double ncRad, double, double len)
    : QV_MillTool(rad, fluteLen, len), p_reamer(std::make_unique<Reamer>()) {
  p_reamer->non_cutting_tip_len = ncLen;
  p_reamer->non_cutting_tip_rad = ncRad;
  SetShankObject(StraightShank(rad, GetUnits()));
  auto options = CreateMillOptions(1);
  options->SetUnits(GetUnits());
  SetOptionsObject(std::move(options));
}

QV_Reamer::~QV_Reamer() = default;

double QV_Reamer::GetNonCuttingLen(bool inPartUnits) const {
  return ScaleValue(p_reamer->non_cutting_tip_len, inPartUnits);
}
double QV_Reamer::GetNonCuttingRad(bool inPartUnits) const {
  return ScaleValue(p_reamer->non_cutting_tip_rad, inPartUnits);
}

void QV_Reamer::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_Reamer>(other)) {
    *p_reamer = *o->p_reamer;
  } else {
    *p_reamer = Reamer{};
  }
  QV_MillTool::PreserveData(other);
}

}  // namespace QVTools
