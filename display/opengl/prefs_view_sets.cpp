/*
 * Answers four storage messages by copying fixed-size records between the caller's buffer and
 * either the part's custom data or the settings store. The part's entries are kept as raw bytes
 * under a key chosen by selector, the settings entries as hex text under the caller's identifier.
 * An answer of 0 means done and 1 means refused or failed. Loads build and check the record in a
 * local buffer before the caller's memory is written.
 */
#include "display/opengl/prefs_view_sets.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "platform/settings.h"
#include "services/log.h"

const char* const kViewSetCustomDataKeys[9] = {"MVPUIDS", "MVPIVS1", "MVPIVS2", "MVPIVS3", "MVPIVS4",
                                               "MVPCVS1", "MVPCVS2", "MVPCVS3", "MVPCVS4"};

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Any selector but 0 gets the view-set size, so callers first let ViewSetCustomDataKey reject
// unknown selectors.
size_t RecordSize(int32_t selector) { return selector == 0 ? kViewSetIdBlockSize : kViewSetRecordSize; }

// A whole record of its kind: the identifier block by size, a view set by size and its own
// version and size fields.
bool IsWholeRecord(const std::vector<uint8_t>& bytes, size_t size, bool isSet) {
  // The size is tested first, as the two fields below read the first 8 bytes.
  if (bytes.size() != size) return false;
  return !isSet || (Le32(bytes.data()) == 1 && Le32(bytes.data() + 4) == kViewSetRecordSize);
}

// An identifier as the settings store names it: the text within its 64-byte field.
std::string IdentifierText(const void* p) {
  // At most 63 characters are read, so a field without a terminator is cut there.
  const char* s = static_cast<const char*>(p);
  return std::string(s, strnlen(s, 63));
}

// Lower case only, the digits that message 8203 writes; a capital makes the load fail.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const char* ViewSetCustomDataKey(int32_t selector) {
  if (selector == 0) return kViewSetCustomDataKeys[0];
  if (selector >= 1 && selector <= 4) return kViewSetCustomDataKeys[selector];
  // The second group starts at entry 5: selector 21 gives 5 and 24 gives 8.
  if (selector >= 21 && selector <= 24) return kViewSetCustomDataKeys[selector - 21 + 5];
  return nullptr;
}

bool PrefsModuleViewSetMessage(int32_t message, int64_t argument, void* data, int64_t* result) {
  int64_t answer = 0;
  switch (message) {
    case 8199: {
      const char* key = ViewSetCustomDataKey(int32_t(argument));
      if (key == nullptr || data == nullptr) {
        answer = 1;
        break;
      }
      const auto* p = static_cast<const uint8_t*>(data);
      // The length comes from the selector alone, so the caller's buffer must hold 262 bytes for
      // selector 0 and 32,951 for the others.
      SetPartCustomData(key, std::vector<uint8_t>(p, p + RecordSize(int32_t(argument))));
      break;
    }
    case 8200: {
      const int32_t selector = int32_t(argument);
      const char* key = ViewSetCustomDataKey(selector);
      std::vector<uint8_t> bytes;
      if (key == nullptr || data == nullptr || !GetPartCustomData(key, bytes)) {
        answer = 1;
        break;
      }
      if (!IsWholeRecord(bytes, RecordSize(selector), selector != 0)) {
        KvLogInfo("view sets: the part's \"%s\" entry is not a whole record (%zu bytes); its defaults stay", key,
                  bytes.size());
        answer = 1;
        break;
      }
      std::memcpy(data, bytes.data(), bytes.size());
      break;
    }
    case 8203: {
      if (argument == 0 || data == nullptr) {
        answer = 1;
        break;
      }
      static const char kDigits[] = "0123456789abcdef";
      const auto* p = static_cast<const uint8_t*>(data);
      std::string text(2 * kViewSetRecordSize, '0');
      for (size_t i = 0; i < kViewSetRecordSize; ++i) {
        text[2 * i] = kDigits[p[i] >> 4];
        text[2 * i + 1] = kDigits[p[i] & 15];
      }
      // The argument carries the address of the identifier, not a number.
      const std::string id = IdentifierText(reinterpret_cast<const void*>(argument));
      answer = SettingsWriteString(kViewSetStoreKey, id.c_str(), text.c_str()) == SettingsStatus::ok ? 0 : 1;
      break;
    }
    case 8204: {
      // Failure is assumed first: each early break below answers 1 with the caller's record
      // unchanged.
      answer = 1;
      if (argument == 0 || data == nullptr) break;
      const std::string id = IdentifierText(reinterpret_cast<const void*>(argument));
      SettingsStatus status = SettingsStatus::ok;
      const std::string text = SettingsReadString(kViewSetStoreKey, id.c_str(), "", &status);
      if (status != SettingsStatus::ok || text.size() != 2 * kViewSetRecordSize) break;
      std::vector<uint8_t> bytes(kViewSetRecordSize);
      bool ok = true;
      for (size_t i = 0; ok && i < kViewSetRecordSize; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        ok = hi >= 0 && lo >= 0;
        // After a bad digit this byte is meaningless, but `ok` is already false and the buffer is
        // dropped.
        bytes[i] = uint8_t(hi * 16 + lo);
      }
      if (!ok || !IsWholeRecord(bytes, kViewSetRecordSize, true)) break;
      std::memcpy(data, bytes.data(), bytes.size());
      answer = 0;
      break;
    }
    default:
      // An unknown message leaves *result alone, and the module's entry then answers 0.
      return false;
  }
  if (result) *result = answer;
  return true;
}
