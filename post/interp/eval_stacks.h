#pragma once
// The evaluation stacks of the running frame. Expressions of the compiled program arrive in
// prefix order: an operator record opens an item, the records after it supply its operands.
// After every record the open stacks are settled: complete items fold into the item below, and
// a stack whose one item is complete is popped and handed to its destination.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PostProgFunction;

// The axis a value of an expression belongs to, so that it can be output as that axis later.
struct MathAxisInfo {
  std::string axisName;
  int32_t stepperState = -1;
  uint32_t flags = 0;  // the axis value's conversion flags
  // The rest of the axis value's context: the conversions it is exempt from and its flags.
  uint32_t skipFlags = 0;
  bool incremental = false, subtractPassShift = false, startFrame = false, negativeDirection = false,
       noRounding = false;
};

struct MathVal {
  double value = 0.0;
  std::shared_ptr<const MathAxisInfo> axis;  // empty for a plain number
};

class PostMathOperator {
 public:
  virtual ~PostMathOperator() = default;
  virtual int NumOperands() const { return 2; }
  virtual MathVal Evaluate(const std::vector<MathVal>& operands) const = 0;
};
using PostMathOperatorPtr = std::shared_ptr<const PostMathOperator>;

// Hands its one operand on, axis information included.
class PassthroughOperator : public PostMathOperator {
 public:
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;
};

struct PostMathItem {
  PostMathOperatorPtr op;
  std::vector<MathVal> operands;
  bool IsComplete() const;
  MathVal Evaluate() const;
};

enum PostLogicalOperator : int32_t { kLogicNot = 0, kLogicAnd = 1, kLogicOr = 2, kLogicIdentity = 3 };

struct PostLogicItem {
  int32_t op = kLogicIdentity;
  uint32_t operands = 0;  // bit i: operand i
  int32_t count = 0;      // operands received
  int32_t jumpTarget = 0;
  bool resolved = false;
  int NumOperands() const { return (op == kLogicNot || op == kLogicIdentity) ? 1 : 2; }
  // Raises "Read of second logical parameter when argument is already resolved".
  void AddOperand(bool b);
  bool IsComplete() const { return count >= NumOperands() || resolved; }
  bool Evaluate() const;
  bool Operand(int i) const { return (operands >> i) & 1u; }
};

struct CallingCommand {
  int32_t id = -1;
  bool isFunction = false;
};

class PostMathStack {
 public:
  using Destination = std::function<void(PostMathStack&)>;
  explicit PostMathStack(Destination destination) : destination(std::move(destination)) {}
  // Records the running record as the calling command at the first item of an empty stack.
  void PushItem(PostMathOperatorPtr op);
  void AddOperand(const MathVal& value);
  bool Reduce();
  void Deliver();
  MathVal PopResult();
  CallingCommand GetCallingCommand() const { return callingCommand; }

  std::deque<PostMathItem> items;
  Destination destination;
  CallingCommand callingCommand;
};

class PostLogicStack {
 public:
  using Destination = std::function<void(PostLogicStack&)>;
  explicit PostLogicStack(Destination destination) : destination(std::move(destination)) {}
  // The item's jump target is the running record's jumpLocation.
  void PushItem(int32_t op);
  // A resolved top item moves the running frame to its jump target minus 1.
  void AddOperand(bool b);
  bool Reduce();
  void Deliver();
  bool PopResult();

  Destination destination;
  std::deque<PostLogicItem> items;
};

PostMathStack* GetCurMathStack(PostProgFunction* frame);
PostLogicStack* GetCurLogicStack(PostProgFunction* frame);
void OpenMathStack(PostMathStack::Destination destination);
void OpenLogicStack(PostLogicStack::Destination destination);
bool IsNumberExprOpen();
void PushMathOperand(const MathVal& value);
void PushPassthroughItem();
// Opens a stack that prints its number in the calling command's format.
void OpenNumberOutputStack();
// Without any math stack on the running frame (with or without items): a number output stack
// with a pass-through item, so an operator outside an expression prints its result.
void BeginNumberOutput();

// Settles the running frame's math stacks, then its logic stacks.
void ReduceStacks();
bool ReduceMathStacks();
bool ReduceLogicStacks();
