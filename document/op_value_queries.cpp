#include "document/op_value_queries.h"

#include "document/custom_fields.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {


bool Alerted(int16_t op, const char* text) {
  if (GetOpStoredStatus(op) != 0) return false;
  OK_Alert(text);
  return true;
}

bool IsLatheInfo(const trOpInfo& info) { return info.machineType() == 1; }

// A lathe utility operation's own custom value of the given size.
bool CustomValue(int16_t op, const char* field, int32_t wanted, void* out) {
  int32_t size = 0, offset = 0, flag = 0;
  if (!GetOpCustomDataFieldSize(op, field, &size, &offset, &flag) || size != wanted) return false;
  return GetOpCustomDataField(op, field, out);
}

bool CustomFlag(int16_t op, const char* field) {
  int32_t v = 0;
  return CustomValue(op, field, 4, &v) && v != 0;
}

double CustomDouble8(int16_t op, const char* field) {
  double v = 0;
  return CustomValue(op, field, 8, &v) ? v : 0.0;
}

}  // namespace

// ---- Record head --------------------------------------------------------------------------------

bool OpHasFlags(int16_t op, int32_t mask) { return (GetOpFlags(op) & mask) != 0; }

bool GetOpRecord(OpRecord* out, int16_t op) {
  if (!out) return false;
  if (!GetOpRecord(op, *out)) return false;
  out->set(OpHead::kAttrSet, int32_t(-1));
  out->set(OpHead::kPathAttrMask, int32_t(0));
  NormalizeOpInfo(out->info, GetOpTool(op), MachineHasRotaryAxis());
  return true;
}

// ---- Information record fields ------------------------------------------------------------------

int32_t GetMOpType(int16_t op) {
  trOpInfo info;
  return ReadRawOpInfo(op, info) ? info.kind() : 5;
}
int32_t GetLOpType(int16_t op) { return GetMOpType(op); }

double GetOpClearance(int16_t op, int32_t type) {
  static const int32_t kOffsets[6] = {49, 57, 89, 81, 105, 97};
  trOpInfo info;
  if (type < 0 || type > 5 || !ReadRawOpInfo(op, info)) return 0.0;
  return info.get(OpInfoField<double>{kOffsets[type]});
}
double GetOpClearance0(int16_t op) { return GetOpClearance(op, 0); }
double GetOpClearance1(int16_t op) { return GetOpClearance(op, 1); }
double GetOpClearance2(int16_t op) { return GetOpClearance(op, 2); }
double GetOpClearance3(int16_t op) { return GetOpClearance(op, 3); }
double GetOpClearance4(int16_t op) { return GetOpClearance(op, 4); }
double GetOpClearance5(int16_t op) { return GetOpClearance(op, 5); }

int16_t GetLOpClearanceRef(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info) || !IsLatheInfo(info)) return -1;
  return info.get(OpInfoLathe::kClearanceSeq);
}

uint8_t GetLOpChainFlag(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info) || !IsLatheInfo(info)) return 0;
  return info.get(OpInfoLathe::kChained);
}

int32_t GetOpNumCuts(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return 1;
  return info.GetNumCuts(nullptr);
}

double GetOpRadiusLessStep(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return -1;
  return GetRadiusLessStep(GetOpTool(op), info);
}

double GetOpDiameterStep(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return -1;
  return GetDiameterStep(GetOpTool(op), info);
}

bool GetOpCRCFlag(int16_t op) {
  // Like OpUsesCompensation and GetOpUseSpindleRPM: false, without reading a record.
  if (Alerted(op, "GetOpCRCOffset: Bad op status")) return false;
  trOpInfo info;
  ReadRawOpInfo(op, info);
  return info.get(OpInfoCommon::kCutterComp) != 0;
}

// ---- Spindle and feeds --------------------------------------------------------------------------

int32_t InfoSpindleDir(const trOpInfo& info, int32_t tool, int32_t wp) {
  if (IsLatheInfo(info) && info.kind() < 2 && info.get(OpInfoLathe::kSpindleOverride) != 0)
    return info.get(OpInfoLathe::kSpindleDirection);
  return GetToolSpindleDir(tool, wp, InfoTurnsNegSide(info));
}

double InfoThreadLead(const trOpInfo& info) {
  if (!IsLatheInfo(info) || info.kind() != 2) return 0.0;
  const int32_t starts = std::max<int32_t>(1, info.get(OpInfoLathe::kThreadStarts));
  return std::fabs(info.get(OpInfoLathe::kThreadPitch)) * double(starts);
}

int32_t InfoThreadSense(const trOpInfo& info, int32_t tool, int32_t wp) {
  return InfoSpindleDir(info, tool, wp) == 1 ? 1 : 0;
}

bool IsOpFeedPerRev(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return false;
  if (IsTapOp(op)) return true;
  if (!IsLatheInfo(info)) return false;
  if (IsLUtilityInfo(info)) return CustomFlag(op, "FeedPerRev");
  return true;
}

bool GetOpUseCSS(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return false;
  if (IsLUtilityInfo(info)) return CustomFlag(op, "UseCSS");
  if (IsLatheInfo(info) && info.kind() >= 0 && info.kind() < 2)
    return info.get(OpInfoLathe::kCSS) != 0;
  return false;
}

double trOpInfo::GetSpindleSpeed() const {
  switch (kind()) {
    case 0:
    case 1:
      return get(get(OpInfoLathe::kCSS) != 0 ? OpInfoLathe::kMaxSpindleSpeed : OpInfoLathe::kSpeed);
    case 2: return get(OpInfoLathe::kThreadSpindleSpeed);
    case 3: return get(OpInfoCommon::kSpindleSpeed);
    default: return 0.0;
  }
}

double GetOpMaxRPM(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return 0.0;
  if (!IsLUtilityInfo(info)) return info.GetSpindleSpeed();
  return CustomFlag(op, "UseCSS") ? CustomDouble8(op, "MaxRPM") : 0.0;
}

double GetOpSUPM(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return 0.0;
  if (IsLUtilityInfo(info)) return CustomFlag(op, "UseCSS") ? CustomDouble8(op, "SUPM") : 0.0;
  if (IsLatheInfo(info) && info.kind() >= 0 && info.kind() < 2)
    return info.get(OpInfoLathe::kSpeed);
  return 0.0;
}

// ---- Coordinate systems, tolerance ----------------------------------------------------------------

bool OpHasSpecialCSUse(int16_t op) {
  trOpInfo info;
  if (!ReadRawOpInfo(op, info)) return false;
  return info.UsesSpecialCS(GetOpCS(op));
}

double GetOpCylInterpRadius(int16_t op) {
  if (!OpStoredRecordBytes(op) || !OpUsesCylInterp(op)) return 0.0;
  double stored = ReadLE<double>(OpStoredRecordBytes(op) + kOpHeadSize + OpInfoMill::kCylInterpValue.offset);
  if (std::fabs(stored) >= xAccuracy) return stored;

  double radius = 0.0;
  CPath path = OpenOpToolpath(op, false);
  TPt3d p{0, 0, 0};
  int32_t index = 0;
  if (path.is_open() && path.first_point(&p, &index)) {
    const int32_t wp = GetCSWorkpiece(GetOpCS(op));
    // The work piece's rotary-axis CS; its base CS while the machine names none.
    int16_t axisCS = StepSvc::GetWPAxisCS(wp);
    if (axisCS == 0) axisCS = WPStdCS(wp, kStdXY);
    TransformPosCS(p, GetOpEffectiveCS(op), axisCS, true);
    TPt3d z{0, 0, 1};
    TransformVecCS(z, GetOpCS(op), axisCS);
    radius = p.x * z.x + p.y * z.y;
  }
  if (std::fabs(radius) < xAccuracy) radius = 1.0;
  // A cache of the record, written in place: no copy-on-write and no change report.
  if (uint8_t* w = OpStoredRecordBytes(op))
    WriteLE<double>(w + kOpHeadSize + OpInfoMill::kCylInterpValue.offset, radius);
  return radius;
}

double GetOpMachiningTol(int16_t op, int32_t featureType) {
  trOpInfo info;
  if (featureType == 16 && op >= 1 && ReadRawOpInfo(op, info) && info.machineType() == 0 &&
      info.kind() == 4)
    return info.get(OpInfoSurface::kSplineTolerance);
  return GetPartMachiningTol();
}

// ---- Support for operation creation -------------------------------------------------------------

int32_t GetDefaultOpFlags() { return 0; }

int32_t GetOpCreationItemIndex() { return GetCurrentCreationIndex(); }

int16_t FirstFreeOpNumber() {
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStoredStatus(op) == 0) return op;
  return -1;
}

int32_t NewOpSyncID() { return ++GetOpListState().syncCounter; }

// OpStoredRecordBytes and StoredOpInfo live beside the table (operations.cpp), where the entry and
// the slot are read in place.

bool ReadRawOpInfo(int16_t op, trOpInfo& info) {
  const uint8_t* p = OpStoredRecordBytes(op);
  if (!p) return false;
  std::memcpy(&info, p + kOpHeadSize, sizeof info);
  return true;
}
