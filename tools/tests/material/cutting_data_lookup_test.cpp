// Which cutting-data rows count every flute of a mill tool in a feed.
#include "tools/material/cutting_data_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

CuttingDataRow RowOfKind(int kind) {
  CuttingDataRow r{};
  char text[8];
  std::snprintf(text, sizeof text, "%2d", kind);
  SetFieldText(r.kind, sizeof r.kind, text);
  return r;
}

TEST(CuttingDataFlutes, MillRowsOfTheContourPocketFaceAndThreadKindsCountTheFlutes) {
  // Row kinds 0 to 2 are drilling, 6 and 7 boring and reaming, 9 and 10 turning.
  const bool perFlute[] = {false, false, false, true, true, true, false, false, true, false, false, true, true};
  for (int kind = 0; kind <= 12; ++kind) {
    EXPECT_EQ(CuttingDataUsesFlutes(RowOfKind(kind), false), perFlute[kind]) << kind;
    EXPECT_FALSE(CuttingDataUsesFlutes(RowOfKind(kind), true)) << "a lathe process, kind " << kind;
  }
  CuttingDataRow blank{};
  EXPECT_FALSE(CuttingDataUsesFlutes(blank, false));
}

}  // namespace
