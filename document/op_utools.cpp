#include "document/op_utools.h"

namespace {
bool gDeleteWithOp = true;
}  // namespace

void MoveOpUTools(int16_t, int16_t) {}
void DeleteOpUTools(int16_t) {}
void CopyOpUTools(int16_t, int16_t) {}
void SetOpUToolSet(int16_t) {}
void SyncOpUToolSet(int16_t) {}
bool DeleteUToolsWithOp() { return gDeleteWithOp; }
void SetDeleteUToolsWithOp(bool on) { gDeleteWithOp = on; }
void ResetOpUTools(int16_t, bool) {}
void UpdateSelectedOpUTools() {}
void InitOpUTools(int16_t) {}
bool OpPathAllowsCompensationOff(int16_t) { return false; }
void CheckOpUTools(int16_t) {}
