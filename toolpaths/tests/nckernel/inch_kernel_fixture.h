#pragma once
// A kernel test in an inch part, the kernel's tolerances set for it; the unit setting is put
// back afterwards.
#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "toolpaths/nckernel/tolerances.h"

class InchKernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = PartUnitsInches();
    SetPartUnits(true);
    NC_SetTolerances();
  }
  void TearDown() override {
    SetPartUnits(saved_);
    NC_SetTolerances();
  }
  bool saved_ = true;
};
