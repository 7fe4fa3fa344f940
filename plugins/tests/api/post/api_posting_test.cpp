// Posting from plug-ins through the exports: post variables by name, NC lines and the sequence
// number inside and outside a run of a small fixture post, the flow output files, the posting
// preference flags of the user defaults and the old entry points.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_iterators.h"
#include "post/run/custom_post_types.h"
#include "post/run/named_functions.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_prefs.h"
#include "post/run/posting_run.h"
#include "post/tests/run/post_run_fixture.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"

namespace fs = std::filesystem;
using namespace Korvanex::PostEngine;

namespace {

// Runs each test in its own run folder with the custom post types and the post's flags and numbers
// emptied first. The variables live outside the fixture, so without the clearing a name set by one
// test would be found by the next, and the counts compared below would depend on test order.
class PostingApi : public posttest::PostRunTest {
 protected:
  void SetUp() override {
    OpenRunFolder("kv-apipost_");
    // A fatal assertion inside OpenRunFolder leaves only that helper, so the failure has to be
    // asked for here before the set-up goes on.
    if (HasFatalFailure()) return;
    ClearCustomPostTypes();
    ClearPostFlags();
    ClearPostNumbers();
  }
  void TearDown() override {
    // A test that stops at an assertion between InitPost and its own PostCleanup still gets its
    // run cleaned up here, before the definition and the folder that the run uses are taken away.
    if (PostFormPtr()) PostCleanup();
    ClearNamedPostFunctions();
    SetPostDefinitionForRun(nullptr);
    ClearPostFlags();
    ClearPostNumbers();
    CloseRunFolder();
  }
  std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

ProgCommand Cmd(int32_t id) { return {id, 100 + id, kRecCommand, 0, 0.0}; }
// Literal numbers count from 1 into the definition's literals: in the run below Lit(1) is "%" and
// Lit(3) is "M30".
ProgCommand Lit(int32_t n) { return {n, 200 + n, kRecLiteral, 0, 0.0}; }

// What the plug-in's post command saw of the run.
struct Seen {
  // 99 is none of the answers the test expects, so a field still holding it shows that Probe never
  // ran or never reached that call.
  int32_t seqStatus = 99, seq = 99;
  int32_t lineStatus = 99, numberedStatus = 99;
  int32_t filesStatus = 99, files = 99;
  int32_t varStatus = 99;
  double var = 0;
  int32_t flagStatus = 99, flag = 99;
};
// Probe is handed only a string, so its results go back to the test through this one static
// object. It outlives a test and has to be reset before a run.
Seen& Saw() {
  static Seen s;
  return s;
}

// Called from inside PostProcess. It writes each variable in one letter case and reads it in
// another, and sends one line with flag 0 and one with flag 1. The statuses are kept for the test
// to check afterwards; the two writes are checked on the spot, with EXPECT because ASSERT cannot
// be used in a function that returns a value.
int32_t Probe(const char*) {
  Seen& s = Saw();
  s.seqStatus = qv_GetPostSeqNo(&s.seq);
  EXPECT_EQ(qv_SetPostVarD("kvop", 7.0), 0);
  s.varStatus = qv_GetPostVarD("KVOP", &s.var);
  s.lineStatus = qv_OutputPostLine("(KV PROBE)", 0);
  s.numberedStatus = qv_OutputPostLine("(KV NUMBERED)", 1);
  s.filesStatus = qv_TotalFlowFiles(&s.files);
  EXPECT_EQ(qv_SetPostVarB("KvSeen", 1), 0);
  s.flagStatus = qv_GetPostVarB("KVSEEN", &s.flag);
  return 0;
}

std::vector<std::pair<std::string, int32_t>> gLines;
int32_t FollowLines(void* argument) {
  const auto* line = static_cast<const qv_post_line*>(argument);
  // The text is copied into a string, so the list does not depend on the line outliving the call;
  // a null text is kept as an empty one.
  gLines.emplace_back(line->text ? line->text : "", line->flag);
  return 0;
}

// Two distinct functions, so that comparing the pointer found by name tells which registration was
// kept.
double FirstNumber(const char*) { return 1; }
double SecondNumber(const char*) { return 2; }

}  // namespace

TEST_F(PostingApi, VariablesAreFoundInAnyLetterCaseAndLongNamesAreRefused) {
  SetPostFlag("FLAG", true);
  SetPostNumber("NUM", 2.5);
  // 9 is neither value a boolean reads as, so a 1 afterwards must have been written by the call.
  int32_t b = 9;
  ASSERT_EQ(qv_GetPostVarB("flag", &b), 0);
  EXPECT_EQ(b, 1);
  double d = 0;
  ASSERT_EQ(qv_GetPostVarD("Num", &d), 0);
  EXPECT_EQ(d, 2.5);
  // A missing boolean reads 0; a missing number leaves the out value alone.
  b = 9;
  EXPECT_EQ(qv_GetPostVarB("NOFLAG", &b), -1);
  EXPECT_EQ(b, 0);
  d = 4;
  EXPECT_EQ(qv_GetPostVarD("NONUM", &d), -1);
  EXPECT_EQ(d, 4);
  // A boolean is true for 1 only.
  struct Case {
    int32_t value;
    bool stored;
  };
  // The flag is true when the case of 2 comes, so reading false there shows that the value was
  // stored as false and not ignored.
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{-1, false}, Case{0, false}}) {
    ASSERT_EQ(qv_SetPostVarB("flag", c.value), 0);
    EXPECT_EQ(GetPostFlag("FLAG"), c.stored) << c.value;
  }
  ASSERT_EQ(qv_SetPostVarD("num", -3.25), 0);
  EXPECT_EQ(GetPostNumber("NUM"), -3.25);
  // Null arguments.
  EXPECT_EQ(qv_GetPostVarB(nullptr, &b), -2);
  EXPECT_EQ(qv_GetPostVarB("FLAG", nullptr), -2);
  EXPECT_EQ(qv_GetPostVarD(nullptr, &d), -2);
  EXPECT_EQ(qv_GetPostVarD("NUM", nullptr), -2);
  EXPECT_EQ(qv_SetPostVarB(nullptr, 1), -1);
  EXPECT_EQ(qv_SetPostVarD(nullptr, 1), -1);
  // 255 characters fit the name buffer; 256 do not, and nothing is looked up or stored.
  const std::string fits(255, 'A'), longer(256, 'A');
  ASSERT_EQ(qv_SetPostVarD(fits.c_str(), 1.5), 0);
  ASSERT_EQ(qv_GetPostVarD(fits.c_str(), &d), 0);
  EXPECT_EQ(d, 1.5);
  // Counted after the 255-character name went in, so the refused names must leave exactly these
  // totals.
  const int32_t flags = CountPostFlags(), numbers = CountPostNumbers();
  EXPECT_EQ(qv_SetPostVarD(longer.c_str(), 1), -2);
  EXPECT_EQ(qv_SetPostVarB(longer.c_str(), 1), -2);
  EXPECT_EQ(qv_GetPostVarD(longer.c_str(), &d), -2);
  EXPECT_EQ(qv_GetPostVarB(longer.c_str(), &b), -2);
  EXPECT_EQ(CountPostFlags(), flags);
  EXPECT_EQ(CountPostNumbers(), numbers);
}

TEST_F(PostingApi, ANamedFunctionIsRegisteredOnce) {
  ASSERT_EQ(qv_SetPostNumberCallBack("KvNum", &FirstNumber), 0);
  // The name differs only in letter case, so it counts as taken: the second function is refused
  // and the first stays.
  EXPECT_EQ(qv_SetPostNumberCallBack("KVNUM", &SecondNumber), -1);
  EXPECT_EQ(FindPostNumberCallBack("kvnum"), &FirstNumber);
  EXPECT_EQ(qv_SetPostNumberCallBack(std::string(256, 'N').c_str(), &SecondNumber), -2);
  EXPECT_EQ(qv_ClearPostNumberCallBack("KVNUM"), 0);
}

TEST_F(PostingApi, OutsideARunNoLineIsWrittenAndNoSequenceNumberRead) {
  int32_t seq = 5;
  EXPECT_EQ(qv_GetPostSeqNo(&seq), -1);
  EXPECT_EQ(seq, 0);
  EXPECT_EQ(qv_GetPostSeqNo(nullptr), -2);
  EXPECT_EQ(qv_OutputPostLine("(NOWHERE)", 1), -1);
  int32_t files = 5;
  // With no posting settings at all the count comes back as -1, unlike the 0 given for a run with
  // a single output file.
  EXPECT_EQ(qv_TotalFlowFiles(&files), -1);
  EXPECT_EQ(files, -1);
  EXPECT_EQ(qv_TotalFlowFiles(nullptr), -2);
  // A procedure following the output sees the line; the plug-in is told it went.
  gLines.clear();
  ASSERT_EQ(qv_SetPostCallBack(6, &FollowLines), 0);
  // The same call answered -1 above; a registered follower alone turns the answer into 0, with no
  // run open.
  EXPECT_EQ(qv_OutputPostLine("(SEEN)", 1), 0);
  EXPECT_EQ(gLines, (std::vector<std::pair<std::string, int32_t>>{{"(SEEN)", 1}}));
  // The old entry points.
  EXPECT_EQ(qv_SetPostOp(), -3);
  EXPECT_EQ(qv_SetPostCSOffsets(), -1);
  EXPECT_EQ(qv_SetPostInitiateFunction(), -1);
}

TEST_F(PostingApi, TheFlowFilesAreTheRunsOutputFilesBesideTheMainOne) {
  struct Case {
    int files;
    int32_t status, count;
  };
  // The count is the output files less the main one: four files give 3, two give 1. One file gives
  // 0 and also the status -1.
  for (const Case& c : {Case{1, -1, 0}, Case{2, 0, 1}, Case{4, 0, 3}}) {
    // Fresh settings for each case, so no file of the case before is counted. Slot 1 is the main
    // file.
    PostSettings = std::make_shared<PostingSettings>();
    for (int i = 1; i <= c.files; ++i)
      PostSettings->OutputFiles[i] = PostFileInfo::FromPath((dir_ / ("F" + std::to_string(i) + ".NC")).string());
    int32_t n = 99;
    EXPECT_EQ(qv_TotalFlowFiles(&n), c.status) << c.files;
    EXPECT_EQ(n, c.count) << c.files;
  }
  // PostSettings is global; left set, it would give later tests output files outside a run.
  PostSettings.reset();
}

TEST_F(PostingApi, APlugInsPostCommandReadsAndWritesDuringARun) {
  // Both records are static and may still hold what an earlier test left.
  Saw() = Seen{};
  gLines.clear();
  ASSERT_EQ(qv_SetPostCallBack(6, &FollowLines), 0);
  ASSERT_EQ(qv_SetPostCommandCallBack("KV_PROBE", &Probe), 0);
  OpenOneOperationPart();
  // "%", the plug-in's command by name (707 with its literal), then "M30".
  auto def = std::make_shared<PostProcessor>();
  def->literals = {"%", "kv_probe", "M30"};
  // Command 707 takes the literal after it, Lit(2), as the name to call: "kv_probe" reaches the
  // command registered as KV_PROBE, again whatever the letter case.
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(707), Lit(2), Lit(3), Cmd(15)}};
  def->formInfo.millOps = true;
  SetPostDefinitionForRun(def);
  auto settings = std::make_shared<PostingSettings>();
  settings->PostProcessorFile = PostFileInfo::FromPath((dir_ / "mill.post").string());
  settings->OutputFiles[1] = PostFileInfo::FromPath((dir_ / "PART.NC").string());
  ASSERT_TRUE(InitPost(settings, false));
  EXPECT_FALSE(PostProcess(false));
  // The run is closed before the NC file is read back and before the sequence number is asked for
  // again below.
  PostCleanup();

  const Seen& s = Saw();
  EXPECT_EQ(s.seqStatus, 0);
  EXPECT_GE(s.seq, 0);
  EXPECT_EQ(s.varStatus, 0);
  EXPECT_EQ(s.var, 7.0);
  EXPECT_EQ(s.lineStatus, 0);
  EXPECT_EQ(s.numberedStatus, 0);
  EXPECT_EQ(s.filesStatus, -1) << "one output file";
  EXPECT_EQ(s.files, 0);
  EXPECT_EQ(s.flagStatus, 0);
  EXPECT_EQ(s.flag, 1);
  // The event-6 procedure saw each line once, and the lines are in the NC file in order.
  EXPECT_EQ(gLines, (std::vector<std::pair<std::string, int32_t>>{{"(KV PROBE)", 0}, {"(KV NUMBERED)", 1}}));
  const std::string nc = ReadFile(dir_ / "PART.NC");
  const size_t one = nc.find("(KV PROBE)"), two = nc.find("(KV NUMBERED)");
  // Both searches must succeed before the positions are compared: npos is the largest size_t, so a
  // missing second line would pass as coming later.
  ASSERT_NE(one, std::string::npos) << nc;
  ASSERT_NE(two, std::string::npos) << nc;
  EXPECT_LT(one, two);
  // After the run the command's writes answer -1 again.
  int32_t seq = 3;
  EXPECT_EQ(qv_GetPostSeqNo(&seq), -1);
}

TEST_F(PostingApi, ThePreferenceFlagsAreTheirBytesOfTheStoredRecord) {
  // The type's byte and the factory value of a record that did not exist.
  const int32_t bytes[19] = {5, 4, 18, 3, 2, 15, 16, 17, 6, 11, 10, 1, 0, 7, 9, 14, 13, 8, 12};
  for (int32_t type = 0; type < 19; ++type) {
    int32_t v = 9;
    ASSERT_EQ(qv_GetPostPrefs(type, &v), 0) << type;
    // Bytes 8 and 18 start at 0, which are types 17 and 2 in the table; the other seventeen types
    // start at 1.
    EXPECT_EQ(v, bytes[type] == 8 || bytes[type] == 18 ? 0 : 1) << type;
  }
  // A second loop, so that all factory values are read before the first one is changed.
  for (int32_t type = 0; type < 19; ++type) {
    uint8_t before[kPostPrefsSize];
    // Read again for each type, because the flips of earlier types stay in the record.
    GetPostProcessDefault(before);
    // A byte holding 1 is set to 0; a byte holding 0 is given 7 and must read back as 1.
    const int32_t flipped = before[bytes[type]] ? 0 : 7;  // any non-zero value stores 1
    ASSERT_EQ(qv_SetPostPrefs(type, flipped), 0) << type;
    uint8_t after[kPostPrefsSize];
    GetPostProcessDefault(after);
    // The whole record is compared, so a write that also touched a neighbouring byte would show.
    for (size_t i = 0; i < kPostPrefsSize; ++i)
      EXPECT_EQ(after[i], int32_t(i) == bytes[type] ? (flipped ? 1 : 0) : before[i]) << "type " << type << " byte " << i;
    int32_t v = 9;
    ASSERT_EQ(qv_GetPostPrefs(type, &v), 0);
    EXPECT_EQ(v, flipped ? 1 : 0);
  }
  int32_t v = 9;
  EXPECT_EQ(qv_GetPostPrefs(19, &v), -1);
  EXPECT_EQ(qv_GetPostPrefs(-1, &v), -1);
  // A type out of range leaves the out value alone, whereas a missing boolean variable sets it to
  // 0.
  EXPECT_EQ(v, 9);
  EXPECT_EQ(qv_GetPostPrefs(3, nullptr), -2);
  EXPECT_EQ(qv_SetPostPrefs(19, 1), -1);
  // Without user defaults nothing can be stored.
  const int16_t user = refnums.userDefaultsRefNum;
  // The reference number is shared by the process. The check that follows is an EXPECT, so the
  // number is put back even when it fails.
  refnums.userDefaultsRefNum = -1;
  EXPECT_EQ(qv_SetPostPrefs(3, 0), -1);
  refnums.userDefaultsRefNum = user;
}
