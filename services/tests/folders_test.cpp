/*
 * Checks which path each folder code gives and whether asking creates the folder, how the volume
 * functions move the current folder, and how resource files are found by name or by type tag. The
 * fixture builds an installation tree in a temporary folder and points the environment variables
 * into it. SetProgramFolder begins a new run and drops answers kept from the last one, so tests
 * call it again after changing files or variables that a run reads once. Files that a test opens
 * go through Keep, which lets TearDown close them.
 */
#include "services/folders.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/tests/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr ResType kMark = FourCC("mark");

// Resolves links and ends the path in a slash, so two spellings of one folder compare equal. The
// path need not exist, and the error code keeps a failure from throwing.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  std::string c = fs::weakly_canonical(path, ec).string();
  if (c.empty() || c.back() != '/') c += '/';
  return c;
}

std::string CurrentFolder() {
  char buf[kZmkPathMax];
  EXPECT_TRUE(OSKGetCurrentDirectory(buf, sizeof buf));
  return Canonical(buf);
}

std::string PathOfVol(int16_t vol) {
  char buf[kZmkPathMax] = {};
  EXPECT_EQ(zmk_getWDPath(vol, buf, sizeof buf), noErr) << vol;
  return Canonical(buf);
}

// Returns the path as given, without Canonical, because the exact spelling and the closing slash
// are part of what is tested.
std::string FolderOfCode(int32_t code) {
  char buf[kZmkPathMax];
  EXPECT_EQ(qv_GetFolderPath(code, buf, sizeof buf), 0) << code;
  return buf;
}

unsigned ModeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  // Keeps the permission bits and drops the file type, so the result compares directly with 0700.
  return st.st_mode & 0777;
}

// A resource file holding a 'mark' 0 resource with its own name, and optionally a 'TYPE' 0
// value and further resources.
void MakeResFile(const std::string& path, std::optional<int16_t> typeTag = std::nullopt,
                 ResType extraType = 0) {
  createresfile(path.c_str());
  int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0) << path;
  // The file's own name becomes the content of its 'mark' resource, so a test can tell later which
  // file was really opened.
  std::string name = fs::path(path).filename().string();
  Handle mark = nullptr;
  PtrToHand(name.data(), &mark, Size(name.size()));
  addresource(mark, kMark, 0, "");
  if (typeTag) {
    // Stores the value low byte first: 5 becomes 05 00. An absent tag writes no resource at all,
    // which differs from a tag of 0.
    unsigned char bytes[2] = {uint8_t(uint16_t(*typeTag) & 0xff), uint8_t(uint16_t(*typeTag) >> 8)};
    Handle tag = nullptr;
    PtrToHand(bytes, &tag, 2);
    addresource(tag, FourCC("TYPE"), 0, "");
  }
  if (extraType) {
    // One zero byte will do, since the tests look only at whether the resource exists.
    Handle extra = NewHandleClear(1);
    addresource(extra, extraType, 0, "");
  }
  CloseResFile(ref);
}

// The name stored in the current resource file's 'mark' 0.
std::string MarkOfCurrent() {
  // Get1Resource searches the current file alone, so another open file's 'mark' cannot answer in
  // its place.
  Handle h = Get1Resource(kMark, 0);
  return h && *h ? std::string(*h, size_t(GetHandleSize(h))) : "";
}

// The name stored in 'mark' 0 of the file `ref`.
std::string MarkOf(int16_t ref) {
  // Switches the current file and back again, so that asking for a name does not disturb what a
  // test later expects of CurResFile.
  int16_t saved = CurResFile();
  UseResFile(ref);
  std::string mark = MarkOfCurrent();
  UseResFile(saved);
  return mark;
}

// Puts an environment variable back as it was when the object goes out of scope, so changes made
// by one test do not reach the next.
class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    // Copied into a string, because a later setenv may invalidate the pointer that getenv
    // returned.
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvVar() {
    // A variable that was not set at first is removed again instead of being left empty.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const std::string& value) { setenv(name_, value.c_str(), 1); }
  void Unset() { unsetenv(name_); }

 private:
  // Holds the caller's pointer without copying the text, so the name must outlive the object; the
  // fixture passes string literals.
  const char* name_;
  std::optional<std::string> old_;
};

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[kZmkPathMax];
    ASSERT_TRUE(OSKGetCurrentDirectory(cwd, sizeof cwd));
    cwd_ = cwd;
    root_ = tmp_.path();
    // Two levels lie above the program folder, so that a/_Res, beside the parent folder, still
    // falls inside the temporary tree.
    prog_ = root_ + "a/b/prog/";
    parent_ = root_ + "a/b/";
    res_ = root_ + "a/b/Res/";
    fs::create_directories(prog_);
    fs::create_directories(res_);
    config_.Set(root_ + "config");
    runtime_.Set(root_ + "run");
    home_.Set(root_ + "home");
    SetProgramFolder(prog_.c_str());
    OSKClearMessageBoxLog();
  }

  void TearDown() override {
    for (int16_t ref : open_) CloseResFile(ref);
    // Leaves the temporary tree before it is removed, since a test may have made one of its
    // folders current.
    OSKSetCurrentDirectory(cwd_.c_str());
    SetProgramFolder(nullptr);
  }

  // Notes a file that really opened so that TearDown closes it even if an assertion ends the test
  // early. A test that closes the file itself must also take it off the list, or it would be
  // closed twice.
  int16_t Keep(int16_t ref) {
    if (ref > 0) open_.push_back(ref);
    return ref;
  }

  // Declared first and so destroyed last, after the variables that point into it have been
  // restored.
  TempFolder tmp_;
  EnvVar config_{"XDG_CONFIG_HOME"};
  EnvVar runtime_{"XDG_RUNTIME_DIR"};
  EnvVar home_{"HOME"};
  std::string cwd_, root_, prog_, parent_, res_;
  std::vector<int16_t> open_;
};

// ---- Folder codes ----

TEST_F(FoldersTest, FolderCodes) {
  std::string user = root_ + "config/korvanex/";
  struct Case {
    int32_t code;
    std::string path;
  } cases[] = {
      {0, prog_}, {4, user + "Plugins/data/"}, {5, user}, {7, user}, {40, user}, {26, user + "MTK/"},
  };
  // First the program folder's own forms, and its plug-in folder, which is not made.
  EXPECT_EQ(FolderOfCode(21), prog_);
  // Code 20 is the program folder without its closing slash.
  EXPECT_EQ(FolderOfCode(20), prog_.substr(0, prog_.size() - 1));
  EXPECT_EQ(FolderOfCode(3), prog_ + "Plugins/");
  EXPECT_FALSE(fs::exists(prog_ + "Plugins/"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The path has to be asked for before the folder is checked, because the call itself makes the
    // user folders.
    EXPECT_EQ(FolderOfCode(c.code), c.path);
    EXPECT_TRUE(fs::is_directory(c.path));
  }
}

TEST_F(FoldersTest, TheRunsWorkingFolder) {
  std::string working = FolderOfCode(8);
  EXPECT_EQ(FolderOfCode(9), working);
  EXPECT_EQ(FolderOfCode(8), working);  // fixed for the run
  std::smatch m;
  std::string base = root_ + "run/korvanex/";
  // The last folder's name must consist of digits alone.
  ASSERT_TRUE(std::regex_match(working, m, std::regex(base + "_Temp/([0-9]+)/")));
  EXPECT_TRUE(fs::is_directory(working));
  // Each of the three levels is open to its owner only.
  for (const std::string& p : {base, base + "_Temp/", working}) EXPECT_EQ(ModeOf(p), 0700u) << p;
}

TEST_F(FoldersTest, WorkingFolderWithoutARuntimeFolder) {
  runtime_.Unset();
  SetProgramFolder(prog_.c_str());  // a new run
  std::string working = FolderOfCode(8);
  // Without a runtime folder the path moves to /tmp, where the user's id in the name keeps users
  // apart.
  std::string base = "/tmp/korvanex-" + std::to_string(getuid()) + "/";
  EXPECT_EQ(working.rfind(base + "_Temp/", 0), 0u) << working;
  EXPECT_EQ(ModeOf(base), 0700u);
  EXPECT_EQ(ModeOf(working), 0700u);
  // This folder lies outside the fixture's tree, so the test removes it itself; fs::remove takes a
  // folder only when it is empty.
  fs::remove(working);
}

TEST_F(FoldersTest, UserFolderFallsBackToTheHomeConfigFolder) {
  // An empty or relative value counts as if the variable were not set.
  for (const char* config : {"", "relative/config"}) {
    SCOPED_TRACE(config);
    config_.Set(config);
    EXPECT_EQ(FolderOfCode(5), root_ + "home/.config/korvanex/");
  }
  config_.Unset();
  EXPECT_EQ(FolderOfCode(40), root_ + "home/.config/korvanex/");
}

TEST_F(FoldersTest, MachineFolderInsideTheProgramFolderForALocalInstall) {
  // The presence of this file marks a local installation. It moves the machine folder beside the
  // program, while the user folder stays where it was.
  std::ofstream(prog_ + "localprfs.rsc") << "x";
  SetProgramFolder(prog_.c_str());
  EXPECT_EQ(FolderOfCode(26), prog_ + "MTK/");
  EXPECT_TRUE(fs::is_directory(prog_ + "MTK/"));
  EXPECT_EQ(FolderOfCode(5), root_ + "config/korvanex/");
}

TEST_F(FoldersTest, ResourceFolderIsResInsideTheProgramFoldersParentAndNeverMade) {
  const std::string prog = root_ + "x/y/prog/";
  fs::create_directories(prog);
  SetProgramFolder(prog.c_str());
  EXPECT_EQ(FolderOfCode(22), root_ + "x/y/Res/");
  EXPECT_FALSE(fs::exists(root_ + "x/y/Res/"));
}

TEST_F(FoldersTest, BadRequests) {
  char buf[kZmkPathMax];
  EXPECT_EQ(qv_GetFolderPath(5, nullptr, 100), -1);
  for (int32_t code : {6, 16, 33, 41, 42, 43, 99, -1}) {
    // Text left in the buffer beforehand shows that a refused code empties it.
    std::strcpy(buf, "stale");
    EXPECT_EQ(qv_GetFolderPath(code, buf, sizeof buf), -1) << code;
    EXPECT_STREQ(buf, "") << code;
  }
  std::strcpy(buf, "stale");
  EXPECT_EQ(qv_GetFolderPath(0, buf, 4), -1);
  EXPECT_STREQ(buf, "");
  // The size has to cover the closing zero: a path of n characters fails with n bytes and fits
  // with n + 1.
  EXPECT_EQ(qv_GetFolderPath(0, buf, int32_t(prog_.size())), -1);
  EXPECT_EQ(qv_GetFolderPath(0, buf, int32_t(prog_.size() + 1)), 0);
}

TEST_F(FoldersTest, UserFolderThatCannotBeMade) {
  // No folder can be created below a regular file, so making the user folder is bound to fail.
  std::ofstream(root_ + "blocker") << "a file where a folder should be";
  config_.Set(root_ + "blocker");
  char buf[kZmkPathMax];
  EXPECT_EQ(qv_GetFolderPath(5, buf, sizeof buf), -1);
}

// ---- Volumes ----

TEST_F(FoldersTest, FixedFolders) {
  EXPECT_EQ(PathOfVol(GetCatVol()), Canonical(prog_));
  EXPECT_EQ(PathOfVol(GetStartParentVol()), Canonical(parent_));
  EXPECT_EQ(PathOfVol(GetResFolderVol()), Canonical(res_));
  EXPECT_EQ(PathOfVol(GetSystemFolderVol()), Canonical(FolderOfCode(5)));
  EXPECT_EQ(PathOfVol(GetSystemFolderVol2()), Canonical(FolderOfCode(7)));
  EXPECT_EQ(PathOfVol(GetSystemFolderVol3()), Canonical(FolderOfCode(40)));
  EXPECT_EQ(PathOfVol(GetMachineDefFolderVol()), Canonical(FolderOfCode(26)));
  EXPECT_EQ(PathOfVol(GetSystemSubfolderVol()), Canonical(FolderOfCode(8)));
  // Both functions return the same volume number, not merely two numbers for one folder.
  EXPECT_EQ(GetSystemSubfolderVol2(), GetSystemSubfolderVol());

  char path[kZmkPathMax];
  GetCatFolderPath(path);
  EXPECT_EQ(std::string(path), prog_);

  SetCatVol();
  EXPECT_EQ(CurrentFolder(), Canonical(prog_));
  SetStartParentVol();
  EXPECT_EQ(CurrentFolder(), Canonical(parent_));
}

TEST_F(FoldersTest, SavedVolumeIsOneSlot) {
  SetCatVol();
  SaveCurVol();
  SetStartParentVol();
  // Overwrites the volume saved above, so the restore leads to the parent folder and not to the
  // program folder.
  SaveCurVol();
  SetResFolderVol(false);
  EXPECT_EQ(CurrentFolder(), Canonical(res_));
  RestoreSavedVol();
  EXPECT_EQ(CurrentFolder(), Canonical(parent_));
}

TEST_F(FoldersTest, ResourceFolderIsLookedForOnce) {
  std::string special = root_ + "a/_Res/Res/";  // beside the parent folder
  SetResFolderVol(true);
  EXPECT_EQ(CurrentFolder(), Canonical(res_));
  // The first search has already settled on the plain folder, so creating the special one now must
  // change nothing for this run.
  fs::create_directories(special);
  SetCatVol();
  SetResFolderVol(true);
  EXPECT_EQ(CurrentFolder(), Canonical(res_));
}

TEST_F(FoldersTest, SpecialResourceFolderWinsWhenPresent) {
  std::string special = root_ + "a/_Res/Res/";  // beside the parent folder
  fs::create_directories(special);
  SetResFolderVol(true);
  EXPECT_EQ(CurrentFolder(), Canonical(special));
  SetCatVol();
  SetResFolderVol(true);
  EXPECT_EQ(CurrentFolder(), Canonical(special));
  // Passing false asks for the plain folder even while the special one exists.
  SetResFolderVol(false);
  EXPECT_EQ(CurrentFolder(), Canonical(res_));
}

TEST_F(FoldersTest, LocalPrefsAnswerIsKept) {
  EXPECT_FALSE(LocalPrefsFileExists());
  EXPECT_FALSE(IsLocalPrefsMode());
  std::ofstream(prog_ + "localprfs.rsc") << "x";
  // The file check looks at the disk anew, whereas the mode keeps its first answer until
  // SetLocalPrefsMode changes it.
  EXPECT_TRUE(LocalPrefsFileExists());
  EXPECT_FALSE(IsLocalPrefsMode());  // computed once
  SetLocalPrefsMode(true);
  EXPECT_TRUE(IsLocalPrefsMode());
}

// ---- Opening resource files ----

TEST_F(FoldersTest, OpenRscFileAddsRscToANameWithoutADot) {
  MakeResFile(res_ + "alpha.rsc");
  MakeResFile(res_ + "alpha");  // a file of the bare name is not what is opened
  MakeResFile(res_ + "gamma");
  MakeResFile(res_ + "delta.dat");
  fs::create_directories(res_ + "folder.rsc");
  SetResFolderVol(false);
  struct Case {
    const char* name;
    const char* opened;  // null: -1
  } cases[] = {
      {"alpha", "alpha.rsc"}, {"alpha.rsc", "alpha.rsc"}, {"gamma", nullptr},
      {"delta.dat", "delta.dat"}, {"missing", nullptr}, {"folder", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Str255 name;
    // A Str255 starts with its length and has no closing zero, so the characters go in from byte
    // 1.
    name[0] = uint8_t(std::strlen(c.name));
    std::memcpy(name + 1, c.name, name[0]);
    int16_t ref = Keep(OpenRscFile(name, fsRdPerm));
    if (c.opened) {
      ASSERT_GT(ref, 0);
      EXPECT_EQ(MarkOf(ref), c.opened);
      CloseResFile(ref);
      open_.pop_back();
    } else {
      EXPECT_EQ(ref, -1);
    }
  }
  // A name that cannot be opened is reported by the result alone; no message box appears.
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(FoldersTest, OpenRscFileInRestoresTheCurrentFolder) {
  MakeResFile(res_ + "alpha.rsc");
  SetCatVol();
  int16_t ref = Keep(OpenRscFileIn("alpha", res_.c_str(), fsRdPerm));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(MarkOf(ref), "alpha.rsc");
  EXPECT_EQ(CurrentFolder(), Canonical(prog_));
  // The current folder has to come back after a failure as well as after a success.
  EXPECT_EQ(OpenRscFileIn("missing", res_.c_str(), fsRdPerm), -1);
  EXPECT_EQ(CurrentFolder(), Canonical(prog_));
}

// Looks in the current file alone, so it relies on FindResFileByType making each candidate current
// before asking.
bool AcceptsExtra() { return Get1Resource(FourCC("okay"), 0) != nullptr; }

TEST_F(FoldersTest, FindResFileByType) {
  // The set covers the possible answers: another value, a shared value 3 in b and d, a file
  // without a tag, and a matching tag under another extension.
  MakeResFile(res_ + "a.FLV", int16_t(5));
  MakeResFile(res_ + "b.FLV", int16_t(3), FourCC("okay"));
  MakeResFile(res_ + "c.FLV");
  MakeResFile(res_ + "d.FLV", int16_t(3));
  MakeResFile(res_ + "e.XCH", int16_t(3));
  SetResFolderVol(false);

  // -1 accepts any value, and the call stores the one it found, here 5; another number asks for
  // exactly that value.
  int16_t tag = -1;
  int16_t ref = Keep(FindResFileByType(".FLV", &tag, nullptr, fsRdPerm));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(MarkOf(ref), "a.FLV");
  EXPECT_EQ(CurResFile(), ref);
  EXPECT_EQ(tag, 5);
  CloseResFile(ref);
  open_.pop_back();

  // Files of another value are closed again: the first one is no longer in the chain.
  tag = 3;
  ref = Keep(FindResFileByType(".FLV", &tag, nullptr, fsRdPerm));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(MarkOf(ref), "b.FLV");
  EXPECT_EQ(tag, 3);
  // CountResources counts over the open files, so 1 means that a.FLV was closed after its value 5
  // did not match.
  EXPECT_EQ(CountResources(kMark), 1);
  CloseResFile(ref);
  open_.pop_back();

  tag = -1;
  // Any value would do, but a.FLV has no 'okay' resource and is passed over for b.FLV.
  ref = Keep(FindResFileByType(".FLV", &tag, AcceptsExtra, fsRdPerm));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(MarkOf(ref), "b.FLV");
  EXPECT_EQ(tag, 3);
  CloseResFile(ref);
  open_.pop_back();

  tag = 7;
  EXPECT_EQ(FindResFileByType(".FLV", &tag, nullptr, fsRdPerm), -1);
  EXPECT_EQ(tag, 7);
  // With no match, the tag keeps its 7 and no candidate stays open.
  EXPECT_EQ(CountResources(kMark), 0);

  tag = -1;
  EXPECT_EQ(FindResFileByType(".QWZ", &tag, nullptr, fsRdPerm), -1);
}

TEST_F(FoldersTest, FindResFileByTypeIgnoresTheCaseOfTheExtension) {
  MakeResFile(res_ + "lumenar.flv", int16_t(26));
  // Its extension merely begins like the one asked for; if it matched, tag 1 could come back in
  // place of 26.
  MakeResFile(res_ + "notes.flvx", int16_t(1));
  SetResFolderVol(false);
  int16_t tag = -1;
  int16_t ref = Keep(FindResFileByType(".FLV", &tag, nullptr, fsRdPerm));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(MarkOf(ref), "lumenar.flv");
  EXPECT_EQ(tag, 26);
}

TEST_F(FoldersTest, FindResFileByTypeInAGivenFolder) {
  std::string other = root_ + "other/";
  fs::create_directories(other);
  MakeResFile(other + "x.LOC", int16_t(2));
  SetCatVol();
  int16_t tag = -1;
  int16_t ref = Keep(FindResFileByTypeIn(".LOC", &tag, other.c_str(), nullptr, fsRdPerm));
  ASSERT_GT(ref, 0);
  EXPECT_EQ(MarkOf(ref), "x.LOC");
  EXPECT_EQ(tag, 2);
  EXPECT_EQ(CurrentFolder(), Canonical(prog_));
  tag = -1;
  EXPECT_EQ(FindResFileByTypeIn(".LOC", &tag, (root_ + "nowhere/").c_str(), nullptr, fsRdPerm),
            -1);
  EXPECT_EQ(CurrentFolder(), Canonical(prog_));
}

}  // namespace

TEST_F(FoldersTest, TheWholeFolderTable) {
  const std::string user = root_ + "config/korvanex/";
  struct Case {
    int32_t code;
    std::string path;
    // True for folders that the call creates. Those under the program folder are only named, as an
    // installation is expected to bring them.
    bool made;
  } cases[] = {
      {1, prog_ + "QSX/", false},           {23, prog_ + "QSX/", false},
      {2, prog_ + "mtk/", false},           {25, prog_ + "mtk/", false},
      {15, prog_ + "Plugins/Data/", false}, {27, prog_ + "Plugins/Data/", false},
      {14, prog_ + "Plugins/Data/Report/", false}, {30, prog_ + "Plugins/Data/Report/", false},
      {34, prog_ + "Help/", false},         {36, prog_ + "MachineSim/", false},
      {18, user + "DefaultParts/", true},   {19, user + "ImportedParts/", true},
      {24, user + "QSX/", true},            {17, user + "Plugins/data/", true},
      {28, user + "Plugins/data/", true},   {29, user + "Plugins/data/", true},
      {31, user + "Plugins/data/Report/", true}, {32, user + "Plugins/data/Report/", true},
      {37, user + "MachineSim/", true},     {35, user + "Macros/", true},
      {38, user + "Intermediate Tooling/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FolderOfCode(c.code), c.path);
    EXPECT_EQ(fs::is_directory(c.path), c.made);
  }
  // A local installation keeps its macros and intermediate tooling beside the program.
  std::ofstream(prog_ + "localprfs.rsc") << "x";
  SetProgramFolder(prog_.c_str());
  EXPECT_EQ(FolderOfCode(35), prog_ + "Macros/");
  EXPECT_EQ(FolderOfCode(38), prog_ + "Intermediate Tooling/");
  EXPECT_EQ(FolderOfCode(26), prog_ + "MTK/");
  // Code 18 stays in the user folder even for a local installation.
  EXPECT_EQ(FolderOfCode(18), user + "DefaultParts/");
}

TEST_F(FoldersTest, APathThatDoesNotFitIsNeverCut) {
  char buf[300];
  const std::string want = prog_ + "Plugins/Data/Report/";
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(qv_GetFolderPath(30, buf, int32_t(want.size())), -1);
  EXPECT_STREQ(buf, "");
  // No size given: the 256 bytes of an interface buffer.
  EXPECT_EQ(qv_GetFolderPath(30, buf, 0), 0);
  EXPECT_EQ(buf, want);
  // 240 characters, a slash and the 20 of "Plugins/Data/Report/" make 261 before the root is
  // counted, so the result exceeds 255 wherever the temporary folder lies.
  const std::string deep = root_ + std::string(240, 'd') + "/";
  fs::create_directories(deep);
  SetProgramFolder(deep.c_str());
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(qv_GetFolderPath(30, buf, -1), -1) << "longer than 255 characters";
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(buf[1], 'x') << "nothing is written past the emptied string";
}

namespace {

// What a higher layer answers for the codes it keeps, noting what it was asked.
std::vector<int32_t> gAsked;
std::string gLookupPath;
int32_t gLookupResult = 0;
// Fills in the path even when it returns an error, so the tests can see that such a path does not
// reach the caller's buffer.
int32_t RecordingLookup(int32_t code, std::string* path) {
  gAsked.push_back(code);
  *path = gLookupPath;
  return gLookupResult;
}

TEST_F(FoldersTest, TheCodesOfHigherLayersGoThroughTheirLookup) {
  char buf[300];
  // Without a lookup (services alone) the four codes are not in the table.
  SetFolderCodeLookup(nullptr);
  for (int32_t code : {11, 12, 13, 39}) {
    std::strcpy(buf, "stale");
    EXPECT_EQ(qv_GetFolderPath(code, buf, sizeof buf), -1) << code;
    EXPECT_STREQ(buf, "") << code;
  }

  SetFolderCodeLookup(RecordingLookup);
  gAsked.clear();
  gLookupPath = "/remembered/parts";
  gLookupResult = 0;
  for (int32_t code : {11, 12, 13, 39}) {
    std::strcpy(buf, "stale");
    EXPECT_EQ(qv_GetFolderPath(code, buf, sizeof buf), 0) << code;
    // The answer is passed on as it is, with no closing slash added.
    EXPECT_STREQ(buf, "/remembered/parts") << code;
  }
  EXPECT_EQ(gAsked, (std::vector<int32_t>{11, 12, 13, 39}));
  // Only those four are asked for.
  gAsked.clear();
  FolderOfCode(0);
  FolderOfCode(5);
  EXPECT_EQ(qv_GetFolderPath(43, buf, sizeof buf), -1);
  EXPECT_TRUE(gAsked.empty());

  // The lookup's error is the call's, with the emptied buffer; so is an empty answer (-1).
  gLookupResult = -192;
  std::strcpy(buf, "stale");
  EXPECT_EQ(qv_GetFolderPath(39, buf, sizeof buf), -192);
  EXPECT_STREQ(buf, "");
  gLookupResult = 0;
  gLookupPath.clear();
  std::strcpy(buf, "stale");
  EXPECT_EQ(qv_GetFolderPath(12, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");

  // A looked-up path obeys the buffer as every other: never cut.
  gLookupPath = "/" + std::string(254, 'm') + "/";  // 256 characters
  std::memset(buf, 'x', sizeof buf);
  // 256 characters and the closing zero need 257 bytes, one more than the default 256, while the
  // real 300 bytes hold them.
  EXPECT_EQ(qv_GetFolderPath(11, buf, 0), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(qv_GetFolderPath(11, buf, sizeof buf), 0);
  EXPECT_EQ(buf, gLookupPath);
  // The lookup outlives the test, so it is taken out again for the tests that follow.
  SetFolderCodeLookup(nullptr);
}

}  // namespace
