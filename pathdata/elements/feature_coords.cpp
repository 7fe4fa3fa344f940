// Coordinate edits and matrix transforms of elements. Kinds that keep their geometry in the
// custom block move it through their element forms (feature_edit.cpp); set_coord flattens only
// the control points of a spline and leaves the arc and spiral blocks as they are.
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_edit.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_base.h"

#include <cmath>
#include <initializer_list>

namespace {

double& Coord(TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

TPt3d CentreOf(const trFeature& f) { return FeatureCentre(f); }
void SetCentre(trFeature& f, const TPt3d& p) { SetFeatureCentre(f, p); }

TPt3d Normalised(TPt3d v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 1e-15) {
    v.x /= len;
    v.y /= len;
    v.z /= len;
  }
  return v;
}

}  // namespace

bool CFeature::set_coord(int axis, double v) {
  if (axis < 0 || axis > 2) return false;
  auto put = [&](TPt3d p) { Coord(p, axis) = v; return p; };
  switch (type) {
    case kFeatPoint:
      set_start(put(start()));
      set_end(start());
      return true;
    case kFeatCircle: case kFeatArcThread:
      if (axis != 2) return false;
      set_start(put(start()));
      set_end(put(end()));
      SetCentre(*this, put(CentreOf(*this)));
      return true;
    case 1: case 3: case 12: case 16: case 17: case 32: case 33:
    case 34: case 35: case 36: case 37: case 38:
      set_start(put(start()));
      set_end(put(end()));
      if (type == kFeatCubic) {
        u.std_feat.feat_type.acubic.d1[axis] = 0;
        u.std_feat.feat_type.acubic.d2[axis] = 0;
      }
      if (type == kFeatSpline && has_custom()) SetCoordSpline(*this, axis, v);
      // Arc and spiral blocks keep their curve: the result says the element is not flattened.
      return type < 34;
    case kFeatCTool:
      u.ctool.operand[axis] = v;
      return true;
    default:
      return false;
  }
}

void CFeature::offset_coord(int axis, double d) {
  if (axis < 0 || axis > 2) return;
  auto add = [&](TPt3d p) { Coord(p, axis) += d; return p; };
  switch (type) {
    case kFeatPoint:
      set_start(add(start()));
      set_end(start());
      return;
    case kFeatCTool:
      u.ctool.operand[axis] += d;
      return;
    case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 18: case 19:
    case 32: case 33: case 34: case 35: case 37: case 38: case 44:
      set_start(add(start()));
      set_end(add(end()));
      if (IsCircleKind(type)) SetCentre(*this, add(CentreOf(*this)));
      if (IsBlockEditKind(type)) OffsetCoordBlockKind(*this, axis, d);
      return;
    case kFeatSplineIJK:
      OffsetCoordBlockKind(*this, axis, d);
      return;
    default:
      return;
  }
}

void CFeature::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  auto pos = [&](TPt3d p) { return TransformPos(p, m); };
  switch (type) {
    case kFeatPoint:
      set_start(pos(start()));
      set_end(start());
      return;
    case kFeatCTool: {
      const int32_t code = u.ctool.code;
      if (code == 24 || code == 26 || code == 28 || code == 35 || code == 36) return;
      TPt3d p{u.ctool.operand[0], u.ctool.operand[1], u.ctool.operand[2]};
      p = pos(p);
      u.ctool.operand[0] = p.x;
      u.ctool.operand[1] = p.y;
      u.ctool.operand[2] = p.z;
      return;
    }
    case kFeatSpline: case kFeatArc3D: case kFeatArcIJK: case kFeatSplineIJK: case kFeatSpiral:
    case kFeatSpiralIJK: {
      // The block moves with its element form; a damaged block leaves the element as it was.
      auto g = make_geom();
      if (!g) return;
      g->transform(m);
      set_geom(*g);
      return;
    }
    case 1: case 3: case 5: case 12: case 17: case 18: case 19: case 32: case 33:
      set_start(pos(start()));
      set_end(pos(end()));
      break;
    case kFeatCircle: case kFeatArcThread: {
      // Positions only: radius and direction are kept (a mirroring matrix is the caller's care).
      // An open arc whose ends the matrix brings together has no sweep left: it becomes a line.
      const bool closedBefore = SamePoint2d(start(), end());
      set_start(pos(start()));
      set_end(pos(end()));
      SetCentre(*this, pos(CentreOf(*this)));
      if (!closedBefore && SamePoint2d(start(), end())) type = type == kFeatArcThread ? kFeatThread : kFeatLine;
      return;
    }
    default:
      return;  // 34 to 38: through their element forms
  }
  if (type == kFeatCubic) {
    for (float* d : {u.std_feat.feat_type.acubic.d1, u.std_feat.feat_type.acubic.d2}) {
      TPt3d v{d[0], d[1], d[2]};
      TransformNorm(v, m);
      d[0] = float(v.x);
      d[1] = float(v.y);
      d[2] = float(v.z);
    }
  } else if (type == kFeatLineIJK || type == kFeatRapidIJK) {
    for (uint8_t* packed : {u.std_feat.feat_type.anormline.start_axis, u.std_feat.feat_type.anormline.end_axis}) {
      TPt3d a = UnpackUnitVec(packed);
      TransformNorm(a, m);
      if (m.cls & kMatScale) a = Normalised(a);
      PackUnitVec(packed, a);
    }
  }
}
