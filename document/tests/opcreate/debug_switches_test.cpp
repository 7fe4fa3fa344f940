// The developer switches named by the part path behind a marker file, and the creation clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "document/opcreate/debug_switches.h"
#include "services/folders.h"

namespace {

// Compares the text with strcmp, since comparing the two pointers would not compare the spelling.
int32_t KeywordIndex(const char* k) {
  for (int32_t n = 0; n < kDebugKeywordCount; ++n)
    if (std::strcmp(DebugKeyword(n), k) == 0) return n;
  return -1;
}

TEST(DebugSwitches, TheKeywordTableHoldsItsEntriesInOrder) {
  EXPECT_STREQ(DebugKeyword(0), "DUMP");
  EXPECT_STREQ(DebugKeyword(5), "DUZ3");
  // Entries 61 and 62 are pinned by number, so an insertion or removal before them shows up here.
  EXPECT_STREQ(DebugKeyword(61), "SMALLFACETS");
  EXPECT_STREQ(DebugKeyword(62), "SHOW_A");
  EXPECT_STREQ(DebugKeyword(kDebugKeywordCount - 1), "NO_RETRY_SLICE");
  EXPECT_STREQ(DebugKeyword(kDebugKeywordCount), "");
  EXPECT_EQ(KeywordIndex("SHOW4_BB"), KeywordIndex("SHOW4_B") + 1);
  EXPECT_EQ(KeywordIndex("SHOW4_II"), KeywordIndex("SHOW4_I") + 1);
}

TEST(DebugSwitches, ThePathSetsFlagsBySubstringAndValuesByTheDigitsAfter) {
  DebugSwitches r;
  // The scan sets found by itself, without looking for a marker file. TOL is followed by 25, which
  // becomes value 2.
  ScanDebugPath(r, "/JOBS/DUZ3_TOL25.EKVX");
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("DUZ3")), 1);
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("DUMP")), 0);
  int32_t v = 0;
  ASSERT_TRUE(GetDebugValue(r, 2, &v));  // TOL
  EXPECT_EQ(v, 25);
  EXPECT_FALSE(GetDebugValue(r, 3, &v));  // TOLSLICE is absent
  EXPECT_EQ(r.values[3], 0);
  // Scanning again into the same record replaces the earlier result: DUZ3 was 1 after the first
  // path and is 0 after this one.
  ScanDebugPath(r, "/X/COMPAREALL_TOOL7");
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("COMPARE")), 1);  // a plain substring search
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("COMPAREALL")), 1);
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("DUZ3")), 0);
  ASSERT_TRUE(GetDebugValue(r, 0, &v));
  EXPECT_EQ(v, 7);
}

TEST(DebugSwitches, WithoutTheMarkerFileTheRecordKeepsItsSwitches) {
  std::string dir = (std::filesystem::temp_directory_path() / "kv-debug-XXXXXX").string();
  // mkdtemp writes the unique name over the X characters, so it needs the string's own writable
  // buffer.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  dir += "/";
  SetProgramFolder(dir.c_str());
  DebugSwitches r;
  // Gives the record a switch and found = 1, so that the next call has something to keep and
  // something to clear.
  ScanDebugPath(r, "DUZ3");
  // Without the marker only found falls to 0. DUZ3 stays 1, so found must be tested before a
  // switch is believed.
  ReadDebugSwitches(r);
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("DUZ3")), 1);  // left as it was
  std::FILE* f = std::fopen((dir + "_VXQ_DEBUG").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ReadDebugSwitches(r);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(GetDebugSwitch(r, KeywordIndex("DUZ3")), 0);  // no part open: nothing named
  SetProgramFolder(nullptr);
  std::filesystem::remove_all(dir);
}

TEST(CreationClock, TicksReadAsHoursMinutesAndSeconds) {
  // Sixty ticks make a second: 223380 / 60 = 3723 seconds, which is 3600 + 2 * 60 + 3.
  EXPECT_EQ(FormatElapsedTicks(223380), "01:02:03");
  // A started second is dropped, not rounded up, so 59 ticks still read as zero.
  EXPECT_EQ(FormatElapsedTicks(59), "00:00:00");
}

}  // namespace
