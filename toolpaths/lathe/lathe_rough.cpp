/*
 * Turns one roughing operation's regions into toolpaths. CalcLatheRough fills a RoughRun, chooses
 * the cutting routine by RoughKind and, when auto clearance is in use, adds the closing feed-out
 * to each output. The moves gather in per-output buffers in the run's own frame; FlushRoughOutputs
 * links them to what an output already holds and carries them through run.frame into it. The
 * outputs and the frame therefore have to be set before a flush, and each flush leaves the buffers
 * empty for the next.
 */
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/lathe/pinch_turn.h"

#include <cmath>

#include "document/lathe_clearance_settings.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "tools/keys/tool_info.h"

namespace {
// Holds for one operation: CalcLatheRough clears it when its run ends, so it has to be set again
// before the next one.
bool gPinchTurn = false;

bool IsRapidType(int32_t type) {
  return type == kFeatRapid || type == kFeatRapidABC || type == kFeatRapidIJK;
}

// Exact for the quarter turns, so that the frame of a turn record is a pure axis swap.
void SinCosDegrees(double theta, double& s, double& c) {
  const double q = theta / 90.0;
  if (std::fabs(q - std::round(q)) < 1e-12) {
    // The second +4 and %4 bring negative turns into 0..3: theta -90 gives q -1, then k 3, so s is
    // -1 and c is 0.
    const int k = ((int(std::lround(q)) % 4) + 4) % 4;
    static const double kSin[4] = {0, 1, 0, -1};
    static const double kCos[4] = {1, 0, -1, 0};
    s = kSin[k];
    c = kCos[k];
    return;
  }
  const double a = theta * 3.14159265358979323846 / 180.0;
  s = std::sin(a);
  c = std::cos(a);
}

// True when the material shape's box lies inside the cut shape's box, within the roughing
// tolerance. Only x and y of the boxes are compared, not the contours themselves.
bool ShapeBoxContains(CPathRgn& material, int32_t j, CPathRgn& cut, int32_t i) {
  const double tol = RoughTol();
  const CBox3d& outer = cut.shapes()[size_t(i)].bbox(cut.path());
  const CBox3d& inner = material.shapes()[size_t(j)].bbox(material.path());
  return inner.min.x >= outer.min.x - tol && inner.min.y >= outer.min.y - tol &&
         inner.max.x <= outer.max.x + tol && inner.max.y <= outer.max.y + tol;
}

CFeature FeedPct(double value) {
  CFeature f;
  MakeCToolFeature(FeedPctCT, TPt3d{0, 0, 0}, f);
  f.u.ctool.level[0] = value;
  return f;
}

// The approach of an empty output from the remaining stock, when roughing from it.
void ApproachFromStock(RoughRun& run, const TPt3d& point, CPath& output) {
  const trOpInfo& info = *run.info;
  if (!RoughFromRemaining(info)) return;
  CPathRgn& stock = GetRemainingStock(run.tool, run.match, RoughStockClearance(info));
  const int32_t q = RoughIdOd(info);
  FeedIn(point, 0, run.tool, run.match, q, q, true, stock, 0, true, output);
}

// The path is still in the run's frame while the output is not, so its first point is transformed
// before any link is made. An empty output gets an approach only if the path doesn't already start
// with a rapid.
void LinkRoughOutput(RoughRun& run, CPath& path, CPath& output, bool joinMode, CPath* joinPath) {
  TPt3d first;
  if (!path.first_point(&first, nullptr)) return;
  TransformPos(first, run.frame);
  if (output.has_no_moves(false)) {
    if (!IsRapidType(path.type_at(0))) ApproachFromStock(run, first, output);
  } else if (joinMode) {
    JoinChildPath(output, first, run.tool, *run.info, RoughRapidJoins(*run.info), joinPath,
                  run.side != 0);
  } else {
    JoinPathTo(output, first, run.tool, *run.info, true, false);
  }
}

// Element by element through the frame, every rapid written as a feed at rapid speed.
void CopyOffAxis(RoughRun& run, CPath& path, CPath& output) {
  // Consecutive rapids share one pair of feed markers: rapid, rapid, line comes out as 1000000,
  // line, line, 1, line.
  bool inRun = false;
  CFeature f;
  for (int32_t k = 0; k < path.count(); ++k) {
    if (!path.get(k, f)) continue;
    f.transform(run.frame);
    if (f.type == kFeatRapid) {
      if (!inRun) output.append(FeedPct(1000000.0));
      inRun = true;
      f.type = kFeatLine;
    } else if (inRun) {
      output.append(FeedPct(1.0));
      inRun = false;
    }
    output.append(f);
  }
  // A path that ends in a rapid still has its feed put back, or the moves later appended to this
  // output would run at rapid speed.
  if (inRun) output.append(FeedPct(1.0));
}

void FinishRoughOutput(RoughRun& run, CPath& path) {
  if (path.has_no_moves(false)) return;
  const trOpInfo& info = *run.info;
  const double clearance = RoughFromRemaining(info) ? RoughStockClearance(info)
                                                    : GetLatheClearanceSettings().distance;
  CPathRgn& region = GetRemainingStock(run.tool, run.match, clearance);
  // Must come before the last point is read below, because it may rebuild the whole path.
  PinchTurnAdjust(path, run.tool, run.match, info, region);
  const bool plungeMode = RoughMultiDepth(info);
  // The rapid feed-out setting is shared with lathe finishing, so its old value is kept and put
  // back after the feed-out.
  const bool was = LatheFinish().rapid_feed_out;
  if (plungeMode) SetRapidFeedOut(true);
  TPt3d last;
  if (path.last_point(&last, nullptr)) {
    const int32_t q = RoughIdOd(info);
    MaxFeedOut(last, 0, run.tool, run.match, q, q, region, 0, true, path);
  }
  if (plungeMode) SetRapidFeedOut(was);
}

}  // namespace

// Returns false and leaves limits untouched when the stock box has no real extent in x or y; the
// caller then uses its regions unclipped.
bool RoughStockLimits(int32_t tool, int32_t q, CBox3d& limits) {
  CBox3d box = FinishStockBox();
  if (box.max.x - box.min.x <= xAccuracy || box.max.y - box.min.y <= xAccuracy) return false;
  // With a tip radius of 0.8 and a clearance of 2, the box grows by 2.8 at both x ends and at the
  // top. A non-cutting tool adds the clearance alone.
  const double m = (IsNonCuttingTool(tool) ? 0.0 : GetLTlTipRad(tool)) + FinishClearance();
  box.min.x -= m;
  box.max.x += m;
  box.max.y += m;
  // The box's minimum y is the spindle axis: nothing lies below it to be turned away.
  SetBoxIdOdLimit(q, StockLimit(q), box);
  limits = box;
  return true;
}

void HoldRoughRegionToStock(CPathRgn& region, const CBox3d& limits) {
  if (region.shape_count() == 0) return;
  CPathRgn box(region.direction(), region.z());
  // Its sides stand for the stock's edges: boundary features, never cut along.
  box.add_box_shape(limits, 1, true);
  // The region is replaced by its overlap with the box, so callers that need the full shape must
  // pass a copy.
  RgnIntersectRetry(region, box);
}

// Fills two lists of equal length, where entry i of each belongs to cut shape i. With equal shape
// counts the pairing is by index alone. Otherwise, say 3 material shapes for 2 cuts, the boxes
// decide: a material shape may land in several parts or in none, and a part may stay empty.
void PairRoughShapes(CPathRgn& material, CPathRgn& cut, std::vector<CPathRgn>& materialParts,
                     std::vector<CPathRgn>& cutParts) {
  materialParts.clear();
  cutParts.clear();
  const int32_t n = cut.shape_count();
  for (int32_t i = 0; i < n; ++i) {
    CPathRgn c;
    cut.extract_group(i, c);
    CPathRgn m(material.direction(), material.z());
    if (material.shape_count() == n) {
      material.extract_group(i, m);
    } else {
      for (int32_t j = 0; j < material.shape_count(); ++j) {
        if (ShapeBoxContains(material, j, cut, i)) m.append_shape(material, j, false);
      }
    }
    materialParts.push_back(std::move(m));
    cutParts.push_back(std::move(c));
  }
}

void qvi_SetLRoughPinchTurnPlugin(int32_t on) { gPinchTurn = on != 0; }
bool LRoughPinchTurnOn() { return gPinchTurn; }

// Sets the rotation that FlushRoughOutputs applies to the buffered moves. On false the frame is
// not set, so the caller must not cut.
bool SetRoughFrame(RoughRun& run, const trOpInfo& info) {
  run.off_axis = false;
  const int32_t kind = RoughKind(info);
  double theta = 0;
  if (kind == 2) {
    GetIdentityMatrix(run.frame);
    return true;
  }
  if (kind == 0 || kind == 3) {
    switch (RoughIdOd(info)) {
      case 0: theta = 0; break;
      case 1:
      case 2: theta = 180; break;
      case 3: theta = 90; break;
      case 4: theta = -90; break;
      default: return false;  // no frame: the run writes nothing
    }
  } else {
    // Every kind that plunge roughing runs takes the plunge frame.
    theta = 270.0 - RoughPlungeAngle(info);
    // Rounds to the closest multiple of 45 degrees. A plunge angle of 250 gives theta 20, nearest
    // 0, so the run is off axis and its rapids are written as feeds; 225 gives exactly 45 and
    // stays on axis.
    const double nearest = std::floor(theta / 45.0 + 0.5) * 45.0;
    run.off_axis = std::fabs(theta - nearest) > 0.5;
  }
  double s = 0, c = 1;
  SinCosDegrees(theta, s, c);
  // The exact comparison works because SinCosDegrees returns whole numbers for quarter turns.
  if (s == 0 && c == 1) {
    GetIdentityMatrix(run.frame);
  } else {
    RotationMatrix(run.frame, s, c);
  }
  return true;
}

void MakeRoughOutputs(RoughRun& run, int32_t count) {
  run.outs.clear();
  for (int32_t i = 0; i < count; ++i) run.outs.push_back(std::make_shared<RoughOutput>(&run));
  // A plain pointer into outs, which owns the object; it is null when there are no outputs.
  run.cur = run.outs.empty() ? nullptr : run.outs.front().get();
}

// Each buffer is synced before its path is emptied and then attached again, ready for more moves.
// Clearing own_path_flag makes the next flush read the buffer instead of the separate path.
void ResetRoughOutputs(RoughRun& run) {
  for (auto& o : run.outs) {
    o->buffer.sync();
    o->buffer.owned_path().clear();
    ReattachRoughBuf(o->buffer);
    if (o->own_path.is_open()) o->own_path.close();
    o->own_path_flag = 0;
  }
}

void FlushRoughOutputs(RoughRun& run, bool joinMode, CPath* joinPath) {
  for (size_t i = 0; i < run.outs.size() && run.outputs && i < run.outputs->size(); ++i) {
    RoughOutput& o = *run.outs[i];
    CPath* path = nullptr;
    if (o.own_path_flag) {
      path = &o.own_path;
    } else {
      o.buffer.sync();
      path = o.buffer.path();
    }
    if (!path || path->has_no_moves(false)) continue;
    CPath& output = (*run.outputs)[i];
    // The link comes before the copy, since it depends on whether the output has moves yet and
    // must lie between the old moves and the new.
    LinkRoughOutput(run, *path, output, joinMode, joinPath);
    if (run.off_axis) {
      CopyOffAxis(run, *path, output);
    } else {
      path->copy_transformed_to(output, run.frame);
    }
  }
  ResetRoughOutputs(run);
}

// Puts an extra feed-out between the last two strokes. The path is searched backwards for two
// stroke-end markers; with fewer than two it stays as it is. With markers at 10, 20 and 30,
// elements 0 to 20 are copied, the feed-out is added, and the rest follows from 21.
void PinchTurnAdjust(CPath& path, int32_t tool, bool match, const trOpInfo& info,
                     CPathRgn& clearance) {
  if (!gPinchTurn) return;
  int32_t lastEnd = -1, secondEnd = -1;
  CFeature f;
  for (int32_t k = path.count() - 1; k >= 1 && secondEnd < 0; --k) {
    if (!path.get(k, f) || f.type != kFeatCTool || f.u.ctool.code != StrokeEndCT) continue;
    if (lastEnd < 0) {
      lastEnd = k;
    } else {
      secondEnd = k;
    }
  }
  if (secondEnd < 0) return;
  CPath temp;
  if (!temp.open(2, -1)) return;
  path.copy_to(temp, 0, secondEnd);
  TPt3d last;
  if (temp.last_point(&last, nullptr)) {
    const int32_t q = RoughIdOd(info);
    MaxFeedOut(last, 0, tool, match, q, q, clearance, 0, true, temp);
  }
  if (secondEnd + 1 < path.count()) path.copy_to(temp, secondEnd + 1, -1);
  // The path is emptied only once temp holds everything, so a failed open above leaves it intact.
  path.clear();
  temp.copy_to(path);
  temp.close();
}

// The caller sizes outputs beforehand, because one buffer is made per entry and none are added
// here. Without info, or with either region empty, the outputs are left alone.
void CalcLatheRough(CPathRgn& material, CPathRgn& cut, int16_t tool, int32_t side, trOpInfo* info,
                    std::vector<CPath>& outputs) {
  if (!info || material.shape_count() == 0 || cut.shape_count() == 0) return;
  RoughRun run;
  run.alternate = false;
  run.tool = tool;
  run.side = side;
  run.info = info;
  run.match = IsOpCutXPlusAgreed(*info, tool);
  run.outputs = &outputs;
  MakeRoughOutputs(run, int32_t(outputs.size()));
  run.boundary = RoughBoundary{};
  run.off_axis = false;

  switch (RoughKind(*info)) {
    case 2:
      GetIdentityMatrix(run.frame);
      run.boundary.path = cut.path();
      if (RoughFromRemaining(*info)) {
        PatternShiftRoughRemaining(run, cut);
      } else {
        PatternShiftRough(run, cut);
      }
      break;
    case 3:
      if (SetRoughFrame(run, *info)) OffsetRough(run, material);
      break;
    case 0: {
      // The regions run out along the tool's edges and close far beyond the stock; levels are
      // only cut where the stock can be.
      CPathRgn heldMaterial, heldCut;
      // Clipping works on copies, so the caller's regions keep their full shape.
      heldMaterial = material;
      heldCut = cut;
      CBox3d limits;
      if (RoughStockLimits(tool, RoughIdOd(*info), limits)) {
        HoldRoughRegionToStock(heldMaterial, limits);
        HoldRoughRegionToStock(heldCut, limits);
      }
      RoughContext ctx;
      // The context is freed below whether or not it could be made.
      if (MakeRoughContext(run, ctx, heldMaterial, heldCut)) TurnRough(run, ctx);
      FreeRoughContext(ctx);
      break;
    }
    // Every remaining kind is plunge roughing, with a separate context for each pair of cut and
    // material shapes.
    default: {
      std::vector<CPathRgn> materials, cuts;
      PairRoughShapes(material, cut, materials, cuts);
      for (size_t i = 0; i < cuts.size(); ++i) {
        RoughContext ctx;
        if (MakeRoughContext(run, ctx, materials[i], cuts[i])) {
          if (RoughMultiDepth(*info)) {
            PlungeRoughMulti(run, ctx, int32_t(i));
          } else {
            PlungeRoughSingle(run, ctx);
          }
        }
        FreeRoughContext(ctx);
      }
      break;
    }
  }

  // cur points into outs, so it is dropped before the buffers are destroyed. Moves not flushed by
  // now are lost.
  run.cur = nullptr;
  run.outs.clear();
  if (InfoUsesAutoClearance(*info)) {
    for (CPath& p : outputs) FinishRoughOutput(run, p);
  }
  gPinchTurn = false;
}
