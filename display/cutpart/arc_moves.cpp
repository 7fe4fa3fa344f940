/*
 * Cuts an arc out of the stock image as a run of chords. SweepArcCut steps along the arc and
 * either hands each chord to the straight-move renderers or draws it as a band between two tool
 * silhouettes. For bands, AdvanceArcEnvelope keeps the silhouettes as two rings of points in the
 * flow slot's arc envelope, and RasteriseArcBand turns that envelope into an image and stamps it.
 * The first ring must be laid at the tool's last position before a band is drawn, because a band
 * joins the newest ring to the one before it. The angle functions pick the tool meridians and
 * sectors that form the silhouette.
 */
#include "display/cutpart/arc_moves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
bool gSmooth = false;
int64_t gBands = 0;

// An inverted box: the first three values start far below and the last three far above real
// coordinates, so the first point grown into it replaces all six.
void EmptyBox(double* b6) {
  b6[0] = b6[1] = b6[2] = -3.4e38;
  b6[3] = b6[4] = b6[5] = 3.4e38;
}

// One step of the arc envelope: the second ring written at render-space point pos (after the
// first step the old second ring becomes the first), band quads and caps refreshed for the
// chord's side sectors p and q (1..72) and the meridians a and b across the motion.
void AdvanceArcEnvelope(const TPt3d& pos, bool first, int32_t a, int32_t b, int32_t p, int32_t q,
                        int32_t wpSlot, int32_t flowSlot) {
  RenderSlot& rs = GetRenderSlot(flowSlot);
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(flowSlot).shapes);
  const int32_t parts = std::min(ShapeListCount(tool), ShapeListCount(rs.arcEnvelope));
  // Tool points carry the tool slot's depth offset, while the envelope is drawn against the stock
  // slot; the difference is added to each z to bring them to the same depth base.
  const double depthShift = StockSlot(wpSlot).depthOffset - ToolSlot(flowSlot).depthOffset;
  for (int32_t part = 0; part < parts; ++part) {
    const ShapeRecord& t = tool[part];
    ShapeRecord& env = rs.arcEnvelope[part];
    const int32_t pointCount = t.pointCount;
    // The tool body is k rows of 72 points, with one extra point when it ends in a tip. A ring
    // runs down one meridian and up the opposite one: 145 points with a tip give k = 2 and n = 5.
    const int32_t k = pointCount / 72;
    const bool tip = t.tip != 0;
    const int32_t n = 2 * k + (tip ? 1 : 0);
    // The envelope must hold two rings of n points and n + 2 facets (n bands and two caps). A part
    // with smaller handles is skipped, which keeps the point and facet writes below inside them.
    if (n < 2 || !env.points || !t.points || !env.facets ||
        GetHandleSize(env.points) < 2 * n * int32_t(sizeof(TPt3d)) ||
        GetHandleSize(env.facets) < (n + 2) * int32_t(sizeof(ShapeFacet)))
      continue;
    const auto* tp = reinterpret_cast<const TPt3d*>(*t.points);
    auto* ep = reinterpret_cast<TPt3d*>(*env.points);
    double box6[6];  // the record is packed: its box is worked on in a copy
    std::memcpy(box6, env.box, sizeof box6);
    // The old second ring has to be moved down before put overwrites it. On the first call there
    // is only one ring and nothing to draw, so the box is left alone; the second call rebuilds it
    // from both rings.
    if (!first) {
      EmptyBox(box6);
      for (int32_t i = 0; i < n; ++i) {
        ep[i] = ep[n + i];
        GrowBox(box6, ep[i]);
      }
    }
    auto put = [&](int32_t at, const TPt3d& v) {
      const TPt3d w{pos.x + v.x, pos.y + v.y, v.z + pos.z + depthShift};
      ep[n + at] = w;
      if (!first) GrowBox(box6, w);
    };
    // Rows go down along a, through the tip, then back up along b. With k = 2 and a tip, positions
    // 0 and 1 are rows 0 and 1 on a, 2 is the tip, 3 and 4 are rows 1 and 0 on b.
    for (int32_t i = 0; i < k; ++i) put(i, tp[72 * i + a]);
    if (tip) put(k, tp[pointCount - 1]);
    for (int32_t i = 0; i < k; ++i) put(n - 1 - i, tp[72 * i + b]);
    std::memcpy(env.box, box6, sizeof box6);
    env.colourSlot = t.colourSlot;
    // Band quads {m, n + m, n + m + 1, m + 1}: first-ring vertices 0 and 3, second-ring 1 and 2.
    const ShapeFacet top = ReadFacet(t, 0);
    const ShapeFacet bottom = ReadFacet(t, t.facetCount - 1);
    std::vector<uint16_t> ring1(size_t(n), 0), ring2(size_t(n), 0);
    for (int32_t m = 0; m < n; ++m) {
      ShapeFacet quad = ReadFacet(env, m);
      const bool haveShades = quad.colours && GetHandleSize(quad.colours) >= 8;
      auto* sh = haveShades ? reinterpret_cast<uint16_t*>(*quad.colours) : nullptr;
      const ShapeFacet* whole = nullptr;
      // The last quad closes the ring across the top of the tool, from b back to a, so it takes
      // the top face. Without a tip, quad k - 1 crosses the bottom in the same way; with a tip no
      // quad does.
      if (m == n - 1) whole = &top;
      else if (!tip && m == k - 1) whole = &bottom;
      ShapeFacet face = whole ? *whole : ShapeFacet{};
      const bool alongA = m < k;
      int32_t meridian = alongA ? a : b;
      int32_t sector0 = (alongA ? p : q) - 1;  // 0-based: between meridians sector0, sector0 + 1
      if (!whole) {
        // Side faces follow the top face, 72 to a row. With k = 3 and no tip (n = 6), quads 0 and
        // 1 use rows 0 and 1 along a, and quads 3 and 4 use rows 1 and 0 along b.
        const int32_t row = alongA ? m : n - 2 - m;
        face = ReadFacet(t, 1 + row * 72 + sector0);
      }
      // On the first call both rings do not yet exist, so the quad has no shape to compute a
      // facing from and borrows the tool face's.
      if (first) quad.side = face.side;
      else if (quad.side != face.side) UpdateCellFacing(quad, env.points);
      const std::vector<uint16_t> fs = Shades(face);
      if (sh && !fs.empty()) {
        if (whole) {
          for (int32_t i = 0; i < 4; ++i) sh[i] = fs[0];
        } else {
          // Face vertices: 0 (row, sector0), 1 (row + 1, sector0), then sector0 + 1 (3 upper, 2
          // lower), or for a face meeting the tip: 0 upper, 1 the tip, 2 upper on sector0 + 1.
          const bool three = fs.size() == 3;
          // The silhouette meridian is one of the sector's two edges. Meridian 10 with sector 11
          // (sector0 = 10) is the near edge, so vertices 0 and 1 apply; with sector 10 (sector0 =
          // 9) it is the far edge.
          const bool onNear = meridian == sector0;
          const uint16_t upper = onNear ? fs[0] : (three ? fs[2] : fs[3]);
          const uint16_t lower = three ? fs[1] : (onNear ? fs[1] : fs[2]);
          // Along meridian a point m is the upper one; along b (reversed) point m + 1 is.
          const uint16_t atM = alongA ? upper : lower;
          const uint16_t atM1 = alongA ? lower : upper;
          if (gSmooth) {
            // Vertices 0 and 1 are ring point m in the two rings, 2 and 3 are point m + 1, so the
            // shade varies along the profile and stays constant along the motion.
            sh[0] = sh[1] = atM;
            sh[2] = sh[3] = atM1;
          } else if (!first) {
            // One shade per ring: the face's shades on its two meridians.
            const uint16_t s1 = fs[0];
            const uint16_t s2 = three ? fs[2] : fs[3];
            sh[0] = sh[3] = s1;
            sh[1] = sh[2] = s2;
          }
        }
      }
      if (sh) {
        // The caps are shaded from the bands: vertex 0 is this point in the first ring, vertex 1
        // the same point in the second.
        ring1[size_t(m)] = sh[0];
        ring2[size_t(m)] = sh[1];
      }
      WriteFacet(env, m, quad);
    }
    // Caps: the first ring's (facet n, ring points 0..n-1) faces opposite to what the second
    // ring's did when that ring was new; the second ring's (facet n + 1, points 2n-1 down to n)
    // from its own winding.
    ShapeFacet cap1 = ReadFacet(env, n);
    ShapeFacet cap2 = ReadFacet(env, n + 1);
    // Must come before cap2 is updated: cap2 still holds the facing of the ring that has just
    // become the first one.
    cap1.side = cap2.side ? 0 : 1;
    UpdateCellFacing(cap2, env.points);
    auto shadeCap = [&](ShapeFacet& cap, bool second) {
      if (!cap.colours || !cap.indices || cap.vertexCount != n) return;
      auto* idx = reinterpret_cast<uint32_t*>(*cap.indices);
      auto* sh = reinterpret_cast<uint16_t*>(*cap.colours);
      // The second cap is walked backwards, so with n = 5 it names points 9 down to 5. A point
      // whose shade differs from the previous one is flagged as an edge colour change.
      for (int32_t i = 0; i < n; ++i) {
        const int32_t ringPoint = second ? n - 1 - i : i;
        const uint16_t shade =
            ToPartRamp(second ? ring2[size_t(ringPoint)] : ring1[size_t(ringPoint)], t.colourSlot);
        sh[i] = shade;
        const uint32_t point = uint32_t(second ? n + ringPoint : ringPoint);
        idx[i] = (i > 0 && shade != sh[i - 1]) ? (point | kEdgeColourFlag) : point;
      }
    };
    shadeCap(cap1, false);
    shadeCap(cap2, true);
    WriteFacet(env, n, cap1);
    WriteFacet(env, n + 1, cap2);
  }
}

// Draws the envelope as it stands after AdvanceArcEnvelope. The sweep spans and image are shared
// buffers, freed before the build and again after the stamp; trimming and recolouring have to
// happen in between, since the stamp uses their result.
void RasteriseArcBand(const TPt3d& pos, int32_t wpSlot, int32_t flowSlot) {
  RenderSlot& rs = GetRenderSlot(flowSlot);
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(flowSlot).shapes);
  FreeSweepImage();
  BuildShapeImages(rs.arcEnvelope, ShapeListCount(tool), &SweepSpans(), &SweepImage(), false,
                   wpSlot);
  TrimToolSpans(SweepSpans(), SweepImage(), wpSlot, true);
  RecolourToolImages(SweepImage(), SweepSpans(), ToolSlotMode(flowSlot), ToolSlotModeFull(flowSlot));
  StampSweepImage(pos, wpSlot, flowSlot);
  FreeSweepImage();
  ++gBands;
}

}  // namespace

bool IsSmoothShading() { return gSmooth; }
void SetSmoothShading(bool on) { gSmooth = on; }
int64_t ArcBandCount() { return gBands; }
void ResetArcBandCount() { gBands = 0; }

double ScreenLength(double inches) {
  const double scale = ViewScale();
  return scale > 0 ? inches * GetViewScreenRes() / scale : inches;
}

double ArcChordTolerance(double R) {
  const double res = GetViewScreenRes();
  // The tolerance grows in steps with the circle's size on the screen. At a resolution of 72 and a
  // scale of 720, R = 2 covers 20, so the result is 0.021 * 72 / 720 = 0.0021.
  const double onScreen = res > 0 ? std::fabs(R) * ViewScale() / res : std::fabs(R);
  return ScreenLength(onScreen < 10 ? 0.014 : onScreen < 50 ? 0.021 : 0.028);
}

double ArcStartSideAngle(const CFeature& arc) {
  const FeatCircle& c = arc.u.std_feat.feat_type.acircle;
  const TPt3d s = arc.start();
  const TPt3d d{s.x - c.centre[0], s.y - c.centre[1], 0};
  const double dir = VecAngleDeg(d);
  // The tangent is square to the radius. A start point due east of the centre gives 90 when
  // direction is nonzero and 270 when it is 0.
  return NormAngle360(c.direction != 0 ? dir + 90 : dir - 90);
}

int32_t AngleToMeridian(double g) {
  // Meridians are 5 degrees apart and the 2.5 rounds to the nearest: g = 90 gives 182 / 5 = 36,
  // and g = 268 wraps past 360 to meridian 0.
  return int32_t(std::trunc(NormAngle360(g + 90 + 2.5))) / 5 % 72;
}

void AngleToSideMeridians(double g, int32_t* sector, int32_t* opposite) {
  // For g = 90 this is 177.5 / 5 + 1.5 = 37, with sector 1 opposite; for g = 88 it is 36. A
  // direction exactly on a meridian goes to the sector after it.
  int32_t s = int32_t(std::trunc(NormAngle360(g - 2.5 + 90) / 5 + 1.5));
  if (s > 72) s -= 72;
  int32_t o = s + 36;
  if (o > 72) o -= 72;
  if (sector) *sector = s;
  if (opposite) *opposite = o;
}

bool ArcTakesEnvelope(bool hasEnvelope, bool flat, bool sameCS, double R, double r, double cosStep,
                      double scale) {
  if (!hasEnvelope || !flat || !sameCS) return false;
  // The envelope needs the arc to be more than 4 screen units wider than the tool.
  if ((R - r) * scale <= 4) return false;
  // Half-angle formulas, clamped against rounding; R * sinHalf is half the chord. For a 10 degree
  // step and R = 2 that is 0.174. A tool of r = 1.5 gives a limit of 0.196 and is refused, while r
  // = 1 gives 0.131 and passes this test.
  const double sinHalf = std::sqrt(std::max(0.0, (1 - cosStep) / 2));
  const double cosHalf = std::sqrt(std::max(0.0, (1 + cosStep) / 2));
  // The chord's sagitta side against the tool: sin(θ/2 + 2.5°) expanded.
  if (r > R * sinHalf && R * sinHalf <= r * (0.043619387 * cosHalf + 0.999048221 * sinHalf))
    return false;
  return true;
}

void SweepArcCut(const CFeature& arc, double toolRadius, int16_t renderCS, int16_t featCS,
                 bool complete, bool show, int32_t wpSlot, int32_t flowSlot) {
  OrientSlotTool(flowSlot, wpSlot, nullptr, true);
  const bool sameCS = renderCS == featCS;
  const FeatCircle& c = arc.u.std_feat.feat_type.acircle;
  const double R = std::fabs(c.radius);
  FeatStepper::SegParams seg;
  seg.tol = sameCS ? ScreenLength(0.005) : ArcChordTolerance(R);
  CircleFeatStepper stepper(FeatureCircleGeo(arc), seg);
  const Geom::Arc2D geo(FeatureCircleGeo(arc));
  // The angle of one chord in degrees: the whole arc's angle times the stepper's fraction per
  // step. It is read before the stepper moves.
  const double thetaAbs = std::fabs(geo.angle()) * stepper.frac();
  const double theta = c.direction != 0 ? thetaAbs : -thetaAbs;
  const double tol = UnitTolerance();
  const bool flat = std::fabs(arc.start().z - arc.end().z) <= tol;
  RenderSlot& rs = GetRenderSlot(flowSlot);
  if (!ArcTakesEnvelope(rs.arcEnvelope != nullptr, flat, sameCS, R, toolRadius,
                        std::cos(thetaAbs * kPi / 180), ViewScale())) {
    TPt3d prev = arc.start();
    if (!sameCS) TransformPosCS(prev, featCS, renderCS, true);
    while (!stepper.at_end()) {
      SpinCutCursor();
      // The end parameter may fall just short of 1 through rounding, hence the margin. Only the
      // last chord carries the caller's complete and show.
      const bool last = stepper.end_value() > 0.9999999;
      TPt3d pos = stepper.end_pos();
      if (flat && sameCS) {
        SweepLineCut(prev, pos, last ? complete : true, last && show, wpSlot, flowSlot);
      } else {
        if (!sameCS) TransformPosCS(pos, featCS, renderCS, true);
        StepLineCut(pos, false, last && show, wpSlot, flowSlot);
      }
      prev = pos;
      stepper.next();
    }
    return;
  }
  double g = ArcStartSideAngle(arc);
  bool first = true;
  // The tool was last stamped here, already in render space, so the first ring needs no
  // conversion.
  TPt3d pos = rs.lastToolPos;
  while (!stepper.at_end()) {
    SpinCutCursor();
    // The first pass only lays the ring at the start and leaves the stepper where it is. Later
    // passes read the chord's end before stepping on, then turn the tangent by one chord.
    if (!first) {
      pos = stepper.end_pos();
      ToRenderSpace(pos, wpSlot);
      stepper.next();
      g = NormAngle360(g + theta);
    }
    const int32_t a = AngleToMeridian(g);
    const int32_t b = (a + 36) % 72;
    int32_t p = 1, q = 37;
    // A chord's direction lies halfway between the tangents at its ends: with tangents 90 and 100
    // it is 95. The side faces are chosen for that direction, the ring's meridians for the tangent
    // itself.
    AngleToSideMeridians(NormAngle360(g - theta / 2), &p, &q);
    AdvanceArcEnvelope(pos, first, a, b, p, q, wpSlot, flowSlot);
    if (first) first = false;
    else RasteriseArcBand(pos, wpSlot, flowSlot);
  }
  // The bands end at the last silhouette, so the tool's own image finishes the cut at the arc's
  // end. On this path show takes effect only here.
  StampToolImage(pos, wpSlot, flowSlot, complete ? 0 : 1, show);
}
