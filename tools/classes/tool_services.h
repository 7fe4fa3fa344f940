#pragma once
// What the tool family asks of the rest of the program: whether a part is open, the change
// notices, the holder database, the insert catalogue, the attribute store, the holder gauge
// lengths and the named callbacks. Parts not built yet answer as they do when absent (see
// docs/pending.md).
#include <cstdint>
#include <vector>

namespace QVTools {
class QV_MarskTool;
class QV_LatheTool;
}  // namespace QVTools

// ---- The open part --------------------------------------------------------------------------
bool ToolPartIsOpen();
// Unit tolerance of the open part: 0.00005 in an inch part, 0.00127 in a millimetre part.
double ToolPartUnitTolerance();
// The program-wide geometric tolerance (xAccuracy).
double ToolGeoTolerance();
// The part's current tool number, 0 when none is current.
int32_t GetCurrentToolNumber();

// ---- Change notices -------------------------------------------------------------------------
// Marks tool n changed: the store's tools are saved next time, the part is changed and every
// operation that uses n hears operation event 4 (with its number).
void NoteToolChanged(int32_t tool);
// Sends tool event `event` for tool n without data (tools/part/tool_events.h); the callbacks'
// answer.
int32_t qvi_TriggerToolCallback(int32_t event, int32_t tool);

// ---- Holder database ------------------------------------------------------------------------
// One lathe holder record; lengths in inches.
struct LatheHolderRecord {
  double insertAngle = 0;
  int32_t cutDir = 1;
  double maxPlungeAngle = 0.5;
  double gageTipRad = 0;
  bool useObtuse = false;
  double includedAngle = 0;
  double fDim = 0;
  double shank = 0;
};
// The holder-database module. Empty: the module is not loaded, every read alerts
// "Holder DB not available" and counts as not found.
struct HolderDBHooks {
  bool (*getLatheHolder)(double id, LatheHolderRecord* out) = nullptr;
  // Ids of the lathe holders matching (holder choice, kind, size code, shank size in inches,
  // direction, tolerance).
  void (*findLatheHolders)(int32_t choice, int32_t kind, int32_t size, double shank,
                           int32_t dir, double tol, std::vector<double>* ids) = nullptr;
  // The length of a lathe holder in inches, 0 when not found.
  double (*latheHolderLength)(double id) = nullptr;
};
void SetHolderDBHooks(const HolderDBHooks& hooks);
// Raises "Holder DB not available" (the alert; in silent runs the log) and counts it.
void NoteHolderDBNotAvailable();
// How often "Holder DB not available" was raised (it goes to the log in silent runs).
int32_t HolderDBAlertCount();

int32_t GetLHolderCutDir(double id);          // 1 when not found
bool GetLHolderUseObtuse(double id);          // false
double GetLHolderIncludedAngle(double id);    // 0
double GetLHolderMaxPlungeAngle(double id);   // 0.5
double GetLHolderGageTipRad(double id);       // 0, inches
double GetLHolderInsertAngle(double id);      // 0
double GetLHolderFDimOfTool(const QVTools::QV_LatheTool* tool);   // 0, inches
double GetLHolderShankOfTool(const QVTools::QV_LatheTool* tool);  // 0, inches
double GetLHolderLength(double id);           // 0 when not found, inches
int32_t FindLatheHolders(int32_t choice, int32_t kind, int32_t size, double shank, int32_t dir,
                         double tol);
int32_t CountFoundHolders(bool lathe);
double GetFoundHolderId(int32_t index, bool lathe);  // -1.0 past the end
// Looks the holder of lathe tool n up again (kind, size code, shank of turret group 1).
void RefreshLatheToolHolder(int32_t tool);

// ---- Insert catalogue -----------------------------------------------------------------------
// Empties the catalogue and lets the holder database module add the records of a lathe kind
// (tools/catalogue/); their number, 0 while the module is not loaded.
int32_t LoadLatheInserts(int32_t latheType);
// The kind's default record, -1 when the catalogue has none.
int32_t DefaultInsertRecord(int32_t latheType);
// Copies record id into the tool through its setters; nothing when there is no such record.
void CopyInsertRecordToTool(int32_t id, QVTools::QV_LatheTool* tool);

// ---- Gauge lengths, attributes, holders modelled by solids ----------------------------------
// Gauge length of a holder for a turret-group back end (inches, * 25.4 when toMM).
double GetHolderGaugeLen(int32_t backend, bool toMM);
// Whether a lathe tool sits in a neutral holder: a database holder's record says so; without
// one, grooving and cut-off tools do and the others do not.
bool IsNeutralLatheHolder(const QVTools::QV_LatheTool* tool);
// The number of solids in the solid selection list (0 while there are no solids).
int32_t ToolSelectedSolidCount();
// Whether the tools' attribute store is in use: the part's attribute store is active.
bool ToolAttStoreInUse();
// Whether a solid reference names an existing solid.
bool ToolHolderSolidExists(int32_t solidRef);

// ---- Tool-table services --------------------------------------------------------------------
// False for the form tools (mill 19, 20, lathe 215, 216) and for no tool.
bool IsCuttingTool(const QVTools::QV_MarskTool* tool);
// The orientation of a lathe tool as placed on the machine; 6 when there is no tool, its
// turret group does not exist or its position lies outside the group.
int32_t GetLTlMachineOrient(const QVTools::QV_LatheTool* tool);
