#pragma once
// Questions about a machine definition (is it a lathe, has it live tooling or a rotary axis,
// its kind code) and the program-wide current definition `the_machine_def`, whose most asked
// answers are cached until the machine changes.
#include "machine/def/mach_def.h"

#include <cstdint>
#include <string>
#include <vector>

// The current machine definition. Replace it only through SetCurrentMachineDef.
extern CMachDef the_machine_def;

// Copies def into the_machine_def, clears the query cache and rebuilds the work-piece table
// (BuildWPTable) and the turret-group table (MachDefTableHooks::buildTGTable).
void SetCurrentMachineDef(const CMachDef& def);
// The definition as SetCurrentMachineDef last took it, without the part's park values that
// were applied to the_machine_def since.
const CMachDef& GetMachineSourceDef();

// What the work-piece and turret-group code answers for these queries; that code fills the
// hooks. Empty: no turret-group table to rebuild, no work piece has a rotary-axis chain.
struct MachDefTableHooks {
  void (*buildTGTable)() = nullptr;
  // The direction of the head of the work piece's rotary-axis chain; false when there is none.
  bool (*wpFirstRotAxisDir)(int32_t wp, TPt3d* dir) = nullptr;
  // The first three entries of the work piece's rotary-axis order, -1 where the chain is shorter.
  bool (*wpRotAxes)(int32_t wp, int32_t* first, int32_t* second, int32_t* third, bool withDefaults) = nullptr;
  // Told before the tables are rebuilt for a new current definition.
  void (*machineChanged)() = nullptr;
};
MachDefTableHooks& GetMachDefTableHooks();

// ---------------------------------------------------------------------------------------------
// On any definition (never cached)

bool IsLatheMachine(const CMachDef& d);  // some work piece spins the part
int32_t CountSpinningWPs(const CMachDef& d);
// The ids of the spinning work pieces in definition order (the list is replaced).
void GetSpinningWPIDs(const CMachDef& d, std::vector<int32_t>& ids);
int32_t GetAxisCount(const CMachDef& d);  // axis nodes, a tool-change axis included
bool HasRotaryAxis(const CMachDef& d);
bool HasRotaryAxisIndex(const CMachDef& d, int index);
bool AnyTGSpinsTool(const CMachDef& d);
bool HasLiveTooling(const CMachDef& d);
bool MachineHasRotaryAxis(const CMachDef& d);
bool IsRotaryHeadMachine(const CMachDef& d);
bool HasRotaryWrap(const CMachDef& d);
double GetTG1ShankSize(const CMachDef& d);  // metres; 0 without turret group 1
int32_t GetTGMaxID(const CMachDef& d);
int32_t GetWPMaxID(const CMachDef& d);
bool IsMultiTaskMachine(const CMachDef& d);
bool NeedsToolPosIDs(const CMachDef& d);
int32_t GetMachineKind(const CMachDef& d);
bool GetMachSimModelFilename(const CMachDef& d, std::string& out);  // true when not empty
bool GetDefPostFilename(const CMachDef& d, std::string& out);       // true when not empty
bool AxisDefIsType(const CNodeDef* node, int type);
bool AxisDefMatches(const CNodeDef* node, int type, int index);
// The two lathe options the posting set-up turns on for lathe parts.
void SetLatheMachineFlags(CMachDef& d);

// ---------------------------------------------------------------------------------------------
// On the_machine_def

// The cached answers. The lower layers ask the same questions under these names through their
// machine seams (geometry/machine_def_seam.h, document/op_services.h), which the machine
// subsystem points here.
namespace MachDefQuery {
bool LathePart();
bool HasLiveTooling();
bool MachineHasRotaryAxis();
bool IsMultiTaskMachine();
double GetTG1ShankSize();
int32_t FlowCount();
}  // namespace MachDefQuery

bool IsRotaryHeadMachine();  // cached
bool HasRotaryWrap();        // cached
bool NeedsToolPosIDs();      // cached
bool IsPlainLathe();         // a lathe part without live tooling
int32_t GetAxisCount();
int32_t GetTGMaxID();
int32_t CountSpinningWPs();
void GetSpinningWPIDs(std::vector<int32_t>& ids);
int32_t GetMachineKind();
bool HasRotaryAxisIndex(int index);
bool HasExtToolChange();
bool IsGeneric();
bool RotaryAxisLimitsEnabled();
bool SmartInteropClearance();
bool AllowNegSideTurn();
bool AllowBackSideTurn();
// Whether the current definition has an axis of a kind: kinds 0, 1 and 2 are the rotary A, B and
// C axes (1 is what the lathe dialogs ask: a B axis to tilt the tool); other kinds have none.
bool HasMachineAxisKind(int32_t kind);
bool UsesBaseOffset();
bool GetKindFlag();
bool MachDefHasExtras();
bool WPFirstRotAxisIsB(int32_t wp);
int GetNodeParentIndex(const CNodeDef* node);  // -1 at the top or without a parent node
int32_t qv_GetMachDef(CMachDef** out);        // 0; -1 without an out pointer
// The park mode of one axis (0 X, 1 Y, 2 Z) of the tool-change park location of a work piece
// and turret group (mode 3 to start with): the user's mode when the part set one, else the
// machine's; false when the group cannot reach the work piece or no location answers
// (machine/workpieces/park_positions.cpp).
bool GetParkAxisMode(int32_t wp, int32_t tg, int32_t axis, int32_t& mode);
// The machine definition's park flag (its rotary-park byte, which the park moves between
// operations read too): park moves are shown in the toolpath display and the cut-part render
// without asking the park location.
bool GetMachineParkFlag();
// The current machine definition's tool-position override option (read every time).
bool MachDefToolPosOverride();
void ResetMachDefQueryCache();
