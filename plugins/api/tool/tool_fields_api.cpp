// The plug-in forms of the tool fields by number, the tool table's lists and order, and the
// custom holder. The fields themselves are the keyed entry points of tools/keys; here the tool
// argument is narrowed to the tool number plug-ins pass in its low 16 bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/path/api_path.h"
#include "tools/shapes/tool_shape_paths.h"

#include "plugins/api/qv_plugin.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/keys/tool_info.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "ui/framework/tooltips.h"

namespace {

constexpr int32_t kLastTool = 999;
constexpr double kPi = 3.14159265358979323846;

int32_t ToolNumber(int32_t tool) { return int32_t(int16_t(uint32_t(tool) & 0xFFFFu)); }

// The tool of a holder function: 1 to 999 and ready (status 2).
QVTools::QV_MarskTool* HolderTool(int32_t tool) {
  const int32_t n = ToolNumber(tool);
  if (n < 1 || n > kLastTool || GetPartToolStatus(n) != 2) return nullptr;
  return QVTools::GetTool(n);
}

// A ready tool (status 2), or with all any entry in use.
bool Listed(int32_t tool, bool all) {
  const int32_t status = GetPartToolStatus(tool);
  return all ? status != 0 : status == 2;
}

}  // namespace

extern "C" {

int32_t qv_GetToolInfoD(int32_t tool, int32_t field, double* value) {
  return GetToolInfoD(ToolNumber(tool), field, value);
}
int32_t qv_SetToolInfoD(int32_t tool, int32_t field, const double* value) {
  return SetToolInfoD(ToolNumber(tool), field, value);
}
int32_t qv_GetToolInfoI(int32_t tool, int32_t field, int32_t* value) {
  return GetToolInfoI(ToolNumber(tool), field, value);
}
int32_t qv_SetToolInfoI(int32_t tool, int32_t field, const int32_t* value) {
  return SetToolInfoI(ToolNumber(tool), field, value);
}
int32_t qv_GetToolInfoS(int32_t tool, int32_t field, char* text) {
  return GetToolInfoS(ToolNumber(tool), field, text);
}
int32_t qv_SetToolInfoS(int32_t tool, int32_t field, const char* text) {
  return SetToolInfoS(ToolNumber(tool), field, text);
}

// ---- Counts and lists -------------------------------------------------------------------------

int32_t qv_GetNumToolsEx(int32_t* count, int32_t all) {
  if (!count) return -1;
  int32_t n = 0;
  for (int32_t t = 1; t <= kLastTool; ++t) n += Listed(t, all != 0) ? 1 : 0;
  *count = n;
  return 0;
}
int32_t qv_GetNumTools(int32_t* count) { return qv_GetNumToolsEx(count, 0); }
int32_t qv_GetToolIndexListEx(int32_t* tools, int32_t all) {
  if (!tools) return -1;
  int32_t n = 0;
  for (int32_t t = 1; t <= kLastTool; ++t) {
    if (Listed(t, all != 0)) tools[n++] = t;
  }
  return 0;
}
int32_t qv_GetToolIndexList(int32_t* tools) { return qv_GetToolIndexListEx(tools, 0); }

int32_t qv_GetNumSelTools(int32_t* count) {
  if (!count) return -1;
  int32_t n = 0;
  for (int32_t t = 1; t <= kLastTool; ++t) {
    if (GetPartToolStatus(t) == 2 && IsToolSelected(t)) ++n;
  }
  *count = n;
  return 0;
}
int32_t qv_GetSelToolIndexList(int32_t* tools) {
  if (!tools) return -1;
  int32_t n = 0;
  for (int32_t t = 1; t <= kLastTool; ++t) {
    if (GetPartToolStatus(t) == 2 && IsToolSelected(t)) tools[n++] = t;
  }
  return 0;
}

int32_t qv_GetToolError(int32_t tool, int32_t* error) {
  if (!error) return -1;
  const int32_t n = ToolNumber(tool);
  // An entry without its tool object is as unusable as an empty one.
  *error = GetPartToolStatus(n) != 0 && !QVTools::GetTool(n) ? 1 : CheckToolOnMachine(n);
  return 0;
}

// ---- The tool table's order ---------------------------------------------------------------------

int32_t qv_SortTools(void) { return SortTools(0, nullptr); }

int32_t qv_ReorderTools(int32_t count, const int32_t* order) {
  if (count < 0 || (count > 0 && !order)) return -1;
  // Numbers outside the table are not tools and take no rank.
  std::vector<int16_t> seq;
  seq.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = order[i];
    seq.push_back(n >= 1 && n <= kLastTool ? int16_t(n) : int16_t(0));
  }
  SendToolDialogMessage(kToolDlgIsOpen, 0, nullptr);
  if (seq.empty()) return 0;
  return SortTools(int32_t(seq.size()), seq.data());
}

// ---- Custom holder ----------------------------------------------------------------------------

int32_t qv_GetToolHolderAutomatic(int32_t tool, int32_t* flag) {
  return GetToolHolderAutomatic(ToolNumber(tool), flag);
}
int32_t qv_SetToolHolderAutomatic(int32_t tool, int32_t flag) {
  return SetToolHolderAutomatic(ToolNumber(tool), flag);
}
int32_t qv_GetToolHolderComment(int32_t tool, char* text) {
  return GetToolHolderComment(ToolNumber(tool), text);
}
int32_t qv_SetToolHolderComment(int32_t tool, const char* text) {
  return SetToolHolderComment(ToolNumber(tool), text);
}
int32_t qv_GetToolHolderDimensions(int32_t tool, double* dims) {
  return GetToolHolderDims(ToolNumber(tool), dims);
}
int32_t qv_SetToolHolderDimensions(int32_t tool, const double* dims) {
  return SetToolHolderDims(ToolNumber(tool), dims);
}
int32_t qv_GetToolHolderExternalRef(int32_t tool, void** ref) {
  if (!HolderTool(tool)) return -1;
  return ref ? 0 : -2;
}
int32_t qv_SetToolHolderExternalRef(int32_t tool, void* ref) {
  if (!HolderTool(tool)) return -1;
  return ref ? 0 : -2;
}
int32_t qv_GetToolHolderPos(int32_t tool, double* pos) {
  return GetToolHolderPosition(ToolNumber(tool), pos);
}
int32_t qv_SetToolHolderPos(int32_t tool, const double* pos) {
  if (!HolderTool(tool)) return -1;
  if (!pos) return -2;
  return SetToolHolderOffsetValue(ToolNumber(tool), pos[2]);
}
int32_t qv_GetToolHolderMatrix(int32_t tool, double* m) {
  QVTools::QV_MarskTool* t = HolderTool(tool);
  if (!t) return -1;
  if (!m) return -2;
  // Only the translation along the tool axis is the holder's; the rest stays the caller's.
  m[11] = GetToolHolderOffset(t);
  return 0;
}
int32_t qv_SetToolHolderMatrix(int32_t tool, const double* m) {
  if (!HolderTool(tool)) return -1;
  if (!m) return -2;
  return SetToolHolderOffsetValue(ToolNumber(tool), m[11]);
}
int32_t qv_GetToolHolderSolidRef(int32_t tool, int32_t* solid) {
  return GetToolHolderSolid(ToolNumber(tool), solid);
}
int32_t qv_SetToolHolderSolidRef(int32_t tool, int32_t solid) {
  QVTools::QV_MarskTool* t = HolderTool(tool);
  if (!t) return -1;
  if (solid < 0 || (solid > 0 && !ToolHolderSolidExists(solid))) return -2;
  t->SetCustomHolderSolidRef(solid);
  return 0;
}
int32_t qv_GetToolHolderType(int32_t tool, int32_t* type) {
  QVTools::QV_MarskTool* t = HolderTool(tool);
  if (!t) return -1;
  if (!type) return -2;
  // The holder kinds of the tool's own class come first: no holder (0), or its standard one (3).
  int32_t own = -1;
  if (const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(t)) {
    const int32_t h = l->GetHolderType();
    own = h == 2 ? 0 : (h == 0 || h == 1) ? 3 : -1;
  } else if (const QVTools::QV_MillTool* m = QVTools::GetMillTool(t)) {
    const int32_t h = m->GetHolderType();
    own = h == 2 ? 0 : h == 0 ? 3 : -1;
  }
  if (own >= 0) {
    *type = own;
    return 0;
  }
  int32_t custom = t->GetCustomHolderType();
  if (custom == 4) {
    const int32_t ref = t->GetCustomHolderSolidRef();
    if (ref <= 0 || !ToolHolderSolidExists(ref)) custom = 0;
  }
  *type = custom;
  return 0;
}
int32_t qv_SetToolHolderType(int32_t tool, int32_t type) {
  if (!HolderTool(tool)) return -1;
  if (type < 0 || type > 5) return -2;
  return SetToolHolderType(ToolNumber(tool), type);
}

}  // extern "C"

// ---- The tool's outline as a point list ----------------------------------------------------------

namespace {

// Chord count of an arc of `sweep` degrees and radius r at the tolerance: at least 1.
int32_t ChordCount(double sweep, double radius, double tolerance) {
  const double ratio = radius > 0 ? std::min(tolerance / radius, 2.0) : 2.0;
  const double step = std::acos(1.0 - ratio) * 180.0 / kPi;
  if (!(step > 0)) return 1;
  return std::max(1, int32_t(std::ceil(std::fabs(sweep) / step - 1e-9)));
}

}  // namespace

extern "C" int32_t qv_GetToolShape(int32_t tool, double tolerance, int32_t mode, int32_t* count, double (*points)[3]) {
  const int32_t n = ToolNumber(tool);
  QVTools::QV_MarskTool* t = GetPartToolStatus(n) == 2 ? QVTools::GetTool(n) : nullptr;
  if (!t) return -1;
  if (mode != 0 && mode != 1) return -2;
  if (mode == 1 && !(tolerance > 0)) return -3;
  if (!count) return -1;
  CPath* path = NewApiPath();
  if (!path) return -4;
  const bool built = QVTools::GetLatheTool(t) ? GetPositionedLatheToolPath(*path, n, 0, false, 1)
                                              : GetToolShapePath(*path, n, 0, false);
  int32_t elements = 0;
  if (built) PathFeatCount(*path, &elements);
  if (elements == 0) {
    qv_PathDelete(path);
    return -4;
  }
  int32_t written = 0;
  auto put = [&](const TPt3d& p, double b) {
    if (points) {
      points[written][0] = p.x;
      points[written][1] = p.y;
      points[written][2] = b;
    }
    ++written;
  };
  bool started = false;
  for (int32_t i = 0; i < elements; ++i) {
    TPt3d s, e, centre;
    int32_t ccw = 0;
    double radius = 0, a0 = 0, a1 = 0;
    const bool arc = PathArcEnds(*path, i, &s, &e, &ccw) == 0 && PathArcCircle(*path, i, &centre, &radius) == 0 &&
                     PathArcAngles(*path, i, &a0, &a1) == 0;
    if (!arc && PathLineEnds(*path, i, &s, &e) != 0) continue;  // nothing of the outline
    if (!started) {
      put(s, 0);
      started = true;
    }
    if (!arc) {
      put(e, 0);
    } else if (mode == 0) {
      // The arc's signed radius belongs to the point it starts at.
      if (points) points[written - 1][2] = ccw ? radius : -radius;
      put(e, 0);
    } else {
      const int32_t chords = ChordCount(a1 - a0, radius, tolerance);
      for (int32_t k = 1; k < chords; ++k) {
        const double a = (a0 + k * (a1 - a0) / chords) * kPi / 180.0;
        put(TPt3d{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0}, 0);
      }
      put(e, 0);
    }
  }
  qv_PathDelete(path);
  *count = written;
  return 0;
}

// The tool's dialog, opened as a click on its row of the tool list opens it.
extern "C" int32_t qv_OpenTool(int32_t tool) {
  const int32_t n = ToolNumber(tool);
  if (n < 1 || n > kLastTool || GetPartToolStatus(n) != 2) return -1;
  OpenToolTile(n);
  return 0;
}

extern "C" int32_t qv_GetToolTipIDMode(void) { return GetTooltipIDMode(); }

// ---- Section and holder profiles as path objects -------------------------------------------------

// The profile in the tool's plane turned a quarter turn into the XY plane of the caller; a lathe
// tool's placed profile as it is. The new path is the caller's.
extern "C" int32_t qv_GetToolSectionPath(int32_t tool, QvPathHandle* out) {
  if (!out) return -1;
  *out = nullptr;
  const int32_t n = ToolNumber(tool);
  if (n < 1 || n > kLastTool || GetPartToolStatus(n) != 2) return -1;
  QVTools::QV_MarskTool* t = QVTools::GetTool(n);
  if (!t) return -1;
  CPath* path = NewApiPath();
  if (!path) return 1;
  bool built = false;
  if (QVTools::GetLatheTool(t)) {
    built = GetPositionedLatheToolPath(*path, n, 0, false, 1);
  } else if ((built = GetToolShapePath(*path, n, 0, false))) {
    trMatrix turn;
    RotationMatrix(turn, 1.0, 0.0);
    built = path->transform(turn);
  }
  int32_t elements = 0;
  if (built) PathFeatCount(*path, &elements);
  if (!built || elements == 0) {
    qv_PathDelete(path);
    return built ? -2 : 1;
  }
  *out = path;
  return 0;
}

extern "C" int32_t qv_GetToolHolderPath(int32_t tool, QvPathHandle* out) {
  if (!out) return -2;
  *out = nullptr;
  QVTools::QV_MarskTool* t = HolderTool(tool);
  if (!t) return -1;
  const int32_t n = ToolNumber(tool);
  CPath* path = NewApiPath();
  if (!path) return -3;
  bool found = false;
  if (const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(t)) {
    // A custom holder's own profile first; else the database holder's outline in the tool frame.
    if (t->GetCustomHolderType() == 3 && l->GetHolderType() == 3) found = GetLatheToolShapePath(*path, n);
    int32_t elements = 0;
    if (found) PathFeatCount(*path, &elements);
    if (elements == 0 && (t->GetCustomHolderType() == 1 || l->GetHolderType() != 2)) {
      trMatrix frame;
      GetToolFrameTransform(t, 4, 1, 0, frame);
      path->clear();
      found = GetHolderOutlinePath(n, &frame, *path);
    }
  } else {
    found = GetLatheToolShapePath(*path, n);
  }
  int32_t elements = 0;
  if (found) PathFeatCount(*path, &elements);
  if (elements == 0) {
    qv_PathDelete(path);
    return -3;
  }
  *out = path;
  return 0;
}

extern "C" int32_t qv_SetToolHolderPath(int32_t tool, QvPathHandle path) {
  if (!HolderTool(tool)) return -1;
  if (!path) return -2;
  return StoreToolHolderPath(ToolNumber(tool), *path);
}
