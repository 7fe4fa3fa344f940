#include "document/op_utools.h"

namespace {
UToolServiceHooks gHooks;
bool gDeleteWithOp = true;
}  // namespace

void SetUToolServiceHooks(const UToolServiceHooks& hooks) { gHooks = hooks; }
const UToolServiceHooks& GetUToolServiceHooks() { return gHooks; }

void MoveOpUTools(int16_t from, int16_t to) {
  if (gHooks.moveOpUTools) gHooks.moveOpUTools(from, to);
}
void DeleteOpUTools(int16_t op) {
  if (gHooks.deleteOpUTools) gHooks.deleteOpUTools(op);
}
void CopyOpUTools(int16_t from, int16_t to) {
  if (gHooks.copyOpUTools) gHooks.copyOpUTools(from, to);
}
void SyncOpUToolSet(int16_t op) {
  if (gHooks.syncOpUToolSet) gHooks.syncOpUToolSet(op);
}
bool DeleteUToolsWithOp() { return gDeleteWithOp; }
void SetDeleteUToolsWithOp(bool on) { gDeleteWithOp = on; }
void ResetOpUTools(int16_t op, bool keep) {
  if (gHooks.resetOpUTools) gHooks.resetOpUTools(op, keep);
}
void UpdateSelectedOpUTools() {
  if (gHooks.updateSelectedOpUTools) gHooks.updateSelectedOpUTools();
}
void InitOpUTools(int16_t op) {
  if (gHooks.initOpUTools) gHooks.initOpUTools(op);
}
bool CheckOpCRCUTools(int16_t op) { return gHooks.checkOpCRCUTools && gHooks.checkOpCRCUTools(op); }
void CheckOpUTools(int16_t op) {
  if (gHooks.checkOpUTools) gHooks.checkOpUTools(op);
}
