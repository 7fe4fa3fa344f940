/*
 * Finds the elements of an operation's stored toolpath that pass under a window point and projects
 * points to the window for that search. GetPathPositionsAt opens the path, tests each element with
 * FeatureHit and hands ProjectInCurrentCS to the search for the nearest parameter.
 */
#include "display/picking/path_positions.h"

#include <cmath>

#include "display/picking/hit_tests.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"

namespace {

// In the display CS the search made current: a long walk along one element sets it only once.
bool ProjectInCurrentCS(const TPt3d& p, int16_t cs, double* h, double* v) {
  bool modeller = false;
  // The modeller flag counts too: the same number with the flag set is not taken as this system.
  if (GetDisplayCS(&modeller) != cs || modeller) SetDisplayCS(cs, false);
  TPt3d q = p;
  bool clamped = false;
  WorldToScreenPt(&q, &clamped);
  *h = q.x;
  *v = q.y;
  return !clamped && std::isfinite(q.x) && std::isfinite(q.y);
}

}  // namespace

bool ProjectToGeoScreen(const TPt3d& p, int16_t cs, double* h, double* v) {
  DisplayCSScope keep;
  return ProjectInCurrentCS(p, cs, h, v);
}

bool GetPathPositionsAt(Point local, int16_t op, std::vector<UToolPathPos>* out) {
  out->clear();
  if (op < 1 || GetOpStatus(op) == 0) return false;
  CPath stored = OpenOpToolpath(op, true);
  if (!stored.is_open() || stored.count() == 0) return false;
  CPath mirrored;
  CPath* path = &stored;
  // When the mirrored copy cannot be opened or filled, path stays on the stored one.
  if (IsOpToolCutDirMatch(op) && mirrored.open_ex(2, -1, true, 1, stored.type()) &&
      stored.copy_mirrored_to(mirrored, 1, 0.0))
    path = &mirrored;
  const int16_t cs = UToolOpCS(op);
  // ProjectInCurrentCS leaves its system current, and this scope puts the caller's back on return.
  DisplayCSScope keep;
  SetPickAperture(local, -1);
  CFeature f;
  for (int32_t i = 0; i < path->count(); ++i) {
    if (!path->get_raw(i, f) || !IsUToolMotionType(f.type) || std::fabs(f.length()) <= 5e-5) continue;
    if (!FeatureHit(f, cs)) continue;
    out->push_back(UToolPathPos{i, NearestScreenParam(f, cs, local, ProjectInCurrentCS)});
  }
  return !out->empty();
}

void InstallUToolScreenHooks() { SetUToolScreenHooks(UToolScreenHooks{ProjectToGeoScreen, GetPathPositionsAt}); }
