#pragma once
// Puts the current CS number back on every way out of a scope that sets it for a while (geometry
// is made in the current CS).
#include "geometry/coord_systems.h"

class RestoreCurrentCS {
 public:
  RestoreCurrentCS() : saved_(GetCurCS()) {}
  ~RestoreCurrentCS() {
    if (GetCurCS() == saved_) return;
    if (saved_ == 0) DeselectCurCS();  // there was none
    else SetCurCS(saved_, false);
  }
  RestoreCurrentCS(const RestoreCurrentCS&) = delete;
  RestoreCurrentCS& operator=(const RestoreCurrentCS&) = delete;

 private:
  int16_t saved_;
};
