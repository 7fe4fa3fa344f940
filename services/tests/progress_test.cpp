/*
 * Exercises the glue between the utility library's hooks and the program's progress window,
 * alerts, cursor, string lists, reader module and undo steps. The fixture replaces the clock and
 * the display with functions that record into globals, installs the hooks, and takes them out
 * again after each test. A test then drives progress objects or calls a hook directly and compares
 * what was recorded. Tests that read titles must first build the string file with
 * MakeTitleStrings. The undo hooks are set and removed by their own test.
 */
#include "services/progress.h"

#include "platform/cursors.h"
#include "platform/os.h"
#include "services/folders.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Shown {
  double fraction;
  std::string text;
};
// The display functions have no object to write to, so they record into these globals. Each text
// is copied into a string, so the record does not depend on the caller's pointer.
std::vector<Shown> gShown;
std::vector<std::string> gTitles;
// The clock the tests move by hand, in ticks; it stands still unless a test changes it.
uint32_t gNow = 0;
std::vector<std::pair<uint32_t, int16_t>> gSpins;

class UtilityGlue : public svctest::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    gShown.clear();
    gTitles.clear();
    gSpins.clear();
    gNow = 100;
    SetTickSource([] { return gNow; });
    ProgressDisplayHooks display;
    display.showProgress = [](double f, const char* t) { gShown.push_back({f, t}); };
    display.setProgressTitle = [](const char* t) { gTitles.emplace_back(t); };
    SetProgressDisplayHooks(display);
    InstallUtilityHooks();
  }
  void TearDown() override {
    // The hooks are globals that outlive the fixture, so each is cleared here, or the next test
    // would start with this one's.
    SetProgressDisplayHooks({});
    UtHookAlert = nullptr;
    UtHookCursorArrow = nullptr;
    UtHookProgress = nullptr;
    UtHookProgressTitle = nullptr;
    UtHookProgressString = nullptr;
    UtHookSpinCursor = nullptr;
    SetTickSource(nullptr);
    SetModuleProbe(nullptr);
    // A progress object still current at this point means that the test did not dispose of what it
    // made.
    EXPECT_EQ(UtCurrentProgress(), nullptr);
    ServiceTest::TearDown();
  }

  // 'STR#' 43 with item n reading "title n", and the other lists the glue reads.
  void MakeTitleStrings() {
    std::vector<std::string> titles;
    for (int n = 1; n <= 53; ++n) titles.push_back("title " + std::to_string(n));
    std::vector<std::string> lib;
    for (int n = 1; n <= 13; ++n) lib.push_back("library " + std::to_string(n));
    std::vector<std::string> words(16);
    // List items count from 1 but the vector from 0, so index 12 is item 13 of list 7, index 14 is
    // item 15 and index 15 is item 16.
    words[12] = "Entity";
    words[14] = "Record";
    words[15] = "Message";
    std::vector<std::string> list23(13);
    list23[12] = "No message";
    MakeStringFile({{43, titles}, {59, lib}, {7, words}, {23, list23}});
  }
};

TEST_F(UtilityGlue, NewProgressWithZeroStepsOpensNoLevel) {
  // The caller supplies the memory, so it must outlive the object; DisposeProgress ends the object
  // and the storage may then be used again.
  ProgressStorage storage;
  CUtProgress* p = NewProgress(&storage, 0);
  EXPECT_EQ(p->depth(), 0);
  EXPECT_EQ(UtCurrentProgress(), p);
  DisposeProgress(p);
  ProgressStorage again;
  p = NewProgress(&again, 3);
  EXPECT_EQ(p->depth(), 1);
  // Each pop without a matching push completes one of the three steps, so two of them give 2/3.
  p->pop();
  p->pop();
  EXPECT_DOUBLE_EQ(p->fraction(), 2.0 / 3);
  DisposeProgress(p);
}

TEST_F(UtilityGlue, HooksCallThroughToTheProgressWindow) {
  {
    ProgressScope p(CUtString("Roughing"), 1);
    ASSERT_EQ(gTitles.size(), 1u);
    EXPECT_EQ(gTitles[0], "Roughing");
    // The nested level covers half of its parent, so closing it moves the whole display to 0.5.
    p->push(0.5);
    (*p)("Level 3");
    p->pop();
    ASSERT_FALSE(gShown.empty());
    EXPECT_DOUBLE_EQ(gShown.back().fraction, 0.5);
  }
  EXPECT_LT(gShown.back().fraction, 0.0);  // the window closes with the last object
  Cursor busy{};
  busy.data[0] = 0xFF;  // anything but the arrow
  SetCursor(&busy);
  UtHookCursorArrow();
  Cursor now{};
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, GetArrowCursor(), sizeof now), 0);
}

TEST_F(UtilityGlue, AlertHookShowsABoxOrLogsInScripts) {
  UtHookAlert("library trouble");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("library trouble"), std::string::npos);

  qv_Log_FileName("QA_Log.txt");
  // The log must point into the test folder before script mode starts, because the next alert is
  // written there.
  ASSERT_EQ(qv_Log_FilePath(dir_.c_str()), 0);
  qv_Log_InitStats();
  SetScriptRunning(true);
  UtHookAlert("in a script");
  // The count is still 1 from the first alert, so the second one opened no box.
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);  // no box
  EXPECT_EQ(qv_Log_GetErrorCount(), 1);
  EXPECT_NE(svctest::ReadWhole(dir_ + "QA_Log.txt").find("in a script"), std::string::npos);
}

TEST_F(UtilityGlue, SpinCursorAtMostEvery20Ticks) {
  ProgressDisplayHooks display;
  display.spinCursor = [](int16_t step) { gSpins.push_back({gNow, step}); };
  SetProgressDisplayHooks(display);
  InstallUtilityHooks();
  // The clock is the loop variable itself, so the 50 calls see ticks 100 to 149. The first spins
  // at 100, and the next ones are let through at 120 and 140.
  for (gNow = 100; gNow < 150; ++gNow) UtHookSpinCursor();
  EXPECT_EQ(gSpins, (std::vector<std::pair<uint32_t, int16_t>>{{100, 32}, {120, 32}, {140, 32}}));
  // Progress updates spin it through the same pacing.
  gSpins.clear();
  // Far beyond the last spin at 140, so the first update is free to spin. The push and the pop
  // then share tick 1000 and give one spin between them.
  gNow = 1000;
  ProgressScope p(1);
  p->push(0.5);
  p->pop();
  EXPECT_EQ(gSpins.size(), 1u);
  // Exactly 20 ticks later is already enough; the limit is inclusive.
  gNow += 20;
  p->push(0.5);
  EXPECT_EQ(gSpins.size(), 2u);
}

TEST_F(UtilityGlue, ByKeyTitlesComeFromStringList43) {
  MakeTitleStrings();
  struct Case {
    int32_t key;
    const char* title;
  };
  // Keys do not match item numbers: key 1 reads item 46. Key 0 means untitled, and keys 32 and 53
  // have fixed texts that do not come from the list.
  for (const Case& c : {Case{1, "title 46"}, Case{3, "title 2"}, Case{16, "title 1"},
                        Case{31, "title 24"}, Case{33, "title 14"}, Case{52, "title 53"},
                        Case{0, ""}, Case{32, "Rebuilding Solids"},
                        Case{53, "Processing Solids"}}) {
    EXPECT_EQ(ProgressTitleForKey(c.key).str(), c.title) << "key " << c.key;
  }
  // Every key from 1 to 52 but 32 has its own item of the list.
  std::set<int16_t> items;
  for (int32_t k = 1; k <= 52; ++k) {
    if (k == 32) continue;
    const int16_t n = ProgressTitleItem(k);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 53);
    items.insert(n);
  }
  // The set drops duplicates, so 51 items for 51 keys proves that no two keys share a title.
  EXPECT_EQ(items.size(), 51u);

  ProgressStorage storage;
  CUtProgress* p = NewProgressByKey(&storage, 16, 1);
  EXPECT_EQ(p->title().str(), "title 1");
  EXPECT_EQ(gTitles.back(), "title 1");
  DisposeProgress(p);
  p = NewProgressByKey(&storage, 0, 1);  // untitled
  EXPECT_TRUE(p->title().empty());
  DisposeProgress(p);
}

TEST_F(UtilityGlue, KeysOutsideTheTableAreReportedAndUntitled) {
  MakeTitleStrings();
  // 54 and -1 lie just beyond the two ends of the accepted keys 0 to 53, and each raises one
  // alert.
  EXPECT_TRUE(ProgressTitleForKey(54).empty());
  EXPECT_TRUE(ProgressTitleForKey(-1).empty());
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);  // through the alert hook
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("Unexpected"), std::string::npos);
}

TEST_F(UtilityGlue, LibraryTitlesFromList59AndClampedAbove13) {
  MakeTitleStrings();
  EXPECT_STREQ(IvUtProgressString(EUtProgress(5)), "library 5");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Number 14 is reported and then answered with the last item, 13, so the caller still gets a
  // usable text.
  EXPECT_STREQ(IvUtProgressString(EUtProgress(14)), "library 13");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("IvUtProgressString: title out of bounds"),
            std::string::npos);
  // The library asks through its hook for its own progress objects.
  CUtProgress p(EUtProgress(2));
  EXPECT_EQ(p.title().str(), "library 2");
}

// Counts down the display calls that pass before one throws. Set to 1, the first call sees 1 and
// passes, the second sees 0 and throws.
int gShowsBeforeThrow = 0;

TEST_F(UtilityGlue, AFailingFirstLevelDestroysTheObject) {
  // The constructor's display passes, the first level's throws: the object is gone before
  // the exception reaches the caller, so none is left on display.
  ProgressDisplayHooks display;
  display.showProgress = [](double f, const char*) {
    // The closing call carries a negative fraction and is let through, so the cleanup after the
    // failure does not throw in its turn.
    if (f >= 0 && gShowsBeforeThrow-- == 0) throw std::runtime_error("display failed");
  };
  SetProgressDisplayHooks(display);
  gShowsBeforeThrow = 1;
  ProgressStorage storage;
  EXPECT_THROW(NewProgress(&storage, 1), std::runtime_error);
  EXPECT_EQ(UtCurrentProgress(), nullptr);
}

TEST_F(UtilityGlue, FormatReaderMessageKinds) {
  MakeTitleStrings();
  char buf[256];
  struct Case {
    int32_t kind;
    const char* text;
    const char* out;
  };
  // Kind 0 falls back to Unknown without a text, kind 1 to the list's own message for null and
  // empty alike, and kind 3 to the number. Kind 2 ignores the text and prints the second number
  // first. An unknown kind gives an empty text and still returns 0.
  for (const Case& c : {Case{0, "bad loop", "Entity:12; Record: bad loop"},
                        Case{0, nullptr, "Entity:12; Record: Unknown"},
                        Case{1, "just text", "just text"}, Case{1, nullptr, "No message"},
                        Case{1, "", "No message"}, Case{2, "ignored", "Record: 34, 12"},
                        Case{3, "x.vda", "Message 'x.vda'"}, Case{3, nullptr, "Message: 12"},
                        Case{9, "any", ""}}) {
    EXPECT_EQ(FormatReaderMessage(c.kind, 12, 34, c.text, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.out) << "kind " << c.kind;
  }
  char small[8];
  FormatReaderMessage(0, 12, 34, "a long message", small, sizeof small);
  // Eight bytes hold seven characters and the closing zero, so the message is cut after the colon.
  EXPECT_STREQ(small, "Entity:");
}

int gProbes = 0;
std::string gProbedPath;

TEST_F(UtilityGlue, VdaReaderIsTriedOnceFromTheProgramFolder) {
  SetModuleProbe([](const char* path) {
    ++gProbes;
    gProbedPath = path;
    return true;
  });
  gProbes = 0;
  EXPECT_TRUE(IsVdaReaderAvailable());
  EXPECT_TRUE(IsVdaReaderAvailable());
  // The second question is answered from the remembered result, without another probe.
  EXPECT_EQ(gProbes, 1);
  char folder[1024];
  GetCatFolderPath(folder, sizeof folder);
  EXPECT_EQ(gProbedPath, std::string(folder) + "VdaReader.so");
}

TEST_F(UtilityGlue, VdaReaderAbsentHere) {
  SetModuleProbe(nullptr);  // the real loader: no such module beside the program
  EXPECT_FALSE(IsVdaReaderAvailable());
}

std::vector<std::string> gUndo;

TEST_F(UtilityGlue, UndoGuardRevertsOnlyWhenLeftEarly) {
  UndoGuardHooks hooks;
  hooks.pushUndoState = [](int16_t kind) { gUndo.push_back("push " + std::to_string(kind)); };
  hooks.undoLastStep = [] { gUndo.push_back("undo"); };
  SetUndoGuardHooks(hooks);
  gUndo.clear();
  {
    UndoGuard g;
    UndoGuardBegin(&g);
    UndoGuardDismiss(&g);  // the work completed
  }
  EXPECT_EQ(gUndo, (std::vector<std::string>{"push 10"}));
  gUndo.clear();
  try {
    UndoGuard g;
    UndoGuardBegin(&g);
    // Unwinding destroys the guard before the handler runs, and its destructor performs the undo.
    throw std::runtime_error("modeller failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(gUndo, (std::vector<std::string>{"push 10", "undo"}));
  gUndo.clear();
  {
    UndoGuard g;
    UndoGuardBegin(&g);
    UndoGuardRevert(&g);  // an explicit revert is not repeated by the end of the scope
  }
  EXPECT_EQ(gUndo, (std::vector<std::string>{"push 10", "undo"}));
  gUndo.clear();
  {
    UndoGuard g;  // never begun
    // Without a begin there is no pushed state to go back to, so neither this call nor the
    // destructor may undo anything.
    UndoGuardRevert(&g);
  }
  EXPECT_TRUE(gUndo.empty());
  // The fixture's TearDown does not clear these hooks, so the test has to.
  SetUndoGuardHooks({});
}

}  // namespace
