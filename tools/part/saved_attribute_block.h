#pragma once
// The 'stab' block of a tool's saved attributes: consecutive records read and written from bytes
// with their length. Kept apart from the attribute store so that a reader of untrusted tool
// files can be driven alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One 'stab' record: a 40-byte header (32-bit type, 32-byte NUL-terminated name, 32-bit value
// length) and the value.
struct SavedAttribute {
  int32_t type = 0;
  std::string name;
  std::vector<uint8_t> value;
};
inline constexpr size_t kSavedAttHeaderSize = 40;

// The records of a 'stab' block in order. The walk stops at a record whose header or value
// does not fit in the block, or whose length is negative; what was read before it is kept and
// *damaged (when given) is set. A name without its NUL is cut at 31 characters.
std::vector<SavedAttribute> ParseSavedAttributes(const uint8_t* data, size_t size,
                                                 bool* damaged = nullptr);
void AppendSavedAttribute(std::vector<uint8_t>& block, const SavedAttribute& att);

