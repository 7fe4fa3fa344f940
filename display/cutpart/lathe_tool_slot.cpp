#include "display/cutpart/lathe_tool_slot.h"

#include <algorithm>

#include "display/cutpart/cell_split.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/holder_cells.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_stamping.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/cell_outlines.h"

namespace {

constexpr int32_t kSectors = 32;
constexpr double kTurnedOver = -0.99999974;

void ClearTranslation(trMatrix& m) {
  for (int r = 0; r < 3; ++r) m.m[r][3] = 0;
  ClassifyMatrix(m);
}

// The lathe plane is the x-y plane of a lathe work piece's ZX-plane CS (x along the spindle, y
// the radius); its render CS is the work piece's base CS, whose z is the spindle, and the
// revolver turns a profile (x the radius, z along the axis) about that z. Cells go from the one
// to the other by the fixed change of axes between the two CSs (x = y', y = z', z = x').
void ToRenderFrame(CellList& cells) {
  for (CellRef& c : cells) {
    if (!c) continue;
    for (CellVertex& v : c->points) {
      v = CellVertex{v.y, v.z, v.x, v.normalCount,
                     {TPt3d{v.normal[0].y, v.normal[0].z, v.normal[0].x},
                      TPt3d{v.normal[1].y, v.normal[1].z, v.normal[1].x}},
                     v.tag};
    }
  }
}

void StoreFlat(int32_t slot, ShapeRecord* shapes, double offset) {
  ToolSlotState& t = ToolSlot(slot);
  ShapeRecord* old = reinterpret_cast<ShapeRecord*>(t.shapes);
  ReleaseShapeList(&old);
  t.shapes = reinterpret_cast<Ptr>(shapes);
  t.depthOffset = offset;
  SlotOffsets(slot).flatZ = offset;
}

void StoreRevolved(int32_t slot, ShapeRecord* shapes, double offset) {
  LatheSlot& ls = GetLatheSlot(slot);
  ReleaseShapeList(&ls.revolvedShapes);
  ls.revolvedShapes = shapes;
  SlotOffsets(slot).revolvedZ = offset;
  ToolSlot(slot).depthOffset = offset;
}

void RevolveInto(CellList cells, int32_t wpSlot, int32_t slot, int32_t mode) {
  ToRenderFrame(cells);
  ShapeRecord* shapes = nullptr;
  double offset = 0;
  MakeRevolvedShapes(cells, WPStdCS(wpSlot + 1, kStdXY), mode, kSectors, nullptr,
                     StockSlot(wpSlot).depthScale, &shapes, true, &offset);
  StoreRevolved(slot, shapes, offset);
}

// The tool images of the flat shapes; a shortage leaves the slot without images and building
// goes on (the stamps then clip per position).
void BuildSlotToolImages(int32_t slot, int32_t wpSlot) {
  // A slot built again without a release keeps no images of its old shapes.
  DisposeToolImage(slot);
  DisposeToolSpans(slot);
  if (ToolSlot(slot).shapes) BuildSlotImages(slot, wpSlot);
}

void FinishSlot(int32_t slot, int32_t wpSlot) {
  BuildSlotToolImages(slot, wpSlot);
  AllocSlotMeshes(slot);
  SetSlotStepMatrices(slot, wpSlot + 1);
  SetSlotSilhouettes(slot, wpSlot + 1);
}

}  // namespace

void MarkNonCuttingCells(CellList& cells, int32_t latheKind) {
  if (latheKind == 15) return;
  for (CellRef& c : cells) {
    if (!c) continue;
    if (latheKind == 3 && !(c->flags & kCellHolder)) continue;
    const bool cutting = std::any_of(c->points.begin(), c->points.end(),
                                     [](const CellVertex& v) { return v.tag < -1; });
    if (!cutting) c->id = kNonCuttingCell;
  }
}

void MakeOutlineFlatShapes(int32_t wpSlot, int32_t slot, const CellList& cells) {
  ScaledTransform frame;
  InitScaledTransform(frame, *GetCSMatrix(DefaultDisplayCS(wpSlot + 1)), -1, 1, 1);
  PlacedCellList placed;
  MakePlacedCells(cells, frame, placed);
  ShapeRecord* shapes = nullptr;
  double offset = 0;
  MakeFlatShapes(placed, wpSlot + 1, 1, StockSlot(wpSlot).depthScale, &shapes, true, &offset);
  StoreFlat(slot, shapes, offset);
}

void MakeOutlineRevolvedShapes(int32_t wpSlot, int32_t slot, const CellList& cells) {
  RevolveInto(CopyCellList(cells), wpSlot, slot, 1);
}

void MakeSlotFlatShapes(const PlacedCellList& placed, int32_t wpSlot, int32_t slot) {
  ShapeRecord* shapes = nullptr;
  double offset = 0;
  MakeFlatShapes(placed, wpSlot + 1, ToolSlotModeAlt(slot), StockSlot(wpSlot).depthScale, &shapes,
                 true, &offset);
  StoreFlat(slot, shapes, offset);
}

void MakeSlotRevolvedShapes(int32_t tool, int32_t wpSlot, int32_t slot) {
  CellList cells = CopyCellList(GetLatheSlot(slot).profiles);
  MarkNonCuttingCells(cells, LatheKindIndex(tool));
  RevolveInto(std::move(cells), wpSlot, slot, ToolSlotModeAlt(slot));
}

void AllocSlotMeshes(int32_t slot) {
  LatheSlot& ls = GetLatheSlot(slot);
  const ShapeRecord* flat = reinterpret_cast<const ShapeRecord*>(ToolSlot(slot).shapes);
  const int32_t flatCount = flat ? ShapeListCount(flat) : 0;
  const int32_t count = ls.revolvedShapes ? ShapeListCount(ls.revolvedShapes) : 0;
  for (ShapeRecord*& m : ls.meshes) ReleaseShapeList(&m);
  ls.meshes.clear();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t points = i < flatCount ? flat[i].pointCount : 0;
    ls.meshes.push_back(AllocLatheMesh(points, ls.revolvedShapes[i].colourSlot));
  }
}

void BuildOutlineSlot(CLoopReader& reader, int32_t slot, int32_t wpSlot) {
  CellRef cell = MakeCellFromLoop(reader, false, 0);
  CellList pieces;
  SplitCellForDepth(cell, 0, pieces);
  SetSlotProfiles(pieces, slot);
  MakeOutlineFlatShapes(wpSlot, slot, pieces);
  MakeOutlineRevolvedShapes(wpSlot, slot, pieces);
  FinishSlot(slot, wpSlot);
}

void ReleaseSlotMeshes(int32_t slot) {
  LatheSlot& ls = GetLatheSlot(slot);
  for (ShapeRecord*& m : ls.meshes) ReleaseShapeList(&m);
  ls.meshes.clear();
  ReleaseShapeList(&ls.revolvedShapes);
  ReleaseLatheSlotProfiles(slot);
  ls.silhouettes.clear();
}

void ReleaseSlot(int32_t slot) {
  ToolSlotState& t = ToolSlot(slot);
  ShapeRecord* flat = reinterpret_cast<ShapeRecord*>(t.shapes);
  ReleaseShapeList(&flat);
  t.shapes = nullptr;
  DisposeToolSpans(slot);
  DisposeToolImage(slot);
  ReleaseSlotTool(slot);
  ReleaseSlotMeshes(slot);
}

bool BuildLatheToolSlot(int32_t tool, int32_t slot, int32_t wpSlot, ProgItr* itr) {
  if (IsMachSimRendering()) return true;
  if (LatheKindIndex(tool) == 16) return false;
  CPath path;
  if (!GetToolShapePath(path, tool, 1, false)) return false;
  ToolFrameRefRec r3, r4;
  ToolFrameRef(r3, tool, 3, 0, 0);
  ToolFrameRef(r4, tool, 4, 0, 0);
  trMatrix forward, inverse;
  ToolFrameMatrix(tool, r3, r4, forward);
  ToolFrameMatrix(tool, r4, r3, inverse);
  ClearTranslation(forward);
  ClearTranslation(inverse);
  CPath moved;
  const bool copied = moved.open(2, -1) && path.copy_transformed_to(moved, inverse);
  path.close();
  if (!copied) return false;
  const bool turned = inverse.m[2][2] < kTurnedOver;
  if (turned) ReverseLoopKeepStart(moved);
  CellList insert;
  {
    CPathReader reader(&moved);
    insert.push_back(MakeCellFromLoop(reader, true, 0));
  }
  const double tol = 5 / StockSlot(wpSlot).depthScale;
  CellList holder;
  if (GetHoldersShown()) BuildHolderCells(tool, tol, moved, holder);
  trMatrix mount;
  GetLatheToolMountMatrix(tool, wpSlot + 1, mount, itr);
  ConcatMatrices(mount, forward);
  PlaceCellsThroughMount(insert, tool, wpSlot + 1, mount);
  PlaceCellsThroughMount(holder, tool, wpSlot + 1, mount);
  const double t = GetLTlThickness(tool);
  const BarSection bar =
      GetLTlHolderType(tool) == 1 ? BarSectionFor(t, holder) : BarSection{};
  const bool flip = turned != ToolFlipsAgainstFaceUp(tool);
  // The insert's prisms stand on the display CS of the first work piece, the bar's section
  // narrowing them about its centre.
  ScaledTransform frame;
  InitScaledTransform(frame, *GetCSMatrix(DefaultDisplayCS(1)), 0, 1, bar.active ? bar.scale : 1, 0,
                bar.active ? bar.centre : 0);
  PlacedCellList placed;
  for (const CellRef& c : insert) {
    PlacedCell pc;
    pc.placement = frame;
    auto copy = std::make_shared<ProfileCell>(*c);
    if (flip) {
      pc.placement.zShift = -t;
    } else {
      // The face goes up to the insert's far side, and the prism reaches back to its base.
      pc.placement.zShift = t;
      trMatrix full;
      PlacementMatrix(pc.placement, full);
      TransformCell(*copy, full);
      pc.placement.zShift = -t;
      pc.placement.scaleX = 1 / pc.placement.scaleX;
      pc.placement.scaleY = 1 / pc.placement.scaleY;
    }
    pc.cell = copy;
    placed.push_back(pc);
  }
  if (!holder.empty()) {
    insert.insert(insert.end(), holder.begin(), holder.end());
    PlacedCellList hp;
    PlaceHolderCells(tool, flip, holder, bar, tol, hp, 0);
    placed.insert(placed.end(), hp.begin(), hp.end());
  }
  TransformCells(insert, mount);
  if (mount.m[2][2] < kTurnedOver) ReverseCells(insert);
  std::reverse(insert.begin(), insert.end());
  trMatrix conj = mount;
  ConjugateByCS(conj, DefaultDisplayCS(1));
  TransformPlacements(placed, conj);
  std::reverse(placed.begin(), placed.end());
  SetSlotProfiles(insert, slot);
  MakeSlotFlatShapes(placed, wpSlot, slot);
  MakeSlotRevolvedShapes(tool, wpSlot, slot);
  FinishSlot(slot, wpSlot);
  CPath mounted;
  if (mounted.open(2, -1) && moved.copy_transformed_to(mounted, mount))
    mounted.bbox(GetLatheSlot(slot).toolBox);
  mounted.close();
  moved.close();
  return true;
}
