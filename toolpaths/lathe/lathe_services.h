#pragma once
// What the lathe in-process stock asks of the lathe toolpath generators: whether a B-axis tool
// vector collector is at work, and the sweep of a form tool's outline along a path.
#include <cstdint>

class CPath;
class CPathRgn;

// True while a B-axis tool vector collector exists (toolpaths/lathe/vbat_vectors.h); tool-swept
// regions then skip the tip direction.
bool IsVBATCollectorActive();

// Sweeps a form tool's outline along a shape path and writes the swept area into a region.
class CFormToolPathBuffer {
 public:
  CFormToolPathBuffer(CPath& shape, CPath& toolOutline, bool sameSide, int32_t side, int32_t code,
                      double tolerance, bool flag);
  // Writes the swept area into region (already reset by the caller); false when nothing was
  // written.
  bool Build(CPathRgn& region);

 private:
  CPath& shape_;
  CPath& tool_;
  bool same_side_;
  int32_t side_;
  int32_t code_;
  double tolerance_;
  bool flag_;
};
