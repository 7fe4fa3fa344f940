/*
 * Exercises start-up and exit file handling on real folders: resource files are checked by version
 * and opened in slots, settings travel to a per-run working folder and back, other runs are
 * recognised by held locks, and the default part record is created, repaired and rewritten. Many
 * tests build an installation, change one thing in it, call OpenResourceFiles and then read
 * refnums, the collected alerts and the files on disk. Whatever a test plants must be there before
 * that call, and changes reach the user's folder only through CopyBackWorkingCopies. The refnums
 * and the start-up state are globals, so tests that open files by hand close them again.
 */
#include "app/start_files.h"

#include "app/globals.h"
#include "app/start_placeholders.h"
#include "app/tests/start_fixture.h"
#include "app/ui_state_wiring.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "plugins/internal/part_utilities_hooks.h"
#include "plugins/internal/qvi.h"
#include "post/run/posting_bridge.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace kvtest;

// ---- Version checks ----

struct VersionCase {
  // Ends up in the generated test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Takes no file argument: it looks in the current resource file, so the test must select one
  // first.
  bool (*check)();
  ResType type;
  // The accepted first byte. For the language file it is the character '2' (byte 50); the other
  // cases use plain numbers.
  uint8_t good;
};

// googletest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes, pointers included.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionCheckTest : public StartFilesTest,
                         public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, FirstByteOfRecordZeroDecides) {
  const VersionCase& c = GetParam();
  const ResType type = c.type;
  struct Variant {
    std::vector<Res> resources;
    bool expected;
  };
  // With the flavour's 26: the bytes 26, 7 pass because nothing after the first byte is compared;
  // 27 fails, since a newer version is refused as well as an older one; 26 under id 1 fails; a
  // record of no bytes and a file of no resources fail too.
  const Variant variants[] = {
      {{{type, 0, {c.good, 7}}}, true},
      {{{type, 0, {uint8_t(c.good + 1)}}}, false},
      {{{type, 1, {c.good}}}, false},  // only id 0 counts
      {{{type, 0, {}}}, false},        // empty record
      {{}, false},
  };
  for (const Variant& v : variants) {
    // Each round rewrites the same v.rsc, which is why the round before must have closed it.
    MakeResFile(res_ + "v.rsc", v.resources);
    int16_t ref = openresfile((res_ + "v.rsc").c_str(), fsRdPerm);
    ASSERT_GT(ref, 0);
    UseResFile(ref);
    EXPECT_EQ(c.check(), v.expected) << c.name;
    CloseResFile(ref);
  }
}

// The generator at the end replaces the numeric suffix by the case's name, so a failure reads
// .../flavour and not .../2.
INSTANTIATE_TEST_SUITE_P(
    All, VersionCheckTest,
    ::testing::Values(VersionCase{"language", CheckLanguageVersion, FourCC("jver"), '2'},
                      VersionCase{"wizard", CheckWizardVersion, FourCC("wver"), 1},
                      VersionCase{"flavour", CheckFlavourVersion, FourCC("fver"), 26},
                      VersionCase{"exchange", CheckExchangeVersion, FourCC("ever"), 17}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The whole opening ----

TEST_F(StartFilesTest, OpensEveryFileInItsSlotAndPreparesWorkingCopies) {
  MakeFullInstallation();
  ASSERT_TRUE(OpenResourceFiles());
  EXPECT_TRUE(AlertTexts().empty());
  for (int slot : {kLanguageFileSlot, kWizardFileSlot, kPromptFileSlot, kFlavourFileSlot,
                   kExchangeFileSlot, kStatusPromptFileSlot, kTooltipFileSlot, kImagesFileSlot,
                   kBranchesFileSlot}) {
    EXPECT_GT(GetProgramFileRef(slot), 0) << slot;
    // Without the resource editor the program's files are read-only.
    EXPECT_FALSE(IsProgramFileWritable(slot)) << slot;
  }
  // Slot 1 is not one of the nine opened above; -1 marks a slot without a file.
  EXPECT_EQ(GetProgramFileRef(1), -1);
  EXPECT_GT(GetOptionFileRef(), 0);
  EXPECT_TRUE(WasFlavourFileFound());
  // The refnums repeat the slots' references: both name the same open file, not a second opening
  // of it.
  EXPECT_EQ(refnums.lumStrRefNum, GetProgramFileRef(kLanguageFileSlot));
  EXPECT_EQ(refnums.flavorRefNum, GetProgramFileRef(kFlavourFileSlot));
  EXPECT_EQ(refnums.wizardRefNum, GetProgramFileRef(kWizardFileSlot));
  EXPECT_EQ(refnums.promptRefNum, GetProgramFileRef(kPromptFileSlot));
  EXPECT_EQ(refnums.exchangeRefNum, GetProgramFileRef(kExchangeFileSlot));
  EXPECT_EQ(gTextFileRefs.branches, GetProgramFileRef(kBranchesFileSlot));
  EXPECT_EQ(gTextFileRefs.statusPrompt, GetProgramFileRef(kStatusPromptFileSlot));
  EXPECT_EQ(std::string(GetDefaultPostLocation()), program_ + "Post");

  // Working copies of the settings and the defaults are open read-write in the working folder.
  const std::string work = WorkingFolder();
  // Only the path down to _Temp/ is compared, as the folder below it belongs to this one run.
  EXPECT_NE(work.find(root_ + "run/korvanex/_Temp/"), std::string::npos) << work;
  for (const char* name : {"sysdef.rsc", "user_prefs.rsc", "defaults.rsc"})
    EXPECT_TRUE(fs::exists(work + name)) << name;
  // These three refer to the working copies, so writes through them leave the user's folder alone
  // until the copies are taken back.
  EXPECT_GT(refnums.defaultRefNum, 0);
  EXPECT_GT(refnums.userDefaultsRefNum, 0);
  EXPECT_GT(refnums.prefsRefNum, 0);
  // The user's folder is not written before the exit.
  EXPECT_FALSE(fs::exists(user_ + "sysdef.rsc"));
  // The program folder and the program's file are current again.
  EXPECT_EQ(CurResFile(), refnums.appRefNum);
}

TEST_F(StartFilesTest, LanguageFileOfAnOldVersionIsSkipped) {
  MakeFullInstallation();
  fs::remove(res_ + "english.LOC");
  MakeLanguage("a_old.LOC", '1');
  // Only the newer file carries this string (length byte 3, then "new"), so finding it below tells
  // which file was opened. The two names also cover both spellings of the extension.
  MakeLanguage("b_new.loc", '2', {{FourCC("STR "), 5, {3, 'n', 'e', 'w'}}});
  ASSERT_TRUE(OpenResourceFiles());
  int16_t language = GetProgramFileRef(kLanguageFileSlot);
  ASSERT_GT(language, 0);
  UseResFile(language);
  EXPECT_NE(Get1Resource(FourCC("STR "), 5), nullptr) << "the newer file is the language file";
}

TEST_F(StartFilesTest, NoUsableLanguageFileFailsWithItsAlert) {
  MakeFullInstallation();
  fs::remove(res_ + "english.LOC");
  // The file is present under its usual name but has version '1', so the alert and the failure
  // come from the version check and not from an absent file.
  MakeLanguage("english.LOC", '1');
  EXPECT_FALSE(OpenResourceFiles());
  ASSERT_EQ(AlertTexts().size(), 1u);
  EXPECT_EQ(AlertTexts()[0], "You have no current language resource file.");
  EXPECT_EQ(GetProgramFileRef(kLanguageFileSlot), -1);
}

TEST_F(StartFilesTest, MissingFlavourAlertsAndTheLanguageFileStandsIn) {
  MakeFullInstallation();
  fs::remove(res_ + "lumenar.flv");
  MakeResFile(res_ + "other.FLV", {VersionByte("fver", 25)});  // wrong version: not taken
  ASSERT_TRUE(OpenResourceFiles());
  ASSERT_EQ(AlertTexts().size(), 1u);
  EXPECT_EQ(AlertTexts()[0], "flavour missing");
  EXPECT_FALSE(WasFlavourFileFound());
  EXPECT_EQ(GetProgramFileRef(kFlavourFileSlot), -1);
  // The slot stays at -1 while the refnum falls back to the language file. Code that reads flavour
  // resources can go through the refnum; code that asks whether a flavour file was opened must
  // not.
  EXPECT_EQ(refnums.flavorRefNum, refnums.lumStrRefNum);
}

TEST_F(StartFilesTest, MissingNamedFilesAlertInTableOrderAndStartUpGoesOn) {
  MakeFullInstallation();
  for (const char* name : {"prompt.rsc", "spprompt.rsc", "tooltip.rsc"}) fs::remove(res_ + name);
  ASSERT_TRUE(OpenResourceFiles());
  // The files were removed in the order prompt, status prompt, tooltip, yet the prompt's alert
  // comes last: the order is that of the start-up's own table.
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"status prompt missing", "tooltip missing",
                                                    "prompt missing"}));
  EXPECT_EQ(refnums.promptRefNum, -1);
}

TEST_F(StartFilesTest, NamesOutsideTheFolderAreNeverOpened) {
  MakeFullInstallation();
  // The installation's files are closed and the refnums cleared before the program's file is
  // written again with another list of names.
  zmk_close_all_resfiles();
  refnums = RefNums{};
  MakeProgramFile({"../share/Res/prompt.rsc", "spprompt.rsc", "tooltip.rsc", "defaults.rsc"});
  ASSERT_TRUE(OpenResourceFiles());
  EXPECT_EQ(GetProgramFileRef(kPromptFileSlot), -1);
  // The name with ".." is treated like a missing file: its alert appears, the slot stays empty and
  // start-up still succeeds. The other names raise no alert.
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"prompt missing"});
}

// ---- Working copies ----

TEST_F(StartFilesTest, SettingsGoToTheWorkingFolderAndComeBackAtExit) {
  MakeFullInstallation();
  fs::create_directories(user_);
  // This resource marks the file as the user's own; it must be found first in the working copy and
  // again in the user's folder after the exit.
  MakeResFile(user_ + "sysdef.rsc", {{FourCC("user"), 1, {1, 2, 3}}});
  ASSERT_TRUE(OpenResourceFiles());
  const std::string work = WorkingFolder();

  // The run's copy holds the user's settings; a change goes to the copy only.
  Handle old = Get1ResInFile(refnums.defaultRefNum, FourCC("user"), 1, true);
  ASSERT_NE(old, nullptr);
  Handle h = NewHandleClear(4);
  (*h)[0] = 42;
  ASSERT_EQ(AddResToFile(h, refnums.defaultRefNum, FourCC("new "), 7, ""), noErr);
  Handle p = NewHandleClear(2);
  ASSERT_EQ(AddResToFile(p, refnums.userDefaultsRefNum, FourCC("pref"), 1, ""), noErr);

  // Taking the copies back also closes and deletes them, so the refnum is -1 afterwards and must
  // not be used for further resource calls.
  CopyBackWorkingCopies();
  EXPECT_EQ(refnums.defaultRefNum, -1);
  EXPECT_FALSE(fs::exists(work + "sysdef.rsc"));
  EXPECT_FALSE(fs::exists(work + "user_prefs.rsc"));
  for (const char* name : {"sysdef.rsc", "user_prefs.rsc", "defaults.rsc"})
    EXPECT_TRUE(fs::exists(user_ + name)) << name;

  // Opened anew from the user's folder, so the 42 read below has really been written to disk and
  // is not left over from the closed copy.
  int16_t ref = openresfile((user_ + "sysdef.rsc").c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  UseResFile(ref);
  EXPECT_NE(Get1Resource(FourCC("user"), 1), nullptr);
  Handle back = Get1Resource(FourCC("new "), 7);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ((*back)[0], 42);
  CloseResFile(ref);

  EXPECT_TRUE(RemoveWorkingFolder(GetSystemSubfolderVol2(), GetSystemFolderVol2()));
  EXPECT_FALSE(fs::exists(work));
  EXPECT_FALSE(RemoveWorkingFolder(GetSystemSubfolderVol(), GetSystemFolderVol()));
}

TEST_F(StartFilesTest, UnreadableUserSettingsAreKeptAside) {
  MakeFullInstallation();
  fs::create_directories(user_);
  { std::ofstream(user_ + "sysdef.rsc") << "not a resource file"; }
  ASSERT_TRUE(OpenResourceFiles());
  // The text is kept unchanged under the added .bad ending, so a damaged file is not lost when the
  // run writes a good one under the old name.
  EXPECT_EQ(ReadText(user_ + "sysdef.rsc.bad"), "not a resource file");
  EXPECT_GT(refnums.defaultRefNum, 0);  // the run starts from an empty copy
  CopyBackWorkingCopies();
  EXPECT_TRUE(fs::exists(user_ + "sysdef.rsc"));
  EXPECT_EQ(ReadText(user_ + "sysdef.rsc.bad"), "not a resource file");
}

TEST_F(StartFilesTest, SecondaryInstancesNeverCopySettingsBack) {
  MakeFullInstallation();
  // The command line has to be set before the opening. With this switch the run still gets its
  // working copies, but the copy-back leaves the user's folder without them.
  OSKSetCommandLine("korvanex -minimarsk pipe");
  ASSERT_TRUE(OpenResourceFiles());
  CopyBackWorkingCopies();
  EXPECT_FALSE(fs::exists(user_ + "sysdef.rsc"));
  EXPECT_FALSE(fs::exists(user_ + "defaults.rsc"));
}

TEST_F(StartFilesTest, TableFilesAreSeededOnlyWhereMissing) {
  fs::create_directories(res_ + "Global");
  fs::create_directories(user_);
  // Four tables exist globally and two of them already in the user's folder, so two are seeded
  // (bhead.qtd and qvstats.sdf) and two keep the user's text.
  for (const char* name : {"e_ttbl.qtd", "bhead.qtd", "tapdata.sdf", "qvstats.sdf"})
    std::ofstream(res_ + "Global/" + name) << "global " << name;
  std::ofstream(user_ + "e_ttbl.qtd") << "mine";
  std::ofstream(user_ + "tapdata.sdf") << "my holders";
  // The source is read-only, as in an installed program. The seeded copy must not inherit that, or
  // the user's table could not be rewritten at the next exit.
  chmod((res_ + "Global/qvstats.sdf").c_str(), 0444);
  MakeFullInstallation();
  ASSERT_TRUE(OpenResourceFiles());
  EXPECT_EQ(ReadText(user_ + "e_ttbl.qtd"), "mine");
  EXPECT_EQ(ReadText(user_ + "bhead.qtd"), "global bhead.qtd");
  // This table has no global original either; nothing is made up for it.
  EXPECT_FALSE(fs::exists(user_ + "m_ttbl.qtd"));
  EXPECT_EQ(ReadText(user_ + "tapdata.sdf"), "my holders");
  EXPECT_EQ(ReadText(user_ + "qvstats.sdf"), "global qvstats.sdf");
  struct stat st{};
  ASSERT_EQ(stat((user_ + "qvstats.sdf").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // The tables travel with the run's working copies.
  const std::string work = WorkingFolder();
  EXPECT_EQ(ReadText(work + "e_ttbl.qtd"), "mine");
  std::ofstream(work + "e_ttbl.qtd") << "changed in the run";
  CopyBackWorkingCopies();
  EXPECT_EQ(ReadText(user_ + "e_ttbl.qtd"), "changed in the run");
}

TEST_F(StartFilesTest, PluginSetupIsSeededOnce) {
  std::ofstream(res_ + "plugin_setup.xml") << "<setup/>";
  chmod((res_ + "plugin_setup.xml").c_str(), 0444);
  fs::create_directories(user_);
  // Called directly, without OpenResourceFiles, so the user's folder had to be made by the test.
  SeedPluginSetup(GetSystemFolderVol());
  EXPECT_EQ(ReadText(user_ + "plugin_setup.xml"), "<setup/>");
  struct stat st{};
  ASSERT_EQ(stat((user_ + "plugin_setup.xml").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  std::ofstream(user_ + "plugin_setup.xml") << "mine";
  // The second call finds a file in place and must leave the user's edit alone.
  SeedPluginSetup(GetSystemFolderVol());
  EXPECT_EQ(ReadText(user_ + "plugin_setup.xml"), "mine");
}

// ---- Working folders of several instances ----

// Holds a lock file the way a running instance does.
class HeldLock {
 public:
  // flock belongs to the open file description, not to the process, so a lock taken here conflicts
  // with another open of the same file even in this test. That lets one process play two
  // instances. LOCK_NB makes a conflict fail at once instead of hanging the test.
  explicit HeldLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { Release(); }
  // Closing the only descriptor drops the lock but leaves the lock file on disk, as an ended run
  // does. The descriptor is set to -1 so that the destructor does not close it a second time.
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  // -1 while no lock is held.
  int fd_ = -1;
};

TEST_F(StartFilesTest, CleanTempFolderKeepsFoldersOfRunningInstances) {
  const std::string temp = root_ + "run/korvanex/_Temp/";
  // One folder for each state: 100 has a held lock, 200 a lock file nobody holds, 300 no lock file
  // at all. Only the first may survive the clean-up.
  for (const char* name : {"100", "200", "300"}) fs::create_directories(temp + name + "/sub");
  std::ofstream(temp + "100/korvanex.lock") << "1";
  std::ofstream(temp + "200/korvanex.lock") << "2";  // its run ended: nobody holds it
  std::ofstream(temp + "300/data.rsc") << "left by a crash before the lock";
  std::ofstream(temp + "loose.txt") << "stays";
  HeldLock running(temp + "100/korvanex.lock");

  EXPECT_TRUE(IsOtherInstanceRunning());
  char base[kZmkPathMax];
  GetWorkingFoldersBase(base, sizeof base);
  CleanTempFolder(zmk_storeWD(base));
  EXPECT_TRUE(fs::exists(temp + "100/sub"));
  EXPECT_FALSE(fs::exists(temp + "200"));
  EXPECT_FALSE(fs::exists(temp + "300"));
  EXPECT_TRUE(fs::exists(temp + "loose.txt"));

  // The lock file still exists after this, yet folder 100 is now removed: the held lock decides,
  // not the file's presence.
  running.Release();
  EXPECT_FALSE(IsOtherInstanceRunning());
  CleanTempFolder(zmk_storeWD(base));
  EXPECT_FALSE(fs::exists(temp + "100"));
}

TEST_F(StartFilesTest, StartWithAnotherInstanceRunningLeavesItsFolder) {
  MakeFullInstallation();
  const std::string temp = root_ + "run/korvanex/_Temp/";
  // The other run's folder is complete with a settings file before this run starts, so a start-up
  // clean-up that ignored the lock would delete it.
  fs::create_directories(temp + "77");
  std::ofstream(temp + "77/sysdef.rsc") << "theirs";
  HeldLock other(temp + "77/korvanex.lock");
  ASSERT_TRUE(OpenResourceFiles());
  EXPECT_EQ(ReadText(temp + "77/sysdef.rsc"), "theirs");
  // Ours is locked now: the other instance sees us running.
  const std::string work = WorkingFolder();
  EXPECT_NE(work, temp + "77/");
  EXPECT_TRUE(fs::exists(work + "korvanex.lock"));
}

TEST_F(StartFilesTest, OwnWorkingFolderIsLockedForTheRun) {
  ASSERT_TRUE(LockWorkingFolder());
  const std::string work = WorkingFolder();
  // A separate open gets its own file description, so the flock below fails against the run's lock
  // although both are in the same process.
  int fd = open((work + "korvanex.lock").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "held by the run";
  close(fd);
  // A clean-up in this run never takes its own folder.
  char base[kZmkPathMax];
  GetWorkingFoldersBase(base, sizeof base);
  CleanTempFolder(zmk_storeWD(base));
  EXPECT_TRUE(fs::exists(work));
}

TEST_F(StartFilesTest, ProgramFolderIsNeverCleanedOrRemoved) {
  // A _Temp folder inside the program folder looks like something to clean, which makes the
  // refusal below meaningful.
  fs::create_directories(program_ + "_Temp/5");
  std::ofstream(program_ + "keep.txt") << "x";
  CleanTempFolder(GetCatVol());
  EXPECT_TRUE(fs::exists(program_ + "_Temp/5"));
  // The program folder is refused in either argument position, and the false result comes with its
  // files untouched.
  EXPECT_FALSE(RemoveWorkingFolder(GetCatVol(), GetSystemFolderVol()));
  EXPECT_FALSE(RemoveWorkingFolder(GetSystemSubfolderVol(), GetCatVol()));
  EXPECT_TRUE(fs::exists(program_ + "keep.txt"));
}

// ---- Instance information ----

TEST_F(StartFilesTest, InstanceInfoHasItsNineLines) {
  WriteInstanceInfo();
  std::string text = ReadText(user_ + "lumenar.inf");
  std::vector<std::string> lines;
  std::stringstream ss(text);
  // getline yields the empty ninth line only if the text ends with two newlines after 447, so the
  // count below also checks the closing blank line.
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 9u) << text;
  EXPECT_EQ(lines[0], "Info Version");
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Lumenar Version");
  EXPECT_FALSE(lines[4].empty());
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Part Version");
  EXPECT_EQ(lines[7], "447");
  EXPECT_EQ(lines[8], "");
}

// ---- Part information defaults ----

TEST(PartInfoCodec, FieldsLieAtTheirOffsetsLittleEndian) {
  trPartInfo r = DefaultPartInfo(uint8_t{1});
  // Two different bytes show the order: 0x1234 is stored as 34 12. The -2 below is 0xFFFE and is
  // stored as FE FF, which checks the sign bits too.
  r.machineType = 0x1234;
  r.machineType2 = -2;
  uint8_t b[kPartInfoSize];
  EncodePartInfo(r, b);
  // Builds the double from its bytes, lowest first, so the check does not depend on the machine's
  // byte order and can read at odd offsets such as 171.
  auto d = [&](size_t at) {
    double v;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(b[at + i]) << (8 * i);
    std::memcpy(&v, &bits, 8);
    return v;
  };
  EXPECT_EQ(b[72], 0x34);
  EXPECT_EQ(b[73], 0x12);
  EXPECT_EQ(b[168], 0xFE);
  EXPECT_EQ(b[169], 0xFF);
  EXPECT_EQ(b[74], 1);
  EXPECT_EQ(b[75], 1);
  EXPECT_EQ(d(76), 0.0);
  EXPECT_EQ(d(92), 0.0);
  const double box[6] = {-5, 5, -5, 5, -5, 5};
  // Six doubles of 8 bytes from 100 on: the last starts at 140 and ends where the field at 148
  // begins.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d(100 + 8 * i), box[i]) << i;
  EXPECT_EQ(d(148), 5.1);
  EXPECT_EQ(b[156], 0);
  EXPECT_EQ(b[157], 0);
  EXPECT_EQ(d(158), 0.01);
  EXPECT_EQ(b[166], 1);
  EXPECT_EQ(b[167], 1);
  EXPECT_EQ(b[170], 1);
  // The five tolerances start at 171, 179, 187, 195 and 203; the last one ends the record at byte
  // 211.
  EXPECT_EQ(d(171), 0.001);
  EXPECT_EQ(d(179), 0.0001);
  EXPECT_EQ(d(187), 0.005);
  EXPECT_EQ(d(195), 0.0);
  EXPECT_EQ(d(203), 0.0);
  trPartInfo back{};
  ASSERT_TRUE(DecodePartInfo(b, kPartInfoSize, back, nullptr));
  // Compares the whole struct byte for byte, so a non-zero field missed by the encoder or the
  // decoder shows up even without a check of its own above.
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);

  trPartInfo mm = DefaultPartInfo(uint8_t{0});
  EncodePartInfo(mm, b);
  EXPECT_EQ(b[74], 0);
  // The metric values are not all conversions: 0.001 inch would be 0.0254 but 0.03 is stored,
  // while 0.127 is exactly 0.005 inch.
  EXPECT_EQ(d(171), 0.03);
  EXPECT_EQ(d(179), 0.003);
  EXPECT_EQ(d(187), 0.127);
}

TEST_F(StartFilesTest, MissingPartRecordIsCreatedWithTheDefaults) {
  MakeFullInstallation();
  ASSERT_TRUE(OpenResourceFiles());  // runs EnsureDefaultPartInfo after the flavour file
  Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("PART"), 0, true);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), Size(kPartInfoSize));
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*h);
  // The three texts lie 30 bytes apart, at 0, 30 and 60, each with its length in the first byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 1), b[0]), "Steel");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 31), b[30]), "Carbon");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 61), b[60]), "Soft");
  EXPECT_EQ(b[74], 0) << "metric measurement";
  const int16_t machineType = GetDefaultPartInfo().machineType;
  EXPECT_EQ(machineType, 1);
  EXPECT_EQ(gRealDecimals, 3);
  // It runs once per process.
  EXPECT_TRUE(EnsureDefaultPartInfo());
}

TEST_F(StartFilesTest, PartRecordOfWrongSizeOrKindIsRepaired) {
  struct Case {
    size_t size;
    int16_t kind;
    int16_t expectedKind;
  };
  // Size and kind are repaired independently: 100 and 150 bytes grow to 211 and 300 is cut to it,
  // while the kinds 7, 8 and -1 become 9 and the kinds 0 and 23 are kept.
  const Case cases[] = {{100, 7, 9}, {211, 23, 23}, {300, -1, 9}, {211, 0, 0}, {150, 8, 9}};
  for (const Case& c : cases) {
    // EnsureDefaultPartInfo does its work once per process, so without this reset the second and
    // later cases would be skipped.
    ResetStartFilesState();
    fs::create_directories(user_);
    // A non-zero filling, so that bytes added by growing the record can be told from those that
    // were there.
    std::vector<uint8_t> bytes(c.size, 0xAB);
    // The kind is stored low byte first at 72: 7 gives 07 00 and -1 gives FF FF.
    bytes[72] = uint8_t(uint16_t(c.kind));
    bytes[73] = uint8_t(uint16_t(c.kind) >> 8);
    MakeResFile(root_ + "sysdef.rsc", {{FourCC("PART"), 0, bytes}});
    refnums.defaultRefNum = openresfile((root_ + "sysdef.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
    ASSERT_TRUE(EnsureDefaultPartInfo());
    const int16_t machineType = GetDefaultPartInfo().machineType;
    EXPECT_EQ(machineType, c.expectedKind) << c.size << " " << c.kind;
    Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("PART"), 0, true);
    ASSERT_EQ(GetHandleSize(h), Size(kPartInfoSize));
    if (c.size < kPartInfoSize) {
      EXPECT_EQ(uint8_t((*h)[kPartInfoSize - 1]), 0) << "grown bytes are zero";
    }
    CloseResFile(refnums.defaultRefNum);
    // The repair reached the file.
    int16_t ref = openresfile((root_ + "sysdef.rsc").c_str(), fsRdPerm);
    UseResFile(ref);
    Handle again = Get1Resource(FourCC("PART"), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetHandleSize(again), Size(kPartInfoSize));
    CloseResFile(ref);
    // The reference was closed above; -1 keeps the next round and the tear-down from using it.
    refnums.defaultRefNum = -1;
  }
}

TEST_F(StartFilesTest, WipedPartRecordIsMadeAgainWithTheFactoryValues) {
  MakeFullInstallation();
  ASSERT_TRUE(OpenResourceFiles());
  Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("PART"), 0, true);
  ASSERT_NE(h, nullptr);
  (*h)[0] = 3;
  // Only the length byte and three letters are overwritten, turning "Steel" into "Tin"; the
  // leftover letters do not count.
  std::memcpy(*h + 1, "Tin", 3);
  ChangedResource(h);
  InitPartDefaultsRes();  // the record is read again
  // The changed length shows that the call reads the stored record and does not put the factory
  // values over an existing one.
  EXPECT_EQ(GetDefaultPartInfo().material[0], 3);
  DeleteAllResOfType(refnums.defaultRefNum, FourCC("PART"), false);
  InitPartDefaultsRes();
  const trPartInfo info = GetDefaultPartInfo();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.material + 1), info.material[0]), "Steel");
  EXPECT_NE(Get1ResInFile(refnums.defaultRefNum, FourCC("PART"), 0, true), nullptr);
}

// A plug-in's work-from-solids preference is written into the defaults' part record at the
// switch's offset and the four tolerances after it, so the next run starts from it; the fifth
// tolerance and the fields before the block stay as they were.
TEST_F(StartFilesTest, AWorkFromSolidsPreferenceSetByAPlugInIsKeptForTheNextRun) {
  MakeFullInstallation();
  ASSERT_TRUE(OpenResourceFiles());
  Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("PART"), 0, true);
  ASSERT_NE(h, nullptr);
  // The bytes are copied out, since the handle's own contents are about to change.
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + kPartInfoSize);
  // The wiring comes before the plug-in call, as it joins the preference to the program's
  // defaults.
  WireInternalUiState();
  ResetPartUtilities();
  QviWorkFromSolidsPref pref{};
  pref.mode = 0;
  // These values are exact binary fractions, so the stored doubles can be compared with equality.
  pref.values[0] = 0.25;
  pref.values[1] = 0.125;
  pref.values[2] = 2.5;
  pref.values[3] = 0.0625;
  ASSERT_EQ(qvi_SetWorkFromSolidsPref(&pref), 0);
  // Fetched again and not reused, because storing the preference may have replaced the record.
  h = Get1ResInFile(refnums.defaultRefNum, FourCC("PART"), 0, true);
  ASSERT_NE(h, nullptr);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*h);
  EXPECT_EQ(b[170], 0);
  EXPECT_EQ(GetLEDouble(b + 171), 0.25);
  EXPECT_EQ(GetLEDouble(b + 179), 0.125);
  EXPECT_EQ(GetLEDouble(b + 187), 2.5);
  EXPECT_EQ(GetLEDouble(b + 195), 0.0625);
  // The block is one switch byte at 170 and four doubles, 33 bytes up to 202, so bytes 0 to 169
  // and 203 to the end must be unchanged.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 170, b)) << "the fields before the block";
  EXPECT_TRUE(std::equal(before.begin() + 203, before.end(), b + 203)) << "the fifth tolerance";
  // The next run reads the record again and the preference starts where the plug-in left it.
  InitPartDefaultsRes();
  // Drops the preference held in memory, so the value read next has to come from the record.
  ResetPartUtilities();
  QviWorkFromSolidsPref next{};
  ASSERT_EQ(qvi_GetWorkFromSolidsPref(&next), 0);
  double values[4];
  std::memcpy(values, next.values, sizeof values);  // packed record: copied, not referenced
  EXPECT_EQ(next.mode, 0);
  EXPECT_EQ(values[2], 2.5);
  EXPECT_FALSE(WorkFromSolidsPrefOn());
  // The hooks are global; cleared here, they do not reach into later tests.
  SetPartUtilityHooks({});
  ResetPartUtilities();
}

TEST(DefaultWorkFromSolids, NothingIsStoredWithoutTheDefaultsFile) {
  const int16_t saved = refnums.defaultRefNum;
  // A reference of 0 stands for no defaults file. The call must report false, and the old
  // reference is put back for the tests that follow.
  refnums.defaultRefNum = 0;
  const double values[4] = {1, 2, 3, 4};
  EXPECT_FALSE(StoreDefaultWorkFromSolids(0, values));
  refnums.defaultRefNum = saved;
}

TEST_F(StartFilesTest, USMeasurementMakesAnInchRecord) {
  // Set before the opening, because the units are chosen when the missing record is created. An
  // existing record would keep its own.
  SaveEnv("LC_MEASUREMENT", "en_US.UTF-8");
  MakeFullInstallation();
  ASSERT_TRUE(OpenResourceFiles());
  // Packed fields are read by value.
  const uint8_t units = GetDefaultPartInfo().units;
  const double tolerance = GetDefaultPartInfo().tolerance[0];
  EXPECT_EQ(units, 1);
  EXPECT_EQ(tolerance, 0.001);
  EXPECT_EQ(gRealDecimals, 5);
}

// ---- Post folder ----

struct PostSeen {
  // The folder handed to the hook; empty means the hook was not called, which the second half of
  // the test relies on.
  std::string noted;
  int16_t kind = 0;
  std::string locName;
};
// Global so that the hooks' lambdas can write to it without capturing anything.
PostSeen gPost;

TEST_F(StartFilesTest, PostFolderIsTheDefaultPostFilesFolder) {
  gPost = {};
  fs::create_directories(root_ + "posts");
  StartPlaceholderHooks hooks;
  // Static for the same reason: the lambda below reads it without a capture and sees later changes
  // to it.
  static std::string file;
  // Only the folder is created, not this file: the test works from the name alone.
  file = root_ + "posts/mill.pst";
  hooks.getDefPostFilename = [] { return file; };
  hooks.notePostFolder = [](const char* f) { gPost.noted = f; };
  hooks.writeFileLocRes = [](int16_t k, const char* n) {
    gPost.kind = k;
    gPost.locName = n;
  };
  SetStartPlaceholderHooks(hooks);
  // A known current folder, different from the posts folder, so that the check at the end can tell
  // whether it was restored.
  OSKSetCurrentDirectory(program_.c_str());
  InitPostFolder();
  EXPECT_EQ(gPost.noted, root_ + "posts/");
  // The post file became the posting settings' post processor.
  EXPECT_EQ(LoadPostDialogSettings()->PostProcessorFile.FullName, root_ + "posts/mill.pst");
  EXPECT_EQ(gPost.kind, 2);
  EXPECT_EQ(gPost.locName, "mill.pst");
  char cur[kZmkPathMax];
  ASSERT_TRUE(OSKGetCurrentDirectory(cur, sizeof cur));
  // Both sides are resolved first, so symbolic links in the test's path do not make equal folders
  // look different.
  EXPECT_EQ(fs::weakly_canonical(cur), fs::weakly_canonical(program_)) << "folder restored";

  // Without a default post file nothing happens.
  gPost = {};
  file = root_ + "posts/other.pst";
  // The hook now returns an empty name, so the post folder is not noted and the settings keep
  // mill.pst from the first call.
  hooks.getDefPostFilename = [] { return std::string(); };
  SetStartPlaceholderHooks(hooks);
  InitPostFolder();
  EXPECT_TRUE(gPost.noted.empty());
  EXPECT_EQ(LoadPostDialogSettings()->PostProcessorFile.FullName, root_ + "posts/mill.pst");
  SetStartPlaceholderHooks(StartPlaceholderHooks{});
}

}  // namespace
