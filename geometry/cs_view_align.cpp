#include "geometry/cs_view_align.h"

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/machine_cs.h"
#include "platform/vecmat.h"

namespace {

// The change that gives CS n the axes x, y, z (unit, right-handed, in n's own coordinates) about
// its own origin: old coordinates to new are the projections on the new axes.
bool TurnTo(int16_t n, TPt3d x, TPt3d z) {
  if (x.length() < 1e-12 || z.length() < 1e-12) return false;
  x.SetLength(1.0, 1e-15);
  z.SetLength(1.0, 1e-15);
  if (std::fabs(Dot(x, z)) > 1e-9) return false;
  const TPt3d y = Cross(z, x);
  trMatrix d;
  const TPt3d rows[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    d.m[i][0] = rows[i].x;
    d.m[i][1] = rows[i].y;
    d.m[i][2] = rows[i].z;
    d.m[i][3] = 0;
  }
  ClassifyMatrix(d);
  ModifyCS(n, d);
  return true;
}

}  // namespace

bool AlignCSToWorkpieceView(int32_t view, bool copy) {
  if (view < kCSViewTop || view > kCSViewSide) return false;
  if (!IsValidCS(GetCurCS())) return false;
  PrepareCSChange(&copy);
  if (copy) NewCSCopyOfCurrent();
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs)) return false;
  const int16_t xy = WPStdCS(GetCSWorkpiece(cs), kStdXY);
  if (xy == 0) return false;
  TPt3d z = view == kCSViewFront ? TPt3d{0, -1, 0} : view == kCSViewSide ? TPt3d{1, 0, 0} : TPt3d{0, 0, 1};
  TPt3d x = view == kCSViewSide ? TPt3d{0, 1, 0} : TPt3d{1, 0, 0};
  TransformVecCS(z, xy, cs);
  TransformVecCS(x, xy, cs);
  return TurnTo(cs, x, z);
}

bool ResetCSRotation(bool copy) {
  if (!IsValidCS(GetCurCS())) return false;
  PrepareCSChange(&copy);
  if (copy) NewCSCopyOfCurrent();
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs)) return false;
  // The part's axes seen from the CS: the directions its stored matrix maps them to.
  TPt3d x{1, 0, 0}, z{0, 0, 1};
  const trMatrix* toCS = GetCSInvMatrix(cs);
  if (!toCS) return false;
  TransformNorm(x, *toCS);
  TransformNorm(z, *toCS);
  return TurnTo(cs, x, z);
}
