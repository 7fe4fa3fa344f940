// The tool archive reader on arbitrary bytes (the UTF-8 text of a carrier): it reads or refuses,
// never crashes, and a refused text hands on no tool. A list it reads is the list it writes:
// written, read back and written again, the text is the same, and every tool keeps its key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/run_mode.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/marsk_tool.h"

using namespace QVTools;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

ToolListOut Out(const ToolListIn& in) {
  ToolListOut out;
  for (const auto& [key, tool] : in) {
    Check(tool != nullptr && tool->GetCellIndex() == key);
    out.emplace(key, tool.get());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvi_SetSilent(1);
  ToolListIn tools;
  std::string error;
  if (ReadToolArchiveBytes(data, size, tools, error) != 0) {
    Check(tools.empty() && !error.empty());
    return 0;
  }
  // What was read must write: a value the writer refused would be lost at the next save.
  std::wstring first;
  Check(WriteToolArchive(Out(tools), first, error) == 0);
  const std::string bytes = ToolTextToUtf8(first);
  ToolListIn back;
  Check(ReadToolArchiveBytes(bytes.data(), bytes.size(), back, error) == 0);
  Check(back.size() == tools.size());
  std::wstring second;
  Check(WriteToolArchive(Out(back), second, error) == 0);
  Check(second == first);
  return 0;
}
