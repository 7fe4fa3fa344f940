/*
 * Builds a tool's 2-D profile as temporary paths in a record the caller must destroy. The entry
 * point sets the view scale to the screen's resolution, sends mill tools one way and everything
 * else the lathe way, then puts the scale back. The mill side splits one silhouette into tip,
 * shank and cutting part by point index; the lathe side turns the insert's shape into an outline
 * and trims a copy of it. A failed build goes through the same destroy call as a finished record.
 */
#include "display/cutpart/tool_profile_points.h"

#include <cmath>
#include <vector>

#include "display/playback/render_plugin_calls.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/cell_outlines.h"
#include "tools/profiles/pline_ops.h"
#include "tools/profiles/profile_cells.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

void FreePath(CPath*& p) {
  if (!p) return;
  p->close();
  delete p;
  p = nullptr;
}

struct RadiusHeight {
  double r, h;
};

// The chain of lines through points i..j (radius, height) in the XY plane, led in from the axis
// at the first point's height and out to it at the last's when they lie off the axis.
CPath* ChainOf(const std::vector<RadiusHeight>& pts, int32_t i, int32_t j) {
  // Points (3, 0) and (3, 10) give three lines: (0, 0) to (3, 0), up to (3, 10), and back to (0,
  // 10). A single point on the axis gives a path without lines, not null.
  CPath* path = NewOpenTempPath();
  if (!path) return nullptr;
  std::vector<TPt3d> chain;
  if (pts[size_t(i)].r != 0) chain.push_back({0, pts[size_t(i)].h, 0});
  for (int32_t k = i; k <= j; ++k) chain.push_back({pts[size_t(k)].r, pts[size_t(k)].h, 0});
  if (pts[size_t(j)].r != 0) chain.push_back({0, pts[size_t(j)].h, 0});
  for (size_t k = 0; k + 1 < chain.size(); ++k) path->append(MakeLineFeature(chain[k], chain[k + 1]));
  return path;
}

CPath* PathOfCell(const ProfileCell& cell) {
  CPath* path = NewOpenTempPath();
  if (path) PlineToPath(cell, *path);
  return path;
}

void MillProfile(ToolProfileRecord& rec, int32_t tool, int32_t wp, int16_t op, double tol,
                 bool profileOnly) {
  rec.clipLen = MaxClipToolLenForPlugin(tool, wp, op);
  CellRef cell;
  MakeToolProfileCell(cell, tool, tol, rec.clipLen);
  // The silhouette runs from the top down; the plug-ins' point list from the tip up.
  std::vector<RadiusHeight> pts;
  if (cell)
    for (size_t k = cell->points.size(); k-- > 0;) pts.push_back({cell->points[k].x, cell->points[k].z});
  const int32_t n = int32_t(pts.size());
  // The reversal turns cell index k into n - 1 - k: with 6 points, a tipStart of 4 becomes point 1
  // counted from the tip. -1 means the part is absent.
  const int32_t tipIdx = cell && cell->tipStart >= 0 ? n - 1 - cell->tipStart : -1;
  const int32_t shankIdx = cell && cell->shankEnd >= 0 ? n - 1 - cell->shankEnd : -1;
  if (n > 0) {
    if (tipIdx > 0) rec.tip = ChainOf(pts, 0, tipIdx);
    else rec.noTip = 1;
    if (shankIdx >= 0 && n - shankIdx >= 2) rec.shank = ChainOf(pts, shankIdx, n - 1);
    int32_t from = tipIdx;
    // When the point after the tip has the tip's height, the cutting part starts there, since
    // ChainOf's lead-in from the axis already covers that flat step. For (0, 0), (3, 1), (5, 1)
    // with the tip ending at point 1, it starts at point 2.
    if (tipIdx < 0 || n < 3) from = 0;
    else if (tipIdx + 1 < n && pts[size_t(tipIdx + 1)].h == pts[size_t(tipIdx)].h) from = tipIdx + 1;
    const int32_t to = shankIdx >= 0 ? shankIdx : n - 1;
    if (from <= to) rec.profile = ChainOf(pts, from, to);
  } else {
    rec.noTip = 1;
  }
  if (!profileOnly && GetMTlType(tool) == 16) {
    if (CellRef bb = MakeBackBoreProfileCell(tool, tol)) rec.backBore = PathOfCell(*bb);
  }
}

bool LatheProfile(ToolProfileRecord& rec, int32_t tool, bool profileOnly) {
  CPath shape;
  if (!GetToolShapePath(shape, tool, 1, false) || shape.count() == 0) return false;
  CellRef cell;
  {
    // The reader works on the shape path, so its scope ends before the path is closed.
    CPathReader reader(&shape);
    cell = MakeCellFromLoop(reader, true, 0);
  }
  shape.close();
  if (!cell || cell->points.empty()) return false;
  rec.profile = PathOfCell(*cell);
  const int32_t kind = LatheKindIndex(tool);
  if (!profileOnly && kind != 15 && kind != 16) {
    // The outline trimmed to one convex piece; thread inserts (kinds 12 and 13) keep only their
    // tagged run first.
    ProfileCell trimmed = *cell;
    TrimConcaveNotch(trimmed, kind == 12 || kind == 13);
    rec.lathe2 = PathOfCell(trimmed);
  }
  return true;
}

}  // namespace

int32_t ToolProfilePointsForPlugin(int32_t tool, int32_t workPiece, int16_t op, double tolerance,
                                   int32_t profileOnly, ToolProfileRecord** out) {
  if (!out) return -1;
  *out = nullptr;
  const double tol = tolerance > 0 ? tolerance : 10 * UnitTolerance();
  // The profile does not depend on the zoom: the view scale is the screen's resolution meanwhile.
  const double savedZoom = CurrentView().zoom;
  // Matrices cached at the other scale would be wrong, so the cache is cleared after this change
  // and again after the restore.
  CurrentView().zoom = GetViewScreenRes();
  ClearViewMatrixCache();
  auto* rec = new ToolProfileRecord;
  bool ok = true;
  if (tool > 0 && QVTools::GetToolClass(tool) == 0) {
    MillProfile(*rec, tool, workPiece, op, tol, profileOnly != 0);
  } else {
    ok = LatheProfile(*rec, tool, profileOnly != 0);
  }
  CurrentView().zoom = savedZoom;
  ClearViewMatrixCache();
  if (!ok) {
    // Frees whatever paths were made before the failure; *out stays null.
    DestroyToolProfilePoints(&rec);
    return -1;
  }
  *out = rec;
  return 0;
}

int32_t DestroyToolProfilePoints(ToolProfileRecord** rec) {
  if (!rec || !*rec) return -1;
  ToolProfileRecord* r = *rec;
  FreePath(r->tip);
  FreePath(r->shank);
  FreePath(r->profile);
  FreePath(r->backBore);
  FreePath(r->lathe2);
  delete r;
  *rec = nullptr;
  return 0;
}
