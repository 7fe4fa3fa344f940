/*
 * Builds the tool passes over a row of faces and reads them back. The run owns the face records,
 * scratch buffers and one path; markers written to the path open a face or close a pass, and the
 * pass records keep the path indices between them. For writing, a start marker selects the face,
 * SetupGridCutter and the side flag set the writer state, and the subdividers halve a parameter
 * range until the tool positions lie within tolerance of their chord. Each accepted chord goes
 * through EmitGridSegment, which bridges gaps and appends to the path. The subdividers hand their
 * current end points and normals on in run.w, so the order of calls matters.
 */
#include "toolpaths/surfacepasses/grid_road.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "geometry/segment_distance.h"
#include "pathdata/curves/net_curves.h"
#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/solidsupport/blend_tables.h"
#include "toolpaths/surfacepasses/blend_projection.h"

// Face, PutFace and Pass move whole records with memcpy, which is defined only for trivially
// copyable types.
static_assert(std::is_trivially_copyable_v<GridFaceRec> && std::is_trivially_copyable_v<GridPassRec>);

namespace {

constexpr OpInfoField<double> kDriveAllowance{445};
constexpr double kTiny = 2.5e-9;
constexpr double kUsable = 0.01745;
// The limit applies to w.depth + w.depthOffset before a split, so with an offset of 0 a range can
// be halved 21 times in nesting (depths 0 to 20).
constexpr int kMaxDepth = 20;

// A handle of n records of T: grown (never shrunk below n) and answering false on a shortage.
template <class T>
bool SizeHandle(Handle& h, size_t n) {
  // A count of 0 still asks for one record, so success always means a non-null handle. Only a new
  // handle is asked for cleared; after a growth the caller fills the added records itself, as
  // EditPass does.
  const Size want = Size(std::max<size_t>(n, 1) * sizeof(T));
  if (!h) {
    h = NewHandleClear(want);
    return h != nullptr;
  }
  if (GetHandleSize(h) >= want) return true;
  SetHandleSize(h, want);
  return MemError() == 0 && GetHandleSize(h) >= want;
}

// This is the capacity of the handle, not the number of records in use: handles are never shrunk
// and hold at least one record once made by SizeHandle.
template <class T>
size_t HandleCount(Handle h) {
  return h ? size_t(GetHandleSize(h)) / sizeof(T) : 0;
}

void Dispose(Handle& h) {
  if (h) DisposeHandle(h);
  h = nullptr;
}

// A vector shorter than 1e-15 comes back unchanged, so a zero vector stays zero and the result is
// then not of unit length.
TPt3d Unit(TPt3d v) {
  const double l = v.length();
  if (l >= 1e-15) v *= 1 / l;
  return v;
}

// v scaled to length len; a vector shorter than 1e-15 gives (len, 0, 0).
TPt3d Scaled(TPt3d v, double len) {
  const double l = v.length();
  if (l < 1e-15) return {len, 0, 0};
  return v * (len / l);
}

bool Within(const TPt3d& a, const TPt3d& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

bool IsMove(int32_t type) { return type == kFeatLine || type == kFeatLineIJK; }

// The point at t of a Bezier polygon with its weight sum (rational) as w.
Ctrl EvalCtrl(int degree, const Ctrl* q, double t, bool rational) {
  BezierResult r;
  BezierEval(r, 4, degree, q, degree + 1, t, rational, true);
  return Ctrl{r.x, r.y, r.z, rational ? r.w : 1.0};
}


}  // namespace

// ---- The run ------------------------------------------------------------------------------------

bool GridPassRun::Begin(int32_t n) {
  // Releasing first lets a run be begun again without leaking the handles of the previous one.
  Release();
  faceCount = std::max(n, 0);
  faces = NewHandleClear(Size(std::max(faceCount, 1)) * Size(sizeof(GridFaceRec)));
  bool ok = faces != nullptr;
  if (ok) {
    HLock(faces);
    auto* recs = reinterpret_cast<GridFaceRec*>(*faces);
    // Cleared bytes need not equal the default member values, so each record is constructed in
    // place.
    for (int32_t i = 0; i < faceCount; ++i) new (&recs[i]) GridFaceRec();
    HUnlock(faces);
  }
  for (Handle& h : work) {
    if (!ok) break;
    h = NewHandleClear(Size(sizeof(Ctrl)));
    ok = h != nullptr;
  }
  ok = ok && passPath.open(2, -1);
  if (!ok) {
    Release();
    outOfMemory = true;
    return false;
  }
  // No face is current yet; the first OneSurfsStartCT marker raises this to 0.
  current = -1;
  outOfMemory = false;
  w = GridWriterState{};
  cache = GridNormalCache{};
  return true;
}

void GridPassRun::Release() {
  if (faces) {
    HLock(faces);
    auto* recs = reinterpret_cast<GridFaceRec*>(*faces);
    const int32_t n = int32_t(HandleCount<GridFaceRec>(faces));
    // The face handle has room for one record even when faceCount is 0, hence the smaller of the
    // two counts.
    for (int32_t i = 0; i < std::min(n, faceCount); ++i)
      for (Handle* h : {&recs[i].passes, &recs[i].uKnots, &recs[i].vKnots, &recs[i].net, &recs[i].loops}) Dispose(*h);
    HUnlock(faces);
    Dispose(faces);
  }
  for (Handle& h : work) Dispose(h);
  if (passPath.is_open()) passPath.close();
  passPath = CPath();
  faceCount = 0;
  current = -1;
}

// The copy holds the same handles as the stored record, so it must not dispose of them. On false,
// out is left as it was.
bool GridPassRun::Face(int32_t f, GridFaceRec& out) const {
  if (!faces || f < 0 || f >= faceCount) return false;
  std::memcpy(&out, *faces + size_t(f) * sizeof(GridFaceRec), sizeof(GridFaceRec));
  return true;
}

// When no face is current the answer is a default-constructed record, which is why callers test
// its handles before they use them.
GridFaceRec CurrentGridFace(const GridPassRun& run) {
  GridFaceRec f;
  run.Face(run.current, f);
  return f;
}

// Needed after a change to a copied record: a handle newly made in the copy would otherwise be
// lost to the run. An index out of range is ignored.
void GridPassRun::PutFace(int32_t f, const GridFaceRec& rec) {
  if (!faces || f < 0 || f >= faceCount) return;
  std::memcpy(*faces + size_t(f) * sizeof(GridFaceRec), &rec, sizeof(GridFaceRec));
}

// The index is checked against the handle's capacity and not against passCount, so the pass still
// being written, whose index equals passCount, can be read too.
bool GridPassRun::Pass(int32_t f, int32_t k, GridPassRec& out) const {
  GridFaceRec rec;
  if (!Face(f, rec) || !rec.passes || k < 0 || size_t(k) >= HandleCount<GridPassRec>(rec.passes)) return false;
  std::memcpy(&out, *rec.passes + size_t(k) * sizeof(GridPassRec), sizeof(GridPassRec));
  return true;
}

// ---- Markers and pass records -------------------------------------------------------------------

namespace {

// Pass record n of the current face made to exist and changed by fn; false on a shortage.
template <class Fn>
bool EditPass(GridPassRun& run, int32_t n, Fn fn) {
  GridFaceRec rec;
  if (!run.Face(run.current, rec)) return false;
  const size_t had = HandleCount<GridPassRec>(rec.passes);
  if (size_t(n) >= had) {
    if (!SizeHandle<GridPassRec>(rec.passes, size_t(n) + 1)) {
      run.outOfMemory = true;
      run.PutFace(run.current, rec);
      return false;
    }
    auto* p = reinterpret_cast<GridPassRec*>(*rec.passes);
    // Records between the old capacity and n are given default values, since growth does not
    // initialise them. With one record present and n = 1, only p[1] is filled.
    for (size_t i = had; i <= size_t(n); ++i) p[i] = GridPassRec{};
  }
  HLock(rec.passes);
  fn(reinterpret_cast<GridPassRec*>(*rec.passes)[n], rec);
  HUnlock(rec.passes);
  // fn may have changed the face record as well (passCount, for example), so the copy is stored
  // after the call.
  run.PutFace(run.current, rec);
  return true;
}

}  // namespace

void WriteGridMarker(GridPassRun& run, int32_t code, double p1, double p2, double p3, double p4) {
  // This is the index the marker itself will get, because it is appended last. Example: face
  // marker at 0, moves at 1 to 5, ConnectStartCT at 6 closes pass 0 as 0 to 5 and makes passCount
  // 1; ConnectEndCT at 10 then opens pass 1 at index 11. The link at 7 to 9 belongs to neither
  // pass. passCount therefore counts closed passes, and the open one has that number as its index.
  const int32_t k = run.passPath.count();
  if (code == OneSurfsStartCT) {
    ++run.current;
    EditPass(run, 0, [&](GridPassRec& r, GridFaceRec& f) {
      r.first = r.last = k;
      f.passCount = 0;
    });
  } else if (code == ConnectStartCT || code == ConnectEndCT) {
    const GridFaceRec f = CurrentGridFace(run);
    const int32_t n = f.passCount;
    if (code == ConnectStartCT) {
      EditPass(run, n, [&](GridPassRec& r, GridFaceRec& face) {
        r.last = k - 1;
        r.p[0] = p1, r.p[1] = p2, r.p[2] = p3, r.p[3] = p4;
        face.passCount = int16_t(n + 1);
      });
    } else {
      EditPass(run, n, [&](GridPassRec& r, GridFaceRec&) { r.first = k + 1; });
    }
  }
  CFeature m;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, m);
  run.passPath.append(m);
}

// ---- Pass readers -------------------------------------------------------------------------------

namespace {

// Walks the features of pass k of face f (forward or backward) with the retract bracket rule;
// visit answers true to stop. False when the face has no such pass.
template <class Visit>
bool WalkPass(GridPassRun& run, int32_t f, int32_t k, bool backward, CFeature& last, Visit visit) {
  GridPassRec p;
  if (!run.Pass(f, k, p)) return false;
  bool outside = true;
  const int32_t n = run.passPath.count();
  // Stored indices are clamped to the path, so a range that reaches beyond its end is cut short
  // instead of read out of bounds.
  const int32_t a = std::max(p.first, 0), b = std::min(p.last, n - 1);
  for (int32_t i = backward ? b : a; backward ? i >= a : i <= b; i += backward ? -1 : 1) {
    // last is overwritten by each feature read, markers included; it is the visited move only when
    // visit stopped the walk.
    if (!run.passPath.get_raw(i, last)) continue;
    if (last.type == kFeatCTool) {
      if (last.u.ctool.code == RetractEndCT) outside = true;
      else if (last.u.ctool.code == RetractStartCT) outside = false;
      continue;
    }
    if (IsMove(last.type) && outside && visit(last)) break;
  }
  return true;
}

CFeature Nothing() {
  CFeature f;
  f.set_type(kFeatNothing);
  return f;
}

}  // namespace

CFeature FirstGridPassFeature(GridPassRun& run, int32_t f, int32_t k) {
  CFeature last = Nothing();
  GridFaceRec rec;
  // k equal to passCount is allowed, since that is the index of the pass opened last and not yet
  // closed by a ConnectStartCT.
  if (!run.Face(f, rec) || !rec.passes || k > rec.passCount) return Nothing();
  if (!WalkPass(run, f, k, false, last, [](const CFeature&) { return true; })) return Nothing();
  return last;
}

CFeature LastGridPassFeature(GridPassRun& run, int32_t f, int32_t k) {
  CFeature last = Nothing();
  GridFaceRec rec;
  if (!run.Face(f, rec) || !rec.passes || k > rec.passCount) return Nothing();
  if (!WalkPass(run, f, k, true, last, [](const CFeature&) { return true; })) return Nothing();
  return last;
}

void CopyGridPassMoves(GridPassRun& run, int32_t f, int32_t k, CPath& out) {
  // The visitor never stops the walk, so the moves it is shown are all appended in path order.
  // Markers are not copied, and a missing pass leaves out unchanged.
  CFeature last;
  WalkPass(run, f, k, false, last, [&](const CFeature& m) {
    out.append(m);
    return false;
  });
}

int16_t MaxGridPassCount(const GridPassRun& run, int32_t faceCount) {
  int16_t m = 0;
  GridFaceRec rec;
  for (int32_t f = 0; f < faceCount; ++f)
    if (run.Face(f, rec)) m = std::max(m, rec.passCount);
  return m;
}

bool IsGridStripClosed(GridPassRun& run, int32_t n, double d) {
  GridFaceRec a, b;
  if (n < 1 || !run.Face(0, a) || !run.Face(n - 1, b)) return true;
  // At most the first four passes are compared, and fewer when either face has fewer; the passes
  // that could be compared decide the answer.
  for (int32_t k = 0; k <= 3; ++k) {
    if (k > a.passCount || k > b.passCount || !a.passes || !b.passes) break;
    const CFeature fa = FirstGridPassFeature(run, 0, k), la = LastGridPassFeature(run, 0, k);
    const CFeature fb = FirstGridPassFeature(run, n - 1, k), lb = LastGridPassFeature(run, n - 1, k);
    const TPt3d A = fa.start(), B = la.end(), C = fb.start(), D = lb.end();
    const bool ac = Within(A, C, d), ad = Within(A, D, d), bc = Within(B, C, d), bd = Within(B, D, d);
    // Several faces: the strip closes when the passes touch at any end; one or two faces must
    // meet end to end, either way round.
    const bool match = n > 2 ? (ac || ad || bc || bd) : ((ac && bd) || (ad && bc));
    if (!match) return false;
  }
  return true;
}

bool AnyComponentAbove(const TPt3d& v, double limit) {
  return std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit;
}

// ---- Net evaluation -----------------------------------------------------------------------------

void InsertSortedParam(double x, int16_t& count, std::vector<double>& list, bool descending) {
  // The list is 1-based: entry 0 is unused and the values stand at 1 to count. It must already be
  // sorted in the same direction. An equal value goes after those present: adding 0.5 to 0.2, 0.5,
  // 0.8 finds 0.8 at 3, moves it to 4 and writes 0.5 at 3.
  count = int16_t(count + 1);
  list.resize(size_t(count) + 1);
  int i = count;
  for (int k = 1; k <= count - 1; ++k)
    if (descending ? list[k] < x : list[k] > x) {
      i = k;
      break;
    }
  for (int k = count - 1; k >= i; --k) list[k + 1] = list[k];
  list[i] = x;
}

// Answers the zero vector when there is no derivative or it is no longer than kTiny.
// GridNormalFromTangents refuses a zero tangent, and that sends the callers to the probing of
// FindUsableNormal.
TPt3d GridCurveTangent(int degree, const Ctrl* q, double t, bool rational) {
  TPt3d d;
  if (!BezierFirstDeriv(d, q, degree + 1, degree, rational, t, false)) return {};
  const double l = d.length();
  return l <= kTiny ? TPt3d{} : d * (1 / l);
}

// With sideSign 0 no tangent is computed and *tangent is not written, so the caller must not rely
// on it then.
TPt3d EvalGridCurve(const GridPassRun& run, double t, TPt3d* tangent, int degree, const Ctrl* q) {
  TPt3d p;
  if (run.w.sideSign != 0) {
    p = EvalNetCurveTangent(degree, q, degree + 1, t, run.w.rational);
    if (tangent) *tangent = GridCurveTangent(degree, q, t, run.w.rational);
  } else {
    p = EvalNetCurveTangent(degree, q, degree + 1, t, run.w.rational);
  }
  return p;
}

void SetGridPatch(GridPassRun& run, int row, int column) {
  const GridFaceRec f = CurrentGridFace(run);
  // Neighbouring patches share their border points, so the step is the degree, not the degree plus
  // one. Example: degrees 3 and 3, 10 points in u, row 1, column 2 give 1*3*10 + 2*3 = 36, which
  // PatchPoint splits back into u index 36 % 10 = 6 and v index 36 / 10 = 3.
  run.w.patchBase = row * f.desc.vDegree * f.desc.uPointCount + column * f.desc.uDegree;
}

const Ctrl& PatchPoint(const GridPassRun& run, const GridFaceRec& face, const Ctrl* net, int i, int j) {
  // The base counts in the u-fastest order of patches; the net itself is kept v fastest.
  const int32_t base = run.w.patchBase;
  const int32_t bu = face.desc.uPointCount > 0 ? base % face.desc.uPointCount : 0;
  const int32_t bv = face.desc.uPointCount > 0 ? base / face.desc.uPointCount : 0;
  // Neither i nor j is checked; they must stay within 0 to the degree of their direction, on a
  // patch that lies inside the net.
  return net[size_t(bu + i) * size_t(face.desc.vPointCount) + size_t(bv + j)];
}

namespace {

// The patch evaluated at local (u, v): rows (alongV false) or columns first; the tangent of the
// second evaluation comes back unit length.
TPt3d PatchTangent(GridPassRun& run, double u, double v, bool alongU, TPt3d* point = nullptr) {
  const GridFaceRec f = CurrentGridFace(run);
  // Without a usable net the answer is the x direction and *point is not written.
  if (!f.net || f.desc.uDegree <= 0 || f.desc.vDegree <= 0) return {1, 0, 0};
  const int du = f.desc.uDegree, dv = f.desc.vDegree;
  const bool rational = (f.desc.flags & 1) != 0;
  // Handles 0 and 1 serve the u direction, 3 and 4 the v direction, and both calls overwrite them.
  // A curve polygon that a walk still needs must not be kept in these four.
  Handle rowH = run.work[alongU ? 0 : 3], colH = run.work[alongU ? 1 : 4];
  const int need = std::max(du, dv) + 1;
  if (!SizeHandle<Ctrl>(rowH, size_t(need)) || !SizeHandle<Ctrl>(colH, size_t(need))) {
    run.outOfMemory = true;
    return {1, 0, 0};
  }
  run.work[alongU ? 0 : 3] = rowH, run.work[alongU ? 1 : 4] = colH;
  // Locked only after the sizing, because a resize can move the block and make a pointer taken
  // earlier stale.
  GridLockedHandle ln(f.net), lr(rowH), lc(colH);
  const Ctrl* net = ln.get<Ctrl>();
  Ctrl* row = lr.get<Ctrl>();
  Ctrl* col = lc.get<Ctrl>();
  TPt3d tangent, p;
  if (alongU) {
    // Columns j evaluated at v, then the polygon of the u degree at u.
    for (int i = 0; i <= du; ++i) {
      for (int j = 0; j <= dv; ++j) row[j] = PatchPoint(run, f, net, i, j);
      // Each evaluation keeps its weight sum in w, so the second evaluation is rational as well.
      // For degrees 3 in u and 2 in v this makes four points of degree 2 curves, then one degree 3
      // curve through them as its polygon.
      col[i] = EvalCtrl(dv, row, v, rational);
    }
    p = EvalNetCurveTangent(du, col, du + 1, u, rational);
    tangent = GridCurveTangent(du, col, u, rational);
  } else {
    for (int j = 0; j <= dv; ++j) {
      for (int i = 0; i <= du; ++i) row[i] = PatchPoint(run, f, net, i, j);
      col[j] = EvalCtrl(du, row, u, rational);
    }
    p = EvalNetCurveTangent(dv, col, dv + 1, v, rational);
    tangent = GridCurveTangent(dv, col, v, rational);
  }
  if (point) *point = p;
  return tangent;
}

}  // namespace

// Both tangent functions take parameters local to the patch (0 to 1), so SetGridPatch must have
// chosen the patch first.
TPt3d GridTangentU(GridPassRun& run, double u, double v) { return PatchTangent(run, u, v, true); }
TPt3d GridTangentV(GridPassRun& run, double u, double v) { return PatchTangent(run, u, v, false); }

bool GridNormalFromTangents(const GridPassRun& run, TPt3d a, TPt3d b, TPt3d& n) {
  // The tangents must come in the order u, v, since swapping them turns the normal over. (1,0,0)
  // and (0,1,0) give (0,0,1), or (0,0,-1) when sideSign is negative. On false n may hold an
  // unusable short vector.
  if (!AnyComponentAbove(a, kTiny) || !AnyComponentAbove(b, kTiny)) return false;
  a = Unit(a), b = Unit(b);
  n = Cross(a, b);
  if (run.w.sideSign < 0) n = -n;
  // Usable when the tangents are not near parallel (the cross product of unit tangents is the
  // sine of their angle); the normal handed on is of unit length.
  if (!AnyComponentAbove(n, kUsable)) return false;
  n = Unit(n);
  return true;
}

TPt3d GridMeanNormal(GridPassRun& run, double u, double v, double d, bool orient, bool& valid, bool& probed) {
  probed = false;
  TPt3d sum;
  int k = 0;
  for (auto [i, j] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
    const double pu = u + i * d, pv = v + j * d;
    // Probes outside the patch are skipped: at the corner (0, 0) only the one at (d, d) remains,
    // and in the middle of the patch all four drop out once d exceeds 0.5. probed stays false when
    // none is left.
    if (pu < 0 || pu > 1 || pv < 0 || pv > 1) continue;
    probed = true;
    TPt3d n;
    if (GridNormalFromTangents(run, GridTangentU(run, pu, pv), GridTangentV(run, pu, pv), n)) {
      if (orient && Dot(n, run.cache.reference) < 0) n = -n;
      sum += n;
      ++k;
    }
  }
  if (k > 0) sum *= 1.0 / k;
  // Normals that point against each other can cancel, so the mean itself is tested too. It is not
  // scaled to unit length; callers do that.
  valid = k > 0 && AnyComponentAbove(sum, kUsable);
  return sum;
}

bool FindUsableNormal(GridPassRun& run, double u, double v, TPt3d& out, bool upwards) {
  // Probe normals turned upwards when asked: the mean of normals of both signs would cancel.
  auto mean = [&](double d, bool& valid, bool& probed) {
    TPt3d n = GridMeanNormal(run, u, v, d, false, valid, probed);
    if (upwards && n.z < 0) n = -n;
    return n;
  };
  double d = 0.005, e = 0;
  bool valid = false, probed = false;
  TPt3d n;
  for (;;) {
    n = mean(d, valid, probed);
    if (!probed || valid) break;
    // e keeps the last distance that failed and d the one to try next, so a success leaves the
    // usable limit between the two.
    e = d, d *= 2;
    if (d > 2) {  // past the whole patch: no probe can help
      valid = false;
      break;
    }
  }
  out = n;
  if (!probed) return valid;
  const bool result = valid;
  // Narrows the gap between the failed and the usable distance so that the normal is taken as near
  // to the point as possible. After a failure at 0.02 and a success at 0.04 the next try is 0.03.
  // A success at the first distance, 0.005, needs no narrowing.
  while (result && d - e > 0.005) {
    const double m = (d + e) / 2;
    bool mv = false, mp = false;
    const TPt3d nm = mean(m, mv, mp);
    if (!mp) break;
    if (mv) out = nm, d = m;
    else e = m;
  }
  return result;
}

void FillGridNormalCache(GridPassRun& run, double t0, double t1, int degree, const Ctrl* q, bool alongU, double s) {
  // The six entries stand for t = 0, 0.2, up to 1, and the walk fills those from t0 to t1 in
  // either direction: 0.3 to 0.7 fills entries 1 to 3.
  const int k0 = int(t0 * 5), k1 = int(t1 * 5);
  bool check = !run.cache.referenceSet;
  const int step = k1 < k0 ? -1 : 1;
  for (int k = k0;; k += step) {
    const double t = k / 5.0;
    const TPt3d t1v = GridCurveTangent(degree, q, t, run.w.rational);
    TPt3d n;
    bool ok;
    // The curve's own tangent replaces the one along the walk, but the order u, v is kept so that
    // both directions give normals of the same sign.
    if (alongU) ok = GridNormalFromTangents(run, t1v, GridTangentV(run, t, s), n);
    else ok = GridNormalFromTangents(run, GridTangentU(run, s, t), t1v, n);
    if (!ok) {
      if (alongU) FindUsableNormal(run, t, s, n, false);
      else FindUsableNormal(run, s, t, n, false);
    }
    // The first entry keeps the sign it was computed with; each later one is turned to agree with
    // the entry before it, so the sign does not jump along the line.
    if (check && run.cache.referenceSet && Dot(n, run.cache.reference) < 0) n = -n;
    run.cache.entries[std::clamp(k, 0, 5)] = n;
    run.cache.reference = n;
    run.cache.referenceSet = true;
    check = true;
    if (k == k1) break;
  }
}

// ---- Tool positions -----------------------------------------------------------------------------

GridCutter GridCutterOfTool(int32_t tool) { return GridCutter{GetMTlTipRad(tool), GetMTlCornerRad(tool)}; }

// Call after the face's start marker, because knots, degrees and the rational flag are read from
// the current face. The side is not set here; SetGridSide does that.
void SetupGridCutter(GridPassRun& run, const GridCutter& cutter, const trOpInfo& info, double uStart, double vStart,
                     double uEnd, double vEnd) {
  GridWriterState& w = run.w;
  w.tipRadius = cutter.tip;
  w.cornerRadius = cutter.corner;
  w.cornerOffset = w.cornerRadius > 5e-5;
  w.ball = w.tipRadius == w.cornerRadius;
  // The allowance enlarges the offset from the surface only. Written points are lowered by
  // cornerRadius without it, so the allowance stays in the path.
  w.effCorner = w.cornerRadius + info.get(kDriveAllowance);
  w.radial = w.ball ? 0 : w.tipRadius - w.cornerRadius;
  // Cleared so that a flat start on this face probes for its own direction and does not inherit
  // the one of the previous face.
  w.normalOffset = w.horizontalOffset = TPt3d{};
  w.uAscending = uStart < uEnd, w.vAscending = vStart < vEnd;
  const GridFaceRec f = CurrentGridFace(run);
  w.rational = (f.desc.flags & 1) != 0;
  double local = 0;
  {
    GridLockedHandle lu(f.uKnots), lv(f.vKnots);
    const Knot* uk = lu.get<Knot>();
    const Knot* vk = lv.get<Knot>();
    if (uk) {
      FindKnotSpan(f.desc.uKnotCount, uk, uStart, 5e-5, w.uSpan0, local);
      FindKnotSpan(f.desc.uKnotCount, uk, uEnd, 5e-5, w.uSpan1, local);
    }
    if (vk) {
      FindKnotSpan(f.desc.vKnotCount, vk, vStart, 5e-5, w.vSpan0, local);
      FindKnotSpan(f.desc.vKnotCount, vk, vEnd, 5e-5, w.vSpan1, local);
    }
  }
  for (int i = 0; i < 6; ++i)
    if (!SizeHandle<Ctrl>(run.work[i], size_t((i < 3 ? f.desc.uPointCount : f.desc.vPointCount) + 1)))
      run.outOfMemory = true;
}

// Every flag other than 1 selects the negative side. sideSign 0, which the position functions take
// as no offset at all, cannot result from this call.
void SetGridSide(GridPassRun& run, int flag) { run.w.sideSign = flag == 1 ? 1 : -1; }

namespace {

// The normal of the current patch at local (u, v); false when the tangents give none.
bool PatchNormal(GridPassRun& run, double u, double v, TPt3d& n) {
  return GridNormalFromTangents(run, GridTangentU(run, u, v), GridTangentV(run, u, v), n);
}

// The cutter offsets for normal n at local (u, v) of the current patch; walkU says which local
// parameter the walk runs along (for the probe of a horizontal offset).
TPt3d Offsets(GridPassRun& run, TPt3d n, double u, double v, bool walkU) {
  GridWriterState& w = run.w;
  if (run.verticalNormals) {
    n = TPt3d{0, 0, n.z < 0 ? -1.0 : 1.0};
    w.normalOffset = n * w.effCorner;
    w.horizontalOffset = TPt3d{};
    return w.normalOffset;
  }
  // Example with effCorner 3, radial 7 and n = (0.6, 0, 0.8): the normal offset is (1.8, 0, 2.4),
  // the horizontal one (7, 0, 0), and the sum (8.8, 0, 2.4). Both parts stay in the writer state
  // because the position functions reuse them where no normal can be found.
  w.normalOffset = Scaled(n, w.effCorner);
  auto horizontal = [](const TPt3d& m) { return std::fabs(m.x) > 5e-5 || std::fabs(m.y) > 5e-5; };
  if (!w.ball) {
    if (horizontal(n)) {
      // On a flat spot that follows a sloping one this value is simply kept, so the tool does not
      // jump sideways; the probe below runs only while no direction is known.
      w.horizontalOffset = Scaled(TPt3d{n.x, n.y, 0}, w.radial);
    } else if (Within(w.horizontalOffset, TPt3d{}, xAccuracy)) {
      // Flat here: the direction of the offset is taken a step along the walk, else across it.
      const double du = w.uAscending ? 0.01 : -0.01, dv = w.vAscending ? 0.01 : -0.01;
      TPt3d m;
      const double wu = walkU ? std::clamp(u + du, 0.0, 1.0) : u, wv = walkU ? v : std::clamp(v + dv, 0.0, 1.0);
      if (!PatchNormal(run, wu, wv, m) || !horizontal(m)) {
        const double ou = walkU ? u : std::clamp(u + du, 0.0, 1.0), ov = walkU ? std::clamp(v + dv, 0.0, 1.0) : v;
        if (!PatchNormal(run, ou, ov, m)) m = TPt3d{};
      }
      // If both probes are exactly flat as well, Scaled turns the zero vector into (radial, 0, 0),
      // so the offset still has its full length.
      w.horizontalOffset = Scaled(TPt3d{m.x, m.y, 0}, w.radial);
    }
  }
  return w.normalOffset + w.horizontalOffset;
}

}  // namespace

TPt3d GridToolPosOnIso(GridPassRun& run, double t, const TPt3d& surfacePoint, const TPt3d& isoTangent, double s,
                       bool alongU, TPt3d& normal) {
  if (run.w.sideSign == 0) {
    normal = TPt3d{0, 0, 1};
    return surfacePoint;
  }
  const double u = alongU ? t : s, v = alongU ? s : t;
  TPt3d n;
  bool ok;
  if (alongU) ok = GridNormalFromTangents(run, isoTangent, GridTangentV(run, u, v), n);
  else ok = GridNormalFromTangents(run, GridTangentU(run, u, v), isoTangent, n);
  if (!ok) ok = FindUsableNormal(run, u, v, n, false);
  if (!ok) {
    run.w.normalFailure = true;
    normal = Unit(run.w.normalOffset);
    // With no normal to be had, the offsets of the previous point are used again, so the walk
    // continues, and normalFailure records that it happened.
    return surfacePoint + run.w.normalOffset + run.w.horizontalOffset;
  }
  n = Unit(n);
  if (run.cache.on) {
    // The cache must have been filled for this same iso line. t = 0.55 reads entry 2, and a normal
    // opposed to it is turned over before the offset is made.
    const TPt3d& ref = run.cache.entries[std::clamp(int(t * 5), 0, 5)];
    if (Dot(n, ref) < 0) n = -n;
  }
  const TPt3d off = Offsets(run, n, u, v, alongU);
  normal = run.verticalNormals ? Unit(run.w.normalOffset) : n;
  return surfacePoint + off;
}

TPt3d GridToolPosAt(GridPassRun& run, double u, double v, TPt3d& normal, TPt3d* surfacePoint) {
  const GridFaceRec f = CurrentGridFace(run);
  int c = 0, r = 0;
  double a = 0, b = 0;
  {
    GridLockedHandle lu(f.uKnots), lv(f.vKnots);
    if (lu.get<Knot>()) FindKnotSpan(f.desc.uKnotCount, lu.get<Knot>(), u, 5e-5, c, a);
    if (lv.get<Knot>()) FindKnotSpan(f.desc.vKnotCount, lv.get<Knot>(), v, 5e-5, r, b);
  }
  // u and v are parameters of the whole face here; the knot spans turn them into a patch and local
  // values. This changes the run's current patch, so an iso walk that follows must set its own
  // again.
  SetGridPatch(run, r, c);
  TPt3d p;
  const TPt3d tu = PatchTangent(run, a, b, true, &p);
  if (surfacePoint) *surfacePoint = p;
  if (run.w.sideSign == 0) {
    normal = TPt3d{0, 0, 1};
    return p;
  }
  TPt3d n;
  bool ok = GridNormalFromTangents(run, tu, GridTangentV(run, a, b), n);
  if (!ok) ok = FindUsableNormal(run, a, b, n, false);
  if (!ok) {
    run.w.normalFailure = true;
    normal = Unit(run.w.normalOffset);
    return p + run.w.normalOffset + run.w.horizontalOffset;
  }
  n = Unit(n);
  const TPt3d off = Offsets(run, n, a, b, true);
  normal = run.verticalNormals ? Unit(run.w.normalOffset) : n;
  return p + off;
}

// ---- Subdivision and writing --------------------------------------------------------------------

namespace {

double ChordDistance2(const TPt3d& p, const TPt3d& a, const TPt3d& b) { return SquaredDistanceToSegment(p, a, b); }

bool DeeperAllowed(const GridPassRun& run) { return run.w.depth + run.w.depthOffset <= kMaxDepth; }

}  // namespace

// On entry w.s0, w.n0 and w.s1, w.n1 must be the tool positions and normals at t0 and t1; on
// return w.s0 and w.n0 have moved on to t1.
void SubdivideGridIso(GridPassRun& run, double t0, double t1, double s, bool alongU, int degree, const Ctrl* q) {
  GridWriterState& w = run.w;
  const double t = (t0 + t1) / 2;
  TPt3d np;
  const TPt3d sp = EvalNetCurveTangent(degree, q, degree + 1, t, w.rational);
  const TPt3d tan = GridCurveTangent(degree, q, t, w.rational);
  const TPt3d p = GridToolPosOnIso(run, t, sp, tan, s, alongU, np);
  // Both sides are squared distances. Only the middle point is tested, and w.depth is shared with
  // SubdivideGridCurve, so splits made there count towards the same limit.
  if (DeeperAllowed(run) && ChordDistance2(p, w.s0, w.s1) >= run.tol2) {
    ++w.depth;
    const TPt3d keepS1 = w.s1, keepN1 = w.n1;
    w.s1 = p, w.n1 = np;
    SubdivideGridIso(run, t0, t, s, alongU, degree, q);
    // The first half has left w.s0 at the middle point, so restoring the end sets up the second
    // half.
    w.s1 = keepS1, w.n1 = keepN1;
    w.n0 = np;
    SubdivideGridIso(run, t, t1, s, alongU, degree, q);
    --w.depth;
    return;
  }
  EmitGridSegment(run);
  w.s0 = w.s1, w.n0 = w.n1;
}

void SubdivideGridDiagonal(GridPassRun& run, double u0, double v0, double u1, double v1) {
  GridWriterState& w = run.w;
  const double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
  TPt3d np;
  // The position is found from face parameters at each step, so unlike an iso walk the line may
  // cross patch borders.
  const TPt3d p = GridToolPosAt(run, um, vm, np);
  if (DeeperAllowed(run) && ChordDistance2(p, w.s0, w.s1) >= run.tol2) {
    ++w.depth;
    const TPt3d keepS1 = w.s1, keepN1 = w.n1;
    w.s1 = p, w.n1 = np;
    SubdivideGridDiagonal(run, u0, v0, um, vm);
    w.s1 = keepS1, w.n1 = keepN1;
    w.n0 = np;
    SubdivideGridDiagonal(run, um, vm, u1, v1);
    --w.depth;
    return;
  }
  EmitGridSegment(run);
  w.s0 = w.s1, w.n0 = w.n1;
}

// Splits by the surface curve first and then lets SubdivideGridIso test the offset positions,
// since normals can turn along a straight curve. The caller sets curveStart, curveEnd,
// curveEndTangent and the position at t0 in w.s0 and w.n0.
void SubdivideGridCurve(GridPassRun& run, double t0, double t1, double s, bool alongU, int degree, const Ctrl* q) {
  GridWriterState& w = run.w;
  const double m = (t0 + t1) / 2;
  const TPt3d M = EvalNetCurveTangent(degree, q, degree + 1, m, w.rational);
  const TPt3d mt = GridCurveTangent(degree, q, m, w.rational);
  if (DeeperAllowed(run) && ChordDistance2(M, w.curveStart, w.curveEnd) >= run.tol2) {
    ++w.depth;
    const TPt3d keepE = w.curveEnd, keepT = w.curveEndTangent;
    w.curveEnd = M, w.curveEndTangent = mt;
    SubdivideGridCurve(run, t0, m, s, alongU, degree, q);
    w.curveEnd = keepE, w.curveEndTangent = keepT;
    SubdivideGridCurve(run, m, t1, s, alongU, degree, q);
    --w.depth;
    return;
  }
  TPt3d n1;
  w.s1 = GridToolPosOnIso(run, t1, w.curveEnd, w.curveEndTangent, s, alongU, n1);
  w.n1 = n1;
  SubdivideGridIso(run, t0, t1, s, alongU, degree, q);
  w.curveStart = w.curveEnd;
}

void AppendGridFeature(GridPassRun& run, CFeature f) {
  GridWriterState& w = run.w;
  w.writtenAnything = true;
  // Kept before the lowering, because EmitGridSegment compares it with w.s0, which is not lowered.
  // With a corner radius of 3, an end at z 12.4 is written at 9.4 and remembered as 12.4.
  w.lastEnd = f.end();
  if (w.cornerOffset) {
    TPt3d a = f.start(), b = f.end();
    a.z -= w.cornerRadius, b.z -= w.cornerRadius;
    f.set_start(a), f.set_end(b);
  }
  TPt3d last;
  // The start is set to the path's own last point so that rounding leaves no gap. That point is
  // already lowered, so this has to follow the lowering.
  if (run.passPath.last_point(&last, nullptr)) f.set_start(last);
  run.passPath.append(f);
}

void EmitGridSegment(GridPassRun& run) {
  GridWriterState& w = run.w;
  if (Within(w.s0, w.s1, 1e-10)) return;
  if (w.writtenAnything && !Within(w.lastEnd, w.s0, 1e-10)) {
    if (w.gapMode) {
      const bool bracket = w.connectPending;
      // Written before the link and matched by ConnectEndCT after it, so the link's features fall
      // outside both neighbouring pass records.
      if (bracket) WriteGridMarker(run, ConnectStartCT, w.pending[0], w.pending[1], w.pending[2], w.pending[3]);
      w.gapMode = false;
      AppendGridLink(run, w.lastEnd, w.s0);
      if (bracket) WriteGridMarker(run, ConnectEndCT);
      w.connectPending = false;
    } else {
      CFeature l;
      l.set_type(kFeatLine);
      TPt3d a = w.lastEnd, b = w.s0;
      // This line goes to the path directly and so must be lowered here. lastEnd need not be set,
      // as the segment appended below does that.
      if (w.cornerOffset) a.z -= w.cornerRadius, b.z -= w.cornerRadius;
      l.set_start(a), l.set_end(b);
      TPt3d last;
      if (run.passPath.last_point(&last, nullptr)) l.set_start(last);
      run.passPath.append(l);
    }
  }
  CFeature seg;
  seg.set_type(kFeatLineIJK);
  seg.set_start(w.s0), seg.set_end(w.s1);
  seg.set_start_ijk(Unit(w.n0)), seg.set_end_ijk(Unit(w.n1));
  AppendGridFeature(run, seg);
}

void AppendGridLink(GridPassRun& run, const TPt3d& from, const TPt3d& to) {
  // The link is the projection's retract link; its points are raised by the corner radius here
  // because every feature written through AppendGridFeature is lowered by it.
  CPath link;
  if (!link.open(2, -1)) {
    run.outOfMemory = true;
    return;
  }
  // Must use the same condition and radius as AppendGridFeature, or the raising and lowering would
  // not cancel out.
  const double rc = run.w.cornerOffset ? run.w.cornerRadius : 0;
  TPt3d f = from, t = to;
  f.z -= rc, t.z -= rc;
  AppendRetractLink(f, t, *run.info, link);
  CFeature e;
  for (int32_t i = 0; i < link.count(); ++i) {
    if (!link.get(i, e)) continue;
    if (e.type == kFeatCTool) {
      // Tool features go in unchanged and leave lastEnd alone; only the other features take part
      // in the raising and in the joining of starts.
      run.passPath.append(e);
      continue;
    }
    TPt3d a = e.start(), b = e.end();
    a.z += rc, b.z += rc;
    e.set_start(a), e.set_end(b);
    AppendGridFeature(run, e);
  }
  link.close();
}
