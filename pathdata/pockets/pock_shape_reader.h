#pragma once
// A reader over one pocket shape: the [first, last] range of the set's path, with the shape's
// cached box as its box. The shape is not owned and must outlive the reader (a set rebuilt under
// it invalidates the pointer).
#include <cstdint>

#include "pathdata/store/path_reader.h"

struct trShape;
class trPockShapes;

class CPockShapeReader : public CPathReader {
 public:
  CPockShapeReader(trPockShapes& set, int32_t shape);
  CPockShapeReader(trShape& shape, CPath& path);
  CPockShapeReader(const CPockShapeReader& other) = default;
  ~CPockShapeReader() override = default;

  bool bbox_2d(CBox3d& box) override;  // the cached box, computed first when needed
  CLoopReader* clone() override;
  trShape* shape() const { return shape_; }

 private:
  trShape* shape_;
};
