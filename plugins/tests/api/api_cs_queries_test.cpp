// The coordinate-system queries plug-ins call: a part on a machine of three work pieces placed
// turned and moved, with rotated CSs on them, checked against independent 4x4 arithmetic; and
// the rotary angles on the shipped mill-turn.
#include "plugins/api/api_cs_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "document/part_io.h"
#include "geometry/attr_lists.h"
#include "geometry/tests/cs_fixture.h"
#include "machine/tests/tree/millturn_rot_fixture.h"
#include "machine/tree/rot_axis_solver.h"

namespace {

using namespace cstest;

// Gives each test an open part and a freshly loaded CS list, since most of the queries return -1
// while rPart.open is 0. The base fixture is set up before the part is opened and torn down after
// it is closed, so an override in a derived suite has to keep that nesting.
class ApiCSQueries : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    rPart.open = 1;
    LoadCSList();
  }
  void TearDown() override {
    rPart.open = 0;
    CSTest::TearDown();
  }
};

// Reads got as 12 doubles, row after row, three rows of four; want's bottom row is not compared.
// For example got[7] is row 1, column 3, the move along Y.
void ExpectMatrix(const double* got, const M4& want, const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[r * 4 + c], want[size_t(r)][size_t(c)], 1e-9) << what << " " << r << c;
}

TPt3d Unit(TPt3d v) {
  v.normalize();
  return v;
}

M4 Identity() { return ToM4(trMatrix{}); }

TEST_F(ApiCSQueries, MatricesToTheBaseCSOfTheFirstWorkPiece) {
  const trMatrix onWp2 = Rot({1, 2, 3}, 35, {2, -3, 4});
  const trMatrix onWp1 = Rot({0, 1, 0}, -50, {-1, 6, 0.5});
  const int16_t a = NewCSFromMatrix(onWp2, 2, "Tilted");
  const int16_t b = NewCSFromMatrix(onWp1, 1, "Side");
  double m[12];

  ASSERT_EQ(qv_GetCS(WPStdCS(1, kStdXY), m), 0);
  ExpectMatrix(m, Identity(), "base CS");

  // A CS of work piece 1 is its own matrix; one of work piece 2 goes through both frames (the
  // work-piece flag) or both placements (without it).
  ASSERT_EQ(qv_GetCS(b, m), 0);
  // For a CS of work piece 1 the same frame appears inverted and plain, so the two cancel and the
  // given matrix is left.
  ExpectMatrix(m, ToM4(onWp1), "work piece 1");
  ASSERT_EQ(qv_GetCS(a, m), 0);
  // Read the product from the right: onWp2 leads from the CS to work piece 2, frame[1] from there
  // to the space both share, and the inverse of frame[0] into work piece 1. The arrays count work
  // pieces from 0, so index 1 is work piece 2.
  ExpectMatrix(m, Mul(Mul(Inverse(ToM4(machine.frame[0])), ToM4(machine.frame[1])), ToM4(onWp2)), "framed");
  ASSERT_EQ(qv_GetCSEx(a, 0, m), 0);
  ExpectMatrix(m, Mul(Mul(Inverse(ToM4(machine.placement[0])), ToM4(machine.placement[1])), ToM4(onWp2)),
               "placed");
  // The local form is the matrix as given, whatever the work piece.
  ASSERT_EQ(qv_GetCSLocalWP(a, m), 0);
  ExpectMatrix(m, ToM4(onWp2), "local");

  // A negative (machine) CS number is not refused: the base CS of work piece 2.
  ASSERT_EQ(qv_GetCS(WPStdCS(2, kStdXY), m), 0);
  // The base CS adds no matrix of its own, so the product ends with the two frames.
  ExpectMatrix(m, Mul(Inverse(ToM4(machine.frame[0])), ToM4(machine.frame[1])), "machine CS");
}

TEST_F(ApiCSQueries, RefusedNumbersLeaveTheMatrixAlone) {
  const int16_t freed = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "Gone");
  FreeCSRecord(freed);
  // Covers zero, a number that was valid until its record was freed, and a number this test never
  // created.
  for (int16_t cs : {int16_t(0), freed, int16_t(500)}) {
    double m[12];
    // Refilled for each number, so the exact comparison below shows that none of the three refused
    // calls wrote an entry.
    for (double& v : m) v = 7.5;
    EXPECT_EQ(qv_GetCS(cs, m), -2) << cs;
    EXPECT_EQ(qv_GetCSEx(cs, 0, m), -2) << cs;
    EXPECT_EQ(qv_GetCSLocalWP(cs, m), -2) << cs;
    for (double v : m) EXPECT_EQ(v, 7.5) << cs;
  }
}

TEST_F(ApiCSQueries, TheListInListOrder) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "A");
  const int16_t b = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 3, "B");
  int32_t count = 0;
  ASSERT_EQ(qv_GetCSCount(&count), 0);
  ASSERT_EQ(count, GetCSListCount());
  ASSERT_GE(count, 3);
  std::vector<int16_t> seen;
  for (int32_t i = 0; i < count; ++i) {
    int16_t cs = 0;
    ASSERT_EQ(qv_GetCSNumber(i, &cs), 0);
    seen.push_back(cs);
  }
  // The two new CSs have to be reachable by some index; the test fixes no position for them.
  EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
  // Valid indices run from 0 to count - 1, which makes count itself the first one refused.
  for (int32_t i : {count, -1, count + 5}) {
    int16_t cs = 99;
    EXPECT_EQ(qv_GetCSNumber(i, &cs), -2) << i;
    EXPECT_EQ(cs, 99);
  }
}

TEST_F(ApiCSQueries, CurrentCSsAndWorkPieces) {
  // The two CSs lie on different work pieces, 3 and 2, so an answer taken from the wrong one of
  // them shows.
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 3, "A");
  const int16_t b = NewCSFromMatrix(Rot({1, 0, 0}, 30, {}), 2, "B");
  ASSERT_TRUE(SetCurCS(a, false));
  SetCurOpCS(uint16_t(b));
  // Zero means that no path CS is set, which is the state the fallback to the operation CS needs.
  SetCurPathCS(0);
  int16_t cur = 0, op = 0, path = 0;
  ASSERT_EQ(qv_GetCurCS(&cur), 0);
  ASSERT_EQ(qv_GetCurOpCS(&op), 0);
  ASSERT_EQ(qv_GetCurPathCS(&path), 0);
  EXPECT_EQ(cur, a);
  EXPECT_EQ(op, b);
  EXPECT_EQ(path, b) << "the path CS follows the operation CS while none is set";
  SetCurPathCS(uint16_t(a));
  ASSERT_EQ(qv_GetCurPathCS(&path), 0);
  EXPECT_EQ(path, a);
  int32_t wp = 0;
  ASSERT_EQ(qv_GetCSWP(a, &wp), 0);
  EXPECT_EQ(wp, 3);
  // The work piece of the operation comes from the operation CS b, hence 2, although the current
  // CS a is on 3.
  ASSERT_EQ(qv_GetCurrentOpWP(&wp), 0);
  EXPECT_EQ(wp, 2);
  int32_t wg = -7;
  ASSERT_EQ(qv_GetCurWG(&wg), 0);
  EXPECT_EQ(wg, GetCurWG());
}

TEST_F(ApiCSQueries, WithNoPartOpenTheOutputsStay) {
  rPart.open = 0;
  // The queries below share these variables, so one check after a group of calls covers the whole
  // group.
  int16_t cs = 42;
  int32_t n = 42;
  double m[12] = {5};
  EXPECT_EQ(qv_GetCurCS(&cs), -1);
  EXPECT_EQ(qv_GetCurOpCS(&cs), -1);
  EXPECT_EQ(qv_GetCurPathCS(&cs), -1);
  EXPECT_EQ(qv_GetCSNumber(0, &cs), -1);
  EXPECT_EQ(cs, 42);
  EXPECT_EQ(qv_GetCurWG(&n), -1);
  EXPECT_EQ(qv_GetCSCount(&n), -1);
  EXPECT_EQ(qv_GetCSWP(1, &n), -1);
  EXPECT_EQ(qv_GetCSWFO(1, &n), -1);
  EXPECT_EQ(n, 42);
  EXPECT_EQ(qv_GetCS(1, m), -1);
  EXPECT_EQ(m[0], 5);
  char name[256] = "old";
  EXPECT_EQ(qv_GetCSName(1, name), -1);
  EXPECT_STREQ(name, "") << "the name is emptied before the test";
}

TEST_F(ApiCSQueries, NamesWithoutTheNumberOrTheWorkPiece) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 2, "Top");
  // Makes sure there is a work-piece part to strip; without it the plain "Top" expected below
  // would prove nothing.
  ASSERT_NE(GetCSNameString(a, false).find(" / WP "), std::string::npos) << "the shown name carries the work piece";
  char name[256];
  ASSERT_EQ(qv_GetCSName(a, name), 0);
  EXPECT_STREQ(name, "Top");
  // The 400 characters are cut to 255 when stored, and the prefix takes 5 of those, which leaves
  // 250. With its terminator the result fits the 256 bytes of name.
  SetCSName(a, std::string(400, 'n').c_str());
  ASSERT_EQ(qv_GetCSName(a, name), 0);
  EXPECT_EQ(std::strlen(name), 250u) << "the stored 255 characters less the number prefix";
  for (int16_t bad : {int16_t(0), int16_t(-1), int16_t(300)}) {
    // Refilled on each pass so that the empty string can only come from the refused call itself.
    std::strcpy(name, "old");
    EXPECT_EQ(qv_GetCSName(bad, name), -2) << bad;
    EXPECT_STREQ(name, "");
  }
}

TEST_F(ApiCSQueries, AxisLabelsAsCStrings) {
  // The axes turned a third of a turn about (1, 1, 1): the CS's X runs along the part's Z, its
  // Y along X and its Z along Y.
  const int16_t side = NewCSFromMatrix(Rot(Unit({1, 1, 1}), -120, {}), 1, "Side");
  // A turn of +120 degrees about (1, 1, 1) takes X to Y, Y to Z and Z to X; -120 runs the cycle
  // backwards, so X lands on Z. Column 0 holds the CS's X axis, and its Z entry must be 1 for the
  // labels below to hold.
  ASSERT_NEAR(GetCSMatrix(side)->m[2][0], 1, 1e-12);
  Str255 want[3];
  char got[256];
  for (int32_t axis = 0; axis < 3; ++axis) {
    GetAxisLabel(want[axis], side, axis, false);
    ASSERT_EQ(qv_GetCSAxisStr(got, side, axis, 0), 0) << axis;
    // A Str255 keeps its length in byte 0 and its characters from byte 1 on, so the expected
    // string is built from that length and not from a terminator.
    EXPECT_EQ(std::string(got), std::string(reinterpret_cast<char*>(want[axis] + 1), want[axis][0])) << axis;
  }
  // The letters of the part axes each CS axis runs along, and the matrix row of that part axis.
  const struct {
    const char* label;
    int32_t row;
  } letters[3] = {{"Z", 2}, {"X", 0}, {"Y", 1}};
  for (int32_t axis = 0; axis < 3; ++axis) {
    ASSERT_EQ(qv_GetCSAxisStr(got, side, axis, 0), 0);
    EXPECT_STREQ(got, letters[axis].label) << axis;
    int32_t row = -5;
    std::strcpy(got, "old");
    ASSERT_EQ(qv_GetCSAxisStrEx(got, side, axis, 0, &row), 0);
    EXPECT_STREQ(got, letters[axis].label) << axis;
    EXPECT_EQ(row, letters[axis].row) << axis;
  }

  // Each case breaks a single argument: the axis outside 0 to 2 gives -2, a missing buffer -3 and
  // an unusable CS number -1.
  struct Case {
    int16_t cs;
    int32_t axis;
    bool buffer;
    int32_t result;
  } cases[] = {{side, 3, true, -2}, {side, -1, true, -2}, {side, 0, false, -3},
               {0, 0, true, -1},    {-1, 0, true, -1},    {400, 0, true, -1}};
  for (const Case& c : cases) {
    std::strcpy(got, "old");
    EXPECT_EQ(qv_GetCSAxisStr(c.buffer ? got : nullptr, c.cs, c.axis, 1), c.result) << c.cs << " " << c.axis;
    EXPECT_EQ(qv_GetCSAxisStrEx(c.buffer ? got : nullptr, c.cs, c.axis, 1, nullptr), c.result);
    EXPECT_STREQ(got, "old");
  }
}

TEST_F(ApiCSQueries, OffsetsAndAttributeLists) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "A");
  SetCSWFO(a, 55);
  int32_t wfo = 0;
  ASSERT_EQ(qv_GetCSWFO(a, &wfo), 0);
  EXPECT_EQ(wfo, 55);
  wfo = 3;
  // wfo is set to 3 first, so the check after the refused call cannot be met by the 55 read
  // before.
  EXPECT_EQ(qv_GetCSWFO(int16_t(a + 50), &wfo), -2);
  EXPECT_EQ(wfo, 3);

  // A pointer value no real list has, so the comparison shows that the query wrote its output.
  void* list = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(qv_GetCSAttList(a, &list), 0);
  EXPECT_EQ(list, GetAttrSet(GetCSAttrSetIndex(a)));
  EXPECT_EQ(qv_GetCSAttList(a, nullptr), 0);
}

TEST_F(ApiCSQueries, TheTurningCSOfAWorkPiece) {
  machine.lathe[0] = true;
  // SetUp has already loaded the list, so it is loaded again after the lathe flag of work piece 1
  // changes.
  LoadCSList();
  int16_t cs = 9;
  ASSERT_EQ(qv_FindTurningCS(1, &cs), 0);
  EXPECT_EQ(cs, 1);
  // Unlike the other CS number queries, a refusal here writes 0. The result tells an existing work
  // piece that does not spin (-3) from a number beyond the three work pieces (-1).
  cs = 9;
  EXPECT_EQ(qv_FindTurningCS(2, &cs), -3) << "work piece 2 does not spin";
  EXPECT_EQ(cs, 0);
  cs = 9;
  EXPECT_EQ(qv_FindTurningCS(7, &cs), -1);
  EXPECT_EQ(cs, 0);
}

class ApiCSRotAngles : public wp_test::MillTurnRotTest {};

TEST_F(ApiCSRotAngles, TheAnglesOfTheMachinesSolver) {
  const int16_t side = WPStdCS(1, kStdYZ);
  ASSERT_NE(side, 0);
  // Built with the same work piece, turret group and tool that the query gets below, so the test
  // checks how the query feeds the solver, not the angle arithmetic itself.
  CRotAxisSolver own(1, 1, 5);
  own.rot().SetFromCS(side, trRotHint{4, 3, {}, {}}, false);
  const TPt3d want = own.rot().GetAngles();
  double got[3] = {9, 9, 9};
  ASSERT_EQ(qv_GetCSRotAngles(side, got, 1, 1, 5), 0);
  EXPECT_NEAR(got[0], want.x, 1e-9);
  EXPECT_NEAR(got[1], want.y, 1e-9);
  EXPECT_NEAR(got[2], want.z, 1e-9);
  // Tool 0: the search finds mill tool 5, the only one of turret group 1.
  double found[3] = {9, 9, 9};
  ASSERT_EQ(qv_GetCSRotAngles(side, found, 1, 1, 0), 0);
  // Compared exactly, because once tool 0 is resolved to tool 5 both calls run the same
  // calculation.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(found[i], got[i]) << i;
}

TEST_F(ApiCSRotAngles, RefusalsWriteZeroAngles) {
  struct Case {
    // A work piece or turret group below 1 gives -1. The last case has valid numbers but leaves
    // the tool to the search, which finds no mill tool in group 2 and gives -2.
    int32_t wp, tg, tool, result;
  } cases[] = {{0, 1, 5, -1}, {1, 0, 5, -1}, {-2, 1, 5, -1}, {1, 2, 0, -2}};
  for (const Case& c : cases) {
    double a[3] = {9, 9, 9};
    EXPECT_EQ(qv_GetCSRotAngles(WPStdCS(1, kStdXY), a, c.wp, c.tg, c.tool), c.result) << c.wp << c.tg;
    for (double v : a) EXPECT_EQ(v, 0);
  }
  EXPECT_EQ(FirstMillToolOfTurretGroup(2), 0);
  EXPECT_EQ(FirstMillToolOfTurretGroup(1), 5);
}

}  // namespace
