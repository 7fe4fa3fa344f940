// The history window's display options kept in the defaults record of window 127, under its
// inch type whatever the unit system.
#include <gtest/gtest.h>

#include <cstring>

#include "document/partio/dlog_defaults.h"
#include "geometry/plane_geom.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/history_options.h"

namespace solidtest {
namespace {

struct Stored {
  int32_t ids = -5, kinds = -5;
};

Stored Record() {
  Stored s;
  DlogDefaults(127, FourCC("EngV")).Load(&s, sizeof s);
  return s;
}

using HistoryOptions = SolidTableTest;

TEST_F(HistoryOptions, AMissingRecordIsMadeWithIdsOnAndKindsOff) {
  DlogDefaults(127, FourCC("EngV")).Delete();
  ASSERT_FALSE(DlogDefaults(127, FourCC("EngV")).Exists());
  EXPECT_TRUE(HistoryShowBodyIds(-1));
  EXPECT_FALSE(HistoryShowOpKinds(-1));
  ASSERT_TRUE(DlogDefaults(127, FourCC("EngV")).Exists());
  const Stored s = Record();
  EXPECT_EQ(s.ids, 1);
  EXPECT_EQ(s.kinds, 0);
}

TEST_F(HistoryOptions, SettingAnOptionSavesItUnderTheInchTypeInAMetricPart) {
  DlogDefaults(127, FourCC("EngV")).Delete();
  SetPartUnits(false);
  EXPECT_TRUE(HistoryShowOpKinds(1));
  EXPECT_FALSE(HistoryShowBodyIds(0));
  Stored s = Record();
  EXPECT_EQ(s.ids, 0);
  EXPECT_EQ(s.kinds, 1);
  EXPECT_FALSE(DlogDefaults(127, FourCC("MetV")).Exists());
  // What the record holds is what is read.
  s.ids = 7;
  s.kinds = 0;
  DlogDefaults(127, FourCC("EngV")).Save(&s, sizeof s);
  EXPECT_TRUE(HistoryShowBodyIds(-1));
  EXPECT_FALSE(HistoryShowOpKinds(-1));
  // The menu's names are the same options.
  EXPECT_TRUE(HistoryDisplayOptionA(-1));
  EXPECT_TRUE(HistoryDisplayOptionB(1));
  EXPECT_TRUE(HistoryShowOpKinds(-1));
  SetPartUnits(true);
}

}  // namespace
}  // namespace solidtest
