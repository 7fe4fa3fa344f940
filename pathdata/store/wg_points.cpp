/*
 * Walks a workgroup's point slots while that workgroup is temporarily current, and gathers the
 * positions of its live kind 0 points in a requested coordinate system.
 */
#include "pathdata/store/wg_points.h"

#include "geometry/entity_access.h"
#include "geometry/workgroups.h"

namespace {

// Restores the previous workgroup however the walk ends.
class TempWGScope {
 public:
  // The current workgroup is read into rec_ before the switch, so the destructor knows what to go
  // back to.
  explicit TempWGScope(int16_t wg) : rec_{GetCurWG(), 1} { SwitchTempWG(rec_, wg); }
  ~TempWGScope() { RestoreTempWG(rec_); }
  TempWGScope(const TempWGScope&) = delete;
  TempWGScope& operator=(const TempWGScope&) = delete;

 private:
  TempWGRec rec_;
};

int32_t GetPointKind(int32_t slot) {
  trPoint p{};
  // An unreadable slot gives -1, which fails the caller's test for kind 0.
  return GetPointRecord(slot, false, p) ? p.kind : -1;
}

}  // namespace

void CollectWGPointPositions(int16_t wg, int16_t cs, std::vector<TPt3d>& out) {
  out.clear();
  const TempWGScope scope(wg);
  const int32_t n = GetPointCount(false);
  for (int32_t slot = 1; slot <= n; ++slot) {
    const GeoRef ref{slot, kGeoPoint};
    if (!IsGeoNotDeleted(wg, ref) || GetPointKind(slot) != 0) continue;
    double p[3];
    if (!GetGeoStartInCS(ref, cs, p)) continue;
    out.push_back(TPt3d{p[0], p[1], p[2]});
  }
}

bool WGIsListed(int16_t wg) { return wg > 0 && WGNumberToIndex(wg) > 0; }
