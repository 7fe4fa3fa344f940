#pragma once
// Putting one of our procedures into a hook slot in front of what the slot held: the earlier one
// is kept for what ours does not take. Wiring that runs twice (tests wire again) finds ours
// already there and keeps the earlier one it had, never a loop onto itself.
#include <type_traits>

template <class Fn>
void ChainHook(Fn& slot, std::type_identity_t<Fn> own, std::type_identity_t<Fn>& earlier) {
  if (slot != own) earlier = slot;
  slot = own;
}
