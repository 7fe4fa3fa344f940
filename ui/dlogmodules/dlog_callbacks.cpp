/*
 * Implements the functions that the dialog modules call back into and hands them out as one table
 * of untyped pointers. They keep module window places in gLocs, save and put back process data
 * through two static copies, and edit the utility markers of the current UtilToolSet. Adding or
 * clearing markers pushes an undo state first, and a drag that fails is taken back by reverting
 * that state. CleanUpModule closes a module and marks it down before running its cleanUp.
 */
#include "ui/dlogmodules/dlog_callbacks.h"

#include <cstring>

#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "document/processes.h"
#include "machine/def/mach_queries.h"
#include "document/op_setters.h"
#include "document/partio/dlog_defaults.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/oswin/oswin.h"
#include "platform/types.h"
#include "services/ctool.h"
#include "services/res_access.h"
#include "toolkit/items/item_real.h"
#include "tools/utility/utool.h"
#include "ui/dlogmodules/dlog_modules.h"

namespace {

constexpr int16_t kMarkersDialogId = 171;
constexpr int32_t kUToolUndoKind = 18;
constexpr int32_t kUToolKinds = 9;

// Modules 0 to 2: where their windows were last, in main-window client coordinates.
struct Loc {
  // -1 in either coordinate means that no place is known, and GetDlogModuleLoc then returns false.
  int32_t x = -1, y = -1;
};
// Kept relative to the main window, so a module's place follows when that window moves.
Loc gLocs[3];

// The copies the lathe dialogs save and put back (zeros before the first save).
ProcessRecord gSavedProcess{};
// Separate from gSavedProcess, so that saving through one pair of functions does not overwrite
// what the other pair holds.
trOpInfo gSavedProcInfo{};

// Texts into a module's buffer: at most 255 characters and a NUL.
char* CopyOut(char* dst, const char* text) {
  if (!dst) return dst;
  // strncpy fills the rest with NULs, so 256 bytes are written even for a short text and dst must
  // have that much room. A null text gives an empty string.
  std::strncpy(dst, text ? text : "", 255);
  dst[255] = 0;
  return dst;
}

void CleanUpModule(int32_t module) {
  CMFCMachDlog* b = nullptr;
  if (!GetDlogModule(module, &b) || !b) return;
  const bool wasUp = b->up();
  // Cleared before cleanUp runs, so that a second call made from inside it finds the module down
  // and does not run it again.
  b->SetUp(false);
  if (wasUp && b->cleanUp) {
    // Has to stay in scope until cleanUp returns, as it marks the call into the module.
    DlogModuleCall call(b);
    b->cleanUp();
  }
}

CAuxMarkerDlg* MarkersBridge() {
  // Stays null when there is no such module, and callers test for that. The cast relies on this
  // module number belonging to a CAuxMarkerDlg.
  CMFCMachDlog* b = nullptr;
  GetDlogModule(kAuxMarkerModule, &b);
  return static_cast<CAuxMarkerDlg*>(b);
}

// An OpenGL drawing section for the length of a scope.
struct DrawSection {
  GLDrawSection s;
  DrawSection() { BeginGLDraw(&s, false, false, false); }
  ~DrawSection() { EndGLDraw(&s); }
};

// The fields of info that belong to its kind, into the tool (the tool is of that kind).
void InfoToTool(UTool& tool, const UToolInfo& info, const std::string& text) {
  // Each cast relies on kind() naming the tool's real class. A kind not listed here leaves the
  // tool unchanged.
  switch (tool.kind()) {
    case kUFeedRate: {
      auto& f = static_cast<UFeedRate&>(tool);
      f.mode = info.feedMode;
      // Modes 0 and 3 each have their own value field in info. With another mode the tool keeps
      // the value it had.
      if (info.feedMode == 0) f.value = info.feedValue;
      if (info.feedMode == 3) f.value = info.feedValue3;
      break;
    }
    case kUSpindleSpeed: {
      auto& s = static_cast<USpindleSpeed&>(tool);
      s.speed = info.spindleSpeed;
      s.reverse = info.spindleFlag ? 1 : 0;
      break;
    }
    case kUTlOffsetNum: static_cast<UTlOffsetNum&>(tool).number = info.offsetNumber; break;
    case kUText: static_cast<UText&>(tool).text = text; break;
    case kUCRC: static_cast<UCRC&>(tool).mode = info.crcSetting; break;
    case kUDwell: {
      auto& d = static_cast<UDwell&>(tool);
      d.value = info.dwellTime;
      d.flag = info.dwellFlag;
      break;
    }
    case kUProgramStop: static_cast<UProgramStop&>(tool).flag = info.stopFlag; break;
    case kUTlSubPos: static_cast<UTlSubPos&>(tool).value = info.subPosition; break;
    case kUAngleMin: static_cast<UAngleMin&>(tool).value = info.angleMin; break;
    default: break;
  }
}

}  // namespace

// ---- Locations ----------------------------------------------------------------------------------

bool GetDlogModuleLoc(int32_t module, int32_t* x, int32_t* y) {
  // The range test comes first because the number indexes gLocs. On false, x and y are left
  // untouched.
  if (module < 0 || module > 2 || gLocs[module].x == -1 || gLocs[module].y == -1) return false;
  POINT p{gLocs[module].x, gLocs[module].y};
  // Without a main window the stored numbers go out unconverted. SetDlogModuleLoc stores them
  // unconverted in that case too, so the pair still agrees.
  if (HWND main = OSKGetMainWin()) ClientToScreen(main, &p);
  if (x) *x = p.x;
  if (y) *y = p.y;
  return true;
}

void SetDlogModuleLoc(int32_t module, int32_t x, int32_t y) {
  if (module < 0 || module > 2) return;
  POINT p{x, y};
  if (HWND main = OSKGetMainWin()) ScreenToClient(main, &p);
  gLocs[module] = Loc{p.x, p.y};
}

void ResetDlogModuleLocs() {
  for (Loc& l : gLocs) l = Loc{};
}

extern "C" {

// ---- General ----------------------------------------------------------------------------------

char* qv_FormatDouble2Str(char* dst, double value) {
  // The part's units decide the decimals, 5 for inches and 3 otherwise, and must be set before the
  // conversion. Zeros at the end are then trimmed, so 12.5 does not come out as 12.500.
  SetRealPrecision(PartUnitsInches() ? 5 : 3);
  Str255 text{};
  RealToPStr(text, value, -1);
  TrimTrailingZeros(text);
  char c[256] = {};
  // text is a Pascal string: its length in byte 0, its characters from byte 1. The copy has no NUL
  // of its own and gets it from the zeroed buffer, which is large enough for the longest length of
  // 255.
  std::memcpy(c, text + 1, text[0]);
  return CopyOut(dst, c);
}

bool qv_GetOpGroupLoc(int32_t module, int32_t* x, int32_t* y) { return GetDlogModuleLoc(module, x, y); }

void qv_SetOpGroupLoc(int32_t module, int32_t x, int32_t y) {
  if (module != kTurnContourModule && module != kOperDlgModule) return;
  // The place of a collapsed window is not stored, so the one from before it was collapsed is
  // kept.
  if (IsDlogModuleCollapsed(module)) return;
  SetDlogModuleLoc(module, x, y);
}

void qv_SetDlogReady(int32_t module, int32_t) { CallDlogModule(module, 7, 0, 0); }

bool qv_SUPPRESS_GUI() { return false; }

bool qv_IsALMTK() { return IsMultiTaskMachine(); }

// ---- Operation dialog -------------------------------------------------------------------------

void qv_CleanUpOperDlg() { CleanUpModule(kOperDlgModule); }

char* qv_GetOpWindowTitle(int32_t op, char* buffer) {
  char title[256];
  return CopyOut(buffer, OperationTitle(op, title));
}

void qv_GetOpCoolants() {
  CMFCMachDlog* b = nullptr;
  if (GetDlogModule(kOperDlgModule, &b)) SendCoolantNames(b);
}

int32_t qv_GetOpSpindleDir(int32_t op, int32_t* dir) {
  if (dir) *dir = GetOpSpindleDir(int16_t(op));
  return 0;
}

// dir is only read here, although it comes as a pointer. A null leaves the operation as it is and
// still returns 0.
int32_t qv_SetOpSpindleDir(int32_t op, int32_t* dir) {
  if (dir) SetOpSpindleDir(int16_t(op), *dir);
  return 0;
}

bool qv_IsRotary() { return MachineHasRotaryAxis(); }

// ---- Lathe process dialogs --------------------------------------------------------------------

void qv_SaveCurProcess() {
  ProcessRecord r{};
  // Read into a local record first, so a failed read leaves the earlier saved copy whole for
  // qv_RevertCurProcess.
  if (GetProcessRecord(&r, GetCurrentProcess())) gSavedProcess = r;
}

// The status is SetProcessOpInfo's as it stands.
int32_t qv_RevertCurProcess() { return int32_t(SetProcessOpInfo(GetCurrentProcess(), gSavedProcess.info)); }

void qv_SaveProcInfo(int32_t process) { GetProcessOpInfo(&gSavedProcInfo, int16_t(process)); }

// The process need not be the one the copy was taken from. qv_SaveProcInfo has to run first, or
// the zeroed record is what gets applied.
int32_t qv_UseSavedProcInfo(int32_t process) { return int32_t(SetProcessOpInfo(int16_t(process), gSavedProcInfo)); }

void qv_CleanUpTurnContourDlg() { CleanUpModule(kTurnContourModule); }
void qv_CleanUpTurnPlungeDlg() { CleanUpModule(kTurnPlungeModule); }

char* qv_GetProcessWindowTitle(int32_t process, char* buffer) {
  char title[256];
  return CopyOut(buffer, ProcessTitle(process, title));
}

void qv_GetProcCoolants() {
  CMFCMachDlog* b = nullptr;
  if (GetDlogModule(kTurnContourModule, &b)) SendCoolantNames(b);
}

// ---- Utility markers --------------------------------------------------------------------------

void qv_CleanUpAuxMarkerDlg() {
  CleanUpModule(kAuxMarkerModule);
  // The bridge's AfterClose, once the entry point the module called from has returned.
  DlogModuleCleanedUp(kAuxMarkerModule);
}

char* qv_GetUtilMarkerWindowTitle(int32_t id, char* buffer) {
  char title[256];
  return CopyOut(buffer, MarkersTitle(id, title));
}

void qv_InitUTools(int32_t op, uint8_t all) {
  for (int32_t k = 0; k < kUToolKinds; ++k) {
    // Each kind uses three picture numbers in a row: kind 0 takes 89, 90 and 91, kind 8 takes 113,
    // 114 and 115.
    LoadToolPictures(int16_t(17 + k), 89 + 3 * k, 90 + 3 * k);
    LoadToolPicture(int16_t(7417 + k), 91 + 3 * k);
  }
  InitMarkersGui();
  // The operation's set has to be current before the placing below, which starts from nothing
  // placed. Selection and redraw come last because they depend on what ended up placed.
  SelectUToolSet(int16_t(op));
  UnplaceAllUTools();
  PlaceUTools(GetMarkersCurType(), all != 0);
  SyncUToolSelection();
  RefreshGeoWindow(false, nullptr);
  InvalWindowRect(9, nullptr);
}

void qv_GetUToolDlogDefaults(UToolInfo* info) {
  if (!info) return;
  // A stored record of another size is of another layout: it goes before the load.
  for (ResType type : {FourCC("EngV"), FourCC("MetV")}) {
    Handle h = GetDefaultRes(type, kMarkersDialogId);
    if (h && GetHandleSize(h) != Size(sizeof(UToolInfo)))
      DeleteResFromFile(refnums.defaultRefNum, type, kMarkersDialogId, false);
  }
  // While the module has a bridge, its own defaults object is used, here and in the save below.
  // The plain load serves only when there is none.
  if (CAuxMarkerDlg* b = MarkersBridge()) b->Defaults().Load(info, sizeof *info);
  else LoadDlogDefaults(kMarkersDialogId, info, sizeof *info);
}

int32_t qv_SetUToolDlogDefaults(const UToolInfo* info) {
  if (!info) return -1;
  CAuxMarkerDlg* b = MarkersBridge();
  DlogDefaults own(kMarkersDialogId);
  DlogDefaults& d = b ? b->Defaults() : own;
  // A first save makes the record (the load of a missing record stores the buffer).
  if (!d.Exists()) {
    // Load takes a writable buffer and info is const, so it gets a copy.
    UToolInfo copy = *info;
    return d.Load(&copy, sizeof copy);
  }
  return d.Save(info, sizeof *info);
}

void qv_DragMarker(int32_t feature, int32_t kind, int32_t mode, const UToolInfo* info, std::string& text) {
  UtilToolSet* set = GetCurUToolSet();
  if (!set || !info) return;
  // Pushed before the tool is created, so that each failure below can go back to this state with a
  // single revert.
  PushUndoState(kUToolUndoKind);
  UTool* t = CreateUTool(feature, kind, mode, *info, text);
  if (!t) {
    RevertLastUndo();
    return;
  }
  // AddTool's result is one above the new tool's index.
  const int32_t index = set->AddTool(t) - 1;
  Point pt{0, 0};
  t->Track(&pt);
  bool noTarget = false;
  // Both a refused drop and one without a target undo the whole drag. The tool must not be used
  // after the revert.
  if (!set->AcceptDrop(pt, index, &noTarget, true) || noTarget) {
    RevertLastUndo();
    return;
  }
  t->SetPlaced(true);
  set->Select(index);
  set->SortUTools();
  // Sorting may move the tool, so it is looked up again by its pointer. If it was added at 4 and
  // sorted to 1, the selection has to go to 1.
  int32_t at = index;
  for (int32_t i = 0; i < set->CountTools(); ++i)
    if (set->GetTool(i) == t) at = i;
  // Selecting it again sends its values back to the module up for the set's operation.
  set->Select(at);
  SetPartChanged(true);
}

void qv_UpdateUTool(int32_t index, const UToolInfo* info, std::string& text) {
  UTool* t = GetCurUTool(index);
  // The kinds must agree, because InfoToTool copies only the fields of the tool's own kind and the
  // others in info may mean nothing.
  if (!t || !info || t->kind() != info->kind) return;
  InfoToTool(*t, *info, text);
  NotifyUToolChange(0, GetCurUToolSet()->op());
}

void qv_ChangedUToolType(int32_t kind, uint8_t all) {
  UtilToolSet* set = GetCurUToolSet();
  if (!set) return;
  // Lives until the function returns, so erasing, drawing and the selection share one drawing
  // section.
  DrawSection section;
  // Comes before the placement changes, so that the tools are erased where they were drawn.
  set->EraseAllTools();
  UnplaceAllUTools();
  PlaceUTools(kind, all != 0);
  set->DrawAllTools();
  set->Select(FindPlacedUTool(kind));
}

void qv_ClearUtilTools(int32_t kind, uint8_t all) {
  UtilToolSet* set = GetCurUToolSet();
  if (!set) return;
  PushUndoState(kUToolUndoKind);
  // Runs backwards because a deletion moves the later tools down. After tool 2 of four goes, the
  // old tool 3 sits at 2 and has already been seen.
  for (int32_t i = set->CountTools() - 1; i >= 0; --i) {
    UTool* t = set->At(i);
    if (!all && t->kind() != kind) continue;
    // Erased while the tool still exists, since DeleteTool takes it out of the set.
    t->Erase();
    set->DeleteTool(i);
  }
  // -1 stands for no tool. It goes out once the deletions are done, so that neither the module nor
  // the set refers to a deleted tool.
  SendUToolInfo(-1);
  set->SetCurrent(-1);
}

void qv_DrawUTools() {
  UtilToolSet* set = GetCurUToolSet();
  if (!set) return;
  DrawSection section;
  set->DrawAllTools();
}

void qv_TraverseUtilTools(uint8_t forward, int32_t, int32_t, int32_t) {
  if (UtilToolSet* set = GetCurUToolSet()) set->SelectNext(forward != 0);
}

void qv_GetFeedRates(int32_t op, double* feed, double* entryFeed) {
  // Either pointer may be null when the caller wants only the other rate.
  if (feed) *feed = GetOpFeedRate(int16_t(op));
  if (entryFeed) *entryFeed = GetOpEntryFeedRate(int16_t(op));
}

bool qv_AllowEntry(int32_t op) {
  // A lathe part allows entry without its operation record being read.
  if (LathePart()) return true;
  trOpInfo info{};
  GetOpInfo(&info, int16_t(op));
  return info.kind() != 3;  // thread milling has no entry
}

}  // extern "C"

void* const* DlogModuleCallbackTable() {
  // The entries carry no names or types, so a reader can tell them apart only by position: keep
  // the order, and keep the null that ends the list. The array is static, so the returned pointer
  // stays valid.
  static void* const table[] = {
      reinterpret_cast<void*>(qv_FormatDouble2Str),      reinterpret_cast<void*>(qv_GetOpGroupLoc),
      reinterpret_cast<void*>(qv_SetOpGroupLoc),         reinterpret_cast<void*>(qv_SetDlogReady),
      reinterpret_cast<void*>(qv_SUPPRESS_GUI),          reinterpret_cast<void*>(qv_CleanUpOperDlg),
      reinterpret_cast<void*>(qv_GetOpWindowTitle),      reinterpret_cast<void*>(qv_GetOpCoolants),
      reinterpret_cast<void*>(qv_GetOpSpindleDir),       reinterpret_cast<void*>(qv_SetOpSpindleDir),
      reinterpret_cast<void*>(qv_CleanUpTurnContourDlg), reinterpret_cast<void*>(qv_CleanUpTurnPlungeDlg),
      reinterpret_cast<void*>(qv_GetProcessWindowTitle), reinterpret_cast<void*>(qv_GetProcCoolants),
      reinterpret_cast<void*>(qv_CleanUpAuxMarkerDlg),   reinterpret_cast<void*>(qv_GetUtilMarkerWindowTitle),
      reinterpret_cast<void*>(qv_InitUTools),            reinterpret_cast<void*>(qv_GetUToolDlogDefaults),
      reinterpret_cast<void*>(qv_SetUToolDlogDefaults),  reinterpret_cast<void*>(qv_DragMarker),
      reinterpret_cast<void*>(qv_UpdateUTool),           reinterpret_cast<void*>(qv_ChangedUToolType),
      reinterpret_cast<void*>(qv_ClearUtilTools),        reinterpret_cast<void*>(qv_DrawUTools),
      reinterpret_cast<void*>(qv_TraverseUtilTools),     reinterpret_cast<void*>(qv_GetFeedRates),
      reinterpret_cast<void*>(qv_IsALMTK),               reinterpret_cast<void*>(qv_IsRotary),
      reinterpret_cast<void*>(qv_SaveCurProcess),        reinterpret_cast<void*>(qv_RevertCurProcess),
      reinterpret_cast<void*>(qv_SaveProcInfo),          reinterpret_cast<void*>(qv_UseSavedProcInfo),
      reinterpret_cast<void*>(qv_AllowEntry),            nullptr};
  return table;
}
