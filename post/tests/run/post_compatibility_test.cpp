// The compatibility check of a run's post: the lists of known bad posts and the user's
// acceptances, the warning forms' answers, the lathe configuration the older posts cannot place,
// and the runs the check leaves alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/os.h"
#include "post/run/post_compatibility.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "services/run_mode.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "services/folders.h"

namespace fs = std::filesystem;

namespace {

class PostCompatibility : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-compat-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    fs::create_directories(root_ + "inst/prog/");
    fs::create_directories(root_ + "inst/Res/");
    SetProgramFolder((root_ + "inst/prog/").c_str());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadXdg_ = old != nullptr;
    savedXdg_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", (root_ + "cfg").c_str(), 1);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    OSKClearMessageBoxLog();
    PostSettings.reset();
    SetMachineDefHooks(MachineDefHooks{});
    SetCurrentMachineDef(CMachDef{});
    SetProgramFolder(nullptr);
    if (hadXdg_)
      setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void WriteList(const std::string& text) { std::ofstream(root_ + "inst/Res/KnownBadPosts.txt") << text; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string root_, savedXdg_;
  bool hadXdg_ = false;
};

TEST_F(PostCompatibility, FilesAndFoldersOfTheCheck) {
  EXPECT_EQ(GetBaseBlackList(), root_ + "inst/Res/KnownBadPosts.txt");
  EXPECT_EQ(GetPostCompatDoc(), root_ + "inst/Res/2015PostCompatibility.html");
  EXPECT_FALSE(fs::exists(root_ + "cfg/PostCompatibility"));
  EXPECT_EQ(GetBadPostUserFolder(), root_ + "cfg/PostCompatibility/");
  EXPECT_TRUE(fs::is_directory(root_ + "cfg/PostCompatibility"));
  fs::remove_all(root_ + "cfg/PostCompatibility");
  StartBadPostUpdate();  // fetches nothing, makes the folder
  EXPECT_TRUE(fs::is_directory(root_ + "cfg/PostCompatibility"));
  ShutdownBadPostUpdate();
}

TEST_F(PostCompatibility, TheShippedListAnswersByFileNameAlone) {
  WriteList("# comment line\n\nfadal.epst 1\n  Old Haas.epst\t2\nbroken.epst\nnotanumber.epst x\nzero.epst 0\nodd.epst 7\n");
  BadPostChecker c;
  c.BaseBlackList = GetBaseBlackList();
  const struct {
    const char* name;
    int32_t value;
  } cases[] = {{"fadal.epst", 1},      {"FADAL.EPST", 1},       {"Old Haas.epst", 2}, {"broken.epst", 0},
               {"notanumber.epst", 0}, {"zero.epst", 0},        {"odd.epst", 7},      {"unlisted.post", 0},
               {"fadal", 0}};
  for (const auto& k : cases) EXPECT_EQ(c.GetPostAcceptability(k.name), k.value) << k.name;
  c.BaseBlackList = root_ + "missing.txt";
  EXPECT_EQ(c.GetPostAcceptability("fadal.epst"), 0);
}

TEST_F(PostCompatibility, AnAcceptedWarningIsRememberedAndAnIncompatiblePostStaysRefused) {
  WriteList("warn.epst 1\nbad.epst 2\n");
  BadPostChecker c;
  c.BaseBlackList = GetBaseBlackList();
  c.UserBlacklistDir = GetBadPostUserFolder();
  ASSERT_TRUE(c.AcceptPost("warn.epst"));
  ASSERT_TRUE(c.AcceptPost("bad.epst"));
  ASSERT_TRUE(c.AcceptPost("warn.epst"));  // once is enough
  EXPECT_EQ(Read(c.UserBlacklistDir + "Accepted.txt"), "warn.epst\nbad.epst\n");
  EXPECT_EQ(c.GetPostAcceptability("warn.epst"), 0);
  EXPECT_EQ(c.GetPostAcceptability("bad.epst"), 2);
}

TEST_F(PostCompatibility, TheFormsAnswersDecideTheRun) {
  WriteList("warn.epst 1\nbad.epst 2\nfine.epst 0\n");
  const std::string accepted = root_ + "cfg/PostCompatibility/Accepted.txt";
  // Review: declining still posts and records nothing; accepting records the post.
  OSKQueueMessageBoxAnswer(kIDNO);
  EXPECT_TRUE(ConvertedPostCanBeUsed("warn.epst"));
  EXPECT_FALSE(fs::exists(accepted));
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(ConvertedPostCanBeUsed("warn.epst"));
  EXPECT_EQ(Read(accepted), "warn.epst\n");
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("2015PostCompatibility.html"), std::string::npos);
  // Accepted once, it is not asked again.
  EXPECT_TRUE(ConvertedPostCanBeUsed("warn.epst"));
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
  // Incompatible: only "ignore" lets the run go on.
  OSKQueueMessageBoxAnswer(kIDNO);
  EXPECT_FALSE(ConvertedPostCanBeUsed("bad.epst"));
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_TRUE(ConvertedPostCanBeUsed("bad.epst"));
  EXPECT_EQ(OSKMessageBoxLog().size(), 4u);
  EXPECT_TRUE(ConvertedPostCanBeUsed("fine.epst"));
  EXPECT_EQ(OSKMessageBoxLog().size(), 4u);
}

TEST_F(PostCompatibility, ADefinitionThatWasNotConvertedIsNeverLookedUp) {
  WriteList("linuxcnc-mill.post 2\n");
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  EXPECT_TRUE(PostCanBeUsed());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_FALSE(fs::exists(root_ + "cfg/PostCompatibility"));
  // Nor is a definition that cannot be read: the run's load reports it.
  PostSettings->PostProcessorFile = PostFileInfo::FromPath(root_ + "none.post");
  EXPECT_TRUE(PostCanBeUsed());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// A lathe whose spindle (work piece 1) sits under a rotary axis with the given zero angle.
CMachDef LatheWithRotary(double zero) {
  CMachDef d;
  SetMachText(d.machine_name, "lathe");
  CAxisDef c("C", CAxisDef::kRotary, 1, {0, 0, 1});
  c.set_zero(zero);
  d.add_axis(c);
  CWPDef w(1);
  w.set_parent("C");
  w.set_spins_part(true);
  d.add_component(w);
  return d;
}

TEST_F(PostCompatibility, ALatheRotaryZeroOtherThanZeroIsRefusedBeforeTheDefinitionIsRead) {
  InstallMachineTableServices();
  SetCurrentMachineDef(LatheWithRotary(0.0));
  ASSERT_TRUE(IsLatheWP(1));
  EXPECT_FALSE(IsLegacyLatheZeroConfiguration());
  EXPECT_FALSE(IsBadLegacyPostConfiguration());
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  for (double angle : {90.0, -1e-9}) {
    SetCurrentMachineDef(LatheWithRotary(angle));
    EXPECT_TRUE(IsLegacyLatheZeroConfiguration()) << angle;
  }
  // No settings at all: the definition would not even be found, yet the lathe is refused first.
  OSKClearMessageBoxLog();
  EXPECT_FALSE(PostCanBeUsed());
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  // A mill work piece with the same axis is no lathe.
  SetCurrentMachineDef(CMachDef{});
  CMachDef m;
  SetMachText(m.machine_name, "mill");
  CAxisDef c("C", CAxisDef::kRotary, 1, {0, 0, 1});
  c.set_zero(90.0);
  m.add_axis(c);
  CWPDef w(1);
  w.set_parent("C");
  m.add_component(w);
  SetCurrentMachineDef(m);
  EXPECT_FALSE(IsLegacyLatheZeroConfiguration());
}

// Only an interactive run is checked: a script's or a silent run goes past the refused lathe.
TEST_F(PostCompatibility, ScriptAndSilentRunsAreNotChecked) {
  InstallMachineTableServices();
  SetCurrentMachineDef(LatheWithRotary(90.0));
  const struct {
    bool script;
    int32_t silent;
    bool checked;
  } cases[] = {{false, 0, true}, {true, 0, false}, {false, 1, false}};
  for (const auto& c : cases) {
    posttest::StartPostingTest();
    SetScriptRunning(c.script);
    qvi_SetSilent(c.silent);
    OSKClearMessageBoxLog();
    auto settings = std::make_shared<PostingSettings>();
    settings->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
    // No output file: a run that gets past the check stops at its output instead.
    EXPECT_FALSE(InitPost(settings, true));
    bool lathe = false;
    for (const auto& box : OSKMessageBoxLog()) lathe |= box.text.find("rotary zero angle") != std::string::npos;
    EXPECT_EQ(lathe, c.checked) << c.script << c.silent;
    SetScriptRunning(false);
    qvi_SetSilent(0);
    posttest::EndPostingTest();
  }
}

}  // namespace
