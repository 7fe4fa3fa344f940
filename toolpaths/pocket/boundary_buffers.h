#pragma once
// The boundary buffers of a pocket run: five region-set slots and one extra region that the
// boundary builder fills from the process geometry (slot 1 the selection's regions, slot 2 the
// regions to keep away from, slot 3 the pocket regions, slot 4 bounding regions).
#include <memory>

class CPathRgn;
class trPockShapes;

struct BoundaryBuffers {
  std::unique_ptr<trPockShapes> slots[5];
  std::unique_ptr<CPathRgn> extra;

  BoundaryBuffers();
  // Renews the slots asked for (RenewPathBuffers); the others stay empty.
  BoundaryBuffers(bool slot0, bool slot1, bool slot2, bool slots34, bool extra_record);
  ~BoundaryBuffers();
  BoundaryBuffers(const BoundaryBuffers&) = delete;
  BoundaryBuffers& operator=(const BoundaryBuffers&) = delete;
};

// Replaces each chosen slot with a new empty region set on a new temporary path, releasing what
// was there: the first flag slot 0, the second slot 1, the third slot 2, the fourth slots 3 and
// 4 together, the fifth the extra region.
void RenewPathBuffers(BoundaryBuffers& buffers, bool slot0, bool slot1, bool slot2, bool slots34,
                      bool extra_record);
