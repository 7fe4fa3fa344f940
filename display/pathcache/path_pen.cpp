/*
 * Draws single toolpath features into the geometry window with a pen that is remembered between
 * calls. A draw call first drops out for a kind of 0 or below or a silent run, then sets the pen,
 * then picks the drawing by feature type: markers and segments directly, curves through steppers
 * that cut them into polylines. The remembered pen type and kind are shared by all callers, so
 * code that changes the pen for a while has to put it back. The hooks at the end lend the same
 * drawing to the toolpaths.
 */
#include "display/pathcache/path_pen.h"

#include "display/geowindow/geo_arcs.h"
#include "display/geowindow/geo_curves.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "display/geowindow/geo_entities.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/interop/op_instance_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "services/run_mode.h"
#include "toolpaths/links/path_draw.h"

#include <cstring>

namespace {

int32_t gPenType = 1;
int32_t gPenKind = -1;

// The work piece an XYZABC move names in its axis block (1 without a block).
int32_t ABCWorkpiece(const CFeature& f) {
  // A feature without a block, or with one shorter than kXYZABCBlockSize, keeps work piece 1. The
  // number is copied out bytewise, so its alignment in the block does not matter.
  int32_t wp = 1;
  if (f.has_custom() && f.custom_length() >= kXYZABCBlockSize) std::memcpy(&wp, f.custom() + 56, sizeof wp);
  return wp;
}

FeatStepper::SegParams PixelTolerance() {
  FeatStepper::SegParams s;
  const double scale = ViewScale();
  // The tolerance shrinks as the view is enlarged: a scale of 4 gives 0.25, a scale of 100 gives
  // 0.01. A scale of 0 or less would make the division useless, so 0.001 stands in.
  s.tol = scale > 0 ? 1.0 / scale : 0.001;
  return s;
}

}  // namespace

trCircleGeo FeatureCircleGeo(const CFeature& f) {
  trCircleGeo g;
  g.start = f.start();
  g.end = f.end();
  g.radius = f.u.std_feat.feat_type.acircle.radius;
  g.centre = TPt3d{f.u.std_feat.feat_type.acircle.centre[0], f.u.std_feat.feat_type.acircle.centre[1],
                   f.u.std_feat.feat_type.acircle.centre[2]};
  g.direction = f.u.std_feat.feat_type.acircle.direction;
  return g;
}

// Skips the work that the remembered pair makes needless. From the reset state (1, -1), a call
// with (0, 1) sets the port pen and the colour, a following (0, 2) sets only the colour, and a
// second (0, 2) returns early.
void SetPathPen(int32_t type, int32_t kind) {
  if (kind <= 0) return;
  if (type != gPenType) {
    SetGeoPenKind(type == 1 ? 0 : type);
  } else if (kind == gPenKind) {
    return;
  }
  SetPathColor(type, kind);
  gPenType = type;
  gPenKind = kind;
}

void ResetPathPenState() {
  gPenType = 1;
  gPenKind = -1;
  // The colour cache has to go together with the pair, or the next colour could be taken as
  // already set.
  InvalidateGeoColorCache();
}

int32_t GetPathPenType() { return gPenType; }
int32_t GetPathPenKind() { return gPenKind; }

PenKindGuard::~PenKindGuard() {
  // The kind returns with pen type 0, whichever type was in force when the guard was made. The -1
  // of the reset state is not put back, since SetPathPen ignores kinds of 0 or less.
  if (kind_ >= 0 && kind_ != gPenKind) SetPathPen(0, kind_);
}

void DrawPathFeature(const CFeature& f, int32_t type, int32_t kind, bool arrow, int32_t arrowSize) {
  if (kind <= 0 || qvi_GetSilent() != 0) return;
  SetPathPen(type, kind);
  DrawFeature(f, type != 10, arrow, arrowSize);
}

void DrawFeature(const CFeature& f, bool dashed, bool /*arrow*/, int32_t /*arrowSize*/) {
  switch (f.type) {
    case kFeatPoint:
      DrawPointMarker(f.start(), false, false, 0, false, 0);
      break;
    case kFeatLine:
    case kFeatLineIJK:
      DrawScreenSegment(f.start(), f.end(), false, false, 0);
      break;
    case kFeatRapid:
    case kFeatThread:
    case kFeatRapidIJK:
      DrawScreenSegment(f.start(), f.end(), dashed, false, 0);
      break;
    case kFeatCircle:
    case kFeatArcThread: {
      const trCircleGeo g = FeatureCircleGeo(f);
      // Equal end points stand for a whole turn, not for an arc of no length.
      const bool full = g.start == g.end;
      DrawArcRec(g, !full, dashed && f.type == kFeatArcThread, false, 0);
      break;
    }
    case kFeatArc3D:
    case kFeatArcIJK: {
      Geom::Arc3D arc;
      // A feature that yields no arc is left out; spirals and splines are treated the same way.
      if (!f.get_arc(arc)) break;
      Arc3DFeatStepper stepper(arc, PixelTolerance());
      DrawStepperPolyline(stepper, false, nullptr, false, f.type, 0);
      break;
    }
    case kFeatSpiral:
    case kFeatSpiralIJK: {
      Geom::Spiral spiral;
      if (!f.get_spiral(spiral)) break;
      SpiralFeatStepper stepper(spiral, PixelTolerance());
      DrawStepperPolyline(stepper, false, nullptr, false, f.type, 0);
      break;
    }
    case kFeatLineABC:
    case kFeatRapidABC: {
      // The move is stepped through the machine's rotary kinematics in the base CS of its work
      // piece, so a move that turns the part is drawn as the curve the tool really cuts.
      const int16_t base = WPStdCS(ABCWorkpiece(f), kStdXY);
      // Without a base CS for the work piece there is nothing to step the move in, so it is not
      // drawn.
      if (base == 0) break;
      ABCFeatStepper::Context c;
      c.params.op = OpInstID{0, 1};
      c.params.cs = base;
      c.feat = f;
      ABCFeatStepper stepper(c, PixelTolerance());
      // The stepper works in the base CS, so its points still need this matrix to reach the
      // display CS. Only the rapid form of the move can be dashed.
      const trMatrix* toDisplay = GetMatrixCSToCS(base, GetDisplayCS(), true);
      DrawStepperPolyline(stepper, dashed && f.type == kFeatRapidABC, toDisplay, false, f.type, 0);
      break;
    }
    case kFeatSpline:
    case kFeatSplineIJK: {
      Geom::Spline spline;
      if (f.get_spline(spline)) DrawSplineOnPort(spline, false, 0);
      break;
    }
    default:
      break;
  }
}

void DrawPathFeatureWrapped(const CFeature& f, bool wrapped, double wrapValue, int32_t type, int32_t kind) {
  if (kind <= 0 || qvi_GetSilent() != 0) return;
  SetPathPen(type, kind);
  if (!wrapped) {
    // The type decides about dashes only on this flat branch; the wrapped drawing below is not
    // told of it.
    DrawFeature(f, type != 10, false, 0);
    return;
  }
  const int16_t cs = GetDisplayCS();
  DrawWrappedFeature(f, false, 0, cs, cs, &wrapValue);
}

void DrawMarkerOverlay() {
  // The utility-marker module is absent: its current operation is -1, so nothing applies.
}

bool IsPlainOpPath(int16_t op) {
  // Numbers below 1 and operations of another machine type are plain without further tests. For
  // machine type 0, one instance with three cuts is not plain, one instance with one cut is.
  if (op < 1 || GetOpMachineType(op) != 0) return true;
  return !(GetOpInstCount(op) > 1 || GetOpNumCuts(op) > 1);
}

int32_t PathPenKind(int16_t) {
  // Without the utility-marker module no operation is marked.
  return 1;
}

namespace {
// What the hook calls a colour is used as the pen kind, so a value of 0 or less draws nothing.
void HookDraw(const CFeature& f, int penMode, int colour) { DrawPathFeature(f, penMode, colour, false, 0); }
void HookGetCS(int16_t& cs, int32_t& flag) {
  bool modeller = false;
  cs = GetDisplayCS(&modeller);
  flag = modeller ? 1 : 0;
}
void HookSetCS(int16_t cs, int32_t flag) { SetDisplayCS(cs, flag != 0); }
}  // namespace

void InstallPathDrawHooks() {
  PathDrawHooks hooks;
  hooks.drawPathFeature = HookDraw;
  hooks.getDisplayCS = HookGetCS;
  hooks.setDisplayCS = HookSetCS;
  hooks.resetPathPen = ResetPathPenState;
  SetPathDrawHooks(hooks);
}
