/*
 * Checks the tables of named numbers, flags and number maps that a post works with, and the switch
 * that lets splines through. The tables outlive a single test, so the fixture clears them around
 * each one. Names of numbers and flags are folded to upper case, while map names keep their case.
 * Several families of functions reach the same tables, so some tests write through one family and
 * read through another.
 */
#include "post/engine/post_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pathdata/elements/feature.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/flow/post_markers.h"

namespace {

class PostVariablesTest : public ::testing::Test {
 protected:
  // Clearing before the test as well keeps entries left by other code in the process out of the
  // counts.
  void SetUp() override { ClearPostVariables(); }
  void TearDown() override { ClearPostVariables(); }
};

TEST_F(PostVariablesTest, NumbersAreStoredUnderTheirUpperCaseName) {
  SetPostNumber("feed", 100.0);
  // Starts at 7 so that the check for 0 proves the byte is written on success too.
  uint8_t notFound = 7;
  EXPECT_EQ(GetPostNumber("FEED", &notFound), 100.0);
  EXPECT_EQ(notFound, 0);
  EXPECT_EQ(GetPostNumber(std::string("Feed")), 100.0);
  ASSERT_EQ(CountPostNumbers(), 1);
  std::string name;
  ASSERT_TRUE(GetPostNumberName(0, name));
  EXPECT_EQ(name, "FEED");

  // Only a to z change: other bytes are kept as they are, and blanks are not trimmed.
  SetPostNumber(" a\xe9_1 ", 2.0);
  EXPECT_EQ(GetPostNumber(" A\xe9_1 "), 2.0);
  EXPECT_EQ(GetPostNumber("A\xe9_1", &notFound), 0.0);
  EXPECT_EQ(notFound, 1);
}

TEST_F(PostVariablesTest, AReadNeverCreatesAndANullNameIsMissing) {
  uint8_t notFound = 0;
  EXPECT_EQ(GetPostNumber("NEVER", &notFound), 0.0);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(CountPostNumbers(), 0);
  notFound = 0;
  // A null passed as a const char* counts as a missing name: reads give false or 0 and set
  // notFound, and stores add no entry.
  EXPECT_FALSE(GetPostFlag(static_cast<const char*>(nullptr), &notFound));
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(GetPostNumber(static_cast<const char*>(nullptr)), 0.0);
  SetPostNumber(static_cast<const char*>(nullptr), 5.0);
  SetPostFlag(static_cast<const char*>(nullptr), true);
  EXPECT_EQ(CountPostNumbers(), 0);
  EXPECT_EQ(CountPostFlags(), 0);
}

TEST_F(PostVariablesTest, FlagNamesByIndexFollowTheByteOrderAndLeaveTheBufferOutsideTheRange) {
  SetPostFlag("B", true);
  SetPostFlag("A", false);
  SetPostFlag("\xc0", true);  // a byte above 127 sorts after the letters
  SetPostFlag("AB", true);     // the shorter key first
  char buffer[256];
  const char* expected[] = {"A", "AB", "B", "\xc0"};
  for (int32_t i = 0; i < 4; ++i) {
    GetPostFlagName(i, buffer);
    EXPECT_STREQ(buffer, expected[i]) << i;
  }
  // The fill makes any write visible, even a lone terminator.
  std::memset(buffer, 'x', sizeof buffer);
  // Four flags are stored, so valid indexes run from 0 to 3, and 4 and -1 lie just outside each
  // end.
  GetPostFlagName(CountPostFlags(), buffer);
  GetPostFlagName(-1, buffer);
  for (char c : buffer) ASSERT_EQ(c, 'x');
  uint8_t notFound = 1;
  // The flag A exists with the value false; only notFound tells that apart from a missing flag.
  EXPECT_FALSE(GetPostFlag("a", &notFound));
  EXPECT_EQ(notFound, 0);
  EXPECT_TRUE(GetPostFlag("b"));
}

TEST_F(PostVariablesTest, ALongNameIsKeptWholeAndItsBufferFormIsCutTo255Characters) {
  const std::string longName(300, 'q');
  SetPostNumber(longName, 3.0);
  SetPostNumber(longName.substr(0, 255), 4.0);
  EXPECT_EQ(CountPostNumbers(), 2);  // the two names stay apart
  EXPECT_EQ(GetPostNumber(std::string(300, 'Q')), 3.0);
  // Larger than the 256 bytes a name may fill, so a write past them can be seen.
  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  GetPostNumberName(1, buffer);  // the 300-character name sorts after its prefix
  // 255 characters and the terminator take bytes 0 to 255, so byte 256 must still hold the fill.
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(buffer[256], 'x');
  std::string name;
  ASSERT_TRUE(GetPostNumberName(1, name));
  EXPECT_EQ(name, std::string(300, 'Q'));
}

TEST_F(PostVariablesTest, TheGlobalVariablesAndSwitchesAreTheSameTables) {
  SetGlobalVariable("12", 7.0);
  EXPECT_EQ(GetPostNumber("12"), 7.0);
  SetPostNumber("x", 1.5);
  EXPECT_EQ(GetGlobalVariable("X"), 1.5);
  SetPostSwitch("toolChanged", true);
  EXPECT_TRUE(GetPostFlag("TOOLCHANGED"));
  // The number is looked up by its decimal text, so 12 finds "12" and -3 finds "-3", but 3 finds
  // nothing.
  EXPECT_EQ(GetDebugPostNumber(12), 7.0);
  SetPostFlag("-3", true);
  EXPECT_TRUE(GetDebugPostFlag(-3));
  EXPECT_FALSE(GetDebugPostFlag(3));
}

// A read returns 0 when the variable exists, -1 when it does not and -2 for a null argument; a
// store returns -1 for a null name.
TEST_F(PostVariablesTest, ThePlugInBodiesAnswerZeroOnlyForAVariableThatExistsAndKeepTheOutputOtherwise) {
  double d = 42.0;
  EXPECT_EQ(PostVarGetD("speed", &d), -1);
  EXPECT_EQ(d, 42.0);
  EXPECT_EQ(PostVarGetD(nullptr, &d), -2);
  EXPECT_EQ(PostVarGetD("speed", nullptr), -2);
  EXPECT_EQ(PostVarSetD("speed", 1200.0), 0);
  EXPECT_EQ(PostVarGetD("SPEED", &d), 0);
  EXPECT_EQ(d, 1200.0);
  EXPECT_EQ(PostVarSetD(nullptr, 1.0), -1);

  int32_t b = 9;
  EXPECT_EQ(PostVarGetB("on", &b), -1);
  EXPECT_EQ(b, 9);
  struct Case {
    int32_t value;
    int32_t stored;
  };
  // Only exactly 1 is stored as true. Other non-zero values such as 2 and -1 become 0, unlike a C
  // truth test.
  for (const Case& c : {Case{1, 1}, Case{2, 0}, Case{-1, 0}, Case{0, 0}}) {
    EXPECT_EQ(PostVarSetB("on", c.value), 0);
    EXPECT_EQ(PostVarGetB("ON", &b), 0);
    EXPECT_EQ(b, c.stored) << c.value;
  }
  EXPECT_EQ(PostVarSetB(nullptr, 1), -1);
}

TEST_F(PostVariablesTest, MapsAreCreatedOnlyByStoresAndKeyedByExactDoubles) {
  EXPECT_EQ(GetNumberMapValue("A", 1.0), 0.0);
  EXPECT_EQ(FindNumberMap("A"), nullptr);
  EXPECT_EQ(NumberMapSize("A"), 0);
  SetNumberMapValue("A", 1.0, 4.0);
  // Unlike the read before the map existed, a read of a missing key in an existing map changes the
  // map.
  EXPECT_EQ(GetNumberMapValue("A", 2.0), 0.0);
  EXPECT_EQ(NumberMapSize("A"), 2);  // the missed key was inserted with 0
  SetNumberMapValue("A", 0.1 + 0.2, 1.0);
  SetNumberMapValue("A", 0.3, 2.0);
  // 0.1 + 0.2 is not the same double as 0.3, so the keys are 1, 2 and two neighbours near 0.3.
  EXPECT_EQ(NumberMapSize("A"), 4);
  EXPECT_EQ(GetNumberMapValue("A", 0.3), 2.0);
  EXPECT_EQ(FindNumberMap("a"), nullptr);  // map names keep their case
  // Clearing an unknown name leaves an empty map behind, whereas a read leaves none.
  ClearNumberMap("B");
  ASSERT_NE(FindNumberMap("B"), nullptr);
  EXPECT_EQ(NumberMapSize("B"), 0);
  // Number maps and text maps are separate: the number map A is not seen as a text map.
  EXPECT_FALSE(TextMapExists("A"));
  EXPECT_EQ(TextMapSize("A"), 0);
}

TEST_F(PostVariablesTest, ClearingEmptiesEveryTableAndTurnsSplinesBackIntoLines) {
  SetPostNumber("n", 1);
  SetPostFlag("f", true);
  SetNumberMapValue("M", 1, 1);
  SetSplineOutput(true);
  ClearPostVariables();
  EXPECT_EQ(CountPostNumbers(), 0);
  EXPECT_EQ(CountPostFlags(), 0);
  EXPECT_EQ(FindNumberMap("M"), nullptr);
  EXPECT_FALSE(GetSplineOutput());
}

TEST_F(PostVariablesTest, ASplineReachesThePostAsALineUntilTheSwitchIsOn) {
  AxisStateRecord rec;
  rec.feat.feature = elemfix::SplineFeature();
  ASSERT_EQ(int32_t{rec.feat.feature.type}, kFeatSpline);
  ConvertPostFeature(rec);
  EXPECT_EQ(int32_t{rec.feat.feature.type}, kFeatLine);
  SetSplineOutput(true);
  // The first conversion changed the record in place, so a fresh spline is needed here.
  rec.feat.feature = elemfix::SplineFeature();
  ConvertPostFeature(rec);
  EXPECT_EQ(int32_t{rec.feat.feature.type}, kFeatSpline);
}

}  // namespace
