// The stored operation table and process groups on arbitrary contents: loading, group upkeep,
// opening a group, reading every operation, compaction and saving must stay inside the stored
// data whatever it holds, and a table that loads keeps every live entry inside its records,
// each on a record of its own.
//
// Input: int16 group id, then three blocks each led by a uint16 length ('ops ', 'prcs', 'pcst';
// 'pcsx' takes the 'pcst' bytes reversed), then pairs of uint16 (operation, entry) for 'ocel';
// an odd final byte makes 'ocel' one byte short.
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_part.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int16_t gRef = -1;

void Put(const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) {
  if (Handle old = Get1Resource(FourCC(type), id)) {
    RemoveResource(old);
    DisposeHandle(old);
  }
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  addresource(h, FourCC(type), id, "");
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (gRef < 0) {
    gRef = OpenScratchPartDocument("kv-fuzz-ops");
  }
  UseResFile(gRef);
  FuzzInput in{data, size};
  const int16_t group = int16_t(in.u16());
  // Large record counts come from repeating the block, so a short input can reach them.
  std::vector<uint8_t> ops = in.block();
  std::vector<uint8_t> prcs = in.block();
  std::vector<uint8_t> pcst = in.block();
  std::vector<uint8_t> pcsx(pcst.rbegin(), pcst.rend());
  std::vector<uint8_t> ocel(kOpListBytes, 0);
  while (in.left >= 4) {
    const uint16_t op = in.u16() % kOpListEntries;
    const uint16_t entry = in.u16();
    ocel[2 * op] = uint8_t(entry);
    ocel[2 * op + 1] = uint8_t(entry >> 8);
  }
  if (in.left == 1) ocel.pop_back();
  Put("ocel", 0, ocel);
  Put("ops ", 0, ops);
  Put("prcs", group, prcs);
  Put("pcst", group, pcst);
  Put("pcsx", group, pcsx);

  if (LoadOpList()) {
    const OpListState& st = GetOpListState();
    std::vector<bool> named(size_t(st.slotCount), false);
    for (int16_t op = 1; op <= kMaxOps; ++op) {
      if (GetOpStoredStatus(op) == 0) continue;
      const int16_t slot = GetOpDataIndex(op);
      if (slot < 0 || slot >= st.slotCount || named[size_t(slot)]) __builtin_trap();
      named[size_t(slot)] = true;
    }
    ResetProcessGroups();
    OpenProcessGroup(group);
    trOpInfo info;
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (GetOpStoredStatus(op) != 0) GetOpInfo(&info, op);
    SaveProcessGroup();
    PruneProcessResources();
    CompactOpSlots();
    SaveOpList();
  }
  DisposeOpList();
  DisposeProcessList();
  DisposeProcessGroups();
  // Start every input from an empty part.
  for (const char* t : {"ocel", "ops ", "prcs", "pcst", "pcsx", "pshp"}) {
    ResType type;
    std::memcpy(&type, t, 4);
    RemoveAllResInFile(gRef, type);
  }
  return 0;
}
