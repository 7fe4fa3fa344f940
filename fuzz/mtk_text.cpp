// The machine definition reader on arbitrary text. Whatever it reads it must stay inside the
// data, and a definition it accepts must write, read back equal and write the same bytes again.
#include "machine/def/mach_def.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMachDef def;
  if (!def.read_from_buffer(data, size)) return 0;
  std::string first;
  if (!def.write_to_buffer(first)) __builtin_trap();
  CMachDef back;
  if (!back.read_from_buffer(first.data(), first.size())) __builtin_trap();
  if (!(back == def)) __builtin_trap();
  std::string second;
  if (!back.write_to_buffer(second) || second != first) __builtin_trap();
  return 0;
}
