#pragma once
// Starts and visit order between offset levels: where the tool enters each region and through
// which parent, the order in which the rings below a region are met along its loop, which islands
// can be reached from above and the links made for those that cannot, and the rings below a
// Fewest Offsets region re-linked straight to the first ring.
#include <cstdint>

#include "platform/vecmat.h"

class trPockShapes;
struct trOpInfo;

// Visit numbers: 0 not numbered; a region whose parent is numbered on its behalf holds this one
// until its own number comes.
inline constexpr int32_t kVisitOnBehalf = 20000;

// Makes feature a at point p the start of region i (from level b) and propagates starts to the
// regions that have none. Always 0.
int32_t ChooseTransition(int32_t i, trPockShapes& set, int32_t a, const TPt3d& p, int32_t b);
// Numbers a, then its chosen parents up to the first ring.
void NumberRegionsUpward(int32_t a, trPockShapes& set, int32_t& counter);
// Numbers the region, then its unnumbered children in the order their transition points are met
// along its loop from its start.
void NumberRegionsAlongLoop(int32_t r, trPockShapes& set, int32_t& counter);
// Whether island i of level n (negative: its own) can be reached from above; memoised in its
// reach state (0 reachable, 1 not, 2 not decided, 3 being decided).
bool RegionReachable(int32_t i, int32_t n, trPockShapes& set);
// Links region i to the first unreachable region of level n that a link reaches.
bool LinkFirstUnreachable(int32_t i, int32_t n, trPockShapes& set, const trOpInfo& info);
// From the last level up to level 1: decides reachability and links the unreachable regions.
void LinkUnreachableRegions(trPockShapes& set, const trOpInfo& info);
// The rings between a Fewest Offsets region and the first ring are marked done, and the region's
// children are linked to the first-ring regions they were offset from.
void RelinkFewestOffsetChildren(trPockShapes& set);
