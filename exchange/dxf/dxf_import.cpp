// The DXF import run: the file, its error log and the import bracket around the reader, then
// the 3-D solids of the file through the child program that writes them as SAT files.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "exchange/dxf/dxf_reader.h"
#include "exchange/sat_import.h"
#include "geometry/plane_geom.h"
#include "platform/files.h"
#include "services/folders.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_joins.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"

extern char** environ;

namespace {

bool ReadWholeFile(const char* path, std::string& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::string FolderOf(int16_t vol) {
  char path[kZmkPathMax] = {};
  if (vol == 0 || zmk_getWDPath(vol, path, sizeof path) != 0) return {};
  return path;
}

std::string BaseName(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The child gets its own output folder, so files another run left behind are never taken, and
// a bounded wait, so a child that hangs cannot hold the import for ever.
constexpr int kChildWaitSeconds = 120;

void RunSolidChild(const char* dxfPath) {
  char program[kZmkPathMax] = {};
  GetCatFolderPath(program, sizeof program);
  std::string exe = std::string(program) + "SolidDxfWriter";
  if (access(exe.c_str(), X_OK) != 0) return;
  std::string base = FolderOf(GetSystemSubfolderVol());
  if (base.empty()) base = "/tmp/";
  std::string templ = base + "dxfsolids.XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return;
  const std::string out = buf.data();
  char real[kZmkPathMax] = {};
  const std::string full = realpath(dxfPath, real) ? std::string(real) : std::string(dxfPath);
  std::vector<char*> argv = {exe.data(), const_cast<char*>(full.c_str()),
                             const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildWaitSeconds);
    int status = 0;
    for (;;) {
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid || (r < 0)) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        DxfLogEntity("SolidDxfWriter", 5);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> sats;
    if (DIR* d = opendir(out.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() >= 8 && name.compare(0, 4, "Temp") == 0 &&
            name.compare(name.size() - 4, 4, ".sat") == 0)
          sats.push_back(name);
      }
      closedir(d);
    }
    bool first = true;
    for (const std::string& name : sats) {
      const std::string path = out + "/" + name;
      ImportAcisSolids(path.c_str(), PartUnitsInches() ? 25.4 : -1, 1, first ? 1 : 0);
      first = false;
      std::remove(path.c_str());
    }
  }
  // Whatever else the child left in its folder goes with it.
  if (DIR* d = opendir(out.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") std::remove((out + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(out.c_str());
}

}  // namespace

int32_t DxfImportFile(const char* path, const char* displayName, const char* logName,
                      ImportNameCallback callback) {
  std::string bytes;
  if (!path || !ReadWholeFile(path, bytes)) return 0;
  const int silent = BiErrorSilent(1);
  ImportFilter& filter = ImportPlacementFilter();
  const std::string shown = displayName && *displayName ? displayName : BaseName(path);
  std::string logFile;
  if (filter.WriteErrorLog) {
    logFile = logName && *logName ? logName : shown + ".err";
    const std::string folder = FolderOf(GetSystemFolderVol());
    if (!folder.empty()) DxfOpenErrorLog((folder + logFile).c_str(), shown.c_str());
  }
  BeginImport();
  OpenImportProgress();  // zeroes the counts as it opens the status window
  DxfReadBytes(bytes.data(), bytes.size(), callback);
  ResetImportCounterDisplay();
  JoinImportedEnds();
  CloseImportProgress();
  FinishImport();
  // The child runs while the log is still open, so a child that had to be ended is logged.
  if (filter.ImportSolids) RunSolidChild(path);
  DxfCloseErrorLog(BaseName(logFile.c_str()).c_str());
  BiErrorSilent(silent);
  return 1;
}

bool ImportDxfKindFile(const char* path) {
  ImportFilter& filter = ImportPlacementFilter();
  LoadImportFilter(filter);
  return DxfImportFile(path, nullptr, nullptr, nullptr) == 1;
}
