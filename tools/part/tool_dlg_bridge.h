#pragma once
// The program's side of the tool dialog. The dialog itself is a plug-in module ("cutterui.so")
// that the plug-in host loads like any other; the bridge finds it among the loaded plug-ins,
// sends it numbered messages through its "getinfo" entry and answers the requests it sends back
// through the callback registered with message 4096. The dialog keeps no tool data the program
// relies on: every field it shows is read from the current tool when it asks, and every change
// is written into the tool when it reports one. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

// Messages to the dialog besides those of tools/part/tool_events.h.
enum : int32_t {
  kToolDlgRegister = 4096,    // wparam: the request callback
  kToolDlgGetField = 4099,    // wparam field code, data a double the dialog fills
  kToolDlgSetField = 4100,    // wparam field code, data the value the dialog shows
  kToolDlgTileOpened = 4103,  // a tile was opened while the dialog was open
  kToolDlgIdle = 4107,
  kToolDlgWindow = 4110,       // data: 16 bytes, the dialog's window in the second 8
  kToolDlgSimPreview = 4114,   // both handled by the host, never forwarded
};

// Requests from the dialog (the callback of 4096).
enum : int32_t {
  kToolReqInfo = 4097,
  kToolReqAction = 4098,
  kToolReqGetField = 4099,
  kToolReqSetField = 4100,
  kToolReqOpened = 4101,
  kToolReqFieldEdited = 4111,
  kToolReqIsLastEdited = 4112,
};

// Kinds of message 4108.
enum : int32_t {
  kRefreshAll = 0,
  kRefreshToolChanged = 1,
  kRefreshField = 2,
  kRefreshToolID = 3,
  kRefreshUnits = 4,
  kRefreshMayRecompute = 5,
  kRefreshAroundUpdate = 6,
  kRefreshLatheGeometry = 8,
};

using ToolDlgRequestProc = int64_t (*)(int32_t request, int32_t a, void* data);
// The request callback handed to the plug-in with 4096.
int64_t ToolDlgRequest(int32_t request, int32_t a, void* data);

// What the bridge asks of the windows, the process dialogs and the modules above it. Empty
// hooks: nothing is closed, redrawn or told, and no holder definition gives an orientation.
struct ToolDlgBridgeHooks {
  void (*closeWindow)(int32_t window) = nullptr;     // windows 80 and 81
  void (*refreshToolTile)(int32_t tool) = nullptr;   // the tool list's tile
  void (*refreshOpTile)(int32_t op) = nullptr;
  void (*refreshProcessTile)(int32_t process) = nullptr;
  // The tab of the process selected in the process list, when it uses the tool.
  void (*refreshProcessTabs)(int32_t tool) = nullptr;
  void (*refreshSyncChart)() = nullptr;
  // An open hole wizard's tool data changed.
  void (*markWizardToolChanged)() = nullptr;
  // The simulation preview's message procedure; empty: absent.
  int64_t (*simPreview)(int32_t message, int64_t a, int64_t b) = nullptr;
  // The orientation the holder definitions of the tool's turret group give it for its holder
  // type (lathe) or its group (mill), -1 when they give none; and the definitions told of the
  // tool's choice.
  int32_t (*holderDefOrientation)(int32_t tool) = nullptr;
  void (*updateHolderDefs)(int32_t tool) = nullptr;
  // The custom holder solid of a mill tool dropped (the shape flag set).
  void (*dropHolderSolid)(int32_t tool) = nullptr;
  // The names of the tool's intermediate-tooling positions.
  void (*itPositionNames)(int32_t tool, std::vector<std::u16string>* names) = nullptr;
  // The tool's intermediate-tooling position name set.
  void (*setITPositionName)(int32_t tool, const std::u16string& name) = nullptr;
  // The turret group's name (the machine definition's); empty: no name.
  std::string (*turretGroupName)(int32_t tg) = nullptr;
  // The turret group's B zero (degrees) and whether its B direction is reversed; empty: 0 and
  // not reversed.
  double (*turretGroupBZero)(int32_t tg) = nullptr;
  bool (*turretGroupReversedB)(int32_t tg) = nullptr;
  // The description of a lathe tool and its holder the holder summary shows (position and count
  // of its holder in the lathe list); empty: no text.
  void (*latheToolDescription)(int32_t tool, int32_t position, int32_t count,
                               std::string* text) = nullptr;
  // The machine definition's flag that hides the part information window's machine items;
  // empty: not set.
  bool (*machineItemsHidden)() = nullptr;
  // The dialog opened on a lathe tool: its holder questions (the lathe dialogs' holder checks).
  void (*latheToolOpened)(int32_t tool) = nullptr;
};
void SetToolDlgBridgeHooks(const ToolDlgBridgeHooks& hooks);
const ToolDlgBridgeHooks& GetToolDlgBridgeHooks();

class ToolDlgBridge {
 public:
  // -2 not looked for yet, -1 looked for and not loaded, else the plug-in's index.
  int32_t PlugInIndex() const { return plugIn_; }
  // Looks for the plug-in on the first run; on later runs closes what an open dialog showed.
  void Connect();
  // The host's message procedure (SetToolDialogHost): a few messages are handled here, every
  // other one goes to the plug-in unchanged; 0 without a plug-in.
  static intptr_t HandleMessage(int32_t message, intptr_t wparam, void* data);
  void SetHolderPicking(bool on, uint8_t value);
  bool HolderPicking() const { return picking_; }
  uint8_t HolderPickValue() const { return pickValue_; }
  // Whether window is the dialog's; an open dialog is then reloaded (4101 with 2).
  bool IsDialogWindow(void* window);

  // The tool the plug-in was handed when the dialog opened, -1 while it is closed.
  int32_t dialogTool = -1;
  // The holder choice shown for the current tool, -1 when none is known.
  int32_t holderChoice = -1;
  bool holderWindowOpen = false;
  // Lathe tools: set when the tool is not tied to an insert-database index.
  bool latheDBFlag = false;
  // Set when the edited tool lacks the shape its holder is drawn from (told after the dialog
  // opened on a lathe tool).
  bool toolLacksShape = false;
  int32_t lastEditedField = -1;
  // The edit order of the three dependent dimensions (flute length 46, diameter 85, tip
  // diameter 48) and which of them is computed: always exactly one.
  int32_t editOrder[3] = {46, 85, 48};
  int32_t computedField = 48;

  void ResetEditOrder();
  // Back to the start of a run (tests; the part closed).
  void Reset();

 private:
  int32_t plugIn_ = -2;
  bool picking_ = false;
  uint8_t pickValue_ = 0;
};

ToolDlgBridge& GetToolDlgBridge();
// Installs HandleMessage as the tool-dialog host (start-up).
void InstallToolDlgBridge();
// Sends a message to the plug-in through the host; 0 without one.
int64_t SendToolDlg(int32_t message, intptr_t wparam, void* data);
// 4108 with a kind and a value.
void RefreshToolDlg(int32_t kind, intptr_t value = 0);

// The holder choice of the current tool's holder type (0 to 6, see the host's table).
int32_t GetHolderChoice();
void SetHolderChoice(int32_t choice, bool quiet);
// A lathe tool matched against the lathe holder list (the match made the current index); a
// matched holder gives the tool its insert angle. False when none matches.
bool MatchLatheHolderAngle(int32_t tool);

// The tool list's handler of an opened tile: a tool is made on an empty tile, the tool becomes
// current and the dialog opens on it (or is told of it when it is open). Tool event 0 comes
// first and may take the opening (a non-zero answer); a caller that has sent it already passes
// eventSent.
void OpenToolTile(int32_t tool, bool eventSent = false);

// Information (4097) and action (4098) requests for the current tool.
int64_t GetToolInfoForDlg(int32_t code, void* record);
int64_t SetToolInfoFromDlg(int32_t code, void* record);
// Action 18: a mill tool's options on or off; a lathe tool's database flag, with the values it
// brings.
void SetToolDlgOptions(int32_t tool, bool on);
// Requests 4099 and 4100: one field of the current tool.
int64_t GetToolFieldForDlg(int32_t code, void* record);
int64_t SetToolFieldFromDlg(int32_t code, void* record);
// The dependent dimensions of tapered tools after an edit of code (-1: no new edit).
void UpdateDependentDims(int32_t tool, int32_t code);
// Request 4111: the user finished editing a field.
void OnToolFieldEdited(int32_t code);
