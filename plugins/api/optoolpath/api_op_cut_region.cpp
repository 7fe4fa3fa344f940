// The cut region of a lathe operation made from a plug-in's path: the area the operation's tool
// sweeps along the path, with the operation's own cut description, kept as its kind-4 region.
#include "document/op_info.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"

extern "C" {

int32_t qv_SetLOpCutRgnFromPath(int32_t op, QvPathHandle path, const qv_LOpCutRgnCalcParams* params) {
  if (op <= 0 || op > 16000 || !path) return -1;
  const int16_t n = int16_t(op);
  if (GetOpStatus(n) != 2 || GetOpMachineType(n) != 1) return -1;
  const int32_t tool = GetOpTool(n);
  if (tool <= 0) return -1;
  if (!params || params->version != 1) return -2;
  trOpInfo info;
  GetOpInfo(&info, n);
  LatheOpCutInfo cut;
  cut.tool = uint16_t(tool);
  cut.workpiece = GetOpWorkpiece(n);
  cut.side = info.get(OpInfoCommon::kToolSide);
  cut.idod = GetOpIDOD(n);
  cut.sweep_tolerance = info.get(OpInfoCommon::kTolerance);
  // The tool cuts towards minus X unless it is set to cut towards plus X.
  cut.tool_side_flag = GetLTlCutXPlus(tool) ? 0 : 1;
  return LatheCutRegionFromPath(n, cut, *path) ? 0 : -1;
}

}  // extern "C"
