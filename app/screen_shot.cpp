#include "app/screen_shot.h"

#include "app/command_line.h"
#include "app/process_exit.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/log.h"

#include <cstring>

namespace {

constexpr const char* kOption = "-shot";
bool gShotWritten = false;

}  // namespace

std::string ScreenShotPath(bool* given) { return RunOptionPath(kOption, given); }

bool WriteScreenShot(const char* path) {
  if (!path || !*path) return false;
  GDHandle gd = GetMainDevice();
  if (!gd || !*gd) return false;
  const Rect screen = (**gd).gdRect;
  CGrafPtr port = NewOffscreenPort(&screen, 32);
  if (!port) return false;
  GrafPtr before = GetQDPort();
  ComposeScreen(port);
  SetPort(before);
  const bool saved = SavePortAsPNG(port, path);
  DisposeOffscreenPort(port);
  return saved;
}

void WriteScreenShotAtEnd() {
  bool given = false;
  const std::string path = ScreenShotPath(&given);
  if (!given || gShotWritten) return;
  gShotWritten = true;
  if (path.empty()) {
    KvLogInfo("-shot: no output file given");
    NoteExitCode(kExitStartupFailed);
    return;
  }
  if (!WriteScreenShot(path.c_str())) {
    KvLogInfo("-shot: the screen could not be written to %s", path.c_str());
    NoteExitCode(kExitStartupFailed);
  }
}
