#include "display/cutpart/lathe_stock_images.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/holder_cells.h"
#include "display/cutpart/mill_stock.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/solid_stock.h"
#include "display/cutpart/stock_build.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_stamping.h"
#include "display/opengl/solid_drawing.h"
#include "display/playback/playback_loop.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "display/viewports/viewport_manager.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/profiles/cell_outlines.h"
#include "toolpaths/lathestock/stock_definition.h"

namespace {

constexpr double kTiny = 1e-15;

}  // namespace

// The section state is the viewport manager's display mode, saved and restored with each
// viewport's display options; a stored value outside 0 to 2 shows no section.
int32_t GetSectionDisplayState() {
  const int32_t mode = gViewportManager.GetDisplayMode();
  return (mode >= 0 && mode <= 2) ? mode : 0;
}
void SetSectionDisplayState(int32_t state) {
  gViewportManager.SetDisplayMode((state >= 0 && state <= 2) ? state : 0);
}

int32_t FirstFreeToolSlot() {
  for (int32_t s = 0; s < 32; ++s)
    if (!GetToolImage(s)) return s;
  return 0;
}

void RevolvedCellStock(const ProfileCell& outline, int32_t wp, const std::vector<int32_t>& fixtures) {
  const int32_t slot = wp - 1;
  // The revolver turns a profile (x the radius, z the height) about z: the lathe plane's radius
  // becomes x and its axial coordinate z.
  // The revolver closes a profile by the axis itself: the outline's run along the axis is left
  // out, and the profile starts where the outline leaves the axis.
  auto profile = std::make_shared<ProfileCell>();
  profile->closed = 0;
  profile->single = 1;
  const size_t n = outline.points.size();
  auto onAxis = [&](size_t i) { return std::fabs(outline.points[i % n].y) <= 10 * xAccuracy; };
  size_t first = 0;
  for (size_t i = 0; i < n; ++i)
    if (onAxis(i) && !onAxis(i + 1)) {
      first = i + 1;
      break;
    }
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (first + k) % n;
    if (onAxis(i)) continue;
    CellVertex p;
    p.x = outline.points[i].y;
    p.z = outline.points[i].x;
    p.tag = outline.points[i].tag;
    profile->points.push_back(p);
  }
  if (profile->points.empty()) return;
  // Creases with the outward normals of the segments that meet there; the caps to the axis face
  // up (the first vertex) and down (the last).
  std::vector<CellVertex>& pv = profile->points;
  auto outward = [](const CellVertex& a, const CellVertex& b) {
    TPt3d nrm{-(b.z - a.z), 0, b.x - a.x};
    if (!nrm.normalize(1.0, kTiny)) nrm = TPt3d{1, 0, 0};
    return nrm;
  };
  for (size_t i = 0; i < pv.size(); ++i) {
    pv[i].normalCount = 2;
    pv[i].normal[0] = i == 0 ? TPt3d{0, 0, 1} : outward(pv[i - 1], pv[i]);
    pv[i].normal[1] = i + 1 == pv.size() ? TPt3d{0, 0, -1} : outward(pv[i], pv[i + 1]);
  }
  StockSlotState& st = StockSlot(slot);
  ShapeRecord* shapes = nullptr;
  double offset = st.depthOffset;
  // Revolved in the work piece's render CS, whose z is the spindle, whatever CS is current (the
  // playback builds the stock with the work piece's ZX display CS current).
  MakeRevolvedShapes({profile}, WPStdCS(wp, kStdXY), 1, 32, nullptr, st.depthScale, &shapes, true, &offset);
  st.depthOffset = offset;
  BuildStockImageFromShapes(slot, shapes, fixtures.data(), int32_t(fixtures.size()));
}

void RevolvedRegionStock(CPathRgn& region, int32_t wp, const std::vector<int32_t>& fixtures) {
  if (region.shape_count() == 0) return;
  CPathShapeReader reader(region, 0);
  CellRef cell = MakeCellFromLoop(reader, false, 0);
  RevolvedCellStock(*cell, wp, fixtures);
}

void ExtrudedRegionStock(CPathRgn& region, int32_t wp, const CBox3d& box,
                         const std::vector<int32_t>& fixtures) {
  if (region.shape_count() == 0) return;
  const int32_t slot = wp - 1;
  CPathShapeReader reader(region, 0);
  CellRef cell = MakeCellFromLoop(reader, false, 0);
  if (cell->points.size() < 3) return;
  for (CellVertex& v : cell->points) v.z = box.max.z;
  PlacedCellList placed(1);
  placed[0].cell = cell;
  InitScaledTransformIdentity(placed[0].placement, box.min.z - box.max.z, 1, 1);
  StockSlotState& st = StockSlot(slot);
  ShapeRecord* shapes = nullptr;
  double offset = st.depthOffset;
  MakeFlatShapes(placed, wp, 1, st.depthScale, &shapes, true, &offset);
  st.depthOffset = offset;
  BuildStockImageFromShapes(slot, shapes, fixtures.data(), int32_t(fixtures.size()));
}

bool StockFromRegionOrSolid(int32_t wp, int32_t src, const trMatrix& m, const CBox3d& box,
                            const std::vector<int32_t>& fixtures) {
  CPathRgn region(1, 0);
  if (LoadStockRegion(src, region)) {
    region.transform(m);
    if (region.direction() != 1) region.reverse(false);
    ExtrudedRegionStock(region, wp, box, fixtures);
    return true;
  }
  const int32_t solid = FindWPStockSolids(src).stock;
  if (solid == 0) return false;
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return false;
  const int32_t slot = wp - 1;
  // The stock of another work piece, or one the part has moved since, is built where it stands
  // now: the solid is placed in a temporary CS for the build and keeps its own CS afterwards.
  const int16_t ownCS = s.cs;
  TempCSRef temp;
  if (src != wp || m.cls != kMatIdentity) {
    trMatrix placed = m;
    if (const trMatrix* toSrc = GetMatrixCSToCS(ownCS, WPStdCS(src, kStdXY), true)) ConcatMatrices(placed, *toSrc);
    MakeTempCSRef(temp, wp, placed);
    if (!SetDisplaySolidCS(solid, temp.cs)) temp = TempCSRef{};
  }
  struct Restore {
    int32_t solid;
    int16_t cs;
    bool moved;
    ~Restore() {
      if (moved) SetDisplaySolidCS(solid, cs);
    }
  } restore{solid, ownCS, temp.cs != 0};
  {
    // The box is in the work piece's own CS; its depth centre is taken there.
    DisplayCSScope scope(WPStdCS(wp, kStdXY));
    StockSlot(slot).depthOffset = StockDepthOffset(StockSlot(slot).depthScale, box, wp);
  }
  BuildStockImageFromSolids(solid, fixtures, slot);
  return true;
}

bool SectionCut(int32_t wp, const CBox3d& B) {
  const int32_t wpSlot = wp - 1;
  const int32_t state = GetSectionDisplayState();
  if (state == 0 || wpSlot < 0 || wpSlot > 31 || !GetStockImage(wpSlot)) return false;
  const int32_t s = FirstFreeToolSlot();
  const bool half = state == 2;
  const double c = 100 / StockSlot(wpSlot).depthScale;
  const double X = B.max.x + c;
  const double corner = -c / 10;
  CBox3d cellBox;
  cellBox.max = {X, X, 0};
  cellBox.min = {half ? -X : corner, corner, 0};
  CellRef cell = MakeBoxCell(TPt3d{half ? -X : corner, corner, 0}, cellBox, B.max.z + c);
  // The removed part faces the viewer: the cell's own direction f0 is turned onto the view's
  // (right, up) direction in the render CS.
  const TPt3d f0 = half ? TPt3d{0, 1, 0} : TPt3d{0.7071067811865476, 0.7071067811865476, 0};
  TPt3d v{f0.x, f0.y, 0};
  trMatrix inv = CurrentView().orientation;
  InvertMatrix(inv);
  TransformNorm(v, inv);
  // The cell turns about the spindle only: a view whose (right, up) leans along the spindle
  // (a front view) would otherwise give a sine and cosine of no rotation and shear the cell.
  v.z = 0;
  if (!v.normalize(1.0, kTiny)) v = f0;
  TPt3d n = Cross(f0, v);
  if (!n.normalize(1.0, kTiny)) n = TPt3d{1, 0, 0};
  trMatrix turn;
  RotationMatrix(turn, n.z, Dot(f0, v));
  TransformCell(*cell, turn);
  PlacedCellList placed(1);
  placed[0].cell = cell;
  InitScaledTransformIdentity(placed[0].placement, (B.min.z - c) - (B.max.z + c), 1, 1);
  ShapeRecord* shapes = nullptr;
  double offset = ToolSlot(s).depthOffset;
  // The cell lies in the render CS (z the spindle), whatever CS is current: the playback builds
  // the stock with the work piece's ZX display CS current.
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  SetDisplayCS(WPStdCS(wp, kStdXY), false);
  MakeFlatShapes(placed, wp, 4, StockSlot(wpSlot).depthScale, &shapes, true, &offset);
  SetDisplayCS(savedCS, modeller);
  // Slot s is borrowed: its own tool comes back when the playback next needs it.
  ShapeRecord* savedShapes = reinterpret_cast<ShapeRecord*>(ToolSlot(s).shapes);
  const double savedOffset = ToolSlot(s).depthOffset;
  DisposeToolImage(s);
  DisposeToolSpans(s);
  ToolSlot(s).shapes = reinterpret_cast<Ptr>(shapes);
  ToolSlot(s).depthOffset = offset;
  const int32_t phase = GetRenderPhase();
  SetRenderPhase(5);
  try {
    BuildClippedToolImages(s, wpSlot, 0, 0, nullptr);
    TrimToolSpans(ToolSlot(s).spans, GetToolImage(s), wpSlot, true);
    Rect changed{0, 0, 0, 0};
    StampTool(TPt3d{0, 0, 0}, 0, false, true, wpSlot, s, &changed);
  } catch (const RenderRecovery&) {
    ReleaseImageAllocJournal();
  }
  ReleaseShapeList(&shapes);
  DisposeToolImage(s);
  DisposeToolSpans(s);
  ToolSlot(s).shapes = reinterpret_cast<Ptr>(savedShapes);
  ToolSlot(s).depthOffset = savedOffset;
  SetRenderPhase(phase);
  return true;
}

bool GetLatheWPStockBox(int32_t wp, CBox3d& box) { return GetLatheStockBox(wp, box); }

namespace {

bool IsMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) ||
         t == 44;
}

// The box of a path's motion features; false when it holds none.
bool MotionBox(CPath& path, CBox3d& box) {
  box.SetEmpty();
  bool moves = false;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    CBox3d b;
    if (!path.get(i, f) || !IsMotionType(f.type) || !f.bbox_3d(b)) continue;
    box.Extend(b);
    moves = true;
  }
  return moves;
}

// The work piece a coordinate system belongs to: a machine-side CS's own, else the operation's.
int32_t WorkPieceOfCS(int16_t cs, int16_t op) {
  if (cs < 0)
    if (const MachineCSRec* r = GetMachineCSRec(cs)) return r->workPiece;
  const int32_t wp = GetOpWorkpiece(op);
  return wp > 0 ? wp : 1;
}

}  // namespace

bool LatheOpRenderBox(int16_t op, int16_t cs, CBox3d& box) {
  if (GetOpStatus(op) != 2) return false;
  const int32_t tool = GetOpTool(op);
  if (tool < 1 || GetToolStatus(tool) == 0) return false;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return false;
  CPath path;
  if (!path.open(0, int16_t(OpSlotPathIndex(0, slot)))) return false;
  CBox3d p;
  const bool moves = MotionBox(path, p);
  path.close();
  if (!moves) return false;
  // The path turns about the spindle, the x axis of the work piece's lathe plane: its radial
  // reach stands on every side of the axis.
  const int32_t wp = WorkPieceOfCS(cs, op);
  const int16_t plane = WPStdCS(wp, kStdZX);
  TransformBoxCS(p, GetOpCS(op), plane);
  const double r0 = std::max(p.max.y, -p.min.y);
  p.min.y = p.min.z = -r0;
  p.max.y = p.max.z = r0;
  CPath shape;
  CBox3d t;
  if (GetToolType(tool) == 1) {
    if (!GetPositionedLatheToolPathInWP(shape, tool, GetOpWorkpiece(op), false, 2) ||
        !MotionBox(shape, t))
      return false;
    CPath holder;
    CBox3d h;
    if (BuildPlacedHolderPath(tool, GetOpWorkpiece(op), holder) && MotionBox(holder, h)) t.Extend(h);
    holder.close();
  } else if (!GetToolShapePath(shape, tool, 2, false) || !MotionBox(shape, t)) {
    return false;
  }
  shape.close();
  const double r = std::max(t.max.y, -t.min.y);
  p.max.x += t.max.x;
  p.min.x += t.min.x;
  p.max.y += r;
  p.max.z += r;
  p.min.y -= r;
  p.min.z -= r;
  TransformBoxCS(p, plane, cs);
  box = p;
  return true;
}

bool OpRenderBoxOfWP(int16_t op, int32_t wp, int16_t cs, CBox3d& box) {
  if (GetOpStatus(op) != 2 || GetOpWorkpiece(op) != wp) return false;
  trOpInfo info;
  if (!GetOpInfo(&info, op)) return false;
  return info.machineType() == 1 ? LatheOpRenderBox(op, cs, box) : GetOpRenderBox(op, cs, box);
}

void WPOpsRenderBox(int32_t wp, CBox3d& box) {
  const int16_t plane = WPStdCS(wp, kStdZX);
  for (int32_t op = 1; op <= 16000; ++op) {
    CBox3d b;
    if (OpRenderBoxOfWP(int16_t(op), wp, plane, b)) box.Extend(b);
  }
}
