#include "display/cutpart/lathe_feature_cut.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/cutpart/axis_moves.h"
#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/lathe_moves.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/poly_pool.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_stamping.h"
#include "display/cutpart/feature_cut.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "document/op_info.h"
#include "document/op_value_queries.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/flow_mach_state.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/profile_cells.h"

namespace {

constexpr int32_t kFlows = 32;
constexpr double kMoved = 0.00005;

std::array<int32_t, kFlows>& LastTypes() {
  static std::array<int32_t, kFlows> types = [] {
    std::array<int32_t, kFlows> t{};
    t.fill(kFeatNothing);
    return t;
  }();
  return types;
}

int32_t FlowIndex(int32_t flow) { return std::clamp(flow, 0, kFlows - 1); }

bool IsMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}
bool IsThread(int32_t t) { return t == kFeatThread || t == kFeatArcThread; }
bool IsLatheTool(int16_t tool) { return QVTools::GetLatheTool(tool) != nullptr; }

int32_t InfoCode(const trOpInfo* info) { return info ? info->get(OpInfoCommon::kInsideOutside) : 0; }

// The usable cutting length of a mill tool along its axis, by kind.
double UsableLength(const QVTools::QV_MillTool& t, int32_t tool, int32_t kind, double pixel) {
  const double len = t.GetLen(true);
  switch (kind) {
    case 6: case 7: case 8: case 10: case 17: {
      const double tn = std::tan(GetMTlTipAngle(tool) * 3.14159265358979323846 / 360);
      const double tip = std::fabs(tn) < 0.00005 ? 0 : t.GetRad(true) / tn;
      return tip > len - 0.00005 ? len : len - tip;
    }
    case 11:
      return len - t.GetFluteLen(true);
    case 18: case 19:
      return pixel;
    default:
      return t.GetFluteLen(true) - t.GetCornerRad(true) - t.GetTopCornerRad(true);
  }
}

double Signed(double magnitude, double d) { return d < 0 ? -magnitude : magnitude; }

// The CS the positions of a move in machine axes are given in: the base CS of the work piece its
// axis data names. False when the iterator does not report the flow's machine state there.
bool MachineAxisMoveCS(const CFeature& f, const ProgItr* itr, int32_t itrFlow, int16_t& cs) {
  if (!itr || !GetFlowMachState(*itr, itrFlow).known) return false;
  cs = WPStdCS(XYZABCWorkpiece(f), kStdXY);
  return cs != 0;
}

// ---- Stock ring less a tool ring -----------------------------------------------------------

constexpr double kSame = 1e-9;  // points this close are one

bool SamePoint(const TPt3d& a, const TPt3d& b) { return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame; }
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

void Link(int32_t a, int32_t b) {
  std::vector<PolyVertexPool::PolyVertex>& r = GetPolyVertexPool().records;
  r[size_t(a)].next = b;
  r[size_t(b)].prev = a;
}

std::vector<int32_t> RingVertices(int32_t head) {
  std::vector<int32_t> v;
  int32_t w = head;
  do {
    v.push_back(w);
    w = PolyNext(w);
  } while (w != head);
  return v;
}

double SignedArea(const std::vector<TPt3d>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const TPt3d& u = p[i];
    const TPt3d& w = p[(i + 1) % p.size()];
    a += Cross(u.x, u.y, w.x, w.y);
  }
  return a / 2;
}

// Clearly outside (or inside) the ring: a ray test with a clean answer; `clean` false when the
// point lies on the ring or no clean ray was found.
bool OutsideRing(const TPt3d& p, int32_t ring, bool& clean) {
  CPolyReader reader(ring, true);
  bool on = false;
  const bool outside = PointOutsideLoop(p, reader, on);
  clean = !on;
  return outside;
}

// Where the tool's outline meets the stock's: tool edge k at t, stock edge from g (whose end
// then was gEnd) at u.
struct RingCrossing {
  int32_t k;
  double t;
  TPt3d p;
  int32_t g, gEnd;
  double u;
  double at = 0;  // distance along the tool's outline from its first vertex
};

// The inserted point after g on the stock edge g..gEnd, past the points already inserted there
// that lie nearer g.
int32_t InsertOnEdge(const TPt3d& p, int32_t g, int32_t gEnd) {
  const TPt3d a = PolyPoint(g);
  const double d = std::hypot(p.x - a.x, p.y - a.y);
  int32_t v = g;
  for (int32_t guard = 0; guard < 1 << 20; ++guard) {
    const int32_t n = PolyNext(v);
    if (n == gEnd || n == g) break;
    const TPt3d q = PolyPoint(n), z = PolyPoint(gEnd);
    // Only points inserted on this edge are passed, never the run of a tool spliced in there.
    const double ex = z.x - a.x, ey = z.y - a.y, el = std::hypot(ex, ey);
    if (el <= 0 || std::fabs(Cross(ex, ey, q.x - a.x, q.y - a.y)) > kSame * el) break;
    if (std::hypot(q.x - a.x, q.y - a.y) >= d) break;
    v = n;
  }
  return AddPolyVertex(p, v, true);
}

// Vertices that repeat their successor go; the head moves on when it is one of them.
void DropRepeatedVertices(int32_t& head) {
  if (head < 0) return;
  for (int32_t guard = PolyRingSize(head); guard > 0 && PolyRingSize(head) > 3; --guard) {
    bool dropped = false;
    for (int32_t v : RingVertices(head)) {
      const int32_t n = PolyNext(v);
      if (n == v || !SamePoint(PolyPoint(v), PolyPoint(n))) continue;
      const int32_t p = PolyPrev(v);
      Link(p, n);
      Link(v, v);
      FreePolyRing(v);
      if (v == head) head = n;
      dropped = true;
      break;
    }
    if (!dropped) break;
  }
}

}  // namespace

int32_t SpliceRingIntoStock(int32_t& stock, int32_t g, int32_t e, const std::vector<TPt3d>& inside, const TPt3d& P,
                            const TPt3d& Q, int32_t* count) {
  const int32_t gEnd = PolyNext(g), eEnd = PolyNext(e);
  const int32_t p = InsertOnEdge(P, g, gEnd);
  const int32_t q = InsertOnEdge(Q, e, e == g ? gEnd : eEnd);
  // The stock from Q on to P lies inside the tool: it leaves the stock's ring.
  std::vector<TPt3d> cut;
  bool headCut = false;
  const int32_t first = PolyNext(q), last = PolyPrev(p);
  if (first != p) {
    for (int32_t v = first;; v = PolyNext(v)) {
      cut.push_back(PolyPoint(v));
      headCut |= v == stock;
      if (v == last) break;
    }
    Link(last, first);
    FreePolyRing(first);
  }
  Link(q, p);
  // The run goes back from Q to P along the tool.
  for (const TPt3d& t : inside) AddPolyVertex(t, q, true);
  if (headCut) stock = p;
  const int32_t removed = AddPolyVertex(Q, -1, true);
  int32_t x = removed;
  for (const TPt3d& c : cut) x = AddPolyVertex(c, x, true);
  x = AddPolyVertex(P, x, true);
  for (const TPt3d& t : inside) x = AddPolyVertex(t, x, true);
  if (count) *count = 2 + int32_t(inside.size()) - int32_t(cut.size());
  return removed;
}

bool SubtractFromStockRing(int32_t& stock, int32_t tool, std::vector<int32_t>& removed) {
  removed.clear();
  if (stock < 0) return true;
  if (tool < 0) return false;
  int32_t b = -1;
  for (int32_t v : RingVertices(tool)) {
    bool clean = false;
    if (OutsideRing(PolyPoint(v), stock, clean) && clean) {
      b = v;
      break;
    }
  }
  if (b < 0) return false;
  bool clean = false;
  OutsideRing(PolyPoint(stock), b, clean);
  if (!clean) return false;

  // The tool's outline from b, turned to run the way the stock's does.
  std::vector<TPt3d> tp;
  for (int32_t v : RingVertices(b)) tp.push_back(PolyPoint(v));
  const std::vector<int32_t> sv = RingVertices(stock);
  std::vector<TPt3d> sp;
  for (int32_t v : sv) sp.push_back(PolyPoint(v));
  if ((SignedArea(tp) < 0) != (SignedArea(sp) < 0)) std::reverse(tp.begin() + 1, tp.end());
  const size_t n = tp.size(), m = sp.size();
  if (n < 3 || m < 3) return true;
  std::vector<double> at(n + 1, 0.0);
  for (size_t k = 0; k < n; ++k) {
    const TPt3d& a = tp[k];
    const TPt3d& c = tp[(k + 1) % n];
    at[k + 1] = at[k] + std::hypot(c.x - a.x, c.y - a.y);
  }
  const double total = at[n];
  if (total <= 0) return true;

  // Every meeting of a tool edge with a stock edge, ends included; edges along each other meet
  // at the ends of the other edges.
  std::vector<RingCrossing> hits;
  constexpr double kEnd = 1e-12;
  for (size_t k = 0; k < n; ++k) {
    const TPt3d& A = tp[k];
    const TPt3d& B = tp[(k + 1) % n];
    const double rx = B.x - A.x, ry = B.y - A.y;
    for (size_t i = 0; i < m; ++i) {
      const TPt3d& C = sp[i];
      const TPt3d& D = sp[(i + 1) % m];
      const double qx = D.x - C.x, qy = D.y - C.y;
      const double den = Cross(rx, ry, qx, qy);
      const double len = std::hypot(rx, ry) * std::hypot(qx, qy);
      if (len <= 0 || std::fabs(den) <= 1e-12 * len) continue;
      const double t = Cross(C.x - A.x, C.y - A.y, qx, qy) / den;
      const double u = Cross(C.x - A.x, C.y - A.y, rx, ry) / den;
      if (t < -kEnd || t > 1 + kEnd || u < -kEnd || u > 1 + kEnd) continue;
      RingCrossing h;
      h.k = int32_t(k);
      h.t = std::clamp(t, 0.0, 1.0);
      h.p = {A.x + rx * h.t, A.y + ry * h.t, A.z};
      // A meeting at a stock vertex belongs to the edge that starts there.
      if (u >= 1 - kEnd) {
        h.g = sv[(i + 1) % m];
        h.gEnd = sv[(i + 2) % m];
        h.u = 0;
      } else {
        h.g = sv[i];
        h.gEnd = sv[(i + 1) % m];
        h.u = std::max(u, 0.0);
      }
      h.at = at[k] + (at[k + 1] - at[k]) * h.t;
      hits.push_back(h);
    }
  }
  std::sort(hits.begin(), hits.end(), [](const RingCrossing& a, const RingCrossing& c) { return a.at < c.at; });
  std::vector<RingCrossing> xs;
  for (const RingCrossing& h : hits)
    if (xs.empty() || !SamePoint(xs.back().p, h.p)) xs.push_back(h);
  if (xs.size() > 1 && SamePoint(xs.front().p, xs.back().p)) xs.pop_back();
  if (xs.size() < 2) return true;

  // The point of the tool's outline at a distance along it.
  auto pointAt = [&](double d) {
    d = std::fmod(d, total);
    size_t k = size_t(std::upper_bound(at.begin(), at.end(), d) - at.begin());
    k = k == 0 ? 0 : std::min(k - 1, n - 1);
    const TPt3d& a = tp[k];
    const TPt3d& c = tp[(k + 1) % n];
    const double f = at[k + 1] > at[k] ? (d - at[k]) / (at[k + 1] - at[k]) : 0;
    return TPt3d{a.x + (c.x - a.x) * f, a.y + (c.y - a.y) * f, a.z};
  };
  // Whether the outline runs inside the stock after each meeting; along the stock's outline
  // counts as outside.
  const size_t nx = xs.size();
  std::vector<bool> insideAfter(nx);
  for (size_t i = 0; i < nx; ++i) {
    const double d0 = xs[i].at, d1 = i + 1 < nx ? xs[i + 1].at : xs[0].at + total;
    bool c = false;
    insideAfter[i] = !OutsideRing(pointAt((d0 + d1) / 2), stock, c) && c;
  }
  struct Run {
    RingCrossing in, out;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < nx; ++i) {
    const bool before = insideAfter[(i + nx - 1) % nx];
    if (before || !insideAfter[i]) continue;
    // From this entry to the first meeting after which the outline runs outside again.
    for (size_t j = 1; j <= nx; ++j) {
      const size_t l = (i + j) % nx;
      if (!insideAfter[l]) {
        runs.push_back({xs[i], xs[l]});
        break;
      }
    }
  }
  for (const Run& r : runs) {
    // Runs after the first may lie on stock cut off by an earlier one: those edges are gone.
    const std::vector<int32_t> now = RingVertices(stock);
    const auto alive = [&](const RingCrossing& c) {
      return std::find(now.begin(), now.end(), c.g) != now.end() &&
             std::find(now.begin(), now.end(), c.gEnd) != now.end();
    };
    if (!alive(r.in) || !alive(r.out)) continue;
    std::vector<TPt3d> inside;
    const double d0 = r.in.at, d1 = r.out.at >= r.in.at ? r.out.at : r.out.at + total;
    for (size_t k = 0; k < 2 * n; ++k) {
      const double d = at[k % n] + (k >= n ? total : 0);
      if (d <= d0 || d >= d1) continue;
      const TPt3d& v = tp[k % n];
      if (!SamePoint(v, r.in.p) && !SamePoint(v, r.out.p)) inside.push_back(v);
    }
    removed.push_back(SpliceRingIntoStock(stock, r.in.g, r.out.g, inside, r.in.p, r.out.p, nullptr));
  }
  DropRepeatedVertices(stock);
  for (int32_t& h : removed) DropRepeatedVertices(h);
  return true;
}

int32_t LastLatheFeatureType(int32_t flow) { return LastTypes()[size_t(FlowIndex(flow))]; }
void ResetLastLatheFeatureTypes() { LastTypes().fill(kFeatNothing); }

void MoveSlotToolTo(const TPt3d& p, int32_t wpSlot, int32_t flow) {
  DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
  TPt3d q = p;
  ToRenderSpace(q, wpSlot);
  GetRenderSlot(flow).lastToolPos = q;
}

void CutToolAtIfMoved(const TPt3d& p, int32_t wpSlot, int32_t flow) {
  TPt3d q = p;
  {
    DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
    ToRenderSpace(q, wpSlot);
  }
  TPt3d& last = GetRenderSlot(flow).lastToolPos;
  if (std::fabs(q.x - last.x) <= kMoved && std::fabs(q.y - last.y) <= kMoved && std::fabs(q.z - last.z) <= kMoved)
    return;
  last = q;
  if (IsMachSimRendering()) return;
  Rect changed{0, 0, 0, 0};
  if (StampTool(q, 0, false, GetToolDisplayMode() == 2, wpSlot, flow, &changed)) AddDirtyRect(flow, changed);
}

void StepMillToolOnLathe(int32_t type, const TPt3d& S, const TPt3d& E, int16_t tool, int32_t wpSlot, int32_t flow) {
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  if (!t) return;
  const double p = ViewScale() != 0 ? 1 / ViewScale() : 0;
  const int32_t kind = GetMTlType(tool);
  const double L = UsableLength(*t, tool, kind, p);
  const double dx = E.x - S.x, dy = E.y - S.y;
  double sx = 0, sy = 0;
  int32_t n = 0;
  if (std::fabs(S.y) > kMoved || std::fabs(E.y) > kMoved) {
    sx = Signed(std::max(p, L - 2 * p), dx);
    sy = Signed(std::max(p, 2 * t->GetRad(true) - 2 * p), dy);
    n = std::max(int32_t(std::ceil(dx / sx)), int32_t(std::ceil(dy / sy)));
    if (n > 0) {
      sx = dx / n;
      sy = dy / n;
    }
  } else if (type != kFeatRapid) {
    // A feed along the spindle axis (a drill at the centre) first takes the tool's outline, its
    // half profile and the mirror of it turned to lie along the axis with the tip at E, out of
    // the stock outline ring, so that later lathe sweeps meet the hole; the stamps then go along
    // the axis.
    CellRef cell;
    const double reach = kind == 11 ? t->GetLen(true) : t->GetFluteLen(true);
    MakeToolProfileCell(cell, tool, 0.003, std::max(std::fabs(dx), reach));
    int32_t stock = GetStockRing(wpSlot);
    if (cell && !cell->points.empty() && stock >= 0) {
      const std::vector<CellVertex>& pts = cell->points;
      std::vector<std::pair<double, double>> ring;  // (radius, height)
      ring.emplace_back(0.0, pts.front().z);
      for (const CellVertex& v : pts) ring.emplace_back(v.x, v.z);
      for (size_t k = pts.size(); k-- > 0;) {
        if (k + 1 == pts.size() && pts[k].x <= 0.0005) continue;
        ring.emplace_back(-pts[k].x, pts[k].z);
      }
      int32_t head = -1, last = -1;
      for (const auto& [r, h] : ring) {
        // Turned by -90 degrees: the height runs along +x, the radius along -y.
        const TPt3d q{E.x + h, E.y - r, E.z};
        last = AddPolyVertex(q, last, true);
        if (head < 0) head = last;
      }
      std::vector<int32_t> removed;
      SubtractFromStockRing(stock, head, removed);
      SetStockRing(wpSlot, stock);
      for (int32_t r : removed) FreePolyRing(r);
      FreePolyRing(head);
    }
    sx = Signed(std::max(p, L - 2 * p), dx);
    n = int32_t(std::ceil(dx / sx));
    if (n > 0) sx = dx / n;
    sy = 0;
  }
  CutToolAtIfMoved(S, wpSlot, flow);
  TPt3d at = S;
  for (int32_t k = 0; k < n; ++k) {
    SpinCutCursor();
    at.x += sx;
    at.y += sy;
    CutToolAtIfMoved(at, wpSlot, flow);
  }
  CutToolAtIfMoved(E, wpSlot, flow);
}

bool LatheMoveBoxInView(const CBox3d& B, int16_t tool, int32_t code, int32_t flow, Rect* rect, int16_t cs) {
  CBox3d sweep;
  if (IsLatheTool(tool)) {
    // A slot without a tool outline reaches nowhere beyond the move.
    const CBox3d S = GetLatheSlot(flow).toolBox.IsEmpty() ? CBox3d::FromPoint({0, 0, 0}) : GetLatheSlot(flow).toolBox;
    sweep.min.x = B.min.x + S.min.x;
    sweep.max.x = B.max.x + S.max.x;
    const double R = std::max(B.max.y + S.max.y, -(S.min.y + B.min.y));
    sweep.min.y = sweep.min.z = -R;
    sweep.max.y = sweep.max.z = R;
  } else {
    const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
    const double r = t ? t->GetRad(true) : 0, L = t ? t->GetLen(true) : 0;
    sweep.min.x = B.min.x;
    sweep.max.x = B.max.x;
    sweep.min.y = sweep.min.z = B.min.y - r;
    sweep.max.y = sweep.max.z = B.max.y + r;
    if (code == 4) sweep.min.x -= L;
    else sweep.max.x += L;
  }
  // The sweep is in part units: projected as a modeller box it would be scaled by the modeller's
  // units, and in an inch part every move but those near the origin would count as out of view.
  Rect r;
  BoxToScreenRect(&sweep, &r, cs, false);
  return IsRectVisible(&r, nullptr, nullptr, rect, nullptr);
}

bool RenderLatheFeatureCut(const CFeature& feature, const trOpInfo* info, int16_t flowCS, int16_t tool,
                           int32_t w, int32_t flow, const ProgItr* itr, int32_t itrFlow) {
  const int32_t f = FlowIndex(flow);
  std::array<int32_t, kFlows>& last = LastTypes();
  SpinCutCursor();
  CFeature F = feature;
  int32_t type = F.type;
  if (type == kFeatLineABC || type == kFeatRapidABC) {
    if (!MachineAxisMoveCS(F, itr, itrFlow, flowCS)) return false;
    // Its positions are those of the tool in the work piece: a plain line or rapid there.
    F.set_type(type == kFeatRapidABC ? kFeatRapid : kFeatLine);
    type = F.type;
  }
  const int16_t D = DefaultDisplayCS(w + 1);
  if (flowCS != D) {
    if (const trMatrix* m = GetMatrixCSToCS(flowCS, D, true)) F.transform(*m);
  }
  CBox3d box;
  if (!F.bbox_3d(box)) return false;
  const int32_t code = InfoCode(info);
  const bool afterThread = IsThread(last[size_t(f)]);
  if (!IsThread(type) && !afterThread && !LatheMoveBoxInView(box, tool, code, f, nullptr, D)) return false;
  const bool lathe = IsLatheTool(tool);
  switch (type) {
    case kFeatLine:
    case kFeatRapid:
      if (lathe) {
        MoveSlotToolTo(F.start(), w, f);
        if (type == kFeatLine) {
          CutLatheFeedMove(F, nullptr, w, f);
        } else if (!afterThread) {
          SetSlotRapidMark(f, true);
          CutLatheRapidMove(F, w, f);
          SetSlotRapidMark(f, false);
        } else {
          // The rapid that leaves a thread pass: the next thread move starts a new pass.
          MoveSlotToolTo(F.end(), w, f);
          SetThreadPassStart(f, true);
        }
      } else {
        DisplayCSScope scope(WPStdCS(w + 1, kStdXY));
        OrientSlotTool(f, w, nullptr, true);
        StepMillToolOnLathe(type, F.start(), F.end(), tool, w, f);
      }
      break;
    case kFeatCircle:
      if (!lathe) return false;
      MoveSlotToolTo(F.start(), w, f);
      CutLatheArcMove(F, w, f);
      break;
    case kFeatThread:
    case kFeatArcThread:
      if (!lathe) return false;
      MoveSlotToolTo(F.start(), w, f);
      CutLatheThreadMove(F, code == 1, tool, info ? InfoThreadLead(*info) : 0,
                         info ? InfoThreadSense(*info, tool, w + 1) : 0, w, f);
      break;
    case kFeatSpline:
    case kFeatArc3D:
    case kFeatArcIJK:
    case kFeatSplineIJK:
    case kFeatSpiral:
    case kFeatSpiralIJK:
      OK_Alert("Unsupported entity type", "", "");
      break;
    default:
      break;
  }
  last[size_t(f)] = type;
  return true;
}

bool PlaceLatheToolAtFeatureStart(const CFeature& F, int32_t code, int16_t flowCS, int16_t tool, int32_t w,
                                  int32_t flow, const ProgItr* itr, int32_t itrFlow) {
  const int32_t type = F.type;
  if (!IsMotionType(type)) return false;
  if ((type == kFeatLineABC || type == kFeatRapidABC) && !MachineAxisMoveCS(F, itr, itrFlow, flowCS)) return false;
  const int16_t D = DefaultDisplayCS(w + 1);
  TPt3d p = F.start();
  TransformPosCS(p, flowCS, D, true);
  CBox3d box;
  box.min = box.max = p;
  if (!LatheMoveBoxInView(box, tool, code, FlowIndex(flow), nullptr, D)) return false;
  MoveSlotToolTo(p, w, FlowIndex(flow));
  return true;
}
