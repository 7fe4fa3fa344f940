/*
 * Answers plug-in queries about the program and the open part, giving the value through a pointer
 * and a status as the result. Two switches are kept here for the whole run: one decides which
 * operations count as visible, the other is read through its getter by functions that may meet
 * facet bodies. The process-resource and matrix queries first ask whether a part is open.
 */
#include "plugins/api/app_queries.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "platform/resources.h"
#include "plugins/api/precision_types.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/text_files.h"

namespace {

bool gHandleFacetBodies = false;
bool gOnlyCompleteOps = true;

// The string of the text module that names its language.
constexpr int32_t kLanguageNameString = 250;


// The open flag alone is not enough, because the resource calls in qv_GetIndexedPGroupID work on
// docRefNum.
bool PartOpen() { return rPart.open != 0 && refnums.docRefNum > 0; }

// Room for the longest value in a caller's buffer that carries no size: 255 characters and a NUL.
void CopyNameOut(char* out, const char* text) { std::snprintf(out, 256, "%s", text ? text : ""); }

}  // namespace

bool ApiHandleFacetBodies() { return gHandleFacetBodies; }
void SetApiHandleFacetBodies(bool on) { gHandleFacetBodies = on; }
bool ApiPartOpen() { return PartOpen(); }
bool ApiOnlyCompleteOps() { return gOnlyCompleteOps; }
void SetApiOnlyCompleteOps(bool on) { gOnlyCompleteOps = on; }
bool ApiVisibleOp(int32_t op) {
  // The range is tested before the number is narrowed; 65537 would otherwise be looked up as
  // operation 1.
  if (op < 1 || op > kMaxOps) return false;
  const int32_t status = GetOpStatus(int16_t(op));
  // An operation of status 1 is seen only with the switch off, one of status 2 either way.
  return status != 0 && (!gOnlyCompleteOps || status == 2);
}

int32_t LanguageCodeOfName(const char* name) {
  // A name's position is its code, so the order must stay and a new name belongs at the end.
  // German, the eighth entry, gives 7.
  static const char* const kNames[] = {"English", "French",  "Spanish", "Japanese", "Chinese",
                                       "Korean",  "Italian", "German",  "Swedish",  "Polish",
                                       "Portuguese", "Russian", "Turkish", "Czech", "Dutch"};
  if (!name) return 200;
  for (int32_t code = 0; code < int32_t(std::size(kNames)); ++code)
    if (strcasecmp(name, kNames[code]) == 0) return code;
  return 200;
}

int32_t qv_GetFreeOp(int32_t* op) {
  if (!op) return -1;
  const int16_t n = FirstFreeOpNumber();
  // With no free number the caller's value is left as it was.
  if (n < 1) return -1;
  *op = n;
  return 0;
}

int32_t qv_GetFreeProcess(int32_t* process) {
  if (!process) return -1;
  // Counts up, so the lowest free number wins. When every number is taken, the output is not
  // written.
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) == 0) {
      *process = n;
      return 0;
    }
  }
  return -1;
}

int32_t qv_GetLastOp(int32_t* op) {
  if (!op) return -1;
  SilentScope silent;
  *op = 0;
  // Counts down, so the first hit is the highest number. With no hit the answer is 0 and still a
  // success. The test must stay the same as in ApiVisibleOp, or the last operation could be one
  // the other walks do not see.
  for (int16_t n = kMaxOps; n >= 1; --n) {
    const int32_t status = GetOpStatus(n);
    if (status != 0 && (!gOnlyCompleteOps || status == 2)) {
      *op = n;
      break;
    }
  }
  return 0;
}

int32_t qv_GetLastProcess(int32_t* process) {
  if (!process) return -1;
  *process = 0;
  for (int16_t n = kMaxProcesses; n >= 1; --n) {
    // The only-complete switch has no say here. A process of status 1 is passed over, although
    // qv_GetFreeProcess treats its number as taken.
    if (GetProcessStatus(n) == 2) {
      *process = n;
      break;
    }
  }
  return 0;
}

int32_t qv_GetIndexedPGroupID(int32_t n, int32_t* id) {
  // Set ahead of the checks, so the id reads -1 after every failure. A null pointer gives -1 with
  // no part open and -2 with one.
  if (id) *id = -1;
  if (!PartOpen()) return -1;
  if (!id) return -2;
  SilentScope silent;
  const ResType prcs = FourCC("prcs");
  if (n < 1 || n > CountResInFile(refnums.docRefNum, prcs)) return -2;
  Handle h = nullptr;
  if (GetIndResFromFile(refnums.docRefNum, prcs, int16_t(n), false, &h) != noErr || !h) return -3;
  int16_t resId = 0;
  ResType type = 0;
  // The argument n is a position among the resources, while the answer is the resource's own id;
  // the two need not agree. GetResInfo reports failure through ResError, which is why that is
  // asked next.
  GetResInfo(h, &resId, &type, nullptr);
  if (ResError() != noErr) return -3;
  *id = resId;
  return 0;
}

int32_t qv_GetHandleFacetBodies(uint8_t* flag) {
  if (!flag) return -1;
  *flag = gHandleFacetBodies ? 1 : 0;
  return 0;
}

int32_t qv_GetHandleOnlyCompleteOps(uint8_t* flag) {
  if (!flag) return -1;
  *flag = gOnlyCompleteOps ? 1 : 0;
  return 0;
}

void qv_HandleOnlyCompleteOps(int32_t on) { SetApiOnlyCompleteOps(on != 0); }

int32_t qv_GetImportFilterCount(int32_t* count) { return GetImportFilterCount(count); }

int32_t qv_GetImportFilter(int32_t index, char* description, char* pattern, ImportFilterProc* proc) {
  // The registered texts hold at most 255 characters, so each output takes at most 256 bytes.
  return GetImportFilterEntry(index, description, pattern, proc);
}

int32_t qv_GetInstalledAttDefCount(int32_t* count) {
  if (!count) return -1;
  *count = GetInstalledAttDefCount();
  return 0;
}

int32_t qv_GetInstalledAttDefName(int32_t index, char* name) {
  // The index counts from 0 and is judged before the buffer, so a bad index with a null name gives
  // -1.
  if (index < 0 || index >= GetInstalledAttDefCount()) return -1;
  if (!name) return -2;
  CopyNameOut(name, GetInstalledAttDefName(index));
  return 0;
}

int32_t qv_GetLanguage(int32_t* code) {
  if (!code) return -1;
  // Without the string table the texts are the program's own: English.
  if (gTextFileRefs.uiText <= 0) {
    *code = 0;
    return 0;
  }
  // Only the first string counts. An empty list is looked up as an empty name, which matches no
  // language and gives 200.
  const std::vector<std::string> name = LoadStringList(kLanguageNameString, false);
  *code = LanguageCodeOfName(name.empty() ? "" : name[0].c_str());
  return 0;
}

int32_t qv_GetMatrixFromCSToCS(int32_t from, int32_t to, double* matrix) {
  if (!PartOpen()) return -1;
  if (!matrix) return -2;
  // Refused before the casts, so that 65536 is not taken for 0.
  if (from < INT16_MIN || from > INT16_MAX || to < INT16_MIN || to > INT16_MAX) return -3;
  SilentScope silent;
  // -1 is the current coordinate system.
  const int16_t a = from == -1 ? GetCurCS() : int16_t(from);
  const int16_t b = to == -1 ? GetCurCS() : int16_t(to);
  const trMatrix* m = GetMatrixCSToCS(a, b, true);
  if (!m) return -3;
  // The caller's array needs room for 12 doubles, row after row, with the translation in elements
  // 3, 7 and 11.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) matrix[r * 4 + c] = m->m[r][c];
  return 0;
}

// The call without arguments in the body picks another overload and does not come back here.
int32_t qv_GetMultiUndo(uint8_t* flag) {
  if (!flag) return -1;
  *flag = qv_GetMultiUndo() ? 1 : 0;
  return 0;
}

int32_t qv_GetNETPrecision(int32_t kind) { return GetPrecisionForType(kind); }
