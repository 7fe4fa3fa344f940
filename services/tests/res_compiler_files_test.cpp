// Resource text compiler over folders and resource files: the output file, the replacing rule,
// the completion and failure alerts and the command-line mode.
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_compiler.h"
#include "services/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The environment variable KV_TEST_DATA wins over the constant of the same name. The result ends
// in a slash, so a fixture name can be appended directly.
std::string RezDir() {
  const char* env = std::getenv("KV_TEST_DATA");
  return std::string(env ? env : KV_TEST_DATA) + "/rez/";
}

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// gives an empty string, so a caller comparing two files must also check that they are not empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The temporary folder is both the source folder and, in most tests, the place of the output file.
class RezFiles : public ::testing::Test {
 protected:
  // The alert log outlives a test, so it is emptied first and AlertTexts() then shows what this
  // test caused.
  void SetUp() override { OSKClearMessageBoxLog(); }
  void TearDown() override { OSKSetCommandLine(""); }

  // Copies fixture `name` into the folder as `as` (the same name by default).
  void Put(const std::string& name, std::string as = "") {
    fs::copy_file(RezDir() + name, dir / (as.empty() ? name : as),
                  fs::copy_options::overwrite_existing);
  }
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a compile reads it.
  void PutText(const std::string& as, const std::string& text) {
    std::ofstream(dir / as, std::ios::binary) << text;
  }
  // `out` is the full path, although RezCompileFile takes folder and file name apart: the alert
  // shows them joined.
  std::string Done(int count, const std::string& out) {
    return "Compilation of " + std::to_string(count) + " resources into " + out + " is complete.";
  }

  // The bytes of one resource of the output file, and how many of the type it holds.
  struct Found {
    bool present = false;
    std::string bytes;
    int16_t countOfType = 0;
  };
  // The array reference of five chars admits just four-letter types at compile time. The "1" calls
  // look in the current resource file alone, which the open has just set, so resources of other
  // open files cannot answer. countOfType is filled even when the id is absent.
  Found Read(const std::string& file, const char (&type)[5], int16_t id) {
    Found f;
    int16_t ref = openresfile(file.c_str(), fsRdPerm);
    EXPECT_GT(ref, 0) << file;
    if (ref <= 0) return f;
    f.countOfType = Count1Resources(FourCC(type));
    if (Handle h = Get1Resource(FourCC(type), id)) {
      f.present = true;
      // The bytes are copied out here because closing the file releases its resource handles.
      f.bytes.assign(*h, GetHandleSize(h));
    }
    CloseResFile(ref);
    return f;
  }
  // A file that does not open gives -1, which cannot be mistaken for the 0 types of an empty file.
  int16_t Types(const std::string& file) {
    int16_t ref = openresfile(file.c_str(), fsRdPerm);
    EXPECT_GT(ref, 0) << file;
    if (ref <= 0) return -1;
    int16_t n = Count1Types();
    CloseResFile(ref);
    return n;
  }

  // Members are initialised in the order of declaration, so `tmp` must stay ahead of `dir`, which
  // is built from it.
  TempFolder tmp;
  fs::path dir = tmp.path();
};

TEST_F(RezFiles, EmptyFolderGivesAnEmptyFileAndCountZero) {
  const std::string out = tmp / "out.rsc";
  EXPECT_EQ(RezCompileFile(tmp.path().c_str(), "out.rsc"), noErr);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{Done(0, out)});
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(Types(out), 0);
}

TEST_F(RezFiles, CompilesEveryRFileOfTheFolder) {
  Put("str.r");
  Put("wtbl.r");
  Put("icn.r");
  Put("menu.r", "menu.rsrc");  // not "*.r"
  const std::string out = tmp / "Korvanex.rsc";
  EXPECT_EQ(RezCompileFile(tmp.path().c_str(), "Korvanex.rsc"), noErr);
  // 6 strings, 1 code-page table, 2 strings around a skipped 'ICN#'.
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{Done(9, out)});
  Found s = Read(out, "STR ", 140);
  ASSERT_TRUE(s.present);
  EXPECT_EQ(s.bytes, "\x03" "ABC");
  // 6 strings from str.r plus the 2 of icn.r: records of one type from several source files end up
  // side by side.
  EXPECT_EQ(s.countOfType, 8);
  EXPECT_FALSE(Read(out, "ICN#", 128).present);
  EXPECT_FALSE(Read(out, "MENU", 131).present);
  EXPECT_TRUE(Read(out, "WTBL", 0).present);
}

TEST_F(RezFiles, SecondCompileReplacesTheFirst) {
  Put("dlog.r");
  Put("ditl_two.r");
  Put("strlist.r");
  const std::string out = tmp / "out.rsc";
  ASSERT_EQ(RezCompileFile(tmp.path().c_str(), "out.rsc"), noErr);
  // The same texts again, with one string changed.
  std::string text = ReadBytes(RezDir() + "strlist.r");
  // The search must succeed: replace() throws on npos if the fixture no longer holds "One" in
  // quotes.
  text.replace(text.find("\"One\""), 5, "\"Uno\"");
  PutText("strlist.r", text);
  ASSERT_EQ(RezCompileFile(tmp.path().c_str(), "out.rsc"), noErr);
  // 4 is one 'DLOG', one 'DITL' and two 'STR#'. The second run reports the same count, since
  // replaced resources count like new ones.
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{Done(4, out), Done(4, out)}));
  Found dlog = Read(out, "DLOG", 200);
  EXPECT_EQ(dlog.countOfType, 1);
  EXPECT_EQ(dlog.bytes.size(), 278u);
  EXPECT_EQ(Read(out, "DITL", 129).countOfType, 1);
  Found list = Read(out, "STR#", 150);
  EXPECT_EQ(list.countOfType, 2);  // 150 and 151, once each
  ASSERT_TRUE(list.present);
  // Offset 2 skips the 16-bit string count; then come the length byte 3 and the new text.
  EXPECT_EQ(list.bytes.substr(2, 4), "\x03Uno");
}

TEST_F(RezFiles, MenuOutputIsTheSameOnEveryRun) {
  Put("menu.r");
  Put("dlog.r");
  ASSERT_EQ(RezCompileFile(tmp.path().c_str(), "one.rsc"), noErr);
  // one.rsc already lies in the source folder here, but its name does not end in ".r", so it is
  // not taken as input.
  ASSERT_EQ(RezCompileFolder(tmp.path().c_str(), (tmp / "two.rsc").c_str(), false), noErr);
  const std::string one = ReadBytes(tmp / "one.rsc"), two = ReadBytes(tmp / "two.rsc");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, two);
  Found m = Read(tmp / "one.rsc", "MENU", 131);
  ASSERT_GE(m.bytes.size(), 16u);
  // 32592 is 0x7F50, stored low byte first as 50 7F. The explicit length 8 is needed because the
  // literal holds zero bytes.
  EXPECT_EQ(m.bytes.substr(8, 8), std::string("\x50\x7F\0\0\0\0\0\0", 8));  // 32592
}

TEST_F(RezFiles, FailureKeepsWhatWasWrittenAndShowsNoCompletion) {
  // The prefixes a_, b_ and c_ set the order: strings are written first, the window then fails,
  // and the version text is not reached.
  Put("str.r", "a_str.r");
  Put("bad_wind_kind.r", "b_wind.r");
  Put("vers.r", "c_vers.r");
  const std::string out = tmp / "out.rsc";
  EXPECT_NE(RezCompileFile(tmp.path().c_str(), "out.rsc"), noErr);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"ERROR in getting Window Type."});
  EXPECT_EQ(Read(out, "STR ", 145).countOfType, 6);
  EXPECT_FALSE(Read(out, "vers", 1).present);
}

TEST_F(RezFiles, DitlBraceFailureNamesTheFile) {
  Put("bad_ditl_brace.r");
  EXPECT_NE(RezCompileFile(tmp.path().c_str(), "out.rsc"), noErr);
  EXPECT_EQ(AlertTexts(),
            (std::vector<std::string>{
                "ERROR!! Expected '{' and got something  else.",
                "Last successful Resource added 129, number of items of current resource added 1 "
                "in file bad_ditl_brace.r"}));
}

TEST_F(RezFiles, OutputThatCannotBeCreated) {
  Put("str.r");
  std::string missing = tmp / "no/such/folder/";
  EXPECT_NE(RezCompileFolder(tmp.path().c_str(), (missing + "out.rsc").c_str(), false), noErr);
  // With an empty name the joined path is the folder, which exists but cannot be created as a
  // resource file.
  EXPECT_NE(RezCompileFile(tmp.path().c_str(), ""), noErr);  // the folder itself is no file
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{
                              "There was a problem creating the resource file.Rezing of resources terminated",
                              "There was a problem creating the resource file.Rezing of resources terminated"}));
}

TEST_F(RezFiles, MissingSourceFolderCreatesNothing) {
  const std::string out = tmp / "out.rsc";
  // The source folder is looked at before the output is created, so this failure leaves no empty
  // file behind.
  EXPECT_EQ(RezCompileFolder((tmp / "absent/").c_str(), out.c_str(), false), fnfErr);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"The res file could not be found!"});
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(RezFiles, RFileThatCannotBeRead) {
  // A link to a missing target is listed in the folder, yet opening it fails, which gives an
  // unreadable source without changing permissions.
  fs::create_symlink(dir / "nowhere", dir / "gone.r");
  EXPECT_EQ(RezCompileFile(tmp.path().c_str(), "out.rsc"), fnfErr);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"The res file could not be found!"});
}

TEST_F(RezFiles, WorksWithoutOtherResourceFilesAndRestoresTheCurrentOne) {
  Put("str.r");
  const std::string other = tmp / "other.rsc";
  createresfile(other.c_str());
  int16_t ref = openresfile(other.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  ASSERT_EQ(RezCompileFile(tmp.path().c_str(), "out.rsc"), noErr);
  EXPECT_EQ(CurResFile(), ref);
  // This count is about the caller's file just because the line above found it to be the current
  // one again.
  EXPECT_EQ(Count1Resources(FourCC("STR ")), 0);  // nothing went into the caller's file
  CloseResFile(ref);
}

TEST_F(RezFiles, CommandLine) {
  Put("str.r");
  Put("cp932.r", "j.r");
  // With -r the sources come from the folder of the output path; the -rj row names the source
  // folder separately. The option has to come first: "part.ekvx -r" is no request.
  struct Case {
    std::string line;
    RezRun run;
    std::string output;  // the file that must exist afterwards
  } cases[] = {
      {"", RezRun::kNotRequested, ""},
      {"-x file", RezRun::kNotRequested, ""},
      {"part.ekvx -r", RezRun::kNotRequested, ""},
      {"-r " + (tmp / "a.rsc"), RezRun::kSucceeded, tmp / "a.rsc"},
      {"-R " + (tmp / "b.rsc"), RezRun::kSucceeded, tmp / "b.rsc"},  // case does not matter
      {"-rj " + tmp.path() + " " + (tmp / "sub.rsc"), RezRun::kSucceeded, tmp / "sub.rsc"},
      {"-r", RezRun::kFailed, ""},
      {"-r " + tmp.path(), RezRun::kFailed, ""},  // a folder and no file name
  };
  for (const Case& c : cases) {
    OSKClearMessageBoxLog();
    OSKSetCommandLine(c.line.c_str());
    EXPECT_EQ(RunRezFromCommandLine(), c.run) << c.line;
    if (!c.output.empty()) {
      EXPECT_TRUE(fs::exists(c.output)) << c.line;
      // 6 strings of str.r and 4 resources of cp932.r. Earlier outputs in the same folder do not
      // change the count.
      EXPECT_EQ(AlertTexts(), std::vector<std::string>{Done(10, c.output)}) << c.line;
    }
    if (c.run == RezRun::kNotRequested) {
      EXPECT_TRUE(AlertTexts().empty()) << c.line;
    }
  }
  // -rj reads the double-byte text: its backslash trail byte is kept.
  Found rj = Read(tmp / "sub.rsc", "STR ", 190);
  ASSERT_TRUE(rj.present);
  EXPECT_EQ(rj.bytes.substr(1, 3), "\x83\\n");
  Found r = Read(tmp / "a.rsc", "STR ", 190);
  ASSERT_TRUE(r.present);
  // Read as single bytes, the backslash and the n after 83 form an escape and become a carriage
  // return.
  EXPECT_EQ(r.bytes.substr(1, 2), "\x83\r");
}

TEST_F(RezFiles, CommandLinePathWithoutFolderUsesTheCurrentOne) {
  Put("str.r");
  fs::path saved = fs::current_path();
  fs::current_path(dir);
  OSKSetCommandLine("-r here.rsc");
  EXPECT_EQ(RunRezFromCommandLine(), RezRun::kSucceeded);
  // Restored before the last check, because the current folder belongs to the whole process and
  // later tests would inherit it.
  fs::current_path(saved);
  EXPECT_TRUE(fs::exists(dir / "here.rsc"));
}

}  // namespace
