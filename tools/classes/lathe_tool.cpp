/*
 * Resolves where a turning tool's holder values come from and keeps its insert angle in step with
 * them. GetHolderType turns the stored holder source into the effective one. For sources 0 and 1
 * the holder getters ask the holder services; otherwise they use the tool's own record or a
 * neutral value. The insert angle is stored, while the lead angle is computed from it, the tip
 * half angle and the cutting direction; setting a lead solves back for the insert angle. Changing
 * the holder source, orientation or kind can rewrite that angle, so the new state is stored before
 * the angle is derived.
 */
#include "tools/classes/lathe_tool.h"

#include <cmath>
#include <stdexcept>

#include "geometry/machine_def_seam.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/classes/tool_services.h"

namespace QVTools {

namespace {
constexpr int16_t kLathePostTypeNames = 521;
constexpr int16_t kLatheTypeNames = 522;

bool IsGrooveOrCutOff(int32_t t) { return t == 210 || t == 211; }
// Kinds whose lead angle is the insert angle itself: grooves, cut-offs, N-type threading tools
// and the form tools.
bool LeadIsInsertAngle(int32_t t) { return t == 210 || t == 211 || t == 212 || t == 215 || t == 216; }
}  // namespace

// Three linear scales that meet at their limits: 0.25 gives 7 and 1 gives 19 from either side. A
// 12.7 mm size becomes 0.5 inch, so 16 * 0.5 + 3 = 11. Halves round away from zero.
qv_teLTlSize LatheSizeCode(double size, qv_teToolUnits units) {
  const double d = units == kToolInch ? size : size / 25.4;
  double v;
  if (d < 0.25) {
    v = 32 * d - 1;
  } else if (d < 1) {
    v = 16 * d + 3;
  } else {
    v = 8 * d + 11;
  }
  double code = v >= 0 ? std::floor(v + 0.5) : std::floor(v - 0.5);
  // NaN fails both size comparisons and arrives here through the last scale. It becomes 0, and the
  // limits below keep the conversion to int64_t within range, where it would otherwise be
  // undefined.
  if (!std::isfinite(code)) code = 0;
  if (code > 1e15) code = 1e15;
  if (code < -1e15) code = -1e15;
  // The code is kept in 16 bits.
  return static_cast<qv_teLTlSize>(static_cast<uint16_t>(static_cast<int64_t>(code)));
}

QV_LatheTool::QV_LatheTool() : p_lt(std::make_unique<LatheTool>()) {}
// The record starts with holder source 1, under which GetInsertAngle would ask the holder and
// ignore the angle given here. Source 2 makes the stored angle count.
QV_LatheTool::QV_LatheTool(double insertAngle) : QV_LatheTool() {
  p_lt->insert_angle = insertAngle;
  p_lt->holder_type = 2;
}
QV_LatheTool::~QV_LatheTool() = default;

// Tests the effective source, so kinds 215 to 217 are never database holders, even while 0 or 1 is
// stored.
bool QV_LatheTool::IsDBHolder() const {
  const qv_LTlHolderType t = GetHolderType();
  return t == 0 || t == 1;
}

bool QV_LatheTool::CanBeObtuse() const {
  const int32_t t = GetType();
  return t == 200 || t == 209 || t == 218;
}

bool QV_LatheTool::HolderDataWritable() const { return !IsDBHolder() && GetHolderType() != 4; }

double QV_LatheTool::DBLength(double inches) const {
  return GetUnits() == kToolInch ? inches : inches * 25.4;
}

// Kinds 215 and 216 accept only sources 2 and 3, and kind 217 none but 4. The stored source is
// left alone: a 215 tool storing 1 reports 4, and 1 applies again if the record is copied to a
// kind without this limit.
qv_LTlHolderType QV_LatheTool::GetHolderType() const {
  const int32_t t = GetType();
  const qv_LTlHolderType stored = p_lt->holder_type;
  if (t == 215 || t == 216) return stored == 2 || stored == 3 ? stored : 4;
  if (t == 217) return 4;
  return stored;
}

// The source is stored first because UpdateInsertAngle and the setters it calls read it back; with
// the old database source still in place they would refuse. Changing to 0, 1 or 3 leaves the
// stored insert angle as it was.
void QV_LatheTool::SetHolderType(qv_LTlHolderType t) {
  if (t == p_lt->holder_type) return;
  p_lt->holder_type = t;
  if (t == 4 || t == 2) UpdateInsertAngle();
  if (t == 4 && GetType() == 203) ResetIncludedAngle();
  ChangedData();
}

// A custom holder of type 4 counts only while its solid exists; without it the tool reports 0.
qv_teToolHolderType QV_LatheTool::GetCustomHolderType() const {
  if (GetHolderType() == 2) return 0;
  if (IsDBHolder()) return 3;
  const qv_teToolHolderType t = QV_MarskTool::GetCustomHolderType();
  if (t == 4 && !ToolHolderSolidExists(GetCustomHolderSolidRef())) return 0;
  return t;
}

double QV_LatheTool::GetInsertAngle() const {
  if (IsDBHolder()) return GetLHolderInsertAngle(GetHolderID());
  return p_lt->insert_angle;
}

bool QV_LatheTool::SetInsertAngle(double a) {
  if (IsDBHolder()) return false;
  return Store(p_lt->insert_angle, a);
}

qv_teLTlSize QV_LatheTool::GetSizeEnum() const { return LatheSizeCode(GetSize(false), GetUnits()); }

int32_t QV_LatheTool::GetIndex() const {
  // Matching never changes the tool; the catalogue operations take it as it is.
  return FindInsertForTool(const_cast<QV_LatheTool*>(this));
}

int32_t QV_LatheTool::SetValuesFromIndex(int32_t index) { return SetToolFromInsert(this, index); }

// A negative index means that no catalogue record fits. A tool that already has one is left
// unchanged.
void QV_LatheTool::MatchFromDB() {
  if (GetIndex() >= 0) return;
  MatchToolFromCatalogue(this);
}

void QV_LatheTool::InitValuesFromDB() {
  const int32_t t = GetType();
  if (t == 215 || t == 216 || t == 217) return;
  const int32_t id = FirstInsertForTool(this);
  if (id >= 0) CopyInsertRecordToTool(id, this);
}

bool QV_LatheTool::GetCutXPlus() const { return IsMultiTaskMachine() ? p_lt->cut_x_plus : true; }
double QV_LatheTool::GetBAngle() const { return TGSupportsBAngle(GetTG()) ? p_lt->rot_b_angle : 0; }
double QV_LatheTool::GetSetupAngle() const {
  return TGSupportsSetupAngle(GetTG()) ? p_lt->setup_angle : 0;
}

double QV_LatheTool::GetHolderDataMaxPlungeAngle() const {
  if (IsDBHolder()) return GetLHolderMaxPlungeAngle(GetHolderID());
  if (GetHolderType() == 4) return 0.5;
  return p_lt->holder_data.modify_max_plunge ? p_lt->holder_data.max_plunge_angle : 0.5;
}
bool QV_LatheTool::SetHolderDataMaxPlungeAngle(double a) {
  return StoreHolderData(p_lt->holder_data.max_plunge_angle, a);
}

bool QV_LatheTool::GetHolderDataAllowToolBlock() const {
  if (!HolderDataWritable()) return false;
  return p_lt->holder_data.allow_adapater_block;
}
bool QV_LatheTool::SetHolderDataAllowToolBlock(bool on) {
  return StoreHolderData(p_lt->holder_data.allow_adapater_block, on);
}

// For a database holder the flag is inferred from the angle: 0.5, the value that stands for an
// unmodified plunge elsewhere, reads as false.
bool QV_LatheTool::GetHolderDataModifyMaxPlunge() const {
  if (IsDBHolder()) return GetLHolderMaxPlungeAngle(GetHolderID()) != 0.5;
  if (GetHolderType() == 4) return false;
  return p_lt->holder_data.modify_max_plunge;
}
bool QV_LatheTool::SetHolderDataModifyMaxPlunge(bool on) {
  return StoreHolderData(p_lt->holder_data.modify_max_plunge, on);
}

bool QV_LatheTool::SetHolderDataFDim(double v) { return StoreHolderData(p_lt->holder_data.f_dim, v); }
// Database lengths are in inches and go through DBLength, so 0.35 becomes 8.89 for a metric tool.
// The tool's own value is already in its units and counts only while a tool block is allowed;
// otherwise the result is 0.
double QV_LatheTool::GetHolderDataFDim(bool inPartUnits) const {
  double v;
  if (IsDBHolder()) {
    v = DBLength(GetLHolderFDimOfTool(this));
  } else {
    v = GetHolderDataAllowToolBlock() ? p_lt->holder_data.f_dim : 0;
  }
  return ScaleValue(v, inPartUnits);
}

bool QV_LatheTool::SetHolderDataShankSize(double v) {
  return StoreHolderData(p_lt->holder_data.shank, v);
}
double QV_LatheTool::GetHolderDataShankSize(bool inPartUnits) const {
  double v;
  if (IsDBHolder()) {
    v = DBLength(GetLHolderShankOfTool(this));
  } else {
    v = GetHolderDataAllowToolBlock() ? p_lt->holder_data.shank : 0;
  }
  return ScaleValue(v, inPartUnits);
}

bool QV_LatheTool::SetHolderDataGageTipRad(double v) {
  if (!HolderDataWritable()) return false;
  Store(p_lt->holder_data.gage_tip_rad, v);
  return true;  // also when the value was already stored
}
double QV_LatheTool::GetHolderDataGageTipRad(bool inPartUnits) const {
  if (IsDBHolder()) return ScaleValue(DBLength(GetLHolderGageTipRad(GetHolderID())), inPartUnits);
  // Without a tool block the insert's own tip radius gauges the tool.
  if (!GetHolderDataAllowToolBlock()) return GetTipRad(inPartUnits);
  return ScaleValue(p_lt->holder_data.gage_tip_rad, inPartUnits);
}

// With insert angle 45, tip half angle 40 and direction 1, the lead is 45 + 90 - 40 = 95.
// SetHolderDataLeadAngle holds the inverse of each case, so the two must change together.
double QV_LatheTool::GetHolderDataLeadAngle() const {
  const double ia = GetInsertAngle();
  if (LeadIsInsertAngle(GetType())) return ia;
  const double th = GetTipHalfAngle();
  switch (GetHolderDataCutDir()) {
    case 0: return ia - th;
    case 1: return ia + 90 - th;
    case 2: return 180 - ia - th;
    default: return ia;
  }
}

bool QV_LatheTool::SetHolderDataLeadAngle(double lead) {
  if (!HolderDataWritable()) return false;
  double ia = lead;
  if (!LeadIsInsertAngle(GetType())) {
    const double th = GetTipHalfAngle();
    switch (GetHolderDataCutDir()) {
      case 0: ia = th + lead; break;
      case 1: ia = th + lead - 90; break;
      case 2: ia = 180 - lead - th; break;
      default: break;
    }
  }
  return SetInsertAngle(ia);
}

// The lead has to be read before the direction changes, since it is computed from both. Going from
// direction 1 to 0 with half angle 40 and insert angle 45, the lead of 95 is kept and the insert
// angle becomes 40 + 95 = 135.
bool QV_LatheTool::SetHolderDataCutDir(qv_tePrimaryCuttingDir d) {
  if (IsDBHolder()) return false;
  if (d != p_lt->holder_data.cutting_dir) {
    // The lead stays; the insert angle moves.
    const double lead = GetHolderDataLeadAngle();
    p_lt->holder_data.cutting_dir = d;
    SetHolderDataLeadAngle(lead);
    ChangedData();
  }
  return true;
}

qv_tePrimaryCuttingDir QV_LatheTool::GetHolderDataCutDir() const {
  if (IsDBHolder()) return GetLHolderCutDir(GetHolderID());
  return p_lt->holder_data.cutting_dir;
}

bool QV_LatheTool::SetHolderDataDimType(qv_teHolderDimType t) {
  return StoreHolderData(p_lt->holder_data.dim_type, t);
}
qv_teHolderDimType QV_LatheTool::GetHolderDataDimType() const {
  const qv_LTlHolderType src = GetHolderType();
  if (src == 0) return 0;
  if (src == 1) return 1;
  return p_lt->holder_data.dim_type;
}

bool QV_LatheTool::SetCustomHolderAttachment(qv_teLHolderDef def) {
  return StoreHolderData(p_lt->custom_holder_data.holder_def, def);
}

bool QV_LatheTool::GetHolderDataUseObtuse() const {
  if (!CanBeObtuse()) return false;
  if (IsDBHolder()) return GetLHolderUseObtuse(GetHolderID());
  if (GetHolderType() == 4) return false;
  return p_lt->holder_data.held_obtuse;
}
bool QV_LatheTool::SetHolderDataUseObtuse(bool on) {
  return StoreHolderData(p_lt->holder_data.held_obtuse, on);
}

// The 6 is substituted only on reading. The stored orientation survives and shows again once the
// position or the holder source no longer forces it.
qv_teLTlOrient QV_LatheTool::GetOrientation() const {
  const qv_teLTlOrient stored = p_lt->orientation;
  if (TGToolPosSingleOrient(GetTG(), GetTGPos()) && IsDBHolder() && stored != 5 && stored != 6) {
    return 6;
  }
  return stored;
}

void QV_LatheTool::SetOrientation(qv_teLTlOrient o) {
  if (o == p_lt->orientation) return;
  p_lt->orientation = o;
  // Only this combination derives its insert angle from the orientation, see UpdateInsertAngle.
  if (GetType() == 213 && GetHolderType() == 4) UpdateInsertAngle();
  ChangedData();
}

// Resets the angle to the default of the kind. An edge offset of 0 gives a lead of 90 in cutting
// direction 1, and the offset of 5 for kind 206 gives 95, whatever the tip half angle, because it
// cancels out. Kinds not named here, grooves and cut-offs among them, get 0.
void QV_LatheTool::UpdateInsertAngle() {
  if (IsDBHolder()) return;
  const int32_t t = GetType();
  if ((t >= 200 && t <= 205) || (t >= 207 && t <= 209) || t == 218) {
    SetLTlInsertEdgeAngle(this, 0);
  } else if (t == 206) {
    SetLTlInsertEdgeAngle(this, 5);
  } else if (t == 213) {
    if (GetHolderType() == 4) {
      SetInsertAngle(GetLTlMachineOrient(this) < 4 ? 30 : 60);
    } else {
      SetHolderDataLeadAngle(90);
    }
  } else {
    SetInsertAngle(0);
  }
}

void QV_LatheTool::SetHolderID(double id) { QV_MarskTool::SetHolderID(id); }

double QV_LatheTool::GetStickOutLen(bool inPartUnits) const {
  return IsDBHolder() ? ScaleValue(p_lt->stick_out_len, inPartUnits) : 0;
}

// Ignored unless the holder comes from the database, matching the getter, which reports 0 then.
// Differences within the tolerance do not mark the tool as changed.
void QV_LatheTool::SetStickOutLen(double len) {
  if (!IsDBHolder()) return;
  if (std::fabs(len - p_lt->stick_out_len) <= ToolGeoTolerance()) return;
  p_lt->stick_out_len = len;
  ChangedData();
}

void QV_LatheTool::GetTileString(char* out) const {
  FormatToolNumber(out, GetTipRad(false), GetUnits() == kToolInch ? 3 : 2);
}

// Each text lives in its own buffer until the next call of the same operation.
const char* QV_LatheTool::GetTypeString() const {
  static char text[256];
  return KindName(text, GetType() <= 500, kLatheTypeNames, GetType() - 199);
}

const char* QV_LatheTool::GetPostTypeString() const {
  static char text[256];
  return KindName(text, GetType() <= 500, kLathePostTypeNames, GetType() - 199);
}

// Called on the tool of the new kind, with the old tool as source. The whole record is copied
// first, so the holder tests below see the source's holder choice under the new kind's rules. If
// the other tool is null or no lathe tool, only the base step runs.
void QV_LatheTool::PreserveData(const QV_MarskTool* other) {
  auto* source = dynamic_cast<const QV_LatheTool*>(other);
  if (source) *p_lt = *source->p_lt;
  if (source && !IsDBHolder()) {
    if (GetHolderType() == 2) {
      // The new kind fixes the lead angle where its holder does; else the old lead stays.
      double lead;
      switch (static_cast<int32_t>(GetType())) {
        case 206: lead = 95; break;
        case 210:
        case 211: lead = GetHolderDataDimType() != 0 ? 90 : 0; break;
        case 213: lead = 90; break;
        // The lead is computed with the old tool's tip half angle and solved with the new one. In
        // direction 1, a lead of 95 that meant 45 at half angle 40 becomes 27.5 + 95 - 90 = 32.5
        // at half angle 27.5.
        default: lead = source->GetHolderDataLeadAngle(); break;
      }
      SetHolderDataLeadAngle(lead);
    } else {
      UpdateInsertAngle();
    }
  }
  QV_MarskTool::PreserveData(other);
}

QV_ISOLathe::QV_ISOLathe() : p_iso(std::make_unique<IsoTool>()) {}
QV_ISOLathe::QV_ISOLathe(double tipRad, double inscribedCircle, double thickness,
                         double notchRamp, double insertAngle)
    : QV_LatheTool(insertAngle),
      p_iso(std::make_unique<IsoTool>(tipRad, inscribedCircle, thickness, notchRamp)) {}
QV_ISOLathe::~QV_ISOLathe() = default;

void QV_ISOLathe::CreateProfile(CPath&) { throw std::logic_error("not implemented"); }

void QV_ISOLathe::PreserveData(const QV_MarskTool* other) {
  // The insert data goes in before the base call, which may derive the insert angle from this
  // tool.
  if (auto* o = dynamic_cast<const QV_ISOLathe*>(other)) *p_iso = *o->p_iso;
  QV_LatheTool::PreserveData(other);
}

double QV_ISOLathe::GetTipRad(bool inPartUnits) const { return ScaleValue(p_iso->tip_rad, inPartUnits); }
void QV_ISOLathe::SetTipRad(double r) { Store(p_iso->tip_rad, r); }
// Takes the stored circle in the tool's own units, as LatheSizeCode expects, not one scaled to
// part units.
qv_teLTlSize QV_ISOLathe::GetSizeEnum() const {
  return LatheSizeCode(p_iso->inscribed_circle, GetUnits());
}
double QV_ISOLathe::GetNotchRamp(bool inPartUnits) const {
  return ScaleValue(p_iso->notch_ramp, inPartUnits);
}
void QV_ISOLathe::SetNotchRamp(double r) { Store(p_iso->notch_ramp, r); }
void QV_ISOLathe::SetThickness(double t) { Store(p_iso->thickness, t); }
double QV_ISOLathe::GetThickness(bool inPartUnits) const {
  return ScaleValue(p_iso->thickness, inPartUnits);
}
void QV_ISOLathe::SetInscribedCircle(double ic) { Store(p_iso->inscribed_circle, ic); }
double QV_ISOLathe::GetInscribedCircle(bool inPartUnits) const {
  return ScaleValue(p_iso->inscribed_circle, inPartUnits);
}

bool IsLatheOrientationAllowed(const QV_LatheTool* tool, qv_teLTlOrient orientation) {
  if (!tool) return true;
  return !(TGToolPosSingleOrient(tool->GetTG(), tool->GetTGPos()) && tool->IsDBHolder() &&
           orientation != 5 && orientation != 6);
}

void SetLTlInsertEdgeAngle(QV_LatheTool* tool, double offset) {
  if (!tool || !IsCuttingTool(tool)) return;
  const int32_t t = tool->GetType();
  // Kinds 212 and 213 are left out, and 210 and 211 take part only with holder source 4; for those
  // the call changes nothing.
  const bool applies =
      t < 210 || t > 213 || (IsGrooveOrCutOff(t) && tool->GetHolderType() == 4);
  if (!applies) return;
  if (IsGrooveOrCutOff(t)) {
    tool->SetInsertAngle(offset);
  } else {
    tool->SetInsertAngle(tool->GetTipHalfAngle() + offset);
  }
}

}  // namespace QVTools
