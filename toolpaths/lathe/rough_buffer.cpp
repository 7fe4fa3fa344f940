/*
 * Turns the cutting moves of a lathe roughing run into one connected path. A motion feature given
 * to add is tidied and joined by rapids to the end of the last one before PathBuffer::add takes
 * it, and feed moves are also copied to the run's collection. When an element is written, on_write
 * draws a copy carried through the run's frame. The remaining functions read single values from
 * the operation record and the run's boundary.
 */
#include <cmath>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {
// 2.6e-7 radians, which is about 1.49e-5 degrees.
constexpr double kAngTolDegrees = 2.6e-7 * 180.0 / 3.14159265358979323846;

// The rapid types 3, 19 and 33 must stay in this list, because add tests for leading rapids only
// after this check.
bool IsRoughMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) ||
         (type >= 32 && type <= 38) || type == 44;
}
bool IsRapidType(int32_t type) { return type == kFeatRapid || type == kFeatRapidABC || type == kFeatRapidIJK; }

}  // namespace

double RoughTol() { return UnitTolerance(); }



bool MoveTakesStock(const TPt3d& a, const TPt3d& b) {
  // A graze along what is left, within a few part tolerances, takes nothing worth a feed.
  const double t = 10 * RoughTol();
  // The limit grows with the square of the tolerance: at 0.0001, t is 0.001 and the move must take
  // more than 0.000002.
  return StockTakenByMove(a, b) > 2 * t * t;
}

int32_t RoughLinkType(const TPt3d& a, const TPt3d& b) {
  return MoveTakesStock(a, b) ? kFeatLine : kFeatRapid;
}

PathBufParams RoughBufParams() { return PathBufParams(0, 0, 1, RoughTol(), kAngTolDegrees); }

CRoughBuf::CRoughBuf(RoughRun* run) : run_(run), owned_(std::make_shared<CPath>()) {
  owned_->open(2, -1);
  attach(owned_.get(), RoughBufParams());
}

CRoughBuf::~CRoughBuf() {
  // Sync comes first, while the path is still attached and open and virtual calls still reach this
  // class's on_write.
  sync();
  attach(nullptr, RoughBufParams());
  owned_->close();
}

bool CRoughBuf::add(const CFeature& feature) {
  if (!IsRoughMotion(feature.type)) return PathBuffer::add(feature);
  // Unless keep_leading_rapids is set, a rapid is dropped while nothing is pending and the path
  // has no moves; later rapids stay.
  if (IsRapidType(feature.type) && !keep_leading_rapids && !has_pending() &&
      (!path() || path()->has_no_moves(true))) {
    return false;
  }
  CFeature copy(feature);
  const double tol = RoughTol();
  const TPt3d s = copy.start(), e = copy.end();
  // The endpoints are put back after the type change, so the line still runs from s to e.
  if (copy.type == kFeatCircle && std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol) {
    copy.set_type(kFeatLine);
    copy.set_start(s);
    copy.set_end(e);
  }
  TPt3d last;
  if (last_point(&last) && (std::fabs(last.x - s.x) > tol || std::fabs(last.y - s.y) > tol)) {
    // From above the tool moves across first and then down; otherwise up or down first.
    TPt3d corner = last;
    // From (10, 5) to a start at (2, 1) the corner is (2, 5); from (10, 1) to (2, 5) it is (10,
    // 5). At equal heights the corner is the last point itself, so the first leg drops out below.
    if (last.y > s.y) {
      corner.x = s.x;
    } else {
      corner.y = s.y;
    }
    const TPt3d to{s.x, s.y, last.z};
    if (std::fabs(corner.x - last.x) > tol || std::fabs(corner.y - last.y) > tol) {
      // The base add is named outright so that links skip the filtering, linking and collecting
      // done here.
      PathBuffer::add(MakeLatheMove(kFeatRapid, last, corner));
    }
    if (std::fabs(corner.x - to.x) > tol || std::fabs(corner.y - to.y) > tol) {
      PathBuffer::add(MakeLatheMove(kFeatRapid, corner, to));
    }
  }
  if (run_ && run_->collection && !IsRapidType(copy.type)) run_->collection->append(copy);
  return PathBuffer::add(copy);
}

void CRoughBuf::on_write(CFeature& element) {
  SetPortSlot(9);
  ResetPathPen();
  SetDisplayCS(int16_t(GetCurOpCS()), 0);
  CFeature copy(element);
  if (run_) copy.transform(run_->frame);
  DrawPathFeature(copy, 0, 0);
}

void ReattachRoughBuf(CRoughBuf& buffer) {
  buffer.sync();
  buffer.attach(&buffer.owned_path(), RoughBufParams());
}

// ---- Record fields --------------------------------------------------------------------------
namespace {
constexpr OpInfoField<int32_t> kIdOd{113};
constexpr OpInfoField<int32_t> kDirectionMode{439};
constexpr OpInfoField<int32_t> kRoughKind{483};
constexpr OpInfoField<uint8_t> kRapidJoins{520};
constexpr OpInfoField<uint8_t> kFromRemaining{522};
constexpr OpInfoField<double> kStockClearance{524};
constexpr OpInfoField<uint8_t> kLimitOn{711};
constexpr OpInfoField<double> kLimit{712};
constexpr OpInfoField<double> kDepth{767};
constexpr OpInfoField<uint8_t> kMultiDepth{769};
constexpr OpInfoField<double> kPlungeAngle{774};
constexpr OpInfoField<uint8_t> kSwitchA{783};
constexpr OpInfoField<uint8_t> kSwitchB{784};
}  // namespace

int32_t RoughIdOd(const trOpInfo& info) { return info.get(kIdOd); }
int32_t RoughDirectionMode(const trOpInfo& info) { return info.get(kDirectionMode); }
int32_t RoughKind(const trOpInfo& info) { return info.get(kRoughKind); }
bool RoughFromRemaining(const trOpInfo& info) { return info.get(kFromRemaining) != 0; }
double RoughStockClearance(const trOpInfo& info) { return info.get(kStockClearance); }
bool RoughLimitOn(const trOpInfo& info) { return info.get(kLimitOn) != 0; }
double RoughLimit(const trOpInfo& info) { return info.get(kLimit); }
double RoughDepth(const trOpInfo& info) { return info.get(kDepth); }
double RoughPlungeAngle(const trOpInfo& info) { return info.get(kPlungeAngle); }
bool RoughSwitchA(const trOpInfo& info) { return info.get(kSwitchA) != 0; }
bool RoughSwitchB(const trOpInfo& info) { return info.get(kSwitchB) != 0; }
bool RoughMultiDepth(const trOpInfo& info) { return info.get(kMultiDepth) != 0; }
bool RoughRapidJoins(const trOpInfo& info) { return info.get(kRapidJoins) != 0; }

RoughOutput::~RoughOutput() {
  // This reference has to go before own_path closes; left to member destruction it would go only
  // after this body.
  deflect.reset();
  if (own_path.is_open()) own_path.close();
}

bool BoundaryElement(RoughRun& run, int32_t i, CFeature& f) {
  // i counts from the start of the path, not from boundary.first, and f stays untouched when there
  // is no path.
  return run.boundary.path && run.boundary.path->get(i, f);
}
