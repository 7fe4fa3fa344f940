// The text-file reader over small temporary files: words with and without blanks, quoted texts,
// lines, numbers, the 0x1A end mark, double-byte characters, offsets and the closed reader.
#include "toolkit/text/text_file_reader.h"

#include "platform/codepage.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-reader-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/t.txt";
    // A settings folder of our own, so the active code page can be pointed elsewhere.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Contents() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_, path_, savedConfig_;
  bool hadConfig_ = false;
};

TEST_F(Reader, WordsAreCutAtTabsAndLineEndsAndAtSpacesUnlessTheyBelongToTheWord) {
  Write("abc  def\tghi");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  std::string w;
  ASSERT_NE(r.ReadToken(w, false), nullptr);
  EXPECT_EQ(w, "abc");
  r.ReadToken(w, false);
  EXPECT_EQ(w, "def");
  EXPECT_FALSE(r.AtEnd());
  r.ReadToken(w, false);
  EXPECT_EQ(w, "ghi");
  EXPECT_TRUE(r.AtEnd());

  r.Rewind();
  EXPECT_FALSE(r.AtEnd());
  ASSERT_STREQ(r.ReadToken(w, true), "abc  def");
  r.ReadToken(w, true);
  EXPECT_EQ(w, "ghi");
}

TEST_F(Reader, TheRunAfterAWordIsConsumedAndTheFileLeftAtTheNextWord) {
  // Tabs, line ends and spaces after a word all go, whatever the flag; the next word starts there.
  Write("\r\n\tKEY_DOWN \t\r\n\n  97 x");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rt"));
  std::string w;
  r.ReadToken(w, true);
  EXPECT_EQ(w, "KEY_DOWN ");  // the space is part of the word when spaces belong to it
  EXPECT_EQ(r.LastTokenOffset(), 3);
  EXPECT_TRUE(r.LastTokenEndedLine());
  EXPECT_EQ(r.Tell(), 18);  // at the 9
  EXPECT_EQ(r.ReadInt(), 97);
  EXPECT_EQ(r.LastTokenOffset(), 18);
  EXPECT_FALSE(r.LastTokenEndedLine());
  EXPECT_EQ(r.Tell(), 21);
}

TEST_F(Reader, AWordAtTheEndOfAFileEndingInSpacesIsEmptyAndSetsTheEndFlag) {
  Write("abc   ");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  std::string w;
  r.ReadToken(w, false);
  EXPECT_EQ(w, "abc");
  EXPECT_FALSE(r.AtEnd());
  EXPECT_TRUE(r.LastTokenEndedLine());
  w = "stale";
  ASSERT_NE(r.ReadToken(w, false), nullptr);  // the buffer, not null: the reader is open
  EXPECT_EQ(w, "");
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(Reader, ControlCharactersInAWordAreDroppedAndOtherBytesKept) {
  Write("AB\x01" "C\x7f" "D\x1f caf\xc3\xa9 \xff\n");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  std::string w;
  r.ReadToken(w, false);
  EXPECT_EQ(w, "ABC\x7f" "D");
  r.ReadToken(w, false);
  EXPECT_EQ(w, "caf\xc3\xa9");
  r.ReadToken(w, false);
  EXPECT_EQ(w, "\xff");  // no end of the file: only 0x1A and the real end are
  EXPECT_FALSE(r.AtEnd());
}

TEST_F(Reader, NumbersAreTheNextWordConverted) {
  Write("12.5 7\n-40\t3000000000 1e3 x");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  EXPECT_FLOAT_EQ(r.ReadFloat(), 12.5f);
  EXPECT_EQ(r.ReadInt(), 7);
  EXPECT_EQ(r.ReadLong(), -40);
  EXPECT_EQ(r.ReadLong(), std::atol("3000000000"));
  EXPECT_FLOAT_EQ(r.ReadFloat(), 1000.0f);
  EXPECT_EQ(r.ReadInt(), 0);  // atoi of a word that is no number
  EXPECT_EQ(r.ReadInt(), 0);  // the end: an empty word
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(Reader, AQuotedTextKeepsItsBlanksAndLeavesTheFileAfterTheClosingQuote) {
  Write("  \"Drill 1\"x");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  std::string w;
  ASSERT_STREQ(r.ReadQuoted(w), "Drill 1");
  EXPECT_TRUE(r.QuoteWasClosed());
  EXPECT_EQ(r.Tell(), 11);
  r.ReadToken(w, false);
  EXPECT_EQ(w, "x");
}

TEST_F(Reader, QuotedTextsThatDoNotStartOrDoNotEndWithAQuote) {
  const struct {
    const char* name;
    std::string text;
    bool isNull;
    std::string read;
    bool closed;
    std::string next;  // the word read after it
    bool atEnd;
  } cases[] = {
      {"an unquoted word loses its first letter", " \tword next", true, "", false, "ord", false},
      {"a line end ends an unclosed text and is taken", "\"parts/b.ekvx\nNEXT\n", false, "parts/b.ekvx", false, "NEXT",
       false},
      {"a tab ends the text too", "\"a\tb\" c", false, "a", false, "b\"", false},
      {"the end of the file", "\"open", false, "open", false, "", true},
      {"nothing but blanks", "   ", true, "", false, "", true},
      {"an empty text", "\"\" z\n", false, "", true, "z", false},
      {"bytes above 127 print", "\"caf\xc3\xa9 \xe9t\xe9\"", false, "caf\xc3\xa9 \xe9t\xe9", true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.text);
    TextFileReader r;
    ASSERT_TRUE(r.Open(path_, "r"));
    std::string w;
    const char* got = r.ReadQuoted(w);
    EXPECT_EQ(got == nullptr, c.isNull);
    EXPECT_EQ(w, c.read);
    EXPECT_EQ(r.QuoteWasClosed(), c.closed);
    r.ReadToken(w, false);
    EXPECT_EQ(w, c.next);
    EXPECT_EQ(r.AtEnd(), c.atEnd);
  }
}

TEST_F(Reader, ABlankLineComesBackJoinedToTheLineAfterIt) {
  for (const char* text : {"one\n\ntwo\n", "one\r\n\r\ntwo\r\n"}) {  // text mode takes CR LF as LF
    SCOPED_TRACE(text);
    Write(text);
    TextFileReader r;
    ASSERT_TRUE(r.Open(path_, "rt"));
    std::string line;
    ASSERT_STREQ(r.ReadLine(line), "one");
    ASSERT_STREQ(r.ReadLine(line), "\ntwo");
    EXPECT_FALSE(r.AtEnd());
    ASSERT_STREQ(r.ReadLine(line), "");
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST_F(Reader, ALineKeepsItsTabsAndAFinalLineNeedsNoLineEnd) {
  Write("// a comment\twith a tab\r@CMD REDO_OP 3\nlast");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rb"));
  std::string line;
  EXPECT_STREQ(r.ReadLine(line), "// a comment\twith a tab");  // a lone CR ends a line
  EXPECT_STREQ(r.ReadLine(line), "@CMD REDO_OP 3");
  EXPECT_STREQ(r.ReadLine(line), "last");
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(Reader, TheEndMarkInTheMiddleEndsEveryKindOfReadThere) {
  const std::string text = std::string("ONE \"T12\x1A" "O\" THREE\n");
  enum Kind { kToken, kTokenWithSpaces, kQuoted, kLine, kInt, kFloat };
  const struct {
    const char* name;
    Kind kind;
    long seekTo;
    std::string read;
  } cases[] = {
      {"word", kToken, 5, "T12"},    {"word with spaces", kTokenWithSpaces, 0, "ONE \"T12"},
      {"quoted", kQuoted, 3, "T12"}, {"line", kLine, 0, "ONE \"T12"},
      {"int", kInt, 6, "12"},        {"float", kFloat, 6, "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(text);
    TextFileReader r;
    ASSERT_TRUE(r.Open(path_, "r"));
    r.Seek(c.seekTo);
    std::string w;
    switch (c.kind) {
      case kToken: r.ReadToken(w, false); break;
      case kTokenWithSpaces: r.ReadToken(w, true); break;
      case kQuoted: r.ReadQuoted(w); break;
      case kLine: r.ReadLine(w); break;
      case kInt: w = std::to_string(r.ReadInt()); break;
      case kFloat: w = std::to_string(int(r.ReadFloat())); break;
    }
    EXPECT_EQ(w, c.read);
    EXPECT_TRUE(r.AtEnd());
    if (c.kind == kQuoted) EXPECT_FALSE(r.QuoteWasClosed());
    // The mark stays where it is: nothing after it is ever read.
    EXPECT_EQ(r.Tell(), 8);
    r.ReadLine(w);
    EXPECT_EQ(w, "");
    r.ReadToken(w, false);
    EXPECT_EQ(w, "");
    // Rewinding clears the flag and reads again from the start.
    r.Rewind();
    EXPECT_FALSE(r.AtEnd());
    r.ReadToken(w, false);
    EXPECT_EQ(w, "ONE");
  }
}

TEST_F(Reader, DoubleByteCharactersOfTheActiveCodePageStayWhole) {
  // Shift-JIS: 0x81 0x40 is the ideographic space, 0x95 0x5C a character whose second byte is a
  // backslash; a lead byte takes the byte after it unexamined, even a blank or a quote.
  ASSERT_EQ(SettingsWriteInt(kCodePageSettingsKey, kCodePageSettingsName, 932), SettingsStatus::ok);
  Write("A\x81\x40" "B \x95\x5C\x81 Z\t\"\x95\x5C\x81\"\"\n\x81\n\nQ\x81");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  std::string w;
  r.ReadToken(w, false);
  EXPECT_EQ(w, "A\x81\x40" "B");
  r.ReadToken(w, false);
  EXPECT_EQ(w, "\x95\x5C\x81 Z");  // the blank after the lead byte belongs to the character
  ASSERT_NE(r.ReadQuoted(w), nullptr);
  EXPECT_EQ(w, "\x95\x5C\x81\"");
  EXPECT_TRUE(r.QuoteWasClosed());
  r.Seek(r.Tell() + 1);  // past the line end
  r.ReadLine(w);
  EXPECT_EQ(w, "\x81\n");  // the line end went with the lead byte; the next one ends the line
  r.ReadToken(w, false);
  EXPECT_EQ(w, "Q\x81");  // a lead byte at the end of the file is kept alone
  EXPECT_TRUE(r.AtEnd());

  // Under windows-1252 the same bytes are single characters.
  ASSERT_EQ(SettingsWriteInt(kCodePageSettingsKey, kCodePageSettingsName, 1252), SettingsStatus::ok);
  ASSERT_TRUE(r.Open(path_, "r"));
  r.ReadToken(w, false);
  r.ReadToken(w, false);
  EXPECT_EQ(w, "\x95\x5C\x81");
}

TEST_F(Reader, SeekTellSizeAndTheEndFlag) {
  Write("KEY_DOWN\t13\t0\n");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "rt"));
  EXPECT_EQ(r.FileSize(), 14);
  EXPECT_EQ(r.Tell(), 0);
  std::string w;
  r.ReadToken(w, false);
  const long at = r.Tell();
  EXPECT_EQ(at, 9);
  EXPECT_EQ(r.ReadInt(), 13);
  EXPECT_EQ(r.ReadInt(), 0);
  // After the last word the file stands on the last line end, so the next word read meets the end.
  EXPECT_EQ(r.Tell(), 13);
  EXPECT_FALSE(r.AtEnd());
  r.ReadToken(w, false);
  EXPECT_TRUE(r.AtEnd());
  r.Seek(at);  // seeking leaves the flag as it is
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.ReadInt(), 13);
}

TEST_F(Reader, WrittenTextIsStoredUnchangedAndCloseAnswersFclose) {
  TextFileReader w;
  ASSERT_TRUE(w.Open(path_, "w"));
  w.WriteText("MENU_SELECT\t131079\t1\n");
  w.WriteText("100% \"done\"\r\n");
  w.WriteText(nullptr);
  EXPECT_EQ(w.Close(), 0);
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(w.Close(), 0);
  EXPECT_EQ(Contents(), "MENU_SELECT\t131079\t1\n100% \"done\"\r\n");
}

TEST_F(Reader, LongWordsQuotedTextsAndLinesAreReadWhole) {
  const std::string word(5000, 'w'), quoted(3000, 'q'), line(70000, 'l');
  Write(word + " \"" + quoted + "\"\n" + line + "\n");
  TextFileReader r;
  ASSERT_TRUE(r.Open(path_, "r"));
  std::string w;
  r.ReadToken(w, false);
  EXPECT_EQ(w, word);
  r.ReadQuoted(w);
  EXPECT_EQ(w, quoted);
  r.Seek(r.Tell() + 1);
  r.ReadLine(w);
  EXPECT_EQ(w, line);
}

TEST_F(Reader, AReaderThatIsNotOpenReadsNothing) {
  TextFileReader r;
  EXPECT_FALSE(r.Open(path_ + ".missing", "rt"));
  EXPECT_FALSE(r.IsOpen());
  std::string w = "kept";
  EXPECT_EQ(r.ReadToken(w, false), nullptr);
  EXPECT_EQ(r.ReadQuoted(w), nullptr);
  EXPECT_EQ(r.ReadLine(w), nullptr);
  EXPECT_EQ(r.ReadInt(), -1);
  EXPECT_EQ(r.ReadLong(), -1);
  EXPECT_EQ(r.ReadFloat(), -1.0f);
  EXPECT_EQ(r.Tell(), -1);
  EXPECT_EQ(r.Close(), 0);
  r.WriteText("nothing");
  EXPECT_FALSE(fs::exists(path_ + ".missing"));
}

TEST_F(Reader, TextFileExistsOnlyForAPathThatOpens) {
  EXPECT_FALSE(TextFileExists(path_ + ".missing"));
  EXPECT_FALSE(fs::exists(path_ + ".missing"));
  Write("x");
  EXPECT_TRUE(TextFileExists(path_));
  EXPECT_FALSE(TextFileExists(dir_ + "/no/such/folder/t.txt"));
}

}  // namespace
