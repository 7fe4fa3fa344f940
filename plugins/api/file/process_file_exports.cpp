// Process files read into the part and written from it by a plug-in.
#include <cstring>
#include <string>

#include "document/op_info.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/processes/process_files.h"
#include "platform/files.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/file/part_files.h"
#include "plugins/api/file/process_file_exports.h"
#include "plugins/api/oplist/op_relations_api.h"
#include "plugins/api/qv_plugin.h"

namespace {
// A plain flag, not a count: the end of any ReadingScope clears it, so scopes must not be nested.
bool gReadingProcessFile = false;

// Set for the whole read, whatever the read gives.
struct ReadingScope {
  ReadingScope() { gReadingProcessFile = true; }
  ~ReadingScope() { gReadingProcessFile = false; }
};
}  // namespace

bool IsApiReadingProcessFile() { return gReadingProcessFile; }

// The scope lives until the return, so IsApiReadingProcessFile is also true while the first
// selected process is selected again. Of the position only the low 16 bits count, read as signed:
// 65537 becomes 1 and -1 stays -1.
int32_t qv_ReadProcessFileEx(const char* path, int32_t position) {
  if (!path || !*path) return -1;
  ReadingScope reading;
  const int32_t rc = ReadProcessFileAt(path, int16_t(position & 0xFFFF));
  SelectFirstSelectedProcess();
  return rc;
}

int32_t qv_ReadProcessFile(const char* path) { return qv_ReadProcessFileEx(path, 0); }

// Makes no ReadingScope, so IsApiReadingProcessFile does not report this read.
int32_t qv_ReadProcess2File(const char* path, int32_t option) {
  if (!path || !*path) return -1;
  const int32_t rc = ReadProcess2FileByPath(path, option);
  SelectFirstSelectedProcess();
  return rc;
}

int32_t qv_WriteProcessFile(const char* path) {
  char here[kZmkPathMax] = {};
  // Must come before SplitPluginPath changes the current folder. When that call refuses the path
  // it has not changed the folder yet, so the early return has nothing to put back.
  const bool haveHere = OSKGetCurrentDirectory(here, sizeof here);
  PluginPath p;
  if (!SplitPluginPath(path, p)) return -1;
  // The folder is current for the call only.
  const int32_t rc = p.wd > 0 && WriteProcessFile(p.name, p.wd, false, 1) ? 0 : -1;
  if (haveHere) OSKSetCurrentDirectory(here);
  return rc;
}

namespace {
void (*gProcessDialogOpener)(int16_t, int16_t, int16_t) = nullptr;
}  // namespace

void SetApiProcessDialogOpener(void (*opener)(int16_t, int16_t, int16_t)) { gProcessDialogOpener = opener; }

int32_t qv_OpenProcess(int32_t process) {
  // The range is tested first, so the status is asked only for numbers 1 to 99, which also fit the
  // 16-bit casts.
  if (process < 1 || process > 99 || GetProcessStatus(int16_t(process)) != 2) return -1;
  trOpInfo info;
  GetProcessOpInfo(&info, int16_t(process));
  if (gProcessDialogOpener) gProcessDialogOpener(int16_t(process), 3, int16_t(info.kind()));
  return 0;
}

namespace {
ApiOpProcessHooks gOpProcessHooks;
}  // namespace

void SetApiOpProcessHooks(const ApiOpProcessHooks& hooks) { gOpProcessHooks = hooks; }

int32_t qv_LoadOpProcessEx(int32_t op, int32_t select) {
  // A child operation was made by its parent's process.
  const int32_t source = ParentOpOrSelf(op);
  // The range is tested on the parent, not on the number passed in. Outside it neither hook runs,
  // and the result is still 0.
  if (source < 1 || source > kMaxOps) return 0;
  if (gOpProcessHooks.loadOpProcessIntoList) gOpProcessHooks.loadOpProcessIntoList(int16_t(source));
  // Runs after the load, and only for a select of exactly 1; any other value loads without
  // selecting.
  if (select == 1 && gOpProcessHooks.selectProcessOfOp) gOpProcessHooks.selectProcessOfOp(int16_t(source));
  return 0;
}

int32_t qv_LoadOpProcess(int32_t op) { return qv_LoadOpProcessEx(op, 1); }
