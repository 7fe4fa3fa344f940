#include "toolkit/text/text_file_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (fs::temp_directory_path() / ("kv-reader-" + std::to_string(::getpid()) + ".txt")).string();
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string path_;
};

TEST_F(Reader, WordsQuotedTextsAndNumbersOfRecorderLines) {
  Write("MOUSE_DOWN\t9\t120\t-40\t0\t1\r\nOPEN_FILE \"parts/my part.ekvx\"\nKEY_DOWN\t97\t256\n");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rt"));
  std::string w;
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "MOUSE_DOWN");
  EXPECT_EQ(r.ReadInt(), 9);
  EXPECT_EQ(r.ReadInt(), 120);
  EXPECT_EQ(r.ReadLong(), -40);
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_EQ(r.ReadInt(), 1);
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "OPEN_FILE");
  ASSERT_EQ(r.ReadQuoted(w), TextFileReader::Quoted::kText);
  EXPECT_EQ(w, "parts/my part.ekvx");
  const long at = r.Tell();
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "KEY_DOWN");
  ASSERT_TRUE(r.Seek(at));
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "KEY_DOWN");
  EXPECT_EQ(r.ReadInt(), 97);
  EXPECT_EQ(r.ReadInt(), 256);
  EXPECT_FALSE(r.ReadLine(w, false));
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(Reader, ControlCharactersAreDroppedAndMultiByteCharactersKept) {
  Write("AB\x01" "C\x7f" "D caf\xc3\xa9\n");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rt"));
  std::string w;
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "ABCD");
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "caf\xc3\xa9");
}

TEST_F(Reader, Character26Or255EndsTheFile) {
  for (const char end : {char(26), char(255)}) {
    Write(std::string("ONE\nTWO") + end + "THREE\n");
    TextFileReader r;
    ASSERT_TRUE(r.Open(path_, "rt"));
    std::string w;
    ASSERT_TRUE(r.ReadLine(w, false));
    ASSERT_TRUE(r.ReadLine(w, false));
    EXPECT_EQ(w, "TWO");
    EXPECT_FALSE(r.ReadLine(w, false));
    EXPECT_FALSE(r.ReadWholeLine(w));
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST_F(Reader, QuotedTextWithoutAQuoteOrWithoutItsEnd) {
  Write("SAVE_AS parts/a.ekvx\nSAVE_AS \"parts/b.ekvx\nNEXT\n");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rt"));
  std::string w;
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(r.ReadQuoted(w), TextFileReader::Quoted::kNoQuote);
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "parts/a.ekvx");  // nothing but the blank was taken
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(r.ReadQuoted(w), TextFileReader::Quoted::kUnclosed);
  EXPECT_EQ(w, "parts/b.ekvx");
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "NEXT");  // the line end stayed for the next line
}

TEST_F(Reader, WholeLinesAndTheRestOfALine) {
  Write("// a comment\twith a tab\r\n@CMD REDO_OP 3 STOCK 0.02\nlast");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rt"));
  std::string w;
  ASSERT_TRUE(r.ReadLine(w, false));
  EXPECT_EQ(w, "//");
  ASSERT_TRUE(r.ReadWholeLine(w));
  EXPECT_EQ(w, " a comment\twith a tab");
  ASSERT_TRUE(r.ReadLine(w, true));
  EXPECT_EQ(w, "@CMD REDO_OP 3 STOCK 0.02");
  ASSERT_TRUE(r.ReadWholeLine(w));  // the line end alone
  EXPECT_EQ(w, "");
  ASSERT_TRUE(r.ReadWholeLine(w));
  EXPECT_EQ(w, "last");
  EXPECT_FALSE(r.ReadWholeLine(w));
}

TEST_F(Reader, AClosedReaderReadsNothing) {
  TextFileReader r;
  EXPECT_FALSE(r.Open(path_ + ".missing", "rt"));
  EXPECT_FALSE(r.IsOpen());
  std::string w;
  EXPECT_FALSE(r.ReadLine(w, false));
  EXPECT_EQ(r.ReadInt(), -1);
  EXPECT_EQ(r.ReadLong(), -1);
  EXPECT_EQ(r.Tell(), -1);
  EXPECT_TRUE(r.AtEnd());
}

}  // namespace
