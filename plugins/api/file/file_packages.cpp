#include "plugins/api/file/file_packages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "document/part_io.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "machine/simbridge/qsx_bridge.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"

namespace {

constexpr size_t kRootMax = 196;   // without the closing "/"
constexpr size_t kPathRoom = 260;  // a full path must stay below this

struct FilePackageState {
  std::string root;  // ends with "/"
  bool rootSet = false;
  uint8_t thisPart = 0;
  uint8_t nextPart = 0;
  bool creating = false;
  bool defaultsSwitched = false;
  std::vector<uint8_t> keptDefaults;  // the custom defaults table as it was when marked
};

FilePackageState gState;
FilePackageHooks gHooks;

const char* const kFolders[] = {"Parts", "QSX", "MTK", "PluginData", "Reporter Templates",
                                "Macros", "MachineSim", "Intermediate Tooling", "Posts",
                                "Utility Templates"};

std::string FolderPath(int32_t kind) { return gState.root + kFolders[kind - 1] + "/"; }

// The folder kind and the extensions tried in order; false for another file kind.
bool FileKind(int32_t fileKind, int32_t& folder, std::vector<const char*>& exts) {
  switch (fileKind) {
    case 0: folder = 1, exts = {"INFO"}; return true;
    case 1: folder = 2, exts = {"QSX"}; return true;
    case 2: folder = 3, exts = {"MTK"}; return true;
    case 3: folder = 9, exts = {"POST", "PST", "EPOST", "EPST", "PS2_64", "PS2"}; return true;
    default: return false;
  }
}

bool SameNoCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The files of a kind: the first extension that finds any wins; plain files only, in byte order
// of their names so that an index names the same file everywhere.
bool PackageFiles(int32_t fileKind, std::string& folder, std::vector<std::string>& names) {
  names.clear();
  int32_t folderKind = 0;
  std::vector<const char*> exts;
  if (!gState.rootSet || !FileKind(fileKind, folderKind, exts)) return false;
  folder = FolderPath(folderKind);
  for (const char* ext : exts) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fe;
      if (!it->is_regular_file(fe)) continue;  // folders named like files do not count
      const std::string name = it->path().filename().string();
      if (name.size() > kPathRoom || name == "." || name == "..") continue;
      const size_t dot = name.rfind('.');
      if (dot == std::string::npos || !SameNoCase(name.substr(dot + 1), ext)) continue;
      names.push_back(name);
    }
    if (!names.empty()) break;
  }
  std::sort(names.begin(), names.end());
  return !names.empty();
}

template <class Proc>
Proc Callback(const char* name) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback(name, &proc) != 0 || !proc) return nullptr;
  return reinterpret_cast<Proc>(proc);
}

using NoArgProc = int32_t (*)();
using PathProc = int32_t (*)(const char*);

}  // namespace

void SetFilePackageHooks(const FilePackageHooks& hooks) { gHooks = hooks; }

bool FilePackageMachineFolder(std::string& folder) {
  folder.clear();
  if (!gState.rootSet || gState.thisPart == 0 || !rPart.open) return false;
  folder = FolderPath(2);
  return true;
}

void ResetFilePackageState() { gState = FilePackageState{}; }

int32_t qv_SetFilePackagePath(const char* root) {
  const size_t n = root ? std::strlen(root) : 0;
  if (n < 3) return -1;
  if (n > kRootMax) return -2;  // the previous root stays
  gState.root = root;
  if (gState.root.back() != '/') gState.root += '/';
  gState.rootSet = true;
  return 0;
}

const char* qv_GetFilePackageFolder(int32_t kind) {
  return kind >= 1 && kind <= 10 ? kFolders[kind - 1] : nullptr;
}

int32_t qv_GetFilePackagePath(int32_t kind, char* path) {
  if (kind < 1 || kind > 10) return -1;
  if (!gState.rootSet) return -2;
  if (!path) return -1;
  const std::string p = FolderPath(kind);
  std::memcpy(path, p.c_str(), p.size() + 1);
  return 0;
}

int32_t qv_GetPackageNumFiles(int32_t fileKind, int32_t* count) {
  std::string folder;
  std::vector<std::string> names;
  if (!PackageFiles(fileKind, folder, names) || !count) return -1;
  *count = int32_t(names.size());
  return 0;
}

int32_t qv_GetPackageFilename(int32_t fileKind, int32_t index, char* path, char* name) {
  std::string folder;
  std::vector<std::string> names;
  if (!PackageFiles(fileKind, folder, names)) return -1;
  if (index < 0 || size_t(index) >= names.size()) return -1;
  const std::string& file = names[size_t(index)];
  const std::string full = folder + file;
  if (full.size() >= kPathRoom) return -1;
  if (name) std::memcpy(name, file.c_str(), file.size() + 1);
  if (path) std::memcpy(path, full.c_str(), full.size() + 1);
  return 0;
}

int32_t qv_CreateFilePackage(void) {
  const NoArgProc create = Callback<NoArgProc>("cbCreateFilePackage");
  if (!create) return -1;
  gState.creating = true;
  const int32_t rc = create();
  gState.creating = false;
  SetForceMachineReload(true);
  return rc;
}

uint8_t qv_CreateFilePackageAvailable(void) { return Callback<NoArgProc>("cbCreateFilePackage") ? 1 : 0; }

int32_t qv_OpenFilePackage(const char* file) {
  const PathProc open = Callback<PathProc>("cbOpenFilePackage");
  if (!open) return -1;
  SetForceMachineReload(true);
  const int32_t rc = open(file);
  if (rc == 0 && file && gHooks.addRecentPackage) gHooks.addRecentPackage(file);
  SetForceMachineReload(true);
  return rc;
}

uint8_t qv_OpenFilePackageAvailable(void) { return Callback<PathProc>("cbOpenFilePackage") ? 1 : 0; }

int32_t qv_CleanupFilePackage(void) {
  if (gState.thisPart == 0) return 0;  // before any look-up
  const NoArgProc cleanup = Callback<NoArgProc>("cbCleanupFilePackage");
  return cleanup ? cleanup() : -1;
}

int32_t qv_IsThisPartFromFilePackage(int32_t needOpenPart) {
  if ((needOpenPart & 0xFF) == 0) return gState.thisPart;
  return rPart.open && gState.thisPart != 0 ? 1 : 0;
}

int32_t qv_SetThisPartFromFilePackage(int32_t fromPackage) {
  const uint8_t flag = uint8_t(fromPackage & 0xFF);
  if (flag != 0 && !gState.defaultsSwitched) {
    // One copy is kept however often the part is marked; unmarking puts it back once.
    gState.keptDefaults = EncodeCustomSettings();
    gState.defaultsSwitched = true;
  } else if (flag == 0 && gState.defaultsSwitched) {
    ClearCustomSettings();
    DecodeCustomSettings(gState.keptDefaults.data(), gState.keptDefaults.size());
    gState.keptDefaults.clear();
    gState.defaultsSwitched = false;
  }
  gState.thisPart = flag;
  return 0;
}

int32_t qv_IsNextPartFromFilePackage(void) { return gState.nextPart; }

int32_t qv_SetNextPartFromFilePackage(int32_t fromPackage) {
  gState.nextPart = uint8_t(fromPackage & 0xFF);
  return 0;
}

int32_t qvi_CreatingAFilePackage(void) { return gState.creating ? 1 : 0; }

// ---- The part document's bookkeeping of the flags ----

namespace {

// Opening a part: it is from a package when the part opened next was said to be.
bool FilePackageOpenBookkeeping() {
  qv_SetThisPartFromFilePackage(gState.nextPart);
  gState.nextPart = 0;
  return true;
}

// Closing a part from a package ends the package's use, unless the package manager closes it
// while it creates a package: then the part it opens next is again from the package.
bool FilePackageCloseBookkeeping() {
  if (gState.thisPart == 0) return true;
  if (gState.creating) {
    gState.nextPart = 1;
    return true;
  }
  if (const NoArgProc close = Callback<NoArgProc>("cbMachineManagerClose")) close();
  QSX::UnloadModel();
  qv_CleanupFilePackage();
  qv_SetThisPartFromFilePackage(0);
  // The package's machines leave the list with it.
  RebuildMachineList();
  return true;
}

}  // namespace

void InstallFilePackageBookkeeping() {
  RegisterPartFlowStep("FilePackageOpenBookkeeping", FilePackageOpenBookkeeping);
  RegisterPartFlowStep("FilePackageCloseBookkeeping", FilePackageCloseBookkeeping);
}
