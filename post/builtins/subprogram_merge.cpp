#include "post/builtins/subprogram_merge.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/line_end.h"
#include "post/builtins/load_feature.h"
#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/output_mode.h"
#include "post/output/post_output.h"

using namespace Korvanex::PostEngine;

namespace {

// The built-ins the direct commands stand for, through the tables: a family not built yet
// answers as a number without a row does.
bool Test(int32_t id) {
  const BuiltinBooleanFn fn = BooleanBuiltin(id);
  return fn && fn();
}
void Run(int32_t id) {
  if (const BuiltinCommandFn fn = CommandBuiltin(id)) fn();
}

// An integer literal; 0 (text that is no number, or "0") names a post variable instead.
int32_t IntegerLiteral() {
  const std::string text = GetRequiredLiteral();
  int32_t v = std::atoi(text.c_str());
  if (v == 0) v = static_cast<int32_t>(GetGlobalVariable(text));
  return v;
}

void C_NewFileForFlowOn() {
  if (const auto& def = PostFormPtr()) def->formInfo.outputFileInfo.newFileForInputFlow = true;
}
void C_NewFileForFlowOff() {
  if (const auto& def = PostFormPtr()) def->formInfo.outputFileInfo.newFileForInputFlow = false;
}
void C_SuppressLinesOn() { LineEnd().suppressLines = true; }
void C_SuppressLinesOff() { LineEnd().suppressLines = false; }

// Command 902: rapid-like steps take the rapid code, 3-D arcs the linear code, arcs in the
// current plane the arc code of their direction.
void C_MotionCodeForMove() {
  if (Test(10))
    Run(128);
  else if (Test(8))
    Run(314);
  else if (Test(11))
    Run(Test(12) ? 385 : 386);
}

void AddRawByte(unsigned char c) {
  const char text[2] = {static_cast<char>(c), '\0'};
  Add(text, true);
}
void C_RawGreaterThan() { AddRawByte('>'); }
void C_RawByteB3() { AddRawByte(0xB3); }
void C_RawLessThan() { AddRawByte('<'); }
void C_RawByteB2() { AddRawByte(0xB2); }

// Command 913: an axis the output does not know writes nothing.
void C_AxisLabel() {
  const std::string name = GetRequiredLiteralUpper();
  const PostAxisOutputPtr axis = FindAxisOutputByName(name);
  if (!axis) return;
  const PostCodeState& code = CodeState();
  const std::string& label = !code.AbsoluteMode ? axis->labels.feedInc
                             : code.MotionMode == 1 ? axis->labels.rapid
                                                    : axis->labels.feed;
  Add(label, false);
}

// Command 731: the tool number of the working operation's post record, written as command 25
// writes it.
void C_ToolNumberOfPostOp() { Run(25); }

// Command 926: number 475 run into an expression whose value is dropped; what stays is its
// effect (the step's feed becomes the last feed value).
void C_UpdateFeed() {
  const BuiltinNumberFn fn = NumberBuiltin(475);
  if (!fn) return;
  OpenMathStack(NullOutputDestination{});
  PushPassthroughItem();
  fn();
  ReduceStacks();
}

// Command 946: the feature load of command 401, always with two coordinates.
void C_LoadFeat2D() {
  OpenMathStack(NullOutputDestination{});
  GetCurMathStack(GetCurFrame())->PushItem(std::make_shared<LoadFeatOperator>(true));
}

}  // namespace

std::string SubprogramTargetName(int32_t fileNumber) {
  const PostOutputFileStack& files = PostFiles();
  if (fileNumber == 1) return files.MainName();
  return files.SiblingName("-Flow" + std::to_string(fileNumber));
}

void C_MergeSubprogramFiles() {
  PostOutputFileStack& files = PostFiles();
  std::vector<PostOutputFilePtr> subs = files.subprogramFiles;
  if (subs.empty()) return;
  std::stable_sort(subs.begin(), subs.end(), [](const PostOutputFilePtr& a, const PostOutputFilePtr& b) {
    const SubprogramFileKeys& x = a->subKeys;
    const SubprogramFileKeys& y = b->subKeys;
    return std::tie(x.fileNumber, x.orderKey, x.syncIndex, x.time, x.openingIndex) <
           std::tie(y.fileNumber, y.orderKey, y.syncIndex, y.time, y.openingIndex);
  });
  // The pending line belongs to the file being written now; NewMain's close ends it there.
  for (const PostOutputFilePtr& sub : subs) {
    files.NewMain(SubprogramTargetName(sub->subKeys.fileNumber));
    files.current->Append(*sub);
  }
  for (const PostOutputFilePtr& f : files.files) f->Close();
  for (const PostOutputFilePtr& f : subs) f->Close();
  // Merged files leave every list of the stack, so that no later merge appends them again; a
  // temporary one is deleted with its last reference.
  auto merged = [&](const PostOutputFilePtr& f) { return std::find(subs.begin(), subs.end(), f) != subs.end(); };
  std::erase_if(files.tempSubs, merged);
  std::erase_if(files.namedSubs, merged);
  std::erase_if(files.subStack, merged);
  files.subprogramFiles.clear();
}

void C_SetOutputFlowLiteral() {
  if (const int32_t v = IntegerLiteral(); v != 0) NextSubprogramKeys().orderKey = v;
}

void C_SetSubprogramFileNumber() {
  if (const int32_t v = IntegerLiteral(); v != 0) NextSubprogramKeys().fileNumber = v;
}

void RegisterSubprogramMergeBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static constexpr Row kRows[] = {
      {726, &C_MergeSubprogramFiles}, {725, &C_SetOutputFlowLiteral}, {782, &C_SetSubprogramFileNumber},
      {778, &C_NewFileForFlowOn},     {779, &C_NewFileForFlowOff},    {708, &C_SuppressLinesOn},
      {709, &C_SuppressLinesOff},     {902, &C_MotionCodeForMove},    {903, &C_RawGreaterThan},
      {904, &C_RawByteB3},            {905, &C_RawLessThan},          {906, &C_RawByteB2},
      {913, &C_AxisLabel},            {731, &C_ToolNumberOfPostOp},   {926, &C_UpdateFeed},
      {946, &C_LoadFeat2D},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
