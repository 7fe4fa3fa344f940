// The walks of the point-grid road: iso-parameter lines across a face patch row by patch row,
// the pieces of one line inside the trim loops, the boundary walks that join pieces along a loop,
// and the per-face generation over the blend tables.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/net_curves.h"
#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "solids/modeller/spline_sheets.h"
#include "toolpaths/surfacepasses/grid_road.h"

namespace {

constexpr OpInfoField<double> kStepover{465};
constexpr OpInfoField<uint8_t> kZigZag{489};
// Zero breaks the chain at a gap inside a line. Other values walk the gap along its loop, and 1
// also stops doing so once that loop's use count is above 1.
constexpr OpInfoField<int32_t> kGapMode{3344};
// Way round the loop when a gap is walked: 1 goes against the point order, 2 takes the shorter
// way, and other values follow the point order.
constexpr OpInfoField<int32_t> kWalkSide{3348};
// Measured in the face's parameters, whose range is 0 to 1, not in length. It decides span
// look-ups, whether a point lies on a loop segment, and which stretches of a line are too short to
// write.
constexpr double kParamTol = 5e-5;

// A non-rational result gets weight 1, so it can itself serve as a control point of the iso curve
// that WritePatchIsoPiece builds.
Ctrl EvalCtrl(int degree, const Ctrl* q, double t, bool rational) {
  BezierResult r;
  BezierEval(r, 4, degree, q, degree + 1, t, rational, true);
  return Ctrl{r.x, r.y, r.z, rational ? r.w : 1.0};
}

// Called when no walk along a loop can be found. With chainStart set, the next iso piece computes
// its own first tool position instead of continuing from the end of the last chord.
void GiveUp(GridPassRun& run) {
  run.w.chainStart = true;
  run.w.gapMode = true;
}

// Writes one step of a boundary walk from parameter point a to b.
void WriteStep(GridPassRun& run, const GridUV& a, const GridUV& b) {
  // Only the chord's end is set here. Its start, s0 and n0, is what the writer state already
  // holds, so the steps of a walk must be written one after the other from the point last written.
  TPt3d n;
  run.w.s1 = GridToolPosAt(run, b.u, b.v, n);
  run.w.n1 = n;
  SubdivideGridDiagonal(run, a.u, a.v, b.u, b.v);
}

// The segment is half open: with a = (0, 0) and b = (1, 0) the point (1, 0) gives t = 1 and is
// refused, and the segment starting there takes it with t = 0. A shared corner thus belongs to one
// segment. The box test first turns away most far points cheaply, and a segment without length
// holds no point.
bool OnSegment2D(const GridUV& a, const GridUV& b, double u, double v) {
  const double tol = xAccuracy;
  if (u < std::min(a.u, b.u) - tol || u > std::max(a.u, b.u) + tol || v < std::min(a.v, b.v) - tol ||
      v > std::max(a.v, b.v) + tol)
    return false;
  const double du = b.u - a.u, dv = b.v - a.v, l2 = du * du + dv * dv;
  if (l2 <= 0) return false;
  const double t = ((u - a.u) * du + (v - a.v) * dv) / l2;
  if (t < 0 || t >= 1) return false;
  return std::fabs(a.u + t * du - u) <= kParamTol && std::fabs(a.v + t * dv - v) <= kParamTol;
}

// Points are counted from 1, because the record at header is the loop's own header. A loop of n
// points fills n + 1 records, which is why the scans advance by n + 1.
GridUV Pt(const GridLoopRecord* loops, int32_t header, int j) {
  return GridUV{loops[header + j].u, loops[header + j].v};
}

}  // namespace

// ---- Extents ------------------------------------------------------------------------------------

GridExtents GridPatchLengths(const GridFaceRec& f) {
  GridExtents e;
  const GridDescriptor& d = f.desc;
  // A face without a usable net or knots gets lengths of zero, as does one where 0 or 1 falls in
  // no knot span.
  if (!f.net || !f.uKnots || !f.vKnots || d.uDegree <= 0 || d.vDegree <= 0) return e;
  GridLockedHandle ln(f.net), lu(f.uKnots), lv(f.vKnots);
  const Ctrl* net = ln.get<Ctrl>();
  int u0, u1, v0, v1;
  double s;
  if (!FindKnotSpan(d.uKnotCount, lu.get<Knot>(), 0, kParamTol, u0, s) ||
      !FindKnotSpan(d.uKnotCount, lu.get<Knot>(), 1, kParamTol, u1, s) ||
      !FindKnotSpan(d.vKnotCount, lv.get<Knot>(), 0, kParamTol, v0, s) ||
      !FindKnotSpan(d.vKnotCount, lv.get<Knot>(), 1, kParamTol, v1, s))
    return e;
  const bool rational = (d.flags & 1) != 0;
  std::vector<Ctrl> buf(size_t(std::max(d.uDegree, d.vDegree)) + 1);
  // The spans holding 0 and 1 may come in either order, hence the min and max. Each row of patches
  // adds the longest of its border curves, so the total is an upper measure of the face's length
  // along v.
  for (int r = std::min(v0, v1); r <= std::max(v0, v1); ++r) {
    double longest = 0;
    for (int c = std::min(u0, u1); c <= std::max(u0, u1) + 1; ++c) {
      // Neighbouring patches share their border points, so border c starts at point c * degree:
      // with degree 3, border 2 is point 6, the last of patch 1 and the first of patch 2. This
      // holds only for a net already in Bezier form.
      for (int j = 0; j <= d.vDegree; ++j) buf[j] = net[size_t(c * d.uDegree) * d.vPointCount + r * d.vDegree + j];
      longest = std::max(longest, NetCurveLength(d.vDegree, buf.data(), d.vDegree + 1, 0, 1, rational, 8));
    }
    e.vLength += longest;
  }
  for (int c = std::min(u0, u1); c <= std::max(u0, u1); ++c) {
    double longest = 0;
    for (int r = std::min(v0, v1); r <= std::max(v0, v1) + 1; ++r) {
      for (int i = 0; i <= d.uDegree; ++i) buf[i] = net[size_t(c * d.uDegree + i) * d.vPointCount + r * d.vDegree];
      longest = std::max(longest, NetCurveLength(d.uDegree, buf.data(), d.uDegree + 1, 0, 1, rational, 8));
    }
    e.uLength += longest;
  }
  return e;
}

// ---- Iso pieces ---------------------------------------------------------------------------------

void WritePatchIsoPiece(GridPassRun& run, int c, double t0, double t1, int row, double s, bool alongU) {
  const GridFaceRec f = CurrentGridFace(run);
  const GridDescriptor& d = f.desc;
  const int degree = alongU ? d.uDegree : d.vDegree;
  const int other = alongU ? d.vDegree : d.uDegree;
  const bool rational = (d.flags & 1) != 0;
  // Work buffers 2 and 5 hold the iso curve's control points for the u and the v direction. A
  // buffer too small for the degree is grown here; on failure nothing is written and outOfMemory
  // makes WalkGridPasses stop.
  Handle qh = run.work[alongU ? 2 : 5];
  if (GetHandleSize(qh) < Size((degree + 1) * sizeof(Ctrl))) {
    SetHandleSize(qh, Size((degree + 1) * sizeof(Ctrl)));
    if (MemError() != 0) {
      run.outOfMemory = true;
      return;
    }
  }
  // PatchPoint is given no patch numbers, so the patch has to be made current before its points
  // are read. Row and column change places with the direction, because row here counts the spans
  // across the line.
  if (alongU) SetGridPatch(run, row, c);
  else SetGridPatch(run, c, row);
  std::vector<Ctrl> line(size_t(other) + 1);
  {
    GridLockedHandle ln(f.net), lq(qh);
    const Ctrl* net = ln.get<Ctrl>();
    Ctrl* q = lq.get<Ctrl>();
    // Evaluating the patch across the line at s leaves a Bezier curve along it. For a bicubic
    // patch, four evaluations of four points each give the four control points of the iso line.
    for (int i = 0; i <= degree; ++i) {
      for (int j = 0; j <= other; ++j) line[j] = alongU ? PatchPoint(run, f, net, i, j) : PatchPoint(run, f, net, j, i);
      q[i] = EvalCtrl(other, line.data(), s, rational);
    }
  }
  // The buffer is locked again for the rest of the method, since q points into it and is handed to
  // the cache and the subdivision.
  GridLockedHandle lq(qh);
  const Ctrl* q = lq.get<Ctrl>();
  GridWriterState& w = run.w;
  // The normals along this piece orient its positions. They are taken afresh for every piece: a
  // face's normals turn from patch to patch (round a ring, right round), so the normals of one
  // piece say nothing of the sign of another's at the same parameter.
  FillGridNormalCache(run, t0, t1, degree, q, alongU, s);
  run.cache.on = true;
  w.firstPiece = false;
  w.curveStart = EvalNetCurveTangent(degree, q, degree + 1, t0, rational);
  TPt3d tan = GridCurveTangent(degree, q, t0, rational);
  // Inside a chain the start of the chord is the end of the one before, so pieces join without a
  // jump. Only a new chain takes its start from the curve at t0.
  if (w.chainStart) {
    TPt3d n;
    w.s0 = GridToolPosOnIso(run, t0, w.curveStart, tan, s, alongU, n);
    w.n0 = n;
    w.chainStart = false;
  }
  // SubdivideGridCurve finds the chord's ends in the writer state, so both are set for each part
  // before the call.
  auto part = [&](double a, double b) {
    w.curveEnd = EvalNetCurveTangent(degree, q, degree + 1, b, rational);
    w.curveEndTangent = GridCurveTangent(degree, q, b, rational);
    w.curveStart = EvalNetCurveTangent(degree, q, degree + 1, a, rational);
    SubdivideGridCurve(run, a, b, s, alongU, degree, q);
  };
  // An S-shaped curve can cross its chord near the middle, where a deviation test would see
  // nothing, so it is written in quarters. Four quarters equal two halvings, which the depth
  // offset counts while they are written. Going backwards works too: from 1 to 0 the first quarter
  // is 1 to 0.75.
  if (degree > 2 && NetPolygonHasInflection(degree + 1, q)) {
    w.depthOffset += 2;
    for (int k = 0; k < 4; ++k) part(t0 + (t1 - t0) * k / 4, t0 + (t1 - t0) * (k + 1) / 4);
    w.depthOffset -= 2;
  } else {
    part(t0, t1);
  }
}

namespace {

// Turns face parameters into patches and local parameters, then writes patch by patch. Nothing is
// written when a parameter lies in no span. The knots are unlocked before the writing begins.
void WriteIsoPiece(GridPassRun& run, double s, double a0, double a1, bool alongU) {
  const GridFaceRec f = CurrentGridFace(run);
  int row = 0, c0 = 0, c1 = 0;
  double sl = 0, a = 0, b = 0;
  {
    GridLockedHandle lu(f.uKnots), lv(f.vKnots);
    const Knot* along = (alongU ? lu : lv).get<Knot>();
    const Knot* across = (alongU ? lv : lu).get<Knot>();
    const int nAlong = alongU ? f.desc.uKnotCount : f.desc.vKnotCount;
    const int nAcross = alongU ? f.desc.vKnotCount : f.desc.uKnotCount;
    if (!along || !across || !FindKnotSpan(nAcross, across, s, kParamTol, row, sl) ||
        !FindKnotSpan(nAlong, along, a0, kParamTol, c0, a) || !FindKnotSpan(nAlong, along, a1, kParamTol, c1, b))
      return;
  }
  // From local 0.25 in span 0 to local 0.5 in span 2 the pieces are 0.25 to 1, 0 to 1 and 0 to
  // 0.5. Walked backwards they are 0.5 to 0, 1 to 0 and 1 to 0.25.
  if (c0 < c1) {
    for (int c = c0; c <= c1; ++c) WritePatchIsoPiece(run, c, c == c0 ? a : 0, c == c1 ? b : 1, row, sl, alongU);
  } else if (c0 > c1) {
    for (int c = c0; c >= c1; --c) WritePatchIsoPiece(run, c, c == c0 ? a : 1, c == c1 ? b : 0, row, sl, alongU);
  } else {
    WritePatchIsoPiece(run, c0, a, b, row, sl, alongU);
  }
}

}  // namespace

void WriteIsoPieceU(GridPassRun& run, double v, double u0, double u1) { WriteIsoPiece(run, v, u0, u1, true); }
void WriteIsoPieceV(GridPassRun& run, double u, double v0, double v1) { WriteIsoPiece(run, u, v0, v1, false); }

// Element 0 of the result is the number of crossings, and the crossings follow from element 1. A
// face without loops gives the single element 0, so callers can read the count without testing for
// an empty list.
std::vector<double> IsoLineCrossings(const GridPassRun& run, double t, int kind, bool reversed, int mode) {
  std::vector<double> out(1, 0.0);
  const GridFaceRec f = CurrentGridFace(run);
  if (!f.loops || f.loopCount <= 0) return out;
  GridLockedHandle ll(f.loops);
  const GridLoopRecord* loops = ll.get<GridLoopRecord>();
  const int32_t records = int32_t(GetHandleSize(f.loops) / Size(sizeof(GridLoopRecord)));
  IsoLine line;
  line.alongV = kind == 1;
  line.value = t;
  line.descending = reversed;
  line.recordRuns = mode != 0;
  std::vector<double> crossings;
  int32_t h = 0;
  for (int32_t l = 0; l < f.loopCount && h < records; ++l) {
    const int n = LoopPointCount(loops[h]);
    // A loop whose points would run past the end of the handle ends the scan, and the crossings
    // found so far are kept.
    if (h + n >= records) break;
    IsoCrossingState state;
    // The crossing state is fresh for each loop, as a run along the line in one loop has no
    // bearing on the next. The last segment is flagged so that the loop's closing can be dealt
    // with.
    for (int j = 2; j <= n; ++j) AddIsoCrossing(Pt(loops, h, j - 1), Pt(loops, h, j), j == n, line, state, crossings);
    h += n + 1;
  }
  out[0] = double(crossings.size());
  out.insert(out.end(), crossings.begin(), crossings.end());
  return out;
}

// ---- The pass walk ------------------------------------------------------------------------------

void WalkGridPasses(GridPassRun& run, int32_t direction) {
  // RunGridFace must have set run.info, which is read here without a test.
  const trOpInfo& info = *run.info;
  GridFaceRec f = CurrentGridFace(run);
  const GridDescriptor& d = f.desc;
  if (!f.net || d.uDegree <= 0 || d.vDegree <= 0) return;
  GridWriterState& w = run.w;
  const bool dir0 = direction == 0;
  const bool zigZag = info.get(kZigZag) != 0;
  const int32_t gapMode = info.get(kGapMode);
  const double stepover = info.get(kStepover);
  const bool hasLoops = f.loops && f.loopCount > 0;
  const bool rational = (d.flags & 1) != 0;
  // a: the parameter the passes run along; b: the one that is constant on a line.
  const bool aAsc = dir0 ? w.uAscending : w.vAscending;
  const bool bAsc = dir0 ? w.vAscending : w.uAscending;
  const int b0 = dir0 ? w.vSpan0 : w.uSpan0, b1 = dir0 ? w.vSpan1 : w.uSpan1;
  const int a0 = dir0 ? w.uSpan0 : w.vSpan0, a1 = dir0 ? w.uSpan1 : w.vSpan1;
  const int bDeg = dir0 ? d.vDegree : d.uDegree, aDeg = dir0 ? d.uDegree : d.vDegree;
  w.depthOffset = 0;
  w.chainStart = true;
  // z is the zig-zag phase, turned after each line, and W says that some line has been written, so
  // there is something to connect from.
  bool z = false, W = false;
  // ae is where along its line the last written piece ended, and bp is the constant parameter of
  // the line before. Together they are the point a connection leaves from.
  double ae = 0, bp = 0;
  // Rows advance by O. With a single row it is 0, and the test at the loop's foot ends the walk
  // after that row.
  const int O = b0 == b1 ? 0 : (bAsc ? 1 : -1);
  std::vector<Ctrl> buf(size_t(bDeg) + 1);
  // Zig-zag joins two lines on the surface: along the loop when the face is trimmed, otherwise by
  // an iso piece across, where p is not needed since the next line starts at the parameter the
  // last one ended on. One-way passes break the chain and leave both points pending, stored as u,
  // v, u, v in either direction.
  auto connect = [&](double p, double b) {
    if (zigZag) {
      if (hasLoops) {
        if (dir0) WalkLoopToLineV(run, ae, bp, p, b, true);
        else WalkLoopToLineU(run, bp, ae, b, p, true);
      } else if (dir0) {
        WriteIsoPieceV(run, ae, bp, b);
      } else {
        WriteIsoPieceU(run, ae, bp, b);
      }
    } else {
      w.chainStart = true, w.gapMode = true, w.connectPending = true;
      if (dir0) w.pending[0] = ae, w.pending[1] = bp, w.pending[2] = p, w.pending[3] = b;
      else w.pending[0] = bp, w.pending[1] = ae, w.pending[2] = b, w.pending[3] = p;
    }
  };
  bool firstRow = true;
  for (int r = b0;; r += O) {
    double L = 0;
    {
      GridLockedHandle ln(f.net);
      const Ctrl* net = ln.get<Ctrl>();
      for (int c = std::min(a0, a1); c <= std::max(a0, a1) + 1; ++c) {
        for (int j = 0; j <= bDeg; ++j) {
          const int i = c * aDeg;
          const int k = r * bDeg + j;
          buf[j] = dir0 ? net[size_t(i) * d.vPointCount + k] : net[size_t(k) * d.vPointCount + i];
        }
        // The longest border across the row decides the number of intervals, so the widest part
        // governs the spacing. A length of 10 at a stepover of 3 gives floor(3.33) + 1 = 4
        // intervals, averaging 2.5 along that border.
        L = std::max(L, NetCurveLength(bDeg, buf.data(), bDeg + 1, 0, 1, rational, 8));
      }
    }
    // A stepover of nothing would never end the row: the row then gets one interval.
    const int n = stepover > 0 ? int(std::floor(L / stepover)) + 1 : 1;
    double vs, ve;
    {
      GridFaceRec cur = CurrentGridFace(run);
      GridLockedHandle lk(dir0 ? cur.vKnots : cur.uKnots);
      const int cnt = dir0 ? d.vKnotCount : d.uKnotCount;
      vs = KnotSpanParam(cnt, lk.get<Knot>(), r, 0);
      ve = KnotSpanParam(cnt, lk.get<Knot>(), r, 1);
    }
    // After the swap the row runs from vs to ve in walking order, and step is negative when
    // descending, so the shifts below keep to the walking direction.
    if (!bAsc) std::swap(vs, ve);
    const double step = (ve - vs) / n;
    double b = vs;
    for (int j = 0; j <= n; ++j) {
      // The first line of a later row is the last line of the row before, so it is skipped and not
      // cut twice.
      if (j > 0 || firstRow) {
        // R means the line is walked from 1 to 0. Ascending zig-zag gives 0 to 1, then 1 to 0, and
        // so on; without zig-zag z stays false and the lines all run one way.
        const bool R = aAsc ? z : !z;
        const double lineStart = R ? 1 : 0, lineEnd = R ? 0 : 1;
        std::vector<double> cr;
        bool inside = true;
        if (hasLoops) {
          cr = IsoLineCrossings(run, b, dir0 ? 1 : 2, R, 1);
          // A row's border line with more than 10 crossings is moved a tenth of a step into the
          // row and its crossings are taken again.
          if (cr[0] > 10 && (j == 0 || j == n)) {
            b += (j == 0 ? 0.1 : -0.1) * step;
            cr = IsoLineCrossings(run, b, dir0 ? 1 : 2, R, 1);
          }
          // Inside and outside alternate at each crossing, which needs an even count. An odd one,
          // as when a line touches a corner, is tried once more a hundredth of a step further on.
          if (int(cr[0]) % 2 == 1) {
            b += 0.01 * step;
            cr = IsoLineCrossings(run, b, dir0 ? 1 : 2, R, 1);
          }
          // A trimmed face's line starts outside. Crossings at 0.2, 0.4, 0.6 and 0.8 write 0.2 to
          // 0.4 and 0.6 to 0.8, treat 0.4 to 0.6 as a gap and drop both ends.
          inside = false;
        }
        const int nc = hasLoops ? int(cr[0]) : 0;
        double p = lineStart;
        bool lineWrote = false;
        for (int k = 0; k <= nc; ++k) {
          const double t = k < nc ? cr[size_t(k) + 1] : lineEnd;
          if (std::fabs(t - p) > kParamTol) {
            if (inside) {
              // The first piece of a line is joined to the last piece of the line before.
              if (W && !lineWrote) connect(p, b);
              if (dir0) WriteIsoPieceU(run, b, p, t);
              else WriteIsoPieceV(run, b, p, t);
              ae = t;
              lineWrote = true;
            } else if (k > 0 && k < nc && w.writtenAnything) {
              // Only a gap between two crossings gets here; the stretches before the first and
              // after the last crossing have no piece on one side to join.
              if (gapMode == 0) {
                w.chainStart = true, w.gapMode = true;
              } else if (dir0) {
                WalkGapAlongLoop(run, p, b, t, b);
              } else {
                WalkGapAlongLoop(run, b, p, b, t);
              }
            }
          }
          // The side changes even when the stretch was too short to write, or the rest of the line
          // would be taken for the wrong side.
          inside = !inside;
          p = t;
          if (run.outOfMemory) return;
        }
        if (lineWrote) W = true;
        if (zigZag) z = !z;
        bp = b;
      }
      b += step;
      // Rounding, or a shift made above, can carry b past the row's end, and this brings the last
      // line back onto it.
      if (bAsc ? b > ve : b < ve) b = ve;
    }
    firstRow = false;
    if (O == 0 || r == b1) break;
  }
}

// ---- Boundary walks -----------------------------------------------------------------------------

int16_t FindLoopSegment(const GridLoopRecord* loops, int32_t loopCount, int32_t& cursor, double u, double v) {
  // Loops before the incoming cursor are passed over, so a caller starts with 0 to search them
  // all. The result j stands for the segment from point j - 1 to point j and is at least 2. On
  // failure cursor is unchanged.
  if (!loops) return -1;
  int32_t h = 0;
  for (int32_t l = 0; l < loopCount; ++l) {
    const int n = LoopPointCount(loops[h]);
    if (h >= cursor)
      for (int j = 2; j <= n; ++j)
        if (OnSegment2D(Pt(loops, h, j - 1), Pt(loops, h, j), u, v)) {
          cursor = h;
          return int16_t(j);
        }
    h += n + 1;
  }
  return -1;
}

void WalkGapAlongLoop(GridPassRun& run, double u0, double v0, double u1, double v1) {
  const GridFaceRec f = CurrentGridFace(run);
  if (!f.loops) return GiveUp(run);
  GridLockedHandle ll(f.loops);
  GridLoopRecord* loops = ll.get<GridLoopRecord>();
  int32_t hs = 0, he = 0;
  const int fs = FindLoopSegment(loops, f.loopCount, hs, u0, v0);
  const int ge = FindLoopSegment(loops, f.loopCount, he, u1, v1);
  // A gap can be walked only when both its ends lie on the same loop.
  if (fs < 0 || ge < 0 || hs != he) return GiveUp(run);
  if (run.info->get(kGapMode) == 1) {
    // The count is kept in the loop record in the handle, so it carries over from line to line of
    // the face.
    if (LoopUseCount(loops[hs]) > 1) return GiveUp(run);
    AddLoopUseCount(loops[hs], 1);
  }
  const int n = LoopPointCount(loops[hs]);
  const GridUV S{u0, v0}, E{u1, v1};
  // Point n repeats point 1, so wrapping skips the duplicate: with n = 5, going forward from 5
  // leads to 2 and going back from 1 leads to 4.
  auto next = [&](int c, int dir) {
    c += dir;
    if (c > n) c = 2;
    if (c < 1) c = n - 1;
    return c;
  };
  // Two walkers measure the ways round from S to E, one in each direction. A walker's target is
  // the far point of the segment holding E as seen from its side; on reaching it, it goes to E
  // instead. With S and E on one segment both go straight to E.
  struct Walker {
    int cursor, target, dir;
    GridUV pos;
    double length = 0;
    bool done = false;
  } wk[2] = {{fs, ge, 1, S}, {fs - 1 < 1 ? n - 1 : fs - 1, ge - 1 < 1 ? n - 1 : ge - 1, -1, S}};
  auto dist = [](const GridUV& a, const GridUV& b) { return std::hypot(b.u - a.u, b.v - a.v); };
  // The walker with the shorter distance moves next, so the longer way need not be measured to its
  // end. Distances are in parameter space. The guard bounds the loop should a target not be met.
  for (int guard = 0; !(wk[0].done && wk[1].done) && guard < 4 * n + 8; ++guard) {
    int k;
    if (wk[0].done) k = 1;
    else if (wk[1].done || !(wk[1].length < wk[0].length)) k = 0;
    else k = 1;
    Walker& m = wk[k];
    const Walker& o = wk[1 - k];
    GridUV to;
    if (m.cursor == m.target) to = E, m.done = true;
    else to = Pt(loops, hs, m.cursor);
    m.length += dist(m.pos, to);
    m.pos = to;
    // Once the other has arrived, a walker that is already no shorter can stop: its distance can
    // only grow, so the comparison is settled.
    if (o.done && !(m.length < o.length)) m.done = true;
    m.cursor = next(m.cursor, m.dir);
  }
  const int32_t side = run.info->get(kWalkSide);
  int k = side == 1 ? 1 : 0;
  if (side == 2) k = wk[1].length < wk[0].length ? 1 : 0;
  // The walkers have moved their own cursors, so the writing starts again from the segment that
  // holds S.
  int cursor = k == 0 ? fs : (fs - 1 < 1 ? n - 1 : fs - 1);
  const int target = wk[k].target, dir = wk[k].dir;
  GridUV prev = S;
  for (int guard = 0; guard < 2 * n + 4; ++guard) {
    const bool last = cursor == target;
    const GridUV to = last ? E : Pt(loops, hs, cursor);
    WriteStep(run, prev, to);
    prev = to;
    if (last) break;
    cursor = next(cursor, dir);
  }
}

namespace {

// The walk along a loop from (u0, v0) up to the line of constant a = a1 (a the u parameter when
// alongU) through (u1, v1).
void WalkLoopToLine(GridPassRun& run, double u0, double v0, double u1, double v1, bool markers, bool lineU) {
  // Follows the loop from the start point until it reaches the line through the end point, trying
  // the point order first and the opposite way after that. Both ways are searched before any step
  // is written, so a failed search leaves no partial walk.
  const GridFaceRec f = CurrentGridFace(run);
  if (!f.loops) return GiveUp(run);
  GridLockedHandle ll(f.loops);
  const GridLoopRecord* loops = ll.get<GridLoopRecord>();
  int32_t h = 0;
  const int g = FindLoopSegment(loops, f.loopCount, h, u0, v0);
  if (g < 0) return GiveUp(run);
  // Written only after the start has been found on a loop. From here on the closing marker is
  // reached even when no way is found, which keeps the pair balanced.
  if (markers) WriteGridMarker(run, ConnectStartCT, u0, v0, u1, v1);
  const int n = LoopPointCount(loops[h]);
  // A reads the parameter that leads towards the target line, and B the one along that line.
  auto A = [&](const GridUV& p) { return lineU ? p.u : p.v; };
  auto B = [&](const GridUV& p) { return lineU ? p.v : p.u; };
  const double a0 = lineU ? u0 : v0, a1 = lineU ? u1 : v1, b1 = lineU ? v1 : u1;
  const bool asc = a0 <= a1;
  const GridUV l0 = lineU ? GridUV{u1, 0} : GridUV{0, v1}, l1 = lineU ? GridUV{u1, 1} : GridUV{1, v1};
  // Points 1 and n coincide, so n + 1 becomes 2 and 0 becomes n - 1.
  auto wrap = [&](int c) { return c > n ? c - (n - 1) : (c < 1 ? c + (n - 1) : c); };
  // Searches one way; the index of the target segment's far point, or 0.
  auto search = [&](int dir) {
    int p = dir > 0 ? g - 1 : g, q = dir > 0 ? g : g - 1;
    for (int k = 0; k < n; ++k) {
      p = wrap(p), q = wrap(q);
      const GridUV P = Pt(loops, h, p), Q = Pt(loops, h, q);
      // A loop that turns back behind the start does not lead to the line this way.
      if (asc ? A(Q) < a0 - kParamTol : A(Q) > a0 + kParamTol) return 0;
      // The first segment to reach the line decides. From 0.2 to a line at 0.3, points at 0.25 and
      // 0.31 put the test on the second segment, which must meet the line within the tolerance of
      // the wanted point. Points count from 1, so 0 is free to mean failure.
      if (asc ? A(Q) >= a1 - kParamTol : A(Q) <= a1 + kParamTol) {
        GridUV x;
        if (IntersectLines2D(P, Q, l0, l1, kParamTol, x) == 1 && std::fabs(B(x) - b1) <= kParamTol) return q;
        return 0;
      }
      p += dir, q += dir;
    }
    return 0;
  };
  int dir = 1;
  int target = search(1);
  if (target == 0) dir = -1, target = search(-1);
  if (target == 0) {
    GiveUp(run);
  } else {
    int cursor = wrap(dir > 0 ? g : g - 1);
    GridUV prev{u0, v0};
    const GridUV E{u1, v1};
    for (int guard = 0; guard < 2 * n + 4; ++guard) {
      const bool last = cursor == target;
      const GridUV to = last ? E : Pt(loops, h, cursor);
      WriteStep(run, prev, to);
      prev = to;
      if (last) break;
      cursor = wrap(cursor + dir);
    }
  }
  if (markers) WriteGridMarker(run, ConnectEndCT);
}

}  // namespace

void WalkLoopToLineU(GridPassRun& run, double u0, double v0, double u1, double v1, bool markers) {
  WalkLoopToLine(run, u0, v0, u1, v1, markers, true);
}
void WalkLoopToLineV(GridPassRun& run, double u0, double v0, double u1, double v1, bool markers) {
  WalkLoopToLine(run, u0, v0, u1, v1, markers, false);
}

// ---- Per-face generation ------------------------------------------------------------------------

bool LoadGridFace(GridPassRun& run, const GridFace& face) {
  GridFaceRec rec;
  if (!run.Face(run.current, rec)) return false;
  auto put = [&](Handle& h, const void* data, size_t bytes) {
    // The old handle is cleared before the new one is asked for, so a shortage leaves null in the
    // record and not a disposed handle.
    if (h) DisposeHandle(h), h = nullptr;
    // An empty list still gets a handle of one byte. Whether a face has loops is therefore told by
    // loopCount and not by the handle alone.
    h = NewHandle(Size(std::max<size_t>(bytes, 1)));
    if (!h) return false;
    if (bytes) std::memcpy(*h, data, bytes);
    return true;
  };
  std::vector<Knot> uk, vk;
  for (const GridKnot& k : face.uKnots) uk.push_back({k.value, k.multiplicity});
  for (const GridKnot& k : face.vKnots) vk.push_back({k.value, k.multiplicity});
  bool ok = put(rec.uKnots, uk.data(), uk.size() * sizeof(Knot)) && put(rec.vKnots, vk.data(), vk.size() * sizeof(Knot)) &&
            put(rec.net, face.net.data(), face.net.size() * sizeof(Ctrl)) &&
            put(rec.loops, face.loops.data(), face.loops.size() * sizeof(GridLoopRecord));
  rec.loopCount = ok ? face.loopCount : 0;
  rec.desc = face.descriptor;
  // The record is written back on failure too, because handles in it may already have been
  // disposed of and replaced.
  run.PutFace(run.current, rec);
  if (!ok) run.outOfMemory = true;
  return ok;
}

// The face is changed only after the conversion has succeeded. A cubic direction with 5 points and
// one single inner knot comes out with two spans and 2 * 3 + 1 = 7 points.
bool GridFaceToBezier(GridFace& f) {
  GridDescriptor& d = f.descriptor;
  const size_t nu = size_t(d.uPointCount), nv = size_t(d.vPointCount);
  if (d.uDegree <= 0 || d.vDegree <= 0 || f.uKnots.size() < 2 || f.vKnots.size() < 2 || f.net.size() != nu * nv)
    return false;
  // Bezier form means each inner knot has the degree as its multiplicity and each end knot one
  // more. For a cubic that is 3 inside and 4 at the ends.
  auto bezier = [](const std::vector<GridKnot>& k, int degree) {
    for (size_t i = 1; i + 1 < k.size(); ++i)
      if (k[i].multiplicity != degree) return false;
    return k.front().multiplicity == degree + 1 && k.back().multiplicity == degree + 1;
  };
  if (bezier(f.uKnots, d.uDegree) && bezier(f.vKnots, d.vDegree)) return true;
  // The definition keeps each end's knot once less than the records do.
  SplineSurfDef s;
  s.degreeU = d.uDegree, s.degreeV = d.vDegree;
  s.flags = (d.flags & 1) ? kSurfRational : 0;
  s.knotCountU = uint32_t(f.uKnots.size()), s.knotCountV = uint32_t(f.vKnots.size());
  s.ctrlU = uint32_t(nu), s.ctrlV = uint32_t(nv);
  for (const std::vector<GridKnot>* ks : {&f.uKnots, &f.vKnots})
    for (size_t i = 0; i < ks->size(); ++i) {
      const bool end = i == 0 || i + 1 == ks->size();
      s.knots.push_back({(*ks)[i].value, (*ks)[i].multiplicity - (end ? 1 : 0)});
    }
  s.ctrl.resize(nu * nv);
  // The face's net runs fastest along v and the definition's along u, so the indices are exchanged
  // here and back again after the conversion.
  for (size_t i = 0; i < nu; ++i)
    for (size_t j = 0; j < nv; ++j) s.ctrl[i + j * nu] = f.net[i * nv + j];
  if (!s.ToBezier()) return false;
  auto back = [&](size_t from, size_t count) {
    std::vector<GridKnot> out;
    for (size_t i = 0; i < count; ++i) {
      const bool end = i == 0 || i + 1 == count;
      out.push_back({s.knots[from + i].value, s.knots[from + i].mult + (end ? 1 : 0)});
    }
    return out;
  };
  // One list holds the u knots followed by the v knots. The counts are read again from the
  // definition, since the conversion may have added points.
  f.uKnots = back(0, s.knotCountU);
  f.vKnots = back(s.knotCountU, s.knotCountV);
  d.uKnotCount = int32_t(s.knotCountU), d.vKnotCount = int32_t(s.knotCountV);
  d.uPointCount = int32_t(s.ctrlU), d.vPointCount = int32_t(s.ctrlV);
  f.net.assign(size_t(s.ctrlU) * s.ctrlV, Ctrl{});
  for (size_t i = 0; i < s.ctrlU; ++i)
    for (size_t j = 0; j < s.ctrlV; ++j) f.net[i * s.ctrlV + j] = s.ctrl[i + j * s.ctrlU];
  return true;
}

int16_t RunGridFace(GridPassRun& run, const GridStart& start, const GridCutter& cutter, const trOpInfo& info, int32_t direction,
                    uint8_t orientation) {
  // Clears what the previous face left in the writer state and the normal cache, so the new face
  // starts its own chain and its normals are not oriented by another face's.
  GridWriterState& w = run.w;
  w.connectPending = false;
  w.firstPiece = true;
  w.chainStart = true;
  run.cache = GridNormalCache{};
  run.info = &info;
  SetupGridCutter(run, cutter, info, start.u, start.v, start.uMirror, start.vMirror);
  SetGridSide(run, orientation);
  const double tol = GetOpInfoTolerance(info);
  run.tol2 = tol * tol;
  WalkGridPasses(run, direction);
  // A shortage during the walk does not show in the status; the caller has to look at
  // run.outOfMemory.
  return 0;
}

int16_t BuildGridPasses(GridPassRun& run, int32_t faceCount, int32_t tool, const trOpInfo& info, bool (*stopPoll)()) {
  // Stands until the first spline face is reached, so a run without one returns this code.
  int16_t result = kGridNoSplineFace;
  run.info = &info;
  BlendFaceTables& t = run.road.tables;
  // A run short of a handle gives back all it held, the tables it was handed among them.
  auto shortOfMemory = [&] {
    run.Release();
    FreeBlendFaceTables(t);
    return kGridNoMemory;
  };
  if (!run.faces && !run.Begin(faceCount)) return shortOfMemory();
  run.w.writtenAnything = false;
  run.w.gapMode = false;
  // The faces are counted beforehand so that ChooseGridStart can be told which is the last one.
  int32_t kindOne = 0, done = 0;
  for (int32_t i = 0; i < faceCount; ++i) {
    int32_t type = 0;
    if (GetBlendEntity(t, i, &type, nullptr, nullptr, nullptr, nullptr) && type == 1 && HasBlendSplineFace(t, i))
      ++kindOne;
  }
  // Declared outside the loop, so the direction chosen for one face is what ChooseGridStart
  // receives for the next.
  int32_t direction = 0;
  for (int32_t i = 0; i < faceCount; ++i) {
    int32_t type = 0;
    double allowance = 0, normal[3];
    int16_t cs = 0;
    uint8_t orientation = 0;
    if (!GetBlendEntity(t, i, &type, &allowance, &cs, normal, &orientation) || type != 1) continue;
    // The passes of the faces already done stay in the pass path.
    if (stopPoll && stopPoll()) return kGridStopped;
    // A face without a spline record of its own (a plane) has nothing to walk: the first record,
    // which the look-up answers for it, is another face's.
    if (!HasBlendSplineFace(t, i)) continue;
    BlendSplineFace rec;
    int32_t cls = 0;
    if (!GetBlendSplineFace(t, FindBlendSplineFace(t, i), &rec, &cls)) continue;
    run.verticalNormals = cls == 1 || cls == 2;
    result = 0;
    WriteGridMarker(run, OneSurfsStartCT);
    GridFace face;
    // The order matters: the net must be in Bezier form before it is loaded, and loaded before
    // GridPatchLengths can measure it. When a step fails the face gets no passes and the run goes
    // on.
    if (BuildGridFace(rec, rec.solid, face) && GridFaceToBezier(face) && LoadGridFace(run, face)) {
      const GridExtents e = GridPatchLengths(CurrentGridFace(run));
      GridStart start;
      if (ChooseGridStart(run.road, face, info, e.uLength, e.vLength, start, direction, done, done + 1 == kindOne)) {
        GridFaceRec cur = CurrentGridFace(run);
        cur.direction = direction;
        run.PutFace(run.current, cur);
        if (i > 0) run.w.gapMode = true;
        RunGridFace(run, start, GridCutterOfTool(tool), info, direction, orientation);
      }
    }
    ++done;
    // The record is fetched afresh, because the walk may have changed it since. The open pass, at
    // index passCount, is then closed at the last feature of the pass path, provided the table has
    // room for it.
    GridFaceRec cur = CurrentGridFace(run);
    if (cur.passes) {
      HLock(cur.passes);
      if (size_t(cur.passCount) < size_t(GetHandleSize(cur.passes)) / sizeof(GridPassRec))
        reinterpret_cast<GridPassRec*>(*cur.passes)[cur.passCount].last = run.passPath.count() - 1;
      HUnlock(cur.passes);
    }
    // Done before the memory test, so the spline records are unlocked before the tables may be
    // freed.
    UnlockBlendSplineFaces(t);
    if (run.outOfMemory) return shortOfMemory();
  }
  return result;
}
