// The solid table's readers on arbitrary bytes of known length: the group block and solid list
// ('VSol', 'slst') and the info list ('sinf', both forms). Each reader gets exactly its range in
// a buffer of its own size; it must refuse what does not hold together, never crash or read
// past it, and leave its outputs untouched when it refuses. What it accepts writes back to the
// same bytes.
//
// Input: one byte of mode, then three length-prefixed (16-bit) blocks: group block, list, info.
// Mode bit 0 makes the list exactly as long as the group block's count asks, so the record
// decoding is reached beyond the size check that random bytes almost always fail.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_records.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::unique_ptr<uint8_t[]> Exact(const std::vector<uint8_t>& b) {
  std::unique_ptr<uint8_t[]> p(new uint8_t[b.size() + 1]);
  if (!b.empty()) std::memcpy(p.get(), b.data(), b.size());
  return p;
}

void Tables(std::vector<uint8_t> groups, std::vector<uint8_t> list, bool fit) {
  if (fit && groups.size() == kSolidGroupBlockSize) {
    int32_t count = 0;
    std::memcpy(&count, groups.data() + kSolidGroupRecSize + 1, 4);
    if (count >= 0 && count < 64) list.resize((size_t(count) + 1) * kSolidRecSize);
  }
  auto g = Exact(groups);
  auto l = Exact(list);
  SolidGroupRec out[2];
  out[1].count = -7;
  std::vector<SolidRec> records(1);
  if (!DecodeSolidTableBlocks(g.get(), groups.size(), l.get(), list.size(), out, records, nullptr)) {
    Check(out[1].count == -7 && records.size() == 1);
    return;
  }
  Check(records.size() == size_t(out[1].count) + 1);
  Check(out[1].lowestFree >= 1 && out[1].lowestFree <= out[1].count + 1);
  Check(EncodeSolidList(records) == list);
}

void Info(const std::vector<uint8_t>& block, bool old) {
  auto b = Exact(block);
  SolidInfoList l;
  if (old)
    ReadSolidInfoListOld(l, b.get(), block.size());
  else
    ReadSolidInfoList(l, b.get(), block.size());
  if (l.count() == 0) return;
  // Accepted: written and read again, the same entries come back.
  const std::vector<uint8_t> again = old ? WriteSolidInfoListOld(l) : WriteSolidInfoList(l);
  SolidInfoList back;
  if (old)
    ReadSolidInfoListOld(back, again.data(), again.size());
  else
    ReadSolidInfoList(back, again.data(), again.size());
  Check(back.count() == l.count());
  for (int32_t i = 0; i < l.count(); ++i) {
    // The older form keeps only the low word of a converted id, so only the current form keeps
    // ids through a round trip.
    if (!old) Check(back.entries[size_t(i)].bodyId == l.entries[size_t(i)].bodyId);
    Check(back.entries[size_t(i)].name == l.entries[size_t(i)].name);
    Check(back.entries[size_t(i)].opData == l.entries[size_t(i)].opData);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const uint8_t mode = in.u8();
  std::vector<uint8_t> groups = in.block();
  std::vector<uint8_t> list = in.block();
  std::vector<uint8_t> info = in.block();
  Tables(groups, list, mode & 1);
  Info(info, mode & 2);
  return 0;
}
