/*
 * Keeps the data common to mill and lathe tools in one record and tells the part when it changes.
 * The setters compare first, write only a difference and then call ChangedData, which stays silent
 * while no part is open. Turret group and position feed UseID and GetBaseOffset, and the length
 * offset is stored relative to that base, so it can read differently once the tool moves. Lengths
 * stay in the tool's units until a getter scales them.
 */
#include "tools/classes/marsk_tool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <vector>

#include "geometry/attr_lists.h"
#include "geometry/machine_def_seam.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/part/tool_table.h"

namespace QVTools {

qv_teToolTypes QV_MarskTool::type = kNoToolType;
std::string QV_MarskTool::custom_name;

// Only the target picks the factor, which relies on there being two units: 25.4 mm to inches gives
// 1.
double ConvertUnits(double x, qv_teToolUnits from, qv_teToolUnits to) {
  if (from == to) return x;
  return to == kToolInch ? x / 25.4 : x * 25.4;
}

// A nonzero part unit means inches here: a 12.7 mm length then reads 0.5. With part unit 0 the
// result is in mm, so 0.5 inch reads 12.7.
double ScaleToPartUnits(double x, qv_teToolUnits units, bool inPartUnits) {
  if (!inPartUnits) return x;
  if (GetPartUnits() != 0) return units == kToolInch ? x : x / 25.4;
  return units == kToolMM ? x : x * 25.4;
}

// Splits by number alone, without checking that the type exists: 100 is still a mill and 101
// already a lathe.
qv_teToolClass GetToolClass(qv_teToolTypes type) {
  return static_cast<int32_t>(type) > 100 ? kLatheClass : kMillClass;
}

bool IsMillType(int32_t type) { return type >= 0 && type <= 25 && type != 21; }
bool IsLatheType(int32_t type) { return type >= 200 && type <= 218; }
bool IsFormToolType(int32_t type) {
  return type == 19 || type == 20 || type == 215 || type == 216;
}

qv_teToolClass GetToolClass(const QV_MarskTool* tool) {
  return tool ? GetToolClass(tool->GetType()) : kNoToolClass;
}

bool IsCustomTool(const QV_MarskTool* tool) {
  if (!tool) return false;
  return QV_MarskTool::type == kCustomMillType || QV_MarskTool::type == kCustomLatheType;
}

const char* KindName(char* text, bool named, int16_t list, int32_t item) {
  text[0] = 0;
  if (named) getlocalresstr(text, list, int16_t(item));
  return text;
}

void FormatToolNumber(char* out, double value, int decimals) {
  // The format is made first ("%.3f"), then applied to the value.
  char format[16];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  std::snprintf(out, kToolTextSize, format, value);
}

QV_MarskTool::QV_MarskTool() : p_marskTool(std::make_unique<MarskTool>()) {}
QV_MarskTool::~QV_MarskTool() = default;

namespace {
// Whether any component moved by more than the geometric tolerance (a NaN always moves).
bool PointMoved(const double* cur, const double* v, int n) {
  const double tol = ToolGeoTolerance();
  for (int i = 0; i < n; ++i) {
    // Each axis is compared on its own, not the distance. The negation matters: comparisons with
    // NaN are false, so a plain "> tol" would treat NaN as unmoved.
    if (!(std::fabs(cur[i] - v[i]) <= tol)) return true;
  }
  return false;
}
}  // namespace

// field must point to n consecutive doubles. If one component moved, all n are written, small
// differences included.
bool QV_MarskTool::StorePoint(double* field, const double* v, int n) {
  if (!PointMoved(field, v, n)) return false;
  for (int i = 0; i < n; ++i) field[i] = v[i];
  ChangedData();
  return true;
}

void QV_MarskTool::SetPresetPt(const double pt[3]) {
  const double cur[3] = {p_marskTool->preset_pt.h, p_marskTool->preset_pt.v,
                         p_marskTool->preset_pt.d};
  if (!PointMoved(cur, pt, 3)) return;
  p_marskTool->preset_pt = {pt[0], pt[1], pt[2]};
  ChangedData();
}

void QV_MarskTool::GetPresetPt(double pt[3]) const {
  pt[0] = p_marskTool->preset_pt.h;
  pt[1] = p_marskTool->preset_pt.v;
  pt[2] = p_marskTool->preset_pt.d;
}

void QV_MarskTool::SetUsePresetAsFull(bool on) { Store(p_marskTool->use_as_full_offsets, on); }
bool QV_MarskTool::UsePresetAsFull() const { return p_marskTool->use_as_full_offsets; }

void QV_MarskTool::SetTCShift(const double pt[3]) {
  const double cur[3] = {p_marskTool->tc_shift.h, p_marskTool->tc_shift.v,
                         p_marskTool->tc_shift.d};
  if (!PointMoved(cur, pt, 3)) return;
  p_marskTool->tc_shift = {pt[0], pt[1], pt[2]};
  ChangedData();
}

// SetTCShift takes tool units, so a value read here in part units must be converted before it is
// written back.
void QV_MarskTool::GetTCShift(double pt[3], bool inPartUnits) const {
  pt[0] = ScaleValue(p_marskTool->tc_shift.h, inPartUnits);
  pt[1] = ScaleValue(p_marskTool->tc_shift.v, inPartUnits);
  pt[2] = ScaleValue(p_marskTool->tc_shift.d, inPartUnits);
}

qv_teToolUnits QV_MarskTool::GetUnits() const { return p_marskTool->defined_units; }
// Changes the unit tag only; no stored length is converted here. A shift of 1 inch becomes 1 mm.
void QV_MarskTool::SetUnits(qv_teToolUnits units) { Store(p_marskTool->defined_units, units); }

// Copies the whole record, units and cell_index included, and sends no notice.
void QV_MarskTool::PreserveData(const QV_MarskTool* other) {
  if (!other) return;
  *p_marskTool = *other->p_marskTool;
  // Two tools never share an attribute list.
  p_marskTool->att_index = -1;
}

std::string QV_MarskTool::GetCustomName() const { return custom_name; }

double QV_MarskTool::GetHolderID() const { return p_marskTool->holder_id; }
void QV_MarskTool::SetHolderID(double id) { Store(p_marskTool->holder_id, id); }

bool QV_MarskTool::HasIT() { return ITPositionCount() > 0; }

int32_t QV_MarskTool::ITPositionCount() {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbDoesPosHaveIT", &proc) != 0 || !proc) return 0;
  int32_t answer = 0;
  // The registry hands out an untyped function pointer, so this signature must match the
  // registered function; the compiler cannot check it.
  reinterpret_cast<void (*)(QV_MarskTool*, int32_t*)>(proc)(this, &answer);
  return answer;
}

void QV_MarskTool::GetTileString(char* out) const {
  FormatToolNumber(out, 0.0, GetUnits() == kToolInch ? 3 : 2);
}
const char* QV_MarskTool::GetPostTypeString() const { return ""; }

const char* QV_MarskTool::GetTypeString() const { return ""; }

int32_t QV_MarskTool::GetCell() const {
  const int32_t cell = p_marskTool->cell_index;
  return cell < 0 ? -1 : FindToolByCellIndex(cell);
}

namespace {
bool HoldsNul(const std::wstring& text) { return text.find(L'\0') != std::wstring::npos; }
}  // namespace

bool QV_MarskTool::SetComment(const std::wstring& text) {
  if (HoldsNul(text)) return false;
  Store(p_marskTool->comment, text);
  return true;
}

bool QV_MarskTool::SetITCSName(const std::wstring& name) {
  if (HoldsNul(name)) return false;
  // An unchanged name counts as success and leaves before the orientation is touched.
  if (name == p_marskTool->it_cs_name) return true;
  // Intermediate tooling places a lathe tool by its own frame: only orientations 5 and 6 fit.
  if (auto* lathe = dynamic_cast<QV_LatheTool*>(this)) {
    const int32_t o = lathe->GetOrientation();
    if (o != 5 && o != 6) lathe->SetOrientation(6);
  }
  p_marskTool->it_cs_name = name;
  ChangedData();
  return true;
}

void QV_MarskTool::SetMaterial(qv_teToolMaterial m) { Store(p_marskTool->material, m); }
void QV_MarskTool::SetAttIndex(int32_t index) { Store(p_marskTool->att_index, index); }

// A tool's attributes live in the part's attribute store; the tool keeps only the number of its
// list there.
AttList* QV_MarskTool::AddAttList() {
  if (!ToolAttStoreInUse()) return nullptr;
  // An existing list is reused, so repeated calls do not make more. An index whose list is not
  // found gets a new one below.
  if (AttList* list = GetAttList()) return list;
  const int32_t n = NewAttList();
  if (n < 0) return nullptr;
  SetAttIndex(n);
  return GetAttrSet(n);
}

// The store keeps list numbers stable, so the list is emptied rather than removed.
bool QV_MarskTool::DeleteAttList() {
  if (!ToolAttStoreInUse() || p_marskTool->att_index < 0) return false;
  // Fetched before the index is cleared, since GetAttList works from that index. The index is
  // dropped even when no list is found, and the result is then false.
  AttList* list = GetAttList();
  SetAttIndex(-1);
  if (!list) return false;
  // The definitions are copied out first, so the deletions do not disturb the list while it is
  // being walked.
  std::vector<int32_t> defs(size_t(GetAttListCount(list)));
  GetAttListAtts(list, nullptr, defs.data());
  for (int32_t def : defs) DeleteAttribute(list, def);
  return true;
}

AttList* QV_MarskTool::GetAttList() const {
  if (!ToolAttStoreInUse() || p_marskTool->att_index < 0) return nullptr;
  return GetAttrSet(p_marskTool->att_index);
}

bool QV_MarskTool::SetSubPos(double pos) {
  if (!std::isfinite(pos)) return false;
  Store(p_marskTool->sub_pos, pos);
  return true;
}
void QV_MarskTool::SetUseSubPos(bool on) { Store(p_marskTool->use_sub_pos, on); }

void QV_MarskTool::StorePlacement(int32_t& field, int32_t v) {
  if (v == field) return;
  // Written before the name is cleared, because SetITCSName can send its own notice and the tool
  // must already show its new place. One move can therefore notify twice.
  field = v;
  // A tool moved to another place loses the intermediate tooling of the old one.
  SetITCSName(L"");
  ChangedData();
}

void QV_MarskTool::SetTG(int32_t tg) { StorePlacement(p_marskTool->toolgroup, tg); }

// Limits the position on reading only: a stored 14 in a group of 1 to 12 reads 12, but 14 is kept
// and shows again in a larger group.
int32_t QV_MarskTool::GetTGPos() const {
  const int32_t pos = p_marskTool->toolgroup_pos;
  const int32_t tg = p_marskTool->toolgroup;
  if (!ToolPartIsOpen() || !TGExists(tg)) return pos;
  const int32_t lo = GetTGMinToolPos(tg);
  const int32_t hi = GetTGMaxToolPos(tg);
  if (pos > hi) return hi;
  if (pos < lo) return lo;
  return pos;
}

void QV_MarskTool::SetTGPos(int32_t pos) { StorePlacement(p_marskTool->toolgroup_pos, pos); }

bool QV_MarskTool::UseID() const {
  const int32_t tg = p_marskTool->toolgroup;
  if (TGUsesStoredToolID(tg)) return p_marskTool->use_tool_id;
  // Here the group decides by position, counted from 0: position 5 in a group starting at 1 asks
  // about index 4. The tool's own flag is not consulted.
  return TGPosChangesTools(tg, GetTGPos() - GetTGMinToolPos(tg));
}

void QV_MarskTool::SetUseID(bool on) { Store(p_marskTool->use_tool_id, on); }

// 0 means no ID is in use. The group has a say only while a part is open; otherwise the stored
// flag decides alone.
int32_t QV_MarskTool::GetID() const {
  if (!ToolPartIsOpen()) return p_marskTool->use_tool_id ? p_marskTool->tool_id : 0;
  return UseID() ? p_marskTool->tool_id : 0;
}

void QV_MarskTool::SetID(int32_t id) { Store(p_marskTool->tool_id, id); }

// The first rule that fits wins: a machine that zeroes offsets, the tool ID, the tool number for a
// lone position on a machine that is not multi-task, then the turret position.
int32_t QV_MarskTool::GetBaseOffset() const {
  if (MachineZeroesBaseOffsets()) return 0;
  if (UseID()) return GetID();
  const int32_t tg = p_marskTool->toolgroup;
  // Maximum minus minimum plus 1 counts the positions: 1 to 12 gives 12. A missing group counts as
  // single.
  const bool singlePosition = !TGExists(tg) || GetTGMaxToolPos(tg) - GetTGMinToolPos(tg) + 1 < 2;
  if (!IsMultiTaskMachine() && singlePosition) {
    const int32_t n = GetCell();
    return n < 0 ? 0 : n;
  }
  return GetTGPos();
}

// With base 3 a stored 4 reads 7, while a stored -5 sums to -2 and reads 0. kNoOffset is tested
// before the sum because it is a marker, not a difference.
int32_t QV_MarskTool::OffsetFromStored(int32_t stored) const {
  if (!ToolPartIsOpen()) return stored;
  if (stored == kNoOffset) return 0;
  // Summed wide: a stored number near the limits cannot overflow.
  const int64_t sum = int64_t(GetBaseOffset()) + stored;
  return sum < 0 ? 0 : int32_t(std::min<int64_t>(sum, INT32_MAX));
}

// Inverse of OffsetFromStored: offset 7 with base 3 is stored as 4, and reads 9 if the base later
// becomes 5. kNoOffset is stored untouched so that reading can recognise it.
void QV_MarskTool::StoreOffset(int32_t& field, int32_t offset) {
  int32_t v = offset;
  if (ToolPartIsOpen() && offset != kNoOffset) {
    v = int32_t(std::clamp<int64_t>(int64_t(offset) - GetBaseOffset(), INT32_MIN, INT32_MAX));
  }
  Store(field, v);
}

int32_t QV_MarskTool::GetLenOffset() const { return OffsetFromStored(p_marskTool->len_offset); }
void QV_MarskTool::SetLenOffset(int32_t offset) { StoreOffset(p_marskTool->len_offset, offset); }

int32_t QV_MarskTool::GetRawLenOffset() const {
  return p_marskTool->len_offset == 32768 ? 0 : p_marskTool->len_offset;
}

void QV_MarskTool::SetCustomHolderType(qv_teToolHolderType type) {
  Store(p_marskTool->custom_holder_info.eToolHolderType, type);
}
void QV_MarskTool::SetCustomHolderAutomatic(int32_t on) {
  Store(p_marskTool->custom_holder_info.iAutomatic, on);
}

void QV_MarskTool::GetCustomHolderDims(double dims[2], bool inPartUnits) const {
  dims[0] = ScaleValue(p_marskTool->custom_holder_info.xDimensions[0], inPartUnits);
  dims[1] = ScaleValue(p_marskTool->custom_holder_info.xDimensions[1], inPartUnits);
}

void QV_MarskTool::SetCustomHolderDim(const double dims[2]) {
  StorePoint(p_marskTool->custom_holder_info.xDimensions, dims, 2);
}

void QV_MarskTool::SetCustomHolderSolidRef(int32_t ref) {
  Store(p_marskTool->custom_holder_info.iSolidRef, ref);
}
bool QV_MarskTool::SetCustomHolderComment(const std::wstring& text) {
  if (HoldsNul(text)) return false;
  Store(p_marskTool->custom_holder_info.comment, text);
  return true;
}

double QV_MarskTool::GetCustomHolderOffset(bool inPartUnits) const {
  return ScaleValue(p_marskTool->custom_holder_info.offset, inPartUnits);
}

void QV_MarskTool::SetCustomHolderOffset(double offset) {
  double& field = p_marskTool->custom_holder_info.offset;
  // Store is not used because it would send the notice at once, before the callback below has run.
  if (field == offset) return;
  field = offset;
  auto* mill = dynamic_cast<QV_MillTool*>(this);
  if (mill && mill->GetHolderType() == 1) {
    NamedCallbackProc proc = nullptr;
    if (qv_GetNamedCallback("SetUseGageLen", &proc) == 0 && proc) {
      reinterpret_cast<void (*)(int32_t, int32_t)>(proc)(GetCell(), 1);
    }
  }
  ChangedData();
}

double QV_MarskTool::ScaleValue(double x, bool inPartUnits) const {
  return ScaleToPartUnits(x, GetUnits(), inPartUnits);
}

void QV_MarskTool::ChangedData() {
  if (!ToolPartIsOpen()) return;
  const int32_t n = GetCell();
  NoteToolChanged(n);
  // A tool without a table entry has number -1: it is still noted above, but the plug-in callback
  // is skipped for it and for number 0.
  if (n > 0) qvi_TriggerToolCallback(7, n);
}

}  // namespace QVTools
