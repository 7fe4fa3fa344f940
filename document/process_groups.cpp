/*
 * Hands out process group ids, writes the process list into the document as resources and rebuilds
 * it from them. SaveProcessGroup writes the geometry lists and then the processes under the
 * current id, which must be set beforehand; OpenProcessGroup clears the list, loads a group and
 * raises its events. The processes of a group lie in three resources of the same id: fixed-size
 * records in kPrcs, which point by offset and size into the custom data in kPcst and kPcsx. The
 * ids in use, the current group and a pending solid warning are shared through gG.
 */
#include "document/process_groups.h"
#include "document/processes/through_data.h"
#include "document/op_setters.h"
#include "document/op_queries.h"

#include "document/custom_data.h"
#include "document/operations.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/le_codec.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/run_state.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const ResType kPrcs = FourCC("prcs");
const ResType kPcst = FourCC("pcst");
const ResType kPcsx = FourCC("pcsx");

struct GroupState {
  // One byte per id, nonzero when taken. Ids are handed out from 1, which leaves 0 free to mean no
  // group.
  std::vector<uint8_t> ids = std::vector<uint8_t>(size_t(kMaxGroupId) + 1, 0);
  int16_t current = 0;
  int16_t openedFrom = 0;
  // 0 for no warning, 97 for a single solid (its number in warnSolid), 99 for several.
  int16_t warnCode = 0;
  int32_t warnSolid = -1;
};
GroupState gG;

int16_t DocFile() { return refnums.docRefNum; }

// Group resources are marked purgeable after use, so a handle may come back without its data; it
// is then loaded again.
Handle DocRes(ResType type, int16_t id) {
  if (DocFile() < 1) return nullptr;
  Handle h = Get1ResInFile(DocFile(), type, id, true);
  if (h && !*h) LoadResource(h);
  return h;
}

std::vector<uint8_t> Bytes(Handle h) {
  if (!h || !*h) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

// The type name a stored or operation record answers to for event 13.
std::string TypeName(const trOpInfo& info) {
  if (info.machineType() == 2) return {};
  if (info.hasCustomName()) return info.customName();
  return GetStdOpTypeName(info);
}

}  // namespace

// Event 13 goes to the general callbacks first and then to the handler of the record's type. Only
// a nonzero answer for a record with a custom name refuses it, and a refusal skips the last call;
// a standard type is accepted whatever its handler answers.
bool AcceptStoredRecord(const trOpInfo& info) {
  OpCallEventCallbacks(13, 0, 0, nullptr);
  const std::string name = TypeName(info);
  int32_t answer = 0;
  if (!name.empty() && OpCustomTypeEvent(name.c_str(), 13, 0, 0, &answer) && answer != 0 &&
      info.hasCustomName())
    return false;
  OpCustomTypeEvent("", 13, 0, 0, nullptr);
  return true;
}

namespace {

// The sum is made in 64 bits so that large stored values cannot wrap round. Offset 10 with size 6
// fits a total of 16 but not 15.
bool InRange(int32_t offset, int32_t size, size_t total) {
  return offset >= 0 && size > 0 && uint64_t(offset) + uint64_t(size) <= total;
}

// Status 2 marks the process as complete, which is what saving and the search for missing items in
// LoadProcessList look for.
void MakeProcess(int16_t k, int16_t tool, int16_t item, const trOpInfo& info) {
  NewProcessSlot(k);
  SetProcessStatus(k, 2);
  SetProcessTool(k, tool);
  SetProcessItem(k, item);
  SetProcessOpInfo(k, info);
}

void GroupEvent(int32_t event, int16_t n) {
  // The name is copied before the first callback, so a callback that changes the process does not
  // change who is told next.
  const std::string name = GetProcessName(n);
  OpCallEventCallbacks(event, n, 0, nullptr);
  if (!name.empty()) OpCustomTypeEvent(name.c_str(), event, n, 0, nullptr);
  OpCustomTypeEvent("", event, n, 0, nullptr);
}

// Adds h to the part under a name; false (h still the caller's) when the part refused it.
bool AddNamed(Handle h, ResType type, int16_t id, const char* name) {
  AddDocResCk(h, type, id, name);
  // Success is read from the handle itself: it must have become a resource and its home must be
  // the document. Until then the caller has to dispose of it.
  if (!IsResourceHandle(h) || HomeResFile(h) != DocFile()) return false;
  setresinfo(h, id, name);
  return true;
}

void RemoveFromHome(ResType type, int16_t g) {
  if (DocFile() < 1) return;
  Handle h = Get1ResInFile(DocFile(), type, g, false);
  // The handle is detached from the file before it is disposed of; the other order would leave the
  // file's map pointing at freed memory.
  if (h) RemoveResHandle(h, false);
  if (h) DisposeHandle(h);
}

void WriteGroupList(ResType type, const char* name, bool purgeable) {
  const int16_t g = gG.current;
  // The old list goes even when the hook then builds nothing, so a list that has become empty
  // leaves no stale resource.
  RemoveFromHome(type, g);
  const OpServiceHooks& hooks = GetOpServiceHooks();
  Handle h = hooks.buildGroupList ? hooks.buildGroupList(type) : nullptr;
  if (!h) return;
  if (GetHandleSize(h) <= 0 || !AddNamed(h, type, g, name)) {
    DisposeHandle(h);
    return;
  }
  if (purgeable) HPurge(h);
}

}  // namespace

// A head of 24 bytes (two 16-bit numbers, 4 reserved bytes, four 32-bit values) and then the
// record. The plain data has its size before its offset, the stream its offset before its size;
// DecodeStoredProcess must read in exactly this order.
void EncodeStoredProcess(const StoredProcess& r, uint8_t* out) {
  lecodec::Writer w(out);
  w.i16(r.number);
  w.i16(r.item);
  w.zeros(4);
  w.i32(r.plainSize);
  w.i32(r.plainOffset);
  w.i32(r.streamOffset);
  w.i32(r.streamSize);
  w.bytes(r.info.bytes, kOpInfoSize);
}

StoredProcess DecodeStoredProcess(const uint8_t* in) {
  lecodec::Reader rd(in);
  StoredProcess r;
  r.number = rd.i16();
  r.item = rd.i16();
  rd.u32();  // reserved
  r.plainSize = rd.i32();
  r.plainOffset = rd.i32();
  r.streamOffset = rd.i32();
  r.streamSize = rd.i32();
  rd.bytes(r.info.bytes, kOpInfoSize);
  return r;
}

// ---- Group ids and state -----------------------------------------------------------------------

int16_t AllocProcessGroupId() {
  // The lowest free id is taken: with 1 and 3 in use the answer is 2. The mark stays until
  // ResetProcessGroups rebuilds the marks from the operations or DisposeProcessGroups drops the
  // state.
  for (int16_t g = 1; g <= kMaxGroupId; ++g) {
    if (gG.ids[size_t(g)] == 0) {
      gG.ids[size_t(g)] = 1;
      return g;
    }
  }
  return kNoFreeGroupId;
}

bool IsProcessGroupIdInUse(int16_t g) {
  return g >= 0 && g <= kMaxGroupId && gG.ids[size_t(g)] != 0;
}

int16_t GetCurrentGroupId() { return gG.current; }
void SetCurrentGroupId(int16_t g) { gG.current = g; }
int16_t GetOpenedFromGroupId() { return gG.openedFrom; }
void SetOpenedFromGroupId(int16_t group) { gG.openedFrom = group; }

void ResetProcessGroups() {
  PurgeUnreferencedGroups();
  std::fill(gG.ids.begin(), gG.ids.end(), 0);
  SetProcessItemCounter(0);
  SetProcessListClassCache(-1);
  gG.openedFrom = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0) continue;
    const int16_t g = GetOpProcessID(op);
    if (g > 0 && g <= kMaxGroupId) gG.ids[size_t(g)] = 1;
  }
  CloseCurrentGroup();
  InitProcessList();
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.refreshProcessTile) hooks.refreshProcessTile(0);
}

void DisposeProcessGroups() { gG = GroupState{}; }

// ---- Stored groups -----------------------------------------------------------------------------

void PurgeUnreferencedGroups() {
  if (DocFile() < 1) return;
  // A quiet open is a process file's: its block of processes belongs to no operation and is
  // what the open is for (the secondary instance hands it over afterwards).
  if (InQuietPartOpen()) return;
  std::vector<uint8_t> referenced(size_t(kMaxGroupId) + 2, 0);
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0) continue;
    const int16_t g = GetOpProcessID(op);
    if (g >= 0 && g <= kMaxGroupId) referenced[size_t(g)] = 1;
  }
  std::vector<int16_t> doomed;
  // The ids are only collected here and deleted afterwards, since removing a resource shifts the
  // indices of those behind it.
  for (int16_t n = CountResInFile(DocFile(), kPrcs); n >= 1; --n) {
    Handle h = nullptr;
    if (GetIndResFromFile(DocFile(), kPrcs, n, false, &h) != noErr || !h) continue;
    const int16_t id = GetResID(h);
    if (id < 0 || !referenced[size_t(id)]) doomed.push_back(id);
  }
  for (int16_t id : doomed) DeleteProcessGroupRes(id);
}

void DeleteProcessGroupRes(int16_t g) {
  if (DocFile() < 1) return;
  for (ResType t : {kPrcs, kPcst, kPcsx}) DeleteResFromFile(DocFile(), t, g, false);
  for (ResType t : {FourCC("pshp"), FourCC("slhf"), FourCC("ppnt"), FourCC("gsel"), FourCC("pedg"),
                    FourCC("psol"), FourCC("pdcs"), FourCC("phol")})
    RemoveFromHome(t, g);
}

void CloseCurrentGroup() {
  if (gG.current == 0) return;
  // An entry of 0x4000 or more holds a process. The numbers are collected first, so the events and
  // the release below go through the same set.
  std::vector<int16_t> present;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessEntry(n) >= 0x4000) present.push_back(n);
  // Event 25 goes out before the slots are released and while the current id is still set, so
  // listeners can still read the processes and their group.
  for (int16_t n : present) GroupEvent(25, n);
  gG.current = 0;
  const bool cow = IsProcessCopyOnWriteMode();
  for (int16_t n : present) {
    // The low 14 bits are the slot: entry 0x4007 is slot 7. In copy-on-write mode the slot is only
    // put down for a later release.
    const int16_t slot = int16_t(GetProcessEntry(n) & 0x3fff);
    if (cow)
      DeferProcessSlotFree(slot);
    else
      ReleaseProcessSlot(slot);
  }
  for (int16_t n = 0; n <= kMaxProcesses; ++n) SetProcessFlag(n, 0);
  SetProcessAnchor(-1);
}

// The operations of the group drive the loading: the first pass finds the stored record for each
// operation's item, and a record that no operation leads to is not loaded. The second pass runs
// only when something was missing and builds processes from the operations' own records. Without a
// kPrcs resource neither pass runs.
void LoadProcessList(int16_t g) {
  Handle prcs = DocRes(kPrcs, g);
  if (!prcs) return;
  // Everything is copied out first: event callbacks may load resources and move handles.
  const std::vector<uint8_t> raw = Bytes(prcs);
  const std::vector<uint8_t> plain = Bytes(DocRes(kPcst, g));
  const std::vector<uint8_t> streams = Bytes(DocRes(kPcsx, g));
  // The division drops an incomplete record at the end of the resource.
  const size_t count = raw.size() / kStoredProcessSize;
  std::vector<StoredProcess> recs;
  recs.reserve(count);
  for (size_t j = 0; j < count; ++j) recs.push_back(DecodeStoredProcess(raw.data() + j * kStoredProcessSize));
  SetProcessItemCounter(0);
  bool missing = false;

  // Custom data whose range does not fit its resource is left out; the process is kept without it.
  auto addCustom = [&](int16_t k, const StoredProcess& r) {
    if (r.plainSize != 0 && InRange(r.plainOffset, r.plainSize, plain.size()))
      SetProcessCustomData(k, r.plainSize, plain.data() + r.plainOffset);
    if (r.streamSize != 0 && InRange(r.streamOffset, r.streamSize, streams.size()))
      SetProcessCustomDataExBlock(k, r.streamSize, streams.data() + r.streamOffset);
  };

  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0 || GetOpProcessID(op) != g) continue;
    const int16_t p = GetOpProcessItem(op);
    if (p == 0) continue;
    OpRecord opRec;
    GetOpRecord(op, opRec);
    size_t j = 0;
    while (true) {
      while (j < count && recs[j].item != p) ++j;
      if (j >= count) {
        missing = true;
        break;
      }
      // A chained lathe operation, except of kind 4, finds its record by its offset from the first
      // one with its item: a match at index 2 and an offset of 1 give record 3.
      int64_t e = int64_t(j);
      const trOpInfo& oi = opRec.info;
      if (oi.machineType() == 1 && oi.get(OpInfoLathe::kChained) != 0 && oi.kind() != 4)
        e = int64_t(j) + GetOpProcessOffset(op);
      if (e < 0 || e >= int64_t(count)) {
        OK_Alert("LoadProcessList: Bad Index", "", "");
        missing = true;  // the operation's own record stands in for it below
        break;
      }
      const StoredProcess& r = recs[size_t(e)];
      const int16_t k = r.number;
      if (k < 1 || k > kMaxProcesses) {
        missing = true;
        break;
      }
      // Several operations can lead to the same record; the first one creates the process and the
      // others stop here.
      if (GetProcessEntry(k) >= 0x4000) break;  // loaded already
      if (!AcceptStoredRecord(r.info)) {
        ++j;  // refused: another record with the same item may do
        continue;
      }
      // The tool comes from the operation, because a stored record has no field for it.
      MakeProcess(k, opRec.get(OpHead::kTool), p, r.info);
      addCustom(k, r);
      break;
    }
  }

  if (missing) {
    for (int16_t op = 1; op <= kMaxOps; ++op) {
      if (GetOpStoredStatus(op) == 0 || GetOpProcessID(op) != g) continue;
      const int16_t p = GetOpProcessItem(op);
      if (p == 0) continue;
      OpRecord opRec;
      if (!GetOpRecord(op, opRec)) continue;
      if (!AcceptStoredRecord(opRec.info)) continue;
      bool have = false;
      for (int16_t n = 1; n <= kMaxProcesses && !have; ++n)
        have = GetProcessStatus(n) == 2 && GetProcessItem(n) == p;
      if (have) continue;
      // An empty number only: an incomplete process is not overwritten.
      int16_t k = 1;
      while (k <= kMaxProcesses && GetProcessEntry(k) >= 0x4000) ++k;
      // With every number occupied the operation gets no process.
      if (k > kMaxProcesses) continue;
      MakeProcess(k, opRec.get(OpHead::kTool), p, opRec.info);
      if (Handle h = GetOpCustomDataHandle(op); h && *h && GetHandleSize(h) > 0)
        SetProcessCustomData(k, GetHandleSize(h), *h);
      if (Handle h = GetOpCustomDataExHandle(op); h && *h && GetHandleSize(h) > 0)
        SetProcessCustomDataExBlock(k, GetHandleSize(h), *h);
    }
  }
  // The resource is looked up afresh, as the callbacks in between may have made the first handle
  // stale.
  if (Handle h = DocRes(kPrcs, g)) HPurge(h);
}

void OpenProcessGroup(int16_t g) {
  ClearProcessList();
  LoadProcessList(g);
  LoadThroughData(GetThroughData(), g);
  RestoreGroupSelection(g);
  gG.openedFrom = g;
  // Event 14 waits until the processes, the through data and the selection are in place, so a
  // listener meets the whole group.
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessEntry(n) >= 0x4000) GroupEvent(14, n);
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (!hooks.isRedoAllRunning || !hooks.isRedoAllRunning()) ShowPendingSolidWarning();
}

bool LoadProcessForOp(int16_t g) {
  if (g <= 0 || !DocRes(kPrcs, g)) return false;
  OpenProcessGroup(g);
  return true;
}

void RestoreGroupSelection(int16_t g) {
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.restoreGroupSelection) hooks.restoreGroupSelection(g);
}

int16_t CopyProcessGroup(int16_t g) {
  const int16_t c = gG.current;
  OpenProcessGroup(g);
  // The new id must be current before the save, which writes under gG.current. The list still
  // holds the processes of g at that point, and this makes the copy.
  gG.current = AllocProcessGroupId();
  SaveProcessGroup();
  const int16_t id = gG.current;
  // The group that was current is reopened from its stored resources, so changes to its processes
  // that were not saved are not brought back. With no current group, the processes of g stay in
  // the list.
  if (c > 0) OpenProcessGroup(c);
  gG.current = c;
  return id;
}

void StartGroupAfterCreate() {
  gG.openedFrom = gG.current;
  InitProcessList();
}

bool GroupHasGeoList(int16_t op, int32_t kind) {
  if (op == 0) return false;
  const int16_t g = GetOpProcessID(op);
  if (g == -1) return false;
  // Indexed by kind: 0 shapes, 1 drive curve, 2 points, 3 edges, 4 solids. An empty resource
  // counts as no list.
  static const ResType kTypes[] = {FourCC("pshp"), FourCC("pdcs"), FourCC("ppnt"),
                                   FourCC("pedg"), FourCC("psol")};
  if (kind < 0 || kind > 4) return false;
  Handle h = DocRes(kTypes[kind], g);
  return h && *h && GetHandleSize(h) > 0;
}

void ShowPendingSolidWarning() {
  if (gG.warnCode == 0) return;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  const bool redoAll = hooks.isRedoAllRunning && hooks.isRedoAllRunning();
  char text[1024] = {};
  // Only a single solid outside a redo of all operations is named by number; the other cases get
  // the general text.
  if (gG.warnCode == 97 && !redoAll) {
    char a[256], b[256];
    getlocalresstr(a, 911, 97);
    getlocalresstr(b, 911, 98);
    std::snprintf(text, sizeof text, "%s %d %s", a, gG.warnSolid, b);
  } else {
    getlocalresstr(text, 911, 99);
  }
  // A script sees no alert, but the warning is cleared all the same and does not appear later.
  if (!IsScript()) OK_Alert(text);
  gG.warnCode = 0;
  gG.warnSolid = -1;
}

bool GetPendingSolidWarning(int16_t* code, int32_t* solid) {
  if (code) *code = gG.warnCode;
  if (solid) *solid = gG.warnSolid;
  return gG.warnCode != 0;
}

void SetPendingSolidWarning(int16_t code, int32_t solid) {
  gG.warnCode = code;
  gG.warnSolid = solid;
}

void ResetPendingSolidWarning() {
  gG.warnCode = 0;
  gG.warnSolid = -1;
}

// Noting solids 4, 4 and 7 gives 97 with 4, no change, then 99 with -1. Once at 99 the code stays
// there until the warning is shown or reset.
void NotePendingSolid(int32_t solid) {
  if (gG.warnCode == 0) {
    gG.warnCode = 97;
    gG.warnSolid = solid;
  } else if (gG.warnSolid != solid) {
    gG.warnCode = 99;
    gG.warnSolid = -1;
  }
}

// ---- Saving a group ----------------------------------------------------------------------------

void SaveProcessGroup() {
  if (gG.current == 0 || DocFile() < 1) return;
  WriteGroupList(FourCC("pshp"), "Process shape list", true);
  WriteGroupList(FourCC("slhf"), "Process selected holes list", true);
  WriteGroupList(FourCC("pdcs"), "Process drive curve shape", true);
  WriteGroupList(FourCC("ppnt"), "Process points list", true);
  WriteGroupList(FourCC("gsel"), "Process custom geo selection", false);
  WriteGroupList(FourCC("psol"), "Process solids list", true);
  WriteGroupList(FourCC("pedg"), "Process edges list", true);
  for (const OwnGroupRes& own : GetOpServiceHooks().ownGroupRes)
    if (own.write) own.write(gG.current);
  SaveGroupProcesses();
}

void SaveGroupProcesses() {
  const int16_t g = gG.current;
  if (g == 0 || DocFile() < 1) return;
  // The old resources go before the list is examined, so a group without complete processes ends
  // up with none stored.
  for (ResType t : {kPrcs, kPcst, kPcsx}) DeleteResFromFile(DocFile(), t, g, false);
  std::vector<int16_t> procs;
  int64_t plainTotal = 0;
  int64_t streamTotal = 0;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    procs.push_back(n);
    plainTotal += GetProcessCustomDataSize(n);
    streamTotal += GetProcessCustomDataSizeEx(n);
  }
  if (procs.empty()) return;
  // The totals are summed in 64 bits because the stored offsets and sizes have only 32.
  if (plainTotal > INT32_MAX || streamTotal > INT32_MAX) {
    OK_Alert("SaveGroupProcesses: the custom data of the processes is too large.");
    return;
  }
  Handle prcs = NewHandleClear(Size(procs.size()) * kStoredProcessSize);
  Handle pcst = plainTotal > 0 ? NewHandle(Size(plainTotal)) : nullptr;
  Handle pcsx = streamTotal > 0 ? NewHandle(Size(streamTotal)) : nullptr;
  // All the buffers are needed or none is used: a failed allocation frees the others before
  // returning.
  if (!prcs || (plainTotal > 0 && !pcst) || (streamTotal > 0 && !pcsx)) {
    for (Handle h : {prcs, pcst, pcsx})
      if (h) DisposeHandle(h);
    return;
  }
  const OpServiceHooks& hooks = GetOpServiceHooks();
  int32_t plainAt = 0;
  int32_t streamAt = 0;
  for (size_t i = 0; i < procs.size(); ++i) {
    const int16_t n = procs[i];
    StoredProcess r;
    r.number = n;
    r.item = GetProcessItem(n);
    GetProcessOpInfo(&r.info, n);
    if (hooks.stampOpEngineVersion)
      hooks.stampOpEngineVersion(r.info.bytes);
    else
      StampOpEngineVersion(r.info);
    // Without a buffer, offset and size keep their defaults and the loader finds no custom data to
    // add.
    if (pcst) {
      r.plainOffset = plainAt;
      // The handle is dereferenced anew for each process, since a call may move its memory. Blocks
      // follow one another: sizes 10 and 6 give offsets 0 and 10 in a buffer of 16, so the sizes
      // must still be those summed above.
      r.plainSize = GetProcessCustomData(n, *pcst + plainAt);
      plainAt += r.plainSize;
    }
    if (pcsx) {
      r.streamOffset = streamAt;
      r.streamSize = GetProcessCustomDataEx(n, nullptr, *pcsx + streamAt);
      streamAt += r.streamSize;
    }
    EncodeStoredProcess(r, reinterpret_cast<uint8_t*>(*prcs) + i * kStoredProcessSize);
  }
  // Once added, the handle belongs to the document and may be purged; a refused one is still owned
  // here and is freed.
  if (AddNamed(prcs, kPrcs, g, "Process group info"))
    HPurge(prcs);
  else
    DisposeHandle(prcs);
  for (auto [h, type] : {std::pair{pcst, kPcst}, std::pair{pcsx, kPcsx}}) {
    if (!h) continue;
    if (AddNamed(h, type, g, ""))
      HPurge(h);
    else
      DisposeHandle(h);
  }
}
