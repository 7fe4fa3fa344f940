// The graphics preferences' live switches, the spline segments and the part's facet accuracy
// against the record: what start-up applies, what a part's own value changes and what it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/prefs/deferred_marks.h"
#include "platform/le_bytes.h"
#include "platform/os.h"
#include "services/res_access.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

// Puts a graphics preferences record into the user defaults file, runs start-up or a part accuracy
// change, and compares the live switches, the stored record and the modeller's tolerance with it.
// Two globals catch what the switch hooks report. SetUp empties them before it installs the hooks,
// and TearDown takes the hooks away again.
std::vector<bool> gToolClip;
// -1 means that no accuracy was shown since the last reset.
double gShown = -1;

class GraphicsPrefsTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    gToolClip.clear();
    gShown = -1;
    GraphicsSwitchHooks h;
    h.toolClipChanged = [](bool on) { gToolClip.push_back(on); };
    h.showFacetAccuracy = [](double a) { gShown = a; };
    SetGraphicsSwitchHooks(h);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    SetGraphicsSwitchHooks(GraphicsSwitchHooks{});
    // A changed accuracy leaves the record pending under the mark 'f', so it is flushed before the
    // base fixture tears down.
    FlushDeferredResources();
    // What InitSolids installs in the modeller.
    BiHookErrorSet(nullptr);
    BiHookAlertSet(nullptr);
    BiHookSpinCursorSet(nullptr);
    BiHookSetPathSet(nullptr);
    BiHookInterruptSet(nullptr);
    SolidTableTest::TearDown();
  }
  // Follows the units at the moment of the call: a record put in inches is not found once the
  // units are millimetres.
  ResType Type() const { return PartUnitsInches() ? FourCC("EngV") : FourCC("MetV"); }
  // The record with these bytes in place of the stored ones.
  void PutRecord(const GraphicsPrefs& g) {
    // The old record goes first, so id 102 is not in the file twice.
    RemoveAllResInFile(user_, Type());
    AddRes(user_, Type(), 102, EncodeGraphicsPrefs(g), "Graphics Prefs");
  }
  GraphicsPrefs Stored() const {
    const std::vector<uint8_t> b = ResBytes(user_, Type(), 102);
    EXPECT_EQ(b.size(), 21u);
    // EXPECT_EQ does not stop the test, so a record of another size is not decoded and the caller
    // gets a plain GraphicsPrefs.
    return b.size() == 21 ? DecodeGraphicsPrefs(b.data()) : GraphicsPrefs{};
  }
  // Overwrites the eight bytes in place, so the part must already have its FacA resource. A failed
  // ASSERT leaves only this helper, not the calling test.
  void SetPartValue(double v) {
    Handle h = GetDocRes(FourCC("FacA"), 0, true);
    ASSERT_TRUE(h);
    PutLEDouble(reinterpret_cast<uint8_t*>(*h), v);
  }
};

TEST_F(GraphicsPrefsTest, StartUpAppliesTheRecordsSwitchesButKeepsTheExtraPortOn) {
  GraphicsPrefs g = DefaultGraphicsPrefs(PartUnitsInches());
  //        radio pair, extra offscreen, smooth, clip, sim 1, sim 2
  const uint8_t flags[6] = {0, 0, 0, 1, 1, 1};
  // The rest of the record keeps its defaults.
  std::memcpy(g.flags, flags, 6);
  g.values[0] = 48;
  PutRecord(g);
  InitGraphicsPrefs();
  EXPECT_TRUE(GetExtraOffscreenSwitch());
  EXPECT_FALSE(GetSmoothShade());
  EXPECT_TRUE(GetToolClipSwitch());
  EXPECT_TRUE(GetFirstSimSwitch());
  // The getter answers the inverse of the flag: a stored 1 reads as false here, the default 0 as
  // true below.
  EXPECT_FALSE(GetSecondSimSwitchInverse());
  EXPECT_TRUE(GetRadioPairSwitch());  // not applied from the record: it starts on
  EXPECT_EQ(gToolClip, (std::vector<bool>{true}));
  EXPECT_EQ(GetSplineSegments(), 48);
  EXPECT_EQ(Stored().flags[1], 0);  // the user's choice stays stored

  PutRecord(DefaultGraphicsPrefs(PartUnitsInches()));
  // The second start-up shows that the record's values replace those left by the first, such as 48
  // segments by 32.
  InitGraphicsPrefs();
  EXPECT_TRUE(GetSmoothShade());
  EXPECT_FALSE(GetToolClipSwitch());
  EXPECT_FALSE(GetFirstSimSwitch());
  EXPECT_TRUE(GetSecondSimSwitchInverse());
  EXPECT_EQ(GetSplineSegments(), 32);
}

TEST_F(GraphicsPrefsTest, APartsOwnAccuracyGoesIntoTheRecordTheWindowAndTheModeller) {
  const double to = ModellerToFactor();
  PutRecord(DefaultGraphicsPrefs(PartUnitsInches()));
  const double before = Stored().facetAccuracy;
  // Starts the modeller at the record's accuracy, since the first two cases are expected to leave
  // it there.
  SetDefaultFacetTolerance(before);
  struct Case {
    double part;
    double record;  // what the record holds afterwards
    double shown;   // what the window was told (-1: nothing)
  };
  // The 0.02 case must come last because it changes the record that the others compare with. In an
  // inch part it reaches the modeller as 0.02 * 0.0254 = 0.000508.
  for (const Case& c : {Case{0.0, before, -1}, Case{-0.5, before, -1}, Case{0.02, 0.02, 0.02}}) {
    gShown = -1;
    SetPartValue(c.part);
    LoadPartFacetAccy();
    EXPECT_DOUBLE_EQ(Stored().facetAccuracy, c.record) << c.part;
    EXPECT_DOUBLE_EQ(gShown, c.shown) << c.part;
    EXPECT_NEAR(BiFacetToleranceDefault(), c.record * to, 1e-15) << c.part;
  }
  EXPECT_DOUBLE_EQ(CurrentGraphicsPrefs().facetAccuracy, 0.02);
  // The changed record waits under the deferred mark 'f', and the pending handle is the one in the
  // file.
  EXPECT_EQ(PendingDeferredResource('f'), Get1ResInFile(user_, Type(), 102, false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(GraphicsPrefsTest, ChangingTheAccuracyKeepsAnUnsetPartValueAndTellsOfAMissingOne) {
  PutRecord(DefaultGraphicsPrefs(PartUnitsInches()));
  SetPartValue(0.03);
  ChangePartFacetAccy(0.005);
  std::vector<uint8_t> part = ResBytes(refnums.docRefNum, FourCC("FacA"), 0);
  ASSERT_EQ(part.size(), 8u);
  EXPECT_DOUBLE_EQ(GetLEDouble(part.data()), 0.005);
  EXPECT_DOUBLE_EQ(Stored().facetAccuracy, 0.005);

  // Zero counts as unset: 0.007 goes neither into the part nor into the record, which stays at
  // 0.005, and no message appears.
  SetPartValue(0);
  ChangePartFacetAccy(0.007);
  part = ResBytes(refnums.docRefNum, FourCC("FacA"), 0);
  EXPECT_DOUBLE_EQ(GetLEDouble(part.data()), 0);
  EXPECT_DOUBLE_EQ(Stored().facetAccuracy, 0.005);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  // With the resource gone there is nothing to update, which is reported once and also leaves the
  // record alone.
  Handle h = GetDocRes(FourCC("FacA"), 0, true);
  RemoveResHandle(h, false);
  ChangePartFacetAccy(0.007);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("ChangePartFacetAccy:"), std::string::npos);
  EXPECT_DOUBLE_EQ(Stored().facetAccuracy, 0.005);
}

TEST_F(GraphicsPrefsTest, ModellerStartUpKeepsTheFacetRangeOfTheUnits) {
  struct Case {
    bool inch;
    double low, high;
  };
  for (const Case& c : {Case{true, 0.0001, 0.1}, Case{false, 0.001, 3}}) {
    // The units are set straight in the part's info, and InitSolids then has to set the slider
    // range anew for each case.
    rPart.info.units = c.inch ? 1 : 0;
    InitSolids();
    double low = 0, high = 0;
    GetFacetSliderRange(&low, &high);
    EXPECT_DOUBLE_EQ(low, c.low);
    EXPECT_DOUBLE_EQ(high, c.high);
  }
  // The loop ends on millimetres, so the part goes back to inches before the teardown.
  rPart.info.units = 1;
}

}  // namespace
}  // namespace solidtest
