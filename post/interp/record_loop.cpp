#include "post/interp/record_loop.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <locale>
#include <memory>
#include <sstream>
#include <type_traits>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/legacy_boolean.h"
#include "post/builtins/number_results.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/flow/post_step_states.h"
#include "post/output/output_settings.h"
#include "post/output/post_output.h"
#include "post/run/post_callbacks.h"
#include "post/run/event_jumps.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "services/usage_stats.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int16_t kUsageCategoryPosting = 12;
constexpr int16_t kSelectAxisSetCommand = 195;
constexpr int32_t kOrCommand = 391;

// The records after which the effective operation is kept, by number, as a table of every
// 16-bit id (the listed ones all lie below 1024): one load a record, without a bounds test
// before it (a bit map took a shift and a mask as well).
using KeepTable = std::array<bool, 65536>;
constexpr KeepTable MakeKeepTable(std::initializer_list<int> ids) {
  KeepTable keeps{};
  for (int id : ids) keeps[size_t(id)] = true;
  return keeps;
}
constexpr KeepTable kKeepsEffectiveOp =
    MakeKeepTable({218, 389, 393, 428, 475, 483, 714, 715, 723, 724, 729, 730, 734, 739, 740, 741, 742,
                   743, 744, 762, 767, 825, 850, 851, 942});

// The booleans DispatchSpecialBoolean serves, by number, over the dispatch range.
constexpr auto kSpecialBooleans = [] {
  std::array<bool, kMaxBooleanBuiltin + 1> t{};
  for (int32_t id = 0; id <= kMaxBooleanBuiltin; ++id) t[size_t(id)] = IsSpecialBoolean(id);
  return t;
}();

// The called built-ins, kept beside the loop that notes one at every record (reached without
// the first-use test of a function's own object), and copies of the keep table and the special
// booleans beside them: the loop reads them from the one address it holds. Nothing writes the
// copies.
struct LoopTables {
  CalledIdSets called;
  const KeepTable keeps = kKeepsEffectiveOp;
  const std::array<bool, kMaxBooleanBuiltin + 1> specialBooleans = kSpecialBooleans;
};
LoopTables loopTables;

// A negative id reads as 32768 or more unsigned, where the table holds no kept id.
bool Keeps(int16_t id) { return loopTables.keeps[static_cast<uint16_t>(id)]; }

// The two requests a record may leave for the bookkeeping after it, looked at with one load:
// neither stands after nearly every record.
static_assert(offsetof(PostBuiltinState, axisSetChangePending) == offsetof(PostBuiltinState, reselectAxisSet) + 1);
// The first eight bytes hold the requests, the per-record flags and the position-label switch,
// and nothing else.
static_assert(offsetof(PostBuiltinState, reselectAxisSet) == 0 && offsetof(PostBuiltinState, perRecordFlags) == 2 &&
              sizeof(PostBuiltinState::perRecordFlags) == 5 && offsetof(PostBuiltinState, positionLabelSwitch) == 7 &&
              offsetof(PostBuiltinState, iGlobalOp) == 8);
static_assert(std::is_trivially_copyable_v<PostBuiltinState>);
bool RequestsPending(const PostBuiltinState& s) {
  uint16_t both;
  std::memcpy(&both, reinterpret_cast<const unsigned char*>(&s) + offsetof(PostBuiltinState, reselectAxisSet),
              sizeof both);
  return both != 0;
}

void AfterRecordInFull(PostBuiltinState& s, uint16_t bits);

// The bookkeeping after every record, inlined into the record loop. A record that leaves a
// request, or a step offset to take, has the whole of it out of line; the others only the resets.
// The id goes on as its 16 bits, the form the keep table reads too: one widening serves both.
[[gnu::always_inline]] inline void AfterRecordIn(PostBuiltinState& s, int16_t id) {
  const auto bits = static_cast<uint16_t>(id);
  if (RequestsPending(s)) {
    AfterRecordInFull(s, bits);
    return;
  }
  if (loopTables.keeps[bits]) return;
  if (StepOffset != 0) {
    AfterRecordInFull(s, bits);
    return;
  }
  // Both requests are clear: the zeros written over them change nothing, and the per-record
  // flags and the position-label switch beside them are cleared in the same store.
  static constexpr uint64_t kCleared = 0;
  std::memcpy(reinterpret_cast<unsigned char*>(&s), &kCleared, sizeof kCleared);
  StepHereOnce = StepBackOnce = StepAheadOnce = false;
  s.iWhichOp = s.iGlobalOp;
}

[[gnu::noinline]] void AfterRecordInFull(PostBuiltinState& s, uint16_t bits) {
  const auto id = static_cast<int16_t>(bits);
  if (s.reselectAxisSet && id != kSelectAxisSetCommand) {
    ReselectAxisSetOnNextOutput();
    s.reselectAxisSet = false;
    // The start frame held for that one record; the outputs are built again without it.
    if (PostOutput().startFrame) SetStartFrameFlag(false);
  }
  if (Keeps(id)) return;
  if (StepOffset != 0) ConsumeStepOffset();
  for (auto& f : s.perRecordFlags) f = 0;
  // The one-record step modifiers of the selectors go with the record they served.
  StepHereOnce = StepBackOnce = StepAheadOnce = false;
  s.positionLabelSwitch = false;
  s.iWhichOp = s.iGlobalOp;
  if (s.axisSetChangePending) {
    ApplyPendingAxisSetChange();
    s.axisSetChangePending = false;
  }
}

PostProgFunction* RunningFrame() { return GetCurFrame(); }

}  // namespace

bool DispatchesBuiltin(int32_t type, int32_t id) {
  switch (type) {
    case kRecCommand: return id >= 1 && id <= 1000;
    case kRecBoolean: return id >= 1 && id <= kMaxBooleanBuiltin;
    case kRecNumber: return true;
    case kRecString: return id >= 1 && id <= kMaxStringBuiltin;
    default: return false;
  }
}

const char* RecordTypeName(int32_t type) {
  static const char* const kNames[] = {"Command",          "Boolean",          "Number",
                                       "String",           "Literal",          "Function",
                                       "Jump",             "Numeric Constant", "Boolean Constant",
                                       "Formated Number",  "Formated Function", "Format Index",
                                       "Other"};
  return type >= 0 && type <= kRecOther ? kNames[type] : "Unknown";
}

namespace {

// The running frame's segment has no record at its index: the frame returns to its caller, or
// the run ends with the root.
[[gnu::noinline]] void EndOfSegment() {
  if (GetCallDepth() > 1)
    ReturnFromSegment();
  else
    bPostDone = true;
}

// The command and boolean rows as the loop runs them, filled: none is null, a number without a
// row running what a null row ran. The tables stand where they are for the whole program (the
// setters write their rows in place), so the loop reads the two addresses once.
struct FilledRows {
  const BuiltinCommandFn* commands;
  const BuiltinBooleanFn* booleans;
};
FilledRows RowsFilled() {
  // Asking for a row fills the tables and publishes where they stand.
  if (!builtin_table_detail::commandRunRows || !builtin_table_detail::booleanRunRows) (void)CommandBuiltin(1);
  return {builtin_table_detail::commandRunRows, builtin_table_detail::booleanRunRows};
}
static_assert(kMaxBooleanBuiltin == kLastBooleanBuiltin);
static_assert(kCommandRowSpan == int32_t(CalledIdSet::kMarkedSpan));

// One step, inlined both into the single step and into the loop of many steps, so that the
// loop keeps its registers across records instead of saving them at every one.
[[gnu::always_inline]] inline void StepRecord(const FilledRows& rows) {
  PostProgFunction* frame = RunningFrame();
  if (!frame) {
    bPostDone = true;
    return;
  }
  // The next record; the frame keeps the index, which may stand well past the end. The index
  // is compared in bytes with the segment's extent, which saves the division of a count. A
  // negative index, widened with its sign, wraps to an offset above 2^63 - 2^37, which no
  // vector's extent (at most PTRDIFF_MAX) reaches: the one comparison refuses it as well.
  const int32_t at = ++frame->recordIndex;
  const ProgCommand* found;
  const ProgSub* seg = frame->segment;
  if (!seg) {
    EndOfSegment();
    return;
  }
  {
    const ProgCommand* first = seg->commands.data();
    const size_t extent = legacy_boolean_detail::BytesOf(seg->commands);
    const size_t offset = static_cast<size_t>(static_cast<int64_t>(at)) * sizeof(ProgCommand);
    if (offset >= extent) {
      EndOfSegment();
      return;
    }
    found = reinterpret_cast<const ProgCommand*>(reinterpret_cast<const char*>(first) + offset);
  }
  if (found->type == kRecJump) [[unlikely]] {
    SetFrameRecord(frame, found->jumpLocation);
    found = GetFrameRecord(frame);
    if (!found) {
      EndOfSegment();
      return;
    }
  }
  // The definition stays as it is while it runs: the fields the step needs are read here, and
  // the frame keeps where the record is for the built-ins.
  frame->currentRecord = found;
  const int32_t id = found->command;
  const int32_t type = found->type;
  CallPostCallBacksOf(kPostEvBeforeRecord, nullptr, true);

  CalledIdSets& called = loopTables.called;
  // Most records are commands and most others booleans: those two are told before the rest.
  if (type == kRecCommand) [[likely]] {
    // The table holds the empty row where the dispatchers by hundreds run nothing (400, and
    // every number past the last command), so the row is run directly. Row 0 is empty too (no number
    // below 1 has a row), and the table spans the called-id marks: one unsigned comparison
    // bounds the number for both.
    if (static_cast<uint32_t>(id) < static_cast<uint32_t>(kCommandRowSpan)) [[likely]] {
      called.commands.NoteInSpan(static_cast<uint32_t>(id));
      rows.commands[id]();
    } else {
      called.commands.Note(id);
    }
  } else if (type == kRecBoolean) {
    // RunPostBoolean for a number in the dispatch range, the special ones told by a table. That
    // range lies inside the called-id marks, so its bound serves the note as well.
    static_assert(kMaxBooleanBuiltin < int32_t(CalledIdSet::kMarkedSpan));
    if (static_cast<uint32_t>(id) - 1u < static_cast<uint32_t>(kMaxBooleanBuiltin)) {
      called.booleans.NoteInSpan(static_cast<uint32_t>(id));
      if (loopTables.specialBooleans[static_cast<uint32_t>(id)]) {
        DispatchSpecialBoolean(id);
      } else {
        ApplyBooleanInline(rows.booleans[id]());
      }
    } else {
      called.booleans.Note(id);
    }
  } else switch (type) {
    case kRecNumber:
      called.numbers.Note(id);
      DispatchPostNumber(id);
      break;
    case kRecString:
      called.strings.Note(id);
      if (DispatchesBuiltin(kRecString, id)) DispatchPostString(static_cast<uint16_t>(id));
      break;
    case kRecLiteral: OutputLiteral(id); break;
    case kRecFunction: CallCodeSegment(*found); break;
    case kRecNumericConstant: PushNumericConstant(found->constValue); break;
    case kRecBooleanConstant: {
      const double v = found->constValue;
      ApplyBooleanInline(v != 0.0 || std::isnan(v));
      break;
    }
    default: break;  // a jump onto a jump, argument records, unknown types
  }
  stepOne = false;
  CallPostCallBacksOf(kPostEvAfterRecord, nullptr, true);
  AfterRecordIn(BuiltinState(), static_cast<int16_t>(id));
  // Most records leave no stack open anywhere, which one count tells; otherwise the frame that
  // runs now is asked, without a call.
  if (post_frames_detail::openStacks == 0) return;
  if (const PostProgFunction* f = RunningFrame();
      f && ((f->mathStacks && !f->mathStacks->empty()) || (f->logicStacks && !f->logicStacks->empty())))
    ReduceStacks();
}

}  // namespace

void ProcessFile() { StepRecord(RowsFilled()); }

int32_t ProcessRecords(int32_t limit) {
  const FilledRows rows = RowsFilled();
  // The steps left are counted down, one register where a count and its limit took two.
  int32_t left = limit;
  while (left > 0 && !(isBroken && !stepOne)) {
    StepRecord(rows);
    --left;
    if (bPostDone) break;
  }
  return limit - left;  // 0 for a limit of 0 or less, where left stays the limit
}

void CallCodeSegment(const ProgCommand& record) {
  auto& def = PostFormPtr();
  PostProgFunction* caller = RunningFrame();
  if (!def || !caller) return;
  // A missing segment is made empty and returns at once.
  ProgSub& sub = def->code[record.command];
  auto frame = std::make_shared<PostProgFunction>();
  frame->segment = &sub;
  caller->pendingCalls.push_back(frame);
  // The records after this one evaluate the arguments; the last one stored enters the frame.
  CollectNextArgument();
}

void EnterPendingFunction() {
  PostProgFunction* caller = RunningFrame();
  if (!caller || caller->pendingCalls.empty()) return;
  PostProgFunctionPtr frame = caller->pendingCalls.back();
  caller->pendingCalls.pop_back();
  EnterFrame(frame);
}

void ReturnFromSegment() {
  PostProgFunction* frame = RunningFrame();
  if (!frame || !frame->segment) return;
  const bool hasReturn = frame->segment->returnType != 0;
  const int32_t returnType = frame->segment->returnType;
  const double value = frame->returnValue;
  const int32_t segmentId = frame->segment->id;
  if (!LeaveFrame()) return;
  if (hasReturn) {
    if (returnType == kProgSubBoolean) {
      ApplyBoolean(value != 0.0 || std::isnan(value));
    } else {
      BuiltinState().numberContextSegment = segmentId;
      BuiltinState().numberContextSet = true;
      PushFunctionResult(segmentId, value);
    }
  }
  ReduceStacks();
}

bool KeepsEffectiveOp(int16_t id) { return Keeps(id); }

void AfterRecord(int16_t id) { AfterRecordIn(BuiltinState(), id); }

// ---- Record access ----

const ProgCommand* GetCurrentCommandRecord() { return GetFrameRecord(RunningFrame()); }

const ProgCommand* AdvanceToNextRecord() {
  PostProgFunction* f = RunningFrame();
  if (!f) return nullptr;
  AdvanceFrame(f);
  return GetFrameRecord(f);
}

void JumpToRecord(int64_t index) { SetFrameRecord(RunningFrame(), index); }

const ProgCommand* PeekNextRecord() {
  PostProgFunction* f = RunningFrame();
  if (!f) return nullptr;
  const int32_t at = f->recordIndex;
  const size_t count = f->segment ? f->segment->commands.size() : 0;
  const int64_t next = int64_t(at) + 1;
  // The index stays where it was, but past the last record, where the in-segment jump that
  // takes it back cannot land: there the peek has moved it one on.
  if (at >= 0 && size_t(at) >= count) ++f->recordIndex;
  return next >= 0 && size_t(next) < count ? &f->segment->commands[size_t(next)] : nullptr;
}

int32_t PeekNextCommandId() {
  const ProgCommand* r = PeekNextRecord();
  return r ? r->command : -1;
}

bool PeekNextIsLiteral() {
  const ProgCommand* r = PeekNextRecord();
  return r && r->type == kRecLiteral;
}

bool PeekNextIsCommand391() {
  const ProgCommand* r = PeekNextRecord();
  return r && r->type == kRecCommand && r->command == kOrCommand;
}

int32_t NextCommandId() {
  const ProgCommand* r = AdvanceToNextRecord();
  return r ? r->command : -1;
}

int32_t CurrentCommandId() {
  const ProgCommand* r = GetCurrentCommandRecord();
  return r ? r->command : -1;
}

CommandKey CurrentCommandKey() {
  const ProgCommand* r = GetCurrentCommandRecord();
  return r ? CommandKey{r->command, r->type == kRecFunction} : CommandKey{};
}

ProgCommand GetCallingCommandRecord() {
  PostProgFunction* f = RunningFrame();
  return f ? *f->currentRecord : post_frames_detail::kNoRecord;
}

int32_t CurrentCallingCommandID() { return GetCallingCommandRecord().command; }

CommandKey CurrentCallingCommandKey() {
  const ProgCommand r = GetCallingCommandRecord();
  return {r.command, r.type == kRecFunction};
}

const char* CurrentCommandTypeName() {
  const ProgCommand* r = GetCurrentCommandRecord();
  return RecordTypeName(r ? r->type : kRecNone);
}

const char* CurrentCallingCommandTypeName() { return RecordTypeName(GetCallingCommandRecord().type); }

const std::string& RequiredLiteralText() {
  const ProgCommand* r = AdvanceToNextRecord();
  if (!r || r->type != kRecLiteral) ThrowPostException("Required literal not found");
  const auto& def = PostFormPtr();
  // A literal number the definition does not list is refused rather than read past the list.
  if (!def || r->command < 1 || static_cast<size_t>(r->command) > def->literals.size())
    ThrowPostException("Required literal not found");
  return def->literals[static_cast<size_t>(r->command) - 1];
}

std::string GetRequiredLiteral() { return RequiredLiteralText(); }

std::string GetRequiredLiteralUpper() {
  std::string text = GetRequiredLiteral();
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string SegmentName(int32_t id) {
  const auto& def = PostFormPtr();
  if (!def) return "INVALID";
  auto it = def->code.find(id);
  return it == def->code.end() ? "INVALID" : it->second.name;
}

int32_t SegmentCount() {
  const auto& def = PostFormPtr();
  return def ? static_cast<int32_t>(def->code.size()) : 0;
}

void OutputLiteral(int32_t number) {
  const auto& def = PostFormPtr();
  if (!def || number < 1 || static_cast<size_t>(number) > def->literals.size()) return;
  Add(def->literals[static_cast<size_t>(number) - 1], true);
}

// ---- Called built-ins ----

void CalledIdSet::NoteNew(int32_t id) {
  ids_.insert(id);
  if (id >= 0 && id < int32_t(marks_.size())) marks_[size_t(id)] = true;
}

void CalledIdSet::clear() {
  ids_.clear();
  marks_.fill(false);
}

CalledIdSet& CalledIdSet::operator=(const std::set<int32_t>& ids) {
  // Copied first: a copy that fails leaves the set and its marks as they were.
  std::set<int32_t> copy = ids;
  ids_.swap(copy);
  marks_.fill(false);
  for (auto it = ids_.lower_bound(0); it != ids_.end() && *it < int32_t(marks_.size()); ++it) marks_[size_t(*it)] = true;
  return *this;
}

CalledIdSets& CalledIds() { return loopTables.called; }

void SendAnonCommandData() {
  CalledIdSets& s = CalledIds();
  if (IsUsageRecordingOn()) {
    RecordData(kUsageCategoryPosting, "Commands Called", EncodeIdSet(s.commands.ids()).c_str());
    RecordData(kUsageCategoryPosting, "Booleans Called", EncodeIdSet(s.booleans.ids()).c_str());
    RecordData(kUsageCategoryPosting, "Numbers Called", EncodeIdSet(s.numbers.ids()).c_str());
    RecordData(kUsageCategoryPosting, "Strings Called", EncodeIdSet(s.strings.ids()).c_str());
  }
  s = CalledIdSets{};
}

std::string EncodeIdSet(const std::set<int32_t>& ids) {
  auto first = ids.lower_bound(0);
  if (first == ids.end()) return "None";
  const int64_t largest = *ids.rbegin();
  std::string bytes(static_cast<size_t>((largest + 1 + 7) / 8), '\0');
  for (auto it = first; it != ids.end(); ++it)
    bytes[static_cast<size_t>(*it / 8)] = static_cast<char>(bytes[static_cast<size_t>(*it / 8)] | (1 << (*it % 8)));
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    text += kHex[u >> 4];
    text += kHex[u & 15];
  }
  return text;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::set<int32_t> DecodeIdSet(const std::string& text) {
  std::set<int32_t> ids;
  for (size_t i = 0; i < text.size(); i += 2) {
    // A byte that is not hexadecimal (as in "None") holds no id.
    int value = HexDigit(text[i]);
    if (value < 0) continue;
    if (i + 1 < text.size()) {
      const int low = HexDigit(text[i + 1]);
      if (low < 0) continue;
      value = value * 16 + low;
    }
    for (int bit = 0; bit < 8; ++bit)
      if (value & (1 << bit)) ids.insert(static_cast<int32_t>(i / 2 * 8 + bit));
  }
  return ids;
}

bool IdSetMatchesText(const std::set<int32_t>& ids, const std::string& text) { return ids == DecodeIdSet(text); }
