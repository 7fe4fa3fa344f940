#include "post/builtins/builtin_table.h"

#include <array>
#include <stdexcept>
#include <iterator>
#include <string>
#include <utility>

#include "post/builtins/axis_cycle_output.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/axis_value_commands.h"
#include "post/builtins/axis_word_commands.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/crc_words.h"
#include "post/builtins/debug_dumps.h"
#include "post/builtins/destination_commands.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/event_step_commands.h"
#include "post/builtins/expression_numbers.h"
#include "post/builtins/fast_tangent.h"
#include "post/builtins/feed_numbers.h"
#include "post/builtins/home_booleans.h"
#include "post/builtins/interp_axis_words.h"
#include "post/builtins/feature_axis_booleans.h"
#include "post/builtins/itr_feed_commands.h"
#include "post/builtins/line_end.h"
#include "post/builtins/load_feature.h"
#include "post/builtins/loop_commands.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/move_numbers.h"
#include "post/builtins/number_results.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/builtins/orientation_numbers.h"
#include "post/builtins/rewrite_passes.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/op_numbers.h"
#include "post/builtins/posting_switch_commands.h"
#include "post/builtins/sequence_booleans.h"
#include "post/builtins/setting_commands.h"
#include "post/builtins/setting_booleans.h"
#include "post/builtins/shift_numbers.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/builtins/spline_commands.h"
#include "post/builtins/station_booleans.h"
#include "post/builtins/step_booleans.h"
#include "post/builtins/stock_numbers.h"
#include "post/builtins/string_builtins.h"
#include "post/builtins/subprogram_merge.h"
#include "post/builtins/switch_commands.h"
#include "post/builtins/tool_numbers.h"
#include "post/builtins/sync_numbers.h"
#include "post/builtins/turret_commands.h"
#include "post/builtins/turning_booleans.h"
#include "post/builtins/turning_cycle_commands.h"
#include "post/builtins/turning_numbers.h"
#include "post/builtins/value_code_commands.h"
#include "post/flow/post_saved_steps.h"
#include "post/flow/tool_keywords.h"
#include "post/output/plane_state.h"
#include "post/run/post_exception.h"

namespace builtin_table_detail {
// These four pointers stay null until the first lookup here has run FilledTables. The arrays
// behind them have static storage and never move, so a row set later shows through the same
// pointers.
const BuiltinCommandFn* commandRows = nullptr;
const BuiltinBooleanFn* booleanRows = nullptr;
const BuiltinCommandFn* commandRunRows = nullptr;
const BuiltinBooleanFn* booleanRunRows = nullptr;
}  // namespace builtin_table_detail

namespace {

// What the loop runs where a table has no row: what it did with a null row, nothing for a
// command and the failing answer of the moment for a boolean.
void NoCommandRow() {}
// The answer is worked out at each call because bLogicSense changes while a program runs. In
// legacy logic a sense of true gives false and a sense of false gives true; with prefix logic the
// answer is false.
bool NoBooleanRow() { return FailingBooleanValue(); }

// The loop's copies of the command and boolean tables, every row empty to begin with, as the
// tables are; only the setters write either, each after its table.
template <typename Fn, size_t N>
constexpr std::array<Fn, N> EmptyRunRows(Fn empty) {
  std::array<Fn, N> rows{};
  for (Fn& fn : rows) fn = empty;
  return rows;
}
constinit std::array<BuiltinCommandFn, kCommandRowSpan> commandRunTable =
    EmptyRunRows<BuiltinCommandFn, kCommandRowSpan>(&NoCommandRow);
constinit std::array<BuiltinBooleanFn, kLastBooleanBuiltin + 1> booleanRunTable =
    EmptyRunRows<BuiltinBooleanFn, kLastBooleanBuiltin + 1>(&NoBooleanRow);

// The master rows, where null means that the number has no built-in. Arrays are one longer than
// the last number because numbers start at 1; row 0 is never filled.
struct Tables {
  // Rows to kCommandRowSpan - 1, those past the last command empty (no setter reaches them).
  std::array<BuiltinCommandFn, kCommandRowSpan> commands{};
  std::array<BuiltinBooleanFn, kLastBooleanBuiltin + 1> booleans{};
  std::array<BuiltinNumberFn, kLastNumberBuiltin + 1> numbers{};
  std::array<BuiltinStringFn, kLastStringBuiltin + 1> strings{};
};

// A command number that is no longer supported, with the name that goes into the error message.
struct Retired {
  int32_t id;
  const char* name;
};
// Must stay constexpr, since each id becomes a template argument in SetRetiredRows. A new entry
// needs no other change here: its function and row follow from the list's size.
constexpr Retired kRetiredCommands[] = {
    {4, "CalcCSP"},         {5, "CalcPSP"},          {6, "GEArcFeed"},       {11, "C_MillFeat"},
    {13, "C_DrillFeat"},    {26, "PCCwArc"},         {27, "PCwArc"},         {30, "PFeed"},
    {31, "PRapid"},         {102, "C_OpenMP"},       {103, "C_CloseMP"},     {186, "C_JpxFeed"},
    {210, "C_SharnoaMill"}, {220, "PeckManual"},     {250, "SetAddTools"},   {292, "C_GEMill"},
    {341, "C_HelicalHole"}, {375, "C_ArcKLC"},       {409, "C_CalcDeltaX"},  {445, "C_CinMoveZC"},
    {446, "C_CinMoveZ"},    {510, "C_ArcKL"},
};

// One function per retired command, so that each row is a plain function pointer.
template <int32_t Id>
void RetiredCommand() {
  DeprecatedBuiltin(DeprecatedCommandName(Id));
}
// Expands to one SetCommandBuiltin call per list entry, in list order. Index 0, for example,
// stores RetiredCommand<4> in row 4.
template <size_t... I>
void SetRetiredRows(std::index_sequence<I...>) {
  (SetCommandBuiltin(kRetiredCommands[I].id, &RetiredCommand<kRetiredCommands[I].id>), ...);
}

// Gives the tables without filling them. The setters need this form, because FilledTables would
// wait on the very initialisation that is calling them.
Tables& RawTables() {
  static Tables t;
  return t;
}

void FillTables() {
  // Retired rows go in first. A setter simply overwrites, so a registrar below that takes the same
  // number replaces the retired function, and between two registrars the later one wins.
  SetRetiredRows(std::make_index_sequence<std::size(kRetiredCommands)>{});
  RegisterLineEndBuiltins();
  RegisterNumberResultBuiltins();
  RegisterLogicalTestBuiltins();
  RegisterCodeOutputBuiltins();
  RegisterLoopCommandBuiltins();
  RegisterAxisOutputBuiltins();
  RegisterSettingBooleanBuiltins();
  RegisterOpBooleanBuiltins();
  RegisterMoveNumberBuiltins();
  RegisterDrillCycleBuiltins();
  RegisterStepBooleanBuiltins();
  RegisterPlaneStateBuiltins();
  RegisterToolKeywordBuiltins();
  RegisterSavedStepBuiltins();
  RegisterCrcBuiltins();
  RegisterItrFeedBuiltins();
  RegisterLoadFeatBuiltins();
  RegisterStationBooleanBuiltins();
  RegisterFeatureAxisBooleanBuiltins();
  RegisterFastTangentBuiltins();
  RegisterSequenceBooleanBuiltins();
  RegisterEventStepCommands();
  RegisterSyncNumberBuiltins();
  RegisterHomeBooleanBuiltins();
  RegisterExpressionNumberBuiltins();
  RegisterSwitchCommandBuiltins();
  RegisterStockNumberBuiltins();
  RegisterOffsetModeCommandBuiltins();
  RegisterShiftNumberBuiltins();
  RegisterOrientationNumberBuiltins();
  RegisterAxisWordCommandBuiltins();
  RegisterSplineCommandBuiltins();
  RegisterStringBuiltins();
  RegisterSpindleCrcBuiltins();
  RegisterValueCodeBuiltins();
  RegisterTurretCommandBuiltins();
  RegisterToolNumberBuiltins();
  RegisterFeedNumberBuiltins();
  RegisterOpNumberBuiltins();
  RegisterAxisValueCommandBuiltins();
  RegisterRewritePassBuiltins();
  RegisterSubprogramMergeBuiltins();
  RegisterDebugDumpBuiltins();
  RegisterTurningNumberBuiltins();
  RegisterTurningBooleanBuiltins();
  RegisterTurningCycleCommandBuiltins();
  // Axis and drill-cycle output of stepping-style posts.
  RegisterAxisCycleOutputBuiltins();
  // Destinations, local tables and posting switches of the 801-900 group.
  RegisterDestinationCommandBuiltins();
  RegisterPostingSwitchCommandBuiltins();
  // Axis words of the later groups.
  RegisterInterpAxisWordBuiltins();
  // Settings of the 301-500 group and move pieces of the 201-300 group.
  RegisterSettingCommandBuiltins();
}

// Every lookup passes through here, so no caller has to ask for the tables to be filled.
Tables& FilledTables() {
  // The comma expression turns the void call into an initialiser, which the language runs once
  // even with several threads. If a registrar throws, the static stays uninitialised and the next
  // lookup runs the whole filling again.
  static const bool filled = (FillTables(), true);
  (void)filled;
  Tables& t = RawTables();
  builtin_table_detail::commandRows = t.commands.data();
  builtin_table_detail::booleanRows = t.booleans.data();
  builtin_table_detail::commandRunRows = commandRunTable.data();
  builtin_table_detail::booleanRunRows = booleanRunTable.data();
  return t;
}

// The limit defaults to the table's last row. Commands pass a lower one, because their table has
// spare rows beyond the last valid number.
template <typename Fn, size_t N>
void SetRow(std::array<Fn, N>& table, int32_t id, Fn fn, const char* kind, int32_t last = int32_t(N) - 1) {
  // Checked before the write, so a wrong number throws and leaves the table as it was; 0 and
  // negative numbers are refused too.
  if (id < 1 || id > last)
    throw std::logic_error(std::string("no ") + kind + " built-in number " + std::to_string(id));
  table[static_cast<size_t>(id)] = fn;
}

// Unlike SetRow, a number out of range is no error here: it gives null, just as an empty row does,
// and callers test for that one value.
template <typename Fn, size_t N>
Fn GetRow(const std::array<Fn, N>& table, int32_t id) {
  return id >= 1 && static_cast<size_t>(id) < N ? table[static_cast<size_t>(id)] : nullptr;
}

}  // namespace

void SetCommandBuiltin(int32_t id, BuiltinCommandFn fn) {
  // 400 lies in the block of 301 to 400 but beyond that dispatcher's table.
  SetRow(RawTables().commands, id == 400 ? -1 : id, fn, "command", kLastCommandBuiltin);
  // Reached only for a number SetRow took, which lies inside the loop's table.
  commandRunTable[static_cast<size_t>(id)] = fn ? fn : &NoCommandRow;
}
void SetBooleanBuiltin(int32_t id, BuiltinBooleanFn fn) {
  SetRow(RawTables().booleans, id, fn, "boolean");
  // The range check above has already thrown for a bad number, so this index is valid. Both tables
  // must change together, or the loop and BooleanBuiltin would disagree about the number.
  booleanRunTable[static_cast<size_t>(id)] = fn ? fn : &NoBooleanRow;
}
// Numbers and strings have no copy for the loop, so the master row is all there is to set.
void SetNumberBuiltin(int32_t id, BuiltinNumberFn fn) { SetRow(RawTables().numbers, id, fn, "number"); }
void SetStringBuiltin(int32_t id, BuiltinStringFn fn) { SetRow(RawTables().strings, id, fn, "string"); }

BuiltinCommandFn CommandBuiltin(int32_t id) { return GetRow(FilledTables().commands, id); }
BuiltinBooleanFn BooleanBuiltin(int32_t id) { return GetRow(FilledTables().booleans, id); }
// Asks a boolean for its value without applying it to the open test. A number without a row is
// plainly false here, whereas NoBooleanRow can answer true in legacy logic.
bool BooleanIs(int32_t id) {
  const BuiltinBooleanFn fn = BooleanBuiltin(id);
  return fn && fn();
}
BuiltinNumberFn NumberBuiltin(int32_t id) { return GetRow(FilledTables().numbers, id); }
BuiltinStringFn StringBuiltin(int32_t id) { return GetRow(FilledTables().strings, id); }

// Accepts a null name, which DeprecatedCommandName returns for a number outside the list; the
// message then ends without a name.
void DeprecatedBuiltin(const char* name) {
  ThrowPostException(std::string(
                         "Your post uses a deprecated command, please contact the post department for an "
                         "upgrade; ") +
                     (name ? name : ""));
}

// A linear search is enough, as it runs only when a retired command is executed. Number 4 gives
// "CalcCSP", while 7 is not listed and gives null.
const char* DeprecatedCommandName(int32_t id) {
  for (const Retired& r : kRetiredCommands)
    if (r.id == id) return r.name;
  return nullptr;
}
