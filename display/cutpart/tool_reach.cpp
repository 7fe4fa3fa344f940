/*
 * Measures how far a tool reaches around its tip and tests boxes against the view; the box over a
 * run of tool frames comes from the slot's placed profile cells.
 */
#include "display/cutpart/tool_reach.h"

#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_stamping.h"
#include "display/view/view_matrices.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

double ToolReachLength(int32_t tool) {
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  // Holder reach comes with the holder bodies; with holders hidden the tool reaches its length.
  return t ? t->GetLen(true) : 0;
}

double ToolReachRadius(int32_t tool) {
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  return t ? t->GetRad(true) : 0;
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
  // CellListBox returns true when there is no box. The result was emptied first, so a failure
  // leaves it empty.
  if (frames.size() < 2 || CellListBox(cells, profile)) return false;
  CBox3d toolBox;
  // The profile's largest x is a radius: 6 spans -6 to 6 in both X and Y.
  toolBox.max = {profile.max.x, profile.max.x, profile.max.z};
  toolBox.min = {-profile.max.x, -profile.max.x, profile.min.z};
  for (const trMatrix& f : frames) {
    const TPt3d z{f.m[0][2], f.m[1][2], f.m[2][2]};
    const TPt3d o{f.m[0][3], f.m[1][3], f.m[2][3]};
    // Just the frame's Z axis and tip are taken; its turn about Z does not matter to a box that is
    // square around the axis.
    trMatrix m;
    MatrixFromAxes(m, z, nullptr, &o);
    CBox3d b = toolBox;
    TransformBBox(b, m);
    box.Extend(b);
  }
  return true;
}
