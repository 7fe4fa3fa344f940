#pragma once
// The holder of the wireframe shapes a process machines: chains of entities built from the
// current selection (or copied from the current shape list), each with its machining side, its
// path in the current path coordinate system and its start point; optionally an outer square
// last, so that a pocket clears everything outside its boundaries.
#include <cstdint>
#include <memory>

#include "document/opcreate/process_geometry.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/stored_path.h"

struct SelShapesOptions {
  int32_t closedOnly = 1;     // 1: only closed chains become shapes
  int32_t fromSelection = 1;  // 1: built from the current selection; else the current shape list
  int32_t noOuterSquare = 1;  // 0: an outer square is added after the shapes
  double tolerance = 0;       // of the resegmenting of shape paths
};

class CSelShapesProcGeo : public CProcGeo {
 public:
  explicit CSelShapesProcGeo(const SelShapesOptions& options);
  ~CSelShapesProcGeo() override;
  CSelShapesProcGeo(const CSelShapesProcGeo&) = delete;
  CSelShapesProcGeo& operator=(const CSelShapesProcGeo&) = delete;

  int32_t shape_count() const override { return count_; }
  // Appends the item's features: a shape through the shape traversal in the current path CS,
  // resegmented; the outer square as built.
  bool shape_path(int32_t i, CPath& out) override;
  ProcessRef shape_placement(int32_t i) const override;
  int32_t orientation(int32_t) override { return 0; }

  // 0 for the outer square, else the shape record's side code.
  int32_t side(int32_t i) const;
  // The item's start point in the current path CS.
  bool start_point(int32_t i, TPt3d& out);
  // Shape record i (not the outer square); null outside.
  const trShapeRec* record(int32_t i) const;
  bool has_outer_square() const { return square_; }

 private:
  bool is_square(int32_t i) const { return square_ && i == count_ - 1; }

  SelShapesOptions options_;
  int32_t count_ = 0;
  std::vector<trShapeRec> records_;
  CPath squarePath_;
  bool square_ = false;
};

// The shape list the shape-selection tool keeps (null: none); what a holder built "from the
// current shape list" copies. Set by that tool.
void SetCurrentShapeList(Handle list);
Handle GetCurrentShapeList();

// The two holders of a process (primary, secondary), by its machine type and kind; a holder
// without geometry is an empty one. Mill contour and pocket processes get their shape holders;
// slices and markers have no holder here yet, so they never give items.
void MakeProcessProcGeo(int16_t p, std::shared_ptr<CProcGeo>& primary,
                        std::shared_ptr<CProcGeo>& secondary);
void MakeContourProcGeo(double tolerance, std::shared_ptr<CProcGeo>& primary,
                        std::shared_ptr<CProcGeo>& secondary);
void MakePocketProcGeo(bool outerSquare, double tolerance, std::shared_ptr<CProcGeo>& primary,
                       std::shared_ptr<CProcGeo>& secondary);
// The items of the contouring holders built at the part machining tolerance.
int32_t CountContourProcGeoItems();
