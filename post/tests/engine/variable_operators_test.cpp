/*
 * Checks the operators with which post expressions save and recall numbered variables and read and
 * write number maps. The first tests call Evaluate directly. The later ones push operators and
 * operands onto the stacks of the current frame and let ReduceStacks evaluate them, which needs
 * the running frame set up by the second fixture. Stores end in the shared variable and map
 * tables, where the tests look for them.
 */
#include "post/engine/variable_operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "post/definition/post_tables.h"
#include "post/engine/operator_entry_points.h"
#include "post/engine/post_variables.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/run/post_exception.h"

namespace {

using namespace Korvanex::PostEngine;

MathVal V(double x) { return MathVal{x, nullptr}; }

class VariableOperators : public ::testing::Test {
 protected:
  void SetUp() override { ClearPostVariables(); }
  void TearDown() override { ClearPostVariables(); }
  static double Recall(double index) { return RecallVarOperator().Evaluate({V(index)}).value; }
  // A save yields 0 as its own result, not the value it stored.
  static void Save(double index, double value) {
    EXPECT_EQ(SaveVarOperator().Evaluate({V(index), V(value)}).value, 0.0);
  }
};

TEST_F(VariableOperators, AnIndexNamesTheVariableByItsTruncatedDecimalText) {
  struct Case {
    double index;
    const char* name;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The fraction is cut toward zero, so -0.5 gives "0" without a sign. Values beyond the 32-bit
  // range stop at its ends and NaN gives "0"; a plain cast of these to int32_t would be undefined
  // in C++.
  for (const Case& c : {Case{2.9, "2"}, Case{-0.5, "0"}, Case{-2.9, "-2"}, Case{12, "12"}, Case{nan, "0"},
                        Case{3e9, "2147483647"}, Case{-3e9, "-2147483648"}, Case{inf, "2147483647"},
                        Case{-inf, "-2147483648"}, Case{2147483647.5, "2147483647"}})
    EXPECT_EQ(NumberedVariableName(c.index), c.name) << c.index;
}

TEST_F(VariableOperators, SavedValuesAreTheGlobalVariablesOfTheirIndex) {
  Save(2.9, 5);
  EXPECT_EQ(Recall(2), 5.0);
  Save(-0.5, 8);
  EXPECT_EQ(GetGlobalVariable("0"), 8.0);
  EXPECT_EQ(Recall(9), 0.0);
  // The two are "2" and "0", from the indexes 2.9 and -0.5; recalling 9 added none.
  EXPECT_EQ(CountPostNumbers(), 2);  // a recall creates nothing
  Save(7, 1.25);
  EXPECT_EQ(GetGlobalVariable("7"), 1.25);
  SetGlobalVariable("12", 4);
  EXPECT_EQ(Recall(12.7), 4.0);
}

TEST_F(VariableOperators, MapEntriesAreKeptPerNameAndAMissedKeyOfAnExistingMapIsInserted) {
  EXPECT_EQ(GetMapOperator("A").Evaluate({V(1)}).value, 0.0);
  EXPECT_EQ(FindNumberMap("A"), nullptr);
  EXPECT_EQ(SetMapOperator("A").Evaluate({V(1), V(4)}).value, 0.0);
  EXPECT_EQ(GetMapOperator("A").Evaluate({V(2)}).value, 0.0);
  EXPECT_EQ(NumberMapSize("A"), 2);
  EXPECT_EQ(GetMapOperator("A").Evaluate({V(1)}).value, 4.0);
  SetMapOperator("A").Evaluate({V(0.1 + 0.2), V(1)});
  EXPECT_EQ(GetMapOperator("A").Evaluate({V(0.3)}).value, 0.0);
  // The keys are 1, the missed 2, 0.1 + 0.2 and the missed 0.3, which is a different double.
  EXPECT_EQ(NumberMapSize("A"), 4);
  EXPECT_EQ(GetMapOperator("B").Evaluate({V(1)}).value, 0.0);
  EXPECT_EQ(FindNumberMap("B"), nullptr);
}

// The entry points in a running frame.
class VariableEntryPoints : public VariableOperators {
 protected:
  // Installs a definition with one program under key 0, then starts the root segment, so that
  // GetCurFrame has math stacks to push on.
  void SetUp() override {
    VariableOperators::SetUp();
    auto def = std::make_shared<PostProcessor>();
    def->code[0] = ProgSub{0, "", 0, {}, {{204, 0, kRecNumber, 0, 0.0}}};
    PostFormPtr() = def;
    StartRootSegment();
  }
  // Undoes the setup in reverse: the frames go first, then the definition, then the tables.
  void TearDown() override {
    ClearCallStack();
    PostFormPtr().reset();
    VariableOperators::TearDown();
  }
  static PostMathStacks& Stacks() { return *GetCurFrame()->mathStacks; }
};

TEST_F(VariableEntryPoints, AStoreRightAfterANullOutputExpressionLandsOnThatStack) {
  BeginNullOutputExpression();
  PushSaveVarOperator();
  // The store operator joins the stack just opened instead of opening a second one.
  ASSERT_EQ(Stacks().size(), 1u);
  ASSERT_EQ(Stacks().back()->items.size(), 1u);
  // Operands go in order: the index 3 first, then the value 11.
  PushMathOperand(V(3));
  PushMathOperand(V(11));
  ReduceStacks();
  EXPECT_TRUE(Stacks().empty());
  EXPECT_EQ(GetGlobalVariable("3"), 11.0);

  BeginNullOutputExpression();
  PushSetMapOperator("SPEEDS");
  PushMathOperand(V(1));
  PushMathOperand(V(1200));
  ReduceStacks();
  EXPECT_EQ(GetNumberMapValue("SPEEDS", 1), 1200.0);
}

TEST_F(VariableEntryPoints, ReadsDeliverIntoTheEnclosingExpression) {
  SetGlobalVariable("3", 2.5);
  SetNumberMapValue("M", 4, 10);
  // R becomes the sum of two reads. Reducing the recall delivers 2.5 as the first operand, and the
  // outer expression waits. Reducing the map read delivers 10, which completes it: 2.5 + 10 =
  // 12.5.
  BeginVariableSetExpression("R", true, false);
  PushPassthroughItem();
  PushArithmeticOperator(0);
  PushRecallVarOperator();
  PushMathOperand(V(3));
  ReduceStacks();
  PushGetMapOperator("M");
  PushMathOperand(V(4));
  ReduceStacks();
  EXPECT_EQ(GetCurFrame()->localVariables.at("R"), 12.5);
}

TEST_F(VariableEntryPoints, AStoreWithoutAnOpenStackIsAPostErrorAndStoresNothing) {
  // The frame is running but no expression has been begun, so the push itself throws, before any
  // operand could reach a table.
  EXPECT_THROW(PushSaveVarOperator(), CPostException);
  EXPECT_THROW(PushSetMapOperator("A"), CPostException);
  EXPECT_EQ(CountPostNumbers(), 0);
  EXPECT_EQ(FindNumberMap("A"), nullptr);
}

}  // namespace
