#include "machine/workpieces/tool_frame_seam.h"

#include <vector>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"

void InstallToolFrameSeam() {
  MachineDefHooks m = GetMachineDefHooks();
  m.tgToolPosMatrices = [](int32_t tg, int32_t pos, trMatrix* matrix, trMatrix* dlog) {
    CToolPos p;
    GetTGToolPosDef(tg, pos, p);
    *matrix = p.matrix();
    *dlog = p.dlog_matrix();
    return true;
  };
  m.tgAccessWPs = [](int32_t tg, std::vector<int32_t>* list) { GetTGAccessWPs(tg, *list); };
  m.isTableWP = [](int32_t wp) { return IsTableWP(wp); };
  m.tgToWPMatrix = [](int32_t tg, int32_t wp, trMatrix* out) { GetTGToWPMatrix(tg, wp, *out); };
  m.wpToTGMatrix = [](int32_t wp, int32_t tg, trMatrix* out) { GetWPToTGMatrix(wp, tg, *out); };
  SetMachineDefHooks(m);
}
