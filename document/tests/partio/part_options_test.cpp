// The part's local CP1 option over part files: read from the part's 'LCP1' 0 when it has one,
// made from the option file of the system folder when it has none, and changed only with a part
// open and to another value.
#include "document/part_options.h"
#include "document/tests/partio/partio_fixture.h"
#include "services/folders.h"

#include <fstream>

namespace parttest {
namespace {

const ResType kLCP1 = FourCC("LCP1");

class PartOptionsTest : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    char folder[kZmkPathMax] = {};
    ASSERT_EQ(zmk_getWDPath(GetSystemFolderVol(), folder, sizeof folder), noErr);
    optionFile_ = std::string(folder) + kLocalCP1OptionFile;
    fs::remove(optionFile_);
  }
  void TearDown() override {
    fs::remove(optionFile_);
    PartFlowTest::TearDown();
  }
  void PutOptionFile(bool present) {
    if (present) std::ofstream(optionFile_) << "";
    else fs::remove(optionFile_);
  }
  // A saved part named name whose 'LCP1' 0 holds the byte, or that has none (-1).
  void MakePart(const std::string& name, int lcp1) {
    ASSERT_TRUE(NewPart(name));
    DeleteResFromFile(refnums.docRefNum, kLCP1, 0, false);
    if (lcp1 >= 0) AddRes(refnums.docRefNum, kLCP1, 0, {uint8_t(lcp1)});
    SetPartChanged(true);
    ASSERT_TRUE(ClosePart(true, true));
    ASSERT_FALSE(rPart.open);
  }
  static bool Purgeable() {
    Handle h = Get1ResInFile(refnums.docRefNum, kLCP1, 0, false);
    return h && (GetResAttrs(h) & resPurgeable) != 0;
  }
  std::string optionFile_;
};

TEST_F(PartOptionsTest, AnOpenedPartTakesItsResourceOrTheOptionFilesPresence) {
  struct Case {
    int stored;  // the part's byte, -1: no resource
    bool optionFile;
    bool option;
    std::vector<uint8_t> after;
  };
  const Case cases[] = {
      {-1, true, true, {1}},    // made from the file's presence
      {-1, false, false, {0}},
      {0, true, false, {0}},    // the part's own resource wins
      {1, false, true, {1}},
      {2, true, false, {2}},    // only a 1 is on
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "cp1_" + std::to_string(k++) + ".ekvx";
    PutOptionFile(false);
    MakePart(name, c.stored);
    PutOptionFile(c.optionFile);
    ASSERT_TRUE(Open(name)) << name;
    EXPECT_EQ(GetHaasLocalCP1(), c.option) << name;
    int32_t viaInterface = -1;
    EXPECT_EQ(qvi_GetHaasLocalCP1(&viaInterface), 0) << name;
    EXPECT_EQ(viaInterface, c.option ? 1 : 0) << name;
    EXPECT_EQ(ResBytes(refnums.docRefNum, kLCP1, 0), c.after) << name;
    if (c.stored < 0) EXPECT_TRUE(Purgeable()) << name;
    ASSERT_TRUE(ClosePart(true, false));
    EXPECT_FALSE(GetHaasLocalCP1()) << "no part open: " << name;
  }
}

TEST_F(PartOptionsTest, ANewPartTakesTheOptionFilesPresence) {
  for (bool present : {true, false}) {
    PutOptionFile(present);
    ASSERT_TRUE(NewPart(present ? "with.ekvx" : "without.ekvx"));
    EXPECT_EQ(GetHaasLocalCP1(), present);
    EXPECT_EQ(ResBytes(refnums.docRefNum, kLCP1, 0), std::vector<uint8_t>{uint8_t(present ? 1 : 0)});
    ASSERT_TRUE(ClosePart(true, false));
  }
}

TEST_F(PartOptionsTest, SettingChangesTheResourceOnlyForAnotherValueWithAPartOpen) {
  // No part open: nothing, and the option stays off.
  SetHaasLocalCP1Ex(true);
  qvi_SetHaasLocalCP1(1);
  EXPECT_FALSE(GetHaasLocalCP1());

  MakePart("set.ekvx", 0);
  ASSERT_TRUE(Open("set.ekvx"));
  // The value it has: the part's resource is the very one read at the open.
  Handle before = Get1ResInFile(refnums.docRefNum, kLCP1, 0, false);
  ASSERT_NE(before, nullptr);
  SetHaasLocalCP1Ex(false);
  EXPECT_EQ(Get1ResInFile(refnums.docRefNum, kLCP1, 0, false), before);
  EXPECT_FALSE(GetHaasLocalCP1());

  qvi_SetHaasLocalCP1(1);
  EXPECT_TRUE(GetHaasLocalCP1());
  EXPECT_EQ(ResBytes(refnums.docRefNum, kLCP1, 0), std::vector<uint8_t>{1});
  EXPECT_TRUE(Purgeable());
  // Twice over, as the posting run's repost flips it and back: the part holds what it held.
  SetHaasLocalCP1Ex(false);
  SetHaasLocalCP1Ex(true);
  EXPECT_EQ(ResBytes(refnums.docRefNum, kLCP1, 0), std::vector<uint8_t>{1});
  // Saved with the part, it comes back at the next open whatever the option file says.
  SetPartChanged(true);
  ASSERT_TRUE(ClosePart(true, true));
  PutOptionFile(false);
  ASSERT_TRUE(Open("set.ekvx"));
  EXPECT_TRUE(GetHaasLocalCP1());
}

}  // namespace
}  // namespace parttest
