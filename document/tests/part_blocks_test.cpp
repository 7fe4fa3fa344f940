/*
 * Runs solid and preview blocks through a whole part file: fake sources fill the content, the file
 * is built and parsed, and the parsed layout steers delivery back to the fakes. The fakes capture
 * nothing and record what they receive in the globals below, so SetUp must clear these before a
 * test. Sources are installed per test; the ones set at teardown are default ones, so no fake
 * stays behind.
 */
#include "document/part_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> gSolidIn, gPreviewIn;
bool gSolidFails = false;

class PartBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSolidIn.clear();
    gPreviewIn.clear();
    gSolidFails = false;
  }
  void TearDown() override { SetPartBlockSources(PartBlockSources{}); }

  static void InstallSources() {
    PartBlockSources s;
    s.saveSolidDatabase = [](std::vector<uint8_t>& out, int32_t, int32_t) {
      if (gSolidFails) {
        out.push_back(0xEE);  // a partial write must not survive
        return false;
      }
      out.insert(out.end(), {'S', 'O', 'L'});
      return true;
    };
    s.openSolidDatabase = [](const uint8_t* d, size_t n) {
      gSolidIn.assign(d, d + n);
      return true;
    };
    s.writePartPreview = [](std::vector<uint8_t>& out) { out.insert(out.end(), {7, 7, 7, 7}); };
    s.readPartPreview = [](const uint8_t* d, size_t n) { gPreviewIn.assign(d, d + n); };
    SetPartBlockSources(s);
  }

  // Checks with EXPECT because ASSERT contains a plain return, which a function returning a value
  // cannot use. The resource part is 20 bytes, so solids, when present, start at offset 20.
  static std::vector<uint8_t> Write(bool solids, bool preview) {
    PartFileContent c;
    c.comment = u"c";
    EXPECT_TRUE(CollectPartBlocks(c, solids, preview));
    std::vector<uint8_t> res(20, 0), file;
    std::memcpy(res.data(), "RFIL", 4);
    EXPECT_TRUE(BuildPartFile(res.data(), res.size(), c, kPartVersion, file, nullptr));
    return file;
  }
};

TEST_F(PartBlocksTest, WithoutSourcesBothBlocksAreAbsent) {
  const std::vector<uint8_t> f = Write(true, true);
  PartFileLayout l;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, nullptr));
  EXPECT_EQ(l.solidOffset, 0u);
  EXPECT_EQ(l.previewSize, 0u);
  // An absent block is not a failure, even when the caller asks for it.
  EXPECT_TRUE(DeliverPartBlocks(f.data(), f.size(), l, true, true));
}

TEST_F(PartBlocksTest, SourcesFillAndReceiveTheBlocks) {
  InstallSources();
  const std::vector<uint8_t> f = Write(true, true);
  PartFileLayout l;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, nullptr));
  EXPECT_EQ(l.solidOffset, 20u);
  EXPECT_EQ(l.previewSize, 4u);
  ASSERT_TRUE(DeliverPartBlocks(f.data(), f.size(), l, true, true));
  EXPECT_EQ(gSolidIn, (std::vector<uint8_t>{'S', 'O', 'L'}));
  EXPECT_EQ(gPreviewIn, (std::vector<uint8_t>{7, 7, 7, 7}));
}

TEST_F(PartBlocksTest, OnlyTheAskedBlocksMove) {
  InstallSources();
  const std::vector<uint8_t> f = Write(false, true);
  PartFileLayout l;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, nullptr));
  EXPECT_EQ(l.solidOffset, 0u);
  // Solids are asked for but absent, while the preview is present but not asked for; neither fake
  // may be called with data.
  ASSERT_TRUE(DeliverPartBlocks(f.data(), f.size(), l, true, false));
  EXPECT_TRUE(gSolidIn.empty());
  EXPECT_TRUE(gPreviewIn.empty());
}

TEST_F(PartBlocksTest, AFailedSolidSaveLeavesNoSolidData) {
  InstallSources();
  gSolidFails = true;
  PartFileContent c;
  EXPECT_FALSE(CollectPartBlocks(c, true, false));
  EXPECT_TRUE(c.solidData.empty());
}

TEST_F(PartBlocksTest, ALayoutThatDoesNotFitTheFileIsRefused) {
  InstallSources();
  const std::vector<uint8_t> f = Write(true, true);
  PartFileLayout l;
  ASSERT_TRUE(ParsePartFile(f.data(), f.size(), l, nullptr));
  PartFileLayout bad = l;
  // The three solid bytes end at 23, so this end would take in the text blocks and the trailer.
  bad.solidEnd = f.size();
  EXPECT_FALSE(DeliverPartBlocks(f.data(), f.size(), bad, true, false));
  bad = l;
  // The preview's four bytes end where the trailer begins, so a fifth would come from the trailer.
  bad.previewSize = 5;
  EXPECT_FALSE(DeliverPartBlocks(f.data(), f.size(), bad, false, true));
  EXPECT_TRUE(gSolidIn.empty());
  EXPECT_TRUE(gPreviewIn.empty());
}

}  // namespace
