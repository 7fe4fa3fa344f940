#pragma once
// What kind of operation a number holds, and the small rules built on it: synchronisation
// output, the toolpath attribute cache, the rotary-head override records, the kind predicates,
// the operation tile menu, deleting an operation with its dependents and depths from feature
// attributes. All answer false (or their neutral value) for a number without an operation.
#include "document/op_info.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

class CPath;
class CFeature;
struct MenuInfo;
using MenuHandle = MenuInfo**;

// ---- Services of neighbouring subsystems --------------------------------------------------------
// Filled by their owners at start-up; an empty member gives the neutral answer beside it.
struct OpKindHooks {
  // The parent operation of op (0 none) and the parent a child operation names (0 none).
  int16_t (*isParentOp)(int16_t op) = nullptr;
  int16_t (*isChildOp)(int16_t op) = nullptr;
  // The operation last clicked in the synchronisation chart: -1.
  int16_t (*syncChartOp)() = nullptr;
  // The operation whose tile in the operation tile window holds the point: -1.
  int16_t (*opAtTilePoint)(int32_t h, int32_t v) = nullptr;
  // Redraws op's tile in the operation tile list after its utility-text marks changed (its
  // tile when its row is visible, the edge tiles when it is just outside): nothing.
  void (*invalOpTile)(int16_t op) = nullptr;
  // Tile rows and operation numbers of the operation tile list: the row is the number.
  int16_t (*tileRowToIndex)(int32_t row) = nullptr;
  // Menu item 2 of the operation tile menu allowed for op's tool: true.
  bool (*isOpMenuItem2Allowed)(int16_t op) = nullptr;
  // The list-manager module's items of the tile menu; its answer. Empty: nothing added, 0.
  int32_t (*appendListManagerItems)(MenuHandle menu, int32_t menuId, int32_t row) = nullptr;
  // The operation-modifier manager has modifiers: false.
  bool (*hasOpModifiers)() = nullptr;
  // The macro name of op's custom drill cycle; false when the call fails.
  bool (*customCycleMacroName)(int16_t op, std::string* name) = nullptr;
  // The tool cuts from the X minus side: false.
  bool (*toolCutsXMinus)(int32_t tool) = nullptr;
  // The hole recognition module is loaded: false.
  bool (*holeModuleLoaded)() = nullptr;
  // User attributes of the feature-colour display: the feature ids of its attribute list (empty)
  // and the value of a named attribute on a feature (false: none).
  void (*featureAttrList)(std::vector<int32_t>* features) = nullptr;
  bool (*findAttOnFeature)(const std::u16string& name, int32_t feature, double* value) = nullptr;
  // The operation whose tile in the operation tile window lies under the mouse: -1.
  int16_t (*opUnderMouse)() = nullptr;
  // The operation-modifier manager's plug-in information entry: nothing is called.
  int32_t (*opModifierManagerInfo)(int32_t selector, int32_t value, int32_t op) = nullptr;
};
void SetOpKindHooks(const OpKindHooks& hooks);
const OpKindHooks& GetOpKindHooks();

// The machine's drill-cycle list: the drill cycles of the current machine definition that can
// run, in its order and numbered from 1, rebuilt whenever the machine changes (the process
// dialogs' pop-ups and the custom drill cycle interface fill it; the checks of processes and
// operations ask it whether a cycle is available). Each entry is a cycle type with its menu name
// and, for a custom cycle (14), the macro name it runs; names keep at most 63 characters.
struct CustomDrillCycle {
  int32_t type = 0;
  std::string name;
  std::string macro;
};
inline constexpr size_t kDrillCycleNameMax = 63;
void RegisterCustomDrillCycle(int32_t type, const std::string& macroName, const std::string& name = {});
void ClearCustomDrillCycles();
int32_t CountCustomDrillCycles();
// Entry `number` (1-based); null outside 1 to the count.
const CustomDrillCycle* GetCustomDrillCycle(int32_t number);
// The number of the first entry of that type (for type 14 only one whose macro name is equal,
// case-sensitive); -1 when none is.
int32_t FindCustomDrillCycle(int32_t type, const std::string& macroName);
// Cycle types 6 to 11 and 14 are custom cycles; the rest are standard.
bool IsStdDrillCycle(int32_t type);

// ---- Small services of the operation checks ------------------------------------------------------
bool GetOpCustomFlag(int16_t op, const char* name);  // a 4-byte custom value, false when absent
bool OpMayMoveTool(int16_t op);                      // "MovesTool", else "AllowTool"
// Carriage returns not followed by a line feed in a zero-terminated UTF-16 text.
int32_t CountLoneCRs(const char16_t* text);
int32_t CountLoneCRs(Handle text);
void CollectSiblingUtilityOps(int16_t op, std::vector<int16_t>& list);
void CollectChildOps(int16_t op, std::vector<int16_t>& list);
// Appends the operation-modifiers item when the modifier manager has any; returns its item
// number, 0 when none was added.
int16_t AddOpModifiersMenuItem(MenuHandle menu);
int16_t GetOpModifiersMenuItem();
// The tile menu's operation-modifiers item: hands op (-1: the operation whose tile lies under the
// mouse) to the modifier manager and answers true; false for any other item.
bool HandleOpModifiersCommand(int16_t item, int32_t ignored, int16_t op);

// Path-attribute probes: from element `from` on, the index of the first element of a type
// (-1 none) and of the first five-axis move (-1 none).
int32_t FindFirstFeatureOfType(CPath& path, int32_t from, int32_t type);
int32_t FindFirstFiveAxisMove(CPath& path, int32_t from);
bool IsOpFiveAxisMove(const CFeature& f);

// ---- Synchronisation, attributes, overrides ---------------------------------------------------------
bool IsOpSyncOutput(int16_t op, int32_t channel);
// Single attribute bits: 1 tool-axis elements, 2 splines, 4 control code 55, 16 control code 6,
// 32 tool axes that are not +Z. Read once from the toolpath and cached in the record.
bool OpPathHasAttr(int16_t op, int32_t bit);
bool GetOpRotHeadInterOpOverrides(int16_t op, uint8_t* out44);
bool GetOpRotHeadIntraOpOverrides(int16_t op, uint8_t* out44);

// ---- Kind predicates ---------------------------------------------------------------------------------
bool IsOpSpecialDrill(int16_t op);
bool IsOpStdMillDrill(int16_t op);
bool IsOpSpecialDrillOrMarked(int16_t op);
bool IsAutoClearanceOp(int16_t op);
bool InfoLFlagA(const trOpInfo& info);
bool OpLFlagA(int16_t op);
bool InfoLFlagB(const trOpInfo& info);
bool OpLFlagB(int16_t op);
bool OpHasPathWorkgroup(int16_t op);
int16_t GetOpPathWorkgroup(int16_t op);  // -1 for lathe records and kind 5
bool OpFlagC(int16_t op);
bool OpInfoBitsClear(int16_t op);
bool DrillOpHasCutSibling(int16_t op);

bool IsOpThreadMill(int16_t op);
bool IsOpMillHoleKind(int16_t op);
bool IsOpWorkgroupPathKind(int16_t op);
bool OpToolUsable(int16_t op);
bool GetOpCutDirFlag(int16_t op);
bool IsOpDrillCycleAvailable(int16_t op);
bool InfoUsesSolidGeometry(const trOpInfo& info);
bool AnyDoneOpHasPath();
bool AnyListedOpExists(const std::vector<int16_t>& ops);

// ---- Tile menu ----------------------------------------------------------------------------------------
std::string GetOpCustomCycleMacroName(int16_t op);
// A click point in the operation tile window; v = -1 means a click without a point.
int16_t OpAtTilePoint(int32_t h, int32_t v);
void SetOpMenuTarget(int16_t op);
int16_t GetOpMenuTarget();
int32_t UpdateOpTileMenu(MenuHandle menu, int32_t menuId, int32_t row);
void KillOpWithDependents(int16_t op);

// Fills depth fields of a record from user attributes on features (-1: every feature of the
// attribute list). True when a depth was set.
bool ApplyFeatureAttrDepths(trOpInfo& info, int32_t feature);
