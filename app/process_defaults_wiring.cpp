/*
 * Connects the process defaults to live machine, workpiece and lathe dialog queries, which run
 * when a hook is called, not at wiring time.
 */
#include "app/process_defaults_wiring.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "document/defaults/lathe_clearance_table.h"
#include "document/defaults/process_sections.h"
#include "document/op_services.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"

namespace {

constexpr int32_t kWorkpiece = 1;

// A number without a case here, such as 1305, answers false.
bool MachineCapability(int32_t byte) {
  switch (byte) {
    case 1303: return qv_AllowNegSideTurn();
    case 1304: return the_machine_def.cut_side_4 != 0;
    default: return false;
  }
}

}  // namespace

void WireProcessDefaults() {
  // Starting from the current record keeps the members not assigned below when it is set again.
  ProcessDefaultsHooks hooks = GetProcessDefaultsHooks();
  hooks.machineCapability = MachineCapability;
  // Module 0 is the lathe contour dialog module; request 5 asks whether its clearance page for
  // the process is shown.
  hooks.clearancePageShown = [](int16_t process) { return CallDlogModule(0, 5, process, 0); };
  hooks.partOffset = [](int32_t axis) { return GetWPPartOffsetCoord(kWorkpiece, axis); };
  // Axis 0 fills X and axis 2 fills Z; no maximum X is passed.
  hooks.stockBox = [](double* minX, double* minZ, double* maxZ) {
    *minX = GetWPStockMin(kWorkpiece, 0);
    *minZ = GetWPStockMin(kWorkpiece, 2);
    *maxZ = GetWPStockMax(kWorkpiece, 2);
    return true;
  };
  SetProcessDefaultsHooks(hooks);
  InstallLatheClearanceForgetting();
}
