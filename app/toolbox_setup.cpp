/*
 * Starts the toolbox and then serves the requests it sends back to the application. InitToolbox
 * opens the program's resource file, initialises the managers, publishes the address of gTKGlobals
 * in resource 'GLOB' 0 and only then opens the other resource files, whose reference numbers are
 * filled into the same block. ToolboxEventHook routes events, display changes, activations and
 * version requests, while ModalFilter handles window dragging under modal dialogs. Work owned by
 * other subsystems is started by name through RunAppStep. The display-change flag and
 * gFrontWorkWindow tie the later callbacks together.
 */
#include "app/toolbox_setup.h"

#include "plugins/script/script_player.h"

#include "app/event_loop.h"
#include "app/globals.h"
#include "app/offscreen_ports.h"
#include "app/pending_calls.h"
#include "app/process_entry.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/window_clicks.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "services/version.h"
#include "toolpaths/lathe/display_utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// This block needs static lifetime because its raw address is stored in 'GLOB' 0. Code that
// follows the address sees later changes, such as the file references set once the resource files
// are open.
TKGlobalsBlock gTKGlobals = {-1, -1, -1, -1, 0, {0, 0, 0, 0}};

namespace {

// True while HandleDisplayChange rebuilds ports and windows. ToolboxEventHook drops kind 0 events
// meanwhile, so none is dispatched to a half-rebuilt window.
bool gDisplayChanging = false;
uint32_t gStartTicks = 0;

constexpr int16_t kMessagesList = 911;
constexpr int16_t kLowDepthItem = 18;
constexpr int16_t kMachineListItem = 81;
constexpr int32_t kStrAboutVersion = 1044;
constexpr size_t kVersionBufferSize = 256;  // what a caller of the version request provides

bool HasOption(const char* name) {
  char buf[260];
  return OSKGetCommandLineOption(name, 0, buf, sizeof buf);
}

void AlertItem(int16_t item) {
  char text[256];
  getlocalresstr(text, kMessagesList, item);
  OK_Alert(text);
}

// The files the globals block names, as start-up opened them.
void NoteGlobalsFiles() {
  gTKGlobals.languageRef = GetProgramFileRef(kLanguageFileSlot);
  const int16_t flavour = GetProgramFileRef(kFlavourFileSlot);
  // Without a flavour file, a slot value of 0 or below, the defaults are read from the language
  // file instead.
  gTKGlobals.defaultsRef = flavour > 0 ? flavour : gTKGlobals.languageRef;
  gTKGlobals.wizardRef = GetProgramFileRef(kWizardFileSlot);
  gTKGlobals.imagesRef = GetProgramFileRef(kImagesFileSlot);
}

void HandleDisplayChange() {
  if (!IsGeoOffscreenWorldOpen()) return;
  gDisplayChanging = true;
  // The steps below can change gFrontWorkWindow, so the work window is remembered by number. Its
  // pointer is looked up again afterwards, since a rebuilt window may have a new one.
  const int16_t rememberedWork = gFrontWorkWindow;
  // Each piece belongs to the window or renderer it rebuilds; they run in this order because
  // the shell windows are laid out over the geometry ports made first.
  // The prompt palettes hang below palettes that are rebuilt and re-placed: they go first and
  // come back under the palettes' new places at the end.
  RunAppStep("ClosePromptPalettes");
  RunAppStep("ReopenGeometryPorts");
  RunAppStep("RebuildShellWindows");
  RunAppStep("RebuildRasterImagePort");
  RunAppStep("RelayoutGeometryWindow");
  RunAppStep("PlaceShellWindows");
  RunAppStep("RelayoutRegisteredWindows");
  RunAppStep("ReopenPromptPalettes");
  if (rememberedWork != kNoWindow && rememberedWork != gFrontWorkWindow) {
    WindowPtr w = GetWindowOfNumber(rememberedWork);
    if (w && IsValidWindowPtr(w) && w->visible) {
      BringToFront(w);
      gFrontWorkWindow = rememberedWork;
    }
  }
  gDisplayChanging = false;
  // Events that piled up during the rebuild refer to the old layout, so they are flushed rather
  // than dispatched.
  ZMKXFlushWinEvents(everyEvent);
}

void NoteFrontWorkWindow() {
  // A palette brought to the front (the list command palette under a click on its delete button,
  // the actions palette) works on the window that was the work window: it never takes its place
  // while that window is still shown.
  WindowPtr front = FrontWindow();
  WindowPtr work = gFrontWorkWindow != kNoWindow ? GetWindowOfNumber(gFrontWorkWindow) : nullptr;
  if (front && KeepsFrontWorkWindow(GetWindowNumber(front)) && work && IsValidWindowPtr(work) && work->visible)
    return;
  // The result may be kNoWindow, in which case no palette is framed.
  gFrontWorkWindow = GetFrontWorkWindow();
  if (gFrontWorkWindow != kNoWindow) FrameActivePalette(false);
}

}  // namespace

int16_t OpenProgramResourceFile() {
  // A file that is already open is made current again instead of being opened twice. Callers get a
  // positive reference number, or -1 for any failure.
  if (refnums.appRefNum > 0) {
    UseResFile(refnums.appRefNum);
    return refnums.appRefNum;
  }
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(0, folder, sizeof folder) != 0) return -1;
  const std::string path = std::string(folder) + kProgramResourceFileName;
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  return ref > 0 ? ref : -1;
}

bool InitToolbox() {
  // The toolbox starts with the program's own resource file first in the chain.
  const int16_t programFile = OpenProgramResourceFile();

  InitGraf();
  InitFonts();
  InitWindows();
  SetWindowNumberLookup(GetWindowOfNumber);
  InitMenus();
  TEInit();
  InitDialogs(nullptr);
  InitCursor();
  InitCursorCtl(nullptr);
  SysEnvirons(1, &gSysEnvRec);
  SetResLoad(true);
  RunAppStep("TKDefinitionProcs");
  ZMKXSetGlobalModalFilter(ModalFilter);

  InitCatVol();
  InitResFolderVol();
  InitStartParentVol();
  // This must be set before PublishGlobalsAndPictures, because DrawPictureToPort looks its
  // pictures up in appRefNum.
  refnums.appRefNum = programFile > 0 ? CurResFile() : int16_t(-1);

  PublishGlobalsAndPictures();
  InitSystemFolderVols();
  RunAppStep("NumberMachineCS");
  char script[kZmkPathMax];
  // An empty script path counts as no script. The path is stored first so that the playback step
  // can find it.
  if (OSKGetCommandLineOption("-s", 1, script, sizeof script) && script[0]) {
    SetScriptFilePath(script);
    RunAppStep("PrepareScriptPlayback");
  }
  // No machine subsystem yet: nothing to prepare, so nothing failed.
  const bool machineListReady = RunAppStep("PrepareMachineList", true);

  if (!OpenResourceFiles()) return false;
  NoteGlobalsFiles();
  gStartTicks = TickCount();

  if (!machineListReady && !HasOption("-minimarsk") && !HasOption("-proc_compactor")) {
    AlertItem(kMachineListItem);
  }
  // Start-up succeeds only with a main device of 256 colours. Otherwise the user is alerted and
  // false is returned before the post folder and the callbacks are set up.
  if (MainDeviceHas256Colors()) {
    InitPostFolder();
    RunAppStep("RegisterMaterialCallbacks");
    RunAppStep("RegisterToolCallbacks");
    RunAppStep("RegisterUToolPathCacheCallbacks");
    RunAppStep("InstallVBATCallbacks");
    return true;
  }
  AlertItem(kLowDepthItem);
  return false;
}

int32_t ToolboxEventHook(int32_t kind, EventRecord* event) {
  switch (kind) {
    case 0:
      if (!gDisplayChanging && event) {
        DispatchEvent(event);
        ZMKShowCursor();
      }
      break;
    case 1:
      HandleDisplayChange();
      break;
    case 3:
      NoteFrontWorkWindow();
      break;
    case 4:
      RunAppStep("RedrawViewBarPictures");
      RunAppStep("DrawViewBar");
      break;
    case 7: {
      // For this kind the message field carries the caller's text buffer, which must hold
      // kVersionBufferSize bytes. Longer text is cut: 300 characters would be copied as 255, with
      // the terminator at index 255.
      char* buffer = event ? reinterpret_cast<char*>(event->message) : nullptr;
      if (!buffer) break;
      char about[kVersionBufferSize];
      char version[kVersionTextSize];
      ZMKXGetNativeResourceString(kStrAboutVersion, "Korvanex Version ", about, sizeof about);
      GetVersionText(version, 0, sizeof version);
      const std::string text = std::string(about) + version;
      const size_t n = std::min(text.size(), kVersionBufferSize - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      break;
    }
    case 9:
      // Here the message field is a window pointer, and a non-zero modifiers field means there is
      // nothing to do. A null window skips the registry state but still updates the front work
      // window.
      if (!event || event->modifiers != 0) break;
      if (WindowPtr w = reinterpret_cast<WindowPtr>(event->message)) {
        SetRegistryState(ZMKXGetWindowNumber(w), 1);
      }
      NoteFrontWorkWindow();
      break;
    default:
      break;
  }
  return 0;
}

bool IsDisplayChanging() { return gDisplayChanging; }

// Lets the user drag a window by its title bar while a modal dialog runs, in native mode only. It
// returns false even after a drag; the event is turned into a nullEvent instead, so the dialog
// does not act on the same click again.
bool ModalFilter(DialogPtr dialog, EventRecord* event) {
  if (!event || event->what != mouseDown || !ZMKXGetNativeMode()) return false;
  WindowPtr w = nullptr;
  if (FindWindow(event->where, &w) != inDrag || !w) return false;
  GDHandle device = GetMainDevice();
  const Rect bounds = device ? (*device)->gdRect : Rect{0, 0, 32767, 32767};
  DragWindow(w, event->where, &bounds);
  event->what = nullEvent;
  const int16_t number = ZMKXGetWindowNumber(w);
  // The number indexes gWindowTable, so windows without a valid slot are dragged but their bounds
  // are not saved.
  if (number >= 0 && number < kNoWindow) SaveDialogBounds(gWindowTable[number].resourceId, number);
  (void)dialog;
  return false;
}

void PublishGlobalsAndPictures() {
  Handle glob = GetResource(FourCC("GLOB"), 0);
  // Widening through uintptr_t gives an 8-byte value whatever the pointer size, matching the
  // handle's length.
  const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&gTKGlobals));
  if (!glob) {
    glob = NewHandleClear(8);
    if (glob) {
      std::memcpy(*glob, &address, 8);
      addresource(glob, FourCC("GLOB"), 0, "");
      // The program's file is read-only once installed: it carries an empty 'GLOB' 0 for this.
      if (ResError() != noErr) {
        KvLogDebug("'GLOB' 0 could not be added (error %d)", int(ResError()));
        DisposeHandle(glob);
      }
    }
  } else if (*glob && GetHandleSize(glob) >= 8) {
    // Only the loaded copy is changed, since the address has no meaning beyond this run. A
    // resource shorter than 8 bytes is left alone.
    std::memcpy(*glob, &address, 8);
  }
  const int16_t pictures[4] = {2004, 2005, 2006, 2007};
  for (int i = 0; i < 4; ++i) {
    // The control definition copies its check and radio glyphs from these ports.
    Ptr pixels = DrawPictureToPort(int16_t(43 + i), pictures[i]);
    // A picture that could not be drawn leaves a zero entry. Index 0 pairs port 43 with picture
    // 2004, index 3 port 46 with picture 2007.
    CGrafPtr port = pixels ? gPaletteOffscreenPorts[43 + i].port : nullptr;
    gTKGlobals.pictures[i] = uint64_t(reinterpret_cast<uintptr_t>(port));
  }
  AllocItemRecordHandles();
}

// Draws a picture into its own offscreen port and returns the port's pixels, or null on failure.
// On success that port stays the current one.
Ptr DrawPictureToPort(int16_t portIndex, int16_t pictId) {
  if (portIndex < 0 || portIndex >= kPaletteOffscreenPortCount) return nullptr;
  Handle h = Get1ResInFile(refnums.appRefNum, FourCC("PICT"), pictId, true);
  // The size is checked before the header is read, so a truncated resource never reaches picFrame.
  if (!h || !*h || GetHandleSize(h) < Size(sizeof(Picture))) return nullptr;
  PicHandle pic = reinterpret_cast<PicHandle>(h);
  if (CheckPicture(pic) != noErr) return nullptr;
  // The same frame sizes the port and places the drawing, so the picture is neither scaled nor
  // shifted.
  const Rect frame = (*pic)->picFrame;
  OffscreenPortRec& rec = gPaletteOffscreenPorts[portIndex];
  if (OpenOffscreenPort(&rec, &frame, true, true, false) != noErr) return nullptr;
  SetPort(rec.port);
  DrawPicture(pic, &frame);
  return GetPixBaseAddr(GetPortPixMap(rec.port));
}

// Gives each window slot an empty handle that can be resized later. Slots that already have one
// keep it, so repeated calls lose no records, and a slot whose allocation failed is tried again.
void AllocItemRecordHandles() {
  for (WindowSlotRec& slot : gWindowTable) {
    if (slot.itemRecords) continue;
    slot.itemRecords = NewHandle(0);
    if (slot.itemRecords) HNoPurge(slot.itemRecords);
  }
}

const char* GetScriptPath() { return GetScriptFilePath(); }
uint32_t GetToolboxStartTicks() { return gStartTicks; }
