#pragma once
// The link chain test: from a feature of a ring, down through the source references of its moves
// in air, to a ring that has none.
#include <cstdint>

class trPockShapes;

// The chain from feature f of shape holds over steps levels. A shape without a move in air
// holds at once. Strict: every feature on the way must be a move in air; a move of another class
// or a non-motion feature fails. Not strict: in a mixed-wall shape (wall class 3) with two or
// more steps left the reference is followed whatever the move's class; on the last step a move
// in air of a plain-walled shape (wall class 2) fails. A move without source reference fails.
// After steps levels taken along moves in air the chain holds.
bool FollowLinkChainOf(int32_t f, int32_t shape, int32_t steps, trPockShapes& set, bool strict);

struct LinkChainRecord {
  double value = 0;
  int32_t index = -1;  // the feature the chain starts from
  uint8_t flag = 0;
};

// True when the record's flag is clear, threshold exceeds its value and the chain (not strict)
// holds from its feature.
bool LinkChainTest(const LinkChainRecord& record, double threshold, int32_t shape, int32_t steps,
                   trPockShapes& set);
