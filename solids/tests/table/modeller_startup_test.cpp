// Modeller start-up, its error texts and alerts, its hooks and facet tolerances in part units.
// Oracles: the texts of a language file the test writes, a tick clock the test drives, the
// folders the test makes, and unit factors worked by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/qa_log.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/text_files.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/tests/table/view_fixture.h"

namespace solidtest {
namespace {

namespace fs = std::filesystem;

// Runs the modeller's start-up and calls its hooks in surroundings the tests control: a language
// file written for the test, a clock that stands still, and counters in place of the cursor and
// the abort check. The fixture's hook lambdas and the tests share the one Clock, which SetUp
// resets for each test. Results are read from the message box log, the counters, the test view and
// the modeller's own tolerances. InitSolids leaves hooks in the modeller, so TearDown has to clear
// them.
struct Clock {
  // Moves only when a test adds to it, so the time between two hook calls is exact.
  uint32_t now = 100000;
  int spins = 0;
  int polls = 0;
  bool abort = false;
  static Clock& Get() {
    static Clock c;
    return c;
  }
};

// List items count from 1, so index 485 is text 486, the one that out-of-range numbers fall back
// to. Text 487 exists as well, which lets the range test tell a refused number from a missing
// text.
std::vector<std::string> ErrorTexts(bool with486) {
  std::vector<std::string> t;
  for (int n = 1; n <= 487; ++n) t.push_back("error text " + std::to_string(n));
  if (!with486) t[485].clear();
  return t;
}

class ModellerStartupTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    savedLang_ = refnums.lumStrRefNum;
    savedBranches_ = gTextFileRefs.branches;
    gTextFileRefs.branches = -1;
    MakeLanguageFile(true, true);
    // The clock is a static that outlives each test, so ticks, counts and the abort answer start
    // afresh here.
    Clock::Get() = Clock{};
    SolidStartupHooks h;
    h.tickCount = [] { return Clock::Get().now; };
    h.spinCursor = [](int16_t step) {
      EXPECT_EQ(step, 32);
      ++Clock::Get().spins;
    };
    h.checkUserAbort = [](int16_t kind) {
      EXPECT_EQ(kind, 0);
      ++Clock::Get().polls;
      return Clock::Get().abort;
    };
    SetSolidStartupHooks(h);
    TestView::Install();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    TestView::Remove();
    SetSolidStartupHooks(SolidStartupHooks{});
    SetSolidStopPolling(false);
    SetScriptRunning(false);
    BiHookErrorSet(nullptr);
    BiHookAlertSet(nullptr);
    BiHookSpinCursorSet(nullptr);
    BiHookSetPathSet(nullptr);
    BiHookInterruptSet(nullptr);
    // The test's file is closed and the saved number put back before the base teardown, which
    // would otherwise run with the number of a closed file.
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    gTextFileRefs.branches = savedBranches_;
    SolidTableTest::TearDown();
  }
  // Replaces the current language file by one with or without error text 486 and progress title
  // 13. The two flags also make the name, "aa.LOC" for both and "bb.LOC" for neither, so a second
  // file made in the same test does not meet the first.
  void MakeLanguageFile(bool with486, bool withTitle13) {
    if (lang_ > 0) CloseResFile(lang_);
    const std::string path = dir_ + (with486 ? "a" : "b") + (withTitle13 ? "a" : "b") + ".LOC";
    // addresource names no file and adds to the current one, so the new file has to be current
    // while the lists are added. The file that was current before is put back afterwards.
    const int16_t keep = CurResFile();
    createresfile(path.c_str());
    lang_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(lang_, 0);
    auto add = [](int16_t id, const std::vector<std::string>& items) {
      const std::vector<uint8_t> data = EncodeStrList(items);
      Handle h = nullptr;
      // A failed ASSERT returns from the lambda only; the lists after it are still tried.
      ASSERT_EQ(PtrToHand(data.data(), &h, Size(data.size())), noErr);
      addresource(h, FourCC("STR#"), id, "");
    };
    add(57, ErrorTexts(with486));
    std::vector<std::string> titles(14, "title");
    // Index 12 is title 13, counted from 1.
    if (!withTitle13) titles[12].clear();
    add(59, titles);
    UseResFile(keep);
    refnums.lumStrRefNum = lang_;
  }
  static std::vector<std::string> Alerts() {
    std::vector<std::string> t;
    for (const auto& r : OSKMessageBoxLog()) t.push_back(r.text);
    return t;
  }
  // A value above 0 means that a file is open and has to be closed.
  int16_t lang_ = -1;
  int16_t savedLang_ = -1, savedBranches_ = -1;
};

constexpr const char* kRange = "SolidErrorString: (errnumber < 0) || (errnumber > EBi_Error_)";

TEST_F(ModellerStartupTest, ErrorNumbersOutsideTheRangeShowTheRangeMessageAndReadAs486) {
  char buf[256];
  EXPECT_STREQ(SolidErrorString(13, buf), "error text 13");
  EXPECT_STREQ(SolidErrorString(486, buf), "error text 486");
  EXPECT_TRUE(Alerts().empty());
  // These are the numbers just below and just above the range. Clearing the log in each round
  // makes the count of one hold for each number by itself.
  for (int n : {-1, 487}) {
    OSKClearMessageBoxLog();
    EXPECT_STREQ(SolidErrorString(n, buf), "error text 486") << n;
    ASSERT_EQ(Alerts().size(), 1u) << n;
    EXPECT_EQ(Alerts()[0], kRange);
  }
}

TEST_F(ModellerStartupTest, ReportSolidErrorShowsTheTextAndNothingForZero) {
  ReportSolidError(0);
  EXPECT_TRUE(Alerts().empty());
  // This error has the number 5, hence the text expected below.
  ReportSolidError(kBiErrNoSuchBody);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], "error text 5");
}

TEST_F(ModellerStartupTest, DuringAScriptAlertsAndErrorsGoToTheScriptErrorFile) {
  SetScriptRunning(true);
  // Sets the count to zero, so the 2 below is one alert and one error.
  qv_Log_InitStats();
  SolidAlert("No bodies in part");
  ReportSolidError(7);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(qv_Log_GetErrorCount(), 2);
}

TEST_F(ModellerStartupTest, InitSolidsInstallsTheHooksAndTheModellerReportsThroughThem) {
  InitSolids();
  EXPECT_TRUE(Alerts().empty());  // both resource checks pass
  // A hook setter returns the hook it replaces, so setting the same function again reads what
  // InitSolids installed without changing it.
  EXPECT_EQ(BiHookErrorSet(ReportSolidError), ReportSolidError);
  EXPECT_EQ(BiHookAlertSet(SolidAlert), SolidAlert);
  EXPECT_EQ(BiHookSpinCursorSet(SolidSpinCursorHook), SolidSpinCursorHook);
  EXPECT_EQ(BiHookSetPathSet(SolidSetPathHook), SolidSetPathHook);
  EXPECT_EQ(BiHookInterruptSet(SolidInterruptHook), SolidInterruptHook);
  // A failing modeller call reaches the user once, with its text.
  BiErrorSilent(0);
  // No body has this id, so the call fails and the modeller reports it through the error hook
  // installed above.
  BiBodyDestroy(CBiId(987654));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], "error text " + std::to_string(kBiErrNoSuchBody));
  // The default facet tolerance is the graphics preferences' accuracy in modeller units.
  const double expected = PartUnitsInches() ? 0.01 * 0.0254 : 0.25 * 0.001;
  // That is 0.000254 for an inch part and 0.00025 for a millimetre part.
  EXPECT_NEAR(BiFacetToleranceDefault(), expected, 1e-15);
}

TEST_F(ModellerStartupTest, MissingResourceTextsWarnAndStartUpGoesOn) {
  MakeLanguageFile(false, false);
  InitSolids();
  const auto alerts = Alerts();
  // One warning comes from each check, the error texts before the progress titles.
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0], "*** WARNING! WARNING!! WARNING!!! *** Solid Error String Resource Check Failed");
  EXPECT_EQ(alerts[1],
            "*** WARNING! WARNING!! WARNING!!! *** Solid Progress Resource String Check Failed");
  // The failed checks only warn: the error hook is installed all the same. Passing null here also
  // removes it.
  EXPECT_EQ(BiHookErrorSet(nullptr), ReportSolidError);
}

TEST_F(ModellerStartupTest, WithoutTheModellerInitSolidsDoesNothing) {
  SetModellerLoaded(false);
  // With texts missing, a start-up that ran its checks would show two warnings, so the empty log
  // proves that it returned before them.
  MakeLanguageFile(false, false);
  InitSolids();
  EXPECT_TRUE(Alerts().empty());
  // A null previous hook means that nothing was installed.
  EXPECT_EQ(BiHookErrorSet(nullptr), nullptr);
  // Set back so that the teardown finds the modeller marked as loaded.
  SetModellerLoaded(true);
}

TEST_F(ModellerStartupTest, TheSpinHookSpinsAtMostOnceInTwentyTicks) {
  // The clock stands at 100000 for all hundred calls, so only the first spins.
  for (int i = 0; i < 100; ++i) SolidSpinCursorHook();
  EXPECT_EQ(Clock::Get().spins, 1);
  // At 100020 the hook still waits; it spins when the clock has passed that tick, at 100021.
  Clock::Get().now += 20;
  SolidSpinCursorHook();
  EXPECT_EQ(Clock::Get().spins, 1);  // not later than the next spin tick
  Clock::Get().now += 1;
  SolidSpinCursorHook();
  EXPECT_EQ(Clock::Get().spins, 2);
}

TEST_F(ModellerStartupTest, TheInterruptHookPollsOnlyWhenEnabledAndEveryTwentyTicks) {
  // Set from the start, so a poll made while polling is disabled would show as a 1.
  Clock::Get().abort = true;
  EXPECT_EQ(SolidInterruptHook(), 0);
  EXPECT_EQ(Clock::Get().polls, 0);
  SetSolidStopPolling(true);
  EXPECT_EQ(SolidInterruptHook(), 1);
  // The abort answer is still true, but the hook gives 0 when it does not poll and does not repeat
  // the last answer.
  EXPECT_EQ(SolidInterruptHook(), 0);  // within 20 ticks: no poll
  EXPECT_EQ(Clock::Get().polls, 1);
  // Exactly 20 ticks are enough here, while the spin hook needs 21.
  Clock::Get().now += 20;
  Clock::Get().abort = false;
  EXPECT_EQ(SolidInterruptHook(), 0);
  // The count tells a poll that was answered with no from a call that did not poll; both return 0.
  EXPECT_EQ(Clock::Get().polls, 2);
}

TEST_F(ModellerStartupTest, TheSetPathHookEntersTheSchemaFolderAndRestoresTheFolderBefore) {
  // The Res folder and its schema folder, found the way the hook finds them.
  int16_t before = 0;
  // SetResFolderVol changes the current folder, so the one before is remembered and set again
  // ahead of the first hook call. The hook must find the test's folder as the one to return to.
  GetVol(nullptr, &before);
  SetResFolderVol(false);
  int16_t res = 0;
  GetVol(nullptr, &res);
  char resPath[kZmkPathMax];
  ASSERT_EQ(zmk_getWDPath(res, resPath, sizeof resPath), noErr);
  std::string schema(resPath);
  while (schema.size() > 1 && schema.back() == '/') schema.pop_back();
  schema += "/schema";
  // The hook needs a folder to enter; one that already exists is no error.
  fs::create_directories(schema);
  ASSERT_EQ(SetVol(nullptr, before), noErr);
  char beforePath[kZmkPathMax];
  ASSERT_TRUE(OSKGetCurrentDirectory(beforePath, sizeof beforePath));

  // The first argument selects the schema, the second enters its folder with 1 and goes back with
  // 0.
  SolidSetPathHook(1, 1);
  char now[kZmkPathMax];
  ASSERT_TRUE(OSKGetCurrentDirectory(now, sizeof now));
  // canonical resolves links and extra slashes, so two spellings of the same folder compare equal.
  EXPECT_EQ(fs::canonical(now), fs::canonical(schema));
  SolidSetPathHook(1, 0);
  ASSERT_TRUE(OSKGetCurrentDirectory(now, sizeof now));
  EXPECT_EQ(fs::canonical(now), fs::canonical(beforePath));

  // Schema 0: the system sub-folder.
  SolidSetPathHook(0, 1);
  char sub[kZmkPathMax];
  ASSERT_EQ(zmk_getWDPath(GetSystemSubfolderVol(), sub, sizeof sub), noErr);
  ASSERT_TRUE(OSKGetCurrentDirectory(now, sizeof now));
  EXPECT_EQ(fs::canonical(now), fs::canonical(sub));
  SolidSetPathHook(0, 0);
  ASSERT_TRUE(OSKGetCurrentDirectory(now, sizeof now));
  EXPECT_EQ(fs::canonical(now), fs::canonical(beforePath));
}

TEST_F(ModellerStartupTest, FacetTolerancesAreReadAndSetInPartUnits) {
  const double to = ModellerToFactor();
  SetDefaultFacetTolerance(0.02);
  EXPECT_NEAR(BiFacetToleranceDefault(), 0.02 * to, 1e-15);
  double part = 0;
  // The return value is in modeller units and the value behind the pointer in part units: for an
  // inch part 0.000508 and 0.02.
  EXPECT_NEAR(GetDefaultFacetTolerance(&part), 0.02 * to, 1e-15);
  EXPECT_NEAR(part, 0.02, 1e-12);

  const int32_t s = AddBlock("b");
  const CBiId body = GetSolidBiId(s);
  SetBodyFacetTolerance(body, 0.05);
  EXPECT_NEAR(BiFacetTolerance(body), 0.05 * to, 1e-15);
  // The new tolerance makes the body's picture stale once; the checks below count on from here.
  ASSERT_EQ(TestView::Get().staleBodies.size(), 1u);
  // A change within the global geometric tolerance leaves the body untouched.
  SetBodyFacetTolerance(body, 0.05 + xAccuracy / 2);
  EXPECT_NEAR(BiFacetTolerance(body), 0.05 * to, 1e-15);
  EXPECT_EQ(TestView::Get().staleBodies.size(), 1u);
  // Setting a body's tolerance marks its picture stale but repaints nothing; only the reset of the
  // solid below does.
  EXPECT_TRUE(TestView::Get().repaints.empty());

  // Back to the default: the box is repainted before and after, the picture goes.
  ResetSolidFacetTolerance(s);
  EXPECT_NEAR(BiFacetTolerance(body), 0.02 * to, 1e-15);
  EXPECT_EQ(TestView::Get().staleBodies.size(), 2u);
  EXPECT_EQ(TestView::Get().repaints.size(), 2u);
  ResetSolidFacetTolerance(s);  // already the default: nothing
  EXPECT_EQ(TestView::Get().repaints.size(), 2u);
}

TEST_F(ModellerStartupTest, ThePartsFacetAccuracyIsMadeFromThePreferencesAndThenRead) {
  const double to = ModellerToFactor();
  const double prefs = PartUnitsInches() ? 0.01 : 0.25;
  // The new part's flow made it (step "LoadPartFacetAccy").
  SetDefaultFacetTolerance(prefs / 7);
  // The default was just set to a seventh of the preferences' accuracy, so a load that changed
  // nothing would fail below. Taking the resource out makes the load create it again.
  Handle h0 = GetDocRes(FourCC("FacA"), 0, true);
  ASSERT_TRUE(h0);
  RemoveResHandle(h0, false);
  ASSERT_FALSE(GetDocRes(FourCC("FacA"), 0, true));
  LoadPartFacetAccy();
  Handle h = GetDocRes(FourCC("FacA"), 0, true);
  ASSERT_TRUE(h);
  // One double and nothing else.
  ASSERT_EQ(GetHandleSize(h), 8);
  double stored;
  std::memcpy(&stored, *h, 8);
  EXPECT_DOUBLE_EQ(stored, prefs);
  EXPECT_NEAR(BiFacetToleranceDefault(), prefs * to, 1e-15);
  // The graphics preferences record was made with its defaults: 21 bytes.
  Handle g = GetUserDefaultsRes(PartUnitsInches() ? FourCC("EngV") : FourCC("MetV"), 102);
  ASSERT_TRUE(g);
  ASSERT_EQ(GetHandleSize(g), 21);
  const auto* b = reinterpret_cast<const uint8_t*>(*g);
  // The same order as the flags in the preferences test: the radio pair, the extra offscreen and
  // smooth shading are on, the clip and both sim flags off, and one more byte follows.
  EXPECT_EQ(std::vector<uint8_t>(b + 8, b + 15), (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 1}));
  // Three 16-bit values follow, low byte first; the first is the number of spline segments.
  EXPECT_EQ(b[15] | b[16] << 8, 32);
  EXPECT_EQ(b[17] | b[18] << 8, 5);
  EXPECT_EQ(b[19] | b[20] << 8, 35);
  // A part's own value wins.
  const double own = prefs * 3;
  // Three times the preferences' value, 0.03 in an inch part, is written straight into the part's
  // resource. The second load has to take it over the preferences' 0.01.
  std::memcpy(*h, &own, 8);
  LoadPartFacetAccy();
  EXPECT_NEAR(BiFacetToleranceDefault(), own * to, 1e-15);
}

// Without a user defaults file the defaults are answered and the record made for the file is
// freed again (the leak check of the sanitizer run sees it otherwise).
TEST_F(ModellerStartupTest, WithoutAUserDefaultsFileThePreferencesAreTheDefaults) {
  const int16_t saved = refnums.userDefaultsRefNum;
  refnums.userDefaultsRefNum = -1;
  const GraphicsPrefs g = LoadGraphicsPrefs();
  // Put back before the checks, so only the load runs without the file.
  refnums.userDefaultsRefNum = saved;
  EXPECT_DOUBLE_EQ(g.facetAccuracy, PartUnitsInches() ? 0.01 : 0.25);
  EXPECT_FALSE(OSKMessageBoxLog().empty()) << "the missing file is reported";
}

#ifdef KV_LANGUAGE_FILE
TEST_F(ModellerStartupTest, TheLanguageFileHoldsEveryErrorTextAndProgressTitle) {
  if (lang_ > 0) CloseResFile(lang_);
  const int16_t keep = CurResFile();
  // Opened for reading only, so the test cannot change the real file. Its number goes into lang_,
  // and TearDown closes it like a file made by the test.
  lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
  UseResFile(keep);
  refnums.lumStrRefNum = lang_;
  // Both checks report through alerts, so an empty log means that they passed.
  CheckSolidErrorStrings();
  CheckSolidProgressStrings();
  EXPECT_TRUE(Alerts().empty());
  char text[256];
  for (int n = 1; n <= EBi_Error_; ++n) {
    SolidErrorString(n, text);
    EXPECT_NE(text[0], 0) << n;
  }
  EXPECT_STREQ(SolidErrorString(kBiErrDatabaseDamaged, text), "The solid data is damaged.");
  // Number 487 lies above the error range, and SolidErrorString would answer it with text 486 and
  // an alert. It is therefore read straight from the list.
  getlocalresstr(text, 57, 487);
  EXPECT_STREQ(text, "There is nothing to export.");
  for (int16_t i = 1; i <= 14; ++i) {
    getlocalresstr(text, 59, i);
    EXPECT_NE(text[0], 0) << i;
  }
  // Checked again because a number refused in the loop above would have left an alert.
  EXPECT_TRUE(Alerts().empty());
}
#endif

}  // namespace
}  // namespace solidtest
