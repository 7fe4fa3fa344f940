#include "plugins/api/oplist/op_sync_api.h"

#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "plugins/api/app_queries.h"

namespace {

// An operation the sync functions may touch: a number of the list that holds an operation.
bool SyncOp(int32_t op) { return op >= 1 && op <= kMaxOps && GetOpStoredStatus(int16_t(op)) != 0; }

// The channels that name a slot or a rule over the slots; the others would read other words.
bool KnownChannel(int32_t channel) { return (channel >= 0 && channel <= 5) || (channel >= 7 && channel <= 10); }

constexpr int32_t kStartSlot = 4;
constexpr int32_t kEndSlot = 1;
constexpr int32_t kStartChannel = 7;
constexpr int32_t kEndChannel = 8;

}  // namespace

extern "C" {

int32_t qv_GetNewOpSynchID(int32_t* id) {
  if (!ApiPartOpen()) return -1;
  const int32_t next = NewOpSyncID();
  if (id) *id = next;
  return next;
}

int32_t qv_GetOpSynch(int32_t op, int32_t channel, int32_t* id) {
  if (!SyncOp(op) || !KnownChannel(channel) || !id) return -1;
  *id = GetOpSync(int16_t(op), channel);
  return 0;
}

int32_t qv_GetOpStartSynch(int32_t op, int32_t* id) { return qv_GetOpSynch(op, kStartChannel, id); }
int32_t qv_GetOpEndSynch(int32_t op, int32_t* id) { return qv_GetOpSynch(op, kEndChannel, id); }

int32_t qv_SetOpStartSynch(int32_t op, int32_t id) {
  if (!SyncOp(op)) return -1;
  SetOpSync(int16_t(op), kStartSlot, id);
  return 0;
}

int32_t qv_SetOpEndSynch(int32_t op, int32_t id) {
  if (!SyncOp(op)) return -1;
  SetOpSync(int16_t(op), kEndSlot, id);
  return 0;
}

int32_t qv_GetOpStrokeSynch(int32_t op, int32_t* flag) {
  if (flag) *flag = 0;
  if (!SyncOp(op) || !flag) return -1;
  *flag = GetOpMachineType(int16_t(op)) == 1 && GetOpStrokeSync(int16_t(op)) ? 1 : 0;
  return 0;
}

int32_t qv_SetOpStrokeSynch(int32_t op, int32_t flag) {
  if (!SyncOp(op)) return -1;
  // The flag is one byte of the record; only lathe records carry it.
  if (GetOpMachineType(int16_t(op)) == 1) SetLOpStrokeSync(int16_t(op), uint8_t(flag) != 0);
  return 0;
}

}  // extern "C"
