/*
 * Converts a tool's saved attributes between a byte block and a list of records, checking each
 * length against the bytes left before reading.
 */
#include "tools/part/saved_attribute_block.h"

#include <algorithm>
#include <cstring>

#include "geometry/le_codec.h"

namespace {
constexpr size_t kNameField = 32;
}  // namespace

std::vector<SavedAttribute> ParseSavedAttributes(const uint8_t* data, size_t size, bool* damaged) {
  std::vector<SavedAttribute> out;
  if (damaged) *damaged = false;
  size_t pos = 0;
  while (data && pos < size) {
    if (size - pos < kSavedAttHeaderSize) {
      if (damaged) *damaged = true;
      break;
    }
    const uint8_t* rec = data + pos;
    const int32_t length = lecodec::GetI32(rec + 36);
    // The header check above keeps this subtraction from wrapping below zero. In a 50-byte block
    // the first record may have a value of 10 bytes; 11 marks it damaged.
    if (length < 0 || size_t(length) > size - pos - kSavedAttHeaderSize) {
      if (damaged) *damaged = true;
      break;
    }
    SavedAttribute att;
    att.type = lecodec::GetI32(rec);
    const char* name = reinterpret_cast<const char*>(rec + 4);
    att.name.assign(name, strnlen(name, kNameField - 1));
    att.value.assign(rec + kSavedAttHeaderSize, rec + kSavedAttHeaderSize + length);
    out.push_back(std::move(att));
    pos += kSavedAttHeaderSize + size_t(length);
  }
  return out;
}

void AppendSavedAttribute(std::vector<uint8_t>& block, const SavedAttribute& att) {
  uint8_t header[kSavedAttHeaderSize] = {};
  lecodec::PutI32(header, att.type);
  // The header starts zeroed and at most 31 characters are copied, so the name field always ends
  // in a NUL.
  std::memcpy(header + 4, att.name.data(), std::min(att.name.size(), kNameField - 1));
  lecodec::PutI32(header + 36, int32_t(att.value.size()));
  block.insert(block.end(), header, header + kSavedAttHeaderSize);
  block.insert(block.end(), att.value.begin(), att.value.end());
}

