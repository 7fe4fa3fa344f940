// The profile selection record ('pslc') and the marker list stream on arbitrary contents: the
// readers stay inside the data, a record the check accepts reads without fault, a list is read
// only when its entries lie within its bytes, and a list read writes out again to the same bytes.
//
// Input: the bytes as a record, and the same bytes as a marker list.
#include <cstdint>
#include <cstring>
#include <vector>

#include "solids/profiles/profile_marker_list.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of the exact size, so that a read past the data is caught by the sanitizer.
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* p = bytes.empty() ? nullptr : bytes.data();

  size_t pathBlock = 0, markerBlock = 0;
  if (CheckSelectionsRecord(p, bytes.size(), &pathBlock, &markerBlock)) {
    Check(markerBlock == 4 + pathBlock);
    Check(markerBlock + kMarkerListHeaderSize <= size);
  }
  ReadSelections(p, bytes.size());
  ClearMarkerSets(false);

  std::vector<ProfilerMarkerEntry> entries;
  size_t used = 0;
  if (ReadMarkerListStream(p, bytes.size(), entries, &used)) {
    Check(used == MarkerListStreamSize(entries.size()));
    Check(used <= size);
    const std::vector<uint8_t> again = WriteMarkerListStream(entries);
    Check(again.size() == used);
    // Every byte but the leading 1 of each reference (skipped on reading) comes back.
    std::vector<ProfilerMarkerEntry> back;
    Check(ReadMarkerListStream(again.data(), again.size(), back));
    Check(back.size() == entries.size());
    Check(WriteMarkerListStream(back) == again);
  } else {
    Check(entries.empty());
  }
  return 0;
}
