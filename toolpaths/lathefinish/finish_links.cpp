/*
 * Writes the moves of a lathe pass that lie off the contour, and records paths as stock cuts.
 * FeedIn and MaxFeedOut share one scheme: test the point against the stock's first shape, ask
 * FeedDirection for a cutting direction, then let ProbeStockExit look back against it for the
 * boundary, so that the outer end of the move lies just beyond the hit. JoinChildPath needs no
 * stock: it goes across, lets CheckContourFeedToWall split that leg near a contour wall, then goes
 * to the target. The stock-cut record is shared state: FeedIn adds its line to it, while
 * RecordPathAsCut opens and closes its own cuts.
 */
#include "toolpaths/lathefinish/finish_links.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_probe.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/readers/reader_positions.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/lathestock/lathe_regions.h"

namespace {
constexpr OpInfoField<uint8_t> kRapidLink{520};
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
// Reach of the stock probe: a boundary further than this from the point, for a direction of length
// 1, gives no hit and so no feed move.
constexpr double kProbeLength = 10000;

// The XY derivative of the shape's motion feature at its point nearest p.
bool NearestShapeDerivative(CPathRgn& region, int32_t shape, const TPt3d& p, TPt3d& deriv) {
  CPathShapeReader rd(region, shape);
  int32_t index = 0;
  double t = 0;
  if (!NearestReaderPos(rd, p, index, t)) return false;
  CFeature f;
  return rd.seek(index) && rd.current(f).deriv_at(t, deriv);
}

TPt3d AlongIdOd(int32_t c) {
  TPt3d d{0, 0, 0};
  // The minus sign turns the approach side into the cutting direction: with IdOdSide 1 the
  // component on the ID/OD axis is -1.
  SetAxisCoord(d, IdOdAxis(c), -IdOdSide(c));
  return d;
}

// The stock's first shape as a loop: where p lies and the first hit of the probe from p back
// against dir. False when there is no usable hit.
bool ProbeStockExit(CPathRgn& stock, const TPt3d& p, const TPt3d& dir, TPt3d& hit) {
  CPathShapeReader rd(stock, 0);
  FeaturePair pair;
  pair.set_line_probe(p, TPt3d{p.x - kProbeLength * dir.x, p.y - kProbeLength * dir.y, p.z});
  pair.mode = stock.direction() ? 1 : 0;
  pair.callback_flag = 0;
  pair.commit_last_vertex = 1;
  rd.collect_intersections(pair, &ProbeTransitionsLoose);
  if (pair.hits.empty()) return false;
  // Just the front hit is judged; when its place does not qualify, the probe fails without trying
  // the later hits.
  const LoopHit& h = pair.hits.front();
  if (h.probe_place != 0 && h.probe_place != 2) return false;
  hit = TPt3d{h.point[0], h.point[1], h.point[2]};
  return true;
}

}  // namespace

int32_t LinkMoveType(const trOpInfo& record) {
  // The own-allowance flag wins over the rapid-link flag. JoinChildPath and CloseFinishShape spell
  // out the same pair of flags, so a change here has to be matched there.
  return (record.get(kOwnAllowanceFlag) || !record.get(kRapidLink)) ? kFeatLine : kFeatRapid;
}

TPt3d FeedDirection(const TPt3d& point, CPathRgn& stock, int32_t mode, int32_t tool, bool xPlus,
                    int32_t c, int32_t c2) {
  if (mode == 2 && !stock.shapes().empty()) {
    TPt3d d;
    if (NearestShapeDerivative(stock, 0, point, d)) {
      // The derivative turned by a quarter, to the side that the stock's direction selects: (1, 0)
      // becomes (0, 1) for a nonzero direction and (0, -1) for 0. If no derivative is found,
      // control drops to the ID/OD fallback at the end.
      return stock.direction() ? TPt3d{-d.y, d.x, 0} : TPt3d{d.y, -d.x, 0};
    }
  } else if (mode == 0 && tool > 0) {
    if (GetToolType(tool) == 1) return LTlDirectionVector(tool, xPlus);
    return (c == 3 || c2 == 3) ? TPt3d{-1, 0, 0} : TPt3d{1, 0, 0};
  }
  return AlongIdOd(c);
}

bool CheckContourFeedToWall(int32_t tool, const CFeature& rapid, PathBuffer& buffer, CPath* contour,
                            int32_t q, bool wallTest) {
  if (!contour) return false;
  const int32_t idodAxis = IdOdAxis(q), cross = 1 - idodAxis;
  const TPt3d s = rapid.start(), e = rapid.end();
  const double s0 = AxisCoord(s, cross), e0 = AxisCoord(e, cross);
  TPt3d a{0, 0, 0}, b{0, 0, 0};
  SetAxisCoord(a, idodAxis, AxisCoord(e, idodAxis));
  SetAxisCoord(b, idodAxis, AxisCoord(e, idodAxis));
  SetAxisCoord(a, cross, s0);
  // The probe runs along the rapid's line from its start level and far past its end, so a wall
  // just behind the end is found as well as one just before it.
  SetAxisCoord(b, cross, s0 <= e0 ? 100000.0 : -100000.0);
  FeaturePair pair;
  pair.set_line_probe(a, b);
  pair.mode = wallTest ? 0 : 1;
  pair.callback_flag = 1;
  CPathReader rd(contour);
  CollectLoopIntersections(rd, nullptr, pair, &ProbeTransitionsStrict);

  const double t = FinishClearance() * 0.5;
  const bool holder = tool > 0 && HolderTipFlag(QVTools::GetTool(tool));
  const double width = holder ? GetLTlTipWidth(tool) : 0, rad = holder ? GetLTlTipRad(tool) : 0;
  for (const LoopHit& h : pair.hits) {
    const double d = std::fabs(AxisCoord(TPt3d{h.point[0], h.point[1], h.point[2]}, cross) - e0);
    // With a holder tip the far side of the tip counts too: for width 3 and radius 0.4, a hit 2.2
    // from the end gives 0 here and is taken as a wall.
    const double d2 = holder ? std::fabs(d - width + 2 * rad) : d;
    if (d >= t && d2 >= t) continue;
    TPt3d mid = e;
    // The split point lies one finish clearance before the end, on the side the rapid comes from:
    // from 0 to 10 with clearance 1, the rapid stops at 9 and the line feeds the last 1.
    SetAxisCoord(mid, cross, e0 + (s0 <= e0 ? -1 : 1) * FinishClearance());
    buffer.add(MakeLatheMove(kFeatRapid, s, mid));
    buffer.add(MakeLatheMove(kFeatLine, mid, e));
    return true;
  }
  return false;
}

void JoinChildPath(CPath& path, const TPt3d& target, int32_t tool, const trOpInfo& record,
                   bool fastApproach, CPath* contour, bool wallTest) {
  TPt3d last;
  if (!path.last_point(&last, nullptr)) return;
  const double tol = UnitTolerance() * 2e-4;
  // Z takes no part in this test, so a target that differs in Z alone gets no join.
  if (std::fabs(last.x - target.x) <= tol && std::fabs(last.y - target.y) <= tol) return;
  const int32_t q = record.get(OpInfoCommon::kInsideOutside);
  PathBuffer buffer(&path, PathBufParams());
  AddControl(buffer, StartEntryCT);
  const int32_t cross = 1 - IdOdAxis(q);
  TPt3d across = last;
  SetAxisCoord(across, cross, AxisCoord(target, cross));
  const CFeature rapid = MakeLatheMove(kFeatRapid, last, across);
  if (!CheckContourFeedToWall(tool, rapid, buffer, contour, q, wallTest)) buffer.add(rapid);
  const bool rapidIn = fastApproach && !record.get(kOwnAllowanceFlag) && record.get(kRapidLink);
  buffer.add(MakeLatheMove(rapidIn ? kFeatRapid : kFeatLine, across, target));
  AddControl(buffer, EndEntryCT);
}

bool FeedIn(const TPt3d& target, int32_t mode, int32_t tool, bool xPlus, int32_t q, int32_t q2,
            bool skipOnBoundary, CPathRgn& stock, double clearance, bool draw, CPath& output) {
  if (stock.shapes().empty()) return false;
  {
    CPathShapeReader rd(stock, 0);
    bool on = false;
    const bool outside = PointOutsideLoop(target, rd, on);
    // On the boundary skipOnBoundary alone decides; off it, a target outside the stock needs no
    // feed-in.
    if (on ? skipOnBoundary : outside) return false;
  }
  // The codes go in as q2, q here and as q, q2 in MaxFeedOut, so the ID/OD fallback follows q2 on
  // the way in and q on the way out.
  const TPt3d d = FeedDirection(target, stock, mode, tool, xPlus, q2, q);
  TPt3d hit;
  if (!ProbeStockExit(stock, target, d, hit)) return false;
  // Without a clearance a few xAccuracy still keep the start off the boundary. With the hit at X
  // 5, k 0.5 and direction (-1, 0), the line starts at X 5.5.
  const double k = clearance > 0 ? clearance : 3 * xAccuracy;
  const CFeature line =
      MakeLatheMove(kFeatLine, TPt3d{hit.x - k * d.x, hit.y - k * d.y, target.z}, target);
  PathBuffer buffer(&output, PathBufParams());
  AddControl(buffer, StartEntryCT);
  buffer.add(line);
  AddStockCutFeature(line);
  if (draw) DrawPathFeature(line, 0, 1);
  AddControl(buffer, EndEntryCT);
  return true;
}

bool MaxFeedOut(const TPt3d& start, int32_t mode, int32_t tool, bool xPlus, int32_t q, int32_t q2,
                CPathRgn& stock, double clearance, bool draw, CPath& output) {
  if (stock.shapes().empty()) return false;
  {
    CPathShapeReader rd(stock, 0);
    bool on = false;
    if (PointOutsideLoop(start, rd, on) && !on) return false;
  }
  const TPt3d d = FeedDirection(start, stock, mode, tool, xPlus, q, q2);
  // A rapid is allowed only along X or Y; a slanted feed-out stays a line whatever the setting
  // says.
  const bool axial = std::fabs(d.x) <= 5e-5 || std::fabs(d.y) <= 5e-5;
  const int32_t type = LatheFinish().rapid_feed_out && axial ? kFeatRapid : kFeatLine;
  TPt3d hit;
  if (!ProbeStockExit(stock, start, d, hit)) return false;
  const double k = clearance > 0 ? clearance : 3 * xAccuracy;
  CFeature pct;
  MakeCToolFeature(FeedPctCT, TPt3d{0, 0, 0}, pct);
  pct.u.ctool.level[0] = 1000000;
  // Nothing is appended until the probe has succeeded, so a false result leaves the output as it
  // was.
  output.append(pct);
  const CFeature move = MakeLatheMove(type, start, TPt3d{hit.x - k * d.x, hit.y - k * d.y, start.z});
  output.append(move);
  if (draw) DrawPathFeature(move, 0, 1);
  pct.u.ctool.level[0] = 1;
  output.append(pct);
  return true;
}

void RecordPathAsCut(CPath& path) {
  const int32_t n = path.count();
  int32_t i = 0;
  CFeature f;
  while (i < n) {
    BeginStockCut();
    // An interrupted run keeps what it recorded, as a finished one does.
    try {
    bool haveEnd = false;
    TPt3d end;
    for (; i < n; ++i) {
      if (!path.get(i, f)) continue;
      if (IsMoveElemKind(f.type) && f.type != kFeatDwell) {
        const TPt3d s = f.start();
        if (haveEnd && (std::fabs(s.x - end.x) > xAccuracy || std::fabs(s.y - end.y) > xAccuracy ||
                        std::fabs(s.z - end.z) > xAccuracy)) {
          // Leaves i on the move that starts the new run; the outer loop opens the next cut with
          // it. Moves 0 to 1, 1 to 2 and 5 to 6 thus give two cuts. Dwells and other non-moves are
          // recorded but do not affect the test.
          break;
        }
        end = f.end();
        haveEnd = true;
      }
      AddStockCutFeature(f);
    }
    } catch (...) {
      EndStockCut(false, false);
      throw;
    }
    EndStockCut(false, false);
  }
}
