/*
 * Links registered custom data descriptors to lathe utility actions and edits the records that use
 * them. A binder takes a snapshot of the registry in its map when it is constructed, and Bind
 * checks a record against that map, converting a process first where fix allows it. After a
 * successful Bind, SetType renames the record and SetField and GetValue reach its data through the
 * bound descriptor. Operations and processes share this path through two tables of functions. The
 * last chosen action is kept in the part and serves as the fallback when a process has no usable
 * action of its own.
 */
#include "plugins/internal/util_op_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/custom_fields.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "plugins/internal/qvi_framing.h"
#include "services/custom_op_registries.h"

namespace {

constexpr int32_t kLatheMachine = 1;
constexpr int32_t kUtilityKind = 4;
constexpr int32_t kOwnDialogEvent = 7;  // a type with this callback edits its records itself
constexpr int32_t kIncomplete = 1;
constexpr size_t kTypeNameMax = 255;

bool HasOwnDialog(const std::string& name) {
  return !name.empty() && CustomOpEventCallbacks::Get(name.c_str(), kOwnDialogEvent) != nullptr;
}

bool IsLatheUtility(const trOpInfo& info) {
  return info.machineType() == kLatheMachine && info.kind() == kUtilityKind;
}

// A null or empty handle counts as unlocked, so Bind still raises the type event for a record
// without custom data.
bool Locked(Handle h) { return h && *h && (HGetState(h) & kHandleLockedBit) != 0; }

// ---- Operation records ---------------------------------------------------------------------------

std::string OpName(int16_t op) { return GetOpCustomName(op); }

// Through the whole record, so the registered flag follows the name and the part is marked.
bool SetOpName(int16_t op, const std::string& name) {
  OpRecord r;
  if (!GetOpRecord(op, r)) return false;
  r.info.setCustomName(name.c_str());
  SetOpInfo(op, r.info);
  return true;
}

bool OpLocked(int16_t op) { return Locked(GetOpCustomDataHandle(op)); }
bool OpHasBlock(int16_t op) { return GetOpCustomDataSize(op) > 0; }

// ---- Process records -----------------------------------------------------------------------------

void PutName(trOpInfo& info, const void* name) {
  // Called back by CommitProcessRecord; the untyped argument must point to a std::string, as
  // SetProcessName passes it.
  info.setCustomName(static_cast<const std::string*>(name)->c_str());
}

bool SetProcessName(int16_t n, const std::string& name) {
  if (GetProcessStatus(n) == 0) return false;
  return CommitProcessRecord(n, PutName, &name);
}

bool ProcessLocked(int16_t n) { return Locked(GetProcessCustomDataHandle(n)); }
bool ProcessHasBlock(int16_t n) { return GetProcessCustomDataSize(n) > 0; }

// The binder calls either kind of record through the same members. The closing number is the event
// raised for a bound or changed type: 3 for operations, 4 for processes.
const UtilOpBinder::RecordSide kOpSide = {OpName,     SetOpName,  OpLocked,
                                          OpHasBlock, SetOpCustomDataField, 3};
const UtilOpBinder::RecordSide kProcessSide = {GetProcessCustomName, SetProcessName,
                                               ProcessLocked,        ProcessHasBlock,
                                               SetProcessCustomDataField, 4};

void RefreshProcessTile(int16_t n) {
  if (const auto refresh = GetOpServiceHooks().refreshProcessTile) refresh(n);
}

void RaiseTypeEvent(const std::string& name, int32_t event, int32_t record) {
  CustomOpEventCallbacks::Invoke(name.c_str(), event, record, 0, nullptr);
}

}  // namespace

// ---- The map --------------------------------------------------------------------------------------

void UtilOpTypeMap::Build() {
  // Both maps are refilled together and stay one to one: each action has one name, and each name
  // in byName_ leads back to that action.
  byName_.clear();
  byKind_.clear();
  for (const std::string& name : CustomDataDescriptors::Names()) {
    if (HasOwnDialog(name)) continue;
    const std::optional<PartHandlingKind> action = FindPartHandlingName(PartHandlingKeyOf(name));
    if (!action) continue;
    const Pair key{action->kind, action->variant};
    auto [at, made] = byKind_.try_emplace(key, name);
    if (made) {
      byName_.emplace(name, key);
      continue;
    }
    // A later name takes over an action only if it carries the standard mark; among several marked
    // names the last one therefore wins.
    if (name.find(kStdUtilOpMark) == std::string::npos) continue;
    // The old name must leave byName_ before at->second is overwritten, since that string is the
    // key to erase. Otherwise KindOf would still accept the replaced name.
    byName_.erase(at->second);
    at->second = name;
    byName_.emplace(name, key);
  }
}

std::optional<std::string> UtilOpTypeMap::NameOf(int32_t kind, int32_t variant) const {
  auto it = byKind_.find(Pair{kind, variant});
  if (it == byKind_.end()) return std::nullopt;
  return it->second;
}

std::optional<PartHandlingKind> UtilOpTypeMap::KindOf(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return std::nullopt;
  return PartHandlingKind{it->second.first, it->second.second};
}

std::vector<int32_t> UtilOpTypeMap::Kinds() const {
  std::vector<int32_t> kinds;
  // Keys are sorted by kind first, so equal kinds are neighbours and comparing with the last one
  // is enough: (1,0), (1,2), (3,0) give 1 and 3.
  for (const auto& [key, name] : byKind_)
    if (kinds.empty() || kinds.back() != key.first) kinds.push_back(key.first);
  return kinds;
}

std::vector<int32_t> UtilOpTypeMap::Variants(int32_t kind) const {
  std::vector<int32_t> variants;
  // Starting from the smallest variant number also catches negative variants of the kind.
  for (auto it = byKind_.lower_bound(Pair{kind, INT32_MIN}); it != byKind_.end() && it->first.first == kind;
       ++it)
    variants.push_back(it->first.second);
  return variants;
}

std::optional<std::string> UtilOpTypeMap::FirstName() const {
  if (byKind_.empty()) return std::nullopt;
  return byKind_.begin()->second;
}

// ---- The last action per machine ---------------------------------------------------------------------

std::string LastUtilOpKey() {
  // The machine's name is part of the key, so the remembered action changes with the current
  // machine.
  char key[400];
  std::snprintf(key, sizeof key, "MRK last util op name, '%s'", the_machine_def.machine_name);
  return key;
}

void SetLastUtilOpName(const std::string& name) {
  // Kept with its terminating zero, as the part has always stored it.
  std::vector<uint8_t> bytes(name.begin(), name.end());
  bytes.push_back(0);
  SetPartCustomData(LastUtilOpKey(), bytes);
}

std::optional<std::string> GetLastUtilOpName(const UtilOpTypeMap& map) {
  std::vector<uint8_t> bytes;
  if (GetPartCustomData(LastUtilOpKey(), bytes)) {
    // The name ends at its zero; a block without one is taken whole.
    std::string name(bytes.begin(), bytes.end());
    if (const size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    // A remembered name that the map does not know is passed over, and the map's first name then
    // replaces it in the part. This getter can therefore write.
    if (map.Contains(name)) return name;
  }
  std::optional<std::string> first = map.FirstName();
  if (first) SetLastUtilOpName(*first);
  return first;
}

// ---- Preparing a process -------------------------------------------------------------------------------

bool PrepareUtilityProcess(int32_t process, bool fix, const UtilOpTypeMap& map) {
  // The range is checked before the number is narrowed to 16 bits.
  if (!qvi::IsProcessNumber(process)) return false;
  const int16_t n = qvi::Narrow(process);
  // A free entry has no record to prepare; an incomplete one is not ready for its action.
  const int32_t status = GetProcessStatus(n);
  if (status == 0 || status == kIncomplete) return false;
  const std::string current = GetProcessCustomName(n);
  // A process that is already right returns here without an event, a tile refresh or a write.
  if (IsLatheUtility(ProcessOpInfo(n)) && map.Contains(current)) return true;
  // A type with its own dialog is not converted even with fix, because it edits its records
  // itself.
  if (!fix || HasOwnDialog(current)) return false;
  if (!IsLatheUtility(ProcessOpInfo(n))) {
    SetProcessMachineType(n, kLatheMachine);
    SetLProcessType(n, kUtilityKind, false);
    // The record is read again because the two setters report nothing here; going on with another
    // kind would put a utility name on it.
    if (!IsLatheUtility(ProcessOpInfo(n))) return false;
  }
  std::optional<std::string> name;
  if (!current.empty()) {
    // The current name may denote a known action without being in the map, for instance when a
    // standard name took its place. The map's name for the same action is tried first, then the
    // lowest variant of that kind: for (2,5) with only (2,0) and (2,3) mapped, (2,0) is taken.
    if (const std::optional<PartHandlingKind> action = FindPartHandlingName(PartHandlingKeyOf(current))) {
      name = map.NameOf(action->kind, action->variant);
      if (!name) {
        const std::vector<int32_t> variants = map.Variants(action->kind);
        if (!variants.empty()) name = map.NameOf(action->kind, variants.front());
      }
    }
  }
  // Reached when the current name is empty or leads to no mapped kind. No name at all means that
  // the map is empty.
  if (!name) name = GetLastUtilOpName(map);
  if (!name) return false;
  if (!SetProcessName(n, *name)) return false;
  // The event and the tile refresh follow the rename, so both find the new type on the record.
  RaiseTypeEvent(*name, kProcessSide.typeEvent, process);
  RefreshProcessTile(n);
  return true;
}

// ---- The binder ------------------------------------------------------------------------------------------

void UtilOpBinder::Raise(int32_t event) const { RaiseTypeEvent(name_, event, record_); }

bool UtilOpBinder::Bind(int32_t record, bool isOperation, bool fix) {
  // Everything is reset first, so a failed bind leaves nothing of the record bound before. The map
  // is not rebuilt here.
  valid_ = false;
  side_ = isOperation ? &kOpSide : &kProcessSide;
  record_ = record;
  isOp_ = isOperation;
  kind_ = variant_ = -1;
  name_.clear();
  descriptor_.clear();
  if (isOperation) {
    if (!qvi::IsOperationNumber(record)) return false;
    const int16_t op = qvi::Narrow(record);
    const int32_t status = GetOpStatus(op);
    OpRecord r;
    // An operation is only checked, whatever fix says; it is never converted.
    if (status == 0 || status == kIncomplete || !GetOpRecord(op, r)) return false;
    if (!IsLatheUtility(r.info) || !r.info.hasCustomName() || !map_.Contains(r.info.customName()))
      return false;
  } else if (!PrepareUtilityProcess(record, fix, map_)) {
    return false;
  }
  const int16_t n = qvi::Narrow(record);
  // The name is read after the preparation, which may have just changed it.
  const std::string name = side_->getName(n);
  const std::optional<PartHandlingKind> action = map_.KindOf(name);
  if (!action) return false;
  valid_ = true;
  kind_ = action->kind;
  variant_ = action->variant;
  name_ = name.substr(0, kTypeNameMax);
  descriptor_ = name_;
  // Raise uses name_ and record_, so both are set by now. A record whose data handle is locked is
  // bound without the event.
  if (!side_->dataLocked(n)) Raise(side_->typeEvent);
  return true;
}

bool UtilOpBinder::SetType(int32_t kind, int32_t variant) {
  if (!valid_) return false;
  // Choosing the bound action again succeeds without a rename or an event, and the remembered
  // action stays as it was.
  if (kind == kind_ && variant == variant_) return true;
  const std::optional<std::string> name = map_.NameOf(kind, variant);
  if (!name) return false;
  // The record is renamed before the binder's own fields change, so a failed rename leaves the
  // binder on its old action.
  if (!side_->setName(qvi::Narrow(record_), *name)) return false;
  kind_ = kind;
  variant_ = variant;
  name_ = *name;
  // name_ is already the new type here, so the event goes to the new type's callback.
  Raise(side_->typeEvent);
  descriptor_ = name_;
  SetLastUtilOpName(name_);
  return true;
}

bool UtilOpBinder::SetField(const char* field, const void* source) {
  if (!valid_ || !field || !source) return false;
  if (!CustomDataDescriptors::FindField(descriptor_.c_str(), field, nullptr)) return false;
  const int16_t n = qvi::Narrow(record_);
  // A field is written only into a block that exists; none is created here.
  if (!side_->hasBlock(n)) return false;
  return side_->setField(n, field, source);
}

namespace {

std::vector<uint8_t> RecordBlock(bool isOp, int16_t n) {
  const int32_t size = isOp ? GetOpCustomDataSize(n) : GetProcessCustomDataSize(n);
  std::vector<uint8_t> block(size_t(std::max(size, 0)));
  if (block.empty()) return block;
  const int32_t got = isOp ? GetOpCustomData(n, block.data()) : GetProcessCustomData(n, block.data());
  // The copy is cut to the bytes actually delivered, so the range checks of HasValue and GetValue
  // do not count undelivered ones. A negative result gives an empty block.
  block.resize(size_t(std::clamp(got, 0, size)));
  return block;
}

}  // namespace

bool UtilOpBinder::HasValue(const char* field) const {
  if (!valid_ || !field) return false;
  CustomDataField f;
  if (!CustomDataDescriptors::FindField(descriptor_.c_str(), field, &f) || f.offset < 0 || f.length <= 0) return false;
  const std::vector<uint8_t> block = RecordBlock(isOp_, qvi::Narrow(record_));
  // A field at offset 12 with length 4 needs 16 bytes: a block of 16 has it, one of 15 does not.
  // The sum is made in size_t, since it could overflow int32_t.
  return size_t(f.offset) + size_t(f.length) <= block.size();
}

bool UtilOpBinder::GetValue(const char* field, void* dst) const {
  if (!valid_ || !field || !dst) return false;
  CustomDataField f;
  if (!CustomDataDescriptors::FindField(descriptor_.c_str(), field, &f) || f.offset < 0 || f.length <= 0) return false;
  const std::vector<uint8_t> block = RecordBlock(isOp_, qvi::Narrow(record_));
  if (size_t(f.offset) + size_t(f.length) > block.size()) return false;
  // dst must have room for the descriptor's length, as no size is passed in.
  std::memcpy(dst, block.data() + f.offset, size_t(f.length));
  return true;
}
