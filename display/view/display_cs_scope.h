#pragma once
// A display CS made current for one block, the caller's CS and units put back at its end. Made
// without a CS it only keeps the caller's, for a block that changes the display CS as it goes.
#include <cstdint>

#include "display/view/view_matrices.h"

class DisplayCSScope {
 public:
  DisplayCSScope() { saved_ = GetDisplayCS(&modeller_); }
  explicit DisplayCSScope(int16_t cs) {
    saved_ = GetDisplayCS(&modeller_);
    SetDisplayCS(cs, false);
  }
  ~DisplayCSScope() { SetDisplayCS(saved_, modeller_); }
  DisplayCSScope(const DisplayCSScope&) = delete;
  DisplayCSScope& operator=(const DisplayCSScope&) = delete;

 private:
  bool modeller_ = false;
  int16_t saved_ = 0;
};
