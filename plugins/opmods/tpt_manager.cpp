/*
 * Keeps the registry of modifier types and carries each operation's list between its stored
 * stream, the types' callbacks and the plug-in module. ReadOpMods decodes the stream, ProcessOp
 * runs its enabled records through their callbacks, and StoreOpMods writes the same bytes to the
 * operation and its process. One edit is open at a time: EditModifier opens and closes it, and
 * CommitEdit writes it back in between. Runs, questions and change notices share processingIndex_,
 * so the order in which they set it matters.
 */
#include "plugins/opmods/tpt_manager.h"

#include "display/geowindow/geo_repaint.h"
#include "document/custom_data.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/quickdraw.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_table.h"
#include "services/res_access.h"
#include "services/usage_stats.h"
#include "solids/selection/solid_list.h"

#include <algorithm>
#include <cstring>

namespace {

TptManagerHooks gHooks;
TptManager* gManager = nullptr;

bool InOpRange(int16_t op) { return op >= 1 && op <= kMaxOpNumber; }

void PutLE(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
int32_t GetLE(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The process of the list whose item number is the operation's process item; 0 none.
int16_t OpsListProcess(int16_t op) {
  const int16_t item = GetOpProcessItem(op);
  if (item == 0) return 0;
  // When several processes share the item, the lowest number wins.
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == item) return n;
  return 0;
}

char* CopyText(const std::string& s) {
  char* p = new char[s.size() + 1];
  std::memcpy(p, s.data(), s.size());
  p[s.size()] = 0;
  return p;
}
uint8_t* CopyBytes(const std::vector<uint8_t>& b) {
  // Null for no bytes, to go with a size of 0; RecordFromEntry turns that pair back into an empty
  // block.
  if (b.empty()) return nullptr;
  uint8_t* p = new uint8_t[b.size()];
  std::memcpy(p, b.data(), b.size());
  return p;
}

}  // namespace

void SetTptManagerHooks(const TptManagerHooks& hooks) { gHooks = hooks; }

TptManager& GetTptManager() {
  if (!gManager) gManager = new TptManager;
  return *gManager;
}

// Assigned over in place, so references handed out earlier still reach the manager.
void ResetTptManager() { GetTptManager() = TptManager(); }

// ---- Records and entries ------------------------------------------------------------------

OpModRecord RecordFromEntry(const OpModEntry& e) {
  // The version is not taken from the entry, so a record that passed through one has version 1
  // again.
  OpModRecord r;
  r.priority = e.priority;
  r.identifier = e.identifier;
  if (e.name) r.name = e.name;
  r.enabled = e.enabled;
  // A size without a block is an empty block.
  if (e.configSize > 0 && e.config) r.config.assign(e.config, e.config + e.configSize);
  if (e.selectionSize > 0 && e.selection) r.selection.assign(e.selection, e.selection + e.selectionSize);
  return r;
}

OpModEntry EntryFromRecord(const OpModRecord& r) {
  // The entry owns its name, config and selection; whoever receives it must release them with
  // delete[], as FreeEntry does.
  OpModEntry e{};
  e.priority = r.priority;
  e.identifier = r.identifier;
  e.name = CopyText(r.name);
  e.enabled = r.enabled;
  e.configSize = int32_t(r.config.size());
  e.config = CopyBytes(r.config);
  e.selectionSize = int32_t(r.selection.size());
  e.selection = CopyBytes(r.selection);
  return e;
}

void FreeEntry(OpModEntry& e) {
  delete[] e.name;
  delete[] e.config;
  delete[] e.selection;
  // Cleared so that freeing the entry again deletes nothing.
  e.name = nullptr;
  e.config = e.selection = nullptr;
  e.configSize = e.selectionSize = 0;
}

// Gives one code for each record of first; records found only in second get none. The scan stops
// at the first record that is equal, where the position decides, or that has the same identifier
// and name but other contents. With first A, B and second B, A, record A is found at 1 and is
// kOpModLater, and B at 0 is kOpModEarlier; with second holding just B, A is kOpModNone.
std::vector<int32_t> CompareOpModLists(const std::vector<OpModRecord>& first, const std::vector<OpModRecord>& second) {
  std::vector<int32_t> codes;
  for (size_t i = 0; i < first.size(); ++i) {
    int32_t code = kOpModNone;
    for (size_t j = 0; j < second.size(); ++j) {
      if (!first[i].Differs(second[j])) {
        code = j == i ? kOpModSame : j < i ? kOpModEarlier : kOpModLater;
        break;
      }
      if (first[i].identifier == second[j].identifier && first[i].name == second[j].name) {
        code = kOpModChanged;
        break;
      }
    }
    codes.push_back(code);
  }
  return codes;
}

// ---- Selection snapshots --------------------------------------------------------------------

std::vector<uint8_t> CaptureSelection() {
  std::vector<SelectionPart> parts;
  CSolidList& solids = GetSolidSelectList();
  parts.push_back({OpModTag("FACE"), solids.store_to_bytes(kSolidListFace, true)});
  parts.push_back({OpModTag("EDGE"), solids.store_to_bytes(kSolidListEdge, true)});
  std::vector<GeoRef> refs;
  const CSelectList& list = GetGeoSelectList();
  list.CollectAll(refs);
  // Both parts list the same references in the same order: GEOM with 8 bytes for each, GEOC with
  // 12 because the place is added.
  SelectionPart geom{OpModTag("GEOM"), {}}, ordered{OpModTag("GEOC"), {}};
  for (const GeoRef& r : refs) {
    PutLE(geom.bytes, uint32_t(r.slot));
    PutLE(geom.bytes, uint32_t(r.type));
    // The ordered entries: the reference and its place in the selection order.
    uint32_t sequence = 0;
    list.GetSequence(r, &sequence);
    PutLE(ordered.bytes, uint32_t(r.slot));
    PutLE(ordered.bytes, uint32_t(r.type));
    PutLE(ordered.bytes, sequence);
  }
  parts.push_back(std::move(geom));
  parts.push_back(std::move(ordered));
  return EncodeSelectionParts(parts);
}

void RestoreSelection(std::vector<uint8_t>& block) {
  // An empty block leaves the current selection alone. Any other is emptied at the end, so callers
  // that still need theirs pass a copy.
  if (block.empty()) return;
  RefreshGeoWindow(false, nullptr);
  CSelectList& list = GetGeoSelectList();
  list.Clear(false);
  CSolidList& solids = GetSolidSelectList();
  solids.RemoveKind(kSolidListFace, false);
  solids.RemoveKind(kSolidListEdge, false);
  for (const SelectionPart& part : DecodeSelectionParts(block.data(), block.size())) {
    const uint8_t* p = part.bytes.data();
    const size_t n = part.bytes.size();
    if (part.tag == OpModTag("FACE")) {
      // An incomplete record at the end is cut off before loading.
      solids.load_from_bytes(p, n - n % kSolidListRecordSize, kSolidListFace, false);
    } else if (part.tag == OpModTag("EDGE")) {
      solids.load_from_bytes(p, n - n % kSolidListRecordSize, kSolidListEdge, false);
    } else if (part.tag == OpModTag("GEOM")) {
      // Whole pairs only: 20 bytes give the references at 0 and 8, and the last 4 bytes are
      // ignored.
      for (size_t at = 0; at + 8 <= n; at += 8) {
        const GeoRef ref = MakeGeoRef(GetLE(p + at), GetLE(p + at + 4));
        if (IsValidGeo(ref)) list.Add(ref, false);
      }
    } else {
      // This can only be GEOC, as DecodeSelectionParts lets just four tags through. The entries
      // are sorted by their stored place before they are added; equal places keep the order of the
      // block. References that are no longer valid are skipped.
      struct Ordered {
        GeoRef ref;
        uint32_t order;
      };
      std::vector<Ordered> entries;
      for (size_t at = 0; at + 12 <= n; at += 12)
        entries.push_back({MakeGeoRef(GetLE(p + at), GetLE(p + at + 4)), uint32_t(GetLE(p + at + 8))});
      std::stable_sort(entries.begin(), entries.end(), [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
      for (const Ordered& e : entries)
        if (IsValidGeo(e.ref)) list.Add(e.ref, false);
    }
  }
  block.clear();
}

bool OpProcessExists(int16_t op) {
  if (!InOpRange(op) || GetOpStatus(op) == 0) return false;
  if (refnums.docRefNum < 1) return false;
  Handle h = Get1ResInFile(refnums.docRefNum, FourCC("prcs"), GetOpProcessID(op), true);
  if (!h) return false;
  // The handle can be there while its data is not in memory, so the data is loaded and then tested
  // again.
  if (!*h) LoadResource(h);
  if (!*h) return false;
  const size_t size = size_t(GetHandleSize(h));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  const int16_t item = GetOpProcessItem(op);
  // Steps over whole stored processes only; the item number is the 16-bit little-endian value at
  // offset 2 of each.
  for (size_t at = 0; at + size_t(kStoredProcessSize) <= size; at += size_t(kStoredProcessSize))
    if (int16_t(uint16_t(p[at + 2]) | uint16_t(p[at + 3]) << 8) == item) return true;
  return false;
}

// ---- The registry ---------------------------------------------------------------------------

void TptManager::AddType(const std::string& name, OpModCallback callback, void* context) {
  types_[name] = OpModType{callback, context};
}
void TptManager::DeleteType(const std::string& name) { types_.erase(name); }

const OpModType* TptManager::FindType(const std::string& name) const {
  const auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

int32_t TptManager::Call(const OpModType& type, int32_t message, int16_t op, void* data) const {
  // A type without a callback answers 0 and leaves data untouched, so a flag passed in keeps the
  // caller's starting value.
  if (!type.callback) return 0;
  // Operation numbers travel as 16-bit values.
  return type.callback(type.context, message, intptr_t(op), data);
}

int32_t TptManager::GetTypeList(OpModTypeList* list) {
  if (!list || types_.empty()) return -1;
  list->count = int32_t(types_.size());
  // The parentheses zero the entries, so a type without a callback keeps null texts and no image
  // for qv_TPTDeleteList to release.
  list->entries = new OpModTypeEntry[types_.size()]();
  size_t i = 0;
  for (const auto& [name, type] : types_) {
    OpModTypeEntry& e = list->entries[i++];
    e.name = CopyText(name);
    if (!type.callback) continue;
    e.text1 = new char[1024]();
    e.text2 = new char[1024]();
    // Messages 0 and 1 pass the buffer's address as the integer argument and its room, 1023, in
    // place of the data pointer. The last byte is set to zero afterwards, so the texts end even if
    // a callback filled them.
    type.callback(type.context, 0, reinterpret_cast<intptr_t>(e.text1), reinterpret_cast<void*>(intptr_t(1023)));
    type.callback(type.context, 1, reinterpret_cast<intptr_t>(e.text2), reinterpret_cast<void*>(intptr_t(1023)));
    e.text1[1023] = e.text2[1023] = 0;
    type.callback(type.context, 2, reinterpret_cast<intptr_t>(&e), nullptr);
  }
  return 0;
}

// ---- Lists on operations --------------------------------------------------------------------

std::vector<OpModRecord> TptManager::ReadOpMods(int16_t op) const {
  if (!InOpRange(op)) return {};
  const int32_t size = GetOpCustomDataSizeEx(op, kOpModStreamName);
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A read that returns another size than was announced counts as no modifiers.
  if (GetOpCustomDataEx(op, kOpModStreamName, bytes.data()) != size) return {};
  return DecodeOpMods(bytes.data(), bytes.size());
}

bool TptManager::OpHasModifiers(int16_t op) const {
  return InOpRange(op) && GetOpCustomDataSizeEx(op, kOpModStreamName) > 0;
}

void TptManager::StoreOpMods(int16_t op, std::vector<OpModRecord> records, bool merge) {
  if (!InOpRange(op)) return;
  std::vector<OpModRecord> stored = ReadOpMods(op);
  // Merging replaces stored records that match by identifier and name; given records without a
  // match are dropped, and nothing is written when no match differs. Otherwise the given list
  // takes the place of the stored one.
  if (merge) {
    bool changed = false;
    for (const OpModRecord& given : records)
      for (OpModRecord& s : stored)
        if (s.identifier == given.identifier && s.name == given.name && s.Differs(given)) {
          s = given;
          changed = true;
        }
    if (!changed) return;
    records = std::move(stored);
  } else {
    bool same = stored.size() == records.size();
    for (size_t i = 0; same && i < records.size(); ++i) same = !stored[i].Differs(records[i]);
    // An equal list is not written again, so its snapshots stay as they are.
    if (same) return;
  }
  const int16_t process = OpsListProcess(op);
  if (!merge && GetOpCustomDataSizeEx(op, kOpModStreamName) > 0) {
    if (process > 0) SetProcessCustomDataEx(process, kOpModStreamName, 0, nullptr);
    SetOpCustomDataEx(op, kOpModStreamName, 0, nullptr);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    // Numbers from 1 by position: an unassigned record at index 2 becomes 3.
    if (!merge && records[i].identifier == -1) records[i].identifier = int32_t(i + 1);
    // Done after the comparison above, so a given record without a snapshot differs from a stored
    // one that has its own.
    if (records[i].selection.empty()) records[i].selection = CaptureSelection();
  }
  // An empty list is stored as no stream at all: its header alone would take 12 bytes, and
  // OpHasModifiers goes by the size.
  if (records.empty()) return;
  const std::vector<uint8_t> stream = EncodeOpMods(records);
  if (process > 0) SetProcessCustomDataEx(process, kOpModStreamName, int32_t(stream.size()), stream.data());
  SetOpCustomDataEx(op, kOpModStreamName, int32_t(stream.size()), stream.data());
}

// ---- Processing -----------------------------------------------------------------------------

int32_t TptManager::ProcessOp(int16_t op, int32_t firstIndex) {
  if (!OpProcessExists(op)) return 0;
  const std::vector<OpModRecord> records = ReadOpMods(op);
  runCount_ = int32_t(records.size());
  processed_.clear();
  processed_.reserve(records.size());
  // Compared as unsigned: a negative first index processes nothing.
  for (size_t i = size_t(uint32_t(firstIndex)); i < records.size(); ++i) {
    const OpModRecord& r = records[i];
    const OpModType* type = FindType(r.name);
    if (!r.enabled || !type) continue;
    const OpModType t = *type;  // a type may unregister itself while it runs
    if (UsesSelection(op)) {
      std::vector<uint8_t> copy = r.selection;
      RestoreSelection(copy);
    }
    // Set after UsesSelection, which moves the index while it asks the types.
    processingIndex_ = int32_t(i);
    uint8_t allow = 0;
    Call(t, 3, op, &allow);
    // The type must set the flag itself to be run; a refused record does not count as processed.
    if (!allow) continue;
    OpModData data{nullptr, int32_t(r.config.size()), r.config.empty() ? nullptr : const_cast<uint8_t*>(r.config.data())};
    const int32_t result = Call(t, 4, op, &data);
    // An error does not stop the run. The code of the last failing type stays, and a later success
    // does not clear it.
    if (result != 0) errorCode_ = result;
    processed_.push_back(r.name);
    RecordData(7, "Op Modifier Processed", r.name.c_str());
  }
  if (!records.empty()) {
    // The records' snapshots may have replaced the selection, so the process's own is brought
    // back.
    RestoreProcessSelection(op);
    runCount_ = 0;
    processed_.clear();
  }
  processingIndex_ = -1;
  return 0;
}

// True as soon as one enabled, registered type answers message 15 with 0 and a set flag. It reads
// the list anew and leaves processingIndex_ at the last record asked.
bool TptManager::UsesSelection(int16_t op) {
  const std::vector<OpModRecord> records = ReadOpMods(op);
  for (size_t i = 0; i < records.size(); ++i) {
    const OpModType* type = FindType(records[i].name);
    if (!records[i].enabled || !type) continue;
    processingIndex_ = int32_t(i);
    uint8_t flag = 0;
    if (Call(*type, 15, op, &flag) == 0 && flag) return true;
  }
  return false;
}

void TptManager::RestoreProcessSelection(int16_t op) {
  // -1 stands for the operation edited last.
  if (op == -1) op = editedOp_;
  if (op <= 0 || !UsesSelection(op)) return;
  // The current process's geometry, as its group recorded it.
  if (GetCurrentProcess() > 0) RestoreGroupSelection(GetCurrentGroupId());
}

// ---- Editing ----------------------------------------------------------------------------------

void TptManager::FreeEditCopy() {
  // editCopy_ points into the name and config buffers, so all three are cleared together.
  editName_.clear();
  editConfig_.clear();
  editCopy_ = OpModData{};
}

int32_t TptManager::EditModifier(int16_t op, const OpModEntry* entry, int32_t request) {
  // editState_ is -1 with no edit open and 0 during one, so a request to begin while another edit
  // is open does nothing and still answers 0.
  if (request == 0 && entry && editState_ == -1) {
    editName_ = entry->name ? entry->name : "";
    editConfig_.clear();
    if (entry->configSize > 0 && entry->config) editConfig_.assign(entry->config, entry->config + entry->configSize);
    // The type gets pointers into the manager's own copies, which last until FreeEditCopy; the
    // caller may release its entry after this call. The pointers are taken once both buffers are
    // filled, as filling them could move the data.
    editCopy_ = OpModData{editName_.c_str(), int32_t(editConfig_.size()), editConfig_.empty() ? nullptr : editConfig_.data()};
    if (entry->selectionSize <= 0 || !entry->selection) {
      NotifyOpChanged(op);
    } else if (UsesSelection(op)) {
      std::vector<uint8_t> copy(entry->selection, entry->selection + entry->selectionSize);
      RestoreSelection(copy);
    }
    editedOp_ = op;
    editState_ = 0;
    editRecord_ = RecordFromEntry(*entry);
    if (const OpModType* type = FindType(editRecord_.name)) Call(*type, 5, op, &editCopy_);
    SendModuleMsg(kTptModuleEditChanged, 0, 0);
    return 0;
  }
  if (request == 1) {
    if (editState_ == 0) {
      // Closed before the type hears message 6, so a callback that ends the edit again finds none
      // open. The copies are freed after it, since the message still passes them.
      editState_ = -1;
      if (const OpModType* type = FindType(editRecord_.name)) Call(*type, 6, editedOp_, &editCopy_);
      FreeEditCopy();
      SendModuleMsg(kTptModuleEditChanged, 0, 0);
    }
    RestoreProcessSelection(editedOp_);
  }
  return 0;
}

int32_t TptManager::CommitEdit(int32_t size, const void* config) {
  // editedOp_ is not reset when an edit closes, so this refuses only while no operation has been
  // edited.
  if (editedOp_ < 1) return -1;
  editRecord_.selection = CaptureSelection();
  const uint8_t* p = static_cast<const uint8_t*>(config);
  editRecord_.config.assign(p, p + (size > 0 && p ? size : 0));
  // Merged, so the operation's other records stay as stored. If the edited record has left the
  // list, nothing is written.
  StoreOpMods(editedOp_, {editRecord_}, true);
  return 0;
}

void TptManager::NotifyOpChanged(int16_t op) {
  // With an operation number, the types of its enabled records get message 7 and an open edit
  // stays open. With -1, the open edit is ended first and its type is told; without an open edit
  // nothing happens.
  if (op != -1) {
    const std::vector<OpModRecord> records = ReadOpMods(op);
    for (const OpModRecord& r : records) {
      const OpModType* type = FindType(r.name);
      if (!r.enabled || !type) continue;
      OpModData data{r.name.c_str(), int32_t(r.config.size()), r.config.empty() ? nullptr : const_cast<uint8_t*>(r.config.data())};
      Call(*type, 7, op, &data);
    }
    RestoreProcessSelection(editedOp_);
    return;
  }
  if (editState_ != 0) return;
  EditModifier(editedOp_, nullptr, 1);
  // editRecord_ is separate from the copies that closing the edit freed, so its name and config
  // can still be passed.
  if (const OpModType* type = FindType(editRecord_.name)) {
    OpModData data{editRecord_.name.c_str(), int32_t(editRecord_.config.size()),
                   editRecord_.config.empty() ? nullptr : editRecord_.config.data()};
    Call(*type, 7, editedOp_, &data);
  } else {
    // The edited type is no longer registered, so all types are told, without an operation or
    // config. The copy lets a callback change the registry during the loop.
    const std::map<std::string, OpModType> types = types_;
    for (const auto& [name, t] : types) {
      OpModData data{name.c_str(), 0, nullptr};
      Call(t, 7, -1, &data);
    }
  }
  RestoreProcessSelection(editedOp_);
}

void TptManager::NotifyRecord(const OpModRecord& r, int16_t op, int32_t message) {
  const OpModType* type = FindType(r.name);
  // Records of unregistered types are passed over, but disabled ones are still told.
  if (!type) return;
  OpModData data{nullptr, int32_t(r.config.size()), r.config.empty() ? nullptr : const_cast<uint8_t*>(r.config.data())};
  Call(*type, message, op, &data);
}

void TptManager::NotifyChanges(const std::vector<OpModRecord>& first, const std::vector<int32_t>& codes, int16_t op) {
  for (size_t i = 0; i < first.size() && i < codes.size(); ++i) {
    const int32_t code = codes[i];
    // Unchanged records map to 0 and stay silent: the codes kOpModNone, kOpModSame, kOpModChanged
    // send 9, nothing and 13.
    const int32_t message = code == kOpModNone ? 9 : code == kOpModEarlier ? 10 : code == kOpModLater ? 11
                          : code == kOpModChanged ? 13 : 0;
    if (message == 0) continue;
    processingIndex_ = int32_t(i);
    NotifyRecord(first[i], op, message);
  }
}

// ---- The module -------------------------------------------------------------------------------

bool TptManager::FindModule() {
  // -1 means not looked up yet, -2 looked up and absent, so the search and the greeting happen
  // once. The index is set before the greeting, which hands the module TptHostCallback; a message
  // sent back through the manager meanwhile finds the module at once.
  if (moduleIndex_ == -1) {
    const int32_t n = LookupPlugInEntry(kOpModModuleFile, nullptr, nullptr);
    moduleIndex_ = n < 0 ? -2 : n;
    if (n >= 0) CallPlugInGetInfo(n, kTptModuleHello, reinterpret_cast<intptr_t>(&TptHostCallback), 0);
  }
  return moduleIndex_ >= 0;
}

int32_t TptManager::SendModuleMsg(int32_t message, intptr_t a, intptr_t b) {
  if (!FindModule()) return -1;
  return CallPlugInGetInfo(moduleIndex_, message, a, b);
}

// The module's way back into the manager. What data points to depends on the message: a list for
// the first two, an entry for beginning an edit, nothing for ending one. Setting a list here sends
// the types no change notices.
int32_t TptHostCallback(int32_t message, int32_t op, void* data) {
  switch (message) {
    case kTptHostGetList: return qv_TPTGetAttrList(op, static_cast<OpModAttrList*>(data));
    case kTptHostSetList: return qv_TPTSetAttrList(op, static_cast<const OpModAttrList*>(data), 1, 0);
    case kTptHostBeginEdit: return GetTptManager().EditModifier(int16_t(op), static_cast<const OpModEntry*>(data), 0);
    case kTptHostEndEdit: return GetTptManager().EditModifier(int16_t(op), nullptr, 1);
    default: return 0;
  }
}

void RedrawOpModTile(int16_t op) {
  // Without a hook installed the request is dropped.
  if (gHooks.redrawOpTile) gHooks.redrawOpTile(op);
}
