/*
 * Checks the option objects of mills: the factory that builds them from a type number, the
 * conversion of lengths into part units, and which values pass from one object to another. Taking
 * over through PreserveData and copy construction follow different rules, and the last two tests
 * set these out.
 */
#include <gtest/gtest.h>

#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class MillOptions : public ToolTest {};

TEST_F(MillOptions, TheFactoryMakesTypesOneToFive) {
  for (int32_t t = 1; t <= 5; ++t) {
    auto made = CreateMillOptions(t);
    ASSERT_NE(made, nullptr) << t;
    EXPECT_EQ(made->GetType(), t);
  }
  EXPECT_EQ(CreateMillOptions(0), nullptr);
  EXPECT_EQ(CreateMillOptions(6), nullptr);
  EXPECT_EQ(CreateMillOptions(-1), nullptr);
}

TEST_F(MillOptions, DraftWithTopCornerKeepsItsOwnTaperAngle) {
  QV_TCRNDraftOptions o(10, 0.1);
  EXPECT_EQ(o.GetTaperAngle(), 10);
  EXPECT_EQ(o.GetTopCornerRad(false), 0.1);
  // The class has a taper angle of its own beside the base one. PreserveData fills the base field,
  // so the 7 taken over below shows only through BaseTaperAngle.
  EXPECT_EQ(o.BaseTaperAngle(), 0);
  QV_TaperMillOptions taper(7);
  QV_TCRNDraftOptions fresh;
  fresh.PreserveData(&taper);
  EXPECT_EQ(fresh.GetTaperAngle(), 0);
  EXPECT_EQ(fresh.BaseTaperAngle(), 7);
}

TEST_F(MillOptions, LollipopLengthConvertsToAMillimetrePart) {
  SetPart(true, false);
  QV_LollipopOpts o(0.75);
  EXPECT_NEAR(o.GetLen(true), 19.05, 1e-12);
  EXPECT_EQ(o.GetLen(false), 0.75);
}

TEST_F(MillOptions, PreserveDataTakesOverWhatTheClassesShare) {
  QV_NonCuttionOptions nc;
  nc.SetUnits(kToolMM);
  nc.SetTaperAngle(3);
  nc.SetNonCuttingRad(0.2);
  QV_TopCornerOptions tc;
  tc.SetTopCornerRad(0.05);
  tc.PreserveData(&nc);
  EXPECT_EQ(tc.GetUnits(), kToolMM);
  EXPECT_EQ(tc.GetTaperAngle(), 3);
  EXPECT_EQ(tc.GetNonCuttingRad(false), 0.2);
  EXPECT_EQ(tc.GetTopCornerRad(false), 0.05);
  // Top corner radii of the two top-corner classes are separate fields.
  QV_TCRNDraftOptions draft(4, 0.3);
  draft.PreserveData(&tc);
  EXPECT_EQ(draft.GetTopCornerRad(false), 0.3);
  EXPECT_EQ(draft.GetUnits(), kToolMM);
  // Given a source, the factory hands its values over. Here both objects are of the same class, so
  // the top corner radius is carried too, unlike in the draft case above.
  auto copy = CreateMillOptions(3, &tc);
  EXPECT_EQ(static_cast<QV_TopCornerOptions*>(copy.get())->GetTopCornerRad(false), 0.05);
}

TEST_F(MillOptions, CopyingKeepsOnlyTheDocumentedValues) {
  QV_TopCornerOptions tc;
  tc.SetUnits(kToolMM);
  tc.SetTaperAngle(6);
  tc.SetNonCuttingRad(0.2);
  tc.SetTopCornerRad(0.05);
  // Copy construction drops the units and the taper angle back to their defaults and keeps the two
  // radii, whereas PreserveData carries units and taper angle as well.
  QV_TopCornerOptions copy(tc);
  EXPECT_EQ(copy.GetUnits(), kToolInch);
  EXPECT_EQ(copy.GetTaperAngle(), 0);
  EXPECT_EQ(copy.GetNonCuttingRad(false), 0.2);
  EXPECT_EQ(copy.GetTopCornerRad(false), 0.05);
}

}  // namespace
