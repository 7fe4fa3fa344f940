// Passes of UV-box faces (iso curves spread between two opposite sides of the box, or rulings
// from a corner when the face has no direction) and of general faces (rulings between the rails
// along their co-edges, regrouped into passes).
#include <algorithm>
#include <climits>
#include <cmath>

#include "toolpaths/surfacepasses/blend_boundary.h"
#include "toolpaths/surfacepasses/blend_pass_ops.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

// The squared distance is enough because it is only ever compared with another one, so no root is
// taken.
double Dist2(const CBiPoint& a, const CBiPoint& b) { return (a - b) % (a - b); }

// Recomputes each point and normal from the (u, v) the point carries, overwriting whatever
// surfacePoint held. The ruling methods run it just before handing their passes over, so a wrong
// parameter shows up as a wrong point.
void EvaluatePasses(const CBlendFace& face, BlendPassList& passes) {
  const CBiFace f = face.Face();
  for (BlendPass& p : passes)
    for (stBlendPassPoint& q : p) {
      CBiUnitVector n;
      f.eval_with_norm(q.trimId, q.evalFlag, q.u, q.v, &q.surfacePoint, &n);
      q.normal = n;
    }
}

// Reverses every pass's points when the last pass reached the face nearer their ends.
void OrientToLastPass(BlendPassList& passes, const BlendPass& lastPass) {
  if (lastPass.empty() || passes.empty() || passes.front().empty()) return;
  const CBiPoint P = lastPass.front().surfacePoint;
  // Only the first pass is measured and the decision is applied to the whole list, so the passes
  // keep their directions relative to each other. Equal distances leave them as they are.
  if (Dist2(passes.front().front().surfacePoint, P) > Dist2(passes.front().back().surfacePoint, P))
    ReversePasses(passes, true, false);
}

std::vector<stUV> Polyline(const BlendPass& p) {
  std::vector<stUV> out;
  for (const stBlendPassPoint& q : p) out.push_back({q.u, q.v});
  return out;
}

// MakeCoEdgePasses expects its two runs to carry (u, v) in x and y, so metric points have to be
// overwritten before they are passed to it.
void ToParamForm(BlendPass& p) {
  for (stBlendPassPoint& q : p) q.surfacePoint = CBiPoint{q.u, q.v, 0};
}

}  // namespace

int32_t CBlendFace::PassCount(double step, int32_t samples, bool otherFamily, int32_t& largest) const {
  // Without a direction or a positive step (NaN included) nothing is measured and the caller's own
  // largest comes back, so callers that start it at INT32_MIN get a negative count and their loops
  // up to it build nothing.
  if (direction < 0 || direction > 3 || !(step > 0)) return largest;
  const CBiFace f = Face();
  // otherFamily flips the choice: direction 0 measures curves of constant u, direction 0 with
  // otherFamily measures curves of constant v.
  const bool uFamily = (direction <= 1) != otherFamily;
  const double box[4] = {umin, vmin, umax, vmax};
  // The u family is the curves of constant u: the body interface's curves along v.
  const double L = uFamily ? (trimId > 0 ? TrimmedUMaxLength(box, samples) : f.SurfVMaxLength(samples))
                           : (trimId > 0 ? TrimmedVMaxLength(box, samples) : f.SurfUMaxLength(samples));
  // Rounded up so that an interval is not longer than step along the measured length: 0.0105 at a
  // step of 0.002 gives 5.25, hence 6 intervals.
  const int32_t result = int32_t(std::ceil(L / step));
  if (result > largest) largest = result;
  return result;
}

// ---- UV boxes -----------------------------------------------------------------------------------

namespace {

void UIsoPass(CUVBoxBlendFace& face, double t, double u, double p, double q, bool reverse) {
  const CBiFace f = face.Face();
  int32_t k = 0;
  CBiPoint* points = nullptr;
  double* params = nullptr;
  f.OutputUIsoparamCurveVectors(face.trimId, u, p, q, t, &k, &points, &params);
  BlendPass pass;
  // A curve that yields no points still becomes a pass of one point, evaluated at its start p, so
  // the face keeps one pass per requested value. The address of p serves as the one-element
  // parameter array.
  if (k == 0) {
    CBiPoint at;
    f.eval(face.trimId, u, p, &at);
    face.MakeUIsoPass(1, &at, u, &p, reverse, pass);
  } else {
    face.MakeUIsoPass(k, points, u, params, reverse, pass);
  }
  face.passes.push_back(std::move(pass));
  // The interface hands both arrays over to the caller; they are still null when nothing was
  // allocated, which delete[] accepts.
  delete[] points;
  delete[] params;
}

void VIsoPass(CUVBoxBlendFace& face, double t, double v, double p, double q, bool reverse) {
  const CBiFace f = face.Face();
  int32_t k = 0;
  CBiPoint* points = nullptr;
  double* params = nullptr;
  f.OutputVIsoparamCurveVectors(face.trimId, v, p, q, t, &k, &points, &params);
  BlendPass pass;
  if (k == 0) {
    CBiPoint at;
    // Here p is a u and v is the constant, so the argument order is the opposite of the one in
    // UIsoPass.
    f.eval(face.trimId, p, v, &at);
    face.MakeVIsoPass(1, &at, v, &p, reverse, pass);
  } else {
    face.MakeVIsoPass(k, points, v, params, reverse, pass);
  }
  face.passes.push_back(std::move(pass));
  delete[] points;
  delete[] params;
}

// The last value is b itself, free of rounding, and n = 0 returns b before the division is
// reached. From 0.2 to 0.8 with n = 3 the values are 0.2, 0.4, 0.6 and 0.8; a may also be the
// larger.
double Spread(double a, double b, int32_t i, int32_t n) { return i == n ? b : a + i * (b - a) / n; }

}  // namespace

void CUVBoxBlendFace::MakePassesByCount(double t, double step, int32_t n, const BlendPass& seeds) {
  const int32_t d = direction;
  if (d == 0 || d == 1) {
    // Seeds fix the passes: one through each seed's parameter, in seed order, and n is not used.
    // Without seeds n intervals give n + 1 passes, both sides of the box included.
    if (!seeds.empty()) {
      for (const stBlendPassPoint& s : seeds) {
        double u = 0, v = 0;
        PointToParams(s.surfacePoint, &u, &v);
        UIsoPass(*this, t, u, va, vb, d == 1);
      }
    } else {
      for (int32_t i = 0; i <= n; ++i) UIsoPass(*this, t, Spread(ua, ub, i, n), va, vb, d == 1);
    }
  } else if (d == 2 || d == 3) {
    if (!seeds.empty()) {
      for (const stBlendPassPoint& s : seeds) {
        double u = 0, v = 0;
        PointToParams(s.surfacePoint, &u, &v);
        VIsoPass(*this, t, v, ua, ub, d == 3);
      }
    } else {
      for (int32_t i = 0; i <= n; ++i) VIsoPass(*this, t, Spread(va, vb, i, n), ua, ub, d == 3);
    }
  } else {
    MakeRulingPassesByCount(t, step, n, seeds);
  }
}

void CUVBoxBlendFace::MakePassesByStep(double t, double step, const BlendPass& lastPass) {
  int32_t largest = INT32_MIN;
  const int32_t n = PassCount(step, 3, false, largest);
  const int32_t d = direction;
  if (d == 0 || d == 1) {
    // The passes belong to the family opposite to the one in count mode. PassCount measured curves
    // of constant u, which run along v, so n divides exactly the distance these constant-v passes
    // are spread over.
    for (int32_t i = 0; i <= n; ++i) VIsoPass(*this, t, Spread(va, vb, i, n), ua, ub, false);
  } else if (d == 2 || d == 3) {
    for (int32_t i = 0; i <= n; ++i) UIsoPass(*this, t, Spread(ua, ub, i, n), va, vb, false);
  } else {
    MakeRulingPassesByStep(t, step / 2, lastPass);
  }
  // Has to come before OrientToLastPass, which judges by the pass that is then at the front of the
  // list.
  if (d == 1 || d == 3) ReversePasses(passes, false, true);
  OrientToLastPass(passes, lastPass);
}

void CUVBoxBlendFace::MakeRulingPassesByCount(double, double, int32_t n, const BlendPass& seeds) {
  BlendPassList rulings;
  BoundaryRulings(*this, rulings);
  if (rulings.empty()) return;
  BlendPass seedPass;
  if (!seeds.empty()) {
    for (const stBlendPassPoint& s : seeds) {
      double u = 0, v = 0;
      PointToParams(s.surfacePoint, &u, &v);
      seedPass.push_back(BlendPointAt(*this, u, v));
    }
    // The first ruling is compared with the seeds before it is replaced by them. Turning all
    // rulings together keeps their points in step with the seed order, which the transpose below
    // relies on when it regroups points into passes.
    BlendPass& first = rulings.front();
    if (!first.empty() && !seedPass.empty()) {
      const CBiPoint S = seedPass.front().surfacePoint;
      if (Dist2(first.front().surfacePoint, S) > Dist2(first.back().surfacePoint, S))
        ReversePasses(rulings, true, false);
    }
    rulings.front() = seedPass;
  }
  EqualizePassPoints(*this, seedPass, n, rulings);
  BlendPassList made;
  TransposePasses(rulings, made);
  EvaluatePasses(*this, made);
  passes.splice(passes.end(), made);
}

void CUVBoxBlendFace::MakeRulingPassesByStep(double, double h, const BlendPass&) {
  const auto& e = outline.edges;
  if (e.size() != 4) return;
  auto run = [&](int32_t side) {
    std::vector<stUV> r;
    for (const stBlendEdge& x : e)
      if (x.side == side) {
        for (const stBlendEdgePoint& s : x.samples) r.push_back({s.u, s.v});
        break;
      }
    if (!r.empty()) ResampleUVRun(h, r);
    return r;
  };
  const std::vector<stUV> S = run(kBlendSideStart), E = run(kBlendSideEnd);
  std::vector<stUV> A;
  stUV C;
  if (e[0].side == kBlendSideStart && e[1].side == kBlendSideEnd && !e[0].uvPoints.empty()) {
    A = S;
    // The second run starts at the corner where the first one ends, so its first point is skipped
    // to avoid having that corner twice.
    if (!E.empty()) A.insert(A.end(), E.begin() + 1, E.end());
    std::reverse(A.begin(), A.end());
    C = e[0].uvPoints.back();
  } else if (e[0].side == kBlendSideStart && e[1].side != kBlendSideEnd && e[3].side == kBlendSideEnd &&
             !e[0].uvPoints.empty()) {
    A = E;
    if (!S.empty()) A.insert(A.end(), S.begin() + 1, S.end());
    C = e[0].uvPoints.front();
  } else {
    return;
  }
  BlendPassList made;
  for (const stUV& a : A) made.push_back({BlendPointAt(*this, C.u, C.v), BlendPointAt(*this, a.u, a.v)});
  // These two-point rulings are the passes themselves, so they are divided and evaluated but not
  // transposed.
  EqualizePassPoints(*this, BlendPass(), int32_t(A.size()), made);
  EvaluatePasses(*this, made);
  passes.splice(passes.end(), made);
}

// ---- General faces ------------------------------------------------------------------------------

void CBlendFace::MakePassesByCount(double, double, int32_t n, const BlendPass& seeds) {
  // Both co-edges supply both rails; with one, the opposite edge of a four-edge outline takes the
  // other side. A face with neither gets no passes.
  if (startCoEdge && endCoEdge) {
    MakeCoEdgePassesByCount(n, seeds);
  } else if (startCoEdge) {
    // The edge across from the start co-edge stands in for the missing end rail.
    if (!seeds.empty() && outline.edges.size() == 4) {
      // In a loop of four, edge 2 lies across from edge 0. The mark is written to the face's own
      // outline and stays there after the call.
      outline.edges[2].side = kBlendSideEnd;
      MakeCoEdgePassesByCount(n, seeds);
    }
  } else if (endCoEdge) {
    MakeEndSidePassesByCount(n, seeds);
  }
}

void CBlendFace::MakePassesByStep(double, double s, const BlendPass& lastPass) {
  if (startCoEdge && endCoEdge) {
    MakeCoEdgePassesByStep(s, lastPass);
  } else if (startCoEdge) {
    if (outline.edges.size() == 4) {
      outline.edges[2].side = kBlendSideEnd;
      MakeCoEdgePassesByStep(s, lastPass);
    }
  } else if (endCoEdge) {
    MakeEndSidePassesByStep(s, lastPass);
  }
}

void CBlendFace::MakeEndSidePassesByCount(int32_t n, const BlendPass& seeds) {
  if (outline.edges.size() != 4) return;
  outline.edges[2].side = kBlendSideStart;
  // Moves the newly marked start edge to index 0 while keeping the loop order: edges 0, 1, 2, 3
  // become 2, 3, 0, 1. The face's outline keeps this order afterwards.
  std::rotate(outline.edges.begin(), outline.edges.begin() + 2, outline.edges.end());
  MakeCoEdgePassesByCount(n, seeds);
}

void CBlendFace::MakeEndSidePassesByStep(double s, const BlendPass& lastPass) {
  if (outline.edges.size() != 4) return;
  outline.edges[2].side = kBlendSideStart;
  std::rotate(outline.edges.begin(), outline.edges.begin() + 2, outline.edges.end());
  MakeCoEdgePassesByStep(s, lastPass);
}

void CBlendFace::MakeCoEdgePassesByCount(int32_t n, const BlendPass& seeds) {
  BlendPass start, end, startSide, endSide;
  FlowBoundaryLines(*this, seeds, start, end, startSide, endSide);
  if (start.empty() || end.empty()) return;
  // Both rails are divided alike before the rulings join them, so that a ruling links
  // corresponding places on the two rails.
  EqualizeTwoPasses(*this, seeds, n, start, end);
  BlendPassList rulings;
  MakeCoEdgePasses(n, false, start, end, Polyline(startSide), Polyline(endSide), rulings);
  if (rulings.empty()) return;
  BlendPassList made;
  TransposePasses(rulings, made);
  EvaluatePasses(*this, made);
  passes.splice(passes.end(), made);
}

void CBlendFace::MakeCoEdgePassesByStep(double s, const BlendPass& lastPass) {
  BlendPass start, end, A, B;
  // Step mode swaps the roles: the side lines A and B become the rails, and the start and end
  // lines become the trimming polylines.
  FlowBoundaryLines(*this, BlendPass(), start, end, A, B);
  if (A.empty() || B.empty() || !(s > 0)) return;
  BlendPass a = A, b = B;
  const CBiFace f = Face();
  // The step is a length in space, so the rails are evaluated on the face before they are
  // measured; lengths in the parameter plane would not compare with it.
  for (BlendPass* p : {&a, &b})
    for (stBlendPassPoint& q : *p) f.eval(trimId, q.u, q.v, &q.surfacePoint);
  // The longer rail decides: lengths 0.031 and 0.024 at a step of 0.01 give 4 intervals. Two rails
  // of zero length give 0 and end the method.
  const int32_t k = int32_t(std::ceil(std::max(BlendPassLength(a), BlendPassLength(b)) / s));
  if (k < 1) return;
  EqualizeTwoPasses(*this, BlendPass(), k, a, b);
  // Back to (u, v) in x and y, now that the measuring and dividing in space are done.
  ToParamForm(a);
  ToParamForm(b);
  BlendPassList rulings;
  MakeCoEdgePasses(k, true, a, b, Polyline(end), Polyline(start), rulings);
  if (!rulings.empty()) {
    BlendPassList made;
    TransposePasses(rulings, made);
    EvaluatePasses(*this, made);
    passes.splice(passes.end(), made);
  }
  OrientToLastPass(passes, lastPass);
}
