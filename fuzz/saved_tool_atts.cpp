// A tool's saved attributes ('stab') on arbitrary contents: the walk stays inside the block,
// every record it gives fits in what it walked, a name never exceeds 31 characters, and the
// records written out again walk back to the same records without damage.
//
// Input: the block itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/part/saved_attribute_block.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of the exact size, so that a read past the block is caught by the sanitizer.
  std::vector<uint8_t> block(data, data + size);
  bool damaged = false;
  const std::vector<SavedAttribute> recs =
      ParseSavedAttributes(block.empty() ? nullptr : block.data(), block.size(), &damaged);
  size_t walked = 0;
  for (const SavedAttribute& r : recs) {
    Check(r.name.size() <= 31);
    Check(std::memchr(r.name.data(), 0, r.name.size()) == nullptr);
    walked += kSavedAttHeaderSize + r.value.size();
  }
  Check(walked <= size);
  Check(damaged == (walked != size));
  std::vector<uint8_t> again;
  for (const SavedAttribute& r : recs) AppendSavedAttribute(again, r);
  bool damagedAgain = true;
  const std::vector<SavedAttribute> back =
      ParseSavedAttributes(again.empty() ? nullptr : again.data(), again.size(), &damagedAgain);
  Check(!damagedAgain);
  Check(back.size() == recs.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    Check(back[i].type == recs[i].type);
    Check(back[i].name == recs[i].name);
    Check(back[i].value == recs[i].value);
  }
  return 0;
}
