/*
 * Computes cuts along chains of drive segments and joins them into one output path. RunChainPasses
 * runs the engine once per segment, collects the cuts in a work path, and appends them to the
 * output through AppendWithLink, which adds the link and draws. Where cuts are missing outside
 * pattern mode, the source elements are followed at floor level instead, by EmitGapFeatures for
 * whole segments. P follows the end of the output, and the source path is edited on the way, so
 * later steps rely on earlier ones. The surface parameters are overwritten per segment and put
 * back before returning.
 */
#include "toolpaths/solidsupport/chain_passes.h"

#include <cmath>

#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/solidsupport/face_bridges.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"

namespace {

constexpr double kTiny = 1e-10;
constexpr int32_t kNextPassStartCode = 29;

bool SameXY(const TPt3d& a, const TPt3d& b, double t) {
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}
double Dist2XY(const TPt3d& a, const TPt3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
TPt3d PointOf(const ChainPoint& p) { return {p.x, p.y, p.z}; }

// Moving an end of an arc leaves its centre out of place, so this must follow such a change; when
// ArcRecalcCenter gives a negative result the old centre stays.
void RecalcArc(CFeature& f) {
  if (f.type != kFeatCircle) return;
  trCircleGeo arc = FeatureCircleGeo(f);
  if (ArcRecalcCenter(arc) >= 0) SetFeatureCentre(f, arc.centre);
}

// The element at the floor level: both ends and an arc's centre.
void AtFloor(CFeature& f, double floor) {
  TPt3d s = f.start(), e = f.end();
  s.z = e.z = floor;
  f.set_start(s);
  f.set_end(e);
  if (f.type == kFeatCircle) f.u.std_feat.feat_type.acircle.centre[2] = floor;
}

CFeature Move(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// The one-step engine progress of the bridge callbacks.
struct EngineProgress {
  EngineProgress() { PushSurfaceProgress(1); }
  ~EngineProgress() { PopSurfaceProgress(); }
};

void SegmentToParams(const TPt3d& a, const TPt3d& b, SurfaceParams& params) {
  double angle = VecAngleDeg(TPt3d{b.x - a.x, b.y - a.y, 0});
  // Brings the angle into 0 up to but not including 360: -90 becomes 270. A tiny negative angle
  // can round to exactly 360 in the addition, which the second test turns into 0.
  if (angle < 0) angle += 360;
  if (angle >= 360) angle -= 360;
  params.cutAngle = angle;
  const VSBox box = BoxOfTwoPoints(a, b);
  params.boxMaxX = box.maxX, params.boxMaxY = box.maxY;
  params.boxMinX = box.minX, params.boxMinY = box.minY;
}

bool LastIsNextPassStart(CPath& out) {
  const int32_t n = out.count();
  if (n == 0) return false;
  CFeature f;
  out.get_raw(n - 1, f);
  return f.type == kFeatCTool && f.u.ctool.code == kNextPassStartCode;
}

bool HasMoves(CPath& p) { return !p.has_no_moves(false); }

// The engine's cuts written into a work path, not drawn: only what reaches the toolpath is shown,
// once, as it is appended there.
void WriteCutsUnshown(VSPathSet& cuts, CPath& path, int32_t tool, double cornerRadius) {
  const int32_t show = ShowPasses();
  SetShowPasses(0);
  WritePassesSimple(&cuts, path, int16_t(tool), cornerRadius, true, false);
  SetShowPasses(show);
}

}  // namespace

int16_t ComputeDriveLineCuts(const TPt3d& start, const TPt3d& end, TessellationSet& tessel, SurfaceParams& params,
                             const SurfaceModel& model, const trOpInfo& info, int32_t tool, VSPathSet& cuts,
                             bool useStart) {
  const SurfaceParams saved = params;
  int32_t f1 = 0, f2 = 1;
  if (!IsSurfacePatternMode(info)) {
    f1 = (!useStart && GetOpOutputMode(info, tool) != 0) ? 1 : 0;
    f2 = f1;
  }
  SegmentToParams(start, end, params);
  const bool dropStart = params.mode == 6 || params.mode == 7 || params.mode == 8 || params.mode == 12;
  if (dropStart) useStart = false;
  int16_t status;
  {
    EngineProgress progress;
    status = RunSinglePlane(params, model, &cuts, tessel, useStart ? &start : nullptr, end, f1, f2,
                            SurfaceStopRequested, PushSurfaceProgress, PopSurfaceProgress, false, useStart);
  }
  params = saved;
  return status;
}

int16_t SegmentCutsToPath(CPath& path, const TPt3d& start, const TPt3d& end, TessellationSet& tessel,
                          SurfaceParams& params, const SurfaceModel& model, const ChainPassContext& ctx,
                          const trOpInfo& info, int32_t tool) {
  VSPathSet cuts;
  InitVSPathSet(&cuts, int16_t(tool), params.driveTolerance, 1);
  const int16_t status =
      ComputeDriveLineCuts(start, end, tessel, params, model, info, tool, cuts, ctx.useStartPoint != 0);
  if (status != 0) {
    FreeVSPathSet(&cuts);
    return status;
  }
  // The contact classes are kept: the link checks read them to tell a run on the faces from a
  // broken one.
  WriteCutsUnshown(cuts, path, tool, params.cornerRadius);
  FreeVSPathSet(&cuts);
  TPt3d first, last;
  // The cuts may come back in either direction. The test and the reversal act on the whole path,
  // so the caller must pass an empty one.
  if (HasMoves(path) && path.first_point(&first, nullptr) && path.last_point(&last, nullptr) &&
      Dist2XY(first, start) > Dist2XY(last, start))
    path.reverse();
  return 0;
}

int32_t ClipSegmentToBox(const TPt3d& a, const TPt3d& b, const ChainClipBox& box, TPt3d& a2, TPt3d& b2) {
  a2 = a;
  b2 = b;
  if ((a.x > box.maxX && b.x > box.maxX) || (a.x < box.minX && b.x < box.minX) ||
      (a.y > box.maxY && b.y > box.maxY) || (a.y < box.minY && b.y < box.minY))
    return kClipBeyond;
  CPath outline;
  outline.open(2, -1);
  const TPt3d c[4] = {{box.minX, box.minY, 0}, {box.maxX, box.minY, 0}, {box.maxX, box.maxY, 0}, {box.minX, box.maxY, 0}};
  for (int i = 0; i < 4; ++i) outline.append(Move(kFeatLine, c[i], c[(i + 1) % 4]));
  FeaturePair pair;
  pair.set_line_probe(a, b);
  pair.helical_z = 1;
  pair.callback_flag = 1;
  pair.record_overlap_start = 1;
  CPathReader reader(&outline);
  CollectLoopIntersections(reader, nullptr, pair);
  const size_t n = pair.hits.size();
  if (n == 0) return kClipInside;
  if (n == 1) {
    const LoopHit& h = pair.hits[0];
    // With one hit, probe_place 2 or 3 settles the direction; otherwise the side a lies on does.
    // In a box from 0 to 10, a segment from (-5, 5) to (5, 5) enters: a2 becomes (0, 5) and b2
    // stays. An a on the edge counts as not outside.
    const bool aOutside = a.x < box.minX || a.x > box.maxX || a.y < box.minY || a.y > box.maxY;
    if (h.probe_place == 2 || (h.probe_place != 3 && aOutside)) {
      a2 = h.pt();
      return kClipEntering;
    }
    b2 = h.pt();
    return kClipLeaving;
  }
  // The hits are not taken to be in order along the segment, so the one nearer b becomes the end.
  // For (-5, 5) to (15, 5) in the same box, the squared distances to b are 225 and 25, which gives
  // a2 (0, 5) and b2 (10, 5).
  const TPt3d h0 = pair.hits[0].pt(), h1 = pair.hits[1].pt();
  if (Dist2XY(h0, b) < Dist2XY(h1, b)) {
    b2 = h0;
    a2 = h1;
  } else {
    b2 = h1;
    a2 = h0;
  }
  return kClipThrough;
}

// Both ends must be past the same side. The tolerance points inward, so an element running along
// an edge counts as beyond.
bool FeatureBeyondBox(const CFeature& f, const ChainClipBox& box) {
  const TPt3d s = f.start(), e = f.end();
  return (s.x > box.maxX - kTiny && e.x > box.maxX - kTiny) || (s.x < box.minX + kTiny && e.x < box.minX + kTiny) ||
         (s.y > box.maxY - kTiny && e.y > box.maxY - kTiny) || (s.y < box.minY + kTiny && e.y < box.minY + kTiny);
}

void AppendWithLink(CPath& path, const CFeature& f, const trOpInfo& info) {
  TPt3d last;
  if (path.last_point(&last, nullptr)) {
    LinkMove(path, last, f.start(), ShowPasses() != 0, &info);
  } else {
    AppendRapidInEntry(info, f.start(), path, ShowPasses() != 0);
  }
  path.append(f);
  if (ShowPasses()) DrawPathFeature(f);
}

// Writes the run of source elements named by the points' tags, once per change of tag. With tags
// 3, 3, 4, 4, 5 from first to last, it writes 3 and 4, and 5 only with includeEnd; the caller
// leaves that out when it handles the last element itself. current moves only for elements that
// were written.
void EmitGapFeatures(const TaggedPointList& chain, int32_t first, int32_t last, CPath& source, CPath& output,
                     bool includeEnd, double floor, TPt3d& current, const ChainClipBox* box, const trOpInfo& info) {
  auto tag = [&](int32_t i) { return chain.data[i].tag; };
  // Whether the element was written: one beyond the clip box is passed over.
  auto emit = [&](int32_t index) {
    CFeature f;
    if (!source.get(index, f)) return;
    if (box && FeatureBeyondBox(f, *box)) return;
    AtFloor(f, floor);
    AppendWithLink(output, f, info);
    current = f.end();
  };
  int32_t c = tag(first);
  const int32_t end = tag(last);
  for (int32_t i = first + 1; i <= last - 1; ++i) {
    if (tag(i) != c) {
      // A skipped element is passed as an emitted one is, so that the later elements of the gap
      // that lie inside the box are still written.
      emit(c);
      c = tag(i);
      if (c == end) break;
    }
  }
  if (c != end) {
    emit(c);
    if (includeEnd) emit(end);
  } else if (last == first || includeEnd) {
    emit(c);
  }
}

// Lines are left alone. The change is stored in the source, so later gap and floor moves on the
// same arc begin where the output stopped.
void MoveArcStartTo(int32_t index, CPath& source, const TPt3d& p) {
  if (index < 0 || index >= source.count()) return;
  CFeature f;
  if (!source.get(index, f) || f.type != kFeatCircle) return;
  TPt3d on;
  ProjectPointOnFeature(on, p, f);
  f.set_start(on);
  RecalcArc(f);
  source.put(index, f);
}

int16_t RunChainPasses(PassChainList& chains, TessellationSet& tessel, SurfaceParams& params,
                       const SurfaceModel& model, const ChainPassContext& ctx, const trOpInfo& info, int32_t tool) {
  const SurfaceParams saved = params;
  ChainClipBox clipBox;
  // Taken now, because SegmentToParams overwrites the box in params for each segment.
  clipBox.maxX = params.boxMaxX, clipBox.maxY = params.boxMaxY;
  clipBox.minX = params.boxMinX, clipBox.minY = params.boxMinY;
  const ChainClipBox* box = ctx.limitToBox ? &clipBox : nullptr;
  CPath& out = *ctx.output;
  CPath& src = *ctx.source;
  TPt3d P{};
  out.last_point(&P, nullptr);
  // Index of the end point of the first segment that gave no cuts, or -1 when no gap is open. It
  // is not set in pattern mode.
  int32_t gap = -1;
  CPath W;
  W.open(2, -1);
  const bool pattern = IsSurfacePatternMode(info);
  const int32_t outputMode = GetOpOutputMode(info, tool);
  const int32_t flagA = (pattern || outputMode != 0) ? 1 : 0;
  const int32_t flagB = (!pattern && outputMode != 0) ? 1 : 0;
  const double floor = params.floorLevel;
  int16_t result = 0;
  const bool draw = ShowPasses() != 0;

  // Valid only inside the segment loop: it takes off one progress level of the segment and one of
  // the chain.
  auto errorExit = [&](int16_t code) {
    PopSurfaceProgress();
    PopSurfaceProgress();
    params = saved;
    return code;
  };

  for (int32_t c = 0; c < chains.count; ++c) {
    PushSurfaceProgress(1.0 / (chains.count - c));
    TaggedPointList& K = chains.data[c];
    const int32_t n = K.count;
    // Lives across the segments of a chain, so cuts left out at the end of one are bridged at the
    // start of the next.
    bool dropped = false;
    for (int32_t k = 1; n >= 2 && k < n; ++k) {
      PushSurfaceProgress(1.0 / (n - k));
      TPt3d A = PointOf(K.data[k - 1]), B = PointOf(K.data[k]);
      const int32_t tagK = K.data[k].tag;
      if (box) {
        TPt3d a2, b2;
        const int32_t r = ClipSegmentToBox(A, B, *box, a2, b2);
        if (r == kClipBeyond) {
          PopSurfaceProgress();
          continue;
        }
        if (r != kClipInside) {
          // The element in the source is cut at the box too, so floor moves made from it later
          // keep to the clipped stretch.
          CFeature F;
          if (src.get(tagK, F)) {
            if (r == kClipEntering || r == kClipThrough) F.set_start(a2);
            if (r == kClipLeaving || r == kClipThrough) F.set_end(b2);
            RecalcArc(F);
            src.put(tagK, F);
          }
          A = a2, B = b2;
        }
      }
      SegmentToParams(A, B, params);
      VSPathSet cuts;
      InitVSPathSet(&cuts, int16_t(tool), params.driveTolerance, 1);
      int16_t st;
      {
        EngineProgress progress;
        st = RunSinglePlane(params, model, &cuts, tessel, ctx.useStartPoint ? &A : nullptr, B, flagB, flagA,
                            SurfaceStopRequested, PushSurfaceProgress, PopSurfaceProgress, false, false);
      }
      if (st == 0 && pattern) st = int16_t(SplitAtTiltLimit(&cuts, params.patternAngle, params.patternFlag));
      if (st != 0) {
        FreeVSPathSet(&cuts);
        return errorExit(st);
      }
      result = 0;
      WriteCutsUnshown(cuts, W, tool, params.cornerRadius);
      FreeVSPathSet(&cuts);
      if (HasMoves(W)) {
        TPt3d S, E;
        W.first_point(&S, nullptr);
        W.last_point(&E, nullptr);
        // The cuts are turned to run from A to B, and firstMove is looked up only after that,
        // since a reversal changes the indices.
        if (Dist2XY(S, A) > Dist2XY(E, A)) {
          W.reverse();
          std::swap(S, E);
        }
        // Earlier segments without cuts go out first, to keep the output in chain order; this
        // segment's element is left out because the code below follows it as needed.
        if (gap >= 0) {
          EmitGapFeatures(K, gap, k, src, out, false, floor, P, box, info);
          gap = -1;
        }
        int32_t firstMove = -1;
        W.first_point(&S, &firstMove);
        if (!pattern) {
          // A start near A is taken as it is, a somewhat farther one gets a short line at the
          // cut's own height, and beyond that the source element is followed at the floor to S
          // projected on it and then up.
          if (SameXY(S, A, GapTolerance(1))) {
            P = S;
          } else if (SameXY(S, A, GapTolerance(50))) {
            AppendWithLink(out, Move(kFeatLine, TPt3d{A.x, A.y, S.z}, S), info);
            P = S;
          } else {
            CFeature F;
            if (src.get(tagK, F)) {
              TPt3d on;
              ProjectPointOnFeature(on, S, F);
              on.z = S.z;
              CFeature g;
              W.get(firstMove, g);
              g.set_start(on);
              RecalcArc(g);
              W.put(firstMove, g);
              TPt3d fs = F.start();
              fs.z = floor;
              F.set_start(fs);
              F.set_end(TPt3d{on.x, on.y, floor});
              if (F.type == kFeatCircle) F.u.std_feat.feat_type.acircle.centre[2] = floor;
              RecalcArc(F);
              AppendWithLink(out, F, info);
              P = F.end();
              if (std::fabs(S.z - floor) > kTiny) {
                const int32_t type = g.nibble(3) == 1 ? kFeatLine : kFeatRapid;
                AppendWithLink(out, Move(type, P, on), info);
                P = on;
              }
            }
          }
        }
        const int32_t wn = W.count();
        for (int32_t i = 0; i < wn; ++i) {
          CFeature G;
          W.get(i, G);
          if (!IsPathMotionType(G.type)) continue;
          // Elements whose nibble(3) is not 1 are not written; dropped remembers the hole until
          // the next written element.
          if (G.nibble(3) != 1) {
            dropped = true;
            continue;
          }
          const TPt3d Gs = G.start();
          if (dropped && HasMoves(out)) {
            // At a chain start the output ends in a marker, and the hole is closed by a plain
            // link; within a chain, cuts are computed along the straight line across the hole.
            if (LastIsNextPassStart(out)) {
              LinkMove(out, P, Gs, draw, &info);
            } else {
              out.last_point(&P, nullptr);
              CPath T;
              T.open(2, -1);
              const int16_t ls = SegmentCutsToPath(T, P, Gs, tessel, params, model, ctx, info, tool);
              if (ls != 0) {
                // The link falls back to the plain link of AppendWithLink below.
                result = ls;
              } else if (IsBrokenRun(T, P, Gs)) {
                LinkMove(out, P, Gs, draw, &info);
              } else {
                const int32_t tn = T.count();
                // Only the stretch between the first and last motion element with nibble(3) equal
                // to 1 is used. Its ends are set to P and Gs to close the hole; when there is
                // none, both stay -1, the loop does nothing and AppendWithLink makes the link.
                int32_t firstT = -1, lastT = -1;
                for (int32_t j = 0; j < tn; ++j) {
                  CFeature t;
                  T.get_raw(j, t);
                  if (IsPathMotionType(t.type) && t.nibble(3) == 1) {
                    if (firstT < 0) firstT = j;
                    lastT = j;
                  }
                }
                for (int32_t j = firstT; j >= 0 && j <= lastT; ++j) {
                  CFeature t;
                  T.get(j, t);
                  if (!IsPathMotionType(t.type) || t.nibble(3) != 1) continue;
                  if (j == firstT) t.set_start(P);
                  if (j == lastT) t.set_end(Gs);
                  RecalcArc(t);
                  AppendWithLink(out, t, info);
                }
              }
            }
            P = Gs;
          } else if (i != firstMove && !pattern && !SameXY(P, Gs, kTiny)) {
            // A jump inside the cuts: a short one gets a line, a longer one goes down to the
            // floor, along the source element and up again. firstMove is exempt because its start
            // was handled above.
            if (SameXY(P, Gs, GapTolerance(50))) {
              AppendWithLink(out, Move(kFeatLine, P, Gs), info);
            } else {
              const TPt3d down{P.x, P.y, floor};
              AppendWithLink(out, Move(kFeatLine, P, down), info);
              CFeature F;
              if (src.get(tagK, F)) {
                F.set_start(down);
                F.set_end(TPt3d{Gs.x, Gs.y, floor});
                if (F.type == kFeatCircle) F.u.std_feat.feat_type.acircle.centre[2] = floor;
                RecalcArc(F);
              } else {
                F = Move(kFeatLine, down, TPt3d{Gs.x, Gs.y, floor});
              }
              AppendWithLink(out, F, info);
              AppendWithLink(out, Move(kFeatLine, F.end(), Gs), info);
            }
          }
          AppendWithLink(out, G, info);
          P = G.end();
          dropped = false;
        }
        if (!pattern) {
          W.last_point(&E, nullptr);
          // Mirrors the start: nothing to do at B, a short line at the cut's height when near,
          // otherwise down to the floor and along the source element to B projected on it.
          if (SameXY(E, B, kTiny)) {
          } else if (SameXY(E, B, GapTolerance(50))) {
            const TPt3d to{B.x, B.y, E.z};
            AppendWithLink(out, Move(kFeatLine, E, to), info);
            P = to;
          } else {
            CFeature F;
            if (src.get(tagK, F)) {
              const TPt3d fs{E.x, E.y, floor};
              F.set_start(fs);
              TPt3d fe = F.end();
              fe.z = floor;
              F.set_end(fe);
              TPt3d on;
              ProjectPointOnFeature(on, B, F);
              on.z = floor;
              F.set_end(on);
              if (F.type == kFeatCircle) {
                // Squared distance against squared tolerance. An arc with ends this close becomes
                // its chord, as nearly coincident ends do not fix a centre well.
                if (Dist2XY(E, B) > params.driveTolerance * params.driveTolerance) {
                  F.u.std_feat.feat_type.acircle.centre[2] = floor;
                  RecalcArc(F);
                } else {
                  const TPt3d a = F.start(), b = F.end();
                  F = Move(kFeatLine, a, b);
                }
              }
              if (std::fabs(E.z - floor) > kTiny) AppendWithLink(out, Move(kFeatLine, E, fs), info);
              AppendWithLink(out, F, info);
              P = F.end();
            }
          }
        }
        MoveArcStartTo(tagK, src, P);
      } else if (!pattern && gap < 0) {
        gap = k;
      }
      W.clear();
      PopSurfaceProgress();
    }
    if (gap >= 0) {
      // A gap still at 1 means that the first segment came up empty and no later one gave cuts, so
      // the output has yet to reach this chain and is linked to its first point.
      if (gap == 1 && HasMoves(out)) {
        const TPt3d first = PointOf(K.data[0]);
        LinkMove(out, P, first, draw, &info);
        P = first;
      }
      EmitGapFeatures(K, gap, n - 1, src, out, true, floor, P, box, info);
      gap = -1;
    }
    CFeature marker;
    // The marker ends each chain, even one without cuts, and LastIsNextPassStart finds it at the
    // start of the next.
    MakeCToolFeature(kNextPassStartCode, TPt3d{0, 0, 0}, marker);
    out.append(marker);
    PopSurfaceProgress();
  }
  params = saved;
  return result;
}
