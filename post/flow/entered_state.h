#pragma once
// The step state the axis output model was last set to, read at every value the post takes:
// kept apart so that the value types read it inline without the step states' own header.
#include <cstdint>

namespace post_step_states_detail {
// The state the axis output model was last set to (kNoStepState for none).
extern int32_t entered;
}  // namespace post_step_states_detail

inline int32_t EnteredStepState() { return post_step_states_detail::entered; }
