// An operation's modifier stream ("QV-TPT") and a record's selection block on arbitrary
// contents: the readers stay inside the data, a name holds no zero byte, nothing read is larger
// than what was given, and the records written out again read back to the same records.
//
// Input: the stream itself; the same bytes are read as a selection block too.
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/opmods/op_mod_stream.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of the exact size, so that a read past the data is caught by the sanitizer.
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
  const std::vector<OpModRecord> records = DecodeOpMods(p, bytes.size());
  size_t held = 0;
  for (const OpModRecord& r : records) {
    Check(std::memchr(r.name.data(), 0, r.name.size()) == nullptr);
    held += r.name.size() + r.config.size() + r.selection.size();
  }
  Check(held <= size);
  const std::vector<uint8_t> again = EncodeOpMods(records);
  const std::vector<OpModRecord> back = DecodeOpMods(again.data(), again.size());
  Check(back.size() == records.size());
  for (size_t i = 0; i < back.size(); ++i) {
    Check(!back[i].Differs(records[i]));
    Check(back[i].version == records[i].version);
  }
  size_t parts = 0;
  for (const SelectionPart& part : DecodeSelectionParts(p, bytes.size())) {
    Check(!part.bytes.empty());
    parts += 8 + part.bytes.size();
  }
  Check(parts <= size);
  return 0;
}
