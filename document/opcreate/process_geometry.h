#pragma once
// The process geometry holder: the geometry items a process machines (shapes, slices), each with
// the placement record of the operation made for it. Holders come in pairs (the primary holds
// what the process machines, the secondary wireframe shapes selected beside solid profiles) from
// the builder the process geometry installs; a plain CProcGeo is an empty holder.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/op_setters.h"

class CPath;
class CPathRgn;
class trPockShapes;
struct trOpInfo;
struct trShape;

class CProcGeo {
 public:
  virtual ~CProcGeo() = default;
  // The number of items (0 for the empty holder).
  virtual int32_t shape_count() const { return 0; }
  // Appends shape i's loop to out; false when there is no such shape.
  virtual bool shape_path(int32_t /*i*/, CPath& /*out*/) { return false; }
  virtual ProcessRef shape_placement(int32_t /*i*/) const { return {}; }
  // Non-zero when shape i runs against the direction the generators expect.
  virtual int32_t orientation(int32_t /*i*/) { return 0; }
  // The machining side of item i: 0 or 1 for the two sides of the chain, 2 for none.
  virtual int32_t side(int32_t /*i*/) { return 2; }
  // The start point of item i; false when the item has none.
  virtual bool start_point(int32_t /*i*/, TPt3d& /*point*/) { return false; }

  // Replaces the region's shapes with one shape per item, in item order, every Z set to the
  // region's Z (an item without features gives no shape), then orients them by their nesting.
  CPathRgn& FillRegion(CPathRgn& region);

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

// Builds the two holders of process p, or with p 0 those of the process list as a whole for the
// current selection. Both are reset first; a builder may leave either empty.
using ProcessGeometryBuilder = void (*)(int16_t p, std::shared_ptr<CProcGeo>& primary,
                                        std::shared_ptr<CProcGeo>& secondary);
// Installs the builder (null: none); returns the previous one.
ProcessGeometryBuilder SetProcessGeometryBuilder(ProcessGeometryBuilder builder);
// The two holders of process p (0: the process list); empty holders without a builder.
void BuildProcessGeometry(int16_t p, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>& secondary);
// The sum of the item counts of the process list's two holders.
int32_t CountCurrentProcGeoItems();
// The primary holder of process p; null when the builder leaves it empty or there is none.
std::shared_ptr<CProcGeo> MakeProcessGeometry(int16_t p);
