// Making a CS or a workgroup current from the shell: the order of what follows, and nothing at
// all when it is current already or cannot be made current.
#include "app/context/context_wiring.h"
#include "app/context/current_cs_wg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/current_context.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "document/part_io.h"

namespace {

// Drives ChangeCurCS and ChangeCurWG on a fixture part and compares the step names they report
// with an exact sequence. The step hook appends to this list, which outlives a test, so SetUp
// clears it after its own changes and the loops clear it before a further case. The current number
// and the part's changed flag are checked beside the steps, so a refused change shows as a short
// list with the old state kept.
std::vector<std::string> gSteps;
// The fixture's part is no document the shell opened, so its changed flag is read as it stands.
bool PartMarkedChanged() { return rPart.changed != 0; }

class CurrentContextChange : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    LoadCSList();
    savedContext_ = GetCurrentContextHooks();
    // Emptied before the wiring, so that hooks left from earlier cannot pass for the ones
    // WireCurrentContext installs.
    SetCurrentContextHooks(CurrentContextHooks{});
    WireCurrentContext();
    ContextChangeHooks h;
    h.step = [](const char* name) { gSteps.emplace_back(name); };
    SetContextChangeHooks(h);
    savedToolKind_ = gPaletteToolKind;
    int16_t pos = 0;
    second_ = NewCS(&pos);
    ASSERT_GT(second_, 0);
    ASSERT_TRUE(SetCurCS(1, false));
    // The list index is set apart from the current CS number, so both are brought to CS 1 here;
    // the refusal cases check that neither moves.
    SetCurCSListIndex(CSNumberToListIndex(1));
    wgA_ = NewWorkgroup(&pos);
    wgB_ = NewWorkgroup(&pos);
    ASSERT_TRUE(SetCurWG(wgA_));
    // Making and selecting the CS and the workgroups can mark the part and record steps. Flag and
    // list are reset last, so a test sees just what its own call did.
    SetPartChanged(false);
    gSteps.clear();
  }
  void TearDown() override {
    SetContextChangeHooks(ContextChangeHooks{});
    SetCurrentContextHooks(savedContext_);
    gPaletteToolKind = savedToolKind_;
    CSTest::TearDown();
  }
  CurrentContextHooks savedContext_;
  int32_t savedToolKind_ = 12;
  int16_t second_ = 0, wgA_ = -1, wgB_ = -1;
};

using Steps = std::vector<std::string>;

TEST_F(CurrentContextChange, AnotherCSIsMadeCurrentThenTheViewsAndCaptionsFollow) {
  ChangeCurCS(second_);
  EXPECT_EQ(GetCurCS(), second_);
  EXPECT_EQ(GetCurCSListIndex(), CSNumberToListIndex(second_));
  EXPECT_TRUE(PartMarkedChanged());
  EXPECT_EQ(gSteps, (Steps{"SetCurCS", "RefreshGeoWindow", "SetPartChanged", "UpdateAxisLabels",
                           "UpdateDiameterItems", "SetCSWindowCaption", "RefreshCSPaletteItems"}));
}

TEST_F(CurrentContextChange, TheCurrentOrAnUnknownCSChangesNothing) {
  // CS 1 is current already, so not even the first step runs. 999 and 0 get as far as SetCurCS,
  // which refuses them, and none of the steps that follow a successful change appear.
  struct Case {
    int16_t cs;
    Steps steps;
  } cases[] = {{1, {}}, {999, {"SetCurCS"}}, {0, {"SetCurCS"}}};
  for (const Case& c : cases) {
    gSteps.clear();
    const int16_t index = GetCurCSListIndex();
    ChangeCurCS(c.cs);
    EXPECT_EQ(gSteps, c.steps) << c.cs;
    EXPECT_EQ(GetCurCS(), 1) << c.cs;
    EXPECT_EQ(GetCurCSListIndex(), index) << c.cs;
    EXPECT_FALSE(PartMarkedChanged()) << c.cs;
  }
}

TEST_F(CurrentContextChange, AnotherWorkgroupResetsThePaletteUnlessItsToolKindIsFive) {
  struct Case {
    int32_t toolKind;
    Steps steps;
  } cases[] = {
      {12, {"ResetPaletteState", "SetCurWG", "RefreshGeoWindow", "SetPartChanged", "SetWGWindowCaption"}},
      {5, {"SetCurWG", "RefreshGeoWindow", "SetPartChanged", "SetWGWindowCaption"}},
  };
  for (const Case& c : cases) {
    // The case before left wgB_ current. Without going back to wgA_, the change to wgB_ would be
    // no change and would record nothing.
    ASSERT_TRUE(SetCurWG(wgA_));
    SetPartChanged(false);
    gSteps.clear();
    gPaletteToolKind = c.toolKind;
    ChangeCurWG(wgB_);
    EXPECT_EQ(GetCurWG(), wgB_);
    EXPECT_TRUE(PartMarkedChanged());
    EXPECT_EQ(gSteps, c.steps) << c.toolKind;
  }
}

TEST_F(CurrentContextChange, TheCurrentOrAnUnknownWorkgroupChangesNothingMore) {
  ChangeCurWG(wgA_);
  EXPECT_TRUE(gSteps.empty());
  EXPECT_FALSE(PartMarkedChanged());
  // Set explicitly because the reset step expected below would be missing with tool kind 5.
  gPaletteToolKind = 12;
  ChangeCurWG(int16_t(wgB_ + 50));
  // The palette is reset before the store refuses; nothing after it runs.
  EXPECT_EQ(gSteps, (Steps{"ResetPaletteState", "SetCurWG"}));
  EXPECT_EQ(GetCurWG(), wgA_);
  EXPECT_FALSE(PartMarkedChanged());
}

}  // namespace
