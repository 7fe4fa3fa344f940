#include "document/opcreate/creation_ready.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"

namespace {

CreationReadyHooks gHooks;

constexpr OpInfoField<uint8_t> kBindFlag{418};
constexpr OpInfoField<uint8_t> kSliceBoundaryFlag{3522};
constexpr OpInfoField<int32_t> kSurfaceSource{425};
constexpr OpInfoField<int32_t> kSurfaceSolidMode{3336};
constexpr int32_t kOptionBitsOffset = 3521;

bool IsMill(const trOpInfo& r) { return r.machineType() == 0; }

bool CompleteInfo(int16_t p, trOpInfo& info) {
  if (GetProcessStatus(p) != 2) return false;
  GetProcessOpInfo(&info, p);
  return true;
}

int32_t DrillReadiness() {
  if (gHooks.profilerFullCircleSelected && gHooks.profilerFullCircleSelected()) return 0;
  CSelectList& list = GetGeoSelectList();
  if (list.Count() == 0) return 2;
  std::vector<GeoRef> refs;
  list.CollectAll(refs);
  for (const GeoRef& r : refs)
    if (r.type == kGeoPoint || r.type == kGeoCircle || r.type == kGeoHole) return 0;
  return 3;
}

bool PrimaryHasItems() {
  ProcGeoPtr primary, secondary;
  MakeProcessListProcGeo(primary, secondary);
  return primary && primary->GetCount() > 0;
}

int32_t SolidEntities(int32_t kind) {
  return gHooks.solidEntityCount ? gHooks.solidEntityCount(kind) : 0;
}

// A single drive shape is enough when some selected point stands free.
int32_t SingleDriveShapeReadiness() {
  CSelectList& list = GetGeoSelectList();
  list.StartWalk(kGeoPoint);
  GeoRef r;
  while (list.Next(&r)) {
    trPoint pt;
    if (GetPointRecord(r.slot, false, pt) && pt.joined == 0) return 0;
  }
  return 7;
}

int32_t SurfaceReadiness() {
  CurrentSG(GetCurWG());
  const bool solidEntities = SolidEntities(2) > 0;
  const bool solidSelection = HasSolidSelection();
  if (!solidEntities && !solidSelection) return 6;
  trOpInfo info;
  int16_t p = 1;
  for (; p <= kMaxProcesses; ++p)
    if (CompleteInfo(p, info) && info.kind() == 4) break;
  if (p > kMaxProcesses) return 6;
  switch (info.get(kSurfaceSource)) {
    case 0:
    case 3:
      return solidSelection ? 0 : 6;
    case 1: {
      if (!solidSelection) return 6;
      Handle shapes = nullptr;
      BuildSelectedShapes(&shapes, true, true, false, false, true, false, false, false);
      int32_t drive = 0;
      trShapeRec rec;
      for (int32_t i = 0; i < ShapeListCount(shapes) && drive < 2; ++i)
        if (GetShapeListRec(shapes, i, rec) && gHooks.isDriveShape && gHooks.isDriveShape(rec))
          ++drive;
      if (shapes) DisposeHandle(shapes);
      if (drive == 0) return 6;
      return drive == 2 ? 0 : SingleDriveShapeReadiness();
    }
    case 2:
      switch (info.get(kSurfaceSolidMode)) {
        case 0:
          return solidEntities ? 0 : 6;
        case 1:
        case 2:
          return solidSelection ? 0 : 6;
        default:
          return 6;
      }
    default:
      return 6;
  }
}

}  // namespace

void SetCreationReadyHooks(const CreationReadyHooks& hooks) { gHooks = hooks; }
const CreationReadyHooks& GetCreationReadyHooks() { return gHooks; }

bool ProcessListVetoesCreation(int32_t* reason) {
  bool answered = false;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    int32_t answer = 0;
    OpCallEventCallbacks(11, p, 0, &answer);
    OpCustomTypeEvent("", 11, p, 0, &answer);
    const std::string name = GetProcessName(p);
    answer = 0;
    if (OpCustomTypeEvent(name.c_str(), 11, p, 0, &answer) && HasProcessCustomName(p)) {
      answered = true;
      *reason = 0;
      if (answer != 0) {
        *reason = 3;
        return true;
      }
    }
  }
  return answered;
}

int32_t CheckOpCreationReady() {
  int32_t reason = 0;
  if (ProcessListVetoesCreation(&reason)) return reason;
  trOpInfo info;
  switch (GetProcessListClass()) {
    case 0:
      return DrillReadiness();
    case 1:
      return PrimaryHasItems() || HasSolidSelection() ? 0 : 2;
    case 2: {
      for (int16_t p = 1; p <= kMaxProcesses; ++p) {
        if (!CompleteInfo(p, info) || !IsMill(info) || info.kind() != 2) continue;
        const int32_t style = info.get(OpInfoCut::kPocketType);
        if ((style == 1 || style == 3) && info.get(kSliceBoundaryFlag) != 0) return 0;
      }
      return HasSolidSelection() || PrimaryHasItems() ? 0 : 4;
    }
    case 4: {
      for (int16_t p = 1; p <= kMaxProcesses; ++p) {
        if (!CompleteInfo(p, info) || !IsMill(info) || info.kind() != 2 ||
            info.get(OpInfoCut::kPocketType) != 2)
          continue;
        if (info.get(OpInfoCut::kFaceFromProcGeo) == 0) return 0;
        ProcGeoPtr primary, secondary;
        MakeProcessProcGeo(p, primary, secondary);
        return primary && primary->GetCount() > 0 ? 0 : 4;
      }
      return 0;
    }
    case 6:
    case 7:
      return PrimaryHasItems() ? 0 : 4;
    case 10:
      return SurfaceReadiness();
    case 12:
      return 1;
    default:
      return 0;
  }
}

int16_t CheckProcessGroup() { return int16_t(CheckOpCreationReady()); }
int16_t GetDoItBlockReason() { return CheckProcessGroup(); }

int16_t GetFirstCompleteProcess() {
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (IsOpCreationAborted()) return -1;
    if (GetProcessStatus(p) == 2) return p;
  }
  return -1;
}

int32_t GetFirstProcessMachineType() {
  const int16_t p = GetFirstCompleteProcess();
  return p > 0 ? GetProcessMachineType(p) : 2;
}

int32_t CountCompleteProcesses() {
  int32_t n = 0;
  for (int16_t p = 1; p <= kMaxProcesses; ++p)
    if (GetProcessStatus(p) == 2) ++n;
  return n;
}

bool GetOpInfoBindFlag(const trOpInfo& r) {
  return IsMill(r) && r.kind() != 5 && r.get(kBindFlag) != 0;
}

bool SetOpInfoBindFlag(trOpInfo& r, bool flag) {
  if (!IsMill(r) || r.kind() == 5) return false;
  r.set(kBindFlag, uint8_t(flag ? 1 : 0));
  return true;
}

int32_t GetOpInfoWorkgroup(const trOpInfo& r) {
  if (!IsMill(r) || r.kind() == 5) return -1;
  return r.get(OpInfoMill::WorkgroupField(r));
}

bool SetOpInfoWorkgroup(trOpInfo& r, uint16_t number) {
  if (!IsMill(r)) return false;
  if (r.kind() != 5) r.set(OpInfoMill::WorkgroupField(r), number);
  return true;
}

double GetOpInfoCylValue(const trOpInfo& r) {
  return IsMill(r) ? r.get(OpInfoMill::kCylInterpValue) : 0.0;
}

void SetOpInfoCylValue(trOpInfo& r, double value) {
  if (IsMill(r)) r.set(OpInfoMill::kCylInterpValue, value);
}

int32_t OpInfoOptionBit(const trOpInfo& r, int32_t bit) {
  if (!IsMill(r) || (r.kind() != 1 && r.kind() != 2)) return 0;
  return BitTst(r.bytes + kOptionBitsOffset, bit) ? 1 : 0;
}

int32_t OpInfoBits5And1(const trOpInfo& r) { return OpInfoOptionBit(r, 5) && OpInfoOptionBit(r, 1); }
int32_t OpInfoBits5And0(const trOpInfo& r) { return OpInfoOptionBit(r, 5) && OpInfoOptionBit(r, 0); }
int32_t OpInfoBits5And3(const trOpInfo& r) { return OpInfoOptionBit(r, 5) && OpInfoOptionBit(r, 3); }
