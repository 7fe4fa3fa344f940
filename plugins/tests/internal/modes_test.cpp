// The program-wide modes and switches as a module reaches them by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/key_pref.h"
#include "platform/quickdraw.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"
#include "services/user_abort.h"

namespace {

// Sets modes through the qvi_ calls or the services beneath them and checks what the other side
// reads. gRan is the shared log: the stop hook, the selection callback and the palette hook append
// to it, and the tests compare its contents. Stop checks are fed through the real event queue,
// filled with PostEventRecord and counted afterwards by Pending. All this state is program-wide,
// so InternalModes resets it before and after each test.
std::vector<std::string> gRan;

// The character goes into the low byte of the message and 0x2F into the byte above, so '.' (0x2E)
// gives 0x2F2E. The cast to uint8_t keeps a character above 0x7F from spreading its sign over the
// higher bits.
EventRecord Key(char c, EventModifiers modifiers = 0) {
  return EventRecord{keyDown, intptr_t(uint8_t(c)) | (0x2F << 8), 1, Point{0, 0}, modifiers};
}
EventRecord Click() { return EventRecord{mouseDown, 0, 1, Point{200, 300}, 0}; }
EventRecord Other() { return EventRecord{mouseUp, 0, 1, Point{0, 0}, 0}; }

// Counts by taking the events out, so the queue is empty afterwards and a second call would give
// 0.
size_t Pending() {
  size_t n = 0;
  EventRecord e{};
  while (GetNextEvent(everyEvent, &e)) ++n;
  return n;
}

class InternalModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInternalModes();
    ResetPluginRegistries();
    FlushEvents(everyEvent, 0);
    gRan.clear();
    StopPollHooks stop;
    stop.emptyPendingOpQueue = [] { gRan.push_back("pending groups emptied"); };
    SetStopPollHooks(stop);
    // The variable is copied into a string because the pointer from getenv may not survive a later
    // setenv. hadVariable_ keeps an unset variable apart from an empty one, so TearDown can
    // restore either.
    const char* v = std::getenv("QV_RECORD_DONT_SEND_AUS");
    hadVariable_ = v != nullptr;
    if (v) variable_ = v;
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    QDShutdown();
    SetStopPollHooks({});
    SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
    SetScriptRunning(false);
    ResetUsageStatistics();
    ResetInternalModes();
    ResetPluginRegistries();
    if (hadVariable_)
      setenv("QV_RECORD_DONT_SEND_AUS", variable_.c_str(), 1);
    else
      unsetenv("QV_RECORD_DONT_SEND_AUS");
  }
  // Flushes first, so that nothing but the given events is waiting.
  static void Queue(std::initializer_list<EventRecord> events) {
    FlushEvents(everyEvent, 0);
    for (const EventRecord& e : events) ASSERT_EQ(PostEventRecord(e), noErr);
  }

 private:
  bool hadVariable_ = false;
  std::string variable_;
};

TEST_F(InternalModes, TheScriptFlagFollowsThePlayer) {
  EXPECT_EQ(qvi_IsScript(), 0);
  SetScriptRunning(true);
  EXPECT_EQ(qvi_IsScript(), 1);
  SetScriptRunning(false);
  EXPECT_EQ(qvi_IsScript(), 0);
}

// What each kind of stop check finds among the waiting events, and what it leaves there.
TEST_F(InternalModes, EachInterruptKindLooksAtItsOwnEvents) {
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<EventRecord> waiting;
    int32_t stop;
    size_t left;  // events still waiting afterwards
    bool groupsEmptied;
  };
  // A stop of kind 0 empties the whole queue and the pending groups; the event behind the stop key
  // goes too. Kind 1 takes just the stopping key, so the click ahead of Escape stays. Kind 2
  // ignores both the stop key and a click, and kind 3 stops on a waiting event without taking it.
  // In these rows 7, 65536 and -1 act like kind 1; 65536 cut to 16 bits would be 0 and would empty
  // the groups.
  const Case cases[] = {
      {"stop key, kind 0", 0, {Key('.', cmdKey), Other()}, 1, 0, true},
      {"Escape, kind 0", 0, {Key(0x1B)}, 1, 0, true},
      {"plain key, kind 0", 0, {Key('a')}, 0, 1, false},
      {"nothing, kind 0", 0, {}, 0, 0, false},
      {"stop key, kind 1", 1, {Key('.', cmdKey)}, 1, 0, false},
      {"other event, kind 1", 1, {Other()}, 0, 1, false},
      {"click, kind 1", 1, {Click()}, 0, 1, false},
      {"plain key, kind 1", 1, {Key('a')}, 0, 1, false},
      {"Escape behind a click, kind 1", 1, {Click(), Key(0x1B)}, 1, 1, false},
      {"stop key, kind 2", 2, {Key('.', cmdKey)}, 0, 1, false},
      {"click, kind 2", 2, {Click()}, 0, 1, false},
      {"other event, kind 3", 3, {Other()}, 1, 1, false},
      {"nothing, kind 3", 3, {}, 0, 0, false},
      {"stop key, kind 7", 7, {Key('.', cmdKey)}, 1, 0, false},
      // Wider than the check's own kinds: not taken for kind 0.
      {"stop key, kind 65536", 65536, {Key('.', cmdKey)}, 1, 0, false},
      {"stop key, kind -1", -1, {Key('.', cmdKey)}, 1, 0, false},
  };
  for (const Case& c : cases) {
    FlushEvents(everyEvent, 0);
    for (const EventRecord& e : c.waiting) ASSERT_EQ(PostEventRecord(e), noErr);
    gRan.clear();
    int32_t out = -7;
    // The result is 0 whether or not a stop was found; the finding comes through out, and its
    // start value -7 shows that it is written in both cases.
    EXPECT_EQ(qvi_GetInterrupt(c.kind, &out), 0) << c.what;
    EXPECT_EQ(out, c.stop) << c.what;
    EXPECT_EQ(Pending(), c.left) << c.what;
    EXPECT_EQ(!gRan.empty(), c.groupsEmptied) << c.what;
  }
  Queue({Key('.', cmdKey)});
  EXPECT_EQ(qvi_GetInterrupt(0, nullptr), -1);
  EXPECT_EQ(Pending(), 1u) << "a refused check took an event";
}

// Get-into-buffer of both folders: empty, exactly as long as the text, room for it.
TEST_F(InternalModes, TheAutoTraceFoldersAreCopiedOnlyWhereTheyFit) {
  using Get = int32_t (*)(char*, int32_t);
  using Set = int32_t (*)(const char*);
  // The same checks run for both folders, and `other` is the getter of the folder that was not
  // set, to show that the two are stored apart.
  const struct {
    Get get;
    Set set;
    Get other;
  } pairs[] = {{qvi_GetAutoTraceInDir, qvi_SetAutoTraceInDir, qvi_GetAutoTraceOutDir},
               {qvi_GetAutoTraceOutDir, qvi_SetAutoTraceOutDir, qvi_GetAutoTraceInDir}};
  for (const auto& p : pairs) {
    ResetInternalModes();
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(p.get(buffer, sizeof buffer), -1) << "empty at start";
    const std::string folder = "/home/cam/trace/in/";
    ASSERT_EQ(p.set(folder.c_str()), 0);
    // The text has 19 characters, so a size of 19 leaves no room for the terminator and gives -2,
    // while 20 is enough. -1 stands for an empty folder as well as for a null buffer.
    EXPECT_EQ(p.get(buffer, int32_t(folder.size())), -2);
    EXPECT_EQ(buffer[0], '#') << "written though it did not fit";
    EXPECT_EQ(p.get(nullptr, sizeof buffer), -1);
    ASSERT_EQ(p.get(buffer, int32_t(folder.size() + 1)), 0);
    EXPECT_EQ(std::string(buffer), folder);
    EXPECT_EQ(p.other(buffer, sizeof buffer), -1) << "the other folder was set too";
    EXPECT_EQ(p.set(nullptr), -1);
    ASSERT_EQ(p.get(buffer, sizeof buffer), 0) << "a refused set changed the folder";
    ASSERT_EQ(p.set(""), 0);
    EXPECT_EQ(p.get(buffer, sizeof buffer), -1) << "an empty text empties the folder";
  }
}

TEST_F(InternalModes, TheAutoWizardOptionsAreKeptInTheirRanges) {
  struct Case {
    int32_t in[7];
    int32_t out[7];
  };
  // The first four options are kept as given, even 9 and -3. In the last three a value out of
  // range falls back to a default and not to the nearest limit: 7 becomes 1 in the fifth, 14
  // becomes 11 in the sixth, and 14 becomes 12 in the seventh although 13 is accepted there.
  const Case cases[] = {
      {{1, 0, 1, 1, 7, 12, 14}, {1, 0, 1, 1, 1, 12, 12}},
      {{0, 0, 0, 0, 5, 13, 13}, {0, 0, 0, 0, 5, 13, 13}},
      {{9, -3, 2, 4, 1, 11, 12}, {9, -3, 2, 4, 1, 11, 12}},
      {{0, 0, 0, 0, 0, 10, 11}, {0, 0, 0, 0, 1, 11, 12}},
      {{0, 0, 0, 0, 6, 14, 0}, {0, 0, 0, 0, 1, 11, 12}},
      {{0, 0, 0, 0, -1, 0, -13}, {0, 0, 0, 0, 1, 11, 12}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(qvi_SetAutoWizOptions(c.in), 0);
    int32_t got[7] = {};
    ASSERT_EQ(qvi_GetAutoWizOptions(got), 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], c.out[i]) << "option " << i + 1 << " from " << c.in[i];
  }
  EXPECT_EQ(qvi_SetAutoWizOptions(nullptr), -1);
  EXPECT_EQ(qvi_GetAutoWizOptions(nullptr), -1);
}

TEST_F(InternalModes, TheLoadDefaultsFlagIsOneByteFlag) {
  EXPECT_EQ(qvi_GetLoadUtilOpDefaults(), 1);
  // 256 has a low byte of 0 yet must read as 1, so the value is tested for nonzero before it is
  // narrowed. The last row shows that a set flag can be cleared again.
  const struct {
    int32_t set, read;
  } cases[] = {{0, 0}, {1, 1}, {256, 1}, {-1, 1}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(qvi_SetLoadUtilOpDefaults(c.set), 0);
    EXPECT_EQ(qvi_GetLoadUtilOpDefaults(), c.read) << c.set;
  }
}

TEST_F(InternalModes, TheDefaultCustomNameKeepsWhatItsBufferHolds) {
  // The getter's buffer is 256 bytes: guard bytes after it show a write past it.
  char buffer[256 + 16];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_EQ(qvi_GetDefaultCustomName(buffer), 0);
  EXPECT_EQ(buffer[0], '\0') << "empty at start";
  // 255 characters and the terminator fill the 256 bytes exactly, so a text of 256 or 600
  // characters is cut to 255. The empty row comes last to show that it replaces a long name.
  const struct {
    std::string set, read;
  } cases[] = {
      {"Finish pass", "Finish pass"},
      {std::string(255, 'n'), std::string(255, 'n')},
      {std::string(256, 'x'), std::string(255, 'x')},
      {std::string(600, 'y'), std::string(255, 'y')},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(qvi_SetDefaultCustomName(c.set.c_str()), 0);
    ASSERT_EQ(qvi_GetDefaultCustomName(buffer), 0);
    EXPECT_EQ(std::string(buffer), c.read) << c.set.size() << " characters";
    EXPECT_EQ(std::string(buffer + 256, 16), std::string(16, '#')) << "written past 256 bytes";
  }
  EXPECT_EQ(qvi_SetDefaultCustomName(nullptr), -1);
  EXPECT_EQ(qvi_GetDefaultCustomName(nullptr), -1);
}

TEST_F(InternalModes, TheUserStatsVariableBeginningWithOneForcesRecording) {
  struct Case {
    const char* variable;  // null: unset
    int32_t flag;
    bool recording;
  };
  const Case cases[] = {
      {"1x", 0, true}, {"1", 0, true},  {"10", 0, true},  {"0", 0, false}, {"0", 1, true},
      {nullptr, 0, false}, {nullptr, 1, true}, {"", 0, false}, {" 1", 0, false}, {"x1", 5, true},
  };
  for (const Case& c : cases) {
    // Where the flag decides the result, starting from the opposite state makes a call that does
    // nothing fail.
    SetUsageRecording(c.flag ? 0 : 1);  // start from the other state
    if (c.variable)
      setenv("QV_RECORD_DONT_SEND_AUS", c.variable, 1);
    else
      unsetenv("QV_RECORD_DONT_SEND_AUS");
    EXPECT_EQ(qvi_SetUserStats(c.flag), 0);
    // Recording is on if the variable's first character is '1' or the flag is nonzero. "10" and
    // "1x" therefore force it with flag 0, " 1" does not, and "0" cannot hold it off against flag
    // 1.
    EXPECT_EQ(IsUsageRecordingOn(), c.recording) << (c.variable ? c.variable : "(unset)") << " with " << c.flag;
  }
}

TEST_F(InternalModes, TheKeyPreferenceIsTheToolboxs) {
  // Set through the toolbox and read through the interface, so the getter cannot be answering from
  // a copy of its own.
  MarskSetKeyPref(0);
  EXPECT_EQ(qvi_MarskGetKeyPref(), 0);
  MarskSetKeyPref(1);
  EXPECT_EQ(qvi_MarskGetKeyPref(), 1);
  MarskSetKeyPref(0);
  EXPECT_EQ(qvi_MarskGetKeyPref(), 0);
}

void SelectionSeen(void*, int32_t index) { gRan.push_back("selection callback " + std::to_string(index)); }

TEST_F(InternalModes, TheSelectionNoticeGoesToTheShellOrElseToTheCallbacks) {
  ASSERT_TRUE(AddSelectionCallback(0, SelectionSeen));
  EXPECT_EQ(qvi_CheckAllowSelected(), 0);
  EXPECT_EQ(gRan, (std::vector<std::string>{"selection callback 0"}));
  gRan.clear();
  // Starts from the current hooks and replaces one of them; TearDown puts the defaults back.
  InternalInterfaceHooks hooks = GetInternalInterfaceHooks();
  hooks.selectionChanged = [] {
    // This hook calls the selection callbacks itself, so qvi_CheckAllowSelected must not call them
    // again once a hook is set: the log has to hold one callback entry, followed by the palettes.
    CallSelectionCallbacks(0, nullptr);
    gRan.push_back("palettes");
  };
  SetInternalInterfaceHooks(hooks);
  EXPECT_EQ(qvi_CheckAllowSelected(), 0);
  EXPECT_EQ(gRan, (std::vector<std::string>{"selection callback 0", "palettes"})) << "the callbacks ran twice";
}

}  // namespace
