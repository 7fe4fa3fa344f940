/*
 * Answers the built-ins' questions from two globals, PostSettings and PostingPreferences, and adds
 * text conversions, a clock and the NextOpWithSC command. The settings accessors cache nothing:
 * they read the global on each call, so a change made by ForceMillMultiPartFullRetract shows in
 * the next answer. The conversions trim blanks, drop a leading plus and then demand that the whole
 * text is used up. NextOpWithSC gathers the synchronised operations, lets ChooseNextOpWithSC pick
 * one without touching run state, and writes the pick into BuiltinState.
 */
#include "post/run/run_settings.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <system_error>

#include "post/builtins/builtin_dispatch.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"

namespace {

const PostingSettings* Settings() { return PostSettings.get(); }

// The index is a fixed position in the preference flags, 0 to 17 for the functions below; changing
// a number there ties that comment to a different user choice.
bool CommentFlag(int byte) { return OutputComments() && PostingPreferences.flags[byte] != 0; }

// The text the lexical conversion accepts: a sign is allowed in front; from_chars takes none.
std::string_view WithoutPlus(std::string_view s) {
  // A second sign keeps the plus in place, so "+-5" fails to convert instead of passing as -5. A
  // lone "+" is also left and fails.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

}  // namespace

bool SettingsAreValid() { return Settings() != nullptr; }
std::string PostDirName() { return Settings() ? Settings()->PostProcessorFile.Folder : std::string(); }
std::string PostFileName() { return Settings() ? Settings()->PostProcessorFile.Name : std::string(); }
int32_t PostStartingProgramNumber() {
  return Settings() ? static_cast<int32_t>(Settings()->StartingProgramNumber) : 0;
}
uint64_t PostStartingSequenceNumber() { return Settings() ? Settings()->StartingSequenceNumber : 0; }
uint64_t PostSequenceIncrement() { return Settings() ? Settings()->SequenceIncrement : 0; }
bool PostTCOptionalStops() { return Settings() && Settings()->TCOptionalStops; }
bool PostMinimizeLineNumbers() { return Settings() ? Settings()->MinimizeLineNumbers : true; }

double PostRepeatOffset(int32_t index) {
  if (!Settings()) return 0.0;
  const auto& offsets = Settings()->MillMultiPartOptions.RepeatOffset;
  // The length comes from the array type itself, so the range test below follows any change of its
  // size.
  constexpr int32_t n = static_cast<int32_t>(sizeof offsets / sizeof offsets[0]);
  return index >= 0 && index < n ? offsets[index] : 0.0;
}

int32_t PostMultiPartCount() { return Settings() ? Settings()->MillMultiPartCount : 1; }
bool ExitCPMillMultiPart() { return PostMultiPartCount() > 1 && PostMultiPartTraverseAtCP3(); }

int32_t PostLongHandMode() {
  const int32_t m = Settings() ? Settings()->LonghandMode : 0;
  return m >= 1 && m <= 4 ? m : 0;
}

bool PostAllowsIncrementalUnsignedRotary() { return Settings() && Settings()->AllowIncrementalUnsignedRotary; }
bool PostOnePartAllTools() { return Settings() && Settings()->MillMultiPartOptions.ToolPartScope == 1; }
bool PostOneToolAllParts() { return Settings() && Settings()->MillMultiPartOptions.ToolPartScope == 2; }
bool PostWorkFixtureOffsets() { return Settings() && Settings()->MillMultiPartOptions.OutputStyle == 1; }
bool PostEquallySpacedOffsets() { return Settings() && Settings()->MillMultiPartOptions.OutputStyle == 2; }
bool PostMultiPartTraverseFullUp() {
  return Settings() && Settings()->MillMultiPartOptions.InterPartTraversalPlane == 1;
}
bool PostMultiPartTraverseAtCP3() {
  return Settings() && Settings()->MillMultiPartOptions.InterPartTraversalPlane == 2;
}

// Afterwards PostMultiPartTraverseAtCP3 is false, and with it ExitCPMillMultiPart, whatever the
// part count.
void ForceMillMultiPartFullRetract() {
  if (!PostSettings) return;
  PostSettings->MillMultiPartOptions.InterPartTraversalPlane = 1;
  ForceMPFullUp();
}

bool OutputComments() { return true; }
bool OutputPartNameComment() { return CommentFlag(0); }
bool OutputPartComment() { return CommentFlag(1); }
bool OutputPostNameComment() { return CommentFlag(2); }
bool OutputPostCodeComment() { return CommentFlag(3); }
bool OutputDateTimeComment() { return CommentFlag(4); }
bool OutputAbsOrIncComment() { return CommentFlag(5); }
bool OutputNumPartsComment() { return CommentFlag(6); }
bool OutputStartToolComment() { return CommentFlag(7); }
bool OutputUtilityDataComment() { return CommentFlag(8); }
bool OutputSubComment() { return CommentFlag(9); }
bool OutputOpTypeComment() { return CommentFlag(10); }
bool OutputOpComment() { return CommentFlag(11); }
bool OutputWorkgroupComment() { return CommentFlag(12); }
bool OutputTooTypeComment() { return CommentFlag(13); }
bool OutputToolComment() { return CommentFlag(14); }
bool OutputLengthCharComment() { return CommentFlag(15); }
bool OutputLengthFeetComment() { return CommentFlag(16); }
bool OutputLengthMetersComment() { return CommentFlag(17); }

std::string TrimSpacesAndTabs(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  // For "  a b " first is 2 and last is 4, so three characters stay, the inner blank included.
  return text.substr(first, last - first + 1);
}

double StringToDouble(const std::string& text) {
  // The trimmed copy needs a name of its own because the view below points into it until the parse
  // is done.
  const std::string trimmed = TrimSpacesAndTabs(text);
  const std::string_view s = WithoutPlus(trimmed);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Stopping early counts as failure: "12abc" parses as 12 but leaves end before the last
  // character. The message quotes the text as it was passed in, blanks included.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    ThrowPostException("String not convertible to floating point value: '" + text + "'");
  return value;
}

// Works like StringToDouble but for decimal integers: "2.5" fails because parsing stops at the
// point, and a value outside 32 bits fails through the error code.
int32_t StringToInt(const std::string& text) {
  const std::string trimmed = TrimSpacesAndTabs(text);
  const std::string_view s = WithoutPlus(trimmed);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    ThrowPostException("String not convertible to int: '" + text + "'");
  return value;
}

const char* NumberToShortText(double value) {
  static char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.5f", value);
  // Zeros are stripped only when there is a point. 100 prints as "100.00000", loses its decimals
  // to become "100." and then the point; the loop stops at the point, so the zeros of 100 survive.
  if (std::strchr(buffer, '.')) {
    size_t n = std::strlen(buffer);
    while (n > 0 && buffer[n - 1] == '0') buffer[--n] = 0;
    if (n > 0 && buffer[n - 1] == '.') buffer[--n] = 0;
  }
  return buffer;
}

double PerformanceMilliseconds() {
  using namespace std::chrono;
  // A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
  // so only the difference between two readings means anything.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool ChooseNextOpWithSC(const std::vector<SyncedNextOp>& synced, int16_t& op, int32_t& inst) {
  // Entries without a next operation count towards the two, since found is looked at only
  // afterwards.
  if (synced.size() < 2) return false;
  // The map keeps one entry per flow, a later one replacing an earlier one, and is walked in
  // rising flow order. With flow 1 at 5.0, flow 2 at 3.0 and flow 1 again at 8.0, flow 1 stands at
  // 8.0 and flow 2 wins.
  std::map<int32_t, const SyncedNextOp*> byFlow;
  for (const SyncedNextOp& s : synced)
    if (s.found) byFlow[s.flow] = &s;
  double best = 1.7e308;
  const SyncedNextOp* chosen = nullptr;
  for (const auto& [flow, s] : byFlow) {
    // This test comes after the per-flow choice, so an empty instance that was last in its flow
    // drops the whole flow, earlier entries included.
    if (s->nextOp == -1 && s->nextInst == 1) continue;
    // The strict comparison keeps the lower flow when two times are equal.
    if (s->time < best) {
      best = s->time;
      chosen = s;
    }
  }
  if (!chosen) return false;
  op = chosen->nextOp;
  inst = chosen->nextInst;
  return true;
}

int32_t NextOpWithSC(const char*) {
  PostOpPair& which = BuiltinState().iWhichOp;
  int16_t op = 0;
  int32_t inst = 0;
  // On false the outputs are untouched and the effective operation stays as it was; the command
  // returns 0 either way.
  if (ChooseNextOpWithSC(SyncedOpsWithNextSpindleOp(which.first.op, which.first.inst), op, inst)) {
    which.first.op = op;
    which.first.inst = inst;
  }
  return 0;
}
