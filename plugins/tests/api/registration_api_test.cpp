// The registration functions plug-ins call, with counting callbacks: data-change lists, API
// texts and the file-dialog filters.
#include "plugins/api/registration_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/api/app_queries.h"
#include "post/run/posting_bridge.h"
#include "services/plugin_registries.h"

namespace {

// The callbacks take no arguments, so they report through these globals. Both vectors grow
// together in Note, one entry per callback run, in the order the callbacks ran.
std::vector<std::string> gCalls;
std::vector<int32_t> gLoopStates;

// qv_SetInWinMsgLoop returns the value it replaces, so the state is read by swapping in 0 and then
// swapping the old value back.
void Note(const char* what) {
  gCalls.emplace_back(what);
  // The state the call ran with; setting it back at once leaves it as it was.
  const int32_t state = qv_SetInWinMsgLoop(0);
  qv_SetInWinMsgLoop(state);
  gLoopStates.push_back(state);
}
void First() { Note("first"); }
void Second() { Note("second"); }
// Registers Second in list 6 while that list is being run. On a later pass Second is already
// there, so the list stays at three functions.
void AddsSecondToSix() {
  Note("adds");
  qv_AddZURDataCB(6, Second);
}

// The registries and filter lists outlive a single test, so they are emptied before and after each
// one. The posting dialog's hooks are not covered here.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPluginRegistries();
    ClearFileFilters();
    gCalls.clear();
    gLoopStates.clear();
  }
  void TearDown() override {
    ResetPluginRegistries();
    ClearFileFilters();
  }
};

TEST_F(Registration, EightDataChangeListsEachHoldingAFunctionOnce) {
  struct Case {
    int32_t kind;
    int32_t add;
    int32_t call;
  };
  // Kinds 0 to 7 are valid, so 8 is the first one past the end. First goes into three different
  // lists and gets 0 each time, because a duplicate is judged within one list.
  const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {8, -1, -1}, {-1, -1, -1}, {1 << 30, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(qv_AddZURDataCB(c.kind, First), c.add) << c.kind;
    EXPECT_EQ(qv_CallZURDataCallbacks(c.kind), c.call) << c.kind;
  }
  // One call each for the three lists that took the function.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "first", "first"}));
  gCalls.clear();
  // First is still in list 7 from the table above. Adding it again answers 1 and stores nothing,
  // so the pass below runs it once, ahead of Second.
  EXPECT_EQ(qv_AddZURDataCB(7, First), 1);
  EXPECT_EQ(qv_AddZURDataCB(7, Second), 0);
  EXPECT_EQ(qv_CallZURDataCallbacks(7), 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Registration, EachDataChangeCallRunsInTheMessageLoopStateAndRestoresIt) {
  // Starting from 0 means that a 1 seen inside a callback can come only from the list call itself.
  qv_SetInWinMsgLoop(0);
  ASSERT_EQ(qv_AddZURDataCB(6, AddsSecondToSix), 0);
  ASSERT_EQ(qv_AddZURDataCB(6, First), 0);
  EXPECT_EQ(qv_CallZURDataCallbacks(6), 0);
  // A function added during the call runs in the same pass, after those before it.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"adds", "first", "second"}));
  EXPECT_EQ(gLoopStates, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(qv_SetInWinMsgLoop(0), 0) << "the state before the calls is back";
  // The program's own calls of a list behave alike.
  qv_SetInWinMsgLoop(5);
  // Only the states are cleared. Second stayed registered from the first pass, so this pass again
  // runs three functions and records three states.
  gLoopStates.clear();
  CallZURDataCallbacks(6);
  EXPECT_EQ(gLoopStates, (std::vector<int32_t>{1, 1, 1}));
  // The swap proves that the 5 came back, and it also leaves the state at 0 for whatever runs
  // next.
  EXPECT_EQ(qv_SetInWinMsgLoop(0), 5);
}

TEST_F(Registration, ApiTextsFitABufferOfTheLongestValue) {
  const std::string longText(400, 't');
  ASSERT_EQ(qv_AddAPIStr(0, "Roughing"), 0);
  ASSERT_EQ(qv_AddAPIStr(0, longText.c_str()), 0);
  struct Case {
    int32_t list;
    int32_t result;
  };
  // Lists run from 0 to 63. The accepted "x" is the one entry counted in list 63 below.
  for (const Case c : {Case{64, -1}, Case{-1, -1}, Case{63, 0}}) EXPECT_EQ(qv_AddAPIStr(c.list, "x"), c.result);
  int32_t count = -1;
  ASSERT_EQ(qv_CountAPIStrs(64, &count), -1);
  ASSERT_EQ(qv_CountAPIStrs(63, &count), 0);
  EXPECT_EQ(count, 1) << "the refused lists stored nothing";
  // Larger than the longest value plus its terminator, so a write past byte 255 would show in the
  // '#' fill.
  char text[400];
  ASSERT_EQ(qv_GetAPIStr(0, 0, text), 0);
  EXPECT_STREQ(text, "Roughing");
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(qv_GetAPIStr(0, 1, text), 0);
  EXPECT_EQ(std::string(text), std::string(255, 't'));
  // The 255 characters take bytes 0 to 254 and the terminator byte 255, so byte 256 must still
  // hold the fill.
  EXPECT_EQ(text[256], '#');
  EXPECT_EQ(qv_GetAPIStr(0, 2, text), -1);
  EXPECT_EQ(qv_GetAPIStr(64, 0, text), -1);
}

int32_t ImportA(const char*) { return 0; }
int32_t ImportB(const char*) { return 0; }
int32_t Accepts(const char*) { return 1; }
int32_t ExportA(const char*) { return 0; }

TEST_F(Registration, TheFourImportFormsFillTheirRecordsAndTheQueriesReadThemBack) {
  struct Case {
    int32_t form;
    int32_t kind;
    ImportFilterTestProc accept;
    int32_t flag;  // as given to the last form
    int32_t storedFlag;
  };
  // The shorter forms leave defaults: form 0 stores kind -1, forms 0 and 1 store no test
  // procedure, and forms 0 to 2 store flag 1. The last row shows that a non-zero flag is stored as
  // 1: 9 goes in and 1 is read back.
  const Case cases[] = {{0, -1, nullptr, 1, 1},  {1, 4, nullptr, 1, 1}, {2, 5, Accepts, 1, 1},
                        {3, 6, Accepts, 0, 0},   {3, 7, nullptr, 9, 1}};
  int32_t n = 0;
  for (const Case& c : cases) {
    const std::string name = "Filter " + std::to_string(n);
    switch (c.form) {
      case 0: EXPECT_EQ(qv_AddImportFilter(name.c_str(), "*.a", ImportA), 0); break;
      case 1: EXPECT_EQ(qv_AddImportFilterEx(name.c_str(), "*.a", ImportA, c.kind), 0); break;
      case 2: EXPECT_EQ(qv_AddImportFilterEx2(name.c_str(), "*.a", ImportA, c.kind, c.accept), 0); break;
      default: EXPECT_EQ(qv_AddImportFilterEx3(name.c_str(), "*.a", ImportA, c.kind, c.accept, c.flag), 0); break;
    }
    ++n;
  }
  int32_t count = -1;
  ASSERT_EQ(qv_GetImportFilterCount(&count), 0);
  ASSERT_EQ(count, int32_t(std::size(cases)));
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    char name[256], pattern[256];
    ImportFilterProc proc = nullptr;
    ASSERT_EQ(qv_GetImportFilter(i, name, pattern, &proc), 0);
    EXPECT_EQ(std::string(name), "Filter " + std::to_string(i));
    EXPECT_STREQ(pattern, "*.a");
    EXPECT_EQ(proc, ImportA);
    EXPECT_EQ(GetImportFilterKind(i), cases[i].kind);
    // Preset to a non-null value, so the rows without a test procedure pass only if the query
    // really writes null.
    ImportFilterTestProc accept = Accepts;
    ASSERT_EQ(GetImportFilterTest(i, &accept), 0);
    EXPECT_EQ(accept, cases[i].accept);
    EXPECT_EQ(ImportFilterCreatesPart(i), cases[i].storedFlag);
  }
  // Each output may be null; an index outside the list gives -1.
  EXPECT_EQ(qv_GetImportFilter(0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(qv_GetImportFilter(count, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(qv_GetImportFilter(-1, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(qv_GetImportFilterCount(nullptr), -1);
}

TEST_F(Registration, FilterTextsAreCutAt255Characters) {
  const std::string longName(300, 'd');
  const std::string longPattern(270, 'p');
  ASSERT_EQ(qv_AddImportFilter(longName.c_str(), longPattern.c_str(), ImportB), 0);
  ASSERT_EQ(qv_AddExportFilter(longName.c_str(), "*.x", ExportA), 0);
  char name[300], pattern[300];
  std::memset(name, '#', sizeof name);
  std::memset(pattern, '#', sizeof pattern);
  ASSERT_EQ(qv_GetImportFilter(0, name, pattern, nullptr), 0);
  EXPECT_EQ(std::string(name), std::string(255, 'd'));
  EXPECT_EQ(std::string(pattern), std::string(255, 'p'));
  EXPECT_EQ(name[256], '#');
  char exportName[300];
  ExportFilterProc proc = nullptr;
  ASSERT_EQ(GetExportFilter(0, exportName, pattern, &proc), 0);
  EXPECT_EQ(std::string(exportName), std::string(255, 'd'));
  EXPECT_EQ(proc, ExportA);
  // Export filters are a list of their own.
  int32_t count = -1;
  // One filter of each sort was added, so a count of 1 shows that the export filter was not
  // counted here.
  ASSERT_EQ(qv_GetImportFilterCount(&count), 0);
  EXPECT_EQ(count, 1);
}

// The form's lambdas capture nothing, so the received lines and the open state are kept in
// globals. SetUp does not reset them; the test does so itself.
std::vector<std::string> gFormLines;
bool gFormUp = false;

TEST_F(Registration, APostingLineGoesToTheOpenPostingDialog) {
  gFormLines.clear();
  gFormUp = false;
  PostDialogForm form;
  form.isUp = [] { return gFormUp; };
  form.pushLine = [](const char* text) { gFormLines.emplace_back(text); };
  SetPostDialogForm(form);
  EXPECT_EQ(qv_AddPostOutputText(nullptr), -1);
  // Without the posting dialog the line goes nowhere, and the call still succeeds.
  EXPECT_EQ(qv_AddPostOutputText("before"), 0);
  // The form is not installed again: isUp is asked when a line arrives, so changing the flag is
  // enough. The line sent earlier is not delivered late.
  gFormUp = true;
  EXPECT_EQ(qv_AddPostOutputText("Posting 3 operations"), 0);
  // An empty text is a line like any other and reaches the dialog; only null is refused.
  EXPECT_EQ(qv_AddPostOutputText(""), 0);
  EXPECT_EQ(gFormLines, (std::vector<std::string>{"Posting 3 operations", ""}));
  // TearDown leaves the posting hooks alone, so the test removes its own.
  SetPostDialogForm(PostDialogForm{});
}

}  // namespace
