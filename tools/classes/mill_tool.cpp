/*
 * Holds a milling tool's sizes and keeps its shank and options in step with them. Most setters
 * store a raw value in the tool's units, and getters scale it on request. A radius set through
 * SetRad is handed on to the shank unless options are on, and SetUnits passes the units to shank
 * and options because raw values move between these objects unconverted. Tip radius, shank length
 * and the radius at a height are not stored but worked out from the other values.
 */
#include "tools/classes/mill_tool.h"

#include <algorithm>
#include <cmath>

#include "geometry/machine_def_seam.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"

namespace QVTools {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// In degrees; a draft this small counts as none, so the tip calculations never divide by a tangent
// near zero.
constexpr double kAngleTol = 0.00005;
constexpr int16_t kMillTypeNames = 519;
}  // namespace

QV_MillTool::QV_MillTool() : p_mt(std::make_unique<MillTool>()) {}

// Flutes over the whole length leave a shank length of 0.
QV_MillTool::QV_MillTool(double rad, double len) : QV_MillTool(rad, len, len) {}

QV_MillTool::QV_MillTool(double rad, double fluteLen, double len) : QV_MillTool() {
  p_mt->flute_rad = rad;
  p_mt->flute_len = fluteLen;
  p_mt->tool_len = len;
  p_mt->stick_out_len = 1.0;
  p_mt->crc_offset = 0;
}

QV_MillTool::~QV_MillTool() = default;

void QV_MillTool::ShankFollowsRadius(double r) {
  if (!p_shank) return;
  // Matches tapered and stepped shanks alike, as both derive from this class.
  if (auto* adv = dynamic_cast<QV_MillAdvShank*>(p_shank.get())) {
    // The neck sits directly above the flutes.
    adv->SetNeckRad(r);
  } else {
    p_shank->SetRad(r);
  }
}

// The flag alone is not enough: PreserveData can copy a set flag into a tool that has no options
// object.
bool QV_MillTool::GetOptions() const { return SupportOptions() && p_options && p_mt->bOptions; }

void QV_MillTool::SetOptions(bool on) {
  if (!SupportOptions() || !p_options || p_mt->bOptions == on) return;
  p_mt->bOptions = on;
  p_options->SetUnits(GetUnits());
  // SetRad leaves the shank alone while options are on, so a straight shank may have fallen
  // behind. Switching either way brings it back to the tool's radius.
  if (SyncShankNFluteRad() && p_shank && p_shank->GetType() == 0) p_shank->SetRad(GetRad(false));
  ChangedData();
}

double QV_MillTool::GetRad(bool inPartUnits) const { return ScaleValue(p_mt->flute_rad, inPartUnits); }
double QV_MillTool::GetFluteRad(bool inPartUnits) const { return GetRad(inPartUnits); }
// Unlike SetRad, this does not move the shank.
void QV_MillTool::SetFluteRad(double r) { Store(p_mt->flute_rad, r); }

void QV_MillTool::SetRad(double r) {
  if (r == p_mt->flute_rad) return;
  p_mt->flute_rad = r;
  // The shank is updated before the tool's own notice goes out, so listeners to that notice find
  // both radii in agreement.
  if (!GetOptions() && p_shank && SyncShankNFluteRad()) ShankFollowsRadius(r);
  ChangedData();
}

void QV_MillTool::SetNumFlutes(int32_t n) { Store(p_mt->flutes, n); }
double QV_MillTool::GetLen(bool inPartUnits) const { return ScaleValue(p_mt->tool_len, inPartUnits); }
void QV_MillTool::SetLen(double len) { Store(p_mt->tool_len, len); }
double QV_MillTool::GetFluteLen(bool inPartUnits) const {
  return ScaleValue(p_mt->flute_len, inPartUnits);
}
void QV_MillTool::SetFluteLen(double len) { Store(p_mt->flute_len, len); }

double QV_MillTool::GetDraftAngle() const {
  if (!GetOptions()) return 0;
  auto* taper = dynamic_cast<const QV_TaperMillOptions*>(p_options.get());
  return taper ? taper->GetTaperAngle() : 0;
}

void QV_MillTool::SetDraftAngle(double a) {
  if (!GetOptions()) return;
  auto* taper = dynamic_cast<QV_TaperMillOptions*>(p_options.get());
  if (!taper || taper->GetTaperAngle() == a) return;
  taper->SetTaperAngle(a);
  ChangedData();
}

double QV_MillTool::GetTopCornerRad(bool inPartUnits) const {
  if (!SupportOptions() || !GetOptions()) return 0;
  if (auto* tc = dynamic_cast<const QV_TopCornerOptions*>(p_options.get())) {
    return tc->GetTopCornerRad(inPartUnits);
  }
  if (auto* tcd = dynamic_cast<const QV_TCRNDraftOptions*>(p_options.get())) {
    return tcd->GetTopCornerRad(inPartUnits);
  }
  return 0;
}

void QV_MillTool::SetTopCornerRad(double r) {
  if (!p_options || !SupportOptions() || !GetOptions()) return;
  if (auto* tc = dynamic_cast<QV_TopCornerOptions*>(p_options.get())) {
    if (tc->GetTopCornerRad(false) == r) return;
    tc->SetTopCornerRad(r);
    ChangedData();
  } else if (auto* tcd = dynamic_cast<QV_TCRNDraftOptions*>(p_options.get())) {
    if (tcd->GetTopCornerRad(false) == r) return;
    tcd->SetTopCornerRad(r);
    ChangedData();
  }
}

double QV_MillTool::GetTipRad(bool inPartUnits) const {
  const double r = GetRad(inPartUnits);
  if (!SupportOptions() || !GetOptions()) return r;
  const double d = GetDraftAngle();
  if (std::fabs(d) <= kAngleTol) return r;
  // A positive draft narrows the tool towards the tip: radius 0.5, flute length 1 and 5 degrees
  // give about 0.4125.
  return r - std::tan(d * kDegToRad) * GetFluteLen(inPartUnits);
}

void QV_MillTool::SetTipRad(double t) {
  if (!SupportOptions() || !GetOptions()) return;
  const double d = GetDraftAngle();
  // Without a draft no flute length could change the tip radius, so the request is ignored.
  if (std::fabs(d) <= kAngleTol) return;
  const double a = d * kDegToRad;
  const double r = GetRad(false);
  double f;
  if (GetType() == 2) {
    // A ball end: the tip radius is that of the ball where the draft starts.
    f = (r - std::cos(a) * t) / std::tan(a) - std::sin(a) * t + t;
  } else {
    f = (r - t) / std::tan(a);
  }
  SetFluteLen(f);
}

// From the top down, the height falls on the top corner arc, the sloped side or the bottom corner
// arc; heights outside the flutes give the full radius.
double QV_MillTool::GetRadAtVal(double x) const {
  const double r = GetRad(true);
  const double f = GetFluteLen(true);
  if (x < 0 || x > f) return r;
  double d = 0;
  double t = 0;
  if (GetOptions()) {
    d = GetDraftAngle();
    t = GetTopCornerRad(true);
  }
  double s = std::sin(d * kDegToRad);
  double c = std::cos(d * kDegToRad);
  // Near 90 degrees s / c would blow up, so the side is treated as straight.
  if (std::fabs(c) < 0.00005) {
    s = 0;
    c = 1;
  }
  const double cr = GetCornerRad(true);
  // Where the top corner arc meets the side.
  const double g = f - (s + 1) * t;
  if (x >= g) {
    const double dz = x - f + t;
    // With r 0.5, f 1, t 0.1 and no draft the arc starts at height 0.9 with radius 0.5 and ends at
    // height 1 with 0.4. The max keeps rounding errors from putting a negative number under the
    // root.
    return r - t + std::sqrt(std::max(0.0, t * t - dz * dz));
  }
  // The side's radius at height g, equal to the arc's there, so the two pieces join without a
  // jump.
  const double r2 = r - (1 - c) * t;
  // Height at which the bottom corner arc meets the side.
  const double h = (1 - s) * cr;
  if (x >= h) return r2 - (g - x) * s / c;
  const double dz = cr - x;
  // The side's radius at h, less cr * c, is the arc's centre. With r 0.5, cr 0.1 and no draft,
  // height 0 gives 0.4 and height 0.05 about 0.487.
  return r2 - (g - h) * s / c - cr * c + std::sqrt(std::max(0.0, cr * cr - dz * dz));
}

void QV_MillTool::CreateShankProfile(CPath& path) {
  // Flutes as long as the tool leave a length of 0, for which the shank draws nothing.
  if (p_shank) p_shank->CreateProfile(&path, GetLen(true) - GetFluteLen(true));
}

qv_teShankType QV_MillTool::GetShankType() const { return p_shank ? p_shank->GetType() : -99; }

void QV_MillTool::SetShankType(qv_teShankType type) {
  if (p_shank && p_shank->GetType() == type) return;
  // A centre drill only ever has a straight shank.
  const qv_teShankType made = GetType() == 7 ? 0 : type;
  // The old shank lives until the new one has copied from it. An unknown type yields null and
  // leaves the tool without a shank.
  p_shank = CreateMillShank(made, p_shank.get());
  if (p_shank) {
    // A shank made without a source starts in inches, whatever the tool uses.
    p_shank->SetUnits(GetUnits());
    if (SyncShankNFluteRad() && !GetOptions()) ShankFollowsRadius(GetRad(false));
  }
  ChangedData();
}

double QV_MillTool::GetShankRad(bool inPartUnits) const {
  return p_shank ? p_shank->GetRad(inPartUnits) : 0;
}

void QV_MillTool::SetShankRad(double r) {
  // No ChangedData here: the shank sends the notice for its own change.
  if (p_shank) p_shank->SetRad(r);
}

double QV_MillTool::GetShankLen(bool inPartUnits) const {
  return p_shank ? ScaleValue(p_mt->tool_len - p_mt->flute_len, inPartUnits) : 0;
}

void QV_MillTool::SetShankLen(double len) {
  // Shank length is the overall length less the flutes, so the overall length moves: flutes 1 and
  // len 1.5 make it 2.5.
  if (p_shank) Store(p_mt->tool_len, len + p_mt->flute_len);
}

double QV_MillTool::GetTopShankLen(bool inPartUnits) const {
  if (!p_shank) return 0;
  double len = p_mt->tool_len - p_mt->flute_len;
  if (auto* tapered = dynamic_cast<const QV_TaperedShank*>(p_shank.get())) {
    len -= tapered->GetTaperLen(false);
  } else if (auto* stepped = dynamic_cast<const QV_SteppedShank*>(p_shank.get())) {
    len -= stepped->GetNeckLen(false);
  }
  // Subtracted in stored units and scaled once, which relies on shank and tool sharing units.
  return ScaleValue(len, inPartUnits);
}

int32_t QV_MillTool::GetCRCOffset() const { return OffsetFromStored(p_mt->crc_offset); }
void QV_MillTool::SetCRCOffset(int32_t n) { StoreOffset(p_mt->crc_offset, n); }

int32_t QV_MillTool::GetRawCRCOffset() const {
  return p_mt->crc_offset == kNoOffset ? 0 : p_mt->crc_offset;
}

double QV_MillTool::GetHolderID() const {
  return p_mt->holder_type != 0 ? 0 : QV_MarskTool::GetHolderID();
}

qv_teToolHolderType QV_MillTool::GetCustomHolderType() const {
  if (p_mt->holder_type == 2) return 0;
  if (p_mt->holder_type == 0) return 3;
  const qv_teToolHolderType t = QV_MarskTool::GetCustomHolderType();
  // A holder modelled by a solid that no longer exists.
  if (t == 4 && ToolPartIsOpen() && !ToolHolderSolidExists(GetCustomHolderSolidRef())) return 0;
  return t;
}

double QV_MillTool::GetStickOutLen(bool inPartUnits) const {
  return ScaleValue(p_mt->stick_out_len, inPartUnits);
}

void QV_MillTool::SetStickOutLen(double len) {
  // Differences up to 0.00005 for an inch part, or 0.00127 for a metric one, are dropped without a
  // notice.
  if (std::fabs(len - p_mt->stick_out_len) <= ToolPartUnitTolerance()) return;
  p_mt->stick_out_len = len;
  ChangedData();
}

void QV_MillTool::SetUnits(qv_teToolUnits units) {
  QV_MarskTool::SetUnits(units);
  if (p_shank) p_shank->SetUnits(units);
  if (p_options) p_options->SetUnits(units);
  // The holder offset: the gauge length of the spindle holding the current tool plus the
  // stick-out, both in the new units (the table keeps inches).
  const QV_MarskTool* current = GetTool(GetCurrentToolNumber());
  const int32_t backend = GetTGBackend(current ? current->GetTG() : 0);
  SetCustomHolderOffset(GetHolderGaugeLen(backend, units == kToolMM) + GetStickOutLen(false));
}

void QV_MillTool::PreserveData(const QV_MarskTool* other) {
  if (auto* o = dynamic_cast<const QV_MillTool*>(other)) {
    *p_mt = *o->p_mt;
    if (p_options && o->p_options) p_options->PreserveData(o->p_options.get());
    if (p_shank) {
      if (o->p_shank) {
        if (p_shank->GetType() != o->p_shank->GetType()) SetShankType(o->p_shank->GetType());
        // Tested again because SetShankType may have left no shank.
        if (p_shank) p_shank->PreserveData(o->p_shank.get());
      }
      // Copying the shank overwrote its radius, so it is matched to the tool's again.
      if (SyncShankNFluteRad()) ShankFollowsRadius(GetRad(false));
    }
  }
  QV_MarskTool::PreserveData(other);
  // Comes after the base copy so that the shank ends with the units the tool now reports, not
  // those of its source.
  if (p_shank) p_shank->SetUnits(GetUnits());
}

void QV_MillTool::GetTileString(char* out) const {
  // The tile gets the diameter in the tool's own units: radius 0.25 is passed as 0.5.
  FormatToolNumber(out, 2 * GetRad(false), GetUnits() == kToolInch ? 3 : 2);
}

// Each text lives in its own buffer until the next call of the same operation.
const char* QV_MillTool::GetTypeString() const {
  // Shared by all mill tools, so a call on another tool overwrites the text too.
  static char text[256];
  return KindName(text, GetType() <= 500, kMillTypeNames, GetType() + 1);
}

const char* QV_MillTool::GetPostTypeString() const {
  static char text[256];
  // Only the limit differs from GetTypeString: type 300 passes there but not here.
  return KindName(text, GetType() <= 100, kMillTypeNames, GetType() + 1);
}

}  // namespace QVTools
