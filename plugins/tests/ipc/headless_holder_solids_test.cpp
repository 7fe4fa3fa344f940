// The secondary's holder solid requests on a part whose mill tools hold blocks of the modeller's
// test kit as their custom holders: the list of (tool, solid) pairs, the point lists the client
// compares, and the body files the client imports. The oracle is the blocks' own corners.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "geometry/workgroups.h"
#include "pathdata/store/path_tables.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/ipc/headless_server.h"
#include "services/res_access.h"
#include "services/tests/text_fixture.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

class HeadlessHolderSolids : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    const std::string lang = dir_ + "/strings.LOC";
    createresfile(lang.c_str());
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    addresource(kvtest::StrListHandle({"Workgroup"}), FourCC("STR#"), 15, "");
    ASSERT_TRUE(LoadWorkgroupTable());
    int16_t index = 0;
    const int16_t wg = NewWorkgroup(&index);
    ASSERT_GT(wg, 0);
    SetCurWG(wg);
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    ResetHeadlessServer();
    folder_ = dir_ + "/holders/";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    ResetHeadlessServer();
    ClearHolderVertexCache();
    DisposeSolidTable();
    BiDatabaseClose();
    ReleaseWGTable();
    refnums.lumStrRefNum = savedLang_;
    ToolPartTest::TearDown();
  }
  static int32_t Block(CBiPoint lo, CBiPoint hi, const char* name) {
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(BiPrimitiveBlock(lo, hi));
    return AddSolidToList(r, name);
  }
  static QVTools::QV_MarskTool* HeldBy(int32_t n, int32_t solid, int32_t customType = 4) {
    auto* t = tooltest::Place<tooltest::FlatEndMill>(n);
    t->SetHolderType(1);
    t->SetCustomHolderType(customType);
    t->SetCustomHolderSolidRef(solid);
    return t;
  }
  static std::vector<uint8_t> Ask(int32_t code, int32_t argument = 0, const std::string& text = {}) {
    HeadlessRequest r;
    r.command = code;
    r.argument = argument;
    std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
    std::unique_ptr<uint8_t[]> reply;
    const uint32_t n = ExecuteHeadlessRequest(r, &reply);
    return n ? std::vector<uint8_t>(reply.get(), reply.get() + n) : std::vector<uint8_t>{};
  }
  static int32_t Word(const std::vector<uint8_t>& b, size_t at = 0) {
    return at + 4 <= b.size() ? int32_t(GetLE32(b.data() + at)) : -999;
  }
  // Rounded to the micrometre, sorted: the set of corners of a box or of the points of a list.
  using Corners = std::set<std::vector<long>>;
  static Corners BoxCorners(CBiPoint lo, CBiPoint hi) {
    Corners c;
    for (double x : {lo.x, hi.x})
      for (double y : {lo.y, hi.y})
        for (double z : {lo.z, hi.z}) c.insert({std::lround(x * 1e6), std::lround(y * 1e6), std::lround(z * 1e6)});
    return c;
  }
  std::string folder_;
  int16_t savedLang_ = -1;
};

TEST_F(HeadlessHolderSolids, TheHolderListAndPointListsComeFromTheToolsSolids) {
  const CBiPoint lo{0.05, 0, 0}, hi{0.06, 0.02, 0.03};
  const int32_t other = Block({0, 0, 0}, {0.01, 0.01, 0.01}, "other");
  const int32_t holder = Block(lo, hi, "holder");
  ASSERT_GT(other, 0);
  ASSERT_GT(holder, 0);
  HeldBy(3, holder);
  HeldBy(9, holder);
  HeldBy(5, other, 0);  // a holder drawn from its path: not a holder solid
  tooltest::Place<tooltest::FlatEndMill>(7);

  // Before 200 nothing is cached: 206 gives 0 and 207 a status of 0, not a length of 0.
  EXPECT_EQ(Ask(206, holder), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Ask(207, holder), (std::vector<uint8_t>{0, 0, 0, 0}));

  const std::vector<uint8_t> list = Ask(200);
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(Word(list, 0), 3);
  EXPECT_EQ(Word(list, 4), holder);
  EXPECT_EQ(Word(list, 8), 9);
  EXPECT_EQ(Word(list, 12), holder);
  EXPECT_EQ(Word(Ask(201)), 2);

  const std::vector<uint8_t> count = Ask(206, holder);
  ASSERT_EQ(count.size(), 4u);
  const int32_t n = Word(count);
  ASSERT_GT(n, 0);
  EXPECT_EQ(n % 3, 0);
  const std::vector<uint8_t> points = Ask(207, holder);
  ASSERT_EQ(points.size(), size_t(8 * n));
  Corners seen;
  for (int32_t i = 0; i < n; i += 3) {
    std::vector<long> p;
    for (int k = 0; k < 3; ++k) {
      double v;
      uint64_t bits = 0;
      for (int b = 0; b < 8; ++b) bits |= uint64_t(points[size_t(8 * (i + k) + b)]) << (8 * b);
      std::memcpy(&v, &bits, 8);
      p.push_back(std::lround(v * 1e6));
    }
    seen.insert(p);
  }
  EXPECT_EQ(seen, BoxCorners(lo, hi)) << "every listed point is a corner of the block, and every corner is listed";
  // The solid no tool holds was not cached.
  EXPECT_EQ(Word(Ask(206, other)), 0);

  // A close empties the caches.
  ASSERT_EQ(Ask(kHeadlessClosePart).size(), 4u);
  EXPECT_EQ(Word(Ask(206, holder)), 0);
}

TEST_F(HeadlessHolderSolids, HolderSolidFilesReadBackAsTheSameBlock) {
  const CBiPoint lo{0.05, 0, 0}, hi{0.06, 0.02, 0.03};
  const int32_t holder = Block(lo, hi, "holder");
  ASSERT_GT(holder, 0);
  SetSolidComment(holder, "steel");

  // An empty holder list writes nothing and answers 0.
  EXPECT_EQ(Word(Ask(204, 0, folder_)), 0);
  EXPECT_TRUE(fs::is_empty(folder_));

  HeldBy(4, holder);
  HeldBy(6, holder);
  ASSERT_EQ(Ask(200).size(), 16u);
  EXPECT_EQ(Word(Ask(204, 0, folder_)), 0);
  const std::string base = folder_ + std::to_string(holder);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder_)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{std::to_string(holder) + ".txt", std::to_string(holder) + ".x_t"}))
      << "one pair of files for the solid the two tools share";
  std::ifstream text(base + ".txt", std::ios::binary);
  const std::vector<char> fields((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  ASSERT_EQ(fields.size(), 512u);
  EXPECT_STREQ(fields.data(), "holder");
  EXPECT_STREQ(fields.data() + 256, "steel");

  // 202 writes the one solid where it is told; the body reads back with the block's corners.
  const std::string single = folder_ + "single.x_t";
  EXPECT_EQ(Word(Ask(202, holder, single)), 0);
  for (const std::string& path : {single, base + ".x_t"}) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CBiIds bodies = BiDatabaseImport(bytes.data(), bytes.size());
    ASSERT_EQ(bodies.size(), 1u);
    const CBiBody body(bodies[0]);
    Corners corners;
    for (int i = 0; i < body.n_vertices(); ++i) {
      const CBiPoint p = body.vertex_n(i).point();
      corners.insert({std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)});
    }
    EXPECT_EQ(corners, BoxCorners(lo, hi));
  }
  // No such solid, or no path: nothing written, a failed status.
  EXPECT_NE(Word(Ask(202, 77, folder_ + "none.x_t")), 0);
  EXPECT_FALSE(fs::exists(folder_ + "none.x_t"));
  EXPECT_NE(Word(Ask(202, holder, "")), 0);
}

TEST_F(HeadlessHolderSolids, APartWithoutHolderSolidsGivesAnEmptyList) {
  tooltest::Place<tooltest::FlatEndMill>(2);
  EXPECT_TRUE(Ask(200).empty());
  rPart.open = 0;
  EXPECT_TRUE(Ask(200).empty());
  EXPECT_EQ(Word(Ask(201)), 0);
}

// The transfer file of request 102, read back resource by resource against what the test put
// into the part file.
using HeadlessTransferFile = HeadlessHolderSolids;

// The bytes of (type, id) in the file, empty when it holds none.
std::vector<uint8_t> ResBytes(int16_t file, const char (&type)[5], int16_t id) {
  Handle h = Get1ResInFile(file, FourCC(type), id, true);
  if (!h) return {};
  return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}

void PutRes(int16_t file, ResType type, int16_t id, std::vector<uint8_t> bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  ASSERT_EQ(AddResToFile(h, file, type, id, ""), noErr);
}

TEST_F(HeadlessTransferFile, UnitsAttributesAndTheToolsDisplayPathsUnderTheirToolNumbers) {
  const int16_t part = refnums.docRefNum;
  ASSERT_GT(part, 0);
  // Tool 3 cuts: its profile is not a display path. Tool 7 is a form tool whose shape is a
  // stored path; tool 4's holder is drawn from its holder path; tool 9 is of status 1 with
  // copies the part already holds under its numbers.
  tooltest::Place<tooltest::FlatEndMill>(3);
  tooltest::Place<tooltest::TestMillForm>(7);
  HeldBy(4, 0, 0);
  SetToolStatus(9, 1);
  struct Path {
    int16_t kind;
    int32_t tool;
    uint8_t mark;
  };
  for (const Path& p : {Path{1, 3, 0x31}, Path{1, 7, 0x71}, Path{13, 4, 0x4D}}) {
    const ResType code = GetPathResID(p.kind, int16_t(GetToolCellIndex(p.tool)), true);
    ASSERT_NE(code, 0u);
    PutRes(part, code, -1, {p.mark});
    PutRes(part, code, 0, {p.mark, p.mark});
  }
  PutRes(part, FourCC("a009"), 0, {9});
  PutRes(part, FourCC("b009"), 2, {9, 9});
  UpdateResFile(part);

  const std::string path = dir_ + "/_tool_paths.rsc";
  for (int run = 0; run < 2; ++run) {  // the second run writes over the first's file
    SCOPED_TRACE(run);
    EXPECT_EQ(Ask(102, 0, path), (std::vector<uint8_t>{0, 0, 0, 0}));
    const int16_t file = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(file, 0);
    EXPECT_EQ(ResBytes(file, "PUNT", 0), (std::vector<uint8_t>{1, 0, 0, 0})) << "an inch part";
    EXPECT_EQ(Count1ResInFile(file, FourCC("PUNT")), 1);
    EXPECT_EQ(ResBytes(file, "a007", -1), (std::vector<uint8_t>{0x71}));
    EXPECT_EQ(ResBytes(file, "a007", 0), (std::vector<uint8_t>{0x71, 0x71}));
    EXPECT_EQ(ResBytes(file, "b004", 0), (std::vector<uint8_t>{0x4D, 0x4D}));
    EXPECT_EQ(Count1ResInFile(file, FourCC("a003")), 0) << "a cutting tool's profile stays";
    EXPECT_EQ(Count1ResInFile(file, FourCC("b003")), 0);
    EXPECT_EQ(Count1ResInFile(file, FourCC("a004")), 0);
    EXPECT_EQ(ResBytes(file, "a009", 0), (std::vector<uint8_t>{9}));
    EXPECT_EQ(ResBytes(file, "b009", 2), (std::vector<uint8_t>{9, 9}));
    CloseResFile(file);
  }
  // A file that can neither be opened nor created: length 0, and nothing made.
  EXPECT_TRUE(Ask(102, 0, dir_ + "/no/such/folder/t.rsc").empty());
  EXPECT_FALSE(fs::exists(dir_ + "/no"));
  EXPECT_TRUE(Ask(102, 0, "").empty());
}

}  // namespace
