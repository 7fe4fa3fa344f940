#pragma once
// The zig-zag fill of one pocket region: parallel scan lines across closed loops (the region's
// boundary and islands), their crossings with the loop elements, and the passes that join the
// inside segments of neighbouring lines by walking the loops between them.
//
// Directions for a cut angle a (degrees from +X): along d = (cos a, sin a), across
// n = (-sin a, cos a). A point's offset is its across-coordinate; scan lines are lines of
// constant offset.
//
// One fill runs at a time: ScanFillRegion installs a ScanFillState over its loops for the call and
// the element accessors (LoopElementCount ...) read the running fill's loops.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/plugin_path_calls.h"
#include "platform/vecmat.h"

class CPath;

struct ScanFillParams {
  double cutAngle = 0;     // degrees
  double stepover = 0;     // distance between neighbouring scan lines
  double mergeWindow = 0;  // lines closer than this merge (0 without flat-edge lines)
  double z = 0;            // height of every element written
  int32_t flatEdgeLines = 0;
  int32_t boundaryExcursions = 0;
  int32_t sameLineLinks = 0;
  int32_t descendingLines = 0;
  int32_t stayDown = 0;
  int32_t followBoundary = 0;
};

// The loops of one fill, in loop order; the loop index everywhere is the position here.
struct ScanLoopSet {
  int32_t count = 0;
  CPath** loops = nullptr;
};

// In-memory records only: kept aligned.
struct ScanLine {
  int32_t kind = 0;  // 0 ordinary; +1 / -1 a flat-edge line, moved 1e-8 to that side
  double offset = 0;
};
struct ScanCrossing {
  int32_t loop = 0;
  int32_t element = 0;
  double param = 0;       // on the element: 0 start, 1 end (arcs by swept angle)
  double lineOffset = 0;  // offset of the line as crossed (after the flat-edge shift)
  double x = 0, y = 0, z = 0;
  uint8_t consumed = 0;  // 1: may not start or continue a pass
};

// Scan lines in visiting order.
class ScanLineList {
 public:
  int32_t count() const { return static_cast<int32_t>(lines_.size()); }
  ScanLine& operator[](int32_t i) { return lines_[static_cast<size_t>(i)]; }
  const ScanLine& operator[](int32_t i) const { return lines_[static_cast<size_t>(i)]; }
  void insert(int32_t at, int32_t n, const ScanLine* recs);
  void append(const ScanLine& rec) { insert(count(), 1, &rec); }
  void remove(int32_t at, int32_t n);
  void reverse();

 private:
  std::vector<ScanLine> lines_;
};

// Per line, in visiting order, its crossings in ascending along-coordinate; crossings 2k and
// 2k + 1 bound the k-th inside segment.
struct ScanCrossingTable {
  std::vector<std::vector<ScanCrossing>> lines;
  int32_t lineCount() const { return static_cast<int32_t>(lines.size()); }
  // Search hints of FirstFreeSegment: consumed crossings never become free again, so no free
  // pair lies on a line before firstLine, nor on line n before crossing firstFree[n].
  mutable int32_t firstLine = 0;
  mutable std::vector<int32_t> firstFree;
  // Every crossing of each loop in ascending loop position (line, crossing), and each crossing's
  // place in its loop's order: NearestCrossingAlongLoop walks it from the crossing outwards.
  struct Ref {
    double pos;
    int32_t line, crossing;
  };
  mutable std::vector<std::vector<Ref>> byLoop;
  mutable std::vector<std::vector<int32_t>> rank;
};

// The running fill's loops: their elements read once, with what the crossing search needs of
// each element in the plug-in interface's terms.
class ScanFillState {
 public:
  struct Element {
    CFeature feature;
    int32_t apiType = -1;  // 2 line, 3 circle, else skipped
    TPt3d start, end, centre;
    double radius = 0;
    double a0 = 0, a1 = 0;  // arc angles, degrees, a1 > a0 counter-clockwise
    int32_t moveClass = -1;  // attribute field 0, -1 none
  };
  // Installs itself as the running fill until destroyed (the previous one comes back).
  ScanFillState(int32_t count, CPath* loops);
  ~ScanFillState();
  ScanFillState(const ScanFillState&) = delete;
  ScanFillState& operator=(const ScanFillState&) = delete;

  std::vector<std::vector<Element>> loops;

 private:
  ScanFillState* previous_;
};
// The running fill, null when none.
ScanFillState* RunningScanFill();

// Element accessors of the running fill: 0, or -1 for a loop or element outside it, or a type
// that does not have what is asked.
int32_t LoopElementCount(int32_t loop, int32_t* count);
int32_t LoopElementType(int32_t loop, int32_t element, int32_t* type);
int32_t LoopLineEnds(int32_t loop, int32_t element, TPt3d* start, TPt3d* end);                 // LINE, RAPID
int32_t LoopArcEnds(int32_t loop, int32_t element, TPt3d* start, TPt3d* end, int32_t* ccw);  // CIRCLE
int32_t LoopPointAt(int32_t loop, int32_t element, double t, TPt3d* point);

// ---- Scan lines and crossings ----
TPt3d AcrossDirection(double cutAngle);
double OffsetAcross(const TPt3d& across, const TPt3d& p);
// Always 0. Appends the passes of the fill to out.
int32_t ScanFillRegion(const ScanFillParams& params, const ScanLoopSet& set, CPath& out, int32_t count,
                       CPath* loops);
struct LoopExtent {
  bool valid = false;  // false: the loop has no line or arc element
  double min = 0, max = 0;
};
// Of the running fill's loops.
std::vector<LoopExtent> LoopExtentsAcross(double cutAngle);
void AddFlatEdgeLines(const TPt3d& across, double window, ScanLineList& lines);
void OrderScanLines(bool descending, double mergeWindow, ScanLineList& lines);
// The crossings of the running fill's loops with the line at offset v, in loop and element
// order (out emptied first; it grows as needed).
int32_t CrossingsOnScanLine(const TPt3d& across, double v, std::vector<ScanCrossing>& out);
void KeepFlatEdgeSegments(const TPt3d& across, double v, double window, double mergeWindow,
                          std::vector<ScanCrossing>& crossings);
bool ArcIsMonotonicAcross(double theta, double a0, double a1);
// At most five angles, in the arc's direction of travel.
int32_t ArcExtremeAngles(double theta, double a0, double a1, double* out);
// Builds the crossing table of the running fill (lines ordered, crossings sorted; a line with an
// odd number of crossings is logged and all its crossings consumed).
void BuildCrossingTable(const ScanFillParams& params, ScanCrossingTable& table);

// ---- Pass linking ----
int32_t LinkScanPasses(const ScanFillParams& params, const ScanLoopSet& set, ScanCrossingTable& table, CPath& out);
double CrossingLoopPos(const ScanCrossing& c);
bool FirstFreeSegment(const ScanCrossingTable& table, int32_t loop, int32_t* line, int32_t* k);
int32_t TakeSegment(ScanCrossingTable& table, int32_t line, int32_t k, bool first, int32_t g,
                    std::vector<ShapePoint>& out);
// 0 none, 1 the hit is crossing e of line, 2 crossing e + 1. Flags: bit 0 backward, bit 2 admits
// the partner of c.
int32_t NearestCrossingAlongLoop(const ScanCrossingTable& table, int32_t flags, int32_t line, int32_t c,
                                 int32_t* hitLine, int32_t* e);
// dir 1 forward (rising element index), 0 backward. Writes the points after from up to the point
// at to; each sets the sagitta of the segment arriving at it in the entry before it.
int32_t WalkLoop(std::vector<ShapePoint>& out, int32_t loop, double from, double to, int32_t dir);
void ConnectToShapeStart(CPath& path, const std::vector<ShapePoint>& shape, double z);
