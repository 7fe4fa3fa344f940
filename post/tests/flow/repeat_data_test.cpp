// The repeats the post is inside: pass counts, the records kept after leaving, the error for a
// repeat the table does not know, the outermost test and the walk's marker step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pathdata/elements/feature.h"
#include "post/definition/post_tables.h"
#include "post/flow/repeat_data.h"
#include "post/run/post_exception.h"

namespace {

class RepeatDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearRepeats(); }
  void TearDown() override { ClearRepeats(); }
  static std::string Error(void (*f)()) {
    try {
      f();
    } catch (const CPostException& e) {
      return e.message;
    }
    return "";
  }
  static CFeature Marker(const char* name, const char* key) {
    CFeature f;
    MakeMarkerFeature(name, f);
    if (key) f.set_marker_data(int32_t(std::string(key).size() + 1), key);
    return f;
  }
};

TEST_F(RepeatDataTest, EachEntryCountsAPassAndLeavingKeepsTheRecord) {
  for (int32_t pass = 1; pass <= 3; ++pass) {
    EnterRepeat("Korvanex.Repeat.Depth");
    EXPECT_EQ(CurrentRepeatData().passCount, pass);
    EXPECT_EQ(IsFirstRepeatPass(), pass == 1);
    if (pass == 1) SetRepeatValue("Z", -0.5);
    EXPECT_DOUBLE_EQ(GetRepeatValue("Z"), -0.5);  // values stored in an earlier pass stay
    LeaveRepeat();
  }
  EXPECT_EQ(CurrentRepeatName(), "");
  LeaveRepeat();  // nothing open: nothing happens
  EXPECT_EQ(RepeatTable().size(), 1u);
  ClearRepeats();
  EXPECT_TRUE(RepeatTable().empty());
}

TEST_F(RepeatDataTest, MissingValuesReadZeroAndAddNothing) {
  EnterRepeat("R");
  EXPECT_DOUBLE_EQ(GetRepeatValue("W"), 0.0);
  EXPECT_FALSE(HasRepeatValue("W"));
  SetRepeatValue("W", 2);
  EXPECT_TRUE(HasRepeatValue("W"));
  EXPECT_FALSE(HasRepeatValue("w"));  // keys are compared exactly
}

TEST_F(RepeatDataTest, OutsideAnyKnownRepeatEveryAccessIsAPostError) {
  EXPECT_EQ(Error([] { GetRepeatValue("Z"); }), "Data for repeat  not found");
  EXPECT_EQ(Error([] { IsFirstRepeatPass(); }), "Data for repeat  not found");
  EXPECT_EQ(Error([] { SetRepeatValue("Z", 1); }), "Data for repeat  not found");
  EXPECT_TRUE(RepeatTable().empty());
  // A repeat with an empty name is a repeat like any other.
  EnterRepeat("");
  LeaveRepeat();
  EXPECT_EQ(Error([] { GetRepeatValue("Z"); }), "");
}

// With no operation in the loop the counts are 1: only the three repeats of an operation and no
// repeat at all count as outermost.
TEST_F(RepeatDataTest, OutermostByName) {
  EXPECT_TRUE(IsOutermostRepeat());
  const std::pair<const char*, bool> cases[] = {
      {"Korvanex.Repeat.Rotary", true},  {"Korvanex.Repeat.Origin", true}, {"Korvanex.Repeat.Depth", true},
      {"KORVANEX.REPEAT.DEPTH", false},  {"Korvanex.Repeat.Depth2", false}, {"Other", false},
  };
  for (const auto& [name, outermost] : cases) {
    EnterRepeat(name);
    EXPECT_EQ(IsOutermostRepeat(), outermost) << name;
    LeaveRepeat();
  }
}

TEST_F(RepeatDataTest, SavedInfoPutsBackTheTableAndTheStack) {
  EnterRepeat("A");
  SetRepeatValue("V", 1);
  const SavedRepeatInfo saved = SaveRepeatInfo();
  SetRepeatValue("V", 2);
  EnterRepeat("B");
  RestoreRepeatInfo(saved);
  EXPECT_EQ(CurrentRepeatName(), "A");
  EXPECT_DOUBLE_EQ(GetRepeatValue("V"), 1.0);
  EXPECT_EQ(RepeatTable().count("B"), 0u);
}

// The walk enters a repeat at its start marker and leaves it only at the step after its end
// marker, so the end marker's step still sees the repeat.
TEST_F(RepeatDataTest, TheWalkEntersAtTheStartMarkerAndLeavesAfterTheEndMarker) {
  const CFeature outerStart = Marker("MRK.PI.Repeat Start", "Korvanex.Repeat.Origin");
  const CFeature innerStart = Marker("MRK.PI.Repeat Start", "Korvanex.Repeat.Depth");
  const CFeature end = Marker("MRK.PI.Repeat End", "Korvanex.Repeat.Depth");
  CFeature cut;
  cut.set_type(kFeatLine);
  const CFeature* steps[] = {&outerStart, &innerStart, &cut, &end, &cut, &innerStart};
  const char* seen[] = {"Korvanex.Repeat.Origin", "Korvanex.Repeat.Depth", "Korvanex.Repeat.Depth",
                        "Korvanex.Repeat.Depth",  "Korvanex.Repeat.Origin", "Korvanex.Repeat.Depth"};
  for (size_t i = 0; i < std::size(steps); ++i) {
    PopPendingRepeat();
    UpdateRepeatTracking(*steps[i], false);
    EXPECT_EQ(CurrentRepeatName(), seen[i]) << i;
  }
  EXPECT_EQ(CurrentRepeatData().passCount, 2);
  // A start marker without data opens the repeat of the empty name.
  UpdateRepeatTracking(Marker("MRK.PI.Repeat Start", nullptr), false);
  EXPECT_EQ(CurrentRepeatName(), "");
}

// Markers are walked one by one only with step loops or when the definition asks for it.
TEST_F(RepeatDataTest, MarkerRepeatsOnlyForStepperStyleRepeats) {
  auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  Korvanex::PostEngine::PostFormPtr() = def;
  EXPECT_FALSE(StepperStyleRepeatsInUse());
  def->formInfo.useStepperStyleRepeats = true;
  EXPECT_TRUE(StepperStyleRepeatsInUse());
  def->formInfo.useStepperStyleRepeats = false;
  def->formInfo.useStepLoops = true;
  EXPECT_TRUE(StepperStyleRepeatsInUse());
  Korvanex::PostEngine::PostFormPtr().reset();
  EXPECT_FALSE(StepperStyleRepeatsInUse());
}

}  // namespace
