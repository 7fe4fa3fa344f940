// The hole recognition module's numbered settings and results, the stage calls that drive it
// over the part's solids, the hole record it fills for the hole wizard, and the hole features it
// and a part import make.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "pathdata/elements/feature.h"
#include "platform/os.h"
#include "plugins/api/api_shapes.h"
#include "plugins/api/hole/hole_data_api.h"
#include "plugins/api/hole/hole_import_api.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

using HoleStageProc = int32_t (*)(int32_t stage, int32_t argument);
constexpr const char* kRunHoleFr = "cbRunHoleFr";
// A request with a record: the second argument carries the record's address, so it is as wide as
// a pointer. A module's procedure declared with two 32-bit integers still reads the stage calls'
// small numbers from it.
using HoleRequestProc = int32_t (*)(int32_t request, intptr_t record);
constexpr int32_t kRequestOpenEditor = 1001;
constexpr int32_t kRequestUpdateEditor = 1002;
constexpr int32_t kRequestAlignedCS = 1021;

int32_t RunHoleRequest(int32_t request, void* record) {
  HoleRequestProc proc = qvi::NamedCallback<HoleRequestProc>(kRunHoleFr);
  return proc ? proc(request, reinterpret_cast<intptr_t>(record)) : qvi::kRefused;
}

// The record of the editor requests: the hole first, room after it for what the module keeps.
struct HoleEditorRequest {
  int32_t hole = 0;
  int32_t reserved[3] = {};
};
struct AlignedCSRequest {
  int32_t hole = 0;
  int32_t cs = 0;
  int32_t flag = 0;
};
constexpr int32_t kStageBegin = 1;
constexpr int32_t kStageSolid = 2;
constexpr int32_t kStageEnd = 999;

constexpr std::array kIntegerCodes{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1100, 1101,
                                   1600, 1601, 1602, 1603, 1604, 1605, 1606, 1700, 1701,
                                   3000, 3001, 3002, 3003, 3100, 3200, 3201, 3202};
constexpr std::array kDoubleCodes{1102, 1702, 3101, 3102, 4000, 4001, 4002, 4003, 4080};
// What a run resets before its first stage.
constexpr std::array kResetIntegers{1000, 1100, 1101};
constexpr std::array kResetDoubles{1102, 4000, 4001, 4002};

// Program-wide, every value 0 until written.
struct HoleValues {
  std::map<int32_t, int32_t> integers;
  std::map<int32_t, double> doubles;
  HoleValues() {
    for (int32_t c : kIntegerCodes) integers[c] = 0;
    for (int32_t c : kDoubleCodes) doubles[c] = 0;
  }
};
HoleValues& Values() {
  static HoleValues values;
  return values;
}

// The solids of the part in table order: the slots that are not free.
std::vector<int32_t> PartSolids() {
  std::vector<int32_t> list;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (GetSolidStatus(s) != 1) list.push_back(s);
  }
  return list;
}

bool SelectOnly(int32_t solid) {
  GetSolidSelectList().ClearQuiet();
  return qv_AddSolSel(solid, 0) == 0;
}

constexpr const char* kManySolidsQuestion =
    "There are a large number of solids in the imported part\n"
    "Detecting any holes may take some time\n"
    "Do you want to continue to look for holes?\n";

// The hole record's fields that the interface initialises.
constexpr size_t kHoleVersionOffset = 0;
constexpr size_t kHoleZeroFrom = 4, kHoleZeroTo = 64;
constexpr size_t kHoleFlagOffset = 64;
constexpr size_t kHoleFirstList = 68, kHoleSecondList = 140, kHoleListLength = 18;
constexpr int32_t kHoleRecordVersion = 3;

void PutInt(uint8_t* record, size_t offset, int32_t v) { std::memcpy(record + offset, &v, 4); }

}  // namespace

extern "C" {

int32_t qvi_GetHoleFrDataI(int32_t code, int32_t* out) {
  auto it = Values().integers.find(code);
  if (it == Values().integers.end() || !out) return qvi::kRefused;
  *out = it->second;
  return qvi::kOk;
}
int32_t qvi_SetHoleFrDataI(int32_t code, int32_t value) {
  auto it = Values().integers.find(code);
  if (it == Values().integers.end()) return qvi::kRefused;
  it->second = value;
  return qvi::kOk;
}
int32_t qvi_GetHoleFrDataD(int32_t code, double* out) {
  auto it = Values().doubles.find(code);
  if (it == Values().doubles.end() || !out) return qvi::kRefused;
  *out = it->second;
  return qvi::kOk;
}
int32_t qvi_SetHoleFrDataD(int32_t code, double value) {
  auto it = Values().doubles.find(code);
  if (it == Values().doubles.end()) return qvi::kRefused;
  it->second = value;
  return qvi::kOk;
}
int32_t qvi_GetHoleFrDataS(void) { return qvi::kRefused; }
int32_t qvi_SetHoleFrDataS(void) { return qvi::kRefused; }

int32_t qvi_cbRunHoleFr(int32_t stage, int32_t argument) {
  HoleStageProc proc = qvi::NamedCallback<HoleStageProc>(kRunHoleFr);
  return proc ? proc(stage, argument) : qvi::kRefused;
}

int32_t qv_OpenCompoundHoleEditor(int32_t hole) {
  HoleEditorRequest r;
  r.hole = hole;
  return RunHoleRequest(kRequestOpenEditor, &r);
}
int32_t qv_UpdateCompoundHoleEditor(int32_t hole) {
  HoleEditorRequest r;
  r.hole = hole;
  return RunHoleRequest(kRequestUpdateEditor, &r);
}
int32_t qv_ActivateHoleAlignedCS(int32_t hole, int32_t* cs, uint8_t* flag) {
  AlignedCSRequest r;
  r.hole = hole;
  if (const int32_t rc = RunHoleRequest(kRequestAlignedCS, &r); rc != 0) return rc;
  if (cs) *cs = r.cs;
  if (flag) *flag = r.flag == 1 ? 1 : 0;
  return 0;
}

int32_t qvi_DetectHoles(int32_t threshold) {
  const std::vector<int32_t> solids = PartSolids();
  if (solids.empty()) return qvi::kOk;
  // Asked also in silent mode: the run may take long and the person chose to import.
  if (threshold < static_cast<int32_t>(solids.size()) &&
      OSKMessageBox(nullptr, kManySolidsQuestion, "Detect Holes",
                    kMBYesNoCancel | kMBIconExclamation) != kIDYES) {
    return qvi::kRefused;
  }
  for (int32_t c : kResetIntegers) Values().integers[c] = 0;
  for (int32_t c : kResetDoubles) Values().doubles[c] = 0;
  if (const int32_t begun = qvi_cbRunHoleFr(kStageBegin, 0); begun != 0) return begun;
  for (int32_t s : solids) {
    if (!SelectOnly(s)) break;
    if (qvi_cbRunHoleFr(kStageSolid, s) != 0) break;
  }
  GetSolidSelectList().ClearQuiet();
  return qvi_cbRunHoleFr(kStageEnd, 0);
}

int32_t qvi_InitBoreInfoIO(void* record) {
  if (!record) return qvi::kRefused;
  auto* r = static_cast<uint8_t*>(record);
  PutInt(r, kHoleVersionOffset, kHoleRecordVersion);
  std::memset(r + kHoleZeroFrom, 0, kHoleZeroTo - kHoleZeroFrom);
  PutInt(r, kHoleFlagOffset, 1);
  for (size_t i = 0; i < kHoleListLength; ++i) {
    PutInt(r, kHoleFirstList + 4 * i, 0);
    PutInt(r, kHoleSecondList + 4 * i, -1);
  }
  return qvi::kOk;
}

int32_t qvi_SetFeatHoleFeature(void* feature, int32_t code) {
  return SetHoleFeatureRef(static_cast<CFeature*>(feature), code);
}

int32_t qvi_ImportKvxAddHole(const double* matrix) {
  // The pending hole is composed only while an import runs; it is added as it stands, matched
  // with nothing, and moved by the importing part's placement.
  if (!matrix || !HoleImportRunning()) return qvi::kRefused;
  double m16[16] = {};
  for (int i = 0; i < 12; ++i) m16[i] = matrix[i];
  m16[15] = 1;
  const int32_t added = AddImportedHoleTransformed(m16);
  return added > 0 ? qvi::kOk : added;
}

}  // extern "C"
