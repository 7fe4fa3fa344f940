// Solid files a plug-in imports through the modeller's database import: our body file becomes
// solids, every format this system cannot read answers -1 with nothing changed, and the
// modeller's error state is cleared and its silence put back whatever the answer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "platform/os.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class SolidFileImportApi : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(rPart.open);
    std::filesystem::create_directories(dir_ + "files/");
    // Our body file: one block of 1 x 2 x 3 cm, the bodies it was made of gone again.
    const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
    std::vector<uint8_t> bytes;
    ASSERT_EQ(BiDatabaseExport(CBiIds{block}, 0, bytes), 0);
    BiBodyDestroy(block);
    ours_ = Write("block.x_t", std::string(bytes.begin(), bytes.end()));
    // A real transmit file's opening line: not a body file of ours.
    foreign_ = Write("foreign.x_t", "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789**\n");
    // The user's own solid, selected.
    mine_ = AddBlock("mine");
    ASSERT_GT(mine_, 0);
    GetSolidSelectList().AddBody(mine_, false);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    BiErrorSilent(1);
    solidtest::SolidTableTest::TearDown();
  }
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir_ + "files/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string ours_, foreign_;
  int32_t mine_ = 0;
};

TEST_F(SolidFileImportApi, OurBodyFileComesInAndEveryOtherFormatIsRefusedWithNothingChanged) {
  enum Call { kPara, kParaEx, kSolidEdge, kSolidWorks, kParaBody };
  const std::string missing = dir_ + "files/none.x_t";
  struct Case {
    const char* name;
    Call call;
    const char* path;  // null: a null path
    int32_t kind;      // qv_ImportParasolidFileEx's kind, qv_ImportParaBody's key
    int32_t result;
    size_t added;  // live solids the call made
    const char* told;  // the format the user is told cannot be read, or null
  } const cases[] = {
      {"the body file", kPara, ours_.c_str(), 0, 0, 1, nullptr},
      {"the body file, kind 0", kParaEx, ours_.c_str(), 0, 0, 1, nullptr},
      {"the body file, a kind outside 1 and 2 reads as 0", kParaEx, ours_.c_str(), 7, 0, 1, nullptr},
      {"Parasolid kind 1", kParaEx, ours_.c_str(), 1, -1, 0, "Parasolid"},
      {"Parasolid kind 2", kParaEx, ours_.c_str(), 2, -1, 0, "Parasolid"},
      {"a SolidEdge file", kSolidEdge, ours_.c_str(), 0, -1, 0, "SolidEdge"},
      {"a SolidWorks file", kSolidWorks, ours_.c_str(), 0, -1, 0, "SolidWorks"},
      {"a real transmit file", kPara, foreign_.c_str(), 0, -1, 0, "Parasolid"},
      {"a real transmit file, kind 0", kParaEx, foreign_.c_str(), 0, -1, 0, "Parasolid"},
      {"no such file", kPara, missing.c_str(), 0, -1, 0, nullptr},
      {"a null path", kPara, nullptr, 0, -1, 0, nullptr},
      {"an empty path", kParaEx, "", 0, -1, 0, nullptr},
      {"a null SolidEdge path", kSolidEdge, nullptr, 0, -1, 0, nullptr},
      {"a null SolidWorks path", kSolidWorks, nullptr, 0, -1, 0, nullptr},
      {"a keyed body", kParaBody, nullptr, 1, -1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> before = Live();
    const uint64_t mineBody = uint64_t(GetSolidBiId(mine_));
    OSKClearMessageBoxLog();
    // An error left over from before must not decide the answer; the modeller's messages are
    // on, so any of its reports during the call would show as a box.
    BiErrorSet(kBiErrNoSuchBody);
    BiErrorSilent(0);
    int32_t rc = 99;
    switch (c.call) {
      case kPara: rc = qv_ImportParasolidFile(c.path); break;
      case kParaEx: rc = qv_ImportParasolidFileEx(c.path, c.kind, 1); break;
      case kSolidEdge: rc = qv_ImportSolidEdgeFile(c.path); break;
      case kSolidWorks: rc = qv_ImportSolidWorksFile(c.path); break;
      case kParaBody: rc = qv_ImportParaBody(c.kind); break;
    }
    EXPECT_EQ(BiErrorSilent(1), 0) << "the silence is put back";
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(BiError(), 0) << "the error state is cleared";
    // One box, the user's word that the format is not there; no message of the modeller's.
    ASSERT_EQ(OSKMessageBoxLog().size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(NotAvailableBoxes(), 1u);
      EXPECT_NE(OSKMessageBoxLog()[0].text.find(std::string("The ") + c.told + " format"), std::string::npos)
          << OSKMessageBoxLog()[0].text;
    }
    EXPECT_EQ(uint64_t(GetSolidBiId(mine_)), mineBody);
    EXPECT_TRUE(IsSolidLive(mine_));
    const std::vector<int32_t> after = Live();
    ASSERT_EQ(after.size(), before.size() + c.added);
    if (c.added == 0) {
      // A refused file leaves the user's selection; the keyed import empties it first.
      std::vector<int32_t> selected;
      GetSolidSelectList().GetSolidsInOrder(selected);
      EXPECT_EQ(selected, c.call == kParaBody ? std::vector<int32_t>{} : std::vector<int32_t>{mine_});
    }
    for (size_t i = before.size(); i < after.size(); ++i) {
      // The block as the file holds it: six faces, 6 cm^3, selected in place of the user's.
      const CBiBody body(GetSolidBiId(after[i]));
      EXPECT_EQ(body.n_faces(), 6);
      double volume = 0;
      EXPECT_EQ(body.mass_props(1e-9, nullptr, &volume, nullptr, nullptr), 0);
      EXPECT_NEAR(volume, 6e-6, 1e-12);
      std::vector<int32_t> selected;
      GetSolidSelectList().GetSolidsInOrder(selected);
      EXPECT_EQ(selected, std::vector<int32_t>{after[i]});
      SetSolidStatus(after[i], 2);
      GetSolidSelectList().ClearQuiet();
      GetSolidSelectList().AddBody(mine_, false);
    }
  }
}

TEST_F(SolidFileImportApi, WithoutAPartNothingIsRead) {
  rPart.open = 0;
  const size_t solids = Live().size();
  int32_t (*const calls[])(const char*) = {
      qv_ImportParasolidFile, qv_ImportSolidEdgeFile, qv_ImportSolidWorksFile,
      [](const char* p) { return qv_ImportParasolidFileEx(p, 0, 1); },
      [](const char*) { return qv_ImportParaBody(1); }};
  for (auto call : calls) {
    BiErrorSet(kBiErrNoSuchBody);
    EXPECT_EQ(call(ours_.c_str()), -1);
    EXPECT_EQ(BiError(), 0) << "the error state is cleared";
  }
  rPart.open = 1;
  EXPECT_EQ(Live().size(), solids);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

}  // namespace
