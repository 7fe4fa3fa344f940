// The posting form made from the program's file, as the posting bridge's form: the settings
// into the form and back, the bridge's show and close, the progress bar and the output lines
// through the bridge's calls, the enabling without a part that can post, the Browse buttons over
// the file-dialog module's queued answers, the part data the form keeps and the settings the
// bridge gives it while it is up, and the Print and Transfer buttons.
#include "ui/dialogs/post_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/partio/file_dialogs.h"
#include "platform/dialogs.h"
#include "platform/lists.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "post/run/run_settings.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wdef/window_def_procs.h"
#include "ui/tests/support/items_in_content.h"

namespace {

namespace fs = std::filesystem;

class PostFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    Rect device{0, 0, 1024, 1280};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(language_);
    ResetPostingBridge();
    SetPostDialogForm(PostFormHooks());
  }
  void TearDown() override {
    ClosePostDialog();
    SetPostDialogForm(PostDialogForm{});
    ResetPostingBridge();
    refnums = saved_;
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    InitWindows();
  }
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(PostFormTest, TheBridgeShowsTheFormAndClosesIt) {
  EXPECT_FALSE(PostDialogIsUp());
  ShowPostDialog();
  ASSERT_TRUE(PostDialogIsUp());
  EXPECT_NE(GetWindowOfNumber(kPostFormWindow), nullptr);
  EXPECT_FALSE(PostDialogIsActive()) << "no run goes on";
  ShowPostDialog();  // brought forward, not made twice
  EXPECT_TRUE(PostFormIsOpen());
  ClosePostDialog();
  EXPECT_FALSE(PostDialogIsUp());
  EXPECT_EQ(GetWindowOfNumber(kPostFormWindow), nullptr);
}

TEST_F(PostFormTest, EveryItemLiesBelowTheTitleTheFrameKeepsInThePort) {
  SetWdefProc(0, WindowDefProc0);
  ShowPostDialog();
  const std::vector<std::string> outside = uitest::ItemsOutsideContent(kPostFormWindow, 1, kPFOffsetZ, "post form");
  ClosePostDialog();
  SetWdefProc(0, nullptr);
  EXPECT_EQ(outside, std::vector<std::string>{});
}

TEST_F(PostFormTest, TheSettingsGoIntoTheFormAndComeBack) {
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  struct Case {
    bool comments, stops, selected, minimize, metric, lines;
    uint64_t program, start, increment;
    int32_t parts;
  };
  const Case cases[] = {{true, false, true, false, true, false, 1000, 10, 5, 1},
                        {false, true, false, true, false, true, 0, 0, 1, 4}};
  for (const Case& c : cases) {
    PostingSettings s;
    s.PostProcessorFile = PostFileInfo::FromPath("/posts/linuxcnc-mill.post");
    s.OutputFiles[1] = PostFileInfo::FromPath("/out/demo-mill.ngc");
    s.UseComments = c.comments;
    s.TCOptionalStops = c.stops;
    s.SelectedOps = c.selected;
    s.MinimizeLineNumbers = c.minimize;
    s.OutputInMetric = c.metric;
    s.ShowTextSidebar = c.lines;
    s.StartingProgramNumber = c.program;
    s.StartingSequenceNumber = c.start;
    s.SequenceIncrement = c.increment;
    s.MillMultiPartCount = c.parts;
    FillPostForm(s, PostDialogPartData{});
    const std::shared_ptr<PostingSettings> back = PostFormSettings();
    EXPECT_EQ(back->PostProcessorFile.FullName, "/posts/linuxcnc-mill.post");
    EXPECT_EQ(back->OutputFiles.at(1).FullName, "/out/demo-mill.ngc");
    EXPECT_EQ(back->UseComments, c.comments);
    EXPECT_EQ(back->TCOptionalStops, c.stops);
    EXPECT_EQ(back->SelectedOps, c.selected);
    EXPECT_EQ(back->MinimizeLineNumbers, c.minimize);
    EXPECT_EQ(back->OutputInMetric, c.metric);
    EXPECT_EQ(back->ShowTextSidebar, c.lines);
    EXPECT_EQ(back->StartingProgramNumber, c.program);
    EXPECT_EQ(back->StartingSequenceNumber, c.start);
    EXPECT_EQ(back->SequenceIncrement, c.increment);
    EXPECT_EQ(back->MillMultiPartCount, c.parts);
  }
  // A check clicked changes what comes back; a number field that is no number keeps the value.
  PostFormItemHit(kPFComments);
  TKSetItemText(kPostFormWindow, kPFProgramNumber, "12x");
  const std::shared_ptr<PostingSettings> after = PostFormSettings();
  EXPECT_TRUE(after->UseComments);
  EXPECT_EQ(after->StartingProgramNumber, 0u);
  // The part's last files fill empty settings.
  PostDialogPartData data;
  data.LastUsedPost = "/last/p.post";
  data.LastUsedNCF = "/last/o.ngc";
  FillPostForm(PostingSettings{}, data);
  EXPECT_EQ(PostFormSettings()->PostProcessorFile.FullName, "/last/p.post");
  EXPECT_EQ(PostFormSettings()->OutputFiles.at(1).FullName, "/last/o.ngc");
}

// The multi-part choices: each two-way choice as a check, the offsets as the numbers they were;
// a value the checks do not name stays as it was until its check is clicked.
TEST_F(PostFormTest, TheMultiPartChoicesGoIntoTheFormAndComeBack) {
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  struct Case {
    int32_t style, scope, plane;
    double offset[3];
    int32_t fixtureCheck, allToolsCheck, retractCheck;
    int32_t clickedStyle, clickedScope, clickedPlane;  // after a click on each check
  };
  const Case cases[] = {
      {1, 1, 1, {1.5, -2.25, 0.1}, 1, 1, 1, 2, 2, 2},
      {2, 2, 2, {0.0, 3.0, 1e-7}, 0, 0, 0, 1, 1, 1},
      {0, 0, 0, {7.25, 8.5, -0.75}, 0, 1, 0, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    PostingSettings s;
    s.MillMultiPartCount = 3;
    s.MillMultiPartOptions.OutputStyle = c.style;
    s.MillMultiPartOptions.ToolPartScope = c.scope;
    s.MillMultiPartOptions.InterPartTraversalPlane = c.plane;
    for (int i = 0; i < 3; ++i) s.MillMultiPartOptions.RepeatOffset[i] = c.offset[i];
    FillPostForm(s, PostDialogPartData{});
    EXPECT_EQ(TKGetItemValue(kPostFormWindow, kPFFixtureOffsets), c.fixtureCheck);
    EXPECT_EQ(TKGetItemValue(kPostFormWindow, kPFPartAllTools), c.allToolsCheck);
    EXPECT_EQ(TKGetItemValue(kPostFormWindow, kPFFullRetract), c.retractCheck);
    const LegacyMillMultiPartOptions back = PostFormSettings()->MillMultiPartOptions;
    EXPECT_EQ(back.OutputStyle, c.style);
    EXPECT_EQ(back.ToolPartScope, c.scope);
    EXPECT_EQ(back.InterPartTraversalPlane, c.plane);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.RepeatOffset[i], c.offset[i]) << i;
    for (int16_t item : {kPFFixtureOffsets, kPFPartAllTools, kPFFullRetract}) PostFormItemHit(item);
    const LegacyMillMultiPartOptions clicked = PostFormSettings()->MillMultiPartOptions;
    EXPECT_EQ(clicked.OutputStyle, c.clickedStyle);
    EXPECT_EQ(clicked.ToolPartScope, c.clickedScope);
    EXPECT_EQ(clicked.InterPartTraversalPlane, c.clickedPlane);
  }
  // Typed offsets are taken; one that is no number keeps the offset.
  TKSetItemText(kPostFormWindow, kPFOffsetX, "-12.5");
  TKSetItemText(kPostFormWindow, kPFOffsetY, "4x");
  TKSetItemText(kPostFormWindow, kPFOffsetZ, "");
  const LegacyMillMultiPartOptions typed = PostFormSettings()->MillMultiPartOptions;
  EXPECT_EQ(typed.RepeatOffset[0], -12.5);
  EXPECT_EQ(typed.RepeatOffset[1], 8.5);
  EXPECT_EQ(typed.RepeatOffset[2], -0.75);
}

// The choices follow AllowMultiPart as the parts count does.
int32_t RefuseMultiPart(void*) { return 1; }

TEST_F(PostFormTest, TheMultiPartChoicesAreDisabledWhileAPlugInRefusesMultipleParts) {
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  const int16_t items[] = {kPFPartCount, kPFFixtureOffsets, kPFPartAllTools, kPFFullRetract,
                           kPFOffsetX,   kPFOffsetY,        kPFOffsetZ};
  for (int16_t item : items) EXPECT_TRUE(TKIsItemEnabled(kPostFormWindow, item)) << item;
  ASSERT_TRUE(AddPostCallBack(8, RefuseMultiPart));
  CheckPostability();
  for (int16_t item : items) EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, item)) << item;
  EXPECT_TRUE(TKIsItemEnabled(kPostFormWindow, kPFComments));
  RemovePostCallBack(8, RefuseMultiPart);
  CheckPostability();
  for (int16_t item : items) EXPECT_TRUE(TKIsItemEnabled(kPostFormWindow, item)) << item;
}

// A run's start that forces a full retract between parts (the run's settings set to it, then
// the multi-part emulation told) turns the open form's choice on, and the form's settings keep it.
TEST_F(PostFormTest, AForcedFullRetractTurnsTheFormsChoiceOn) {
  SetForceMPFullUpHandler(ForceMutliPartFullRetract);
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  PostingSettings s;
  s.MillMultiPartCount = 2;
  s.MillMultiPartOptions.InterPartTraversalPlane = 2;
  FillPostForm(s, PostDialogPartData{});
  ASSERT_EQ(TKGetItemValue(kPostFormWindow, kPFFullRetract), 0);
  PostSettings = std::make_shared<PostingSettings>(s);
  ForceMillMultiPartFullRetract();
  EXPECT_EQ(PostSettings->MillMultiPartOptions.InterPartTraversalPlane, 1);
  EXPECT_EQ(TKGetItemValue(kPostFormWindow, kPFFullRetract), 1);
  EXPECT_EQ(PostFormSettings()->MillMultiPartOptions.InterPartTraversalPlane, 1);
  PostSettings.reset();
  SetForceMPFullUpHandler(nullptr);
}

TEST_F(PostFormTest, WithoutAPartThatCanPostPostIsDisabledAndRefused) {
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  EXPECT_FALSE(PartCanPost());
  EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, kPFPost));
  EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, kPFStop));
  EXPECT_FALSE(APIStartPosting());
  EXPECT_NE(PostFormStatus().find("Nothing to post"), std::string::npos);
  EXPECT_EQ(ProgressBarValue(), -1);
}

TEST_F(PostFormTest, TheProgressAndTheOutputLinesComeThroughTheBridge) {
  // Nothing is kept while the form is closed.
  SetPostProgressBar(5, 10);
  EXPECT_EQ(ProgressBarValue(), -1);
  ShowPostDialog();
  struct Case {
    int32_t done, total, shown;
  };
  for (const Case& c : {Case{0, 10, 0}, Case{5, 10, 50}, Case{7, 0, 50}, Case{12, 10, 100}}) {
    SetPostProgressBar(c.done, c.total);
    EXPECT_EQ(ProgressBarValue(), c.shown) << c.done << "/" << c.total;
  }
  ClearPostProgressBar();
  EXPECT_EQ(ProgressBarValue(), -1);
  PostDialogRunEnded();
  EXPECT_EQ(ProgressBarValue(), 100) << "a run's end fills the bar";
  PushPostDialogOutputLine("N10 G21");
  PushPostDialogOutputLine("N20 G90");
  EXPECT_EQ(PostFormOutputLines(), (std::vector<std::string>{"N10 G21", "N20 G90"}));
  ListHandle list = TKGetItemList(kPostFormWindow, kPFOutput);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((*list)->dataBounds.bottom, 2);
  // The last 500 lines are kept, the oldest going first, in the form's list as well.
  for (int i = 0; i < 520; ++i) PushPostDialogOutputLine(("N" + std::to_string(i)).c_str());
  ASSERT_EQ(PostFormOutputLines().size(), 500u);
  EXPECT_EQ(PostFormOutputLines().front(), "N20");
  EXPECT_EQ((*list)->dataBounds.bottom, 500);
  char first[256] = {};
  int16_t len = 255;
  LGetCell(first, &len, Cell{0, 0}, list);
  EXPECT_EQ(std::string(first, size_t(len)), "N20");
  ClearPostOutputLines();
  EXPECT_TRUE(PostFormOutputLines().empty());
  EXPECT_EQ((*list)->dataBounds.bottom, 0);
}

TEST_F(PostFormTest, BrowseTakesThePostAndTheNCFileFromTheFileDialogs) {
  ASSERT_EQ(LoadFileDialogModuleFrom((fs::path(KV_PROGRAM_FILE).parent_path() / "PartExchange.so").c_str()), 0);
  const fs::path dir = fs::temp_directory_path() / ("kv_post_form_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ShowPostDialog();
  QueueFileDialogModuleAnswer(kKvAnswerChoose, dir.c_str(), "linuxcnc-mill.post");
  PostFormItemHit(kPFPostBrowse);
  QueueFileDialogModuleAnswer(kKvAnswerChoose, dir.c_str(), "demo-mill.ngc");
  PostFormItemHit(kPFNCBrowse);
  // A cancelled browse keeps the file.
  QueueFileDialogModuleAnswer(kKvAnswerCancel, nullptr, nullptr);
  PostFormItemHit(kPFNCBrowse);
  const std::shared_ptr<PostingSettings> s = PostFormSettings();
  EXPECT_EQ(s->PostProcessorFile.FullName, (dir / "linuxcnc-mill.post").string());
  EXPECT_EQ(s->OutputFiles.at(1).FullName, (dir / "demo-mill.ngc").string());
  ClearFileDialogModuleAnswers();
  UnloadFileDialogModule();
  fs::remove_all(dir);
}

// The settings store and the protocol file in a folder of the test's own.
class ConfigFolder {
 public:
  ConfigFolder() : dir_(fs::temp_directory_path() / ("kv_post_form_cfg_" + std::to_string(::getpid()))) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    fs::create_directories(dir_ / "korvanex");
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  ~ConfigFolder() {
    if (had_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Path(const std::string& name) const { return dir_ / "korvanex" / name; }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
  bool had_ = false;
  std::string saved_;
};

TEST_F(PostFormTest, PostingDefaultsSetWhileTheFormIsUpShowInItOverThePartDataItKeeps) {
  const ConfigFolder config;
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  PostDialogPartData data;
  data.LastUsedPost = "/last/p.post";
  data.LastUsedNCF = "/last/o.ngc";
  SetPartData(data);
  struct Case {
    uint8_t comments, stops, metric;
    int32_t program, start, increment;
  };
  for (const Case& c : {Case{1, 0, 1, 77, 5, 2}, Case{0, 1, 0, 12, 100, 10}}) {
    trPostProgram rec{};
    rec.useComments = c.comments;
    rec.tcOptionalStops = c.stops;
    rec.outputInMetric = c.metric;
    rec.startProgramNumber = c.program;
    rec.startSequenceNumber = c.start;
    rec.sequenceIncrement = c.increment;
    rec.millMultiPartCount = 1;
    SetAPIPostSettings(rec);
    const std::shared_ptr<PostingSettings> shown = PostFormSettings();
    SCOPED_TRACE(c.program);
    EXPECT_EQ(shown->UseComments, c.comments != 0);
    EXPECT_EQ(shown->TCOptionalStops, c.stops != 0);
    EXPECT_EQ(shown->OutputInMetric, c.metric != 0);
    EXPECT_EQ(shown->StartingProgramNumber, uint64_t(c.program));
    EXPECT_EQ(shown->StartingSequenceNumber, uint64_t(c.start));
    EXPECT_EQ(shown->SequenceIncrement, uint64_t(c.increment));
    // The stored settings name no files: the part's last ones, kept from the opening, show.
    EXPECT_EQ(shown->PostProcessorFile.FullName, "/last/p.post");
    EXPECT_EQ(shown->OutputFiles.at(1).FullName, "/last/o.ngc");
  }
}

std::string FieldText(int16_t item) {
  char buf[1024] = {};
  TKGetItemTextN(kPostFormWindow, item, buf, int32_t(sizeof buf));
  return buf;
}

// While the form is up the bridge's setters fill its fields and checks and store nothing; the
// bridge's settings are the form's own object, and its getters read the form.
TEST_F(PostFormTest, TheBridgesSettersFillTheOpenFormAndItsGettersReadIt) {
  const ConfigFolder config;
  const std::string post = (config.Dir() / "mill.post").string();
  const std::string nc = (config.Dir() / "part.ngc").string();
  std::ofstream(post) << "post\n";
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  struct Case {
    const char* name;
    void (*set)(const std::string& post, const std::string& nc);
    int16_t item;
    const char* text;  // a field's text; null: a check
    int16_t value;
  };
  const Case cases[] = {
      {"post", [](const std::string& p, const std::string&) { SetPostProcessorFile(p); }, kPFPostFile, "post", 0},
      {"nc", [](const std::string&, const std::string& n) { SetPostOutputFile(n); }, kPFNCFile, "nc", 0},
      {"comments off", [](const std::string&, const std::string&) { SetUsePostComments(false); }, kPFComments, nullptr, 0},
      {"comments on", [](const std::string&, const std::string&) { SetUsePostComments(true); }, kPFComments, nullptr, 1},
      {"stops on", [](const std::string&, const std::string&) { SetUsePostOptionalStopsAtTC(true); }, kPFOptionalStops, nullptr, 1},
      {"stops off", [](const std::string&, const std::string&) { SetUsePostOptionalStopsAtTC(false); }, kPFOptionalStops, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(post, nc);
    if (c.text)
      EXPECT_EQ(FieldText(c.item), std::string(c.text) == "post" ? post : nc);
    else
      EXPECT_EQ(TKGetItemValue(kPostFormWindow, c.item), c.value);
  }
  // Nothing reached the stored settings.
  const std::shared_ptr<PostingSettings> stored = LoadPostDialogSettings();
  EXPECT_EQ(stored->PostProcessorFile.FullName, "");
  EXPECT_EQ(stored->OutputFiles.count(1), 0u);

  std::shared_ptr<PostingSettings> got;
  EXPECT_FALSE(GetSettings(got));
  EXPECT_EQ(got.get(), PostFormSettings().get()) << "the form's own object";
  EXPECT_EQ(got->PostProcessorFile.FullName, post);
  EXPECT_EQ(got->OutputFiles.at(1).FullName, nc);
  EXPECT_FALSE(got->TCOptionalStops);
  EXPECT_TRUE(got->UseComments);
  // The post exists and is read back; the NC file does not yet, so the last posted one (none).
  EXPECT_EQ(GetPostProcessorFile(), post);
  EXPECT_EQ(GetPostOutputFile(), "");
  std::ofstream(nc) << "%\n";
  EXPECT_EQ(GetPostOutputFile(), nc);
  // Closed, the bridge's own settings come back.
  ClosePostDialog();
  GetSettings(got);
  EXPECT_EQ(got->PostProcessorFile.FullName, "");
}

// The version the bridge reads when it makes the form is shown in the form's title.
TEST_F(PostFormTest, TheTitleShowsTheProgramsVersion) {
  PostBridgeHooks hooks;
  hooks.programVersion = [](int32_t* v) {
    v[0] = 6;
    v[1] = 0;
    v[2] = 412;
    return int32_t(0);
  };
  SetPostBridgeHooks(hooks);
  ShowPostDialog();
  EXPECT_EQ(PostFormTitle(), "Post (Korvanex 6.0.412)");
  SetPostBridgeHooks(PostBridgeHooks{});
}

TEST_F(PostFormTest, TransferFollowsTheProtocolFileAndPrintTheNCFile) {
  const ConfigFolder config;
  static int transfers = 0, prints = 0;
  transfers = prints = 0;
  PostBridgeHooks hooks;
  hooks.showCommunication = [] { ++transfers; };
  hooks.printOutputFile = [](const std::string&) { ++prints; };
  SetPostBridgeHooks(hooks);
  ShowPostDialog();
  ASSERT_TRUE(PostFormIsOpen());
  const std::string nc = (config.Dir() / "demo-mill.ngc").string();
  SetNCFFile(nc);
  CheckPostability();
  // Neither a protocol file nor the NC file: both disabled, and a press does nothing.
  EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, kPFTransfer));
  EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, kPFPrint));
  EXPECT_FALSE(CanPrint());
  PostFormItemHit(kPFTransfer);
  PostFormItemHit(kPFPrint);
  EXPECT_EQ(transfers, 0);
  EXPECT_EQ(prints, 0);
  // A protocol file too short to hold a protocol is none.
  std::ofstream(config.Path("Protocol.txt")) << std::string(20, 'p');
  AllowCommButtonOnPostDialog();
  EXPECT_FALSE(TKIsItemEnabled(kPostFormWindow, kPFTransfer));
  std::ofstream(config.Path("Protocol.txt")) << std::string(31, 'p');
  AllowCommButtonOnPostDialog();
  EXPECT_TRUE(TKIsItemEnabled(kPostFormWindow, kPFTransfer));
  PostFormItemHit(kPFTransfer);
  EXPECT_EQ(transfers, 1);
  // The NC file written: Print is enabled at the next check and prints.
  std::ofstream(nc) << "%\n";
  CheckPostability();
  EXPECT_TRUE(CanPrint());
  EXPECT_TRUE(TKIsItemEnabled(kPostFormWindow, kPFPrint));
  PostFormItemHit(kPFPrint);
  EXPECT_EQ(prints, 1);
  SetPostBridgeHooks(PostBridgeHooks{});
}

}  // namespace
