/*
 * Drives the settings store through its public functions and checks what they return and what ends
 * up on disk. The fixture points XDG_CONFIG_HOME at a fresh temporary folder before each test and
 * puts the environment back afterwards, so no test sees another's file. Data goes in through a
 * write or a hand-made file and comes out through a read, a status or the raw text of the file.
 * Tests with damaged or oversized input also capture stderr, where the store reports trouble, and
 * look for the copy kept aside next to the settings file.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Opens at the end so that tellg gives the size, then rewinds and reads that many bytes. A file
// that cannot be opened gives an empty string, the same as an empty file; tests that need the
// difference ask std::filesystem::exists.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::string();
  std::string out(size_t(in.tellg()), '\0');
  in.seekg(0);
  in.read(out.data(), std::streamsize(out.size()));
  return out;
}

// Makes the parent folders first, so a test can plant a file before the store has made its folder.
// Binary mode keeps \r\n and zero bytes as given, and the stream closes on return, so the next
// read sees the whole text.
void WriteWhole(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Copies the value at once, because a later setenv may invalidate the pointer getenv returned.
// nullopt keeps an unset variable apart from one set to nothing.
std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// A variable that was unset before is removed again, not set to an empty string.
void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

// Each test has its own configuration folder (not created yet) in a temporary folder.
class SettingsTest : public ::testing::Test {
 protected:
  // The old values are saved before anything can fail, because gtest runs TearDown, which restores
  // both, even when the ASSERT ends SetUp early.
  void SetUp() override {
    savedXdg_ = GetEnv("XDG_CONFIG_HOME");
    savedHome_ = GetEnv("HOME");
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kvsettingsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    // Repeats the path the store should derive from the variable set above. The first test checks
    // that the two agree; the others rely on it when they read or plant the file directly.
    file_ = dir_ + "/config/korvanex/settings.ini";
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", savedXdg_);
    Restore("HOME", savedHome_);
    std::filesystem::remove_all(dir_);
  }
  std::optional<std::string> savedXdg_, savedHome_;
  // dir_ has no slash at its end; tests append "/config" and the like.
  std::string dir_, file_;
};

// Backslashes part the levels of a key, so this is Korvanex_6_0 inside Marsk inside Software.
constexpr const char* kAppKey = "Software\\Marsk\\Korvanex_6_0";

// The expected path changes with the environment within one process, so the store has to work it
// out anew and cannot keep the first answer. HOME counts only when XDG_CONFIG_HOME is unset or
// unusable.
TEST_F(SettingsTest, FileLivesUnderTheConfigFolder) {
  EXPECT_EQ(SettingsFilePath(), file_);
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(SettingsFilePath(), dir_ + "/.config/korvanex/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
  EXPECT_EQ(SettingsFilePath(), dir_ + "/.config/korvanex/settings.ini");
}

// The steps build on each other: PositionX goes from missing to 120, to 5 through another
// spelling, and at last to the string "left".
TEST_F(SettingsTest, IntAndStringRoundTrip) {
  SettingsStatus st;
  // The fallback comes back unchanged, and the status tells a missing value from one that happens
  // to equal the fallback.
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", -7, &st), -7);
  EXPECT_EQ(st, SettingsStatus::notFound);
  EXPECT_EQ(SettingsLoadStatus(), SettingsStatus::ok);  // no file yet is fine

  ASSERT_EQ(SettingsWriteInt(kAppKey, "PositionX", 120), SettingsStatus::ok);
  // Both ends of the 32-bit range. INT32_MIN has no positive counterpart, so a parser that reads
  // the digits as an int32_t and then negates them would overflow.
  ASSERT_EQ(SettingsWriteInt(kAppKey, "PositionY", INT32_MIN), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt(kAppKey, "Big", INT32_MAX), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteString("Software\\Korvanex\\Updates", "checkRelease", "6.0.1"), SettingsStatus::ok);
  ASSERT_TRUE(std::filesystem::exists(file_));

  // The fallbacks here differ from the stored numbers, so a lost value cannot pass for one that
  // was found.
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0, &st), 120);
  EXPECT_EQ(st, SettingsStatus::ok);
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionY", 0), INT32_MIN);
  EXPECT_EQ(SettingsReadInt(kAppKey, "Big", 0), INT32_MAX);
  EXPECT_EQ(SettingsReadString("Software\\Korvanex\\Updates", "checkRelease"), "6.0.1");

  // Names compare without case; the first spelling stays.
  EXPECT_EQ(SettingsReadInt("SOFTWARE\\marsk\\korvanex_6_0", "positionx", 0), 120);
  // A write under another spelling has to reach the existing entry and not add a second; the
  // subkey list with its single name and the raw text below show that it does.
  ASSERT_EQ(SettingsWriteInt("software\\MARSK\\KORVANEX_6_0", "POSITIONX", 5), SettingsStatus::ok);
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0), 5);
  EXPECT_EQ(SettingsListSubkeys("Software\\Marsk"), std::vector<std::string>{"Korvanex_6_0"});
  std::string text = ReadWhole(file_);
  // Pins the file format: the full key path in brackets, then one line per value with its name, a
  // colon, the type letter, an equals sign and the value.
  EXPECT_NE(text.find("[Software\\Marsk\\Korvanex_6_0]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PositionX:i=5\n"), std::string::npos) << text;

  // The other type is not taken for the value.
  EXPECT_EQ(SettingsReadString(kAppKey, "PositionX", "dflt", &st), "dflt");
  // Both a missing value and one of the other type give the fallback; only the status tells them
  // apart.
  EXPECT_EQ(st, SettingsStatus::wrongType);
  EXPECT_EQ(SettingsReadInt("Software\\Korvanex\\Updates", "checkRelease", 9, &st), 9);
  EXPECT_EQ(st, SettingsStatus::wrongType);
  // Writing again with the other type replaces the value.
  ASSERT_EQ(SettingsWriteString(kAppKey, "PositionX", "left"), SettingsStatus::ok);
  EXPECT_EQ(SettingsReadString(kAppKey, "PositionX"), "left");
}

// Uses the characters the format gives a meaning: = and : around the type, brackets around keys, ;
// and # for comments, % for escapes, and line breaks.
TEST_F(SettingsTest, OddNamesAndValuesSurviveTheFile) {
  // Four levels: "Soft=ware", "[odd] key;#1", a name with a line break in it, and "100%:x".
  const std::string key = "Soft=ware\\[odd] key;#1\\line\nbreak\\100%:x";
  // The start looks like a finished integer entry and %41 like an escape. Both have to come back
  // as typed, so a literal % needs escaping when written. In a value name the backslash parts
  // nothing.
  const std::string name = "na=me:i=3\n[x]\\y %41";
  const std::string value = "C:\\path=with\nnewline\r and %20 % and ]\t";
  ASSERT_EQ(SettingsWriteString(key.c_str(), name.c_str(), value.c_str()), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt(key.c_str(), "", 42), SettingsStatus::ok);  // the unnamed value
  ASSERT_EQ(SettingsWriteString("Plain", ";starts like a comment", "="), SettingsStatus::ok);

  // Every line of the file is one entry: nothing of the names broke a line.
  std::string text = ReadWhole(file_);
  // Eight lines: four for the long key and its three parents, two for its values, one for Plain
  // and one for its value.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << text;

  EXPECT_EQ(SettingsReadString(key.c_str(), name.c_str()), value);
  // Written with "" and read with a null name: both stand for the unnamed value. A null key, in
  // contrast, is a badName.
  EXPECT_EQ(SettingsReadInt(key.c_str(), nullptr, 0), 42);
  EXPECT_EQ(SettingsReadString("Plain", ";starts like a comment"), "=");
  // Only the next level is listed, and its name comes back decoded, with the real line break.
  EXPECT_EQ(SettingsListSubkeys("Soft=ware\\[odd] key;#1"), std::vector<std::string>{"line\nbreak"});
  EXPECT_EQ(SettingsLoadStatus(), SettingsStatus::ok);
}

TEST_F(SettingsTest, KeysAndSubkeys) {
  EXPECT_FALSE(SettingsKeyExists("Software\\Marsk"));
  ASSERT_EQ(SettingsCreateKey("Software\\Marsk\\Empty"), SettingsStatus::ok);
  EXPECT_TRUE(SettingsKeyExists("software\\marsk\\empty"));
  EXPECT_TRUE(SettingsKeyExists("Software\\Marsk"));  // parents come with it
  // This leniency is for callers. In a key line of the file itself, an empty part makes the file
  // corrupt.
  EXPECT_TRUE(SettingsKeyExists("\\Software\\\\Marsk\\"));  // empty parts are skipped
  // The empty path is the root. It exists, but takes no values and cannot be deleted, as the
  // badName checks below show.
  EXPECT_TRUE(SettingsKeyExists(""));
  EXPECT_EQ(SettingsCreateKey("Software\\Marsk\\Empty"), SettingsStatus::ok);  // again: no harm

  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\b", "v", 1), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\A\\deep", "v", 1), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk x", "v", 1), SettingsStatus::ok);
  SettingsStatus st;
  // Direct children only, so A appears without "deep". The order ignores case: plain byte order
  // would put Empty before b.
  EXPECT_EQ(SettingsListSubkeys("Software\\Marsk", &st), (std::vector<std::string>{"A", "b", "Empty"}));
  EXPECT_EQ(st, SettingsStatus::ok);
  // "Marsk x" begins with the text "Marsk" but is its sibling. Matching a bare prefix without the
  // separator would have listed it under Marsk above.
  EXPECT_EQ(SettingsListSubkeys("Software", &st), (std::vector<std::string>{"Marsk", "Marsk x"}));
  EXPECT_EQ(SettingsListSubkeys("", &st), std::vector<std::string>{"Software"});
  // A missing key and a key without subkeys both give an empty list; the status tells which it
  // was.
  EXPECT_TRUE(SettingsListSubkeys("Nothing", &st).empty());
  EXPECT_EQ(st, SettingsStatus::notFound);

  EXPECT_EQ(SettingsWriteInt("", "v", 1), SettingsStatus::badName);
  EXPECT_EQ(SettingsWriteInt(nullptr, "v", 1), SettingsStatus::badName);
  // A path of separators alone has no parts left and so means the root; refusing it keeps such a
  // path from wiping all settings.
  EXPECT_EQ(SettingsDeleteTree("\\"), SettingsStatus::badName);
  EXPECT_EQ(SettingsReadInt(nullptr, "v", 3, &st), 3);
  EXPECT_EQ(st, SettingsStatus::badName);
}

TEST_F(SettingsTest, DeleteValueAndTree) {
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\Korvanex_6_0", "PositionX", 1), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\Korvanex_6_0", "PositionY", 2), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\Korvanex_6_0\\Sub\\Deeper", "v", 3), SettingsStatus::ok);
  // A space sorts before a backslash, so in byte order this key falls between Korvanex_6_0 and its
  // child Sub. A deletion that walks sorted keys and stops at the first one outside the tree would
  // leave Sub behind.
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\Korvanex_6_0 b", "v", 4), SettingsStatus::ok);  // sorts in between
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk\\Korvanex_6_00", "v", 5), SettingsStatus::ok);
  ASSERT_EQ(SettingsWriteInt("Software\\Marsk", "top", 6), SettingsStatus::ok);

  EXPECT_EQ(SettingsDeleteValue(kAppKey, "positiony"), SettingsStatus::ok);
  // The original spelling finds nothing after the lower-case delete, so both named the same entry.
  EXPECT_EQ(SettingsDeleteValue(kAppKey, "PositionY"), SettingsStatus::notFound);
  EXPECT_EQ(SettingsDeleteValue("No\\Key", "x"), SettingsStatus::notFound);
  SettingsStatus st;
  // The returned 0 proves nothing here, since it could be a stored value; the status is what
  // counts.
  SettingsReadInt(kAppKey, "PositionY", 0, &st);
  EXPECT_EQ(st, SettingsStatus::notFound);
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0), 1);

  EXPECT_EQ(SettingsDeleteTree("software\\marsk\\korvanex_6_0"), SettingsStatus::ok);
  EXPECT_FALSE(SettingsKeyExists(kAppKey));
  EXPECT_FALSE(SettingsKeyExists("Software\\Marsk\\Korvanex_6_0\\Sub\\Deeper"));
  // Sub was never written by name; it came with Deeper and has to go with the tree as well.
  EXPECT_FALSE(SettingsKeyExists("Software\\Marsk\\Korvanex_6_0\\Sub"));
  // Neighbours whose names begin the same way stay, and so does the parent with its value.
  EXPECT_EQ(SettingsReadInt("Software\\Marsk\\Korvanex_6_0 b", "v", 0), 4);
  EXPECT_EQ(SettingsReadInt("Software\\Marsk\\Korvanex_6_00", "v", 0), 5);
  EXPECT_EQ(SettingsReadInt("Software\\Marsk", "top", 0), 6);
  // Deleting a tree again reports notFound, whereas creating a key again is ok.
  EXPECT_EQ(SettingsDeleteTree(kAppKey), SettingsStatus::notFound);

  // A parent made only by a write of its child stays when the child goes.
  ASSERT_EQ(SettingsWriteInt("P\\Q\\R", "v", 1), SettingsStatus::ok);
  ASSERT_EQ(SettingsDeleteTree("P\\Q\\R"), SettingsStatus::ok);
  EXPECT_TRUE(SettingsKeyExists("P\\Q"));
  EXPECT_TRUE(SettingsListSubkeys("P\\Q").empty());
}

// A store that answered from memory alone would still return 1 after the file has been replaced.
TEST_F(SettingsTest, ChangesMadeOnDiskAreSeen) {
  ASSERT_EQ(SettingsWriteInt(kAppKey, "PositionX", 1), SettingsStatus::ok);
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0), 1);
  // Another process replaces the file, with a comment and Windows line ends.
  WriteWhole(file_ + ".new", "; by hand\r\n# another comment\r\n\r\n[Software\\Marsk\\Korvanex_6_0]  \r\nPositionX:i=-250\r\n");
  // Renaming over the old file swaps it in one step, so a reader meets either the old text or the
  // new one and not a half-written mix.
  std::filesystem::rename(file_ + ".new", file_);
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0), -250);
  EXPECT_EQ(SettingsLoadStatus(), SettingsStatus::ok);
}

// Each case has two stages. Reading gives the fallback and corrupt, and leaves the file alone; the
// next write moves the damaged text to .bad and starts a new file.
TEST_F(SettingsTest, CorruptFileIsReportedAndKeptAside) {
  struct Case {
    const char* what;
    // A std::string and not a pointer, since one case holds a zero byte; its length of 12 is given
    // so that the text does not end there.
    std::string text;
  };
  // One bad line spoils the whole file, even after sound ones. 2147483648 is one more than
  // INT32_MAX.
  const Case cases[] = {
      {"garbage line", "[Software\\Marsk\\Korvanex_6_0]\nPositionX:i=1\nthis is not a setting\n"},
      {"value before key", "PositionX:i=1\n"},
      {"number too large", "[K]\nv:i=2147483648\n"},
      {"number with text", "[K]\nv:i=12abc\n"},
      {"bad escape", "[K]\nv:s=50%\n"},
      {"unclosed key", "[K\nv:i=1\n"},
      {"empty key part", "[K\\\\L]\n"},
      {"unknown type", "[K]\nv:x=1\n"},
      {"zero byte", std::string("[K]\nv:s=a\0b\n", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the .bad copy of the case before. With it still there, the new copy would go to
    // .bad.1 and the check of .bad would compare the wrong text.
    std::filesystem::remove_all(dir_ + "/config");
    WriteWhole(file_, c.text);

    testing::internal::CaptureStderr();
    SettingsStatus st;
    EXPECT_EQ(SettingsReadInt("K", "v", 77, &st), 77);
    EXPECT_EQ(st, SettingsStatus::corrupt);
    EXPECT_EQ(SettingsLoadStatus(), SettingsStatus::corrupt);
    // Several cases have a sound [K] line before the damage, so this shows that nothing read ahead
    // of the bad line is kept.
    EXPECT_FALSE(SettingsKeyExists("K"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("korvanex: settings: " + file_), std::string::npos) << err;
    EXPECT_EQ(ReadWhole(file_), c.text);  // reading changes nothing

    testing::internal::CaptureStderr();
    ASSERT_EQ(SettingsWriteInt(kAppKey, "PositionX", 9), SettingsStatus::ok);
    // The text is not needed, but the capture has to end: gtest allows one stderr capture at a
    // time, and the next case starts another.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWhole(file_ + ".bad"), c.text);
    EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0, &st), 9);
    EXPECT_EQ(st, SettingsStatus::ok);
  }
}

TEST_F(SettingsTest, AnEarlierBadFileIsNotOverwritten) {
  WriteWhole(file_, "first bad\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(SettingsWriteInt("K", "v", 1), SettingsStatus::ok);
  // Overwrites the good file the first write made, so the store meets damage a second time while
  // .bad is already taken.
  WriteWhole(file_, "second bad\n");
  ASSERT_EQ(SettingsWriteInt("K", "v", 2), SettingsStatus::ok);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadWhole(file_ + ".bad"), "first bad\n");
  EXPECT_EQ(ReadWhole(file_ + ".bad.1"), "second bad\n");
  EXPECT_EQ(SettingsReadInt("K", "v", 0), 2);  // the second write starts from empty settings
}

// Corrupt text can be moved aside and replaced because it was read; here the content is unknown,
// so the write has to fail and leave everything in place.
TEST_F(SettingsTest, UnreadableSettingsAreNeverReplaced) {
  // A settings "file" that cannot be read (here a folder) is not taken as empty and overwritten.
  std::filesystem::create_directories(file_);
  WriteWhole(file_ + "/inside", "x");
  testing::internal::CaptureStderr();
  SettingsStatus st;
  EXPECT_EQ(SettingsReadInt("K", "v", 5, &st), 5);
  EXPECT_EQ(st, SettingsStatus::ioError);
  EXPECT_EQ(SettingsWriteInt("K", "v", 2), SettingsStatus::ioError);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadWhole(file_ + "/inside"), "x");
  EXPECT_FALSE(std::filesystem::exists(file_ + ".bad"));

  // A configuration folder that cannot be made.
  WriteWhole(dir_ + "/plainfile", "");
  // The base folder is now a plain file, so no folder can be made below it.
  setenv("XDG_CONFIG_HOME", (dir_ + "/plainfile").c_str(), 1);
  EXPECT_EQ(SettingsWriteInt("K", "v", 2), SettingsStatus::ioError);
  // A path that leads through a plain file fails with ENOTDIR, not ENOENT, so this must not pass
  // for "no file yet", which gives notFound.
  EXPECT_EQ(SettingsReadInt("K", "v", 8, &st), 8);
  EXPECT_EQ(st, SettingsStatus::ioError);
}

// Names past the limits on one line: that line (a key with its values) is skipped with a
// message, the rest of the file loads, and the next write keeps the whole file aside first.
TEST_F(SettingsTest, NamesPastTheLimitsSkipTheirLineAndTheRestLoads) {
  // path(3, 1) gives k\k\k. The longest case, 20,000 levels, comes to 39,999 bytes.
  auto path = [](size_t parts, size_t length) {
    std::string key;
    for (size_t i = 0; i < parts; ++i) key += (i ? "\\" : "") + std::string(length, 'k');
    return key;
  };
  struct Case {
    const char* what;
    std::string line;  // follows "[Good]\nv:i=1\n"; then "[After]\nw:i=2\n"
    // Also says whether a message and a .bad copy are expected.
    bool skipped;
  };
  // The cases sit on both sides of each limit: 513 and 512 levels, 256 and 255 characters in a key
  // name, 16,384 and 16,383 in a value name.
  const Case cases[] = {
      {"20,000 levels in 40 KB", "[" + path(20000, 1) + "]\nx:i=3\n", true},
      {"513 levels", "[" + path(513, 1) + "]\nx:i=3\n", true},
      {"a key name of 256 characters", "[a\\" + std::string(256, 'n') + "]\nx:i=3\n", true},
      {"a value name of 16,384 characters", "[Good]\n" + std::string(16384, 'v') + ":i=3\n", true},
      {"512 levels", "[" + path(512, 1) + "]\nx:i=3\n", false},
      {"a key name of 255 characters", "[a\\" + std::string(255, 'n') + "]\nx:i=3\n", false},
      {"255 two-byte characters", "[a\\" + [] {
         // 255 characters of two bytes each make 510 bytes and still load, so the limit counts
         // characters and not bytes.
         std::string s;
         for (int i = 0; i < 255; ++i) s += "\xc3\xa9";
         return s;
       }() + "]\nx:i=3\n", false},
      {"a value name of 16,383 characters", "[Good]\n" + std::string(16383, 'v') + ":i=3\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ + "/config");
    const std::string text = "[Good]\nv:i=1\n" + c.line + "[After]\nw:i=2\n";
    WriteWhole(file_, text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SettingsLoadStatus(), SettingsStatus::ok);
    std::string err = testing::internal::GetCapturedStderr();
    // The value-name cases open [Good] a second time, so this also shows that a repeated key line
    // adds to the key and does not clear it.
    EXPECT_EQ(SettingsReadInt("Good", "v", 0), 1);
    EXPECT_EQ(SettingsReadInt("After", "w", 0), 2);
    // Compares two truths, so it also fails when a line that should be kept is reported as
    // skipped.
    EXPECT_EQ(err.find(file_ + ", line ") != std::string::npos && err.find("skipped") != std::string::npos,
              c.skipped)
        << err;

    testing::internal::CaptureStderr();
    ASSERT_EQ(SettingsWriteInt("Good", "new", 4), SettingsStatus::ok);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::exists(file_ + ".bad"), c.skipped);
    if (c.skipped) {
      EXPECT_EQ(ReadWhole(file_ + ".bad"), text);
    }
    EXPECT_EQ(SettingsReadInt("Good", "new", 0), 4);
    EXPECT_EQ(SettingsReadInt("After", "w", 0), 2);
    // A kept line is written back and read again; a skipped one is left in the kept file only.
    std::string now = ReadWhole(file_);
    // Key cases are found by x, value-name cases by the run of v's. A 16,384-letter name contains
    // the 16,383-letter one, so it would be noticed too if it were written back.
    EXPECT_EQ(now.find("x:i=3") != std::string::npos || now.find(std::string(16383, 'v') + ":i=3") != std::string::npos,
              !c.skipped)
        << c.what;
  }
}

TEST_F(SettingsTest, WritesPastTheLimitsAreRefused) {
  ASSERT_EQ(SettingsWriteInt("K", "v", 1), SettingsStatus::ok);
  const std::string before = ReadWhole(file_);
  std::string deep;
  // The path ends in a backslash; that empty last part is skipped, which leaves 513 levels.
  for (int i = 0; i < 513; ++i) deep += "k\\";
  const std::string longName(256, 'n');
  EXPECT_EQ(SettingsWriteInt(deep.c_str(), "v", 1), SettingsStatus::badName);
  EXPECT_EQ(SettingsWriteInt(("K\\" + longName).c_str(), "v", 1), SettingsStatus::badName);
  EXPECT_EQ(SettingsCreateKey(longName.c_str()), SettingsStatus::badName);
  EXPECT_EQ(SettingsWriteString("K", std::string(16384, 'v').c_str(), "x"), SettingsStatus::badName);
  EXPECT_EQ(ReadWhole(file_), before);
  // Names exactly at the limits pass, and the read below finds them in the other case.
  EXPECT_EQ(SettingsWriteInt(("K\\" + std::string(255, 'n')).c_str(), std::string(16383, 'v').c_str(), 7),
            SettingsStatus::ok);
  EXPECT_EQ(SettingsReadInt(("k\\" + std::string(255, 'N')).c_str(), std::string(16383, 'V').c_str(), 0), 7);
}

// A file past the read limit is unreadable as settings; it is kept aside whole, not cut at the
// limit, before the next write replaces it.
TEST_F(SettingsTest, AFileTooLargeToReadIsKeptAsideWhole) {
  std::string text = "[K]\nv:i=1\n";
  // Each repeat adds 1,020 bytes, until the text is longer than 67,371,008 bytes (64 MiB and 256
  // KiB).
  const std::string line = "[Padding]\nfiller:s=" + std::string(1000, 'x') + "\n";
  while (text.size() <= (64u << 20) + (256u << 10)) text += line;
  // An entry at the very end, which a copy cut at the limit would lack.
  text += "[Tail]\nlast:i=5\n";
  WriteWhole(file_, text);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SettingsLoadStatus(), SettingsStatus::corrupt);
  ASSERT_EQ(SettingsWriteInt(kAppKey, "PositionX", 9), SettingsStatus::ok);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::filesystem::file_size(file_ + ".bad"), text.size());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, more than 64 MiB each,
  // on a mismatch.
  EXPECT_TRUE(ReadWhole(file_ + ".bad") == text);
  EXPECT_EQ(SettingsReadInt(kAppKey, "PositionX", 0), 9);
}

}  // namespace

namespace {

TEST_F(SettingsTest, AWindowPlaceReadsBackAndADamagedOneReadsAsNone) {
  // Four distinct numbers, so that an array left untouched can be recognised.
  int16_t r[4] = {1, 2, 3, 4};
  EXPECT_FALSE(SettingsReadWindowPlace("HoleWizard", r));
  EXPECT_EQ(r[0], 1);  // left as it was
  const int16_t place[4] = {90, -140, 380, 236};
  ASSERT_EQ(SettingsWriteWindowPlace("HoleWizard", place), SettingsStatus::ok);
  ASSERT_TRUE(SettingsReadWindowPlace("holewizard", r));
  EXPECT_EQ(std::vector<int16_t>(r, r + 4), std::vector<int16_t>(place, place + 4));
  EXPECT_FALSE(SettingsReadWindowPlace("StockWizard", r));
  // Too few numbers, too many, no numbers, one past the int16_t maximum of 32767, a third number
  // below the first, and four equal ones.
  const char* damaged[] = {"90 -140 380", "90 -140 380 236 7", "a b c d", "90 40000 380 236", "380 0 90 236", "0 0 0 0"};
  for (const char* text : damaged) {
    ASSERT_EQ(SettingsWriteString(kWindowStateSettingsKey, "StockWizard", text), SettingsStatus::ok);
    EXPECT_FALSE(SettingsReadWindowPlace("StockWizard", r)) << text;
  }
  ASSERT_EQ(SettingsWriteInt(kWindowStateSettingsKey, "StockWizard", 5), SettingsStatus::ok);  // the other type
  EXPECT_FALSE(SettingsReadWindowPlace("StockWizard", r));
}

}  // namespace
