/*
 * Helpers shared by the contour code: the current start node list, spans of a stored toolpath by
 * level, region tables, level records and the removal of stored paths. The longest route leads
 * from a stored toolpath to its region table by Z: the path is cut into runs of flat cutting
 * moves, the runs are sorted from the top down, and runs at one level become the open shapes of
 * one region. The start node list is shared state that is only pointed to here, so whoever sets it
 * must keep it alive and reset it in time.
 */
#include "toolpaths/contour/contour_utils.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/store/path_tables.h"
#include "document/process_class.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/start_nodes.h"

namespace {
OpStartNodeList* gCurrentNodes = nullptr;

constexpr int32_t kOpZRegionPath = 4;  // the region table by Z of an operation

bool IsRapidType(int32_t type) { return type == 3 || type == 19 || type == 33; }
}  // namespace

OpStartNodeList* CurrentStartNodes() { return gCurrentNodes; }
void SetCurrentStartNodes(OpStartNodeList* list) { gCurrentNodes = list; }

// The index is the node's position from 0, taken before the node is added. Removing or reordering
// nodes later would make the indices disagree with the positions.
void AppendStartNode(OpStartNodeList& list, int16_t op, const TPt3d& p) {
  OpStartNode node;
  node.index = int32_t(list.size());
  node.op = op;
  node.x = p.x;
  node.y = p.y;
  node.z = p.z;
  list.push_back(node);
}

// A first index of -1 means that no span is pending, so flushing twice in a row adds nothing the
// second time.
void FlushPathSpan(PathSpan& pending, std::vector<PathSpan>& spans) {
  if (pending.first >= 0) spans.push_back(pending);
  pending.first = pending.last = -1;
}

void ListPathZSpans(int16_t op, std::vector<PathSpan>& spans) {
  spans.clear();
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  // For repeated cuts in mode 0 the listed Z is shifted from the stored one to the lowest cut.
  // With Z top 0, Z bottom -30 and cut depth 10 the shift is -20, so a move stored at -10 is
  // listed at -30.
  const bool repeated = info.GetNumCuts(nullptr) >= 2 && info.get(OpInfoContour::kMode) == 0;
  const double offset = repeated ? info.get(OpInfoContour::kZBottom) - info.get(OpInfoContour::kZTop) +
                                       info.get(OpInfoContour::kCutDepth)
                                 : 0.0;
  CPath path;
  if (!path.open_ex(kOpPathToolpath, slot, false, 0, 0)) return;
  PathSpan pending;
  bool inMarks = false;
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f)) break;
    if (f.type == kFeatCTool) {
      // Entry and exit moves belong to no span, even flat ones. Other markers do not end a span,
      // so its index range can include markers between its moves.
      const int32_t code = f.u.ctool.code;
      if (code == StartExitMark || code == StartEntryMark) {
        FlushPathSpan(pending, spans);
        inMarks = true;
      } else if (code == EndExitMark || code == EndEntryMark) {
        inMarks = false;
      }
      continue;
    }
    if (!IsReaderMotion(f)) continue;
    const bool flat = std::fabs(f.start().z - f.end().z) <= xAccuracy;
    if (inMarks || IsRapidType(f.type) || !flat) {
      FlushPathSpan(pending, spans);
      continue;
    }
    const double z = f.start().z + offset;
    // The Z is compared with that of the span's first move, not of the previous one, so small
    // differences cannot add up along a span.
    if (pending.first >= 0 && std::fabs(pending.z - z) > xAccuracy) FlushPathSpan(pending, spans);
    if (pending.first < 0) {
      pending.first = i;
      pending.z = z;
    }
    pending.last = i;
  }
  FlushPathSpan(pending, spans);
  path.close();
  // The consumer starts a new region at each change of Z, so spans of one level must be adjacent.
  // The stable sort keeps them in cutting order within the level.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const PathSpan& a, const PathSpan& b) { return a.z > b.z; });
}

bool IsOpRotaryPositioned(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return info.UsesSpecialCS(GetOpCS(op));
}

bool IsProcessRotaryPositioned(const trOpInfo& info) { return info.UsesSpecialCS(int16_t(GetCurOpCS())); }

// Writes nothing when the operation's effective coordinate system differs from its own, when it is
// rotary positioned, or when its spring passes are already expanded in the path.
void BuildOpZRegions(int16_t op) {
  if (GetOpEffectiveCS(op) != GetOpCS(op) || IsOpRotaryPositioned(op)) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  if (info.get(OpInfoContour::kSpringExpanded) != 0) return;
  std::vector<PathSpan> spans;
  ListPathZSpans(op, spans);
  if (spans.empty()) return;
  const int16_t slot = GetOpDataIndex(op);
  CRgnContainer* table = nullptr;
  OpenRgnPath(&table, kOpZRegionPath, slot, 1, false);
  if (!table) return;
  CPath path;
  if (!path.open_ex(kOpPathToolpath, slot, false, 0, 0)) {
    CloseRgnPath(&table);
    return;
  }
  CPathRgn region(0, 0.0);
  // A start value below -10000 marks that no region has been begun, so the first close writes
  // nothing. Spans at 0, 0 and -5 give a region at 0 with two shapes and one at -5 with one.
  double previous = -10001;
  auto close = [&] {
    if (previous > -10000 && region.shape_count() > 0) RgnContainerAdd(table, region);
  };
  CFeature f;
  for (const PathSpan& s : spans) {
    if (std::fabs(s.z - previous) > xAccuracy) {
      close();
      region = CPathRgn(0, s.z);
    }
    region.begin_shape(false, true);
    for (int32_t i = s.first; i <= s.last; ++i)
      if (path.get(i, f)) region.add(f);
    region.end_shape();
    previous = region.z();
  }
  // The loop writes a region only when the next level begins, so the last one is written here.
  close();
  path.close();
  CloseRgnPath(&table);
}

// Rebuilds the set with each feature stamped anew. The stamper of a shape starts from the shape's
// first index in the old path, which ties the new stamps to the old positions.
void RestampRegionSet(CRgnContainer*& set) {
  if (!set) return;
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  for (auto& region : set->regions) {
    CPathRgn copy(region->direction(), region->z());
    for (int32_t i = 0; i < region->shape_count(); ++i) {
      const CPathShape shape = region->shapes()[size_t(i)];
      copy.begin_shape(shape.closed != 0, shape.outer != 0);
      CIndexIncStamper stamp(shape.first);
      CPathShapeReader reader(*region, i);
      CFeature f;
      for (; !reader.at_end(); reader.next()) {
        reader.current(f);
        stamp(f, -1, -1);
        copy.add(f);
      }
      copy.end_shape();
    }
    RgnContainerAdd(out, copy);
  }
  // After the swap, out holds the old set, and closing it frees that one. Pointers to the old set
  // or its regions must not be used after this call.
  std::swap(set, out);
  CloseRgnPath(&out);
}

// Null for an index outside the region's shapes. Otherwise the pointer leads to the region's own
// record, so changes through it change the region.
CPathShape* ShapeRecordAt(CPathRgn& region, int32_t i) {
  return i >= 0 && i < region.shape_count() ? &region.shapes()[size_t(i)] : nullptr;
}

// Inserts count records before position; a position outside the list means its front or its end.
// Without a source the new records have their default values. The source must not point into this
// list, because reserving can move the records before they are copied.
void LevelRecordList::Insert(int32_t position, int32_t count, const LevelRecord* source) {
  if (count <= 0) return;
  position = std::clamp(position, 0, this->count());
  const int32_t needed = this->count() + count;
  if (capacity_ < needed) {
    // The capacity doubles until it is large enough: from 4, a need of 9 gives 16. The initial
    // size must be above 0, or the doubling would never end.
    int32_t c = capacity_ > 0 ? capacity_ : initial_;
    while (c < needed) c *= 2;
    capacity_ = c;
    records_.reserve(size_t(c));
  }
  std::vector<LevelRecord> fresh(static_cast<size_t>(count));
  if (source) std::copy(source, source + count, fresh.begin());
  records_.insert(records_.begin() + position, fresh.begin(), fresh.end());
}

// The cross product tests for parallel and the dot product rules out opposite vectors: (1,0) and
// (-1,0) have cross product 0 but dot product -1. A zero vector has no direction and gives false.
// The tolerance applies to the unscaled cross product, so it grows stricter with longer vectors.
bool IsSameDirection2D(const TPt3d& a, const TPt3d& b, double tolerance) {
  return std::fabs(a.x * b.y - a.y * b.x) <= tolerance && a.x * b.x + a.y * b.y > 0;
}

// Only the number is wanted, so the shape list built for it is released at once.
int32_t CountSelectedShapes() {
  Handle shapes = nullptr;
  const int16_t n = BuildSelectedShapes(&shapes, true, true, false, false, true, false, false, false);
  if (shapes) DisposeHandle(shapes);
  return n;
}

bool UseMultiChainContour(const trOpInfo* /*record*/) {
  // Each shape starts at a selected entry: fewer than two entries cannot give two shapes, and
  // the chains need not be traced (the entry and exit builders ask this for every pass).
  if (GetProcessListClass() != 1 || GetGeoSelectList().Count() < 2 || CountSelectedShapes() < 2)
    return false;
  // Without solid entity selections nothing overrides the chains: several chains are cut as such.
  return true;
}

// An operation without a data slot has no paths to delete, but its status is still set to 1.
void DiscardOpPaths(const std::vector<int16_t>& ops) {
  for (int16_t op : ops) {
    const int16_t slot = GetOpDataIndex(op);
    if (slot >= 0) {
      DeleteStoredPath(kOpPathToolpath, slot);
      DeleteStoredPath(6, slot);
    }
    SetOpStatus(op, 1);
  }
}

