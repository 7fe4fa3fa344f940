#pragma once
// The elements of the toolpath display cache: the drawable geometry of one or more consecutive
// toolpath features, kept in the storage CS (the machine base CS of work piece 1) in the form
// that is cheapest to draw again. Straight moves become strings of float points, merged while
// they continue one another with the same dash state; arcs, spirals and splines keep their
// analytic form and are stepped when drawn; rotary and axis moves keep what their steppers need.
// Each element draws through the geometry window's port, through OpenGL, or into a running
// toolpath pick.
#include <cstdint>
#include <memory>
#include <vector>

#include "display/geowindow/geo_screen_calls.h"
#include "display/opengl/gl_draw_calls.h"
#include "machine/progitr/prog_itr.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/steppers/mach_tree.h"

struct CacheElement {
  virtual ~CacheElement() = default;
  virtual int32_t kind() const = 0;
  virtual void draw() = 0;
};

enum : int32_t {
  kPointElement = 0,
  kLineStringElement = 1,
  kArcElement = 2,
  kSpiralElement = 3,
  kABCElement = 5,
  kAxisMovesElement = 6,
  kAxisStateElement = 7,
  kWrappedElement = 8,
  kFeatureElement = 9,
};

// The CS every element keeps its points in.
int16_t StorageCS();
// The feature types drawn dashed: 3, 12, 19, 33 and 44.
bool IsDashedFeatureType(int32_t type);

struct PointElement final : CacheElement {
  explicit PointElement(const TPt3d& p);
  int32_t kind() const override { return kPointElement; }
  void draw() override;
  TPt3d point;
};

struct LineStringElement final : CacheElement {
  LineStringElement(const TPt3d& start, const TPt3d& end, bool dashed);
  int32_t kind() const override { return kLineStringElement; }
  void draw() override;
  // A straight move continuing the string; false when its start does not meet the last point.
  bool Merge(const TPt3d& start, const TPt3d& end);
  std::vector<TPt3f> points;
  uint8_t dashed = 0;
};

// On the port an arc is drawn as the drawing at once draws its feature, so that both give the
// same pixels: a 3-D arc stepped to a pixel, a circle or arc thread through the geometry
// window's circle drawing. The points it was stepped into are kept with the view scale they
// were stepped at (0: none yet); a redraw at that scale draws them again instead of stepping
// anew: the same points, so the same pixels, in any pan or turn of the view. Through OpenGL or
// a pick the arc is stepped by the draw table.
struct ArcElement : CacheElement {
  explicit ArcElement(const Geom::Arc3D& a);
  int32_t kind() const override { return kArcElement; }
  void draw() override;
  Geom::Arc3D arc;
  std::vector<TPt3d> steps;
  double steps_scale = 0;

 protected:
  void DrawStepped(bool bounded, const TPt3d& end, bool dashed);
};

struct ArcWithEPElement final : ArcElement {
  // circle: the feature's own circle, in the CS it was replayed in.
  ArcWithEPElement(const Geom::Arc3D& a, const TPt3d& end, bool dashed, const trCircleGeo& circle);
  void draw() override;
  TPt3d end;
  uint8_t dashed = 0;
  trCircleGeo circle;
  int16_t circle_cs = 0;
};

struct SpiralElement final : CacheElement {
  explicit SpiralElement(const Geom::Spiral& s);
  int32_t kind() const override { return kSpiralElement; }
  void draw() override;
  Geom::Spiral spiral;
};

struct ABCElement final : CacheElement {
  ABCElement(const CFeature& f, int16_t op, const MachTree::NamedAxisVals& prev, const InterpSetInfo& ids);
  int32_t kind() const override { return kABCElement; }
  void draw() override;
  CFeature feat;
  int16_t op = 0;
  MachTree::NamedAxisVals prev_state;
  InterpSetInfo interp;
};

struct AxisMovesElement final : CacheElement {
  AxisMovesElement(const ProgItr& itr, int32_t flow);
  int32_t kind() const override { return kAxisMovesElement; }
  void draw() override;
  std::vector<MachTree::NamedAxisVals> states;
  MachTree::NodeID tool_id = MachTree::kNoneID;
  MachTree::NodeID wp_id = MachTree::kNoneID;
  uint8_t closed = 0;
};

struct AxisStateElement final : CacheElement {
  AxisStateElement(const ProgItr& itr, int32_t flow);
  int32_t kind() const override { return kAxisStateElement; }
  void draw() override;
  MachTree::NamedAxisVals state;
  MachTree::NodeID tool_id = MachTree::kNoneID;
  MachTree::NodeID wp_id = MachTree::kNoneID;
};

struct WrappedElement final : CacheElement {
  explicit WrappedElement(const ProgItr::WrappedFeature& rec);
  int32_t kind() const override { return kWrappedElement; }
  void draw() override;
  ProgItr::WrappedFeature rec;
};

struct FeatureElement final : CacheElement {
  explicit FeatureElement(const CFeature& f);
  int32_t kind() const override { return kFeatureElement; }
  void draw() override;
  CFeature feat;
};

// A stretch drawn from the screen calls kept for it, when they were kept and their key holds
// (true: drawn; false: nothing drawn, the elements must draw).
bool DrawKeptScreenCalls(const ScreenCalls& kept);
// While it lives, the port drawing of a stretch's elements is recorded into `into` when every
// element can be kept as screen calls; Keep() after the last element keeps the recording (a
// recording not kept is dropped).
class ScreenCallRecording {
 public:
  ScreenCallRecording(const std::vector<std::unique_ptr<CacheElement>>& elements, ScreenCalls& into);
  ~ScreenCallRecording();
  ScreenCallRecording(const ScreenCallRecording&) = delete;
  ScreenCallRecording& operator=(const ScreenCallRecording&) = delete;
  void Keep();

 private:
  ScreenCalls* into_ = nullptr;
};

// The type a feature of a flow moving at rapid is drawn as: LINE, LINE XYZABC and LINE XYZIJK
// take their rapid forms; every other type stays.
int32_t RapidFeatureType(int32_t type);

// The element a feature of the type becomes (kLineStringElement also for a move merged into
// the string before it; kAxisMovesElement when the axis state moved); -1 for none. In a flow
// wrapped onto a rotary axis only the wrappable types become an element, all wrapped; XYZABC
// moves are rotary moves whether wrapped or not.
int32_t ElementKindFor(int32_t type, bool wrapped);

// The flow's current feature turned into elements of the list (merged into the last one where
// it continues it).
void AddFlowFeature(ProgItr& itr, int32_t flow, std::vector<std::unique_ptr<CacheElement>>& list);
// An instance that produced no element: the tool's position at its end.
void AddFlowAxisState(ProgItr& itr, int32_t flow, std::vector<std::unique_ptr<CacheElement>>& list);

// The machine tree the axis elements step through: built on first use in a drawing, released
// at its end.
const MachTree::NodePtr& DisplayMachTree();
void ReleaseDisplayMachTree();
bool HasDisplayMachTree();

// Whether the elements draw through OpenGL (the cache's GL flag); set by the validity test.
void SetCacheDrawsGL(bool on);
bool CacheDrawsGL();
