// The posting bridge: the part's posting defaults record and its conversions, the dialog's
// stored settings, the part's remembered post and NC file, and runs started the way a script
// or a plug-in starts them, checked end to end by LinuxCNC's interpreter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/partio/file_locations.h"
#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "post/output/post_output.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "post/tests/run/nc_check_support.h"
#include "post/transfer/serial_transfer.h"
#include "platform/events.h"
#include "platform/settings.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "platform/tests/support/test_skip.h"

using namespace replaytest;

namespace {

// Resource type of the part's posting defaults. A part holds up to two such records here, id 0 for
// inch units and id 1 for metric, and the part's current units pick which one the bridge reads and
// writes.
constexpr ResType kPDefType = FourCC("PDef");

// ---- The record alone ----

TEST(PostProgramRecord, FieldsSitAtTheirOffsetsLittleEndian) {
  trPostProgram rec{};
  // Four different bytes make a swapped or shifted byte show up: stored low byte first, offset 0
  // holds 04 and offset 3 holds 01.
  rec.startProgramNumber = 0x01020304;
  rec.startSequenceNumber = 10;
  rec.sequenceIncrement = 5;
  rec.longhand = 1;
  rec.useComments = 1;
  rec.tcOptionalStops = 0;
  rec.millMultiPartCount = 0x0A0B0C0D;
  rec.workFixtureOffsets = 1;
  rec.onePartAllTools = 0;
  rec.fullUpBetweenParts = 1;
  rec.repeatOffset[0] = 1.0;
  rec.repeatOffset[1] = -2.0;
  rec.repeatOffset[2] = 0.5;
  rec.minimizeLineNumbers = 1;
  rec.reserved48 = 9;
  rec.outputInMetric = 1;
  uint8_t b[kPostProgramSize];
  EncodePostProgram(rec, b);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(b[4], 10);
  EXPECT_EQ(b[8], 5);
  EXPECT_EQ(b[12], 1);
  EXPECT_EQ(b[13], 1);
  EXPECT_EQ(b[14], 0);
  // The three one-byte flags end at offset 14 and this four-byte count starts at 15, so the
  // encoded record has no alignment padding. A plain aligned layout would put it at 16.
  EXPECT_EQ(std::vector<uint8_t>(b + 15, b + 19), (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
  EXPECT_EQ(b[19], 1);
  EXPECT_EQ(b[20], 0);
  EXPECT_EQ(b[21], 1);
  // 1.0 is 0x3FF0000000000000, -2.0 is 0xC000000000000000, 0.5 is 0x3FE0000000000000.
  EXPECT_EQ(b[22 + 7], 0x3F);
  // The doubles start at 22, 30 and 38, eight bytes apart. Sign and exponent sit in the last bytes
  // of a little-endian double, so offsets +7 and +6 are enough to tell these values and their
  // places.
  EXPECT_EQ(b[22 + 6], 0xF0);
  EXPECT_EQ(b[30 + 7], 0xC0);
  EXPECT_EQ(b[38 + 7], 0x3F);
  EXPECT_EQ(b[38 + 6], 0xE0);
  EXPECT_EQ(b[46], 1);
  EXPECT_EQ(b[48], 9);
  EXPECT_EQ(b[49], 1);

  trPostProgram back{};
  ASSERT_TRUE(DecodePostProgram(b, sizeof b, &back));
  // Compares the whole structure, so a non-zero field that the decode skipped would still be zero
  // in back and fail here.
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
  trPostProgram untouched{};
  // The marker 77 shows that a refused decode leaves its target alone. A buffer one byte short is
  // refused as a whole, not decoded in part.
  untouched.sequenceIncrement = 77;
  EXPECT_FALSE(DecodePostProgram(b, kPostProgramSize - 1, &untouched));
  EXPECT_EQ(untouched.sequenceIncrement, 77);
}

class PostBridgeConversions : public ::testing::Test {
 protected:
  // The conversions also touch state outside their arguments, such as bPostHasSelectedOpsChecked,
  // so the bridge is reset on both sides of a test to keep one from colouring the next.
  void SetUp() override { ResetPostingBridge(); }
  void TearDown() override { ResetPostingBridge(); }
};

// The record's byte is a yes or no, while the dialog's mode uses 0 and 2. Bytes 7 and 255 become
// mode 2 and go back as 1, so a round trip keeps the meaning but not the original byte.
TEST_F(PostBridgeConversions, LonghandByteTwelveConvertsToZeroOrOne) {
  const struct {
    uint8_t byte12;
    int32_t mode;
    uint8_t back;
  } cases[] = {{0, 0, 0}, {1, 2, 1}, {7, 2, 1}, {255, 2, 1}};
  for (const auto& c : cases) {
    trPostProgram rec{};
    rec.longhand = c.byte12;
    PostingSettings s;
    PartSettingsToDlog(s, rec);
    EXPECT_EQ(s.LonghandMode, c.mode) << int(c.byte12);
    trPostProgram out{};
    // Starts at a value that no case expects, so a conversion that left the byte unwritten would
    // fail.
    out.longhand = 99;
    DlogSettingsToPartSettings(s, out);
    EXPECT_EQ(out.longhand, c.back) << int(c.byte12);
  }
}

// The defaults differ by field: ToolPartScope falls to byte 1 for unknown values, the other two
// fall to byte 0. A value of 3 in all three fields therefore stores scope 1 and style 0, which
// read back as scope 1 and style 2.
TEST_F(PostBridgeConversions, MultiPartEnumerationsStoreTheirBytes) {
  const struct {
    int32_t value;
    uint8_t scopeByte;  // byte 20: 0 only for 2
    uint8_t styleByte;  // bytes 19 and 21: 1 only for 1
  } cases[] = {{1, 1, 1}, {2, 0, 0}, {0, 1, 0}, {3, 1, 0}, {-1, 1, 0}};
  for (const auto& c : cases) {
    PostingSettings s;
    s.MillMultiPartOptions.ToolPartScope = c.value;
    s.MillMultiPartOptions.OutputStyle = c.value;
    s.MillMultiPartOptions.InterPartTraversalPlane = c.value;
    trPostProgram rec{};
    DlogSettingsToPartSettings(s, rec);
    EXPECT_EQ(rec.onePartAllTools, c.scopeByte) << c.value;
    EXPECT_EQ(rec.workFixtureOffsets, c.styleByte) << c.value;
    EXPECT_EQ(rec.fullUpBetweenParts, c.styleByte) << c.value;
  }
  // And back: a non-zero byte is 1, zero is 2.
  trPostProgram rec{};
  // 5 stands for a non-zero byte other than 1, which still has to read back as enumeration value
  // 1.
  rec.workFixtureOffsets = 5;
  rec.onePartAllTools = 0;
  rec.fullUpBetweenParts = 0;
  PostingSettings s;
  PartSettingsToDlog(s, rec);
  EXPECT_EQ(s.MillMultiPartOptions.OutputStyle, 1);
  EXPECT_EQ(s.MillMultiPartOptions.ToolPartScope, 2);
  EXPECT_EQ(s.MillMultiPartOptions.InterPartTraversalPlane, 2);
}

// The dialog's numbers have 64 bits and the record's have 32. Cutting 4294967296 to its low half
// would give 0 and 5000000000 would give 705032704; clamping gives 4294967295 for both.
TEST_F(PostBridgeConversions, NumbersPastThirtyTwoBitsAreClampedNotCut) {
  const struct {
    uint64_t value;
    uint64_t back;
  } cases[] = {{0, 0}, {123, 123}, {4294967295ull, 4294967295ull}, {4294967296ull, 4294967295ull},
               {5000000000ull, 4294967295ull}};
  for (const auto& c : cases) {
    PostingSettings s;
    s.StartingProgramNumber = c.value;
    s.StartingSequenceNumber = c.value;
    s.SequenceIncrement = c.value;
    trPostProgram rec{};
    DlogSettingsToPartSettings(s, rec);
    PostingSettings back;
    // The way back must treat the stored 32 bits as unsigned. With sign extension the clamped
    // 4294967295 would come back as 18446744073709551615.
    PartSettingsToDlog(back, rec);
    EXPECT_EQ(back.StartingProgramNumber, c.back) << c.value;
    EXPECT_EQ(back.StartingSequenceNumber, c.back) << c.value;
    EXPECT_EQ(back.SequenceIncrement, c.back) << c.value;
  }
}

// Converting to the record has a side effect: it sets the global bPostHasSelectedOpsChecked. A
// default-made settings object converted afterwards then comes out with SelectedOps true, so the
// order of conversions matters to callers.
TEST_F(PostBridgeConversions, TheSelectedOperationsChoiceTravelsWithEverySettingsObject) {
  PostingSettings s;
  s.SelectedOps = true;
  trPostProgram rec{};
  DlogSettingsToPartSettings(s, rec);
  EXPECT_TRUE(bPostHasSelectedOpsChecked);
  PostingSettings other;
  PartSettingsToDlog(other, rec);
  EXPECT_TRUE(other.SelectedOps);
}

// A total of zero has no percentage, so the result is empty and nothing is divided by zero.
// Otherwise the percentage is cut, not rounded (2 of 3 is 66), and held at 100 when done passes
// total, as with 7 of 5.
TEST(PostProgressBar, ValueOfDoneAndTotal) {
  const struct {
    int32_t done, total;
    std::optional<int32_t> value;
  } cases[] = {{5, 0, std::nullopt}, {7, 5, 100}, {1, 3, 33}, {2, 3, 66}, {5, 5, 100}, {0, 4, 0}, {100, 100, 100}};
  for (const auto& c : cases) EXPECT_EQ(PostProgressBarValue(c.done, c.total), c.value) << c.done << "/" << c.total;
}

TEST(PostDateTime, ShortFormsOfTheCLocale) {
  std::tm t{};
  // struct tm counts years from 1900 and months from 0, so month 2 is March and the date reads
  // 03/07/26.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  // Lets mktime work out daylight saving itself. A fixed 0 or 1 could shift the time by an hour in
  // some zones and break the 09:05 check.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  EXPECT_EQ(FormatPostDate(when), "03/07/26");
  EXPECT_EQ(FormatPostTime(when), "09:05");
  // The current date and time can't be compared with a constant, so just the lengths are checked:
  // MM/DD/YY has 8 characters and HH:MM has 5.
  EXPECT_EQ(GetDateString().size(), 8u);
  EXPECT_EQ(GetTimeString().size(), 5u);
}

// ---- With a part ----

// A part on the shipped 3-axis mill, with the settings store in the test's own folder.
class PostBridge : public ReplayTest {
 protected:
  // The base set-up comes first because dir_ is used right after it. The settings folder is
  // redirected before the machine is loaded and the bridge is reset, so settings used from there
  // on land in the test's folder.
  void SetUp() override {
    ReplayTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    savedXdg_ = old ? old : "";
    // Tells an unset variable from one set to empty text; savedXdg_ is empty in both cases.
    hadXdg_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
    UseMachine("mill_3axis.mtk");
    posttest::StartPostingTest();
    ResetPostingBridge();
  }
  void TearDown() override {
    SetScriptRunning(false);
    ResetPostingBridge();
    posttest::EndPostingTest();
    // A variable that was unset before has to be removed again. Writing back the empty string
    // would leave it defined for the tests that follow in this process.
    if (hadXdg_)
      setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    ReplayTest::TearDown();
  }
  // A raw 'floc' record: drive, folder from byte 4, counted name at byte 516.
  void PutFileLoc(int16_t slot, const std::string& folder, const std::string& name) {
    // 772 is 516 bytes of drive and folder, one count byte and room for a 255-character name. The
    // handle starts zeroed, so the drive and the unused tail are zero.
    Handle h = NewHandleClear(772);
    // The extra byte copies the terminating null. Folder and null must fit in the 512 bytes before
    // the name's count, or the name would overwrite the end of the folder.
    std::memcpy(*h + 4, folder.c_str(), folder.size() + 1);
    (*h)[516] = char(name.size());
    std::memcpy(*h + 517, name.data(), name.size());
    ASSERT_EQ(AddResToFile(h, refnums.docRefNum, FourCC("floc"), slot, ""), noErr);
  }
  static trOpInfo Milling() {
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 10.0);
    return info;
  }
  // A plunge, a line, a half circle, two lines back and a rapid up.
  void MakePart() {
    // The tool is made before the operation that refers to it by number.
    MillTool(1, 1, 1);
    // Cutting depth. The moves join end to end: down at (0,0), along to (2,0), round an arc of
    // radius 0.5 about (2,0.5) to (2,1), back to (0,1) and home to (0,0). A change to one end
    // point needs the same change in its neighbour.
    const double z = -0.05;
    OpWithPath(1, Milling(), 1,
               {Move(kFeatRapid, {0, 0, 1}, {0, 0, 0.1}), Move(kFeatLine, {0, 0, 0.1}, {0, 0, z}),
                Move(kFeatLine, {0, 0, z}, {2, 0, z}), ArcAbout({2, 0, z}, {2, 1, z}, {2, 0.5, z}, 1),
                Move(kFeatLine, {2, 1, z}, {0, 1, z}), Move(kFeatLine, {0, 1, z}, {0, 0, z}),
                Move(kFeatRapid, {0, 0, z}, {0, 0, 0.1})});
  }
  static std::string MillPost() { return std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"; }

  std::string savedXdg_;
  bool hadXdg_ = false;
};

TEST_F(PostBridge, TheRecordIsThePartsPDefOfItsUnits) {
  trPostProgram rec{};
  // A new part has no record, and reading reports that instead of making one.
  EXPECT_FALSE(ReadPartPostDefaults(&rec));
  EXPECT_FALSE(WritePartPostDefaults(rec));  // nothing to replace yet
  rec.startProgramNumber = 1001;
  // Cleared first, so a non-zero mark afterwards can come from nothing but the call in between.
  rPart.changed = 0;
  // Unlike WritePartPostDefaults, which needs a record to replace, this call creates the record
  // when the part has none.
  SetAPIPostSettings(rec);
  EXPECT_NE(rPart.changed, 0);  // the part's change mark
  Handle h = nullptr;
  ASSERT_EQ(GetResFromFile(refnums.docRefNum, kPDefType, 0, true, &h), noErr);
  ASSERT_TRUE(h);
  EXPECT_EQ(GetHandleSize(h), 50);
  char name[256];
  ASSERT_EQ(GetResName(h, name), noErr);
  EXPECT_STREQ(name, "PostDefaults");

  SetPartUnits(false);  // a metric part keeps its own record, id 1
  // The inch record already exists at this point, yet the read fails: the other units' record is
  // no fallback.
  EXPECT_FALSE(ReadPartPostDefaults(&rec));
  rec.startProgramNumber = 2002;
  SetAPIPostSettings(rec);
  ASSERT_EQ(GetResFromFile(refnums.docRefNum, kPDefType, 1, true, &h), noErr);
  trPostProgram metric{};
  ASSERT_TRUE(ReadPartPostDefaults(&metric));
  // The unary plus makes a temporary, so the macro's reference parameter binds to a copy and not
  // to the field inside the record.
  EXPECT_EQ(+metric.startProgramNumber, 2002);
  SetPartUnits(true);
  trPostProgram inch{};
  ASSERT_TRUE(ReadPartPostDefaults(&inch));
  // The inch record still holds 1001, so writing the metric one left it alone.
  EXPECT_EQ(+inch.startProgramNumber, 1001);
}

TEST_F(PostBridge, ReopeningThePartGivesBackItsSettingsPostAndNcFile) {
  trPostProgram rec{};
  rec.startProgramNumber = 4242;
  rec.startSequenceNumber = 10;
  rec.sequenceIncrement = 5;
  rec.useComments = 0;
  rec.tcOptionalStops = 1;
  rec.millMultiPartCount = 3;
  rec.workFixtureOffsets = 1;
  rec.onePartAllTools = 1;
  rec.fullUpBetweenParts = 0;
  rec.repeatOffset[1] = 2.5;
  rec.minimizeLineNumbers = 1;
  rec.outputInMetric = 1;
  SetAPIPostSettings(rec);
  SetPostProcessorFile(MillPost());
  SetPostOutputFile(dir_ + "OUT.NC");
  // From here on, the answers have to come from the saved part and the settings store, not from
  // what the setters left in memory.
  SaveAndReopen();

  const trPostProgram back = GetAPIPostSettings();
  // Both records are compared in encoded form, which covers the 50 stored bytes whatever the
  // structure's layout in memory.
  uint8_t a[kPostProgramSize], b[kPostProgramSize];
  EncodePostProgram(rec, a);
  EncodePostProgram(back, b);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 50), std::vector<uint8_t>(b, b + 50));
  EXPECT_EQ(GetPostProcessorFile(), MillPost());
  EXPECT_EQ(GetPostOutputFile(), dir_ + "OUT.NC");

  std::shared_ptr<PostingSettings> s;
  // True means that the settings came from the part's record. Without one the call still fills the
  // pointer but answers false.
  EXPECT_TRUE(GetSettings(s));
  EXPECT_EQ(s->StartingProgramNumber, 4242u);
  EXPECT_FALSE(s->UseComments);
  EXPECT_TRUE(s->TCOptionalStops);
  // The record's fullUpBetweenParts byte is 0, which the dialog's enumeration expresses as 2.
  EXPECT_EQ(s->MillMultiPartOptions.InterPartTraversalPlane, 2);
  EXPECT_EQ(s->MillMultiPartOptions.RepeatOffset[1], 2.5);
  // The dialog's own store remembers the files too.
  EXPECT_EQ(SettingsReadString("Software\\Marsk\\Korvanex\\PostingDialog", "PostProcessorFile"), MillPost());
  EXPECT_EQ(s->OutputFiles[1].FullName, dir_ + "OUT.NC");
}

TEST_F(PostBridge, WithoutARecordTheStoredDialogSettingsAreUsedUnchanged) {
  PostingSettings s;
  // Also shows that the value takes no detour through the 32-bit record, where it would have been
  // clamped to 4294967295.
  s.StartingProgramNumber = 5000000000ull;  // the store keeps 64 bits
  s.UseComments = false;
  s.MillMultiPartOptions.RepeatOffset[2] = -0.125;
  SavePostDialogSettings(s);
  std::shared_ptr<PostingSettings> got;
  EXPECT_FALSE(GetSettings(got));
  EXPECT_EQ(got->StartingProgramNumber, 5000000000ull);
  EXPECT_FALSE(got->UseComments);
  EXPECT_EQ(got->MillMultiPartOptions.RepeatOffset[2], -0.125);
  trPostProgram rec{};
  EXPECT_FALSE(ReadPartPostDefaults(&rec));  // reading creates nothing
  // With neither a form nor a record, the setter changes the stored dialog settings. The last
  // check of this test reads the new value back from there.
  SetUsePostComments(true);
  EXPECT_FALSE(ReadPartPostDefaults(&rec));  // nor a setter without a record
  EXPECT_FALSE(GetSettings(got));
  EXPECT_TRUE(got->UseComments);
}

TEST_F(PostBridge, AFileLocationGetsOneSeparator) {
  PutFileLoc(kMillPostSlot, dir_, "a.post");  // dir_ ends in "/"
  std::string bare = dir_;
  bare.pop_back();
  PutFileLoc(kProgramFileSlot, bare, "b.nc");
  // The file a.post doesn't exist, and its path is still returned. The lookup depends on the
  // folder being there, not on the file.
  EXPECT_EQ(GetFileLocFilePath(kMillPostSlot), dir_ + "a.post");
  EXPECT_EQ(GetFileLocFilePath(kProgramFileSlot), dir_ + "b.nc");
  // No record was stored in slot 7, and that gives an empty path, not an error.
  EXPECT_EQ(GetFileLocFilePath(7), "");
  // A folder that is gone gives nothing.
  PutFileLoc(8, dir_ + "gone", "c.nc");
  EXPECT_EQ(GetFileLocFilePath(8), "");
}

TEST_F(PostBridge, TheCommunicationButtonNeedsAProtocolFile) {
  EXPECT_FALSE(AllowCommButton());
  // An ofstream makes no folders, so config/korvanex must exist by now. The temporary stream
  // closes at the end of the statement, which puts the text on disk before the next call looks for
  // it.
  std::ofstream(dir_ + "config/korvanex/Protocol.txt") << std::string(31, 'p');
  EXPECT_TRUE(AllowCommButton());
}

TEST_F(PostBridge, AMissingPostStartsNoRun) {
  MakePart();
  EXPECT_FALSE(StartPostingFromAPI(dir_ + "none.post", dir_ + "PART.NC", false));
  // PostSettings is set while a run exists, so an empty pointer shows that the refused start left
  // no run behind.
  EXPECT_FALSE(PostSettings);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "PART.NC"));
}

// This post exists, so the start gets further than with a missing one. Both the engine's form and
// PostSettings must be gone afterwards: the getters ask a run first and would go on answering with
// the dead run's files.
TEST_F(PostBridge, ARunThatFailsToStartIsKilled) {
  MakePart();
  // The NC file is the definition itself: the start refuses it.
  EXPECT_FALSE(StartPostingFromAPI(MillPost(), MillPost(), false));
  EXPECT_FALSE(Korvanex::PostEngine::PostFormPtr());
  EXPECT_FALSE(PostSettings);
}

TEST_F(PostBridge, AScriptClearsTheSelectedOperationsBeforeARun) {
  MakePart();
  // Set before the start to stand for a choice left over from the dialog. The start must clear
  // both this flag and the copy in the run's settings.
  bPostHasSelectedOpsChecked = true;
  SetScriptRunning(true);
  ASSERT_TRUE(StartPostingFromAPI(MillPost(), dir_ + "PART.NC", false));
  ASSERT_TRUE(PostSettings);
  EXPECT_FALSE(PostSettings->SelectedOps);
  EXPECT_FALSE(bPostHasSelectedOpsChecked);
  // A started run still has to be processed and then cleaned up, in that order, before the test
  // ends.
  EXPECT_FALSE(PostProcess(false));
  PostCleanup();
}

TEST_F(PostBridge, ThePartCanPostWhenAnOperationHasItsToolpath) {
  EXPECT_FALSE(PartCanPost());
  MakePart();
  EXPECT_TRUE(PartCanPost());
  // With no part file open the answer is no, though the operation is still in memory. The number
  // is put back because the tear-down still works with the open part.
  const int16_t ref = refnums.docRefNum;
  refnums.docRefNum = -1;
  EXPECT_FALSE(PartCanPost());
  refnums.docRefNum = ref;
}

// ---- With a form up ----

// A form that records what the bridge hands it; its settings object is its own.
struct FakeForm {
  bool up = false;
  std::shared_ptr<PostingSettings> settings = std::make_shared<PostingSettings>();
  std::vector<std::string> calls;
  bool startAnswer = true;
  // -1 marks a version that the form hasn't been given.
  int32_t version[3] = {-1, -1, -1};
};
// The hooks capture nothing and reach the form through this pointer, so it must be set whenever a
// hook can be called.
FakeForm* gFake = nullptr;

PostDialogForm FakeFormHooks() {
  PostDialogForm f;
  f.isUp = [] { return gFake->up; };
  f.show = [] { gFake->up = true; };
  f.close = [] { gFake->up = false; };
  f.settings = [] { return gFake->settings; };
  // Besides noting the call, this fills the form's settings as a real field would, so a test that
  // starts a run changes what the form holds.
  f.loadPost = [](const std::string& p) {
    gFake->settings->PostProcessorFile = PostFileInfo::FromPath(p);
    gFake->calls.push_back("post " + p);
  };
  f.setNCFile = [](const std::string& p) {
    gFake->settings->OutputFiles[1] = PostFileInfo::FromPath(p);
    gFake->calls.push_back("nc " + p);
  };
  // This hook and the next just note the call and leave the settings object as it is.
  f.setUseComments = [](bool on) { gFake->calls.push_back(std::string("comments ") + (on ? "on" : "off")); };
  f.setUseOptionalTCStops = [](bool on) { gFake->calls.push_back(std::string("stops ") + (on ? "on" : "off")); };
  f.startPosting = [] {
    gFake->calls.push_back("start");
    return gFake->startAnswer;
  };
  f.forceMultiPartFullUp = [] { gFake->calls.push_back("full up"); };
  f.setVersion = [](int32_t a, int32_t b, int32_t c) {
    gFake->version[0] = a;
    gFake->version[1] = b;
    gFake->version[2] = c;
  };
  return f;
}

class PostBridgeWithForm : public PostBridge {
 protected:
  // The base set-up resets the bridge, so the form is installed after it, and gFake is set before
  // the hooks that use it.
  void SetUp() override {
    PostBridge::SetUp();
    gFake = &fake_;
    SetPostDialogForm(FakeFormHooks());
  }
  void TearDown() override {
    // The hooks go before gFake is cleared, and both before the base tear-down, which calls into
    // the bridge again and could otherwise reach a null pointer.
    SetPostDialogForm(PostDialogForm{});
    gFake = nullptr;
    PostBridge::TearDown();
  }
  FakeForm fake_;
};

// Each setter with the form up reaches the form alone; with it down the stored settings and the
// part's remembered files take it, and the form hears nothing.
TEST_F(PostBridgeWithForm, TheSettersFillTheOpenFormAndOtherwiseTheStoredSettingsAndThePart) {
  const std::string post = dir_ + "posts/mill.post", nc = dir_ + "out/part.ngc";
  // The folders have to exist because the lookup of a remembered file gives an empty path when its
  // folder is missing.
  std::filesystem::create_directories(dir_ + "posts");
  std::filesystem::create_directories(dir_ + "out");
  struct Case {
    const char* name;
    // Plain function pointers, to which lambdas convert only without captures. That is why the
    // paths come in as arguments.
    void (*set)(const std::string& post, const std::string& nc);
    const char* formCall;  // with the post or NC path appended when it ends in a space
    bool (*stored)(const PostingSettings& s, const std::string& post, const std::string& nc);
    int16_t slot;  // the part's remembered file; 0: none
  };
  const Case cases[] = {
      {"post", [](const std::string& p, const std::string&) { SetPostProcessorFile(p); }, "post ",
       [](const PostingSettings& s, const std::string& p, const std::string&) { return s.PostProcessorFile.FullName == p; },
       kMillPostSlot},
      {"nc", [](const std::string&, const std::string& n) { SetPostOutputFile(n); }, "nc ",
       [](const PostingSettings& s, const std::string&, const std::string& n) {
         // Asks for the entry first, since at() throws when no NC file has been stored yet.
         return s.OutputFiles.count(1) && s.OutputFiles.at(1).FullName == n;
       },
       kProgramFileSlot},
      {"comments", [](const std::string&, const std::string&) { SetUsePostComments(false); }, "comments off",
       [](const PostingSettings& s, const std::string&, const std::string&) { return !s.UseComments; }, 0},
      {"stops", [](const std::string&, const std::string&) { SetUsePostOptionalStopsAtTC(true); }, "stops on",
       [](const PostingSettings& s, const std::string&, const std::string&) { return s.TCOptionalStops; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string call = c.formCall;
    if (call.back() == ' ') call += call == "post " ? post : nc;
    // Up: the form's call, nothing stored, nothing remembered.
    fake_.up = true;
    fake_.calls.clear();
    c.set(post, nc);
    EXPECT_EQ(fake_.calls, std::vector<std::string>{call});
    fake_.up = false;
    // This means something only because each setter's value differs from the stored default:
    // comments start on and are set off, stops start off and are set on.
    EXPECT_FALSE(c.stored(*LoadPostDialogSettings(), post, nc));
    if (c.slot) EXPECT_EQ(GetFileLocFilePath(c.slot), "");
    // Down: stored and remembered, the form untouched.
    fake_.calls.clear();
    c.set(post, nc);
    EXPECT_TRUE(fake_.calls.empty());
    EXPECT_TRUE(c.stored(*LoadPostDialogSettings(), post, nc));
    if (c.slot) EXPECT_EQ(GetFileLocFilePath(c.slot), c.slot == kMillPostSlot ? post : nc);
  }
}

// GetSettings hands out the open form's own object (and false, even with the part's record);
// the getters read the run first, then the form (its file when it exists, else the one it last
// posted), then the part.
TEST_F(PostBridgeWithForm, TheSettingsAndTheFilesAreTheOpenFormsBetweenTheRunsAndThePartsOwn) {
  trPostProgram rec{};
  rec.startProgramNumber = 77;
  ASSERT_TRUE(CreatePartPostDefaults(rec));
  RememberFileLoc(kMillPostSlot, dir_ + "part.post");
  RememberFileLoc(kProgramFileSlot, dir_ + "part.ngc");
  fake_.up = true;
  std::shared_ptr<PostingSettings> got;
  // False even though the part has its record with number 77, because the settings come from the
  // form. Callers can't take false to mean that nothing was filled in.
  EXPECT_FALSE(GetSettings(got));
  // The same object, not a copy, so a change made through this pointer is a change to the form's
  // settings.
  EXPECT_EQ(got.get(), fake_.settings.get());

  const std::string existing = MillPost();
  const std::string ncExisting = dir_ + "exists.ngc";
  std::ofstream(ncExisting) << "%\n";
  struct Case {
    const char* name;
    bool up;
    std::string formPost, formNC, lastPost, lastNC;
    std::string wantPost, wantNC;
  };
  const Case cases[] = {
      {"form files exist", true, existing, ncExisting, "/l.post", "/l.ngc", existing, ncExisting},
      {"form files missing", true, dir_ + "gone.post", dir_ + "gone.ngc", "/l.post", "/l.ngc", "/l.post", "/l.ngc"},
      {"form files empty", true, "", "", "/l.post", "/l.ngc", "/l.post", "/l.ngc"},
      {"form down", false, existing, ncExisting, "/l.post", "/l.ngc", dir_ + "part.post", dir_ + "part.ngc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.up = c.up;
    fake_.settings->PostProcessorFile = PostFileInfo::FromPath(c.formPost);
    // Cleared so that the empty case has no entry 1 at all, which the getter must cope with as
    // well as with an entry whose file is gone.
    fake_.settings->OutputFiles.clear();
    if (!c.formNC.empty()) fake_.settings->OutputFiles[1] = PostFileInfo::FromPath(c.formNC);
    fake_.settings->LastPostedFormFile = c.lastPost;
    fake_.settings->LastPostedOutputFile = c.lastNC;
    // The last posted paths such as /l.post don't exist either and are still returned: just the
    // form's own files are checked for existence.
    EXPECT_EQ(GetPostProcessorFile(), c.wantPost);
    EXPECT_EQ(GetPostOutputFile(), c.wantNC);
  }
  // A run's settings come before the form's.
  fake_.up = true;
  // The run is faked by filling the global directly. Its paths don't exist, which shows that a
  // run's files are returned without a check on disk.
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->PostProcessorFile = PostFileInfo::FromPath("/run.post");
  PostSettings->OutputFiles[1] = PostFileInfo::FromPath("/run.ngc");
  EXPECT_EQ(GetPostProcessorFile(), "/run.post");
  EXPECT_EQ(GetPostOutputFile(), "/run.ngc");
  // The global outlives the test, and a later one would take it for a run in progress.
  PostSettings.reset();
}

// Both starts with the form up put their files into its fields and answer what its Post
// answers; the bridge itself starts no run.
TEST_F(PostBridgeWithForm, BothStartsGoThroughTheOpenFormsPost) {
  MakePart();
  // The remembered, form and given files have different names, so the recorded calls show which
  // source was used.
  RememberFileLoc(kMillPostSlot, dir_ + "slot.post");
  RememberFileLoc(kProgramFileSlot, dir_ + "slot.ngc");
  fake_.up = true;
  fake_.settings->PostProcessorFile = PostFileInfo::FromPath(dir_ + "form.post");
  fake_.settings->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "form.ngc");
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    fake_.startAnswer = answer;
    fake_.calls.clear();
    // The order matters: both files go into the form before its Post is pressed, and the form's
    // answer is passed on unchanged.
    EXPECT_EQ(StartPostingFromAPI(MillPost(), dir_ + "given.ngc", false), answer);
    EXPECT_EQ(fake_.calls, (std::vector<std::string>{"post " + MillPost(), "nc " + dir_ + "given.ngc", "start"}));
    fake_.calls.clear();
    // The start above wrote its own files into the form through the hooks. Without this reset, the
    // next one would find those instead of form.post and form.ngc.
    fake_.settings->PostProcessorFile = PostFileInfo::FromPath(dir_ + "form.post");
    fake_.settings->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "form.ngc");
    EXPECT_EQ(StartPostingFromAPI(true), answer);
    // The form's own files, not the part's remembered ones.
    EXPECT_EQ(fake_.calls, (std::vector<std::string>{"post " + dir_ + "form.post", "nc " + dir_ + "form.ngc", "start"}));
    EXPECT_FALSE(PostSettings);
    EXPECT_FALSE(bPostIsProcessing);
  }
  // Down, the part's remembered files start a run of the bridge's own (here: no such post).
  fake_.up = false;
  fake_.calls.clear();
  // slot.post was remembered but never created, so this start is refused like one with a missing
  // post.
  EXPECT_FALSE(StartPostingFromAPI(true));
  EXPECT_TRUE(fake_.calls.empty());
}

// The full retract forced by a run's start reaches an open form only; a form just made is given
// the program's version, one brought forward is not.
TEST_F(PostBridgeWithForm, TheFormHearsTheForcedFullRetractAndTheVersionWhenItOpens) {
  ForceMutliPartFullRetract();
  EXPECT_TRUE(fake_.calls.empty());
  fake_.up = true;
  ForceMutliPartFullRetract();
  EXPECT_EQ(fake_.calls, std::vector<std::string>{"full up"});
  fake_.up = false;

  PostBridgeHooks hooks;
  // Fills three numbers and returns a status: 0 means they are valid, and the -1 used further down
  // means they are not.
  hooks.programVersion = [](int32_t* v) {
    v[0] = 4;
    v[1] = 12;
    v[2] = 3051;
    return int32_t(0);
  };
  SetPostBridgeHooks(hooks);
  ShowPostDialog();
  EXPECT_EQ(std::vector<int32_t>(fake_.version, fake_.version + 3), (std::vector<int32_t>{4, 12, 3051}));
  // Back to the marker, so a second hand-over would be seen.
  fake_.version[0] = -1;
  ShowPostDialog();  // already up
  EXPECT_EQ(fake_.version[0], -1);
  // A version that cannot be read is not handed on.
  fake_.up = false;
  hooks.programVersion = [](int32_t*) { return int32_t(-1); };
  SetPostBridgeHooks(hooks);
  ShowPostDialog();
  EXPECT_EQ(fake_.version[0], -1);
  SetPostBridgeHooks(PostBridgeHooks{});
}

// A script sets the defaults and posts the part through the bridge; LinuxCNC reads the program,
// which then goes to a control over a serial line with a protocol and comes back into a file.
TEST_F(PostBridge, AScriptStyleRunPostsAProgramTheInterpreterReadsAndSendsItOverASerialLine) {
  MakePart();
  // The part has no record yet, so this gives a full set of settings to start from. Changing two
  // fields and storing the whole keeps the rest as they were.
  trPostProgram rec = GetAPIPostSettings();
  rec.useComments = 1;
  rec.startProgramNumber = 1234;
  SetAPIPostSettings(rec);
  SetScriptRunning(true);
  const std::string nc = dir_ + "PART.NC";
  ASSERT_TRUE(StartPostingFromAPI(MillPost(), nc, false));
  EXPECT_EQ(GetPostProcessorFile(), MillPost());
  EXPECT_EQ(GetPostOutputFile(), nc);
  // The run took its number from the part's record. PostSettings has to be read here, before the
  // clean-up ends the run.
  EXPECT_EQ(PostSettings->StartingProgramNumber, 1234u);
  // False is the good outcome here: the checks that follow find no message box and a finished NC
  // file.
  EXPECT_FALSE(PostProcess(false));
  PostCleanup();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_TRUE(std::filesystem::exists(nc));

  const std::string tools = dir_ + "tools.tbl";
  std::ofstream(tools) << "T1 P1 D0.25 Z0\n";
  const nccheck::Interpreted run = nccheck::RunRs274(nc, tools);
  // Status 77 stands for an interpreter that isn't available. It is noted here and the test goes
  // on, so the serial transfer is still checked; the skip itself waits until the last line.
  if (run.status == 77) kvtest::CheckLeftOut("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  else EXPECT_EQ(run.status, 0) << nccheck::Joined(run.lines);

  // The NC file goes to a control on COM1 (a pseudo-terminal) and comes back into a file.
  std::vector<std::string> ncLines;
  {
    // Binary mode leaves the line ends as they are on disk. They are stripped by hand, and blank
    // lines are dropped, before the comparison with the wire.
    std::ifstream in(nc, std::ios::binary);
    std::string l;
    while (std::getline(in, l)) {
      while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
      if (!l.empty()) ncLines.push_back(l);
    }
  }
  // Guards the comparisons below, which would prove little for an almost empty program.
  ASSERT_GT(ncLines.size(), 5u);
  // Non-blocking, so that drain stops when nothing is waiting instead of hanging. O_NOCTTY keeps
  // the terminal from becoming the test's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  termios t{};
  ASSERT_EQ(tcgetattr(master, &t), 0);
  // Raw mode turns off echo, line-end translation and the handling of control characters, which
  // would otherwise alter the bytes that the test compares.
  cfmakeraw(&t);
  ASSERT_EQ(tcsetattr(master, TCSANOW, &t), 0);
  // The port name is looked up in the settings, so COM1 can be pointed at the pseudo-terminal's
  // other end.
  ASSERT_EQ(SettingsWriteString("Software\\Marsk\\Korvanex\\Serial", "COM1", ptsname(master)), SettingsStatus::ok);
  NCTransfer::ProtocolRecord proto;
  NCTransfer::SetProtocolName(proto, "LINUXCNC");
  proto.lineEndKind = 3;
  proto.handshake = 3;
  // The codes are written as decimal text: "18" goes out as the byte 0x12 and "20" as 0x14, the
  // two that frame the expected wire text.
  std::strcpy(proto.startString, "18");
  std::strcpy(proto.endString, "20");
  std::strcpy(proto.lineEnd, " ");
  proto.charDelay = 0;
  std::string wire;
  // Runs as a hook during the send. A pseudo-terminal buffers a limited amount, so a sender whose
  // bytes nobody reads could stall.
  auto drain = [&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) wire.append(buf, size_t(n));
  };
  NCTransfer::SetCommTransferHooks({drain, nullptr});
  ASSERT_TRUE(NCTransfer::StartCommSend(nc, proto));
  // Picks up what was sent after the hook's last call.
  drain();
  std::string want = "\x12";
  for (const auto& l : ncLines) want += l + "\r\n";
  want += "\x14";
  EXPECT_EQ(wire, want);

  // Back: the same bytes from the control, the receive stopped by the stop poll once they are in.
  const std::string back = dir_ + "BACK.NC";
  // The poll hook runs repeatedly; this flag keeps it from writing the program again once it has
  // gone out whole.
  bool sent = false;
  size_t echoed = 0;
  NCTransfer::SetCommTransferHooks({[&] {
                                      if (!sent) sent = write(master, wire.data(), wire.size()) == ssize_t(wire.size());
                                      if (echoed >= ncLines.size()) {
                                        // An Escape key press: character 0x1B in the low byte and
                                        // key code 0x35 in the next. It is posted once as many
                                        // lines have been reported as the program has.
                                        PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, ::Point{0, 0}, 0});
                                      }
                                    },
                                    [&](const std::string&) { ++echoed; }});
  // False because the receive ended by being stopped. The lines received up to then are still in
  // the file, as the checks below show.
  EXPECT_FALSE(NCTransfer::StartCommReceive(back, proto));
  // The hooks hold references to this test's local variables, so they are removed before those go
  // away.
  NCTransfer::SetCommTransferHooks({});
  close(master);
  std::vector<std::string> backLines;
  {
    std::ifstream in(back);
    std::string l;
    while (std::getline(in, l)) backLines.push_back(l);
  }
  // The start code arrives as the first line's first byte; the end code after the last line.
  ASSERT_EQ(backLines.size(), ncLines.size() + 1) << nccheck::Joined(backLines);
  EXPECT_EQ(backLines.front(), "\x12" + ncLines.front());
  // Leaves out the first and last lines, which carry the two codes. The lines must match without a
  // carriage return, so the receive turned each CR LF into a plain line end.
  EXPECT_EQ(std::vector<std::string>(backLines.begin() + 1, backLines.end() - 1),
            std::vector<std::string>(ncLines.begin() + 1, ncLines.end()));
  EXPECT_EQ(backLines.back(), "\x14");
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
}

}  // namespace
