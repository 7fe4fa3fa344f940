#pragma once
// The pitch grid of a lathe thread move: which turns of the helix one thread move draws. Passes
// of one thread share a phase (the x at which the first pass began) so that every pass cuts the
// same helix; a rapid between passes marks the next move as a new pass, which starts its phase
// at its own start.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;

// Kept per flow slot (0..31) between thread moves.
struct ThreadState {
  double phaseOrigin = 0;
  TPt3d perPitch{};          // radial change per pitch of the move as given
  TPt3d perPitchMirrored{};  // the same for the move as cut (mirrored for a mirrored slot)
};
ThreadState& SlotThreadState(int32_t slot);

struct ThreadPlan {
  bool asFeed = false;   // axially shorter than the tolerance: cut as a feed move
  double pitch = 0;      // signed like the move's axial length
  int32_t k0 = 0;        // first pitch index
  double start = 0;      // D: the x of the first turn's start on the grid
  int32_t intervals = 0; // pitch intervals drawn
  double turns = 0;      // G: (end x - D) / pitch
  TPt3d startPoint{};    // the move's start (as cut) moved along the helix to x = D
  std::vector<int32_t> sectors;  // per interval: 32, the last trunc((G - j) 32 + 0.5)
};

// Plans thread move T of flow slot `slot` with pitch p; mirrored: the slot cuts below the axis
// (y negated). A slot whose thread-pass-start flag is set takes T's start as its phase origin
// and clears the flag.
ThreadPlan PlanThreadMove(const CFeature& move, double p, int32_t slot, bool mirrored);
