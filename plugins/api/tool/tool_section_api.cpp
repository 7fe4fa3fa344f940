// A tool's section and shank profiles as paths for a plug-in, and the section a plug-in gives a
// form tool (a non-cutting tool, whose profile cell holds a drawn section instead of one built
// from its dimensions).
#include <cmath>
#include <cstdint>

#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_shapes.h"
#include "plugins/api/path/api_path.h"
#include "plugins/api/qv_plugin.h"
#include "platform/vecmat.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

constexpr int32_t kLastTool = 999;
// The cut that keeps a mill section on the tool's side of its axis: x from 0 to 50000.
constexpr double kCutExtent = 50000;

int32_t ToolNumber(int32_t tool) { return int32_t(int16_t(uint32_t(tool) & 0xFFFFu)); }

QVTools::QV_MarskTool* ReadyTool(int32_t n) {
  if (n < 1 || n > kLastTool || GetPartToolStatus(n) != 2) return nullptr;
  return QVTools::GetTool(n);
}

int32_t Elements(CPath& path) {
  int32_t n = 0;
  PathFeatCount(path, &n);
  return n;
}

// A quarter turn about Z: the tool's axis (its X) becomes the caller's Y.
bool TurnIntoXY(CPath& path) {
  trMatrix turn;
  RotationMatrix(turn, 1.0, 0.0);
  return path.transform(turn);
}

// The first half of the elements: the shank outlines draw one side of the axis and then the
// other back to the start.
void KeepFirstHalf(CPath& path) {
  const int32_t n = path.count();
  if (n < 2) return;
  CPath half;
  if (!half.open(2, -1)) return;
  path.copy_to(half, 0, n / 2 - 1);
  path.clear();
  half.copy_to(path);
  half.close();
}

void Hand(QvPathHandle* out, CPath* path) {
  if (out) {
    *out = path;
  } else {
    qv_PathDelete(path);
  }
}

bool SamePointXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

// The part of the closed section at x >= 0, into out. False when nothing is left.
bool CutToToolSide(CPath& section, CPath& out) {
  CPathRgn region(0, 0.0);
  CPathReader whole(&section);
  const PathBufParams params(0, 1, 1, xAccuracy, 2.6e-7 * 180.0 / 3.14159265358979323846);
  if (!region.add_shape_with(whole, params, true, true)) return false;
  CPathRgn side(0, 0.0);
  CBox3d box;
  box.min = TPt3d{0, -kCutExtent, 0};
  box.max = TPt3d{kCutExtent, kCutExtent, 0};
  side.add_box_shape(box, 0, true);
  CPathRgn kept(0, 0.0);
  RgnBoolStatus status;
  RgnIntersect(status, region, side, kept, PluginRgnBoolOptions(false));
  if (kept.shape_count() == 0 || kept.path()->has_no_moves(false)) return false;
  return kept.path()->copy_to(out) && out.count() > 0;
}

}  // namespace

extern "C" {

int32_t qv_GetToolSectionPathEx(int32_t tool, int32_t option, QvPathHandle* shape, QvPathHandle* cut) {
  if (shape) *shape = nullptr;
  if (cut) *cut = nullptr;
  const int32_t n = ToolNumber(tool);
  QVTools::QV_MarskTool* t = ReadyTool(n);
  if (!t) return -1;
  CPath* section = NewApiPath();
  CPath* shank = NewApiPath();
  if (!section || !shank) {
    if (section) qv_PathDelete(section);
    if (shank) qv_PathDelete(shank);
    return 1;
  }
  if (QVTools::GetLatheTool(t)) {
    // The placed profile; a lathe tool has no shank of its own.
    GetPositionedLatheToolPath(*section, n, 0, false, 1);
  } else {
    const bool built = BuildToolHalfSection(*section, n, 0, option);
    const QVTools::QV_MillTool* mill = QVTools::GetMillTool(t);
    const int32_t type = mill ? mill->GetType() : -1;
    if (GetMTlShankProfile(*shank, n) == 0 && option == 1 && type != 19 && type != 20) KeepFirstHalf(*shank);
    if (built) TurnIntoXY(*section);
    TurnIntoXY(*shank);
  }
  if (Elements(*section) == 0) {
    qv_PathDelete(section);
    qv_PathDelete(shank);
    return -2;
  }
  Hand(shape, section);
  Hand(cut, shank);
  return 0;
}

int32_t qv_SetToolSectionPath(int32_t tool, QvPathHandle path) {
  const int32_t n = ToolNumber(tool);
  // A form tool without its section is an entry in use but not ready: the section completes it.
  QVTools::QV_MarskTool* t = n >= 1 && n <= kLastTool && GetPartToolStatus(n) != 0 ? QVTools::GetTool(n) : nullptr;
  if (!t) return -1;
  // Only a form tool keeps a drawn section; the others build theirs from their dimensions.
  if (IsCuttingTool(t)) return -2;
  if (!path) {
    DeleteToolProfileCell(n);
    NotifyToolChanged(n);
    return 0;
  }
  TPt3d first, last;
  int32_t fi = -1, li = -1;
  if (!path->first_point(&first, &fi) || !path->last_point(&last, &li)) return -4;
  const bool closed = SamePointXY(first, last);
  const bool lathe = QVTools::GetLatheTool(t) != nullptr;
  if (!closed && lathe) return -5;

  CPath copy;
  if (!copy.open(2, -1)) return -4;
  CPathReader reader(path);
  for (reader.reset(); !reader.at_end(); reader.next()) {
    CFeature f;
    copy.append(reader.current(f));
  }
  // Tool profiles run clockwise.
  if (closed) {
    CPathReader loop(&copy);
    int direction = 0;
    if (loop.is_clockwise(direction) && direction == 1) copy.reverse();
  }
  int32_t result = 0;
  CPath section;
  if (!section.open(2, -1)) {
    copy.close();
    return -4;
  }
  if (lathe) {
    copy.copy_to(section);
  } else if (closed) {
    if (!CutToToolSide(copy, section)) result = -6;
  } else if (!MakeToolSectionPath(copy, section)) {
    result = -6;
  }
  if (result == 0) {
    if (!StoreToolProfileCell(n, section)) result = -1;
  }
  section.close();
  copy.close();
  if (result == 0) NotifyToolChanged(n);
  return result;
}

}  // extern "C"
