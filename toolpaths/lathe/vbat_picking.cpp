// Picking B-axis tool vectors: the selection mode of the picks, the exported start, stop and
// cancel calls, the drawing of the picked vectors and the check of form tools before Do-It.
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/profiler_queries.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "toolpaths/lathe/vbat_vectors.h"

namespace {

constexpr int32_t kVectorColour = 65280;
constexpr int32_t kVectorWidth = 4;
// Entities of this type are drawn as lines too, from their start to their end.
constexpr int32_t kLineLikeGeoType = 3;

// Holds the mode to return to; -1 means none is saved, and the restoring calls then leave the
// current mode alone. There is room for one mode, so every start needs its stop or cancel before
// the next start.
int32_t gSavedMode = -1;
VBATDrawHooks gDraw;

// The entries picked in selection mode 100 leave the selection and are drawn unselected.
void DropPickedEntries() { GetGeoSelectList().RemoveAllOfMode(kVBATSelectionMode, true); }

// The three cheap tests run before the record is loaded, so info is filled in just when they pass;
// callers read it after a true result.
bool IsVBATContourProcess(int16_t n, trOpInfo& info) {
  if (GetProcessStatus(n) != 2 || GetProcessMachineType(n) != 1 || GetLProcessType(n) != 0)
    return false;
  GetProcessOpInfo(&info, n);
  return info.get(OpInfoLathe::kToolVectors) != 0;
}

bool Pt(bool (*get)(const GeoRef&, int16_t, double*), const GeoRef& ref, int16_t cs, TPt3d& p) {
  double v[3];
  if (!get(ref, cs, v)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

}  // namespace

void SetVBATDrawHooks(const VBATDrawHooks& hooks) { gDraw = hooks; }
const VBATDrawHooks& GetVBATDrawHooks() { return gDraw; }

void qv_StartCollectingVBATVectors() {
  // Takes a snapshot of the picks made so far, which a later cancel with reselect puts back.
  RefreshVBATSelection();
  gSavedMode = GetGeoSelectionMode();
  SetGeoSelectionMode(kVBATSelectionMode);
}

void qv_StopCollectingVBATVectors() {
  RefreshVBATSelection();
  if (gSavedMode != -1) SetGeoSelectionMode(gSavedMode);
  gSavedMode = -1;
}

void qv_CancelVBATVectors(int32_t reselect) {
  // The current picks go first, so the restored snapshot does not mix with entries picked since.
  if (reselect != 0) {
    DropPickedEntries();
    for (const GeoRef& ref : VBATSelection()) GetGeoSelectList().Add(ref, true);
  }
  if (gSavedMode != -1) SetGeoSelectionMode(gSavedMode);
  gSavedMode = -1;
}

int32_t VBATSavedSelectionMode() { return gSavedMode; }

// The lowest process number that qualifies wins. mode may be null and is left unwritten when no
// process is found.
bool FindVBATContourProcess(int32_t* mode) {
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    trOpInfo info;
    if (!IsVBATContourProcess(n, info)) continue;
    if (mode) *mode = info.get(OpInfoLathe::kVectorMode);
    return true;
  }
  return false;
}

bool CheckVBATTools() {
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    trOpInfo info;
    if (!IsVBATContourProcess(n, info)) continue;
    const int32_t kind = GetToolKind(GetProcessTool(n));
    if ((kind == 215 || kind == 216) && !qv_IsToolCenter()) {
      OK_Alert(int16_t(911), int16_t(115));
      return false;
    }
  }
  return true;
}

// Runs on an event and clears the picks once no qualifying process is left to use them.
int32_t VBATProcessCheck(int32_t, int64_t) {
  if (!FindVBATContourProcess(nullptr)) DropPickedEntries();
  return 0;
}

int32_t VBATHighlightOff(int32_t, int64_t) {
  DropPickedEntries();
  return 0;
}

void DrawVBATVectors(uint8_t* flag) {
  int32_t mode = 0;
  // A null or zero flag draws nothing, nor does a state without a qualifying process.
  if (!flag || *flag == 0 || !FindVBATContourProcess(&mode)) return;
  const int16_t cs = int16_t(GetCurOpCS());
  const int16_t display = gDraw.displayCS ? gDraw.displayCS() : cs;
  std::vector<GeoRef> picked;
  GetGeoSelectList().CollectOfMode(kVBATSelectionMode, picked);
  bool first = true;
  for (const GeoRef& ref : picked) {
    TPt3d point, dir;
    if (ref.type == kGeoLine || ref.type == kLineLikeGeoType) {
      TPt3d a, b;
      if (!Pt(GetGeoStartInCS, ref, cs, a) || !Pt(GetGeoEndInCS, ref, cs, b)) continue;
      if (gDraw.drawLine3d) gDraw.drawLine3d(cs, a, b, kVectorColour, kVectorWidth);
      point = a;
      dir = b - a;
    } else if (ref.type == kGeoCircle) {
      trCircle c;
      TPt3d a, b, centre;
      if (!GetCircleInCS(ref.slot, cs, c) || !Pt(GetGeoStartInCS, ref, cs, a) ||
          !Pt(GetGeoEndInCS, ref, cs, b) || !Pt(GetCircleCenterInCS, ref, cs, centre))
        continue;
      if (gDraw.drawArc3d)
        gDraw.drawArc3d(cs, int32_t(c.dir), centre, a, b, c.radius, kVectorColour, kVectorWidth);
      // The start tangent, in the arc's direction.
      const TPt3d r = a - centre;
      point = a;
      // The radius vector is turned by 90 degrees: with the centre at (0,0) and the start at
      // (2,0), direction 1 gives (0,2) and the other direction (0,-2).
      dir = c.dir == 1 ? TPt3d{-r.y, r.x, 0} : TPt3d{r.y, -r.x, 0};
    } else {
      continue;
    }
    // In mode 1 the entities are still all drawn, but one arrow appears. Because first is cleared
    // after the geometry has been read, an entity that could not be read does not use up that
    // arrow.
    if (mode == 1 && !first) continue;
    first = false;
    // Lines and arcs are handed over together with their coordinate system, whereas the arrow hook
    // gets bare values and so needs them converted to the display system.
    if (display != cs) {
      TransformPosCS(point, cs, display, true);
      TransformVecCS(dir, cs, display);
    }
    if (gDraw.drawVecArrow) gDraw.drawVecArrow(point, dir);
  }
}

int32_t VBATDrawCallback(void* data) {
  DrawVBATVectors(static_cast<uint8_t*>(data));
  return 0;
}

void InstallVBATCallbacks(VBATDrawRowAdder addDrawRow) {
  // The drawing rows are optional, while the two event callbacks are registered in either case.
  if (addDrawRow) {
    addDrawRow(1, &VBATDrawCallback);
    addDrawRow(5, &VBATDrawCallback);
  }
  AddEventCallback(25, &VBATHighlightOff);
  AddEventCallback(7, &VBATProcessCheck);
}
