#include "app/screen_shot.h"

#include "app/process_exit.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/log.h"

#include <cstring>

namespace {

constexpr const char* kOption = "-shot";

}  // namespace

std::string ScreenShotPath(bool* given) {
  char probe[8];
  const bool present = OSKGetCommandLineOption(kOption, 0, probe, sizeof probe);
  if (given) *given = present;
  if (!present) return std::string();
  char path[4096];
  if (!OSKGetCommandLineOption(kOption, 1, path, sizeof path) || path[0] == 0 || path[0] == '-')
    return std::string();
  // A path that filled the buffer may have been cut: never write to a shorter name.
  if (std::strlen(path) + 1 >= sizeof path) return std::string();
  return path;
}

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
  if (!given) return;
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
