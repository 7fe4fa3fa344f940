#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A counted string built from text.
struct PStr {
  unsigned char buf[256];
  explicit PStr(const std::string& s) {
    size_t n = s.size() > 255 ? 255 : s.size();
    buf[0] = uint8_t(n);
    std::memcpy(buf + 1, s.data(), n);
  }
  operator const unsigned char*() const { return buf; }
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Each test runs in a fresh temporary folder made current; the previous folder is restored.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    saved_ = here;
    char tmpl[] = "/tmp/kvfilesXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    for (int16_t ref : opened_) FSClose(ref);
    EXPECT_EQ(chdir(saved_.c_str()), 0);
    std::filesystem::remove_all(dir_);
  }
  int16_t Open(const std::string& name, int8_t perm = 0, int16_t vol = 0) {
    int16_t ref = 0;
    EXPECT_EQ(FSOpen(PStr(name), vol, &ref, perm), noErr) << name;
    if (ref > 0) opened_.push_back(ref);
    return ref;
  }
  void Close(int16_t ref) {
    EXPECT_EQ(FSClose(ref), noErr);
    std::erase(opened_, ref);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string saved_, dir_;
  std::vector<int16_t> opened_;
};

TEST_F(FilesTest, WritePastTheEndFillsTheGapWithZeros) {
  ASSERT_EQ(Create(PStr("gap.bin"), 0, FourCC("KVNX"), FourCC("DATA")), noErr);
  int16_t ref = Open("gap.bin");
  int32_t n = 3;
  ASSERT_EQ(FSWrite(ref, &n, "abc"), noErr);
  ASSERT_EQ(SetFPos(ref, fsFromStart, 10), noErr);
  int32_t pos = -1;
  EXPECT_EQ(GetFPos(ref, &pos), noErr);
  EXPECT_EQ(pos, 10);
  int32_t eof = -1;
  EXPECT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 3);  // moving the mark alone does not grow the file
  n = 2;
  ASSERT_EQ(FSWrite(ref, &n, "XY"), noErr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 12);
  Close(ref);
  EXPECT_EQ(ReadWhole(Path("gap.bin")), std::string("abc\0\0\0\0\0\0\0XY", 12));
}

TEST_F(FilesTest, SetFPosModesAndBadPositions) {
  WriteWhole(Path("f"), "0123456789");
  int16_t ref = Open("f");
  int32_t pos = 0;
  ASSERT_EQ(SetFPos(ref, fsFromLEOF, -4), noErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 6);
  ASSERT_EQ(SetFPos(ref, fsFromMark, -2), noErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(SetFPos(ref, fsAtMark, 99), noErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);
  EXPECT_EQ(SetFPos(ref, fsFromMark, INT32_MAX), posErr);
  EXPECT_EQ(SetFPos(ref, 9, 0), paramErr);
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 4);  // a refused move leaves the mark
  char buf[4];
  int32_t n = 4;
  EXPECT_EQ(FSRead(ref, &n, buf), noErr);
  EXPECT_EQ(std::string(buf, 4), "4567");
}

TEST_F(FilesTest, CreateRefusesAnExistingFile) {
  ASSERT_EQ(Create(PStr("a.txt"), 0, 0, 0), noErr);
  WriteWhole(Path("a.txt"), "keep");
  EXPECT_EQ(Create(PStr("a.txt"), 0, 0, 0), dupFNErr);
  EXPECT_EQ(ReadWhole(Path("a.txt")), "keep");
  EXPECT_EQ(Create(PStr("nofolder/a.txt"), 0, 0, 0), dirNFErr);
}

TEST_F(FilesTest, ReadAtTheEndGivesTheShortCount) {
  WriteWhole(Path("short"), "hello");
  int16_t ref = Open("short", 1);
  char buf[16] = {};
  int32_t n = 16;
  EXPECT_EQ(FSRead(ref, &n, buf), eofErr);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  n = 4;
  EXPECT_EQ(FSRead(ref, &n, buf), eofErr);
  EXPECT_EQ(n, 0);
  // Past the end (mark beyond the last byte) reads nothing either.
  ASSERT_EQ(SetFPos(ref, fsFromStart, 100), noErr);
  n = 1;
  EXPECT_EQ(FSRead(ref, &n, buf), eofErr);
  EXPECT_EQ(n, 0);
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWrites) {
  WriteWhole(Path("ro"), "data");
  int16_t ref = Open("ro", 1);
  int32_t n = 2;
  EXPECT_EQ(FSWrite(ref, &n, "zz"), wrPermErr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(SetEOF(ref, 0), wrPermErr);
  n = 10;
  EXPECT_EQ(Allocate(ref, &n), wrPermErr);
  Close(ref);
  EXPECT_EQ(ReadWhole(Path("ro")), "data");
}

TEST_F(FilesTest, BadReferencesAndArguments) {
  char buf[4];
  int32_t n = 4, v = 0;
  for (int16_t bad : {int16_t(0), int16_t(-1), int16_t(77), int16_t(INT16_MAX)}) {
    n = 4;
    EXPECT_EQ(FSRead(bad, &n, buf), rfNumErr) << bad;
    EXPECT_EQ(n, 0);
    n = 4;
    EXPECT_EQ(FSWrite(bad, &n, buf), rfNumErr) << bad;
    EXPECT_EQ(GetEOF(bad, &v), rfNumErr);
    EXPECT_EQ(SetEOF(bad, 0), rfNumErr);
    EXPECT_EQ(SetFPos(bad, fsFromStart, 0), rfNumErr);
    EXPECT_EQ(GetFPos(bad, &v), rfNumErr);
    EXPECT_EQ(FSClose(bad), rfNumErr);
  }
  WriteWhole(Path("x"), "x");
  int16_t ref = Open("x");
  Close(ref);
  n = 1;
  EXPECT_EQ(FSRead(ref, &n, buf), rfNumErr);  // a closed reference is no longer good
  EXPECT_EQ(FSClose(ref), rfNumErr);

  int16_t out = 5;
  EXPECT_EQ(FSOpen(PStr("missing"), 0, &out, 0), fnfErr);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(FSOpen(nullptr, 0, &out, 0), paramErr);
  EXPECT_EQ(FSOpen(PStr("x"), 0, nullptr, 0), paramErr);
  EXPECT_EQ(FSOpen(PStr(""), 0, &out, 0), bdNamErr);
  const unsigned char withZero[] = {3, 'a', 0, 'b'};
  EXPECT_EQ(FSOpen(withZero, 0, &out, 0), bdNamErr);
  EXPECT_EQ(FSOpen(PStr("x"), 12345, &out, 0), nsvErr);
  EXPECT_EQ(FSOpen(PStr("."), 0, &out, 0), fnfErr);  // a folder is not a file
  ref = Open("x");
  EXPECT_EQ(FSRead(ref, nullptr, buf), paramErr);
  n = -1;
  EXPECT_EQ(FSRead(ref, &n, buf), paramErr);
  n = 3;
  EXPECT_EQ(FSWrite(ref, &n, nullptr), paramErr);
}

TEST_F(FilesTest, ReferenceNumbersAreSmallAndReused) {
  for (const char* name : {"r1", "r2", "r3"}) WriteWhole(Path(name), name);
  int16_t a = Open("r1"), b = Open("r2");
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
  Close(a);
  int16_t c = Open("r3");
  EXPECT_EQ(c, a);
  char buf[3];
  int32_t n = 2;
  EXPECT_EQ(FSRead(c, &n, buf), noErr);
  EXPECT_EQ(std::string(buf, 2), "r3");
}

TEST_F(FilesTest, SetEOFAndAllocate) {
  WriteWhole(Path("e"), "0123456789");
  int16_t ref = Open("e");
  ASSERT_EQ(SetFPos(ref, fsFromStart, 8), noErr);
  ASSERT_EQ(SetEOF(ref, 4), noErr);
  int32_t pos = 0, eof = 0;
  GetFPos(ref, &pos);
  EXPECT_EQ(pos, 4);  // the mark follows a shorter end
  int32_t n = 4096;
  EXPECT_EQ(Allocate(ref, &n), noErr);
  EXPECT_EQ(n, 4096);
  GetEOF(ref, &eof);
  EXPECT_EQ(eof, 4);  // reserving space does not move the end
  EXPECT_EQ(SetEOF(ref, -1), paramErr);
}

TEST_F(FilesTest, RenameAndDelete) {
  WriteWhole(Path("old"), "content");
  WriteWhole(Path("other"), "other");
  EXPECT_EQ(Rename(PStr("old"), 0, PStr("other")), dupFNErr);
  EXPECT_EQ(ReadWhole(Path("other")), "other");
  EXPECT_EQ(Rename(PStr("old"), 0, PStr("new")), noErr);
  EXPECT_FALSE(std::filesystem::exists(Path("old")));
  EXPECT_EQ(ReadWhole(Path("new")), "content");
  EXPECT_EQ(Rename(PStr("old"), 0, PStr("again")), fnfErr);

  // A plain new name stays in the folder of the old file.
  std::filesystem::create_directory(Path("sub"));
  WriteWhole(Path("sub/in"), "in");
  int16_t sub = zmk_storeWD(Path("sub").c_str());
  ASSERT_GT(sub, 0);
  EXPECT_EQ(Rename(PStr("in"), sub, PStr("renamed")), noErr);
  EXPECT_EQ(ReadWhole(Path("sub/renamed")), "in");

  EXPECT_EQ(FSDelete(PStr("new"), 0), noErr);
  EXPECT_FALSE(std::filesystem::exists(Path("new")));
  EXPECT_EQ(FSDelete(PStr("new"), 0), fnfErr);
  EXPECT_EQ(FSDelete(PStr("gone/new"), 0), dirNFErr);

  int16_t ref = Open("other");
  EXPECT_EQ(FSDelete(PStr("other"), 0), fBsyErr);  // an open file stays
  Close(ref);
  EXPECT_EQ(FSDelete(PStr("other"), 0), noErr);
  EXPECT_EQ(FSDelete(PStr("sub"), 0), fBsyErr);  // a folder must be empty first
  EXPECT_EQ(FSDelete(PStr("renamed"), sub), noErr);
  EXPECT_EQ(FSDelete(PStr("sub"), 0), noErr);
}

TEST_F(FilesTest, FinderInfoRoundTripOrUntyped) {
  ASSERT_EQ(Create(PStr("typed"), 0, FourCC("KVNX"), FourCC("TEXT")), noErr);
  FInfo info{};
  ASSERT_EQ(GetFInfo(PStr("typed"), 0, &info), noErr);
  bool attrs = getxattr(Path("typed").c_str(), "user.korvanex.finfo", nullptr, 0) >= 0;
  if (attrs) {
    EXPECT_EQ(info.fdType, FourCC("TEXT"));
    EXPECT_EQ(info.fdCreator, FourCC("KVNX"));
    // The attribute spells the characters, whatever the byte order of the machine.
    char raw[16];
    ASSERT_EQ(getxattr(Path("typed").c_str(), "user.korvanex.finfo", raw, sizeof raw), 16);
    EXPECT_EQ(std::string(raw, 8), "TEXTKVNX");
    info.fdFlags = 0x8001;
    info.fdLocationH = -5;
    info.fdFldr = 7;
    ASSERT_EQ(SetFInfo(PStr("typed"), 0, &info), noErr);
    FInfo back{};
    ASSERT_EQ(GetFInfo(PStr("typed"), 0, &back), noErr);
    EXPECT_EQ(back.fdFlags, 0x8001);
    EXPECT_EQ(back.fdLocationH, -5);
    EXPECT_EQ(back.fdFldr, 7);
  } else {
    EXPECT_EQ(info.fdType, 0u);
  }
  // A file made outside, or an attribute of a wrong size, is untyped.
  WriteWhole(Path("plain"), "");
  setxattr(Path("plain").c_str(), "user.korvanex.finfo", "TEXT", 4, 0);
  ASSERT_EQ(GetFInfo(PStr("plain"), 0, &info), noErr);
  EXPECT_EQ(info.fdType, 0u);
  EXPECT_EQ(GetFInfo(PStr("none"), 0, &info), fnfErr);
  EXPECT_EQ(GetFInfo(PStr("typed"), 0, nullptr), paramErr);
}

TEST_F(FilesTest, WorkingDirectoryNumbersAreStable) {
  std::filesystem::create_directories(Path("a/b"));
  int16_t a = zmk_storeWD(Path("a").c_str());
  ASSERT_GT(a, 0);
  EXPECT_EQ(zmk_storeWD((Path("a") + "/").c_str()), a);
  EXPECT_EQ(zmk_storeWD(Path("a/b/..").c_str()), a);
  EXPECT_EQ(zmk_storeWD("a"), a);  // relative to the current folder
  std::filesystem::create_directory_symlink(Path("a"), Path("link"));
  EXPECT_EQ(zmk_storeWD(Path("link").c_str()), a);
  int16_t b = zmk_storeWD(Path("a/b").c_str());
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);

  int16_t found = 0;
  EXPECT_TRUE(zmk_findWD(Path("a/").c_str(), &found));
  EXPECT_EQ(found, a);
  EXPECT_FALSE(zmk_findWD(Path("never").c_str(), &found));
  EXPECT_EQ(found, 0);

  EXPECT_EQ(zmk_storeWD(Path("missing").c_str()), 0);
  WriteWhole(Path("file"), "");
  EXPECT_EQ(zmk_storeWD(Path("file").c_str()), 0);
  EXPECT_EQ(zmk_storeWD(nullptr), 0);

  char path[kZmkPathMax];
  ASSERT_EQ(zmk_getWDPath(a, path, sizeof path), noErr);
  char real[PATH_MAX];
  ASSERT_NE(realpath(Path("a").c_str(), real), nullptr);
  EXPECT_EQ(std::string(path), std::string(real) + "/");
  EXPECT_EQ(zmk_getWDPath(a, path, 4), bdNamErr);
  EXPECT_EQ(path[0], '\0');
  EXPECT_EQ(zmk_getWDPath(-3, path, sizeof path), nsvErr);
}

TEST_F(FilesTest, GetVolAndSetVolFollowTheCurrentFolder) {
  std::filesystem::create_directory(Path("w"));
  int16_t w = zmk_storeWD(Path("w").c_str());
  Str255 name;
  int16_t vol = 0;
  ASSERT_EQ(GetVol(name, &vol), noErr);
  int16_t top = vol;
  EXPECT_GT(top, 0);
  char real[PATH_MAX];
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), real);
  // The current folder is registered once.
  ASSERT_EQ(GetVol(nullptr, &vol), noErr);
  EXPECT_EQ(vol, top);

  ASSERT_EQ(SetVol(nullptr, w), noErr);
  ASSERT_EQ(GetVol(nullptr, &vol), noErr);
  EXPECT_EQ(vol, w);
  WriteWhole(Path("w/inside"), "in w");
  int16_t ref = Open("inside");  // volume 0 is now w
  Close(ref);
  ASSERT_EQ(SetVol(nullptr, 0), noErr);  // 0 keeps the current volume
  ASSERT_EQ(GetVol(nullptr, &vol), noErr);
  EXPECT_EQ(vol, w);

  ASSERT_EQ(SetVol(PStr(dir_), 0), noErr);  // by name
  ASSERT_EQ(GetVol(nullptr, &vol), noErr);
  EXPECT_EQ(vol, top);
  EXPECT_EQ(SetVol(nullptr, 30000), nsvErr);
  EXPECT_EQ(SetVol(PStr("nowhere"), 0), dirNFErr);
  ASSERT_EQ(GetVol(nullptr, &vol), noErr);
  EXPECT_EQ(vol, top);

  // A file named within another volume, the current one staying as it is.
  ref = Open("inside", 1, w);
  Close(ref);
  EXPECT_EQ(FlushVol(nullptr, 0), noErr);
  EXPECT_EQ(FlushVol(nullptr, -9), nsvErr);
}

TEST_F(FilesTest, GetVolWithAFolderNameTooLongForACountedString) {
  std::string deep = dir_;
  while (deep.size() <= 300) {
    deep += "/abcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(std::filesystem::create_directory(deep));
  }
  ASSERT_EQ(chdir(deep.c_str()), 0);
  Str255 name;
  name[0] = 9;
  int16_t vol = 0;
  EXPECT_EQ(GetVol(name, &vol), bdNamErr);
  EXPECT_EQ(name[0], 0);
  EXPECT_GT(vol, 0);  // the number is still given
}

TEST_F(FilesTest, BuildPathRelativeAndAbsolute) {
  std::filesystem::create_directory(Path("p"));
  int16_t p = zmk_storeWD(Path("p").c_str());
  char real[PATH_MAX];
  ASSERT_NE(realpath(Path("p").c_str(), real), nullptr);
  char out[kZmkPathMax];

  struct Case {
    std::string name;
    int16_t wd;
    OSErr err;
    std::string expected;
  };
  const std::string pdir = std::string(real) + "/";
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  const std::string cwd = std::string(real) + "/";
  const Case cases[] = {
      {"file.rsc", p, noErr, pdir + "file.rsc"},
      {"sub/file.rsc", p, noErr, pdir + "sub/file.rsc"},
      {"file.rsc", 0, noErr, cwd + "file.rsc"},
      {"/etc/hosts", p, noErr, "/etc/hosts"},
      {"/etc/hosts", 31000, noErr, "/etc/hosts"},  // an absolute name ignores the volume
      {"", p, noErr, pdir},
      {"file", 31000, nsvErr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.name.empty()) {
      EXPECT_EQ(zmk_buildPath(PStr(c.name), c.wd, out), c.err);
      EXPECT_EQ(std::string(out), c.expected);
    }
    EXPECT_EQ(zmk_buildPathC(c.name.c_str(), c.wd, out), c.err);
    EXPECT_EQ(std::string(out), c.expected);
  }
  // Never more than the room given.
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(zmk_buildPath(PStr("file.rsc"), p, small, sizeof small), bdNamErr);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(zmk_buildPath(nullptr, p, out), paramErr);
  EXPECT_EQ(zmk_buildPathC("x", p, nullptr), paramErr);
}

TEST_F(FilesTest, LongNamesAreRefusedNotOverrun) {
  std::filesystem::create_directory(Path("q"));
  std::string deep = dir_ + "/q";
  // A folder path near the limit, so that folder + name passes it.
  while (deep.size() < kZmkPathMax - 100) {
    deep += "/0123456789012345678901234567890123456789";
    ASSERT_TRUE(std::filesystem::create_directory(deep));
  }
  int16_t wd = zmk_storeWD(deep.c_str());
  ASSERT_GT(wd, 0);
  std::string name(200, 'n');
  int16_t ref = 0;
  EXPECT_EQ(FSOpen(PStr(name), wd, &ref, 0), bdNamErr);
  EXPECT_EQ(Create(PStr(name), wd, 0, 0), bdNamErr);
  char out[kZmkPathMax];
  EXPECT_EQ(zmk_buildPath(PStr(name), wd, out), bdNamErr);
}

TEST_F(FilesTest, SfDirIsKept) {
  zmk_set_sf_dir(3, "/some/folder/");
  EXPECT_STREQ(zmk_get_sf_dir(), "/some/folder/");
  zmk_set_sf_dir(0, nullptr);
  EXPECT_STREQ(zmk_get_sf_dir(), "");
}

TEST_F(FilesTest, CurrentDirectory) {
  char buf[PATH_MAX];
  ASSERT_TRUE(OSKGetCurrentDirectory(buf, sizeof buf));
  char real[PATH_MAX];
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_STREQ(buf, real);
  EXPECT_FALSE(OSKGetCurrentDirectory(buf, 3));
  std::filesystem::create_directory(Path("cd"));
  EXPECT_TRUE(OSKSetCurrentDirectory("cd"));
  ASSERT_TRUE(OSKGetCurrentDirectory(buf, sizeof buf));
  EXPECT_EQ(std::string(buf), std::string(real) + "/cd");
  EXPECT_FALSE(OSKSetCurrentDirectory("no-such"));
  EXPECT_FALSE(OSKSetCurrentDirectory(nullptr));
}

std::vector<std::string> FindAll(const char* pattern) {
  std::vector<std::string> names;
  OSKFindData d;
  OSKFindHandle h = OSKFindFirstFile(pattern, &d);
  if (!h) return names;
  do names.push_back(d.name);
  while (OSKFindNextFile(h, &d));
  OSKFindClose(h);
  return names;
}

TEST_F(FilesTest, FindFilesByPattern) {
  for (const char* name : {"b.FLV", "a.FLV", "c.flv", "d.FLVX", "e.FLV.bak", "noext", ".hidden.FLV"})
    WriteWhole(Path(name), "12345");
  std::filesystem::create_directory(Path("dir.FLV"));
  std::filesystem::create_directory(Path("sub"));
  WriteWhole(Path("sub/x1.txt"), "");
  WriteWhole(Path("sub/x22.txt"), "");

  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    V expected;
  };
  const std::string subAbs = Path("sub/x?.txt");
  const Case cases[] = {
      {"*.FLV", {".hidden.FLV", "a.FLV", "b.FLV", "dir.FLV"}},  // sorted; case as the files are
      {"*.flv", {"c.flv"}},
      {"?.FLV", {"a.FLV", "b.FLV"}},
      {"noext", {"noext"}},
      {"*.*", {".hidden.FLV", "a.FLV", "b.FLV", "c.flv", "d.FLVX", "dir.FLV", "e.FLV.bak", "noext",
               "sub"}},
      {"sub/*.txt", {"x1.txt", "x22.txt"}},
      {subAbs.c_str(), {"x1.txt"}},
      {"*.none", {}},
      {"missing/*", {}},
      {"sub/", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(c.pattern), c.expected) << c.pattern;

  OSKFindData d;
  OSKFindHandle h = OSKFindFirstFile("*.FLV", &d);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(d.name, ".hidden.FLV");
  ASSERT_TRUE(OSKFindNextFile(h, &d));
  EXPECT_STREQ(d.name, "a.FLV");
  EXPECT_FALSE(d.isDirectory);
  EXPECT_EQ(d.size, 5);
  ASSERT_TRUE(OSKFindNextFile(h, &d));
  ASSERT_TRUE(OSKFindNextFile(h, &d));
  EXPECT_STREQ(d.name, "dir.FLV");
  EXPECT_TRUE(d.isDirectory);
  EXPECT_FALSE(OSKFindNextFile(h, &d));
  OSKFindClose(h);
  EXPECT_EQ(OSKFindFirstFile(nullptr, &d), nullptr);
  EXPECT_FALSE(OSKFindNextFile(nullptr, &d));
  OSKFindClose(nullptr);
}

}  // namespace
