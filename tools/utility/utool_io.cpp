#include "tools/utility/utool_io.h"

#include <cstring>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "tools/utility/utool.h"

namespace {

// The run's text pool; released at exit when a part is still open then. The handle zone is made
// before the holder, so that it is torn down after it: otherwise the release at exit would reach
// into a zone already gone.
struct PoolHolder {
  PoolHolder() { (void)MemError(); }
  Handle h = nullptr;
  ~PoolHolder() {
    if (h && !IsResourceHandle(h)) DisposeHandle(h);
  }
};
PoolHolder gPoolHolder;
Handle& gPool = gPoolHolder.h;

constexpr ResType kUTls = FourCC("UTls");
constexpr ResType kUTxt = FourCC("UTxt");

void RemoveDocRes(ResType type, int16_t id) {
  Handle h = GetDocRes(type, id, false);
  if (h) RemoveResHandle(h, true);
}

// A tool of the record's kind with its value area read (the common fields follow in Read).
UTool* ToolForRecord(const uint8_t* r) {
  int32_t kind = 0;
  std::memcpy(&kind, r + 2, 4);
  return MakeUTool(kind, 0, 0, -1, -1.0, 0.0, 0, nullptr);
}

}  // namespace

Handle CurrentUToolText() { return gPool; }

Handle CopyUToolText() {
  Handle copy = gPool;
  if (copy && HandToHand(&copy) != noErr) return nullptr;
  return copy;
}

void SetUToolText(Handle pool) {
  if (gPool && gPool != pool && !IsResourceHandle(gPool)) DisposeHandle(gPool);
  gPool = pool;
}

Handle BuildUToolRecords() {
  Handle records = NewHandleClear(Size(CountAllUTools()) * kUToolRecordSize);
  SetUToolText(NewHandle(0));
  int32_t n = 0;
  for (int16_t op = 0; op <= kMaxUToolOp; ++op) {
    const UtilToolSet* set = GetToolSetByIndex(op);
    if (!set) continue;
    for (int32_t i = 0; i < set->CountTools(); ++i, ++n) {
      uint8_t rec[kUToolRecordSize];
      set->At(i)->Write(rec, gPool);
      std::memcpy(rec, &op, 2);
      std::memcpy(*records + size_t(n) * kUToolRecordSize, rec, kUToolRecordSize);
    }
  }
  return records;
}

void ReadUToolRecords(Handle records) {
  if (!records) return;
  const int64_t count = GetHandleSize(records) / kUToolRecordSize;
  for (int64_t n = 0; n < count; ++n) {
    const uint8_t* r = reinterpret_cast<const uint8_t*>(*records) + n * kUToolRecordSize;
    int16_t op = 0;
    std::memcpy(&op, r, 2);
    // The table has one entry per operation number 0..16,000; a damaged record names no set.
    if (op < 0 || op > kMaxUToolOp) continue;
    UTool* t = ToolForRecord(r);
    if (!t) continue;
    UtilToolSet* set = GetToolSetByIndex(op);
    if (!set) {
      set = new UtilToolSet(op, kUToolWindow);
      SetOpUToolSet(op, set);
    }
    t->Read(r, gPool);
    t->SetOp(op);
    set->AddTool(t);
  }
}

void SaveUTools(int16_t id) {
  RemoveDocRes(kUTxt, id);
  Handle records = BuildUToolRecords();
  RemoveDocRes(kUTls, id);
  AddDocResCk(records, kUTls, id, "");
  ChangedResource(records);
  // The pool becomes the resource; the run keeps a copy of its own.
  Handle pool = gPool;
  gPool = nullptr;
  AddDocResCk(pool, kUTxt, id, "");
  ChangedResource(pool);
  Handle copy = pool;
  if (HandToHand(&copy) == noErr) gPool = copy;
}

void LoadUTools(int16_t id) {
  Handle records = GetDocRes(kUTls, id, true);
  Handle pool = GetDocRes(kUTxt, id, true);
  Handle copy = pool;
  if (copy && HandToHand(&copy) != noErr) copy = nullptr;
  SetUToolText(copy);
  ReadUToolRecords(records);
}

void DeleteUToolResources(int16_t id) {
  RemoveDocRes(kUTls, id);
  RemoveDocRes(kUTxt, id);
}

void RenumberUToolResources(int16_t from, int16_t to) {
  DeleteUToolResources(to);
  for (ResType type : {kUTls, kUTxt}) {
    Handle h = GetDocRes(type, from, false);
    if (!h) continue;
    setresinfo(h, to, "");
    ChangedResource(h);
  }
}

void SaveUToolsCopy() { SaveUTools(1); }

void RestoreUToolsCopy() {
  SaveUTools(2);
  DeleteAllUTools();
  LoadUTools(1);
  InitSelectedOpUTools();
  RenumberUToolResources(2, 1);
}

void DeleteUToolsCopies() {
  DeleteUToolResources(1);
  DeleteUToolResources(2);
}

void SwapUToolSnapshot(Handle& records, Handle& pool) {
  Handle current = BuildUToolRecords();
  const bool erase = GetCToolEraseFlag();
  SetCToolEraseFlag(false);
  DeleteAllUTools();
  SetCToolEraseFlag(erase);
  Handle currentPool = CopyUToolText();
  Handle snapshotPool = pool;
  if (snapshotPool && HandToHand(&snapshotPool) != noErr) snapshotPool = nullptr;
  SetUToolText(snapshotPool);
  ReadUToolRecords(records);
  InitSelectedOpUTools();
  if (records) DisposeHandle(records);
  if (pool) DisposeHandle(pool);
  records = current;
  pool = currentPool;
}
