// The selection filters, the contour tool tab and the debug dialog made headless from the
// program's own resources: the button's title by mode, the values from and into the dialogs'
// defaults records, what each button selects or deselects over a test workgroup and solid group,
// the diameter filter's mode switch, the tab's values of a process with and without a valid
// mill tool, and the debug dialog's internal interface.
#include "ui/dialogs/selection_filter_dialogs.h"

#include <cstring>
#include <set>

#include "document/defaults/process_sections.h"
#include "document/op_services.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/le_bytes.h"
#include "solids/table/solid_info.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cnt_cam_tab.h"
#include "ui/dialogs/debug_dlog.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::SmallDialogsTest;

// Common ground for the comment, depth and diameter filters and the debug dialog: reads back the
// stored defaults and turns the selections into sets, so the tests do not depend on the order of
// picking.
class SelectionFilterDialogs : public SmallDialogsTest {
 protected:
  void TearDown() override {
    // Closing a filter writes its defaults, so this must happen before the base fixture takes its
    // files away.
    for (int16_t w : {kCommentWindow, kDepthWindow, kDiaRangeWindow}) CloseSelectionFilter(w);
    CloseDebugDlog();
    SmallDialogsTest::TearDown();
  }
  // The defaults lie in a resource of type EngV whose id is the window's number.
  std::vector<uint8_t> Stored(int16_t window) { return ResBytes(defaults_, FourCC("EngV"), window); }
  static std::set<int32_t> SelectedSolids() {
    std::vector<int32_t> s;
    GetSolidSelectList().GetSolidsInOrder(s);
    return {s.begin(), s.end()};
  }
  // Slots are collected for one kind of geometry at a time, as the returned set holds slot numbers
  // without their kind.
  static std::set<int32_t> SelectedSlots(int32_t type) {
    std::set<int32_t> out;
    std::vector<GeoRef> all;
    GetGeoSelectList().CollectOfKind(type, all);
    for (const GeoRef& g : all) out.insert(g.slot);
    return out;
  }
};

TEST_F(SelectionFilterDialogs, CommentFilterRunsWithItsChecksAndKeepsThem) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c");
  SetSolidComment(a, "CLAMP PLATE");
  SetSolidComment(b, "clamp");
  SetSolidComment(c, "base");
  OpenCommentFilter(true);
  ASSERT_NE(DialogObjectOf(kCommentWindow), nullptr) << "DLOG 231";
  // First opening: the built-in defaults.
  EXPECT_EQ(Text(kCommentWindow, kFilterFirst), "NONE");
  EXPECT_EQ(TKGetItemValue(kCommentWindow, kCommentExact), 1);
  EXPECT_EQ(TKGetItemValue(kCommentWindow, kCommentMatchCase), 1);
  EXPECT_EQ(Text(kCommentWindow, kFilterButton), LocalText(5, 22));
  TKSetItemText(kCommentWindow, kFilterFirst, "clamp");
  // "CLAMP PLATE" fails on both its case and its length, and "base" does not match at all.
  Hit(kCommentWindow, kFilterButton);  // exact and case-sensitive: only b
  EXPECT_EQ(SelectedSolids(), (std::set<int32_t>{b}));
  // A hit on a check box toggles it, so after these two both checks are off and "clamp" is also
  // found in "CLAMP PLATE".
  Hit(kCommentWindow, kCommentExact);
  Hit(kCommentWindow, kCommentMatchCase);
  Hit(kCommentWindow, kFilterButton);
  EXPECT_EQ(SelectedSolids(), (std::set<int32_t>{a, b}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The deselect mode takes what matches out; closing keeps the pattern and both checks.
  OpenCommentFilter(false);
  EXPECT_EQ(Text(kCommentWindow, kFilterButton), LocalText(5, 23));
  EXPECT_EQ(Text(kCommentWindow, kFilterFirst), "clamp");
  // The deselect mode opens with the checks of the select mode; this filter keeps one record for
  // both.
  EXPECT_EQ(TKGetItemValue(kCommentWindow, kCommentExact), 0);
  TKSetItemText(kCommentWindow, kFilterFirst, "PLATE");
  Hit(kCommentWindow, kFilterButton);
  // "PLATE" is found in solid a alone, so b stays selected.
  EXPECT_EQ(SelectedSolids(), (std::set<int32_t>{b}));
  CloseSelectionFilter(kCommentWindow);
  const std::vector<uint8_t> rec = Stored(kCommentWindow);
  ASSERT_EQ(rec.size(), sizeof(CommentFilterRecord));
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.data()), "PLATE");
  // The pattern fills the first 1024 bytes of the record, then one byte follows for each check.
  // Moving a field would make stored defaults read wrongly.
  EXPECT_EQ(rec[1024], 0) << "match case";
  EXPECT_EQ(rec[1025], 0) << "exact";
  // Nothing matching: the alert of list 911, item 76.
  OpenCommentFilter(true);
  TKSetItemText(kCommentWindow, kFilterFirst, "fixture");
  Hit(kCommentWindow, kFilterButton);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, LocalText(911, 76));
  EXPECT_FALSE(LocalText(911, 76).empty());
}

// Two lines, at depth 0 and depth 5, are enough to tell the ranges apart. Unlike the comment
// filter, this one keeps separate values for selecting and deselecting.
TEST_F(SelectionFilterDialogs, DepthFilterKeepsOnePairPerModeAndTakesEitherOrder) {
  trLine high{};
  high.start[2] = high.end[2] = 5;
  high.end[0] = 1;
  // The initializer leaves zeros in these references; kNoGeoRef says outright that the line is
  // joined to nothing.
  for (GeoRef& r : high.cref) r = kNoGeoRef;
  const GeoRef low = Line(0, 0, 1, 0);
  const GeoRef up = MakeGeoRef(CreateLine(GetCurWG(), high, false, false), kGeoLine);
  OpenDepthFilter(true);
  ASSERT_NE(DialogObjectOf(kDepthWindow), nullptr) << "DLOG 216";
  // The larger limit is entered first. The range still runs from -1 to 1 and takes the line at 0.
  SetItemRealValue(kDepthWindow, kFilterFirst, 1);
  SetItemRealValue(kDepthWindow, kFilterSecond, -1);
  Hit(kDepthWindow, kFilterButton);
  EXPECT_EQ(SelectedSlots(kGeoLine), (std::set<int32_t>{low.slot}));
  // The deselect mode opens with its own pair, still 0 and 0.
  OpenDepthFilter(false);
  EXPECT_EQ(GetItemReal(kDepthWindow, kFilterFirst), 0.0);
  EXPECT_EQ(GetItemReal(kDepthWindow, kFilterSecond), 0.0);
  // Both lines are selected now, so the range 6 to 4 has to take out the one at 5 and leave the
  // other.
  GetGeoSelectList().Add(up, false);
  SetItemRealValue(kDepthWindow, kFilterFirst, 6);
  SetItemRealValue(kDepthWindow, kFilterSecond, 4);
  Hit(kDepthWindow, kFilterButton);
  EXPECT_EQ(SelectedSlots(kGeoLine), (std::set<int32_t>{low.slot}));
  CloseSelectionFilter(kDepthWindow);
  const std::vector<uint8_t> rec = Stored(kDepthWindow);
  // Four doubles: the select pair first, then the deselect pair. They are copied out with memcpy
  // because the buffer is made of bytes.
  ASSERT_EQ(rec.size(), 32u);
  double pairs[4];
  std::memcpy(pairs, rec.data(), sizeof pairs);
  EXPECT_EQ(pairs[0], 1.0);
  EXPECT_EQ(pairs[1], -1.0);
  EXPECT_EQ(pairs[2], 6.0);
  EXPECT_EQ(pairs[3], 4.0);
  OpenDepthFilter(true);
  EXPECT_EQ(GetItemReal(kDepthWindow, kFilterFirst), 1.0);
}

TEST_F(SelectionFilterDialogs, DiameterFilterHalvesTheDiametersAndSwitchesMode) {
  // The third argument is the radius while the dialog asks for diameters. The opening range 0.5 to
  // 1.0 thus means radii 0.25 to 0.5, and both circles lying exactly on a limit are taken.
  const GeoRef small = Circle(0, 0, 0.2), mid = Circle(0, 0, 0.25), big = Circle(0, 0, 0.5), huge = Circle(0, 0, 0.75);
  OpenDiaRange(true);
  CDlog* d = DialogObjectOf(kDiaRangeWindow);
  ASSERT_NE(d, nullptr) << "DLOG 230";
  EXPECT_EQ(GetItemReal(kDiaRangeWindow, kFilterFirst), 0.5);
  EXPECT_EQ(GetItemReal(kDiaRangeWindow, kFilterSecond), 1.0);
  Hit(kDiaRangeWindow, kFilterButton);
  EXPECT_EQ(SelectedSlots(kGeoCircle), (std::set<int32_t>{mid.slot, big.slot}));
  // The same mode again changes nothing; the other mode switches the open dialog.
  OpenDiaRange(true);
  EXPECT_EQ(DialogObjectOf(kDiaRangeWindow), d);
  EXPECT_EQ(Text(kDiaRangeWindow, kFilterButton), LocalText(5, 22));
  OpenDiaRange(false);
  EXPECT_EQ(DialogObjectOf(kDiaRangeWindow), d);
  EXPECT_EQ(Text(kDiaRangeWindow, kFilterButton), LocalText(5, 23));
  GetGeoSelectList().Add(small, false);
  GetGeoSelectList().Add(huge, false);
  // Diameters 0.9 to 1.6 are radii 0.45 to 0.8, which takes out 0.5 and 0.75 and leaves 0.2 and
  // 0.25.
  SetItemRealValue(kDiaRangeWindow, kFilterFirst, 0.9);
  SetItemRealValue(kDiaRangeWindow, kFilterSecond, 1.6);
  Hit(kDiaRangeWindow, kFilterButton);
  EXPECT_EQ(SelectedSlots(kGeoCircle), (std::set<int32_t>{small.slot, mid.slot}));
}

TEST_F(SelectionFilterDialogs, DebugDialogAnswersOnlyWhileOpen) {
  // With the dialog closed the getters answer 0 and the setter does nothing, so callers need not
  // ask first whether it is open.
  EXPECT_EQ(qvi_DebugDlog_CK(1), 0);
  EXPECT_EQ(qvi_DebugDlog_ET(1), 0.0);
  qvi_SetDebugDlog_ET(1, 4.0);  // nothing to set
  // The flag is raised beforehand so that the check below shows OpenDebugDlog clearing it.
  SetLiveWindowFlag(kDebugDlogWindow, true);
  OpenDebugDlog();
  ASSERT_NE(DialogObjectOf(kDebugDlogWindow), nullptr) << "DLOG 3000";
  EXPECT_FALSE(GetLiveWindowFlag(kDebugDlogWindow));
  qvi_SetDebugDlog_ET(2, 1.5);
  // Value 2 is shown in item 7, and check 2 is item 14; setting one number leaves number 1 at 0.
  EXPECT_EQ(GetItemReal(kDebugDlogWindow, 7), 1.5);
  EXPECT_EQ(qvi_DebugDlog_ET(2), 1.5);
  EXPECT_EQ(qvi_DebugDlog_ET(1), 0.0);
  Hit(kDebugDlogWindow, 14);
  EXPECT_EQ(qvi_DebugDlog_CK(2), 1);
  EXPECT_EQ(qvi_DebugDlog_CK(1), 0);
  // Numbers outside the range answer 0 like a closed dialog, even though check 2 is set at this
  // point.
  for (int32_t n : {0, 5, -1}) {
    EXPECT_EQ(qvi_DebugDlog_CK(n), 0) << n;
    EXPECT_EQ(qvi_DebugDlog_ET(n), 0.0) << n;
  }
  Hit(kDebugDlogWindow, 1);  // a button does nothing in the dialog
  EXPECT_EQ(qvi_DebugDlog_CK(2), 1);
}

// Sets up one process and its tool through service hooks, then opens the tab over it. Tool 3 alone
// is in use, with a radius of 0.25; any other number has status 0 and radius 0.
class ContourToolTab : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    // A list of this test's own, whatever the part's flows left.
    DisposeProcessList();
    DisposeProcessGroups();
    // The new list is made after the old processes and groups are gone, so slot numbers start
    // afresh.
    InitProcessList();
    OpServiceHooks h = GetOpServiceHooks();
    h.getToolStatus = [](int32_t t) { return t == 3 ? int32_t(2) : int32_t(0); };
    h.getMTlRad = [](int32_t t) { return t == 3 ? 0.25 : 0.0; };
    h.getMTlRadAtZero = h.getMTlRad;
    SetOpServiceHooks(h);
    // Saved before GetToolType is replaced. Every tool then has type 0, so status and radius are
    // what separates tool 3 from the others.
    savedSteppers_ = GetStepperServices();
    StepperServices s = savedSteppers_;
    s.GetToolType = [](int32_t) { return int32_t(0); };
    SetStepperServices(s);
  }
  void TearDown() override {
    // The tab works on the current process, so it is closed and deleted before the process list is
    // disposed of.
    CDlog* d = DialogObjectOf(kCntCamTabWindow);
    if (d) {
      TKCloseDialog(kCntCamTabWindow);
      delete d;
    }
    SetStepperServices(savedSteppers_);
    SetOpServiceHooks(OpServiceHooks{});
    DisposeProcessList();
    DisposeProcessGroups();
    SmallDialogsTest::TearDown();
  }
  // Makes process n with the two stored values the tab is computed from, 0.4 in field 3366 and 0.3
  // in field 3512. The slot has to exist before its status, record and tool can be set.
  static void Process(int16_t n, int32_t kind, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(kind);
    info.set(OpInfoField<double>{3366}, 0.4);
    info.set(OpInfoField<double>{3512}, 0.3);
    SetProcessOpInfo(n, info);
    SetProcessTool(n, tool);
  }
  StepperServices savedSteppers_;
};

TEST_F(ContourToolTab, ShowsAndWritesTheToolValues) {
  Process(1, 1, 3);
  SetCurrentProcess(1);
  auto* tab = new CCntCamTab(kCntCamTabWindow);
  ASSERT_TRUE(OpenNewDialog(tab)) << "DLOG 135";
  // The first value is half of field 3366: 0.4 / 2 = 0.2. The second is the tool radius less half
  // of field 3512: 0.25 - 0.3 / 2 = 0.1.
  EXPECT_DOUBLE_EQ(GetItemReal(kCntCamTabWindow, kCntCamValue1), 0.2);
  EXPECT_DOUBLE_EQ(GetItemReal(kCntCamTabWindow, kCntCamValue2), 0.25 - 0.15);
  for (int16_t hidden : {int16_t(1), int16_t(kCntCamValue1), int16_t(kCntCamCheck)})
    EXPECT_FALSE(TKIsItemVisible(kCntCamTabWindow, hidden)) << hidden;
  EXPECT_TRUE(TKIsItemVisible(kCntCamTabWindow, kCntCamValue2));
  EXPECT_EQ(TKGetItemValue(kCntCamTabWindow, kCntCamCheck), 0);
  SetItemRealValue(kCntCamTabWindow, kCntCamValue2, 0.05);
  // One hit both toggles the check and writes the values. Going back, 0.05 becomes (0.25 - 0.05) x
  // 2 = 0.4 in field 3512, while the untouched 0.2 gives 0.4 in field 3366 again.
  Hit(kCntCamTabWindow, kCntCamCheck);
  EXPECT_EQ(TKGetItemValue(kCntCamTabWindow, kCntCamCheck), 1);
  EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(OpInfoField<double>{3512}), 0.4);
  EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(OpInfoField<double>{3366}), 0.4);
  // Stored as the defaults of section 1.
  trOpInfo loaded{};
  // A result of 0 means that defaults were found.
  ASSERT_EQ(LoadProcessDefaults(loaded, 1), 0);
  EXPECT_DOUBLE_EQ(loaded.get(OpInfoField<double>{3512}), 0.4);
  EXPECT_EQ(tab->GetHelpIndex(4, 0), 28004);
  EXPECT_EQ(tab->GetHelpIndex(120, 0), -28020);
}

TEST_F(ContourToolTab, WithoutAValidMillToolShowsNeutralAndWritesNothing) {
  Process(1, 1, 7);  // a tool that is not in use
  SetCurrentProcess(1);
  const trOpInfo before = ProcessOpInfo(1);
  trOpInfo defaultsBefore{};
  // Whether defaults exist beforehand is left open, so the result is kept and compared later
  // instead of expecting a fixed one.
  const int32_t hadDefaults = LoadProcessDefaults(defaultsBefore, 1);
  ASSERT_TRUE(OpenNewDialog(new CCntCamTab(kCntCamTabWindow)));
  EXPECT_EQ(GetItemReal(kCntCamTabWindow, kCntCamValue1), 0.0);
  // 0 and -1 are the neutral values. Writing them back as if they were real would spoil the
  // process, which is why the whole record is compared byte by byte below.
  EXPECT_EQ(GetItemReal(kCntCamTabWindow, kCntCamValue2), -1.0);
  SetItemRealValue(kCntCamTabWindow, kCntCamValue2, 0.05);
  Hit(kCntCamTabWindow, kCntCamValue2);
  const trOpInfo after = ProcessOpInfo(1);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, kOpInfoSize), 0);
  // No defaults are stored from a process the values do not cover.
  trOpInfo defaultsAfter{};
  EXPECT_EQ(LoadProcessDefaults(defaultsAfter, 1), hadDefaults);
  EXPECT_EQ(std::memcmp(defaultsBefore.bytes, defaultsAfter.bytes, kOpInfoSize), 0);
}

}  // namespace
