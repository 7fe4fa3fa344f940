#include "post/interp/record_loop.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>

#include "post/builtins/builtin_dispatch.h"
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

void DispatchCommand(int32_t id) {
  if (!DispatchesBuiltin(kRecCommand, id)) return;
  const auto u = static_cast<uint16_t>(id);
  switch ((id - 1) / 100) {
    case 0: DispatchPostCommands1(u); break;
    case 1: DispatchPostCommands2(u); break;
    case 2: DispatchPostCommands3(u); break;
    case 3: DispatchPostCommands4(u); break;
    case 4: DispatchPostCommands5(u); break;
    case 5: DispatchPostCommands6(u); break;
    case 6: DispatchPostCommands7(u); break;
    case 7: DispatchPostCommands8(u); break;
    case 8: DispatchPostCommands9(u); break;
    default: DispatchPostCommands10(u); break;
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

void ProcessFile() {
  PostProgFunction* frame = RunningFrame();
  if (!frame) {
    bPostDone = true;
    return;
  }
  AdvanceFrame(frame);
  const ProgCommand* found = GetFrameRecord(frame);
  if (found && found->type == kRecJump) {
    SetFrameRecord(frame, found->jumpLocation);
    found = GetFrameRecord(frame);
  }
  if (!found) {
    if (GetCallDepth() > 1)
      ReturnFromSegment();
    else
      bPostDone = true;
    return;
  }
  const ProgCommand record = *found;
  frame->currentRecord = record;
  CallPostCallBacksOf(kPostEvBeforeRecord, nullptr, true);

  const int32_t id = record.command;
  static CalledIdSets& called = CalledIds();
  switch (record.type) {
    case kRecCommand:
      called.Note(called.commands, id);
      DispatchCommand(id);
      break;
    case kRecBoolean:
      called.Note(called.booleans, id);
      if (DispatchesBuiltin(kRecBoolean, id)) DispatchPostBoolean(static_cast<uint16_t>(id));
      break;
    case kRecNumber:
      called.Note(called.numbers, id);
      DispatchPostNumber(id);
      break;
    case kRecString:
      called.Note(called.strings, id);
      if (DispatchesBuiltin(kRecString, id)) DispatchPostString(static_cast<uint16_t>(id));
      break;
    case kRecLiteral: OutputLiteral(id); break;
    case kRecFunction: CallCodeSegment(record); break;
    case kRecNumericConstant: PushNumericConstant(record.constValue); break;
    case kRecBooleanConstant:
      ApplyBoolean(record.constValue != 0.0 || std::isnan(record.constValue));
      break;
    default: break;  // a jump onto a jump, argument records, unknown types
  }
  ClearPostDebugStepOne();
  CallPostCallBacksOf(kPostEvAfterRecord, nullptr, true);
  AfterRecord(static_cast<int16_t>(id));
  // Most records leave no stack open in the frame that runs now: told here without a call.
  if (const PostProgFunction* f = RunningFrame();
      f && ((f->mathStacks && !f->mathStacks->empty()) || (f->logicStacks && !f->logicStacks->empty())))
    ReduceStacks();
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

bool KeepsEffectiveOp(int16_t id) {
  switch (id) {
    case 218: case 389: case 393: case 428: case 475: case 483: case 714: case 715: case 723:
    case 724: case 729: case 730: case 734: case 739: case 740: case 741: case 742: case 743:
    case 744: case 762: case 767: case 825: case 850: case 851: case 942:
      return true;
    default:
      return false;
  }
}

void AfterRecord(int16_t id) {
  PostBuiltinState& s = BuiltinState();
  if (s.reselectAxisSet && id != kSelectAxisSetCommand) {
    ReselectAxisSetOnNextOutput();
    s.reselectAxisSet = false;
    // The start frame held for that one record; the outputs are built again without it.
    if (PostOutput().startFrame) SetStartFrameFlag(false);
  }
  if (KeepsEffectiveOp(id)) return;
  ConsumeStepOffset();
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
  return f ? f->currentRecord : ProgCommand{-1, 0, kRecNone, 0, 0.0};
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

std::string GetRequiredLiteral() {
  const ProgCommand* r = AdvanceToNextRecord();
  if (!r || r->type != kRecLiteral) ThrowPostException("Required literal not found");
  const auto& def = PostFormPtr();
  // A literal number the definition does not list is refused rather than read past the list.
  if (!def || r->command < 1 || static_cast<size_t>(r->command) > def->literals.size())
    ThrowPostException("Required literal not found");
  return def->literals[static_cast<size_t>(r->command) - 1];
}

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

void CalledIdSets::NoteNew(std::set<int32_t>& set, int32_t id) {
  Marks& m = MarksOf(set);
  const bool markable = id >= 0 && id < int32_t(m.ids.size());
  if (set.size() != m.count) {
    // Written directly since: the marks start again from what the set holds.
    m.ids.reset();
    for (auto it = set.lower_bound(0); it != set.end() && *it < int32_t(m.ids.size()); ++it) m.ids.set(size_t(*it));
    m.count = set.size();
  }
  if (markable && m.ids.test(size_t(id))) return;
  if (set.insert(id).second) ++m.count;
  if (markable) m.ids.set(size_t(id));
}

CalledIdSets& CalledIds() {
  static CalledIdSets sets;
  return sets;
}

void SendAnonCommandData() {
  CalledIdSets& s = CalledIds();
  if (IsUsageRecordingOn()) {
    RecordData(kUsageCategoryPosting, "Commands Called", EncodeIdSet(s.commands).c_str());
    RecordData(kUsageCategoryPosting, "Booleans Called", EncodeIdSet(s.booleans).c_str());
    RecordData(kUsageCategoryPosting, "Numbers Called", EncodeIdSet(s.numbers).c_str());
    RecordData(kUsageCategoryPosting, "Strings Called", EncodeIdSet(s.strings).c_str());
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
