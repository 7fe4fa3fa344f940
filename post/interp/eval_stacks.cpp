#include "post/interp/eval_stacks.h"

#include "post/interp/destinations.h"
#include "post/interp/post_frames.h"
#include "post/run/post_exception.h"

using namespace Korvanex::PostEngine;

namespace {

// The opening commands always push an item in the record that opens a stack.
void NeedItems(bool empty) {
  if (empty) ThrowPostException("Expression stack settled without an item");
}

const ProgCommand* RunningRecord() {
  PostProgFunction* f = GetCurFrame();
  return f ? f->currentRecord : nullptr;
}

}  // namespace

MathVal PassthroughOperator::Evaluate(const std::vector<MathVal>& operands) const {
  return operands.empty() ? MathVal{} : operands.front();
}

bool PostMathItem::IsComplete() const {
  return op && static_cast<int32_t>(operands.size()) >= op->NumOperands();
}

MathVal PostMathItem::Evaluate() const { return op->Evaluate(operands); }

void PostLogicItem::AddOperand(bool b) {
  if (count < 32 && b) operands |= (1u << count);
  ++count;
  if (NumOperands() > 1 && count == 1 && op == (b ? kLogicOr : kLogicAnd)) resolved = true;
  if (resolved && count > 1) ThrowPostException("Read of second logical parameter when argument is already resolved");
}

bool PostLogicItem::Evaluate() const {
  switch (op) {
    case kLogicNot: return !Operand(0);
    case kLogicAnd: return resolved ? false : (Operand(0) && Operand(1));
    case kLogicOr: return resolved ? true : (Operand(0) || Operand(1));
    default: return Operand(0);
  }
}

void PostMathStack::PushItem(PostMathOperatorPtr op) {
  items.push_back({std::move(op), {}});
  if (callingCommand.id == -1) {
    if (const ProgCommand* r = RunningRecord()) {
      callingCommand.id = r->command;
      callingCommand.isFunction = r->type == kRecFunction;
    }
  }
}

void PostMathStack::AddOperand(const MathVal& value) {
  NeedItems(items.empty());
  items.back().operands.push_back(value);
}

bool PostMathStack::Reduce() {
  NeedItems(items.empty());
  for (;;) {
    if (!items.back().IsComplete()) return false;
    if (items.size() == 1) return true;
    const MathVal result = items.back().Evaluate();
    items.pop_back();
    AddOperand(result);
  }
}

void PostMathStack::Deliver() {
  if (Reduce()) destination(*this);
}

MathVal PostMathStack::PopResult() {
  NeedItems(items.empty());
  const MathVal result = items.back().Evaluate();
  items.pop_back();
  if (items.empty()) callingCommand.id = -1;
  return result;
}

void PostLogicStack::PushItem(int32_t op) {
  PostLogicItem item;
  item.op = op;
  if (const ProgCommand* r = RunningRecord()) item.jumpTarget = static_cast<int32_t>(r->jumpLocation);
  items.push_back(item);
}

void PostLogicStack::AddOperand(bool b) {
  NeedItems(items.empty());
  PostLogicItem& top = items.back();
  top.AddOperand(b);
  // The record loop advances first, so execution resumes at the jump target.
  if (top.resolved) SetFrameRecord(GetCurFrame(), static_cast<int64_t>(top.jumpTarget) - 1);
}

bool PostLogicStack::Reduce() {
  NeedItems(items.empty());
  for (;;) {
    if (!items.back().IsComplete()) return false;
    if (items.size() == 1) return true;
    const bool result = items.back().Evaluate();
    items.pop_back();
    AddOperand(result);
  }
}

void PostLogicStack::Deliver() {
  if (Reduce()) destination(*this);
}

bool PostLogicStack::PopResult() {
  NeedItems(items.empty());
  const bool result = items.back().Evaluate();
  items.pop_back();
  return result;
}

PostMathStack* GetCurMathStack(PostProgFunction* frame) {
  return frame && frame->mathStacks && !frame->mathStacks->empty() ? frame->mathStacks->back().get() : nullptr;
}

PostLogicStack* GetCurLogicStack(PostProgFunction* frame) {
  return frame && frame->logicStacks && !frame->logicStacks->empty() ? frame->logicStacks->back().get() : nullptr;
}

void OpenMathStack(PostMathStack::Destination destination) {
  PostProgFunction* frame = GetCurFrame();
  if (!frame->mathStacks) frame->mathStacks = std::make_shared<PostMathStacks>();
  frame->mathStacks->push_back(std::make_shared<PostMathStack>(std::move(destination)));
}

void OpenLogicStack(PostLogicStack::Destination destination) {
  PostProgFunction* frame = GetCurFrame();
  if (!frame->logicStacks) frame->logicStacks = std::make_shared<PostLogicStacks>();
  frame->logicStacks->push_back(std::make_shared<PostLogicStack>(std::move(destination)));
}

bool IsNumberExprOpen() {
  PostMathStack* s = GetCurMathStack(GetCurFrame());
  return s && !s->items.empty();
}

void PushMathOperand(const MathVal& value) {
  PostMathStack* s = GetCurMathStack(GetCurFrame());
  if (!s) ThrowPostException("Number given outside of an expression");
  s->AddOperand(value);
}

void PushPassthroughItem() {
  PostMathStack* s = GetCurMathStack(GetCurFrame());
  if (!s) ThrowPostException("Number given outside of an expression");
  s->PushItem(std::make_shared<PassthroughOperator>());
}

void OpenNumberOutputStack() { OpenMathStack(NumberOutputDestination{}); }

void BeginNumberOutput() {
  PostProgFunction* frame = GetCurFrame();
  if (frame->mathStacks && !frame->mathStacks->empty()) return;
  OpenNumberOutputStack();
  PushPassthroughItem();
}

bool ReduceMathStacks() {
  // Most records leave no stack open: that is seen without taking a hold on the frame.
  if (const PostProgFunction* f = GetCurFrame(); !f || !f->mathStacks || f->mathStacks->empty()) return false;
  PostProgFunctionPtr frame = GetCurFrameRef();
  if (!frame || !frame->mathStacks || frame->mathStacks->empty()) return false;
  std::shared_ptr<PostMathStack> top = frame->mathStacks->back();
  if (!top->Reduce()) return false;
  frame->mathStacks->pop_back();
  top->Deliver();
  return true;
}

bool ReduceLogicStacks() {
  if (const PostProgFunction* f = GetCurFrame(); !f || !f->logicStacks || f->logicStacks->empty()) return false;
  PostProgFunctionPtr frame = GetCurFrameRef();
  if (!frame || !frame->logicStacks || frame->logicStacks->empty()) return false;
  std::shared_ptr<PostLogicStack> top = frame->logicStacks->back();
  if (!top->Reduce()) return false;
  frame->logicStacks->pop_back();
  top->Deliver();
  return true;
}

void ReduceStacks() {
  while (ReduceMathStacks()) {
  }
  while (ReduceLogicStacks()) {
  }
}
