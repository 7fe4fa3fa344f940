/* Registers operation event callbacks when it is loaded; its commands register a custom data
   description, write and read custom data, reorder operations, store a block and swap two
   operations for a part that is saved and read back, link a parent and its children and draw a
   sync ID, through the exported functions only, and write what they are answered,
   one key=value line each, to the file KV_PLUGIN_RECORD names. A call is made before its line
   is written: the order in which C evaluates arguments is not fixed. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

static int32_t gRegistered[4] = {-9, -9, -9, -9};

static int32_t OnRegenerationStart(int32_t op, int64_t data) {
  (void)data;
  record("event0=%d", op);
  return 0;
}

static int32_t OnRegenerationEnd(int32_t op, int64_t data) {
  (void)data;
  record("event1=%d", op);
  return 0;
}

int32_t init_plugin(char* title) {
  strcpy(title, "Operation lists probe");
  gRegistered[0] = qv_SetOpEventCallBack(0, OnRegenerationStart);
  gRegistered[1] = qv_SetOpEventCallBack(1, OnRegenerationEnd);
  gRegistered[2] = qv_SetOpEventCallBack(2, OnRegenerationEnd);  /* the program's own */
  gRegistered[3] = qv_SetOpEventCallBack(1, OnRegenerationEnd);  /* already there */
  return 0;
}

static void RecordNames(void) {
  int32_t count = 0, i;
  int32_t list[16];
  qv_GetNumOps(&count);
  qv_GetOpIndexList(list);
  for (i = 0; i < count && i < 16; ++i) {
    char name[256];
    qv_GetOpCustomName(list[i], name);
    record("op%d=%s", list[i], name);
  }
}

static int32_t Descriptions(void) {
  const char* fields[] = {"Depth", "Count"};
  const int32_t sizes[] = {8, 4}, offsets[] = {0, 8}, lengths[] = {8, 4};
  unsigned char block[12];
  int32_t count = 7, back = 0, size = -1, n = -1, r;
  record("register=%d %d %d %d", gRegistered[0], gRegistered[1], gRegistered[2], gRegistered[3]);
  record("desc=%d", qv_SetCustomDataDesc("KV_PROBE", 2, fields, sizes, offsets, lengths));
  record("desc_again=%d", qv_SetCustomDataDesc("KV_PROBE", 1, fields, sizes, offsets, lengths));
  record("name=%d", qv_SetOpCustomName(1, "KV_PROBE"));
  record("field_without_block=%d", qv_GetOpCustomDataFieldSize(1, "Depth", &size));
  memset(block, 0, sizeof block);
  record("block=%d", qv_SetOpCustomData(1, 12, block));
  record("field_set=%d", qv_SetOpCustomDataField(1, "count", &count));
  r = qv_GetOpCustomDataField(1, "COUNT", &back);
  record("field_get=%d %d", r, back);
  r = qv_GetOpCustomDataFieldSize(1, "Depth", &size);
  record("field_size=%d %d", r, size);
  record("entry=%d", qv_SetOpCustomDataEx(1, "A", 3, "xyz"));
  qv_GetOpCustomDataSizeEx(1, "A", &size);
  qv_GetOpCustomDataSizeEx(1, NULL, &n);
  record("entry_size=%d store_size=%d", size, n);
  qv_GetNumOps(&n);
  record("visible=%d", n);
  qv_HandleOnlyCompleteOps(0);
  qv_GetNumOps(&n);
  record("all=%d", n);
  qv_HandleOnlyCompleteOps(1);
  return 0;
}

static int32_t Reorder(void) {
  const int32_t order[] = {3, 1, 2};
  qv_SetOpCustomName(2, "second");
  qv_SetOpCustomName(3, "third");
  record("check=%d", qv_ReorderOps(3, order, 1));
  RecordNames();
  record("apply=%d", qv_ReorderOps(3, order, 0));
  RecordNames();
  return 0;
}

/* Each listed operation's tool and the size of its "KV_E2E" block, in list order. */
static void RecordOrder(const int32_t* list, int32_t count) {
  int32_t i;
  for (i = 0; i < count; ++i) {
    int32_t tool = -1, size = -1, r;
    r = qv_GetOpProcInfoI(list[i], 0, 20, &tool);
    qv_GetOpCustomDataSizeEx(list[i], "KV_E2E", &size);
    record("op%d tool=%d (%d) KV_E2E=%d", list[i], tool, r, size);
  }
}

/* On the demo part the two contours are its first and third operations: the first gets an
   8-byte block "KV_E2E", then the two change places. */
static int32_t StoreAndSwap(void) {
  static const char block[8] = {'K', 'V', '-', 'E', '2', 'E', '0', '8'};
  int32_t list[64], count = 0, t, r;
  qv_GetNumOps(&count);
  if (count < 3 || count > 64) {
    record("operations=%d", count);
    return -1;
  }
  qv_GetOpIndexList(list);
  RecordOrder(list, count);
  r = qv_SetOpCustomDataEx(list[0], "KV_E2E", 8, block);
  record("store=%d", r);
  t = list[0];
  list[0] = list[2];
  list[2] = t;
  r = qv_ReorderOps(count, list, 1);
  record("swap_check=%d", r);
  r = qv_ReorderOps(count, list, 0);
  record("swap=%d", r);
  qv_GetOpIndexList(list);
  RecordOrder(list, count);
  return 0;
}

/* The order and the block as the reopened part has them. */
static int32_t ReadBack(void) {
  int32_t list[64], count = 0, i;
  qv_GetNumOps(&count);
  if (count < 1 || count > 64) {
    record("operations=%d", count);
    return -1;
  }
  qv_GetOpIndexList(list);
  RecordOrder(list, count);
  for (i = 0; i < count; ++i) {
    char block[9];
    int32_t size = 0, r;
    qv_GetOpCustomDataSizeEx(list[i], "KV_E2E", &size);
    if (size != 8) continue;
    memset(block, 0, sizeof block);
    r = qv_GetOpCustomDataEx(list[i], "KV_E2E", block);
    record("block op%d=%d %s", list[i], r, block);
  }
  return 0;
}

static int32_t Relations(void) {
  int32_t id = qv_GetNewRelationId(), list[16], count = -1, parent = -1, kind = -1, got = -1, i, r;
  record("relation=%d", id);
  record("parent=%d", qv_SetOpRelationData(2, 1, id));
  record("child=%d", qv_SetOpRelationData(1, 2, id));
  record("child=%d", qv_SetOpRelationData(3, 2, id));
  record("next_relation=%d", qv_GetNewRelationId());
  r = qv_FindChildOps(2, list, 16, &count);
  record("children=%d %d", r, count);
  for (i = 0; i < count && i < 16; ++i) record("child_op=%d", list[i]);
  r = qv_FindParentOp(3, &parent);
  record("find_parent=%d %d", r, parent);
  r = qv_GetOpRelationData(1, &kind, &got);
  record("relation_data=%d %d %d", r, kind, got);
  record("is_parent=%d is_child=%d", qv_IsParentOp(2), qv_IsChildOp(2));
  return 0;
}

static int32_t Syncs(void) {
  int32_t id = -1, start = -1, r;
  record("sync_new=%d", qv_GetNewOpSynchID(&id));
  record("sync_set=%d", qv_SetOpStartSynch(1, id + 10));
  r = qv_GetOpStartSynch(1, &start);
  record("sync_get=%d %d", r, start);
  record("sync_next=%d", qv_GetNewOpSynchID(&id));
  record("sync_bad_channel=%d", qv_GetOpSynch(1, 6, &start));
  return 0;
}

int32_t dispatch(int32_t command) {
  switch (command) {
    case 1: return Descriptions();
    case 2: return Reorder();
    case 3: return StoreAndSwap();
    case 4: return ReadBack();
    case 5: return Relations();
    case 6: return Syncs();
    default: return -1;
  }
}
