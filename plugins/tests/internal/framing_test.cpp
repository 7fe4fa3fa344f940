/*
 * Checks the helpers that stand between a module's raw arguments and the program: text copied out
 * to a caller's buffer, number ranges, the look-up of named callbacks, and exceptions turned into
 * a status. The copy tests fill the buffer with '#' first, so that a refused copy can be shown to
 * have written nothing. The callback test works on the shared registry and removes its own entry
 * before and after use.
 */
#include "plugins/internal/qvi_framing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "services/plugin_registries.h"

namespace {

struct CopyCase {
  const char* text;
  int32_t length;
  int32_t status;
};

TEST(QviFraming, ATextCopiedWithALengthNeedsRoomForItsZero) {
  // "abc" needs 4 bytes, three letters and the zero, so 4 is the smallest length accepted. The
  // length 100 is larger than the 8-byte buffer, so the copy may write only the text and its zero
  // and must not fill up to the length. An empty text gives -1 even where there is room.
  const CopyCase cases[] = {
      {"abc", 4, 0}, {"abc", 100, 0},
      {"abc", 3, -2},  // exactly as long as the text: no room for the zero
      {"abc", 0, -2},  {"abc", -5, -2}, {"", 10, -1},
  };
  for (const CopyCase& c : cases) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(qvi::CopyText(c.text, buffer, c.length), c.status) << c.text << " into " << c.length;
    if (c.status == 0)
      EXPECT_STREQ(buffer, c.text);
    else
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#')) << "written though refused";
  }
  EXPECT_EQ(qvi::CopyText("abc", nullptr, 10), -1);
}

TEST(QviFraming, ATextCopiedUpToTheDocumentedMaximumIsRefusedWholeWhenLonger) {
  // The 8 spare bytes let the test look just past the maximum for an overrun.
  char buffer[qvi::kMacroNameMax + 8];
  const std::string fits(qvi::kMacroNameMax - 1, 'm');
  const std::string longer(qvi::kMacroNameMax, 'm');
  ASSERT_EQ(qvi::CopyTextUpTo(fits, buffer, qvi::kMacroNameMax), 0);
  EXPECT_EQ(std::string(buffer), fits);
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(qvi::CopyTextUpTo(longer, buffer, qvi::kMacroNameMax), -2);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(buffer[qvi::kMacroNameMax], '#') << "written past the documented maximum";
  // Unlike CopyText, this copy accepts an empty text and writes just the zero.
  EXPECT_EQ(qvi::CopyTextUpTo("", buffer, qvi::kNameMax), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(qvi::CopyTextUpTo("x", nullptr, qvi::kNameMax), -1);
}

TEST(QviFraming, NumbersAreCheckedAgainstTheirRangesBeforeNarrowing) {
  struct Case {
    int32_t n;
    bool op, process, tool;
  };
  // The cases sit on the edges: operations run from 1 to 16000, processes from 1 to 99, tools from
  // 1 to 32767. 65537 is 65536 + 1 and would pass as 1 if it were cut to 16 bits before the check.
  const Case cases[] = {{0, false, false, false},      {1, true, true, true},        {99, true, true, true},
                        {100, true, false, true},      {16000, true, false, true},   {16001, false, false, true},
                        {32767, false, false, true},   {32768, false, false, false}, {-1, false, false, false},
                        {65537, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(qvi::IsOperationNumber(c.n), c.op) << c.n;
    EXPECT_EQ(qvi::IsProcessNumber(c.n), c.process) << c.n;
    EXPECT_EQ(qvi::IsToolNumber(c.n), c.tool) << c.n;
  }
}

int gCalls = 0;
void Entry() { ++gCalls; }

TEST(QviFraming, ANamedCallbackIsLookedUpByItsExactNameAtEveryCall) {
  qv_RemoveNamedCallback("cbFramingProbe");
  EXPECT_EQ(qvi::NamedCallback<void (*)()>("cbFramingProbe"), nullptr);
  EXPECT_EQ(qvi::NamedCallback<void (*)()>(nullptr), nullptr);
  ASSERT_EQ(qv_AddNamedCallback("cbFramingProbe", &Entry), 0);
  EXPECT_EQ(qvi::NamedCallback<void (*)()>("cbframingprobe"), nullptr) << "the look-up ignores letter case";
  auto proc = qvi::NamedCallback<void (*)()>("cbFramingProbe");
  ASSERT_NE(proc, nullptr);
  gCalls = 0;
  proc();
  EXPECT_EQ(gCalls, 1);
  qv_RemoveNamedCallback("cbFramingProbe");
  EXPECT_EQ(qvi::NamedCallback<void (*)()>("cbFramingProbe"), nullptr) << "a removed entry is still found";
}

// A normal result passes through unchanged, and a standard exception becomes the status given as
// first argument, whatever its type here. The thrown int is not caught and reaches the caller.
TEST(QviFraming, TheProgramsErrorsBecomeTheGivenStatusAtTheBoundary) {
  EXPECT_EQ(qvi::AtBoundary(-2, [] { return 7; }), 7);
  EXPECT_EQ(qvi::AtBoundary(-2, []() -> int32_t { throw std::runtime_error("modeller"); }), -2);
  EXPECT_EQ(qvi::AtBoundary(-1, []() -> int32_t { throw std::out_of_range("index"); }), -1);
  EXPECT_EQ(qvi::AtBoundary(-3, []() -> int32_t { throw std::bad_alloc(); }), -3);
  EXPECT_THROW(qvi::AtBoundary(-1, []() -> int32_t { throw 5; }), int) << "only the program's own errors are caught";
}

}  // namespace
