// Part, path and machine-set-up utilities of the internal interface: the work-from-solids
// preference and its propagation into the open process dialogs, lengths as text, coordinate
// comparison and the program's tolerances, path containment and self-intersection, the
// automatic CS of a module and the profiler's CS.
#include "plugins/internal/qvi.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "document/defaults/factory_process_defaults.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/path/api_path.h"
#include "plugins/internal/part_utilities_hooks.h"
#include "plugins/internal/qvi_framing.h"
#include "solids/profiles/profiler_state.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/holes/boring.h"
#include "toolpaths/pocket/region_offset.h"
#include "ui/dialogs/process_options.h"

namespace {

static_assert(sizeof(QviWorkFromSolidsPref) == 36);

constexpr double kLinearTolerance = 5e-05;
constexpr double kAngularTolerance = 2.6e-07;
constexpr int16_t kProcessDialog = 131;
constexpr double kCleanTolerance = 0.0001;
// A cleaning that keeps no more than this share of the loop's elements started at an element
// where the loop graph lost its way: the next start is tried.
constexpr double kCleanKeepShare = 0.35;

PartUtilityHooks gHooks;

struct WorkFromSolids {
  bool loaded = false;
  QviWorkFromSolidsPref pref{};
};
WorkFromSolids gWfs;

QviWorkFromSolidsPref PrefFromPartInfo(const trPartInfo& info) {
  QviWorkFromSolidsPref p{};
  p.mode = info.toleranceFlag;
  double values[4];
  std::memcpy(values, info.tolerance, sizeof values);  // packed record: copied, not referenced
  std::memcpy(p.values, values, sizeof values);
  return p;
}

// Before a module set one: the part-info defaults of the run.
QviWorkFromSolidsPref& CurrentPref() {
  if (!gWfs.loaded) {
    gWfs.loaded = true;
    trPartInfo info{};
    info.toleranceFlag = 1;
    if (gHooks.defaultPartInfo) gHooks.defaultPartInfo(&info, false);
    gWfs.pref = PrefFromPartInfo(info);
  }
  return gWfs.pref;
}

// The open dialogs learn of a changed mode: the advanced tolerance dialog's switch follows it;
// with the process dialog open, a process that may no longer take the program's tolerances is
// given its own.
void PropagateWorkFromSolids(int32_t mode) {
  const bool advTolOpen = GetWindowOfNumber(kAdvTolWindow) != nullptr;
  const bool processOpen = GetWindowOfNumber(kProcessDialog) != nullptr;
  if (!ApiPartOpen() || (!advTolOpen && !processOpen)) return;
  const int16_t process = GetCurrentProcess();
  if (GetProcessStatus(process) == 0) return;
  trOpInfo info = ProcessOpInfo(process);
  const int32_t kind = GetMProcessType(process);
  WorkFromSolidsLayout layout{};
  const bool hasLayout = WorkFromSolidsLayoutOf(kind, &layout);
  const uint8_t own = hasLayout ? info.get(OpInfoField<uint8_t>{layout.useOwn}) : 0;
  if (advTolOpen) {
    TKEnableItem(kAdvTolWindow, 1, mode != 0);
    if (TKGetItemValue(kAdvTolWindow, 1) == 0 && mode == 0) TKSetItemValue(kAdvTolWindow, 1, 1, true);
  } else if (own == 0 && mode == 0 && hasLayout) {
    info.set(OpInfoField<uint8_t>{layout.useOwn}, uint8_t(1));
    SetProcessOpInfo(process, info);
    SaveProcessDefaults(info, int16_t(kind == 4 ? 17 : kind));
  }
  if (GetProcessOptionHooks().refreshProcessTabs) GetProcessOptionHooks().refreshProcessTabs();
}

// The loop cleaned from start element `start` on.
int32_t CleanedCount(CPath& loop, int32_t start, int32_t direction) {
  CPath rotated, cleaned;
  if (!rotated.open(2, -1) || !cleaned.open(2, -1)) return 0;
  const int32_t n = loop.count();
  CFeature f;
  for (int32_t k = 0; k < n; ++k)
    if (loop.get((start + k) % n, f)) rotated.append(f);
  CleanLoopPath(rotated, cleaned, 0, direction, kCleanTolerance, false);
  const int32_t count = cleaned.count();
  rotated.close();
  cleaned.close();
  return count;
}

}  // namespace

void SetPartUtilityHooks(const PartUtilityHooks& hooks) { gHooks = hooks; }
const PartUtilityHooks& GetPartUtilityHooks() { return gHooks; }
void ResetPartUtilities() { gWfs = WorkFromSolids{}; }
bool WorkFromSolidsPrefOn() { return CurrentPref().mode != 0; }

extern "C" {

int32_t qvi_GetWorkFromSolidsPref(QviWorkFromSolidsPref* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = CurrentPref();
  return qvi::kOk;
}

int32_t qvi_SetWorkFromSolidsPref(const QviWorkFromSolidsPref* pref) {
  if (pref == nullptr) return qvi::kRefused;
  QviWorkFromSolidsPref next = *pref;
  next.mode = uint8_t(next.mode);  // kept as one byte
  const bool changed = next.mode != CurrentPref().mode;
  gWfs.pref = next;
  if (gHooks.storeWorkFromSolids) {
    double values[4];
    std::memcpy(values, next.values, sizeof values);
    gHooks.storeWorkFromSolids(uint8_t(next.mode), values);
  }
  if (changed) PropagateWorkFromSolids(next.mode);
  return qvi::kOk;
}

int32_t qvi_LoadWorkFromSolidFromUnits(void) {
  trPartInfo info{};
  info.toleranceFlag = 1;
  if (gHooks.defaultPartInfo) gHooks.defaultPartInfo(&info, true);
  gWfs.loaded = true;
  gWfs.pref = PrefFromPartInfo(info);
  return qvi::kOk;
}

char* qvi_PrecisionString(char* buffer, double value, int32_t asCString) {
  if (buffer == nullptr) return nullptr;
  Str255 text{};
  RealToPStr(text, value, -1);
  TrimTrailingZeros(text);
  if (asCString) {
    std::memcpy(buffer, text + 1, text[0]);
    buffer[text[0]] = 0;
  } else {
    std::memcpy(buffer, text, size_t(text[0]) + 1);
  }
  return buffer;
}

bool qvi_EqualCoord(double a, double b) { return std::fabs(a - b) <= xAccuracy; }

int32_t qvi_GetLinAngTol(double* linear, double* angular) {
  if (linear) *linear = kLinearTolerance;
  if (angular) *angular = kAngularTolerance;
  return qvi::kOk;
}

int32_t qvi_IsPathInsidePath(void* inner, void* outer, uint8_t* out) {
  if (inner == nullptr || outer == nullptr || out == nullptr) return qvi::kRefused;
  CPathReader a(static_cast<CPath*>(inner));
  CPathReader b(static_cast<CPath*>(outer));
  bool touch = false;
  if (a.intersects_loop(b, nullptr, nullptr, 2, &touch) && !touch) {
    *out = 0;  // crossing loops: neither is inside the other
    return qvi::kOk;
  }
  bool undecided = false;
  CPathReader a2(static_cast<CPath*>(inner));
  CPathReader b2(static_cast<CPath*>(outer));
  *out = a2.is_inside(b2, 2, &undecided) ? 1 : 0;
  return undecided ? qvi::kRefused : qvi::kOk;
}

int32_t qvi_CleanPathSelfSect(void* path) {
  if (path == nullptr) return 0;
  CPath& source = *static_cast<CPath*>(path);
  CPath loop;
  if (!loop.open(2, -1)) return 0;
  CFeature f;
  for (int32_t i = 0; i < source.count(); ++i)
    if (source.get(i, f)) loop.append(f);
  const int32_t n = loop.count();
  int result = 0;
  if (n > 0) {
    CPathReader reader(&loop);
    int direction = 1;
    reader.is_clockwise(direction);
    int32_t kept = 0;
    for (int32_t start = 0; start < n; ++start) {
      kept = CleanedCount(loop, start, direction);
      if (kept > kCleanKeepShare * n) break;
    }
    result = kept != n ? 1 : 0;
  }
  loop.close();
  return result;
}

int32_t qvi_Create5AxisBorePath(double toolRadius, double holeRadius, int32_t centreEnds, const int32_t* integers,
                                const double* reals, void** out) {
  if (out == nullptr) return qvi::kRefused;
  *out = nullptr;
  if (integers == nullptr || reals == nullptr || integers[0] != 1) return qvi::kRefused;
  // The drill process record the bore generator reads, from the drill defaults; the module's
  // records fill the generator's parameters:
  //   integers: [0] 1 (the layout), [1] cycle (kCycle), [2] direction (1 counter-clockwise
  //             seen from +Z), [3] rapid links between the levels (kBoreRapidLinks)
  //   reals:    [0] top Z (kTopZ), [1] bottom Z (kBottomZ), [2] radial allowance, [3] radial
  //             step, [4] equal Z step, [5] Z step of the helix (cycle 15), [6] start angle in
  //             degrees, [7] pre-drilled diameter, [8] allowance on the pre-drilled hole
  trOpInfo info{};
  InitDrillProcessRecord(info);
  info.set(OpInfoDrill::kCycle, integers[1]);
  info.set(OpInfoDrill::kBoreRapidLinks, uint8_t(integers[3] != 0 ? 1 : 0));
  info.set(OpInfoMill::kTopZ, reals[0]);
  info.set(OpInfoMill::kBottomZ, reals[1]);
  info.set(OpInfoDrill::kBoreRadialAllowance, reals[2]);
  info.set(OpInfoDrill::kBoreRadialStep, reals[3]);
  info.set(OpInfoDrill::kBoreEqualZStep, reals[4]);
  info.set(OpInfoDrill::kBoreZStep, reals[5]);
  info.set(OpInfoDrill::kBoreStartAngle, reals[6]);
  info.set(OpInfoDrill::kBorePreDiameter, reals[7]);
  info.set(OpInfoDrill::kBorePreAllowance, reals[8]);
  CPath* path = NewApiPath();
  if (path == nullptr) return qvi::kRefused;
  const int16_t status = GenerateBorePath(*path, info, toolRadius, integers[2] != 0 ? 1 : 0, holeRadius, centreEnds != 0);
  *out = path;
  return status;
}

int32_t qvi_AutoCS(int32_t flag, intptr_t a, intptr_t b, intptr_t c) {
  using Proc = int32_t (*)(uint8_t, intptr_t, intptr_t, intptr_t);
  const Proc proc = qvi::NamedCallback<Proc>("cbAutoCS");
  if (proc == nullptr) return qvi::kRefused;
  return proc(flag != 0 ? 1 : 0, a, b, c);
}

int32_t qvi_GetSliceCS(int32_t* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = ProfilerPlaneCS();
  return qvi::kOk;
}

}  // extern "C"
