#pragma once
// The program iterator steps every machine flow through its operations, element by element.
// Only its frame is here so far: the flows (numbered from 1) and the working state that the
// element handlers receive. The flows' machine, tool and interpolation state join it with the
// iterator itself.
#include <cstdint>
#include <memory>
#include <vector>

// One machine flow's state while the iterator steps it.
struct FlowInfo {
  int32_t flow_number = 0;  // 1-based, as callers name flows
};

class ProgItr {
 public:
  // The iterator's working state, handed to the element handlers.
  struct impl {
    std::vector<FlowInfo> flows;
  };

  // A machine with flowCount flows (none for 0 or less).
  explicit ProgItr(int32_t flowCount);
  ~ProgItr();
  ProgItr(const ProgItr&) = delete;
  ProgItr& operator=(const ProgItr&) = delete;

  int32_t flow_count() const;
  // The flow of number n, counting from 1; null outside 1 to flow_count().
  FlowInfo* flow_info(int32_t n);
  impl& get_impl() { return *impl_; }

 private:
  std::unique_ptr<impl> impl_;
};
