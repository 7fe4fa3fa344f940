#pragma once
// The record loop of the compiled post program: one step executes one record of the running
// frame (following a jump first), dispatches it by type, calls and returns from code segments,
// and keeps the per-record bookkeeping. Also the record access the built-ins read their
// arguments through, and the record of which built-ins a run called.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "post/definition/post_tables.h"

const char* RecordTypeName(int32_t type);  // "Unknown" outside 0 to 12

// One step. Ends the run (bPostDone) when the root segment has no further record.
void ProcessFile();
// Steps as the run's own loop does: before each step it stops while a debug break holds the run
// (isBroken without stepOne), after each it stops once the run has ended, and it takes at most
// `limit` steps. The number of steps taken.
int32_t ProcessRecords(int32_t limit);

void CallCodeSegment(const Korvanex::PostEngine::ProgCommand& record);
void EnterPendingFunction();
void ReturnFromSegment();
// Per-record bookkeeping after a record with this id.
void AfterRecord(int16_t id);
// Records after which the effective operation is kept.
bool KeepsEffectiveOp(int16_t id);

// ---- Record access on the running frame ----
struct CommandKey {
  int32_t id = -1;
  bool isFunction = false;
  bool operator==(const CommandKey&) const = default;
};
const Korvanex::PostEngine::ProgCommand* GetCurrentCommandRecord();
// Moves one record on; the record there, or null past the end.
const Korvanex::PostEngine::ProgCommand* AdvanceToNextRecord();
void JumpToRecord(int64_t index);
const Korvanex::PostEngine::ProgCommand* PeekNextRecord();
int32_t PeekNextCommandId();  // -1 without a next record
bool PeekNextIsLiteral();
bool PeekNextIsCommand391();
int32_t NextCommandId();      // advances; -1 without a next record
int32_t CurrentCommandId();   // -1 without a current record
CommandKey CurrentCommandKey();
int32_t CurrentCallingCommandID();
CommandKey CurrentCallingCommandKey();
const char* CurrentCommandTypeName();
const char* CurrentCallingCommandTypeName();
Korvanex::PostEngine::ProgCommand GetCallingCommandRecord();
// Advances to a literal record and returns its text; "Required literal not found" otherwise,
// also for a literal number outside the definition's literal list.
std::string GetRequiredLiteral();
// The same text where the loaded definition keeps it, for a built-in that only reads it before
// its record ends.
const std::string& RequiredLiteralText();
// The same text with its letters upper-cased through the current locale.
std::string GetRequiredLiteralUpper();
// A literal's text as a number: StringToInt / StringToDouble (post/run/run_settings.h).

std::string SegmentName(int32_t id);  // "INVALID" for a missing segment
int32_t SegmentCount();
// Writes literal `number` (1-based) verbatim; a number outside the list writes nothing.
void OutputLiteral(int32_t number);

// ---- Called built-ins ----
// A set of called ids with the ids 0 to 1023 it holds marked beside it, so that the id a record
// repeats costs no search. The set is changed only through these members, each of which keeps
// the marks as the set is: they are read without asking the set.
class CalledIdSet {
 public:
  using const_iterator = std::set<int32_t>::const_iterator;
  using iterator = const_iterator;
  // Adds an id. Every record comes here: an id already marked is told inline.
  void Note(int32_t id) {
    if (static_cast<uint32_t>(id) < marks_.size() && marks_[size_t(id)]) [[likely]]
      return;
    NoteNew(id);
  }
  // Note for an id the caller has bounded below kMarkedSpan already.
  static constexpr uint32_t kMarkedSpan = 1024;
  void NoteInSpan(uint32_t id) {
    if (marks_[id]) [[likely]]
      return;
    NoteNew(int32_t(id));
  }
  const std::set<int32_t>& ids() const { return ids_; }
  bool empty() const { return ids_.empty(); }
  size_t size() const { return ids_.size(); }
  const_iterator begin() const { return ids_.begin(); }
  const_iterator end() const { return ids_.end(); }
  void clear();
  CalledIdSet& operator=(const std::set<int32_t>& ids);
  CalledIdSet& operator=(std::initializer_list<int32_t> ids) { return *this = std::set<int32_t>(ids); }
  friend bool operator==(const CalledIdSet& a, const std::set<int32_t>& b) { return a.ids_ == b; }

 private:
  void NoteNew(int32_t id);
  std::set<int32_t> ids_;
  // A byte for each id: read with one load, where a bit took a shift and a mask as well.
  std::array<bool, kMarkedSpan> marks_{};
};
struct CalledIdSets {
  CalledIdSet commands, booleans, numbers, strings;
};
CalledIdSets& CalledIds();
// Usage-statistics rows of the sets (when statistics are recorded), then empties them.
void SendAnonCommandData();
// Hexadecimal bit map, byte 0 first; "None" for a set without ids of 0 or more (negative ids
// have no bit and are left out).
std::string EncodeIdSet(const std::set<int32_t>& ids);
std::set<int32_t> DecodeIdSet(const std::string& text);
bool IdSetMatchesText(const std::set<int32_t>& ids, const std::string& text);

// Dispatch ranges of the boolean and string built-ins; the 32-bit id is checked against them
// before it is handed over as a 16-bit number.
inline constexpr int32_t kMaxBooleanBuiltin = 567;
inline constexpr int32_t kMaxStringBuiltin = 0xFFFF;
// Whether a built-in record of this type and id reaches its dispatcher: commands 1 to 1000,
// booleans 1 to kMaxBooleanBuiltin, strings 1 to kMaxStringBuiltin, numbers with any id (their
// dispatcher takes the 32-bit id). Other types never reach a built-in dispatcher.
bool DispatchesBuiltin(int32_t type, int32_t id);
