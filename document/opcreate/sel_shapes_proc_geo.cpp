/*
 * Turns the current selection, or a copy of the current shape list, into numbered items that give
 * a process its paths and start points. The make functions pick the options from the process kind
 * and hand back two holders, the secondary an empty one. Shape records are fixed when a holder is
 * built, but paths and start points are converted on each call, so they follow the coordinate
 * systems current at that moment.
 */
#include "document/opcreate/sel_shapes_proc_geo.h"

#include <limits>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/shape_traverse.h"
#include "platform/memory.h"

namespace {

// Borrowed from whoever set it: holders copy its records and do not dispose it.
Handle gCurrentShapeList = nullptr;

// A holder with no items.
class CEmptyProcGeo : public CProcGeo {
 public:
  int32_t shape_count() const override { return 0; }
  bool shape_path(int32_t, CPath&) override { return false; }
  ProcessRef shape_placement(int32_t) const override { return {}; }
  int32_t orientation(int32_t) override { return 0; }
};

constexpr double kSquare = 8000;

void AppendOuterSquare(CPath& out, double z) {
  // The first corner is repeated at the end, so the four start and end pairs close the loop.
  const TPt3d corners[5] = {{-kSquare, -kSquare, z}, {-kSquare, kSquare, z}, {kSquare, kSquare, z},
                            {kSquare, -kSquare, z}, {-kSquare, -kSquare, z}};
  for (int i = 0; i < 4; ++i) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(corners[i]);
    f.set_end(corners[i + 1]);
    out.append(f);
  }
}

std::shared_ptr<CProcGeo> Shapes(int32_t closedOnly, int32_t fromSelection, int32_t noSquare,
                                 double tolerance) {
  SelShapesOptions o;
  o.closedOnly = closedOnly;
  o.fromSelection = fromSelection;
  o.noOuterSquare = noSquare;
  o.tolerance = tolerance;
  return std::make_shared<CSelShapesProcGeo>(o);
}

}  // namespace

void SetCurrentShapeList(Handle list) { gCurrentShapeList = list; }
Handle GetCurrentShapeList() { return gCurrentShapeList; }

CSelShapesProcGeo::CSelShapesProcGeo(const SelShapesOptions& options) : options_(options) {
  if (options_.fromSelection == 1) {
    Handle list = nullptr;
    count_ = BuildSelectedShapes(&list, true, options_.closedOnly == 0, false, false, true, false,
                                 false, false);
    records_ = ShapeListRecords(list);
    // The list built from the selection belongs to this constructor and can go once its records
    // are copied.
    if (list) DisposeHandle(list);
    count_ = int32_t(records_.size());
    // The square takes the index after the last record: three shapes give a count of 4 and the
    // square at 3. Without shapes there is no square.
    if (options_.noOuterSquare == 0 && count_ > 0 && squarePath_.open(2, -1)) {
      // Starts at the lowest double so that negative heights count too: start Zs of -5 and -2 give
      // -2, where starting at 0 would give 0.
      double z = -std::numeric_limits<double>::max();
      for (const trShapeRec& r : records_) z = std::max(z, r.startPt[2]);
      AppendOuterSquare(squarePath_, z);
      square_ = true;
      ++count_;
    }
  } else {
    records_ = ShapeListRecords(gCurrentShapeList);
    count_ = int32_t(records_.size());
  }
}

CSelShapesProcGeo::~CSelShapesProcGeo() {
  if (squarePath_.is_open()) squarePath_.close();
}

// The pointer leads into this holder's own records, so it must not outlive the holder.
const trShapeRec* CSelShapesProcGeo::record(int32_t i) const {
  return i >= 0 && i < int32_t(records_.size()) && !is_square(i) ? &records_[size_t(i)] : nullptr;
}

bool CSelShapesProcGeo::shape_path(int32_t i, CPath& out) {
  if (is_square(i)) return squarePath_.copy_to(out);
  const trShapeRec* r = record(i);
  if (!r) return false;
  CPath temp;
  if (!temp.open(2, -1)) return false;
  trShapeRec copy = *r;
  ShapeToPath(temp, copy, int16_t(GetCurPathCS()));
  // Resegmenting happens in a scratch path, so elements the caller already has in out are left
  // alone.
  ResegmentPath(temp, options_.tolerance);
  temp.copy_to(out);
  temp.close();
  return true;
}

ProcessRef CSelShapesProcGeo::shape_placement(int32_t i) const {
  ProcessRef ref;
  const trShapeRec* r = record(i);
  if (!r) return ref;
  ref.kind = 1;
  ref.index = r->firstGeo.slot;
  ref.type = r->firstGeo.type;
  return ref;
}

int32_t CSelShapesProcGeo::side(int32_t i) const {
  const trShapeRec* r = record(i);
  return r ? r->sideCode : 0;
}

bool CSelShapesProcGeo::start_point(int32_t i, TPt3d& out) {
  if (is_square(i)) {
    if (!squarePath_.first_point(&out, nullptr)) return false;
  } else {
    const trShapeRec* r = record(i);
    if (!r) return false;
    out = TPt3d{r->startPt[0], r->startPt[1], r->startPt[2]};
  }
  // Start points are stored in the operation system and have to be moved to the path system.
  TransformPosCS(out, int16_t(GetCurOpCS()), int16_t(GetCurPathCS()), true);
  return true;
}

void MakeContourProcGeo(double tolerance, std::shared_ptr<CProcGeo>& primary,
                        std::shared_ptr<CProcGeo>& secondary) {
  // Neither slices nor markers have a holder yet: the shapes are the primary geometry.
  secondary = std::make_shared<CEmptyProcGeo>();
  primary = Shapes(0, 1, 1, tolerance);
  // Open chains count here. With one selected shape or none, a current shape list replaces the
  // selection entirely, even if it holds fewer shapes.
  if (primary->shape_count() <= 1 && GetCurrentShapeList()) primary = Shapes(0, 0, 1, tolerance);
}

void MakePocketProcGeo(bool outerSquare, double tolerance, std::shared_ptr<CProcGeo>& primary,
                       std::shared_ptr<CProcGeo>& secondary) {
  secondary = std::make_shared<CEmptyProcGeo>();
  primary = Shapes(1, 1, outerSquare ? 0 : 1, tolerance);
}

namespace {

// The outer-square flag of the first complete pocket process of style 1 or 3.
bool PocketBoundaryFlag() {
  // Process numbers start at 1, and the first match decides: a later pocket with another flag has
  // no effect.
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    if (info.machineType() != 0 || info.kind() != 2) continue;
    const int32_t style = info.get(OpInfoCut::kPocketType);
    if (style == 1 || style == 3) return info.get(OpInfoCut::kOuterSquare) != 0;
  }
  return false;
}

}  // namespace

void MakeProcessProcGeo(int16_t p, std::shared_ptr<CProcGeo>& primary,
                        std::shared_ptr<CProcGeo>& secondary) {
  // Both holders are filled first, so other machine types and kinds return with empty holders
  // instead of null.
  primary = std::make_shared<CEmptyProcGeo>();
  secondary = std::make_shared<CEmptyProcGeo>();
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  if (info.machineType() != 0) return;
  const double tolerance = GetOpInfoTolerance(info);
  if (info.kind() == 1) {
    // In a list of class 2 a kind 1 process takes closed chains only, with the square flag read
    // from a pocket process, not from its own record.
    if (GetProcessListClass() == 2) MakePocketProcGeo(PocketBoundaryFlag(), tolerance, primary, secondary);
    else MakeContourProcGeo(tolerance, primary, secondary);
  } else if (info.kind() == 2) {
    MakePocketProcGeo(info.get(OpInfoCut::kOuterSquare) != 0, tolerance, primary, secondary);
  }
}

int32_t CountContourProcGeoItems() {
  std::shared_ptr<CProcGeo> primary, secondary;
  // Builds complete holders from the selection on every call just to count them.
  MakeContourProcGeo(GetPartMachiningTol(), primary, secondary);
  return primary->shape_count() + secondary->shape_count();
}
