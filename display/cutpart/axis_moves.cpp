/*
 * Cuts the moves in which the tool axis tilts or the path is wrapped round a rotary axis. One
 * route collects tool frames into a StepList and stamps the tool at each of them; the other,
 * SweepWrappedCut, draws bands between successive silhouettes kept in the flow slot's wrap
 * envelope. The step functions derive how far apart the positions may lie from the view scale, the
 * tool's reach and the wrap radius. PlaceToolAtFeatureStart sets the display CS that the stamping
 * and sweeping code later converts frames into, and puts the tool at a move's start.
 */
#include "display/cutpart/axis_moves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/straight_moves.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_reach.h"
#include "display/view/view_matrices.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

namespace {

// The document length of one screen unit, or 1 when no view scale is set.
double Pixel() {
  const double s = ViewScale();
  return s > 0 ? 1 / s : 1;
}

bool IsAxisType(int32_t t) {
  return t == kFeatLineABC || t == kFeatRapidABC || t == kFeatLineIJK || t == kFeatRapidIJK ||
         t == kFeatArcIJK || t == kFeatSplineIJK || t == kFeatSpiralIJK;
}

// Motion types a start placement or a wrap can apply to.
bool IsPlaceableType(int32_t t) { return IsMoveClassMotion(t); }

// A tool of another type, or a mill that cannot be found, counts as radius 0.
double MillCuttingRadius(int16_t tool) {
  if (GetToolType(tool) != 0) return 0;
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  return t ? t->GetRad(true) : 0;
}

// |r / (r + L)| for the slot's wrap radius, or 1 when r lies at or below -L/2.
double WrapScale(int16_t tool, int32_t flowSlot) {
  const double r = GetRenderSlot(flowSlot).wrapRadius;
  const double L = ToolReachLength(tool);
  if (r <= -L / 2 || r + L == 0) return 1;
  return std::fabs(r / (r + L));
}

// Frames are shared between neighbouring segments, so three segments add four frames to an empty
// list. A list that already has frames gets only the end frames and thus continues from its last
// one.
void Collect(FeatStepper& s, StepList& steps) {
  while (!s.at_end()) {
    if (steps.empty()) steps.push_back(*s.start_frame());
    steps.push_back(*s.end_frame());
    s.next();
  }
}

// The X axis of the tool at a wrapped position: across the motion, the normalised cross product
// of the step's direction of travel and the frame's tool axis, so that meridian 36 leads on the
// left of the motion as in the straight sweeps; (1, 0, 0) when they are parallel.
TPt3d WrapXAxis(const trMatrix& f, const TPt3d& travel) {
  const TPt3d z{f.m[0][2], f.m[1][2], f.m[2][2]};
  TPt3d c = Cross(travel, z);
  const double len = c.length();
  if (len <= 1e-15) return {1, 0, 0};
  return c * (1 / len);
}

}  // namespace

// The work piece named in the move's custom block, an int32 at byte 56. Other feature types and
// blocks shorter than the full size give work piece 1.
int32_t XYZABCWorkpiece(const CFeature& feature) {
  int32_t wp = 1;
  if ((feature.type == kFeatLineABC || feature.type == kFeatRapidABC) && feature.has_custom() &&
      feature.custom_length() >= kXYZABCBlockSize)
    std::memcpy(&wp, feature.custom() + 56, sizeof wp);
  return wp;
}

// The tool named in the same block, an int16 at byte 60, or 0 when the feature has none.
int16_t XYZABCTool(const CFeature& feature) {
  int16_t tool = 0;
  if ((feature.type == kFeatLineABC || feature.type == kFeatRapidABC) && feature.has_custom() &&
      feature.custom_length() >= kXYZABCBlockSize)
    std::memcpy(&tool, feature.custom() + 60, sizeof tool);
  return tool;
}

// One pixel at the tool's reach, scaled to the wrap radius. The floor of 20 tolerances keeps a
// high zoom from producing endless tiny steps.
double WrapLinearStep(int16_t tool, int32_t flowSlot) {
  const double p = Pixel();
  return std::max(p * WrapScale(tool, flowSlot), 20 * UnitTolerance());
}

// The chord of the tool's circle whose sagitta is a quarter pixel: stamps this far apart leave
// scallops no deeper than that. With R = 1 and a pixel of 0.04, b is 0.01 and the chord 2 *
// sqrt(1.99 * 0.01) = 0.282. Limiting b to R keeps the chord within the diameter, and a radius of
// 0 falls back to the floor.
double WrapChordStep(int16_t tool, int32_t flowSlot) {
  const double p = Pixel();
  const double R = ToolReachRadius(tool);
  const double b = std::min(R, p / 4);
  const double chord = 2 * std::sqrt(std::max(0.0, (2 * R - b) * b));
  return std::max(chord * WrapScale(tool, flowSlot), 20 * UnitTolerance());
}

// Half a pixel, scaled by the smaller wrap depth of the move's two ends against that depth plus
// the z of the first profile point. With p = 0.04, e = 2 and v = 0.5 the step is 0.02 * 2 / 2.5 =
// 0.016. A depth within tolerance of zero, or a sum of zero, leaves it at half a pixel.
double WrapStepLength(const CFeature& feature, int16_t cs, int32_t flowSlot) {
  const double p = Pixel();
  const double e = std::min(WrapDepth(feature.start(), cs), WrapDepth(feature.end(), cs));
  if (e <= UnitTolerance()) return p / 2;
  const PlacedCellList& profiles = GetRenderSlot(flowSlot).profiles;
  double v = 0;
  if (!profiles.empty() && profiles[0].cell && !profiles[0].cell->points.empty())
    v = profiles[0].cell->points[0].z;
  return e + v != 0 ? p / 2 * e / (e + v) : p / 2;
}

// Appends the tool frames of a move with a tilting axis; the list is not cleared first. False
// means the type is not such a move or has no stepper, and then nothing is added.
bool CollectAxisSteps(StepList& steps, const CFeature& feature, int16_t tool) {
  const int32_t t = feature.type;
  if (!IsAxisType(t)) return false;
  FeatStepper::SegParams s;
  s.tol = Pixel();
  // Rotary moves are limited by the cutter: a radius of 0.25 allows steps of 0.5 in a rapid and
  // 0.125 in a feed move. The IJK types go by screen size instead.
  if (t == kFeatLineABC || t == kFeatRapidABC)
    s.max_step = MillCuttingRadius(tool) * (t == kFeatRapidABC ? 2 : 0.5);
  else
    s.max_step = 1.5 * Pixel();
  const std::shared_ptr<FeatStepper> stepper = MakeFeatStepper(feature, s);
  if (!stepper) return false;
  Collect(*stepper, steps);
  return true;
}

// Whether a wrapped move has to be cut at many positions. A curve does, as does a feature without
// a tangent at its start; a straight move does only when its direction mixes components, as tested
// below.
bool NeedsWrapStepping(const CFeature& feature, int16_t cs) {
  const int32_t t = feature.type;
  if (!IsPlaceableType(t) || t == 3 || t == 19 || t == 33) return false;
  const double tol = UnitTolerance();
  TPt3d tan;
  if (!feature.is_straight(tol) || !feature.tangent_at(0, tan)) return true;
  const double xy = std::hypot(tan.x, tan.y);
  // A straight move that changes z needs stepping only if it also travels in XY; a pure plunge
  // does not.
  if (std::fabs(tan.z) > 0.00005) return xy > 0.00005;
  const CSRec* rec = GetCSRec(cs);
  std::shared_ptr<void> keep;
  const int16_t axisCS = StepSvc::GetWPAxisCSRef(rec ? rec->workPiece : 1, keep);
  // For a level move the direction is looked at in the work piece's axis CS. A move purely along
  // that CS's z, or purely across it, needs no stepping: (0, 0, 1) gives false, (0, 0.6, 0.8)
  // true.
  TPt3d v = tan;
  if (axisCS != 0 && axisCS != cs) TransformVecCS(v, cs, axisCS);
  return std::hypot(v.x, v.y) >= 0.00005 && std::fabs(v.z) > 0.00005;
}

// Fills the list with the frames of a wrapped move. The list is cleared before the test, so a
// false result leaves it empty and never holds an earlier move's frames.
bool CollectWrapSteps(StepList& steps, const CFeature& feature, int16_t cs, int16_t op,
                      int32_t flowSlot) {
  steps.clear();
  if (!NeedsWrapStepping(feature, cs)) return false;
  FeatStepper::Params params;
  params.op = OpInstID{op, 1};
  params.cs = cs;
  // Curve references are resolved on a copy, because the caller's feature is const.
  CFeature copy(feature);
  copy.resolve_curve_ref(cs);
  FeatStepper::SegParams s;
  // The step sizes depend on the tool last recorded in the slot, so that has to be set before this
  // is called.
  const int16_t tool = GetRenderSlot(flowSlot).lastTool;
  s.tol = WrapLinearStep(tool, flowSlot);
  s.max_step = WrapChordStep(tool, flowSlot);
  WrapFeatStepper stepper(WrapFeatStepper::Context{params, copy, cs, GetRenderSlot(flowSlot).wrapRadius}, s);
  Collect(stepper, steps);
  return !steps.empty();
}

// Stamps the tool at each collected frame, turned to the frame's axis. A list with fewer than two
// frames describes no movement and is refused.
bool StampAxisSteps(const StepList& steps, int16_t cs, bool show, int32_t wpSlot, int32_t flowSlot) {
  if (steps.size() < 2) return false;
  // Frames are given in cs but drawn in the current display CS, so that must already be the one
  // being rendered.
  const trMatrix* pm = GetMatrixCSToCS(cs, GetDisplayCS(), true);
  const trMatrix m = pm ? *pm : trMatrix{};
  const size_t last = steps.size() - 1;
  for (size_t i = 0; i < steps.size(); ++i) {
    SpinCutCursor();
    TPt3d tip = FrameOrigin(steps[i]);
    TPt3d axis = FrameZ(steps[i]);
    // The tip is a point and the axis a direction, so they go through different transforms. The
    // tip then moves on to render space, and the tool is turned before it is stamped.
    TransformPos(tip, m);
    TransformNorm(axis, m);
    ToRenderSpace(tip, wpSlot);
    OrientSlotToolToAxis(flowSlot, wpSlot, axis, nullptr, i == last);
    StampToolImage(tip, wpSlot, flowSlot, 0, show && i == last);
  }
  return true;
}

// Cuts at each segment's end with the tool's orientation fixed once at the start. The stepper's
// start position is not cut here, and the stepper is used up on return.
void StampStepperPositions(FeatStepper& stepper, bool show, int32_t wpSlot, int32_t flowSlot) {
  OrientSlotTool(flowSlot, wpSlot, nullptr, true);
  while (!stepper.at_end()) {
    SpinCutCursor();
    const bool last = stepper.end_value() > 0.9999999;
    StepLineCut(stepper.end_pos(), false, show && last, wpSlot, flowSlot);
    stepper.next();
  }
}

// Steps a feature to within one pixel. A feature without a stepper cuts nothing.
void StepFeatureCut(const CFeature& feature, bool show, int32_t wpSlot, int32_t flowSlot) {
  FeatStepper::SegParams s;
  s.tol = Pixel();
  const std::shared_ptr<FeatStepper> stepper = MakeFeatStepper(feature, s);
  if (stepper) StampStepperPositions(*stepper, show, wpSlot, flowSlot);
}

// Adds one silhouette to the wrap envelope, at pos in render space. The tool must already be
// turned so that its X axis lies across the motion, which is why the silhouette is always
// meridians 36 and 0 and no angle is passed in. With first set, only the second ring is written;
// each later call moves that ring down to become the first and adds a new one.
void AdvanceWrapEnvelope(const TPt3d& pos, bool first, int32_t wpSlot, int32_t flowSlot) {
  RenderSlot& rs = GetRenderSlot(flowSlot);
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(flowSlot).shapes);
  const int32_t parts = std::min(ShapeListCount(tool), ShapeListCount(rs.wrapEnvelope));
  // Brings the tool's z values from the tool slot's depth offset to the stock slot's.
  const double depthShift = StockSlot(wpSlot).depthOffset - ToolSlot(flowSlot).depthOffset;
  for (int32_t part = 0; part < parts; ++part) {
    const ShapeRecord& t = tool[part];
    ShapeRecord& env = rs.wrapEnvelope[part];
    const int32_t pointCount = t.pointCount;
    const int32_t k = pointCount / 72;
    const bool tip = t.tip != 0;
    const int32_t n = 2 * k + (tip ? 1 : 0);
    // Two rings of n points, n bands and two caps must fit, or the part is left out.
    if (n < 2 || !env.points || !t.points || !env.facets ||
        GetHandleSize(env.points) < 2 * n * int32_t(sizeof(TPt3d)) ||
        GetHandleSize(env.facets) < (n + 2) * int32_t(sizeof(ShapeFacet)))
      continue;
    const auto* tp = reinterpret_cast<const TPt3d*>(*t.points);
    auto* ep = reinterpret_cast<TPt3d*>(*env.points);
    double box6[6];  // the record is packed: its box is worked on in a copy
    std::memcpy(box6, env.box, sizeof box6);
    // Everything here reads the previous second ring, so it has to run before put writes the new
    // one over it.
    if (!first) {
      // The box restarts at the first copied point.
      box6[0] = box6[3] = ep[n].x;
      box6[1] = box6[4] = ep[n].y;
      box6[2] = box6[5] = ep[n].z;
      for (int32_t i = 0; i < n; ++i) {
        ep[i] = ep[n + i];
        GrowBox(box6, ep[i]);
      }
      // Far vertex data to the near vertices.
      for (int32_t m = 0; m < n; ++m) {
        // Carrying the old far shades and normals to the near vertices makes adjacent bands agree
        // along the ring they share, although the tool has turned in between.
        ShapeFacet q = ReadFacet(env, m);
        if (q.colours && GetHandleSize(q.colours) >= 8) {
          auto* sh = reinterpret_cast<uint16_t*>(*q.colours);
          sh[0] = sh[1];
          sh[3] = sh[2];
        }
        if (q.normals && GetHandleSize(q.normals) >= 4 * int32_t(sizeof(TPt3d))) {
          auto* nn = reinterpret_cast<TPt3d*>(*q.normals);
          nn[0] = nn[1];
          nn[3] = nn[2];
        }
      }
    }
    auto put = [&](int32_t at, const TPt3d& v) {
      const TPt3d w{pos.x + v.x, pos.y + v.y, v.z + pos.z + depthShift};
      ep[n + at] = w;
      if (!first) GrowBox(box6, w);
    };
    // Down meridian 36, through the tip if there is one, and back up meridian 0, so that
    // consecutive ring points are neighbours on the outline.
    for (int32_t i = 0; i < k; ++i) put(i, tp[72 * i + 36]);
    if (tip) put(k, tp[pointCount - 1]);
    for (int32_t i = 0; i < k; ++i) put(n - 1 - i, tp[72 * i + 0]);
    std::memcpy(env.box, box6, sizeof box6);
    env.colourSlot = t.colourSlot;
    // Far vertices (1 and 2) from the tool faces of sector 37 (meridians 36, 37) along meridian
    // 36 and sector 1 (meridians 0, 1) along meridian 0, in the same profile row.
    const ShapeFacet top = ReadFacet(t, 0);
    const ShapeFacet bottom = ReadFacet(t, t.facetCount - 1);
    std::vector<uint16_t> ring1(size_t(n), 0), ring2(size_t(n), 0);
    for (int32_t m = 0; m < n; ++m) {
      ShapeFacet q = ReadFacet(env, m);
      const ShapeFacet* whole = nullptr;
      // The closing quad crosses the tool's top; without a tip, quad k - 1 crosses its bottom.
      // These two take the flat face's single shade and normal.
      if (m == n - 1) whole = &top;
      else if (!tip && m == k - 1) whole = &bottom;
      const bool alongA = m < k;
      ShapeFacet face = whole ? *whole
                              : ReadFacet(t, 1 + (alongA ? m : n - 2 - m) * 72 + (alongA ? 36 : 0));
      const bool shades = q.colours && GetHandleSize(q.colours) >= 8 && face.colours &&
                          GetHandleSize(face.colours) >= face.vertexCount * 2 && face.vertexCount >= 3;
      const bool normals = q.normals && GetHandleSize(q.normals) >= 4 * int32_t(sizeof(TPt3d)) &&
                           face.normals &&
                           GetHandleSize(face.normals) >= face.vertexCount * int32_t(sizeof(TPt3d));
      if (shades) {
        const auto* fs = reinterpret_cast<const uint16_t*>(*face.colours);
        auto* sh = reinterpret_cast<uint16_t*>(*q.colours);
        // Face vertex 0 is the upper one on the sector's first meridian, 1 the lower (the tip of
        // a three-vertex face).
        const uint16_t upper = fs[0], lower = fs[1];
        // Going down meridian 36, ring point m is the upper end of the face; coming back up
        // meridian 0 it is the lower end, so the two are swapped.
        if (whole) {
          sh[1] = sh[2] = fs[0];
        } else {
          sh[1] = alongA ? upper : lower;
          sh[2] = alongA ? lower : upper;
        }
        // With a single ring, near and far are the same place, so the near vertices copy the far
        // ones.
        if (first) {
          sh[0] = sh[1];
          sh[3] = sh[2];
        }
        ring1[size_t(m)] = sh[0];
        ring2[size_t(m)] = sh[1];
      }
      if (normals) {
        const auto* fn = reinterpret_cast<const TPt3d*>(*face.normals);
        auto* nn = reinterpret_cast<TPt3d*>(*q.normals);
        nn[1] = whole ? fn[0] : (alongA ? fn[0] : fn[1]);
        nn[2] = whole ? fn[0] : (alongA ? fn[1] : fn[0]);
        if (first) {
          nn[0] = nn[1];
          nn[3] = nn[2];
        }
        if (!first) {
          // When the four normals agree in the sign of z they decide the facing. Mixed signs mean
          // the band turns over within the quad, and the facing is then worked out from its
          // points.
          const bool allToward = nn[0].z > 0 && nn[1].z > 0 && nn[2].z > 0 && nn[3].z > 0;
          const bool allAway = nn[0].z < 0 && nn[1].z < 0 && nn[2].z < 0 && nn[3].z < 0;
          if (allToward || allAway) q.side = allToward ? 1 : 0;
          else UpdateCellFacing(q, env.points);
        }
      } else if (!first) {
        UpdateCellFacing(q, env.points);
      }
      WriteFacet(env, m, q);
    }
    ShapeFacet cap1 = ReadFacet(env, n);
    ShapeFacet cap2 = ReadFacet(env, n + 1);
    auto shadeCap = [&](ShapeFacet& cap, bool second) {
      if (!cap.colours || !cap.indices || cap.vertexCount != n) return;
      auto* idx = reinterpret_cast<uint32_t*>(*cap.indices);
      auto* sh = reinterpret_cast<uint16_t*>(*cap.colours);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t ringPoint = second ? n - 1 - i : i;
        const uint16_t shade =
            ToPartRamp(second ? ring2[size_t(ringPoint)] : ring1[size_t(ringPoint)], t.colourSlot);
        sh[i] = shade;
        const uint32_t point = uint32_t(second ? n + ringPoint : ringPoint);
        idx[i] = (i > 0 && shade != sh[i - 1]) ? (point | kEdgeColourFlag) : point;
      }
    };
    // cap1 takes the opposite of cap2's facing from the previous call, so this has to precede the
    // update of cap2. After the first call there is no band yet, and only cap2's facing is
    // prepared for the next one.
    if (!first) {
      cap1.side = cap2.side ? 0 : 1;
      shadeCap(cap1, false);
    }
    UpdateCellFacing(cap2, env.points);
    if (!first) shadeCap(cap2, true);
    WriteFacet(env, n, cap1);
    WriteFacet(env, n + 1, cap2);
  }
}

// Sweeps a wrapped move as bands between tool silhouettes, one band per segment: three segments
// lay four rings and draw three bands. A move that yields no segment returns without stamping
// anything.
void SweepWrappedCut(const CFeature& feature, int16_t cs, bool complete, bool show, int32_t wpSlot,
                     int32_t flowSlot) {
  RenderSlot& rs = GetRenderSlot(flowSlot);
  FeatStepper::Params params;
  params.cs = cs;
  CFeature copy(feature);
  copy.resolve_curve_ref(cs);
  FeatStepper::SegParams s;
  s.tol = WrapStepLength(feature, cs, flowSlot);
  s.max_angle = 90;
  WrapFeatStepper stepper(WrapFeatStepper::Context{params, copy, cs, rs.wrapRadius}, s);
  if (stepper.at_end()) return;
  const trMatrix* pm = GetMatrixCSToCS(cs, GetDisplayCS(), true);
  const trMatrix m = pm ? *pm : trMatrix{};
  // Turns the tool to a frame and adds its silhouette to the envelope, returning the tip in render
  // space. The travel direction comes from the stepper's current segment, so this must run before
  // the stepper moves on. The X axis is found in the feature's CS and then converted along with
  // the tool axis.
  auto place = [&](const trMatrix& frame, bool firstRing) {
    TPt3d tip = FrameOrigin(frame);
    TPt3d axis = FrameZ(frame);
    TPt3d x = WrapXAxis(frame, stepper.end_pos() - stepper.start_pos());
    TransformPos(tip, m);
    TransformNorm(axis, m);
    TransformNorm(x, m);
    ToRenderSpace(tip, wpSlot);
    OrientSlotToolToAxis(flowSlot, wpSlot, axis, &x, false);
    AdvanceWrapEnvelope(tip, firstRing, wpSlot, flowSlot);
    return tip;
  };
  // Lays the first ring at the start of the first segment; there is nothing to draw until the
  // second.
  TPt3d tip = place(*stepper.start_frame(), true);
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(flowSlot).shapes);
  while (!stepper.at_end()) {
    SpinCutCursor();
    tip = place(*stepper.end_frame(), false);
    // The sweep buffers are shared, so they are emptied before each band is built and again once
    // it is stamped.
    FreeSweepImage();
    BuildShapeImages(rs.wrapEnvelope, ShapeListCount(tool), &SweepSpans(), &SweepImage(), false,
                     wpSlot);
    TrimToolSpans(SweepSpans(), SweepImage(), wpSlot, true);
    RecolourToolImages(SweepImage(), SweepSpans(), ToolSlotMode(flowSlot), ToolSlotModeFull(flowSlot));
    StampSweepImage(tip, wpSlot, flowSlot);
    FreeSweepImage();
    stepper.next();
  }
  // The bands were drawn from the envelope, so the tool's own image is made sure of before it is
  // stamped at the last tip.
  EnsureSlotToolImage(flowSlot, wpSlot);
  StampToolImage(tip, wpSlot, flowSlot, complete ? 0 : 1, show);
}

// Puts the tool at the start of a move before it is cut. False means that nothing was stamped: the
// type cannot be placed, or the start point is out of view. True does not promise a stamp, as some
// types need none.
bool PlaceToolAtFeatureStart(const CFeature& feature, int16_t tool, int16_t renderCS,
                             int16_t featCS, int32_t wpSlot, int32_t flowSlot) {
  const int32_t t = feature.type;
  if (!IsPlaceableType(t)) return false;
  // Set before the early exits below, so the display CS changes even when the tool turns out not
  // to be visible.
  SetDisplayCS(renderCS, false);
  const bool wrap = GetRenderSlot(flowSlot).wrapMode;
  TPt3d start = feature.start();
  // The visibility test uses a box shrunk to the start point, converted to the render CS. Wrap
  // mode and the tilting-axis types skip both the conversion and the test.
  if (!wrap && !IsAxisType(t)) {
    if (featCS != renderCS) TransformPosCS(start, featCS, renderCS, true);
    CBox3d box;
    box.min = box.max = start;
    if (!IsToolBoxVisible(box, tool, nullptr, renderCS)) return false;
  }
  switch (t) {
    case 0: case 1: case 2: case 3: case 16: case 34: case 37:
      StampToolAt(start, false, wpSlot, flowSlot);
      return true;
    case 5: case 12: case 44:
      // These types are accepted without stamping anything.
      return true;
    case kFeatLineABC: case kFeatRapidABC: {
      // The machine posed at the move's start angles: frame matrix 3 takes the start to the
      // tool tip, frame matrix 1 turns the tool axis, both in the base CS of the work piece the
      // move names.
      const int32_t wp = XYZABCWorkpiece(feature);
      // A tool number of 0 or less in the move means the caller's tool is used.
      const int16_t abcTool = XYZABCTool(feature) > 0 ? XYZABCTool(feature) : tool;
      MachRot rot;
      rot.InitForTool(wp, GetToolTG(abcTool), abcTool);
      // The angles at the move's start have to be set before the two matrices are taken from the
      // machine.
      rot.SetAxisAngles(feature.abc_at(0));
      const trMatrix tipFrame = rot.UpdateMatrix(3);
      const trMatrix axisFrame = rot.UpdateMatrix(1);
      const TPt3d a = feature.start(), b = feature.end();
      // The travel direction crossed with z, which lies across the motion in XY: a move towards +X
      // gives (0, -1, 0). A move without XY travel has no such direction and takes (1, 0, 0).
      TPt3d x{b.y - a.y, a.x - b.x, 0};
      const double len = x.length();
      x = len > 1e-15 ? x * (1 / len) : TPt3d{1, 0, 0};
      TPt3d tip = a, axis{0, 0, 1};
      TransformPos(tip, tipFrame);
      TransformNorm(axis, axisFrame);
      TransformNorm(x, axisFrame);
      const int16_t base = WPStdCS(wp, kStdXY);
      // The pose is in the work piece's base CS; tip, axis and X axis are converted together so
      // that they stay consistent. If there is no matrix between the two systems they keep their
      // base values.
      if (base != renderCS) {
        if (const trMatrix* m = GetMatrixCSToCS(base, renderCS, true)) {
          TransformPos(tip, *m);
          TransformNorm(axis, *m);
          TransformNorm(x, *m);
        }
      }
      OrientSlotToolToAxis(flowSlot, wpSlot, axis, &x, true);
      ToRenderSpace(tip, wpSlot);
      // Stamped but not shown; the cut that follows decides when the screen is updated.
      StampToolImage(tip, wpSlot, flowSlot, 0, false);
      return true;
    }
    default:
      return false;
  }
}
