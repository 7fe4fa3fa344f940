#include "toolpaths/contour/contour_passes.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/leads/entry_moves.h"
#include "pathdata/leads/island_links.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/start_nodes.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/tool_bracket.h"

namespace {

// A start/end marker pair around what is written while it lives; a null scope writes nothing.
class MarkMoves {
 public:
  MarkMoves(CPath& path, int32_t start, int32_t end, bool made = true)
      : path_(made ? &path : nullptr), end_(end) {
    if (path_) AppendCToolMarker(*path_, start);
  }
  ~MarkMoves() {
    if (path_) AppendCToolMarker(*path_, end_);
  }
  MarkMoves(const MarkMoves&) = delete;
  MarkMoves& operator=(const MarkMoves&) = delete;

 private:
  CPath* path_;
  int32_t end_;
};

bool Filled(const CFeature& f) { return f.type != kFeatNothing; }

void ClearFeature(CFeature& f) { f.set_type(kFeatNothing); }

// The lead features of the loop at element a from point p, for one side of travel.
void BuildLeads(const trOpInfo& info, int32_t a, const TPt3d& p, CPath& path, int32_t side,
                CFeature& entryExt, CFeature& entryLine, CFeature& entryLead, CFeature& exitLead,
                CFeature& exitLine, CFeature& exitExt) {
  CFeature e[3], x[3];
  BuildContourEntryExit(info, a, p, path, side, e, x);
  entryLead = e[0], entryExt = e[1], entryLine = e[2];
  exitLead = x[0], exitExt = x[1], exitLine = x[2];
}

// Multi-chain contours and cuts on the chain get neither entry nor exit features.
bool WantsLeads(const trOpInfo& info, int32_t side) {
  return side != 2 && !UseMultiChainContour(&info);
}

void AppendStartNodeAt(int16_t op, const TPt3d& pathPoint) {
  OpStartNodeList* nodes = CurrentStartNodes();
  if (!nodes) return;
  TPt3d p = pathPoint;
  TransformPosCS(p, int16_t(GetCurPathCS()), int16_t(GetCurOpCS()), true);
  AppendStartNode(*nodes, op, p);
}

// Q joined onto P by the path joiner, or copied when P has no motion yet.
void JoinOrCopy(CPath& P, CPath& Q, int mode, bool shapeFlag = false) {
  if (P.has_no_moves(false)) Q.copy_to(P);
  else JumpToPath(P, Q, mode, shapeFlag);
}

void MoveDown(CPath& from, CPath& to, double dz) {
  to.clear();
  from.copy_translated_to(to, TPt3d{0, 0, -dz});
}

// The closed pass as the one wall its leads are checked against. The pass keeps the offset
// distance from the chain, so a lead that crosses it on the cut side would come nearer the chain
// than the offset: the lead checks cut it back to the pass or drop it. The wall bounds the area
// on the leads' side of travel: an outer loop when that side is inside the pass, an island when
// it is outside. False for a pass that is not closed or has no area.
bool PassAsWall(CPath& path, int32_t leadSide, trPockShapes& walls) {
  int32_t first = -1, last = -1;
  TPt3d start, end;
  if (!path.first_point(&start, &first) || !path.last_point(&end, &last) || last <= first) return false;
  if (std::hypot(start.x - end.x, start.y - end.y) > xAccuracy) return false;
  // Twice the signed area of the polygon through each element's start and middle.
  double area = 0;
  TPt3d prev = start;
  const auto add = [&](const TPt3d& q) {
    area += prev.x * q.y - q.x * prev.y;
    prev = q;
  };
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    add(f.point_at(0.5));
    add(f.end());
  }
  add(start);
  if (std::fabs(area) <= xAccuracy * xAccuracy) return false;
  if (!walls.open_path()) return false;
  path.copy_to(walls.path);
  trShape& shape = AppendDefaultRegion(walls.shapes);
  shape.first = first;
  shape.last = last;
  // Counter-clockwise passes have their inside on the left of travel (lead side 0).
  const bool leadsInside = (area > 0) == (leadSide == 0);
  shape.nesting_parity = leadsInside ? 0 : 1;
  return true;
}

}  // namespace

void BuildContourEntryExit(const trOpInfo& info, int32_t a, const TPt3d& p, CPath& path, int32_t side,
                           CFeature entry[3], CFeature exit[3]) {
  for (int i = 0; i < 3; ++i) {
    ClearFeature(entry[i]);
    ClearFeature(exit[i]);
  }
  uint8_t clean = 1, usable = 1;
  LoopLeadSlots slots{&entry[0], &exit[0], &entry[1], &exit[1], &entry[2], &exit[2]};
  const int32_t leadSide = side == 1 ? 1 : 0;
  trPockShapes walls;
  LeadWalls checked;
  if (PassAsWall(path, leadSide, walls)) checked = LeadWalls{&walls, 0, 0, nullptr, false};
  BuildLoopLeads(a, &p, path, leadSide, info, false, checked, clean, usable, slots);
}

int32_t SwapSide(int32_t side) { return side == 0 ? 1 : side == 1 ? 0 : side; }

void WriteContourEntry(int16_t op, const trOpInfo& info, int32_t tool, int32_t side, CPath& P,
                       CPath& O, const ContourLinkDesc* /*link*/, bool reversed) {
  TPt3d first;
  int32_t index = -1;
  if (!P.first_point(&first, &index)) return;
  CFeature e1, e2, e3, x1, x2, x3;
  for (CFeature* f : {&e1, &e2, &e3}) ClearFeature(*f);
  if (WantsLeads(info, side)) BuildLeads(info, index, first, P, side, e1, e2, e3, x1, x2, x3);
  const int32_t crc = reversed ? CRCRevCT : CRCOnCT;
  const bool feedPair = info.IsLimitPairAscending();
  CFeature firstFeature;
  P.get(index, firstFeature);

  if (!Filled(e1) && !Filled(e2) && !Filled(e3)) {
    AppendStartNodeAt(op, first);
    ScratchPath approach;
    BuildPassEntry(side == 1 ? 1 : 0, firstFeature, info, tool, approach.p);
    if (!approach.p.has_no_moves(false)) {
      MarkMoves entry(O, StartEntryCT, EndEntryCT, feedPair);
      MarkMoves marks(O, StartEntryMark, EndEntryMark);
      approach.p.copy_to(O);
    }
    if (O.has_no_moves(false)) AppendCToolMarker(O, EndEntryCT);
    AppendCToolMarker(O, crc);
    return;
  }

  MarkMoves entry(O, StartEntryCT, EndEntryCT, feedPair);
  MarkMoves marks(O, StartEntryMark, EndEntryMark);
  const CFeature& lead = Filled(e1) ? e1 : Filled(e2) ? e2 : e3;
  BuildPassEntry(side == 1 ? 1 : 0, lead, info, tool, O);
  AppendStartNodeAt(op, lead.start());
  AppendCToolMarker(O, crc);
  for (CFeature* f : {&e1, &e2, &e3})
    if (Filled(*f)) O.append(*f);
}

void AppendSpringPasses(const trOpInfo& info, CPath& A, CPath& B) {
  const int16_t count = info.get(OpInfoContour::kSpringPasses);
  if (count <= 0) return;
  TPt3d first;
  int32_t index = -1;
  if (!A.first_point(&first, &index)) return;
  SpringSettings s;
  s.count = count;
  s.link_mode = IsOpInfoDrillSpecial(info) ? 1 : 0;
  ScratchPath t;
  // The builder reads A while it writes: work from a copy so that A may be B.
  ScratchPath source;
  A.copy_to(source.p);
  if (!BuildSpringPasses(first, index, nullptr, s, source.p, t.p)) return;
  TPt3d last, start;
  if (B.last_point(&last, nullptr) && t.p.first_point(&start, nullptr) &&
      std::fabs(last.x - start.x) <= xAccuracy && std::fabs(last.y - start.y) <= xAccuracy &&
      std::fabs(last.z - start.z) <= xAccuracy) {
    t.p.copy_to(B);
  } else {
    JoinOrCopy(B, t.p, s.link_mode);
  }
}

bool AppendOverlap(const trOpInfo& info, CPath& P, CPath& O, int32_t& exitIndex,
                   TPt3d& exitPoint) {
  const double length = info.get(OpInfoContour::kOverlap);
  TPt3d end;
  int32_t index = exitIndex;
  if (!OffsetLoopFromPoint(exitPoint, exitIndex, nullptr, length, P, O, end, index, false))
    return false;
  exitIndex = index;
  exitPoint = end;
  return true;
}

void WriteContourExit(const trOpInfo& info, int32_t side, CPath& P, CPath& O,
                      const ContourLinkDesc* /*link*/) {
  TPt3d exitPoint, first;
  int32_t exitIndex = -1;
  if (!P.last_point(&exitPoint, &exitIndex)) return;
  P.first_point(&first, nullptr);
  const bool closed = std::fabs(first.x - exitPoint.x) <= xAccuracy &&
                      std::fabs(first.y - exitPoint.y) <= xAccuracy &&
                      std::fabs(first.z - exitPoint.z) <= xAccuracy;
  if (closed) {
    AppendSpringPasses(info, P, O);
    AppendOverlap(info, P, O, exitIndex, exitPoint);
  }
  CFeature e1, e2, e3, x1, x2, x3;
  for (CFeature* f : {&x1, &x2, &x3}) ClearFeature(*f);
  if (WantsLeads(info, side)) BuildLeads(info, exitIndex, exitPoint, P, side, e1, e2, e3, x1, x2, x3);
  if (!Filled(x1) && !Filled(x2) && !Filled(x3)) {
    AppendCToolMarker(O, CRCOffCT);
  } else {
    MarkMoves marks(O, StartExitMark, EndExitMark);
    if (Filled(x1)) O.append(x1);
    if (!Filled(x2) || !Filled(x3)) {
      AppendCToolMarker(O, CRCOffCT);
      if (Filled(x2)) O.append(x2);
      if (Filled(x3)) O.append(x3);
    } else {
      O.append(x2);
      AppendCToolMarker(O, CRCOffCT);
      O.append(x3);
    }
  }
  if (!closed) AppendSpringPasses(info, O, O);
}

namespace {

// The pass extended past its end by the overlap, for a closed pass with a last point.
void ExtendByOverlap(CPath& pass, bool closed, double overlap) {
  if (!(overlap > 0) || !closed) return;
  TPt3d last;
  int32_t index = -1;
  if (!pass.last_point(&last, &index)) return;
  ScratchPath run;
  TPt3d end;
  int32_t endIndex = index;
  if (OffsetLoopFromPoint(last, index, nullptr, overlap, pass, run.p, end, endIndex, false))
    run.p.copy_to(pass);
}

// Entry and moved pass written into a fresh path and joined onto Q.
void EnterAndJoin(int16_t op, const trOpInfo& info, int32_t tool, int32_t side, CPath& moved,
                  bool reversed, CPath& Q, int mode) {
  ScratchPath s;
  WriteContourEntry(op, info, tool, side, moved, s.p, nullptr, reversed);
  moved.copy_to(s.p);
  JoinOrCopy(Q, s.p, mode);
}

}  // namespace

bool BuildZigZagDepthPasses(int16_t op, const trOpInfo& info, int32_t tool, int32_t& side,
                            CPath& pass, bool& reversed, bool closed, int32_t n, bool depthLink,
                            double d, double overlap) {
  ExtendByOverlap(pass, closed, overlap);
  if (n <= 1) return false;
  const int32_t side0 = side;
  ScratchPath r, q, moved;
  pass.copy_reversed_to(r.p);
  CPath* cur = &pass;
  CPath* other = &r.p;
  pass.copy_to(q.p);
  WriteContourExit(info, side, q.p, q.p, nullptr);
  const int mode = depthLink ? 1 : 0;
  for (int32_t i = 1; i < n; ++i) {
    std::swap(cur, other);
    reversed = !reversed;
    side = SwapSide(side);
    MoveDown(*cur, moved.p, i * d);
    EnterAndJoin(op, info, tool, side, moved.p, reversed, q.p, mode);
    if (i < n - 1) {
      ScratchPath level;
      moved.p.copy_to(level.p);
      WriteContourExit(info, side, level.p, q.p, nullptr);
    }
  }
  pass.clear();
  q.p.copy_to(pass);
  return side != side0;
}

int32_t BuildRampedDepthPasses(int16_t op, trOpInfo& info, int32_t tool, int32_t& side,
                               CPath& pass, bool& reversed, bool closed, int32_t n,
                               bool oneDirection, bool depthLink, double d, double overlap) {
  const int16_t springs = info.get(OpInfoContour::kSpringPasses);
  info.set(OpInfoContour::kSpringPasses, int16_t(0));
  TPt3d first;
  pass.first_point(&first, nullptr);
  ScratchPath r, ramp, q, moved;
  auto rampOf = [&](CPath& from, CPath& to) {
    to.clear();
    from.copy_to(to);
    TPt3d start;
    if (to.first_point(&start, nullptr)) RampPathZ(to, start.z + d, d);
  };
  rampOf(pass, ramp.p);
  if (!oneDirection) {
    ScratchPath rev;
    pass.copy_reversed_to(rev.p);
    rampOf(rev.p, r.p);
  }
  // The flat pass keeps the original direction for the final level; which direction is cut
  // last follows the exchanges below.
  ScratchPath flatFwd, flatRev;
  pass.copy_to(flatFwd.p);
  pass.copy_reversed_to(flatRev.p);
  CPath* cur = &ramp.p;
  CPath* other = &r.p;
  CPath* flat = &flatFwd.p;
  CPath* flatOther = &flatRev.p;
  const bool entered = !closed || !oneDirection;
  const int mode = depthLink ? 5 : 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i == 0) {
      cur->copy_to(q.p);
      if (entered) {
        ScratchPath level;
        cur->copy_to(level.p);
        WriteContourExit(info, side, level.p, q.p, nullptr);
      }
      continue;
    }
    if (!oneDirection) {
      std::swap(cur, other);
      std::swap(flat, flatOther);
      reversed = !reversed;
      side = SwapSide(side);
    }
    MoveDown(*cur, moved.p, i * d);
    if (entered) {
      EnterAndJoin(op, info, tool, side, moved.p, reversed, q.p, mode);
      ScratchPath level;
      moved.p.copy_to(level.p);
      WriteContourExit(info, side, level.p, q.p, nullptr);
    } else {
      moved.p.copy_to(q.p);
    }
  }
  if (!oneDirection && n > 1) {
    std::swap(cur, other);
    std::swap(flat, flatOther);
    reversed = !reversed;
    side = SwapSide(side);
  }
  // The final flat pass at the full depth.
  ScratchPath f;
  TPt3d qFirst;
  const double fullZ = (q.p.first_point(&qFirst, nullptr) ? qFirst.z : first.z + d) - n * d;
  flat->copy_to(f.p);
  f.p.set_coord(2, fullZ);
  for (int16_t k = 0; k < springs; ++k) {
    MarkMoves spring(q.p, SpringStartCT, SpringEndCT);
    if (entered) {
      ScratchPath copy;
      f.p.copy_to(copy.p);
      EnterAndJoin(op, info, tool, side, copy.p, reversed, q.p, mode);
      WriteContourExit(info, side, copy.p, q.p, nullptr);
    } else {
      f.p.copy_to(q.p);
    }
  }
  ExtendByOverlap(f.p, closed, overlap);
  if (entered) EnterAndJoin(op, info, tool, side, f.p, reversed, q.p, mode);
  else f.p.copy_to(q.p);
  pass.clear();
  q.p.copy_to(pass);
  info.set(OpInfoContour::kSpringExpanded, uint8_t(1));
  info.set(OpInfoContour::kSpringPasses, springs);
  return springs;
}
