/*
 * Packs a value and two short strings into a byte record, reads it back and sets the strings.
 * Sizing and writing measure text with the same helper, so a buffer of the computed size holds
 * what is written.
 */
#include "pathdata/elements/named_record.h"

#include <cstring>
#include <initializer_list>

#include "geometry/le_codec.h"

namespace {

size_t FieldLen(const char* s) { return strnlen(s, 31); }

void CopyField(char (&field)[32], const char* text, size_t n) {
  if (n > 31) n = 31;
  std::memcpy(field, text, n);
  // Zeroing the tail terminates the text and leaves nothing of a longer earlier one behind.
  std::memset(field + n, 0, sizeof field - n);
}

}  // namespace

int32_t NamedRecordSize(const NamedRecord& rec) {
  return kNamedRecordFrame + int32_t(FieldLen(rec.name) + FieldLen(rec.text));
}

uint8_t* WriteNamedRecord(const NamedRecord& rec, uint8_t* dst) {
  lecodec::PutI32(dst, 1);
  lecodec::PutI32(dst + 4, rec.value);
  uint8_t* p = dst + 8;
  for (const char* s : {rec.name, rec.text}) {
    const size_t n = FieldLen(s);
    std::memcpy(p, s, n);
    p[n] = 0;
    p += n + 1;
  }
  return p;
}

const uint8_t* ReadNamedRecord(NamedRecord& rec, const uint8_t* src, size_t len) {
  rec = NamedRecord{};
  if (src == nullptr || len < size_t(kNamedRecordFrame)) return src;
  // A local record is filled first, so a failure in the second string leaves rec empty rather than
  // half read.
  NamedRecord out;
  out.value = lecodec::GetI32(src + 4);
  // With name "AB" and an empty text, at goes from 8 to 11 to 12: the frame of 10 plus 2.
  size_t at = 8;
  for (char(*field)[32] : {&out.name, &out.text}) {
    const void* nul = at < len ? std::memchr(src + at, 0, len - at) : nullptr;
    if (nul == nullptr) return src;
    const size_t n = size_t(static_cast<const uint8_t*>(nul) - (src + at));
    CopyField(*field, reinterpret_cast<const char*>(src + at), n);
    at += n + 1;
  }
  rec = out;
  return src + at;
}

void SetNamedRecordName(NamedRecord& rec, const char* text) {
  CopyField(rec.name, text ? text : "", text ? FieldLen(text) : 0);
}

void SetNamedRecordText(NamedRecord& rec, const char* text) {
  CopyField(rec.text, text ? text : "", text ? FieldLen(text) : 0);
}
