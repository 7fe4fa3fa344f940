/*
 * Checks the system report, the machine facts in it, and the usage rows and consent setting kept
 * beside it. The shared fixture points the settings folder into a private temporary folder, so the
 * tests can compare full paths and leave the user's own settings alone. Report files are read back
 * as tab-separated rows and looked up by category and name. Facts that depend on the machine are
 * checked for their form, the others for exact values.
 */
#include "services/system_report.h"

#include "platform/os.h"
#include "platform/settings.h"
#include "services/folders.h"
#include "services/usage_stats.h"
#include "services/version.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using svctest::ServiceTest;

// category|name -> value, from the row lines of a file.
std::map<std::string, std::string> Rows(const std::string& text, int* lines = nullptr) {
  std::map<std::string, std::string> rows;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted apart from the map, where a repeated category and name would overwrite the earlier
    // row unnoticed.
    ++n;
    const size_t t1 = line.find('\t');
    // For example "0\tRAM\t2.0 GB" gives the key "0|RAM" and the value "2.0 GB". In a line without
    // tabs t1 is npos and t1 + 1 wraps to 0, so this search finds nothing either and the line is
    // reported and skipped.
    const size_t t2 = line.find('\t', t1 + 1);
    EXPECT_NE(t2, std::string::npos) << line;
    if (t2 == std::string::npos) continue;
    rows[line.substr(0, t1) + "|" + line.substr(t1 + 1, t2 - t1 - 1)] = line.substr(t2 + 1);
  }
  if (lines) *lines = n;
  return rows;
}

std::string Folder(int32_t code) {
  char path[1024];
  EXPECT_EQ(qv_GetFolderPath(code, path, sizeof path), 0);
  return path;
}

class SystemReport : public ServiceTest {};

TEST_F(SystemReport, ReportHoldsTheFactsOfThisMachine) {
  // Written first so that the Update Check row has a known value to show.
  ASSERT_TRUE(WriteUpdateCheckSetting(0));
  const std::string path = dir_ + "SystemReport.txt";
  ASSERT_TRUE(WriteSystemReport(path.c_str()));
  int lines = 0;
  auto rows = Rows(svctest::ReadWhole(path), &lines);
  // The ten rows are the ones looked up below. A missing row reads as an empty string from the
  // map, so its own check fails too.
  EXPECT_EQ(lines, 10);

  char version[kVersionTextSize];
  GetVersionText(version, 0);
  EXPECT_EQ(rows["0|Version"], version);
  EXPECT_EQ(rows["0|Product Version"], KvProductVersion());
  EXPECT_EQ(rows["0|Update Check"], "0");

  // Memory: MemTotal in GB, as the kernel reports it.
  const std::string ram = rows["0|RAM"];
  // Fatal, because substr below would throw on a text shorter than the unit.
  ASSERT_GT(ram.size(), 3u);
  EXPECT_EQ(ram.substr(ram.size() - 3), " GB");
  EXPECT_GT(std::stod(ram), 0.0);

  // rfind from position 0 matches only at the start, so this tests the prefix.
  EXPECT_EQ(rows["0|Operating System"].rfind("Linux ", 0), 0u) << rows["0|Operating System"];
  EXPECT_NE(rows["0|Operating System"].find(" - 64Bit"), std::string::npos);
  EXPECT_NE(rows["0|Kernel"].find("Linux"), std::string::npos);
  EXPECT_FALSE(rows["0|CPU"].empty());
  EXPECT_NE(rows["0|CPU"].front(), ' ');

  EXPECT_EQ(rows["0|Program Folder"], Folder(0));
  // The fixture set XDG_CONFIG_HOME to the config folder under dir_.
  EXPECT_EQ(rows["0|User Folder"], dir_ + "config/korvanex/");
  EXPECT_TRUE(std::filesystem::is_directory(rows["0|Working Folder"]));
}

TEST_F(SystemReport, ReplacesTheOldReportWholeAndLeavesNoTemporary) {
  const std::string path = dir_ + "report.txt";
  svctest::WriteWhole(path, "old report\n");
  ASSERT_TRUE(WriteSystemReport(path.c_str()));
  EXPECT_EQ(svctest::ReadWhole(path).find("old report"), std::string::npos);
  int files = 0;
  // Looks only at the top level, where a temporary left beside the report would make the count 2.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SystemReport, UnwritablePlaceFailsAndCreatesNothing) {
  EXPECT_FALSE(WriteSystemReport((dir_ + "no/such/folder/report.txt").c_str()));
  // The missing parent folders must not be made on the way to the failure.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "no"));
  EXPECT_FALSE(WriteSystemReport(""));
  EXPECT_FALSE(WriteSystemReport(nullptr));
  EXPECT_EQ(DefaultSystemReportPath(), dir_ + "config/korvanex/SystemReport.txt");
}

// One meminfo text and the memory text expected from it; the name becomes part of the test's name.
struct MeminfoCase {
  const char* name;
  const char* text;  // null: no file
  const char* out;
};

class MeminfoTable : public ServiceTest, public ::testing::WithParamInterface<MeminfoCase> {};

TEST_P(MeminfoTable, InstalledMemoryText) {
  const std::string path = dir_ + "meminfo";
  // A null text leaves the file unwritten, which gives the case of a path that cannot be opened.
  if (GetParam().text) svctest::WriteWhole(path, GetParam().text);
  EXPECT_EQ(InstalledMemoryText(path.c_str()), GetParam().out);
}

// kB are divided by 1024 twice: 16384000 / 1048576 = 15.625, printed with six decimals. A missing
// file, line or number, and a zero amount, all give "0.0" without a unit.
INSTANTIATE_TEST_SUITE_P(
    Table, MeminfoTable,
    ::testing::Values(
        MeminfoCase{"Usual", "MemTotal:       16384000 kB\nMemFree:  100 kB\n", "15.625000 GB"},
        MeminfoCase{"NotFirst", "Junk: 1\nMemTotal: 1048576 kB\n", "1.000000 GB"},
        MeminfoCase{"NoFile", nullptr, "0.0"},
        MeminfoCase{"NoNumber", "MemTotal: lots kB\n", "0.0"},
        MeminfoCase{"Zero", "MemTotal: 0 kB\n", "0.0"},
        MeminfoCase{"NoLine", "MemFree: 5 kB\n", "0.0"}),
    [](const ::testing::TestParamInfo<MeminfoCase>& info) { return std::string(info.param.name); });

TEST_F(SystemReport, RowsFileKeepsEachRowOnItsOwnLine) {
  UsageRowsRecord(2, "CreateOps", "Mill Face Mill");
  // A tab or line break inside a field would split the row, so each is written as a space.
  UsageRowsRecord(0, "Tab\tin name", "line\nbreak");
  const std::string path = UsageRowsFilePath();
  EXPECT_EQ(path, dir_ + "config/korvanex/UsageStats.txt");
  EXPECT_EQ(svctest::ReadWhole(path),
            "2\tCreateOps\tMill Face Mill\n0\tTab in name\tline break\n");
}

TEST_F(SystemReport, SendingOnlySaysItIsNotAvailable) {
  UsageRowsRecord(2, "CreateOps", "x");
  // Taken before the send so that the file can be compared byte for byte afterwards.
  const std::string before = svctest::ReadWhole(UsageRowsFilePath());
  ::testing::internal::CaptureStderr();
  UsageSendDataHome();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("sending is not available"), std::string::npos) << said;
  EXPECT_EQ(svctest::ReadWhole(UsageRowsFilePath()), before);  // the rows stay as they were
}

TEST_F(SystemReport, ConsentIsAskedAndKept) {
  // Starts at 1, so the 0 expected below must have been written by the call.
  int32_t answer = 1;
  UsageConsentAsk(&answer);  // headless: the safe answer is No
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ReadUsageSetting("SendUsageStats"), 0);
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  // The queued answer is used up by the next box, which stands for a user pressing Yes.
  OSKQueueMessageBoxAnswer(kIDYES);
  UsageConsentAsk(&answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(ReadUsageSetting("SendUsageStats"), 1);
}

TEST(MachineFacts, OperatingSystemTextHasTheLayout) {
  const std::string os = OperatingSystemText();
  int major = -1, minor = -1;
  char tail[32] = {};
  // Three conversions must succeed, and 31 characters leave room for the closing zero in tail. The
  // version has to be two numbers: "Linux 6.8.0 - 64Bit" would leave ".0 - 64Bit" in tail and fail
  // the last check.
  ASSERT_EQ(std::sscanf(os.c_str(), "Linux %d.%d %31[^\n]", &major, &minor, tail), 3) << os;
  EXPECT_GT(major, 0);
  EXPECT_STREQ(tail, "- 64Bit");
}

}  // namespace
