// The operation's path of the point-grid road: the pass path copied pass by pass in the order the
// faces are machined in, each pass oriented and linked to the one before, then stored as plain
// lines or dropped onto the part first.
#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "platform/memory.h"
#include "toolpaths/links/rapid_in_approach.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/surfacepasses/blend_projection.h"
#include "toolpaths/surfacepasses/grid_road.h"

namespace {

constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<int32_t> kWalkSide{3348};
constexpr OpInfoField<uint8_t> kProject{3352};

GridProjectFn g_project = nullptr;

bool Within(const TPt3d& a, const TPt3d& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

bool IsMotion(int32_t t) { return (t >= 0 && t <= 3) || t == 5 || t == kFeatLineIJK || t == kFeatRapidIJK; }

void Append(CPath& path, int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  path.append(f);
}

double Mirror(double x) {
  x = 1 - x;
  if (x > 0.95) return 1;
  if (x < 0.05) return 0;
  return x;
}

// A feature that is not degenerate: its start and end apart by more than tol in some coordinate.
bool Usable(const CFeature& f, double tol) { return f.type != kFeatNothing && !Within(f.start(), f.end(), tol); }

}  // namespace

void SetGridProjection(GridProjectFn fn) { g_project = fn; }

// ---- Path copies ----------------------------------------------------------------------------------

void CopyPassPathWithConnects(GridPassRun& run, CPath& source, CPath& target, const trOpInfo& info) {
  // F is the first motion of the current piece and L the feature copied last. When F's start and
  // L's end meet at a connect start, the stored connect moves are left out and a walk on the
  // surface takes their place; otherwise they are copied like the rest.
  const double tol = GetOpInfoTolerance(info);
  CFeature f, F, L;
  bool haveF = false, haveL = false, takeNext = true, pending = false, copying = true, firstMotion = true;
  int32_t k = 0;
  const int32_t n = source.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!source.get_raw(i, f)) continue;
    const bool motion = IsMotion(f.type);
    if (motion && takeNext) {
      if (pending) {
        // F still belongs to the closed piece here, so the link is written before F takes the new
        // motion. k was raised at the connect start: the first closed piece links with k = 1, and
        // GridSurfaceLink then reads pass 0.
        GridSurfaceLink(run, F.start(), f.start(), target, 0, k, info);
        pending = false;
        haveL = false;
      }
      F = f, haveF = true;
      takeNext = false;
    }
    if (f.type == kFeatCTool) {
      if (f.u.ctool.code == ConnectEndCT) {
        takeNext = true, copying = true;
      } else if (f.u.ctool.code == ConnectStartCT && haveF && haveL && Within(F.start(), L.end(), tol)) {
        // The piece since the last connect is closed: its way on is walked along the surface.
        pending = true, copying = false;
        ++k;
      }
    }
    // While a connect is being replaced, this drops its start mark and its moves. The end mark
    // sets copying again above, so it is still written.
    if (!copying) continue;
    if (f.type == kFeatCTool) {
      target.append(f);
      continue;
    }
    if (firstMotion) {
      AppendRapidInEntry(info, f.start(), target, false);
      firstMotion = false;
    }
    if (haveL) f.set_start(L.end());
    target.append(f);
    L = f, haveL = true;
  }
}

// Joins the path's last point to the given one. Within tolerance a short line does it, or nothing
// when the points agree to 1e-10; farther apart the tool goes up to the clearance height, across
// and down. An empty path is left alone.
void AppendPathLink(CPath& path, const TPt3d& to, const trOpInfo& info) {
  TPt3d p;
  if (!path.last_point(&p, nullptr)) return;
  if (Within(p, to, GetOpInfoTolerance(info))) {
    if (!Within(p, to, 1e-10)) Append(path, kFeatLine, p, to);
    return;
  }
  const double h = info.get(kClearance);
  const TPt3d up{p.x, p.y, h}, over{to.x, to.y, h};
  Append(path, kFeatRapid, p, up);
  Append(path, kFeatRapid, up, over);
  TPt3d last = over;
  double d = 0;
  if (!IsOpInfoRapidIn(info)) {
    const double a = info.get(kApproach) - info.get(kTopZ);
    // The rapid descent is used only if it ends below the clearance height. With approach 5, top
    // 0, clearance 20 and a target at z 3, 17 exceeds 5, so the rapid stops at 8 and a line goes
    // on to 3.
    if (a > 0 && h - to.z > a) {
      Append(path, kFeatRapid, last, {to.x, to.y, to.z + a});
      last = {to.x, to.y, to.z + a};
    }
  } else if (GetOpInfoRapidInDist(info, &d)) {
    Append(path, kFeatRapid, last, {to.x, to.y, to.z + d});
    last = {to.x, to.y, to.z + d};
  }
  Append(path, kFeatLine, last, to);
}

void CopyPathWithRapidIn(CPath& source, CPath& target, const trOpInfo& info) {
  double d = 0;
  if (GetOpInfoRapidInDist(info, &d)) AddRapidInApproach(d, source, target);
  else source.copy_to(target, 0, -1);
}

void CopyPathAsLines(CPath& source, CPath& target) {
  PathBuffer buffer(&target, 0, 0.00005, 2.6e-7 * 180 / M_PI);
  CFeature f;
  for (int32_t i = 0; i < source.count(); ++i) {
    if (!source.get(i, f)) continue;
    if (f.type == kFeatLineIJK) f.set_type(kFeatLine);
    buffer.add(f);
  }
  buffer.flush();
}

bool FindLastLine(CPath& path, int32_t& index) {
  for (int32_t i = path.count() - 1; i >= 0; --i)
    if (path.type_at(i) == kFeatLine) {
      index = i;
      return true;
    }
  return false;
}

// ---- Pass order and links -----------------------------------------------------------------------

bool AreGridFacesConnected(GridPassRun& run, int32_t faceCount, double tol) {
  // Pass 0 stands for the whole face: neighbours count as connected when either end of one pass
  // meets either end of the other. A feature that is no motion ends the test with false, and a
  // single face has no pair to fail.
  for (int32_t k = 0; k + 1 < faceCount; ++k) {
    const CFeature a0 = FirstGridPassFeature(run, k, 0), a1 = LastGridPassFeature(run, k, 0);
    const CFeature b0 = FirstGridPassFeature(run, k + 1, 0), b1 = LastGridPassFeature(run, k + 1, 0);
    for (const CFeature* f : {&a0, &a1, &b0, &b1})
      if (!IsMotion(f->type) || f->type == kFeatCTool) return false;
    const TPt3d A = a0.start(), B = a1.end(), C = b0.start(), D = b1.end();
    if (!(Within(A, C, tol) || Within(A, D, tol) || Within(B, C, tol) || Within(B, D, tol))) return false;
  }
  return true;
}

bool DecideGridFaceDirection(GridPassRun& run, int32_t cur, bool zigZag, double tol) {
  if (!zigZag) return false;
  const int32_t ref = cur == 0 ? 1 : cur - 1;
  GridFaceRec fc, fr;
  if (!run.Face(cur, fc)) return false;
  const bool haveRef = run.Face(ref, fr);
  // passCount is the highest pass index, hence the <=. The first pass usable on both faces
  // decides.
  for (int32_t n = 0; n <= fc.passCount; ++n) {
    const CFeature a = FirstGridPassFeature(run, cur, n), b = LastGridPassFeature(run, cur, n);
    if (a.type == kFeatNothing || b.type == kFeatNothing) return false;
    if (!Usable(a, tol) || !Usable(b, tol)) continue;
    if (!haveRef || n > fr.passCount) continue;
    const CFeature c = FirstGridPassFeature(run, ref, n), d = LastGridPassFeature(run, ref, n);
    if (c.type == kFeatNothing || d.type == kFeatNothing) return false;
    if (!Usable(c, tol) || !Usable(d, tol)) continue;
    auto d2 = [](const TPt3d& p, const TPt3d& q) { return Dot(p - q, p - q); };
    const TPt3d A = a.start(), B = b.end(), C = c.start(), D = d.end();
    const double dist[4] = {d2(A, C), d2(A, D), d2(B, C), d2(B, D)};
    int t = 0;
    for (int k = 1; k < 4; ++k)
      if (dist[k] < dist[t]) t = k;
    const bool z = cur == 0, p = (n % 2) != 0;
    // t below 2 means that the pass starts nearer to the reference face. On even passes a later
    // face should start there and is kept, while face 0 should end there and is reversed. Odd
    // passes turn the answer round: face 2 with n = 1 and t = 0 gives true.
    return t < 2 ? (z != p) : (z == p);
  }
  return false;
}

void GridSurfaceLink(GridPassRun& run, const TPt3d& from, const TPt3d& to, CPath& out, int32_t face, int32_t i,
                     const trOpInfo& info) {
  (void)to;
  GridPassRec rec;
  GridFaceRec f;
  if (!run.Pass(face, i - 1, rec) || !run.Face(face, f)) return;
  // The walks take no target path, so the run's path, face and info are exchanged for this call
  // and put back at the end. The writer state in run.w stays changed.
  const CPath savedPath = run.passPath;
  const int32_t savedFace = run.current;
  const trOpInfo* savedInfo = run.info;
  run.passPath = out;
  run.current = face;
  run.info = &info;
  GridWriterState& w = run.w;
  w.s0 = from;
  if (w.cornerRadius > 5e-5) w.s0.z += w.cornerRadius;
  w.writtenAnything = false;
  const bool zigZag = info.get(kZigZag) != 0;
  const double end = info.get(kWalkSide) != 0 ? 0 : 1;
  double p[4] = {rec.p[0], rec.p[1], rec.p[2], rec.p[3]};
  if (f.direction != 0) {
    // One-way passes link along a single boundary, so both values move to the same end; on a
    // reversed face the mirror then turns 0 into 1.
    if (!zigZag) p[1] = p[3] = end;
    if (f.dirState == 0) p[1] = Mirror(p[1]), p[3] = Mirror(p[3]);
    WalkLoopToLineU(run, p[0], p[1], p[2], p[3], false);
  } else {
    if (!zigZag) p[0] = p[2] = end;
    if (f.dirState == 0) p[0] = Mirror(p[0]), p[2] = Mirror(p[2]);
    WalkLoopToLineV(run, p[0], p[1], p[2], p[3], false);
  }
  run.passPath = savedPath;
  run.current = savedFace;
  run.info = savedInfo;
}

void LinkAppendGridPass(GridPassRun& run, CPath& r, CPath& q, const trOpInfo& info, bool alternate, bool rewind,
                        int32_t cur, int32_t prev, int32_t i, bool& written) {
  TPt3d S, E;
  if (!r.first_point(&S, nullptr)) return;
  if (q.last_point(&E, nullptr)) {
    const bool zigZag = info.get(kZigZag) != 0;
    if (!Within(E, S, GetOpInfoTolerance(info)) && (alternate || (zigZag && !rewind))) {
      if (alternate || cur == prev) {
        GridSurfaceLink(run, E, S, q, cur, i, info);
      } else if (!written) {
        // Returns before the copy, so this pass is not in q yet. The driver sees the flag, goes
        // back to the previous face and reaches this pass again later.
        written = true;
        return;
      }
    }
    AppendPathLink(q, S, info);
  }
  r.copy_to(q, 0, -1);
}

int16_t GridPassDriver(GridPassRun& run, int16_t operation, int32_t faceCount, const trOpInfo& info, bool (*stopPoll)(),
                       void (*progressPush)(double), void (*progressPop)()) {
  const int16_t slot = GetOpDataIndex(operation);
  const bool zigZag = info.get(kZigZag) != 0;
  // The operation's old path goes first, so that a run that fails leaves none behind.
  DeleteStoredPath(0, slot);
  CPath Q;
  if (!Q.open(2, -1)) return kGridNoMemory;
  if (faceCount == 1) {
    CopyPassPathWithConnects(run, run.passPath, Q, info);
  } else if (!AreGridFacesConnected(run, faceCount, 1e-10)) {
    CopyPathWithRapidIn(run.passPath, Q, info);
  } else {
    const int32_t maxPass = MaxGridPassCount(run, faceCount);
    const bool alternate = IsGridStripClosed(run, faceCount, 1e-10);
    int32_t cur = 0, prev = 0, i = 0, step = 1, f0 = -1, j = -1;
    bool rewind = false, written = false, more = true;
    CPath R;
    if (!R.open(2, -1)) return kGridNoMemory;
    while (more) {
      GridFaceRec f;
      if (!run.Face(cur, f)) break;
      for (int k = 0; k < 6; ++k) {
        const int32_t count = (k < 3 ? f.desc.uPointCount : f.desc.vPointCount) + 1;
        SetHandleSize(run.work[k], Size(count) * Size(sizeof(Ctrl)));
        if (MemError() != 0) return kGridNoMemory;
      }
      // A face with fewer passes is skipped. The flag makes the next link go through
      // AppendPathLink alone, unless the strip is closed.
      if (f.passCount < i) {
        rewind = true;
      } else {
        bool reverse;
        // State 2 means not decided yet; 0 stands for reversed and 1 for kept as built.
        if (f.dirState == 2) {
          reverse = DecideGridFaceDirection(run, cur, zigZag, 1e-10);
          f.dirState = reverse ? 0 : 1;
        } else {
          // A closed strip is swept round in one sense, so under zigzag a face's direction has to
          // turn from one pass to the next.
          if (alternate && zigZag) f.dirState = f.dirState == 0 ? 1 : 0;
          reverse = f.dirState == 0 && zigZag;
        }
        // Has to come before the link, since GridSurfaceLink reads the face record again and
        // mirrors by its dirState.
        run.PutFace(cur, f);
        R.clear();
        CopyGridPassMoves(run, cur, i, R);
        if (reverse) R.reverse();
        LinkAppendGridPass(run, R, Q, info, alternate, rewind, cur, prev, i, written);
        rewind = false;
      }
      if (written) {
        // The sweep across the faces has broken off, and from here the faces are finished one at a
        // time. If the gap came between faces 0 and 1 at pass 2, face 0 goes on from pass 3, then
        // face 1 and those after it start at pass 2.
        if (j < 0) j = i, f0 = prev, cur = prev;
        prev = cur;
        ++i;
        GridFaceRec fc;
        run.Face(cur, fc);
        if (fc.passCount < i) {
          cur += step;
          // After the wrap j goes up, because the faces on that side already had pass j in the
          // sweep. Coming back to f0 ends the loop.
          if (cur >= faceCount) cur = 0, ++j;
          if (cur < 0) cur = faceCount - 1, ++j;
          if (cur == f0) more = false;
          else i = j;
        }
      } else {
        prev = cur;
        cur += step;
        if (cur >= faceCount) {
          // An open zigzag turns at the last face and stays on it for the next pass, so three
          // faces run 0, 1, 2, 2, 1, 0. Otherwise the sweep wraps to face 0.
          if (!zigZag || alternate) cur = 0;
          else cur = faceCount - 1, step = -1;
          ++i;
        } else if (cur < 0) {
          if (!zigZag || alternate) cur = faceCount - 1;
          else cur = 0, step = 1;
          ++i;
        }
        if (i > maxPass) more = false;
      }
    }
    R.close();
  }
  if (info.get(kProject) != 0) {
    // A projection that fails or is stopped leaves nothing stored: the caller reports its status.
    const GridProjectFn project = g_project ? g_project : &ProjectBlendPasses;
    const int16_t e = project(Q, info, operation, std::set<uint32_t>(), stopPoll, progressPush, progressPop);
    if (e != 0) {
      Q.close();
      return e;
    }
  }
  CPath P;
  if (!P.open_ex(0, slot, false, 1, 0)) {
    Q.close();
    return kGridNoMemory;
  }
  if (info.get(kProject) != 0) Q.copy_to(P, 0, -1);
  else CopyPathAsLines(Q, P);
  P.close();
  Q.close();
  return 0;
}
