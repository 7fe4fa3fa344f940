/*
 * Checks that installing the document's hooks lets the coordinate system service see which systems
 * the operations use, and that the five preference bytes pass through the custom settings store.
 * The fixture starts from cleared settings and empty hooks, installs the hooks, and clears both
 * again afterwards so that nothing is carried into another test.
 */
#include "document/cs_service_wiring.h"

#include "document/op_setters.h"
#include "document/partio/defaults_store.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

namespace {

using opstest::OpsTest;

class DocumentCSHooks : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ClearCustomSettings();
    // Emptied before the install, so what a test finds in the hooks was put there by
    // InstallDocumentCSHooks.
    SetCSServiceHooks({});
    InstallDocumentCSHooks();
  }
  void TearDown() override {
    SetCSServiceHooks({});
    ClearCustomSettings();
    OpsTest::TearDown();
  }
};

TEST_F(DocumentCSHooks, OperationsCountAsUsesOfTheirCS) {
  MakeOp(1, Info(0, 1), 4);
  SetOpCS(1, 6);
  MakeOp(3, Info(0, 1), 4);
  SetOpCS(3, 2);
  const CSServiceHooks& h = GetCSServiceHooks();
  ASSERT_TRUE(h.opStatus && h.opCS);
  EXPECT_NE(h.opStatus(1), 0);
  EXPECT_EQ(h.opCS(1), 6);
  EXPECT_EQ(h.opStatus(2), 0);
  EXPECT_EQ(h.opCS(2), 0);
  EXPECT_EQ(h.opStatus(0), 0);
  // 40000 does not fit an int16_t and would wrap to -25536; such a number has to read as no
  // operation.
  EXPECT_EQ(h.opStatus(40000), 0);
  EXPECT_TRUE(IsCSUsed(6, true, false));
  EXPECT_TRUE(IsCSUsed(2, true, false));
  EXPECT_FALSE(IsCSUsed(5, true, false));
  EXPECT_FALSE(IsCSUsed(6, false, false)) << "operations are asked only when asked for";

  // An operation's alternate CS is a use too.
  ASSERT_TRUE(h.opEffectiveCS);
  EXPECT_FALSE(IsCSUsed(9, true, false));
  SetOpAltCS(3, 9);
  EXPECT_EQ(h.opEffectiveCS(3), 9);
  EXPECT_TRUE(IsCSUsed(9, true, false));
  EXPECT_EQ(h.opEffectiveCS(2), 0);
}

TEST_F(DocumentCSHooks, PreferencesComeFromTheSettingsAndSurviveTheirStore) {
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  for (uint8_t b : prefs) EXPECT_EQ(b, 0);
  const uint8_t set[5] = {1, 0, 1, 0, 1};
  SetCSPrefsRecord(set);
  // Encoded before the clear and decoded after it: the zero read in between shows that the bytes
  // come back from the stored form and were not simply left in memory.
  const std::vector<uint8_t> stored = EncodeCustomSettings();
  ClearCustomSettings();
  GetCSPrefs(prefs);
  EXPECT_EQ(prefs[0], 0);
  ASSERT_TRUE(DecodeCustomSettings(stored.data(), stored.size()));
  GetCSPrefs(prefs);
  EXPECT_EQ(std::vector<uint8_t>(prefs, prefs + 5), std::vector<uint8_t>(set, set + 5));
  // A short record reads as all off.
  const uint8_t two[2] = {1, 1};
  PutCustomSetting("CSPrefs", two, 2);
  GetCSPrefs(prefs);
  EXPECT_EQ(prefs[0], 0);
}

}  // namespace
