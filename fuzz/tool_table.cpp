// The part's tool table ('tcel' 0) and its tools ('tool' resources) on arbitrary contents:
// opening, saving and opening again must stay inside the stored data whatever it holds. A
// table that opens gives each tool number with a tool a cell of its own and a tool object of
// its own; saved and opened again it is the same table with the same tools. A table refused as
// damaged opens without tools, and a save writes over neither the table nor the tools.
//
// Input: a mode byte (low two bits: 0 no table, 1 a table of 2,000 bytes, 2 a table as long as
// the next byte says, 3 a table one byte too long), a byte giving a count of (uint16 tool
// number modulo 1,000, uint16 entry) pairs set in the table, the pairs, then 'tool' resources
// 0, 1, ... each led by its uint16 length.
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_part.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace QVTools;

namespace {

int16_t gRef = -1;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}


void Put(ResType type, int16_t id, const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  addresource(h, type, id, "");
}

// Every resource of a type, by id, byte for byte.
std::map<int16_t, std::string> Stored(ResType type) {
  std::map<int16_t, std::string> out;
  const int16_t n = CountResInFile(gRef, type);
  for (int16_t i = 1; i <= n; ++i) {
    Handle h = nullptr;
    if (GetIndResFromFile(gRef, type, i, true, &h) != noErr || !h) continue;
    int16_t id = 0;
    ResType t = 0;
    GetResInfo(h, &id, &t, nullptr);
    out[id] = std::string(*h, size_t(GetHandleSize(h)));
    ReleaseResource(h);
  }
  return out;
}

// The archive text of each tool number's tool, checking on the way that numbers with a tool
// each have a cell and an object of their own.
std::map<int32_t, std::wstring> ToolTexts() {
  std::map<int32_t, std::wstring> texts;
  std::set<int32_t> cells;
  std::set<const QV_MarskTool*> objects;
  for (int32_t n = 0; n < kToolTableEntries; ++n) {
    if (GetToolTableStatus(n) == 0) continue;
    Check(cells.insert(GetToolCellIndex(n)).second);
    const QV_MarskTool* t = GetTool(n);
    if (!t) continue;
    Check(objects.insert(t).second);
    Check(t->GetCell() == n);
    std::wstring text;
    std::string error;
    Check(WriteToolArchive({{t->GetCellIndex(), t}}, text, error) == 0);
    texts[n] = text;
  }
  return texts;
}

// Start every input from an empty part.
void Clean() {
  DisposeToolCellList();
  RemoveAllResInFile(gRef, FourCC("tcel"));
  RemoveAllResInFile(gRef, FourCC("tool"));
  UpdateResFile(gRef);
}

void Reopen() {
  UpdateResFile(gRef);
  DisposeToolCellList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gRef < 0) {
    gRef = OpenScratchPartDocument("kv-fuzz-tools");
    SetWindowlessInstance(true);  // no default tools file
  }
  UseResFile(gRef);
  const ResType kTcel = FourCC("tcel"), kTool = FourCC("tool");
  FuzzInput in{data, size};
  const uint8_t mode = in.u8() & 3;
  std::string table(size_t(kToolTableEntries) * 2, '\0');
  if (mode == 2) table.resize(in.u8());
  if (mode == 3) table.push_back('\x01');
  for (uint8_t pairs = in.u8(); pairs > 0; --pairs) {
    const size_t n = in.u16() % kToolTableEntries;
    const uint16_t e = in.u16();
    if (2 * n + 1 >= table.size()) continue;
    table[2 * n] = char(e & 0xFF);
    table[2 * n + 1] = char(e >> 8);
  }
  if (mode != 0) Put(kTcel, 0, table);
  for (int16_t id = 0; in.left > 0 && id < 64; ++id) {
    const std::vector<uint8_t> b = in.block();
    Put(kTool, id, std::string(b.begin(), b.end()));
  }
  UpdateResFile(gRef);
  const std::map<int16_t, std::string> tcelBefore = Stored(kTcel), toolsBefore = Stored(kTool);

  // What the reader must refuse, worked out here: a table of another size. Two tool numbers with
  // a status naming one cell open, each with a cell of its own (checked below).
  const bool refused = mode != 0 && table.size() != size_t(kToolTableEntries) * 2;
  std::vector<std::string> unreadable;
  for (const auto& [id, bytes] : toolsBefore) {
    ToolListIn read;
    std::string error;
    if (ReadToolArchiveBytes(bytes.data(), bytes.size(), read, error) != 0) unreadable.push_back(bytes);
  }

  const bool opened = LoadToolCellList();
  Check(!refused || !opened);
  const std::vector<uint16_t> entries = CopyToolCellList();
  std::set<int> named;
  for (uint16_t e : entries)
    if ((e >> 14) != 0) Check(named.insert(e & 0x3FFF).second);
  const std::map<int32_t, std::wstring> texts = ToolTexts();
  // Everything written, as a change to the table and to every tool would write it.
  SetToolTableChanged(true);
  SetToolStoreChanged(true);
  SaveToolCellList();
  Reopen();
  if (refused) {
    Check(Stored(kTcel) == tcelBefore);
    Check(Stored(kTool) == toolsBefore);
    Clean();
    return 0;
  }
  // An unreadable tool is kept byte for byte; the table and every tool read are the same.
  const std::map<int16_t, std::string> toolsAfter = Stored(kTool);
  for (const std::string& bytes : unreadable) {
    bool kept = false;
    for (const auto& [id, b] : toolsAfter) kept = kept || b == bytes;
    Check(kept);
  }
  LoadToolCellList();
  Check(CopyToolCellList() == entries);
  Check(ToolTexts() == texts);
  Clean();
  return 0;
}
