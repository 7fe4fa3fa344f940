// The numbers that read an operation's coordinate system: its columns, its origin and the CS the
// operation is posted in, for an operation in a CS turned by 40 degrees about X and then 30
// about Z, with its origin at (5, -2, 1) of the part. The expected columns are the rotation
// written out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "post/tests/builtins/delivered_number.h"

using namespace op_program_test;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class OpCSNumbers : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    Contour(1, false, 0, 0);
    const double cz = std::cos(30 * kDeg), sz = std::sin(30 * kDeg);
    const double cx = std::cos(40 * kDeg), sx = std::sin(40 * kDeg);
    // Rz(30) Rx(40): its columns are the CS's X, Y and Z axes in the part.
    const double cols[3][3] = {{cz, sz, 0}, {-sz * cx, cz * cx, sx}, {sz * sx, -cz * sx, cx}};
    trMatrix m;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) m.m[r][c] = cols[c][r];
    m.m[0][3] = 5, m.m[1][3] = -2, m.m[2][3] = 1;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) columns_[c][r] = cols[c][r];
    cs_ = NewCSFromMatrix(m, 1, "Turned");
    ASSERT_GT(cs_, 0);
    SetOpCS(1, cs_);
    Posting(1, 0, 1);
    PostOpActive = true;
  }
  void TearDown() override {
    PostRun().unitFactor = 1.0;
    PostOpActive = false;
    if (cs_ > 0) DeleteCSRecord(cs_);
    ClearCSMatrixCache();
    OpProgram::TearDown();
  }
  double WithLiterals(int32_t id, std::vector<std::string> literals) {
    std::vector<ProgCommand> records = {Num(id)};
    for (size_t i = 1; i <= literals.size(); ++i) records.push_back(Lit(int32_t(i)));
    def_->code.clear();
    def_->code[0] = Korvanex::PostEngine::ProgSub{0, "Root", 0, {}, records};
    def_->literals = std::move(literals);
    StartRootSegment();
    bPostDone = false;
    return posttest::DeliverLoadedNumber(id);
  }

  int16_t cs_ = 0;
  double columns_[3][3] = {};
};

TEST_F(OpCSNumbers, TheAxisComponentsAreTheColumnsOfTheOperationsCS) {
  struct Case {
    const char* axis;
    const char* component;
    int32_t column, row;  // row -1: none
  };
  const Case cases[] = {
      {"X", "H", 0, 0}, {"H", "V", 0, 1}, {"Y", "D", 1, 2}, {"V", "D", 1, 2}, {"V", "H", 1, 0},
      {"Z", "V", 2, 1}, {"D", "D", 2, 2}, {"Q", "H", 2, 0},  // any other axis reads the D column
      {"X", "Q", 0, -1},                                    // any other component reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis << " " << c.component);
    const double expected = c.row < 0 ? 0.0 : columns_[c.column][c.row];
    EXPECT_NEAR(WithLiterals(484, {c.axis, c.component}), expected, 1e-9);
  }
}

TEST_F(OpCSNumbers, TheCSOriginIsWhereTheCSStandsInThePart) {
  EXPECT_NEAR(NumberValue(272), 5.0, 1e-9);
  EXPECT_NEAR(NumberValue(273), -2.0, 1e-9);
  EXPECT_NEAR(NumberValue(274), 1.0, 1e-9);
  PostRun().unitFactor = 25.4;  // an inch part posted in millimetres
  EXPECT_NEAR(NumberValue(272), 127.0, 1e-9);
}

TEST_F(OpCSNumbers, TheOperationIsPostedInItsOwnCSAndOutsideTheLoopInNone) {
  EXPECT_EQ(NumberValue(367), double(cs_));
  // The program iterator recorded no CS for the instance: 1.
  EXPECT_EQ(NumberValue(237), 1.0);
  PostOpActive = false;
  EXPECT_EQ(NumberValue(367), -1.0);
}

}  // namespace
