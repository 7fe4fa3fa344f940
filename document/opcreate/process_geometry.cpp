/*
 * Gathers the shapes an operation is to cut and presents them as indexed holders, each giving
 * paths, start points, sides and IDs. One holder type reads wireframe shapes from the selection or
 * the current shape list, another reads selected profiler slices, and a third prunes wireframe
 * shapes by height. The builders return a primary and a secondary holder, picked by process type
 * or list class and by which source has items. Holders look up the current path CS on each call,
 * so the same holder can give other coordinates after that CS changes. A replaceable builder can
 * take over the choice for processes and for the list.
 */
#include "document/opcreate/process_geometry.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_simplify.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"

namespace {

// Flag bytes of contour and pocket records that steer where their geometry comes from.
constexpr OpInfoField<uint8_t> kMultiChainFlag{3523};  // wireframe chains beside solids
constexpr OpInfoField<uint8_t> kSliceBoundaryFlag{3522};
constexpr OpInfoField<uint8_t> kStyle2BoundaryFlag{3206};

// Half the side of the outer square: it runs from -8000 to 8000 on both axes, 16000 across.
constexpr double kSquareHalf = 8000.0;

// A temporary path that closes when it leaves scope.
struct TempPath {
  CPath path;
  TempPath() { path.open(2, -1); }
  ~TempPath() { path.close(); }
};

// Fills info as a side effect once the status is 2, so callers go on to read the record from it
// after a true answer. When the status differs, info still holds what the previous call left
// there.
bool IsCompleteMill(int16_t p, int32_t kind, trOpInfo& info) {
  if (GetProcessStatus(p) != 2) return false;
  GetProcessOpInfo(&info, p);
  return info.machineType() == 0 && info.kind() == kind;
}

// The point transformed from one CS into another (nothing when they are the same).
TPt3d InCS(TPt3d pt, int16_t from, int16_t to) {
  if (from != to) TransformPosCS(pt, from, to, true);
  return pt;
}

}  // namespace

// A result of 0.0 can mean either a start point at height zero or no start point at all.
double GetProcGeoStartZ(CProcGeo& holder, int32_t i) {
  TPt3d p;
  return holder.GetStartPt(i, p) ? p.z : 0.0;
}

// Adds four lines to whatever the path already holds, clockwise as seen from +Z. The modulo joins
// the last corner back to the first, so the loop is closed.
void AppendOuterSquare(CPath& path, double z) {
  const TPt3d c[4] = {{-kSquareHalf, -kSquareHalf, z},
                      {-kSquareHalf, kSquareHalf, z},
                      {kSquareHalf, kSquareHalf, z},
                      {kSquareHalf, -kSquareHalf, z}};
  for (int k = 0; k < 4; ++k) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(c[k]);
    f.set_end(c[(k + 1) % 4]);
    path.append(f);
  }
}

// ---- Base operations ----------------------------------------------------------------------------

CPathRgn& CProcGeo::FillRegion(CPathRgn& region) {
  // Empties the region but keeps its own direction and height; that height is then forced on every
  // item below, so items from different levels end up in one plane.
  region.reset(region.direction(), region.z());
  const int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i) {
    region.begin_shape(true, true);
    TempPath item;
    GetPath(i, item.path);
    item.path.set_coord(2, region.z());
    CFeature f;
    for (int32_t k = 0; k < item.path.count(); ++k)
      if (item.path.get(k, f)) region.add(f);
    region.end_shape();
  }
  // Orientation waits until every shape is in the region, because it works on the set and not on
  // one shape.
  region.orient_shapes(0);
  return region;
}

// Appends each item's loop to the shared path of the set and records which features belong to it.
// Shape i of the set goes with item i of the holder, and default regions are added where the set
// is too short.
void CProcGeo::LoadShapesAtZ(const trOpInfo& info, trPockShapes& set) {
  const bool flag = info.get(OpInfoCommon::kToolSide) != 0;
  // The level height: the top less the depth of the cut.
  const double z = info.get(OpInfoMill::kTopZ) - info.GetDepthPerCut();
  const int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i) {
    while (set.count() <= i) AppendDefaultRegion(set.shapes);
    trShape& s = set.shape(i);
    CPath loop;
    if (!loop.open(2, -1)) continue;
    const int32_t first = set.path.count();
    if (GetPath(i, loop).count() > 0) {
      const bool outer = s.nesting_parity == 0;
      // Worked case: with the flag zero, an outer shape whose done is 0 gives true == (true !=
      // false), so it is reversed; with the flag set it is not. The old value of done takes part,
      // so it must be read before it is set to 1 below, and loading the same set again turns the
      // choice round.
      if (!flag == (outer != (s.done != 0))) loop.reverse();
      info.AdjustPathForTool(flag ? 1 : 0, loop);
      loop.copy_set_coord(set.path, 2, z);
    }
    loop.close();
    s.first = first;
    // The range is inclusive. If the set's path held 12 features and the loop adds 4, the shape
    // gets 12 to 15; an empty loop gives 12 to 11, which marks an empty range.
    s.last = set.path.count() - 1;
    s.done = 1;
  }
}

// ---- Shape holder -------------------------------------------------------------------------------

CSelShapesProcGeo::CSelShapesProcGeo(const ShapeProcGeoOptions& options) : options_(options) {
  // Two sources: value 1 builds new shapes from the geometry selection, any other value copies the
  // current shape list. Both leave the holder with a list of its own, which the destructor
  // disposes.
  if (options_.fromSelection == 1) {
    count_ = BuildSelectedShapes(&shapes_, true, options_.closedOnly == 0, false, true, true,
                                 false, false, false);
    if (!shapes_) count_ = 0;
    if (options_.noOuterSquare == 0 && count_ > 0) {
      // The square is placed at the highest start point found: shapes starting at Z 0 and Z 12 put
      // it at 12. It is counted as one more item after the shapes, and the index tests elsewhere
      // rely on it being last.
      double top = -std::numeric_limits<double>::max();
      trShapeRec rec;
      for (int32_t i = 0; i < ShapeListCount(shapes_); ++i)
        if (GetShapeListRec(shapes_, i, rec)) top = std::max(top, rec.startPt[2]);
      TempPath at0;
      AppendOuterSquare(at0.path, 0.0);
      square_ = std::make_unique<CPath>();
      square_->open(2, -1);
      at0.path.copy_set_coord(*square_, 2, top);
      ++count_;
    }
    return;
  }
  // A copy of the current shape list, never with an outer square.
  if (Handle list = GetCurrentShapeList()) {
    shapes_ = list;
    // HandToHand replaces the handle with a copy of it. On failure the member must be nulled,
    // because it still names the list owned elsewhere and the destructor would dispose that one.
    if (HandToHand(&shapes_) != 0) shapes_ = nullptr;
    count_ = int16_t(ShapeListCount(shapes_));
  }
}

CSelShapesProcGeo::~CSelShapesProcGeo() {
  if (shapes_) DisposeHandle(shapes_);
  if (square_) square_->close();
}

// Goes by the option and the position, so the count must include the square for as long as shapes
// and square are both held. With 3 shapes and a square the count is 4 and only index 3 answers
// true.
bool CSelShapesProcGeo::is_square(int32_t i) {
  return options_.noOuterSquare == 0 && i == GetCount() - 1;
}

// Gives the raw shape record. The square has none, so its index is refused just like one out of
// range.
bool CSelShapesProcGeo::record(int32_t i, trShapeRec& out) const {
  if (i < 0 || i >= count_ || (square_ && i == count_ - 1)) return false;
  return GetShapeListRec(shapes_, i, out);
}

// The square reports side 0, a shape reports the code stored in its record, and an unreadable
// record reports 2.
int32_t CSelShapesProcGeo::GetSide(int32_t i) {
  if (is_square(i)) return 0;
  trShapeRec rec;
  return GetShapeListRec(shapes_, i, rec) ? rec.sideCode : 2;
}

CPath& CSelShapesProcGeo::GetPath(int32_t i, CPath& path) {
  if (is_square(i)) {
    if (square_) square_->copy_to(path);
    return path;
  }
  trShapeRec rec;
  if (!GetShapeListRec(shapes_, i, rec)) return path;
  // The shape is built and resegmented in a path of its own, because the caller's path may already
  // hold earlier items that must not be resegmented again. The result is then appended; an
  // unreadable record appends nothing.
  TempPath item;
  ShapeToPath(item.path, rec, int16_t(GetCurPathCS()));
  ResegmentPath(item.path, options_.tolerance);

  item.path.copy_to(path);
  return path;
}

bool CSelShapesProcGeo::GetStartPt(int32_t i, TPt3d& pt) {
  if (is_square(i)) {
    if (!square_ || !square_->first_point(&pt, nullptr)) return false;
  } else {
    trShapeRec rec;
    if (!GetShapeListRec(shapes_, i, rec)) return false;
    pt = {rec.startPt[0], rec.startPt[1], rec.startPt[2]};
  }
  // Start points are taken as op CS coordinates and handed out in the path CS, the CS in which
  // GetPath builds the shapes.
  pt = InCS(pt, int16_t(GetCurOpCS()), int16_t(GetCurPathCS()));
  return true;
}

CProcGeoID& CSelShapesProcGeo::GetID(CProcGeoID& id, int32_t i) {
  id.entity = 0;
  trShapeRec rec;
  if (is_square(i) || !GetShapeListRec(shapes_, i, rec)) {
    id.kind = 0;
    return id;
  }
  // Kind 1 marks an ID that carries a geometry reference, here the shape's first element. Kind 2
  // is used for profiler slices, and kind 0 means there is no source to refer to.
  id.kind = 1;
  id.geo = rec.firstGeo;
  return id;
}

// ---- Slice holder -------------------------------------------------------------------------------

CSelSliceProcGeo::CSelSliceProcGeo(int32_t filterMode, int32_t raw, double tolerance)
    : raw_(raw), tolerance_(tolerance) {
  // The list stores profiler path numbers, not holder indexes: if paths 2 and 5 of the profiler
  // are selected, item 0 is path 2 and item 1 is path 5. The entry -1 stands for the outer square.
  const int32_t n = ProfilerPathCount();
  for (int32_t i = 0; i < n; ++i)
    if (IsProfilerPathSelected(i)) list_.push_back(i);
  if (filterMode != 0) FilterByNesting(filterMode);
}

// Sorts the selected slices by how their loops nest and turn, then adapts the list. Loops that all
// read as cavities stay as they are, a mixture empties the list, and loops that all read as
// material are bounded by a square (mode 1) or lose their outermost loops (mode 2).
void CSelSliceProcGeo::FilterByNesting(int32_t mode) {
  CPathRgn region(0, 0.0);
  for (int32_t e : list_) {
    TempPath slice;
    if (e >= 0) GetProfilerPath(e, slice.path);
    region.begin_shape(true, true);
    CFeature f;
    for (int32_t k = 0; k < slice.path.count(); ++k)
      if (slice.path.get(k, f)) region.add(f);
    // The tag carries the profiler path number through the region, so that a nesting record can be
    // traced back to its list entry even if some loop yields no shape.
    if (region.end_shape()) region.shapes().back().set_tag(e);
  }
  std::vector<ShapeNestRec> nest;
  // If no nesting can be worked out, the list stays unfiltered.
  if (!region.nesting_order(0, false, nest)) return;
  bool cavities = true, material = true;
  for (const ShapeNestRec& r : nest) {
    // Cavities need orientation 0 at even depths and 1 at odd depths; material needs the reverse.
    // An outer loop of orientation 1 with a hole of orientation 0 is material, while two loops of
    // orientation 0 and 1 side by side at depth 0 are neither.
    const bool even = r.depth % 2 == 0;
    cavities = cavities && r.orientation == (even ? 0 : 1);
    material = material && r.orientation == (even ? 1 : 0);
  }
  if (cavities) return;
  if (!material) {
    list_.clear();
    return;
  }
  if (mode == 1) {
    // For an outer loop 4 with a hole 7, mode 1 gives 4, 7, -1: the added square encloses the
    // material. Mode 2 below drops the depth 0 loop and leaves just 7.
    list_.push_back(-1);
    return;
  }
  if (mode != 2) return;
  for (const ShapeNestRec& r : nest) {
    if (r.depth != 0) continue;
    const int32_t e = region.shapes()[size_t(r.index)].tag;
    auto it = std::find(list_.begin(), list_.end(), e);
    if (it != list_.end()) list_.erase(it);
  }
}

// All slices share one side: 0 if the profiler's Z axis is parallel to that of the path CS but
// points the other way, otherwise 1. Axes that are not parallel also give 1.
int32_t CSelSliceProcGeo::GetSide(int32_t /*i*/) {
  bool reversed = false;
  const bool parallel = CSZAxesParallel(GetProfilerCS(), int16_t(GetCurPathCS()), &reversed);
  return parallel && reversed ? 0 : 1;
}

CPath& CSelSliceProcGeo::GetPath(int32_t i, CPath& path) {
  const int32_t e = list_[size_t(i)];
  TempPath item;
  if (e == -1) {
    AppendOuterSquare(item.path, 0.0);
  } else {
    GetProfilerPath(e, item.path);
    // Raw holders keep the profile exactly as the profiler gives it; the others are simplified to
    // the tolerance, with tiny arcs replaced if the preference asks for it.
    if (raw_ == 0) {
      SimplifyPath(item.path, tolerance_);
      PartMachiningPref pref;
      LoadPartMachiningPref(pref);
      if (pref.flags[0] != 0) ReplaceTinyArcs(item.path);
    }
  }
  const int16_t from = GetProfilerCS(), to = int16_t(GetCurPathCS());
  // The CS change is made on the temporary path, so features the caller already has in its path
  // are not transformed a second time. The square is moved in the same way, being laid out in the
  // profiler's CS.
  if (from != to) item.path.change_cs(from, to);
  item.path.copy_to(path);
  return path;
}

bool CSelSliceProcGeo::GetStartPt(int32_t i, TPt3d& pt) {
  const int32_t e = list_[size_t(i)];
  TempPath item;
  if (e == -1) AppendOuterSquare(item.path, 0.0);
  else GetProfilerPath(e, item.path);
  if (!item.path.first_point(&pt, nullptr)) return false;
  pt = InCS(pt, GetProfilerCS(), int16_t(GetCurPathCS()));
  return true;
}

CProcGeoID& CSelSliceProcGeo::GetID(CProcGeoID& id, int32_t i) {
  const int32_t e = list_[size_t(i)];
  int32_t value = 0;
  int64_t entity = 0;
  // The square, and a slice for which the profiler has no reference, both get the empty ID.
  if (e == -1 || !GetProfilerPathRef(e, &value, &entity)) {
    id.kind = 0;
    id.entity = 0;
    return id;
  }
  id.kind = 2;
  id.profile_index = e;
  id.profile_value = value;
  id.entity = entity;
  return id;
}

// ---- Process-list tests -------------------------------------------------------------------------

bool UseSliceGeometry() {
  if (!HasSolidSelection()) return false;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    trOpInfo info;
    GetProcessOpInfo(&info, p);
    const bool chains = info.machineType() == 0 && (info.kind() == 1 || info.kind() == 2) &&
                        info.get(kMultiChainFlag) != 0;
    // The first complete process settles the answer; later ones are not looked at. Slices are
    // refused if it is a milling process of kind 1 or 2 with the chain flag set, and also if no
    // process is complete.
    return !chains;
  }
  return false;
}

bool PocketSlicesUseBoundary() {
  trOpInfo info;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (!IsCompleteMill(p, 2, info)) continue;
    const bool style2 = info.get(OpInfoCut::kPocketType) == 2;
    // The two flags work in opposite senses: for pocket type 2 a set flag rules the boundary out,
    // for the other types a cleared flag does. One such pocket is enough for a false answer, and a
    // list without complete pockets gives true.
    if (style2 ? info.get(kStyle2BoundaryFlag) != 0 : info.get(kSliceBoundaryFlag) == 0)
      return false;
  }
  return true;
}

uint8_t GetPocketBoundaryFlag() {
  trOpInfo info;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (!IsCompleteMill(p, 2, info)) continue;
    const int32_t style = info.get(OpInfoCut::kPocketType);
    // The first complete pocket of type 1 or 3 supplies the flag; pockets of other types are
    // passed over, and 0 is returned if none qualifies.
    if (style == 1 || style == 3) return info.get(OpInfoCut::kOuterSquare);
  }
  return 0;
}

// ---- Builders -----------------------------------------------------------------------------------

namespace {

// The arguments come in the order closedOnly, fromSelection, noOuterSquare: (1, 1, 1) means closed
// shapes built from the selection without a square, and (0, 0, 1) a copy of the current shape
// list.
ProcGeoPtr Shapes(int32_t closedOnly, int32_t fromSelection, int32_t noOuterSquare) {
  return std::make_shared<CSelShapesProcGeo>(
      ShapeProcGeoOptions{closedOnly, fromSelection, noOuterSquare, GetPartMachiningTol()});
}

ProcGeoPtr Empty() { return std::make_shared<CProcGeo>(); }

double ProcessTolerance(int16_t p) {
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  return GetOpInfoTolerance(info);
}

}  // namespace

// Sources are tried in the order slices, markers, wireframe. When slices or markers supply the
// primary holder, the closed wireframe shapes go along as the secondary one; when wireframe is the
// primary, the secondary is empty so that no shape comes twice.
void MakeContourProcGeo(double tolerance, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  primary.reset();
  secondary.reset();
  if (UseSliceGeometry()) {
    primary = std::make_shared<CSelSliceProcGeo>(0, 0, tolerance);
    if (primary->GetCount() > 0) {
      secondary = Shapes(1, 1, 1);
    } else {
      primary = Shapes(1, 1, 1);
      secondary = Empty();
    }
    return;
  }
  primary = MakeMarkerProcGeo(0, tolerance);
  if (primary->GetCount() > 0) {
    secondary = Shapes(1, 1, 1);
    return;
  }
  secondary = Empty();
  primary = Shapes(0, 1, 1);
  // One chain alone (or nothing) is taken from the shape-selection tool's current list, which
  // keeps how the user chained it. Without such a list the chain built from the selection stays:
  // replacing it by an empty copy would lose the one chain the user picked.
  if (primary->GetCount() <= 1 && GetCurrentShapeList()) primary = Shapes(0, 0, 1);
}

void MakeContourProcGeoForProcess(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  MakeContourProcGeo(ProcessTolerance(p), primary, secondary);
}

void MakePocketProcGeo(int32_t outerSquare, double tolerance, ProcGeoPtr& primary,
                       ProcGeoPtr& secondary) {
  primary.reset();
  secondary.reset();
  // Slices are tried without asking UseSliceGeometry first, so selected profiler paths win here
  // even if the chain flag is set. Their boundary comes from the nesting filter, and outerSquare
  // matters only if the filter leaves no slice.
  primary = std::make_shared<CSelSliceProcGeo>(PocketSlicesUseBoundary() ? 1 : 2, 0, tolerance);
  if (primary->GetCount() > 0) {
    secondary = Shapes(1, 1, 1);
    return;
  }
  // The sense turns round here: the parameter asks for a square, the option forbids one.
  primary = Shapes(1, 1, outerSquare == 0 ? 1 : 0);
  secondary = Empty();
}

void MakePocketProcGeoForProcess(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  int32_t flag = 0;
  if (info.machineType() == 0) {
    // A process of kind 1 in a list of class 2 takes the square flag from the list's pockets,
    // while a pocket uses the flag in its own record.
    if (info.kind() == 1) flag = GetProcessListClass() == 2 ? GetPocketBoundaryFlag() : 0;
    else if (info.kind() == 2) flag = info.get(OpInfoCut::kOuterSquare);
  }
  MakePocketProcGeo(flag, GetOpInfoTolerance(info), primary, secondary);
}

void MakeLatheProcGeo(ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  primary = MakeMarkerProcGeo(0, GetPartMachiningTol());
  if (primary->GetCount() > 0) return;
  // This copies the current shape list instead of building from the selection, so without such a
  // list the holder has no shapes.
  primary = Shapes(0, 0, 1);
  secondary = Empty();
}

ProcGeoPtr MakeProfilerProcGeo() {
  ProcGeoPtr markers = MakeMarkerProcGeo(0, 0.0);
  if (markers->GetCount() > 0) return markers;
  // Raw and unfiltered: no simplifying, no added square and no dropped outer loops.
  return std::make_shared<CSelSliceProcGeo>(0, 1, 0.0);
}

void MakeProcessProcGeo(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  // A process that is not there has no geometry; its zeroed record would give none either, but
  // reading it would alert (the utility pass of every mill creation run asks for process 0).
  if (GetProcessStatus(p) == 0) {
    primary = Empty();
    secondary = Empty();
    return;
  }
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  const int32_t m = info.machineType(), kind = info.kind();
  if (m == 0 && kind == 1) {
    // The list class decides for kind 1: in a list of class 2 it gets pocket geometry, otherwise
    // contour geometry.
    if (GetProcessListClass() == 2) MakePocketProcGeoForProcess(p, primary, secondary);
    else MakeContourProcGeo(GetOpInfoTolerance(info), primary, secondary);
  } else if (m == 0 && kind == 2) {
    MakePocketProcGeoForProcess(p, primary, secondary);
  } else if (m == 1 && kind >= 0 && kind <= 2) {
    MakeLatheProcGeo(primary, secondary);
  } else {
    primary = Empty();
    secondary = Empty();
  }
}

// Chooses by the class of the whole list, so the tolerance is the part's and not that of a single
// process.
void MakeProcessListProcGeo(ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  switch (GetProcessListClass()) {
    case 1:
      MakeContourProcGeo(GetPartMachiningTol(), primary, secondary);
      break;
    case 2:
    case 3:
    case 4:
    case 10:
      MakePocketProcGeo(GetPocketBoundaryFlag(), GetPartMachiningTol(), primary, secondary);
      break;
    case 6:
    case 7:
    case 8:
      MakeLatheProcGeo(primary, secondary);
      break;
    default:
      primary = Empty();
      secondary = Empty();
  }
}

namespace {
ProcessGeometryBuilder gBuilder = nullptr;
}  // namespace

// Returns the builder that was set before, so a caller can put it back afterwards. Null restores
// the built-in choice.
ProcessGeometryBuilder SetProcessGeometryBuilder(ProcessGeometryBuilder builder) {
  const ProcessGeometryBuilder old = gBuilder;
  gBuilder = builder;
  return old;
}

void BuildProcessGeometry(int16_t p, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  if (gBuilder) {
    primary.reset();
    secondary.reset();
    gBuilder(p, primary, secondary);
  } else if (p == 0) {
    // Process 0 is the list as a whole (the lathe creation run loads its profile so); a single
    // process's builder would answer the missing process 0 with nothing.
    MakeProcessListProcGeo(primary, secondary);
  } else {
    MakeProcessProcGeo(p, primary, secondary);
  }
  // A builder may leave either pointer null; callers still get holders they can query, with no
  // items in them.
  if (!primary) primary = std::make_shared<CProcGeo>();
  if (!secondary) secondary = std::make_shared<CProcGeo>();
}

// Makes the same choice as BuildProcessGeometry but discards the secondary holder and does not
// fill in a missing primary, so the result can be null if a set builder leaves it so.
ProcGeoPtr MakeProcessGeometry(int16_t p) {
  ProcGeoPtr primary, secondary;
  if (gBuilder)
    gBuilder(p, primary, secondary);
  else if (p == 0)
    MakeProcessListProcGeo(primary, secondary);
  else
    MakeProcessProcGeo(p, primary, secondary);
  return primary;
}

namespace {
int32_t Count(const ProcGeoPtr& a, const ProcGeoPtr& b) {
  return (a ? a->GetCount() : 0) + (b ? b->GetCount() : 0);
}
}  // namespace

// Builds both holders just to count their items, then frees them on return. A set builder is asked
// for process 0, which stands for the whole list.
int32_t CountCurrentProcGeoItems() {
  ProcGeoPtr a, b;
  if (gBuilder)
    gBuilder(0, a, b);
  else
    MakeProcessListProcGeo(a, b);
  return Count(a, b);
}

int32_t CountContourProcGeoItems() {
  ProcGeoPtr a, b;
  MakeContourProcGeo(GetPartMachiningTol(), a, b);
  return Count(a, b);
}

int32_t CountPocketProcGeoItems() {
  ProcGeoPtr a, b;
  // Passing 0 keeps the outer square out of the count when the shapes come from the selection.
  MakePocketProcGeo(0, GetPartMachiningTol(), a, b);
  return Count(a, b);
}

// ---- Multi-Z geometry ---------------------------------------------------------------------------

void CSelShapesProcGeo::drop_outer_square() {
  // The count must go down together with the square, or the last index would refer to an item that
  // is gone.
  if (!square_) return;
  square_->close();
  square_.reset();
  --count_;
}

// Closes the gap by moving the later records down by one. The count is passed by value, so the
// caller must lower its own count after each removal.
void RemoveShapeRecord(int32_t i, int32_t n, Handle& shapes) {
  if (!shapes || i < 0 || i >= n) return;
  uint8_t* base = reinterpret_cast<uint8_t*>(*shapes);
  std::memmove(base + size_t(i) * kShapeRecSize, base + size_t(i + 1) * kShapeRecSize,
               size_t(n - 1 - i) * kShapeRecSize);
  // The block shrinks only when the remaining count is a multiple of 16: going from 17 to 16
  // records resizes it, going from 16 to 15 does not. Removing the last record disposes the list
  // and nulls the caller's handle.
  const int32_t m = n - 1;
  if (m == 0) {
    DisposeHandle(shapes);
    shapes = nullptr;
  } else if (m % 16 == 0) {
    SetHandleSize(shapes, m * kShapeRecSize);
  }
}

namespace {

ShapeProcGeoOptions MultiZOptions(bool addBoundary) {
  ShapeProcGeoOptions o;
  o.fromSelection = 1;
  o.closedOnly = 1;
  o.noOuterSquare = addBoundary ? 0 : 1;
  o.tolerance = GetPartMachiningTol();
  return o;
}

double ShapeZ(Handle shapes, int32_t i) {
  trShapeRec rec;
  return GetShapeListRec(shapes, i, rec) ? rec.startPt[2] : 0.0;
}

}  // namespace

// Prunes the selected shapes in two passes: first those at or below the bottom, then those that
// lie inside a lower shape.
CMultiZProcGeo::CMultiZProcGeo(int16_t process, double bottom, bool stock_solid)
    : CSelShapesProcGeo(MultiZOptions(stock_solid)), process_(process), bottom_(bottom), stock_solid_(stock_solid) {
  const double tol = UnitTolerance();
  const bool square = has_outer_square();
  // References to the base class's own members, so every removal is seen at once by GetPath and by
  // the test for the square, which must stay at the last index.
  int16_t& count = shape_count();
  Handle& shapes = shape_handle();
  // The square is no selected shape and takes no part in the pruning; it stays the last item.
  int32_t n = count - (square ? 1 : 0);
  auto remove = [&](int32_t i) {
    RemoveShapeRecord(i, n, shapes);
    --n;
    --count;
  };
  // Runs from the end because a removal shifts the later records down; those have been tested
  // already. With the bottom at -10, a shape at -10 goes and one at -5 stays.
  for (int32_t i = n - 1; i >= 0; --i)
    if (ShapeZ(shapes, i) <= bottom + tol) remove(i);
  if (n >= 2 || (n >= 1 && square)) {
    for (int32_t i = n - 1; i >= 0; --i) {
      TempPath mine;
      GetPath(i, mine.path);
      for (int32_t j = 0; j < n; ++j) {
        // Only a shape higher than the other by more than the tolerance can be dropped: one at Z 5
        // inside one at Z 0 goes, while two at the same height both stay, even if nested.
        if (j == i || ShapeZ(shapes, i) <= ShapeZ(shapes, j) + tol) continue;
        TempPath other;
        GetPath(j, other.path);
        CPathReader a(&mine.path), b(&other.path);
        if (a.is_inside(b, nullptr, nullptr, 2)) {
          remove(i);
          // The scan must stop here, since index i now names another record or none.
          break;
        }
      }
    }
  }
  if (square && n == 0) drop_outer_square();  // no selected shape is left to bound
}

// Adds every item to one shared path and notes its inclusive feature range in the shape of the
// same index. This relies on GetPath appending: a path of 6 features and an item of 4 give 6 to 9,
// and an item without features gives a last below its first.
void CMultiZProcGeo::append_region_paths(trShapeList& shapes, CPath& path) {
  const int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i) {
    while (int32_t(shapes.size()) <= i) AppendDefaultRegion(shapes);
    trShape& s = *shapes[size_t(i)];
    s.first = path.count();
    GetPath(i, path);
    s.last = path.count() - 1;
  }
}
