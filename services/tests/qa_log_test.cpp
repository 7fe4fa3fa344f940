/*
 * Writes to the log through its public calls and compares the whole file, byte for byte, with the
 * expected text. The error count, geometry totals and start time are state shared by the log
 * calls: qv_Log_InitStats resets them, while qv_Log_ClearFile empties only the file. Tests of
 * elapsed time replace the tick source with a global they set by hand.
 */
#include "services/qa_log.h"

#include "services/ticks.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>

using kvtest::ServicesTest;

class QaLog : public ServicesTest {};

TEST_F(QaLog, LinesErrorsAndHeadersAreAppendedInOrder) {
  qv_Log_Write("start");
  qv_Log_WriteError("bad op 3");
  qv_Log_WriteHeader("Part 100% done");
  qv_Log_WriteError("bad op 4");
  const std::string rule(70, '-');
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "start\nError: bad op 3\n\n" + rule +
                                                "\nPart 100% done\n" + rule +
                                                "\nError: bad op 4\n");
  // Only the two error lines count; the plain line and the header do not.
  EXPECT_EQ(qv_Log_GetErrorCount(), 2);
  qv_Log_InitStats();
  EXPECT_EQ(qv_Log_GetErrorCount(), 0);
}

TEST_F(QaLog, ClearFileEmptiesTheLogAndFileNameRedirectsIt) {
  qv_Log_Write("old");
  qv_Log_ClearFile();
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "");
  qv_Log_FileName("Other.txt");
  qv_Log_Write("new");
  EXPECT_EQ(ReadFile(dir_ + "Other.txt"), "new\n");
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "");
  EXPECT_EQ(std::string(qv_Log_GetFullPath()), dir_ + "Other.txt");
}

TEST_F(QaLog, BadFolderFallsBackToTheCurrentFolderWithAnError) {
  // The fallback log lies in the current folder: run this in the test folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(qv_Log_FilePath((dir_ + "no/such/folder/").c_str()), -1);
  // The complaint about the folder is itself logged as an error, hence a count of 1 before the
  // test writes anything.
  EXPECT_EQ(qv_Log_GetErrorCount(), 1);
  EXPECT_EQ(std::string(qv_Log_GetFullPath()), "QA_Log.txt");
  const std::string log = ReadFile(dir_ + "QA_Log.txt");
  EXPECT_EQ(log, "Error: API ERROR - Log file path is bad. Make sure the path exists\n\n\n\n");
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(QaLog, OverlongFolderIsRefusedLikeABadOne) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const std::string longPath(1024, 'x');
  EXPECT_EQ(qv_Log_FilePath(longPath.c_str()), -1);
  EXPECT_EQ(std::string(qv_Log_GetFullPath()), "QA_Log.txt");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(QaLog, LongFileNameIsCut) {
  qv_Log_FileName(std::string(300, 'n').c_str());
  // 300 characters are cut to 259, and the folder in front is not part of that limit.
  EXPECT_EQ(std::string(qv_Log_GetFullPath()), dir_ + std::string(259, 'n'));
}

namespace {
uint32_t gQaNow = 0;
uint32_t QaNow() { return gQaNow; }
}  // namespace

TEST_F(QaLog, StatsRightAfterTheResetAreZeroWithoutATotalsLine) {
  SetTickSource(QaNow);
  gQaNow = 5000;
  qv_Log_WriteError("before");
  qv_Log_InitStats();
  qv_Log_ClearFile();
  qv_Log_WriteStats();
  // The clock has not moved since the reset, so the time is zero, and with no geometry added the
  // line of totals is left out.
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"), "\n\n\nTotal Time: 00:00:00,   Total Seconds: 00\nTotal Errors: 0\n");
  SetTickSource(nullptr);
}

TEST_F(QaLog, StatsGiveTheTimeTheErrorsAndTheTotalsOfTwoDumps) {
  SetTickSource(QaNow);
  gQaNow = 100;
  qv_Log_InitStats();
  qv_Log_ClearFile();
  WriteToScriptErrFile("REDO_OP 3 failed");
  QaLogGeomCounts a;
  a.workgroups = 1, a.points = 10, a.lines = 8, a.circles = 4;
  QaLogGeomCounts b;
  b.workgroups = 2, b.points = 1, b.curves = 2, b.sheets = 2;
  qv_Log_AddGeomTotals(a);
  qv_Log_AddGeomTotals(b);
  // At 60 ticks a second, 223439 ticks are 3723 whole seconds; the 59 left over are dropped, not
  // rounded up. 3723 is 3600 + 2 * 60 + 3.
  gQaNow = 100 + 3723 * 60 + 59;  // 1 h 2 min 3 s and a fraction
  qv_Log_WriteStats();
  // The total is 11 + 8 + 4 + 2 + 0 + 2 = 27; the three workgroups are listed but not added in.
  EXPECT_EQ(ReadFile(dir_ + "QA_Log.txt"),
            "Error: REDO_OP 3 failed\n\n\n\nTotal Time: 01:02:03,   Total Seconds: 3723\nTotal Errors: 1\n"
            "WGs: 3, Points: 11, Lines: 8, Circles: 4, Curves: 2, Solids: 0, Sheets: 2, TOTAL: 27\n");
  // A reset forgets the totals and the dump.
  qv_Log_InitStats();
  EXPECT_FALSE(qv_Log_CountsDumped());
  EXPECT_EQ(qv_Log_GetGeomTotals().points, 0);
  SetTickSource(nullptr);
}
