// The named work areas of the current machine as plug-ins read them: the 304-byte record read
// back byte by byte at the offsets of its layout, on an inch part (the values stay in the
// machine's metres), and the codes for an index past the list and a null record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/qv_plugin.h"

using namespace replaytest;

namespace {

class WorkAreaLimitsApi : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    const std::string text = "MTK 1\nflows 2\n"
                             "work_area \"Chuck zone\" 1 Z 1 0 -0.05 7 X 0 1 3 0.125\n"
                             "work_area \"Travel\" 0 0.4 0.25 0 -0.4 -0.25 -0.5\n"
                             "work_area \"" + std::string(255, 'n') + "\" 2 Y 1 1 -0.75 0.5 Y 1 1 0 0.25\n";
    CMachDef d;
    ASSERT_TRUE(d.read_from_buffer(text.data(), text.size())) << d.last_error();
    SetCurrentMachineDef(d);
  }
};

int32_t IntAt(const unsigned char* rec, size_t at) {
  int32_t v;
  std::memcpy(&v, rec + at, sizeof v);
  return v;
}
double DoubleAt(const unsigned char* rec, size_t at) {
  double v;
  std::memcpy(&v, rec + at, sizeof v);
  return v;
}

}  // namespace

TEST_F(WorkAreaLimitsApi, EachRecordHoldsTheNameAndBothLimitsAsTheMachineStoresThem) {
  int32_t count = -1;
  ASSERT_EQ(qv_GetWALCount(&count), 0);
  ASSERT_EQ(count, 3);
  struct Case {
    std::string name;
    int32_t hasMin1, hasMax1;
    double min1, max1;
    int32_t hasMin2, hasMax2;
    double min2, max2;
  } cases[] = {
      {"Chuck zone", 1, 0, -0.05, 7, 0, 1, 3, 0.125},
      // The older box-only line: neither limit is bounded.
      {"Travel", 0, 0, 0, 0, 0, 0, 0, 0},
      {std::string(255, 'n'), 1, 1, -0.75, 0.5, 1, 1, 0, 0.25},
  };
  for (int32_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    unsigned char rec[304];
    std::memset(rec, 0xAB, sizeof rec);
    ASSERT_EQ(qv_GetWorkAreaLimits(i, reinterpret_cast<qv_WorkAreaLimit*>(rec)), 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec), strnlen(reinterpret_cast<const char*>(rec), 256)),
              c.name)
        << i;
    EXPECT_EQ(rec[c.name.size()], 0) << i;
    EXPECT_EQ(IntAt(rec, 256), c.hasMin1) << i;
    EXPECT_EQ(IntAt(rec, 260), c.hasMax1) << i;
    EXPECT_EQ(DoubleAt(rec, 264), c.min1) << i;
    EXPECT_EQ(DoubleAt(rec, 272), c.max1) << i;
    EXPECT_EQ(IntAt(rec, 280), c.hasMin2) << i;
    EXPECT_EQ(IntAt(rec, 284), c.hasMax2) << i;
    EXPECT_EQ(DoubleAt(rec, 288), c.min2) << i;
    EXPECT_EQ(DoubleAt(rec, 296), c.max2) << i;
  }
}

TEST_F(WorkAreaLimitsApi, AnIndexOutsideTheListOrANullRecordWritesNothing) {
  unsigned char rec[304];
  std::memset(rec, 0xAB, sizeof rec);
  unsigned char untouched[304];
  std::memcpy(untouched, rec, sizeof rec);
  for (int32_t index : {3, 4, -1}) {
    EXPECT_EQ(qv_GetWorkAreaLimits(index, reinterpret_cast<qv_WorkAreaLimit*>(rec)), -1) << index;
    EXPECT_EQ(std::memcmp(rec, untouched, sizeof rec), 0) << index;
  }
  EXPECT_EQ(qv_GetWorkAreaLimits(0, nullptr), -2);
  // A machine without work areas has none to give.
  SetCurrentMachineDef(CMachDef{});
  int32_t count = -1;
  ASSERT_EQ(qv_GetWALCount(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(qv_GetWorkAreaLimits(0, reinterpret_cast<qv_WorkAreaLimit*>(rec)), -1);
  EXPECT_EQ(std::memcmp(rec, untouched, sizeof rec), 0);
}
