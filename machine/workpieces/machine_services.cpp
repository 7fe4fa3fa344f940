// The machine's answers to the lower layers: the seams that coordinate systems, operations,
// steppers and shape building left for the work-piece and turret-group tables, and the part
// flow steps that keep the tables with the part.
#include <vector>

#include "document/op_services.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/tool_frame_seam.h"
#include "machine/workpieces/tg_table.h"
#include "machine/tree/rot_solutions.h"
#include "machine/workpieces/wp_axis_cs.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/extents/geo_extents.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

// The placement pair converts between a work piece's own frame and the world, the frame pair
// between its display frame and the world. Callers get the table's pointer itself, not a copy.
const trMatrix* Placement(int32_t wp) { return GetWPToWorldMatrix(wp); }
const trMatrix* PlacementInv(int32_t wp) { return GetWorldToWPMatrix(wp); }
const trMatrix* Frame(int32_t wp) { return GetWPDisplayToWorldMatrix(wp); }
const trMatrix* FrameInv(int32_t wp) { return GetWorldToWPDisplayMatrix(wp); }

int32_t WPCount() {
  GetWPRecord(0);  // builds the table when needed
  return HiCompID(the_machine_def, CComponentDef::kWorkPiece);
}

// A null list turns this into a plain test that the definition exists. Otherwise the list is
// replaced, not appended to, and it stays untouched when there is no definition.
bool WPDefRequired(int32_t wp, std::vector<RequiredCSDef>* required) {
  const CWPDef* d = GetWPDef(wp);
  if (!d) return false;
  if (required) {
    required->clear();
    const RequiredCSSet& set = d->required_cs_set();
    for (int i = 0; i < set.cs_count(); ++i) required->push_back(set[i]);
  }
  return true;
}

// The name is written even when the lookup fails, so callers go by the return value, not by
// whether the string changed.
bool WPName(int32_t wp, std::string* name) {
  std::string text;
  const bool ok = WPNameOf(wp, text);
  if (name) *name = text;
  return ok;
}

// Which linear axis serves as the work piece's first: a lathe spindle turns about its Z, so its
// first linear axis is Z; a table's is X.
int32_t WPFirstLinAxis(int32_t wp) { return WPSpinsPart(wp) ? 2 : 0; }

void BuildTables() {
  BuildWPTableNow();
}

bool TGExistsHook(int32_t tg) { return GetTGDef(tg) != nullptr; }
// A missing group answers 0 for both its lowest and highest position, which reads as a range
// holding just position 0; tgExists tells the two cases apart.
int32_t TGMinPos(int32_t tg) {
  const CTGDef* d = GetTGDef(tg);
  return d ? d->get_min_tool_pos() : 0;
}
int32_t TGMaxPos(int32_t tg) {
  const CTGDef* d = GetTGDef(tg);
  return d ? d->get_max_tool_pos() : 0;
}
// Takes an index into the group's positions and reads pos only after the lookup succeeded; a
// missing group or index gives false.
bool TGPosChanges(int32_t tg, int32_t posIndex) {
  const CTGDef* d = GetTGDef(tg);
  CToolPos pos;
  return d && d->get_tool_pos(posIndex, pos) && pos.atc();
}
// The group is tested first because the position returned by the next call is used directly, with
// no status to check.
bool TGPosSingleOrient(int32_t tg, int32_t p) {
  CToolPos pos;
  return GetTGDef(tg) && GetTGToolPosDef(tg, p, pos).single_orientation();
}
// A missing group answers 8, not the 0 used by the neighbouring lookups. Both are valid back-end
// kinds (0 to 32), so the number alone does not show that the group is missing.
int32_t TGBackendHook(int32_t tg) {
  const CTGDef* d = GetTGDef(tg);
  return d ? d->get_backend() : 8;
}
// Bit i stands for linear axis i, with X as 0 and Z as 2: a group with X and Z gives 1 + 4 = 5.
int32_t TGLinMask(int32_t tg) {
  int32_t mask = 0;
  for (int i = 0; i < 3; ++i)
    if (TGHasLinAxis(tg, i)) mask |= 1 << i;
  return mask;
}
// Gives a work piece only when the choice is unambiguous: a list of just 2 gives 2, while an empty
// list or 1 and 2 together give 0.
int32_t TGSingleWP(int32_t tg) {
  std::vector<int32_t> list;
  GetTGAccessWPs(tg, list);
  return list.size() == 1 ? list.front() : 0;
}
bool TGPosSpinsTool(int32_t tg, int32_t p) {
  CToolPos pos;
  return GetTGDef(tg) && GetTGToolPosDef(tg, p, pos).spins_tool();
}
// Uses the same bits as TGLinMask, but gathers them from the whole definition. Several linear axes
// along one direction set the same bit once.
int32_t MachineLinMask() {
  int32_t mask = 0;
  for (int i = 0; i < the_machine_def.node_count(); ++i)
    if (AxisDefIsType(the_machine_def.node(i), CAxisDef::kLinear)) {
      const int a = static_cast<const CAxisDef*>(the_machine_def.node(i))->axis();
      // The range test keeps the shift count valid and the mask within its three bits.
      if (a >= 0 && a <= 2) mask |= 1 << a;
    }
  return mask;
}
int32_t WPLinMask(int32_t wp) {
  int32_t mask = 0;
  for (int i = 0; i < 3; ++i)
    if (WPHasLinAxis(wp, i)) mask |= 1 << i;
  return mask;
}

bool WPRotAxesHook(int32_t wp, int32_t* a, int32_t* b, int32_t* c, bool withDefaults) {
  return GetWPRotAxes(wp, a, b, c, withDefaults);
}
// Unlike the wpAxisDirection hook below, this writes dir on failure too, so the return value
// decides whether it can be used.
bool WPFirstDirHook(int32_t wp, TPt3d* dir) {
  TPt3d d;
  const bool ok = GetWPFirstRotAxisDir(wp, d);
  if (dir) *dir = d;
  return ok;
}

int32_t TGFlow(int32_t tg) {
  const CTGDef* d = GetTGDef(tg);
  return d ? d->get_flow() : 0;
}
double PartOffsetZ() { return GetWPPartOffsetCoord(1, 2); }


// The coordinate system only selects the work piece. The box is asked for in CS 0, the work
// piece's own frame, so it is not expressed along the axes of cs. On failure box keeps its old
// value.
bool StockBoxOfCS(int16_t cs, CBox3d* box) {
  CBox3d b;
  if (!GetWPStockBox(GetCSWorkpiece(cs), 0, b)) return false;
  if (box) *box = b;
  return true;
}

// The flow wants a function that returns a bool; these steps all answer true, so none of them
// reports a failure to the flow.
bool StepSaveWPToApp() {
  SaveWPTableToApp();
  return true;
}
bool StepSaveTGToApp() {
  SaveTGHoldersToApp();
  return true;
}
bool StepBuildWP() {
  BuildWPTable();
  return true;
}
bool StepBuildTG() {
  BuildTGTable();
  // The park sets of the part are read once its work pieces and turret groups exist.
  ClearParkSets();
  // Loading must follow the clearing, which would otherwise drop the sets just read.
  LoadAllParkSets(false);
  return true;
}
// At close the part's park values become the values remembered for the machine.
bool StepStoreParkSets() {
  LoadAllParkSets(true);
  return true;
}
bool StepSaveWP() {
  SaveWPTable();
  return true;
}
bool StepSaveTG() {
  SaveTGHolders();
  return true;
}

}  // namespace

// Most hook tables are fetched as a copy, changed and set back, so entries not assigned here keep
// what was installed before. A new hook must be assigned between its table's Get and Set calls to
// take effect.
void InstallMachineTableServices() {
  MachineDefHooks m = GetMachineDefHooks();
  m.wpCount = WPCount;
  m.wpExists = [](int32_t wp) { return GetWPRecord(wp) != nullptr; };
  m.placementMatrix = Placement;
  m.placementInvMatrix = PlacementInv;
  m.frameMatrix = Frame;
  m.frameInvMatrix = FrameInv;
  m.isLatheWP = WPSpinsPart;
  m.getWPDef = WPDefRequired;
  m.getWPName = WPName;
  m.wpFirstLinAxis = WPFirstLinAxis;
  // Asks for two axes only, without defaults; WPRotAxesHook leaves both choices to its caller.
  m.wpAxisMap = [](int32_t wp, int32_t* first, int32_t* second) { return GetWPRotAxes(wp, first, second, nullptr, false); };
  m.wpAxisLocation = [](int32_t wp, int32_t axis, TPt3d* point) {
    TPt3d p;
    // The axis is checked before its position is asked for, and point is written only when both
    // succeed.
    if (!WPHasRotAxis(wp, axis) || !GetWPRotAxisPos(wp, axis, p)) return false;
    *point = p;
    return true;
  };
  m.wpAxisDirection = [](int32_t wp, int32_t axis, TPt3d* direction) {
    TPt3d d;
    if (!WPHasRotAxis(wp, axis) || !GetWPRotAxisDir(wp, axis, d)) return false;
    *direction = d;
    return true;
  };
  m.buildWPTable = BuildTables;
  m.tgExists = TGExistsHook;
  m.tgMinToolPos = TGMinPos;
  m.tgMaxToolPos = TGMaxPos;
  m.tgUsesStoredToolID = TGUseToolID;
  m.tgPosChangesTools = TGPosChanges;
  m.tgToolPosSingleOrient = TGPosSingleOrient;
  m.tgBackend = TGBackendHook;
  m.tgLinAxisMask = TGLinMask;
  m.tgSingleWP = TGSingleWP;
  m.wpLinAxisMask = WPLinMask;
  m.tgPosAllowsLatheSubPos = TGAllowLatheSubPos;
  m.tgPosAllowsMillSubPos = TGAllowMillSubPos;
  m.isLathePart = MachDefQuery::LathePart;
  m.hasLiveTooling = MachDefQuery::HasLiveTooling;
  m.machineHasRotaryAxis = MachDefQuery::MachineHasRotaryAxis;
  m.isMultiTaskMachine = MachDefQuery::IsMultiTaskMachine;
  m.tg1ShankSize = MachDefQuery::GetTG1ShankSize;
  m.zeroBaseOffsets = UsesBaseOffset;
  m.tgCount = TGTableCount;
  m.tgToolPosSpinsTool = TGPosSpinsTool;
  m.machineLinAxisMask = MachineLinMask;
  m.wpMaxID = [] { return GetWPMaxID(the_machine_def); };  // the definition's byte that makes every base offset 0
  SetMachineDefHooks(m);
  InstallToolFrameSeam();

  // Shrink wrap stores its boxes in the work pieces' own frames (CS 0).
  ShrinkWrapHooks wrap = GetShrinkWrapHooks();
  wrap.setStockBox = [](int32_t wp, const CBox3d& box) { return SetWPStockBox(wp, 0, box); };
  // Here box must not be null, unlike in StockBoxOfCS, where it is optional.
  wrap.getStockBox = [](int32_t wp, CBox3d* box) { return GetWPStockBox(wp, 0, *box); };
  wrap.hasInitialStock = WPHasInitialStock;
  wrap.isShown = [](int32_t wp) { return IsWPShown(wp, true); };
  SetShrinkWrapHooks(wrap);

  // This table is held by reference, so the assignments act at once and no Set call follows.
  MachDefTableHooks& t = GetMachDefTableHooks();
  t.buildTGTable = BuildTGTable;
  t.wpFirstRotAxisDir = WPFirstDirHook;
  t.wpRotAxes = WPRotAxesHook;
  // A machine change only empties the park sets; StepBuildTG reads them again.
  t.machineChanged = ClearParkSets;

  OpServiceHooks ops = GetOpServiceHooks();
  ops.getTGFlow = TGFlow;
  ops.wpPartOffsetZ = PartOffsetZ;
  ops.flowCount = MachDefQuery::FlowCount;
  ops.allowNegSideTurn = AllowNegSideTurn;
  SetOpServiceHooks(ops);

  StepperServices steps = GetStepperServices();
  steps.TGSupportsTCP = TGSupportsTCPOf;
  steps.GetWPAxisDirSign = WPAxisDirSign;
  SetStepperServices(steps);
  // Installed after SetStepperServices because these are stepper services too: setting the copy
  // fetched earlier would put back the old entries over them.
  InstallRotarySolutionServices();
  InstallWPAxisCSService();

  StockFitHooks stock = GetStockFitHooks();
  stock.stockBoxOfCS = StockBoxOfCS;
  SetStockFitHooks(stock);
  ShapeServiceHooks shapes = GetShapeServiceHooks();
  shapes.stockBoxOfCS = StockBoxOfCS;
  SetShapeServiceHooks(shapes);

  // The flow knows the steps by these names. BuildWPTable has to run before LoadMachineComponents,
  // whose step also reads park sets that need the work pieces.
  RegisterPartFlowStep("StoreMachineCustomSettings", StepSaveWPToApp);
  RegisterPartFlowStep("StoreTurretGroupSettings", StepSaveTGToApp);
  RegisterPartFlowStep("BuildWPTable", StepBuildWP);
  RegisterPartFlowStep("LoadMachineComponents", StepBuildTG);
  RegisterPartFlowStep("SaveWorkpieceRecords", StepSaveWP);
  RegisterPartFlowStep("SaveTurretGroupHolders", StepSaveTG);
  RegisterPartFlowStep("StoreUserParkSets", StepStoreParkSets);
}
