#include "app/lathe_process_dialog.h"
#include "app/mill_process_dialog.h"
#include "app/script_wiring.h"
#include "app/attached_dialogs.h"

#include "app/actions_palette.h"
#include "app/auto_trace.h"
#include "app/auto_trace_windows.h"
#include "app/event_pending.h"
#include "app/journal.h"
#include "plugins/host/plugin_dispatch.h"
#include "toolkit/items/item_values.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/op_tile_commands.h"
#include "app/process_entry.h"
#include "app/process_exit.h"
#include "app/redo_all.h"
#include "app/screen_shot.h"
#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_control.h"
#include "document/op_services.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "pathdata/store/path_tables.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/script/dialogs_tour.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/script_player.h"
#include "plugins/script/test_harness.h"
#include "services/log.h"
#include "services/qa_log.h"
#include "solids/exchange/body_checks.h"
#include "solids/exchange/export_command.h"
#include "solids/exchange/import_command.h"
#include "solids/selection/machining_checks.h"
#include "solids/selection/visible_solids.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int16_t kTempPathKind = 2;

// The hooks that were there before: the wiring adds its names and passes the rest on.
bool gStopReported = false;

bool WindowOrigin(int16_t window, Point* origin) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return false;
  GrafPtr port = GetWindowPort(w);
  if (!port) return false;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  Point p{0, 0};
  LocalToGlobal(&p);
  if (saved) SetPort(saved);
  *origin = p;
  return true;
}

void MoveScriptWindow(int16_t window, int16_t h, int16_t v) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  Rect before{};
  if (w->contRgn && *w->contRgn) before = (**w->contRgn).rgnBBox;
  MoveWindow(w, h, v, false);
  // A window made from a template keeps its new place there.
  const WindowSlotRec& slot = gWindowTable[window];
  if (slot.resourceId >= 0) IsDialog(w) ? SaveDialogBounds(slot.resourceId, window) : SaveWindowBounds(slot.resourceId, window);
  // The dialogs that belong to a palette follow it by the distance it moved.
  Rect after{};
  if (w->contRgn && *w->contRgn) after = (**w->contRgn).rgnBBox;
  MoveAttachedDialogs(window, Point{int16_t(after.top - before.top), int16_t(after.left - before.left)});
}

// SCROLL_LIST: the tile list of palette 3, 4 or 5 starts at the value (kept inside the list), the
// palette is invalidated and the list and its neighbours redrawn.
void ScrollScriptTileList(int16_t window, int32_t value) {
  if (window < 3 || window > 5) return;
  TileList& list = GetTileList(window);
  const int32_t last = std::max<int32_t>(1, int32_t(list.count) - list.pageSize + 1);
  list.firstVisible = int16_t(std::clamp<int32_t>(value, 1, last));
  if (WindowPtr w = GetWindowOfNumber(window)) InvalWindowRect(w, &w->portRect);
  const TileListHooks& hooks = GetTileListHooks();
  if (hooks.drawTileList) hooks.drawTileList(window);
  if (hooks.drawTileListNeighbours) hooks.drawTileListNeighbours(window);
}

// A script named on the command line that stopped before its end ends the headless program:
// nobody could answer it. The QA log and stderr say which line stopped it.
bool EndHeadlessRunAfterStop(bool* stop) {
  const ScriptStopInfo& info = GetScriptStopInfo();
  if (gStopReported || !ScriptQuitsAtEnd() || !info.stopped || IsScriptRunning()) return false;
  gStopReported = true;
  if (info.atEnd) {
    // The end was reached inside a modal loop, which has no exit flag to give: the run ends as
    // at the end of the file.
    if (rPart.open) ClosePart(true, false);
    if (stop) *stop = true;
    return true;
  }
  const std::string text = "the script " + ScriptFullPath() + " stopped at line " + std::to_string(info.line) +
                           (info.reason.empty() ? std::string() : ": " + info.reason);
  WriteToScriptErrFile(text.c_str());
  std::fprintf(stderr, "korvanex: %s\n", text.c_str());
  NoteExitCode(kExitScriptStopped);
  // Nobody can answer a question about saving: the part closes as it is on disk.
  if (rPart.open) ClosePart(true, false);
  if (stop) *stop = true;
  return true;
}

bool ScriptEvent(EventRecord* event, bool* stop) {
  if (GetScriptEvent(event, stop)) {
    // EXIT, or the end of a script named with -s: the program ends as after Quit, and nobody can
    // answer whether to save a part left open, so it closes as it is on disk.
    // The screen shot shows what the script left, so it is taken before that part closes.
    if (stop && *stop && rPart.open) {
      ProcessPendingUpdates();
      WriteScreenShotAtEnd();
      ClosePart(true, false);
    }
    return true;
  }
  return EndHeadlessRunAfterStop(stop);
}

bool MenuCommand(const char* name, int32_t command) {
  if (name && std::strcmp(name, "StopScript") == 0) {
    StopScript();
    return true;
  }
  if (name && std::strcmp(name, "OpenScriptFile") == 0) {
    OpenScriptFile();
    return true;
  }
  if (name && std::strcmp(name, "RedoAllOperations") == 0) {
    RedoAllOperations(false);
    return true;
  }
  return false;
}

bool MenuTermAnswer(const char* name, bool* state) {
  if (std::strcmp(name, "RedoAllAvailable") != 0) return false;
  *state = TKGetItemValue(kActionsWindow, 4) != 0;
  return true;
}

// The tour's steps the shell has today; the dialogs register theirs as they come.
void WireTourSteps() {
  RegisterTourStep("ToggleActionsItem", [](int32_t item) { ToggleActionsItem(int16_t(item)); });
  RegisterTourStep("CloseWindowByNumber", [](int32_t window) { CloseWindowByNumber(int16_t(window)); });
  RegisterTourStep("FlushWindowEvents", [](int32_t) { ProcessPendingUpdates(); });
  RegisterTourStep("ResizeMainWindow", [](int32_t maximise) {
    MainWindowProc(RegisterWindowMessageA("SCRIPT_WIND_RESIZE"), uintptr_t(maximise), 0);
  });
  // Dialog 15014 as window 123.
  RegisterTourStep("OpenToolTileDialog", [](int32_t) {
    if (gWindowTable[123].window) return;
    if (DialogPtr d = GetNewDialog(15014, nullptr, reinterpret_cast<WindowPtr>(-1))) {
      gWindowTable[123].window = d;
      gWindowTable[123].resourceId = 15014;
    }
  });
  TourQueries q;
  q.solidCount = SolidCount;
  q.solidDeleted = [](int32_t solid) { return !IsSolidLive(solid); };
  q.selectedSolidCount = [] { return int32_t(GetSolidSelectList().Count(kSolidListAny)); };
  SetTourQueries(q);
  SolidCheckHooks solids;
  solids.solidCount = SolidCount;
  solids.selectVisibleSolids = SelectAllVisibleSolids;
  // Quiet: each fault is counted and, while the script runs, written to its error file.
  solids.bodyFaults = [] { return CheckSelectedBodies(1); };
  solids.faceFaults = [] { return CheckSelectedFaces(1); };
  solids.machiningFaults = [] { return CheckFacesForMachining(true); };
  SetSolidCheckHooks(solids);
}

// The script's views (1 isometric, 2 top, 3 front, 4 right, 5 home, 6 zoom to fit) as kinds of
// the view command table (0 top, 1 front, 2 right, 3 isometric, 6 zoom to fit), as the window's
// menus and palette reach them. The home view has no kind there: the view control's own call.
void ScriptStandardView(int32_t which) {
  static const int16_t kKinds[] = {-1, 3, 0, 1, 2, -1, 6};
  if (which == 5) {
    HomeView();
    RedrawAfterViewChange(false, false);
  } else if (which >= 1 && which <= 6 && kKinds[which] >= 0) {
    DoViewCommand(kKinds[which]);
  }
}

// After each view command of a script the geometry window's image is rebuilt and the window
// drawn at once, so that what follows (a picture, a click) sees the new view.
void RefreshAfterViewCommand() {
  if (GetGeoWindow() == nullptr) return;
  RefreshGeoWindow(false, nullptr);
  UpdateGeoWindowNow();
}

}  // namespace

bool ScriptModalEvent(EventRecord* event) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  while (IsScriptRunning() && !IsScriptPaused()) {
    if (GetScriptEvent(event, nullptr)) return true;
    // Not due yet: the loop would answer its default item at once, so the pacer is waited for,
    // one interval of real time at most.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (waited > (int64_t(ScriptPaceInterval()) + 2) * 1000 / 60) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool JournalScriptEventFilter(DialogPtr, EventRecord* event, int16_t*) {
  if (event && IsJournalRecording()) RecordJournalEvent(event);
  return false;
}

bool ScriptStillDown(Point* where, int16_t window) {
  if (IsJournalRecording()) return StillDownOrRecordUp();
  if (IsScriptRunning()) return ScriptMouseStillDown(where, window);
  return StillDown();
}

void WireScriptPlayer() {
  gStopReported = false;
  ScriptShellHooks h;
  h.doMenuCommand = [](int32_t choice, bool option) { return DoMenuCommand(choice, option, true, false); };
  h.windowOrigin = WindowOrigin;
  h.moveWindow = MoveScriptWindow;
  h.scrollTileList = ScrollScriptTileList;
  h.actionsItemOn = [](int16_t item) { return TKGetItemValue(kActionsWindow, item) != 0; };
  h.toggleActionsItem = ToggleActionsItem;
  h.redoAllOperations = RedoAllOperations;
  h.openOpForRedo = OpenOpForRedo;
  h.standardView = ScriptStandardView;
  h.zoomStep = [](bool in) { in ? ZoomViewStepUp() : ZoomViewStepDown(); };
  h.refreshAfterViewCommand = RefreshAfterViewCommand;
  h.getTraceMode = GetAutoTracePlayback;
  h.setTraceMode = SetAutoTracePlayback;
  h.isAutoTraceMode = IsAutoTraceMode;
  h.forceAutoTraceMode = ForceAutoTraceMode;
  h.isJournalRecording = IsJournalRecording;
  h.stopJournal = StopJournal;
  h.updateScriptMenu = UpdateJournalMenu;
  h.tempPathOpen = [] { return !NoOpenPathOfKind(kTempPathKind); };
  // Headless the display toolbar's box is the debug log.
  h.showScriptLine = [](const char* text) { KvLogDebug("%s", text); };
  h.setMachineListBatch = SetBatchUniqueMode;
  h.updateMachineList = [](bool) { RebuildAndValidateMachineList(); };
  h.dropBatchMachine = [] {
    const int32_t i = GetCurMachineIndex();
    if (i >= 0 && !IsBuiltInMachine(i)) DeleteMachineListEntry(i);
  };
  h.openFilePackage = ShellOpenFilePackage;
  h.importFile = ImportFileFromScript;
  h.exportPart = ExportFileFromScript;
  h.openMachineFile = OpenMachineDefinitionFile;
  h.selectedOpsToGeometry = SelectedOpsToGeometry;
  // A script starts as a recording does: windows at their templates, the toolbar's defaults.
  h.restoreWindowPositions = [] { PrepareAutoTraceRecording(false); };
  h.removeRunWindowPositions = RemoveAllWindowTemplateBackups;
  h.dispatchPlugInByName = [](int32_t mode, const char* name, int32_t code) {
    DispatchPlugInByName(mode, name, &code);
  };
  h.runAllPlugIns = [] { RunAllPlugIns(); };
  SetScriptShellHooks(h);
  RegisterTestHarnessCommands();
  WireTourSteps();
  SetTestStatusHook([](const char* text) { KvLogDebug("%s", text); });
  ZMKXSetModalEventSource(ScriptModalEvent);

  EventPendingHooks events = GetEventPendingHooks();
  events.getScriptEvent = ScriptEvent;
  RegisterMenuCommandHandler(MenuCommand);
  RegisterMenuTermHandler(MenuTermAnswer);
  SetEventPendingHooks(events);

  OpTileCommandHooks tiles = GetOpTileCommandHooks();
  tiles.redoAllOperations = [](int32_t) { RedoAllOperations(false); };
  SetOpTileCommandHooks(tiles);

  InstallOpCommandHooks();
  InstallMillProcessDialogs();
  InstallLatheProcessDialogs();

  OpServiceHooks ops = GetOpServiceHooks();
  ops.isRedoAllRunning = IsRedoAllRunning;
  SetOpServiceHooks(ops);

  RegisterAppStep("PrepareScriptPlayback", [] {
    ClearSharedMachineDefinitions(false);
    return true;
  });
  RegisterAppStep("LoadStartupScript", [] {
    ReadScriptOptions();
    return true;
  });
}
