// Request 28: a process's boundary scripts copied to the engine's names.
#include "toolpaths/adv3d/adv3d_handover.h"
#include "toolpaths/adv3d/adv3d_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Puts text files or paths into managers, stores each manager under a key, and sends the host
// callback the request that turns it into files under the engine's names. The record sent must
// carry the key the manager was stored under, 40 or 8 here. A request takes its manager out of the
// store, so a test must set a new one before it can ask again with success. One test calls the
// text copy directly, without a manager.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder name carries the process id, so test programs running at the same time do not share
// it; within one program each test starts from an emptied folder.
class Adv3DHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("adv3d_handover_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Source(const char* ext, const std::string& text) {
    const fs::path p = dir_ / (std::string("src.") + ext);
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before its name is handed out.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // strncpy adds no terminator when the name fills the limit, so the last byte must already be
  // zero: callers pass fields of a record initialised with {}.
  static void SetDest(char (&to)[kAdv3DNameMax], const fs::path& p) {
    std::strncpy(to, p.c_str(), kAdv3DNameMax - 1);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(Adv3DHandOver, ChosenScriptsAreCopiedWithTheirCounts) {
  // Choice 0 must deliver drv1_ with count 11, choice 1 drv2_ with count 12. The second pass finds
  // the first pass's out.drv in place, so the exact comparison also shows that a destination is
  // replaced, not appended to.
  for (const int32_t choice : {0, 1}) {
    SCOPED_TRACE(choice);
    auto mgr = std::make_shared<CAdv3DInputBoundaryMgr>();
    mgr->cnt_ = Source("cnt", "// cnt\nline two\n");
    mgr->prj_ = Source("prj", "prj");  // no final end of line
    mgr->drv1_ = Source("Drv1", "drive one\n");
    mgr->drv2_ = Source("Drv2", "drive two\n");
    mgr->trm1_ = Source("Trm1", "trim one\n");
    mgr->trm2_ = Source("Trm2", "trim two\n\n");
    mgr->rcnt_[2] = Source("rcnt2", "rest\n");
    mgr->cnt_count_ = 2;
    mgr->prj_count_ = 3;
    mgr->drv1_count_ = 11;
    mgr->drv2_count_ = 12;
    mgr->trm1_count_ = 21;
    mgr->trm2_count_ = 22;
    mgr->rcnt_count_[2] = 5;
    mgr->list1_ = {7, 8, 9};
    mgr->list2_ = {4};
    SetInputBoundaryMgr(40, mgr);

    Adv3DBoundaryHandOver r{};
    r.key = 40;
    r.choice = choice;
    r.fillLists = 1;
    r.rcntCount[0] = -1;
    SetDest(r.dest[0], dir_ / "out.cnt");
    SetDest(r.dest[1], dir_ / "out.prj");
    SetDest(r.dest[2], dir_ / "out.drv");
    SetDest(r.dest[3], dir_ / "no/such/folder/out.trm");  // cannot be made
    SetDest(r.rcntDest[2], dir_ / "out.rcnt2");
    // The answer is 1 although the trim script cannot be written: that failure neither stops the
    // other copies nor fails the request.
    EXPECT_EQ(Adv3DHostCallback(kAdv3DBoundaryFiles, &r, nullptr), 1);
    EXPECT_EQ(ReadAll(dir_ / "out.cnt"), "// cnt\nline two\n");
    EXPECT_EQ(ReadAll(dir_ / "out.prj"), "prj\n");
    EXPECT_EQ(ReadAll(dir_ / "out.drv"), choice ? "drive two\n" : "drive one\n");
    EXPECT_EQ(r.cntCount, 2);
    EXPECT_EQ(r.prjCount, 3);
    EXPECT_EQ(r.driveCount, choice ? 12 : 11);
    EXPECT_EQ(r.trimCount, 0);      // left untouched
    EXPECT_EQ(r.rcntCount[0], -1);  // no source: untouched
    EXPECT_EQ(r.rcntCount[2], 5);
    EXPECT_EQ(ReadAll(dir_ / "out.rcnt2"), "rest\n");
    EXPECT_EQ(r.count1, 3);
    EXPECT_EQ(r.list1[2], 9);
    EXPECT_EQ(r.count2, 1);
    // The manager was taken out: a second hand-over finds none.
    EXPECT_EQ(Adv3DHostCallback(kAdv3DBoundaryFiles, &r, nullptr), 0);
  }
  EXPECT_EQ(Adv3DHostCallback(kAdv3DBoundaryFiles, nullptr, nullptr), 0);
}

TEST_F(Adv3DHandOver, LinesAreCopiedWhateverTheirLength) {
  // 600 characters pass the limit of 254 and need at least three lines. The comparison drops line
  // ends, so it does not depend on where the cuts fall.
  const std::string longLine(600, 'x');
  const std::string src = Source("cnt", "a\n\n" + longLine + "\nz");
  ASSERT_TRUE(CopyAdv3DTextFile(src, (dir_ / "copy").string()));
  const std::string got = ReadAll(dir_ / "copy");
  // Every character arrives; a line longer than 254 characters is cut into lines.
  std::string letters;
  for (char c : got)
    if (c != '\n') letters += c;
  EXPECT_EQ(letters, "a" + longLine + "z");
  EXPECT_EQ(got.substr(0, 3), "a\n\n");
  EXPECT_EQ(got.back(), '\n');
  EXPECT_FALSE(CopyAdv3DTextFile((dir_ / "missing").string(), (dir_ / "copy2").string()));
  EXPECT_FALSE(fs::exists(dir_ / "copy2"));
}

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

CFeature Move(int32_t type, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

}  // namespace

TEST_F(Adv3DHandOver, CompatibleOperationsAreWrittenOneFileEach) {
  auto path = std::make_shared<CPath>();
  ASSERT_TRUE(path->open(2, -1));
  path->append(Move(kFeatRapid, {0, 0, 10}, {1, 1, 10}));
  path->append(Move(kFeatLine, {1, 1, 10}, {1, 1, 0}));
  path->append(Move(kFeatLine, {1, 1, 0}, {5, 1, 0}));
  auto mgr = std::make_shared<CAdv3DInputCompatibleOpsMgr>();
  mgr->ops_[5] = {path, 0};
  SetCompatibleOpsMgr(8, mgr);
  const std::string held = (dir_ / "op5.bin").string(), empty = (dir_ / "op6.bin").string();
  const int16_t ops[] = {5, 6};
  const char* names[] = {held.c_str(), empty.c_str()};
  Adv3DCompatibleFilesRecord r{8, 2, ops, names};
  // Operation 6 has no entry in ops_, yet its file is made, empty. The answer is 0 here and also
  // when nothing is written, so only the files tell the two apart.
  EXPECT_EQ(Adv3DHostCallback(kAdv3DCompatibleFiles, &r, nullptr), 0);
  const std::string bytes = ReadAll(held);
  // Seven records of 28 bytes make 196. The code is the last four bytes of each record, so it is
  // read at 24, 52 and so on up to 192.
  ASSERT_EQ(bytes.size(), 196u);
  std::vector<int32_t> codes;
  for (size_t at = 24; at < bytes.size(); at += 28) {
    int32_t c = 0;
    std::memcpy(&c, bytes.data() + at, 4);
    codes.push_back(c);
  }
  EXPECT_EQ(codes, (std::vector<int32_t>{27, 1, 18, 5, 2, 28, 999}));
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);
  // Taken once: the request again writes nothing.
  fs::remove(held);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DCompatibleFiles, &r, nullptr), 0);
  EXPECT_FALSE(fs::exists(held));
  path->close();
}
