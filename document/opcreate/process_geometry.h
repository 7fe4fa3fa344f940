#pragma once
// The process geometry holder: the boundary shapes a process takes from its own geometry, each
// with the placement record of the operation made for it.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/op_setters.h"

class CPath;
class trPockShapes;
struct trOpInfo;
struct trShape;

class CProcGeo {
 public:
  virtual ~CProcGeo() = default;
  virtual int32_t shape_count() const = 0;
  // Appends shape i's loop to out; false when there is no such shape.
  virtual bool shape_path(int32_t i, CPath& out) = 0;
  virtual ProcessRef shape_placement(int32_t i) const = 0;
  // Non-zero when shape i runs against the direction the generators expect.
  virtual int32_t orientation(int32_t i) = 0;

  // Loads shape i of the geometry as shape i of the set (a default shape is added when the set
  // has fewer), appended to the set's path at the record's level height and marked done. The
  // loop is reversed when (the record's direction flag is clear) equals ((the shape is outer)
  // differs from its done flag): new outer shapes turn when the flag is clear, islands when it
  // is set.
  void LoadShapesAtZ(const trOpInfo& info, trPockShapes& set);
};

// The multi-Z process geometry of a process at one bottom Z: its level regions, each with the
// height it lies at.
class CMultiZProcGeo : public CProcGeo {
 public:
  CMultiZProcGeo(int16_t process, double bottom, bool stock_solid)
      : process_(process), bottom_(bottom), stock_solid_(stock_solid) {}
  // Not built yet: no level region.
  int32_t shape_count() const override;
  bool shape_path(int32_t i, CPath& out) override;
  ProcessRef shape_placement(int32_t i) const override;
  int32_t orientation(int32_t i) override;
  bool has_geometry() const { return shape_count() > 0; }
  double bottom() const { return bottom_; }

  // For every level region i: shape i of the list (added when missing) spans the region's loop
  // appended to path.
  void append_region_paths(std::vector<std::shared_ptr<trShape>>& shapes, CPath& path);

 protected:
  int16_t process_;
  double bottom_;
  bool stock_solid_;
};

// The primary holder of process p's geometry (MakeProcessProcGeo); never null.
std::shared_ptr<CProcGeo> MakeProcessGeometry(int16_t p);
