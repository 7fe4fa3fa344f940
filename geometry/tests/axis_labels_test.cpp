#include "geometry/tests/cs_fixture.h"

#include <string>

namespace {

using namespace cstest;
using AxisLabels = CSTest;

std::string Label(int16_t cs, int32_t k, bool noSuffix = false, int32_t* row = nullptr) {
  Str255 s;
  GetAxisLabelStr(s, cs, k, noSuffix, nullptr, row);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string Wrap(int16_t cs, int32_t k) {
  Str255 s;
  GetWrapAxisLabelStr(s, cs, k, nullptr);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(AxisLabels, PartAxesAndTurnedAxes) {
  LoadCSList();
  EXPECT_EQ(Label(0, 0), "X");
  EXPECT_EQ(Label(0, 1), "Y");
  EXPECT_EQ(Label(0, 2), "Z");
  // ZX: the CS's X runs along part Z, its Y along part X.
  int32_t row = -1;
  EXPECT_EQ(Label(-4, 0, false, &row), "Z");
  EXPECT_EQ(row, 2);
  EXPECT_EQ(Label(-4, 1), "X");
  EXPECT_EQ(Label(-4, 2), "Y");
}

TEST_F(AxisLabels, AxisAlongANegativePartAxisFindsOnlyTheSignedRow) {
  EXPECT_EQ(FindAxisRow(-5, 0), 3);
  EXPECT_EQ(FindAxisRowSigned(-5, 0), 0);
  EXPECT_EQ(Label(-5, 0), "X'");
  EXPECT_EQ(Label(-5, 2), "Z'");
  EXPECT_EQ(FindAxisRow(0, 2), 2);
  // A CS turned off the axes has no row at all.
  LoadCSList();
  const int16_t skew = NewCSFromMatrix(Rot({0, 0, 1}, 30, {}), 1, "skew");
  EXPECT_EQ(FindAxisRowSigned(skew, 0), 3);
  EXPECT_EQ(Label(skew, 1), "Y'");
}

TEST_F(AxisLabels, LatheCSShowsItsRadialAxisAsDiameterOrRadius) {
  machine.lathe[0] = true;
  LoadCSList();
  ASSERT_TRUE(IsLatheCS(1));
  EXPECT_TRUE(IsDiameterCS(1));
  EXPECT_EQ(Label(1, 1), "X dia");
  EXPECT_EQ(Label(1, 1, true), "X");
  EXPECT_EQ(Label(1, 0), "Z");
  diameterSuppressed = true;
  EXPECT_FALSE(IsDiameterCS(1));
  EXPECT_EQ(Label(1, 1), "X rad");
  // The same orientation on a work piece that does not spin the part is no lathe CS.
  const int16_t other = NewCSFromMatrix(*GetCSMatrix(-4), 2, "zx2");
  EXPECT_FALSE(IsLatheCS(other));
  EXPECT_EQ(Label(other, 1), "X");
}

struct WrapCase {
  bool rotary, live;
  int32_t firstLinAxis;
  int16_t cs;
  int32_t k;
  const char* want;
};

class WrapLabels : public CSTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapLabels, RotaryLetterReplacesTheWrappedAxis) {
  const WrapCase c = GetParam();
  machine.rotary = c.rotary;
  machine.live = c.live;
  machine.firstLinAxis = c.firstLinAxis;
  EXPECT_EQ(Wrap(c.cs, c.k), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, WrapLabels,
    ::testing::Values(WrapCase{false, false, 0, -1, 0, ""},   // no rotary axis: no label
                      WrapCase{true, false, 0, -1, 2, "R"},   // the third axis
                      WrapCase{true, false, 0, -1, 1, "A"},   // b = row of X = 0
                      WrapCase{true, false, 0, -1, 0, "X"},   // b = row of Y = 1: linear
                      WrapCase{true, false, 1, -1, 0, "B"},   // first linear axis is axis 1
                      WrapCase{true, true, 0, -3, 0, "C"},    // YZ: Y's row is 2, live tooling
                      WrapCase{true, true, 0, -1, 0, "X"},
                      WrapCase{true, false, 0, -5, 1, "A"}));  // signed: -X still row 0

}  // namespace
