// The rapid-in palette over a surface process and the feature tab's rapid-in buttons, and the
// profile depth dialog over the profiler in its plane and cylinder modes, on a part with a
// tilted CS: the plane's depth is checked against the CS matrices by independent arithmetic.
#include "ui/processdlg/rapid_in.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/defaults/process_sections.h"
#include "document/feat_heights.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

// The tests reach the record through these positions directly, so they check what is stored in the
// process and not merely what the palette shows.
constexpr OpInfoField<uint8_t> kRapidIn{421};
constexpr OpInfoField<double> kDistance{3328};
constexpr int16_t kPalette = kRapidInWindowNumber;

// A slot with a dialog object is closed by deleting the object. A bare window is disposed of and
// its table entry set to null, so that no pointer to it remains.
void CloseAll() {
  for (int16_t w : {132, 133, 231, 334}) {
    if (CDlog* d = DialogObjectOf(w)) delete d;
    else if (WindowPtr win = GetWindowOfNumber(w)) {
      DisposeWindow(win);
      gWindowTable[w].window = nullptr;
    }
  }
  ClearWindowTable();
}

class RapidIn : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // The whole set is saved because three of its numbers are replaced below.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    // Whatever the palette saves as defaults lands in this scratch file, where a test can load it
    // again.
    defaults_ = std::make_unique<ScratchResFile>("rapid_in_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    MakeTool(1, 0, 0.25);
    trOpInfo info = Mill(4);
    trFeatHeights h{};
    h.cp1Mode = h.cp2Mode = h.topMode = h.bottomMode = h.csMode = 1;
    PutFeatHeights(info, h);
    // Process 1 starts with rapid-in on and a distance of 0.3, the values the palette is expected
    // to show when it opens.
    info.set(kRapidIn, uint8_t(1));
    info.set(kDistance, 0.3);
    MakeCurrent(1, info, 1);
  }
  void TearDown() override {
    // The windows are closed while the resource files they were built from are still open.
    CloseAll();
    CloseResFile(program_);
    CloseResFile(language_);
    // The numbers are restored before the scratch file goes, so defaultRefNum does not name a
    // closed file in between.
    refnums = saved_;
    defaults_.reset();
    ProcRulesTest::TearDown();
  }
  // The result is null both when the window is closed and when its dialog is of another class.
  static CRapidIn* Palette() { return dynamic_cast<CRapidIn*>(DialogObjectOf(kPalette)); }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};

TEST_F(RapidIn, ThePaletteTurnsTheFeatureTabButtonsOnWhileItIsOpen) {
  ASSERT_TRUE(OpenNewDialog(new CMillFeatTab(kMillFeatTabWindow, kMillFeatTabDialog)));
  // The process already has rapid-in set to 1, yet the button is off: the buttons follow whether
  // the palette is open, not the record.
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 31), 0);
  ASSERT_TRUE(OpenRapidInPalette());
  ASSERT_NE(Palette(), nullptr);
  for (int16_t item : {31, 32}) EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, item), 1) << item;
  EXPECT_EQ(TKGetItemValue(kPalette, 1), 1);
  EXPECT_NEAR(GetItemReal(kPalette, 2), 0.3, 1e-9);
  EXPECT_TRUE(TKIsItemEnabled(kPalette, 2));
  // A second opening keeps the one palette.
  CRapidIn* first = Palette();
  ASSERT_TRUE(OpenRapidInPalette());
  EXPECT_EQ(Palette(), first);
  CloseSlotWindow(kPalette);
  EXPECT_EQ(GetWindowOfNumber(kPalette), nullptr);
  for (int16_t item : {31, 32}) EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, item), 0) << item;
}

TEST_F(RapidIn, TheFeatureTabButtonOpensAndClosesThePalette) {
  ASSERT_TRUE(OpenNewDialog(new CMillFeatTab(kMillFeatTabWindow, kMillFeatTabDialog)));
  CMillFeatTab* tab = FeatTabOf(kMillFeatTabWindow);
  EventRecord e{};
  tab->ItemHit(31, e);
  EXPECT_NE(Palette(), nullptr);
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 31), 1);
  // The same item closes the palette again, so a hit acts as a toggle and the button's value
  // follows.
  tab->ItemHit(31, e);
  EXPECT_EQ(GetWindowOfNumber(kPalette), nullptr);
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 31), 0);
}

TEST_F(RapidIn, AnotherKindsItemsOfTheSameNumbersAreLeftAlone) {
  // Window 132 of the pocket dialog: items 149 and 150 are its own value and label.
  ASSERT_TRUE(OpenNewDialog(new CDlog(125, 132, false)));
  // Item 149 becomes a numeric field holding 2.5. If the palette treated it as one of its buttons
  // while opening, being hit or closing, its value or its kind would change.
  TKInitNumericEditText(true, 132, 149, 150, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  SetItemReal(132, 149, 2.5);
  ASSERT_TRUE(OpenRapidInPalette());
  EventRecord e{};
  Palette()->ItemHit(1, e);  // relabels the buttons
  CloseSlotWindow(kPalette);
  EXPECT_NEAR(GetItemReal(132, 149), 2.5, 1e-9);
  EXPECT_EQ(int32_t(TKItemRec(132, 149)->kind), int32_t(kTKNumericEditText));
  if (CDlog* d = DialogObjectOf(132)) delete d;
}

TEST_F(RapidIn, UncheckingDisablesTheDistanceButKeepsIt) {
  ASSERT_TRUE(OpenRapidInPalette());
  EventRecord e{};
  // The check box starts on, so this hit turns it off; the distance stays in the record for the
  // next time it is checked.
  Palette()->ItemHit(1, e);
  EXPECT_EQ(ProcessOpInfo(1).get(kRapidIn), 0);
  EXPECT_NEAR(ProcessOpInfo(1).get(kDistance), 0.3, 1e-9);
  EXPECT_FALSE(TKIsItemEnabled(kPalette, 2));
  EXPECT_FALSE(TKIsItemEnabled(kPalette, 4));
  // Saved as the surface defaults too.
  trOpInfo d = Mill(4);
  ASSERT_EQ(LoadProcessDefaults(d, 17), 0);
  EXPECT_EQ(d.get(kRapidIn), 0);
  // Checked again, a new distance is stored.
  Palette()->ItemHit(1, e);
  EXPECT_TRUE(TKIsItemEnabled(kPalette, 2));
  // Setting the item changes only the dialog. The hit on item 2 that follows is what stores 0.6 in
  // the process.
  SetItemReal(kPalette, 2, 0.6);
  Palette()->ItemHit(2, e);
  EXPECT_EQ(ProcessOpInfo(1).get(kRapidIn), 1);
  EXPECT_NEAR(ProcessOpInfo(1).get(kDistance), 0.6, 1e-9);
}

TEST_F(RapidIn, NothingIsStoredWithoutAProcessOrWithADistanceThatIsNotANumber) {
  ASSERT_TRUE(OpenRapidInPalette());
  SetItemReal(kPalette, 2, 0.9);
  // Process 7 was never made, so Save has nowhere to put the 0.9 and returns false. Process 1 is
  // then made current again to show that it still holds 0.3.
  SetCurrentProcess(7);
  EXPECT_FALSE(Palette()->Save());
  SetCurrentProcess(1);
  EXPECT_NEAR(ProcessOpInfo(1).get(kDistance), 0.3, 1e-9);
  // This time the process is valid and only the value is not, so the refusal comes from the number
  // itself.
  SetItemReal(kPalette, 2, std::nan(""));
  EXPECT_FALSE(Palette()->Save());
  EXPECT_NEAR(ProcessOpInfo(1).get(kDistance), 0.3, 1e-9);
}

// ---- The profile depth dialog ------------------------------------------------------------------

class ProfDepth : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    ResetProfilerState();
    ProfilerDisplayHooks h;
    // These hooks stand in for the program around the profiler. The last one ignores the depth it
    // is handed and reloads the dialog, which then reads the profiler's own state.
    h.partOpen = [] { return true; };
    h.redrawGeoWindow = [] { ++gRedraws; };
    h.depthDialogOpen = [] { return GetWindowOfNumber(kProfDepthWindow) != nullptr; };
    h.updateDepthDialog = [](double) { ReloadProfDepthDlog(); };
    SetProfilerDisplayHooks(h);
    // An empty computation keeps the tests to the depth and radius, with no solid needed for a
    // profile.
    SetProfileComputation([] {});
    SolidProfileHooks sp;
    sp.profilerActive = &ProfilerOn;
    sp.profilerMode = &ProfilerMode;
    SetSolidProfileHooks(sp);
    gRedraws = 0;
    // The tilt about x and the shifted origin make depth along this CS differ from z in the part,
    // so a mix-up of the two frames would show in the numbers.
    cs_ = NewCSFromMatrix(cstest::Rot({1, 0, 0}, 35, {3, -4, 7}), 2, "Tilted");
    ASSERT_GT(cs_, 0);
    ASSERT_TRUE(SetCurCS(cs_, false));
  }
  void TearDown() override {
    // The dialog is closed before the profiler state and the hooks it relies on are reset.
    CloseAll();
    ResetProfilerState();
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SetSolidProfileHooks(SolidProfileHooks{});
    refnums.appRefNum = saved_;
    CSTest::TearDown();
  }
  // The plane's origin in the current CS, from the two matrices alone.
  static double PlaneDepth() {
    // Without a plane the result is NAN, which fails any EXPECT_NEAR instead of passing as a depth
    // of 0.
    const int16_t p = ProfilerPlaneCS();
    if (p == 0) return NAN;
    const cstest::M4 toPart = cstest::ToM4(*GetCSMatrix(p));
    const cstest::M4 fromPart = cstest::Inverse(cstest::ToM4(*GetCSMatrix(GetCurCS())));
    // The plane's origin is taken to the part and from there into the current CS; its third
    // coordinate is the depth. With a depth of -1.5 set, the origin must come out at z = -1.5
    // there, whatever the tilt.
    return cstest::Apply(cstest::Mul(fromPart, toPart), {0, 0, 0})[2];
  }
  static CProfDepthDlog* Dialog() { return dynamic_cast<CProfDepthDlog*>(DialogObjectOf(kProfDepthWindow)); }

  static inline int gRedraws = 0;
  int16_t saved_ = -1, program_ = -1, cs_ = 0;
};

TEST_F(ProfDepth, PlaneModeMovesTheProfilerPlane) {
  SetProfilerMode(1);
  SetProfilerDepth(0.75);
  ASSERT_TRUE(OpenProfDepthDlog());
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(TKIsItemEnabled(kProfDepthWindow, 2));
  EXPECT_FALSE(TKIsItemEnabled(kProfDepthWindow, 5));
  EXPECT_NEAR(GetItemReal(kProfDepthWindow, 2), 0.75, 1e-9);
  SetItemReal(kProfDepthWindow, 2, -1.5);
  EventRecord e{};
  // Item 1 applies the typed depth; until then -1.5 is only in the dialog.
  Dialog()->ItemHit(1, e);
  EXPECT_NEAR(PlaneDepth(), -1.5, 1e-9);
  // A depth set elsewhere shows in the open dialog.
  SetProfilerDepth(2.25);
  // Nothing is typed here: the new depth reaches the open dialog through the updateDepthDialog
  // hook from SetUp.
  EXPECT_NEAR(GetItemReal(kProfDepthWindow, 2), 2.25, 1e-9);
}

TEST_F(ProfDepth, CylinderModeEditsTheRadius) {
  SetProfilerMode(4);
  SetProfilerRadius(1.25);
  ASSERT_TRUE(OpenProfDepthDlog());
  // The mode swaps the two fields: item 2 takes the depth in mode 1, item 5 the radius in mode 4,
  // and the other one is disabled.
  EXPECT_FALSE(TKIsItemEnabled(kProfDepthWindow, 2));
  EXPECT_TRUE(TKIsItemEnabled(kProfDepthWindow, 5));
  EXPECT_NEAR(GetItemReal(kProfDepthWindow, 5), 1.25, 1e-9);
  SetItemReal(kProfDepthWindow, 5, 3.5);
  // Apply is called directly, so its result can be checked along with the radius it stores.
  EXPECT_TRUE(Dialog()->Apply());
  EXPECT_NEAR(GetProfilerRadius(), 3.5, 1e-12);
  EXPECT_EQ(ProfilerPlaneCS(), 0) << "the plane is left alone in mode 4";
}

TEST_F(ProfDepth, ADepthThatIsNotANumberChangesNothing) {
  SetProfilerMode(1);
  SetProfilerDepth(0.75);
  ASSERT_TRUE(OpenProfDepthDlog());
  SetItemReal(kProfDepthWindow, 2, std::nan(""));
  EXPECT_FALSE(Dialog()->Apply());
  // The plane is still where the depth of 0.75 put it, so the value was refused before the
  // profiler was touched.
  EXPECT_NEAR(PlaneDepth(), 0.75, 1e-9);
}

}  // namespace
