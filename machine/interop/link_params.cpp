/*
 * Answers what an operation's record and named custom parameters say about orientation, axis
 * movement and spindle, and builds the control elements carrying the spindle and tool-centre-point
 * settings. Queries that depend on a finished record go through Complete first and fall back to
 * false or 0. Lathe utility operations answer from their parameters, other operations from machine
 * type and record fields. WriteSpindleFeatures joins the two halves: OpSetsSpindle decides whether
 * anything is written, and the Make functions fill the elements.
 */
#include "machine/interop/link_params.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/interop/interop_writers.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/custom_op_registries.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr int32_t kBoolType = 4;
constexpr int32_t kDoubleType = 8;

// The number is tested first, so the status of operation 0 or a negative one is not asked for.
bool Complete(int16_t op) { return op >= 1 && GetOpStatus(op) == 2; }

trOpInfo InfoOf(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return info;
}

bool IsLatheUtility(int16_t op) { return Complete(op) && IsLUtilityInfo(InfoOf(op)); }

// Whether a custom parameter of the operation exists with the given type and a usable length.
bool HasParam(int16_t op, const char* name, int32_t type, int32_t length) {
  CustomDataField f;
  if (!CustomDataDescriptors::FindField(GetOpCustomName(op).c_str(), name, &f)) return false;
  if (f.type != type) return false;
  // A boolean may take 1 up to length bytes, while another type must match exactly: a double of 4
  // bytes counts as missing.
  return type == kBoolType ? f.length > 0 && f.length <= length : f.length == length;
}

// A parameter present as a double: stored and answered; otherwise nothing is stored.
bool ReadOrient(int16_t op, const char* name, double* out) {
  // Type and length are checked before the read because the read is given the address of a single
  // double.
  if (!HasParam(op, name, kDoubleType, 8)) return false;
  double v = 0;
  if (!GetOpCustomDataField(op, name, &v)) return false;
  *out = v;
  return true;
}

// Presence is reported by bit, and values not given are left as they were. OrientA and OrientC
// alone give 8 + 32 = 40 with values[1] untouched; all three give 56, equal to kRotaryAxesMask.
int32_t ExplicitOrients(int16_t op, double values[3]) {
  static const char* const kNames[3] = {"OrientA", "OrientB", "OrientC"};
  int32_t mask = 0;
  for (int i = 0; i < 3; ++i)
    if (ReadOrient(op, kNames[i], &values[i])) mask |= 8 << i;
  return mask;
}

// The parameter block can be read: the operation has a custom name with a description.
bool ParamsReadable(int16_t op) {
  const std::string name = GetOpCustomName(op);
  int32_t count = 0;
  // A description with no fields at all still counts as readable.
  return !name.empty() && CustomDataDescriptors::FieldCount(name.c_str(), &count) >= 0;
}

// Copied bytewise because record offsets such as 42 and 50 are not multiples of 4.
void PutI32(CFeature& f, int32_t offset, int32_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)) + offset, &v, 4);
}
void PutF64(CFeature& f, int32_t offset, double v) {
  std::memcpy(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)) + offset, &v, 8);
}


}  // namespace

bool IsMillOp(int16_t op) { return op >= 1 && GetOpMachineType(op) == 0; }
bool IsLatheOpWithTool(int16_t op) { return op >= 1 && GetOpMachineType(op) == 1 && GetOpTool(op) > 0; }
bool IsMillDrillOp(int16_t op) { return IsMillOp(op) && IsDrillInfo(InfoOf(op)); }

bool GetOpDoubleParam(int16_t op, const char* name, double* value) {
  // Zeroed before the tests, so the caller reads 0 after every failure.
  if (value) *value = 0;
  if (!Complete(op) || !name || !value) return false;
  return ReadOrient(op, name, value);
}

bool OpMovesAxis(int16_t op) { return Complete(op) && GetOpBoolParam(op, "MovesAxis"); }

bool ProcessMovesTool(int16_t process) {
  const std::string name = GetProcessCustomName(process);
  CustomDataField f;
  if (name.empty() || !CustomDataDescriptors::FindField(name.c_str(), "MovesTool", &f)) return false;
  // The length limit matches the buffer below, which receives the raw field.
  if (f.type != kBoolType || f.length <= 0 || f.length > 8) return false;
  uint8_t v[8] = {};
  if (!GetProcessCustomDataField(process, "MovesTool", v)) return false;
  // Any nonzero byte means true, so the result does not depend on the width of the stored boolean.
  for (int32_t i = 0; i < f.length; ++i)
    if (v[i]) return true;
  return false;
}

bool OpUsesCSOrients(int16_t op) {
  if (!Complete(op)) return false;
  if (IsLUtilityInfo(InfoOf(op))) return GetOpBoolParam(op, "CSOrients");
  return true;
}

// The mask says which axes are governed, not that values is filled. When the orientation comes
// from the coordinate system the mask is 56 and values is not written; only the explicit branch
// stores angles.
int32_t GetOpOrientMask(int32_t* mask, int16_t op, double values[3]) {
  int32_t m = 0;
  if (Complete(op)) {
    if (!IsLUtilityInfo(InfoOf(op))) {
      m = kRotaryAxesMask;
    } else if (ParamsReadable(op)) {
      m = GetOpBoolParam(op, "CSOrients") ? kRotaryAxesMask : ExplicitOrients(op, values);
    }
  }
  if (mask) *mask = m;
  return m;
}

// Unlike GetOpOrientMask, this gives 0 when the coordinate system supplies the orientation, so a
// set bit here does mean that its value was stored.
int32_t GetOpExplicitOrients(int32_t* mask, int16_t op, double values[3]) {
  int32_t m = 0;
  if (Complete(op) && ParamsReadable(op) && !GetOpBoolParam(op, "CSOrients")) m = ExplicitOrients(op, values);
  if (mask) *mask = m;
  return m;
}

// The return value tells whether the parameter exists, and value tells what it says: a stored
// false returns true with value false.
bool GetOpRecreateOp(int16_t op, bool* value) {
  if (value) *value = false;
  if (!IsLatheUtility(op) || !HasParam(op, "RecreateOp", kBoolType, 8)) return false;
  if (value) *value = GetOpBoolParam(op, "RecreateOp");
  return true;
}

bool OpUsesCSS(int16_t op) {
  if (!Complete(op) || GetOpMachineType(op) != 1) return false;
  const trOpInfo info = InfoOf(op);
  if (IsLUtilityInfo(info)) return GetOpBoolParam(op, "UseCSS");
  const int32_t kind = info.get(OpInfoCommon::kKind);
  // Kind 2, whose speed GetOpSpindleSpeed takes from the thread field, is left out and so keeps a
  // fixed speed.
  return (kind == 0 || kind == 1) && info.get(OpInfoLathe::kCSS) != 0;
}

// Mill operations always qualify. A lathe utility operation does so through UseCSS, and other
// operations through their spindle RPM setting.
bool OpSetsSpindle(int16_t op) {
  if (!Complete(op)) return false;
  if (IsMillOp(op)) return true;
  if (IsLUtilityInfo(InfoOf(op))) return GetOpBoolParam(op, "UseCSS");
  return GetOpUseSpindleRPM(op);
}

double GetOpSpindleSpeed(int16_t op) {
  if (!Complete(op)) return 0;
  const trOpInfo info = InfoOf(op);
  if (GetOpMachineType(op) == 1) {
    if (info.get(OpInfoCommon::kKind) == 2) return info.get(OpInfoLathe::kThreadSpindleSpeed);
    return info.get(OpInfoLathe::kSpeed);
  }
  return info.get(OpInfoCommon::kSpindleSpeed);
}

double CSSToRPM(double surfaceSpeed, double radius, double maxRPM) {
  const double r = std::fabs(radius);
  // The formula would divide by zero at the centre line, so the limit itself is the answer there,
  // or 0 when no limit is given.
  if (r < 1e-12 || surfaceSpeed <= 0) return maxRPM > 0 ? maxRPM : 0;
  // Surface units per minute over the circumference in those units.
  const double perUnit = PartUnitsInches() ? 12.0 : 1000.0;
  // In an inch part, 300 feet per minute at radius 1 gives 300 * 12 / 6.283, about 573 RPM; a
  // maxRPM of 500 would cut that to 500.
  const double rpm = surfaceSpeed * perUnit / (2.0 * M_PI * r);
  return maxRPM > 0 ? std::min(maxRPM, rpm) : rpm;
}

CFeature& MakeToolRPMFeature(int16_t op, bool withInfo, CFeature& out) {
  MakeCToolFeature(ToolRPMCT, {0, 0, 0}, out);
  const int32_t tool = op >= 1 ? int32_t(GetOpTool(op)) : 0;
  // Tool number 0 or below stores 0 here and in the direction field, without asking the tool
  // store.
  PutI32(out, 42, tool > 0 ? GetToolTG(tool) : 0);
  PutI32(out, 46, tool > 0 && GetMTlSpindleDir(tool) == 1 ? 1 : 0);
  PutF64(out, 50, withInfo && op >= 1 ? InfoOf(op).get(OpInfoCommon::kSpindleSpeed) : 0.0);
  return out;
}

CFeature& MakeLatheRPMFeature(int16_t op, CFeature& out) {
  MakeCToolFeature(LatheRPMCT, {0, 0, 0}, out);
  PutI32(out, 42, op >= 1 ? StepSvc::GetOpWorkpiece(op) : 1);
  // Without a lathe tool or a toolpath the element is still made, with direction 1 and speed 0,
  // and names its work piece.
  if (!(IsLatheOpWithTool(op) && OpHasToolpath(op))) {
    PutI32(out, 46, 1);
    PutF64(out, 50, 0.0);
    return out;
  }
  PutI32(out, 46, GetOpSpindleDir(op) == 1 ? 1 : 0);
  double speed = GetOpSpindleSpeed(op);
  if (OpUsesCSS(op)) {
    double supm = 0, maxRPM = 0;
    const trOpInfo info = InfoOf(op);
    if (IsLUtilityInfo(info)) {
      // A missing parameter leaves 0, which CSSToRPM takes as no limit in the case of MaxRPM.
      GetOpDoubleParam(op, "SUPM", &supm);
      GetOpDoubleParam(op, "MaxRPM", &maxRPM);
    } else {
      supm = info.get(OpInfoLathe::kSpeed);
      maxRPM = info.get(OpInfoLathe::kMaxSpindleSpeed);
    }
    double radius = 0;
    CPath path;
    TPt3d first;
    int32_t index = 0;
    // The radius is the y of the toolpath's first point; without one it stays 0 and the tool tip
    // offset alone counts.
    if (path.open(0, GetOpDataIndex(op)) && path.first_point(&first, &index)) radius = first.y;
    // The sign has to change before the offset is added. With y 2 and offset 0.5 the result is
    // -1.5, used as 1.5 because CSSToRPM drops the sign; the other order would give 2.5.
    if (IsOpToolCutDirMatch(op)) radius = -radius;
    radius += GetToolTipOffset(QVTools::GetTool(GetOpTool(op))).y;
    speed = CSSToRPM(supm, radius, maxRPM);
  }
  PutF64(out, 50, speed);
  return out;
}

CFeature& MakeSpindleModeFeature(int16_t op, CFeature& out) {
  MakeCToolFeature(SpindleModeCT, {0, 0, 0}, out);
  PutI32(out, 42, op >= 1 ? StepSvc::GetOpWorkpiece(op) : 1);
  // Uses the same condition as MakeLatheRPMFeature, so mode 1 goes with the element that carries a
  // real direction and speed.
  PutI32(out, 46, IsLatheOpWithTool(op) && OpHasToolpath(op) ? 1 : 0);
  return out;
}

bool WriteTCPModeFeature(bool on, PathBuffer& buf) {
  CFeature f;
  MakeCToolFeature(TCPModeCT, {0, 0, 0}, f);
  // A single byte, unlike the four-byte fields that the spindle elements keep at this offset.
  reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f))[42] = on ? 1 : 0;
  return buf.add(f);
}

void WriteSpindleFeatures(int16_t op, PathBuffer& buf) {
  if (!OpSetsSpindle(op)) return;
  CFeature f;
  if (IsMillOp(op)) {
    buf.add(MakeToolRPMFeature(op, true, f));
    return;
  }
  // Both elements are built in the same f, so the first has to be added before the second is made.
  buf.add(MakeSpindleModeFeature(op, f));
  buf.add(MakeLatheRPMFeature(op, f));
}
