// End-to-end runs of the built program in a private home: the files a run leaves, the settings
// reset, several instances, broken installations and the resource compiler mode.
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "app/instance_socket.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ReadText;
using RunResult = programrun::ProgramRun;

// Gives each test its own folder tree under the system's temporary folder and runs the real
// program against it, so no test sees another's files or the user's settings. The folder members
// end in a slash, so a file name is simply appended; binary_ is a file path and does not.
class E2eTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X characters in place, which is why it gets the string's own writable
  // buffer. Its null result stops here with root_ still empty, and nothing below is created.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-e2e-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    root_ = std::string(made) + "/";
    home_ = root_ + "home/";
    config_ = home_ + ".config/";
    runtime_ = root_ + "run/";
    fs::create_directories(config_);
    fs::create_directories(runtime_);
    // create_directories leaves the mode to the umask. The XDG specification wants a runtime
    // directory that only its owner can enter, so the mode is set explicitly.
    chmod(runtime_.c_str(), 0700);
    // user_ and temp_ are only worked out here, not created: a test that finds them on disk knows
    // that the program, or the test itself, made them.
    user_ = config_ + "korvanex/";
    temp_ = runtime_ + "korvanex/_Temp/";
    binary_ = KV_PROGRAM_BINARY;
  }

  void TearDown() override {
    // The error code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs the program with the private home; the rest of the environment is kept.
  // whileRunning, when given, is called with the process while it runs.
  RunResult RunProgram(const std::vector<std::string>& args,
                       const std::function<void(pid_t)>& whileRunning = {}) {
    // binary_ is read at the call, so a test that has called CopyInstallation runs the copy from
    // then on.
    return programrun::RunProgram(binary_, args, {root_, home_, config_, runtime_}, whileRunning);
  }

  // A copy of the built installation that a test may damage: the program and its own file in
  // <root>/inst/share/korvanex/, the program files in <root>/inst/share/Res/.
  void CopyInstallation() {
    // The Res folder is a sibling of the program's folder: for a program at
    // share/korvanex/korvanex, built is share/korvanex and the files come from share/Res. The copy
    // keeps this layout. binary_ may change only at the end, since both sources are derived from
    // it.
    const fs::path built = fs::path(binary_).parent_path();
    const std::string program = root_ + "inst/share/korvanex/";
    res_ = root_ + "inst/share/Res/";
    fs::create_directories(program);
    fs::copy(built, program, fs::copy_options::recursive);
    fs::copy(built.parent_path() / "Res", res_, fs::copy_options::recursive);
    binary_ = program + "korvanex";
  }

  // Names the folders directly inside temp_; plain files are left out. When temp_ does not exist
  // the iterator sets ec and starts at its end, so the result is empty, the same as for an
  // existing folder with nothing in it.
  std::vector<std::string> WorkingFolders() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(temp_, ec))
      if (e.is_directory()) names.push_back(e.path().filename().string());
    return names;
  }

  // Expects the four settings files, and in lumenar.inf nine lines in three groups of three, each
  // opened by its label at index 0, 3 and 6. The other six lines are not compared. The size has to
  // be asserted before the indexing; a failed assertion leaves only this helper, and the calling
  // test goes on.
  void ExpectSettingsLeft() {
    for (const char* name : {"sysdef.rsc", "user_prefs.rsc", "defaults.rsc", "lumenar.inf"})
      EXPECT_TRUE(fs::is_regular_file(user_ + name)) << name;
    std::vector<std::string> info = Lines(ReadText(user_ + "lumenar.inf"));
    ASSERT_EQ(info.size(), 9u);
    EXPECT_EQ(info[0], "Info Version");
    EXPECT_EQ(info[3], "Lumenar Version");
    EXPECT_EQ(info[6], "Part Version");
  }

  std::string root_, home_, config_, runtime_, user_, temp_, binary_, res_;
};

// Holds a working folder's lock the way a running instance does.
class HeldLock {
 public:
  // The lock belongs to this open of the file, so the program's own open of the same file
  // conflicts with it although the test holds it. LOCK_NB turns a lock that is already taken into
  // a failure instead of a hang. The file is created when absent, but its folder must exist.
  explicit HeldLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { Release(); }
  // Closing the descriptor gives up the lock without an explicit unlock. The -1 lets a test
  // release early and the destructor call this again without closing a descriptor number that may
  // since belong to something else.
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A visible run waits in its event loop; asked from outside it is ready, and a termination
// signal ends it through its quit request with the same shutdown as a hidden run.
TEST_F(E2eTest, VisibleRunAnswersItsSocketAndQuitsOnTermination) {
  // Declared outside the callback, which fills it by reference, so that the result can be checked
  // after the run has ended.
  std::string answer;
  RunResult run = RunProgram({}, [&](pid_t pid) {
    // The socket's name contains the process id, so it can only be built once the program is
    // running.
    const std::string socket =
        runtime_ + "korvanex/instance-" + std::to_string(pid) + ".sock";
    // Start-up takes its time; the socket answers from early on, "1" once it has ended.
    for (int i = 0; i < 3000 && answer != "1"; ++i) {
      // Up to 3000 tries with 10 ms between them allow about 30 seconds, plus the time of the
      // queries. The first "1" ends the wait without another sleep.
      answer = QueryInstanceSocket(socket, "LMNRM_GETREADYSTATUS");
      if (answer != "1") usleep(10000);
    }
    // Sent whether or not the program became ready: a run that never answers is ended too, and the
    // check of the answer below reports it.
    kill(pid, SIGTERM);
  });
  EXPECT_EQ(answer, "1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The default action of SIGTERM would end the process on the spot. The settings files and the
  // removed working folder are the evidence that the regular shutdown ran.
  ExpectSettingsLeft();
  EXPECT_TRUE(WorkingFolders().empty()) << run.output;
  for (const auto& e : fs::directory_iterator(runtime_ + "korvanex/"))
    EXPECT_EQ(e.path().extension(), "") << e.path();  // the socket went with the run
}

TEST_F(E2eTest, HiddenRunLeavesTheSettingsAndNoWorkingFolder) {
  RunResult run = RunProgram({"-h", "-p", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ExpectSettingsLeft();
  EXPECT_TRUE(WorkingFolders().empty()) << run.output;

  // The next run starts from what this one left and leaves it in place.
  const auto before = fs::last_write_time(user_ + "sysdef.rsc");
  run = RunProgram({"-h", "-p", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ExpectSettingsLeft();
  // Not older, rather than newer: the second run may rewrite the file or leave it untouched. A
  // file that has gone missing makes last_write_time throw, which also fails the test.
  EXPECT_GE(fs::last_write_time(user_ + "sysdef.rsc"), before);
  EXPECT_TRUE(WorkingFolders().empty());
}

// Settings of a run before a reset: files, a folder and keys of the settings store.
class ResetTest : public E2eTest {
 protected:
  // The base set-up comes first because it fills in user_ and config_, which everything below
  // uses.
  void SetUp() override {
    E2eTest::SetUp();
    fs::create_directories(user_ + "DisplayPreferences/views");
    // Each stream is a temporary, closed at the end of its statement, so the text is on disk
    // before the program starts. The short words serve as markers: a file that still holds its
    // word was neither deleted nor rewritten.
    std::ofstream(user_ + "UIState.dat") << "columns";
    std::ofstream(user_ + "sysdef.rsc") << "settings";
    std::ofstream(user_ + "user_prefs.rsc") << "prefs";
    std::ofstream(user_ + "DisplayPreferences/views/a.dat") << "view";
    // The settings store of the private home.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied before setenv, which may invalidate the pointer getenv returned.
    // hadConfig_ keeps a variable that was unset apart from one that was set but empty.
    savedConfig_ = old ? old : "";
    hadConfig_ = old != nullptr;
    // This changes the test process itself, so that the Settings calls made here use the store in
    // the private config folder.
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    // Three places with different fates under reset A: a key with the version in its name and one
    // without it, both below "Software\Marsk", must go, while "Software\Other" must stay.
    ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\Korvanex_6_0\\Window", "Left", 10),
              SettingsStatus::ok);
    ASSERT_EQ(SettingsWriteString("Software\\Marsk\\Korvanex", "Usage", "yes"), SettingsStatus::ok);
    ASSERT_EQ(SettingsWriteString("Software\\Other", "Keep", "me"), SettingsStatus::ok);
  }
  // The environment is shared by the whole test process, so the variable is put back, or removed
  // again, before later tests run.
  void TearDown() override {
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    E2eTest::TearDown();
  }
  std::string savedConfig_;
  bool hadConfig_ = false;
};

TEST_F(ResetTest, ResetADeletesTheSettingsAndSaysSo) {
  // The letter is given in lower case here and in upper case in the next test.
  RunResult run = RunProgram({"-reset", "a"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Settings for Version 6.0 have been reset to their manufacturer defaults."),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(user_ + "UIState.dat"));
  EXPECT_FALSE(fs::exists(user_ + "sysdef.rsc"));
  EXPECT_FALSE(fs::exists(user_ + "DisplayPreferences"));
  // The reset is selective: user_prefs.rsc stays although sysdef.rsc in the same folder goes.
  EXPECT_TRUE(fs::exists(user_ + "user_prefs.rsc"));
  // Every key below "Software\Marsk" goes.
  EXPECT_TRUE(SettingsListSubkeys("Software\\Marsk").empty());
  EXPECT_FALSE(SettingsKeyExists("Software\\Marsk\\Korvanex_6_0\\Window"));
  // The last argument is the value returned when nothing is stored. A surviving entry would give
  // "yes" instead of "gone".
  EXPECT_EQ(SettingsReadString("Software\\Marsk\\Korvanex", "Usage", "gone"), "gone");
  EXPECT_EQ(SettingsReadString("Software\\Other", "Keep"), "me");
  // A reset ends the program: no run, no working folder.
  EXPECT_FALSE(fs::exists(user_ + "lumenar.inf"));
  EXPECT_TRUE(WorkingFolders().empty());
}

TEST_F(ResetTest, ResetBDeletesNothing) {
  RunResult run = RunProgram({"-reset", "B"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("have been reset"), std::string::npos) << run.output;
  EXPECT_EQ(ReadText(user_ + "UIState.dat"), "columns");
  EXPECT_EQ(ReadText(user_ + "sysdef.rsc"), "settings");
  EXPECT_TRUE(fs::exists(user_ + "DisplayPreferences/views/a.dat"));
  // The fallback 0 differs from the stored 10, so reading 10 shows that the value itself survived.
  EXPECT_EQ(SettingsReadInt("Software\\Marsk\\Korvanex_6_0\\Window", "Left", 0), 10);
  // The program also ends without a start-up when the choice deletes nothing.
  EXPECT_FALSE(fs::exists(user_ + "lumenar.inf"));
}

TEST_F(E2eTest, ASecondInstanceLeavesTheFirstOnesWorkingFolder) {
  // 4242 stands for a live instance, its lock file held by this process; 4343 stands for a crashed
  // one, with a copy of the settings but no lock. Each folder has to exist before a file is opened
  // in it.
  fs::create_directories(temp_ + "4242");
  std::ofstream(temp_ + "4242/sysdef.rsc") << "first instance's settings";
  HeldLock first(temp_ + "4242/korvanex.lock");
  fs::create_directories(temp_ + "4343");
  std::ofstream(temp_ + "4343/sysdef.rsc") << "a crashed run's copy";

  RunResult run = RunProgram({"-h", "-p", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadText(temp_ + "4242/sysdef.rsc"), "first instance's settings");
  // The two are 4242 and 4343. While the first instance holds its lock, the run leaves even the
  // crashed run's folder alone.
  EXPECT_EQ(WorkingFolders().size(), 2u) << "the second run removed only its own folder";
  ExpectSettingsLeft();

  // Once the first instance has ended, the next run clears what the ended runs left.
  first.Release();
  // With the lock free, the same command removes both older folders as well as its own, so the
  // count goes from 2 to 0.
  run = RunProgram({"-h", "-p", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(WorkingFolders().empty());
}

TEST_F(E2eTest, OnlyAnOldLanguageFileFailsStartUp) {
  // The test edits a resource file, so it works on a copy; the built installation is shared with
  // the other tests.
  CopyInstallation();
  const std::string loc = res_ + "english.LOC";
  int16_t ref = openresfile(loc.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  // Get1Resource searches the current file only, so the opened file is made current first.
  UseResFile(ref);
  Handle jver = Get1Resource(FourCC("jver"), 0);
  ASSERT_NE(jver, nullptr);
  // The old value is checked so that the change to '1' is known to be a real step back, not a
  // rewrite of what was there.
  ASSERT_EQ((*jver)[0], '2');
  (*jver)[0] = '1';
  // Without this mark the edited byte would stay in memory and closing the file would not write
  // it. The close has to come before the run, which reads the file from disk.
  ChangedResource(jver);
  CloseResFile(ref);

  RunResult run = RunProgram({"-h", "-p", "none"});
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("You have no current language resource file."), std::string::npos)
      << run.output;
  EXPECT_TRUE(WorkingFolders().empty()) << "a failed start still removes its working folder";
}

TEST_F(E2eTest, MissingFlavourFileAlertsAndStartUpGoesOn) {
  CopyInstallation();
  fs::remove(res_ + "lumenar.flv");
  RunResult run = RunProgram({"-h", "-p", "none"});
  // Unlike an old language file, a missing flavour file only produces a message: the exit code
  // stays 0 and the settings are written as usual.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("The flavour resource file (.FLV) is missing"), std::string::npos)
      << run.output;
  ExpectSettingsLeft();
}

TEST_F(E2eTest, CompileModeCompilesAFolder) {
  const std::string src = root_ + "src/";
  fs::create_directories(src);
  // A string list with id 200 and two entries, in the layout of a resource source file. The second
  // source holds a single byte, 50.
  std::ofstream(src + "a.r") << "resource 'STR#' (200, \"Words\") {\n"
                                "\t{\t/* array StringArray: 2 elements */\n"
                                "\t\t/* [1] */\n\t\t\"alpha\",\n"
                                "\t\t/* [2] */\n\t\t\"beta\"\n\t}\n};\n";
  std::ofstream(src + "b.r") << "resource 'jver' (0) {\n\t50\n};\n";
  // Only the output file is named; the sources are the .r files lying in the same folder. There
  // are two of them with one resource each, hence the 2 in the message.
  RunResult run = RunProgram({"-r", src + "out.rsc"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Compilation of 2 resources into"), std::string::npos) << run.output;
  int16_t ref = openresfile((src + "out.rsc").c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  UseResFile(ref);
  char text[256];
  // String numbers start at 1, so item 2 of list 200 is "beta".
  ASSERT_EQ(get1indstring(text, 200, 2), noErr);
  EXPECT_STREQ(text, "beta");
  CloseResFile(ref);
  // A compile never runs a start-up: no settings are made.
  EXPECT_FALSE(fs::exists(user_ + "sysdef.rsc"));

  // The third source joins the two good ones, and its one bad line is enough to make the whole
  // compile fail.
  std::ofstream(src + "c.r") << "garbage first line\n";
  run = RunProgram({"-r", src + "out.rsc"});
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Expected 'resource' or 'data'"), std::string::npos) << run.output;
}

// ---- The compiled resource files hold what start-up reads ----

class InstalledResources : public ::testing::Test {
 protected:
  // Closes whatever Open left open, so that the next test starts with no resource file of this
  // one.
  void TearDown() override { zmk_close_all_resfiles(); }
  // Opens a file of the built installation read-only and makes it current for the Get1 calls. For
  // a program at share/korvanex/korvanex, relative starts at share, as in "Res/english.LOC". The
  // function returns a value, so it cannot use ASSERT; callers assert that the result is above 0
  // before they go on.
  int16_t Open(const std::string& relative) {
    const fs::path share = fs::path(KV_PROGRAM_BINARY).parent_path().parent_path();
    int16_t ref = openresfile((share / relative).c_str(), fsRdPerm);
    EXPECT_GT(ref, 0) << relative;
    if (ref > 0) UseResFile(ref);
    return ref;
  }
};

TEST_F(InstalledResources, ProgramFileNamesItsFiles) {
  ASSERT_GT(Open("korvanex/kvmain.rsc"), 0);
  const char* names[] = {"prompt.rsc", "spprompt.rsc", "tooltip.rsc", "defaults.rsc"};
  // The strings count from 1 and the array from 0: item 1 of list 128 is compared with names[0].
  for (int16_t i = 1; i <= 4; ++i) {
    char text[256];
    ASSERT_EQ(get1indstring(text, 128, i), noErr);
    EXPECT_STREQ(text, names[i - 1]);
  }
}

TEST_F(InstalledResources, VersionRecordsPassTheirChecks) {
  struct File {
    const char* path;
    ResType type;
    uint8_t value;
  };
  // The language version is the character '2', stored as byte 50, while the other three are plain
  // numbers.
  const File files[] = {{"Res/english.LOC", FourCC("jver"), '2'},
                        {"Res/wizard.qwz", FourCC("wver"), 1},
                        {"Res/lumenar.flv", FourCC("fver"), 26},
                        {"Res/exchange.xch", FourCC("ever"), 17}};
  for (const File& f : files) {
    ASSERT_GT(Open(f.path), 0);
    Handle h = Get1Resource(f.type, 0);
    ASSERT_NE(h, nullptr) << f.path;
    // Exactly one byte is expected, and this is settled before that byte is read.
    ASSERT_EQ(GetHandleSize(h), 1) << f.path;
    EXPECT_EQ(uint8_t((*h)[0]), f.value) << f.path;
  }
}

TEST_F(InstalledResources, TheWizardFileHoldsTheThreeStringListsOfTheWizardTexts) {
  ASSERT_GT(Open("Res/wizard.qwz"), 0);
  for (int16_t id = 0; id <= 2; ++id) {
    Handle h = Get1Resource(FourCC("STR#"), id);
    ASSERT_NE(h, nullptr) << id;
    ASSERT_GE(GetHandleSize(h), 2) << id;  // a count, then its strings
  }
}

// The holder texts: a name for every front-holder type (0 to 8, and 9 for none) and for every
// back-end kind (0 to 32), and the holder label.
TEST_F(InstalledResources, HolderTextsNameEveryFrontHolderTypeAndBackEndKind) {
  ASSERT_GT(Open("Res/english.LOC"), 0);
  char text[256];
  // A code's text is the item one above it. List 152 needs 10 items: type 0 is item 1, type 8 is
  // item 9 and none is item 10. List 153 needs 33, for kinds 0 to 32.
  for (auto [list, count] : {std::pair{152, 10}, {153, 33}}) {
    for (int16_t item = 1; item <= count; ++item) {
      ASSERT_EQ(get1indstring(text, int16_t(list), item), noErr) << list << " " << item;
      EXPECT_GT(std::strlen(text), 0u) << list << " " << item;
    }
  }
  ASSERT_EQ(get1indstring(text, 154, 1), noErr);
  EXPECT_GT(std::strlen(text), 0u);
}

TEST_F(InstalledResources, LatheDialogsHoldTheirItemsOfTheRightKind) {
  ASSERT_GT(Open("Res/english.LOC"), 0);
  // Check boxes, radio buttons and push buttons are all control items, told apart by the control
  // type added to ctrlItem. The other three kinds stand alone.
  constexpr uint8_t kEdit = editText, kCheck = ctrlItem | chkCtrl, kRadio = ctrlItem | radCtrl,
                    kUser = userItem, kStatic = statText, kButton = ctrlItem | btnCtrl;
  struct Items {
    uint8_t kind;
    std::vector<int16_t> items;
  };
  struct Dialog {
    int16_t id;
    std::vector<Items> kinds;
  };
  // Item numbers grouped by the kind each must have. Numbers not listed here are not checked, so
  // an item may be absent from the table without failing the test.
  const Dialog dialogs[] = {
      {142, {{kCheck, {1, 2, 4, 49, 66, 68, 69, 70, 72, 73, 74, 75, 79, 84, 91, 92, 100, 114}},
             {kRadio, {5, 6, 7, 89, 24, 25, 26, 109, 61, 62}},
             {kEdit, {8, 10, 12, 14, 16, 18, 87, 27, 112, 31, 36, 39, 43, 46, 51, 54, 57, 63, 93, 96, 101, 105}},
             {kUser, {50, 71, 85}},
             {kStatic, {60, 86, 90, 99, 108}},
             {kButton, {82, 83, 98}}}},
      {143, {{kRadio, {1, 2, 4, 5, 6, 7, 61, 62, 63, 94, 95}},
             {kCheck, {10, 64, 72, 73, 75, 87, 89, 90}},
             {kEdit, {8, 12, 14, 16, 18, 20, 22, 24, 26, 35, 38, 42, 45, 48, 51, 54, 57, 65, 68, 77, 91, 96}},
             {kUser, {33, 74, 85}},
             {kStatic, {29, 30, 86, 88}},
             {kButton, {84}}}},
      {140, {{kRadio, {1, 2, 3, 4, 5, 6, 60, 61}},
             {kCheck, {7, 51, 53, 74}},
             {kEdit, {10, 12, 14, 16, 18, 20, 25, 28, 31, 34, 37, 40, 43, 48, 64, 66, 68, 70}},
             {kUser, {8, 52, 54, 72}},
             {kStatic, {47}},
             {kButton, {39, 42}}}},
      {145, {{kEdit, {1, 4, 8, 11, 15}}, {kCheck, {14, 18}}, {kUser, {7}}}},
      {201, {{kEdit, {2, 4, 6, 8, 12, 14}}, {kStatic, {13, 15, 16, 17}}}},
  };
  for (const Dialog& d : dialogs) {
    Handle dlog = Get1Resource(FourCC("DLOG"), d.id);
    ASSERT_NE(dlog, nullptr) << d.id;
    DlogRecord rec;
    ASSERT_EQ(DecodeDlog(*dlog, size_t(GetHandleSize(dlog)), &rec), noErr) << d.id;
    // The dialog record names its item list by id. This check makes the DITL fetched below, under
    // the dialog's own id, the list the dialog really uses.
    EXPECT_EQ(rec.itemsID, d.id);
    Handle ditl = Get1Resource(FourCC("DITL"), d.id);
    ASSERT_NE(ditl, nullptr) << d.id;
    DitlRecord list;
    ASSERT_EQ(DecodeDitl(*ditl, size_t(GetHandleSize(ditl)), &list), noErr) << d.id;
    for (const Items& k : d.kinds) {
      for (int16_t item : k.items) {
        // Items count from 1, so item 1 is element 0 and the highest valid item equals the size.
        // The assertion protects the indexing on the next line.
        ASSERT_LE(size_t(item), list.items.size()) << d.id << " item " << item;
        // The disable flag is masked out: a disabled item of the right kind passes.
        EXPECT_EQ(list.items[size_t(item) - 1].kind & ~itemDisable, k.kind) << d.id << " item " << item;
      }
    }
  }
  // The texts and menus the dialogs read.
  char text[256];
  for (auto [list, item] : {std::pair{18, 7}, {22, 3}, {22, 4}, {154, 2}, {5, 2}, {5, 13}, {25, 3}}) {
    ASSERT_EQ(get1indstring(text, int16_t(list), int16_t(item)), noErr) << list << " " << item;
    EXPECT_GT(std::strlen(text), 0u) << list << " " << item;
  }
  // The counts are minimums, so a menu may hold more entries than given here.
  for (auto [id, count] : {std::pair{104, 19}, {327, 1}}) {
    Handle h = Get1Resource(FourCC("MENU"), int16_t(id));
    ASSERT_NE(h, nullptr) << id;
    MenuRecord m;
    ASSERT_EQ(DecodeMenu(*h, size_t(GetHandleSize(h)), &m), noErr) << id;
    EXPECT_GE(m.items.size(), size_t(count)) << id;
  }
  // The drill-cycle and coolant menus hold no entries of their own: the dialogs append the
  // current machine's.
  for (int16_t id : {33, 34}) {
    Handle h = Get1Resource(FourCC("MENU"), id);
    ASSERT_NE(h, nullptr) << id;
    MenuRecord m;
    ASSERT_EQ(DecodeMenu(*h, size_t(GetHandleSize(h)), &m), noErr) << id;
    EXPECT_TRUE(m.items.empty()) << id;
  }
}

TEST_F(InstalledResources, LanguageFileHasTheStartUpAlertsAndMenus) {
  ASSERT_GT(Open("Res/english.LOC"), 0);
  char text[256];
  // Eleven characters is the shortest text that passes, which rules out an empty or stub entry.
  for (int16_t item : {16, 17, 18, 20, 21, 22, 34, 43, 81}) {
    ASSERT_EQ(get1indstring(text, 911, item), noErr) << item;
    EXPECT_GT(std::strlen(text), 10u) << item;
  }
  ASSERT_EQ(get1indstring(text, 6, 102), noErr);
  EXPECT_GT(std::strlen(text), 0u);
  for (int16_t item : {4, 5, 6}) {
    ASSERT_EQ(get1indstring(text, 0, item), noErr);
    // Items 4 and 5 may have at most 29 characters and item 6 at most 11, which leaves room for a
    // closing zero in 30 and 12 bytes.
    EXPECT_LT(std::strlen(text), item == 6 ? 12u : 30u) << "fits the part record";
  }

  // Every menu of the bar and every submenu decodes; a table has one command per item, then 0.
  for (int16_t id : {2, 3, 4, 5, 37, 128, 320, 13, 12, 500, 16, 51, 20, 19, 64, 200, 201, 209,
                     202, 203, 204, 205, 206, 207, 138, 208, 210}) {
    Handle h = Get1Resource(FourCC("MENU"), id);
    ASSERT_NE(h, nullptr) << id;
    MenuRecord m;
    ASSERT_EQ(DecodeMenu(*h, size_t(GetHandleSize(h)), &m), noErr) << id;
    EXPECT_EQ(m.menuID, id);
    EXPECT_FALSE(m.title.empty()) << id;
    Handle table = Get1Resource(FourCC("MEFU"), id);
    // A command table is optional: a menu without one is only checked for its own record.
    if (!table) continue;
    // Each command takes four bytes. A menu of 13 items therefore needs 14 entries, or 56 bytes,
    // the last being the closing 0.
    const size_t n = size_t(GetHandleSize(table)) / 4;
    ASSERT_EQ(n, m.items.size() + 1) << id;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*table);
    for (size_t i = 0; i < n; ++i) {
      // The bytes are put together lowest first, so the result does not depend on the machine's
      // byte order: 16, 0, 0, 0 gives 16. A 0 before the last entry would look like the end of the
      // table, so it fails.
      const int32_t v = int32_t(uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 |
                                uint32_t(p[4 * i + 2]) << 16 | uint32_t(p[4 * i + 3]) << 24);
      if (i + 1 < n)
        EXPECT_NE(v, 0) << "menu " << id << " item " << i + 1;
      else
        EXPECT_EQ(v, 0) << "menu " << id;
    }
  }
  // Item 14 of the View menu is the one checked at start; the hierarchical items name their
  // submenus.
  Handle view = Get1Resource(FourCC("MENU"), 4);
  MenuRecord m;
  ASSERT_EQ(DecodeMenu(*view, size_t(GetHandleSize(view)), &m), noErr);
  // Item 14 is element 13, so the menu must have at least 14 entries for it to exist.
  ASSERT_GE(m.items.size(), 14u);
  Handle file = Get1Resource(FourCC("MENU"), 2);
  ASSERT_EQ(DecodeMenu(*file, size_t(GetHandleSize(file)), &m), noErr);
  // With this key, an item's mark is not a check mark but the id of its submenu. The third File
  // item leads to menu 209, which is among the ids decoded above.
  EXPECT_EQ(m.items[2].key, kHierMenuKey);
  EXPECT_EQ(m.items[2].mark, 209);
  // The Windows menu ends in the Window submenu; its park item's two captions are strings 52
  // (everything parked) and 53 of list 5.
  Handle windows = Get1Resource(FourCC("MENU"), 13);
  ASSERT_EQ(DecodeMenu(*windows, size_t(GetHandleSize(windows)), &m), noErr);
  // The count is exact because the next lines rely on which item comes last; its submenu, 210, is
  // also in the list above.
  ASSERT_EQ(m.items.size(), 13u);
  EXPECT_EQ(m.items.back().key, kHierMenuKey);
  EXPECT_EQ(m.items.back().mark, 210);
  for (int16_t item : {52, 53}) {
    ASSERT_EQ(get1indstring(text, 5, item), noErr) << item;
    EXPECT_GT(std::strlen(text), 0u) << item;
  }
}

}  // namespace
