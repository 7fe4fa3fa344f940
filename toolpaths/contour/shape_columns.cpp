/*
 * Rebuilds a stored toolpath so that shapes lying under one another follow each other, and cuts a
 * path into several operations. PathToRegionSet chains motion features into shapes by level,
 * WriteColumns links the shapes of neighbouring levels as parents and children and walks the links
 * depth first, and OrderContourShapes stores the result with a NextShapeJmpStart and EndJump pair
 * between columns. SplitOpAtShapeJumps cuts at these markers, so the ordering has to run before
 * it. Both rewriting functions work from a scratch copy, because they delete the stored path
 * before writing to the same slot.
 */
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/shape_columns.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/links/tool_bracket.h"

namespace OC = OpInfoContour;

namespace {

bool HasMotion(CPath& p) { return !p.has_no_moves(false); }

// The node's shape box grown by the half-radius offset: the extent of its second region.
struct NodeExtent {
  // Stays false for a shape given no extent; the overlap test in WriteColumns then passes it over.
  bool valid = false;
  CBox3d box;
};

// Compares X and Y only, since the shapes come from different levels. Boxes that just touch within
// grow count as overlapping.
bool BoxesOverlap(const CBox3d& a, const CBox3d& b, double grow) {
  return a.min.x <= b.max.x + grow && b.min.x <= a.max.x + grow && a.min.y <= b.max.y + grow &&
         b.min.y <= a.max.y + grow;
}

// The loop tree of one piece written into out.
void WriteColumns(CRgnContainer* regions, double k, CPath& out) {
  // Links between nodes are indices, not pointers, because the vector grows with each level. The
  // extents vector runs parallel to it, so one index serves both.
  std::vector<ContourLoopNode> nodes;
  std::vector<NodeExtent> extents;
  std::vector<int32_t> previous;
  int32_t previousCount = 0;
  for (auto& region : regions->regions) {
    std::vector<int32_t> group;
    const int32_t count = region->shape_count();
    for (int32_t s = 0; s < count; ++s) {
      CPathShape& shape = region->shapes()[size_t(s)];
      ContourLoopNode node;
      node.columnZ = region->z();
      node.path = new CPath();
      node.path->open(2, -1);
      shape.copy_to(*region->path(), *node.path);
      NodeExtent e;
      TPt3d a, b;
      const bool open = node.path->first_point(&a, nullptr) && node.path->last_point(&b, nullptr) && !SamePoint3d(a, b);
      // previousCount is the shape count of the level above and 0 at the first level. Open shapes
      // get an extent in any case, closed ones only on a level with several shapes that does not
      // follow a level with exactly one.
      if ((count > 1 && previousCount != 1) || open) {
        e.valid = node.path->bbox_2d(e.box);
        // k is the tool radius passed by OrderContourShapes. A radius of 6 widens each box by 3 on
        // every side, so shapes of two levels link when their bare boxes are up to 6 apart, plus
        // the tolerance.
        e.box.min.x -= k / 2;
        e.box.min.y -= k / 2;
        e.box.max.x += k / 2;
        e.box.max.y += k / 2;
      }
      group.push_back(int32_t(nodes.size()));
      nodes.push_back(std::move(node));
      extents.push_back(e);
    }
    if (!previous.empty()) {
      if (count > 1 && previousCount > 1) {
        // Containment: a column goes on below the shapes whose offset region it overlaps.
        for (int32_t a : previous) {
          ContourLoopNode& pa = nodes[size_t(a)];
          // Hands the Z of the column's top down: a shape at -2 under one at 0 has its columnZ
          // raised from -2 to 0 here, and the links it then gives to the level at -4 carry 0.
          for (const auto& parent : pa.parents) pa.columnZ = std::max(pa.columnZ, parent.first);
          if (!extents[size_t(a)].valid) continue;
          for (int32_t j : group) {
            if (!extents[size_t(j)].valid) continue;
            if (!BoxesOverlap(extents[size_t(a)].box, extents[size_t(j)].box, 1.001 * xAccuracy)) continue;
            nodes[size_t(j)].parents.insert({pa.columnZ, a});
            pa.children.insert({nodes[size_t(j)].columnZ, j});
          }
        }
      } else {
        // One of the two levels has a single shape, so there is nothing to choose between: all
        // shapes above are linked with all shapes below without comparing boxes.
        for (int32_t a : previous)
          for (int32_t j : group) {
            nodes[size_t(a)].children.insert({nodes[size_t(j)].columnZ, j});
            nodes[size_t(j)].parents.insert({nodes[size_t(a)].columnZ, a});
          }
      }
    }
    // Only neighbouring levels are linked. A region without shapes leaves previous empty, so no
    // column continues across it.
    previous = group;
    previousCount = count;
  }
  int32_t last = -1;
  // Trying each node as a start also writes those that no link reaches. The flag visited is not
  // set in this loop; the walk counts on WriteLoopTreeToPath to mark what it wrote.
  for (size_t start = 0; start < nodes.size(); ++start) {
    if (nodes[start].visited) continue;
    std::vector<int32_t> stack{int32_t(start)};
    while (!stack.empty()) {
      const int32_t t = stack.back();
      stack.pop_back();
      // A node with several parents can be on the stack more than once; the later copies are
      // dropped here.
      if (nodes[size_t(t)].visited) continue;
      // A node that does not go on below the one written last starts a new column: a shape jump
      // in front of it lets the column be cut as an operation of its own.
      bool below = false;
      for (const auto& parent : nodes[size_t(t)].parents) below = below || parent.second == last;
      if (last >= 0 && !below) {
        AppendCToolMarker(out, NextShapeJmpStart);
        AppendCToolMarker(out, EndJump);
      }
      WriteLoopTreeToPath(nodes, t, out);
      last = t;
      const auto& children = nodes[size_t(t)].children;
      // Pushing in reverse makes the first child come off the stack first, and its descendants are
      // followed before its siblings get their turn.
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!nodes[size_t(it->second)].visited) stack.push_back(it->second);
    }
  }
}

}  // namespace

void PathToRegionSet(CPath& path, CRgnContainer* set) {
  if (!set) return;
  ScratchPath chain;
  // Adds the collected chain to the set as a one-shape region at the Z of its first point and
  // leaves the chain empty. With nothing collected it does nothing, so it can be called at each
  // possible break.
  auto flush = [&]() {
    TPt3d a, b;
    if (!chain.p.first_point(&a, nullptr) || !chain.p.last_point(&b, nullptr)) {
      chain.p.clear();
      return;
    }
    CPathRgn region(1, a.z);
    region.begin_shape(SamePoint3d(a, b), true);
    CFeature f;
    for (int32_t i = 0; i < chain.p.count(); ++i)
      if (chain.p.get(i, f)) region.add(f);
    region.end_shape();
    RgnContainerAdd(set, region);
    chain.p.clear();
  };
  CFeature f;
  TPt3d last{0, 0, 0};
  bool haveLast = false;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (!IsReaderMotion(f)) {
      flush();
      haveLast = false;
      continue;
    }
    // The test runs before the append, so a move that changes Z begins a new chain instead of
    // ending the old one.
    if (haveLast && (!SamePoint3d(last, f.start()) || std::fabs(f.start().z - f.end().z) > xAccuracy)) {
      flush();
    }
    chain.p.append(f);
    last = f.end();
    haveLast = true;
  }
  // The last chain has no later feature to end it.
  flush();
}

void OrderContourShapes(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  if (info.get(OC::kOpPerChain) == 0) return;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  ScratchPath t;
  {
    CPath stored;
    if (!stored.open_ex(kOpPathToolpath, slot, false, 0, 0)) return;
    stored.copy_to(t.p);
    stored.close();
  }
  // Up to here a return leaves op's path as it was; from now on the old moves exist only in t.
  DeleteStoredPath(kOpPathToolpath, slot);
  CPath p;
  if (!p.open_ex(kOpPathToolpath, slot, false, 1, 0)) return;
  const double k = GetMTlRad(GetOpTool(op));
  const int32_t n = t.p.count();
  // Shapes side by side at some level: the whole path becomes one loop tree, written column by
  // column. The jumps between the shapes of a level say nothing about columns, so they are not
  // kept.
  {
    CRgnContainer* regions = nullptr;
    OpenRgnPath(&regions, 2, -1, 1, true);
    PathToRegionSet(t.p, regions);
    bool several = false;
    for (auto& r : regions->regions) several = several || r->shape_count() > 1;
    if (several) {
      AppendCToolMarker(p, NextShapeJmpStart);
      AppendCToolMarker(p, EndJump);
      WriteColumns(regions, k, p);
      AppendCToolMarker(p, NextShapeJmpStart);
      AppendCToolMarker(p, EndJump);
      CloseRgnPath(&regions);
      p.close();
      return;
    }
    CloseRgnPath(&regions);
  }
  int32_t pos = 0;
  CFeature f;
  while (pos < n) {
    ScratchPath piece;
    while (pos < n && t.p.get(pos, f) && ControlCode(f) != NextShapeJmpStart) {
      piece.p.append(f);
      ++pos;
    }
    if (HasMotion(piece.p)) {
      CRgnContainer* regions = nullptr;
      OpenRgnPath(&regions, 2, -1, 1, true);
      PathToRegionSet(piece.p, regions);
      bool several = false;
      for (auto& r : regions->regions) several = several || r->shape_count() > 1;
      AppendCToolMarker(p, NextShapeJmpStart);
      AppendCToolMarker(p, EndJump);
      if (!several) {
        int32_t first = 0;
        // The skip at the end of the loop stops on the EndJump, so later pieces begin with it. A
        // pair has just been written, and copying from index 1 avoids a second EndJump.
        if (piece.p.get(0, f) && ControlCode(f) == EndJump) first = 1;
        if (first < piece.p.count()) piece.p.copy_to(p, first, piece.p.count() - 1);
      } else {
        WriteColumns(regions, k, p);
      }
      CloseRgnPath(&regions);
    }
    // Past the shape jump: its own features are dropped up to its EndJump, which opens the next
    // piece.
    if (pos < n) ++pos;
    while (pos < n && t.p.get(pos, f) && ControlCode(f) != EndJump) ++pos;
  }
  if (HasMotion(p)) {
    AppendCToolMarker(p, NextShapeJmpStart);
    AppendCToolMarker(p, EndJump);
  }
  p.close();
}

void SplitOpAtShapeJumps(int16_t op, int16_t process, std::vector<int16_t>& createdOps) {
  int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  ScratchPath s;
  {
    CPath stored;
    if (!stored.open_ex(kOpPathToolpath, slot, false, 0, 0)) return;
    stored.copy_to(s.p);
    stored.close();
  }
  if (!HasMotion(s.p)) return;
  const int32_t n = s.p.count();
  int32_t pos = 0;
  int16_t current = op;
  CFeature f;
  while (true) {
    slot = GetOpDataIndex(current);
    DeleteStoredPath(kOpPathToolpath, slot);
    {
      CPath out;
      if (!out.open_ex(kOpPathToolpath, slot, false, 1, 0)) return;
      // With moves at 0 and 1, NextShapeJmpStart at 2, a rapid at 3, EndJump at 4 and a move at 5,
      // op keeps 0 and 1, the features 2 to 4 are dropped and the new operation gets 5.
      while (pos < n && s.p.get(pos, f) && ControlCode(f) != NextShapeJmpStart) {
        out.append(f);
        ++pos;
      }
      out.close();
    }
    if (pos >= n) return;
    while (pos < n && s.p.get(pos, f) && ControlCode(f) != EndJump) ++pos;
    // A jump without an EndJump ends the splitting, before an operation is made for it.
    if (pos >= n) return;
    ++pos;
    const int16_t next = NewOpFromProcess(process, CProcGeoID{});
    if (next <= 0) return;
    RefreshOpDisplay(next);
    AddOpSlotToList(next, createdOps);
    current = next;
  }
}
