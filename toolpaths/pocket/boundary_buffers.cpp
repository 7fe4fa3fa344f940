#include "toolpaths/pocket/boundary_buffers.h"

#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"

namespace {

void Renew(std::unique_ptr<trPockShapes>& slot) {
  auto fresh = std::make_unique<trPockShapes>();
  fresh->open_path();
  if (slot) slot->clear();
  slot = std::move(fresh);
}

}  // namespace

BoundaryBuffers::BoundaryBuffers() = default;

BoundaryBuffers::BoundaryBuffers(bool slot0, bool slot1, bool slot2, bool slots34, bool extra_record) {
  RenewPathBuffers(*this, slot0, slot1, slot2, slots34, extra_record);
}

BoundaryBuffers::~BoundaryBuffers() {
  for (auto& slot : slots)
    if (slot) slot->clear();
}

void RenewPathBuffers(BoundaryBuffers& buffers, bool slot0, bool slot1, bool slot2, bool slots34,
                      bool extra_record) {
  if (slot0) Renew(buffers.slots[0]);
  if (slot1) Renew(buffers.slots[1]);
  if (slot2) Renew(buffers.slots[2]);
  if (slots34) {
    Renew(buffers.slots[3]);
    Renew(buffers.slots[4]);
  }
  if (extra_record) buffers.extra = std::make_unique<CPathRgn>();
}
