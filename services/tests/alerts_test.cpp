#include "services/alerts.h"

#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvtest::ServicesTest;

class Alerts : public ServicesTest {};

TEST_F(Alerts, OkAlertJoinsTextsSkippingNullsWithStyle48AndEmptyCaption) {
  OK_Alert("Cannot open ", nullptr, "part.ekvx");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const OSKMessageBoxRecord& box = OSKMessageBoxLog()[0];
  EXPECT_EQ(box.text, "Cannot open part.ekvx");
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.style, 48u);
}

TEST_F(Alerts, ComposedTextIsCutAt1023Characters) {
  const std::string a(600, 'a'), b(600, 'b'), c(10, 'c');
  char buf[kAlertTextSize];
  std::memset(buf, 'x', sizeof buf);
  ComposeAlertText(buf, a.c_str(), b.c_str(), c.c_str());
  EXPECT_EQ(std::strlen(buf), 1023u);
  EXPECT_EQ(std::string(buf), a + std::string(423, 'b'));

  OK_Alert(a.c_str(), b.c_str(), c.c_str());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text.size(), 1023u);
}

TEST_F(Alerts, ComposedTextOfAllNullsIsEmpty) {
  char buf[kAlertTextSize];
  std::memset(buf, 'x', sizeof buf);
  ComposeAlertText(buf, nullptr, nullptr, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST_F(Alerts, ScriptModeWritesErrorLineToQaLogAndShowsNothing) {
  SetScriptRunning(true);
  OK_Alert("Tool ", "12", " not found");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "Error: Tool 12 not found\n");
  EXPECT_EQ(qv_Log_GetErrorCount(), 1);
}

TEST_F(Alerts, ScriptModeWinsOverSilentMode) {
  SetScriptRunning(true);
  qvi_SetSilent(1);
  OK_Alert("both set");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "Error: both set\n");
}

TEST_F(Alerts, SilentModeShowsAndLogsNothingButQuestionsAreStillAsked) {
  qvi_SetSilent(1);
  OK_Alert("quiet");
  AlertOnError(-43, "missing");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "");  // the log file exists, empty
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);

  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(Yes_No_Alert("Save?"));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].style, 52u);
}

struct QuestionCase {
  const char* name;
  uint32_t style;
  int32_t answer;
  bool expected;
  bool expectedCancel;  // Yes_No_Cancel only
};

class AlertQuestions : public ServicesTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(AlertQuestions, ResultComesFromTheAnswerCode) {
  const QuestionCase& c = GetParam();
  OSKQueueMessageBoxAnswer(c.answer);
  bool result = false;
  bool cancelled = !c.expectedCancel;
  switch (c.style) {
    case 52: result = Yes_No_Alert("q", nullptr, nullptr); break;
    case 49: result = OK_Cancel_Alert("q", nullptr, nullptr); break;
    case 51: result = Yes_No_Cancel_Alert("q", nullptr, nullptr, &cancelled); break;
    case 55: result = Continue_Cancel_Alert("q", nullptr, nullptr); break;
  }
  EXPECT_EQ(result, c.expected);
  if (c.style == 51) {
    EXPECT_EQ(cancelled, c.expectedCancel);
  }
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].style, c.style);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "q");
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, AlertQuestions,
    ::testing::Values(QuestionCase{"YesNoYes", 52, kIDYES, true, false},
                      QuestionCase{"YesNoNo", 52, kIDNO, false, false},
                      QuestionCase{"OkCancelOk", 49, kIDOK, true, false},
                      QuestionCase{"OkCancelCancel", 49, kIDCANCEL, false, false},
                      QuestionCase{"YesNoCancelYes", 51, kIDYES, true, false},
                      QuestionCase{"YesNoCancelNo", 51, kIDNO, false, false},
                      QuestionCase{"YesNoCancelCancel", 51, kIDCANCEL, false, true},
                      QuestionCase{"ContinueContinue", 55, kIDCONTINUE, true, false},
                      QuestionCase{"ContinueTryAgain", 55, kIDTRYAGAIN, false, false},
                      QuestionCase{"ContinueCancel", 55, kIDCANCEL, false, false}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });

TEST_F(Alerts, QuestionsWithoutQueuedAnswersTakeTheSafeAnswer) {
  bool cancelled = false;
  EXPECT_FALSE(Yes_No_Alert("a"));
  EXPECT_FALSE(OK_Cancel_Alert("b"));
  EXPECT_FALSE(Yes_No_Cancel_Alert("c", nullptr, nullptr, &cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(Continue_Cancel_Alert("d"));
  EXPECT_EQ(OSKMessageBoxLog().size(), 4u);
}

TEST_F(Alerts, QuestionsInScriptModeAreStillShown) {
  SetScriptRunning(true);
  OSKQueueMessageBoxAnswer(kIDOK);
  EXPECT_TRUE(OK_Cancel_Alert("go on?"));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);
}

TEST_F(Alerts, AlertOnErrorPrefixesTheNumberAndIgnoresZero) {
  AlertOnError(0, "nothing");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  AlertOnError(-43, "File not found");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Error -43: File not found");
  EXPECT_EQ(OSKMessageBoxLog()[0].style, 48u);
}

TEST_F(Alerts, AlertOpenErrorAlwaysShowsErrorOneWithTheOpenFailureText) {
  std::vector<std::string> items(101, "-");
  items.push_back("The file could not be opened.");
  gTextFileRefs.language = MakeStringFile("lang.LOC", {{6, items}});

  EXPECT_FALSE(AlertOpenError(0));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_TRUE(AlertOpenError(-43));
  EXPECT_TRUE(AlertOpenError(-120));
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  for (const auto& box : OSKMessageBoxLog())
    EXPECT_EQ(box.text, "Error 1: The file could not be opened.");
}

TEST_F(Alerts, ListFormOfOkAlertReadsTheLocalisedText) {
  gTextFileRefs.language = MakeStringFile("lang.LOC", {{911, {"first", "second"}}});
  OK_Alert(int16_t(911), int16_t(2));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "second");
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(Yes_No_Alert(int16_t(911), int16_t(1)));
  EXPECT_EQ(OSKMessageBoxLog()[1].text, "first");
}

// ---- Number lists ----

static NumberList Range(int32_t from, int32_t count) {
  NumberList list;
  for (int32_t i = 0; i < count; ++i) list.push_back(from + i);
  return list;
}

static std::string Joined(int32_t from, int32_t to, int perLine) {
  std::string s;
  for (int32_t n = from, k = 0; n <= to; ++n, ++k) {
    if (k > 0) {
      s += ',';
      if (perLine && k % perLine == 0) s += '\n';
    }
    s += std::to_string(n);
  }
  return s;
}

TEST(NumberListFormat, ShortListsAndNegativeNumbers) {
  EXPECT_EQ(FormatNumberList({}), "");
  EXPECT_EQ(FormatNumberList({7}), "7");
  EXPECT_EQ(FormatNumberList({3, -12, 16000}), "3,-12,16000");
}

TEST(NumberListFormat, A120ListIsWrittenWholeTwentyOnePerLine) {
  const std::string text = FormatNumberList(Range(1, 120));
  EXPECT_EQ(text, Joined(1, 120, 21));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_NE(text.find("21,\n22,"), std::string::npos);
  EXPECT_EQ(text.find("...."), std::string::npos);
}

TEST(NumberListFormat, A121ListShowsFirst95TheGapAndTheLast5) {
  const std::string text = FormatNumberList(Range(1, 121));
  EXPECT_EQ(text, Joined(1, 95, 21) + "  ....................  " + "117,118,119,120,121");
}

TEST(NumberListFormat, TailHasNoLineBreaksEvenInALongList) {
  const std::string text = FormatNumberList(Range(1000, 500));
  const size_t gap = text.find("  ....................  ");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_EQ(text.substr(gap + 24), "1495,1496,1497,1498,1499");
}

TEST_F(Alerts, AlertNumberListFillsTheFormatsPlaceholder) {
  gTextFileRefs.language =
      MakeStringFile("lang.LOC", {{911, {"a", "b", "Changed operations: %s (100%%)"}}});
  AlertNumberList({4, 9, 12}, 911, 3);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Changed operations: 4,9,12 (100%)");
}

TEST_F(Alerts, AlertNumberListKeepsStrayPercentSignsAndStaysWithinTheBox) {
  gTextFileRefs.language = MakeStringFile("lang.LOC", {{911, {"%d %n ops: %s then %s"}}});
  AlertNumberList(Range(1, 300), 911, 1);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const std::string& text = OSKMessageBoxLog()[0].text;
  EXPECT_EQ(text.rfind("%d %n ops: 1,2,3,", 0), 0u);
  EXPECT_NE(text.find("296,297,298,299,300 then %s"), std::string::npos);
  EXPECT_LE(text.size(), 1023u);
}

TEST_F(Alerts, NumberListMessagesAreQuietInScriptAndSilentModeAndForEmptyLists) {
  gTextFileRefs.language = MakeStringFile("lang.LOC", {{911, {"ops %s"}}});
  AlertNumberList({}, 911, 1);
  ShowAdjustedDataMessage({});
  SetScriptRunning(true);
  AlertNumberList({1}, 911, 1);
  ShowAdjustedDataMessage({1});
  SetScriptRunning(false);
  qvi_SetSilent(1);
  AlertNumberList({1}, 911, 1);
  ShowAdjustedDataMessage({1});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);
}

TEST_F(Alerts, AdjustedDataMessageUsesTheStringTableAndItsCaption) {
  const std::string table = dir_ + "uitext.rsc";
  createresfile(table.c_str());
  gTextFileRefs.uiText = openresfile(table.c_str(), fsRdWrPerm);
  ASSERT_GE(gTextFileRefs.uiText, 0);
  addresource(kvtest::BytesHandle("Adjusted Data"), FourCC("TEXT"), 44, "");
  addresource(kvtest::BytesHandle("Adjusted in operations:\n%s"), FourCC("TEXT"), 46, "");
  addresource(kvtest::BytesHandle("Online Help"), FourCC("TEXT"), 47, "");

  ShowAdjustedDataMessage({5, 6});
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Adjusted Data");
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Adjusted in operations:\n5,6");
  EXPECT_EQ(OSKMessageBoxLog()[0].style, 48u);
}

TEST_F(Alerts, AdjustedDataMessageFallsBackToItsOwnTextsWithoutAStringTable) {
  ShowAdjustedDataMessage({31, 32});
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Adjusted Data");
  const std::string& text = OSKMessageBoxLog()[0].text;
  EXPECT_EQ(text.rfind("To prevent gouging", 0), 0u);
  EXPECT_NE(text.find("Thread Mill tools:\n31,32\n\n"), std::string::npos);
}

// ---- The screen guard ----

namespace {

struct ScreenTrace {
  bool geoValid = false;
  bool haveClip = true;
  void* front = nullptr;
  std::vector<std::string> calls;
  bool validWhileShown = false;
  bool refreshed = false;
  bool refreshWhole = false;
  AlertRect refreshArea{};
};
ScreenTrace* gTrace = nullptr;
int gClipToken;

AlertShellHooks TraceHooks() {
  AlertShellHooks h;
  h.isGeoBufferValid = [] { return gTrace->geoValid; };
  h.setGeoBufferValid = [](bool v) {
    gTrace->geoValid = v;
    gTrace->calls.push_back(v ? "valid" : "invalid");
  };
  h.getGeoUpdateClip = []() -> void* { return gTrace->haveClip ? &gClipToken : nullptr; };
  h.clipBounds = [](void* clip, AlertRect* r) {
    if (clip != &gClipToken) return false;
    *r = AlertRect{10, 20, 110, 220};
    return true;
  };
  h.frontWindow = []() -> void* { return gTrace->front; };
  h.flushWinEvents = [](uint16_t mask) {
    gTrace->calls.push_back("flushWin " + std::to_string(mask));
  };
  h.flushEvents = [](uint16_t mask) {
    gTrace->calls.push_back("flush " + std::to_string(mask));
  };
  h.selectWindow = [](void* w) {
    gTrace->calls.push_back(w == gTrace->front ? "select front" : "select other");
  };
  h.refreshGeoWindow = [](bool redrawOnly, const AlertRect* area) {
    gTrace->calls.push_back("refresh");
    gTrace->refreshed = true;
    gTrace->refreshWhole = area == nullptr;
    if (area) gTrace->refreshArea = *area;
  };
  return h;
}

}  // namespace

TEST_F(Alerts, BoxRestoresFrontWindowAndRebuildsAStaleImageOverTheClip) {
  ScreenTrace trace;
  int window;
  trace.front = &window;
  trace.geoValid = false;
  gTrace = &trace;
  SetAlertShellHooks(TraceHooks());
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(Yes_No_Alert("q"));
  gTrace = nullptr;

  const std::vector<std::string> expected = {"valid",        "flushWin 65535", "select front",
                                             "flush 1",      "invalid",        "refresh"};
  EXPECT_EQ(trace.calls, expected);
  EXPECT_TRUE(trace.refreshed);
  EXPECT_FALSE(trace.refreshWhole);
  EXPECT_EQ(trace.refreshArea.top, 10);
  EXPECT_EQ(trace.refreshArea.right, 220);
}

TEST_F(Alerts, StaleImageWithoutClipIsRebuiltWhole) {
  ScreenTrace trace;
  trace.haveClip = false;
  gTrace = &trace;
  SetAlertShellHooks(TraceHooks());
  OK_Alert("x");
  gTrace = nullptr;
  EXPECT_TRUE(trace.refreshed);
  EXPECT_TRUE(trace.refreshWhole);
  // No front window: nothing to bring back and no window events to drop.
  EXPECT_EQ(std::count(trace.calls.begin(), trace.calls.end(), "select front"), 0);
  EXPECT_EQ(std::count(trace.calls.begin(), trace.calls.end(), "flushWin 65535"), 0);
}

TEST_F(Alerts, ValidImageIsLeftAloneEvenWhenTheAlertIsSilent) {
  ScreenTrace trace;
  trace.geoValid = true;
  gTrace = &trace;
  SetAlertShellHooks(TraceHooks());
  qvi_SetSilent(1);
  OK_Alert("x");
  gTrace = nullptr;
  EXPECT_FALSE(trace.refreshed);
  EXPECT_TRUE(trace.geoValid);
}
