#include "tools/classes/tool_services.h"

#include "document/op_services.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/run_mode.h"
#include "solids/selection/solid_list.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/holders/tool_holders.h"
#include "tools/part/tool_events.h"

using namespace QVTools;

namespace {

HolderDBHooks gHolderDB;
int32_t gHolderDBAlerts = 0;

constexpr int32_t kSolidGeoType = 13;


bool ReadLatheHolder(double id, LatheHolderRecord* rec) {
  if (!gHolderDB.getLatheHolder) {
    NoteHolderDBNotAvailable();
    return false;
  }
  return gHolderDB.getLatheHolder(id, rec);
}

LatheHolderRecord HolderOrDefaults(double id) {
  LatheHolderRecord rec;
  if (!ReadLatheHolder(id, &rec)) rec = LatheHolderRecord{};
  return rec;
}

}  // namespace

// The holder-database module is not loaded: the user is told, and silent runs log it.
void NoteHolderDBNotAvailable() {
  ++gHolderDBAlerts;
  if (qvi_GetSilent()) KvLogInfo("Holder DB not available");
  OK_Alert("Holder DB not available");
}

namespace QVTools {
qv_teToolUnits GetPartUnits() {
  // The part's unit flag; 1 (inches) is the answer when no part gives one.
  if (!ToolPartIsOpen()) return kToolInch;
  return rPart.info.units != 0 ? kToolInch : kToolMM;
}
}  // namespace QVTools

bool ToolPartIsOpen() { return rPart.open != 0; }

double ToolPartUnitTolerance() { return GetPartUnits() != 0 ? 0.00005 : 0.00127; }
double ToolGeoTolerance() { return xAccuracy; }
// The tool whose tile was opened last: the tool dialog's tool.
int32_t GetCurrentToolNumber() { return DialogToolNumber(); }

void NoteToolChanged(int32_t tool) {
  QVTools::SetToolStoreChanged(true);
  if (!ToolPartIsOpen()) return;
  rPart.changed = 1;
  if (tool < 1) return;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) != 0 && GetOpTool(op) == tool) OpCallEventCallbacks(4, op, 0, nullptr);
  }
}

void SetHolderDBHooks(const HolderDBHooks& hooks) { gHolderDB = hooks; }
int32_t HolderDBAlertCount() { return gHolderDBAlerts; }

int32_t GetLHolderCutDir(double id) { return HolderOrDefaults(id).cutDir; }
bool GetLHolderUseObtuse(double id) { return HolderOrDefaults(id).useObtuse; }
double GetLHolderIncludedAngle(double id) { return HolderOrDefaults(id).includedAngle; }
double GetLHolderMaxPlungeAngle(double id) { return HolderOrDefaults(id).maxPlungeAngle; }
double GetLHolderGageTipRad(double id) { return HolderOrDefaults(id).gageTipRad; }
double GetLHolderInsertAngle(double id) { return HolderOrDefaults(id).insertAngle; }
double GetLHolderFDimOfTool(const QV_LatheTool* tool) {
  return tool ? HolderOrDefaults(tool->GetHolderID()).fDim : 0;
}
double GetLHolderShankOfTool(const QV_LatheTool* tool) {
  return tool ? HolderOrDefaults(tool->GetHolderID()).shank : 0;
}

int32_t FindLatheHolders(int32_t choice, int32_t kind, int32_t size, double shank, int32_t dir,
                         double tol) {
  // The registry's lathe list always holds the latest query's result.
  CTlHolder& registry = CTlHolder::instance();
  registry.clear_lholders();
  if (!gHolderDB.findLatheHolders) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  std::vector<double> ids;
  gHolderDB.findLatheHolders(choice, kind, size, shank, dir, tol, &ids);
  // The database's bridge has stored the whole records already.
  if (registry.num_lholders() == int32_t(ids.size())) return registry.num_lholders();
  for (size_t i = 0; i < ids.size(); ++i) {
    tLTHolder record;
    record.id = ids[i];
    registry.add_lholder(int32_t(i), record, tLTHolderPoly{});
  }
  return registry.num_lholders();
}

int32_t CountFoundHolders(bool lathe) {
  const CTlHolder& registry = CTlHolder::instance();
  return lathe ? registry.num_lholders() : registry.num_holders();
}

double GetFoundHolderId(int32_t index, bool lathe) {
  const CTlHolder& registry = CTlHolder::instance();
  return lathe ? registry.get_lholder_id(index) : registry.get_holder_id(index);
}

double GetLHolderLength(double id) {
  // Without the database a holder has no length; the lookup that chose it has alerted.
  if (!gHolderDB.latheHolderLength) return 0.0;
  return gHolderDB.latheHolderLength(id);
}

void RefreshLatheToolHolder(int32_t tool) {
  const QV_LatheTool* lathe = GetLatheTool(tool);
  if (!lathe || lathe->GetHolderType() == 2) return;
  // Turret group 1's shank size is kept in metres; the database wants inches.
  const double shankInches = GetTG1ShankSize() / 0.0254;
  FindLatheHolders(lathe->GetHolderType(), lathe->GetType() - 200, lathe->GetSizeEnum(),
                   shankInches, 0, ToolGeoTolerance());
}

bool IsNeutralLatheHolder(const QV_LatheTool* tool) {
  if (!tool) return false;
  // A database holder says so itself (its flag B, FORMAT.md); without one, grooving and
  // cut-off tools sit in neutral holders.
  if (tool->IsDBHolder() && IsHolderDBReady()) {
    LatheHolderData d;
    if (LookupLatheHolder(tool->GetHolderID(), &d, nullptr) != 0) return d.flagB != 0;
  }
  const int32_t type = tool->GetType();
  return type == 210 || type == 211;
}

int32_t ToolSelectedSolidCount() { return GetSolidSelectList().Count(0); }


double GetHolderGaugeLen(int32_t backend, bool toMM) { return GetBackendGaugeOffset(backend, toMM); }
bool ToolAttStoreInUse() { return IsAttStoreActive(); }

bool ToolHolderSolidExists(int32_t solidRef) {
  return IsValidGeo(GeoRef{solidRef, kSolidGeoType});
}

bool IsCuttingTool(const QV_MarskTool* tool) {
  return tool && !IsFormToolType(tool->GetType());
}

int32_t GetLTlMachineOrient(const QV_LatheTool* tool) {
  if (!tool) return 6;
  const int32_t tg = tool->GetTG();
  const int32_t pos = tool->GetTGPos();
  if (!TGExists(tg) || pos < GetTGMinToolPos(tg) || pos > GetTGMaxToolPos(tg)) return 6;
  // The tool's frames are identities until the tool placement transforms exist.
  return tool->GetOrientation();
}
