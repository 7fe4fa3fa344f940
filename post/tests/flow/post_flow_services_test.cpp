// The flow's answers to the built-ins: an interpolation-set word goes to the axis output only for
// a slot that is linear in the state.
#include "post/flow/post_flow_services.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "post/output/axis_output_info.h"
#include "post/output/post_interp_set.h"

namespace {

// A scripted machine: entering a state fills the interpolation set with that state's slots.
struct Script {
  std::map<int32_t, std::set<int32_t>> linear;  // state -> its linear slots
  std::vector<int32_t> entered;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> words;  // slot, state, force
};
Script gScript;

void EnterScripted(int32_t state) {
  gScript.entered.push_back(state);
  CPostInterpolationSet& set = PostInterpolationSet();
  set.Reset();
  for (int32_t slot : gScript.linear[state]) set.SetSlot(slot, std::make_shared<CPostAxisOutputInfo>());
}

class FlowServices : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetPostFlowHooks();
    gScript = Script{};
    PostFlowHooks hooks;
    hooks.EnterStepState = &EnterScripted;
    hooks.OutputInterpAxis = [](int32_t slot, int32_t state, int32_t force) {
      gScript.words.emplace_back(slot, state, force);
    };
    SetPostFlowHooks(hooks);
  }
  void TearDown() override {
    SetPostFlowHooks(saved_);
    PostInterpolationSet().Reset();
    gScript = Script{};
  }
  PostFlowHooks saved_;
};

}  // namespace

// Slots out of range, empty slots and held ones, in two states: the word goes out exactly where
// the set's own CheckLinear says the slot is linear, and the state is entered first either way.
TEST_F(FlowServices, AnInterpolationWordIsWrittenForALinearSlotOfTheStateOnly) {
  gScript.linear = {{17, {0, 2}}, {16, {1}}};
  const std::map<int32_t, std::set<int32_t>> linear = gScript.linear;
  for (const auto& [state, slots] : linear) {
    for (int32_t slot = -1; slot <= 3; ++slot) {
      SCOPED_TRACE(testing::Message() << "state " << state << " slot " << slot);
      gScript.entered.clear();
      gScript.words.clear();
      PostInterpolationSet().Reset();
      OutputInterpAxis(slot, state, 1);
      ASSERT_FALSE(gScript.entered.empty());
      EXPECT_EQ(gScript.entered.front(), state);
      const bool written = !gScript.words.empty();
      EXPECT_EQ(written, slots.count(slot) != 0);
      EXPECT_EQ(written, PostInterpolationSet().CheckLinear(slot, state));
      if (written) {
        EXPECT_EQ(gScript.words.front(), std::make_tuple(slot, state, 1));
      }
    }
  }
}
