// The value a number delivers into an expression: the program already loaded is run with the
// expression variable "V" as its destination. A post error fails the test, naming the number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"

namespace posttest {

inline double DeliverLoadedNumber(int32_t id) {
  OpenMathStack(VariableSetDestination{"V", true, false});
  PushPassthroughItem();
  try {
    ProcessFile();
  } catch (const CPostException& e) {
    ADD_FAILURE() << id << ": " << e.message;
  }
  const double v = GetCurFrame()->localVariables["V"];
  ClearCallStack();
  return v;
}

}  // namespace posttest
