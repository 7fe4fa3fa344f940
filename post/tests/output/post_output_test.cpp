#include "post/output/post_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/interp/destinations.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "services/folders.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;
namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempFolderPath() {
  char buf[1024] = {};
  qv_GetFolderPath(8, buf, sizeof buf);
  return buf;
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    dir_ = fs::temp_directory_path() / ("kv_postout_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostRun().controlFilter = true;
    ClearStringDestinations();
    PostFiles().Init(dir_.string(), "PART.NC");
    PostFiles().NewMain("PART.NC");
  }
  void TearDown() override {
    PostFiles().lineBuffer.clear();
    PostFiles().capture = false;
    PostFiles().Cleanup();
    PostFormPtr().reset();
    fs::remove_all(dir_);
    posttest::ResetPostToFreshState();
  }
  static void Line(const std::string& text) {
    Add(text, true);
    C_EOL(true);
  }
  fs::path dir_;
};

TEST_F(Output, TheFilterBlanksControlCharactersUnlessTheTextIsVerbatim) {
  const std::string text = std::string("A\tB") + '\x01' + "C\r\n\x7f";
  struct Case {
    bool filter, verbatim;
    std::string want;
  };
  const Case cases[] = {
      {true, false, "A\tB C   "},
      {true, true, text},
      {false, false, text},
  };
  for (const Case& c : cases) {
    PostFiles().lineBuffer.clear();
    PostRun().controlFilter = c.filter;
    Add(text, c.verbatim);
    EXPECT_EQ(PostFiles().lineBuffer, c.want) << c.filter << c.verbatim;
  }
  PostFiles().lineBuffer.clear();
}

// Texts of every length around the point where a verbatim text stops going in by the character,
// each with a control byte on either side of it: all of it goes in, in order, after what the
// line already holds.
TEST_F(Output, AVerbatimTextGoesInWholeWhateverItsLength) {
  const std::string alphabet = std::string("\x01") + "ABCDEFG\x7fHIJKLMNOPQRSTUVWXYZ\r";
  for (bool filter : {true, false})
    for (size_t n = 0; n <= alphabet.size(); ++n) {
      PostRun().controlFilter = filter;
      PostFiles().lineBuffer = "N1";
      Add(alphabet.substr(0, n).c_str(), true);
      EXPECT_EQ(PostFiles().lineBuffer, "N1" + alphabet.substr(0, n)) << n << filter;
    }
  PostFiles().lineBuffer.clear();
}

TEST_F(Output, LinesGoIntoTheMainFileAndAPendingLineIsWrittenAtClose) {
  Line("G0X1.\n");
  Add("M30", true);
  PostFiles().CloseAll();
  EXPECT_EQ(Content(dir_ / "PART.NC"), "G0X1.\nM30");
  EXPECT_EQ(PostFiles().outputLineCount, 2);
}

TEST_F(Output, ASecondNewMainOfTheSameNameAppends) {
  Line("A\n");
  PostFiles().NewMain("PART-Flow2.NC");
  Line("B\n");
  PostFiles().NewMain("PART.NC");
  Line("C\n");
  PostFiles().CloseAll();
  EXPECT_EQ(Content(dir_ / "PART.NC"), "A\nC\n");
  EXPECT_EQ(Content(dir_ / "PART-Flow2.NC"), "B\n");
  EXPECT_EQ(PostFiles().files.size(), 2u);
}

TEST_F(Output, SiblingNamesGoBeforeTheExtension) {
  EXPECT_EQ(PostFiles().SiblingName("-Flow2"), "PART-Flow2.NC");
  PostFiles().mainName = "PROG";
  EXPECT_EQ(PostFiles().SiblingName("-Flow2"), "PROG-Flow2");
}

TEST_F(Output, TemporarySubProgramsAreMergedAndLeaveNothingBehind) {
  for (bool subsFirst : {true, false}) {
    PostFormPtr()->formInfo.sub.subsFirst = subsFirst;
    fs::remove(dir_ / "PART.NC");
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "PART.NC");
    PostFiles().NewMain("PART.NC");
    Line("MAIN\n");
    std::vector<std::string> paths;
    for (int i = 1; i <= 3; ++i) {
      PostFiles().NewSub();
      paths.push_back(PostFiles().GetCurrent()->Path());
      Line("SUB" + std::to_string(i) + "\n");
      PostFiles().Pop();
    }
    EXPECT_EQ(fs::path(paths[0]).filename(), "Tmp-00001");
    EXPECT_EQ(fs::path(paths[0]).parent_path(), fs::path(TempFolderPath()).parent_path());
    PostFiles().MergeSubs();
    for (const auto& p : paths) EXPECT_FALSE(fs::exists(p)) << p;
    PostFiles().CloseAll();
    EXPECT_EQ(Content(dir_ / "PART.NC"), subsFirst ? "MAIN\nSUB2\nSUB3\nSUB1\n" : "MAIN\nSUB1\nSUB2\nSUB3\n");
  }
}

TEST_F(Output, NestedSubsReturnToTheMainFile) {
  PostFiles().NewSub();
  const auto first = PostFiles().GetCurrent();
  PostFiles().NewSub();
  EXPECT_NE(PostFiles().GetCurrent(), first);
  EXPECT_EQ(PostFiles().subStack.size(), 2u);
  PostFiles().Pop();
  EXPECT_EQ(PostFiles().GetCurrent(), first);
  PostFiles().Pop();
  EXPECT_EQ(PostFiles().GetCurrent(), PostFiles().base);
  PostFiles().Pop();  // nothing left to pop
  EXPECT_EQ(PostFiles().GetCurrent()->name, "PART.NC");
}

TEST_F(Output, ACapturedLineNamesTheNextSubProgramFile) {
  PostFiles().capture = true;
  Add("O1234.NC", true);
  C_EOL(false);
  PostFiles().capture = false;
  EXPECT_EQ(PostFiles().capturedLine, "O1234.NC");
  EXPECT_EQ(PostFiles().outputLineCount, 0);
  PostFiles().NewSub();
  Line("G1\n");
  PostFiles().PopAll();
  PostFiles().MergeSubs();
  PostFiles().CloseAll();
  EXPECT_EQ(Content(dir_ / "O1234.NC"), "G1\n");  // named files stay
  EXPECT_EQ(Content(dir_ / "PART.NC"), "");
}

TEST_F(Output, MarkerBytesOfAKeptFileBecomeZerosAtItsRelease) {
  Line(std::string("A") + '\x08' + "B" + '\x0B' + "C");
  PostFiles().Cleanup();
  const std::string want = "A" + std::string(120, '\0') + "B" + std::string(1, '\0') + "C";
  EXPECT_EQ(Content(dir_ / "PART.NC"), want);
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "PART.NC");
}

// Writes of every length around the one where a line stops going in by the character, holding
// every byte value (0xFF and NUL among them): the file holds each one whole and in order.
TEST_F(Output, EveryByteOfEveryWriteReachesTheFile) {
  std::string want;
  int b = 0;
  for (size_t n = 0; n <= 60; ++n) {
    std::string text;
    for (size_t k = 0; k < n; ++k) text.push_back(static_cast<char>(b++ % 256));
    PostFiles().GetCurrent()->Write(text);
    want += text;
  }
  ASSERT_GT(b, 256);
  PostFiles().GetCurrent()->Flush();
  std::string got = Content(dir_ / "PART.NC");
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  // Markers among them, written whole, become zeros at the release.
  PostFiles().Cleanup();
  std::string released;
  for (char c : want) released += c == '\x08' ? std::string(120, '\0') : std::string(1, c == '\x0B' ? '\0' : c);
  EXPECT_TRUE(Content(dir_ / "PART.NC") == released);
}

// The marker search, against a byte-by-byte look: at every length around its word sizes, with a
// marker or a byte one bit away from one (and the xor of the two) at each place, on a filler of
// letters and of zeros. A line written tells its file that it holds a marker exactly then.
TEST_F(Output, TheMarkerSearchFindsAMarkerAtEveryPlaceAndNothingElse) {
  const auto plain = [](const std::string& t) {
    for (char c : t)
      if (c == '\x08' || c == '\x0B') return true;
    return false;
  };
  const char probes[] = {'\x08', '\x0B', '\x09', '\x0A', '\x0C', '\x07', '\x03', '\x88', '\x8B', '\x00', '\xFF'};
  PostOutputFile& file = *PostFiles().GetCurrent();
  for (char filler : {'X', '\0', '\x80'})
    for (size_t n = 0; n <= 40; ++n) {
      const std::string none(n, filler);
      EXPECT_FALSE(HoldsMarker(none.data(), n)) << n;
      for (size_t at = 0; at < n; ++at)
        for (char probe : probes) {
          std::string text = none;
          text[at] = probe;
          ASSERT_EQ(HoldsMarker(text.data(), n), plain(text)) << n << " " << at << " " << int(probe);
          file.hasMarkers = false;
          file.Write(text);
          ASSERT_EQ(file.hasMarkers, plain(text)) << n << " " << at << " " << int(probe);
        }
    }
  file.hasMarkers = false;
}

// Short lines written across many ends of the stream's buffer, and after a read of the file's
// stream moved it out of writing, each reach the file whole and in order.
TEST_F(Output, ShortWritesAcrossTheStreamsBufferEndsReachTheFileInOrder) {
  PostOutputFile& file = *PostFiles().GetCurrent();
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (int k = 0; k < i % 25; ++k) text.push_back(char('a' + (i + k) % 26));
    file.Write(text);
    want += text;
    if (i == 2500) {
      file.Flush();
      std::rewind(file.file);
      (void)std::fgetc(file.file);
      std::fseek(file.file, 0, SEEK_END);
    }
  }
  file.Flush();
  const std::string got = Content(dir_ / "PART.NC");
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

// Every write, short or long, with or without room in the stream's buffer, into an open file
// or one closed since (which it opens again and appends to), clears the file's renumbered mark
// and reaches the file in order.
TEST_F(Output, EveryWriteClearsTheRenumberedMarkAndOpensAClosedFile) {
  PostOutputFile& file = *PostFiles().GetCurrent();
  const std::string texts[] = {"", "G1", "X.3\n", std::string(24, 'a'), std::string(25, 'b'),
                               std::string(5000, 'c'), "Y1.25\n"};
  std::string want;
  for (bool closeFirst : {false, true})
    for (const std::string& text : texts) {
      if (closeFirst) file.Close();
      file.renumbered = true;
      file.Write(text);
      want += text;
      EXPECT_FALSE(file.renumbered) << text.size() << closeFirst;
      EXPECT_TRUE(file.isOpen) << text.size() << closeFirst;
    }
  file.Flush();
  EXPECT_TRUE(Content(dir_ / "PART.NC") == want);
}

// A marker is found in whichever line it comes, after lines without one and after one with one.
TEST_F(Output, MarkersInAnyLineOfTheFileBecomeZeros) {
  Line("A\n");
  Line("B\n");
  Line(std::string("C") + '\x0B');
  Line(std::string("\x08") + "D");
  Line("E");
  PostFiles().Cleanup();
  EXPECT_EQ(Content(dir_ / "PART.NC"), "A\nB\nC" + std::string(1, '\0') + std::string(120, '\0') + "DE");
}

TEST_F(Output, FilesThatCannotBeOpenedOrWrittenRaiseAPostError) {
  PostFiles().directory = (dir_ / "missing").string();
  try {
    PostFiles().NewMain("X.NC");
    ADD_FAILURE() << "opened";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Unable to create output file" "X.NC");
  }
  // A device that is always full: the write fails, at the latest when the stream is closed.
  if (fs::exists("/dev/full")) {
    PostOutputFile full("/dev/", "full");
    for (size_t size : {size_t{10}, size_t{100000}}) {
      try {
        full.Write(std::string(size, 'x'));
        full.Close();
        ADD_FAILURE() << "written " << size;
      } catch (const CPostException& e) {
        EXPECT_EQ(e.message, "Unable to write output file full");
      }
      full.isOpen = false;
      if (full.file) std::fclose(full.file);
      full.file = nullptr;
    }
  }
}

TEST_F(Output, TextOfSeveralLinesIsSplitAtCarriageReturns) {
  const std::string longPiece(1500, 'L');
  AddTextLines("A\rB\r\r" + longPiece + "\rC", true);
  EXPECT_EQ(PostFiles().lineBuffer, "C");
  ASSERT_EQ(PostFiles().Lines().size(), 3u);
  EXPECT_EQ(PostFiles().Lines()[0], "A");
  EXPECT_EQ(PostFiles().Lines()[1], "B");
  EXPECT_EQ(PostFiles().Lines()[2], longPiece);  // passed whole
  PostFiles().lineBuffer.clear();
}

// However long the program, the run keeps only its last lines (in order) and their count; the
// file holds every line, and a new run starts the count again.
TEST_F(Output, TheRunKeepsTheLastLinesAndTheFileHoldsThemAll) {
  const size_t n = PostOutputFileStack::kKeptLines + 5;
  for (size_t i = 0; i < n; ++i) Line("L" + std::to_string(i));
  EXPECT_EQ(PostFiles().LineCount(), n);
  const std::vector<std::string> kept = PostFiles().Lines();
  ASSERT_EQ(kept.size(), PostOutputFileStack::kKeptLines);
  EXPECT_EQ(kept.front(), "L5");
  EXPECT_EQ(kept[1], "L6");
  EXPECT_EQ(kept.back(), "L" + std::to_string(n - 1));
  PostFiles().CloseAll();
  const std::string text = Content(dir_ / "PART.NC");
  EXPECT_EQ(text.rfind("L0", 0), 0u);
  size_t lines = 0, at = 0;
  for (; (at = text.find('L', at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, n);
  EXPECT_NE(text.find("L" + std::to_string(n - 1)), std::string::npos);
  PostFiles().Init(dir_.string(), "PART.NC");
  EXPECT_EQ(PostFiles().LineCount(), 0u);
  EXPECT_TRUE(PostFiles().Lines().empty());
}

// Lines of every length around the one a slot of the ring holds itself (and far longer), in an
// order that puts short lines where long ones were and long ones where short ones were, with
// every byte value: the run keeps the last lines as they were emitted, whole and in order.
TEST_F(Output, TheKeptLinesAreThoseEmittedWhateverTheirLengths) {
  std::vector<std::string> emitted;
  uint32_t b = 0;
  const size_t lengths[] = {0, 1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 100};
  const size_t total = 2 * PostOutputFileStack::kKeptLines + 7;
  for (size_t i = 0; i < total; ++i) {
    // The length moves on by one of the table each line, and by a second step each round of the
    // ring, so that each slot sees lines of many lengths.
    const size_t n = lengths[(i + i / PostOutputFileStack::kKeptLines * 5) % std::size(lengths)];
    std::string line;
    for (size_t k = 0; k < n; ++k) line.push_back(static_cast<char>(b++ * 37 % 256));
    PostFiles().Emit(line);
    emitted.push_back(line);
    if (i == 5 || i == PostOutputFileStack::kKeptLines + 3 || i + 1 == total) {
      const std::vector<std::string> kept = PostFiles().Lines();
      const size_t count = std::min(emitted.size(), PostOutputFileStack::kKeptLines);
      ASSERT_EQ(kept.size(), count) << i;
      for (size_t k = 0; k < count; ++k)
        ASSERT_TRUE(kept[k] == emitted[emitted.size() - count + k]) << i << " " << k;
    }
  }
}

// Each line emitted, of every length around a string's own room and well beyond it, written or
// captured, is the last line emitted, and the next line starts from an empty buffer: the file
// holds the written ones and nothing else.
TEST_F(Output, EachEmittedLineIsTheLastOneAndTheNextStartsEmpty) {
  std::string want;
  szPostDebugOutputLine = std::string(40, 'q');
  for (bool capture : {false, true, false})
    for (size_t n : {0, 1, 5, 14, 15, 16, 17, 31, 32, 33, 70, 3, 0}) {
      std::string text;
      for (size_t k = 0; k < n; ++k) text.push_back(char('a' + (n + k) % 26));
      PostFiles().capture = capture;
      Add(text.c_str(), true);
      EmitLine();
      EXPECT_EQ(szPostDebugOutputLine, text) << n << capture;
      EXPECT_TRUE(PostFiles().lineBuffer.empty()) << n << capture;
      if (capture) {
        EXPECT_EQ(PostFiles().capturedLine, text) << n;
      } else {
        EXPECT_EQ(PostFiles().Lines().back(), text) << n;
        want += text;
      }
    }
  PostFiles().capture = false;
  PostFiles().CloseAll();
  EXPECT_EQ(Content(dir_ / "PART.NC"), want);
}

TEST_F(Output, ACommandWritesItsLetterAndNumber) {
  AddCommand(Command{"G", 90, true, 3, true});
  AddCommand(Command{"M", 5, true, 0, false});
  AddCommand(Command{"", 7, true, 0, true});
  EXPECT_EQ(PostFiles().lineBuffer.substr(0, 1), "G");
  EXPECT_NE(PostFiles().lineBuffer.find("M"), std::string::npos);
  EXPECT_EQ(PostFiles().lineBuffer.back(), 'M');
  PostFiles().lineBuffer.clear();
}

}  // namespace
