#pragma once
// Pattern shift roughing from the remaining stock: how many shifted passes the stock needs.
#include <cstdint>

#include "platform/vecmat.h"

// Passes for a shift (sx, sy) per pass of a profile whose box (grown by the part tolerance) is
// profile, through the remaining stock whose box is stock: per axis ceil(d / shift), d from the
// stock's far side to the profile's near side (0 when negative), 32767 for an axis without shift;
// the smaller of the two.
int32_t StockPatternPassCount(const CBox3d& profile, const CBox3d& stock, double sx, double sy,
                              double tol);
