// The profile macro section reader on arbitrary bytes of known length, for the first sections:
// it never reads past the bytes (the buffer is exactly their size), every record's text and
// slots end in a zero within their 16 bytes, a kept line's whole text is at most 254 characters
// and the executable lines are among the records.
//
// Input: the file itself.
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/memory.h"
#include "plugins/macros/macro_file.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  for (int32_t section : {1, 2, 3}) {
    ReadMacroSection(exact.get(), size, section);
    const int32_t count = MacroLineCount();
    Check(count >= 0 && MacroExecutableCount() >= 0 && MacroExecutableCount() <= count);
    Check(GetHandleSize(MacroLineTable()) == Size(count) * Size(sizeof(MacroLine)));
    for (int32_t i = 0; i < count; ++i) {
      MacroLine line;
      std::memcpy(&line, *MacroLineTable() + size_t(i) * sizeof line, sizeof line);
      Check(std::memchr(line.text, 0, sizeof line.text) != nullptr);
      for (const char* slot : line.slots) Check(std::memchr(slot, 0, 16) != nullptr);
      Check(MacroLineText(i).size() <= 254);
    }
  }
  ClearMacroTable();
  return 0;
}
