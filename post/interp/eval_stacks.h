#pragma once
// Evaluation of the expression stacks of the running frame. The stacks themselves come with the
// evaluation subsystem; until then no expression is ever open, so there is nothing to reduce.

// Evaluates every complete math stack, then every complete logic stack, of the running frame.
void ReduceStacks();
