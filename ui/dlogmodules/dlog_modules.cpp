/*
 * Drives four dialogs that live in separately loaded shared objects, and keeps the utility tool
 * set that the markers dialog edits. Each module slot holds a bridge object, made on the first
 * open, that resolves the module's entry points by name; CallDlogModule turns numbered actions
 * into calls on them. Calls into a module are bracketed by a DlogModuleCall, because a module can
 * call back into the program and close its own dialog: closing work and deletion wait until the
 * outermost bracket ends. InstallDlogModules connects the current tool set to the tool, drawing
 * and path transform code through hooks.
 */
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/dlogmodules/dlog_callbacks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "display/geowindow/geo_repaint.h"
#include "document/op_info.h"
#include "document/op_path_transforms.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/dlog_defaults.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/def/mach_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "platform/codepage.h"
#include "platform/mac_str.h"
#include "platform/modules.h"
#include "platform/oswin/oswin.h"
#include "services/alerts.h"
#include "services/ctool.h"
#include "services/folders.h"
#include "services/geo_tool.h"
#include "toolpaths/contour/contour_utils.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_place.h"
#include "ui/markers/util_markers.h"

namespace {

// A slot stays null until action 0 first opens its module, and becomes null again when the bridge
// is destroyed. A bridge whose dialog is down keeps its slot, so a non-null slot does not mean a
// visible dialog; ask up() for that.
CMFCMachDlog* gBridges[kDlogModuleCount] = {};
std::string gFolder;
// Points at a set that is not deleted here. The setDeleted hook installed at the end clears it
// when that set goes, so code that runs anything able to delete tools must test it again
// afterwards.
UtilToolSet* gCurSet = nullptr;

constexpr int16_t kTitleList = 50;
constexpr int16_t kMillKindList = 330;
constexpr int16_t kLatheKindList = 331;
constexpr int16_t kCoolantList = 532;
constexpr int16_t kUToolAlertList = 911;
constexpr int16_t kMarkersDialogId = 171;

// A folder given through SetDlogModuleFolder wins over the program folder. An empty result means
// no folder is known, and the bridge constructor then loads nothing.
std::string ModuleFolder() {
  if (!gFolder.empty()) return gFolder;
  char buf[1024] = "";
  if (qv_GetFolderPath(0, buf, int32_t(sizeof buf)) != 0) return {};
  return buf;
}

// The toolbox's text in the modules' 8-bit code page, cut to 255 bytes.
std::string GetWindowsStr(const char* text) {
  // 65001 is the UTF-8 code page, so the text goes from UTF-8 through UTF-16 to the system's 8-bit
  // code page. A null text becomes an empty string.
  const std::u16string wide = MultiByteToWideChar(65001, text ? text : "");
  std::string out = WideCharToMultiByte(GetACP(), wide, false);
  if (out.size() > 255) out.resize(255);
  return out;
}

std::string LocalText(int16_t list, int16_t index) {
  // Starts as an empty string, so a lookup that writes nothing yields an empty text.
  char buf[256] = "";
  getlocalresstr(buf, list, index);
  return buf;
}

// Writes "%s #%d " and the kind text into the 256-byte buffer.
const char* FormatTitle(char* buffer, const std::string& label, int32_t n, const std::string& kind) {
  std::snprintf(buffer, 256, "%s #%d %s", label.c_str(), int(n), kind.c_str());
  return buffer;
}

// Loading happens in the bridge's constructor, so making a bridge also loads its module.
// CallDlogModule has checked the range before it comes here and relies on a non-null result.
CMFCMachDlog* MakeBridge(int32_t module) {
  switch (module) {
    case kTurnContourModule: return new CTurnContourDlg();
    case kOperDlgModule: return new COperDlg();
    case kTurnPlungeModule: return new CTurnPlungeDlg();
    case kAuxMarkerModule: return new CAuxMarkerDlg();
    default: return nullptr;
  }
}

void DestroyBridge(int32_t module) {
  CMFCMachDlog* b = gBridges[module];
  if (!b) return;
  // The slot is emptied before the delete, so that anything the destructor sets off finds no
  // bridge instead of one half destroyed.
  gBridges[module] = nullptr;
  delete b;
}

CAuxMarkerDlg* Markers() { return static_cast<CAuxMarkerDlg*>(gBridges[kAuxMarkerModule]); }
COperDlg* OperDlg() { return static_cast<COperDlg*>(gBridges[kOperDlgModule]); }

// Action 5 with id 0 asks only whether the dialog is up, whichever operation it shows, and does
// not enter the module.
bool MarkersUp() { return CallDlogModule(kAuxMarkerModule, 5, 0, 0); }

}  // namespace

const char* DlogModuleFileName(int32_t module) {
  switch (module) {
    case kTurnContourModule: return "TurnContourDlg.so";
    case kOperDlgModule: return "OperDlg.so";
    case kTurnPlungeModule: return "TurnPlungeDlg.so";
    case kAuxMarkerModule: return "AuxMarkerDlg.so";
    default: return "";
  }
}

void SetDlogModuleFolder(const std::string& folder) { gFolder = folder; }

// ---- Bridges ----------------------------------------------------------------------------------

CMFCMachDlog::CMFCMachDlog(int32_t module) : module_(module) {
  const std::string folder = ModuleFolder();
  // By the full path in the program folder only, never through the library search path.
  handle_ = folder.empty() ? nullptr : LoadModuleIn(folder, DlogModuleFileName(module));
  // The derived constructors still run after this early return and look up their own entry points,
  // which is why Entry answers null without a handle.
  if (!handle_) return;
  createDlog = reinterpret_cast<CreateDlogProc>(Entry("create_dlog"));
  showDlog = reinterpret_cast<ShowDlogProc>(Entry("show_dlog"));
  cleanUp = reinterpret_cast<CleanUpProc>(Entry("clean_up"));
  setIdNum = reinterpret_cast<SetIdNumProc>(Entry("set_id_num"));
  getIdNum = reinterpret_cast<GetIdNumProc>(Entry("get_id_num"));
  allowItems = reinterpret_cast<AllowItemsProc>(Entry("allow_items"));
  addCoolant = reinterpret_cast<AddCoolantProc>(Entry("add_coolant"));
  getWindowIndex = reinterpret_cast<GetWindowIndexProc>(Entry("get_window_index"));
}

// No module is ever unloaded while the program runs: a module may have handed out addresses
// (window procedures, timers) that outlive its dialog.
CMFCMachDlog::~CMFCMachDlog() = default;

void* CMFCMachDlog::Entry(const char* name) const { return handle_ ? FindModuleEntry(handle_, name) : nullptr; }

const char* CMFCMachDlog::GetTitle(int32_t, char* buffer) {
  buffer[0] = 0;
  return buffer;
}

// Answers -1 when the module has no get_id_num or leaves the value unwritten. It does not ask
// whether the dialog is up. Inside CallDlogModule the bracket here is a nested one, so its end
// triggers no closing work.
int32_t CMFCMachDlog::IdNum() {
  if (!getIdNum) return -1;
  int32_t id = -1;
  DlogModuleCall call(this);
  getIdNum(&id);
  return id;
}

CTurnContourDlg::CTurnContourDlg() : CMFCMachDlog(kTurnContourModule) {
  addSpindle = reinterpret_cast<AddSpindleProc>(Entry("add_spindle"));
}

// The kind texts start at entry 1 of their list, hence the + 1: a process of type 0 reads entry 1.
// Process 3 gives the label, then "#3", then the kind text.
const char* ProcessTitle(int32_t process, char* buffer) {
  return FormatTitle(buffer, LocalText(kTitleList, 8), process,
                     LocalText(kLatheKindList, int16_t(GetLProcessType(int16_t(process)) + 1)));
}

const char* OperationTitle(int32_t op, char* buffer) {
  trOpInfo info{};
  GetOpInfo(&info, int16_t(op));
  // The operation's tool-tip text names it best; its kind's name otherwise.
  char tip[256] = {};
  const auto& hooks = GetDlogCallbackHooks();
  // An empty tip counts as none, so the title falls through to the kind's name. Without the hook
  // installed the result is the same.
  if (hooks.opToolTip && hooks.opToolTip(op, tip) != -1 && tip[0])
    return FormatTitle(buffer, LocalText(kTitleList, 12), op, tip);
  // Machine type 1 takes its kind names from the lathe list and other types from the mill list; in
  // both, kind 0 is entry 1.
  const int16_t list = info.machineType() == 1 ? kLatheKindList : kMillKindList;
  return FormatTitle(buffer, LocalText(kTitleList, 12), op, LocalText(list, int16_t(info.kind() + 1)));
}

const char* MarkersTitle(int32_t id, char* buffer) {
  std::snprintf(buffer, 256, "%s #%d %s", LocalText(kTitleList, 22).c_str(), int(id),
                LocalText(kTitleList, 19).c_str());
  return buffer;
}

const char* CTurnContourDlg::GetTitle(int32_t id, char* buffer) { return ProcessTitle(id, buffer); }

COperDlg::COperDlg() : CMFCMachDlog(kOperDlgModule) {
  updateOffsets = reinterpret_cast<UpdateOffsetsProc>(Entry("update_offsets"));
  addWG = reinterpret_cast<AddWGProc>(Entry("add_wg"));
  isSubDlogUp = reinterpret_cast<IsSubDlogUpProc>(Entry("is_subdlog_up"));
  updateWGList = reinterpret_cast<UpdateWGListProc>(Entry("update_wg_list"));
}

const char* COperDlg::GetTitle(int32_t id, char* buffer) { return OperationTitle(id, buffer); }

CTurnPlungeDlg::CTurnPlungeDlg() : CMFCMachDlog(kTurnPlungeModule) {}

// The bridge itself is the key of the click handler registered below, and the destructor must
// unregister with the same rank and pointer. The handler therefore exists as long as the bridge,
// not just while the dialog is visible, and tests MarkersUp on each click.
CAuxMarkerDlg::CAuxMarkerDlg()
    : CMFCMachDlog(kAuxMarkerModule), defaults_(new DlogDefaults(kMarkersDialogId)) {
  setInfo = reinterpret_cast<SetInfoProc>(Entry("set_info"));
  getWindowRect = reinterpret_cast<GetWindowRectProc>(Entry("get_window_rect"));
  curType = reinterpret_cast<CurTypeProc>(Entry("cur_type"));
  isShowAll = reinterpret_cast<IsShowAllProc>(Entry("is_show_all"));
  initGui = reinterpret_cast<InitGuiProc>(Entry("init_gui"));
  // While the module is loaded its utility tools take a geometry-window mouse-down after the
  // blending and sweep dialogs' picks and before the profiler's markers; only while it is up.
  RegisterClickHandler(
      kUtilityToolClickRank,
      [](Point pt, bool, bool, void*) { return MarkersUp() && TrackUToolClick(pt.h, pt.v); }, this);
}

CAuxMarkerDlg::~CAuxMarkerDlg() {
  UnregisterClickHandler(kUtilityToolClickRank, this);
  delete defaults_;
}

const char* CAuxMarkerDlg::GetTitle(int32_t id, char* buffer) { return MarkersTitle(id, buffer); }

// Runs from the end of the outermost DlogModuleCall, once the module's code has returned. The
// tools lose their placed state before the refresh, so that the redraw already sees them unplaced.
void CAuxMarkerDlg::AfterClose() {
  UnplaceAllUTools();
  // One pair of picture numbers for each of the nine tool kinds: kind 0 frees 89 and 90, kind 1
  // frees 92 and 93, kind 8 frees 113 and 114.
  for (int32_t k = 0; k < 9; ++k) FreeToolPictures(89 + 3 * k, 90 + 3 * k);
  RefreshGeoWindow(false, nullptr);
}

// Counts how deeply the program is inside this module. A null bridge is accepted and makes the
// object do nothing.
DlogModuleCall::DlogModuleCall(CMFCMachDlog* bridge) : bridge_(bridge) {
  if (bridge_) ++bridge_->depth_;
}

// Only the bracket that brings the depth to 0 does the postponed work. Example: action 2 holds
// depth 1, clean_up calls back into DlogModuleCleanedUp, which goes to 2 and back to 1 and does
// nothing more; the end of action 2 reaches 0 and runs AfterClose once.
DlogModuleCall::~DlogModuleCall() {
  if (!bridge_ || --bridge_->depth_ > 0) return;
  // The outermost call has returned: what arrived while it ran is done now.
  if (bridge_->pendingAfterClose_) {
    bridge_->pendingAfterClose_ = false;
    // The depth is raised again while AfterClose runs, so that a module call made from there ends
    // at depth 1 and cannot delete the bridge under it.
    ++bridge_->depth_;
    bridge_->AfterClose();
    --bridge_->depth_;
  }
  if (bridge_->pendingDestroy_ && bridge_->depth_ == 0) {
    const int32_t module = bridge_->module_;
    // Action 6 has already emptied the slot, and a new bridge may have been opened in it since;
    // the comparison keeps that new one in place.
    if (gBridges[module] == bridge_) gBridges[module] = nullptr;
    delete bridge_;
  }
}

// ---- Actions ----------------------------------------------------------------------------------

bool CallDlogModule(int32_t module, int32_t action, int32_t a, int32_t b) {
  if (module < 0 || module >= kDlogModuleCount) return false;
  CMFCMachDlog* bridge = gBridges[module];
  if (action == 6) {
    if (bridge) {
      // The module's code is still on the call stack here, so the bridge is only marked. The end
      // of the outermost DlogModuleCall deletes it, while the emptied slot already lets a later
      // action 0 make a fresh bridge.
      if (bridge->depth_ > 0) {
        bridge->SetUp(false);
        bridge->pendingDestroy_ = true;
        gBridges[module] = nullptr;
      } else {
        DestroyBridge(module);
      }
    }
    return true;
  }
  if (action == 0) {
    if (!bridge) bridge = gBridges[module] = MakeBridge(module);
    // Without its module no dialog can come up: the bridge stays (and is asked again on the
    // next open), down.
    if (!bridge->loaded()) return false;
    // Marked as up before create_dlog runs, so that callbacks the module makes while building its
    // dialog already find it up. Here a is the id and b the flags passed to the module.
    bridge->SetUp(true);
    char title[256];
    bridge->GetTitle(a, title);
    const std::string converted = GetWindowsStr(title);
    DlogModuleCall call(bridge);
    if (bridge->createDlog) bridge->createDlog(module, a, b, converted.c_str());
    return true;
  }
  if (!bridge || !bridge->up()) return false;
  // Actions above 8 answer true for a dialog that is up, without entering the module. A negative
  // action reaches the default case and answers false.
  if (action > 8) return true;
  DlogModuleCall call(bridge);
  switch (action) {
    case 1:
      if (!bridge->showDlog) return false;
      bridge->showDlog();
      return true;
    case 2: {
      // With a = 0 whatever the dialog shows is closed; otherwise it must show a. If it shows 7
      // and a is 5, the answer is false and the dialog stays up.
      if (a != 0 && (!bridge->getIdNum || bridge->IdNum() != a)) return false;
      // Marked as down before clean_up, so that callbacks made while the dialog closes no longer
      // treat it as open. AfterClose then follows when the outermost call ends, even if the module
      // has no clean_up.
      bridge->SetUp(false);
      if (bridge->cleanUp) bridge->cleanUp();
      bridge->pendingAfterClose_ = true;
      return true;
    }
    case 3: {
      // Changes the id only when the dialog shows a: with a = 4 and b = 6, a dialog on 4 moves to
      // 6 with a new title, and one on 5 is left alone with the answer false.
      if (!bridge->getIdNum || !bridge->setIdNum || bridge->IdNum() != a) return false;
      char title[256];
      bridge->GetTitle(b, title);
      bridge->setIdNum(b, title);
      return true;
    }
    case 4:
      if (!bridge->allowItems) return false;
      bridge->allowItems();
      return true;
    case 5:
      if (a == 0) return true;
      return bridge->getIdNum && bridge->IdNum() == a;
    case 7:
      // Only the program's flag changes: clean_up is not called and AfterClose is not scheduled.
      bridge->SetUp(false);
      return true;
    case 8: {
      if (!bridge->setIdNum) return false;
      char title[256];
      bridge->GetTitle(a, title);
      bridge->setIdNum(a, title);
      return true;
    }
    default: return false;
  }
}

// True means only that the module number is in range; the bridge handed out may still be null.
bool GetDlogModule(int32_t module, CMFCMachDlog** out) {
  if (module < 0 || module >= kDlogModuleCount) return false;
  if (out) *out = gBridges[module];
  return true;
}

int32_t GetDlogModuleWindowIndex(int32_t module) {
  CMFCMachDlog* b = nullptr;
  if (!GetDlogModule(module, &b) || !b || !b->getWindowIndex) return -1;
  int32_t window = -1;
  DlogModuleCall call(b);
  b->getWindowIndex(&window);
  return window;
}

namespace {
bool (*gCollapsedQuery)(int16_t window) = nullptr;
}  // namespace

bool IsDlogModuleCollapsed(int32_t module) {
  if (!CallDlogModule(module, 5, 0, 0)) return false;
  // The window index is -1 when the module does not tell it, and the answer is then false, as it
  // is while no query is installed.
  const int32_t window = GetDlogModuleWindowIndex(module);
  return window >= 0 && gCollapsedQuery && gCollapsedQuery(int16_t(window));
}

void SetDlogModuleCollapsedQuery(bool (*query)(int16_t window)) { gCollapsedQuery = query; }

bool CloseDlogModuleForWindow(int32_t kind, int32_t window) {
  if (kind != 2) return false;
  for (int32_t m = 0; m < kDlogModuleCount; ++m) {
    CMFCMachDlog* b = gBridges[m];
    if (!b || GetDlogModuleWindowIndex(m) != window) continue;
    DlogModuleCall call(b);
    // A dialog that is already down skips clean_up, but its AfterClose work is still scheduled. It
    // runs when the bracket above ends on return, or later if an outer call is open.
    if (b->up()) {
      b->SetUp(false);
      if (b->cleanUp) b->cleanUp();
    }
    b->pendingAfterClose_ = true;
    return true;
  }
  return false;
}

void SendCoolantNames(CMFCMachDlog* bridge) {
  if (!bridge || !bridge->up() || !bridge->addCoolant) return;
  DlogModuleCall call(bridge);
  for (const CCoolant* c = the_machine_def.coolant_begin(); c != the_machine_def.coolant_end(); ++c) {
    char name[65] = {};
    // Copies the whole name array; the zeroed 65-byte buffer keeps the text terminated for an
    // array of up to 64 bytes.
    std::memcpy(name, c->name, sizeof c->name);
    // A coolant without a name of its own gets the text for its code, whose entries start at 1:
    // code 2 reads entry 3.
    const std::string text = name[0] ? std::string(name) : LocalText(kCoolantList, int16_t(c->code + 1));
    bridge->addCoolant(text.c_str());
  }
}

// For a dialog the module closed itself, so clean_up is not called. Called from inside an entry
// point, the bracket here is nested and AfterClose waits for that entry point to return; otherwise
// AfterClose runs as this function ends.
void DlogModuleCleanedUp(int32_t module) {
  if (module < 0 || module >= kDlogModuleCount || !gBridges[module]) return;
  CMFCMachDlog* b = gBridges[module];
  b->SetUp(false);
  DlogModuleCall call(b);
  b->pendingAfterClose_ = true;
}

// Deletes at once without looking at the depth, so it must not be called while a module's entry
// point is running: the open bracket would still use its bridge.
void DestroyAllDlogModules() {
  for (int32_t m = 0; m < kDlogModuleCount; ++m) DestroyBridge(m);
  gCurSet = nullptr;
}

// ---- Operation dialog -------------------------------------------------------------------------

bool IsOperDlgUp() { return OperDlg() && OperDlg()->up(); }

bool IsOperSubDlogUp() {
  COperDlg* b = OperDlg();
  if (!b || !b->isSubDlogUp) return false;
  uint8_t up = 0;
  DlogModuleCall call(b);
  b->isSubDlogUp(&up);
  return up != 0;
}

int32_t UpdateOperDlgOffsets() {
  // Action 5 answers true only with a bridge in the slot, so OperDlg() can be used without a null
  // test after it.
  if (!CallDlogModule(kOperDlgModule, 5, 0, 0) || !OperDlg()->updateOffsets) return 0;
  DlogModuleCall call(OperDlg());
  return OperDlg()->updateOffsets();
}

void UpdateOperDlgWGList() {
  if (!CallDlogModule(kOperDlgModule, 5, 0, 0) || !OperDlg()->updateWGList) return;
  DlogModuleCall call(OperDlg());
  OperDlg()->updateWGList();
}

// ---- Utility markers module -------------------------------------------------------------------

int32_t GetMarkersCurType() {
  CAuxMarkerDlg* b = Markers();
  if (!b || !b->curType) return -1;
  int32_t kind = -1;
  DlogModuleCall call(b);
  b->curType(&kind);
  return kind;
}

int32_t GetMarkersIdNum() { return Markers() ? Markers()->IdNum() : -1; }

bool GetMarkersWindowRect(Rect* rect) {
  CAuxMarkerDlg* b = Markers();
  if (!b || !b->getWindowRect || !rect) return false;
  int32_t ltrb[4] = {0, 0, 0, 0};
  {
    // The module reports screen coordinates. The bracket ends with this block, before the
    // conversion to main-window client coordinates; without a main window the values stay as
    // reported.
    DlogModuleCall call(b);
    b->getWindowRect(ltrb);
  }
  POINT tl{ltrb[0], ltrb[1]}, br{ltrb[2], ltrb[3]};
  if (HWND main = OSKGetMainWin()) {
    ScreenToClient(main, &tl);
    ScreenToClient(main, &br);
  }
  rect->left = int16_t(tl.x);
  rect->top = int16_t(tl.y);
  rect->right = int16_t(br.x);
  rect->bottom = int16_t(br.y);
  return true;
}

void InitMarkersGui() {
  CAuxMarkerDlg* b = Markers();
  if (!b || !b->initGui) return;
  DlogModuleCall call(b);
  b->initGui();
}

// Unlike action 8 this does not require the dialog to be up, only a bridge whose module has
// set_id_num.
void SetMarkersIdNum(int32_t id) {
  CAuxMarkerDlg* b = Markers();
  if (!b || !b->setIdNum) return;
  char title[256];
  b->GetTitle(id, title);
  DlogModuleCall call(b);
  b->setIdNum(id, title);
}

// Fills only the fields that belong to the tool's kind and leaves the others as they were, so the
// caller must clear the record first. A feed rate in mode 1 or 2 carries no value, and only its
// mode is written.
void UToolToInfo(const UTool& tool, UToolInfo* info, std::string* text) {
  info->kind = tool.kind();
  switch (tool.kind()) {
    case kUFeedRate: {
      const auto& f = static_cast<const UFeedRate&>(tool);
      info->feedMode = f.mode;
      if (f.mode == 0) info->feedValue = f.value;
      if (f.mode == 3) info->feedValue3 = f.value;
      break;
    }
    case kUSpindleSpeed: {
      const auto& s = static_cast<const USpindleSpeed&>(tool);
      info->spindleSpeed = s.speed;
      info->spindleFlag = s.reverse == 1 ? 1 : 0;
      break;
    }
    case kUTlOffsetNum: info->offsetNumber = static_cast<const UTlOffsetNum&>(tool).number; break;
    case kUText:
      if (text) *text = static_cast<const UText&>(tool).text;
      break;
    case kUCRC: info->crcSetting = static_cast<const UCRC&>(tool).mode; break;
    case kUDwell: {
      const auto& d = static_cast<const UDwell&>(tool);
      info->dwellTime = d.value;
      info->dwellFlag = d.flag;
      break;
    }
    case kUProgramStop: info->stopFlag = static_cast<const UProgramStop&>(tool).flag; break;
    case kUTlSubPos: info->subPosition = static_cast<const UTlSubPos&>(tool).value; break;
    case kUAngleMin: info->angleMin = static_cast<const UAngleMin&>(tool).value; break;
    default: break;
  }
}

// Index -1 sends the stored defaults with a zero position and feature -1. Any other index sends
// that tool's values, and an index without a tool sends nothing.
void SendUToolInfo(int32_t index) {
  CAuxMarkerDlg* b = Markers();
  if (!b || !b->setInfo) return;
  UToolPlace place{0, 0, 0, -1};
  UToolInfo info{};
  b->Defaults().Load(&info, sizeof info);
  std::string text;
  if (index != -1) {
    UTool* t = GetCurUTool(index);
    if (!t) return;
    TPt3d p{};
    t->GetPosition(&p);
    const int32_t op = GetMarkersIdNum();
    // The tool's position is converted into the coordinate system of the operation the dialog
    // shows. Without a valid operation it is sent unconverted.
    if (op > 0 && GetOpStatus(int16_t(op)) != 0) TransformPosCS(p, WPStdCS(1, 0), GetOpCS(int16_t(op)), true);
    place = UToolPlace{p.x, p.y, p.z, t->featureIndex()};
    // Wipes the defaults loaded above, because UToolToInfo writes only one kind's fields and the
    // rest would otherwise look like values of this tool.
    info = UToolInfo{};
    UToolToInfo(*t, &info, &text);
  }
  DlogModuleCall call(b);
  b->setInfo(index, &place, &info, text);
}

void SyncUToolSelection() {
  CAuxMarkerDlg* b = Markers();
  if (!b || !b->up() || !gCurSet) return;
  // Kinds run from 0 to 8, and 9 stands for any kind in FindPlacedUTool. It is kept when the
  // dialog shows all kinds; otherwise only the kind chosen there can be selected, and -1 is
  // selected when no placed tool matches.
  int32_t kind = 9;
  uint8_t all = 0;
  if (b->isShowAll) {
    DlogModuleCall call(b);
    b->isShowAll(&all);
  }
  if (!all) kind = GetMarkersCurType();
  gCurSet->Select(FindPlacedUTool(kind));
}

// ---- The current utility tool set ------------------------------------------------------------

void SelectUToolSet(int16_t op) {
  UtilToolSet* set = GetToolSetByIndex(op);
  if (!set) {
    set = new UtilToolSet(op, kUToolWindow);
    SetOpUToolSet(op, set);
    // Read back from the operation, so that the current set is the one the operation really holds.
    set = GetToolSetByIndex(op);
  }
  gCurSet = set;
}

void ClearCurUToolSet() { gCurSet = nullptr; }
UtilToolSet* GetCurUToolSet() { return gCurSet; }
void SetCurUToolSet(UtilToolSet* set) { gCurSet = set; }
UTool* GetCurUTool(int32_t i) { return gCurSet ? gCurSet->At(i) : nullptr; }
int32_t CountCurUTools() { return gCurSet ? gCurSet->CountTools() : 0; }

// Returns the lowest index that matches, or -1. Without a current set the count is 0 and the loop
// does not run.
int32_t FindPlacedUTool(int32_t kind) {
  for (int32_t i = 0; i < CountCurUTools(); ++i) {
    UTool* t = GetCurUTool(i);
    if ((kind == 9 || t->kind() == kind) && t->IsPlaced()) return i;
  }
  return -1;
}

void UnplaceAllUTools() {
  for (int32_t i = 0; i < CountCurUTools(); ++i) GetCurUTool(i)->SetPlaced(false);
}

// Only ever turns the placed state on. Tools of other kinds keep theirs, so a caller that wants
// just one kind shown must call UnplaceAllUTools first.
void PlaceUTools(int32_t kind, bool all) {
  for (int32_t i = 0; i < CountCurUTools(); ++i)
    if (all || GetCurUTool(i)->kind() == kind) GetCurUTool(i)->SetPlaced(true);
}

// Builds a tool from the fields of its kind; the text is used only for a text tool. The new tool
// is not added to a set here. A kind outside 0 to 8, or a feed rate mode outside 0 to 3, raises an
// alert and gives null.
UTool* CreateUTool(int32_t feature, int32_t kind, int32_t mode, const UToolInfo& info, const std::string& text) {
  if (kind < 0 || kind > 8 || (kind == kUFeedRate && (mode < 0 || mode > 3))) {
    OK_Alert(kUToolAlertList, 57);
    return nullptr;
  }
  UTool* t = nullptr;
  switch (kind) {
    case kUFeedRate: {
      auto* f = new UFeedRate();
      f->mode = mode;
      if (mode == 0) f->value = info.feedValue;
      if (mode == 3) f->value = info.feedValue3;
      t = f;
      break;
    }
    case kUSpindleSpeed: {
      auto* s = new USpindleSpeed();
      s->speed = info.spindleSpeed;
      s->reverse = info.spindleFlag ? 1 : 0;
      t = s;
      break;
    }
    case kUTlOffsetNum: {
      auto* o = new UTlOffsetNum();
      o->number = info.offsetNumber;
      t = o;
      break;
    }
    case kUText: {
      auto* x = new UText();
      x->text = text;
      t = x;
      break;
    }
    case kUCRC: {
      auto* c = new UCRC();
      c->mode = info.crcSetting;
      t = c;
      break;
    }
    case kUDwell: {
      auto* d = new UDwell();
      d->value = info.dwellTime;
      d->flag = info.dwellFlag;
      t = d;
      break;
    }
    case kUProgramStop: {
      auto* p = new UProgramStop();
      p->flag = info.stopFlag;
      t = p;
      break;
    }
    case kUTlSubPos: {
      auto* s = new UTlSubPos();
      s->value = info.subPosition;
      t = s;
      break;
    }
    // The range check above leaves only kind 8 for this case, so t is set on every path.
    default: {
      auto* a = new UAngleMin();
      a->value = info.angleMin;
      t = a;
      break;
    }
  }
  // Moves the tool onto the feature but keeps the parameter it was constructed with.
  t->SetPosition(feature, t->parameter());
  return t;
}

bool TrackUToolClick(int16_t h, int16_t v) {
  if (!gCurSet) return false;
  int32_t index = -1;
  // Point takes the vertical coordinate first, the reverse of this function's arguments. A click
  // that hits no tool answers false here, before the part is marked as changed.
  if (!gCurSet->HandleClick(Point{v, h}, &index, false, false)) return false;
  // No tool current (a deleted tool may leave the index behind the last one).
  if (gCurSet && !GetCurUTool(gCurSet->GetCurrent())) {
    // The module falls back to its defaults only when no tool of the kind it shows is left. If
    // others remain, its values are left alone.
    const int32_t kind = GetMarkersCurType();
    bool any = false;
    for (int32_t i = 0; i < CountCurUTools(); ++i) any = any || GetCurUTool(i)->kind() == kind;
    if (!any) SendUToolInfo(-1);
  }
  // The drag and the drop redrew the window around the tools: the chain's markers come back
  // when they are there for this selection.
  if (UtilMarkerShapeCount() > 0 && UtilMarkersApply() && !UseMultiChainContour(nullptr)) RedrawUtilMarkers();
  SetPartChanged(true);
  return true;
}

void DrawUToolsIfMarkersUp() {
  if (gCurSet && MarkersUp()) gCurSet->DrawAllTools();
}

void InstallDlogModules() {
  // Tools made while the utility markers dialog is up are shown placed.
  SetUToolWindowOpenQuery(MarkersUp);
  UToolDialogHooks dialog;
  // An operation's tools shown in the open dialog: the dialog takes the operation, and its
  // defaults say whether every kind is shown (the byte at 68).
  dialog.initOpUTools = [](int16_t op) {
    if (!MarkersUp()) return;
    // The dialog takes the new id first, so that qv_InitUTools and whatever it sets off already
    // find the dialog on this operation.
    CallDlogModule(kAuxMarkerModule, 8, op, 0);
    UToolInfo defaults{};
    qv_GetUToolDlogDefaults(&defaults);
    qv_InitUTools(op, reinterpret_cast<const uint8_t*>(&defaults)[68]);
  };
  // A set that goes is no longer the dialog's: the module shows its defaults instead.
  dialog.setDeleted = [](const UtilToolSet* set) {
    if (set != gCurSet) return;
    // Cleared before the module is called, so that a callback made from set_info cannot reach the
    // set being deleted.
    gCurSet = nullptr;
    if (MarkersUp()) SendUToolInfo(-1);
  };
  // The module up for the set's operation shows the selected tool's values.
  dialog.showSelected = [](const UtilToolSet& set, int32_t index) {
    // The test for a positive operation matters because action 5 with id 0 accepts any operation,
    // and a set without one would then match whatever the dialog shows.
    if (&set == gCurSet && set.op() > 0 && CallDlogModule(kAuxMarkerModule, 5, set.op(), 0)) SendUToolInfo(index);
  };
  SetUToolDialogHooks(dialog);
  // A scaled toolpath takes the operation's tools along: the set made current, the elements its
  // tools stand on, and the tools moved onto the new elements (a tool on an element of no length
  // goes to the nearest motion).
  OpPathTransformHooks transforms = GetOpPathTransformHooks();
  transforms.ensureToolSet = [](int16_t op) { SelectUToolSet(op); };
  transforms.toolFeatureIndices = [](int16_t op, std::vector<int32_t>& out) {
    // Emptied first, so that a current set belonging to another operation yields no indices
    // instead of leftovers. The caller runs ensureToolSet beforehand to make the right set
    // current.
    out.clear();
    if (!gCurSet || gCurSet->op() != op) return;
    for (int32_t i = 0; i < gCurSet->CountTools(); ++i) out.push_back(gCurSet->At(i)->featureIndex());
  };
  transforms.remapToolSet = [](int16_t op, const std::vector<std::pair<int32_t, int32_t>>& pairs, CPath& path) {
    if (!gCurSet || gCurSet->op() != op) return;
    RemapUTools(*gCurSet, std::map<int32_t, int32_t>(pairs.begin(), pairs.end()), path, false);
  };
  SetOpPathTransformHooks(transforms);
  // A tool's point on its toolpath is the tools' own (slot 0): no source is installed.
  SetUToolPositionSource(nullptr);
  InstallDlogQueryCallbacks();
}
