// The plug-in interface's feature object: its made state, copies that share the CS references
// and duplicate the custom data, freeing and swapping; and the checks the exported functions
// share (the refused custom menu numbers, a lathe operation with a toolpath).
#include "plugins/api/api_feature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/api_support_checks.h"

namespace {

// A LINE XYZABC element: its custom block is the 63 bytes of the 5-axis data.
CFeature ABCLine(double tag) {
  CFeature f;
  f.set_type(kFeatLineABC);
  EXPECT_TRUE(f.has_custom());
  EXPECT_EQ(f.custom_length(), kXYZABCBlockSize);
  // The tag fills the first eight bytes of the block, so features made with different tags can be
  // told apart through their custom data.
  std::memcpy(f.custom(), &tag, sizeof tag);
  return f;
}

// Copies the tag out with memcpy because the block is plain bytes with no promised alignment for a
// double. A feature without a block reads as 0, so a lost block shows up as a mismatch against the
// non-zero tags used here.
double Tag(const CFeature& f) {
  double v = 0;
  if (f.has_custom()) std::memcpy(&v, f.custom(), sizeof v);
  return v;
}

}  // namespace

TEST(ApiFeature, AMadeFeatureIsNothingWithItsContextByteSet) {
  API_Feature f;
  EXPECT_EQ(int32_t(f.feat.type), kFeatNothing);
  EXPECT_FALSE(f.feat.has_custom());
  EXPECT_EQ(f.feat.nibble(0), -1) << "default attributes: none set";
  EXPECT_FALSE(f.cs);
  EXPECT_FALSE(f.tool_cs);
  EXPECT_EQ(f.context, 0);
  EXPECT_EQ(f.context_flag, 1);
  EXPECT_EQ(f.wrap, 0);
  EXPECT_EQ(f.wrap_value, 0);
  // Init brings a used one back to that state.
  f.feat = ABCLine(4);
  // The values set here differ from the made state, so the checks below pass only if
  // InitApiFeature writes the fields again: context has to go from 9 to 0 and context_flag from 0
  // to 1.
  f.cs = std::make_shared<int16_t>(3);
  f.context = 9;
  f.context_flag = 0;
  f.wrap = 1;
  f.wrap_value = 2.5;
  InitApiFeature(f);
  EXPECT_EQ(int32_t(f.feat.type), kFeatNothing);
  EXPECT_FALSE(f.feat.has_custom());
  EXPECT_FALSE(f.cs);
  EXPECT_EQ(f.context, 0);
  EXPECT_EQ(f.context_flag, 1);
  EXPECT_EQ(f.wrap_value, 0);
}

TEST(ApiFeature, ACopySharesTheCSReferencesAndOwnsItsCustomData) {
  API_Feature a;
  a.feat = ABCLine(7);
  a.cs = std::make_shared<int16_t>(4);
  a.tool_cs = std::make_shared<int16_t>(5);
  a.context = 12;
  a.context_flag = 0;
  a.polar[0] = 1;
  a.polar[1] = 2;
  a.wrap = 1;
  a.wrap_value = 3.25;
  API_Feature b;
  CopyApiFeature(b, a);
  EXPECT_EQ(int32_t(b.feat.type), kFeatLineABC);
  ASSERT_TRUE(b.feat.has_custom());
  // A shared pointer would pass the tag check too, so the addresses are compared as well: two
  // different blocks, both holding 7.
  EXPECT_NE(b.feat.custom(), a.feat.custom()) << "the block is duplicated";
  EXPECT_EQ(Tag(b.feat), 7);
  EXPECT_EQ(b.cs.get(), a.cs.get());
  EXPECT_EQ(b.tool_cs.get(), a.tool_cs.get());
  // Two owners, a and b, hold the same number. The count drops back to 1 once b is freed below,
  // which shows that freeing gives up b's share and leaves a's alone.
  EXPECT_EQ(a.cs.use_count(), 2);
  EXPECT_EQ(b.context, 12);
  EXPECT_EQ(b.context_flag, 0);
  EXPECT_EQ(b.polar[0], 1);
  EXPECT_EQ(b.polar[1], 2);
  EXPECT_EQ(b.wrap, 1);
  EXPECT_EQ(b.wrap_value, 3.25);

  FreeApiFeature(b);
  EXPECT_EQ(int32_t(b.feat.type), kFeatNothing);
  EXPECT_FALSE(b.feat.has_custom());
  EXPECT_FALSE(b.cs);
  EXPECT_FALSE(b.tool_cs);
  EXPECT_EQ(a.cs.use_count(), 1);
  EXPECT_EQ(Tag(a.feat), 7) << "the source keeps its own block";
}

TEST(ApiFeature, SwapExchangesEverything) {
  API_Feature a, b;
  a.feat = ABCLine(1);
  a.cs = std::make_shared<int16_t>(2);
  a.context = 3;
  a.polar[0] = 1;
  a.wrap = 1;
  a.wrap_value = 4;
  b.feat.set_type(kFeatLine);
  b.tool_cs = std::make_shared<int16_t>(6);
  b.context_flag = 0;
  // Plain pointers noted before the swap; they own nothing. Afterwards b must hold exactly these
  // addresses, so a swap that duplicated the block or the number would fail.
  const uint8_t* block = a.feat.custom();
  const int16_t* cs = a.cs.get();
  SwapApiFeature(a, b);
  EXPECT_EQ(int32_t(b.feat.type), kFeatLineABC);
  EXPECT_EQ(b.feat.custom(), block) << "the block changes hands";
  EXPECT_EQ(b.cs.get(), cs);
  EXPECT_FALSE(b.tool_cs);
  EXPECT_EQ(b.context, 3);
  EXPECT_EQ(b.context_flag, 1);
  EXPECT_EQ(b.polar[0], 1);
  EXPECT_EQ(b.wrap, 1);
  EXPECT_EQ(b.wrap_value, 4);
  EXPECT_EQ(int32_t(a.feat.type), kFeatLine);
  EXPECT_FALSE(a.feat.has_custom());
  EXPECT_FALSE(a.cs);
  ASSERT_TRUE(a.tool_cs);
  EXPECT_EQ(*a.tool_cs, 6);
  EXPECT_EQ(a.context, 0);
  EXPECT_EQ(a.context_flag, 0);
  EXPECT_EQ(a.polar[0], 0);
  EXPECT_EQ(a.wrap, 0);
  EXPECT_EQ(a.wrap_value, 0);
}

TEST(ApiSupportChecks, TheRefusedCustomMenuNumbers) {
  for (int32_t n = -3; n <= 60; ++n) {
    // The loop crosses both sides of each edge: 21, 23 and 42 lie next to refused numbers and
    // still give 0, as do zero and the negative numbers.
    const bool refused = n == 14 || n == 15 || n == 19 || n == 20 || n == 22 || (n >= 24 && n <= 41);
    EXPECT_EQ(IsRefusedCustomMenuNumber(n), refused ? -1 : 0) << n;
  }
}

namespace {

class LatheOpWithPath : public opstest::OpsTest {
 protected:
  static trOpInfo Info(int32_t machine) { return BlankInfo(machine, 1); }
};

}  // namespace

TEST_F(LatheOpWithPath, ALatheOperationWithAToolAndAGeneratedToolpath) {
  struct Case {
    int16_t op;
    int32_t machine;
    int16_t tool;
    int32_t status;  // 0: no such operation
    bool answer;
  };
  // Apart from its number, each false row departs from the first in one respect, so a wrong answer
  // points at the condition that was missed.
  const Case cases[] = {
      {1, 1, 3, 2, true},
      {2, 0, 3, 2, false},  // a mill operation
      {3, 1, 0, 2, false},  // no tool
      {4, 1, 3, 1, false},  // not generated
      {5, 1, 3, 0, false},  // no operation
  };
  // The operations are all made before the first question, so each has to be found by its number
  // among the others. Row 5 has status 0 and is skipped here, which leaves its number unused.
  for (const Case& c : cases)
    if (c.status != 0) MakeOp(c.op, Info(c.machine), c.tool, -1, 0, c.status);
  for (const Case& c : cases) EXPECT_EQ(IsLatheOpWithPath(c.op), c.answer) << c.op;
  EXPECT_FALSE(IsLatheOpWithPath(0));
  EXPECT_FALSE(IsLatheOpWithPath(-1));
}
