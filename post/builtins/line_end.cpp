#include "post/builtins/line_end.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/interp/destinations.h"
#include "post/output/post_output.h"
#include "post/run/program_setup.h"

using namespace Korvanex::PostEngine;

namespace {
// Constant-initialised where the compiler can (KV_CONSTINIT_STRINGS): the line end asks for it at
// every line, and a namespace-scope object needs no first-use test either way.
KV_CONSTINIT_STRINGS LineEndState lineEndState;
}  // namespace

LineEndState& LineEnd() { return lineEndState; }

void ResetLineEndState() { LineEnd() = LineEndState{}; }

int32_t SequenceLevel() {
  const auto& def = PostFormPtr();
  if (!def || !def->formInfo.sub.subprogram) return 0;
  return static_cast<int32_t>(PostFiles().subStack.size());
}

uint64_t& SequenceCounter(int32_t level) {
  if (level <= 0) return PostRun().sequenceNumber;
  return PostFiles().blockNumbers[static_cast<size_t>(level)];
}

bool UseMetricFormats() { return PostOutputIsMetric(); }

namespace {

std::string SequenceLabelName() {
  const auto& def = PostFormPtr();
  return def ? def->formInfo.sequenceLabel : std::string();
}

// The number drawn for a line that stayed empty goes back to the counter.
void TakeBackSequenceNumber() {
  const PostRunValues& run = PostRun();
  uint64_t& counter = SequenceCounter(SequenceLevel());
  if (counter == run.startingSequenceNumber)
    counter = static_cast<uint64_t>(run.sequenceCeiling);
  else
    counter -= run.sequenceIncrement;
}

// The blanks of the C library's classes: an ASCII byte is one when it is a space, a tab or one of
// the line and page controls in every locale, so only the other bytes ask the library.
bool IsLeadingBlank(unsigned char c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return std::isspace(c) || std::isblank(c);
}

size_t LeadingBlanks(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsLeadingBlank(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

void UpperCaseAsciiLetters(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// A line left empty without a sequence text has nothing to end and no number to give back: the
// line end would change nothing, and half the ends of a running post meet such a line.
void C_EOLCommand() {
  if (PostFiles().lineBuffer.empty() && LineEnd().sequenceText.empty()) return;
  C_EOL(true);
}

void C_WriteEndOfRec() {
  const auto& def = PostFormPtr();
  if (def) Add(def->formInfo.EndOfRec, true);
}

void C_SequenceNumberUnlessMinimized() {
  if (!PostRun().minimizeLineNumbers) NextSequenceNumber();
}

void C_WriteSequencePrefix() { Add(LineEnd().sequencePrefix, true); }

void C_RememberSequenceNumber() {
  LineEnd().rememberedSequenceNumber =
      static_cast<int32_t>(SequenceCounter(static_cast<int32_t>(PostFiles().subStack.size())));
}

void C_WriteRememberedSequenceNumber() {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(LineEnd().rememberedSequenceNumber));
  Add(text, false);
}

void C_WriteSubCallSequence() {
  const auto& def = PostFormPtr();
  if (!def) return;
  const std::string text =
      def->formInfo.sub.callLab + FormatIntByName(LineEnd().subCallSequence, SequenceLabelName()).str();
  Add(text, false);
}

void C_SequencePrefixOnly() { LineEnd().sequenceText = LineEnd().sequencePrefix; }

void C_SequencePrefixUnlessMinimized() {
  if (!PostRun().minimizeLineNumbers) C_SequencePrefixOnly();
}

void C_WriteZeroCounter() { Add("0", false); }

void C_KeepLetterCase() { LineEnd().keepLetterCase = true; }

}  // namespace

void NextSequenceNumber() {
  const PostRunValues& run = PostRun();
  uint64_t& counter = SequenceCounter(SequenceLevel());
  const auto c = static_cast<int32_t>(counter);
  LineEnd().sequenceText = LineEnd().sequencePrefix + FormatIntByName(c, SequenceLabelName()).str();
  const auto limit = static_cast<uint32_t>(run.sequenceCeiling - static_cast<int32_t>(run.sequenceIncrement));
  if (static_cast<uint32_t>(c) > limit)
    counter = run.startingSequenceNumber;
  else
    counter = static_cast<uint64_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(run.sequenceIncrement));
}

namespace {
// The end of record goes in as Add puts a verbatim text: to a pending string destination, else
// into the line up to its first NUL. Most posts end a block with one character, which goes in
// without the call.
void AddEndOfRecord(std::string& line) {
  const std::string& end = PostRun().endOfBlock;
  if (end.size() == 1 && end[0] != '\0' && !IsStringDestinationPending())
    line.push_back(end[0]);
  else
    Add(end.c_str(), true);
}

// The letters a to z of a word's bytes raised, each byte apart. A byte's low seven bits plus
// 0x80 - 'a' reach its top bit exactly when they are 'a' or more, plus 0x80 - 'z' - 1 exactly when
// they are past 'z', and neither sum carries into the next byte; a byte with its own top bit set
// is no letter. Each letter's byte less 0x20 borrows from none.
template <typename W>
void RaisePiece(char* to, const char* from) {
  constexpr W ones = std::numeric_limits<W>::max() / 0xFF;
  W w;
  std::memcpy(&w, from, sizeof w);
  const W seven = w & static_cast<W>(ones * 0x7F);
  const W fromA = seven + static_cast<W>(ones * (0x80 - 'a'));
  const W pastZ = seven + static_cast<W>(ones * (0x80 - 'z' - 1));
  const W letters = fromA & ~pastZ & ~w & static_cast<W>(ones * 0x80);
  w -= letters >> 2;
  std::memcpy(to, &w, sizeof w);
}
}  // namespace

void C_EOL(bool appendEndOfRecord) {
  LineEndState& s = LineEnd();
  // One file stack for the whole program: the reference holds through the emit.
  std::string& line = PostFiles().lineBuffer;
  if (line.empty()) {
    if (!s.sequenceText.empty()) TakeBackSequenceNumber();
  } else if (s.divertLine) {
    s.heldLine = line;
  } else if (!s.suppressLines) {
    if (appendEndOfRecord) AddEndOfRecord(line);
    const auto& def = PostFormPtr();
    const size_t blanks =
        s.sequenceText.empty() && def && def->formInfo.trimLeadingWhitespace ? LeadingBlanks(line) : 0;
    // The line is finished where it stands, the buffer the output writes from: the prefix and
    // the sequence text take the place of the leading blanks dropped. Most lines have neither:
    // their blanks are dropped as the letters are raised, in one pass without a copy call.
    if (s.sequenceText.empty() && s.linePrefix.empty()) {
      const bool raise = !s.keepLetterCase;
      if (raise) {
        char* const text = line.data();
        const size_t n = line.size();
        // Eight, then four, then two bytes at a time, each piece read whole before it is written back
        // over its place less the blanks, so no piece overwrites a byte not yet read.
        size_t i = blanks;
        for (; n - i >= 8; i += 8) RaisePiece<uint64_t>(text + i - blanks, text + i);
        if (n - i >= 4) {
          RaisePiece<uint32_t>(text + i - blanks, text + i);
          i += 4;
        }
        if (n - i >= 2) {
          RaisePiece<uint16_t>(text + i - blanks, text + i);
          i += 2;
        }
        // A byte is a letter a to z exactly when it lies fewer than 26 above 'a': every other
        // byte, those below 'a' and the negative ones included, lies 26 or more above it unsigned.
        for (; i < n; ++i) {
          const char c = text[i];
          text[i - blanks] = static_cast<unsigned>(c - 'a') < 26u ? static_cast<char>(c - 'a' + 'A') : c;
        }
        line.resize(n - blanks);
      } else if (blanks > 0) {
        line.erase(0, blanks);
      }
    } else {
      line.replace(0, blanks, s.sequenceText);
      if (!s.linePrefix.empty()) line.insert(0, s.linePrefix);
      if (!s.keepLetterCase) UpperCaseAsciiLetters(line);
    }
    EmitLine();
  }
  line.clear();
  s.sequenceText.clear();
}

void RegisterLineEndBuiltins() {
  SetCommandBuiltin(15, &C_EOLCommand);
  SetCommandBuiltin(16, &C_WriteEndOfRec);
  SetCommandBuiltin(38, &NextSequenceNumber);
  SetCommandBuiltin(39, &C_SequenceNumberUnlessMinimized);
  SetCommandBuiltin(97, &C_WriteSequencePrefix);
  SetCommandBuiltin(156, &C_RememberSequenceNumber);
  SetCommandBuiltin(157, &C_WriteRememberedSequenceNumber);
  SetCommandBuiltin(164, &C_WriteSubCallSequence);
  SetCommandBuiltin(166, &C_SequencePrefixOnly);
  SetCommandBuiltin(167, &C_SequencePrefixUnlessMinimized);
  SetCommandBuiltin(168, &C_WriteZeroCounter);
  SetCommandBuiltin(192, &C_KeepLetterCase);
}
