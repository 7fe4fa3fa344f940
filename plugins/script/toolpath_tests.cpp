// The outside toolpath tests: the test program "PathProbe" run through the shell on the points
// of an operation's toolpath, and the test module "PathProbe.so" of the program folder.
#include "document/operations.h"
#include "exchange/listings/toolpath_listings.h"
#include "geometry/plane_geom.h"
#include "platform/modules.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/test_harness.h"
#include "services/folders.h"
#include "services/qa_log.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kInitBufferSize = 80;

// Non-null means init_plugin has already answered 0, so later runs go straight to run_pathprobe
// without initialising again.
ModuleRef gProbeModule = nullptr;

std::string ProgramFolder() {
  char path[1024];
  if (qv_GetFolderPath(0, path, sizeof path) != 0) return std::string();
  return path;
}

}  // namespace

// Inside single quotes the shell takes every character literally except the quote itself, so each
// one closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Answers -1 only when the points file cannot be written. A test program that fails is reported
// through the script error file, and the answer is still 0.
int32_t RunToolpathTestProgram(const std::string& refPath, const std::string& pointsPath, const char* message,
                               int16_t op, double toolRadius, double cornerRadius, const trOpInfo& info,
                               double tolFactor) {
  if (pointsPath.empty()) return 0;
  const double u = PartUnitsInches() ? 25.4 : 1.0;
  if (WriteToolpathXYZ(op, pointsPath, u) != 0) return -1;
  const bool surface = info.kind() == 4;
  const double f = info.get(OpInfoField<double>{surface ? 3268 : 3472});
  const double s = info.get(OpInfoField<double>{surface ? 445 : 3444});
  char numbers[256];
  std::snprintf(numbers, sizeof numbers, "%.5lf %.5lf %.7lf %.7lf %.7lf", u * toolRadius, u * cornerRadius, s,
                f / 5 * u, f * tolFactor * u);
  // The paths come from the script: quoted, a blank or a shell character in one stays part of
  // that path.
  const std::string command = "PathProbe " + ShellQuote(refPath) + " " + ShellQuote(pointsPath) + " " + numbers +
                              " >> " + ShellQuote(GetTestFactors().errLogPath);
  // Flushes every open output stream first, so text this process still holds in its buffers is not
  // written after the lines the child appends.
  std::fflush(nullptr);
  const int status = std::system(command.c_str());
  // Follows the shell's own convention: an exit with 3 gives 3, a death by signal 11 gives 128 +
  // 11 = 139, and -1 means no child could be run.
  const int code = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (code != 0)
    WriteToScriptErrFile((std::string(message ? message : "") + " (exit status " + std::to_string(code) + ")").c_str());
  return 0;
}

bool RunPathProbeModule(const std::string& command) {
  using InitFn = int32_t (*)(char*);
  using RunFn = int32_t (*)(const char*, const char*);
  if (!gProbeModule) {
    ModuleRef m = LoadModuleIn(ProgramFolder(), "PathProbe.so");
    if (!m) return false;
    auto init = ModuleEntry<InitFn>(m, "init_plugin");
    char buffer[kInitBufferSize] = {};
    // A module that fails here is unloaded and not remembered, so the next call loads and
    // initialises it afresh.
    if (!init || init(buffer) != 0) {
      FreeModule(m);
      return false;
    }
    gProbeModule = m;
  }
  auto run = ModuleEntry<RunFn>(gProbeModule, "run_pathprobe");
  if (!run) return false;
  // The module's own result is dropped: true says only that the run function was called.
  run(command.c_str(), GetTestFactors().errLogPath.c_str());
  return true;
}

void ResetPathProbeModule() {
  FreeModule(gProbeModule);
  gProbeModule = nullptr;
}
