#pragma once
// The process geometry holder: the boundary shapes a process takes from its own geometry, each
// with the placement record of the operation made for it.
#include <cstdint>
#include <memory>

#include "document/op_setters.h"

class CPath;

class CProcGeo {
 public:
  virtual ~CProcGeo() = default;
  virtual int32_t shape_count() const = 0;
  // Appends shape i's loop to out; false when there is no such shape.
  virtual bool shape_path(int32_t i, CPath& out) = 0;
  virtual ProcessRef shape_placement(int32_t i) const = 0;
  // Non-zero when shape i runs against the direction the generators expect.
  virtual int32_t orientation(int32_t i) = 0;
};

// The holder of process p's geometry. Not built yet: no holder (null), so a process that takes
// its boundaries from its own geometry has none.
std::unique_ptr<CProcGeo> MakeProcessGeometry(int16_t p);
