/*
 * Fills machine-definition hooks with lambdas that pass each question on to the work-piece table,
 * the turret-group table or the definition itself.
 */
#include "machine/workpieces/tool_frame_seam.h"

#include <vector>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"

void InstallToolFrameSeam() {
  // Starts from the hooks in force and writes the whole set back at the end, so hooks not assigned
  // here survive.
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
  m.posSideOverride = [](int32_t tg, int32_t pos, int32_t wp, bool wholeGroup, TPt3d* out) {
    // A whole-group key leaves the position out, so pos has no effect then.
    const PosSideOverrideKey key = wholeGroup ? MakeTGKey(tg, wp) : MakeToolPosKey(tg, pos, wp);
    return the_machine_def.get_pos_side_override(key, *out);
  };
  m.defaultPosSideVec = [](TPt3d* out) {
    *out = the_machine_def.get_pos_side_vec();
    return true;
  };
  m.wpComponentMatrix = [](int32_t wp, trMatrix* out) {
    const CWPDef* def = GetWPDef(wp);
    // Without a definition the caller's matrix stays as it was.
    if (!def) return false;
    *out = def->get_matrix();
    return true;
  };
  SetMachineDefHooks(m);
}
