/*
 * Turns the features met while walking a program into elements that can be drawn again in a
 * changed view. AddFlowFeature sets the display CS of the flow, asks ElementKindFor for the kind,
 * and appends an element or extends the last one. Points, lines, arcs, spirals and splines are
 * converted to the storage CS in their constructors, which therefore depend on the display CS set
 * just before. Drawing goes one of two ways: GL and picking take points in the storage CS, while
 * the port draws in a CS made current for it. ScreenCallRecording and DrawKeptScreenCalls let a
 * stretch of port drawing be replayed.
 */
#include "display/pathcache/cache_elements.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/geowindow/geo_arcs.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_screen_calls.h"
#include "display/opengl/gl_draw_calls.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/path_pick.h"
#include "display/view/view_matrices.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/system_axes.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/steppers/axis_state_stepper.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"

namespace {

// Shared by the draw methods: on, they take the GL way. A running pick takes the same branch
// whatever this says.
bool gDrawsGL = false;
MachTree::NodePtr gTree;
// Kept apart from gTree because a build can leave the tree null; the flag then stops a new attempt
// at each draw.
bool gTreeBuilt = false;

// The progressive copy to the window asks the clock; a redraw of a million short moves would
// spend a sixth of its time there, so the clock is asked once every 64 pieces drawn (a few
// microseconds apart, far below the copy's interval of a tick or more).
uint32_t gFlushCountdown = 0;
void FlushIfDue() {
  // Noted for each piece, not just each 64th, so that a replay can pass through FlushIfDue at the
  // same places.
  RecordScreenFlush();
  if ((++gFlushCountdown & 63u) == 0) FlushGeoUpdateIfDue();
}

// Spirals, features, rotary and axis moves step to about one screen pixel.
FeatStepper::SegParams PixelTolerance() {
  FeatStepper::SegParams s;
  const double scale = ViewScale();
  // One pixel in part units: at 20 pixels per unit the tolerance is 0.05. Without a usable scale a
  // fixed 0.001 avoids the division by zero.
  s.tol = scale > 0 ? 1.0 / scale : 0.001;
  return s;
}

// The source CS is whatever is current at the moment of the call, so an element has to be built
// before the display CS changes.
TPt3d ToStorage(TPt3d p) {
  const int16_t from = GetDisplayCS();
  const int16_t to = StorageCS();
  if (from != to) TransformPosCS(p, from, to, true);
  return p;
}

// The display-to-storage matrix, copied (the CS cache may hand out the slot again); null when
// both are the same CS.
bool DisplayToStorage(trMatrix& m) {
  const int16_t from = GetDisplayCS();
  const int16_t to = StorageCS();
  // False also when no matrix can be had; m is then untouched and the callers keep their geometry
  // as it came.
  if (from == to) return false;
  const trMatrix* p = GetMatrixCSToCS(from, to, true);
  if (!p) return false;
  m = *p;
  return true;
}

TPt3f ToFloat(const TPt3d& p) { return TPt3f{float(p.x), float(p.y), float(p.z)}; }
TPt3d ToDouble(const TPt3f& p) { return TPt3d{p.x, p.y, p.z}; }

bool IsGLOrPickWay() { return gDrawsGL || IsPicking(); }

// The CS the element's points are in, made current for the port; a long run of elements in the
// storage CS then recomputes the display matrix once.
void PortCS(int16_t cs) {
  bool modeller = false;
  // The same CS number in modeller mode is not the same state, so it is set again. The recording
  // is told the CS even when nothing changes here, since a replay may begin under another one.
  if (GetDisplayCS(&modeller) != cs || modeller) SetDisplayCS(cs, false);
  if (ScreenRecording()) RecordScreenDisplayCS(cs);
}

// GL/pick way: a point list as one line strip or as hit-tested segments.
void Polyline(const std::vector<TPt3f>& pts, bool dashed) {
  if (IsPicking()) {
    // Stops as soon as the pick has what it needs, which spares the rest of a long list. Fewer
    // than two points test nothing.
    for (size_t i = 1; i < pts.size() && !PickSatisfied(); ++i)
      PickTestPoint(ToDouble(pts[i - 1]), ToDouble(pts[i]), true);
    return;
  }
  GLDrawPolyline(pts, dashed);
}

void PointWay(const TPt3d& p) {
  if (IsPicking()) {
    PickTestPoint(p, p, false);
    return;
  }
  GLDrawPointMarker(p);
}

// Adds the start once and then the end of each step, so 3 steps give 4 points. A stepper already
// at its end adds nothing. The matrix is applied in double precision, before the rounding to
// float.
void AppendStepperPoints(BasicStepper& s, const trMatrix* m, std::vector<TPt3f>& out) {
  if (s.at_end()) return;
  auto add = [&](TPt3d p) {
    if (m) TransformPos(p, *m);
    out.push_back(ToFloat(p));
  };
  add(s.start_pos());
  while (!s.at_end()) {
    add(s.end_pos());
    s.next();
  }
}

void StepperPoints(BasicStepper& s, bool dashed, const trMatrix* m) {
  std::vector<TPt3f> pts;
  AppendStepperPoints(s, m, pts);
  if (!pts.empty()) Polyline(pts, dashed);
}

void PortStepper(BasicStepper& s, bool dashed, int16_t cs) {
  // The stepper delivers its points in cs, so that CS has to be current before the drawing starts.
  PortCS(cs);
  DrawStepperPolyline(s, dashed, nullptr, false, 0, 0);
  FlushIfDue();
}

// While a pick runs, the feature being drawn is named for it, and cleared afterwards.
class PickFeatureScope {
 public:
  // Whether a pick runs is remembered here, so the destructor clears the feature exactly when this
  // constructor set it. The object must live until the drawing is done; a copy would clear the
  // feature too early, hence the deleted copy operations.
  explicit PickFeatureScope(const CFeature& f) : on_(IsPicking()) {
    if (on_) SetPickFeature(f);
  }
  ~PickFeatureScope() {
    if (!on_) return;
    CFeature none;
    none.set_type(kFeatNothing);
    SetPickFeature(none);
  }
  PickFeatureScope(const PickFeatureScope&) = delete;
  PickFeatureScope& operator=(const PickFeatureScope&) = delete;

 private:
  bool on_;
};

CFeature FeatureOf(const Geom::GeomBase& g) {
  CFeature f;
  f.set_geom(g);
  return f;
}

int16_t BaseCS(int32_t wp) { return WPStdCS(wp, kStdXY); }


// The work piece an XYZABC move names in its block (1 without one).
int32_t ABCWorkpiece(const CFeature& f) {
  int32_t wp = 1;
  // The length is checked before bytes 56 to 59 are read, and memcpy makes no demand on the
  // block's alignment.
  if (f.has_custom() && f.custom_length() >= kXYZABCBlockSize) std::memcpy(&wp, f.custom() + 56, 4);
  return wp;
}

// The tool of a display element's axis moves: the flow's operation tool, with node IDs of the
// tool and of the flow's work piece.
void NodeIDsOf(const ProgItr& itr, int32_t flow, MachTree::NodeID& tool, MachTree::NodeID& wp) {
  tool = MachTree::kNoneID;
  wp = MachTree::kNoneID;
  const int32_t t = itr.GetFlowTool(flow);
  if (t > 0) {
    tool = MachTree::NodeID{MachTree::NodeID::Tool, t, 0};
    wp = MachTree::NodeID{MachTree::NodeID::Part, itr.GetFlowWP(flow), 0};
  }
}

// The display's tree is built from the machine definition and holds no tool: the element's tool
// is mounted at its turret group's position for the drawing, and taken away again after it.
void MountElementTool(const MachTree::NodePtr& tree, const MachTree::NodeID& tool, MachTree::TempLoadedTool& mounted) {
  // A tool already in the tree is left as it stands. The caller owns mounted and has to keep it
  // alive until its steppers have finished, because they work on this tree.
  if (!tree || tool.type != MachTree::NodeID::Tool || MachTree::FindNodeByID(tool, tree)) return;
  const int32_t tg = GetToolTG(tool.val.a);
  if (tg < 1) return;
  const MachTree::NodePtr g = MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::TurretGroup, tg, 0}, tree);
  if (g) mounted.load(g, tool.val.a);
}

// An ID that is no part, or has no positive number, counts as work piece 1, whose base CS is the
// storage CS.
int32_t NodeWorkpiece(const MachTree::NodeID& id) {
  return id.type == MachTree::NodeID::Part && id.val.a > 0 ? id.val.a : 1;
}

bool StartsWithSystemAxis(const AxisMoveEntry& e) {
  static const char kPrefix[] = "SystemAxis:";
  // Compares the 11 characters of the prefix without its closing zero. The names are char16_t, so
  // a plain string comparison would not do, and the index is held within the 16 characters of a
  // name.
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
    if (i >= 16 || e.name[i] != char16_t(kPrefix[i])) return false;
  }
  return true;
}

}  // namespace

// The standard XY CS of work piece 1 serves as the common CS, so that elements of different work
// pieces can share one GL or pick drawing.
int16_t StorageCS() { return BaseCS(1); }

bool IsDashedFeatureType(int32_t type) {
  return type == kFeatRapid || type == kFeatThread || type == kFeatRapidABC || type == kFeatRapidIJK ||
         type == kFeatArcThread;
}

void SetCacheDrawsGL(bool on) { gDrawsGL = on; }
bool CacheDrawsGL() { return gDrawsGL; }

// Built at the first request and kept until ReleaseDisplayMachTree. The answer can be null and is
// a reference to the shared pointer, so a release empties it for whoever still holds it.
const MachTree::NodePtr& DisplayMachTree() {
  if (!gTreeBuilt) {
    gTreeBuilt = true;
    gTree = MakeMachTree(the_machine_def, true, false, false);
    if (gTree && IsSimpleMachine(the_machine_def)) {
      SystemAxes axes;
      AddSystemAxisNodes(axes, gTree);
    }
  }
  return gTree;
}

void ReleaseDisplayMachTree() {
  gTree.reset();
  gTreeBuilt = false;
}

// Says that a build was tried since the last release, not that it produced a tree.
bool HasDisplayMachTree() { return gTreeBuilt; }

// ---- Points and straight moves ----

PointElement::PointElement(const TPt3d& p) : point(ToStorage(p)) {}

void PointElement::draw() {
  if (IsGLOrPickWay()) {
    PointWay(point);
    return;
  }
  PortCS(StorageCS());
  DrawPointMarker(point, false, false, 0, false, 0);
  FlushIfDue();
}

LineStringElement::LineStringElement(const TPt3d& start, const TPt3d& end, bool d) : dashed(d ? 1 : 0) {
  points.push_back(ToFloat(ToStorage(start)));
  const TPt3f e = ToFloat(ToStorage(end));
  // A move of no length leaves a single point, which draws nothing. The list is thus never empty
  // after construction, and Merge relies on that when it takes the last point.
  if (!(e == points.back())) points.push_back(e);
}

// Extends the string when the new move starts where it ends, within xAccuracy on each axis. False
// means nothing was changed and the caller needs a new element. A move that also ends at that
// point is absorbed: the answer is true, yet no point is added.
bool LineStringElement::Merge(const TPt3d& start, const TPt3d& end) {
  const TPt3f s = ToFloat(ToStorage(start));
  // Refers into the vector, so it must not be used after the push_back below, which may move the
  // points.
  const TPt3f& last = points.back();
  const double tol = xAccuracy;
  auto near = [&](const TPt3f& a, const TPt3f& b) {
    return std::fabs(double(a.x) - b.x) <= tol && std::fabs(double(a.y) - b.y) <= tol &&
           std::fabs(double(a.z) - b.z) <= tol;
  };
  if (!near(s, last)) return false;
  const TPt3f e = ToFloat(ToStorage(end));
  if (!near(e, last)) points.push_back(e);
  return true;
}

void LineStringElement::draw() {
  if (IsGLOrPickWay()) {
    if (points.size() >= 2) Polyline(points, dashed != 0);
    return;
  }
  if (points.size() < 2) return;
  PortCS(StorageCS());
  for (size_t i = 1; i < points.size(); ++i) {
    DrawScreenSegment(ToDouble(points[i - 1]), ToDouble(points[i]), dashed != 0, false, 0);
    // Asked after each segment, so a long string appears bit by bit instead of all at once.
    FlushIfDue();
  }
}

// ---- Arcs and spirals ----

ArcElement::ArcElement(const Geom::Arc3D& a) : arc(a) {
  trMatrix m;
  if (DisplayToStorage(m)) arc.transform(m);
}

// With bounded set the stepping ends at endPoint; otherwise the arc runs its whole sweep and
// endPoint is ignored.
void ArcElement::DrawStepped(bool bounded, const TPt3d& endPoint, bool dash) {
  PickFeatureScope pick(FeatureOf(arc));
  const std::shared_ptr<FeatStepper> s =
      bounded ? MakeArc3DStepper(arc, endPoint, nullptr, 0) : MakeArc3DStepper(arc, nullptr, 0);
  if (s) StepperPoints(*s, dash, nullptr);
}

void ArcElement::draw() {
  if (IsGLOrPickWay()) {
    DrawStepped(false, TPt3d{}, false);
    return;
  }
  const double scale = ViewScale();
  // The steps depend on the arc and the scale alone, so turning or panning the view reuses them
  // and a zoom makes them anew. The scale is stored first, so an arc that yields no steps is not
  // tried again at the same scale.
  if (steps_scale != scale) {
    steps.clear();
    steps_scale = scale;
    Arc3DFeatStepper s(arc, PixelTolerance());
    if (!s.at_end()) {
      steps.push_back(s.start_pos());
      for (; !s.at_end(); s.next()) steps.push_back(s.end_pos());
    }
    steps.shrink_to_fit();
  }
  PortCS(StorageCS());
  DrawKeptPolyline(steps, false);
  FlushIfDue();
}

// The arc and end point are kept in the storage CS for GL and picking. The circle stays in the CS
// it came in, whose number is kept beside it for the port drawing.
ArcWithEPElement::ArcWithEPElement(const Geom::Arc3D& a, const TPt3d& e, bool d, const trCircleGeo& c)
    : ArcElement(a), end(ToStorage(e)), dashed(d ? 1 : 0), circle(c), circle_cs(GetDisplayCS()) {}

void ArcWithEPElement::draw() {
  if (IsGLOrPickWay()) {
    DrawStepped(true, end, dashed != 0);
    return;
  }
  PortCS(circle_cs);
  DrawArcRecKept(circle, !(circle.start == circle.end), dashed != 0, steps, steps_scale);
  FlushIfDue();
}

SpiralElement::SpiralElement(const Geom::Spiral& s) : spiral(s) {
  trMatrix m;
  if (DisplayToStorage(m)) spiral.transform(m);
}

void SpiralElement::draw() {
  PickFeatureScope pick(FeatureOf(spiral));
  // Stepped afresh at each draw, as the tolerance follows the current zoom.
  SpiralFeatStepper s(spiral, PixelTolerance());
  if (IsGLOrPickWay()) {
    StepperPoints(s, false, nullptr);
    return;
  }
  PortStepper(s, false, StorageCS());
}

// ---- Features kept whole ----

FeatureElement::FeatureElement(const CFeature& f) : feat(f) {
  const int16_t from = GetDisplayCS();
  // The kept copy is converted once here, so draw can step it directly in the storage CS.
  if (from != StorageCS()) feat.transform_cs(from, StorageCS());
}

void FeatureElement::draw() {
  const std::shared_ptr<FeatStepper> s = MakeFeatStepper(feat, PixelTolerance());
  if (!s) return;
  PickFeatureScope pick(feat);
  const bool dash = IsDashedFeatureType(feat.type);
  if (IsGLOrPickWay()) {
    StepperPoints(*s, dash, nullptr);
    return;
  }
  PortStepper(*s, dash, StorageCS());
}

// ---- Rotary and wrapped moves ----

ABCElement::ABCElement(const CFeature& f, int16_t o, const MachTree::NamedAxisVals& prev,
                       const InterpSetInfo& ids)
    : feat(f), op(o), prev_state(prev), interp(ids) {
  // A missing or short block is left alone, which keeps the fixed offsets below inside the data.
  if (!feat.has_custom() || feat.custom_length() < kXYZABCBlockSize) return;
  uint8_t* b = feat.custom();
  int16_t tool = 0;
  std::memcpy(&tool, b + 60, 2);
  // A lathe tool keeps the third value of a triple whose flag word asks for it at 0.
  if (tool > 0 && GetToolType(tool) == 1) {
    int32_t flags[2];
    std::memcpy(flags, b + 48, sizeof flags);
    const double zero = 0;
    // The first flag word governs the triple at byte 0, the second the one at byte 24, so their
    // third values lie at bytes 16 and 40.
    if (flags[0] & 0x20) std::memcpy(b + 16, &zero, 8);
    if (flags[1] & 0x20) std::memcpy(b + 40, &zero, 8);
  }
}

void ABCElement::draw() {
  const int32_t wp = ABCWorkpiece(feat);
  const int16_t base = BaseCS(wp);
  ABCFeatStepper::Context c;
  c.params.op = OpInstID{op, 1};
  c.params.cs = base;
  // The context points to this element's own state, so the element must outlive the stepper made
  // from it.
  c.params.machine = &prev_state;
  c.params.interp = interp;
  c.feat = feat;
  ABCFeatStepper s(c, PixelTolerance());
  const bool dash = IsDashedFeatureType(feat.type);
  if (IsGLOrPickWay()) {
    trMatrix m;
    const trMatrix* pm = nullptr;
    // Work piece 1 already steps in the storage CS and needs no matrix; pm stays null. For the
    // others the matrix is copied into m, because the slot it came from may be used again.
    if (wp != 1) {
      if (const trMatrix* p = GetMatrixCSToCS(base, StorageCS(), true)) {
        m = *p;
        pm = &m;
      }
    }
    StepperPoints(s, dash, pm);
    return;
  }
  PortStepper(s, dash, base);
}

WrappedElement::WrappedElement(const ProgItr::WrappedFeature& r) : rec(r) {}

void WrappedElement::draw() {
  const int16_t wrapCS = rec.wrap_cs;
  if (rec.feat.type == kFeatPoint) {
    TPt3d p = rec.feat.start();
    const double radius = rec.wrap_value;
    // The point is wrapped in place in the wrap CS. The change to the storage CS below has to
    // follow it, since the wrapping works on coordinates of wrap_cs.
    WrapPoint(p, wrapCS, &radius, nullptr);
    if (IsGLOrPickWay()) {
      if (wrapCS != StorageCS()) TransformPosCS(p, wrapCS, StorageCS(), true);
      PointWay(p);
      return;
    }
    PortCS(wrapCS);
    DrawPointMarker(p, false, false, 0, false, 0);
    FlushIfDue();
    return;
  }
  FeatStepper::Params params;
  params.op = OpInstID{0, 1};
  params.cs = wrapCS;
  // Other features are wrapped by the stepper as it goes, so its points come out in the wrap CS
  // and need a matrix only for GL and picking.
  const std::shared_ptr<FeatStepper> s = MakeWrapStepper(rec.feat, wrapCS, rec.wrap_value, params);
  if (!s) return;
  PickFeatureScope pick(rec.feat);
  const bool dash = IsDashedFeatureType(rec.feat.type);
  if (IsGLOrPickWay()) {
    trMatrix m;
    const trMatrix* pm = nullptr;
    if (wrapCS != StorageCS()) {
      if (const trMatrix* p = GetMatrixCSToCS(wrapCS, StorageCS(), true)) {
        m = *p;
        pm = &m;
      }
    }
    StepperPoints(*s, dash, pm);
    return;
  }
  PortStepper(*s, dash, wrapCS);
}

// ---- Machine axis moves ----

AxisMovesElement::AxisMovesElement(const ProgItr& itr, int32_t flow) {
  NodeIDsOf(itr, flow, tool_id, wp_id);
  // Two states make the first move, from before to after; each state added later makes one more.
  // Without a tool the list starts empty and nothing is drawn.
  if (itr.GetFlowTool(flow) > 0) {
    states.push_back(itr.GetPrevAxisState());
    states.push_back(itr.GetAxisState());
  }
}

void AxisMovesElement::draw() {
  if (states.empty()) return;
  const MachTree::NodePtr& tree = DisplayMachTree();
  MachTree::TempLoadedTool mounted;
  // Mounted before the first stepper is made, and mounted is declared outside the branches so that
  // the tool stays for both ways of drawing.
  MountElementTool(tree, tool_id, mounted);
  const int32_t wp = NodeWorkpiece(wp_id);
  const int16_t base = BaseCS(wp);
  const double tol = PixelTolerance().tol;
  if (IsGLOrPickWay()) {
    trMatrix m;
    const trMatrix* pm = nullptr;
    if (wp != 1) {
      if (const trMatrix* p = GetMatrixCSToCS(base, StorageCS(), true)) {
        m = *p;
        pm = &m;
      }
    }
    std::vector<TPt3f> pts;
    for (size_t i = 1; i < states.size(); ++i) {
      AxisStateStepper s(states[i - 1], states[i], tree, tool_id, wp_id, tol);
      // Each pair begins at the state where the one before ended, so the start point is taken
      // once. Three states give two pairs but a single start, and the whole run becomes one dashed
      // line.
      if (i == 1) {
        TPt3d p = s.start_pos();
        if (pm) TransformPos(p, *pm);
        pts.push_back(ToFloat(p));
      }
      while (!s.at_end()) {
        TPt3d p = s.end_pos();
        if (pm) TransformPos(p, *pm);
        pts.push_back(ToFloat(p));
        s.next();
      }
    }
    if (!pts.empty()) Polyline(pts, true);
    return;
  }
  PortCS(base);
  for (size_t i = 1; i < states.size(); ++i) {
    AxisStateStepper s(states[i - 1], states[i], tree, tool_id, wp_id, tol);
    DrawStepperPolyline(s, true, nullptr, false, 0, 0);
  }
  FlushIfDue();
}

AxisStateElement::AxisStateElement(const ProgItr& itr, int32_t flow) {
  NodeIDsOf(itr, flow, tool_id, wp_id);
  // Without a tool the state stays empty, and draw then returns at once.
  if (itr.GetFlowTool(flow) > 0) state = itr.GetAxisState();
}

void AxisStateElement::draw() {
  if (state.empty()) return;
  const MachTree::NodePtr& tree = DisplayMachTree();
  MachTree::TempLoadedTool mounted;
  MountElementTool(tree, tool_id, mounted);
  // A stepper from the state to itself makes no real move; it serves to turn the axis values into
  // a position, read from its start.
  AxisStateStepper s(state, state, tree, tool_id, wp_id, PixelTolerance().tol);
  TPt3d p = s.start_pos();
  const int16_t base = BaseCS(NodeWorkpiece(wp_id));
  if (IsGLOrPickWay()) {
    if (base != StorageCS()) TransformPosCS(p, base, StorageCS(), true);
    PointWay(p);
    return;
  }
  PortCS(base);
  DrawPointMarker(p, false, false, 0, false, 0);
  FlushIfDue();
}

// ---- Choosing the element ----

namespace {

void ToRapidForm(CFeature& f) {
  const int32_t rapid = RapidFeatureType(f.type);
  if (rapid != f.type) f.set_type(rapid);
}

// In a wrapped flow, a type not listed here gets no element from ElementKindFor and so is not
// shown.
bool IsWrappedType(int32_t type) {
  switch (type) {
    case 0: case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 34: case 37: case 44:
      return true;
    default:
      return false;
  }
}

// Adds the new axis state to the last element when that one can go on, or starts another element.
// Nothing is added when the axes did not change or the feature carries no moves.
void AddAxisMove(ProgItr& itr, int32_t flow, const CFeature& f, std::vector<std::unique_ptr<CacheElement>>& list) {
  if (!itr.AxisStateChanged()) return;
  AxisMoveList moves;
  if (!f.unpack_custom(moves) || moves.entries.empty()) return;
  CacheElement* last = list.empty() ? nullptr : list.back().get();
  auto* lastMoves = last && last->kind() == kAxisMovesElement ? static_cast<AxisMovesElement*>(last) : nullptr;
  if (StartsWithSystemAxis(moves.entries.front())) {
    // A system axis move is not drawn, but it ends the run: the next move starts an element with
    // its own previous state instead of being joined across the gap.
    if (lastMoves) lastMoves->closed = 1;
    return;
  }
  const int32_t tool = itr.GetFlowTool(flow);
  if (lastMoves) {
    const bool emptyNoTool = lastMoves->states.empty() && tool < 1;
    // The run continues only for the same tool and work piece. Its last state is where this move
    // begins, so just the new state is added.
    const bool sameNodes = !lastMoves->closed && lastMoves->tool_id.type == MachTree::NodeID::Tool &&
                           lastMoves->tool_id.val.a == tool && lastMoves->wp_id.val.a == itr.GetFlowWP(flow);
    if (emptyNoTool || sameNodes) {
      lastMoves->states.push_back(itr.GetAxisState());
      return;
    }
  }
  list.push_back(std::make_unique<AxisMovesElement>(itr, flow));
}

}  // namespace

int32_t RapidFeatureType(int32_t type) {
  switch (type) {
    case kFeatLine:
      return kFeatRapid;
    case kFeatLineABC:
      return kFeatRapidABC;
    case kFeatLineIJK:
      return kFeatRapidIJK;
    default:
      return type;
  }
}

int32_t ElementKindFor(int32_t type, bool wrapped) {
  // Asked before the wrapping, so an XYZABC move stays an ABC element in a wrapped flow too.
  if (type == kFeatLineABC || type == kFeatRapidABC) return kABCElement;
  if (wrapped) return IsWrappedType(type) ? kWrappedElement : -1;
  switch (type) {
    case kFeatPoint:
      return kPointElement;
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK:
      return kLineStringElement;
    case kFeatCircle:
    case kFeatArcThread:
    case kFeatArc3D:
    case kFeatArcIJK:
      return kArcElement;
    case kFeatSpline:
    case kFeatSplineIJK:
      return kFeatureElement;
    case kFeatSpiral:
    case kFeatSpiralIJK:
      return kSpiralElement;
    case kFeatAxisMove:
      return kAxisMovesElement;
    default:
      return -1;
  }
}

void AddFlowFeature(ProgItr& itr, int32_t flow, std::vector<std::unique_ptr<CacheElement>>& list) {
  std::shared_ptr<std::vector<int16_t>> cs;
  itr.GetFlowCS(cs, flow);
  // Has to come before an element is made, since the constructors read the display CS as the
  // source of their points. A flow without a CS uses 0, and the CS set here stays current
  // afterwards.
  SetDisplayCS(cs && !cs->empty() ? cs->front() : int16_t(0), false);
  CFeature f;
  itr.GetFlowFeat(flow, f);
  const bool rapid = itr.FlowIsRapid(flow);
  // Done before the kind and the dashes are decided, both of which go by the type: a rapid line is
  // drawn dashed because it becomes kFeatRapid here.
  if (rapid) ToRapidForm(f);

  switch (ElementKindFor(f.type, itr.FlowIsWrapped(flow))) {
    case kABCElement: {
      const InterpSet* set = itr.GetFlowInterpSet(flow);
      list.push_back(std::make_unique<ABCElement>(f, itr.GetCurOpInst(flow).id.op, itr.GetPrevAxisState(),
                                                  set ? MakeInterpSetIDs(*set) : InterpSetInfo{}));
      break;
    }
    case kWrappedElement: {
      ProgItr::WrappedFeature rec;
      itr.GetFlowWrappedFeature(flow, rec);
      // The wrapped record brings its own feature, which the change to f above did not touch.
      if (rapid) ToRapidForm(rec.feat);
      list.push_back(std::make_unique<WrappedElement>(rec));
      break;
    }
    case kPointElement:
      list.push_back(std::make_unique<PointElement>(f.start()));
      break;
    case kLineStringElement: {
      const bool dashed = IsDashedFeatureType(f.type);
      CacheElement* last = list.empty() ? nullptr : list.back().get();
      if (last && last->kind() == kLineStringElement) {
        auto* ls = static_cast<LineStringElement*>(last);
        // Only the last element is considered, and only with the same dashing. Lines A-B and B-C
        // followed by a rapid C-D give a solid string of three points and a dashed one of two.
        if ((ls->dashed != 0) == dashed && ls->Merge(f.start(), f.end())) break;
      }
      list.push_back(std::make_unique<LineStringElement>(f.start(), f.end(), dashed));
      break;
    }
    case kArcElement: {
      Geom::Arc3D arc;
      if (!f.get_arc(arc)) break;
      // Circles and arc threads end at their stored end point; 3-D arcs run their whole sweep.
      if (f.type == kFeatCircle || f.type == kFeatArcThread)
        list.push_back(std::make_unique<ArcWithEPElement>(arc, f.end(), IsDashedFeatureType(f.type), FeatureCircleGeo(f)));
      else
        list.push_back(std::make_unique<ArcElement>(arc));
      break;
    }
    case kFeatureElement:
      list.push_back(std::make_unique<FeatureElement>(f));
      break;
    case kSpiralElement: {
      Geom::Spiral spiral;
      if (f.get_spiral(spiral)) list.push_back(std::make_unique<SpiralElement>(spiral));
      break;
    }
    case kAxisMovesElement:
      AddAxisMove(itr, flow, f, list);
      break;
    default:
      break;
  }
}

void AddFlowAxisState(ProgItr& itr, int32_t flow, std::vector<std::unique_ptr<CacheElement>>& list) {
  // Added even without a tool, so the list gains one element per call; an element with an empty
  // state draws nothing.
  list.push_back(std::make_unique<AxisStateElement>(itr, flow));
}

// ---- Redrawing a stretch from its kept screen calls ----

namespace {
// The elements whose port drawing the screen calls can keep: line strings and circles or arcs
// with their end point (drawn natively, or the recording is spoiled).
bool KeepsScreenCalls(const CacheElement& e) {
  // Arcs are told apart by class, because ArcWithEPElement derives from ArcElement and plain arcs,
  // drawn from their steps, must not pass.
  return e.kind() == kLineStringElement || dynamic_cast<const ArcWithEPElement*>(&e) != nullptr;
}
}  // namespace

// False means that nothing was replayed and the caller has to draw the elements itself. The
// matrices of all the views are compared before the first call is replayed, so a stretch is never
// left half drawn. The display CS may have changed even when the answer is false.
bool DrawKeptScreenCalls(const ScreenCalls& kept) {
  if (!kept.kept || IsGLOrPickWay() || !ScreenCallsKeyHolds(kept)) return false;
  // Each CS's matrix must be the one the calls were projected with. Made current to be asked, as
  // the drawing of the elements makes it current first: a matrix found standing is not built, so
  // none of the others is pushed out by the asking.
  for (int32_t i = 0; i < kept.viewCount; ++i) {
    PortCS(kept.views[i].cs);
    if (CurrentViewMatrixSerial() != kept.views[i].serial) return false;
  }
  for (const ScreenCall& c : kept.calls) {
    if (c.kind == ScreenCall::kDisplayCS) PortCS(c.cs);
    else ReplayScreenCall(c);
    // Keeps the copy to the window as gradual as in the first drawing.
    if (c.flush) FlushIfDue();
  }
  return true;
}

ScreenCallRecording::ScreenCallRecording(const std::vector<std::unique_ptr<CacheElement>>& elements,
                                         ScreenCalls& into) {
  // Cleared first, so an older recording cannot be replayed once this stretch is drawn anew. One
  // unsuitable element rules out the whole stretch; into_ then stays null, and both Keep and the
  // destructor do nothing.
  into.kept = false;
  if (IsGLOrPickWay() || elements.empty()) return;
  for (const std::unique_ptr<CacheElement>& e : elements)
    if (!KeepsScreenCalls(*e)) return;
  into_ = &into;
  BeginScreenRecording(into_);
}

ScreenCallRecording::~ScreenCallRecording() {
  // Keep sets into_ to null, so the code below runs only if the scope was left without it.
  if (!into_) return;
  // Not kept: a drawing left before its end is not the whole stretch.
  if (ScreenRecording() == into_) SpoilScreenRecording();
  into_->calls.clear();
  into_->calls.shrink_to_fit();
}

// To be called once the whole stretch has been drawn. Ending the recording settles whether it can
// be used; if kept is still false afterwards, the calls are dropped to give their memory back.
void ScreenCallRecording::Keep() {
  if (!into_) return;
  if (ScreenRecording() == into_) EndScreenRecording();
  if (!into_->kept) {
    into_->calls.clear();
    into_->calls.shrink_to_fit();
  }
  // Tells the destructor that the recording is settled; otherwise it would clear the calls just
  // kept.
  into_ = nullptr;
}
