/*
 * Answers plug-ins' questions about the running program: version, culture name, import filters,
 * default file names, folders and the current part's path. Most functions ask another service,
 * then copy the answer into the caller's buffer under a length limit. Commands and pending updates
 * go through the hooks in gAppHooks, so SetApiAppHooks has to run first; until then a command
 * answers -1 and a flush does nothing.
 */
#include "plugins/api/api_app_info.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "machine/def/mach_queries.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "platform/resources.h"
#include "plugins/api/api_files.h"
#include "plugins/api/api_tool_lists.h"
#include "plugins/api/qv_plugin.h"
#include "post/flow/post_definition_services.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/version.h"
#include "tools/material/material_db.h"

// Finds the first dot and steps back over the digits before it, so leading words are skipped: "Rel
// 12.4 7" gives 12, 4, 7, and "12.4" leaves the third number 0. Without a dot the array is
// untouched; with only one number, as in "7.", the result is false although the array has been
// written.
bool ParseVersionText(const char* text, int32_t version[3]) {
  const char* dot = text ? std::strchr(text, '.') : nullptr;
  if (!dot) return false;
  version[0] = version[1] = version[2] = 0;
  const char* p = dot;
  while (p > text && std::isdigit(static_cast<unsigned char>(p[-1]))) --p;
  int32_t read = 0;
  while (read < 3) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      if (v < 1000000000) v = v * 10 + (*p - '0');
      ++p;
    }
    version[read++] = int32_t(v);
    if (*p != '.' && *p != ' ') break;
    ++p;
  }
  return read >= 2;
}

int32_t qv_GetAPIVersion(int32_t* version3) {
  if (!version3) return -1;
  char text[kVersionTextSize];
  GetVersionText(text, 0, sizeof text);
  return ParseVersionText(text, version3) ? 0 : -1;
}

int32_t qv_GetCultureName(char* text, int32_t size) {
  if (!text || size <= 0) return -1;
  if (refnums.lumStrRefNum <= 0) return -1;
  // Get1Resource searches the current resource file only, so the file is switched for the lookup
  // and put back whether or not the string is found.
  const int16_t saved = CurResFile();
  UseResFile(refnums.lumStrRefNum);
  Handle h = Get1Resource(FourCC("STR "), 0);
  int32_t result = -1;
  if (h && *h && GetHandleSize(h) >= 1) {
    const auto* p = reinterpret_cast<const unsigned char*>(*h);
    // A Pascal string: the first byte is its length, cut to the bytes the handle really holds and
    // then to the room before the NUL. A length of 12 in a 9-byte handle with size 6 becomes 8,
    // then 5.
    size_t n = p[0];
    if (n > size_t(GetHandleSize(h) - 1)) n = size_t(GetHandleSize(h) - 1);
    if (n > size_t(size - 1)) n = size_t(size - 1);
    std::memcpy(text, p + 1, n);
    text[n] = '\0';
    result = 0;
  }
  UseResFile(saved);
  return result;
}

int32_t qv_GetFlowFileName(int32_t flow, char* name256) {
  if (!name256) return -1;
  GetFlowOutputFileName(flow, name256);
  return name256[0] ? 0 : -1;
}

int32_t qv_GetDefaultFileFilter(int32_t index, char* filter256, char* extension256) {
  return GetDefaultImportFilter(filter256, extension256, index, nullptr);
}

int32_t qv_GetDefaultFileImportCount(int32_t* count) {
  return GetDefaultImportFilter(nullptr, nullptr, 0, count);
}

int32_t qv_GetDefaultFileImportLabel(int32_t index, char* label) {
  // There is no label text: only the checks.
  if (!label) return -1;
  int32_t count = 0;
  GetDefaultImportFilter(nullptr, nullptr, 0, &count);
  // The label is never written; with a count of 3, indexes 0 to 2 answer 0 and 3 answers -2.
  return index < 0 || index >= count ? -2 : 0;
}

int32_t qv_GetAppSystemFilePath(const char* subFolder, const char* fileName, char* path256) {
  if (!path256) return -1;
  path256[0] = '\0';
  char base[256];
  if (qv_GetFolderPath(5, base, sizeof base) != 0) return -1;
  std::string folder = base;
  if (subFolder && *subFolder) {
    folder += subFolder;
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The folder's existence decides, not the error of creating it, so one that was already there
    // passes.
    if (!std::filesystem::is_directory(folder, ec)) return -1;
  }
  const std::string path = folder + (fileName ? fileName : "");
  // 255 characters and the NUL fill the caller's 256 bytes. On this failure the path stays empty,
  // but the subfolder may already have been created.
  if (path.size() > 255) return -1;
  std::memcpy(path256, path.c_str(), path.size() + 1);
  return 0;
}

namespace {
// At most 255 characters and a NUL; a longer text is none (a cut name would name another file).
int32_t PutName(const std::string& text, char* out) {
  // Cleared first, so a caller that gets -1 holds an empty string and not old content.
  out[0] = '\0';
  if (text.empty() || text.size() > 255) return -1;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}
}  // namespace

int32_t qv_GetDefPostFilename(char* name256) {
  if (!name256) return -1;
  std::string name;
  GetDefPostFilename(the_machine_def, name);
  return PutName(name, name256);
}

int32_t qv_GetDefMachSimModelFilename(char* name256) {
  if (!name256) return -1;
  std::string name;
  GetMachSimModelFilename(the_machine_def, name);
  return PutName(name, name256);
}

// Answers 0 even without a path or with one too long, so callers must test for empty text.
int32_t qv_GetFilePath(char* path256) {
  if (!path256) return 0;
  const char* path = GetCurrentPartPath();
  if (PutName(path ? path : "", path256) != 0) path256[0] = '\0';
  return 0;
}

namespace {
ApiAppHooks gAppHooks;
}  // namespace

void SetApiAppHooks(const ApiAppHooks& hooks) { gAppHooks = hooks; }
const ApiAppHooks& GetApiAppHooks() { return gAppHooks; }

// Builds a command-key press from the table entry and hands it straight to the dispatch hook, not
// the event queue; 0 means it was dispatched, not that a command ran.
int32_t RunCommandTableEntry(const CmdTable* table, int32_t index) {
  if (!table || index < 0 || size_t(index) >= table->size() || !gAppHooks.dispatchEvent) return -1;
  EventRecord e{};
  e.what = keyDown;
  // The key character is a 32-bit value of the table; the event's message is wider.
  e.message = intptr_t((*table)[size_t(index)].value1);
  e.modifiers = cmdKey;
  // The toolkit's key handling reads the double-click interval where the event's time stands.
  e.when = GetDblTime();
  GetMouse(&e.where);
  gAppHooks.dispatchEvent(&e);
  return 0;
}

namespace {

std::string WithoutSlash(std::string path) {
  // A lone "/" is kept, since cutting it would leave an empty path.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string FolderOf(const trFileLoc& loc) {
  // The length is bounded by the array, so a folder name that fills it without a NUL is still read
  // correctly.
  return std::string(loc.folder, strnlen(loc.folder, sizeof loc.folder));
}

}  // namespace

// The closing slash depends on the code: a remembered folder for 11 or 13 loses it ("/a/b/"
// becomes "/a/b"), while 39 makes sure of one.
int32_t ApiFolderCodeLookup(int32_t code, std::string* path) {
  path->clear();
  switch (code) {
    case 11:
    case 13: {
      // A location whose folder is gone counts as none remembered: the program folder stands in.
      trFileLoc loc{};
      const int16_t slot = code == 11 ? 15 : 16;
      if (GetFileLoc(refnums.userDefaultsRefNum, slot, &loc) == noErr && loc.folder[0]) {
        *path = WithoutSlash(FolderOf(loc));
        return 0;
      }
      char program[kZmkPathMax];
      if (qv_GetFolderPath(20, program, int32_t(sizeof program)) != 0) return -1;
      *path = program;
      return 0;
    }
    case 12:
      *path = MaterialFileFolder();
      return path->empty() ? -1 : 0;
    case 39: {
      trFileLoc loc{};
      const OSErr err = GetFileLoc(refnums.userDefaultsRefNum, kPartFileSlot, &loc);
      if (err != noErr) return err;
      *path = FolderOf(loc);
      if (path->empty()) return kFileLocAbsent;
      if (path->back() != '/') *path += '/';
      return 0;
    }
    default:
      return -1;
  }
}

int32_t qv_FlushPendingUpdates() {
  if (gAppHooks.processPendingUpdates) gAppHooks.processPendingUpdates();
  return 0;
}

int32_t qv_GetFeedsAndSpeeds(int32_t process, double* speed, double* feed1, double* feed2) {
  return qv_CalcFeeds(process, speed, feed1, feed2, 1);
}
