#pragma once
// Combining the selected shapes of the workgroup into new geometry: union, difference and
// intersection of the shapes, or keeping the parts of every shape inside or outside one target
// shape, or splitting every shape where the target crosses it.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/shapeops/input_shape.h"

// Operation codes of the command.
enum : int32_t {
  kCombineUnion = 0,
  kCombineDifference = 1,
  kCombineIntersection = 2,
  kCombineKeepInside = 3,
  kCombineKeepOutside = 4,
  kCombineSplit = 5,
};

using InputShapeList = std::vector<std::shared_ptr<InputShape>>;

// The running result of a union, difference or intersection, all shapes in one CS.
class ShapeCombiner {
 public:
  ShapeCombiner(int32_t op, InputShape& first);
  void add(InputShape& shape);
  bool is_empty();
  // Writes the regions' loops and the crossing points as geometry in cs.
  void make_geometry(int16_t cs);

  CPathRgn& region() { return region_; }
  CPath* points() { return points_.get(); }

 private:
  int32_t op_;
  CPathRgn region_;
  std::shared_ptr<CPath> points_;  // POINT elements; intersection only
};

// The selected shapes, built in the current CS; false when there is none.
bool CollectSelectedShapes(std::vector<trShapeRec>& out);
// Whether the menu item of the code can run on the collected shapes.
bool CanCombineShapes(int32_t code, const std::vector<trShapeRec>& shapes);
// 0 done (also when nothing resulted); -1 fewer than two selected shapes; -2 fewer than two
// usable shapes for a union, difference or intersection; -3 no closed target for codes 3 and 4.
// The current CS and the current operation CS are the same afterwards as before.
int32_t CombineSelectedShapes(int32_t code, bool deleteInputs);
// Deletes the entities of the shapes; the user's selection is put back afterwards.
bool DeleteShapeEntities(const InputShapeList& shapes);

// The plug-in form: codes 1 to 6 for 0 to 5; -9 for any other code.
int32_t qv_CombineSelShapes(int32_t code, int32_t deleteInputs);
// The menu form: the inputs are deleted unless the option key is down.
int32_t CombineShapesCommand(int32_t code);

// What the command asks of the geometry window; empty members do nothing.
struct ShapeCommandHooks {
  void (*refreshGeoWindow)(int32_t how) = nullptr;
  void (*notifySelectionChanged)() = nullptr;
};
void SetShapeCommandHooks(const ShapeCommandHooks& hooks);
