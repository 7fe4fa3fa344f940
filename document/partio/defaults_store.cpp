/*
 * Keeps the defaults file in step with the current part version and holds two kinds of state in
 * memory until a flush: handles waiting to be marked changed, and a map of custom settings.
 * CheckDefaultsVersion empties a file whose version stamp differs, stamps it anew and loads the
 * map. Later edits touch only the map and the pending tables. FlushDefaults then marks the waiting
 * handles and writes the map back as one block. Work that belongs to other subsystems is reached
 * through gHooks, where an unset hook is skipped.
 */
#include "document/partio/defaults_store.h"

#include "document/part_file.h"
#include "document/prefs/deferred_marks.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <array>
#include <cstring>
#include <map>

namespace {

DefaultsStoreHooks gHooks;
std::map<std::string, std::vector<uint8_t>> gCustom;
std::array<Handle, kDlogDefaultsSlots> gDlogPending{};
std::array<Handle, kProcessDefaultsSlots> gProcessPending{};

const ResType kPver = FourCC("pver");
const ResType kCstm = FourCC("cstm");
constexpr int16_t kCustomSettingsId = 1;

bool DefaultsFileOpen() { return refnums.defaultRefNum > 0; }

// Each slot holds one waiting handle. Marking the same handle again costs nothing, while a
// different one first gets the held handle marked changed, so its edit is not lost. A null handle
// therefore empties the slot after marking what it held.
template <size_t N>
void Mark(std::array<Handle, N>& table, int16_t slot, Handle h) {
  // An id outside the table (a negative one, or the lathe variant 10019) cannot wait in a slot.
  if (slot < 0 || size_t(slot) >= N) {
    if (h) ChangedResource(h);
    return;
  }
  Handle& held = table[size_t(slot)];
  if (held && held != h) ChangedResource(held);
  held = h;
}

template <size_t N>
void FlushTable(std::array<Handle, N>& table) {
  for (Handle& h : table) {
    if (h) ChangedResource(h);
    // Emptied so that the next flush does not mark a handle that may be gone by then.
    h = nullptr;
  }
}

}  // namespace

void SetDefaultsStoreHooks(const DefaultsStoreHooks& hooks) { gHooks = hooks; }
const DefaultsStoreHooks& GetDefaultsStoreHooks() { return gHooks; }

ResType DefaultsResType(ResType inchType, ResType metricType) {
  return PartUnitsInches() ? inchType : metricType;
}

// The in-memory state is dropped even when no file is open. Waiting handles are forgotten without
// being marked, since the reset discards the edits they stood for.
void ResetDefaultsFile() {
  const int16_t file = refnums.defaultRefNum;
  if (file > 0) {
    DeleteAllResOfType(file, FourCC("PART"), false);
    if (gHooks.initPartDefaultsRes) gHooks.initPartDefaultsRes();
    if (gHooks.revalidateMachine) gHooks.revalidateMachine();
    for (ResType type : {FourCC("EngV"), FourCC("MetV"), FourCC("EngC"), FourCC("MetC"),
                         FourCC("EngX"), FourCC("MetX"), FourCC("PalS"), FourCC("tool")})
      DeleteAllResOfType(file, type, false);
    DeleteResFromFile(file, kCstm, kCustomSettingsId, false);
  }
  gCustom.clear();
  gDlogPending.fill(nullptr);
  gProcessPending.fill(nullptr);
}

void CheckDefaultsVersion() {
  const int16_t current = GetCurrentPartVersion();
  Handle h = DefaultsFileOpen() ? GetDefaultRes(kPver, 0) : nullptr;
  // Read straight after the lookup, before another resource call can replace the error.
  const OSErr err = ResError();
  bool same = false;
  if (err == noErr && h && *h && GetHandleSize(h) >= 2) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    // The stamp is two bytes, low byte first: BF 01 reads as 447. A missing or shorter stamp
    // counts as a different version.
    same = int16_t(uint16_t(p[0] | (p[1] << 8))) == current;
  }
  if (!same && DefaultsFileOpen()) {
    ResetDefaultsFile();
    if (h) RemoveResHandle(h, false);
    Handle v = NewHandle(2);
    if (v) {
      auto* p = reinterpret_cast<uint8_t*>(*v);
      p[0] = uint8_t(current & 0xFF);
      p[1] = uint8_t((uint16_t(current) >> 8) & 0xFF);
      AddDefaultResCk(v, kPver, 0, "Default Version");
      // A handle that did not become a resource still belongs to this function and is freed here.
      if (!IsResourceHandle(v)) DisposeHandle(v);
    }
  }
  // Runs after a possible reset, so the map reflects the file as it now stands.
  LoadCustomSettings();
  if (gHooks.notifySimulation) gHooks.notifySimulation(true);
}

void MarkDlogDefaultsChanged(int16_t id, Handle h) { Mark(gDlogPending, id, h); }
void MarkProcessDefaultsChanged(int16_t section, Handle h) { Mark(gProcessPending, section, h); }

int32_t CountPendingDefaultsMarks() {
  int32_t n = 0;
  for (Handle h : gDlogPending) n += h != nullptr;
  for (Handle h : gProcessPending) n += h != nullptr;
  return n;
}

void FlushPendingDefaultsMarks() {
  FlushTable(gDlogPending);
  FlushTable(gProcessPending);
  FlushDeferredResources();
  if (gHooks.forgetLatheClearance) gHooks.forgetLatheClearance();
}

void SaveCustomSettingsAtFlush() {
  // Settings are not written while the hook reports a part from a file package; the simulation is
  // notified either way.
  if (!(gHooks.partFromFilePackage && gHooks.partFromFilePackage())) SaveCustomSettings();
  if (gHooks.notifySimulation) gHooks.notifySimulation(false);
}

bool FlushDefaults() {
  FlushPendingDefaultsMarks();
  SaveCustomSettingsAtFlush();
  return false;
}

// ---- Custom settings ----------------------------------------------------------------------------

void PutCustomSetting(const std::string& key, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Null data stores an empty value whatever the size says.
  gCustom[key] = std::vector<uint8_t>(p, p + (p ? size : 0));
}

bool GetCustomSetting(const std::string& key, std::vector<uint8_t>& out) {
  auto it = gCustom.find(key);
  if (it == gCustom.end()) return false;
  out = it->second;
  return true;
}

void RemoveCustomSetting(const std::string& key) { gCustom.erase(key); }
size_t CountCustomSettings() { return gCustom.size(); }
void ClearCustomSettings() { gCustom.clear(); }

// Each entry is the key, a zero byte, a 4-byte little-endian length and the value; a lone zero
// byte ends the block. Key "ab" with a 3-byte value takes 2 + 1 + 4 + 3 bytes, 11 with the end
// mark. Keys must be non-empty and free of zero bytes, or they would read back as an end mark or a
// shorter key.
std::vector<uint8_t> EncodeCustomSettings() {
  std::vector<uint8_t> out;
  if (gCustom.empty()) return out;
  for (const auto& [key, value] : gCustom) {
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(0);
    const auto n = uint32_t(value.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), value.begin(), value.end());
  }
  out.push_back(0);
  return out;
}

// Replaces the map. True only when the end mark is reached; on false, the entries read before the
// break stay in the map.
bool DecodeCustomSettings(const uint8_t* bytes, size_t size) {
  gCustom.clear();
  size_t at = 0;
  while (at < size) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes + at, 0, size - at));
    if (!end) return false;  // a key that runs past the block
    const size_t keyLen = size_t(end - (bytes + at));
    if (keyLen == 0) return true;  // the end mark
    std::string key(reinterpret_cast<const char*>(bytes + at), keyLen);
    at += keyLen + 1;
    if (size - at < 4) return false;
    const uint32_t n = uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) |
                       (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 3]) << 24);
    at += 4;
    // Compared with the bytes left rather than by adding n to the position, so a huge length
    // cannot wrap around.
    if (size - at < n) return false;  // a value that runs past the block
    gCustom[key] = std::vector<uint8_t>(bytes + at, bytes + at + n);
    at += n;
  }
  return false;  // no end mark
}

void LoadCustomSettings() {
  gCustom.clear();
  if (!DefaultsFileOpen()) return;
  Handle h = nullptr;
  if (GetResFromFile(refnums.defaultRefNum, kCstm, kCustomSettingsId, true, &h) != noErr || !h)
    return;
  if (*h) {
    // The block must not move while decoding allocates strings and vectors.
    HLock(h);
    DecodeCustomSettings(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
    HUnlock(h);
  }
  ReleaseResource(h);
}

void SaveCustomSettings() {
  // Called before encoding, so settings it puts into the map are part of this save.
  if (gHooks.storeMachineSettings) gHooks.storeMachineSettings();
  if (!DefaultsFileOpen()) return;
  // The old block goes first, so an empty map leaves no resource behind.
  DeleteResFromFile(refnums.defaultRefNum, kCstm, kCustomSettingsId, false);
  const std::vector<uint8_t> bytes = EncodeCustomSettings();
  if (bytes.empty()) return;
  Handle h = nullptr;
  if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) return;
  AddResToFile(h, refnums.defaultRefNum, kCstm, kCustomSettingsId, "");
  if (!IsResourceHandle(h)) DisposeHandle(h);
}
