// The cut-part render as plug-ins steer and read it: the exports over the playback's calls
// (display/playback/render_plugin_calls.h) and its callbacks and queries
// (display/playback/render_callbacks.h), with the interface's records and codes.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/geowindow/display_options.h"
#include "display/playback/render_callbacks.h"
#include "display/playback/render_plugin_calls.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_files.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/simbridge/sim_bridge.h"
#include "platform/quickdraw.h"
#include "tools/classes/tool_store.h"
#include "tools/sections/tool_section.h"

namespace {

// Up to this many points under a pixel are collected without taking memory for the call.
constexpr int32_t kFixedPoints = 1000;

// A CS of the part, or one of the machine's (negative numbers, the work pieces' own).
bool CSExists(int32_t cs) {
  if (cs < INT16_MIN || cs > INT16_MAX) return false;
  if (cs >= 0) return IsValidCS(int16_t(cs));
  EnsureMachineCSs();
  return GetMachineCSRec(int16_t(cs)) != nullptr;
}

// The machine simulation's probe, asked for a wall-thickness measurement instead of the points
// under a pixel: its record holds the two points and the thickness.
constexpr int32_t kProbeWallThickness = 2;
// The machine simulation's message that draws a tool picture.
constexpr int32_t kSimToolPictureMessage = 11;
// Form-tool pictures larger than this are refused rather than allocated.
constexpr int32_t kMaxToolPicture = 4096;

// The tool picture message's record: the module reads it at these offsets.
struct ToolPictureRecord {
  int32_t zero;
  int32_t first;   // the call's first number
  int32_t third;   // its third
  int32_t second;  // its second
  uint8_t flag;
  uint8_t pad[7];
  void* target;
};
static_assert(sizeof(ToolPictureRecord) == 32);
static_assert(offsetof(ToolPictureRecord, flag) == 16 && offsetof(ToolPictureRecord, target) == 24);

int32_t SendToolPicture(void* target, int32_t a, int32_t b, int32_t c, int32_t flag) {
  ToolPictureRecord r{};
  // The module takes each number as the 16-bit value it keeps.
  r.first = int16_t(a);
  r.second = int16_t(b);
  r.third = int16_t(c);
  r.flag = flag == 1 ? 1 : 0;
  r.target = target;
  return SimPreviewMessage(nullptr, kSimToolPictureMessage, 0, reinterpret_cast<intptr_t>(&r));
}

}  // namespace

extern "C" {

int32_t qv_InitRender(void) { return InitRenderForPlugin(); }
int32_t qv_InitRenderEx(int32_t type) { return InitRenderExForPlugin(type); }
int32_t qv_StartRender(uint32_t playbackMode, int32_t flag) {
  const RenderPluginHooks saved = GetRenderPluginHooks();
  const bool moduleWanted = saved.simModePref && saved.simModePref() != 0;
  const bool moduleThere = saved.simLoaded && saved.simLoaded();
  if (!moduleWanted || moduleThere) return StartRenderForPlugin(playbackMode, flag);
  // A preference for the machine simulation, which is not installed: the program's own playback
  // is the only one that can play, so it plays rather than nothing.
  RenderPluginHooks ownPlayback = saved;
  ownPlayback.simModePref = nullptr;
  SetRenderPluginHooks(ownPlayback);
  const int32_t result = StartRenderForPlugin(playbackMode, flag);
  SetRenderPluginHooks(saved);
  return result;
}
int32_t qv_GetRenderSpeed(int32_t* speed) { return GetRenderSpeedForPlugin(speed); }
int32_t qv_SetRenderSpeed(int32_t speed) { return SetRenderSpeedForPlugin(speed); }

int32_t qv_SetRenderCallBack(uint32_t kind, qv_render_proc proc) {
  if (kind > 5) return -1;
  AddRenderCallback(int32_t(kind), reinterpret_cast<RenderCallback>(proc));
  return 0;
}

int32_t qv_SetRenderCS(int32_t cs) {
  if (!ApiPartOpen()) return -1;
  if (!CSExists(cs)) return -2;
  if (!IsDisplayBarItem6And7On()) return -3;
  SetupRenderView(int16_t(cs), false);
  return 0;
}

int32_t qv_GetRenderMatrix(double out[12]) {
  if (!out) return -1;
  trMatrix m;
  CopyRenderMatrix(m);
  std::memcpy(out, m.m, sizeof m.m);
  return 0;
}

int32_t qv_SetCurRenderPos(const ProgItrFlowState* position) {
  if (!position) return SetCurRenderPosForPlugin(nullptr);
  // A position kind the playback does not know is dropped, not refused.
  ProgItrFlowState in = *position;
  if (in.posKind < 0 || in.posKind > 12) in.posKind = 0;
  FlowPos target;
  if (RenderPosFromApi(in, target) != 0) return -1;
  return SetCurRenderPosForPlugin(&target);
}

int32_t qv_GetRenderState(int32_t flow, ProgItrFlowState* out) {
  FlowPos here;
  if (!GetRenderFlowState(flow, here) || here.CurOp.op <= 0) return -1;
  if (!out) return 0;
  RenderPosToApi(here, *out);
  return 0;
}

int32_t qv_GetRenderFeatType(int32_t flow, int32_t* type) {
  const int32_t t = GetRenderFeatType(flow);
  if (!type) return t != kFeatNothing ? 1 : 0;
  const int32_t code = ElemTypeToApi(t);
  if (code < 0) return -1;
  *type = code;
  return 0;
}

int32_t qv_GetRenderFeatParam(int32_t flow, double* param) {
  if (param) *param = GetRenderFeatParam(flow);
  return 0;
}

int32_t qv_GetRenderFlowPos(int32_t flow, double position[3], double toolAxis[3]) {
  TPt3d p, a;
  if (!GetRenderFlowPos(flow, &p, &a)) return -1;
  if (position) {
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
  }
  if (toolAxis) {
    toolAxis[0] = a.x;
    toolAxis[1] = a.y;
    toolAxis[2] = a.z;
  }
  return 0;
}

int32_t qv_GetRenderPos(int32_t cs, int32_t column, int32_t row, int32_t count, int32_t* number, int32_t* ids,
                        double* points) {
  if (count <= 0) return -1;
  if (IsGeomWinControlMode()) {
    const bool found = SimProbeRender(cs, column, row, count, number, ids, 0, points);
    return found ? 0 : -1;
  }
  if (cs != 0 && !CSExists(cs)) return -1;
  if (column < INT16_MIN || column > INT16_MAX || row < INT16_MIN || row > INT16_MAX) return -1;
  TPt3d fixed[kFixedPoints];
  std::unique_ptr<TPt3d[]> taken;
  TPt3d* buffer = fixed;
  if (count > kFixedPoints) {
    taken.reset(new (std::nothrow) TPt3d[size_t(count)]);
    if (!taken) return -2;
    buffer = taken.get();
  }
  int32_t total = 0;
  const int32_t n = GetRenderPos(Point{int16_t(row), int16_t(column)}, count, buffer, &total, int16_t(cs));
  if (n <= 0) return -1;
  for (int32_t i = 0; i < n; ++i) {
    if (points) {
      points[3 * i] = buffer[i].x;
      points[3 * i + 1] = buffer[i].y;
      points[3 * i + 2] = buffer[i].z;
    }
    // The material under the pixel comes in layers, each with its top and its bottom: a point
    // is known by the layer it bounds (0 the nearest).
    if (ids) ids[i] = i / 2;
  }
  if (number) *number = n;
  return 0;
}

int32_t qv_GetRenderVolume(int32_t workPiece, double* volume) {
  if (!WPExists(workPiece)) return -1;
  const double v = IsGeomWinControlMode() ? SimGetRenderVolume(workPiece) : GetRenderVolume(workPiece - 1);
  if (volume) *volume = v;
  return 0;
}

int32_t qv_GetRenderWallThickness(int32_t a, int32_t b, int32_t c, double first[3], double second[3],
                                  double* thickness) {
  if (!IsGeomWinControlMode()) return -1;
  double record[7] = {0, 0, 0, 0, 0, 0, 0};
  int32_t found = 0;
  if (!SimProbeRender(a, b, c, 1, &found, nullptr, kProbeWallThickness, record)) return -1;
  if (first) std::memcpy(first, record, 3 * sizeof(double));
  if (second) std::memcpy(second, record + 3, 3 * sizeof(double));
  if (thickness) *thickness = record[6];
  return 0;
}

int32_t qv_PickRenderPoly(qv_pick_proc proc, int32_t value, int32_t count, const double* points,
                          const double* normals, int32_t cull, int32_t enable) {
  if (!enable) return -1;
  if (!points || count < 1) return -1;
  std::vector<TPt3d> p(static_cast<size_t>(count));
  std::vector<TPt3d> n;
  for (int32_t i = 0; i < count; ++i) p[size_t(i)] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
  if (normals) {
    n.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) n[size_t(i)] = {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
  }
  PickPolygonCallback(count, p.data(), normals ? n.data() : nullptr, reinterpret_cast<void*>(proc), value,
                      cull != 0);
  return 0;
}

int32_t qv_RenderLatheTool(void* target, int32_t a, int32_t b, int32_t c, int32_t flag) {
  return SendToolPicture(target, a, b, c, flag);
}
int32_t qv_RenderMillToolEx(void* target, int32_t a, int32_t b, int32_t c, int32_t flag) {
  return SendToolPicture(target, a, b, c, flag);
}
int32_t qv_RenderMillTool(void* target, int32_t a, int32_t b, int32_t c) {
  return qv_RenderMillToolEx(target, a, b, c, 1);
}

int32_t qv_RenderMillFormTool(const char* path, int32_t tool, int32_t width, int32_t height) {
  if (QVTools::GetLatheTool(tool)) return -1;
  if (width < 1 || height < 1 || width > kMaxToolPicture || height > kMaxToolPicture) return -1;
  // A picture of its own at the size asked: the render's window-sized ports stay as they are.
  const Rect r{0, 0, int16_t(height), int16_t(width)};
  CGrafPtr port = NewOffscreenPort(&r, 8);
  if (!port) return -1;
  int32_t result = RenderFormToolPreview(tool, port, r);
  if (result == 0) {
    PixMapHandle map = GetPortPixMap(port);
    result = !map || !*map ? -1 : !path || !*path ? -2 : WriteOffscreenBmp(path, *map);
  }
  DisposeOffscreenPort(port);
  return result;
}

}  // extern "C"
