// The solid import options and the registered importers through the exports.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/part_io.h"
#include "plugins/api/qv_plugin.h"
#include "solids/exchange/import_kinds.h"

namespace {

// The import options, the part's open flag and the registered importers are global. The fixture
// saves the first two and puts them back, and registers null for the importers, so that no test
// function stays registered after a test.
class SolidImportApi : public ::testing::Test {
 protected:
  void SetUp() override {
    GetSolidImportOptions(saved_);
    savedOpen_ = rPart.open;
  }
  void TearDown() override {
    SetSolidImportOptions(saved_);
    rPart.open = savedOpen_;
    qv_SetInventor(nullptr);
    qv_SetRhinoceros(nullptr);
    qv_SetSEWEXAsmImport(nullptr);
    qv_SetSEWEXPartImport(nullptr);
    qv_SetSWEXImport(nullptr);
  }
  uint8_t saved_[kSolidImportOptionsSize] = {};
  uint8_t savedOpen_ = 0;
};

TEST_F(SolidImportApi, ByteOptionsKeepTheLowByteAndTheRestTheirValues) {
  using GetI = int32_t (*)(int32_t*);
  using SetI = int32_t (*)(int32_t);
  // Four options keep one byte: 0x102 reads back as 2, 256 as 0, and 255 still fits. The scale
  // type keeps its full value, so 0x10001 comes back whole.
  const struct {
    const char* name;
    GetI get;
    SetI set;
    int32_t in, out;
  } cases[] = {
      {"preserve", qv_GetSolidImportPreserveFileUnits, qv_SetSolidImportPreserveFileUnits, 0x102, 2},
      {"solidify", qv_GetSolidImportSolidify, qv_SetSolidImportSolidify, 0, 0},
      {"remove", qv_GetSolidImportRemoveUnTopology, qv_SetSolidImportRemoveUnTopology, 255, 255},
      {"simplify", qv_GetSolidImportSimplify, qv_SetSolidImportSimplify, 256, 0},
      {"scale type", qv_GetSolidImportScaleType, qv_SetSolidImportScaleType, 0x10001, 0x10001},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.set(c.in), 0) << c.name;
    // No case expects -7, so a getter that returns 0 without writing its result fails the
    // comparison.
    int32_t v = -7;
    ASSERT_EQ(c.get(&v), 0) << c.name;
    EXPECT_EQ(v, c.out) << c.name;
    EXPECT_EQ(c.get(nullptr), -1) << c.name;
  }
  ASSERT_EQ(qv_SetSolidImportShrinkage(1.25), 0);
  // Both 1.25 and -3.5 are exact in binary, so the values read back can be compared for equality;
  // the negative factor is stored as given.
  ASSERT_EQ(qv_SetSolidImportScaleFactor(-3.5), 0);
  double d = 0;
  ASSERT_EQ(qv_GetSolidImportShrinkage(&d), 0);
  EXPECT_EQ(d, 1.25);
  ASSERT_EQ(qv_GetSolidImportScaleFactor(&d), 0);
  EXPECT_EQ(d, -3.5);
  // The importers read the same record.
  const SolidImportOptions& o = CurrentSolidImportOptions();
  EXPECT_EQ(o.PreserveFileUnits, 2);
  EXPECT_EQ(o.Simplify, 0);
  const double shrink = o.Shrinkage;
  EXPECT_EQ(shrink, 1.25);
}

// Uses the first argument alone: 1 gives 2, which cannot be confused with the 100 from Second.
int32_t First(intptr_t a, intptr_t, intptr_t, intptr_t) { return int32_t(a) + 1; }
// Sums all four arguments, so a dropped one shows: (1 + 2 + 3 + 4) * 10 is 100.
int32_t Second(intptr_t a, intptr_t b, intptr_t c, intptr_t d) { return int32_t(a + b + c + d) * 10; }
// Gives each argument its own decimal place: a non-null pointer, 3 and 4 make 100 + 30 + 4 = 134.
int32_t Works(void* a, int32_t b, int32_t c) { return (a ? 100 : 0) + b * 10 + c; }

TEST_F(SolidImportApi, RegisteredImportersGetTheArgumentsAndTheSecondSettingWins) {
  rPart.open = 1;
  // With a part open and no importer registered the answer is -2, distinct from the -1 for no part
  // at the end.
  EXPECT_EQ(qv_ImportInventorFile(1, 2, 3, 4), -2);
  EXPECT_EQ(qv_ImportSolidEdgePart(nullptr), -2);
  EXPECT_EQ(qv_ImportSolidWorksFileEX(nullptr, 1, 2), -2);
  ASSERT_EQ(qv_SetInventor(First), 0);
  EXPECT_EQ(qv_ImportInventorFile(1, 2, 3, 4), 2);
  ASSERT_EQ(qv_SetInventor(Second), 0);
  EXPECT_EQ(qv_ImportInventorFile(1, 2, 3, 4), 100);
  EXPECT_EQ(qv_ImportRhinoFile(1, 2, 3, 4), -2) << "another slot";
  ASSERT_EQ(qv_SetSWEXImport(Works), 0);
  int x = 0;
  EXPECT_EQ(qv_ImportSolidWorksFileEX(&x, 3, 4), 134);
  // Second is still registered, so the -1 comes from the closed part and not from an empty slot.
  rPart.open = 0;
  EXPECT_EQ(qv_ImportInventorFile(1, 2, 3, 4), -1) << "no part";
}

}  // namespace
