#pragma once
// The repeat loops of the operation the post works on: by rotation, by origin (the pass-2
// feature loop) and by depth, their shared state and the order in which they may nest (a
// repeat loop inside an origin loop, both inside a rotation loop, never the other way).
#include <cstdint>

struct PostLoopState {
  uint8_t inRotationLoop = 0;
  uint8_t inPass2FeatLoop = 0;
  uint8_t inRepeatLoop = 0;
  int32_t rotationIndex = 0;
  int32_t originIndex = 0;
  int32_t depthIndex = 0;
};

PostLoopState& GetPostLoopState();
bool InAnyPostLoop(const PostLoopState& s);
void ClearPostLoopState();

// The repeat counts of an operation (at least 1 each; a lathe operation has one rotation).
int32_t OpRotationCount(int16_t op);
int32_t OpOriginCount(int16_t op);
int32_t OpDepthRepeatCount(int16_t op);
// The repeat counts of the operation the post works on.
int32_t PostOpRotationCount();
int32_t PostOpOriginCount();
int32_t PostOpDepthRepeatCount();

// The loop starts; each raises a post error when the loops would nest the wrong way.
void EachRotation();
void EachFeatPass2();
void EachRep();
// True when the loop runs again; false ends it (also at once while the break flag is set).
bool NextRotation();
bool NextFeatPass2();
bool NextRep();

// Fills the flow hooks' repeat-loop entries (`OpenRepeatLoop`, `NextRepeatStep`).
void InstallRepeatLoopHooks();
