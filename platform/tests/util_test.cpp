#include "platform/util.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Shown {
  double fraction;
  std::string text;
};

std::vector<Shown> gShown;
std::vector<std::string> gTitles;
std::vector<std::string> gAlerts;
int gSpins = 0;

void RecordProgress(double f, const char* text) { gShown.push_back({f, text ? text : "?"}); }
void RecordTitle(const char* t) { gTitles.emplace_back(t ? t : "?"); }
void RecordAlert(const char* t) { gAlerts.emplace_back(t ? t : "?"); }
void CountSpin() { ++gSpins; }
const char* TitleOfKey(EUtProgress key) {
  static std::string s;
  s = "title " + std::to_string(int(key));
  return s.c_str();
}

class UtilProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    gShown.clear();
    gTitles.clear();
    gAlerts.clear();
    gSpins = 0;
    UtHookProgress = RecordProgress;
    UtHookProgressTitle = RecordTitle;
    UtHookAlert = RecordAlert;
    UtHookSpinCursor = CountSpin;
    UtHookProgressString = TitleOfKey;
  }
  void TearDown() override {
    UtHookProgress = nullptr;
    UtHookProgressTitle = nullptr;
    UtHookAlert = nullptr;
    UtHookSpinCursor = nullptr;
    UtHookProgressString = nullptr;
    EXPECT_EQ(UtCurrentProgress(), nullptr);
  }
};

// One step of a progress script: an operation and the depth and fraction after it.
struct Step {
  char op;  // 'p' push(arg, n), 'o' pop, 'a' append(level n, steps 1), 's' set(arg)
  double arg;
  int32_t n;
  int32_t depth;
  double fraction;
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

class ProgressArithmetic : public UtilProgress, public ::testing::WithParamInterface<Script> {};

TEST_P(ProgressArithmetic, DepthAndFractionFollowEachStep) {
  CUtProgress p;
  int i = 0;
  for (const Step& s : GetParam().steps) {
    switch (s.op) {
      case 'p': p.push(s.arg, s.n); break;
      case 'o': p.pop(); break;
      case 'a': p.append(s.n, 1); break;
      case 's': p.set(s.arg); break;
    }
    EXPECT_EQ(p.depth(), s.depth) << "step " << i;
    EXPECT_NEAR(p.fraction(), s.fraction, 1e-12) << "step " << i;
    ++i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressArithmetic,
    ::testing::Values(
        // Pushing 1/(n-i) before item i and popping after it moves the bar evenly.
        Script{"EvenShares",
               {{'p', 1.0 / 4, 1, 1, 0.0}, {'o', 0, 0, 0, 0.25},
                {'p', 1.0 / 3, 1, 1, 0.25}, {'o', 0, 0, 0, 0.5},
                {'p', 1.0 / 2, 1, 1, 0.5}, {'o', 0, 0, 0, 0.75},
                {'p', 1.0, 1, 1, 0.75}, {'o', 0, 0, 0, 1.0}}},
        // A level of n steps advances by 1/n of its range per pop and closes after the last.
        Script{"StepsOfALevel",
               {{'p', 0.5, 4, 1, 0.0}, {'o', 0, 0, 1, 0.125}, {'o', 0, 0, 1, 0.25},
                {'o', 0, 0, 1, 0.375}, {'o', 0, 0, 0, 0.5}}},
        // Nested pushes take their share of what remains of the level above.
        Script{"Nested",
               {{'p', 0.5, 1, 1, 0.0}, {'p', 0.5, 1, 2, 0.0}, {'o', 0, 0, 1, 0.25},
                {'p', 1.0, 1, 2, 0.25}, {'o', 0, 0, 1, 0.5}, {'o', 0, 0, 0, 0.5},
                {'p', 0.5, 1, 1, 0.5}, {'o', 0, 0, 0, 0.75}}},
        // Closing a level early jumps to its end; a stray pop changes nothing.
        Script{"StrayPopAndOutOfRangeFractions",
               {{'o', 0, 0, 0, 0.0}, {'p', 2.0, 1, 1, 0.0}, {'o', 0, 0, 0, 1.0},
                {'o', 0, 0, 0, 1.0}}},
        // set() places the cursor inside the innermost level.
        Script{"SetInsideALevel",
               {{'s', 0.1, 0, 0, 0.1}, {'p', 0.5, 1, 1, 0.1}, {'s', 0.5, 0, 1, 0.325},
                {'o', 0, 0, 0, 0.55}}},
        // append(d) closes the deeper levels as done and opens one over what remains of d.
        Script{"AppendAtALevel",
               {{'p', 0.5, 1, 1, 0.0}, {'p', 0.5, 1, 2, 0.0}, {'a', 0, 1, 2, 0.25},
                {'a', 0, 0, 1, 0.5}, {'o', 0, 0, 0, 1.0}}}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

TEST_F(UtilProgress, AppendOutsideTheOpenLevelsThrowsAndChangesNothing) {
  CUtProgress p;
  p.push(0.5);
  EXPECT_THROW(p.append(2, 1), std::out_of_range);
  EXPECT_THROW(p.append(-1, 1), std::out_of_range);
  EXPECT_EQ(p.depth(), 1);
  EXPECT_DOUBLE_EQ(p.fraction(), 0.0);
}

TEST_F(UtilProgress, ZeroOrNegativeStepsCountAsOne) {
  CUtProgress p;
  p.push(1.0, 0);
  p.pop();
  EXPECT_EQ(p.depth(), 0);
  p.append(0, -3);
  EXPECT_EQ(p.depth(), 1);
  p.pop();
  EXPECT_EQ(p.depth(), 0);
}

TEST_F(UtilProgress, DisplayShowsFractionAndInnermostTextThenCloses) {
  {
    CUtProgress p(CUtString("Pocketing"), 1);
    ASSERT_EQ(gTitles.size(), 1u);
    EXPECT_EQ(gTitles[0], "Pocketing");
    p.push(0.5);
    p("level one");
    p.push(0.5);
    ASSERT_FALSE(gShown.empty());
    EXPECT_EQ(gShown.back().text, "level one");  // an inner level without text shows its parent's
    p("level two");
    EXPECT_EQ(gShown.back().text, "level two");
    p.pop();
    EXPECT_DOUBLE_EQ(gShown.back().fraction, 0.25);
    EXPECT_EQ(gShown.back().text, "level one");
    EXPECT_EQ(UtCurrentProgress(), &p);
    EXPECT_GT(gSpins, 0);
  }
  ASSERT_FALSE(gShown.empty());
  EXPECT_LT(gShown.back().fraction, 0.0);  // nothing left: the display goes
}

TEST_F(UtilProgress, AnInnerObjectMovesTheOuterBarWithinItsShare) {
  CUtProgress outer(CUtString("Outer"));
  outer.push(0.5);
  {
    CUtProgress inner;  // untitled: the outer title stays
    EXPECT_EQ(gTitles.size(), 1u);
    inner.push(0.5);
    inner.pop();
    EXPECT_DOUBLE_EQ(inner.fraction(), 0.5);
    EXPECT_DOUBLE_EQ(inner.barFraction(), 0.25);
    EXPECT_DOUBLE_EQ(gShown.back().fraction, 0.25);
    // The outer object is not on display while the inner one lives.
    const size_t shown = gShown.size();
    outer("hidden");
    EXPECT_EQ(gShown.size(), shown);
  }
  // Back to the outer object, its title shown again.
  EXPECT_EQ(gTitles.back(), "Outer");
  EXPECT_EQ(UtCurrentProgress(), &outer);
  outer.pop();
  EXPECT_DOUBLE_EQ(gShown.back().fraction, 0.5);
}

TEST_F(UtilProgress, ObjectsDestroyedOutOfOrderKeepTheChainWhole) {
  auto* a = new CUtProgress(CUtString("A"));
  auto* b = new CUtProgress(CUtString("B"));
  auto* c = new CUtProgress(CUtString("C"));
  delete b;
  EXPECT_EQ(UtCurrentProgress(), c);
  delete c;
  EXPECT_EQ(UtCurrentProgress(), a);
  EXPECT_EQ(gTitles.back(), "A");
  delete a;
  EXPECT_EQ(UtCurrentProgress(), nullptr);
}

TEST_F(UtilProgress, KeyTitleComesFromTheProgramsHook) {
  CUtProgress p(EUtProgress(3));
  EXPECT_EQ(p.title(), CUtString("title 3"));
  ASSERT_FALSE(gTitles.empty());
  EXPECT_EQ(gTitles.back(), "title 3");
  p.title(CUtString("renamed"));
  EXPECT_EQ(gTitles.back(), "renamed");
}

TEST_F(UtilProgress, WithoutHooksNothingIsCalled) {
  UtHookProgress = nullptr;
  UtHookProgressTitle = nullptr;
  UtHookSpinCursor = nullptr;
  UtHookProgressString = nullptr;
  CUtProgress p(EUtProgress(2), 1);
  p.push(0.5);
  p("x");
  p.pop();
  EXPECT_TRUE(p.title().empty());
  EXPECT_TRUE(gShown.empty());
}

TEST_F(UtilProgress, UnexpectedGoesToTheAlertHook) {
  UtUnexpected("somewhere");
  ASSERT_EQ(gAlerts.size(), 1u);
  EXPECT_EQ(gAlerts[0], "Unexpected: somewhere");
}

TEST(UtilString, NullReadsAsEmpty) {
  CUtString s(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.empty());
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(CUtString("ab").length(), 2u);
}

}  // namespace
