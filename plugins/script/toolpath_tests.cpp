// The outside toolpath tests: the test program "PathProbe" run through the shell on the points
// of an operation's toolpath, and the test module "PathProbe.so" of the program folder.
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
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

constexpr int32_t kLine = 1;
constexpr int32_t kRapid = 3;
constexpr size_t kInitBufferSize = 80;

ModuleRef gProbeModule = nullptr;

std::string ProgramFolder() {
  char path[1024];
  if (qv_GetFolderPath(0, path, sizeof path) != 0) return std::string();
  return path;
}

// One "X%.6lfY%.6lfZ%.6lf" line for the start of the first line or rapid and one for the end of
// each, in millimetres.
bool WritePoints(const std::string& path, int16_t op, double unit) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  bool ok = true;
  const int16_t index = GetOpDataIndex(op);
  CPath p;
  if (op >= 1 && StoredPathExists(0, index) && p.open(0, index)) {
    const int32_t count = p.count();
    bool first = true;
    CFeature f;
    for (int32_t i = 0; i < count && ok; ++i) {
      p.get_raw(i, f);
      if (f.type != kLine && f.type != kRapid) continue;
      if (first) {
        const TPt3d s = f.start();
        ok = std::fprintf(out, "X%.6lfY%.6lfZ%.6lf\n", s.x * unit, s.y * unit, s.z * unit) > 0;
        first = false;
      }
      const TPt3d e = f.end();
      ok = ok && std::fprintf(out, "X%.6lfY%.6lfZ%.6lf\n", e.x * unit, e.y * unit, e.z * unit) > 0;
    }
  }
  return std::fclose(out) == 0 && ok;
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

int32_t RunToolpathTestProgram(const std::string& refPath, const std::string& pointsPath, const char* message,
                               int16_t op, double toolRadius, double cornerRadius, const trOpInfo& info,
                               double tolFactor) {
  if (pointsPath.empty()) return 0;
  const double u = PartUnitsInches() ? 25.4 : 1.0;
  if (!WritePoints(pointsPath, op, u)) return -1;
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
  std::fflush(nullptr);
  const int status = std::system(command.c_str());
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
    if (!init || init(buffer) != 0) {
      FreeModule(m);
      return false;
    }
    gProbeModule = m;
  }
  auto run = ModuleEntry<RunFn>(gProbeModule, "run_pathprobe");
  if (!run) return false;
  run(command.c_str(), GetTestFactors().errLogPath.c_str());
  return true;
}

void ResetPathProbeModule() {
  FreeModule(gProbeModule);
  gProbeModule = nullptr;
}
