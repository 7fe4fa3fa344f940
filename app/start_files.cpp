#include "app/start_files.h"

#include "app/globals.h"
#include "app/start_placeholders.h"
#include "geometry/plane_geom.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "services/version.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr ResType kStrListType = FourCC("STR#");
constexpr ResType kPartType = FourCC("PART");
constexpr int16_t kProgramFilesList = 128;  // 'STR#' of the program's own file naming its files
constexpr int16_t kStartupAlerts = 911;     // 'STR#' of the language file with start-up alerts

// Lock file of a run's working folder: locked (flock, exclusive) while the run lives.
constexpr const char* kLockFileName = "korvanex.lock";
// Lock file lying directly in "_Temp": held while a working folder is made and locked, and
// while a clean-up looks at the folders, so a clean-up never sees a folder between its
// creation and its lock.
constexpr const char* kTempGuardName = ".korvanex-temp.lock";

const char* const kTableFiles[] = {"e_ttbl.qtd", "e_btbl.qtd", "m_ttbl.qtd", "m_btbl.qtd",
                                   "theade.qtd", "theadm.qtd", "bhead.qtd"};
const char* const kProtocolFiles[] = {"protocol.txt", "protocol.rsc"};
const char* const kDatabaseFiles[] = {"tapdata.sdf", "qvstats.sdf"};
constexpr const char* kPluginSetupName = "plugin_setup.xml";
constexpr const char* kInstanceInfoName = "lumenar.inf";
constexpr int16_t kCurrentPartVersion = 447;  // the part file version this program writes

struct StartFilesState {
  int16_t slots[kProgramFileSlotCount];
  bool writable[kProgramFileSlotCount];
  int16_t optionRef = -1;
  bool flavourFound = false;
  bool partInfoDone = false;
  trPartInfo partInfo{};
  std::string postLocation;  // the default post folder's location
  int lockFd = -1;           // this run's working-folder lock
  std::string lockedFolder;  // the folder that lock belongs to, ending in '/'

  StartFilesState() {
    for (int i = 0; i < kProgramFileSlotCount; ++i) {
      slots[i] = -1;
      writable[i] = false;
    }
  }
};

StartFilesState& S() {
  static StartFilesState s;
  return s;
}

// ---- Paths and files ----

std::string VolPath(int16_t vol) {
  char path[kZmkPathMax];
  if (vol == 0 || zmk_getWDPath(vol, path, sizeof path) != noErr) return std::string();
  return path;
}

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

bool IsPlainFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadablePlainFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return plain;
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Writes `data` as the file `path`: a temporary file beside it first, then one rename, so the
// old file stays whole until the new one is complete.
bool ReplaceFileWith(const std::string& path, const std::string& data) {
  std::string tmp = path + ".kvtmp." + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(tmp.c_str(), path.c_str()) == 0) return true;
  unlink(tmp.c_str());
  return false;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buf, size_t(n));
  }
  close(fd);
  return true;
}

// Copies a file over another (overwriting); false when the source cannot be read or the copy
// cannot be written, the destination then being left as it was.
bool CopyFileOver(const std::string& from, const std::string& to) {
  std::string data;
  if (!ReadWholeFile(from, &data)) return false;
  return ReplaceFileWith(to, data);
}

bool CopyBetween(const char* name, int16_t toVol, int16_t fromVol) {
  std::string from = VolPath(fromVol), to = VolPath(toVol);
  if (from.empty() || to.empty() || from == to) return false;
  return CopyFileOver(from + name, to + name);
}

// Owner read-write ("normal attributes"), whatever the installation's copy had.
void MakeWritable(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

std::vector<std::string> ListFolder(const std::string& folder, bool directories) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    bool isDir = IsDirectory(folder + e->d_name);
    if (isDir == directories) names.emplace_back(e->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Empties a folder recursively (files deleted, nested folders emptied and removed) and removes
// it. Links are removed, never followed.
bool RemoveTree(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::string> entries;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      entries.emplace_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : entries) {
    std::string path = folder + "/" + name;
    if (IsDirectory(path))
      RemoveTree(path);
    else
      unlink(path.c_str());
  }
  return rmdir(folder.c_str()) == 0;
}

std::string CurrentFolder() {
  char path[kZmkPathMax];
  if (!OSKGetCurrentDirectory(path, sizeof path)) return std::string();
  return WithSlash(path);
}

// ---- Locks of the working folders ----

// Tries the lock of a lock file without waiting; true when someone else holds it. A file that
// cannot be opened holds no lock.
bool IsLockHeld(const std::string& lockPath) {
  int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // releases the lock when it was taken
  return held;
}

// Holds the "_Temp" guard of a base folder for a scope (blocking; the holders keep it briefly).
class TempGuard {
 public:
  explicit TempGuard(const std::string& tempFolder) {
    std::string path = tempFolder + kTempGuardName;
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~TempGuard() {
    if (fd_ >= 0) close(fd_);
  }
  TempGuard(const TempGuard&) = delete;
  TempGuard& operator=(const TempGuard&) = delete;

 private:
  int fd_ = -1;
};

bool MakePrivateFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsDirectory(path);
}

std::string WorkingFoldersBase() {
  char buf[kZmkPathMax];
  GetWorkingFoldersBase(buf, sizeof buf);
  return buf;
}

// ---- Strings of the program's files ----

// Item `index` of 'STR#' 128 of the program's own resource file; empty when missing.
std::string ProgramFileName(int16_t index) {
  char name[256] = {0};
  if (refnums.appRefNum > 0) {
    int16_t saved = CurResFile();
    UseResFile(refnums.appRefNum);
    if (CurResFile() == refnums.appRefNum) get1indstring(name, kProgramFilesList, index);
    UseResFile(saved);
  }
  // Only a plain file name: never a path leading out of the folder.
  if (std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    return std::string();
  return name;
}

// Version byte check of the current resource file.
bool CheckVersionByte(const char (&type)[5], uint8_t expected) {
  Handle h = Get1Resource(FourCC(type), 0);
  if (!h) return false;
  if (!*h) LoadResource(h);
  if (!*h || GetHandleSize(h) < 1) return false;
  return uint8_t((*h)[0]) == expected;
}

// The first file of the current folder (in name order) with the extension that opens as a
// resource file and passes the check; left open and current. -1 when none does.
int16_t OpenFirstByExtension(const char* extension, bool (*check)(), int8_t permission) {
  int16_t anyTag = -1;
  return FindResFileByType(extension, &anyTag, check, permission);
}

int16_t OpenByName(const std::string& name, int8_t permission) {
  if (name.empty()) return -1;
  std::string path = CurrentFolder() + name;
  if (!IsReadablePlainFile(path)) return -1;
  int16_t ref = openresfile(path.c_str(), permission);
  return ResError() == noErr ? ref : -1;
}

int8_t ProgramFilePermission() { return IsResourceEditorAvailable() ? fsRdWrPerm : fsRdPerm; }

void FillSlot(int slot, int16_t ref) {
  StartFilesState& s = S();
  s.slots[slot] = ref;
  s.writable[slot] = ref != -1 && IsResourceEditorAvailable();
  if (ref != -1 && IsResourceEditorAvailable()) AddFormDesignerFile(slot, ref);
}

void AlertStartup(int16_t index) {
  char text[256];
  getlocalresstr(text, kStartupAlerts, index);
  if (!text[0]) std::snprintf(text, sizeof text, "Start-up message %d of list %d is missing.",
                              int(index), int(kStartupAlerts));
  OK_Alert(text, "", "");
}

// Mini-app and compactor instances never write the user's settings.
bool IsSecondaryInstance() {
  char buf[8];
  return OSKGetCommandLineOption("-minimarsk", 0, buf, sizeof buf) ||
         OSKGetCommandLineOption("-proc_compactor", 0, buf, sizeof buf);
}

// Whether the user's settings use the U.S. measurement system: LC_MEASUREMENT (or LC_ALL)
// when set, else the user's locale.
bool IsUSMeasurementSystem() {
  const char* names[] = {"LC_ALL", "LC_MEASUREMENT"};
  for (const char* var : names) {
    const char* v = std::getenv(var);
    if (v && v[0]) {
      return std::strncmp(v, "en_US", 5) == 0 || std::strncmp(v, "en_LR", 5) == 0 ||
             std::strncmp(v, "my_MM", 5) == 0;
    }
  }
  return ZMKGetUserDefaultLCID() == 1033;
}

bool IsKnownMachineType(int16_t t) { return (t >= 0 && t <= 6) || (t >= 9 && t <= 23); }

}  // namespace

// ---- Slots ----

int16_t GetProgramFileRef(int slot) {
  if (slot < 0 || slot >= kProgramFileSlotCount) return -1;
  return S().slots[slot];
}

bool IsProgramFileWritable(int slot) {
  if (slot < 0 || slot >= kProgramFileSlotCount) return false;
  return S().writable[slot];
}

int16_t GetOptionFileRef() { return S().optionRef; }
bool WasFlavourFileFound() { return S().flavourFound; }

void ResetStartFilesState() {
  StartFilesState& s = S();
  if (s.lockFd >= 0) close(s.lockFd);
  s = StartFilesState{};
}

// ---- Version checks ----

bool CheckLanguageVersion() { return CheckVersionByte("jver", '2'); }
bool CheckWizardVersion() { return CheckVersionByte("wver", 1); }
bool CheckFlavourVersion() { return CheckVersionByte("fver", 26); }
bool CheckExchangeVersion() { return CheckVersionByte("ever", 17); }

// ---- Settings files ----

int16_t OpenOrCreateSettingsFile(const char* name, int16_t openVol, int16_t createVol) {
  std::string from = VolPath(openVol), other = VolPath(createVol);
  if (!name || !name[0] || from.empty()) return -1;
  std::string path = from + name;
  if (IsPlainFile(path)) {
    int16_t ref = openresfile(path.c_str(), fsRdPerm);
    if (ref != -1 && ResError() == noErr) return ref;
    // The file is there but is no resource file: keep it aside (never lost), then go on as
    // if it were missing.
    std::string aside = path + ".bad";
    if (rename(path.c_str(), aside.c_str()) == 0)
      std::fprintf(stderr, "korvanex: \"%s\" could not be read and was kept as \"%s\"\n",
                   path.c_str(), aside.c_str());
  }
  if (!other.empty() && !IsPlainFile(other + name)) createresfile((other + name).c_str());
  return -1;
}

void CopySettingsFile(int16_t ref, const char* name, int16_t toVol, int16_t fromVol) {
  if (ref != -1) CloseResFile(ref);
  if (name && name[0]) CopyBetween(name, toVol, fromVol);
}

void OpenPrefsFiles(int16_t toVol, int16_t fromVol, bool exit) {
  if (exit && IsSecondaryInstance()) return;
  static const char* const kNames[] = {"sysdef.rsc", "user_prefs.rsc"};
  for (const char* name : kNames) {
    int16_t ref = OpenOrCreateSettingsFile(name, fromVol, toVol);
    if (ref != -1) CopySettingsFile(ref, name, toVol, fromVol);
  }
  std::string to = VolPath(toVol), from = VolPath(fromVol);
  if (!exit) {
    if (!to.empty()) {
      int16_t sysdef = openresfile((to + kNames[0]).c_str(), fsRdWrPerm);
      refnums.defaultRefNum = ResError() == noErr ? sysdef : -1;
      int16_t prefs = openresfile((to + kNames[1]).c_str(), fsRdWrPerm);
      refnums.userDefaultsRefNum = ResError() == noErr ? prefs : -1;
    }
  } else if (!from.empty()) {
    for (const char* name : kNames) unlink((from + name).c_str());
  }
  SetCatVol();
}

// ---- Defaults, tables, protocol files, databases ----

void SeedTableFiles(int16_t userVol, int16_t globalVol) {
  std::string user = VolPath(userVol), global = VolPath(globalVol);
  if (user.empty() || global.empty()) return;
  for (const char* name : kTableFiles) {
    if (!IsReadablePlainFile(user + name)) CopyFileOver(global + name, user + name);
  }
}

void CopyTableFiles(int16_t toVol, int16_t fromVol) {
  for (const char* name : kTableFiles) CopyBetween(name, toVol, fromVol);
}

void CopyProtocolFiles(int16_t toVol, int16_t fromVol) {
  for (const char* name : kProtocolFiles) CopyBetween(name, toVol, fromVol);
}

void SeedPluginSetup(int16_t userVol) {
  std::string user = VolPath(userVol);
  if (user.empty()) return;
  std::string dst = user + kPluginSetupName;
  if (IsPlainFile(dst)) return;
  int16_t saved = 0;
  GetVol(nullptr, &saved);
  SetResFolderVol(true);
  std::string res = CurrentFolder();
  SetVol(nullptr, saved);
  if (!res.empty() && CopyFileOver(res + kPluginSetupName, dst)) MakeWritable(dst);
}

// The installation's "Global" folder inside the resource folder; 0 when it is not there.
static int16_t GlobalFolderVol() {
  int16_t saved = 0;
  GetVol(nullptr, &saved);
  SetResFolderVol(true);
  std::string res = CurrentFolder();
  SetVol(nullptr, saved);
  if (res.empty() || !IsDirectory(res + "Global")) return 0;
  return zmk_storeWD((res + "Global/").c_str());
}

void OpenDefaultsFiles(int16_t toVol, int16_t fromVol, bool exit) {
  if (exit && IsSecondaryInstance()) return;
  std::string name = ProgramFileName(4);
  std::string to = VolPath(toVol);
  bool created = false;
  if (!name.empty()) {
    bool destinationHad = !to.empty() && IsPlainFile(to + name);
    int16_t ref = OpenOrCreateSettingsFile(name.c_str(), fromVol, toVol);
    if (ref != -1)
      CopySettingsFile(ref, name.c_str(), toVol, fromVol);
    else
      created = !destinationHad;
  }
  int16_t global = 0;
  if (!exit) {
    global = GlobalFolderVol();
    if (global != 0) SeedTableFiles(fromVol, global);
  }
  CopyTableFiles(toVol, fromVol);
  CopyProtocolFiles(toVol, fromVol);
  if (!exit) {
    if (!name.empty() && !to.empty()) {
      int16_t ref = openresfile((to + name).c_str(), fsRdWrPerm);
      refnums.prefsRefNum = ResError() == noErr ? ref : -1;
      if (refnums.prefsRefNum != -1 && !created) UpdateWizardDefaults();
    }
    std::string user = VolPath(fromVol), globalPath = VolPath(global);
    if (!user.empty() && !globalPath.empty()) {
      for (const char* db : kDatabaseFiles) {
        if (IsPlainFile(user + db)) continue;
        if (CopyFileOver(globalPath + db, user + db)) MakeWritable(user + db);
      }
    }
  }
  SetCatVol();
}

void CloseWorkingCopies() {
  int16_t* refs[] = {&refnums.prefsRefNum, &refnums.defaultRefNum, &refnums.userDefaultsRefNum};
  for (int16_t* ref : refs) {
    if (*ref > 0) CloseResFile(*ref);
    *ref = -1;
  }
}

void CopyBackWorkingCopies() {
  CloseWorkingCopies();
  if (IsSecondaryInstance()) return;
  OpenDefaultsFiles(GetSystemFolderVol2(), GetSystemSubfolderVol2(), true);
  OpenPrefsFiles(GetSystemFolderVol(), GetSystemSubfolderVol(), true);
}

// ---- Working folders ----

void GetWorkingFoldersBase(char* out, size_t size) {
  if (!out || size == 0) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = (runtime && runtime[0] == '/')
                         ? WithSlash(runtime) + "korvanex/"
                         : "/tmp/korvanex-" + std::to_string(getuid()) + "/";
  size_t n = std::min(base.size(), size - 1);
  std::memcpy(out, base.data(), n);
  out[n] = '\0';
}

bool LockWorkingFolder() {
  StartFilesState& s = S();
  std::string temp = WorkingFoldersBase() + "_Temp/";
  if (!MakePrivateFolders(temp)) return false;
  TempGuard guard(temp);
  char path[kZmkPathMax];
  if (qv_GetFolderPath(8, path, sizeof path) != 0) return false;
  InitSystemSubfolderVols();
  std::string folder = WithSlash(path);
  if (s.lockFd >= 0 && s.lockedFolder == folder) return true;
  int fd = open((folder + kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) WriteAll(fd, pid.data(), pid.size());
  if (s.lockFd >= 0) close(s.lockFd);
  s.lockFd = fd;
  s.lockedFolder = folder;
  return true;
}

void CleanTempFolder(int16_t folder) {
  if (folder == 0 || folder == GetCatVol()) return;
  std::string base = VolPath(folder);
  if (base.empty() || base == VolPath(GetCatVol())) return;
  std::string temp = base + "_Temp/";
  if (!IsDirectory(base + "_Temp")) return;
  TempGuard guard(temp);
  for (const std::string& name : ListFolder(temp, true)) {
    std::string sub = temp + name + "/";
    if (sub == S().lockedFolder) continue;
    if (IsLockHeld(sub + kLockFileName)) continue;  // a running instance's folder
    RemoveTree(temp + name);
  }
}

bool RemoveWorkingFolder(int16_t working, int16_t other) {
  int16_t program = GetCatVol();
  if (working == 0 || working == program || other == program) return false;
  std::string folder = VolPath(working);
  if (folder.empty() || folder == VolPath(program) || !IsDirectory(folder)) return false;
  for (const std::string& name : ListFolder(folder, false)) unlink((folder + name).c_str());
  if (other != 0) SetVol(nullptr, other);
  std::string bare = folder.substr(0, folder.size() - 1);
  bool removed = rmdir(bare.c_str()) == 0;
  StartFilesState& s = S();
  if (removed && s.lockedFolder == folder && s.lockFd >= 0) {
    close(s.lockFd);
    s.lockFd = -1;
    s.lockedFolder.clear();
  }
  return removed;
}

bool IsOtherInstanceRunning() {
  std::string temp = WorkingFoldersBase() + "_Temp/";
  if (!IsDirectory(temp)) return false;
  for (const std::string& name : ListFolder(temp, true)) {
    std::string sub = temp + name + "/";
    if (sub == S().lockedFolder) continue;
    if (IsLockHeld(sub + kLockFileName)) return true;
  }
  return false;
}

// ---- Instance information ----

void WriteInstanceInfo() {
  int16_t vol = GetSystemFolderVol2();
  std::string folder = VolPath(vol);
  if (folder.empty()) return;
  SetVol(nullptr, vol);
  char version[kVersionTextSize] = {0};
  if (!GetProductVersionText(version, sizeof version))
    std::snprintf(version, sizeof version, "%s", KvProductVersion());
  std::string text = "Info Version\n1\n\nLumenar Version\n";
  text += version;
  text += "\n\nPart Version\n" + std::to_string(kCurrentPartVersion) + "\n\n";
  ReplaceFileWith(folder + kInstanceInfoName, text);
}

// ---- Part information record ----

bool EnsureDefaultPartInfo() {
  StartFilesState& s = S();
  if (s.partInfoDone) return true;
  if (refnums.defaultRefNum <= 0) return false;
  s.partInfoDone = true;
  Handle h = GetDefaultRes(kPartType, 0);
  if (!h) {
    uint8_t bytes[kPartInfoSize];
    EncodePartInfo(DefaultPartInfo(uint8_t(IsUSMeasurementSystem() ? 1 : 0)), bytes);
    h = NewHandle(Size(kPartInfoSize));
    if (!h) return false;
    std::memcpy(*h, bytes, kPartInfoSize);
    AddDefaultResCk(h, kPartType, 0, "");
    ResetSaveVersionSettings(6, kCurrentPartVersion, kCurrentPartVersion);
  }
  if (!*h) LoadResource(h);
  Size size = GetHandleSize(h);
  if (size != Size(kPartInfoSize)) {
    SetHandleSize(h, Size(kPartInfoSize));
    if (MemError() != noErr || GetHandleSize(h) != Size(kPartInfoSize)) return false;
    if (size < Size(kPartInfoSize)) std::memset(*h + size, 0, size_t(Size(kPartInfoSize) - size));
    ChangedResource(h);
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(*h);
  if (!IsKnownMachineType(GetLE16(bytes + 72))) {
    PutLE16(bytes + 72, 9);
    ChangedResource(h);
  }
  std::string why;
  if (!DecodePartInfo(bytes, kPartInfoSize, s.partInfo, &why)) {
    // A material key longer than its field: the run takes the keys cut to their fields and every
    // other field as stored; the stored bytes are left alone.
    KvLogDebug("defaults file 'PART' 0: %s; material keys cut to their fields", why.c_str());
    uint8_t cut[kPartInfoSize];
    std::memcpy(cut, bytes, kPartInfoSize);
    const size_t at[3] = {offsetof(trPartInfo, material), offsetof(trPartInfo, materialGroup),
                          offsetof(trPartInfo, materialSubKey)};
    const size_t room[3] = {sizeof s.partInfo.material, sizeof s.partInfo.materialGroup,
                            sizeof s.partInfo.materialSubKey};
    for (int i = 0; i < 3; ++i) cut[at[i]] = uint8_t(std::min<size_t>(cut[at[i]], room[i] - 1));
    DecodePartInfo(cut, kPartInfoSize, s.partInfo, nullptr);
  }
  bool inches = s.partInfo.units != 0;
  SetPartUnits(inches);
  gRealDecimals = inches ? 5 : 3;
  return true;
}

const trPartInfo& GetDefaultPartInfo() { return S().partInfo; }

void InitPartDefaultsRes() {
  // The record was wiped with a store of another part version: the factory record is made
  // again and the run takes its values, so the stale ones are not written back at shutdown.
  S().partInfoDone = false;
  EnsureDefaultPartInfo();
}

bool StoreDefaultWorkFromSolids(uint8_t mode, const double values[4]) {
  if (refnums.defaultRefNum <= 0 || !EnsureDefaultPartInfo()) return false;
  Handle h = GetDefaultRes(kPartType, 0);
  if (!h || GetHandleSize(h) != Size(kPartInfoSize)) return false;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(*h);
  const size_t at = offsetof(trPartInfo, toleranceFlag);
  bytes[at] = mode;
  for (int i = 0; i < 4; ++i) PutLEDouble(bytes + at + 1 + 8 * i, values[i]);
  ChangedResource(h);
  trPartInfo& info = S().partInfo;
  info.toleranceFlag = mode;
  std::memcpy(info.tolerance, values, 4 * sizeof(double));  // packed record: copied in
  return true;
}

// ---- Post folder ----

void InitPostFolder() {
  std::string file = qv_GetDefPostFilename();
  if (file.empty()) return;
  size_t cut = file.rfind('/');
  std::string folder = cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? file : file.substr(cut + 1);
  int16_t saved = 0;
  GetVol(nullptr, &saved);
  if (!folder.empty() && OSKSetCurrentDirectory(folder.c_str())) {
    NotePostFolder(folder.c_str());
    SetPostFolderPath(folder.c_str());
  } else {
    const bool lathe = IsLatheMachine();
    const int16_t kind = lathe ? 19 : 2;
    folder = GetFileLoc(kind, refnums.docRefNum > 0);
    if (folder.empty()) {
      SetVol(nullptr, saved);
      return;
    }
    folder = WithSlash(folder);
    if (!OSKSetCurrentDirectory(folder.c_str())) {
      SetVol(nullptr, saved);
      return;
    }
  }
  std::string full = folder + name;
  qv_SetPartInfoS(15, full.c_str());
  WriteFileLocRes(IsLatheMachine() ? 19 : 2, name.c_str());
  SetVol(nullptr, saved);
}

// ---- The whole start ----

bool OpenResourceFiles() {
  StartFilesState& s = S();
  // 1. The program's own file stands in for the language file until that is open.
  refnums.lumStrRefNum = refnums.appRefNum;
  for (int i = 0; i < kProgramFileSlotCount; ++i) {
    s.slots[i] = -1;
    s.writable[i] = false;
  }
  s.optionRef = -1;
  s.flavourFound = false;
  s.postLocation = VolPath(GetCatVol());
  SetCatVol();

  // 2. Leftovers of runs that ended; another running instance keeps its folder in any case.
  if (!IsOtherInstanceRunning()) {
    CleanTempFolder(GetSystemFolderVol());
    CleanTempFolder(GetSystemFolderVol2());
    CleanTempFolder(GetSystemFolderVol3());
    std::string base = WorkingFoldersBase();
    if (IsDirectory(base + "_Temp")) CleanTempFolder(zmk_storeWD(base.c_str()));
  }

  // 3. This run's working folders, locked for the life of the process.
  if (!LockWorkingFolder())
    std::fprintf(stderr, "korvanex: the working folder could not be locked\n");
  InitSystemSubfolderVols();

  // 4.-6. Plug-in set-up, settings and defaults working copies.
  SeedPluginSetup(GetSystemFolderVol());
  OpenPrefsFiles(GetSystemSubfolderVol(), GetSystemFolderVol(), false);
  OpenDefaultsFiles(GetSystemSubfolderVol2(), GetSystemFolderVol2(), false);

  // 7. Holder database and the XSLT support.
  ConnectHolderDatabase();
  LoadXsltModule();

  // 8. The program's resource files, in this order.
  const int8_t perm = ProgramFilePermission();
  SetResFolderVol(true);
  gTextFileRefs.resFolder = CurrentFolder();

  int16_t language = OpenFirstByExtension(".LOC", CheckLanguageVersion, perm);
  if (language == -1) {
    SetCatVol();
    OK_Alert("You have no current language resource file.", "", "");
    return false;
  }
  FillSlot(kLanguageFileSlot, language);
  refnums.lumStrRefNum = language;

  SetResFolderVol(true);
  int16_t images = OpenByName("images.rsc", perm);
  FillSlot(kImagesFileSlot, images);
  if (images != -1) ZMKRegRefNumForDlogPicts(images);

  SetResFolderVol(true);
  int16_t branches = OpenByName("branches.rsc", perm);
  FillSlot(kBranchesFileSlot, branches);
  gTextFileRefs.branches = branches;

  SetResFolderVol(true);
  int16_t wizard = OpenFirstByExtension(".QWZ", CheckWizardVersion, perm);
  FillSlot(kWizardFileSlot, wizard);
  refnums.wizardRefNum = wizard;
  {
    int16_t saved = CurResFile();
    UseResFile(language);
    UseDefaultUnicodeTables();  // the language file's conversion tables
    UseResFile(saved);
  }
  BuildTileRegions();

  SetResFolderVol(true);
  s.optionRef = OpenFirstByExtension(".OPT", nullptr, fsRdPerm);
  if (s.optionRef == -1) ResetMachineList();

  SetResFolderVol(true);
  int16_t flavour = OpenFirstByExtension(".FLV", CheckFlavourVersion, perm);
  if (flavour == -1) {
    AlertStartup(20);
    refnums.flavorRefNum = language;
    s.slots[kFlavourFileSlot] = -1;
  } else {
    FillSlot(kFlavourFileSlot, flavour);
    refnums.flavorRefNum = flavour;
    s.flavourFound = true;
    ClearDefaultsCache();
  }
  EnsureDefaultPartInfo();

  struct Named {
    int slot;
    int16_t item;
    int16_t alert;
  };
  const Named named[] = {{kStatusPromptFileSlot, 2, 34},
                         {kTooltipFileSlot, 3, 43},
                         {kPromptFileSlot, 1, 22}};
  for (const Named& n : named) {
    SetResFolderVol(true);
    int16_t ref = OpenByName(ProgramFileName(n.item), perm);
    FillSlot(n.slot, ref);
    if (ref == -1) AlertStartup(n.alert);
  }
  gTextFileRefs.statusPrompt = s.slots[kStatusPromptFileSlot];
  refnums.promptRefNum = s.slots[kPromptFileSlot];
  // 9. The default post location: "Post" in the program folder.
  s.postLocation = VolPath(GetCatVol()) + "Post";

  SetResFolderVol(true);
  int16_t exchange = OpenFirstByExtension(".XCH", CheckExchangeVersion, perm);
  FillSlot(kExchangeFileSlot, exchange);
  refnums.exchangeRefNum = exchange;

  // 10. Back to the program's folder and file; callbacks of the tool subsystem.
  SetCatVol();
  if (refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
  RegisterShadowBodyCallbacks();
  RegisterToolHolderWinClose();
  InitHolderDefaultDims();
  return true;
}

const char* GetDefaultPostLocation() { return S().postLocation.c_str(); }

void CloseProgramResourceFiles() {
  StartFilesState& s = S();
  const int order[] = {kFlavourFileSlot, kExchangeFileSlot,      kStatusPromptFileSlot,
                       kTooltipFileSlot, kBranchesFileSlot,      kPromptFileSlot,
                       kWizardFileSlot,  kImagesFileSlot,        kLanguageFileSlot};
  auto closeRef = [](int16_t& ref) {
    if (ref > 0) CloseResFile(ref);
    ref = -1;
  };
  closeRef(s.optionRef);
  for (int slot : order) closeRef(s.slots[slot]);
  refnums.flavorRefNum = refnums.exchangeRefNum = refnums.promptRefNum = -1;
  refnums.wizardRefNum = -1;
  refnums.lumStrRefNum = refnums.appRefNum;
  gTextFileRefs.branches = gTextFileRefs.statusPrompt = -1;
}
