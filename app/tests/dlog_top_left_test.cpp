// Moving one dialog template to another's top-left: found in the program's file, the size kept,
// the resource marked changed; a missing one changes nothing, and native mode leaves both.
#include "app/dlog_top_left.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "services/res_access.h"

namespace {

// Puts two dialog templates of different sizes into a scratch resource file and makes that file
// the program's own through the global refnums. The tests then call CopyDlogTopLeft and decode the
// stored resource again, so they judge what the file's resource holds and not a copy in the test.
DlogRecord Dlog(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  DlogRecord d;
  d.bounds = RecRect{top, left, bottom, right};
  d.procID = 5;
  d.visible = true;
  d.itemsID = 101;
  d.title = "Mouse Position";
  return d;
}

// A missing or undecodable resource is recorded as a failure and the function still returns a
// record, because gtest's ASSERT macros cannot be used in a function that returns a value.
DlogRecord Stored(int16_t id) {
  DlogRecord d;
  Handle h = Get1ResInFile(refnums.appRefNum, FourCC("DLOG"), id, true);
  EXPECT_NE(h, nullptr);
  if (h) EXPECT_EQ(DecodeDlog(*h, size_t(GetHandleSize(h)), &d), noErr);
  return d;
}

class CopyDlogTopLeftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the numbers below are overwritten; TearDown puts them back for later tests.
    saved_ = refnums;
    file_ = std::make_unique<ScratchResFile>("dlogs.rsc");
    file_->Add("DLOG", 101, EncodeDlog(Dlog(100, 200, 314, 360)));
    file_->Add("DLOG", 104, EncodeDlog(Dlog(40, 50, 200, 210)));
    refnums.appRefNum = file_->Ref();
    refnums.flavorRefNum = refnums.lumStrRefNum = -1;
  }
  void TearDown() override {
    ZMKXSetNativeModeForTests(false);
    refnums = saved_;
    // Released after refnums is restored, so the global never holds the number of a destroyed
    // file.
    file_.reset();
  }
  RefNums saved_;
  std::unique_ptr<ScratchResFile> file_;
};

TEST_F(CopyDlogTopLeftTest, TheTargetMovesToTheSourcesCornerWithItsSize) {
  ASSERT_TRUE(CopyDlogTopLeft(101, 104));
  const DlogRecord moved = Stored(104);
  // The target was 160 high and 160 wide, so its new bottom is 100 + 160 = 260 and its right 200 +
  // 160 = 360. Copying the whole source rectangle would give a bottom of 314.
  EXPECT_EQ(moved.bounds, (RecRect{100, 200, 260, 360}));
  EXPECT_EQ(moved.title, "Mouse Position");
  EXPECT_EQ(moved.itemsID, 101);
  EXPECT_EQ(Stored(101).bounds, (RecRect{100, 200, 314, 360}));
  Handle h = Get1ResInFile(refnums.appRefNum, FourCC("DLOG"), 104, true);
  EXPECT_NE(GetResAttrs(h) & resChanged, 0);
}

TEST_F(CopyDlogTopLeftTest, MissingOrNativeChangesNothing) {
  EXPECT_FALSE(CopyDlogTopLeft(101, 999));
  EXPECT_FALSE(CopyDlogTopLeft(999, 104));
  // The other test succeeds with this same pair, so the refusal below comes from native mode
  // alone.
  ZMKXSetNativeModeForTests(true);
  EXPECT_FALSE(CopyDlogTopLeft(101, 104));
  EXPECT_EQ(Stored(104).bounds, (RecRect{40, 50, 200, 210}));
}

}  // namespace
