// The holder back-end list: the display order, the names by position and by kind from a small
// name list, and the offered switches read through the machining preferences record of the user
// defaults, which is rebuilt when it was removed or had another size.
#include "machine/workpieces/backend_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/prefs/machining_prefs.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "platform/resource_records.h"
#include "services/res_access.h"

namespace {

// The fixture points the global string-list reference at the user file, so backend names come from
// the small list made in SetUp. TearDown must put back every global that SetUp changed, or later
// tests would read names and preferences through this one's setup.
class BackendTypesTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    SetPartUnits(true);
    InstallMachiningPrefLoaders();
    // Saved before the assignment below overwrites it; TearDown has no other source for the old
    // value.
    savedStrings_ = refnums.lumStrRefNum;
    std::vector<std::string> names;
    // Each name carries its own index, so a returned text shows which kind was looked up.
    for (int k = 0; k < kNumBackends; ++k) names.push_back("kind " + std::to_string(k));
    AddRes(user_, FourCC("STR#"), kBackendNamesList, EncodeStrList(names));
    refnums.lumStrRefNum = user_;
  }
  void TearDown() override {
    refnums.lumStrRefNum = savedStrings_;
    SetMachiningPrefLoader(nullptr);
    SetPartMachiningPrefLoader(nullptr);
    PartFlowTest::TearDown();
  }
  // Both outputs start with values no correct answer gives, so a call that reports success without
  // writing them shows up in the caller's check. A failed expectation here does not stop the test.
  static std::string Name(int32_t position, bool byKind, int32_t* offered = nullptr) {
    char text[256] = "untouched";
    int32_t on = -7;
    EXPECT_EQ(GetBackendStringByIndex(position, &on, text, byKind ? 1 : 0), 0);
    if (offered) *offered = on;
    return text;
  }
  int16_t savedStrings_ = -1;
};

TEST_F(BackendTypesTest, DisplayOrderPlacesTheGaugeKindsAfterFiveAndTwentySevenBeforeTwentySix) {
  EXPECT_EQ(GetNumBackends(), 33);
  // The index is the display position and the value is the kind: position 6 shows kind 28,
  // position 11 goes back to kind 6, and positions 21 and 22 show 27 and then 26.
  const int32_t expected[33] = {0, 1, 2, 3, 4, 5, 28, 29, 30, 31, 32, 6, 7, 8, 9, 10, 11,
                                12, 13, 14, 15, 27, 26, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  std::vector<bool> seen(33, false);
  for (int32_t p = 0; p < 33; ++p) {
    int32_t kind = -5;
    ASSERT_EQ(GetBackendKindByDisplayIndex(p, &kind), 0) << p;
    EXPECT_EQ(kind, expected[p]) << p;
    // This has to stop the test on a bad kind, because the kind indexes the vector in the next
    // line. With 33 positions, all in range and no repeats, each kind is shown exactly once.
    ASSERT_TRUE(kind >= 0 && kind < 33);
    EXPECT_FALSE(seen[size_t(kind)]) << "kind " << kind << " shown twice";
    seen[size_t(kind)] = true;
  }
}

TEST_F(BackendTypesTest, PositionsOutsideTheListAnswerMinusOneAndWriteNothing) {
  // 33 is the first position past the end.
  for (int32_t p : {33, -1, 1000, INT32_MIN}) {
    int32_t kind = -5, offered = -5;
    char text[256] = "untouched";
    EXPECT_EQ(GetBackendKindByDisplayIndex(p, &kind), -1) << p;
    EXPECT_EQ(kind, -5);
    EXPECT_EQ(GetBackendStringByIndex(p, &offered, text, 1), -1) << p;
    EXPECT_EQ(offered, -5);
    EXPECT_STREQ(text, "untouched");
  }
  // Position 0 is valid here, so the -1 comes from the null output alone.
  EXPECT_EQ(GetBackendKindByDisplayIndex(0, nullptr), -1);
}

TEST_F(BackendTypesTest, NamesComeByPositionOrByTheKindShownThere) {
  struct Case {
    int32_t position;
    bool byKind;
    const char* name;
  };
  // Without byKind the position is itself the name index, so 6 gives "kind 6"; with it the
  // position first goes through the display order, so 6 gives "kind 28".
  for (const Case& c : {Case{6, false, "kind 6"}, Case{6, true, "kind 28"}, Case{21, true, "kind 27"},
                        Case{22, true, "kind 26"}, Case{0, true, "kind 0"}, Case{32, false, "kind 32"},
                        Case{32, true, "kind 25"}})
    EXPECT_EQ(Name(c.position, c.byKind), c.name) << c.position << " " << c.byKind;
}

TEST_F(BackendTypesTest, EveryPositionIsOfferedInAFreshUserSetupAndTheRecordIsMade) {
  // The record must be absent at the start, so that the one found at the end was made by the reads
  // in between.
  ASSERT_FALSE(HasRes(user_, FourCC("EngV"), kMachiningPrefId));
  for (int32_t p = 0; p < 33; ++p) {
    int32_t offered = -1;
    Name(p, true, &offered);
    EXPECT_EQ(offered, 1) << p;
  }
  EXPECT_EQ(ResBytes(user_, FourCC("EngV"), kMachiningPrefId).size(), 266u);
}

TEST_F(BackendTypesTest, SwitchesFollowTheStoredRecordAndARebuiltOneOffersAll) {
  std::vector<uint8_t> record(266, 0);
  record[0] = 3;
  record[4] = 3;
  // The switches are one byte each from byte 10 on. The values cycle through 0, 1 and 7 to show
  // that any nonzero byte, not just 1, reads back as 1.
  for (int p = 0; p < 33; ++p) record[size_t(10 + p)] = p % 3 == 0 ? 0 : (p % 3 == 1 ? 1 : 7);
  AddRes(user_, FourCC("EngV"), kMachiningPrefId, record, "MachiningPref.Eng");
  for (int32_t p = 0; p < 33; ++p) {
    int32_t offered = -1;
    Name(p, false, &offered);
    EXPECT_EQ(offered, p % 3 == 0 ? 0 : 1) << p;
  }
  // Another size: removed and rebuilt with every switch on. Removed: made anew the same way.
  for (size_t size : {size_t(265), size_t(0)}) {
    RemoveAllResInFile(user_, FourCC("EngV"));
    // The 265-byte record is one byte short and all zero, so reading its switches would answer 0;
    // the 1 expected below proves it was replaced. Size 0 adds nothing and leaves the record
    // missing.
    if (size) AddRes(user_, FourCC("EngV"), kMachiningPrefId, std::vector<uint8_t>(size, 0));
    int32_t offered = -1;
    Name(0, false, &offered);
    EXPECT_EQ(offered, 1) << size;
    Name(11, true, &offered);
    EXPECT_EQ(offered, 1) << size;
    const std::vector<uint8_t> made = ResBytes(user_, FourCC("EngV"), kMachiningPrefId);
    ASSERT_EQ(made.size(), 266u) << size;
    EXPECT_EQ(made[0], 3);
    EXPECT_EQ(made[4], 3);
  }
}

TEST_F(BackendTypesTest, AMetricPartReadsTheMetricRecord) {
  SetPartUnits(false);
  std::vector<uint8_t> record = std::vector<uint8_t>(266, 1);
  // Only the switch at position 4, byte 14, is off. A rebuilt record would have it on, so the 0
  // below shows that this record was found and used as stored.
  record[10 + 4] = 0;
  AddRes(user_, FourCC("MetV"), kMachiningPrefId, record, "MachiningPref.Met");
  int32_t offered = -1;
  Name(4, false, &offered);
  EXPECT_EQ(offered, 0);
  Name(5, false, &offered);
  EXPECT_EQ(offered, 1);
  SetPartUnits(true);
}

}  // namespace
