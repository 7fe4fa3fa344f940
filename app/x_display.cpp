#include "app/x_display.h"

#include "app/tile_drawing.h"

#include <cstdlib>

#include "app/desk_window.h"
#include "app/process_entry.h"
#include "document/partio/file_dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/modal_box.h"
#include "platform/os.h"
#include "platform/oswin/oswin.h"
#include "platform/x11/x11_screen.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/run_mode.h"
#include "ui/dialogs/file_dialog.h"
#include "ui/dialogs/print_dialogs.h"

namespace {

bool HasOption(const char* name) {
  char buf[260];
  return OSKGetCommandLineOption(name, 0, buf, sizeof buf);
}

}  // namespace

bool XDisplayWanted() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) return false;
  for (const char* headless : {"-h", "-png", "-minimarsk", "-proc_compactor"})
    if (HasOption(headless)) return false;
  return true;
}

bool StartXDisplay() {
  if (!XDisplayWanted()) return false;
  X11ScreenHooks hooks;
  hooks.closeRequested = [] { MainWindowProc(kWmClose, 0, 0); };
  // A drop on the window is the main window's WM_DROPFILES with a drop handle of its paths.
  hooks.filesDropped = [](const char* const* paths, size_t count) {
    MainWindowProc(WM_DROPFILES, reinterpret_cast<uintptr_t>(OSWinMakeDropHandle(paths, count)), 0);
  };
  // Pointer moves over the window are the desk window's.
  hooks.pointerMoved = PostDeskMouseMove;
  SetX11ScreenHooks(hooks);
  std::string error;
  if (!OpenX11Screen(nullptr, &error)) {
    KvLogInfo("%s; the program runs without a window", error.c_str());
    return false;
  }
  // Message boxes and alerts show in the window while the run may talk to the user; a script
  // ("-s") or a silent run answers them as headless, and so does a window that went away.
  SetModalBoxPresenter([] { PresentX11Screen(); });
  SetModalBoxGate(ScreenBoxesAllowed);
  SetModalBoxLabelSource(MessageBoxLabelFromLanguageFile);
  // The file dialogs show in the window under the same rule; a queued answer still comes first.
  SetFileDialogPresenter([] { PresentX11Screen(); });
  SetFileDialogHost(DrawnFileDialogHost([]() -> int32_t { return ScreenBoxesAllowed() ? 1 : 0; }));
  SetShownFileDialog(ShowToolboxFileDialog);
  // The page setup and print dialogs too.
  SetPrintDialogPresenter([] { PresentX11Screen(); });
  SetPrintDialogHooks(DrawnPrintDialogHooks(ScreenBoxesAllowed));
  // The tile lists' shifts slide on the screen a tick a step under the same rule.
  SetTileAnimationPresenter([] {
    if (!ScreenBoxesAllowed()) return false;
    PresentX11Screen();
    return true;
  });
  return true;
}

void StopXDisplay() {
  SetTileAnimationPresenter(nullptr);
  SetPrintDialogHooks(PrintDialogHooks{});
  SetPrintDialogPresenter(nullptr);
  SetShownFileDialog(nullptr);
  SetFileDialogHost(KvDialogHost{});
  SetFileDialogPresenter(nullptr);
  SetModalBoxLabelSource(nullptr);
  SetModalBoxPresenter(nullptr);
  SetModalBoxGate(nullptr);
  CloseX11Screen();
}

namespace {
bool gBoxesKeptHeadless = false;
}  // namespace

void KeepBoxesHeadless(bool keep) { gBoxesKeptHeadless = keep; }

bool MessageBoxLabelFromLanguageFile(int16_t index, std::string* text) {
  char label[256];
  getlocalresstr(label, kMessageBoxLabels, index);
  if (!label[0] || !text) return false;
  *text = label;
  return true;
}

bool ScreenBoxesAllowed() {
  return !gBoxesKeptHeadless && IsX11ScreenOpen() && !HasOption("-s") && qvi_GetSilent() == 0 && !IsScript();
}
