#pragma once
// What the operation table, the process list and the process groups need of subsystems that
// sit above them or are not built yet: tools, the undo manager, plug-in events and custom
// operation types, tile lists and selection listeners, the simulation and the geometry window.
// The owners fill these hooks at start-up; an empty hook gives the neutral answer noted beside
// it (the wrappers below apply it). The four plug-in hooks fall back on the registries of
// services/ (event lists, custom type callbacks, custom data descriptors).
#include "platform/types.h"

#include <cstdint>

// A group resource its owner writes itself when the process group is saved.
using GroupResWriter = void (*)(int16_t group);
struct OwnGroupRes {
  ResType type;
  GroupResWriter write;
};
constexpr int kOwnGroupResCount = 4;

struct OpServiceHooks {
  // Plug-in event callbacks by number: calls them with (a, b); answer (may be null) receives the
  // last non-zero answer. Result: whether callbacks exist. Empty: none exist.
  bool (*callEventCallbacks)(int32_t event, int32_t a, int32_t b, int32_t* answer) = nullptr;
  // Callbacks of one custom operation type name. Result: whether one was found. Empty: none.
  bool (*customTypeEvent)(const char* name, int32_t event, int32_t a, int32_t b,
                          int32_t* answer) = nullptr;
  // Whether a custom operation type of that name has callbacks. Empty: false.
  bool (*isCustomTypeRegistered)(const char* name) = nullptr;
  // Reads a 4-byte field of a custom data block through its registered description.
  // Empty: no description is known (false).
  bool (*readCustomField)(const char* description, const char* field, const uint8_t* block,
                          int32_t size, int32_t* out) = nullptr;

  // Tools. Empty: status 2 (ready) for a tool number above 0, else 0; turret group 0; flow 0.
  int32_t (*getToolStatus)(int32_t tool) = nullptr;
  int32_t (*getToolTG)(int32_t tool) = nullptr;
  int32_t (*getTGFlow)(int32_t tg) = nullptr;
  // Tool types and sizes (the tool class, GetToolType, is the steppers' StepSvc::GetToolType).
  // Empty: type 0, lathe kind 0, every size and
  // offset number 0, so no tool-relative value is converted and no lathe tool is refused.
  int32_t (*getToolKind)(int32_t tool) = nullptr;        // the tool's own type code (10 tap ...)
  int32_t (*getLTlType)(int32_t tool) = nullptr;         // lathe tool kind (10 groove, 16 utility)
  double (*getMTlRad)(int32_t tool) = nullptr;           // cutting radius
  double (*getMTlRadAtZero)(int32_t tool) = nullptr;     // radius at height 0
  double (*getMTlCornerRad)(int32_t tool) = nullptr;
  double (*getMTlThreadPitch)(int32_t tool) = nullptr;
  // Mill tool changes (kind 1 flat end mill, 2 ball; radius; corner radius). Empty: nothing
  // changes.
  void (*setMTlType)(int32_t tool, int32_t kind) = nullptr;
  void (*setMTlRad)(int32_t tool, double radius) = nullptr;
  void (*setMTlCornerRad)(int32_t tool, double radius) = nullptr;
  void (*getLTlTipSize)(int32_t tool, double* width, double* radius) = nullptr;
  int32_t (*getToolCRCOffset)(int32_t tool) = nullptr;
  int32_t (*getToolLenOffset)(int32_t tool) = nullptr;
  // Which side a lathe tool cuts from (X plus). Empty: false.
  bool (*getLTlCutXPlus)(int32_t tool) = nullptr;
  // The spindle direction of a tool in work piece wp (a lathe tool's depends on the side the
  // operation turns on). Empty: 0.
  int32_t (*getToolSpindleDir)(int32_t tool, int32_t wp, bool negSide) = nullptr;
  // Machine: number of flows (empty: 1); turning on the negative X side allowed (empty: false).
  int32_t (*flowCount)() = nullptr;
  // The machine definition offers rotary positioning (a cached capability). Empty: false.
  bool (*offersRotaryPositioning)() = nullptr;
  bool (*allowNegSideTurn)() = nullptr;
  // Whether a lathe utility operation may move its tool. Empty: false.
  bool (*opMayMoveTool)(int16_t op) = nullptr;

  // Kind of the latest undoable action. Empty: the undo manager's (a test may force a kind).
  int32_t (*lastUndoKind)() = nullptr;

  // Work piece 1's Z part offset. Empty: 0.
  double (*wpPartOffsetZ)() = nullptr;
  // User attribute sets: a duplicate of set id (-1 stays -1). Empty: the same id.
  int32_t (*dupAttrSet)(int32_t id) = nullptr;

  // Tile lists and windows. Empty: nothing is redrawn or marked.
  void (*markTileStructureChanged)() = nullptr;
  void (*refreshOpTile)(int16_t op) = nullptr;
  void (*forgetOpTile)(int16_t op) = nullptr;  // clears selection/anchor flags of a killed op
  void (*resetOpTileList)() = nullptr;
  void (*refreshProcessTile)(int16_t n) = nullptr;
  void (*notifySelectionListeners)(int32_t list, int32_t change, int32_t item,
                                   int32_t value) = nullptr;
  void (*refreshGeoWindow)() = nullptr;
  void (*setRenderCurrent)(int16_t slot) = nullptr;
  void (*setInWinDialog)(bool on) = nullptr;

  // Simulation, synchronisation, clearances. Empty: nothing.
  void (*noteSimOpListChanged)() = nullptr;
  void (*refreshSimOpStates)() = nullptr;
  void (*recalcMaxOpSync)() = nullptr;
  // The lathe clearance calculation (filled by the lathe toolpaths): a request, full or not,
  // and the run that brings the values up to date.
  void (*triggerClearanceRecalc)(int32_t full) = nullptr;
  void (*autoCalcClearances)() = nullptr;
  void (*clearSavedProgItrState)() = nullptr;

  // Process groups. Empty: nothing restored; no list content; no process dialog; no stamp.
  void (*restoreGroupSelection)(int16_t group) = nullptr;
  // Content of a group list resource of the given type (a new handle the caller owns), or null.
  Handle (*buildGroupList)(ResType type) = nullptr;
  // The group resources their owners write themselves, in the order a group save writes them
  // (see SetOwnGroupResWriter). Empty slot: that resource is not written.
  OwnGroupRes ownGroupRes[kOwnGroupResCount] = {
      {FourCC("pslc"), nullptr}, {FourCC("ptru"), nullptr}, {FourCC("pftx"), nullptr}, {FourCC("pshd"), nullptr}};
  void (*resetThroughData)() = nullptr;
  void (*clearSolidOutlineState)() = nullptr;
  bool (*processDialogsOpen)() = nullptr;
  bool (*isRedoAllRunning)() = nullptr;
  void (*stampOpEngineVersion)(uint8_t* info) = nullptr;
};

void SetOpServiceHooks(const OpServiceHooks& hooks);
const OpServiceHooks& GetOpServiceHooks();

// Puts the owner's writer into the slot of its resource type: one writer per type, so a start-up
// run twice in one process sets the same writer again and the save still writes it once. False
// (nothing set) for a type the group save has no slot for.
bool SetOwnGroupResWriter(OpServiceHooks& hooks, ResType type, GroupResWriter writer);
// The writer in the slot of that type, or null.
GroupResWriter OwnGroupResWriter(const OpServiceHooks& hooks, ResType type);

// Selection-listener list codes: the process list is 1; the operation tile list has its own.
constexpr int32_t kProcessListCode = 1;
constexpr int32_t kOpTileListCode = 2;

// Wrappers with the neutral answers.
bool OpCallEventCallbacks(int32_t event, int32_t a, int32_t b, int32_t* answer);
bool OpCustomTypeEvent(const char* name, int32_t event, int32_t a, int32_t b, int32_t* answer);
bool IsCustomOpTypeRegistered(const char* name);
// The lathe clearance calculation through its slots: nothing while they are empty.
void CallTriggerClearanceRecalc(int32_t full);
void CallAutoCalcClearances();
bool OpReadCustomField(const char* description, const char* field, const uint8_t* block,
                       int32_t size, int32_t* out);
int32_t GetToolStatus(int32_t tool);
int32_t GetToolTG(int32_t tool);
int32_t GetTGFlow(int32_t tg);
int32_t GetToolType(int32_t tool);  // 0 mill, 1 lathe, 99 none
int32_t GetToolKind(int32_t tool);
int32_t GetLTlType(int32_t tool);
double GetMTlRad(int32_t tool);
double GetMTlRadAtZero(int32_t tool);
double GetMTlCornerRad(int32_t tool);
double GetMTlThreadPitch(int32_t tool);
void SetMTlType(int32_t tool, int32_t kind);
// Set only when it differs.
void SetMTlRad(int32_t tool, double radius);
// A negative radius is ignored.
void SetMTlCornerRad(int32_t tool, double radius);
void GetLTlTipSize(int32_t tool, double* width, double* radius);
int32_t GetToolCRCOffset(int32_t tool);
int32_t GetToolLenOffset(int32_t tool);
bool GetLTlCutXPlus(int32_t tool);
int32_t GetToolSpindleDir(int32_t tool, int32_t wp, bool negSide);
int32_t FlowCount();
// Exported by name to the dialog modules as well (an int, as they read it).
extern "C" int32_t qv_AllowNegSideTurn();
int32_t GetLastUndoKind();
double GetWP1PartOffsetZ();
void MarkTileStructureChanged();
void OpNotifySelectionListeners(int32_t list, int32_t change, int32_t item, int32_t value);

// Undo kinds under which a record is copied before its first change in the action.
bool IsCopyOnWriteUndoKind(int32_t kind);       // operations: 3, 4, 5, 6, 20, 27
bool IsProcessCopyOnWriteKind(int32_t kind);    // processes: 3, 4, 7, 8, 16
