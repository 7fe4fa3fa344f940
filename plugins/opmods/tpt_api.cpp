// The exported functions of the operation-modifier manager: each checks its arguments and calls
// one operation of the manager.
#include "document/custom_data.h"
#include "document/operations.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/opmods/tpt_manager.h"
#include "platform/quickdraw.h"

#include <algorithm>
#include <cstring>

namespace {

// Checked on the 32-bit number, before the cast to 16 bits: 65537 would otherwise become operation
// 1.
bool InOpRange(int32_t op) { return op >= 1 && op <= kMaxOpNumber; }

// A list built by a plug-in: false for a negative count or a count without entries.
bool ListRecords(const OpModAttrList* list, std::vector<OpModRecord>* out) {
  if (!list || list->count < 0 || (list->count > 0 && !list->entries)) return false;
  out->clear();
  for (int32_t i = 0; i < list->count; ++i) out->push_back(RecordFromEntry(list->entries[i]));
  return true;
}

// The pointer reaches into records, so the caller's vector must outlive it.
const OpModRecord* RecordAt(const std::vector<OpModRecord>& records, int32_t index) {
  return index >= 0 && size_t(index) < records.size() ? &records[size_t(index)] : nullptr;
}

// A registered type with a callback asked one flag.
bool AskFlag(const char* name, int32_t op, int32_t message, uint8_t start, uint8_t* out) {
  *out = start;
  const OpModType* type = name ? GetTptManager().FindType(name) : nullptr;
  if (!type || !type->callback) return false;
  // A callback that ignores the question leaves the starting value standing, so start is the
  // default answer. Its return value is not looked at; any nonzero flag becomes 1.
  uint8_t flag = start;
  type->callback(type->context, message, intptr_t(int16_t(op)), &flag);
  *out = flag != 0;
  return true;
}

}  // namespace

extern "C" {

int32_t qv_TPTAdd(const char* typeName, OpModCallback callback, void* context) {
  if (!typeName) return -1;
  // A name already registered gets the new callback and context. A null callback is accepted: the
  // type is then known by name but never called.
  GetTptManager().AddType(typeName, callback, context);
  return 0;
}

int32_t qv_TPTDelete(const char* typeName) {
  if (!typeName) return -1;
  GetTptManager().DeleteType(typeName);
  return 0;
}

int32_t qv_TPTGetList(OpModTypeList* list) { return GetTptManager().GetTypeList(list); }

// Releases what qv_TPTGetList allocated, and the picture a type put into its entry. The list
// structure stays the caller's, and a second call finds it empty.
int32_t qv_TPTDeleteList(OpModTypeList* list) {
  if (!list) return -1;
  for (int32_t i = 0; list->entries && i < list->count; ++i) {
    OpModTypeEntry& e = list->entries[i];
    delete[] e.name;
    delete[] e.text1;
    delete[] e.text2;
    if (e.image) KillPicture(static_cast<PicHandle>(e.image));
  }
  delete[] list->entries;
  list->entries = nullptr;
  list->count = 0;
  return 0;
}

uint8_t qv_TPTAllowDoit(void) {
  // A copy, so a callback may register or delete types while the loop runs. One type that sets its
  // flag to 0 decides the answer, and the types after it are not asked.
  const std::map<std::string, OpModType> types = GetTptManager().Types();
  for (const auto& [name, type] : types) {
    if (!type.callback) continue;
    int32_t allow = 1;
    type.callback(type.context, 17, 0, &allow);
    if (allow == 0) return 0;
  }
  return 1;
}

int32_t qv_TPTCanEditModifier(const char* typeName, int32_t op, uint8_t* canEdit) {
  if (!canEdit) return -1;
  // With a null name, an unknown type or one without a callback the answer stays 1.
  AskFlag(typeName, op, 16, 1, canEdit);
  return 0;
}

int32_t qv_TPTCanProcessOp(const char* typeName, int32_t op, uint8_t* canProcess) {
  if (!typeName || !canProcess) return -1;
  *canProcess = 0;
  // The answer starts at 0, so the type must say yes itself, and it is not asked at all unless the
  // document holds the operation's process.
  if (InOpRange(op) && OpProcessExists(int16_t(op))) AskFlag(typeName, op, 3, 0, canProcess);
  return 0;
}

int32_t qv_TPTDoMultipleInstances(const char* typeName, int32_t op, uint8_t* multiple) {
  if (!typeName || !multiple) return -1;
  AskFlag(typeName, op, 8, 1, multiple);
  return 0;
}

int32_t qv_TPTAssignedToOp(const char* typeName, int32_t op, uint8_t* assigned) {
  if (!typeName || !assigned) return -1;
  *assigned = 0;
  // Records can outlast the registration of their type; without it the answer is 0 even when the
  // operation's list holds the name.
  if (!GetTptManager().FindType(typeName)) return 0;
  // Operation 0 stands in for numbers out of range, as ReadOpMods gives an empty list for it.
  for (const OpModRecord& r : GetTptManager().ReadOpMods(InOpRange(op) ? int16_t(op) : 0))
    if (r.name == typeName) *assigned = 1;
  return 0;
}

// ---- Lists of an operation (numbers outside 1 to 16,000 hold nothing) -----------------------

int32_t qv_TPTGetNumOpMods(int32_t op, int32_t* count) {
  if (!count) return -1;
  *count = InOpRange(op) ? int32_t(GetTptManager().ReadOpMods(int16_t(op)).size()) : 0;
  return 0;
}

int32_t qv_TPTGetOpModName(int32_t op, int32_t index, char* name) {
  const std::vector<OpModRecord> records = GetTptManager().ReadOpMods(InOpRange(op) ? int16_t(op) : 0);
  const OpModRecord* r = RecordAt(records, index);
  if (!r) return -1;
  if (!name) return -2;
  // name needs room for the whole text and its zero, as no size is passed in.
  std::memcpy(name, r->name.c_str(), r->name.size() + 1);
  return 0;
}

int32_t qv_TPTGetOpModSize(int32_t op, int32_t index, int32_t* size) {
  const std::vector<OpModRecord> records = GetTptManager().ReadOpMods(InOpRange(op) ? int16_t(op) : 0);
  const OpModRecord* r = RecordAt(records, index);
  if (!r) return -1;
  if (!size) return -2;
  *size = int32_t(r->config.size());
  return 0;
}

int32_t qv_TPTGetOpModData(int32_t op, int32_t index, void* buffer) {
  const std::vector<OpModRecord> records = GetTptManager().ReadOpMods(InOpRange(op) ? int16_t(op) : 0);
  const OpModRecord* r = RecordAt(records, index);
  if (!r) return -1;
  if (!buffer) return -2;
  // Copies the whole configuration; qv_TPTGetOpModSize gives the room the buffer needs.
  if (!r->config.empty()) std::memcpy(buffer, r->config.data(), r->config.size());
  return 0;
}

int32_t qv_TPTGetAttrList(int32_t op, OpModAttrList* list) {
  if (!list) return -1;
  const std::vector<OpModRecord> records = GetTptManager().ReadOpMods(InOpRange(op) ? int16_t(op) : 0);
  list->count = int32_t(records.size());
  // The entries own copies of the record data, to be released by qv_TPTDeleteAttrList. What list
  // held before is overwritten, not freed.
  list->entries = records.empty() ? nullptr : new OpModEntry[records.size()];
  for (size_t i = 0; i < records.size(); ++i) list->entries[i] = EntryFromRecord(records[i]);
  return 0;
}

int32_t qv_TPTSetAttrList(int32_t op, const OpModAttrList* list, int32_t /*flag*/, int32_t notify) {
  std::vector<OpModRecord> records;
  if (!ListRecords(list, &records)) return -1;
  if (!InOpRange(op)) return 0;
  TptManager& m = GetTptManager();
  const int16_t n = int16_t(op);
  std::vector<OpModRecord> stored;
  std::vector<int32_t> codes;
  // Types hear of the changes before the new list is stored, while the operation still has the old
  // one. Records absent from the new list get a second message, 14, once it is stored. Without
  // notify, codes stays empty and the loop below does nothing.
  if (notify) {
    stored = m.ReadOpMods(n);
    codes = CompareOpModLists(stored, records);
    m.NotifyChanges(stored, codes, n);
  }
  m.StoreOpMods(n, records, false);
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == kOpModNone) m.NotifyRecord(stored[i], n, 14);
  RedrawOpModTile(n);
  return 0;
}

int32_t qv_TPTCompareAttrList(int32_t op, const OpModAttrList* first, const OpModAttrList* second,
                              int32_t* capacity, int32_t* codes, int32_t notify) {
  std::vector<OpModRecord> a, b;
  if (!ListRecords(first, &a) || !ListRecords(second, &b)) return -1;
  const std::vector<int32_t> result = CompareOpModLists(a, b);
  if (notify) GetTptManager().NotifyChanges(a, result, int16_t(op));
  if (capacity && codes) {
    // capacity comes in as the room in codes and goes out as the number of results: with 5 results
    // and a capacity of 3, three codes are written and capacity becomes 5.
    const size_t n = std::min(result.size(), size_t(*capacity < 0 ? 0 : *capacity));
    for (size_t i = 0; i < n; ++i) codes[i] = result[i];
    *capacity = int32_t(result.size());
  }
  return 0;
}

int32_t qv_TPTDeleteAttrList(OpModAttrList* list) {
  if (!list) return -1;
  for (int32_t i = 0; list->entries && i < list->count; ++i) FreeEntry(list->entries[i]);
  delete[] list->entries;
  list->entries = nullptr;
  list->count = 0;
  return 0;
}

int32_t qv_TPTAddOpMod(int32_t op, const char* typeName, uint8_t enabled, const void* config, int32_t size) {
  if (op < 1 || op > kMaxOpNumber || !typeName) return -1;
  std::vector<OpModRecord> records = GetTptManager().ReadOpMods(int16_t(op));
  OpModRecord r;
  // The count before adding, so the first record gets 0 and the third 2. StoreOpMods leaves it
  // alone, as it numbers only records at -1.
  r.identifier = int32_t(records.size());
  r.name = typeName;
  r.enabled = enabled;
  const uint8_t* p = static_cast<const uint8_t*>(config);
  if (size > 0 && p) r.config.assign(p, p + size);
  records.push_back(std::move(r));
  std::vector<OpModEntry> entries;
  for (const OpModRecord& rec : records) entries.push_back(EntryFromRecord(rec));
  OpModAttrList list{int32_t(entries.size()), entries.data()};
  const int32_t result = qv_TPTSetAttrList(op, &list, 0, 0);
  // The list above pointed at these entries; qv_TPTSetAttrList copied them into its own records,
  // so they can go now.
  for (OpModEntry& e : entries) FreeEntry(e);
  return result;
}

int32_t qv_TPTRemoveOpMod(int32_t op, int32_t index) {
  if (op < 1 || op > kMaxOpNumber || index < 0) return -1;
  std::vector<OpModRecord> records = GetTptManager().ReadOpMods(int16_t(op));
  if (size_t(index) >= records.size()) return -1;
  // The only record left: the whole stream is dropped rather than written with no records in it.
  if (records.size() == 1) return qv_TPTRemoveAllOpMods(op);
  records.erase(records.begin() + index);
  GetTptManager().StoreOpMods(int16_t(op), records, false);
  RedrawOpModTile(int16_t(op));
  return 0;
}

int32_t qv_TPTRemoveAllOpMods(int32_t op) {
  if (op < 1 || op > kMaxOpNumber) return -1;
  if (GetOpStatus(int16_t(op)) == 0) return -2;
  SetOpCustomDataEx(int16_t(op), kOpModStreamName, 0, nullptr);
  RedrawOpModTile(int16_t(op));
  return 0;
}

int32_t qv_TPTGetOpModAttrSize(int32_t op, int32_t* size) {
  if (!size) return -1;
  *size = InOpRange(op) ? GetOpCustomDataSizeEx(int16_t(op), kOpModStreamName) : 0;
  return 0;
}

int32_t qv_TPTGetOpModAttrData(int32_t op, void* buffer) {
  if (!InOpRange(op) || GetOpCustomDataSizeEx(int16_t(op), kOpModStreamName) <= 0) return -1;
  if (!buffer) return -2;
  GetOpCustomDataEx(int16_t(op), kOpModStreamName, buffer);
  return 0;
}

int32_t qv_TPTSetOpModAttrData(int32_t op, int32_t size, const void* bytes) {
  if (!InOpRange(op)) return 0;
  // The bytes are stored as given, without decoding. A size of 0 or less removes the stream; a
  // positive size with null bytes changes nothing and still answers 0.
  if (size <= 0)
    SetOpCustomDataEx(int16_t(op), kOpModStreamName, 0, nullptr);
  else if (bytes)
    SetOpCustomDataEx(int16_t(op), kOpModStreamName, size, bytes);
  return 0;
}

// ---- Processing and editing -----------------------------------------------------------------

int32_t qv_TPTProcessOp(int32_t op, int32_t firstIndex) {
  if (!InOpRange(op) || GetOpStatus(int16_t(op)) != 2) return -1;
  // A type's failure does not show in this function's result; ProcessOp records it as the error
  // code.
  GetTptManager().ProcessOp(int16_t(op), firstIndex);
  return 0;
}

int32_t qv_TPTGetNumProcessed(int32_t* count) {
  const TptManager& m = GetTptManager();
  if (!m.InRun()) return -1;
  if (count) *count = m.ProcessedCount();
  return m.ProcessedCount();
}

int32_t qv_TPTGetProcessedName(int32_t index, char* name) {
  const TptManager& m = GetTptManager();
  if (!m.InRun()) return -1;
  if (index < 0 || index >= m.ProcessedCount() || !name) return -2;
  const std::string& s = m.ProcessedNames()[size_t(index)];
  std::memcpy(name, s.c_str(), s.size() + 1);
  return 0;
}

int32_t qv_TPTGetProcessingPtr(int32_t* index) {
  if (index) *index = GetTptManager().ProcessingIndex();
  return 0;
}

int32_t qv_TPTGetErrorCode(void) { return GetTptManager().ErrorCode(); }
void qv_TPTSetErrorCode(int32_t code) { GetTptManager().SetErrorCode(code); }

int32_t qv_TPTEndEdit(int32_t mode, int32_t size, const void* config, void* /*extra*/) {
  TptManager& m = GetTptManager();
  // Mode 2 gives up the edit without storing, so it needs no config. The other modes commit first:
  // CommitEdit takes its snapshot from the current selection, which both paths after it may
  // replace. Mode 1 then closes the edit; any other mode leaves it open.
  if (mode == 2) {
    m.NotifyOpChanged(-1);
    return 0;
  }
  if (!config) return -1;
  // A commit before any operation was edited has nowhere to go.
  if (m.CommitEdit(size, config) != 0) return -1;
  m.SendModuleMsg(kTptModuleOpen, -3, 0);
  if (mode == 1) return m.EditModifier(m.EditedOp(), nullptr, 1);
  m.RestoreProcessSelection(m.EditedOp());
  return 0;
}

int32_t qv_TPTMgrSendMsg(int32_t message, intptr_t a, intptr_t b) {
  // Answers -1 when the module cannot be found.
  return GetTptManager().SendModuleMsg(message, a, b);
}

}  // extern "C"
