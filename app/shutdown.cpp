#include "app/shutdown.h"

#include "app/instance_socket.h"
#include "app/cad_palette_wiring.h"
#include "app/offscreen_ports.h"
#include "app/tile_list_windows.h"
#include "app/pending_calls.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "post/run/post_compatibility.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "toolkit/wind/cwind.h"

#include <cstring>

namespace {

constexpr OSErr kPurgedHandleErr = -109;  // nilHandleErr: the handle's block was purged
constexpr int16_t kClosedAtShutdown[] = {131, 96, 44, 102, 101, 51, 2, 112};

void DisposeWindowRecords() {
  for (int16_t n = 0; n < kWindowCount; ++n) {
    WindowSlotRec& slot = gWindowTable[n];
    // A window object still open goes with its window (its destructor closes it).
    if (CWind* object = static_cast<CWind*>(slot.ownerObject)) {
      slot.ownerObject = nullptr;
      delete object;
    }
    if (slot.window && IsValidWindowPtr(slot.window)) DisposeWindow(slot.window);
    if (slot.itemRecords) DisposeHandle(slot.itemRecords);
  }
  ClearWindowTable();
}

}  // namespace

void ShutDownApplication() {
  NoteAppStep("ShutDownApplication");
  // The main window goes first at shutdown, and the bad-post list updater with it.
  NoteAppStep("ShutdownBadPostUpdate");
  ShutdownBadPostUpdate();
  CloseInstanceSocket();
  RunAppStep("CloseTapTable");
  RunAppStep("RemovePendingGuiuRecords");
  // The preferences module hears of the end while it is still loaded.
  RunAppStep("NotifyPrefsPlugInShutdown");
  // Plug-ins end before the secondary instance's server closes.
  RunAppStep("UnloadNativePlugins");
  RunAppStep("QV_IPC_CloseServer");
  RunAppStep("NotifyPreferencesPluginEnd");
  RunAppStep("ShutDownSolidModeller");
  RunAppStep("UnloadQSX");
  RunAppStep("FreeContextMenuLists");
  RunAppStep("UnloadUtilityMarkerDialog");
  RunAppStep("UnloadToolpathCore");
  RunAppStep("CloseTablet");
  RunAppStep("UnloadAdvanced3DEngine");
  RunAppStep("FreeBoreFinder");
  RunAppStep("UnloadProcessManager");
  RunAppStep("FreeRTPModule");
  // Event 27 goes out only while a process's dialogs are open; the operations subsystem
  // decides that and tells its listeners.
  RunAppStep("NotifyProcessDialogsClosing");
  RunAppStep("RemoveLatheIdleCallback");

  NoteAppStep("CloseShellWindows");
  for (int16_t n : kClosedAtShutdown) CloseWindowByNumber(n);
  // Every window a window object was made in closes through its object.
  CloseLiveWindows();

  RunAppStep("DestroySelectionLists");
  RunAppStep("ReleaseDisplayPreferences");
  RunAppStep("ReleaseDialogModuleHolders");
  RunAppStep("RemoveToolboxHookListCallback");
  RunAppStep("CloseViewBarPorts");
  RunAppStep("FreeCutPartSpanBuffer");
  RunAppStep("ClearCustomOpCallbacks");

  // Settings are written while the resource files are still open.
  if (GetProgramFileRef(kFlavourFileSlot) > 0) {
    NoteAppStep("WritePartDefaults");
    WritePartDefaults();
    RunAppStep("ForgetDefaultsCaches");
    RunAppStep("WriteCustomOpSettings");
    RunAppStep("SaveMachineSimulationSettings");
  }
  RunAppStep("FreeMaterialDatabase");
  RunAppStep("UnloadPartExchange");

  NoteAppStep("DisposeWindowRecords");
  DisposeWindowRecords();
  // Through its own call first, so that the palette images' flag goes with them.
  DisposeOffscreenPorts();
  ClosePaletteOffscreenPorts();
  ReleaseTileListBackgrounds();

  NoteAppStep("CloseProgramResourceFiles");
  CloseProgramResourceFiles();
  // The working copies go home only after their files are closed (CopyBackWorkingCopies
  // closes them first).
  NoteAppStep("CopyBackWorkingCopies");
  CopyBackWorkingCopies();
  NoteAppStep("RemoveWorkingFolders");
  RemoveWorkingFolder(GetSystemSubfolderVol2(), GetSystemFolderVol2());
  RemoveWorkingFolder(GetSystemSubfolderVol(), GetSystemFolderVol());

  RunAppStep("UnloadDialogsModule");
  RunAppStep("UnloadFontDialogModule");
  RunAppStep("RestoreDeviceClut");
  RunAppStep("ClearWindowHandleMap");

  NoteAppStep("CloseProgramResourceFile");
  if (refnums.appRefNum > 0) CloseResFile(refnums.appRefNum);
  if (refnums.lumStrRefNum == refnums.appRefNum) refnums.lumStrRefNum = -1;
  refnums.appRefNum = -1;
}

void WritePartDefaults() {
  Handle h = GetDefaultRes(FourCC("PART"), 0);
  if (!h) {
    h = NewHandleClear(Size(kPartInfoSize));
    if (!h) return;
    AddDefaultResCk(h, FourCC("PART"), 0, "");
    // A refused add leaves the handle ours: nothing to write it to.
    if (!IsResourceHandle(h)) {
      DisposeHandle(h);
      return;
    }
  }
  if (!*h) LoadResource(h);
  if (GetHandleSize(h) != Size(kPartInfoSize)) SetHandleSize(h, Size(kPartInfoSize));
  if (!*h || GetHandleSize(h) != Size(kPartInfoSize)) return;

  trPartInfo info = GetDefaultPartInfo();
  info.units = GetCurrentUnitFlag();
  uint8_t bytes[kPartInfoSize];
  EncodePartInfo(info, bytes);
  std::memcpy(*h, bytes, kPartInfoSize);
  ChangedResCk(h);
  WriteResource(h);
  ReleaseResource(h);
}

void KillHandle(Handle& holder) {
  if (!holder) return;
  GetHandleSize(holder);
  const OSErr err = MemError();
  if (err != noErr && err != kPurgedHandleErr) {
    AlertOnError(err, "In Kill:  GetHandleSize caused MemError to detect an error.");
    holder = nullptr;
    return;
  }
  if (!IsResourceHandle(holder)) {
    DisposeHandle(holder);
    holder = nullptr;
    return;
  }
  ReleaseResource(holder);
  const OSErr resErr = ResError();
  if (resErr != noErr) {
    AlertOnError(resErr, "In Kill:  ReleaseResource caused ResError to detect an error.");
  }
  holder = nullptr;
}
