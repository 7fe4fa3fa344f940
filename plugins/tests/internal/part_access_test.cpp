// The open part's changed and hidden-save flags, the save dialogs' choices and the application's
// named byte blocks as a module reaches them, with the refusals that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/autosave_state.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "plugins/internal/qvi.h"

namespace {

// The fixture works on the program's own globals: the open marker of rPart, the two save flags and
// the custom settings store. Tests write rPart.open directly, so no real part is created, and the
// state is put back afterwards.
class PartAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearCustomSettings();
    saved_ = rPart.open;
  }
  void TearDown() override {
    SetPartChanged(false);
    SetHiddenSave(false);
    rPart.open = saved_;
    ClearCustomSettings();
  }
  decltype(rPart.open) saved_{};
};

TEST_F(PartAccess, TheChangedFlagNeedsAnOpenPart) {
  rPart.open = 0;
  // 9 is neither flag value, so finding it still there shows that a refused read writes nothing.
  char v = 9;
  EXPECT_EQ(qvi_GetPartDirty(&v), -1);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(qvi_SetPartDirty(1), -1);
  EXPECT_FALSE(IsPartChanged());

  rPart.open = 1;
  // Nonzero input is reduced to a plain flag: 5 goes in and 1 is read back.
  ASSERT_EQ(qvi_SetPartDirty(5), 0);
  EXPECT_TRUE(IsPartChanged());
  ASSERT_EQ(qvi_GetPartDirty(&v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(qvi_SetPartDirty(0), 0);
  ASSERT_EQ(qvi_GetPartDirty(&v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(qvi_GetPartDirty(nullptr), -1);
}

TEST_F(PartAccess, TheHiddenSaveFlagIsTheSaveFlowsOwn) {
  // Both directions are checked because module and save flow share one flag: 3 set here reads as
  // 1, and a clear by SetHiddenSave shows in the module's getter.
  qvi_SetHiddenSave(3);
  EXPECT_TRUE(IsHiddenSave());
  EXPECT_EQ(qvi_GetHiddenSave(), 1);
  SetHiddenSave(false);
  EXPECT_EQ(qvi_GetHiddenSave(), 0);
}

TEST_F(PartAccess, TheSaveDialogsChoices) {
  EXPECT_EQ(qvi_GetNumSaveAsOpts(), 0);
  EXPECT_EQ(qvi_GetSaveAsOpts(), 0);
  int32_t n = 0;
  ASSERT_EQ(qvi_GetNumSaveCopyOpts(&n), 0);
  EXPECT_EQ(n, 15);
  EXPECT_EQ(qvi_GetNumSaveCopyOpts(nullptr), -1);
}

TEST_F(PartAccess, NamedBlocksAreSizedCopiedAndReplaced) {
  int32_t size = -1;
  ASSERT_EQ(qvi_GetAppCustomDataSize("probe", &size), 0);
  // An absent name is no error: the call succeeds with size 0, replacing the -1 put there before.
  EXPECT_EQ(size, 0);
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(qvi_GetAppCustomData("probe", buffer), 0);  // absent: nothing copied
  EXPECT_EQ(buffer[0], 'x');

  // The zero bytes inside the block show that the given length counts, not a terminator.
  const char first[] = {1, 0, 2, 0, 3};
  ASSERT_EQ(qvi_SetAppCustomData("probe", 5, first), 0);
  ASSERT_EQ(qvi_GetAppCustomDataSize("probe", &size), 0);
  EXPECT_EQ(size, 5);
  ASSERT_EQ(qvi_GetAppCustomData("probe", buffer), 0);
  EXPECT_EQ(std::memcmp(buffer, first, 5), 0);
  // Five bytes are copied and no terminator is added, so a caller must size the buffer from the
  // size call.
  EXPECT_EQ(buffer[5], 'x');
  // Names are exact; a second name is a second block.
  ASSERT_EQ(qvi_GetAppCustomDataSize("Probe", &size), 0);
  EXPECT_EQ(size, 0);

  // A shorter block replaces the whole of the longer one: size goes from 5 to 2 and no old tail
  // remains.
  ASSERT_EQ(qvi_SetAppCustomData("probe", 2, "ab"), 0);
  ASSERT_EQ(qvi_GetAppCustomDataSize("probe", &size), 0);
  EXPECT_EQ(size, 2);
  // It is the program's settings block that holds it.
  std::vector<uint8_t> held;
  ASSERT_TRUE(GetCustomSetting("probe", held));
  EXPECT_EQ(std::string(held.begin(), held.end()), "ab");

  // Refusals leave the block as it was.
  EXPECT_EQ(qvi_SetAppCustomData(nullptr, 2, "cd"), -1);
  EXPECT_EQ(qvi_SetAppCustomData("probe", -1, "cd"), -1);
  EXPECT_EQ(qvi_SetAppCustomData("probe", 3, nullptr), -1);
  EXPECT_EQ(qvi_GetAppCustomDataSize(nullptr, &size), -1);
  EXPECT_EQ(qvi_GetAppCustomDataSize("probe", nullptr), -1);
  EXPECT_EQ(qvi_GetAppCustomData("probe", nullptr), -1);
  // The store is read directly here, so the check does not lean on the getters just tested.
  ASSERT_TRUE(GetCustomSetting("probe", held));
  EXPECT_EQ(std::string(held.begin(), held.end()), "ab");
}

}  // namespace
