#pragma once
// Input shapes of the shape commands: one selected chain of part geometry as a temporary path in
// its own CS, with its closed flag and the plane it lies in; the cuts of one path by another and
// the spans between them that a trim keeps.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

class CLoopReader;
class CPathReader;
class CPathRgn;

// A plane n . p = d with a unit normal.
struct PlaneEq {
  double d = 0;
  double nx = 0, ny = 0, nz = 1;

  double distance(const TPt3d& p) const { return nx * p.x + ny * p.y + nz * p.z - d; }
  // 0 within tol of the plane, 1 above it, 2 below.
  int side(const TPt3d& p, double tol) const;
  // The same plane, also with the normal turned round (then the d values are opposite).
  bool same_plane(const PlaneEq& other) const;
};

// Gathers points until three of them fix a plane; a later point off that plane makes the set
// non-planar for good.
struct ShapePlane {
  uint8_t non_planar = 0;
  uint8_t plane_known = 0;
  PlaneEq plane;
  int32_t count = 0;  // points held while the plane is open (at most two)
  TPt3d points[2] = {};

  void add_point(const TPt3d& p);
};

// A place on a path: element index and the parameter on that element.
struct PathCut {
  int32_t index = 0;
  double param = 0;
  bool operator==(const PathCut& o) const { return index == o.index && param == o.param; }
  bool operator<(const PathCut& o) const {
    return index != o.index ? index < o.index : param < o.param;
  }
};

// (Named apart from the span sets' ShapeSpan, which marks stretches of region loops.)
struct CutSpan {
  PathCut from;
  PathCut to;
};

// Span selection modes: keep what lies inside the region, outside it, or every span.
enum : int32_t { kSpanInside = 3, kSpanOutside = 4, kSpanAll = 5 };

class InputShape {
 public:
  // cs 0: the CS the shape's entities were made in.
  InputShape(const trShapeRec& rec, int16_t cs);
  ~InputShape();
  InputShape(const InputShape&) = delete;
  InputShape& operator=(const InputShape&) = delete;

  // The shape as the only shape of out, flattened to z = 0; cs 0 keeps the shape's CS. Closed
  // shapes are oriented.
  void region(int16_t cs, CPathRgn& out);
  // The path in the current CS: the shape's own path when its CS is current.
  std::shared_ptr<CPath> path_in_current_cs();
  void compute_plane();
  bool is_coplanar(const InputShape& other) const;
  // This shape's path in the current CS cut by b (in the current CS); spans kept by mode.
  bool trim(CPath& b, int32_t mode, CPathRgn* region_b, std::vector<CutSpan>& spans);

  CPath& path() { return *path_; }
  const trShapeRec& shape() const { return shape_; }
  bool closed() const { return closed_ != 0; }
  const ShapePlane& plane() const { return plane_; }
  int16_t cs() const { return cs_; }

 private:
  std::shared_ptr<CPath> path_;
  trShapeRec shape_;
  uint8_t closed_ = 0;
  ShapePlane plane_;
  int16_t cs_ = 0;
};

// The sorted, distinct cuts of path A (read through a) where path B crosses it. wrap: A is a
// loop (no cut at all gives one at its start); addEnds: an open A also gets its two ends.
void FindPathCuts(CPathReader& a, bool wrap, bool addEnds, CPath& b, std::vector<PathCut>& cuts);
// The spans of A between consecutive cuts that mode keeps; for a closed A the first span runs
// from the last cut round the start to the first cut. region is read by modes 3 and 4.
void SelectSpans(CPathReader& a, bool closed, int32_t mode, CPathRgn* region,
                 const std::vector<PathCut>& cuts, std::vector<CutSpan>& spans);
bool TrimPathByShape(CPathReader& a, bool closed, CPath& b, int32_t mode, CPathRgn* region_b,
                     std::vector<CutSpan>& spans);
// Each kept span of the open path A becomes its own open shape of out.
void TrimPathByRegion(CPathReader& a, CPathRgn& b, int32_t mode, CPathRgn& out);
// A POINT at p unless the path already has an element starting there (x and y, xAccuracy).
bool AddPointOnce(const TPt3d& p, CPath& path);

// The reader over one span of the path read by a.
std::shared_ptr<CLoopReader> SpanReader(CPathReader& a, bool closed, const CutSpan& span);
// The index of the first element starting within xAccuracy of p in x and y, else -1.
int32_t FindFeatureStartingAt(CLoopReader& r, const TPt3d& p);
// Appends every element moved by m (classified first) to path.
void TransformAndAdd(CLoopReader& r, const trMatrix& m, CPath& path);
