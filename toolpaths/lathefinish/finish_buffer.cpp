/*
 * Passes the moves of a lathe finish stroke to the stock record and the drawing as they are
 * written, and turns the operation's ID/OD code into axes and signs. The role-based helpers
 * (IdOdFlags, OffsetAlongIdOdAxis, SetIdOdAxisCoord) read the code from the one module-wide state,
 * so idod must be set there before they run. IdOdAxis, IdOdSide and the two box functions take the
 * code as an argument and leave that state alone.
 */
#include "toolpaths/lathefinish/finish_buffer.h"

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/path_draw.h"

namespace {
LatheFinishState gFinish;
constexpr double kDegPerRad = 57.29577951308232;
}  // namespace

LatheFinishState& LatheFinish() { return gFinish; }
void ResetLatheFinishState() { gFinish = LatheFinishState{}; }
void SetRapidFeedOut(bool flag) { gFinish.rapid_feed_out = flag; }

void RecordFinishFeature(const CFeature& f) {
  if (f.type == kFeatNothing) return;
  AddStockCutFeature(f);
  DrawPathFeature(f, 0, 1);
}

CFinPathBuffer::CFinPathBuffer(CPath* path, bool record_cut)
    : PathBuffer(path, PathBufParams(0, 1, 1, xAccuracy, 2.6e-7 * kDegPerRad)),
      record_cut_(record_cut ? 1 : 0) {}

CFinPathBuffer::~CFinPathBuffer() {
  // Flushed here, while on_write still records: the base destructor no longer reaches it.
  flush();
  // Taken after the flush, so the count includes the features just written; a null path counts as
  // 0.
  base_count_ = path_ ? path_->count() : 0;
}

void CFinPathBuffer::on_write(CFeature& element) {
  if (record_cut_) RecordFinishFeature(element);
}

int32_t IdOdAxis(int32_t q) { return (q == 3 || q == 4) ? 0 : 1; }
double IdOdSide(int32_t q) { return (q == 0 || q == 3) ? 1.0 : -1.0; }

void IdOdFlags(bool& cross, bool& side) {
  cross = true;
  side = true;
  switch (gFinish.idod) {
    case 1: side = false; break;
    case 2: cross = side = false; break;
    case 3: cross = false; break;
    case 4: side = false; break;
    default: break;
  }
}

double AxisCoord(const TPt3d& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
void SetAxisCoord(TPt3d& p, int32_t axis, double value) {
  (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

namespace {
// The plane axis that plays the cross (0) or ID/OD (1) role for the current code.
int32_t RoleAxis(int32_t role) {
  const int32_t idodAxis = IdOdAxis(gFinish.idod);
  // The plane axes are 0 and 1, so 1 - idodAxis is the other one: code 3 has x as its ID/OD axis,
  // which leaves y as the cross axis.
  return role == 1 ? idodAxis : 1 - idodAxis;
}
}  // namespace

// With code 4 the ID/OD axis is x and the side flag is clear, so axis 1 with distance 2 turns x 10
// into 8, while axis 0 adds 2 to y. Without write_back the point keeps its value and only the
// result is returned.
double OffsetAlongIdOdAxis(int32_t axis, TPt3d& point, double distance, bool write_back) {
  bool cross, side;
  IdOdFlags(cross, side);
  const bool flag = axis == 0 ? cross : side;
  const double d = flag ? distance : -distance;
  const int32_t a = RoleAxis(axis);
  const double v = AxisCoord(point, a) + d;
  if (write_back) SetAxisCoord(point, a, v);
  return v;
}

void SetIdOdAxisCoord(int32_t axis, TPt3d& point, double value) {
  SetAxisCoord(point, RoleAxis(axis), value);
}

// Code 1 gives box.min.y, code 3 box.max.x. SetBoxIdOdLimit must pick its corner by the same rule,
// or a limit written there would not be read back here.
double BoxIdOdLimit(int32_t q, const CBox3d& box) {
  const int32_t a = IdOdAxis(q);
  return IdOdSide(q) > 0 ? AxisCoord(box.max, a) : AxisCoord(box.min, a);
}

void SetBoxIdOdLimit(int32_t q, double value, CBox3d& box) {
  const int32_t a = IdOdAxis(q);
  SetAxisCoord(IdOdSide(q) > 0 ? box.max : box.min, a, value);
}

double FinishClearance() { return PartUnitsInches() ? 0.008 : 0.2; }

bool IsFinishBoundaryFeature(const CFeature& f) {
  const int n = f.nibble(0);
  // The sign test has to come first: -1 has all bits set, so -1 & 0x9 would be nonzero and a
  // feature without a class would pass as boundary.
  return n >= 0 && (n & 0x9) != 0;
}

void AddControl(PathBuffer& buffer, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  buffer.add(f);
}

void WriteExitLeads(PathBuffer& buffer, const CFeature* arc, const CFeature* line,
                    const CFeature* extension) {
  if (arc) buffer.add(*arc);
  if (!line || !extension) {
    AddControl(buffer, CRCOffCT);
    if (line) buffer.add(*line);
  } else {
    buffer.add(*line);
    AddControl(buffer, CRCOffCT);
  }
  if (extension) buffer.add(*extension);
}

CFeature StraightMove(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}
