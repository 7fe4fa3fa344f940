// Part files driven by a plug-in as a user drives them: open, new, save, save as (also hidden,
// without touching the remembered locations), a copy, and the four file commands with their
// dialogs. Paths use "/"; a path is split at its last "/" into the folder, which becomes
// current, and the file name; a bare name lies in the program's catalog folder.
#include <cstring>
#include <string>

#include "document/part_io.h"
#include "document/partio/autosave_state.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "platform/files.h"
#include "platform/events.h"
#include "plugins/api/file/part_files.h"
#include "plugins/api/qv_plugin.h"
#include "services/folders.h"
#include "services/res_access.h"

bool SplitPluginPath(const char* path, PluginPath& out) {
  out = PluginPath{};
  if (!path || !*path) return false;
  const std::string p = path;
  const size_t cut = p.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  // Each half has 272 bytes with its zero; a name of a counted string at most 255.
  if (folder.size() > kPluginPathHalf || name.size() > kPluginPathHalf || name.empty() || name.size() > 255)
    return false;
  out.folder = folder;
  if (folder.empty()) {
    SetCatVol();
    out.wd = GetCatVol();
    out.current = out.wd > 0;
  } else {
    out.current = OSKSetCurrentDirectory(folder.c_str());
    out.wd = out.current ? zmk_storeWD(folder.c_str()) : int16_t(0);
    if (out.wd <= 0) out.current = false;
  }
  out.name[0] = uint8_t(name.size());
  std::memcpy(out.name + 1, name.data(), name.size());
  return true;
}

namespace {

// The folder a call goes on in when the asked one cannot be made current.
int16_t CurrentFolderWD() {
  const int16_t wd = zmk_storeWD(".");
  return wd > 0 ? wd : GetCatVol();
}

// Windows show the new state before the plug-in goes on.
void FlushWindows() { ZMKXFlushWinEvents(0xFFFF); }

// The part's file location registered again after a hidden save put the record back: its lock
// and the current path follow the part's own file again.
void ReregisterPartLocation() {
  UnlockPartFile();
  LockPartFile(rPart);
  std::string folder = PartFilePath(rPart);
  const std::string name(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]);
  if (folder.size() >= name.size()) folder.resize(folder.size() - name.size());
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  SetCurrentPartPath(folder.c_str(), name.c_str());
}

}  // namespace

int32_t qv_OpenPartEx(const char* path, int32_t option) {
  PluginPath p;
  if (!SplitPluginPath(path, p)) return -1;
  const int16_t wd = p.wd > 0 ? p.wd : CurrentFolderWD();
  if (!IsHiddenSave()) WriteFileLocRes(refnums.userDefaultsRefNum, kPartFileSlot, p.name);
  OpenPartFile(p.name, wd, option != 0);
  FlushWindows();
  return rPart.open ? 0 : -1;
}

int32_t qv_OpenPart(const char* path) { return qv_OpenPartEx(path, 0); }

int32_t qv_OpenPartHidden(const char* path, int32_t hidden) {
  const bool saved = IsHiddenSave();
  SetHiddenSave(hidden != 0);
  const int32_t rc = qv_OpenPart(path);
  SetHiddenSave(saved);
  return rc;
}

int32_t qv_NewPart(const char* path) {
  PluginPath p;
  if (!SplitPluginPath(path, p)) return -1;
  NewPartNamed(p.name, p.wd > 0 ? p.wd : CurrentFolderWD());
  FlushWindows();
  return 0;
}

int32_t qv_SavePartEx(int32_t option, int32_t always) {
  if (!rPart.open) return -1;
  const bool ok = SaveCurrentPart(option != 0 ? 1 : 0, always != 0, 0);
  FlushWindows();
  return ok ? 0 : -1;
}

int32_t qv_SavePart(void) { return qv_SavePartEx(0, 1); }

int32_t qv_SavePartAs(const char* path) {
  if (!rPart.open) return -1;
  PluginPath p;
  if (!SplitPluginPath(path, p) || !p.current) return -1;
  const bool ok = SavePartAs(p.name, p.wd);
  FlushWindows();
  return ok ? 0 : -1;
}

int32_t qv_SavePartAsHidden(const char* path) {
  if (!rPart.open) return -1;                                    // 1
  const bool hidden = IsHiddenSave();                            // 2
  SetHiddenSave(true);
  const trPart kept = rPart;                                     // 3
  const int32_t status = GetPartStatus();
  const int32_t rc = qv_SavePartAs(path);                        // 4
  SetHiddenSave(hidden);                                         // 5
  UnlockPartFile();                                              // 6: the written file
  rPart = kept;                                                  // 7
  SetPartStatus(status);
  ReregisterPartLocation();                                      // 8
  return rc;
}

int32_t qv_SaveCopyAs(const char* path, int32_t version) {
  if (!rPart.open || version < 1 || version > 21) return -1;
  // Versions 2 to 21 are older part versions, which cannot be written yet: nothing is made.
  if (version != 1) return -1;
  PluginPath p;
  if (!SplitPluginPath(path, p) || !p.current) return -1;
  const bool ok = SaveCopyOfPart(p.name, p.wd, 1);
  FlushWindows();
  return ok ? 0 : -1;
}

int32_t qv_NewKVXDlog(void) {
  NewPartDialog();
  FlushWindows();
  return 0;
}

int32_t qv_OpenKVXDlog(void) {
  OpenPartDialog();
  FlushWindows();
  return 0;
}

int32_t qv_SaveAsKVXDlog(void) {
  SaveAsDialog();
  FlushWindows();
  return 0;
}

int32_t qv_SaveACopyDlog(void) {
  SaveCopyDialog();
  FlushWindows();
  return 0;
}
