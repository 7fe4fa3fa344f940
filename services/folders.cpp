#include "services/folders.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/runtime_folder.h"
#include "platform/toolbox_util.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <strings.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FolderState {
  std::string programFolder;  // set from outside; empty: the executable's folder
  int16_t catVol = 0;
  int16_t startParentVol = 0;
  int16_t resFolderVol = 0;
  int16_t systemVol = 0;
  int16_t systemVol2 = 0;
  int16_t machineDefVol = 0;
  int16_t systemVol3 = 0;
  int16_t subfolderVol = 0;
  int16_t subfolderVol2 = 0;
  int16_t savedVol = 0;
  bool resLookupPending = true;
  int16_t resLookupVol = 0;
  int localPrefs = -1;  // -1 not known yet, else 0 or 1
  std::string workingFolder;  // the run's "_Temp/<n>/" folder once made
};

FolderState& S() {
  static FolderState s;
  return s;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The folder that holds `folder` ("/a/b/c/" -> "/a/b/"); the root is its own parent.
std::string ParentOf(const std::string& folder) {
  std::string p = folder;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t cut = p.rfind('/');
  if (cut == std::string::npos) return "/";
  return p.substr(0, cut + 1);
}

std::string ExecutableFolder() {
  char buf[kZmkPathMax];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "/";
  buf[n] = '\0';
  return ParentOf(buf);
}

std::string ProgramFolder() {
  FolderState& s = S();
  return s.programFolder.empty() ? ExecutableFolder() : s.programFolder;
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates every missing folder of an absolute path ending in '/'.
bool MakeFolders(const std::string& path, mode_t mode) {
  for (size_t pos = 1; pos < path.size(); ++pos) {
    if (path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return IsDirectory(path);
}

// A folder only this user may enter: ours, a real folder (not a link), mode 0700.
bool MakePrivateFolder(const std::string& path) { return MakeUserOnlyFolder(path); }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// The user's files: $XDG_CONFIG_HOME/korvanex/ (~/.config when unset).
std::string UserFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base = (config && config[0] == '/') ? config : HomeFolder() + "/.config";
  return WithSlash(base) + "korvanex/";
}

// Where the working folders lie: the user-only runtime folder that sockets and locks share.
std::string RuntimeFolder() { return UserRuntimeFolder(); }

// The run's working folder "_Temp/<n>/", n the tick count of its first use. Each run makes its
// own: when the number is taken (another instance started in the same tick, or a folder a
// crashed run left), the next free number is used.
bool WorkingFolder(std::string* out) {
  FolderState& s = S();
  if (s.workingFolder.empty()) {
    std::string base = RuntimeFolder();
    if (!MakeFolders(ParentOf(base), 0700)) return false;
    if (!MakePrivateFolder(base) || !MakePrivateFolder(base + "_Temp/")) return false;
    uint32_t n = TickCount();
    for (int tries = 0; tries < 1000; ++tries, ++n) {
      std::string candidate = base + "_Temp/" + std::to_string(n) + "/";
      std::string bare = candidate.substr(0, candidate.size() - 1);
      if (mkdir(bare.c_str(), 0700) == 0) {
        s.workingFolder = candidate;
        break;
      }
      if (errno != EEXIST) return false;
    }
    if (s.workingFolder.empty()) return false;
  }
  *out = s.workingFolder;
  return true;
}

int16_t Register(const std::string& path) {
  int16_t wd = 0;
  if (zmk_findWD(path.c_str(), &wd) && wd != 0) return wd;
  return zmk_storeWD(path.c_str());
}

int16_t RegisterCode(int32_t code) {
  char path[kZmkPathMax];
  if (qv_GetFolderPath(code, path, sizeof path) != 0) return 0;
  return Register(path);
}

int16_t Lazy(int16_t& vol, int16_t (*init)()) {
  if (vol == 0) init();
  return vol;
}

void MakeCurrent(int16_t vol) {
  if (vol != 0) SetVol(nullptr, vol);
}

// True when `path` names a plain file we may read.
bool IsReadableFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return plain;
}

// Opens the resource file `name` of the current folder, adding ".rsc" when the name (its last
// component) has no dot. The path tested is the path opened.
int16_t OpenTested(const char* name, int8_t permission) {
  if (!name || !name[0]) return -1;
  std::string path = name;
  const char* last = std::strrchr(name, '/');
  if (!std::strchr(last ? last + 1 : name, '.')) path += ".rsc";
  char full[kZmkPathMax];
  if (zmk_buildPathC(path.c_str(), 0, full, sizeof full) != noErr) return -1;
  if (!IsReadableFile(full)) return -1;
  return openresfile(path.c_str(), permission);
}

// The 16-bit 'TYPE' 0 value of the current resource file (little-endian), if it has one.
bool ReadTypeTag(int16_t* value) {
  Handle h = Get1Resource(FourCC("TYPE"), 0);
  if (!h || !*h || GetHandleSize(h) < 2) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*h);
  *value = int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
  return true;
}

}  // namespace

// ---- Registration and getters ----

int16_t InitCatVol() { return S().catVol = Register(ProgramFolder()); }

int16_t InitStartParentVol() { return S().startParentVol = Register(ParentOf(ProgramFolder())); }

int16_t InitResFolderVol() {
  return S().resFolderVol = Register(ParentOf(ProgramFolder()) + "Res/");
}

int16_t InitSystemFolderVols() {
  FolderState& s = S();
  s.systemVol = RegisterCode(5);
  s.systemVol2 = RegisterCode(7);
  s.machineDefVol = RegisterCode(26);
  s.systemVol3 = RegisterCode(40);
  return s.systemVol;
}

int16_t InitSystemSubfolderVols() {
  FolderState& s = S();
  s.subfolderVol = RegisterCode(8);
  s.subfolderVol2 = RegisterCode(9);
  return s.subfolderVol;
}

int16_t GetCatVol() { return Lazy(S().catVol, InitCatVol); }
int16_t GetStartParentVol() { return Lazy(S().startParentVol, InitStartParentVol); }
int16_t GetResFolderVol() { return Lazy(S().resFolderVol, InitResFolderVol); }
int16_t GetSystemFolderVol() { return Lazy(S().systemVol, InitSystemFolderVols); }
int16_t GetSystemFolderVol2() { return Lazy(S().systemVol2, InitSystemFolderVols); }
int16_t GetMachineDefFolderVol() { return Lazy(S().machineDefVol, InitSystemFolderVols); }
int16_t GetSystemFolderVol3() { return Lazy(S().systemVol3, InitSystemFolderVols); }
int16_t GetSystemSubfolderVol() { return Lazy(S().subfolderVol, InitSystemSubfolderVols); }
int16_t GetSystemSubfolderVol2() { return Lazy(S().subfolderVol2, InitSystemSubfolderVols); }

void GetCatFolderPath(char* out, size_t size) {
  if (!out || size == 0) return;
  std::string path = ProgramFolder();
  size_t n = std::min(path.size(), size - 1);
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
}

void SetCatVol() { MakeCurrent(GetCatVol()); }
void SetStartParentVol() { MakeCurrent(GetStartParentVol()); }

void SaveCurVol() {
  int16_t vol = 0;
  if (GetVol(nullptr, &vol) == noErr) S().savedVol = vol;
}

void RestoreSavedVol() { MakeCurrent(S().savedVol); }

void SetResFolderVol(bool flag) {
  FolderState& s = S();
  int16_t vol;
  if (flag) {
    if (s.resLookupPending) {
      std::string candidate = ParentOf(ParentOf(ProgramFolder())) + "_Res/Res/";
      int16_t found = OSKSetCurrentDirectory(candidate.c_str()) ? Register(candidate) : 0;
      s.resLookupVol = found != 0 ? found : GetResFolderVol();
      s.resLookupPending = false;
    }
    vol = s.resLookupVol;
  } else {
    vol = GetResFolderVol();
  }
  MakeCurrent(vol);
}

bool LocalPrefsFileExists() { return IsReadableFile((ProgramFolder() + "localprfs.rsc").c_str()); }

bool IsLocalPrefsMode() {
  FolderState& s = S();
  if (s.localPrefs < 0) s.localPrefs = LocalPrefsFileExists() ? 1 : 0;
  return s.localPrefs == 1;
}

void SetLocalPrefsMode(bool flag) { S().localPrefs = flag ? 1 : 0; }

void SetProgramFolder(const char* path) {
  FolderState& s = S();
  std::string keep = (path && path[0]) ? WithSlash(path) : std::string();
  s = FolderState{};
  s.programFolder = keep;
}

// ---- Resource files ----

int16_t OpenRscFile(ConstStr255Param name, int8_t permission) {
  if (!name) return -1;
  char path[256];
  std::memcpy(path, name + 1, name[0]);
  path[name[0]] = '\0';
  return OpenTested(path, permission);
}

int16_t OpenRscFileIn(const char* name, const char* folder, int8_t permission) {
  if (!folder) return -1;
  int16_t previous = 0;
  GetVol(nullptr, &previous);
  int16_t wd = Register(WithSlash(folder));
  if (wd == 0) return -1;
  SetVol(nullptr, wd);
  int16_t ref = OpenTested(name, permission);
  SetVol(nullptr, previous);
  return ref;
}

int16_t FindResFileByType(const char* extension, int16_t* tag, ResFileFilter filter,
                          int8_t permission) {
  if (!extension || !tag) return -1;
  // The extension is compared without regard to case: the program's files keep the
  // upper-case extensions of their names (".FLV") whatever case the installation gives them.
  const std::string ext = std::string(extension).substr(0, 4);
  std::vector<std::string> names;
  OSKFindData data{};
  if (OSKFindHandle find = OSKFindFirstFile("*", &data)) {
    do {
      const size_t n = std::strlen(data.name);
      if (!data.isDirectory && n > ext.size() &&
          strcasecmp(data.name + n - ext.size(), ext.c_str()) == 0)
        names.emplace_back(data.name);
    } while (OSKFindNextFile(find, &data));
    OSKFindClose(find);
  }
  // Listed in name order, so "the first file" is the same on every run.
  std::sort(names.begin(), names.end());
  int16_t previous = CurResFile();
  for (const std::string& name : names) {
    int16_t ref = openresfile(name.c_str(), permission);
    if (ref == -1 || ResError() != noErr) continue;
    UseResFile(ref);
    if (!filter || filter()) {
      int16_t value = 0;
      bool hasTag = ReadTypeTag(&value);
      if (*tag == -1) {
        if (hasTag) *tag = value;
        return ref;
      }
      if (hasTag && value == *tag) return ref;
    }
    CloseResFile(ref);
  }
  UseResFile(previous);
  return -1;
}

int16_t FindResFileByTypeIn(const char* extension, int16_t* tag, const char* folder,
                            ResFileFilter filter, int8_t permission) {
  if (!folder) return -1;
  int16_t previous = 0;
  GetVol(nullptr, &previous);
  int16_t wd = Register(WithSlash(folder));
  if (wd == 0) return -1;
  SetVol(nullptr, wd);
  int16_t ref = FindResFileByType(extension, tag, filter, permission);
  SetVol(nullptr, previous);
  return ref;
}

// ---- Folder codes ----

namespace {
FolderCodeLookup gFolderCodeLookup = nullptr;
}  // namespace

void SetFolderCodeLookup(FolderCodeLookup lookup) { gFolderCodeLookup = lookup; }

extern "C" int32_t qv_GetFolderPath(int32_t code, char* buffer, int32_t size) {
  if (!buffer) return -1;
  // A caller that gives no size has the 256 bytes every path buffer of the interface holds.
  if (size <= 0) size = 256;
  buffer[0] = '\0';
  std::string path;
  switch (code) {
    case 0:
    case 21:  // the program folder (there is no separate "Bin" folder here)
      path = ProgramFolder();
      break;
    case 3:  // the plug-in folder; not made when missing
      path = ProgramFolder() + "Plugins/";
      break;
    case 20:  // the program folder without its trailing "/"
      path = ProgramFolder();
      if (path.size() > 1) path.pop_back();
      break;
    case 5:
    case 7:
    case 40:
      path = UserFolder();
      if (!MakeFolders(path, 0777)) return -1;
      break;
    case 8:
    case 9:
      if (!WorkingFolder(&path)) return -1;
      break;
    case 22:  // the program's resource folder; not made when missing
      path = ParentOf(ProgramFolder()) + "Res/";
      break;
    case 2:
    case 25:  // the machine definitions the program ships, beside it
      path = ProgramFolder() + "mtk/";
      break;
    case 10:  // the shared machine-definition folder
    case 26:
      path = (IsLocalPrefsMode() ? ProgramFolder() : UserFolder()) + "MTK/";
      if (!MakeFolders(path, 0777)) return -1;
      break;
    // Folders of the installation, in the program folder; not made when missing.
    case 1:
    case 23:
      path = ProgramFolder() + "QSX/";
      break;
    case 15:
    case 27:
      path = ProgramFolder() + "Plugins/Data/";
      break;
    case 14:
    case 30:
      path = ProgramFolder() + "Plugins/Data/Report/";
      break;
    case 34:
      path = ProgramFolder() + "Help/";
      break;
    case 36:
      path = ProgramFolder() + "MachineSim/";
      break;
    // The user's data folders, made when missing; a local installation keeps its macros and
    // intermediate tooling in the program folder.
    case 18:
    case 19:
    case 24:
    case 17:
    case 28:
    case 4:  // the plug-in data folder is the user's, as code 29: the program folder may not be writable
    case 29:
    case 31:
    case 32:
    case 37:
    case 35:
    case 38: {
      const char* sub = code == 18 ? "DefaultParts/" : code == 19 ? "ImportedParts/" : code == 24 ? "QSX/"
                        : code == 37 ? "MachineSim/" : code == 35 ? "Macros/" : code == 38 ? "Intermediate Tooling/"
                        : (code == 31 || code == 32) ? "Plugins/data/Report/" : "Plugins/data/";
      const bool local = (code == 35 || code == 38) && IsLocalPrefsMode();
      path = (local ? ProgramFolder() : UserFolder()) + sub;
      if (!local && !MakeFolders(path, 0777)) {
        path.clear();
        break;
      }
      break;
    }
    case 11:
    case 12:
    case 13:
    case 39: {
      if (!gFolderCodeLookup) break;
      const int32_t err = gFolderCodeLookup(code, &path);
      if (err != 0) return err;
      break;
    }
    default:
      // Unknown codes, and those of the folder module (6, 16, 33, 41, 42), which does not exist
      // here.
      break;
  }
  if (path.empty()) return -1;
  if (path.size() >= size_t(size)) {
    buffer[0] = '\0';
    return -1;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 0;
}
