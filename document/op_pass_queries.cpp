#include "document/op_pass_queries.h"

#include "document/op_queries.h"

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
