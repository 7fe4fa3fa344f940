// The tool records a tool file carries: the tool table with only the chosen tools, and the
// per-tool records of exactly the tools it holds.
#include "tools/part/tool_list_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_list.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class ToolFileRecords : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    const std::string path = dir_ + "/tools.tlst";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str());
    ASSERT_GT(file_, 0);
    UseResFile(doc_);
  }
  void TearDown() override {
    if (file_ > 0) CloseResFile(file_);
    ToolPartTest::TearDown();
  }
  std::vector<uint8_t> Block(ResType type, int16_t id) {
    const int16_t saved = CurResFile();
    UseResFile(file_);
    Handle h = Get1Resource(type, id);
    std::vector<uint8_t> out;
    if (h && *h) out.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    UseResFile(saved);
    return out;
  }
  void Put(ResType type, int16_t id) {
    const int16_t saved = CurResFile();
    UseResFile(file_);
    Handle h = NewHandle(4);
    addresource(h, type, id, "");
    UseResFile(saved);
  }
  int16_t file_ = -1;
};

TEST_F(ToolFileRecords, OnlyTheSelectedToolsAreInTheFilesTableAndThePartsTableStaysWhole) {
  for (int32_t n = 1; n <= 9; ++n) Place<FlatEndMill>(n);
  SetToolSelected(3, true);
  SetToolSelected(7, true);
  const std::vector<uint16_t> before = CopyToolCellList();
  // Records an earlier write left for numbers the file will not hold.
  Put(FourCC("tlat"), 2);
  Put(FourCC("stab"), 2);
  Put(HolderSolidResType(), 9);
  ASSERT_TRUE(WriteToolsToFile(file_, true));

  const std::vector<uint8_t> table = Block(FourCC("tcel"), 0);
  ASSERT_EQ(table.size(), before.size() * 2);
  for (size_t n = 1; n < before.size(); ++n) {
    const uint16_t entry = uint16_t(table[n * 2] | (table[n * 2 + 1] << 8));
    const bool kept = n == 3 || n == 7;
    EXPECT_EQ(entry >> 14, kept ? before[n] >> 14 : 0) << n;
    EXPECT_EQ(entry & 0x3FFF, before[n] & 0x3FFF) << n;  // the cells stay
  }
  EXPECT_EQ(CopyToolCellList(), before);
  EXPECT_TRUE(Block(FourCC("tlat"), 2).empty());
  EXPECT_TRUE(Block(FourCC("stab"), 2).empty());
  EXPECT_TRUE(Block(HolderSolidResType(), 9).empty());

  // Every tool: the whole table; afterwards the file's table is the part's again.
  ASSERT_TRUE(WriteToolsToFile(file_, false));
  EXPECT_EQ(Block(FourCC("tcel"), 0), ToolTableBytes(false));
  SetToolSelected(3, false);
  EXPECT_EQ(ToolTableBytes(true).size(), table.size());
  RestoreToolFileRecords(file_);
  EXPECT_EQ(Block(FourCC("tcel"), 0), ToolTableBytes(false));
}

}  // namespace

namespace {

using namespace tooltest;

// The units a tool file says it was written in, against the part that reads it.
TEST_F(ToolFileRecords, TheFileSaysItsPartsUnitsAndTheReaderScalesByTheirRatio) {
  SetPart(true, false);
  WriteToolsToFile(file_, false);
  EXPECT_EQ(Block(FourCC("PUNT"), 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  SetPart(true, true);
  WriteToolsToFile(file_, false);
  EXPECT_EQ(Block(FourCC("PUNT"), 0), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(ToolFileUnitsFactor(file_), 1.0);
  SetPart(true, false);
  EXPECT_EQ(ToolFileUnitsFactor(file_), 25.4);
  // Back into a millimetre file, read in an inch part.
  WriteToolsToFile(file_, false);
  SetPart(true, true);
  EXPECT_EQ(ToolFileUnitsFactor(file_), 1.0 / 25.4);
  // The open part keeps no units record of a write.
  RestoreToolFileRecords(file_);
  EXPECT_TRUE(Block(FourCC("PUNT"), 0).empty());
  // A file that does not say is taken as written in the reader's units.
  EXPECT_EQ(ToolFileUnitsFactor(file_), 1.0);
  SetPart(true, false);
  EXPECT_EQ(ToolFileUnitsFactor(file_), 1.0);
}

}  // namespace
