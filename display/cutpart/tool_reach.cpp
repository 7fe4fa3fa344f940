#include "display/cutpart/tool_reach.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/part/tool_table.h"
#include "display/cutpart/tool_stamping.h"
#include "display/view/view_matrices.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

namespace {

// The box of the tool's stored holder profile; false when it holds no motion.
bool HolderProfileBox(int32_t tool, CBox3d& box) {
  // The copy goes into a path opened for it.
  CPath profile;
  if (!profile.open(2, -1) || !GetLatheToolShapePath(profile, tool)) {
    profile.close();
    return false;
  }
  box.SetEmpty();
  bool any = false;
  CPathReader r(&profile);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    if (!IsMoveClassMotion(f.type)) continue;
    CBox3d b;
    if (!f.bbox_3d(b)) continue;
    box.AddPoint(b.min);
    box.AddPoint(b.max);
    any = true;
  }
  profile.close();
  return any;
}

int32_t HolderType(const QVTools::QV_MillTool& t) { return int32_t(t.GetCustomHolderType()); }

}  // namespace

double ToolReachLength(int32_t tool) {
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  if (!t) return 0;
  const double len = t->GetLen(true);
  if (!GetShowHolders()) return len;
  switch (HolderType(*t)) {
    case 3: {
      CBox3d box;
      return HolderProfileBox(tool, box) ? std::fabs(box.max.y - box.min.y) + t->GetStickOutLen(true) : len;
    }
    case 2: {
      double dims[2] = {0, 0};
      t->GetCustomHolderDims(dims, true);
      return len + std::fabs(dims[0] - dims[1]);
    }
    default:
      // A holder solid's box comes with the solids' boxes (type 4).
      return len;
  }
}

double ToolReachRadius(int32_t tool) {
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  if (!t) return 0;
  const double r = t->GetRad(true);
  if (!GetShowHolders()) return r;
  const int32_t type = HolderType(*t);
  CBox3d box;
  if ((type == 2 || type == 3) && HolderProfileBox(tool, box)) return std::max(r, box.max.x);
  return r;
}

bool IsToolBoxVisible(const CBox3d& box, int32_t tool, const Rect* rect, int16_t cs) {
  CBox3d b = box;
  const double r = ToolReachRadius(tool);
  b.max.x += r;
  b.min.x -= r;
  b.max.y += r;
  b.min.y -= r;
  b.max.z += ToolReachLength(tool);
  return IsPartBoxVisible(b, cs, rect);
}

bool IsPartBoxVisible(const CBox3d& box, int16_t cs, const Rect* rect) {
  Rect r;
  BoxToScreenRect(&box, &r, cs, false);
  return IsRectVisible(&r, rect, nullptr, nullptr, nullptr);
}

bool StepsBox(const std::vector<trMatrix>& frames, int32_t flowSlot, CBox3d& box) {
  box.SetEmpty();
  CellList cells;
  for (const PlacedCell& p : GetRenderSlot(flowSlot).profiles) cells.push_back(p.cell);
  CBox3d profile;
  if (frames.size() < 2 || CellListBox(cells, profile)) return false;
  CBox3d toolBox;
  toolBox.max = {profile.max.x, profile.max.x, profile.max.z};
  toolBox.min = {-profile.max.x, -profile.max.x, profile.min.z};
  for (const trMatrix& f : frames) {
    const TPt3d z{f.m[0][2], f.m[1][2], f.m[2][2]};
    const TPt3d o{f.m[0][3], f.m[1][3], f.m[2][3]};
    trMatrix m;
    MatrixFromAxes(m, z, nullptr, &o);
    CBox3d b = toolBox;
    TransformBBox(b, m);
    box.Extend(b);
  }
  return true;
}
