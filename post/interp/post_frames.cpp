#include "post/interp/post_frames.h"

#include <algorithm>
#include <cctype>

#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_objects.h"

using namespace Korvanex::PostEngine;

std::deque<PostProgFunctionPtr>& CallStack() {
  static std::deque<PostProgFunctionPtr> stack;
  return stack;
}

namespace post_frames_detail {
PostProgFunction* runningFrame = nullptr;
size_t openStacks = 0;
}

namespace {
void KeepRunningFrame() {
  const auto& stack = CallStack();
  post_frames_detail::runningFrame = stack.empty() ? nullptr : stack.back().get();
}
}  // namespace

PostProgFunctionPtr GetCurFrameRef() { return CallStack().empty() ? nullptr : CallStack().back(); }

int32_t GetCallDepth() { return static_cast<int32_t>(CallStack().size()); }

void ClearCallStack() {
  auto& stack = CallStack();
  while (!stack.empty()) {
    stack.pop_back();
    KeepRunningFrame();
  }
  ProgCallstack().clear();
}

void StartRootSegment() {
  ClearCallStack();
  const auto& def = PostFormPtr();
  if (!def || def->code.count(0) == 0) ThrowPostException("Prog does not contain root code segment");
  const ProgSub& root = def->code.at(0);
  auto frame = std::make_shared<PostProgFunction>();
  frame->segment = &root;
  frame->logicStacks = std::make_shared<PostLogicStacks>();
  frame->mathStacks = std::make_shared<PostMathStacks>();
  CallStack().push_back(frame);
  KeepRunningFrame();
  ProgCallstack().push_back(root.name.empty() ? "Root" : root.name);
}

void EnterFrame(const PostProgFunctionPtr& frame) {
  PostProgFunctionPtr caller = GetCurFrameRef();
  CallStack().push_back(frame);
  KeepRunningFrame();
  ProgCallstack().push_back(frame->segment ? frame->segment->name : std::string());
  frame->logicStacks = std::make_shared<PostLogicStacks>();
  const auto& def = PostFormPtr();
  if ((def && def->CompiledOptions.prefixLogicalOperators) || !caller || !caller->mathStacks)
    frame->mathStacks = std::make_shared<PostMathStacks>();
  else
    frame->mathStacks = caller->mathStacks;
}

bool LeaveFrame() {
  if (CallStack().size() <= 1) return false;
  CallStack().pop_back();
  KeepRunningFrame();
  if (!ProgCallstack().empty()) ProgCallstack().pop_back();
  return true;
}

bool SegmentHasArguments(const PostProgFunction* frame) {
  return frame && frame->segment && !frame->segment->arguments.empty();
}

bool AllArgumentsStored(const PostProgFunction* frame) {
  return !SegmentHasArguments(frame) || frame->arguments.size() >= frame->segment->arguments.size();
}

bool ReturnsValue(const PostProgFunction* frame) { return frame && frame->segment && frame->segment->returnType != 0; }

void CollectNextArgument() {
  PostProgFunctionPtr running = GetCurFrameRef();
  if (!running || running->pendingCalls.empty()) return;
  PostProgFunctionPtr pending = running->pendingCalls.back();
  if (AllArgumentsStored(pending.get())) {
    EnterPendingFunction();
    return;
  }
  const ProgSubArgument& arg = pending->segment->arguments[pending->arguments.size()];
  if (arg.argType == kProgSubBoolean) {
    OpenLogicStack(FunctionArgumentDestination{});
    GetCurLogicStack(running.get())->PushItem(kLogicIdentity);
  } else {
    OpenMathStack(FunctionArgumentDestination{});
    PushPassthroughItem();
  }
}

void StoreFunctionArgument(double value) {
  PostProgFunctionPtr running = GetCurFrameRef();
  if (!running || running->pendingCalls.empty()) return;
  PostProgFunctionPtr pending = running->pendingCalls.back();
  if (!pending->segment || pending->arguments.size() >= pending->segment->arguments.size()) return;
  const ProgSubArgument& arg = pending->segment->arguments[pending->arguments.size()];
  std::string key = arg.name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Two declared names that differ only in case map to one key: the count of stored arguments
  // then stays behind the declaration, so the collection stops rather than loop.
  if (!pending->arguments.emplace(key, PostProgArgument{&arg, value}).second) {
    ThrowPostException("Argument " + key + " of segment " + pending->segment->name + " is declared twice");
  }
  CollectNextArgument();
}


void SetFrameRecord(PostProgFunction* frame, int64_t index) {
  if (frame && static_cast<uint64_t>(index) < FrameRecordCount(frame)) frame->recordIndex = static_cast<int32_t>(index);
}

int64_t GetFrameRecordOffset(const PostProgFunction* frame) {
  const ProgCommand* r = GetFrameRecord(frame);
  return r ? r->offset : -1;
}

int32_t PostCallstackDepth() { return static_cast<int32_t>(ProgCallstack().size()); }

std::string PostCallstackItem(int32_t index) {
  const auto& names = ProgCallstack();
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return {};
  return names[static_cast<size_t>(index)];
}
