#include "post/builtins/setting_booleans.h"

#include <cmath>
#include <string>

#include "geometry/plane_geom.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/logical_tests.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/output/work_offsets.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "services/run_mode.h"

using namespace Korvanex::PostEngine;

namespace {

const FormInfo* Form() {
  const auto& def = PostFormPtr();
  return def ? &def->formInfo : nullptr;
}
PostingFlags& F() { return PostFlags(); }
PostCodeState& S() { return CodeState(); }

// A text of a string built-in, empty while that built-in has no row.
bool StringBuiltinHasText(int32_t id) {
  BuiltinStringFn fn = StringBuiltin(id);
  return fn && !fn().empty();
}

// ---- Posting settings ----
bool B_PostOnePartAllTools() { return PostOnePartAllTools(); }
bool B_PostOneToolAllParts() { return PostOneToolAllParts(); }
bool B_PostWorkFixtureOffsets() { return PostWorkFixtureOffsets(); }
bool B_PostEquallySpacedOffsets() { return PostEquallySpacedOffsets(); }
bool B_PostMultiPartTraverseFullUp() { return PostMultiPartTraverseFullUp(); }
bool B_PostMultiPartTraverseAtCP3() { return PostMultiPartTraverseAtCP3(); }
bool B_MultiPartOutput() { return PostMultiPartCount() > 1; }
bool B_MultiPartUsesOwnOffsets() {
  return !(PostMultiPartCount() > 1 && PostWorkFixtureOffsets() &&
           (PostOnePartAllTools() || PostMultiPartTraverseFullUp()));
}
bool B_LastPartReached() { return S().RepeatIndex >= PostMultiPartCount(); }
bool B_FirstPartCounter() { return S().RepeatIndex == 1; }
bool B_OutputIsMetric() {
  const FormInfo* f = Form();
  return f && f->allowInchMetricCombo && PostOutputIsMetric();
}
bool B_OutputUnitsMatchPart() {
  const FormInfo* f = Form();
  return f && f->allowInchMetricCombo && PostOutputIsMetric() == !PartUnitsInches();
}
// Enough offsets for every operation instance number of every part posted.
bool B_EnoughFixtureOffsets() {
  const int32_t parts = PostRun().lathePart ? 1 : PostMultiPartCount();
  const int32_t needed = (int32_t(HighestWFO()) - int32_t(LowestWFO()) + 1) * parts;
  return int32_t(WFOList().size()) >= needed;
}
bool B_MinimizeLineNumbers() { return PostMinimizeLineNumbers(); }
bool B_OptionalStopAtToolChange() { return PostTCOptionalStops(); }

// ---- Comment options ----
bool B_OutputComments() { return true; }
bool B_OutputPartNameComment() { return OutputPartNameComment(); }
bool B_OutputPartComment() { return OutputPartComment() && StringBuiltinHasText(5); }
bool B_OutputPostNameComment() { return OutputPostNameComment(); }
bool B_OutputPostCodeComment() { return OutputPostCodeComment(); }
bool B_OutputDateTimeComment() {
  // A date would make silent and scripted output differ from run to run.
  if (qvi_GetSilent() != 0 || IsScript()) return false;
  return OutputDateTimeComment();
}
bool B_OutputAbsOrIncComment() { return OutputAbsOrIncComment(); }
bool B_OutputNumPartsComment() { return OutputNumPartsComment(); }
bool B_OutputStartToolComment() { return OutputStartToolComment(); }
bool B_OutputUtilityDataComment() { return OutputUtilityDataComment(); }
bool B_OutputSubComment() { return OutputSubComment(); }
bool B_OutputOpTypeComment() { return OutputOpTypeComment(); }
bool B_OutputOpComment() { return OutputOpComment() && StringBuiltinHasText(16); }
bool B_OutputWorkgroupComment() { return OutputWorkgroupComment() && StringBuiltinHasText(9); }
bool B_OutputToolTypeComment() { return OutputTooTypeComment(); }
bool B_OutputLengthCharComment() { return OutputLengthCharComment(); }
bool B_OutputLengthFeetComment() { return OutputLengthFeetComment(); }
bool B_OutputLengthMetersComment() { return OutputLengthMetersComment(); }

// ---- Text-operation keywords ----
bool B_TextOp4thAxisCW() { return TextOps().axis4 && TextOps().axis4Dir == 0; }
bool B_TextOp4thAxisCCW() { return TextOps().axis4 && TextOps().axis4Dir == 1; }
bool B_TextOp5thAxisCW() { return TextOps().axis5 && TextOps().axis5Dir == 0; }
bool B_TextOp5thAxisCCW() { return TextOps().axis5 && TextOps().axis5Dir == 1; }
bool B_TextOpRotary() { return TextOps().axis4 || TextOps().axis5; }
bool B_TextOpPalletIn() { return TextOps().palletIn; }
bool B_TextOpPalletOut() { return TextOps().palletOut; }
bool B_TextOpNewWFO() { return TextOps().newWfo; }
bool B_TextOpSpringPass() { return TextOps().springPass; }
bool B_OptionalCycle() {
  if (TextOps().optionalCycle && TextOps().optionalCycleValue != 0.0) return true;  // NaN too
  BuiltinBooleanFn b232 = BooleanBuiltin(232);
  return b232 && b232();
}

// ---- Definition options ----
bool B_PostSupportsWrappedArcs() { return Form() && Form()->supportWrappedArcs; }
bool B_PostSupportsExtendedMarkers() { return Form() && Form()->supportExtendedMarkers; }

// ---- Posting flags ----
bool B_FlagCmd693() { return F().flag693; }
bool B_FlagCmd2() { return S().AbsoluteMode; }
bool B_NotFlagCmd952() { return !S().InvertAbsInc; }
bool B_FlagCmd8() { return S().CoolantOn; }
bool B_ModeCmd41Is2() { return S().SpindleState == 2; }
bool B_ModeCmd41Is1() { return S().SpindleState == 1; }
bool B_ModeCmd41Set() { return S().SpindleState != 0; }
bool B_FlagCmd548() { return F().flag548; }
bool B_FlagCmd181() { return S().UserFlag139; }
bool B_FlagCmd183() { return S().UserFlag140; }
bool B_ToolChangeModeIs1() { return S().MotionMode == 1; }
bool B_ToolChangeModeIs0() { return S().MotionMode == 0; }
bool B_CurrentPlaneXY() { return S().CurrentPlane == 1; }
bool B_CurrentPlaneXZ() { return S().CurrentPlane == 2; }
bool B_CurrentPlaneYZ() { return S().CurrentPlane == 3; }
bool B_ModeCmd489() { return F().mode489 == 1; }
bool B_ModeCmd490() { return F().mode489 == 2; }
bool B_FlagCmd530() { return F().flag530; }
bool B_FlagCmd745() { return F().flag745; }
bool B_FlagCmd618() { return F().flag618; }
bool B_FlagCmd683() { return F().flag683; }
bool B_FlagCmd329() { return F().flag329; }
bool B_ModeCmd737IsZero() { return F().mode737 == 0; }
bool B_CounterBelowLimit() { return F().counterListExists && F().counter < F().counterLimit; }
bool B_CounterIsZero() { return F().counter == 0; }
bool B_OffsetNumberChanged() {
  const PostOpInstance& op = CurWhichOp();
  const trPostOperation* r = op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
  return (r ? r->tlOffset : 0) != S().LastToolOffset;
}
bool B_LatheFlowFlag() { return PostRun().lathePart && F().latheFlowFlag; }
bool B_LatheFlowFlag2() { return PostRun().lathePart && F().latheFlowFlag2; }
bool B_InitOptionTurnedOff() { return !F().initOption && F().initOptionBefore; }
bool B_InitOption() { return F().initOption; }
bool B_InitOptionChanged() { return F().initOption != F().initOptionBefore && F().initOption; }

}  // namespace

TextOpKeywords& TextOps() {
  static TextOpKeywords keywords;
  return keywords;
}
void ClearTextOpKeywords() {
  const int32_t axis4Dir = TextOps().axis4Dir, axis5Dir = TextOps().axis5Dir;
  TextOps() = TextOpKeywords{};
  TextOps().axis4Dir = axis4Dir;
  TextOps().axis5Dir = axis5Dir;
}

void RegisterSettingBooleanBuiltins() {
  struct Row {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const Row kRows[] = {
      {26, &B_PostOnePartAllTools},       {48, &B_PostOneToolAllParts},     {27, &B_PostWorkFixtureOffsets},
      {28, &B_PostEquallySpacedOffsets},  {49, &B_PostMultiPartTraverseFullUp}, {50, &B_PostMultiPartTraverseAtCP3},
      {47, &B_MultiPartOutput},           {32, &B_MultiPartUsesOwnOffsets}, {108, &B_LastPartReached},
      {110, &B_FirstPartCounter},         {372, &B_OutputIsMetric},         {373, &B_OutputUnitsMatchPart},
      {71, &B_MinimizeLineNumbers},       {70, &B_OptionalStopAtToolChange},
      {525, &B_EnoughFixtureOffsets},
      {61, &B_OutputComments},            {54, &B_OutputPartNameComment},   {55, &B_OutputPartComment},
      {81, &B_OutputPostNameComment},     {56, &B_OutputPostCodeComment},   {57, &B_OutputDateTimeComment},
      {58, &B_OutputAbsOrIncComment},     {59, &B_OutputNumPartsComment},   {69, &B_OutputStartToolComment},
      {66, &B_OutputUtilityDataComment},  {53, &B_OutputSubComment},        {60, &B_OutputOpTypeComment},
      {80, &B_OutputOpComment},           {62, &B_OutputWorkgroupComment},  {67, &B_OutputToolTypeComment},
      {63, &B_OutputLengthCharComment},   {64, &B_OutputLengthFeetComment}, {65, &B_OutputLengthMetersComment},
      {124, &B_TextOp4thAxisCW},          {125, &B_TextOp4thAxisCCW},       {126, &B_TextOp5thAxisCW},
      {127, &B_TextOp5thAxisCCW},         {123, &B_TextOpRotary},           {136, &B_TextOpPalletIn},
      {137, &B_TextOpPalletOut},          {122, &B_TextOpNewWFO},           {113, &B_TextOpSpringPass},
      {105, &B_OptionalCycle},            {265, &B_PostSupportsWrappedArcs}, {411, &B_PostSupportsExtendedMarkers},
      {360, &B_FlagCmd693},               {228, &B_FlagCmd2},               {419, &B_FlagCmd2},
      {72, &B_NotFlagCmd952},             {263, &B_FlagCmd8},               {296, &B_ModeCmd41Is2},
      {355, &B_ModeCmd41Is1},             {295, &B_ModeCmd41Set},           {298, &B_ModeCmd41Set},
      {261, &B_FlagCmd548},               {139, &B_FlagCmd181},             {140, &B_FlagCmd183},
      {78, &B_ToolChangeModeIs1},         {264, &B_ToolChangeModeIs1},      {79, &B_ToolChangeModeIs0},
      {83, &B_CurrentPlaneXY},            {84, &B_CurrentPlaneXZ},          {85, &B_CurrentPlaneYZ},
      {221, &B_ModeCmd489},               {222, &B_ModeCmd490},             {247, &B_FlagCmd530},
      {427, &B_FlagCmd745},               {347, &B_FlagCmd618},             {359, &B_FlagCmd683},
      {515, &B_FlagCmd329},               {73, &B_ModeCmd737IsZero},        {250, &B_CounterBelowLimit},
      {251, &B_CounterIsZero},            {197, &B_OffsetNumberChanged},    {284, &B_LatheFlowFlag},
      {289, &B_LatheFlowFlag2},           {438, &B_InitOptionTurnedOff},    {439, &B_InitOption},
      {437, &B_InitOptionChanged},
  };
  for (const Row& r : kRows) SetBooleanBuiltin(r.id, r.fn);
}
