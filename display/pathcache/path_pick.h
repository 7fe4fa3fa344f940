#pragma once
// The toolpath pick's side of the drawing: while a pick runs, the display cache's elements hand
// their points to it instead of drawing them, tell it which operation and feature they stand
// for, and stop as soon as it is satisfied. The pick itself belongs to the geometry window's
// tools; until one is installed no pick runs and every element draws.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;

class ToolpathPick {
 public:
  virtual ~ToolpathPick() = default;
  // A point (segment false) or the segment from `a` to `b`, in the storage CS.
  virtual void TestPoint(const TPt3d& a, const TPt3d& b, bool segment) = 0;
  virtual void SetFeature(const CFeature& f) = 0;
  virtual void SetOp(int16_t op) = 0;
  virtual bool Satisfied() const = 0;
};

// Installs the running pick (null ends it).
void SetToolpathPick(ToolpathPick* pick);
bool IsPicking();
void PickTestPoint(const TPt3d& a, const TPt3d& b, bool segment);
void SetPickFeature(const CFeature& f);
void SetPickOp(int16_t op);
// False while no pick runs.
bool PickSatisfied();
