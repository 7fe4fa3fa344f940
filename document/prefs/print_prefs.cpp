/*
 * Moves the print settings between the stored 19-byte record and one live copy in memory. Showing
 * loads the record into gLive, the getters and setters work on gLive alone, and storing encodes
 * gLive back into the record. Changes made through the setters therefore stay in memory until
 * StorePrintPrefs runs, and that needs a record which an earlier show or load has made.
 */
#include "document/prefs/print_prefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/partio/defaults_store.h"
#include "document/prefs/pref_resources.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "services/res_access.h"

namespace {

const ResType kEngV = FourCC("EngV");
PrintPrefs gLive;


std::vector<uint8_t> Bytes(const PrintPrefs& p) {
  std::vector<uint8_t> b(kPrintPrefsBytes);
  EncodePrintPrefs(p, b.data());
  return b;
}

// The record of the user defaults file, grown to its full size when short (the missing bytes
// take the defaults); made when missing. Null without a user defaults file.
Handle PrintRecord(bool make) {
  if (refnums.userDefaultsRefNum < 1) return nullptr;
  // The file families leave their file current; the caller's current file comes back.
  CResFileSaver keep(true);
  Handle h = GetUserDefaultsRes(kEngV, kPrintPrefsId);
  if (!h) {
    if (!make) return nullptr;
    Handle n = BytesToHandle(Bytes(PrintPrefs{}));
    if (!n) return nullptr;
    AddUserDefaultsResCk(n, kEngV, kPrintPrefsId, "Print Prefs");
    if (!IsResourceHandle(n)) {
      DisposeHandle(n);
      return nullptr;
    }
    return n;
  }
  // An empty handle counts as size 0, so all its fields come from the defaults.
  const size_t size = *h ? size_t(GetHandleSize(h)) : 0;
  if (size < kPrintPrefsBytes) {
    // The old bytes are decoded before the resize, since SetHandleSize may move the block. A
    // 10-byte record keeps geometry and solid, while radio and the fields after it take their
    // defaults.
    const std::vector<uint8_t> grown =
        Bytes(DecodePrintPrefs(size ? reinterpret_cast<const uint8_t*>(*h) : nullptr, size));
    SetHandleSize(h, Size(kPrintPrefsBytes));
    if (MemError() != noErr || size_t(GetHandleSize(h)) != kPrintPrefsBytes) return nullptr;
    std::memcpy(*h, grown.data(), kPrintPrefsBytes);
    ChangedResource(h);
    KvLogInfo("the print preferences record held %zu bytes: grown with the defaults", size);
  }
  return h;
}

}  // namespace

void EncodePrintPrefs(const PrintPrefs& p, uint8_t out[kPrintPrefsBytes]) {
  PutLE32(out, p.geometry);
  PutLE32(out + 4, p.solid);
  PutLE32(out + 8, p.radio);
  PutLE32(out + 12, p.fourth);
  PutLE16(out + 16, p.popUp);
  out[18] = p.picture;
}

PrintPrefs DecodePrintPrefs(const uint8_t* in, size_t size) {
  PrintPrefs p;
  if (!in) return p;
  // A field is read only when it lies wholly inside size; a partly stored one keeps its default.
  if (size >= 4) p.geometry = GetLE32(in);
  if (size >= 8) p.solid = GetLE32(in + 4);
  if (size >= 12) p.radio = GetLE32(in + 8);
  if (size >= 16) p.fourth = GetLE32(in + 12);
  if (size >= 18) p.popUp = GetLE16(in + 16);
  if (size >= 19) p.picture = in[18];
  if (p.popUp < 0) p.popUp = 65;
  return p;
}

PrintPrefs LoadPrintPrefs() {
  Handle h = PrintRecord(true);
  if (!h || !*h) return PrintPrefs{};
  auto* b = reinterpret_cast<uint8_t*>(*h);
  const PrintPrefs p = DecodePrintPrefs(b, kPrintPrefsBytes);
  // Decoding corrected only the returned copy, so the 65 is also written into the record here.
  if (GetLE16(b + 16) < 0) {
    PutLE16(b + 16, p.popUp);
    ChangedResource(h);
  }
  return p;
}

void StorePrintPrefs() {
  Handle h = PrintRecord(false);
  if (!h || !*h) return;
  EncodePrintPrefs(gLive, reinterpret_cast<uint8_t*>(*h));
  MarkDlogDefaultsChanged(kPrintPrefsId, h);
}

void ShowPrintPrefs() { gLive = LoadPrintPrefs(); }

int32_t GetGeometryPrintSetting() { return gLive.geometry; }
void SetGeometryPrintSetting(int32_t v) { gLive.geometry = v; }
int32_t GetSolidPrintSetting() { return gLive.solid; }
void SetSolidPrintSetting(int32_t v) { gLive.solid = v; }
int32_t GetPrintRadioSetting() { return gLive.radio; }
void SetPrintRadioSetting(int32_t v) { gLive.radio = v; }
int32_t GetPrintFourthSetting() { return gLive.fourth; }
void SetPrintFourthSetting(int32_t v) { gLive.fourth = v; }
int32_t GetPrintPopUpSetting() { return gLive.popUp; }
// The value is narrowed to 16 bits with no range check; a negative one is stored as it is and
// reads as 65 at the next load.
void SetPrintPopUpSetting(int32_t v) { gLive.popUp = int16_t(v); }
int32_t GetPrintPictureSetting() { return gLive.picture; }
// Only the low byte is kept: 256 reads back as 0.
void SetPrintPictureSetting(int32_t v) { gLive.picture = uint8_t(v); }
void ResetPrintSettings() { gLive = PrintPrefs{}; }
