#pragma once
// Execution frames of the compiled post program: one frame per running code segment, the call
// stack of frames (root first, running frame last) and, beside it, the stack of segment names
// (ProgCallstack, post/run/post_run_objects.h). A called segment waits in its caller's pending
// calls until its arguments are collected, then is entered on top of the call stack.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "post/definition/post_tables.h"

class PostLogicStack;
class PostMathStack;

namespace post_frames_detail {
// The stacks open in all frames together. The record loop asks after every record whether the
// running frame has one open; while this is 0 none has, which it tells without the frame.
extern size_t openStacks;
}
// A frame's stacks of one kind, innermost last. Every change goes through these members, which
// keep the count of all open stacks exact (a frame dropped with stacks still open takes them
// off it as well).
template <class Stack>
class OpenStacks {
 public:
  OpenStacks() = default;
  OpenStacks(const OpenStacks&) = delete;
  OpenStacks& operator=(const OpenStacks&) = delete;
  ~OpenStacks() { post_frames_detail::openStacks -= stacks_.size(); }
  bool empty() const { return stacks_.empty(); }
  size_t size() const { return stacks_.size(); }
  const std::shared_ptr<Stack>& back() const { return stacks_.back(); }
  void push_back(std::shared_ptr<Stack> stack) {
    stacks_.push_back(std::move(stack));
    ++post_frames_detail::openStacks;
  }
  void pop_back() {
    stacks_.pop_back();
    --post_frames_detail::openStacks;
  }
  void clear() {
    post_frames_detail::openStacks -= stacks_.size();
    stacks_.clear();
  }

 private:
  std::deque<std::shared_ptr<Stack>> stacks_;
};
using PostLogicStacks = OpenStacks<PostLogicStack>;
using PostMathStacks = OpenStacks<PostMathStack>;

namespace post_frames_detail {
// What a frame reports as its record before it runs one.
inline constexpr Korvanex::PostEngine::ProgCommand kNoRecord{-1, 0, Korvanex::PostEngine::kRecNone, 0, 0.0};
}

struct PostProgArgument {
  const Korvanex::PostEngine::ProgSubArgument* argument = nullptr;
  double value = 0.0;
};

struct PostProgFunction {
  const Korvanex::PostEngine::ProgSub* segment = nullptr;  // owned by the loaded definition
  int32_t recordIndex = -1;                                // -1 before the first record
  std::map<std::string, PostProgArgument> arguments;       // by upper-case name
  std::deque<std::shared_ptr<PostProgFunction>> pendingCalls;  // back: collecting now
  std::map<std::string, double> localVariables;
  std::map<std::string, bool> localFlags;
  double returnValue = 0.0;
  std::shared_ptr<PostLogicStacks> logicStacks;
  std::shared_ptr<PostMathStacks> mathStacks;  // may be shared with the caller
  // The record being executed, where the segment keeps it: a run never changes the records of
  // its definition (only the loader and the converter write them, before the run), and the call
  // stack is cleared before the definition goes. A record of type kRecNone until the first one.
  const Korvanex::PostEngine::ProgCommand* currentRecord = &post_frames_detail::kNoRecord;
  // Where a failed test skips to from each record of the segment, once the frame has skipped
  // often enough to keep them (post/builtins/logical_tests.cpp): a loop's tests skip the same
  // blocks at every pass. A segment's records stay as they are while a frame runs them.
  uint32_t skipWalks = 0;
  std::vector<int32_t> skipTargets;  // empty until kept; -1 for a record not yet skipped from
};
using PostProgFunctionPtr = std::shared_ptr<PostProgFunction>;

// Changed only by the frame functions below, which keep the running frame's pointer with it.
std::deque<PostProgFunctionPtr>& CallStack();
namespace post_frames_detail {
extern PostProgFunction* runningFrame;
}
// The running frame; null while the call stack is empty. Every record asks it several times,
// so it is kept rather than read off the stack.
inline PostProgFunction* GetCurFrame() { return post_frames_detail::runningFrame; }
// The running frame, or empty when the call stack is empty.
PostProgFunctionPtr GetCurFrameRef();
int32_t GetCallDepth();

// Empties the call stack and the name stack, then enters a frame for segment 0 of the loaded
// definition (named "Root" when unnamed) with fresh stacks. Raises "Prog does not contain root
// code segment" without a segment 0 (or without a definition).
void StartRootSegment();
void ClearCallStack();
// Pushes the frame and its segment's name; fresh logic stacks; fresh math stacks when the post
// was compiled with prefix logic, else those of the frame that ran before.
void EnterFrame(const PostProgFunctionPtr& frame);
// Pops the running frame and its name; false (nothing changed) for the bottom frame.
bool LeaveFrame();

// ---- Segment calls ----
bool SegmentHasArguments(const PostProgFunction* frame);
// No declared argument, or as many stored as declared.
bool AllArgumentsStored(const PostProgFunction* frame);
bool ReturnsValue(const PostProgFunction* frame);
// For the running frame's last pending call: enters it when its arguments are all stored,
// otherwise opens the expression of its next argument (a math stack with a pass-through item,
// or a logic stack with an identity item for a boolean argument).
void CollectNextArgument();
// Stores the value as the next argument of the last pending call (under the argument's
// upper-case name; an entry already there stays), then collects on. Nothing without a
// pending call.
void StoreFunctionArgument(double value);

// The number of records of the frame's segment (0 without one).
inline size_t FrameRecordCount(const PostProgFunction* frame) {
  return frame && frame->segment ? frame->segment->commands.size() : 0;
}
// The record at the frame's index, or null outside the segment. Inline with the one below:
// every record step takes both.
inline const Korvanex::PostEngine::ProgCommand* GetFrameRecord(const PostProgFunction* frame) {
  if (!frame || frame->recordIndex < 0 || static_cast<size_t>(frame->recordIndex) >= FrameRecordCount(frame))
    return nullptr;
  return &frame->segment->commands[static_cast<size_t>(frame->recordIndex)];
}
// Index + 1; whether the new index is at most the record count.
inline bool AdvanceFrame(PostProgFunction* frame) {
  if (!frame) return false;
  ++frame->recordIndex;
  return static_cast<int64_t>(frame->recordIndex) <= static_cast<int64_t>(FrameRecordCount(frame));
}
// Sets the index only when it lies inside the segment (compared unsigned).
void SetFrameRecord(PostProgFunction* frame, int64_t index);
// The offset of the frame's current record, -1 without one.
int64_t GetFrameRecordOffset(const PostProgFunction* frame);

// The segment names of the call stack as the post debugger reads them: the depth, and the name
// of segment `index` (root 0), empty for an index outside the stack.
int32_t PostCallstackDepth();
std::string PostCallstackItem(int32_t index);
