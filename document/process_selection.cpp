/*
 * Answers yes-or-no questions about a process and searches the process list, working on a copy of
 * the process's information record and changing nothing. The selection tests build on one another:
 * UsesCurrentSelection combines the flag, special CS and multi-chain tests, and UsesSelectionAsIs
 * narrows its result further. The searches for an earlier process run downwards and pass over
 * entries whose status is not 2.
 */
#include "document/process_selection.h"

#include "document/op_info.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/op_queries.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"

#include <algorithm>
#include <cmath>

namespace {

// The status is tested first because GetProcessOpInfo raises an alert for an empty process; a
// query about a missing one must stay silent. Status 1 passes as well.
bool Info(int16_t process, trOpInfo& info) {
  if (GetProcessStatus(process) == 0) return false;
  GetProcessOpInfo(&info, process);
  return true;
}

// A record of another machine type answers 0 without the lathe field being read.
uint8_t ChainFlag(const trOpInfo& info) {
  return info.machineType() == 1 ? info.get(OpInfoLathe::kChained) : uint8_t(0);
}

}  // namespace

// Mill and lathe share the kind numbers, so the kind means something only together with machine
// type 0.
bool HasProcessSelectionFlag(int16_t process) {
  trOpInfo info;
  return Info(process, info) && info.machineType() == 0 && (info.kind() == 1 || info.kind() == 2) &&
         info.get(OpInfoField<uint8_t>{3522}) != 0;
}

bool HasProcessMultiChainFlag(int16_t process) {
  trOpInfo info;
  return Info(process, info) && info.IsMultiChain();
}

// The geometry is built for the process list as a whole, after the two cheaper tests have passed.
bool HasProcessMultiChainGeo(int16_t process) {
  if (!HasProcessMultiChainFlag(process) || !HasSolidSelection()) return false;
  ProcGeoPtr primary, secondary;
  MakeProcessListProcGeo(primary, secondary);
  return primary && primary->GetCount() > 0;
}

bool ProcessUsesSpecialCS(int16_t process) {
  trOpInfo info;
  return Info(process, info) && info.UsesSpecialCS(int16_t(GetCurOpCS()));
}

bool UsesCurrentSelection(int16_t process) {
  return HasProcessSelectionFlag(process) && !ProcessUsesSpecialCS(process) &&
         !HasProcessMultiChainGeo(process);
}

// With 3 unchained, 4 incomplete and 5 a chained lathe process, asking for 3 skips 4 and returns
// the flag of 5.
int32_t NextProcessContinues(int16_t process) {
  trOpInfo info;
  if (Info(process, info) && ChainFlag(info) != 0) return 0;
  for (int16_t n = int16_t(process + 1); n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    GetProcessOpInfo(&info, n);
    return ChainFlag(info);
  }
  return 0;
}

// Heights are compared with the first item's only: starts 0, 0 and -5 give true, while no item or
// a single one gives false.
bool HasProcessGeoAtSeveralZ(int16_t process) {
  ProcGeoPtr primary, secondary;
  MakeProcessProcGeo(process, primary, secondary);
  const int32_t n = primary ? primary->GetCount() : 0;
  if (n == 0) return false;
  const double z0 = GetProcGeoStartZ(*primary, 0);
  for (int32_t i = 1; i < n; ++i)
    if (std::fabs(GetProcGeoStartZ(*primary, i) - z0) > xAccuracy) return true;
  return false;
}

bool UsesSelectionAsIs(int16_t process) {
  if (!UsesCurrentSelection(process) || GetProcessStatus(process) == 0) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  if (info.get(OpInfoCut::kUseSelectionAsIs) == 0) return false;
  // UsesCurrentSelection has let through just mill kinds 1 and 2, so this shuts out pockets of
  // type 2 and leaves contours alone.
  return !(info.machineType() == 0 && info.kind() == 2 && info.get(OpInfoCut::kPocketType) == 2);
}

bool HasWallProfileShape(int16_t /*process*/) { return false; }

bool IsLatheUtilityProcess(int16_t process) {
  trOpInfo info;
  return Info(process, info) && IsLUtilityInfo(info);
}

bool ProcessUsesDuz3Engine(int16_t process) {
  trOpInfo info;
  return Info(process, info) && UsesDuz3Engine(info);
}

bool IsProcessAutoClearance(int16_t process) {
  trOpInfo info;
  return Info(process, info) && IsAutoClearanceInfo(info);
}

bool ProcessUsesAutoClearance(int16_t process) {
  if (GetProcessStatus(process) != 2) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return InfoUsesAutoClearance(info);
}

bool IsCurrentDrillNotMode6() {
  trOpInfo info;
  return Info(GetCurrentProcess(), info) && info.kind() == 0 &&
         info.get(OpInfoField<int32_t>{3337}) != 6;
}

bool IsCurrentDrillWith3433() {
  trOpInfo info;
  return Info(GetCurrentProcess(), info) && info.kind() == 0 &&
         info.get(OpInfoField<int32_t>{3433}) != 0;
}

namespace {

// n may lie past the end of the list, as it is cut to kMaxProcesses + 1 before the step down. For
// n = 5 the order is 4, 3, 2, 1; entry 0 is not searched.
template <typename Fits>
int16_t FindPrevProcessWhere(int16_t n, Fits fits) {
  for (int16_t q = int16_t(std::min<int32_t>(n, kMaxProcesses + 1) - 1); q >= 1; --q)
    if (GetProcessStatus(q) == 2 && fits(q)) return q;
  return -1;
}

bool ContinuesPrevious(int16_t q) {
  if (GetProcessMachineType(q) != 1) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, q);
  return info.get(OpInfoLathe::kChained) != 0;
}

}  // namespace

int16_t FindPrevProcess(int16_t n) {
  return FindPrevProcessWhere(n, [](int16_t) { return true; });
}

int16_t FindPrevLatheTurnProcess(int16_t n) {
  return FindPrevProcessWhere(n, [](int16_t q) {
    const int32_t kind = GetLProcessType(q);
    return GetProcessMachineType(q) == 1 && kind >= 0 && kind <= 2;
  });
}

int16_t FindPrevMillContourProcess(int16_t n) {
  return FindPrevProcessWhere(n, [](int16_t q) {
    const int32_t kind = GetMProcessType(q);
    return GetProcessMachineType(q) == 0 && (kind == 1 || kind == 2);
  });
}

int16_t FindPrevMillProcessOfKind(int16_t n, int32_t kind) {
  return FindPrevProcessWhere(n, [kind](int16_t q) {
    return GetProcessMachineType(q) == 0 && GetMProcessType(q) == kind;
  });
}

// With 2 unchained and 3 and 4 chained, n = 5 passes 4 and 3 and returns 2. A complete mill
// process at 3 would give -1, as would a chain whose start is not found.
int16_t FindLatheChainHead(int16_t n) {
  for (int16_t q = int16_t(std::min<int32_t>(n, kMaxProcesses + 1) - 1); q >= 1; --q) {
    if (GetProcessStatus(q) != 2) continue;
    if (GetProcessMachineType(q) != 1) return -1;
    if (!ContinuesPrevious(q)) return q;
  }
  return -1;
}
