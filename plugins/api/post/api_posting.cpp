// Posting from plug-ins: the running post's variables by name, NC lines of the plug-in's own and
// the sequence number, the count of flow output files, the posting preference flags of the user
// defaults, and the path posting outputs for an operation.
#include <cstring>

#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/path/api_path.h"
#include "plugins/api/qv_plugin.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_definition_services.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_prefs.h"
#include "post/run/posting_run.h"
#include "toolpaths/effective/utool_path.h"

namespace {

// The byte of the preference record behind each flag type of the interface.
constexpr int32_t kPrefByte[19] = {5, 4, 18, 3, 2, 15, 16, 17, 6, 11, 10, 1, 0, 7, 9, 14, 13, 8, 12};

bool PrefType(int32_t type) { return type >= 0 && type < int32_t(std::size(kPrefByte)); }

}  // namespace

extern "C" {

int32_t qv_GetPostVarB(const char* name, int32_t* value) {
  const int32_t rc = PostVarGetB(name, value);
  if (rc == -1) *value = 0;
  return rc;
}

int32_t qv_GetPostVarD(const char* name, double* value) { return PostVarGetD(name, value); }

int32_t qv_SetPostVarB(const char* name, int32_t value) { return PostVarSetB(name, value); }

int32_t qv_SetPostVarD(const char* name, double value) { return PostVarSetD(name, value); }

int32_t qv_OutputPostLine(const char* text, int32_t flag) {
  if (!HavePostCallBacks(kPostEvOutputLine)) return OutputPluginPostLine(text, flag != 0);
  // The procedures that follow the output see the line even when no post command can write it;
  // they have had it, so the plug-in is told it went.
  if (InCustomOpPostHandler() && text) {
    OutputPluginPostLine(text, flag != 0);  // raises the event itself before it writes
  } else {
    PostLineEvent line{text, flag};
    CallPostCallBacks(kPostEvOutputLine, &line, false);
  }
  return 0;
}

int32_t qv_GetPostSeqNo(int32_t* seq) {
  if (!seq) return -2;
  *seq = 0;
  const int32_t n = GetPostSeqNumber();
  if (n < 0) return n;
  *seq = n;
  return 0;
}

int32_t qv_TotalFlowFiles(int32_t* count) {
  if (!count) return -2;
  const int32_t files = PostSettings ? int32_t(PostSettings->OutputFiles.size()) : 0;
  *count = files - 1;
  return files >= 2 ? 0 : -1;
}

int32_t qv_GetPostPrefs(int32_t type, int32_t* value) {
  if (!value) return -2;
  if (!PrefType(type)) return -1;
  uint8_t prefs[kPostPrefsSize];
  GetPostProcessDefault(prefs);
  *value = prefs[kPrefByte[type]];
  return 0;
}

int32_t qv_SetPostPrefs(int32_t type, int32_t value) {
  if (!PrefType(type)) return -1;
  uint8_t prefs[kPostPrefsSize];
  GetPostProcessDefault(prefs);  // made with the factory values when missing
  prefs[kPrefByte[type]] = value != 0 ? 1 : 0;
  // The store refreshes the posting window's defaults when it is open.
  return StorePostProcessPrefs(prefs) == 0 ? 0 : -1;
}

int32_t qv_GetPostOutputPathEx(int32_t op, int32_t flag, int32_t alternative, QvPathHandle* path) {
  if (!path) return -1;
  *path = nullptr;
  if (op < 1 || op > 32767 || !OpenOpToolpath(int16_t(op), alternative != 0).is_open()) return -1;
  CPath out = GetOpPathWithUTools(int16_t(op), flag != 0, alternative != 0, nullptr);
  if (!out.is_open()) return 1;
  CPath* made = NewApiPath();
  if (!made) return 1;
  out.copy_to(*made);
  *path = made;
  return 0;
}

int32_t qv_GetPostOutputPath(int32_t op, int32_t flag, QvPathHandle* path) {
  return qv_GetPostOutputPathEx(op, flag, 1, path);
}

int32_t qv_SetPostCSOffsets(void) { return -1; }
int32_t qv_SetPostInitiateFunction(void) { return -1; }
int32_t qv_SetPostOp(void) { return -3; }

}  // extern "C"
