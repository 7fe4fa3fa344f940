/*
 * Carries numbered messages between the program and the tool dialog plug-in, and applies holder
 * choices to the current tool. Outgoing messages run from SendToolDlg through the installed host
 * procedure to HandleMessage, which acts on some itself and forwards the rest to the plug-in.
 * Requests come back through ToolDlgRequest. Both directions share one ToolDlgBridge and one set
 * of hooks. InstallToolDlgBridge must run before any message can arrive, and Connect must have
 * found the plug-in before one is forwarded; until then the answer is 0.
 */
#include "tools/part/tool_dlg_bridge.h"

#include <algorithm>
#include <cctype>

#include "document/operations.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/path_tables.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/plugin_lookup.h"
#include "tools/catalogue/insert_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/holders/tool_holders.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_checks.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_table.h"

using namespace QVTools;

namespace {

constexpr const char* kDialogModuleName = "cutterui.so";
constexpr int16_t kAlertList = 911;
constexpr int16_t kCannotEditItem = 87;

ToolDlgBridgeHooks gHooks;

void IdleTick(int32_t) { SendToolDlg(kToolDlgIdle, 0, nullptr); }

// The module's name counts at the start of the path or right after a separator; letters before
// it ("mycutterui.so") make another module.
bool NamesDialogModule(std::string path) {
  // The cast to unsigned char matters: tolower is undefined for the negative values that non-ASCII
  // path bytes can have as plain char.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // The search goes on after a hit that fails the separator test. In "/mycutterui.so/cutterui.so"
  // the hit at 3 follows a 'y' and is passed over, and the one at 15 follows a '/' and counts.
  for (size_t at = path.find(kDialogModuleName); at != std::string::npos;
       at = path.find(kDialogModuleName, at + 1)) {
    if (at == 0 || path[at - 1] == '/' || path[at - 1] == '\\') return true;
  }
  return false;
}

// CallToolCallBacks messages the dialog host even for an empty row, so the count test here also
// spares the dialog the event when no callback is hooked.
void AnnounceIfHooked(int32_t event, int32_t tool, void* data) {
  if (CountToolCallBacks(event) > 0) CallToolCallBacks(event, tool, data);
}

// Tool event 3 with one int32.
void HolderWindowEvent(int32_t value) {
  int32_t data = value;
  CallToolCallBacks(3, GetCurrentToolNumber(), &data);
}

// The event carries 0x30001 when the window is already open, whatever view says; otherwise 1 for
// view and 0 for not.
void OpenHolderWindow(bool view) {
  ToolDlgBridge& b = GetToolDlgBridge();
  HolderWindowEvent(b.holderWindowOpen ? 0x30001 : (view ? 1 : 0));
  b.holderWindowOpen = true;
}

void ClearHolderOutline(int32_t tool) {
  const int32_t cell = GetToolCellIndex(tool);
  if (cell >= 0) DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
}

// Lathe holder types by choice 0 to 4.
constexpr int32_t kLatheHolderOfChoice[5] = {4, 2, 3, 0, 1};

// Choices 5 and 6 only open the holder window: the tool and the stored choice stay as they were,
// whereas SetMillHolderChoice stores them.
void SetLatheHolderChoice(QV_LatheTool* lathe, int32_t tool, int32_t choice, bool quiet) {
  ToolDlgBridge& b = GetToolDlgBridge();
  if (choice == 5 || choice == 6) {
    OpenHolderWindow(choice == 6);
    return;
  }
  if (choice < 0 || choice > 4) return;
  // Choosing the same holder again leaves the tool alone and only tells the holder definitions.
  if (choice == b.holderChoice) {
    if (gHooks.updateHolderDefs) gHooks.updateHolderDefs(tool);
    return;
  }
  // Event 4 goes out before the type changes, so callbacks still find the old holder on the tool.
  CallToolCallBacks(4, tool, nullptr);
  b.holderWindowOpen = false;
  lathe->SetHolderType(kLatheHolderOfChoice[choice]);
  // Only choices 1 and 2 keep a custom offset.
  if (choice != 1 && choice != 2) lathe->SetCustomHolderOffset(0);
  // The holder keeps its place in the list of the new holder type where that list is long
  // enough, else the tool takes the list's first holder.
  const int32_t kept = FindLatheHolderIndex(tool, lathe->GetHolderID());
  // The index has to be looked up from the old id before this wipes it. With kept 4 and a new list
  // of 3 the tool takes entry 0; with kept 2 it takes entry 2. An empty list leaves the id at -1.
  lathe->SetHolderID(-1);
  const int32_t count = LoadMatchingLatheHolders(tool) > 0 ? GetRegisteredHolderCount(true) : 0;
  if (kept >= 0 && kept < count) {
    lathe->SetHolderID(GetLatheHolderId(kept));
  } else if (count > 0) {
    lathe->SetHolderID(GetLatheHolderId(0));
  } else if (choice != 1 && choice != 2) {
    lathe->SetHolderType(kLatheHolderOfChoice[choice]);
  }
  // This needs the final holder id. When nothing matches, the insert angle stays as it was.
  MatchLatheHolderAngle(tool);
  if (lathe->GetType() != 215 && lathe->GetType() != 216) {
    // A tool with an intermediate-tooling position, or on a turret position with a single
    // orientation, keeps its orientation. For others the hook's answer counts only from 0 to 7, so
    // its -1 for "none given" changes nothing.
    const bool fixed = HasITPos(lathe) || TGToolPosSingleOrient(lathe->GetTG(), lathe->GetTGPos());
    if (!fixed && gHooks.holderDefOrientation) {
      const int32_t o = gHooks.holderDefOrientation(tool);
      if (o >= 0 && o <= 7) lathe->SetOrientation(o);
    }
    RefreshToolDlg(kRefreshAll);
  }
  // A previous choice below 0 means none was known, so this is a first setting and no window
  // opens. The open flag was cleared above, so the window event carries 0 or 1 rather than
  // 0x30001.
  const int32_t previous = b.holderChoice;
  b.holderChoice = choice;
  if (quiet || previous < 0) return;
  if (choice == 2) OpenHolderWindow(false);
  if (choice == 1) OpenHolderWindow(true);
}

}  // namespace

bool MatchLatheHolderAngle(int32_t tool) {
  QV_LatheTool* lathe = GetLatheTool(tool);
  tLTHolder holder;
  // The order of the tests matters: FindToolHolderIndex makes the match the current index, which
  // GetCurrentHolderData then reads.
  if (!lathe || !FindToolHolderIndex(tool) || !GetCurrentHolderData(tool, &holder)) return false;
  lathe->SetInsertAngle(holder.insertAngle);
  return true;
}

namespace {

void SetMillHolderChoice(QV_MillTool* mill, int32_t tool, int32_t choice, bool quiet) {
  ToolDlgBridge& b = GetToolDlgBridge();
  const int32_t previous = b.holderChoice;
  switch (choice) {
    // There is no test of the present type here, so choosing 1 again still clears the outline and
    // the custom offset.
    case 1:
      ClearHolderOutline(tool);
      mill->SetCustomHolderType(0);
      mill->SetHolderType(2);
      mill->SetCustomHolderOffset(0);
      break;
    case 2:
      // A tool that already has type 1 keeps its outline, solid and id; switching to it starts
      // from no listed holder.
      if (mill->GetHolderType() != 1) {
        ClearHolderOutline(tool);
        if (gHooks.dropHolderSolid) gHooks.dropHolderSolid(tool);
        mill->SetHolderType(1);
        SetCurHolderIndex(-1, false);
        mill->SetHolderID(-1);
        // The window opens only on a switch from another known choice, and not when quiet.
        if (!quiet && previous != -1 && previous != 2) OpenHolderWindow(false);
      }
      break;
    case 3:
      if (mill->GetHolderType() != 0) {
        ClearHolderOutline(tool);
        mill->SetHolderType(0);
        // The list is loaded by shank diameter, so the radius is doubled: 0.25 gives 0.5 for both
        // size arguments.
        const double d = 2 * mill->GetShankRad(false);
        LoadDBMillHolders(mill->GetFrontHolderType(), d, d, mill->GetUnits() == kToolInch);
        if (GetCurHolderIndex() < 0) SetCurHolderIndex(0, true);
        const int32_t index = GetCurHolderIndex();
        // An empty list has no entry 0: the tool keeps no holder rather than id -1 and an
        // offset made from a length of -1.
        if (index < GetRegisteredHolderCount(false)) {
          mill->SetHolderID(GetRegisteredHolderID(index, false));
          SetToolHolderOffset(tool, GetHolderOffset(index, GetCurToolBackend(), tool));
        }
        AnnounceIfHooked(4, tool, nullptr);
      }
      break;
    case 5:
    case 6:
      OpenHolderWindow(choice == 6);
      break;
    default:
      return;
  }
  // Reached even when the tool already had the type, so the stored choice follows the request;
  // choices such as 0 and 4 returned earlier.
  b.holderChoice = choice;
}

}  // namespace

void SetToolDlgBridgeHooks(const ToolDlgBridgeHooks& hooks) { gHooks = hooks; }
const ToolDlgBridgeHooks& GetToolDlgBridgeHooks() { return gHooks; }

ToolDlgBridge& GetToolDlgBridge() {
  static ToolDlgBridge bridge;
  return bridge;
}

void ToolDlgBridge::ResetEditOrder() {
  editOrder[0] = 46;
  editOrder[1] = 85;
  editOrder[2] = 48;
  computedField = 48;
}

void ToolDlgBridge::Reset() {
  // Connect adds the idle callback only when it finds the plug-in, so the index must be tested
  // before it is overwritten. Going back to -2 makes the next Connect search again.
  if (plugIn_ >= 0) RemoveIdleCallback(&IdleTick);
  plugIn_ = -2;
  picking_ = false;
  pickValue_ = 0;
  dialogTool = -1;
  holderChoice = -1;
  holderWindowOpen = false;
  latheDBFlag = false;
  toolLacksShape = false;
  lastEditedField = -1;
  ResetEditOrder();
}

void ToolDlgBridge::Connect() {
  if (plugIn_ == -2) {
    // Set before the search, so a failed one is not repeated on each opened tile.
    plugIn_ = -1;
    const int32_t n = GetNumPlugIns();
    for (int32_t i = 0; i < n; ++i) {
      PlugInEntryInfo info;
      if (!GetPlugInEntryInfo(i, &info) || !NamesDialogModule(info.path)) continue;
      // The index is stored before registering, so a message sent while the plug-in handles that
      // call is already forwarded.
      plugIn_ = i;
      CallPlugInGetInfo(i, kToolDlgRegister, reinterpret_cast<int64_t>(&ToolDlgRequest), nullptr);
      AddIdleCallback(&IdleTick);
      return;
    }
    return;
  }
  if (!ToolDialogOpen()) return;
  if (gHooks.closeWindow) {
    gHooks.closeWindow(81);
    gHooks.closeWindow(80);
  }
  SetHolderPicking(false, 0);
  AnnounceIfHooked(4, GetCurrentToolNumber(), nullptr);
}

intptr_t ToolDlgBridge::HandleMessage(int32_t message, intptr_t wparam, void* data) {
  ToolDlgBridge& b = GetToolDlgBridge();
  switch (message) {
    case kToolDlgSimPreview:
    case kToolDlgRefresh: {
      // The simulation preview's, never the dialog's.
      if (!gHooks.simPreview) return 0;
      const int64_t tool = GetCurrentToolNumber();
      gHooks.simPreview(3, tool, 1);
      if (message == kToolDlgSimPreview) {
        gHooks.simPreview(7, 9, 1);
        gHooks.simPreview(7, 0, 0);
      } else {
        gHooks.simPreview(7, 10, 0);
      }
      return 0;
    }
    case kToolDlgToolEvent:
      // The high 16 bits are the event row and the low 16 the tool: 0x7000C is row 7, tool 12. The
      // stored shape is dropped before the plug-in hears of the change, since the message is still
      // forwarded below.
      if ((uint32_t(wparam) >> 16) == 7) {
        const int32_t tool = int32_t(uint16_t(wparam));
        const int32_t cell = GetToolCellIndex(tool);
        if (IsDimensionedToolNum(tool) && cell >= 0) DeleteStoredPath(kToolShapePathKind, int16_t(cell));
        NoteToolChanged(tool);
        SetToolMark(tool, 0);
      }
      break;
    case kToolDlgClose:
      // Message 4101 with 1 opens the dialog. The insert lists and the holder choice are made
      // ready before forwarding, so they are in place when the dialog asks for them.
      if (wparam == 1 && b.plugIn_ >= 0) {
        // The dialog opens on the insert tables of the tool's own record.
        if (GetLatheTool(GetCurrentToolNumber())) {
          SetInsertListTool(GetCurrentToolNumber());
          InitInsertListsForTool();
        }
        b.holderChoice = GetHolderChoice();
      }
      break;
    default:
      break;
  }
  if (b.plugIn_ < 0) return 0;
  return intptr_t(CallPlugInGetInfo(b.plugIn_, message, int64_t(wparam), data));
}

void ToolDlgBridge::SetHolderPicking(bool on, uint8_t value) {
  // Switching off when nothing is being picked does nothing, so closing paths can call this freely
  // without a stray event 8.
  if (!on && !picking_) return;
  picking_ = on;
  if (on) pickValue_ = value;
  int32_t data = on ? 1 : 0;
  AnnounceIfHooked(8, GetCurrentToolNumber(), &data);
}

bool ToolDlgBridge::IsDialogWindow(void* window) {
  uint8_t buffer[16] = {};
  SendToolDlg(kToolDlgWindow, reinterpret_cast<intptr_t>(buffer), nullptr);
  void* own = nullptr;
  // Without a plug-in the buffer stays zero and the window null, so the answer is false. The bytes
  // are copied because a byte array need not be aligned for a pointer.
  std::copy(buffer + 8, buffer + 16, reinterpret_cast<uint8_t*>(&own));
  if (!own || own != window || !ToolDialogOpen()) return false;
  SendToolDlg(kToolDlgClose, 2, nullptr);
  return true;
}

void InstallToolDlgBridge() { SetToolDialogHost(&ToolDlgBridge::HandleMessage); }

int64_t SendToolDlg(int32_t message, intptr_t wparam, void* data) {
  return int64_t(SendToolDialogMessage(message, wparam, data));
}

void RefreshToolDlg(int32_t kind, intptr_t value) {
  // The value itself travels in the pointer argument; the receiver must not dereference it.
  SendToolDlg(kToolDlgNotice, kind, reinterpret_cast<void*>(value));
}

int32_t GetHolderChoice() {
  const int32_t tool = GetCurrentToolNumber();
  if (const QV_LatheTool* lathe = GetLatheTool(tool)) {
    // The inverse of kLatheHolderOfChoice: choice 2 sets type 3, and type 3 reads back as choice
    // 2.
    switch (lathe->GetHolderType()) {
      case 0: return 3;
      case 1: return 4;
      case 3: return 2;
      case 4: return 0;
      default: return 1;
    }
  }
  if (const QV_MillTool* mill = GetMillTool(tool)) {
    switch (mill->GetHolderType()) {
      case 0: return 3;
      case 1: return 2;
      default: return 1;
    }
  }
  return 1;
}

void SetHolderChoice(int32_t choice, bool quiet) {
  const int32_t tool = GetCurrentToolNumber();
  if (QV_LatheTool* lathe = GetLatheTool(tool)) {
    SetLatheHolderChoice(lathe, tool, choice, quiet);
  } else if (QV_MillTool* mill = GetMillTool(tool)) {
    SetMillHolderChoice(mill, tool, choice, quiet);
  }
}

void OpenToolTile(int32_t tool, bool eventSent) {
  if (tool < 1 || tool >= kToolTableEntries) return;
  ToolDlgBridge& b = GetToolDlgBridge();
  if (GetToolTableStatus(tool) == 0) {
    // The undo state is taken before the tool is made, so that it holds the empty tile.
    PushUndoState(3);
    if (NewToolFromLastUsed(tool) >= 0) SetToolStatus(tool, 2);
  }
  // A non-zero answer ends the opening before the dialog's tool number changes.
  if (!eventSent && CallToolCallBacks(0, tool, nullptr) != 0) return;
  if (!GetTool(tool)) {
    SendToolDlg(kToolDlgClose, 0, nullptr);
    SetDialogToolNumber(0);
    OK_Alert(kAlertList, kCannotEditItem);
    return;
  }
  // The flag belongs to the tool shown before, so the comparison must come before the number is
  // replaced.
  if (DialogToolNumber() != tool) b.latheDBFlag = false;
  SetDialogToolNumber(tool);
  // The first opening has to find the plug-in here, or the messages below would reach nobody.
  b.Connect();
  if (ToolDialogOpen()) {
    RefreshToolDlg(kRefreshToolChanged);
    SendToolDlg(kToolDlgTileOpened, 0, nullptr);
  } else {
    b.dialogTool = tool;
    SendToolDlg(kToolDlgClose, 1, nullptr);
    RefreshToolDlg(kRefreshToolChanged);
  }
  SendToolDlg(kToolDlgSimPreview, 0, nullptr);
  CallToolCallBacks(1, tool, nullptr);
}

int64_t ToolDlgRequest(int32_t request, int32_t a, void* data) {
  ToolDlgBridge& b = GetToolDlgBridge();
  switch (request) {
    case kToolReqInfo:
      if (!data) return -1;
      return GetToolInfoForDlg(a, data);
    case kToolReqAction:
      if (!data) return -1;
      return SetToolInfoFromDlg(a, data);
    case kToolReqGetField:
      if (!data) return -1;
      return GetToolFieldForDlg(a, data);
    case kToolReqSetField:
      if (!data) return -1;
      return SetToolFieldFromDlg(a, data);
    case kToolReqOpened:
      // Here 1 reports that the dialog opened and 0 that it closed; other values change nothing.
      if (a == 1) {
        const QV_LatheTool* lathe = GetLatheTool(GetCurrentToolNumber());
        if (lathe && lathe->GetIndex() < 0) b.latheDBFlag = true;
        b.dialogTool = GetCurrentToolNumber();
        if (lathe && gHooks.latheToolOpened) gHooks.latheToolOpened(b.dialogTool);
      } else if (a == 0) {
        if (gHooks.closeWindow) {
          gHooks.closeWindow(81);
          gHooks.closeWindow(80);
        }
        b.dialogTool = -1;
        b.SetHolderPicking(false, 0);
        // Both closing events go out while the flag is still set; clearing it makes the next
        // opening send 0 or 1 again.
        if (b.holderWindowOpen) {
          HolderWindowEvent(0x10000);
          HolderWindowEvent(0x10001);
          b.holderWindowOpen = false;
        }
        AnnounceIfHooked(4, GetCurrentToolNumber(), nullptr);
      }
      return 0;
    case kToolReqFieldEdited:
      OnToolFieldEdited(a);
      return 0;
    case kToolReqIsLastEdited:
      return a == b.lastEditedField ? 1 : 0;
    default:
      return 0;
  }
}
