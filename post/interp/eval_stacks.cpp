#include "post/interp/eval_stacks.h"

void ReduceStacks() {}
