#include "document/processes/process_depth_check.h"

#include <cstring>
#include <string>

#include "document/op_info.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/run_mode.h"

namespace {

DepthCheckHooks gHooks;

constexpr int32_t kShapeRecordSize = 206;
constexpr double kSmall = 5e-5;

std::string Text911(int16_t index) {
  char text[256] = {};
  getlocalresstr(text, 911, index);
  return text;
}

int32_t I32(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<int32_t>{at}); }
double D(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<double>{at}); }

// The depth the process cuts when it is computed from its start path; false when there is
// nothing to measure from (the check then ends quietly).
bool ComputedDepth(int16_t n, trOpInfo& info, double* d) {
  double z = 0;
  if (info.kind() == 1) {
    const Handle shapes = gHooks.markerShapes ? gHooks.markerShapes() : nullptr;
    if (!shapes || GetHandleSize(shapes) < kShapeRecordSize) return false;
    std::memcpy(&z, *shapes + 80, 8);
  } else {
    ProcGeoPtr primary, secondary;
    MakeProcessProcGeo(n, primary, secondary);
    TPt3d p;
    if (!primary || primary->GetCount() == 0) return false;
    z = primary->GetStartPt(0, p) ? p.z : 0.0;
  }
  const int16_t tool = GetProcessTool(n);
  CPath path;
  if (path.open(2, -1)) {
    if (I32(info, 3238) == 2) {
      if (gHooks.buildEntryStartPath2)
        gHooks.buildEntryStartPath2(tool, info, z, info.kind() == 2, path);
    } else if (gHooks.buildEntryStartPath) {
      gHooks.buildEntryStartPath(tool, info, z, path);
    }
    if (path.count() > 0 && gHooks.findEntryBottom) {
      if (info.bytes[3318] != 0) {
        gHooks.findEntryBottom(tool, path, 1, 0, info);
      } else if (gHooks.findEntryBottom(tool, path, 1, 1, info)) {
        while (gHooks.findEntryBottom(tool, path, 0, 1, info)) {
        }
      }
    }
    path.close();
  }
  *d = D(info, 410) - D(info, 402);
  return true;
}

}  // namespace

void SetDepthCheckHooks(const DepthCheckHooks& hooks) { gHooks = hooks; }
const DepthCheckHooks& GetDepthCheckHooks() { return gHooks; }

int16_t CheckProcessDepth(int16_t n) {
  if (GetProcessStatus(n) == 0) return 0;
  trOpInfo info;
  GetProcessOpInfo(&info, n);
  const int32_t mode = I32(info, 3346);
  if (mode != 2 && mode != 3) return 0;
  if (info.kind() == 1 && gHooks.markerShapes) {
    const Handle shapes = gHooks.markerShapes();
    const int32_t count = shapes ? GetHandleSize(shapes) / kShapeRecordSize : 0;
    int32_t type = 0;
    if (count == 1) std::memcpy(&type, *shapes, 4);
    if (count > 1 || (count == 1 && type == 2)) return 0;
  }
  const double c = D(info, 3712);
  double d = 0;
  if (I32(info, 3238) == 0) d = D(info, 3177);
  else if (I32(info, 3290) == 0) d = D(info, 3294);
  else if (!ComputedDepth(n, info, &d)) return 0;
  int16_t first = 0;
  if (info.kind() == 1 && info.bytes[3816] != 0 && c < kSmall) first = 121;
  else if (D(info, 410) - d > D(info, 410) + c) first = 119;
  if (first != 0 && !qvi_GetSilent()) OK_Alert(Text911(first).c_str(), Text911(first + 1).c_str());
  return first;
}
