#pragma once
// The bridges to the four outside dialog modules (ui/dlogmodules/dlog_module_api.h): one bridge a
// module, made on the first open, which loads the module from the program folder by its full
// path, looks up its entry points by name and relays the numbered actions of CallDlogModule.
// Without a module every action but 6 answers false and nothing is called.
//
// The modules call back into the program from inside the entry points. A bridge is kept alive
// while any of its entry points runs: a destroy (action 6) or a clean-up callback that arrives
// then is carried out when the outermost call returns; the running call sees the up flag
// cleared at once.
#include <cstdint>
#include <string>

#include "platform/quickdraw.h"

#include "ui/dlogmodules/dlog_module_api.h"

class DlogDefaults;
class UTool;
class UtilToolSet;

enum : int32_t {
  kTurnContourModule = 0,
  kOperDlgModule = 1,
  kTurnPlungeModule = 2,
  kAuxMarkerModule = 3,
  kDlogModuleCount = 4,
};

// The window titles (into 256-byte buffers): "<list 50 text 12> #<n> <kind>" for operation n,
// "<list 50 text 8> #<n> <lathe kind>" for process n, "<list 50 text 22> #<n> <list 50 text 19>".
const char* OperationTitle(int32_t op, char* buffer);
const char* ProcessTitle(int32_t process, char* buffer);
const char* MarkersTitle(int32_t id, char* buffer);

// The file name of a module number ("" outside 0 to 3).
const char* DlogModuleFileName(int32_t module);

class CMFCMachDlog {
 public:
  explicit CMFCMachDlog(int32_t module);
  virtual ~CMFCMachDlog();
  CMFCMachDlog(const CMFCMachDlog&) = delete;
  CMFCMachDlog& operator=(const CMFCMachDlog&) = delete;

  // The window title of an id into buffer (256 bytes); the base writes an empty text.
  virtual const char* GetTitle(int32_t id, char* buffer);
  // Run after the program closed the module's dialog.
  virtual void AfterClose() {}

  int32_t module() const { return module_; }
  bool up() const { return up_ != 0; }
  void SetUp(bool on) { up_ = on ? 1 : 0; }
  bool loaded() const { return handle_ != nullptr; }
  // The id the dialog edits ("get_id_num"); -1 without the entry.
  int32_t IdNum();

  // The common entries, null when the module lacks them.
  CreateDlogProc createDlog = nullptr;
  ShowDlogProc showDlog = nullptr;
  CleanUpProc cleanUp = nullptr;
  SetIdNumProc setIdNum = nullptr;
  GetIdNumProc getIdNum = nullptr;
  AllowItemsProc allowItems = nullptr;
  AddCoolantProc addCoolant = nullptr;
  GetWindowIndexProc getWindowIndex = nullptr;

 protected:
  void* Entry(const char* name) const;

 private:
  friend class DlogModuleCall;
  friend bool CallDlogModule(int32_t module, int32_t action, int32_t a, int32_t b);
  friend bool CloseDlogModuleForWindow(int32_t kind, int32_t window);
  friend void DlogModuleCleanedUp(int32_t module);
  uint8_t up_ = 0;
  void* handle_ = nullptr;
  int32_t module_;
  // Entry points of this bridge now running, and what waits for the outermost to return.
  int32_t depth_ = 0;
  bool pendingAfterClose_ = false;
  bool pendingDestroy_ = false;
};

class CTurnContourDlg : public CMFCMachDlog {
 public:
  CTurnContourDlg();
  const char* GetTitle(int32_t id, char* buffer) override;
  AddSpindleProc addSpindle = nullptr;
};

class COperDlg : public CMFCMachDlog {
 public:
  COperDlg();
  const char* GetTitle(int32_t id, char* buffer) override;
  UpdateOffsetsProc updateOffsets = nullptr;
  AddWGProc addWG = nullptr;
  IsSubDlogUpProc isSubDlogUp = nullptr;
  UpdateWGListProc updateWGList = nullptr;
};

class CTurnPlungeDlg : public CMFCMachDlog {
 public:
  CTurnPlungeDlg();
};

class CAuxMarkerDlg : public CMFCMachDlog {
 public:
  CAuxMarkerDlg();
  ~CAuxMarkerDlg() override;
  const char* GetTitle(int32_t id, char* buffer) override;
  // Unplaces the current set's tools, frees the utility tool pictures and refreshes the
  // geometry window from its image.
  void AfterClose() override;
  DlogDefaults& Defaults() { return *defaults_; }

  SetInfoProc setInfo = nullptr;
  GetWindowRectProc getWindowRect = nullptr;
  CurTypeProc curType = nullptr;
  IsShowAllProc isShowAll = nullptr;
  InitGuiProc initGui = nullptr;

 private:
  DlogDefaults* defaults_;
};

// Keeps a bridge alive for the length of one entry-point call (see the head of this file).
class DlogModuleCall {
 public:
  explicit DlogModuleCall(CMFCMachDlog* bridge);
  ~DlogModuleCall();
  DlogModuleCall(const DlogModuleCall&) = delete;
  DlogModuleCall& operator=(const DlogModuleCall&) = delete;

 private:
  CMFCMachDlog* bridge_;
};

// The actions: 0 open, 1 show, 2 close, 3 renumber, 4 allow items, 5 is up, 6 destroy, 7 mark
// down, 8 set id; above 8 nothing (true). A module outside 0 to 3 answers false; every action
// but 6 needs the bridge with its up flag set (0 makes it).
bool CallDlogModule(int32_t module, int32_t action, int32_t a, int32_t b);
bool GetDlogModule(int32_t module, CMFCMachDlog** out);
int32_t GetDlogModuleWindowIndex(int32_t module);
bool IsDlogModuleCollapsed(int32_t module);
// The window layout's remembered collapsed flag of a window (the shell's); empty: never.
void SetDlogModuleCollapsedQuery(bool (*query)(int16_t window));
bool CloseDlogModuleForWindow(int32_t kind, int32_t window);
void SendCoolantNames(CMFCMachDlog* bridge);
// A module's own close (its clean-up callback): the up flag cleared and the bridge's AfterClose,
// after the entry point that is running returns.
void DlogModuleCleanedUp(int32_t module);
// Shutdown and tests: every bridge destroyed and every slot emptied.
void DestroyAllDlogModules();

// Where the modules are looked for; empty: the program folder.
void SetDlogModuleFolder(const std::string& folder);

// ---- Operation dialog ----------------------------------------------------------------------
bool IsOperDlgUp();
bool IsOperSubDlogUp();
int32_t UpdateOperDlgOffsets();
void UpdateOperDlgWGList();

// ---- Utility markers module ----------------------------------------------------------------
int32_t GetMarkersCurType();
int32_t GetMarkersIdNum();
// The module's window rectangle in main-window client coordinates; false without the entry.
bool GetMarkersWindowRect(Rect* rect);
void InitMarkersGui();
void SetMarkersIdNum(int32_t id);
void SendUToolInfo(int32_t index);
void SyncUToolSelection();
// The values of a tool into info and text (the fields of its kind only).
void UToolToInfo(const UTool& tool, UToolInfo* info, std::string* text);

// ---- The current utility tool set ----------------------------------------------------------
void SelectUToolSet(int16_t op);
void ClearCurUToolSet();
UtilToolSet* GetCurUToolSet();
void SetCurUToolSet(UtilToolSet* set);
UTool* GetCurUTool(int32_t i);
int32_t CountCurUTools();
int32_t FindPlacedUTool(int32_t kind);
void UnplaceAllUTools();
void PlaceUTools(int32_t kind, bool all);
// A new tool of kind and mode with the values of info; null (and the alert of list 911, text 57)
// for a kind above 8 or a feed mode above 3.
UTool* CreateUTool(int32_t feature, int32_t kind, int32_t mode, const UToolInfo& info,
                   const std::string& text);
bool TrackUToolClick(int16_t h, int16_t v);
void DrawUToolsIfMarkersUp();

// Fills the shell's and the lower layers' seams with the bridges.
void InstallDlogModules();
