#include "post/flow/toolpath_end_elements.h"

#include <cmath>

#include "document/op_link_queries.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/reader_search.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/output/frame_queries.h"

namespace {

bool FindMotion(CRandomReader& r, CFeature& out) {
  for (r.reset(); !r.at_end(); r.next())
    if (IsPathMotionType(r.current(out).type)) return true;
  return false;
}

bool MotionElement(const OpInstID& op, bool last, CFeature& out) {
  if (op.op <= 0) return false;
  CPath path;
  if (!path.open(0, GetOpDataIndex(op.op)) || path.count() == 0) return false;
  CPathReader reader(&path, 0, -1);
  if (!last) {
    if (FindFirstMotion(reader, reader.first()) < 0) return false;
    reader.current(out);
    return true;
  }
  CReverseReader reversed(reader, true);
  if (!FindMotion(reversed, out)) return false;
  out.reverse();  // back to the toolpath's own direction
  return true;
}

double Coord(const TPt3d& p, int32_t i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

}  // namespace

bool FirstMotionElement(const OpInstID& op, CFeature& out) { return MotionElement(op, false, out); }
bool LastMotionElement(const OpInstID& op, CFeature& out) { return MotionElement(op, true, out); }

bool IsOffPartElement(int32_t phase, const CFeature& f) {
  if (phase == 0) return false;
  const int16_t op = GetPostCurOp().op;
  if (f.is_marker("MRK.PI.InterOp Op End") && OpEndsOffPart(op)) return true;
  if (f.is_marker("MRK.PI.InterOp Op Start") && OpStartsOffPart(op)) return true;
  const int field = f.nibble(5);
  if (field == -1) return false;
  return (field & (4 | 8)) == 0;
}

TPt3d ParkPositionOfState(const AxisStateRecord& r) {
  // The tool-change park location of the record's work piece and turret group; an axis
  // without one parks at 0.
  double v[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    double p = 0;
    if (GetParkAxisPos(r.partSpindle, r.turretGroup, i, p)) v[i] = p;
  }
  return {v[0], v[1], v[2]};
}

bool AxisAtParkPosition(int32_t axis, int32_t state) {
  if (axis < 0 || axis > 2) return false;
  const AxisStateRecord& r = GetStepState(state);
  int32_t mode = 0;
  bool parks;
  if (GetParkAxisMode(r.partSpindle, r.turretGroup, axis, mode)) parks = mode != 3;
  else parks = WPSpinsPart(r.partSpindle) && axis != 1;
  if (!parks) return false;
  const TPt3d park = ParkPositionOfState(r);
  const TPt3d group = ToolGroupInPart(state);
  return std::fabs(Coord(park, axis) - Coord(group, axis)) <= xAccuracy;
}
