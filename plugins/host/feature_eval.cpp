#include "plugins/host/feature_eval.h"

#include <cstring>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tree/rot_axis_solver.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "plugins/api/api_support_checks.h"

namespace {

TPt3d Column(const trMatrix& m, int j) { return {m.m[0][j], m.m[1][j], m.m[2][j]}; }

int16_t CSOf(const std::shared_ptr<int16_t>& ref) { return ref ? *ref : 0; }

// LINE XYZABC and RAPID XYZABC: the machine posed at the element's rotary values turns its
// point and the tool, in the work piece's CS, then into the element's CS.
void EvalABC(const API_Feature& f, double t, TPt3d* position, TPt3d* toolAxis, TPt3d* referenceAxis) {
  const CFeature& e = f.feat;
  int32_t wp = 1;
  int16_t tool = 0;
  if (e.has_custom() && e.custom_length() >= kXYZABCBlockSize) {
    std::memcpy(&wp, e.custom() + 56, sizeof wp);
    std::memcpy(&tool, e.custom() + 60, sizeof tool);
  }
  CRotAxisSolver solver(wp, GetToolTG(tool), tool);
  MachRot& rot = solver.rot();
  // The element's A, B and C are the machine axes' values: each goes to its axis, part side or
  // tool side (the part-side triple alone would leave a head's axis at 0).
  rot.SetAxisAngles(e.abc_at(t));
  const int16_t wpCS = WPStdCS(wp, kStdXY);
  const int16_t cs = CSOf(f.cs);
  const bool toElementCS = f.cs && cs != 0 && wpCS != cs;
  if (position) {
    // The stored XYZ at t: the element's own evaluation leaves a move that turns an axis to the
    // machine, which is what the solver is for here.
    const TPt3d s = e.start(), end = e.end();
    TPt3d p = s + t * (end - s);
    TransformPos(p, rot.UpdateMatrix(3));
    if (toElementCS) TransformPosCS(p, wpCS, cs, true);
    *position = p;
  }
  if (toolAxis || referenceAxis) {
    const trMatrix& frame = rot.UpdateMatrix(1);
    TPt3d z = Column(frame, 2), x = Column(frame, 0);
    if (toElementCS) {
      TransformVecCS(z, wpCS, cs);
      TransformVecCS(x, wpCS, cs);
    }
    if (toolAxis) *toolAxis = z;
    if (referenceAxis) *referenceAxis = x;
  }
}

bool HasOwnToolAxis(int32_t type) {
  return type == kFeatLineIJK || type == kFeatRapidIJK || type == kFeatArcIJK || type == kFeatSplineIJK ||
         type == kFeatSpiralIJK;
}

}  // namespace

bool EvalApiFeature(const API_Feature& f, double t, TPt3d* position, TPt3d* toolAxis, TPt3d* referenceAxis) {
  const CFeature& e = f.feat;
  if (!IsMoveClassMotion(e.type)) return false;
  if (e.type == kFeatLineABC || e.type == kFeatRapidABC) {
    EvalABC(f, t, position, toolAxis, referenceAxis);
    return true;
  }
  // The reference axis is made from the tool axis, asked for or not.
  TPt3d axisStore;
  TPt3d* axis = toolAxis ? toolAxis : (referenceAxis ? &axisStore : nullptr);
  if (f.wrap) {
    // On the wrap cylinder the outward normal is the tool axis, whatever the element's own.
    TPt3d p = e.point_at(t);
    TPt3d normal{0, 0, 1};
    WrapPoint(p, CSOf(f.cs), &f.wrap_value, &normal);
    if (position) *position = p;
    if (axis) *axis = normal;
  } else {
    if (position) {
      TPt3d p;
      e.eval(t, &p, nullptr);
      *position = p;
    }
    if (axis) {
      if (HasOwnToolAxis(e.type)) {
        *axis = e.tool_axis_at(t);
      } else {
        TPt3d z{0, 0, 1};
        // +Z of the tool-axis frame, seen from the element's CS.
        if (f.cs && f.tool_cs && *f.cs != *f.tool_cs) TransformVecCS(z, *f.tool_cs, *f.cs);
        *axis = z;
      }
    }
  }
  if (referenceAxis) {
    const TPt3d& a = *axis;
    if (a.z >= 1) {
      *referenceAxis = {1, 0, 0};
    } else if (IsLatheOpWithPath(f.context)) {
      *referenceAxis = {-a.y, a.x, 0};
    } else {
      trMatrix m;
      MatrixFromAxes(m, a, nullptr, nullptr);
      *referenceAxis = Column(m, 0);
    }
  }
  return true;
}

bool EvalApiFeaturePos(const API_Feature& f, double t, TPt3d& position) {
  return EvalApiFeature(f, t, &position, nullptr, nullptr);
}

bool EvalApiFeatureToolAxis(const API_Feature& f, double t, TPt3d& toolAxis) {
  return EvalApiFeature(f, t, nullptr, &toolAxis, nullptr);
}
