/*
 * Condenses the complete processes into one class number and holds the small tests and setters on
 * information records that go with it. GetProcessListClass gathers the records of status 2, lets
 * ClassifyProcessInfos judge them and caches the answer. The record tests build on one another, so
 * a change to IsInfoStdMillDrill or IsInfoBallSurface also changes the functions that call them.
 * The setters change only the record passed in, which the caller has to store;
 * ApplyClearanceTemplate alone fetches and stores a process's record itself.
 */
#include "document/process_class.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_ready.h"
#include "document/opcreate/debug_keywords.h"
#include "document/custom_fields.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/five_axis_info.h"
#include "services/plugin_registries.h"
#include "services/run_mode.h"

#include <cmath>
#include <cstring>

namespace {
bool (*gPaletteShown)() = nullptr;
bool ProcessPaletteShown() { return !gPaletteShown || gPaletteShown(); }
}  // namespace

void SetProcessPaletteShownQuery(bool (*query)()) { gPaletteShown = query; }

int16_t ClassifyProcessInfos(const std::vector<trOpInfo>& infos) {
  // The order of the categories is their priority, because the final loop returns the first one
  // present; kClassOf is indexed in the same order. A contour and a drill record together give
  // class 1, as kContour stands before kDrill.
  enum Cat { kLRough, kLContour, kLDrill, kLThread, kSurface, kSlicePocket, kContour,
             kSliceGeoPocket, kPlainPocket, kDrill, kLUtility, kCats };
  static const int16_t kClassOf[kCats] = {7, 6, 9, 8, 10, 2, 1, 4, 3, 0, 11};
  bool present[kCats] = {};
  for (const trOpInfo& info : infos) {
    const int32_t k = info.kind();
    if (info.machineType() == 1) {
      // Indexed by the lathe kind: kind 1 marks kLRough and so leads to class 7. Kinds outside 0
      // to 4 mark nothing.
      static const Cat kLathe[] = {kLContour, kLRough, kLThread, kLDrill, kLUtility};
      if (k >= 0 && k <= 4) present[kLathe[k]] = true;
      continue;
    }
    switch (k) {
      case 0:
      case 3: present[kDrill] = true; break;
      case 1: present[kContour] = true; break;
      case 2: {
        // Styles 1 and 3 take precedence; the byte at 3206 counts only for the other styles.
        const int32_t style = info.get(OpInfoCut::kPocketType);
        if (style == 1 || style == 3)
          present[kSlicePocket] = true;
        else if (info.get(OpInfoField<uint8_t>{3206}) != 0)
          present[kSliceGeoPocket] = true;
        else
          present[kPlainPocket] = true;
        break;
      }
      case 4: present[kSurface] = true; break;
      default: break;
    }
  }
  for (int c = 0; c < kCats; ++c)
    if (present[c]) return kClassOf[c];
  return 12;
}

int16_t GetProcessListClass() {
  // A hidden palette answers 12 without storing it, so the cached class is still there when the
  // palette shows again. In silent mode the palette is not asked.
  if (!qvi_GetSilent() && !ProcessPaletteShown()) return 12;
  // A negative cache value means not yet computed; 12, for an empty list, is cached like the other
  // classes.
  const int16_t cached = GetProcessListClassCache();
  if (cached >= 0) return cached;
  std::vector<trOpInfo> infos;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    infos.push_back(info);
  }
  const int16_t cls = ClassifyProcessInfos(infos);
  SetProcessListClassCache(cls);
  return cls;
}

bool IsInfoStdMillDrill(const trOpInfo& info) {
  return IsDrillInfo(info) && !IsSpecialDrillCycle(info.get(OpInfoDrill::kCycle));
}

bool IsInfoDrillLike(const trOpInfo& info) {
  return (info.machineType() == 1 && info.kind() == 3) || IsInfoStdMillDrill(info);
}

bool IsInfoHelixBore(const trOpInfo& info) {
  return IsDrillInfo(info) && info.get(OpInfoDrill::kCycle) == 15;
}

bool IsInfoBallSurface(const trOpInfo& info, int32_t tool) {
  if (!IsSurfaceInfo(info) || info.get(OpInfoSurface::kBallOptionGate) != 0) return false;
  // A ball tool has a corner radius equal to its radius, within xAccuracy. Without a tool (0 or
  // less) the record alone decides.
  return tool <= 0 || std::fabs(GetMTlRad(tool) - GetMTlCornerRad(tool)) <= xAccuracy;
}

bool IsInfoFiveAxisSurface(const trOpInfo& info) {
  return IsSurfaceInfo(info) && info.get(OpInfoSurface::kBallOptionGate) == 0 &&
         info.get(OpInfoField<int32_t>{3336}) == 2 && info.get(OpInfoField<int32_t>{3344}) == 1;
}

int32_t GetInfoBallSurfaceValue(const trOpInfo& info, int32_t tool) {
  // An answer of 0 can mean either that the record fails the ball test or that its option is 0.
  return IsInfoBallSurface(info, tool) ? info.get(OpInfoSurface::kBallOption) : 0;
}

int32_t GetInfoKindSetting(const trOpInfo& info) {
  switch (info.kind()) {
    case 0:
      return IsSpecialDrillCycle(info.get(OpInfoDrill::kCycle))
                 ? info.get(OpInfoDrill::kBoreDirection)
                 : info.get(OpInfoCut::kSetting);
    case 1:
    case 2: return info.get(OpInfoCut::kSetting);
    case 4: return info.get(OpInfoSurface::kSetting) != 0 ? 1 : 0;
    default: return 2;
  }
}

bool ListHasFiveAxisDrilling() {
  // The five-axis engine keeps what a 5-axis process machines: its integer value 0 is 10 for
  // drilling. Without the engine no process answers, and no list has 5-axis drilling.
  for (int16_t n = 1; n <= 99; ++n) {
    if (GetProcessStatus(n) != 2 || !IsProc5Axis(n)) continue;
    int32_t value = 0;
    double d = 0;
    char text[1024] = {};
    if (Get5AxisProcInfo(n, 0, &value, &d, text) >= 0 && value == 10) return true;
  }
  return false;
}

bool UsesDuz3Engine(const trOpInfo& info) {
  if (!IsContourPocketInfo(info)) return false;
  if (info.get(OpInfoMill::GeneratorField(info)) == 2) return true;
  NamedCallbackProc proc = nullptr;
  // Registration alone decides: the callback is looked up here but not called.
  if (qv_GetNamedCallback("MRK:Duz3 test init", &proc) == 0 && proc) return true;
  // The developer's debug record can switch the engine on for records with option bits 0 and 5.
  return GetContourDebugKeywords().active && OpInfoOptionBit(info, 0) && OpInfoOptionBit(info, 5);
}

void SetInfoAllowanceMode(trOpInfo& info, int32_t v) {
  if (v < 0 || v > 3) return;
  // The alternative mode follows the main one only when both the part's option and the record's
  // own switch are on.
  const bool option = GetPartMachiningDefaults().altAllowanceOption;
  if (info.machineType() == 0) {
    info.set(OpInfoCut::kAllowanceMode, v);
    if (option && info.get(OpInfoCut::kUseAltAllowance)) info.set(OpInfoCut::kAltAllowanceMode, v);
  } else {
    info.set(OpInfoLathe::kAllowanceMode, v);
    if (option && info.get(OpInfoLathe::kUseAltAllowance))
      info.set(OpInfoLathe::kAltAllowanceMode, v);
  }
}

// Mill records of kind 0 take only two of the modes and store them under other numbers: 0 is
// written as 2, 1 as 1, while 2 and 3 change nothing.
void SetInfoAltAllowanceMode(trOpInfo& info, int32_t v) {
  if (v < 0 || v > 3) return;
  if (info.machineType() != 0)
    info.set(OpInfoLathe::kAltAllowanceMode, v);
  else if (info.kind() != 0)
    info.set(OpInfoCut::kAltAllowanceMode, v);
  else if (v == 0 || v == 1)
    info.set(OpInfoDrill::kAllowanceMode, int32_t(v == 0 ? 2 : 1));
}

void SetLatheInfoFlag(trOpInfo& info, uint8_t b) {
  if (info.machineType() == 1) info.set(OpInfoLathe::kAutoClearance, b);
}

void GetInfoPathBlock(uint8_t* out, const ProcessRecord& record) {
  std::memcpy(out, record.info.bytes + OpInfoMill::FeatureBindingOffset(record.info),
              OpInfoMill::kFeatureBindingSize);
}

// The offset is computed from the receiving record, so that record must already be of its final
// kind when the block is written.
void SetInfoPathBlock(ProcessRecord& record, const uint8_t* block) {
  std::memcpy(record.info.bytes + OpInfoMill::FeatureBindingOffset(record.info), block,
              OpInfoMill::kFeatureBindingSize);
}

// Each clearance value is copied unless its mode in the template holds the one value that excludes
// it. The process's own kind picks the offsets read from the template, so the template must have
// the same layout: the first test reads 595 for kind 4 and 533 otherwise.
void ApplyClearanceTemplate(int16_t n, const trOpInfo& tmpl) {
  if (n <= 0) return;
  trOpInfo info;
  GetProcessOpInfo(&info, n);
  const bool surface = info.kind() == 4;
  auto mode = [&tmpl, surface](int32_t other, int32_t kind4) {
    return tmpl.get(OpInfoField<int32_t>{surface ? kind4 : other});
  };
  auto copy = [&info, &tmpl](int32_t offset) {
    info.set(OpInfoField<double>{offset}, tmpl.get(OpInfoField<double>{offset}));
  };
  if (mode(533, 595) != 1) copy(57);
  if (mode(529, 591) != 3) {
    copy(49);
    copy(surface ? 579 : 517);
  }
  if (mode(541, 603) != 1) copy(410);
  if (mode(537, 599) != 1) copy(402);
  SetProcessOpInfo(n, info);
}

bool CompareOpsByItemOffset(int16_t a, int16_t b) {
  return GetOpProcessOffset(a) < GetOpProcessOffset(b);
}

// One process of another kind keeps the whole list. The machine type chooses which kind is asked
// for.
void ClearListIfAllKindZero(std::vector<int16_t>& list) {
  for (int16_t n : list)
    if (GetProcessMachineType(n) == 0 ? GetMProcessType(n) != 0 : GetLProcessType(n) != 0) return;
  list.clear();
}
