/*
 * Keeps two tables in memory, both keyed by a custom type's name: one holds a fixed array of
 * callback slots for each type, the other a list of field layouts. Callbacks enter through
 * Register, which the exported C function wraps, and run through Invoke, which fetches the slot
 * with Get. Layouts enter through Set; the field accessors go through one shared lookup and then
 * report the layout or copy bytes between a caller's block and buffer. The tables have no locking,
 * and names are matched by exact bytes, while field names ignore case.
 */
#include "services/custom_op_registries.h"

#include "services/plugin_registries.h"

#include <array>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

constexpr size_t kMaxTypeName = 255;

using Slots = std::array<CustomOpEventProc, CustomOpEventCallbacks::kEvents>;
// Byte-wise, case-sensitive order of the names (std::string compares as unsigned bytes).
std::map<std::string, Slots>& EventMap() {
  // Built on the first call, so a registration made during another file's static initialisation
  // still finds a constructed map.
  static std::map<std::string, Slots> map;
  return map;
}

std::map<std::string, std::vector<CustomDataField>>& DescMap() {
  static std::map<std::string, std::vector<CustomDataField>> map;
  return map;
}

// A null name becomes the empty string. The event registry accepts that as an ordinary key;
// descriptor Set refuses it.
std::string Key(const char* name) { return name ? std::string(name) : std::string(); }

// The pointer refers into the map's own vector: it stays good while other descriptors are added,
// but not after this one is cleared. Use it at once and don't store it.
const CustomDataField* Lookup(const char* descriptor, const char* field) {
  if (!descriptor || !*descriptor || !field) return nullptr;
  auto it = DescMap().find(descriptor);
  if (it == DescMap().end()) return nullptr;
  for (const CustomDataField& f : it->second)
    if (strcasecmp(f.name.c_str(), field) == 0) return &f;
  return nullptr;
}

}  // namespace

namespace CustomOpEventCallbacks {

bool Register(const char* name, int32_t event, CustomOpEventProc proc) {
  const std::string key = Key(name);
  if (key.size() > kMaxTypeName || event < 0 || event >= kEvents) return false;
  auto [it, made] = EventMap().try_emplace(key);
  if (made) it->second.fill(nullptr);
  // This return cannot leave an empty entry behind: a newly made entry has all slots null, so only
  // an older one can stop here.
  if (it->second[size_t(event)]) return false;
  it->second[size_t(event)] = proc;
  // A null procedure sets nothing; an entry must not stay without a set slot.
  if (!proc) {
    bool any = false;
    for (CustomOpEventProc p : it->second) any = any || p;
    if (!any) EventMap().erase(it);
    return false;
  }
  return true;
}

void Clear(const char* name, int32_t event) {
  if (event < 0 || event >= kEvents) return;
  auto it = EventMap().find(Key(name));
  if (it == EventMap().end()) return;
  it->second[size_t(event)] = nullptr;
  // IsUnregistered tests only for the entry's presence, so the entry has to go with its last
  // callback.
  for (CustomOpEventProc p : it->second)
    if (p) return;
  EventMap().erase(it);
}

CustomOpEventProc Get(const char* name, int32_t event) {
  if (event < 0 || event >= kEvents) return nullptr;
  auto it = EventMap().find(Key(name));
  return it == EventMap().end() ? nullptr : it->second[size_t(event)];
}

bool Invoke(const char* name, int32_t event, int32_t a, int64_t b, int32_t* result) {
  if (result) *result = 0;
  // Looked up before the call: the callback may change the registry.
  CustomOpEventProc proc = Get(name, event);
  if (!proc) return false;
  // The earlier flag value is put back rather than 0, so a callback that itself invokes another
  // leaves the outer call's flag raised.
  const int32_t previous = qv_SetInWinMsgLoop(1);
  const int32_t answer = proc(a, b);
  qv_SetInWinMsgLoop(previous);
  if (result) *result = answer;
  return true;
}

bool IsUnregistered(const char* name) { return EventMap().find(Key(name)) == EventMap().end(); }

void Erase(const char* name) { EventMap().erase(Key(name)); }

void ClearAll() { EventMap().clear(); }

namespace {
bool gCalledFromPost = false;
}
bool CalledFromPost() { return gCalledFromPost; }
void SetCalledFromPost(bool on) { gCalledFromPost = on; }

}  // namespace CustomOpEventCallbacks

int32_t qv_SetCustomOpEventCallBack(const char* name, int32_t event, CustomOpEventProc proc) {
  return CustomOpEventCallbacks::Register(name, event, proc) ? 0 : -1;
}

namespace CustomDataDescriptors {

bool Set(const char* name, int32_t count, const char* const* names, const int32_t* types,
         const int32_t* offsets, const int32_t* lengths) {
  const std::string key = Key(name);
  if (key.empty() || key.size() > kMaxTypeName || count < 0) return false;
  if (count > 0 && (!names || !types || !offsets || !lengths)) return false;
  // All argument checks come before this line because the subscript creates the entry; a refused
  // call therefore adds no name.
  std::vector<CustomDataField>& fields = DescMap()[key];
  if (!fields.empty()) return false;
  for (int32_t i = 0; i < count; ++i)
    fields.push_back({Key(names[i]), types[i], offsets[i], lengths[i]});
  return true;
}

void Clear(const char* name) {
  if (name && *name) DescMap().erase(name);
}

bool FindField(const char* descriptor, const char* field, CustomDataField* out) {
  const CustomDataField* f = Lookup(descriptor, field);
  if (f && out) *out = *f;
  return f != nullptr;
}

bool ReadField(const char* descriptor, const char* field, const uint8_t* block, void* dst) {
  const CustomDataField* f = Lookup(descriptor, field);
  if (!f || !block || !dst) return false;
  // With offset 8 and length 4, bytes 8 to 11 of the block are copied. A length of 0 or less
  // copies nothing but still counts as success.
  if (f->length > 0) std::memcpy(dst, block + f->offset, size_t(f->length));
  return true;
}

bool WriteField(const char* descriptor, const char* field, uint8_t* block, const void* src) {
  const CustomDataField* f = Lookup(descriptor, field);
  if (!f || !block || !src) return false;
  if (f->length > 0) std::memcpy(block + f->offset, src, size_t(f->length));
  return true;
}

bool GetFieldInfo(const char* descriptor, const char* field, int32_t* type, int32_t* offset,
                  int32_t* length) {
  const CustomDataField* f = Lookup(descriptor, field);
  if (!f) return false;
  if (type) *type = f->type;
  if (offset) *offset = f->offset;
  if (length) *length = f->length;
  return true;
}

int32_t FieldCount(const char* descriptor, int32_t* count) {
  auto it = descriptor ? DescMap().find(descriptor) : DescMap().end();
  // An entry defined with count 0 passes this test and returns 0 with a count of 0, so only the
  // result tells it from an unknown name.
  if (it == DescMap().end()) {
    if (count) *count = 0;
    return -1;
  }
  if (count) *count = int32_t(it->second.size());
  return 0;
}

int32_t FieldAt(const char* descriptor, int32_t index, std::string* name, int32_t* type,
                int32_t* offset, int32_t* hasLength) {
  auto it = descriptor ? DescMap().find(descriptor) : DescMap().end();
  if (it == DescMap().end()) return -1;
  // With two fields, indexes 0 and 1 pass and 2 gives -2. On either failure the outputs are left
  // untouched.
  if (index < 0 || size_t(index) >= it->second.size()) return -2;
  const CustomDataField& f = it->second[size_t(index)];
  if (name) *name = f.name;
  if (type) *type = f.type;
  if (offset) *offset = f.offset;
  if (hasLength) *hasLength = f.length != 0 ? 1 : 0;
  return 0;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& [name, fields] : DescMap()) names.push_back(name);
  return names;
}

void ClearAll() { DescMap().clear(); }

}  // namespace CustomDataDescriptors
