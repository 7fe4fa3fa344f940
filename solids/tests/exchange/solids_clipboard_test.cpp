// The solids clipboard on the OpenCASCADE module: the names block byte for byte, a Copy with
// nothing listed, and a copy and paste of a one-lump and a three-lump solid that brings back
// names, comments, volumes and lump grouping with bodies the module's own checker
// (BRepCheck_Analyzer) accepts, also when a second process copies other solids in between.
#include "solids/exchange/solids_clipboard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "solids/exchange/import_command.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

constexpr double kIn = 0.0254;

class SolidsClipboardTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetClipboard();
    RemoveSolidsClipboardFiles();
  }
  void TearDown() override {
    RemoveSolidsClipboardFiles();
    ResetClipboard();
    solidtest::OcctSolidsTest::TearDown();
  }
  static CBiId Block(double x, double size = 1) {
    return BiPrimitiveBlock({x * kIn, 0, 0}, {(x + size) * kIn, size * kIn, size * kIn});
  }
  // Three cubes apart from each other, one body of three lumps.
  static CBiId ThreeLumps(double x) {
    const CBiId ab = BiBoolean(Block(x), Block(x + 2), kBiUnion);
    return BiBoolean(ab, Block(x + 4), kBiUnion);
  }
  static std::vector<uint8_t> ClipboardBlock() {
    std::vector<uint8_t> data;
    EXPECT_TRUE(OpenClipboard());
    GetClipboardData(RegisterClipboardFormat(kSolidsClipboardFormat), data);
    CloseClipboard();
    return data;
  }
  static void Copy() {
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    CopySolidsToClipboard();
    CloseClipboard();
  }
  static bool Paste() {
    EXPECT_TRUE(OpenClipboard());
    const bool pasted = PasteSolidsFromClipboard();
    CloseClipboard();
    return pasted;
  }
};

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST_F(SolidsClipboardTest, NamesBlockHoldsNameCommentAndLumpsOfEachSolid) {
  const int32_t a = Add(Block(0), "A");
  SetSolidComment(a, "x");
  const int32_t b = Add(Block(3), "B");
  EXPECT_EQ(MakeSolidsNamesBlock({a, b}), Bytes(std::string("A\0x\0" "1\0" "B\0\0" "1\0", 11)));
  const int32_t unnamed = Add(Block(6), "");
  const int32_t lumps = Add(ThreeLumps(10), "L");
  ASSERT_EQ(CBiBody(GetSolidBiId(lumps)).n_solidregions(), 3);
  EXPECT_EQ(MakeSolidsNamesBlock({unnamed, lumps}), Bytes(std::string("\0\0" "1\0" "L\0\0" "3\0", 9)));
}

TEST_F(SolidsClipboardTest, CopyWithNothingListedDeletesTheOldFilesAndPutsNothing) {
  const std::string path = SolidsClipboardBodyPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const std::string& p : {path, path + "_fbi"}) std::ofstream(p) << "old";
  ASSERT_TRUE(std::filesystem::exists(path));
  Copy();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + "_fbi"));
  EXPECT_TRUE(ClipboardBlock().empty());
  const int bodies = BiDatabaseCount();
  EXPECT_FALSE(Paste());
  EXPECT_EQ(BiDatabaseCount(), bodies);
}

TEST_F(SolidsClipboardTest, CopyAndPasteBringBackNamesCommentsVolumesAndLumps) {
  const int32_t a = Add(Block(0, 2), "A");
  SetSolidComment(a, "x");
  const int32_t b = Add(ThreeLumps(10), "B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  const double va = Volume(a), vb = Volume(b);
  CSolidList& sel = GetSolidSelectList();
  sel.AddBody(a, false);
  sel.AddBody(b, false);
  Copy();
  EXPECT_EQ(ClipboardBlock(), Bytes(std::string("A\0x\0" "1\0" "B\0\0" "3\0", 11)));
  // The body file is this process's own; the one shared name is never written.
  const std::string path = SolidsClipboardBodyPath();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(path.find("_solids_clip." + std::to_string(getpid()) + ".x_t"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "_solids_clip.x_t"));

  // A second instance copies other solids in between: its own file, ours untouched.
  const int32_t c = Add(Block(30, 5), "C");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().AddBody(c, false);
    OpenClipboard();
    EmptyClipboard();
    CopySolidsToClipboard();
    CloseClipboard();
    _exit(std::filesystem::exists(SolidsClipboardBodyPath()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string other = std::filesystem::path(path).parent_path() /
                            ("_solids_clip." + std::to_string(child) + ".x_t");
  EXPECT_TRUE(std::filesystem::exists(other));
  std::filesystem::remove(other);

  ASSERT_TRUE(Paste());
  // The pasted solids are the selection: new solids, B's three pieces united into one.
  std::vector<int32_t> pasted;
  GetSolidSelectList().GetSolidsInOrder(pasted);
  ASSERT_EQ(pasted.size(), 2u);
  for (int32_t s : pasted) EXPECT_TRUE(s != a && s != b && s != c) << s;
  struct Want {
    const char* name;
    const char* comment;
    double volume;
    int lumps;
  } want[] = {{"A", "x", va, 1}, {"B", "", vb, 3}};
  for (size_t i = 0; i < 2; ++i) {
    const int32_t s = pasted[i];
    char comment[256] = {};
    GetSolidComment(s, comment);
    EXPECT_EQ(Name(s), want[i].name);
    EXPECT_STREQ(comment, want[i].comment);
    EXPECT_NEAR(Volume(s), want[i].volume, 1e-6 * want[i].volume);
    const CBiBody body(GetSolidBiId(s));
    EXPECT_EQ(body.n_solidregions(), want[i].lumps);
    EXPECT_EQ(body.check(), 0);  // BRepCheck_Analyzer finds the body valid
  }
  // A second paste of the same copy reads the same file.
  ASSERT_TRUE(Paste());
  GetSolidSelectList().GetSolidsInOrder(pasted);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(Name(pasted[0]), "A");
  EXPECT_EQ(Name(pasted[1]), "B");
}

TEST_F(SolidsClipboardTest, TheBodyFileGoesWhenTheProgramEnds) {
  const int32_t a = Add(Block(0), "A");
  GetSolidSelectList().AddBody(a, false);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OpenClipboard();
    EmptyClipboard();
    CopySolidsToClipboard();
    CloseClipboard();
    if (!std::filesystem::exists(SolidsClipboardBodyPath())) _exit(3);
    // A program end that runs the end handlers (quick_exit's: the leak checker of this test
    // build runs at exit and would judge the test's own live objects).
    std::quick_exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::filesystem::path folder = std::filesystem::path(SolidsClipboardBodyPath()).parent_path();
  const std::string name = "_solids_clip." + std::to_string(child) + ".x_t";
  EXPECT_FALSE(std::filesystem::exists(folder / name));
  EXPECT_FALSE(std::filesystem::exists(folder / (name + "_fbi")));
}

}  // namespace
