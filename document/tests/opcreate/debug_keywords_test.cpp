// The contour debug switches: keywords and numbers read from the part path while the marker file
// lies in the program folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "document/opcreate/debug_keywords.h"
#include "document/part_io.h"
#include "services/folders.h"

namespace {

// The result is used directly as an index into the flags, so the word must be in the table; an
// unknown word gives -1.
int32_t KeywordIndex(const std::string& word) {
  for (int32_t n = 0; n < kDebugKeywordCount; ++n)
    if (word == DebugKeyword(n)) return n;
  return -1;
}

TEST(DebugKeywords, TheTableHasItsHundredAndFiftyFiveKeywordsInOrder) {
  EXPECT_STREQ(DebugKeyword(0), "DUMP");
  EXPECT_STREQ(DebugKeyword(5), "DUZ3");
  EXPECT_STREQ(DebugKeyword(12), "MASTER");
  EXPECT_STREQ(DebugKeyword(kDebugKeywordCount - 1), "NO_RETRY_SLICE");
  EXPECT_STREQ(DebugKeyword(kDebugKeywordCount), "");
  // Neighbours are compared by position, so the check survives entries added earlier in the table.
  // Two missing words cannot pass, because -1 + 1 is 0, not -1.
  EXPECT_EQ(KeywordIndex("SHOW3_Y") + 1, KeywordIndex("SHOW4_A"));
  EXPECT_EQ(KeywordIndex("SHOW4_BB") + 1, KeywordIndex("SHOW4_C"));
  EXPECT_EQ(KeywordIndex("SHOW4_I") + 1, KeywordIndex("SHOW4_II"));
}

TEST(DebugKeywords, KeywordsAndNumbersComeFromTheUpperCasedPath) {
  // Neither array is initialised, so the zeros expected below have to be written by the reader
  // itself.
  uint8_t flags[kDebugKeywordCount];
  int32_t numbers[kDebugNumberCount];
  // Upper-casing turns Duz3 into DUZ3 and tol25 into TOL25; the number is the run of digits right
  // after the word, ending at the dot.
  ReadDebugKeywordsFromPath("C:\\jobs\\Duz3_tol25.kvx", flags, numbers);
  EXPECT_EQ(flags[KeywordIndex("DUZ3")], 1);
  EXPECT_EQ(flags[KeywordIndex("COMPARE")], 0);
  EXPECT_EQ(numbers[2], 25);  // "TOL"
  EXPECT_EQ(numbers[3], 0);   // "TOLSLICE"
  ReadDebugKeywordsFromPath("/parts/compareall_TOOL7", flags, numbers);
  EXPECT_EQ(flags[KeywordIndex("COMPARE")], 1);  // a substring of COMPAREALL
  EXPECT_EQ(flags[KeywordIndex("COMPAREALL")], 1);
  EXPECT_EQ(numbers[0], 7);
  ContourDebugKeywords r{};
  r.numbers[0] = 7;
  int32_t v = 0;
  EXPECT_TRUE(GetContourDebugNumber(r, 0, &v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(GetContourDebugNumber(r, 1, &v));  // 0 is no number
}

TEST(DebugKeywords, TheRecordIsActiveOnlyWhileItsMarkerFileLiesInTheProgramFolder) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kv_contour_debug_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  SetProgramFolder(dir.string().c_str());
  // The open part is global state, so it is copied here and put back at the end for the tests that
  // follow.
  const trPart saved = rPart;
  rPart.open = true;
  ASSERT_TRUE(SetPartFilePath(rPart, (dir / "dump_STEP3.kvx").string().c_str()));
  // The record outlives a test, so it is cleared before its first load.
  GetContourDebugKeywords() = ContourDebugKeywords{};
  LoadContourDebugKeywords();
  EXPECT_EQ(GetContourDebugKeywords().active, 0);
  EXPECT_FALSE(HasContourDebugKeyword(GetContourDebugKeywords(), 0));
  { std::FILE* f = std::fopen((dir / kContourDebugFile).string().c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
  // The marker is an empty file: its presence alone activates the record. The path then gives DUMP
  // as keyword 0 and 3 as number 1.
  LoadContourDebugKeywords();
  EXPECT_EQ(GetContourDebugKeywords().active, 1);
  EXPECT_TRUE(HasContourDebugKeyword(GetContourDebugKeywords(), 0));
  int32_t step = 0;
  EXPECT_TRUE(GetContourDebugNumber(GetContourDebugKeywords(), 1, &step));
  EXPECT_EQ(step, 3);
  // The file gone: inactive, the keywords kept.
  std::filesystem::remove(dir / kContourDebugFile);
  // This load clears only the active mark. A keyword query still answers true afterwards, so a
  // caller has to look at active as well.
  LoadContourDebugKeywords();
  EXPECT_EQ(GetContourDebugKeywords().active, 0);
  EXPECT_TRUE(HasContourDebugKeyword(GetContourDebugKeywords(), 0));
  rPart = saved;
  SetProgramFolder(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
