// The main window's state in the settings store: which values a store writes, and a load that
// overwrites only the fields whose values are there as integers.
#include "document/prefs/window_state_prefs.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/settings.h"

namespace parttest {
namespace {

class WindowStatePrefsTest : public PartFlowTest {
 protected:
  const std::string key_ = "Software\\Marsk\\Korvanex_6_0";
  int32_t Stored(const char* name, SettingsStatus* status) {
    return SettingsReadInt(key_.c_str(), name, -99, status);
  }
};

TEST_F(WindowStatePrefsTest, TheKeyIsTheMakersPathAndTheProgramsKeyName) {
  EXPECT_EQ(WindowStateKey(), key_);
}

TEST_F(WindowStatePrefsTest, OnlyTheFixedSizeModeWritesTheSize) {
  WindowStateRecord sized{3, 1024, 700, 0};
  ASSERT_EQ(StoreWindowStatePrefs(sized), 0);
  SettingsStatus st;
  EXPECT_EQ(Stored("ShowMode", &st), 3);
  EXPECT_EQ(Stored("SizeX", &st), 1024);
  EXPECT_EQ(Stored("SizeY", &st), 700);
  EXPECT_EQ(Stored("CaptionOn", &st), 0);

  WindowStateRecord full{1, 5, 6, 1};
  ASSERT_EQ(StoreWindowStatePrefs(full), 0);
  EXPECT_EQ(Stored("ShowMode", &st), 1);
  EXPECT_EQ(Stored("CaptionOn", &st), 1);
  EXPECT_EQ(Stored("SizeX", &st), 1024);  // the earlier size stays
  EXPECT_EQ(Stored("SizeY", &st), 700);
}

TEST_F(WindowStatePrefsTest, LoadOverwritesOnlyTheFieldsStoredAsIntegers) {
  WindowStateRecord r{7, 11, 12, 13};
  LoadWindowStatePrefs(&r);  // no key yet
  EXPECT_EQ(r.showMode, 7);
  SettingsWriteInt(key_.c_str(), "ShowMode", 2);
  LoadWindowStatePrefs(&r);
  EXPECT_EQ(r.showMode, 2);
  EXPECT_EQ(r.sizeX, 11);
  EXPECT_EQ(r.sizeY, 12);
  EXPECT_EQ(r.captionOn, 13);
  SettingsWriteString(key_.c_str(), "SizeX", "800");  // another type reads as missing
  SettingsWriteInt(key_.c_str(), "SizeY", 600);
  LoadWindowStatePrefs(&r);
  EXPECT_EQ(r.sizeX, 11);
  EXPECT_EQ(r.sizeY, 600);
  LoadWindowStatePrefs(nullptr);
}

}  // namespace
}  // namespace parttest
