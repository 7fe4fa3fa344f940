/*
 * Checks the alert functions, the number-list text and the handling of windows around a box,
 * reading a log of message boxes instead of showing real ones. A test queues the answer a box is
 * to return, makes the call, then compares the recorded text, caption and style. Most tests count
 * the log's entries, so they need it to start empty. The screen tests also install hooks that
 * write into a trace reached through gGeo, which has to be set before a box is shown.
 */
#include "services/alerts.h"

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvtest::ServicesTest;

// Adds nothing to the shared fixture; it only gives these tests their suite name.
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
  // The filler proves that the call writes the closing zero itself: without one, strlen would run
  // on into the x characters.
  std::memset(buf, 'x', sizeof buf);
  ComposeAlertText(buf, a.c_str(), b.c_str(), c.c_str());
  EXPECT_EQ(std::strlen(buf), 1023u);
  // 600 + 423 = 1023, so the second text is cut and the third is lost entirely.
  EXPECT_EQ(std::string(buf), a + std::string(423, 'b'));

  OK_Alert(a.c_str(), b.c_str(), c.c_str());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text.size(), 1023u);
}

TEST_F(Alerts, ComposedTextOfAllNullsIsEmpty) {
  char buf[kAlertTextSize];
  // A buffer left untouched would still begin with x and fail the comparison.
  std::memset(buf, 'x', sizeof buf);
  ComposeAlertText(buf, nullptr, nullptr, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST_F(Alerts, ScriptModeWritesErrorLineToQaLogAndShowsNothing) {
  SetScriptRunning(true);
  OK_Alert("Tool ", "12", " not found");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "Error: Tool 12 not found\n");
  // The error count goes up together with the log line, although no box appears.
  EXPECT_EQ(qv_Log_GetErrorCount(), 1);
}

TEST_F(Alerts, ScriptModeWinsOverSilentMode) {
  SetScriptRunning(true);
  qvi_SetSilent(1);
  OK_Alert("both set");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // A line in the log shows that the script branch was taken; silent mode alone would have written
  // nothing.
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "Error: both set\n");
}

TEST_F(Alerts, SilentModeShowsAndLogsNothingButQuestionsAreStillAsked) {
  qvi_SetSilent(1);
  OK_Alert("quiet");
  AlertOnError(-43, "missing");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "");  // the log file exists, empty
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);

  // Silence covers only messages. A question needs a real answer, so its box still appears and
  // takes the queued one.
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(Yes_No_Alert("Save?"));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].style, 52u);
}

// One question and its answer. The style does double duty: it selects the function to call and is
// the style the box must have been shown with.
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
  // Starts as the opposite of the expected value, so a function that never writes it fails the
  // check.
  bool cancelled = !c.expectedCancel;
  switch (c.style) {
    case 52: result = Yes_No_Alert("q", nullptr, nullptr); break;
    case 49: result = OK_Cancel_Alert("q", nullptr, nullptr); break;
    case 51: result = Yes_No_Cancel_Alert("q", nullptr, nullptr, &cancelled); break;
    case 55: result = Continue_Cancel_Alert("q", nullptr, nullptr); break;
  }
  EXPECT_EQ(result, c.expected);
  // Only the three-button question reports a cancel; for the other styles the variable is never
  // passed on.
  if (c.style == 51) {
    EXPECT_EQ(cancelled, c.expectedCancel);
  }
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].style, c.style);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "q");
}

// In the Continue box, both Try Again and Cancel count as false. The lambda turns each case's name
// into the test's name, so names must be unique and hold only characters that are valid there.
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

// With nothing queued each question comes back false, and the three-button one also reports a
// cancel. The flag starts false, so true must have been written by the call.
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
  // A question is not an error, so the count stays 0 even while a script runs.
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);
}

TEST_F(Alerts, AlertOnErrorPrefixesTheNumberAndIgnoresZero) {
  // Zero means no error, so the text given with it must not be shown.
  AlertOnError(0, "nothing");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  AlertOnError(-43, "File not found");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Error -43: File not found");
  EXPECT_EQ(OSKMessageBoxLog()[0].style, 48u);
}

TEST_F(Alerts, AlertOpenErrorAlwaysShowsErrorOneWithTheOpenFailureText) {
  // 101 fillers put the message at item 102, since string list items count from 1.
  std::vector<std::string> items(101, "-");
  items.push_back("The file could not be opened.");
  refnums.lumStrRefNum = MakeStringFile("lang.LOC", {{6, items}});

  EXPECT_FALSE(AlertOpenError(0));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_TRUE(AlertOpenError(-43));
  // A second, different code shows that the number passed in does not reach the text: both boxes
  // say "Error 1".
  EXPECT_TRUE(AlertOpenError(-120));
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  for (const auto& box : OSKMessageBoxLog())
    EXPECT_EQ(box.text, "Error 1: The file could not be opened.");
}

TEST_F(Alerts, ListFormOfOkAlertReadsTheLocalisedText) {
  refnums.lumStrRefNum = MakeStringFile("lang.LOC", {{911, {"first", "second"}}});
  // The int16_t casts select the overload that takes a list and an item rather than texts.
  OK_Alert(int16_t(911), int16_t(2));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "second");
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(Yes_No_Alert(int16_t(911), int16_t(1)));
  EXPECT_EQ(OSKMessageBoxLog()[1].text, "first");
}

// ---- Number lists ----

static NumberList Range(int32_t from, int32_t count) {
  // The second argument is a count, not the last value: Range(1000, 500) ends at 1499.
  NumberList list;
  for (int32_t i = 0; i < count; ++i) list.push_back(from + i);
  return list;
}

// Builds the expected text separately from the formatter. Here `to` is included, and perLine 0
// means no line breaks. A break follows the comma, so with 21 per line the text runs "21,", line
// break, "22,".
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
  // Five full lines hold 105 numbers and the sixth holds the other 15, which makes five breaks.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_NE(text.find("21,\n22,"), std::string::npos);
  EXPECT_EQ(text.find("...."), std::string::npos);
}

TEST(NumberListFormat, A121ListShowsFirst95TheGapAndTheLast5) {
  // 121 is the first length to be shortened. The last five numbers begin at 117, and 96 to 116 are
  // left out.
  const std::string text = FormatNumberList(Range(1, 121));
  EXPECT_EQ(text, Joined(1, 95, 21) + "  ....................  " + "117,118,119,120,121");
}

TEST(NumberListFormat, TailHasNoLineBreaksEvenInALongList) {
  const std::string text = FormatNumberList(Range(1000, 500));
  const size_t gap = text.find("  ....................  ");
  ASSERT_NE(gap, std::string::npos);
  // The gap mark is 24 characters long: two blanks, twenty dots, two blanks. Skipping it leaves
  // just the tail.
  EXPECT_EQ(text.substr(gap + 24), "1495,1496,1497,1498,1499");
}

TEST_F(Alerts, AlertNumberListFillsTheFormatsPlaceholder) {
  refnums.lumStrRefNum =
      MakeStringFile("lang.LOC", {{911, {"a", "b", "Changed operations: %s (100%%)"}}});
  // Item 3 is the one with the placeholder; its doubled percent sign must come out as a single
  // one.
  AlertNumberList({4, 9, 12}, 911, 3);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Changed operations: 4,9,12 (100%)");
}

TEST_F(Alerts, AlertNumberListKeepsStrayPercentSignsAndStaysWithinTheBox) {
  // Only the first %s may be filled. The other percent sequences have no matching argument and
  // must come through as plain text, the second %s included.
  refnums.lumStrRefNum = MakeStringFile("lang.LOC", {{911, {"%d %n ops: %s then %s"}}});
  AlertNumberList(Range(1, 300), 911, 1);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const std::string& text = OSKMessageBoxLog()[0].text;
  EXPECT_EQ(text.rfind("%d %n ops: 1,2,3,", 0), 0u);
  EXPECT_NE(text.find("296,297,298,299,300 then %s"), std::string::npos);
  // 300 numbers are shortened to the first 95 and the last 5, which leaves room for the rest of
  // the message.
  EXPECT_LE(text.size(), 1023u);
}

TEST_F(Alerts, NumberListMessagesAreQuietInScriptAndSilentModeAndForEmptyLists) {
  refnums.lumStrRefNum = MakeStringFile("lang.LOC", {{911, {"ops %s"}}});
  AlertNumberList({}, 911, 1);
  ShowAdjustedDataMessage({});
  SetScriptRunning(true);
  AlertNumberList({1}, 911, 1);
  ShowAdjustedDataMessage({1});
  // Script mode is switched off first, so the calls below test silent mode alone.
  SetScriptRunning(false);
  qvi_SetSilent(1);
  AlertNumberList({1}, 911, 1);
  ShowAdjustedDataMessage({1});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Unlike OK_Alert, these messages do not count as errors in script mode.
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);
}

TEST_F(Alerts, AdjustedDataMessageUsesTheStringTableAndItsCaption) {
  const std::string table = dir_ + "uitext.rsc";
  createresfile(table.c_str());
  gTextFileRefs.uiText = openresfile(table.c_str(), fsRdWrPerm);
  ASSERT_GE(gTextFileRefs.uiText, 0);
  // Item 44 supplies the caption and item 46 the message with its placeholder.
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
  // Only the start and the part around the list are compared, so the wording between them can
  // change.
  EXPECT_NE(text.find("Thread Mill tools:\n31,32\n\n"), std::string::npos);
}

// ---- The screen guard ----

namespace {

// The geometry window's side of a box, as the hooks see it.
struct GeoTrace {
  // Answers isGeoBufferValid and is overwritten by setGeoBufferValid, so a test presets it to
  // choose a valid or a stale image.
  bool valid = false;
  RgnHandle clip = nullptr;
  std::vector<std::string> calls;
  bool refreshWhole = false;
  Rect refreshArea{};
};
// The hook lambdas capture nothing and reach the running test's trace through this pointer. It is
// null outside a screen test, when the hooks must not be called.
GeoTrace* gGeo = nullptr;

AlertShellHooks GeoHooks() {
  AlertShellHooks h;
  h.isGeoBufferValid = [] { return gGeo->valid; };
  h.setGeoBufferValid = [](bool v) {
    gGeo->valid = v;
    gGeo->calls.push_back(v ? "valid" : "invalid");
  };
  h.getGeoUpdateClip = []() -> Region** { return gGeo->clip; };
  h.refreshGeoWindow = [](bool, const Rect* area) {
    gGeo->calls.push_back("refresh");
    // A null area stands for the whole window; otherwise the rectangle is copied, so it can be
    // checked after the call.
    gGeo->refreshWhole = area == nullptr;
    if (area) gGeo->refreshArea = *area;
  };
  return h;
}

class AlertScreen : public ServicesTest {
 protected:
  // The shared fixture comes first, then drawing and windows. Events left over are flushed so that
  // the event test sees only its own, and gGeo is set before the hooks that use it.
  void SetUp() override {
    ServicesTest::SetUp();
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    gGeo = &geo_;
    SetAlertShellHooks(GeoHooks());
  }
  void TearDown() override {
    // From here on a hook call would dereference null, so no box may be shown during the teardown.
    gGeo = nullptr;
    // The region is released while drawing is still up, before QDShutdown.
    if (geo_.clip) DisposeRgn(geo_.clip);
    InitWindows();
    ZMKXFlushWinEvents(everyEvent);
    QDShutdown();
    ServicesTest::TearDown();
  }
  // Each window is 200 wide and 100 high and opens in front of the earlier ones; `top` only shifts
  // it down.
  static WindowPtr Make(int16_t top) {
    Rect b{top, 10, int16_t(top + 100), 210};
    return NewCWindow(nullptr, &b, nullptr, true, 0, kFirstWindowOfClass(), true, 0);
  }
  GeoTrace geo_;
};

}  // namespace

TEST_F(AlertScreen, BoxKeepsTheFrontWindowAndRebuildsAStaleImageOverTheClip) {
  Make(40);
  WindowPtr front = Make(60);
  ASSERT_EQ(FrontWindow(), front);
  geo_.clip = NewRgn();
  // SetRectRgn takes left, top, right, bottom, while the checks below name the Rect's fields in
  // another order.
  SetRectRgn(geo_.clip, 20, 10, 220, 110);

  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(Yes_No_Alert("q"));

  EXPECT_EQ(FrontWindow(), front);
  // The stale image is marked valid while the box is up, then set back to invalid, and only then
  // rebuilt.
  EXPECT_EQ(geo_.calls, (std::vector<std::string>{"valid", "invalid", "refresh"}));
  EXPECT_FALSE(geo_.refreshWhole);
  EXPECT_EQ(geo_.refreshArea.top, 10);
  EXPECT_EQ(geo_.refreshArea.left, 20);
  EXPECT_EQ(geo_.refreshArea.bottom, 110);
  EXPECT_EQ(geo_.refreshArea.right, 220);
}

TEST_F(AlertScreen, StaleImageWithoutClipIsRebuiltWhole) {
  OK_Alert("x");
  // The same three calls as with a clip; only the area differs, as there is no region to take it
  // from.
  EXPECT_EQ(geo_.calls, (std::vector<std::string>{"valid", "invalid", "refresh"}));
  EXPECT_TRUE(geo_.refreshWhole);
}

TEST_F(AlertScreen, ValidImageStaysValidAndIsNotRebuiltEvenForASilentAlert) {
  geo_.valid = true;
  qvi_SetSilent(1);
  OK_Alert("x");
  // The second call puts back the earlier value, which was already true. That both calls are
  // recorded shows the guard runs even when no box is shown, and no refresh follows.
  EXPECT_EQ(geo_.calls, (std::vector<std::string>{"valid", "valid"}));
  EXPECT_TRUE(geo_.valid);
}

TEST_F(AlertScreen, PendingWindowEventsAreDroppedButKeysStay) {
  WindowPtr w = Make(40);
  ASSERT_EQ(FrontWindow(), w);
  // One event of each kind is queued, so the test can tell dropping window events from emptying
  // the whole queue.
  ASSERT_EQ(PostEvent(osEvt, 0), noErr);
  ASSERT_EQ(PostEvent(keyDown, 'a'), noErr);
  OK_Alert("x");
  EventRecord e;
  EXPECT_FALSE(EventAvail(osMask, &e));
  EXPECT_TRUE(EventAvail(keyDownMask, &e));
}

TEST_F(AlertScreen, FrontWindowClosedWhileTheBoxIsUpIsNotReselected) {
  WindowPtr other = Make(40);
  WindowPtr front = Make(60);
  // The hook closes the front window while the box is up.
  static WindowPtr toClose;
  // A static can be used by a lambda without a capture, so the hook can reach the window to close.
  toClose = front;
  AlertShellHooks h = GeoHooks();
  h.setGeoBufferValid = [](bool v) {
    // The first call with true comes as the box goes up. Clearing the pointer afterwards keeps a
    // later call from disposing the window twice.
    if (v && toClose) {
      DisposeWindow(toClose);
      toClose = nullptr;
    }
  };
  SetAlertShellHooks(h);
  OK_Alert("x");
  // The window that was in front no longer exists, so the one behind it must be in front now.
  EXPECT_EQ(FrontWindow(), other);
}
