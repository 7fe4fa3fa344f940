// The pieces of a plane's envelope as the walk appends them: written at once in plain mode,
// gathered into runs of smoothly continuing curve pieces in curve mode, each run then fitted
// into one element.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_services.h"
#include "geometry/bezier.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/cutting_elems.h"

namespace {

constexpr double kTiny = 1e-10;
constexpr double kCos10 = 0.984807753;     // cos 10 degrees
constexpr double kSinSq10 = 0.030153689;   // sin^2 10 degrees
constexpr double kAlongSq = 2.5e-9;        // squared sine of an end tangent along the chord

TPt3d Unit(TPt3d v, const TPt3d& fallback) { return v.normalize(1.0, 1e-15) ? v : fallback; }

TPt3d Bez(const Ctrl* b, double t) {
  const double s = 1 - t, w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
  return {w0 * b[0].x + w1 * b[1].x + w2 * b[2].x + w3 * b[3].x,
          w0 * b[0].y + w1 * b[1].y + w2 * b[2].y + w3 * b[3].y,
          w0 * b[0].z + w1 * b[1].z + w2 * b[2].z + w3 * b[3].z};
}

bool HasBezier(const CFeature& f) { return f.type == kFeatCubic || f.type == kFeatLine; }

TPt3d Chord(const CFeature& f) { return f.end() - f.start(); }

// The control vectors of a CUBIC, read and written by bytes: the element record is packed.
TPt3d D1(const CFeature& f) {
  float v[3];
  std::memcpy(v, f.u.std_feat.feat_type.acubic.d1, sizeof v);
  return {v[0], v[1], v[2]};
}
TPt3d D2(const CFeature& f) {
  float v[3];
  std::memcpy(v, f.u.std_feat.feat_type.acubic.d2, sizeof v);
  return {v[0], v[1], v[2]};
}
void SetCubicVectors(CFeature& f, const TPt3d& d1, const TPt3d& d2) {
  const float a[3] = {float(d1.x), float(d1.y), float(d1.z)}, b[3] = {float(d2.x), float(d2.y), float(d2.z)};
  std::memcpy(f.u.std_feat.feat_type.acubic.d1, a, sizeof a);
  std::memcpy(f.u.std_feat.feat_type.acubic.d2, b, sizeof b);
}

// Unit directions at the ends, the chord's where a control vector vanishes.
TPt3d StartDir(const CFeature& f) {
  const TPt3d c = Unit(Chord(f), TPt3d{1, 0, 0});
  if (f.type == kFeatCubic) return Unit(D1(f), c);
  if (f.type == kFeatLine) return c;
  TPt3d t;
  return f.tangent_at(0, t) ? Unit(t, c) : c;
}
TPt3d EndDir(const CFeature& f) {
  const TPt3d c = Unit(Chord(f), TPt3d{1, 0, 0});
  if (f.type == kFeatCubic) return Unit(-D2(f), c);
  if (f.type == kFeatLine) return c;
  TPt3d t;
  return f.tangent_at(1, t) ? Unit(t, c) : c;
}

// The curve's own parameter at the walk's point of chord parameter t: the point with the chord
// point's u, or its height on a chord steeper than 45 degrees, as the walk measures parameters.
// Trimming at the chord's parameter itself would leave the piece's end off the point where the
// walk switches items, and no run would continue across a switch.
double CurveParamAt(const Ctrl* b, double t) {
  if (t <= 0 || t >= 1) return std::clamp(t, 0.0, 1.0);
  const double du = b[3].x - b[0].x, dz = b[3].y - b[0].y;
  const bool alongU = std::fabs(du) >= std::fabs(dz);
  const double target = alongU ? b[0].x + t * du : b[0].y + t * dz;
  auto coord = [&](double s) {
    const TPt3d p = Bez(b, s);
    return alongU ? p.x : p.y;
  };
  const double sense = alongU ? du : dz;
  double lo = 0, hi = 1;
  // A piece that is not monotone along that axis keeps the chord's parameter.
  for (int k = 1; k < 8; ++k) {
    const double a = coord((k - 1) / 7.0), c = coord(k / 7.0);
    if ((c - a) * sense < 0) return t;
  }
  for (int i = 0; i < 60 && hi - lo > 1e-15; ++i) {
    const double mid = 0.5 * (lo + hi);
    if ((coord(mid) - target) * sense < 0) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

void Draw(const VSCutRun& run, const VSPlanePath* plane, const CFeature& f) {
  if (ShowPasses())
    DrawPlaneElement(f, plane->planePoint, plane->lineDirection, run.cornerRadius, PieceColour(FeatureAttr(f)));
}

void Remember(VSCutRun& run, const CFeature& f, double t1) {
  const uint32_t attr = FeatureAttr(f);
  run.walk.prevEnd = f.end();
  run.walk.face = FeatureFace(f);
  run.walk.lowByte = attr & 0xFF;
  run.walk.kind = PieceKindBits(attr);
  run.walk.continuation = (attr & 0x800) != 0;
  run.walk.endedEarly = t1 < 1 - kTiny;
}

void AppendPlainPiece(VSCutRun& run, VSPlanePath* plane, CFeature& f, double t0, double t1, CPath& path) {
  if (t0 > kTiny) {
    const TPt3d p = f.point_at(t0);
    f.trim_at(t0, &p, false);
    t1 = t0 == 1 ? 0 : (t1 - t0) / (1 - t0);
  }
  if (t1 < 1 - kTiny) {
    const TPt3d p = f.point_at(t1);
    f.trim_at(t1, &p, true);
  }
  const TPt3d s = f.start();
  if (path.count() > 0 && std::fabs(s.x - run.walk.prevEnd.x) <= GapTolerance() &&
      std::fabs(s.y - run.walk.prevEnd.y) > kTiny) {
    CFeature last;
    path.get(path.count() - 1, last);
    const CFeature link = MakeLinkLine(run.walk.prevEnd, s, -2, LinkKind(last, f));
    path.append(link);
    Draw(run, plane, link);
  }
  Remember(run, f, t1);
  path.append(f);
  Draw(run, plane, f);
}

// A partial curve piece becomes a CUBIC between the curve's points at t0 and t1 whose end
// directions blend the piece's end tangents linearly.
void RebuildPartialPiece(CFeature& f, double t0, double t1) {
  Ctrl b[4];
  f.to_bezier(b);
  const TPt3d a0 = StartDir(f), a1 = EndDir(f);
  const TPt3d c = Unit(Chord(f), TPt3d{1, 0, 0});
  const TPt3d ds = Unit((1 - t0) * a0 + t0 * a1, c), de = Unit((1 - t1) * a0 + t1 * a1, c);
  const TPt3d s = HasBezier(f) ? Bez(b, CurveParamAt(b, t0)) : f.point_at(t0);
  const TPt3d e = HasBezier(f) ? Bez(b, CurveParamAt(b, t1)) : f.point_at(t1);
  const double third = (e - s).length() / 3;
  f.set_type(kFeatCubic);
  f.set_start(s);
  f.set_end(e);
  SetCubicVectors(f, ds * third, de * -third);
}

// The last element of the run with a non-zero length; -1 for none.
int32_t LastLongElement(CPath& runPath) {
  for (int32_t i = runPath.count() - 1; i >= 0; --i) {
    CFeature g;
    runPath.get(i, g);
    if (Chord(g).length() > 1e-15) return i;
  }
  return -1;
}

void AppendCurvePiece(VSCutRun& run, VSPlanePath* plane, CFeature& f, double t0, double t1, CPath& path) {
  if (t0 > kTiny || t1 < 1 - kTiny) RebuildPartialPiece(f, t0, t1);
  CPath& runPath = *plane->run;
  const double tol = plane->tolerance;
  if (runPath.count() > 0) {
    const VSWalkState& w = run.walk;
    const TPt3d s = f.start();
    bool breaks = false, immediate = false, joint = false;
    if (std::fabs(s.x - w.prevEnd.x) > kTiny) {
      breaks = immediate = true;
    } else {
      uint32_t attr = FeatureAttr(f);
      const uint32_t low = attr & 0xFF, kind = PieceKindBits(attr);
      const bool mark = (attr & 0x800) != 0;
      const int32_t face = FeatureFace(f);
      bool continues = false;
      if (low == w.lowByte) {
        if (low != 0) {
          continues = kind == w.kind;
          if (continues && mark) f.ref()->slot = w.face;
        } else {
          continues = face == w.face;
        }
      } else if (w.lowByte != 0 && w.continuation && face == w.face) {
        continues = true;
      } else if (low != 0 && mark) {
        continues = true;
        attr = (attr & ~0x8FFu) | w.lowByte | (w.continuation ? 0x800u : 0u);
        f.u.std_feat.attr = int32_t(attr);
        f.ref()->slot = w.face;
      }
      if (!continues) {
        // A piece back near the run's first point closes the run on itself: no break.
        TPt3d first;
        runPath.first_point(&first, nullptr);
        const double near = 10 * tol;
        continues = std::fabs(s.x - first.x) <= near && std::fabs(s.y - first.y) <= near &&
                    std::fabs(s.z - first.z) <= near;
      }
      breaks = !continues;
      // A continuation that meets its predecessor at another height also goes through the joint
      // test: joined into the run, the step would vanish under the fitted curve and the tool
      // would cut into the higher piece.
      const double S0 = 0.1 * tol;
      joint = breaks || w.endedEarly || t0 > kTiny || std::fabs(s.y - w.prevEnd.y) > S0;
    }
    if (!immediate && joint) {
      const double v = tol / 4;
      const bool bothCoded = (FeatureAttr(f) & 0xFF) != 0 && w.lowByte != 0;
      const double S = bothCoded ? v : 0.1 * tol;
      const int32_t li = LastLongElement(runPath);
      CFeature prev;
      if (li >= 0) runPath.get(li, prev);
      const TPt3d D = li >= 0 ? EndDir(prev) : StartDir(f);
      const TPt3d chord = Unit(Chord(f), StartDir(f));
      if (std::fabs(s.y - w.prevEnd.y) <= S) {
        const double L = std::max(li >= 0 ? prev.length() : 0.0, f.length());
        const double cosine = Dot(D, chord);
        const bool smooth = cosine > kCos10 && (L <= 0 || cosine > 1 - 2 * (v / L) * (v / L));
        if (!smooth) {
          breaks = true;
        } else if (breaks && li == runPath.count() - 1 && prev.type == kFeatCubic && f.type == kFeatCubic) {
          // The two runs meet with one tangent.
          const TPt3d mean = Unit(D + StartDir(f), D);
          const double le = D2(prev).length(), ls = D1(f).length();
          SetCubicVectors(prev, D1(prev), mean * -le);
          runPath.put(li, prev);
          SetCubicVectors(f, mean * ls, D2(f));
        }
      } else {
        const TPt3d P = w.prevEnd, dq = StartDir(f);
        const TPt3d off = P - s - dq * Dot(P - s, dq);
        const TPt3d k = Cross(D, dq);
        if (li == runPath.count() - 1 && off.length() <= v && Dot(D, dq) > 0 && Dot(k, k) < kSinSq10) {
          // Nearly one steep line: both ends meet at the joint's middle along their directions.
          const TPt3d J = 0.5 * (P + s);
          prev.set_end(P + D * Dot(J - P, D));
          runPath.put(li, prev);
          f.set_start(s + dq * Dot(J - s, dq));
        }
        breaks = true;
      }
    }
    if (breaks) FlushPlaneRun(run, plane, path);
  }
  runPath.append(f);
  Remember(run, f, t1);
}

struct RunSampler {
  struct Piece {
    CFeature f;
    Ctrl b[4];
    bool bezier;
    std::vector<double> at;  // arc length at the steps of the piece, from the run's start
  };
  static constexpr int kSteps = 16;
  std::vector<Piece> pieces;
  double total = 0;

  explicit RunSampler(CPath& runPath) {
    for (int32_t i = 0; i < runPath.count(); ++i) {
      Piece p;
      runPath.get(i, p.f);
      if (!IsMoveElemKind(p.f.type)) continue;
      p.bezier = HasBezier(p.f);
      if (p.bezier) p.f.to_bezier(p.b);
      TPt3d last = Point(p, 0);
      p.at.push_back(total);
      for (int k = 1; k <= kSteps; ++k) {
        const TPt3d q = Point(p, double(k) / kSteps);
        total += (q - last).length();
        p.at.push_back(total);
        last = q;
      }
      pieces.push_back(std::move(p));
    }
  }
  static TPt3d Point(const Piece& p, double t) { return p.bezier ? Bez(p.b, t) : p.f.point_at(t); }
  TPt3d At(double s) const {
    for (const Piece& p : pieces) {
      if (s > p.at.back() && &p != &pieces.back()) continue;
      const auto it = std::upper_bound(p.at.begin(), p.at.end(), s);
      const int k = std::clamp(int(it - p.at.begin()) - 1, 0, kSteps - 1);
      const double span = p.at[size_t(k) + 1] - p.at[size_t(k)];
      const double frac = span > 0 ? std::clamp((s - p.at[size_t(k)]) / span, 0.0, 1.0) : 0;
      return Point(p, (k + frac) / kSteps);
    }
    return {};
  }
};

}  // namespace

CFeature MakeLinkLine(const TPt3d& a, const TPt3d& b, int32_t face, uint32_t attr) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  f.ref()->slot = face;
  f.u.std_feat.attr = int32_t(attr);
  return f;
}

void AppendCutPiece(VSCutRun& run, VSPlanePath* plane, CFeature f, double t0, double t1, CPath& path) {
  if (t1 - t0 < kTiny) return;
  if (plane->run) AppendCurvePiece(run, plane, f, t0, t1, path);
  else AppendPlainPiece(run, plane, f, t0, t1, path);
}

double RunSampleStep(int16_t tool, double tolerance) {
  const double R = GetMTlRad(tool), sag = 0.1 * tolerance;
  // Twice the half chord of the tool's circle whose height is a tenth of the tolerance; a tool
  // too small for that height (or none) leaves the smallest length.
  return 2 * std::max(std::sqrt(std::max((2 * R - sag) * sag, 0.0)), UnitTolerance());
}

bool FitRunCurve(CPath& runPath, int16_t tool, double tolerance, CFeature& out) {
  std::vector<CFeature> els;
  for (int32_t i = 0; i < runPath.count(); ++i) {
    CFeature g;
    runPath.get(i, g);
    if (IsMoveElemKind(g.type)) els.push_back(g);
  }
  if (els.empty()) return false;
  const double x = tolerance;
  // The face and attribute word come from the first cutting element that is more than a trace,
  // else from the first cutting element; with neither, the failed search leaves the run's last
  // element in the buffer, and that one names the run.
  CFeature source;
  {
    CPathReader beyond(&runPath);
    if (FindNextElem(beyond, IsCuttingElemBeyond{10 * x}, source) < 0) {
      CPathReader any(&runPath);
      FindNextElem(any, IsCuttingElem{}, source);
    }
  }
  const TPt3d S = els.front().start(), E = els.back().end();
  const TPt3d ts = StartDir(els.front()), te = EndDir(els.back());
  TPt3d c = E - S;
  if (c.normalize(1.0, 1e-15)) {
    auto along = [&](const TPt3d& t) {
      const TPt3d k = Cross(t, c);
      return Dot(k, k) < kAlongSq;
    };
    bool straight = along(ts) && along(te);
    for (size_t i = 0; straight && i < els.size(); ++i) {
      if (i > 0) {
        const TPt3d q = els[i].start() - S;
        straight = (q - c * Dot(q, c)).length() <= 0.9 * x;
      }
      straight = straight && els[i].is_straight(0.9 * x);
    }
    if (straight) {
      out = MakeLinkLine(S, E, FeatureFace(source), FeatureAttr(source));
      return true;
    }
  }
  const RunSampler sampler(runPath);
  const double step = RunSampleStep(tool, x);
  const double count = std::ceil(sampler.total / step) + 1;
  if (!(count < 1e7)) return false;
  const int32_t n = std::max(5, int32_t(count));
  std::vector<TPt3d> pts(static_cast<size_t>(n));
  pts.front() = S;
  pts.back() = E;
  for (int32_t i = 1; i + 1 < n; ++i) pts[size_t(i)] = sampler.At(sampler.total * i / (n - 1));
  const TPt3d tangents[2] = {ts, te};
  Geom::Spline spline;
  if (!MakeInterpSpline(n, pts.data(), 2, tangents, kParamChord, false, 0.9 * x, spline)) return false;
  out = MakeLinkLine(S, E, FeatureFace(source), FeatureAttr(source));
  out.set_geom(spline);
  return out.type == kFeatSpline;
}

void FlushPlaneRun(VSCutRun& run, VSPlanePath* plane, CPath& path) {
  if (!plane->run || plane->run->count() == 0) return;
  CPath& runPath = *plane->run;
  CFeature fitted;
  std::vector<CFeature> els;
  if (FitRunCurve(runPath, plane->tool, plane->tolerance, fitted)) {
    els.push_back(fitted);
  } else {
    // No curve through the run: its pieces go out as they are rather than being lost.
    for (int32_t i = 0; i < runPath.count(); ++i) {
      CFeature g;
      runPath.get(i, g);
      els.push_back(g);
    }
  }
  for (size_t i = 0; i < els.size(); ++i) {
    if (i == 0 && AddLinkLine(path, els[i], plane)) {
      CFeature link;
      path.get(path.count() - 1, link);
      Draw(run, plane, link);
    }
    path.append(els[i]);
    Draw(run, plane, els[i]);
  }
  runPath.clear();
}
