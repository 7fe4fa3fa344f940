/*
 * Keeps the part machining settings in step between the user defaults file and the open part.
 * Applying takes the part's copy, making it from the defaults when it is missing or too short, and
 * writes it over the defaults record; storing goes the other way, defaults record first and then
 * the part's copy. The two readers fill their output with defaults before they look at the file,
 * so a missing or odd-sized record still yields a full set of values. InstallMachiningPrefLoaders
 * hands the readers and the storer to the loader seams.
 */
#include "document/prefs/machining_prefs.h"

#include <cstring>
#include <vector>

#include "document/part_io.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "document/prefs/deferred_marks.h"
#include "document/prefs/pref_resources.h"
#include "geometry/plane_geom.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"

namespace {

const ResType kMPrf = FourCC("MPrf");

ResType UnitType() { return DefaultsResType(FourCC("EngV"), FourCC("MetV")); }


std::vector<uint8_t> PartBytes(const PartMachiningPref& p) {
  std::vector<uint8_t> b(kPartMachiningPrefBytes);
  EncodePartMachiningPref(p, b.data());
  return b;
}

Handle PartMachiningDefaultsRecord() {
  return FindOrMakeUserRecord(UnitType(), kPartMachiningPrefId,
                              PartBytes(DefaultPartMachiningPref()),
                              PartUnitsInches() ? "PartMachiningPref.Eng" : "PartMachiningPref.Met");
}

int16_t PartCopyId() { return PartUnitsInches() ? 0 : 1; }

}  // namespace

void EncodePartMachiningPref(const PartMachiningPref& p, uint8_t out[kPartMachiningPrefBytes]) {
  PutLEDouble(out, p.tolerance);
  PutLE32(out + 8, p.millCRCMode);
  PutLE32(out + 12, p.latheCRCMode);
  // The flags fill bytes 16 to 18, which ends the block at 8 + 4 + 4 + 3 = 19 bytes.
  std::memcpy(out + 16, p.flags, 3);
}

PartMachiningPref DecodePartMachiningPref(const uint8_t in[kPartMachiningPrefBytes]) {
  PartMachiningPref p{};
  p.tolerance = GetLEDouble(in);
  p.millCRCMode = GetLE32(in + 8);
  p.latheCRCMode = GetLE32(in + 12);
  std::memcpy(p.flags, in + 16, 3);
  return p;
}

void ReadMachiningPrefRecord(MachiningPref& out) {
  out = DefaultMachiningPref();
  const std::vector<uint8_t> defaults(out.bytes, out.bytes + kMachiningPrefSize);
  Handle h = FindOrMakeUserRecord(UnitType(), kMachiningPrefId, defaults,
                                  PartUnitsInches() ? "MachiningPref.Eng" : "MachiningPref.Met");
  if (h && *h && GetHandleSize(h) == kMachiningPrefSize) std::memcpy(out.bytes, *h, kMachiningPrefSize);
}

void ReadPartMachiningPrefRecord(PartMachiningPref& out) {
  out = DefaultPartMachiningPref();
  Handle h = PartMachiningDefaultsRecord();
  if (h && *h && size_t(GetHandleSize(h)) == kPartMachiningPrefBytes)
    out = DecodePartMachiningPref(reinterpret_cast<const uint8_t*>(*h));
}

void InstallMachiningPrefLoaders() {
  SetMachiningPrefLoader(ReadMachiningPrefRecord);
  SetPartMachiningPrefLoader(ReadPartMachiningPrefRecord);
  SetPartMachiningPrefStorer(StoreExistingPartMachiningPref);
}

void StoreExistingPartMachiningPref(const PartMachiningPref& prefs) {
  if (refnums.userDefaultsRefNum < 1) return;
  {
    CResFileSaver keep(true);
    Handle h = GetUserDefaultsRes(UnitType(), kPartMachiningPrefId);
    if (!h || !*h || size_t(GetHandleSize(h)) != kPartMachiningPrefBytes) return;
    // The record must hold the new bytes before StorePartMachiningPref runs, because that function
    // takes no settings and reads them back from this record.
    EncodePartMachiningPref(prefs, reinterpret_cast<uint8_t*>(*h));
    ChangedResource(h);
  }
  StorePartMachiningPref();
}

void ApplyPartMachiningPref() {
  if (!rPart.open) return;
  // The part's file is made current by its family; the caller's current file comes back.
  CResFileSaver keep(true);
  PartMachiningPref defaults;
  ReadPartMachiningPrefRecord(defaults);
  Handle copy = GetDocRes(kMPrf, PartCopyId(), true);
  // A copy longer than 19 bytes passes this test, and only its first 19 are used below.
  if (copy && (!*copy || size_t(GetHandleSize(copy)) < kPartMachiningPrefBytes)) {
    // A short copy cannot be read: it is replaced as if the part had none.
    RemoveResHandle(copy, false);
    copy = nullptr;
  }
  if (!copy) {
    MachiningPref choices;
    LoadMachiningPref(choices);
    const int32_t first = GetLE32(choices.bytes);
    const int32_t second = GetLE32(choices.bytes + 4);
    // A choice of 3 leaves the default setting alone: choices 3 and 1 keep millCRCMode and set
    // latheCRCMode to 1.
    if (first != 3) defaults.millCRCMode = first;
    if (second != 3) defaults.latheCRCMode = second;
    const std::vector<uint8_t> bytes = PartBytes(defaults);
    if (PtrToHand(bytes.data(), &copy, Size(bytes.size())) != noErr) return;
    AddDocResCk(copy, kMPrf, PartCopyId(), "MachiningPref");
    // IsResourceHandle tells whether the add took the handle; if not, the block still belongs to
    // this function and is freed.
    if (!IsResourceHandle(copy)) {
      DisposeHandle(copy);
      return;
    }
    SetPartChanged(true);
  }
  Handle record = PartMachiningDefaultsRecord();
  if (!record || !*record || size_t(GetHandleSize(record)) != kPartMachiningPrefBytes) return;
  // Both blocks have the same 19-byte layout, so the bytes are copied without decoding. The
  // defaults were read earlier, before this overwrites them.
  std::memcpy(*record, *copy, kPartMachiningPrefBytes);
  DeferChangedResource('e', record);
}

void StorePartMachiningPref() {
  if (!rPart.open) return;
  CResFileSaver keep(true);
  Handle copy = GetDocRes(kMPrf, PartCopyId(), true);
  if (!copy || !*copy) return;
  PartMachiningPref defaults;
  ReadPartMachiningPrefRecord(defaults);
  std::vector<uint8_t> bytes = PartBytes(defaults);
  // A copy of another size, shorter or longer, is brought to 19 bytes; when that fails, the
  // function returns without marking the part changed.
  if (size_t(GetHandleSize(copy)) != bytes.size()) {
    SetHandleSize(copy, Size(bytes.size()));
    if (MemError() != noErr || size_t(GetHandleSize(copy)) != bytes.size()) return;
  }
  std::memcpy(*copy, bytes.data(), bytes.size());
  ChangedResource(copy);
  SetPartChanged(true);
}

bool IsFixedPrefOn() { return true; }
