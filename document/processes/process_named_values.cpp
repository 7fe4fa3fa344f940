/*
 * Finds one named value inside a process's custom data: the bytes are copied out, the registered
 * description gives the field's place, and the value is used only when its size and bounds fit.
 * The stream readers, writers and type tests go through one pair of templates, so a write must
 * first pass the checks of a read. The remaining functions send change notices or answer small
 * questions from the process record, the same named flags and two hooks.
 */
#include "document/processes/process_named_values.h"

#include <cstring>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "services/custom_op_registries.h"

namespace {

// The first call sizes the buffer and the second fills it. A size of zero or less gives an empty
// vector, in which SizedField then finds no field.
std::vector<uint8_t> PlainData(int16_t n) {
  const int32_t size = GetProcessCustomDataSize(n);
  std::vector<uint8_t> b(size_t(size > 0 ? size : 0));
  if (!b.empty()) GetProcessCustomData(n, b.data());
  return b;
}

// Null until SetProcessDrillMacroNameHook is called; until then the macro name is empty.
bool (*gMacroNameHook)(int16_t, std::string*) = nullptr;

// The field of a description with the given size lying inside a block of size bytes.
bool SizedField(const char* descriptor, const char* field, int32_t size, size_t blockSize,
                CustomDataField* out) {
  CustomDataField f;
  if (!descriptor || !field || !CustomDataDescriptors::FindField(descriptor, field, &f)) return false;
  // The sum is made in 64 bits so that a large offset cannot wrap round. An 8-byte field at offset
  // 12 needs a block of at least 20 bytes; with 19 it is refused.
  if (f.length != size || f.offset < 0 || uint64_t(f.offset) + uint64_t(f.length) > blockSize)
    return false;
  if (out) *out = f;
  return true;
}

std::vector<uint8_t> Stream(int16_t n, const char* stream) {
  const int32_t size = GetProcessCustomDataSizeEx(n, stream);
  std::vector<uint8_t> b(size_t(size > 0 ? size : 0));
  if (!b.empty()) GetProcessCustomDataEx(n, stream, b.data());
  return b;
}

// T decides the accepted size, and the stream's name is also the name of its description. A null
// out turns the read into a plain test of whether the field is there.
template <class T>
bool ReadStream(int16_t n, const char* stream, const char* field, T* out) {
  if (!stream || GetProcessStatus(n) == 0) return false;
  const std::vector<uint8_t> b = Stream(n, stream);
  CustomDataField f;
  if (b.empty() || !SizedField(stream, field, int32_t(sizeof(T)), b.size(), &f)) return false;
  // Copied bytewise because a field's offset need not be aligned for T.
  if (out) std::memcpy(out, b.data() + f.offset, sizeof(T));
  return true;
}

template <class T>
bool WriteStream(int16_t n, const char* stream, const char* field, T v) {
  // The setter receives a bare pointer without a size, so this trial read first proves that the
  // stream has data and that the field is as wide as T.
  if (!ReadStream<T>(n, stream, field, nullptr)) return false;
  return SetProcessCustomStreamDataField(n, stream, field, &v);
}

}  // namespace

bool GetNamedInt(const char* descriptor, const std::vector<uint8_t>& data, const char* name,
                 int32_t* out) {
  CustomDataField f;
  if (!SizedField(descriptor, name, 4, data.size(), &f)) return false;
  if (out) std::memcpy(out, data.data() + f.offset, 4);
  return true;
}

bool GetNamedBool(const char* descriptor, const std::vector<uint8_t>& data, const char* name) {
  int32_t v = 0;
  // A missing field and a stored zero both give false; use GetNamedInt where the two must be told
  // apart.
  return GetNamedInt(descriptor, data, name, &v) && v != 0;
}

bool GetProcessNamedBool(int16_t n, const char* name) {
  if (GetProcessStatus(n) == 0) return false;
  const std::string type = GetProcessCustomName(n);
  if (type.empty()) return false;
  return GetNamedBool(type.c_str(), PlainData(n), name);
}

bool IsProcessStreamInt(int16_t n, const char* stream, const char* field) {
  return ReadStream<int32_t>(n, stream, field, nullptr);
}
bool IsProcessStreamDouble(int16_t n, const char* stream, const char* field) {
  return ReadStream<double>(n, stream, field, nullptr);
}
bool GetProcessStreamInt(int16_t n, const char* stream, const char* field, int32_t* out) {
  // ReadStream accepts a null out and would report success without delivering a value, so null is
  // refused here.
  return out && ReadStream(n, stream, field, out);
}
bool GetProcessStreamDouble(int16_t n, const char* stream, const char* field, double* out) {
  return out && ReadStream(n, stream, field, out);
}
bool SetProcessStreamInt(int16_t n, const char* stream, const char* field, int32_t v) {
  return WriteStream(n, stream, field, v);
}
bool SetProcessStreamDouble(int16_t n, const char* stream, const char* field, double v) {
  return WriteStream(n, stream, field, v);
}

int32_t CountProcessNamedStreams(int16_t n) {
  if (GetProcessStatus(n) == 0) return 0;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
  GetProcessCustomDataStreams(n, streams);
  return int32_t(streams.size());
}

int32_t NotifyProcessDataField(int16_t n, int32_t field, bool before) {
  const std::string name = GetProcessCustomName(n);
  int32_t answer = 0;
  OpCustomTypeEvent(name.c_str(), before ? 19 : 20, n, field, &answer);
  return answer;
}

bool NotifyProcessCustomDataChanged(int16_t n) {
  if (GetProcessStatus(n) == 0 || GetProcessCustomDataSize(n) <= 0) return false;
  NotifyProcessChanged(n);
  return true;
}

bool ProcessMayHaveTool(int16_t n) {
  // An empty slot with a positive number answers true: 7 with no process gives true, 0 gives
  // false.
  if (n <= 0 || GetProcessStatus(n) == 0) return n > 0;
  trOpInfo info;
  GetProcessOpInfo(&info, n);
  // Only machine type 1 with kind 4 is decided by custom data; other processes may have a tool.
  if (info.machineType() != 1 || info.kind() != 4) return true;
  const std::string type = info.customName();
  const std::vector<uint8_t> b = PlainData(n);
  // "MovesTool" alone when it is present and set; else "AllowTool".
  if (GetNamedBool(type.c_str(), b, "MovesTool")) return true;
  // Reached when MovesTool is missing or zero. With neither flag set the answer is false.
  return GetNamedBool(type.c_str(), b, "AllowTool");
}

void SetProcessDrillMacroNameHook(bool (*hook)(int16_t, std::string*)) { gMacroNameHook = hook; }

std::string GetProcessDrillMacroName(int16_t n) {
  std::string name;
  // When the hook returns false, whatever it wrote into name is dropped.
  if (!gMacroNameHook || !gMacroNameHook(n, &name)) return {};
  return name;
}

bool SelectionHasHoleFeature() {
  const auto& hooks = GetOpKindHooks();
  // A missing hook counts as not loaded, and the selection is counted only after the module test
  // has passed.
  return hooks.holeModuleLoaded && hooks.holeModuleLoaded() &&
         GetGeoSelectList().CountOfKind(kGeoHole) > 0;
}

bool CurrentMillProcessHasHole() {
  const int16_t p = GetCurrentProcess();
  if (p <= 0 || GetProcessStatus(p) == 0) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  return info.machineType() == 0 && SelectionHasHoleFeature();
}
