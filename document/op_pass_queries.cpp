#include "document/op_pass_queries.h"

#include "document/op_queries.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"

bool GetInfoRapidDist(const trOpInfo& info, double* out) {
  // The rapid-in distance is the kind parameter C of the records that have one.
  return info.GetKindParamC(out);
}

double GetInfoDepthStep(const trOpInfo& info) {
  if (IsContourPocketInfo(info))
    return info.get(OpInfoCut::kDepthBlockMode) != 0 ? info.get(OpInfoCut::kDepthBlockStep)
                                                     : info.get(OpInfoCut::kDepthStep);
  if (IsInfoSpecialDrill(info)) return info.get(OpInfoDrill::kBoreZStep);
  return 0.0;
}

bool OpWantsDepthPasses(const trOpInfo& info) {
  if (!IsContourPocketInfo(info)) return false;
  bool wants = info.get(OpInfoCut::kDepthBlockMode) == 0;
  if (info.kind() == 2 && info.get(OpInfoCut::kPocketType) == 2) wants = true;
  return wants && info.get(OpInfoCut::kNoDepthPasses) == 0;
}

double GetProcZStock(const trOpInfo& info) {
  if (IsContourPocketInfo(info)) return info.get(OpInfoCut::kZStock);
  if (IsSurfaceInfo(info)) return info.get(OpInfoSurface::kZStock);
  return 0.0;
}

int32_t NumDepthCuts(double depth, double step) {
  if (!(step > 0)) return 1;
  const double d = std::max(depth, 0.0);
  const double whole = std::floor(d / step);
  // A depth far beyond the step would overflow the count: it is not a cut plan anyone runs.
  if (!(whole < 1e9)) return 1000000000;
  int32_t n = int32_t(whole);
  if (d - n * step > xAccuracy) ++n;
  return std::max(n, 1);
}
