#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "document/part_options.h"
#include "document/operations.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr_errors.h"
#include "platform/events.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "geometry/plane_geom.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_iterators.h"
#include "post/definition/posting_model.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/custom_post_types.h"
#include "post/flow/post_definition_services.h"
#include "post/run/named_functions.h"
#include "post/run/post_callbacks.h"
#include "services/qa_log.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_objects.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posted_part_fixture.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "services/run_mode.h"
#include "services/ticks.h"

namespace {

using namespace Korvanex::PostEngine;
namespace fs = std::filesystem;

// ---- What the run did, seen from outside ----

struct Observed {
  std::vector<int32_t> events;        // 0, 1, 5 and 10 in order
  std::vector<int32_t> records;       // command ids of the records executed
  int32_t iteratorRuns = 0;
  int32_t iteratorClears = 0;
  int32_t iteratorFailFrom = 1000;    // runs from this one on fail
  int32_t dirtyCallbacks = 0;
  const CErrList* errors = nullptr;
  // The record command at which the event-3 callback acts, and what it does there.
  int32_t actAt = -1;
  enum Act { kNone, kPostError, kStdError, kOther, kRepostWhileCP1Clear, kRepostAlways, kRepostCode1 } act = kNone;
};
Observed& Obs() {
  static Observed o;
  return o;
}

template <int32_t Event>
int32_t OnEvent(void*) {
  Obs().events.push_back(Event);
  return 0;
}

void OnDirty(OpEventRecord*) { ++Obs().dirtyCallbacks; }

int32_t OnRecord(void*) {
  const ProgCommand r = GetCallingCommandRecord();
  if (r.type != kRecCommand) return 0;
  Obs().records.push_back(r.command);
  // Part-changed callbacks are held back while the run holds the operation table.
  FireOpDirtyCallbacks(0, {});
  if (r.command != Obs().actAt) return 0;
  switch (Obs().act) {
    case Observed::kPostError: ThrowPostException("Axis X is not in the output mode");
    case Observed::kStdError: throw std::runtime_error("bad value");
    case Observed::kOther: throw 42;
    case Observed::kRepostWhileCP1Clear:
      if (!GetHaasLocalCP1()) throw RepostException{0};
      break;
    case Observed::kRepostAlways: throw RepostException{0};
    case Observed::kRepostCode1: throw RepostException{1};
    default: break;
  }
  return 0;
}

int32_t ItrInit() { return ++Obs().iteratorRuns < Obs().iteratorFailFrom ? 1 : 0; }
void ItrClear() { ++Obs().iteratorClears; }
const CErrList* ItrErrors() { return Obs().errors; }

ProgCommand Cmd(int32_t id) { return {id, 100 + id, kRecCommand, 0, 0.0}; }
ProgCommand Lit(int32_t n) { return {n, 200 + n, kRecLiteral, 0, 0.0}; }

// A small program: "%", command 5, a call of segment 3 ("(SUB)", command 7), command 9, "M30".
std::shared_ptr<PostProcessor> SmallPost() {
  auto def = std::make_shared<PostProcessor>();
  def->literals = {"%", "(SUB)", "M30"};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(120), {3, 300, kRecFunction, 0, 0.0}, Cmd(130), Lit(3)}};
  def->code[3] = ProgSub{3, "Sub", 0, {}, {Lit(2), Cmd(129)}};
  def->formInfo.uOps = true;
  def->formInfo.millOps = true;
  def->formInfo.contact.CompanyName = "Post Makers";
  return def;
}

// The bytes of the open part's resource, empty when it has none.
std::vector<uint8_t> ResourceBytes(ResType type, int16_t id) {
  Handle h = Get1ResInFile(refnums.docRefNum, type, id, true);
  if (!h || !*h) return {};
  return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
}

class PostingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_postrun_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A user defaults file without records: the run asks nothing before replacing its output.
    const std::string prefs = (dir_ / "user_prefs.rsc").string();
    createresfile(prefs.c_str());
    refnums.userDefaultsRefNum = openresfile(prefs.c_str(), fsRdWrPerm);
    ResetPostingRunState();
    ClearPostCallBacks();
    ClearCustomPostTypes();
    ResetBuiltinState();
    CalledIds() = CalledIdSets{};
    SetHaasLocalCP1Ex(false);
    qvi_SetSilent(0);
    SetScriptRunning(false);
    OSKClearMessageBoxLog();
    // One milling operation with a toolpath: a part with nothing to post is refused.
    part_.Open(dir_);
    posttest::PostedPart::AddOp(1, posttest::PostedPart::Info(0, 1), 1, {{0, 0, 1}, {1, 0, 1}});
    Obs() = Observed{};
    AddPostCallBack(kPostEvStart, &OnEvent<kPostEvStart>);
    AddPostCallBack(kPostEvFinished, &OnEvent<kPostEvFinished>);
    AddPostCallBack(kPostEvEnding, &OnEvent<kPostEvEnding>);
    AddPostCallBack(kPostEvBeforeRecord, &OnRecord);
    qv_SetDirtyOperationCallBack(0, &OnDirty);
    PostIteratorHooks hooks;
    hooks.InitPostItrData = &ItrInit;
    hooks.ClearPostItrData = &ItrClear;
    hooks.GetPostProgItrErrors = &ItrErrors;
    SetPostIteratorHooks(hooks);
    SetPostDefinitionForRun(SmallPost());
    qv_Log_FilePath((dir_.string() + "/").c_str());
    qv_Log_FileName("QA_Log.txt");
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath((dir_ / "mill.post").string());
    settings_->OutputFiles[1] = PostFileInfo::FromPath((dir_ / "PART.NC").string());
  }
  void TearDown() override {
    if (PostFormPtr()) PostCleanup();
    qv_ClearDirtyOperationCallBack(0, &OnDirty);
    ResetSuppressDirtyCallbacks();
    ClearPostCallBacks();
    ClearCustomPostTypes();
    SetPostIteratorHooks({});
    SetPostDefinitionForRun(nullptr);
    qv_Log_FileName("QA_Log.txt");  // the log stays in the test's folder, which goes
    qvi_SetSilent(0);
    SetScriptRunning(false);
    ResetPostingRunState();
    SetTickSource(nullptr);
    FlushEvents(everyEvent, 0);
    if (refnums.userDefaultsRefNum > 0) CloseResFile(refnums.userDefaultsRefNum);
    refnums.userDefaultsRefNum = -1;
    QDShutdown();  // the input checks of time slices open the screen port
    part_.Close();
    fs::remove_all(dir_);
  }
  // The run as a headless caller makes it: start, run to the end, clean up.
  bool RunWhole() {
    const bool started = InitPost(settings_, false);
    if (started) {
      EXPECT_FALSE(PostProcess(false));
    }
    PostCleanup();
    return started;
  }
  std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  posttest::PostedPart part_;
  std::shared_ptr<PostingSettings> settings_;
};

TEST_F(PostingRun, RunsItsProgramThroughStartStepsAndCleanupToTheEnd) {
  ASSERT_TRUE(RunWhole());
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129, 130}));
  EXPECT_EQ(PostFiles().Lines(), std::vector<std::string>{"%(SUB)M30"});
  // The pending line is ended without the end-of-block text when the file closes.
  std::ifstream nc(dir_ / "PART.NC", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(nc), {}), "%(SUB)M30");
  EXPECT_EQ(Obs().events, (std::vector<int32_t>{kPostEvStart, kPostEvEnding, kPostEvFinished}));
  EXPECT_EQ(Obs().iteratorRuns, 1);
  EXPECT_EQ(Obs().iteratorClears, 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Everything the start took is released again.
  EXPECT_EQ(PostFormPtr(), nullptr);
  EXPECT_EQ(GetCallDepth(), 0);
  EXPECT_EQ(PostSettings, nullptr);
  EXPECT_FALSE(NcTapeIsOpen());
  EXPECT_FALSE(ExpOpsInUse());
  EXPECT_TRUE(CalledIds().commands.empty());
  // No part-changed callback ran while the run held the operation table; now they run again.
  EXPECT_EQ(Obs().dirtyCallbacks, 0);
  FireOpDirtyCallbacks(0, {});
  EXPECT_EQ(Obs().dirtyCallbacks, 1);
  EXPECT_EQ(post_file_name, "mill.post");
}

TEST_F(PostingRun, ATimeSliceOfAShortProgramEndsTheRun) {
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(true));
  EXPECT_TRUE(bPostDone);
  EXPECT_FALSE(PostProcess(true));  // a done run is not stepped again
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129, 130}));
}

uint32_t gClock = 0;
uint32_t OneTickPerRead() { return ++gClock; }

TEST_F(PostingRun, ATimeSliceEndsAfterItsTicksOrAtTheFirstInputCheckThatFindsAnEvent) {
  // A program that never ends: command 5, then a jump back to it.
  auto def = std::make_shared<PostProcessor>();
  def->code[0] = ProgSub{0, "", 0, {}, {Cmd(120), {0, 0, kRecJump, 0, 0.0}}};
  def->formInfo.millOps = true;
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  FlushEvents(everyEvent, 0);
  SetTickSource(&OneTickPerRead);
  // The clock moves one tick per read: the slice ends at the first read past 200 ticks.
  EXPECT_TRUE(PostProcess(true));
  EXPECT_EQ(Obs().records.size(), 201u);
  // A waiting event ends the slice at the first input check, 10 ticks in.
  Obs().records.clear();
  PostEvent(keyDown, 'a');
  EXPECT_TRUE(PostProcess(true));
  EXPECT_EQ(Obs().records.size(), 11u);
  SetTickSource(nullptr);
  FlushEvents(everyEvent, 0);
  KillPosting();
  EXPECT_EQ(PostFormPtr(), nullptr);
}

TEST_F(PostingRun, TheDebugBreakHoldsTheRunAndTheSingleStepLetsOneRecordThrough) {
  ASSERT_TRUE(InitPost(settings_, false));
  SetPostDebugBreak();
  EXPECT_TRUE(PostProcess(true));
  EXPECT_TRUE(PostProcess(true));
  EXPECT_TRUE(Obs().records.empty());
  // Literal 1, then command 5: one record per slice.
  SetPostDebugStepOne();
  EXPECT_TRUE(PostProcess(true));
  EXPECT_TRUE(Obs().records.empty());
  SetPostDebugStepOne();
  EXPECT_TRUE(PostProcess(true));
  EXPECT_EQ(Obs().records, std::vector<int32_t>{120});
  EXPECT_TRUE(PostProcess(true));
  EXPECT_EQ(Obs().records, std::vector<int32_t>{120});
  ClearPostDebugBreak();
  EXPECT_FALSE(PostProcess(true));
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129, 130}));
}

TEST_F(PostingRun, AnOutputFileThatIsThePostFileIsRefusedBeforeAnythingIsOpenedOrDeleted) {
  { std::ofstream(settings_->PostProcessorFile.FullName) << "post"; }
  settings_->OutputFiles[1] = settings_->PostProcessorFile;
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_TRUE(bPostDone);
  EXPECT_EQ(ReadFile(settings_->PostProcessorFile.FullName), "post");
  EXPECT_FALSE(PostFiles().IsOpen());
  EXPECT_FALSE(NcTapeIsOpen());
  EXPECT_EQ(PostFormPtr(), nullptr);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("mill.post"), std::string::npos);
}

TEST_F(PostingRun, SettingsWithoutAMainOutputFileAreRefused) {
  settings_->OutputFiles.clear();
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_TRUE(bPostDone);
  EXPECT_FALSE(PostFiles().IsOpen());
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
}

TEST_F(PostingRun, ADefinitionModelIsConvertedWhenTheRunLoadsIt) {
  auto model = std::make_shared<Korvanex::Posting::PostProcessor>();
  model->literals = {"G21"};
  model->code[0] = Korvanex::Posting::ProgSub{0, "", 0, {}, {{1, 0, kRecLiteral, 0, 0.0}}};
  model->code[4] = Korvanex::Posting::ProgSub{4, "", 0, {}, {{424, 0, kRecBoolean, 0, 0.0}}};
  model->formInfo.uOps = true;
  model->formInfo.millOps = true;
  SetPostModelForRun(model);
  ASSERT_TRUE(RunWhole());
  EXPECT_TRUE(bSkipUOps);  // the program uses boolean 424
  EXPECT_EQ(PostFiles().Lines(), std::vector<std::string>{"G21"});

  // A feed-rate type the model does not know fails the load: the error, then the load alert.
  model->defaultFeedRateTypes.milling = 6;
  OSKClearMessageBoxLog();
  EXPECT_FALSE(InitPost(settings_, false));
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Feed rate type is unknown");
  PostCleanup();
  EXPECT_EQ(PostFormPtr(), nullptr);
}

TEST_F(PostingRun, AnExistingOutputFileIsReplaced) {
  { std::ofstream(settings_->OutputFiles[1].FullName) << "old program"; }
  ASSERT_TRUE(InitPost(settings_, false));
  // The old program is gone; the new main file is open, still empty.
  EXPECT_TRUE(fs::exists(settings_->OutputFiles[1].FullName));
  EXPECT_EQ(fs::file_size(settings_->OutputFiles[1].FullName), 0u);
  EXPECT_TRUE(PostFiles().IsOpen());
}

TEST_F(PostingRun, AVetoAtTheStartOpensNothing) {
  AddPostCallBack(kPostEvStart, +[](void*) { return -1; });
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_FALSE(PostFiles().IsOpen());
  EXPECT_EQ(PostFormPtr(), nullptr);
  // Without callbacks nobody is asked.
  EXPECT_TRUE(InitPost(settings_, true));
}

TEST_F(PostingRun, NoSettingsStartNothing) {
  EXPECT_FALSE(InitPost(nullptr, false));
  EXPECT_TRUE(Obs().events.empty());
}

TEST_F(PostingRun, APostErrorIsCaughtOnceAndReportedWhereTheRunStood) {
  Obs().actAt = 129;
  Obs().act = Observed::kPostError;
  ASSERT_TRUE(RunWhole());
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129}));  // nothing ran after the error
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const OSKMessageBoxRecord& box = OSKMessageBoxLog()[0];
  EXPECT_EQ(box.caption, "Axis X is not in the output mode");
  EXPECT_NE(box.text.find("Calling Command: Command:129\r\nOffset: 229"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("\r\nPost Prog Call-stack:\r\nRoot\r\nSub\r\n"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("CPostException: Axis X is not in the output mode"), std::string::npos);
  EXPECT_NE(box.text.find("\r\nDeveloper: Post Makers"), std::string::npos);
  EXPECT_NE(box.text.find("\r\nPost: mill.post"), std::string::npos);
  // The error ended the run: the end callbacks still go out, once.
  EXPECT_EQ(Obs().events, (std::vector<int32_t>{kPostEvStart, kPostEvEnding, kPostEvFinished}));
}

TEST_F(PostingRun, ErrorsAreReportedToThePluginsOrTheScriptErrorFileInsteadOfAWindow) {
  const struct {
    Observed::Act act;
    bool silent, pluginHandles;
    const char* entry;  // the script error file's entry, when one is written
  } cases[] = {
      {Observed::kStdError, true, false, "Error: Fatal post exception (std), with post 'mill.post'\nbad value\n"},
      {Observed::kPostError, true, true,
       "Error: Fatal post exception (System), with post 'mill.post'\nCPostException: Axis X is not in the output mode\n"},
      {Observed::kOther, true, false, "Error: Fatal post exception (Unknown), with post 'mill.post'\nUnknown Exception\n"},
      {Observed::kStdError, false, true, ""},
  };
  static int32_t errorEvents = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove(dir_ / "QA_Log.txt");
    qv_Log_InitStats();
    OSKClearMessageBoxLog();
    errorEvents = 0;
    ClearPostCallBacks();
    AddPostCallBack(kPostEvBeforeRecord, &OnRecord);
    if (c.pluginHandles) AddPostCallBack(kPostEvError, +[](void*) { return ++errorEvents, 0; });
    qvi_SetSilent(c.silent ? 1 : 0);
    Obs().actAt = 120;
    Obs().act = c.act;
    ASSERT_TRUE(RunWhole());
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    // The script error file is the QA log's error line: the entry counts as one error.
    EXPECT_EQ(ReadFile(dir_ / "QA_Log.txt"), c.entry);
    EXPECT_EQ(qv_Log_GetErrorCount(), *c.entry ? 1 : 0);
    // A silent run writes the file even when plug-ins listen; otherwise they are told once.
    EXPECT_EQ(errorEvents, c.silent || !c.pluginHandles ? 0 : 1);
  }
}

TEST_F(PostingRun, APostThatChangesTheLocalCP1OptionRunsOnceMoreWithItFlipped) {
  // The option is the open part's: off, and held by the part's resource.
  rPart.open = 1;
  LoadHaasLocalCP1();
  ASSERT_FALSE(GetHaasLocalCP1());
  ASSERT_EQ(ResourceBytes(FourCC("LCP1"), 0), std::vector<uint8_t>{0});
  Obs().actAt = 129;
  Obs().act = Observed::kRepostWhileCP1Clear;
  ASSERT_TRUE(RunWhole());
  // First run up to command 7, then the whole program again with the option flipped.
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129, 120, 129, 130}));
  EXPECT_EQ(Obs().events, (std::vector<int32_t>{kPostEvStart, kPostEvEnding, kPostEvStart,
                                                kPostEvEnding, kPostEvFinished}));
  // The second run's output replaced the first's.
  EXPECT_EQ(PostFiles().Lines(), std::vector<std::string>{"%(SUB)M30"});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(Obs().iteratorRuns, 2);
  EXPECT_FALSE(GetHaasLocalCP1());  // flipped for the repeated run's life only
  // Flipped and back: the part's resource holds what it held.
  EXPECT_EQ(ResourceBytes(FourCC("LCP1"), 0), std::vector<uint8_t>{0});
  rPart.open = 0;
  EXPECT_FALSE(bReposting);
  EXPECT_FALSE(bChangeCP1Local);
  EXPECT_EQ(PostSettings, nullptr);
}

// Callbacks on every event, as a plug-in that follows the whole run registers them.
struct EventTrace {
  std::vector<int32_t> events;
  std::vector<std::pair<std::string, int32_t>> lines;  // what event 6 was told
};
EventTrace& Traced() {
  static EventTrace t;
  return t;
}
template <int32_t Event>
int32_t TraceEvent(void* argument) {
  Traced().events.push_back(Event);
  if (Event == kPostEvOutputLine) {
    const auto* line = static_cast<const PostLineEvent*>(argument);
    Traced().lines.emplace_back(line->text, line->flag);
  }
  return 0;
}
template <int32_t... Events>
void TraceEvents(std::integer_sequence<int32_t, Events...>) {
  (AddPostCallBack(Events, &TraceEvent<Events>), ...);
}
// A plug-in's post command that writes two lines, the second numbered.
int32_t WriteTwoLines(const char*) {
  EXPECT_EQ(OutputPluginPostLine("(PLUGIN ONE)", false), 0);
  EXPECT_EQ(OutputPluginPostLine("(PLUGIN TWO)", true), 0);
  return 0;
}

TEST_F(PostingRun, APlugInOnEveryEventSeesTheStartEachRecordEachLineItWritesAndTheEnd) {
  Traced() = EventTrace{};
  TraceEvents(std::make_integer_sequence<int32_t, kPostEventCount>{});
  ASSERT_TRUE(AddPostCommandFunction("WRITE2", &WriteTwoLines, false));
  // Command 120, the plug-in's command (707 with its literal), then "M30".
  auto def = std::make_shared<PostProcessor>();
  def->literals = {"M30", "Write2"};
  def->code[0] = ProgSub{0, "", 0, {}, {Cmd(120), Cmd(707), Lit(2), Lit(1)}};
  def->formInfo.millOps = true;
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(RunWhole());
  RemovePostCommandFunction("WRITE2");
  // Three records run (the literal after 707 is its argument), each between its 3 and 4; the
  // plug-in's lines come inside its command's pair.
  EXPECT_EQ(Traced().events, (std::vector<int32_t>{0, 3, 4, 3, 6, 6, 4, 3, 4, 5, 1}));
  // One event per line the plug-in wrote, with its text and flag, and the lines are in the file.
  EXPECT_EQ(Traced().lines, (std::vector<std::pair<std::string, int32_t>>{{"(PLUGIN ONE)", 0}, {"(PLUGIN TWO)", 1}}));
  const std::string nc = ReadFile(dir_ / "PART.NC");
  const size_t one = nc.find("(PLUGIN ONE)"), two = nc.find("(PLUGIN TWO)");
  ASSERT_NE(one, std::string::npos) << nc;
  ASSERT_NE(two, std::string::npos) << nc;
  EXPECT_LT(one, two);
}

TEST_F(PostingRun, ARepeatedRunTellsItsStartAndEndTwiceAndItsFinishOnce) {
  Traced() = EventTrace{};
  TraceEvents(std::make_integer_sequence<int32_t, kPostEventCount>{});
  rPart.open = 1;
  LoadHaasLocalCP1();
  Obs().actAt = 129;
  Obs().act = Observed::kRepostWhileCP1Clear;
  ASSERT_TRUE(RunWhole());
  rPart.open = 0;
  std::vector<int32_t> runEvents;
  for (int32_t e : Traced().events)
    if (e != kPostEvBeforeRecord && e != kPostEvAfterRecord) runEvents.push_back(e);
  EXPECT_EQ(runEvents, (std::vector<int32_t>{0, 5, 0, 5, 1}));
}

TEST_F(PostingRun, ASecondRepeatRequestEndsTheRepeatedRunWithAnError) {
  Obs().actAt = 129;
  Obs().act = Observed::kRepostAlways;
  ASSERT_TRUE(RunWhole());
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129, 120, 129}));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].caption,
            "Post calls SetCP1Local multiple times with different values, this is not supported");
  EXPECT_EQ(Obs().events, (std::vector<int32_t>{kPostEvStart, kPostEvEnding, kPostEvStart,
                                                kPostEvEnding, kPostEvFinished}));
  EXPECT_FALSE(bReposting);
  EXPECT_FALSE(bTryReposting);
}

TEST_F(PostingRun, ARepeatRequestWithAnotherCodeJustEndsTheRun) {
  Obs().actAt = 129;
  Obs().act = Observed::kRepostCode1;
  ASSERT_TRUE(RunWhole());
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129}));
  EXPECT_EQ(Obs().iteratorRuns, 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(PostingRun, ARepeatedRunWhoseStartFailsEndsAsFailed) {
  Obs().actAt = 129;
  Obs().act = Observed::kRepostWhileCP1Clear;
  Obs().iteratorFailFrom = 2;
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));  // over, not "going on" with nothing loaded
  EXPECT_TRUE(bPostDone);
  EXPECT_EQ(PostFormPtr(), nullptr);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);  // the iterator's alert of the repeated start
  PostCleanup();
  EXPECT_EQ(Obs().records, (std::vector<int32_t>{120, 129}));
}

TEST_F(PostingRun, ADefinitionThatDoesNotLoadEndsTheStart) {
  // Without a definition the settings' file is read; there is none: the post error of the
  // loader, then the load alert.
  SetPostDefinitionForRun(nullptr);
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_TRUE(bPostDone);
  EXPECT_FALSE(NcTapeIsOpen());
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Unable to read Post Processor File");
  PostCleanup();

  // Without a root segment: the post error first, then the load alert.
  OSKClearMessageBoxLog();
  auto noRoot = SmallPost();
  noRoot->code.erase(0);
  SetPostDefinitionForRun(noRoot);
  EXPECT_FALSE(InitPost(settings_, false));
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Prog does not contain root code segment");
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("Command State: Post Init"), std::string::npos);
  EXPECT_EQ(Obs().iteratorRuns, 0);
}

TEST_F(PostingRun, AFailedReplayUnloadsTheDefinitionAndSendsTheEndingEventOnce) {
  Obs().iteratorFailFrom = 1;
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_EQ(PostFormPtr(), nullptr);
  EXPECT_FALSE(NcTapeIsOpen());
  EXPECT_EQ(Obs().iteratorClears, 1);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_FALSE(ExpOpsInUse());
  KillPosting();
  EXPECT_EQ(Obs().events, (std::vector<int32_t>{kPostEvStart, kPostEvEnding}));
}

TEST_F(PostingRun, UtilityOperationsAreLeftOutByTheDefinitionsChoice) {
  const struct {
    bool isBUOpPost, uOps, skip;
  } cases[] = {{true, true, true}, {false, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    auto def = SmallPost();
    def->isBUOpPost = c.isBUOpPost;
    def->formInfo.uOps = c.uOps;
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, true));
    EXPECT_EQ(bSkipUOps, c.skip) << c.isBUOpPost << c.uOps;
    PostCleanup();
  }
}

TEST_F(PostingRun, TheReplaysErrorsHeadTheProgramAsComments) {
  CErrList errors;
  ProgItrErr_LimitsExceeded limits;
  FlowPos between;
  between.CurOp = {3, 1};
  between.NextOp = {3, 2};
  between.FeatState = 2;
  limits.add("X", between);
  limits.add("Y", between);
  limits.add("Z", between);
  errors.add(limits);
  errors.add(ProgItrErr_RPM(4));
  Obs().errors = &errors;
  ASSERT_TRUE(RunWhole());
  const std::vector<std::string> want = {
      "**** The axis \"X\" exceeds limits between Operation 3 and Operation 3",
      "**** The axis \"Y\" exceeds limits between Operation 3 and Operation 3",
      "**** The axis \"Z\" exceeds limits between Operation 3 and Operation 3",
      "**** RPM not set for Op #4",
      "%(SUB)M30",
  };
  EXPECT_EQ(PostFiles().Lines(), want);
}

int32_t gPluginResult = 0;
std::string gPluginPaths;
int32_t PluginPost(const char* post, const char* out) {
  gPluginPaths = std::string(post) + "|" + out;
  return gPluginResult;
}

TEST_F(PostingRun, APluginPostTypeFinishesTheRunInsideTheStart) {
  qv_AddPostFilter("Plug-in mill", "kvp,xpost", &PluginPost);
  settings_->PostProcessorFile = PostFileInfo::FromPath((dir_ / "cell.XPOST").string());
  for (int32_t result : {0, 3}) {
    Obs().events.clear();
    gPluginResult = result;
    ASSERT_TRUE(InitPost(settings_, false));
    EXPECT_EQ(gPluginPaths, settings_->PostProcessorFile.FullName + "|" + settings_->OutputFiles[1].FullName);
    EXPECT_FALSE(PostProcess(true));
    EXPECT_TRUE(Obs().records.empty());
    EXPECT_EQ(PostFormPtr(), nullptr);
    PostCleanup();
    // A normal finish sends the end events from the start; otherwise the cleanup does.
    EXPECT_EQ(Obs().events, (std::vector<int32_t>{kPostEvStart, kPostEvEnding, kPostEvFinished})) << result;
  }
}

TEST(PostingRunTexts, RepeatRequestsAndPostExtensions) {
  EXPECT_EQ(GetExceptionString(RepostException{0}),
            "Post calls SetCP1Local multiple times with different values, this is not supported");
  EXPECT_EQ(GetExceptionString(RepostException{2}), "Unknown Exception");
  const struct {
    const char* ext;
    bool post;
  } cases[] = {{".EPST", true}, {".EPOST", true}, {".POST", true}, {".PST", true},
               {".post", false}, {"POST", false}, {".NC", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(extIsPost(c.ext), c.post) << c.ext;
}

}  // namespace

namespace {

TEST_F(PostingRun, TheRunReadsTheSettingsPostDefinitionFile) {
  SetPostDefinitionForRun(nullptr);
  settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  ASSERT_TRUE(InitPost(settings_, false));
  ASSERT_NE(PostFormPtr(), nullptr);
  EXPECT_EQ(post_file_name, "linuxcnc-mill.post");
  EXPECT_EQ(PostFormPtr()->outputModes.at(0).modeName, "OnPart");
  EXPECT_EQ(PostRun().endOfBlock, "\n");
  EXPECT_EQ(PostRun().maxSpindleSpeed, 24000);
  PostCleanup();
  EXPECT_EQ(PostFormPtr(), nullptr);
}

}  // namespace

namespace {

// The shipped post over a part replayed on the shipped 3-axis mill (the program iterator records
// the operation's approach and its moves, linked by a plain retract, traverse and plunge).
class ShippedPostFrame : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    settings_ = posttest::StartLinkedPostingRun(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post", dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }
  std::shared_ptr<PostingSettings> settings_;
};

// The file holds the program's frame (start, units and modes, the end) around the operation's
// frame (tool change, spindle start and stop) and its moves, in order: the approach rapids to the
// operation's first point, then its feeds and its retract.
TEST_F(ShippedPostFrame, TheShippedPostWritesItsProgramFrameIntoTheNcFile) {
  // The second pass posts a millimetre part; the tests after this one start in the units it
  // found.
  struct UnitsKeeper {
    bool inches = PartUnitsInches();
    ~UnitsKeeper() { SetPartUnits(inches); }
  } keepUnits;
  for (bool inches : {true, false}) {
    SCOPED_TRACE(inches ? "inches" : "millimetres");
    if (!inches) {
      TearDown();
      SetUp();
    }
    SetPartUnits(inches);
    const double u = inches ? 1 : 25.4;
    MillTool(1, 1, 1);
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCommon::kSpindleSpeed, 1500.0);
    info.set(OpInfoCut::kEntryFeed, 5 * u);
    info.set(OpInfoCut::kFeed, 5 * u);
    OpWithPath(1, info, 1,
               {Move(kFeatRapid, {0, 0, 1 * u}, {0, 0, 0.1 * u}), Move(kFeatLine, {0, 0, 0.1 * u}, {0, 0, -0.1 * u}),
                Move(kFeatLine, {0, 0, -0.1 * u}, {1 * u, 0, -0.1 * u}),
                Move(kFeatRapid, {1 * u, 0, -0.1 * u}, {1 * u, 0, 1 * u})});
    const std::vector<std::string> lines = posttest::PostHeadless(settings_);
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
    std::ifstream in(dir_ + "PART.NC", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    std::string joined;
    for (const std::string& l : lines) joined += l + "\n";
    EXPECT_EQ(file.str(), joined);  // what the run wrote is what the file holds

    // The operation's work offset, the work piece's, follows the tool change; the spindle starts
    // before the first move.
    // The program's name and the part's file name comments follow the "%" (the part has none),
    // and the operation's comment comes before its tool change (no spindle turns yet to stop):
    // the tool's diameter (1 in the part's units), but no kinds' names without a language file.
    const std::vector<std::string> start = {"%", "(PROGRAM PART)", "(PART )",
                                            inches ? "G17 G20 G40 G49 G80 G90 G94 G98" : "G17 G21 G40 G49 G80 G90 G94 G98",
                                            "(OP 1:  T1  D1.)", "T1 M6", "G43 H1", "G54", "S1500 M3"};
    const std::vector<std::string> moves =
        inches ? std::vector<std::string>{"G1 Z-.1 F5.", "X1.", "G0 Z1.", "M5 M9", "M30", "%"}
               : std::vector<std::string>{"G1 Z-2.54 F127.", "X25.4", "G0 Z25.4", "M5 M9", "M30", "%"};
    ASSERT_GT(lines.size(), start.size() + moves.size()) << joined;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + start.size()), start) << joined;
    EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()), moves) << joined;
    // Between them only rapids, which leave the tool above the first point at the retract level.
    const std::vector<std::string> approach(lines.begin() + start.size(), lines.end() - moves.size());
    ASSERT_FALSE(approach.empty()) << joined;
    EXPECT_TRUE(nccheck::HasCode(nccheck::WordsOf(approach.front()), 'G', 0)) << joined;
    double at[3] = {NAN, NAN, NAN};
    for (const std::string& l : approach) {
      for (const auto& [letter, value] : nccheck::WordsOf(l)) {
        ASSERT_NE(std::string("GXYZ").find(letter), std::string::npos) << l;
        if (letter == 'G') EXPECT_EQ(value, 0) << l;
        else at[letter - 'X'] = value;
      }
    }
    EXPECT_EQ(at[0], 0) << joined;
    EXPECT_EQ(at[1], 0) << joined;
    EXPECT_NEAR(at[2], 0.1 * u, 1e-9) << joined;
  }
}

// The operations the walk left and entered go with the run: a later run in the same process
// starts before any operation, as the first one did.
TEST_F(ShippedPostFrame, ARunLeavesNoOperationPairForTheNextRun) {
  MillTool(1, 1, 1);
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {0, 0, 0.1}), Move(kFeatLine, {0, 0, 0.1}, {1, 0, -0.1})});
  ASSERT_EQ(PostEnteringOp().op, 0);
  const std::vector<std::string> lines = posttest::PostHeadless(settings_);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "T1 M6") != lines.end());  // the walk entered it
  EXPECT_EQ(PostEnteringOp().op, 0);
  EXPECT_EQ(PostLeavingOp().op, 0);
}

}  // namespace

TEST_F(PostingRun, PostingOnlyTheSelectedOperationsWithNoneSelectedFindsNothingToPost) {
  settings_->SelectedOps = true;
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);  // nothing with a toolpath is left to post
  PostCleanup();
  // Selected, the operation is posted; the excluded set of the last run is gone.
  SetOpTileSelected(1, true);
  PostSkippedOps().insert(1);
  OSKClearMessageBoxLog();
  EXPECT_TRUE(RunWhole());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  SetOpTileSelected(1, false);
}
