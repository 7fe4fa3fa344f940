// The face-and-edge list's reader on arbitrary bytes of known length: the records of a stored
// 'psol' or 'pedg' list over a part of four block solids (one of them dormant). It must never
// crash or read past the range; what it keeps names live faces or edges of the kind asked, of
// solids it may take; and what it kept stores and loads again to the same records.
//
// Input: one byte of mode (bit 0 edges, else faces; bit 1 dormant solids too; bit 2 ids made
// small, so that the body's own ids are hit), then the records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/scratch_part.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Setup {
  Setup() {
    OpenScratchPartDocument("kv-face-list");
    bi::InstallTestKit();
    BiLibraryInit();
    BiDatabaseNew();
    BiErrorSilent(1);
    if (!LoadSolidTable()) std::abort();
    for (int i = 0; i < 4; ++i) {
      SolidRec r;
      r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.01 * (i + 1), 0.02, 0.03}));
      r.cs = 1;
      if (AddSolidToList(r, "f") != i + 1) std::abort();
    }
    SetSolidStatus(3, 3);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 1) return 0;
  const int32_t kind = (data[0] & 1) ? kSolidListEdge : kSolidListFace;
  const bool dormant = (data[0] & 2) != 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 4) {
    // Ids below 64 and solids 0 to 5: the records then name real entities often.
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
      bytes[at] &= 7;
      std::memset(&bytes[at + 1], 0, 3);
      bytes[at + 4] &= 63;
      std::memset(&bytes[at + 5], 0, 7);
    }
  }
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());

  CSolidList list;
  list.ClearHighlightFlag();
  list.load_from_bytes(exact.get(), bytes.size(), kind, dormant);
  Check(list.Count(kind) <= int(bytes.size() / 16));
  Check(list.Count(kSolidListFace) + list.Count(kSolidListEdge) == list.Count(9));
  list.ResetIterator(0);
  int32_t solid;
  SolidListItem item;
  while (list.NextEntity(&solid, &item)) {
    Check(solid >= 1 && solid <= 4);
    Check(dormant || solid != 3);
    Check(item.kind == kind);
    const CBiEntity e(static_cast<UBiEntity>(item.tag));
    Check(e.valid() && e.body_id() == GetSolidBiId(solid));
    Check(e.geometry_type() == (kind == kSolidListEdge ? 1 : 2));
  }
  // What was kept comes back whole from its own stored form.
  const std::vector<uint8_t> stored = list.store_to_bytes(kind, true);
  CSolidList again;
  again.ClearHighlightFlag();
  again.load_from_bytes(stored.data(), stored.size(), kind, dormant);
  Check(again.store_to_bytes(kind, true) == stored);
  return 0;
}
