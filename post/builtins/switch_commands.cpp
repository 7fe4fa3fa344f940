/*
 * Carries out post commands that mostly change posting state instead of writing NC text. A handler
 * takes the literal or records that follow it in the post program and stores the result in the
 * line-end settings, the run settings, the code state, or the maps of label texts, number formats
 * and timers. Because that state is shared, a command takes effect from its place in the post
 * program onward. Command 707 instead hands control to a plug-in, 798 can write an offset word,
 * and 689, 690 and 951 can end the run's current pass by throwing. The table in
 * RegisterSwitchCommandBuiltins ties each handler to its command number.
 */
#include "post/builtins/switch_commands.h"

#include <algorithm>
#include <chrono>

#include "document/part_options.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/line_end.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_definition_services.h"
#include "post/flow/post_flow_state.h"
#include "post/interp/record_loop.h"
#include "post/output/output_mode.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

namespace PE = Korvanex::PostEngine;

namespace {

// Lower bound for the limit of command 685: a literal of 90 is stored as 180, while 360 is kept as
// it stands.
constexpr double kSmallestRotaryRange = 180.0;

void C_SetSequencePrefix() { LineEnd().sequencePrefix = GetRequiredLiteral(); }
// Writes the same field as command 605, so whichever ran last wins. Without a post definition the
// prefix becomes empty instead of keeping its earlier text.
void C_SequencePrefixFromPost() {
  const auto& def = PE::PostFormPtr();
  LineEnd().sequencePrefix = def ? def->formInfo.sequenceLabel : std::string();
}

// Commands 618 and 619 are the on and off forms. The number in the function's name is not a
// command number, and the same holds for the next switch, which serves 745 and 746.
template <bool On>
void C_Switch347() { PostFlags().flag618 = On; }
template <bool On>
void C_Switch427() { PostFlags().flag745 = On; }

void C_SetRotaryRangeLimit() {
  PostRun().angleLimit = std::max(kSmallestRotaryRange, StringToDouble(GetRequiredLiteral()));
}

// A repost with the option the other way round when the part's option is not the one asked for.
template <bool Wanted>
void C_RequireLocalCP1() {
  if (GetHaasLocalCP1() != Wanted) throw RepostException{0};
}

template <int32_t Step>
void C_StepGlobalVariable() {
  // The name is kept in a local because one literal serves both the read and the write; asking for
  // a literal twice would take two from the post program.
  const std::string name = GetRequiredLiteral();
  SetGlobalVariable(name, GetGlobalVariable(name) + Step);
}

// The plug-in may write NC lines and read the sequence number only while its command runs.
struct PluginOutputScope {
  PluginOutputScope() { InCustomOpPostHandler() = true; }
  // The destructor also runs when the plug-in command throws, so the permission does not outlive
  // the call. Copying is deleted because the end of a copy would clear the flag while the command
  // still runs.
  ~PluginOutputScope() { InCustomOpPostHandler() = false; }
  PluginOutputScope(const PluginOutputScope&) = delete;
  PluginOutputScope& operator=(const PluginOutputScope&) = delete;
};

void C_CallPluginCommand() {
  const std::string name = GetRequiredLiteral();
  PostCommandFunction fn = FindPostCallBacks(PostVariableName(name));
  // A name with no registered function is skipped silently; its literal has been taken by then, so
  // the post program goes on after it.
  if (!fn) return;
  PluginOutputScope scope;
  fn(name.c_str());
}

void C_ClearKeepLetterCase() { LineEnd().keepLetterCase = false; }

// The text of a record of the format pair: a literal's text, any other record's number.
std::string PairText(const PE::ProgCommand& r) {
  // A literal record holds a 1-based index: command 1 reads literals[0], and 0 or an index past
  // the end raises the post error. Another record type gives its number in decimal, so command 42
  // becomes the text "42".
  if (r.type != PE::kRecLiteral) return std::to_string(r.command);
  const auto& def = PE::PostFormPtr();
  if (!def || r.command < 1 || static_cast<size_t>(r.command) > def->literals.size())
    ThrowPostException("Required literal not found");
  return def->literals[static_cast<size_t>(r.command) - 1];
}

// Takes three records: the number or function to be formatted, then the two texts of its format. A
// missing record, a bad literal index or a format that fails its check throws before the map is
// touched, so an earlier pair for the same id stays in force.
void C_SetBuiltinFormatPair() {
  PE::ProgCommand records[3];
  for (PE::ProgCommand& r : records) {
    const PE::ProgCommand* next = AdvanceToNextRecord();
    if (!next) ThrowPostException("Required literal not found");
    r = *next;
  }
  // Both texts are read before anything is stored.
  AssignedNumberFormat pair{PairText(records[1]), PairText(records[2])};
  // A text that does not compile fails here rather than where the number is first written.
  CheckAssignedNumberFormat(pair);
  // The first record's type picks the map, so a function and a built-in number with the same id
  // keep separate formats. The id is narrowed to 16 bits to form the key, and a later pair for
  // that key replaces the earlier one.
  const int32_t id = static_cast<int16_t>(records[0].command);
  auto& map = records[0].type == PE::kRecFormatedFunction ? FunctionNumberFormats() : BuiltinNumberFormats();
  map[id] = std::move(pair);
}

template <bool On>
void C_AsciiOnly() { PostRun().controlFilter = On; }

template <int32_t Key>
void C_SetAxisLabelText() {
  std::string text = GetRequiredLiteral();
  // An empty literal keeps the axis's present label and spares the output mode a rebuild.
  if (text.empty()) return;
  // The outputs take their labels when the output mode is built next.
  PostOutputMode().MarkDirty();
  AxisLabelTexts()[Key] = std::move(text);
}

template <size_t Slot>
void C_SetArcCenterCode() {
  const std::string text = GetRequiredLiteral();
  // The text goes into the same slot of every label set, so the sets cannot differ in a slot set
  // by these commands.
  for (auto& set : PostRun().arcCentreLabels) set[Slot] = text;
}

void C_SetCommentOpenText() { PostRun().commentOpen = GetRequiredLiteral(); }
void C_SetCommentCloseText() { PostRun().commentClose = GetRequiredLiteral(); }

// A long-hand mode chosen in the posting settings wins over the post.
template <int32_t Switch, bool On>
void C_PathWalkSwitch() {
  if (PostLongHandMode() != 0) return;
  (Switch == 1 ? PostRun().longhandZLevel : PostRun().longhandPattern) = On;
}

// Writes the working operation's offset number when it differs from LastToolOffset; no operation
// or no record counts as offset 0. With 3 remembered and 5 in the record it writes 5 and remembers
// it, and a second call writes nothing. Numbers 12 and 69 store into the same field, so reading
// them first can silence this command.
void C_OffsetNumberIfChanged() {
  const PostOpInstance& op = CurWhichOp();
  const trPostOperation* r = op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
  const int32_t n = r ? r->tlOffset : 0;
  PostCodeState& s = CodeState();
  if (n == s.LastToolOffset) return;
  if (PostRun().lathePart) {
    // A lathe part leaves the output to commands 25 and 223, looked up at call time, so the order
    // of registration does not matter; one that is not registered is passed over.
    for (int32_t id : {25, 223})
      if (BuiltinCommandFn fn = CommandBuiltin(id)) fn();
  } else if (const auto& def = PE::PostFormPtr()) {
    PE::OutputNamedRounded(def->formInfo.offsetLabel, n);
  }
  // Stored after the output, so commands 25 and 223 start with the previous number still in place.
  s.LastToolOffset = n;
}

// Starting a name again replaces its timer and puts the end back to -1, the value it holds until
// command 950 stops it.
void C_StartPerformanceCounter() { PerformanceCounters()[GetRequiredLiteral()] = PerformceCounter{PerformanceNow(), -1.0}; }
void C_StopPerformanceCounter() {
  // Looked up with find, not the index operator, so stopping a name that was never started creates
  // no timer. A second stop moves the end time forward.
  const auto it = PerformanceCounters().find(GetRequiredLiteral());
  if (it != PerformanceCounters().end()) it->second.end = PerformanceNow();
}

void C_PostError() { ThrowPostException(GetRequiredLiteral()); }

void C_IncrementalDefaults() {
  CodeState().InvertAbsInc = true;
  CodeState().AbsoluteMode = false;
}

}  // namespace

std::map<int32_t, std::string>& AxisLabelTexts() {
  static std::map<int32_t, std::string> texts;
  return texts;
}

// The map is a static that outlives a run, so without this call one run's labels would carry over
// into the next.
void ResetSwitchCommandState() { AxisLabelTexts().clear(); }

double PerformanceNow() {
  using Ms = std::chrono::duration<double, std::milli>;
  // The clock's starting point is arbitrary, so a single value means nothing and the difference of
  // two is the elapsed time. Changes to the system time do not disturb it, and the double keeps
  // fractions of a millisecond.
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RegisterSwitchCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {605, &C_SetSequencePrefix},          {606, &C_SequencePrefixFromPost},
      {618, &C_Switch347<true>},            {619, &C_Switch347<false>},
      {685, &C_SetRotaryRangeLimit},        {689, &C_RequireLocalCP1<true>},
      {690, &C_RequireLocalCP1<false>},     {705, &C_StepGlobalVariable<1>},
      {706, &C_StepGlobalVariable<-1>},     {707, &C_CallPluginCommand},
      {710, &C_ClearKeepLetterCase},        {722, &C_SetBuiltinFormatPair},
      {735, &C_AsciiOnly<true>},            {736, &C_AsciiOnly<false>},
      {745, &C_Switch427<true>},            {746, &C_Switch427<false>},
      {756, &C_SetAxisLabelText<0>},        {757, &C_SetAxisLabelText<1>},
      {758, &C_SetAxisLabelText<2>},        {759, &C_SetArcCenterCode<0>},
      {760, &C_SetArcCenterCode<1>},        {761, &C_SetArcCenterCode<2>},
      {776, &C_SetCommentOpenText},         {777, &C_SetCommentCloseText},
      {792, &C_PathWalkSwitch<1, true>},    {793, &C_PathWalkSwitch<1, false>},
      {794, &C_PathWalkSwitch<2, true>},    {795, &C_PathWalkSwitch<2, false>},
      {798, &C_OffsetNumberIfChanged},      {949, &C_StartPerformanceCounter},
      {950, &C_StopPerformanceCounter},     {951, &C_PostError},
      {952, &C_IncrementalDefaults},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
