/*
 * Keeps the directory that turns a (kind, index) key into the four-byte resource type holding that
 * path's data. Loading builds and checks a complete set of tables before putting it into one
 * file-wide state; lookups, reservations, moves and deletions then edit that state and mark what
 * changed, and saving writes back just the marked parts. Codes come from a serial bitmap, and a
 * slot and its serial bit have to change together. A separate list of weak references to open
 * paths makes deletes and moves refuse a path in use. Apart from the renumbering for older
 * versions, which works on a file directly, most calls do nothing useful until a load has
 * succeeded.
 */
#include "pathdata/store/path_tables.h"

#include "pathdata/store/stored_path.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_state.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr ResType kPresType = FourCC("pres");
constexpr ResType kPmapType = FourCC("pmap");
constexpr const char* kPresName = "Path ResType Array";
constexpr const char* kPmapName = "Path Map";
constexpr int32_t kMaxSlots = 32768;  // indices 0 to 32,767

// One kind's slots by index, 0 for an empty slot. Zero can stand for empty because a path code's
// first byte is at least 97.
struct PathTable {
  bool dirty = false;
  std::vector<ResType> slots;
};

// Rules that hold once loaded: a code sits in one slot only, each code in a slot has its bit set
// in map, and nextFree is a clear bit or -1. Code that changes a slot must keep all three.
struct PathTables {
  bool loaded = false;
  PathTable tables[kPathKinds];
  std::vector<uint8_t> map = std::vector<uint8_t>(kPathMapBytes, 0);
  bool mapDirty = false;
  int32_t nextFree = 0;  // -1 when every serial is used
};

PathTables gTables;
// Keyed by (kind, index). The references are weak, so an entry does not keep a path open; it
// expires when the last owner lets go and is erased by the next lookup that meets it.
std::map<std::pair<int16_t, int16_t>, std::weak_ptr<void>> gOpenPaths;
int16_t gEnumKind = 0;
// Wider than the int16 index it yields, because after the last possible slot, 32,767, it has to
// hold 32,768.
int32_t gEnumIndex = 0;

bool KindOk(int16_t kind) { return kind >= 0 && kind < kPathKinds; }

// A code's bytes in memory order: the value is held so that its bytes spell the code.
void CodeBytes(ResType code, uint8_t out[4]) { std::memcpy(out, &code, 4); }
ResType CodeFromBytes(const uint8_t b[4]) {
  ResType code;
  std::memcpy(&code, b, 4);
  return code;
}

// Searches from up to but not including limit; -1 when every bit in that range is set, or the
// range is empty.
int32_t FirstClearBit(const std::vector<uint8_t>& map, int32_t from, int32_t limit) {
  for (int32_t n = from; n < limit; ++n)
    if (!BitTst(map.data(), n)) return n;
  return -1;
}

// Searches upward from the serial just taken, then wraps to the start. After serial 5 it tries 6
// to 127,999, then 0 to 5. The wrapped range includes the taken serial itself, so its bit must be
// set before this is called.
void AdvanceNextFree(int32_t after) {
  int32_t n = FirstClearBit(gTables.map, after + 1, kPathSerials);
  if (n < 0) n = FirstClearBit(gTables.map, 0, std::min(after + 1, kPathSerials));
  gTables.nextFree = n;
}

// Parses one stored table. False for a size that is not whole slots, too many slots or a
// slot that is not a path code.
bool DecodeTable(const uint8_t* bytes, Size size, std::vector<ResType>& slots, bool oldVersion) {
  // Cleared first, but a refusal part way leaves the slots read so far in the vector, so callers
  // must discard it on false.
  slots.clear();
  if (size < 0 || size % 4 != 0 || size / 4 > kMaxSlots) return false;
  slots.reserve(size_t(size / 4));
  for (Size off = 0; off < size; off += 4) {
    ResType code = CodeFromBytes(bytes + off);
    if (code != 0 && !IsPathCode(code, oldVersion)) return false;
    slots.push_back(code);
  }
  return true;
}

// The caller provides four bytes at out for each slot; 3 slots fill bytes 0 to 11.
void EncodeTable(const std::vector<ResType>& slots, uint8_t* out) {
  for (size_t i = 0; i < slots.size(); ++i) CodeBytes(slots[i], out + 4 * i);
}

// Copies the contents out, so the result stays valid if the handle's block later moves. A null
// handle, an empty one and one whose block is not in memory all give an empty vector.
std::vector<uint8_t> HandleBytes(Handle h) {
  std::vector<uint8_t> bytes;
  Size size = h ? GetHandleSize(h) : 0;
  if (size > 0 && *h) bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + size);
  return bytes;
}

bool SetHandleBytes(Handle h, const uint8_t* bytes, Size size) {
  SetHandleSize(h, size);
  // SetHandleSize returns nothing, so the size is read back to see whether it worked. The handle
  // is dereferenced only after this, since growing a block can move it.
  if (GetHandleSize(h) != size) return false;
  if (size > 0) std::memcpy(*h, bytes, size_t(size));
  return true;
}

// Drops empty slots from the end only, because removing one in the middle would shift the index of
// every path after it. Slots {x, 0, y, 0, 0} become {x, 0, y}.
void Trim(PathTable& t) {
  size_t n = t.slots.size();
  while (n > 0 && t.slots[n - 1] == 0) --n;
  if (n != t.slots.size()) {
    t.slots.resize(n);
    t.dirty = true;
  }
}

void FreeSerialOf(ResType code) {
  int32_t serial = PathSerialFromCode(code);
  if (serial < 0) return;
  if (BitTst(gTables.map.data(), serial)) {
    BitClr(gTables.map.data(), serial);
    gTables.mapDirty = true;
  }
  // A freed serial becomes the next one only when none was left. Otherwise nextFree stays where it
  // is, and the freed serial comes round again when the search wraps.
  if (gTables.nextFree < 0) gTables.nextFree = serial;
}

// Empties the slot but does not shorten the table, so a caller can loop over the indices and call
// Trim once at the end.
void FreeSlot(PathTable& t, size_t index) {
  t.dirty = true;
  FreeSerialOf(t.slots[index]);
  t.slots[index] = 0;
}

void RemoveDocResourcesOfType(ResType code) {
  if (refnums.docRefNum < 1) return;
  if (CountResInFile(refnums.docRefNum, code) > 0) DeleteAllResOfType(refnums.docRefNum, code, false);
}

// Gives the slot the code of the next free serial. Leftover resources of that type (from an
// older document) are removed first so the new path cannot adopt them.
ResType NewCodeForSlot(PathTable& t, size_t index) {
  if (gTables.nextFree < 0) return 0;
  int32_t serial = gTables.nextFree;
  ResType code = PathCodeFromSerial(serial);
  // The bit is set before the search for the next serial; otherwise, with all other serials used,
  // the search would wrap and hand out this one twice.
  BitSet(gTables.map.data(), serial);
  gTables.mapDirty = true;
  AdvanceNextFree(serial);
  RemoveDocResourcesOfType(code);
  t.slots[index] = code;
  t.dirty = true;
  return code;
}

// True only for a slot that holds a code. A true result also proves that kind and index are in
// range, which callers rely on when they index the table afterwards.
bool SlotCode(int16_t kind, int16_t index, ResType& code) {
  code = 0;
  if (!gTables.loaded || !KindOk(kind) || index < 0) return false;
  const PathTable& t = gTables.tables[kind];
  if (size_t(index) >= t.slots.size()) return false;
  code = t.slots[size_t(index)];
  return code != 0;
}

bool AnyOpenOfKind(int16_t kind) {
  for (auto it = gOpenPaths.begin(); it != gOpenPaths.end();) {
    if (it->second.expired()) {
      // erase returns the following entry, so the iterator is advanced by hand only when an entry
      // is kept.
      it = gOpenPaths.erase(it);
      continue;
    }
    if (it->first.first == kind) return true;
    ++it;
  }
  return false;
}

// Writes table bytes into the resource (type, id) of the current file; adds it when missing.
OSErr PutCurrentFileResource(ResType type, int16_t id, const uint8_t* bytes, Size size,
                             const char* name) {
  Handle h = Get1Resource(type, id);
  if (h) {
    if (!SetHandleBytes(h, bytes, size)) return memFullErr;
    ChangedResource(h);
    return ResError();
  }
  h = NewHandle(size);
  if (!h) return memFullErr;
  if (size > 0) std::memcpy(*h, bytes, size_t(size));
  addresource(h, type, id, name);
  OSErr err = ResError();
  // Once added, the handle belongs to the resource file and must not be disposed of here; only
  // after a failed add is it still ours.
  if (err != noErr) DisposeHandle(h);
  return err;
}

}  // namespace

ResType PathCodeFromSerial(int32_t serial) {
  // Zero doubles as the empty-slot value, so a bad serial can never look like a code.
  if (serial < 0 || serial >= kPathSerials) return 0;
  int32_t rest = serial % 1000;
  // The top serial 127,999 gives 97 + 127 = 224 as first byte, then the digits 999. First bytes
  // above 127 are therefore normal, and the bytes must be handled as unsigned.
  uint8_t b[4] = {uint8_t('a' + serial / 1000), uint8_t('0' + rest / 100),
                  uint8_t('0' + rest / 10 % 10), uint8_t('0' + rest % 10)};
  return CodeFromBytes(b);
}

int32_t PathSerialFromCode(ResType code, bool oldVersion) {
  uint8_t b[4];
  CodeBytes(code, b);
  // Exclusive bounds on the first byte: 97 to 224 gives 128 x 1000 serials, 97 to 106 gives 10 x
  // 1000. So "j999" is serial 9,999 and passes for an older version, while "k000" is 10,000 and
  // does not.
  int32_t limit = oldVersion ? 107 : 225;
  if (b[0] <= 96 || b[0] >= limit) return -1;
  for (int i = 1; i < 4; ++i)
    if (b[i] < '0' || b[i] > '9') return -1;
  return (b[0] - 97) * 1000 + (b[1] - 48) * 100 + (b[2] - 48) * 10 + (b[3] - 48);
}

bool IsPathCode(ResType code, bool oldVersion) { return PathSerialFromCode(code, oldVersion) >= 0; }

void ResetPathTables() {
  ClearPathStoreError();  // a write error of the last part's paths does not follow it
  gTables = PathTables{};
  gOpenPaths.clear();
  gEnumKind = 0;
  gEnumIndex = 0;
}

bool PathTablesLoaded() { return gTables.loaded; }

OSErr LoadPathTables() {
  ResetPathTables();
  if (refnums.docRefNum < 1) return resFNotFound;

  // Everything is built in a local copy, so an early return on bad data leaves the shared state as
  // the reset left it: empty and not loaded.
  PathTables fresh;
  std::set<ResType> seen;
  for (int16_t kind = 0; kind < kPathKinds; ++kind) {
    Handle h = GetDocRes(kPresType, kind, true);
    if (!h) continue;
    std::vector<uint8_t> bytes = HandleBytes(h);
    // HandleBytes gives an empty vector when the data is not in memory. Comparing sizes tells that
    // from a table that really is empty, which would otherwise drop all of its paths unnoticed.
    if (GetHandleSize(h) != Size(bytes.size()) ||
        !DecodeTable(bytes.data(), Size(bytes.size()), fresh.tables[kind].slots, false))
      return mapReadErr;
    for (ResType code : fresh.tables[kind].slots) {
      if (code == 0) continue;
      if (!seen.insert(code).second) return mapReadErr;  // two paths would share pages
    }
  }

  Handle m = GetDocRes(kPmapType, 0, true);
  if (!m) {
    fresh.mapDirty = true;
  } else {
    std::vector<uint8_t> bytes = HandleBytes(m);
    if (bytes.size() != size_t(kPathMapBytes)) fresh.mapDirty = true;
    // Bytes added to a short map are zero, meaning free serials; a longer map is cut.
    bytes.resize(kPathMapBytes, 0);
    fresh.map = std::move(bytes);
  }
  // A code in a table always owns its serial, whatever a short or missing map said.
  for (ResType code : seen) {
    int32_t serial = PathSerialFromCode(code);
    if (!BitTst(fresh.map.data(), serial)) {
      BitSet(fresh.map.data(), serial);
      fresh.mapDirty = true;
    }
  }
  // Searched only after the repair above, so that it cannot pick a serial a table already uses.
  fresh.nextFree = FirstClearBit(fresh.map, 0, kPathSerials);
  fresh.loaded = true;
  gTables = std::move(fresh);

  // Both deletions work on gTables and need it loaded, so they follow the move. The orphan pass
  // also depends on the repaired bits: a live code with a clear bit would have its resources
  // deleted.
  if (!InQuietPartOpen()) DeleteOrphanPathResources();
  DeleteStoredPathsOfKind(2);
  return noErr;
}

void SavePathTables() {
  if (!gTables.loaded || refnums.docRefNum < 1) return;
  for (int16_t kind = 0; kind < kPathKinds; ++kind) {
    PathTable& t = gTables.tables[kind];
    if (!t.dirty) continue;
    // Cleared before the write and set again on each memory failure, so a later save retries that
    // table while the other kinds are still written.
    t.dirty = false;
    // A table with no slots is written as zero bytes, not skipped. That overwrites the codes of
    // deleted paths in the document, and loads again as an empty table.
    Size size = Size(t.slots.size() * 4);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    EncodeTable(t.slots, bytes.data());
    Handle h = GetDocRes(kPresType, kind, true);
    if (h && IsResourceHandle(h)) {
      if (!SetHandleBytes(h, bytes.data(), size)) {
        t.dirty = true;
        continue;
      }
      ChangedResCk(h);
    } else {
      h = NewHandle(size);
      if (!h) {
        t.dirty = true;
        continue;
      }
      if (size > 0) std::memcpy(*h, bytes.data(), size_t(size));
      AddDocResCk(h, kPresType, kind, kPresName);
    }
    gDocFreedBytes += int32_t(size);
  }
  if (gTables.mapDirty) {
    gTables.mapDirty = false;
    Handle h = GetDocRes(kPmapType, 0, true);
    if (h && IsResourceHandle(h)) {
      if (!SetHandleBytes(h, gTables.map.data(), kPathMapBytes)) {
        gTables.mapDirty = true;
        return;
      }
      ChangedResCk(h);
    } else {
      h = NewHandle(kPathMapBytes);
      if (!h) {
        gTables.mapDirty = true;
        return;
      }
      std::memcpy(*h, gTables.map.data(), size_t(kPathMapBytes));
      AddDocResCk(h, kPmapType, 0, kPmapName);
    }
    gDocFreedBytes += kPathMapBytes;
  }
}

ResType GetPathResID(int16_t kind, int16_t index, bool create) {
  if (!gTables.loaded || !KindOk(kind) || index < 0) return 0;
  PathTable& t = gTables.tables[kind];
  if (size_t(index) < t.slots.size() && t.slots[size_t(index)] != 0) return t.slots[size_t(index)];
  // Tested before the table is extended, so a call that cannot get a serial changes nothing.
  if (!create || gTables.nextFree < 0) return 0;
  // Index 5 in a table of two slots makes it six long, with slots 2 to 4 empty.
  if (size_t(index) >= t.slots.size()) t.slots.resize(size_t(index) + 1, 0);
  ResType code = NewCodeForSlot(t, size_t(index));
  Trim(t);  // nothing to trim unless the code could not be made
  return code;
}

// An open path counts even with nothing stored yet. A slot that merely holds a code does not: the
// document must also have a resource of that type.
bool StoredPathExists(int16_t kind, int16_t index) {
  if (FindOpenPath(kind, index)) return true;
  ResType code;
  if (!SlotCode(kind, index, code) || refnums.docRefNum < 1) return false;
  return Get1ResInFile(refnums.docRefNum, code, -1, false) != nullptr;
}

void RegisterOpenPath(int16_t kind, int16_t index, std::weak_ptr<void> state) {
  // Replaces any entry already under the key.
  gOpenPaths[{kind, index}] = std::move(state);
}

void UnregisterOpenPath(int16_t kind, int16_t index) { gOpenPaths.erase({kind, index}); }

bool FindOpenPath(int16_t kind, int16_t index) {
  auto it = gOpenPaths.find({kind, index});
  if (it == gOpenPaths.end()) return false;
  if (it->second.expired()) {
    gOpenPaths.erase(it);
    return false;
  }
  return true;
}

bool NoOpenPathOfKind(int16_t kind) {
  for (auto it = gOpenPaths.begin(); it != gOpenPaths.end();) {
    if (it->second.expired()) {
      it = gOpenPaths.erase(it);
      continue;
    }
    if (it->first.first == kind) return false;
    ++it;
  }
  return true;
}

std::shared_ptr<void> LockOpenPath(int16_t kind, int16_t index) {
  auto it = gOpenPaths.find({kind, index});
  if (it == gOpenPaths.end()) return nullptr;
  // Testing and taking ownership happen in one step, so the state cannot go away between the two.
  std::shared_ptr<void> state = it->second.lock();
  if (!state) gOpenPaths.erase(it);
  return state;
}

// Does nothing for an open path or an empty slot, and does not report it.
void DeleteStoredPath(int16_t kind, int16_t index) {
  if (FindOpenPath(kind, index)) return;
  ResType code;
  if (!SlotCode(kind, index, code)) return;
  RemoveDocResourcesOfType(code);
  PathTable& t = gTables.tables[kind];
  FreeSlot(t, size_t(index));
  Trim(t);
}

// Only the code changes slot. The resources stay under the same type and the serial stays in use,
// so the map is touched only for a path that was at the destination.
void MoveStoredPath(int16_t kind, int16_t index, int16_t kind2, int16_t index2) {
  if (FindOpenPath(kind, index) || FindOpenPath(kind2, index2)) return;
  if (!KindOk(kind2) || index2 < 0) return;
  ResType code;
  if (!SlotCode(kind, index, code)) return;
  // Has to come before the destination is cleared, or moving a path onto itself would delete its
  // own resources.
  if (kind == kind2 && index == index2) return;
  PathTable& dst = gTables.tables[kind2];
  if (size_t(index2) >= dst.slots.size()) dst.slots.resize(size_t(index2) + 1, 0);
  if (ResType old = dst.slots[size_t(index2)]; old != 0) {
    RemoveDocResourcesOfType(old);
    FreeSerialOf(old);
  }
  dst.slots[size_t(index2)] = code;
  dst.dirty = true;
  // Source and destination may be the same table. The resize above is harmless then, because slots
  // are reached by index and not by kept pointers.
  PathTable& src = gTables.tables[kind];
  src.slots[size_t(index)] = 0;
  src.dirty = true;
  Trim(src);
}

// Swapping with an empty or absent slot amounts to a move. No resource or serial is touched, and
// the map of open paths is neither consulted nor changed.
void SwapPathSlots(int16_t kind1, int16_t index1, int16_t kind2, int16_t index2) {
  if (!gTables.loaded || !KindOk(kind1) || !KindOk(kind2) || index1 < 0 || index2 < 0) return;
  PathTable& a = gTables.tables[kind1];
  PathTable& b = gTables.tables[kind2];
  // Both codes are read before either slot is written, which also makes a swap within one table
  // work.
  ResType ca = size_t(index1) < a.slots.size() ? a.slots[size_t(index1)] : 0;
  ResType cb = size_t(index2) < b.slots.size() ? b.slots[size_t(index2)] : 0;
  if (size_t(index1) >= a.slots.size()) a.slots.resize(size_t(index1) + 1, 0);
  if (size_t(index2) >= b.slots.size()) b.slots.resize(size_t(index2) + 1, 0);
  a.slots[size_t(index1)] = cb;
  b.slots[size_t(index2)] = ca;
  a.dirty = b.dirty = true;
  Trim(a);
  Trim(b);
}

// Slots {x, 0, y} give 1, {x, y} give 2, and a table with all 32,768 slots used gives -1. Nothing
// is reserved, so two calls in a row give the same index.
int16_t FirstFreePathIndex(int16_t kind) {
  if (!KindOk(kind)) return -1;
  const PathTable& t = gTables.tables[kind];
  for (size_t i = 0; i < t.slots.size(); ++i)
    if (t.slots[i] == 0) return int16_t(i);
  return t.slots.size() < size_t(kMaxSlots) ? int16_t(t.slots.size()) : int16_t(-1);
}

int16_t ReserveFreePathIndex(int16_t kind) {
  if (!gTables.loaded) return -1;
  int16_t index = FirstFreePathIndex(kind);
  if (index < 0) return -1;
  return GetPathResID(kind, index, true) != 0 ? index : int16_t(-1);
}

// Appends to list without clearing it. Slots are listed by code alone, including reserved ones
// with no resources yet, which NextStoredPath leaves out.
void ListStoredPathIndices(int16_t kind, std::vector<int16_t>& list) {
  if (!gTables.loaded || !KindOk(kind)) return;
  const PathTable& t = gTables.tables[kind];
  for (size_t i = 0; i < t.slots.size(); ++i)
    if (t.slots[i] != 0) list.push_back(int16_t(i));
}

// The position is shared by the whole program, so two enumerations cannot overlap.
bool NextStoredPath(bool restart, int16_t& kind, int16_t& index) {
  if (restart) {
    gEnumKind = 0;
    gEnumIndex = 0;
  }
  while (gEnumKind < kPathKinds) {
    const PathTable& t = gTables.tables[gEnumKind];
    while (size_t(gEnumIndex) < t.slots.size()) {
      // Moved on before returning, so the caller may delete the path it was just given; the size
      // is read afresh on each call in case the table became shorter.
      int16_t i = int16_t(gEnumIndex++);
      if (t.slots[size_t(i)] != 0 && StoredPathExists(gEnumKind, i)) {
        kind = gEnumKind;
        index = i;
        return true;
      }
    }
    ++gEnumKind;
    gEnumIndex = 0;
  }
  gEnumKind = 0;
  gEnumIndex = 0;
  return false;
}

// False has two meanings: the call was refused, for instance because a path of the kind is open,
// or there was nothing to delete.
bool DeleteStoredPathsOfKind(int16_t kind) {
  if (!gTables.loaded || !KindOk(kind) || AnyOpenOfKind(kind)) return false;
  PathTable& t = gTables.tables[kind];
  bool any = false;
  for (size_t i = 0; i < t.slots.size(); ++i) {
    if (t.slots[i] == 0) continue;
    RemoveDocResourcesOfType(t.slots[i]);
    FreeSlot(t, i);
    any = true;
  }
  Trim(t);
  return any;
}

void DeleteTemporaryPaths() { DeleteStoredPathsOfKind(2); }

int32_t DeleteOrphanPathResources() {
  if (!gTables.loaded || refnums.docRefNum < 1) return 0;
  // Types are collected first and deleted later, because deleting one during the walk would
  // renumber the types Get1IndType counts through.
  std::vector<ResType> orphans;
  {
    CResFileSaver saver(refnums.docRefNum, true);
    if (saver.state() != 0) return 0;
    int16_t types = Count1Types();
    for (int16_t i = 1; i <= types; ++i) {
      ResType type = 0;
      Get1IndType(&type, i);
      int32_t serial = PathSerialFromCode(type);
      // Types that are not path codes give -1 and are left alone; this is also what spares 'pres'
      // and 'pmap'.
      if (serial >= 0 && !BitTst(gTables.map.data(), serial)) orphans.push_back(type);
    }
  }
  for (ResType type : orphans) DeleteAllResOfType(refnums.docRefNum, type, false);
  if (!orphans.empty()) OK_Alert(kPathTableNoteList, kPathOrphanNote);
  return int32_t(orphans.size());
}

OSErr LimitPathSerials(int16_t file) {
  CResFileSaver saver(file, true);
  if (saver.state() != 0) return resFNotFound;
  CResLoadSaver load(true);

  // Read and check everything before changing anything.
  std::vector<ResType> slots[kPathKinds];
  std::set<ResType> seen;
  for (int16_t kind = 0; kind < kPathKinds; ++kind) {
    Handle h = Get1Resource(kPresType, kind);
    if (!h) continue;
    std::vector<uint8_t> bytes = HandleBytes(h);
    if (!DecodeTable(bytes.data(), Size(bytes.size()), slots[kind], false)) return mapReadErr;
    for (ResType code : slots[kind])
      if (code != 0 && !seen.insert(code).second) return mapReadErr;
  }
  std::vector<uint8_t> map(kPathMapBytes, 0);
  if (Handle m = Get1Resource(kPmapType, 0)) {
    std::vector<uint8_t> bytes = HandleBytes(m);
    std::copy_n(bytes.begin(), std::min(bytes.size(), map.size()), map.begin());
  }
  // 1,250 bytes are 10,000 bits, so the marks of higher serials are dropped here.
  map.resize(kOldPathMapBytes);
  for (ResType code : seen) {
    int32_t serial = PathSerialFromCode(code);
    // Higher serials must be skipped, as their bits lie beyond the end of the cut map.
    if (serial < kOldPathSerials) BitSet(map.data(), serial);
  }

  struct Renumber {
    int16_t kind;
    size_t index;
    ResType from, to;
  };
  std::vector<Renumber> plan;
  int32_t last = -1;
  for (int16_t kind = 0; kind < kPathKinds; ++kind)
    for (size_t i = 0; i < slots[kind].size(); ++i) {
      ResType code = slots[kind][i];
      if (code == 0 || IsPathCode(code, true)) continue;
      // Every bit up to last is already set, so the search can go on from there. With serials 0 to
      // 2 used, "k000" and "k001" become 3 and 4, that is "a003" and "a004".
      int32_t n = FirstClearBit(map, last + 1, kOldPathSerials);
      if (n < 0) return dskFulErr;  // more paths than an older version can number
      BitSet(map.data(), n);
      last = n;
      plan.push_back({kind, i, code, PathCodeFromSerial(n)});
    }

  // Move each renumbered path's resources to its new type; leftovers of the new type go first.
  for (const Renumber& r : plan) {
    RemoveAllResInFile(file, r.to);
    // Count1Resources and Get1IndResource look only in the current resource file, so it is
    // selected first.
    UseResFile(file);
    std::vector<std::pair<int16_t, Handle>> copies;
    int16_t count = Count1Resources(r.from);
    for (int16_t i = 1; i <= count; ++i) {
      Handle h = Get1IndResource(r.from, i);
      if (!h) return ResError() != noErr ? ResError() : OSErr(resNotFound);
      int16_t id = GetResID(h);
      Handle copy = h;
      // A resource's own handle cannot be added under another type, so a separate copy is made.
      // All copies are taken before any original is removed, since removal would shift the indices
      // being counted.
      if (HandToHand(&copy) != noErr) {
        for (auto& c : copies) DisposeHandle(c.second);
        return memFullErr;
      }
      copies.push_back({id, copy});
    }
    for (auto& c : copies) {
      UseResFile(file);
      RemoveResInFile(file, r.from, c.first);
      UseResFile(file);
      addresource(c.second, r.to, c.first, "");
      if (ResError() != noErr) {
        DisposeHandle(c.second);
        return ResError();
      }
    }
    slots[r.kind][r.index] = r.to;
  }

  UseResFile(file);
  // A set, so a kind with several renumbered paths has its table written once.
  std::set<int16_t> changed;
  for (const Renumber& r : plan) changed.insert(r.kind);
  for (int16_t kind : changed) {
    std::vector<uint8_t> bytes(slots[kind].size() * 4);
    EncodeTable(slots[kind], bytes.data());
    UseResFile(file);
    if (OSErr err = PutCurrentFileResource(kPresType, kind, bytes.data(), Size(bytes.size()), kPresName))
      return err;
  }
  UseResFile(file);
  // Reached with an empty plan too, because the map must be cut even when no path needs a new
  // number.
  return PutCurrentFileResource(kPmapType, 0, map.data(), kOldPathMapBytes, kPmapName);
}

// Counts slots up to the end of the table, empty ones included, so it is not the number of paths.
int32_t PathTableCount(int16_t kind) {
  return KindOk(kind) ? int32_t(gTables.tables[kind].slots.size()) : 0;
}
bool PathTableDirty(int16_t kind) { return KindOk(kind) && gTables.tables[kind].dirty; }
bool PathSerialUsed(int32_t serial) {
  // The range test comes first because BitTst does not know where the map ends.
  return serial >= 0 && serial < kPathSerials && BitTst(gTables.map.data(), serial);
}
bool PathMapDirty() { return gTables.mapDirty; }
