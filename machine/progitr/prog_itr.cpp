#include "machine/progitr/prog_itr.h"

ProgItr::ProgItr(int32_t flowCount) : impl_(std::make_unique<impl>()) {
  if (flowCount <= 0) return;
  impl_->flows.resize(static_cast<size_t>(flowCount));
  for (int32_t i = 0; i < flowCount; ++i) impl_->flows[static_cast<size_t>(i)].flow_number = i + 1;
}

ProgItr::~ProgItr() = default;

int32_t ProgItr::flow_count() const { return static_cast<int32_t>(impl_->flows.size()); }

FlowInfo* ProgItr::flow_info(int32_t n) {
  if (n < 1 || n > flow_count()) return nullptr;
  return &impl_->flows[static_cast<size_t>(n - 1)];
}
