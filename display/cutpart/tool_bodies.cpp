/*
 * Turns a mill tool's profile cells into what a flow slot needs to draw it: BuildSlotTool collects
 * the profiles, revolves them into a mesh, rasterises that into images and lays out empty envelope
 * meshes for the sweeps. The mesh lives in ToolSlot, the profiles and envelopes in RenderSlot,
 * both found by slot number; a back-bore body takes a spare slot kRenderFlowSlots higher. Images
 * and envelopes are derived from the mesh, so the mesh has to be stored first. Building overwrites
 * the mesh and envelope pointers without freeing them, so ReleaseFlowTool belongs before a
 * rebuild.
 */
#include "display/cutpart/tool_bodies.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/silhouette_split.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_stamping.h"
#include "display/cutpart/render_switches.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/part/tool_table.h"
#include "tools/profiles/cell_outlines.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"

namespace {

ShapeRecord* Mesh(int32_t slot) { return reinterpret_cast<ShapeRecord*>(ToolSlot(slot).shapes); }

// The drawing-CS point whose screen position is the work piece's view-space origin: the tool's
// tip is built there, so that a render-space position added to the mesh lands on the screen.
TPt3d ToolOriginFor(int32_t wpSlot) {
  TPt3d p = RenderWP(wpSlot).stockOrigin;
  TransformPos(p, *CurrentInverseViewMatrix());
  return p;
}

// A count of zero or less gives null, which AllocEnvelope treats like a failed allocation.
Handle NewFacetHandle(int32_t count, size_t each) {
  return count > 0 ? NewHandleClear(Size(size_t(count) * each)) : nullptr;
}

uint16_t FirstShade(const ShapeFacet& f) {
  return f.colours && GetHandleSize(f.colours) >= 2 ? *reinterpret_cast<uint16_t*>(*f.colours) : 0;
}

// One envelope list laid out over the tool mesh; arc envelopes also keep per-vertex normals.
ShapeRecord* AllocEnvelope(int32_t flowSlot, bool arc) {
  // Counts and facet attributes come from the tool mesh; the points stay zero until a sweep
  // renderer fills them. A part of 217 points with a tip gives k = 3 and n = 7, hence 14 points, 7
  // quads and 2 caps. Null means no tool parts or no memory.
  const ShapeRecord* tool = Mesh(flowSlot);
  const int32_t parts = ShapeListCount(tool);
  if (parts == 0) return nullptr;
  ShapeRecord* env = AllocShapeList(parts);
  if (!env) return nullptr;
  try {
  for (int32_t p = 0; p < parts; ++p) {
    const ShapeRecord& t = tool[p];
    ShapeRecord& e = env[p];
    const int32_t pointCount = t.pointCount;
    const int32_t k = pointCount / 72;
    const bool tip = t.tip != 0;
    const int32_t n = 2 * k + (tip ? 1 : 0);
    e.tip = t.tip;
    e.flags = t.flags;
    e.colourSlot = t.colourSlot;
    // A part with fewer than 72 points keeps its list entry without points or facets, so part
    // indices still match the tool mesh.
    if (n < 2) continue;
    e.pointCount = 2 * n;
    e.facetCount = n + 2;
    e.points = NewFacetHandle(2 * n, sizeof(TPt3d));
    e.facets = NewFacetHandle(n + 2, sizeof(ShapeFacet));
    if (!e.points || !e.facets) {
      ReleaseShapeList(&env);
      return nullptr;
    }
    const ShapeFacet first = ReadFacet(t, 0);
    const ShapeFacet last = ReadFacet(t, t.facetCount - 1);
    for (int32_t f = 0; f < n + 2; ++f) {
      const bool cap = f >= n;
      const int32_t vc = cap ? n : 4;
      ShapeFacet facet{};
      facet.outlined = cap ? 1 : 0;
      facet.visible = 1;
      facet.convex = 1;
      facet.vertexCount = vc;
      std::vector<uint32_t> idx;
      if (!cap) {
        // Quad m joins points m and m + 1 of the end ring to the same points of the start ring;
        // quad n - 1 closes the ring back to point 0. For n = 7 and m = 2 the arc order is 2, 9,
        // 10, 3 and the line order 2, 3, 10, 9: the two envelopes wind in opposite senses, as do
        // their caps.
        const int32_t m = f;
        if (arc) {
          idx = m < n - 1 ? std::vector<uint32_t>{uint32_t(m), uint32_t(n + m), uint32_t(n + m + 1),
                                                  uint32_t(m + 1)}
                          : std::vector<uint32_t>{uint32_t(n - 1), uint32_t(2 * n - 1), uint32_t(n), 0};
        } else {
          idx = m < n - 1 ? std::vector<uint32_t>{uint32_t(m), uint32_t(m + 1), uint32_t(n + m + 1),
                                                  uint32_t(n + m)}
                          : std::vector<uint32_t>{0, uint32_t(n), uint32_t(2 * n - 1), uint32_t(n - 1)};
        }
      } else if (f == n) {
        for (int32_t i = 0; i < n; ++i) idx.push_back(uint32_t(arc ? i : n - 1 - i));
      } else {
        for (int32_t i = 0; i < n; ++i) idx.push_back(uint32_t(arc ? 2 * n - 1 - i : n + i));
      }
      // Each new handle is written into the list at once, so that ReleaseShapeList can find it if
      // a later allocation fails or throws.
      auto keep = [&] { std::memcpy(*e.facets + f * sizeof(ShapeFacet), &facet, sizeof facet); };
      facet.indices = NewHandle(Size(idx.size() * 4));
      keep();
      facet.colours = NewHandleClear(Size(size_t(vc) * 2));
      keep();
      if (arc) facet.normals = NewHandleClear(Size(size_t(vc) * sizeof(TPt3d)));
      keep();
      if (!facet.indices || !facet.colours || (arc && !facet.normals)) {
        std::memcpy(*e.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
        ReleaseShapeList(&env);
        return nullptr;
      }
      std::memcpy(*facet.indices, idx.data(), idx.size() * 4);
      auto takeOver = [&](const ShapeFacet& from) {
        facet.side = from.side;
        if (arc) {
          auto* sh = reinterpret_cast<uint16_t*>(*facet.colours);
          for (int32_t i = 0; i < 4; ++i) sh[i] = FirstShade(from);
        } else {
          facet.outlined = from.outlined;
        }
      };
      // The quad that closes the ring takes its side, and its shade or outline, from the tool's
      // first facet. Without a tip, quad (n - 2) / 2 takes them from the last facet: n = 6 gives
      // quads 5 and 2. With a tip only quad n - 1 is treated so.
      if (f == n - 1) takeOver(first);
      else if (!tip && f == (n - 2) / 2) takeOver(last);
      std::memcpy(*e.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
    }
  }
  } catch (...) {
    // The index vectors can throw; the part-built list is freed before the exception goes on.
    ReleaseShapeList(&env);
    throw;
  }
  return env;
}

}  // namespace

void BuildSlotImages(int32_t slot, int32_t wpSlot) {
  const int32_t saved = GetRenderPhase();
  const int32_t savedBusy = GetRenderBusySlot();
  SetRenderPhase(1);
  SetRenderBusySlot(slot);
  try {
    // The trim reads the spans and images that the build has just stored in the slot, so it must
    // come second; a RenderRecovery from either call drops both.
    BuildToolImages(slot, wpSlot);
    TrimToolSpans(ToolSlot(slot).spans, GetToolImage(slot), wpSlot, true);
  } catch (const RenderRecovery&) {
    // The tool-image recovery point: the slot goes on without images and the stamps build
    // clipped ones per position.
    ReleaseImageAllocJournal();
    DisposeToolImage(slot);
    DisposeToolSpans(slot);
  }
  // Reached with or without images, so the caller's phase and busy slot come back after a recovery
  // too.
  SetRenderPhase(saved);
  SetRenderBusySlot(savedBusy);
}

bool HolderProfileLoop(CPath& profile, CPath& loop) {
  std::vector<CFeature> moves;
  CPathReader r(&profile);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    if (IsMoveClassMotion(f.type)) moves.push_back(f);
  }
  if (moves.empty()) return false;
  // The closing lines are copies of the end elements, so that they keep their attributes.
  auto line = [](const CFeature& like, const TPt3d& a, const TPt3d& b) {
    CFeature l(like);
    l.set_type(kFeatLine);
    l.set_start(a);
    l.set_end(b);
    return l;
  };
  // The loop is opened only once there is motion to put in it. A profile starting at (5, 0) gets a
  // line from (0, 0) in front, one starting at x = 0 gets none.
  if (!loop.open(2, -1)) return false;
  const TPt3d s = moves.front().start();
  if (s.x != 0) loop.append(line(moves.front(), {0, s.y, s.z}, s));
  for (const CFeature& m : moves) loop.append(m);
  const TPt3d e = moves.back().end();
  if (e.x != 0) loop.append(line(moves.back(), e, {0, e.y, e.z}));
  return true;
}

void HolderProfileFromPath(int32_t tool, double clipLen, int32_t wpSlot, CellList& cells) {
  cells.clear();
  CPath profile;
  if (!profile.open(2, -1) || !GetLatheToolShapePath(profile, tool)) {
    profile.close();
    return;
  }
  CPath loop;
  const bool made = HolderProfileLoop(profile, loop);
  profile.close();
  if (!made) {
    loop.close();
    return;
  }
  CPathReader reader(&loop);
  CellRef cell = MakeCellFromLoop(reader, false, 0);
  loop.close();
  if (!cell || cell->points.empty()) return;
  cell->flags = kHolderProfileCell;
  cells.push_back(cell);
  const int32_t wp = wpSlot + 1;
  if (const trMatrix* m = GetMatrixCSToCS(WPStdCS(wp, kStdXZ), WPStdCS(wp, kStdXY), true))
    TransformCells(cells, *m);
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  // Without a tool record the stick-out is -1, so a clip length of zero or more wins. The lift
  // follows the CS change because it runs along z of the base CS; a stick-out of 60 and a clip
  // length of 45 raise the holder by 60.
  const double stickOut = t ? t->GetStickOutLen(true) : -1.0;
  trMatrix up;
  TranslationMatrix(up, {0, 0, std::max(stickOut, clipLen)});
  TransformCells(cells, up);
}

void HolderProfileFromSolid(int32_t, double, int32_t, CellList& cells) {
  // The outline of a holder solid comes with the solids' profile regions.
  cells.clear();
}

void BuildSlotTool(int32_t tool, double clipLen, int16_t cs, int32_t flowSlot, int32_t wpSlot) {
  if (IsMachSimRendering()) return;
  RenderSlot& rs = GetRenderSlot(flowSlot);
  SetDisplayCS(cs, false);
  rs.profiles.clear();
  rs.workPieceSlot = wpSlot;
  CellRef cell;
  // Arcs of the profile are stepped at half a pixel.
  MakeToolProfileCell(cell, tool, 0.5 / ViewScale(), clipLen);
  PlacedCell pc;
  pc.cell = cell;
  InitScaledTransformIdentity(pc.placement, 0, 1, 1);
  rs.profiles.push_back(pc);
  const int32_t kind = GetMTlType(tool);
  CellList cells;
  // The mesh is made from this list; holders join it after the silhouette split and so are not
  // split.
  for (const PlacedCell& p : rs.profiles) cells.push_back(p.cell);
  if (kind == 7 || kind == 18 || kind == 19 || kind == 22) SplitSilhouetteForView(cells, cs, true);
  if (GetShowHolders()) {
    const QVTools::QV_MillTool* mt = QVTools::GetMillTool(tool);
    const int32_t holder = mt ? int32_t(mt->GetCustomHolderType()) : 0;
    CellList holders;
    if (holder == 3) HolderProfileFromPath(tool, clipLen, wpSlot, holders);
    else if (holder == 4) HolderProfileFromSolid(tool, clipLen, wpSlot, holders);
    for (const CellRef& h : holders) {
      PlacedCell hp;
      hp.cell = h;
      InitScaledTransformIdentity(hp.placement, 0, 1, 1);
      rs.profiles.push_back(hp);
      cells.push_back(h);
    }
  }
  rs.toolOrigin = ToolOriginFor(wpSlot);
  trMatrix place;
  TranslationMatrix(place, rs.toolOrigin);
  ShapeRecord* mesh = nullptr;
  double offset = 0;
  // The 72 meridians here are the divisor with which AllocEnvelope finds the profile points, so
  // both numbers must change together.
  MakeRevolvedShapes(cells, cs, ToolSlotModeAlt(flowSlot), 72, &place,
                     StockSlot(wpSlot).depthScale, &mesh, true, &offset);
  ToolSlot(flowSlot).shapes = reinterpret_cast<Ptr>(mesh);
  ToolSlot(flowSlot).depthOffset = offset;
  rs.lastTool = int16_t(tool);
  if (!mesh) return;
  BuildSlotImages(flowSlot, wpSlot);
  rs.lineEnvelope = AllocEnvelope(flowSlot, false);
  rs.arcEnvelope = AllocEnvelope(flowSlot, true);
  // The wrap envelope is a separate copy, since ReleaseSlotTool frees it and the arc envelope each
  // on its own.
  rs.wrapEnvelope = CopyShapeList(rs.arcEnvelope);
}

void BuildBackBoreSpare(int32_t tool, int16_t cs, int32_t flowSlot, int32_t wpSlot) {
  // A null from GetMillTool casts to null, so a missing tool and one of another kind both leave
  // the spare slot alone.
  const auto* bb = dynamic_cast<const QVTools::QV_BackBore*>(QVTools::GetMillTool(tool));
  if (!bb || IsMachSimRendering()) return;
  const int32_t spare = flowSlot + kRenderFlowSlots;
  SetDisplayCS(cs, false);
  PlacedCellList cells(1);
  cells[0].cell = MakeBackBoreProfileCell(tool, 0.5 / ViewScale());
  trMatrix place;
  TranslationMatrix(place, ToolOriginFor(wpSlot));
  InitScaledTransform(cells[0].placement, place, -bb->GetFluteLen(true), 1, 1);
  ShapeRecord* mesh = nullptr;
  double offset = 0;
  MakeFlatShapes(cells, wpSlot + 1, ToolSlotModeAlt(flowSlot), StockSlot(wpSlot).depthScale, &mesh,
                 true, &offset);
  ToolSlot(spare).shapes = reinterpret_cast<Ptr>(mesh);
  ToolSlot(spare).depthOffset = offset;
  if (mesh) BuildSlotImages(spare, wpSlot);
}

void AllocArcEnvelope(int32_t flowSlot) {
  if (IsMachSimRendering()) return;
  GetRenderSlot(flowSlot).arcEnvelope = AllocEnvelope(flowSlot, true);
}

void AllocLineEnvelope(int32_t flowSlot) {
  if (IsMachSimRendering()) return;
  GetRenderSlot(flowSlot).lineEnvelope = AllocEnvelope(flowSlot, false);
}

void ReleaseSlotTool(int32_t flowSlot) {
  RenderSlot& rs = GetRenderSlot(flowSlot);
  rs.profiles.clear();
  ReleaseShapeList(&rs.lineEnvelope);
  ReleaseShapeList(&rs.arcEnvelope);
  const int32_t spare = flowSlot + kRenderFlowSlots;
  DisposeToolImage(spare);
  DisposeToolSpans(spare);
  ShapeRecord* spareMesh = reinterpret_cast<ShapeRecord*>(ToolSlot(spare).shapes);
  // ReleaseShapeList works on a local copy of the pointer, so the slot's own field has to be
  // cleared separately.
  ReleaseShapeList(&spareMesh);
  ToolSlot(spare).shapes = nullptr;
  ReleaseShapeList(&rs.wrapEnvelope);
}

void ReleaseFlowTool(int32_t flowSlot) {
  ShapeRecord* mesh = Mesh(flowSlot);
  ReleaseShapeList(&mesh);
  ToolSlot(flowSlot).shapes = nullptr;
  DisposeToolSpans(flowSlot);
  DisposeToolImage(flowSlot);
  ReleaseSlotTool(flowSlot);
  GetRenderSlot(flowSlot).lastTool = 0;
}
