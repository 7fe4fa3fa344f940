#include "toolpaths/solidsupport/cut_run_loops.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"

namespace {
constexpr double kSame = 1e-10;

// A temporary path of the given element type, discarded when the scope ends.
struct TempPath {
  CPath p;
  explicit TempPath(int32_t type) { p.open_ex(2, -1, true, 1, type); }
  ~TempPath() { p.close(); }
  TempPath(const TempPath&) = delete;
  TempPath& operator=(const TempPath&) = delete;
};

bool KeepsGeometryInBlock(int32_t type) {
  return type == kFeatSpline || type == kFeatLineABC || type == kFeatRapidABC || type == kFeatMarker ||
         (type >= kFeatArc3D && type <= kFeatInitNodePos);
}

// Element i without its custom block; the inline fields that would point into the block are
// reset so that the copy does not claim data it does not carry.
bool GetBare(CPath& path, int32_t i, CFeature& f) {
  if (!path.get_raw(i, f)) return false;
  if (f.has_custom()) f.clear_custom_ptr();
  if (KeepsGeometryInBlock(f.type)) {
    FeatCurve& c = f.u.std_feat.feat_type.acurve;
    c.private_copy = 0;
    c.offset = -1;
    c.length = 0;
  }
  return true;
}

bool Differs(const TPt3d& a, const TPt3d& b, bool withZ) {
  return std::fabs(a.x - b.x) > kSame || std::fabs(a.y - b.y) > kSame || (withZ && std::fabs(a.z - b.z) > kSame);
}

double XYDistance(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A straight joining element from a to b carrying the type and attributes of like. An arc's
// centre and radius cannot join two arbitrary points, so an arc lends its attributes to a line.
void AppendJoin(CPath& output, const CFeature& like, const TPt3d& a, const TPt3d& b) {
  CFeature j(like);
  if (j.has_custom()) j.clear_custom_ptr();
  if (j.type == kFeatCircle) j.set_type(kFeatLine);
  if (KeepsGeometryInBlock(j.type)) {
    FeatCurve& c = j.u.std_feat.feat_type.acurve;
    c.private_copy = 0;
    c.offset = -1;
    c.length = 0;
  }
  j.set_start(a);
  j.set_end(b);
  output.append(j);
}
}  // namespace

bool RemoveLoopsByOffset(CPath& flat, CPath& output, int32_t& rotation) {
  const int32_t n = flat.count();
  rotation = 0;
  for (;;) {
    TempPath rotated(flat.type());
    flat.copy_to(rotated.p, rotation, n - 1);
    if (rotation > 0) flat.copy_to(rotated.p, 0, rotation - 1);
    output.clear();
    RemovePathLoops(rotated.p, output, false, true, true);
    if (output.count() == 0 || output.count() > n / 2) break;
    if (rotation + 1 >= n) break;
    ++rotation;
  }
  return output.count() != n;
}

void LiftByProfile(CFeature& c, const CFeature& s) {
  const TPt3d s0 = s.start(), s1 = s.end();
  const double len = XYDistance(s0, s1);
  TPt3d a = c.start(), b = c.end();
  if (len > kSame) {
    const double slope = (s1.z - s0.z) / len;
    a.z = s0.z + XYDistance(s0, a) * slope;
    b.z = s0.z + XYDistance(s0, b) * slope;
  } else {
    a.z = b.z = (s0.z + s1.z) / 2;
  }
  c.set_start(a);
  c.set_end(b);
}

void JoinToPrevious(CFeature& c, CPath& output) {
  TPt3d p;
  int32_t at = -1;
  if (!output.last_point(&p, &at) || at < 0) return;
  const TPt3d s = c.start();
  if (!Differs(p, s, true)) return;
  CFeature last;
  if (!output.get(at, last)) return;
  const double gap = std::sqrt((s.x - p.x) * (s.x - p.x) + (s.y - p.y) * (s.y - p.y) + (s.z - p.z) * (s.z - p.z));
  if (gap < GapTolerance(50)) {
    const TPt3d mid{(p.x + s.x) / 2, (p.y + s.y) / 2, (p.z + s.z) / 2};
    last.set_end(mid);
    output.put(at, last);
    c.set_start(mid);
    return;
  }
  AppendJoin(output, last, p, s);
}

bool CleanCutRun(CPath& run, CPath& output) {
  const int32_t n = run.count();
  if (n == 0) return false;
  CFeature f;
  run.get(0, f);
  const double z0 = f.start().z;
  TempPath flat(run.type());
  bool level = true;
  for (int32_t i = 0; i < n; ++i) {
    run.get(i, f);
    TPt3d a = f.start(), b = f.end();
    if (std::fabs(a.z - z0) > kSame || std::fabs(b.z - z0) > kSame) level = false;
    a.z = b.z = z0;
    f.set_start(a);
    f.set_end(b);
    flat.p.append(f);
  }
  TempPath cleaned(run.type());
  int32_t r = 0;
  const bool changed = RemoveLoopsByOffset(flat.p, cleaned.p, r);
  if (level) {
    cleaned.p.copy_to(output);
  } else {
    CPathReader reader(&cleaned.p);
    const bool closed = reader.is_closed(xAccuracy);
    bool first = true;
    TPt3d firstStart{};
    CFeature c, s;
    const int32_t m = cleaned.p.count();
    for (int32_t k = 0; k < m; ++k) {
      cleaned.p.get(k, c);
      if (!Differs(c.start(), c.end(), false)) continue;
      const int32_t stored = c.u.std_feat.ref.slot;
      int32_t src = -1;
      if (stored >= 0) {
        // The stamp numbers the rotated run, whose element k is the run's element k + r taken
        // round the end, closed or open. Counting back from the last element instead would lift
        // a move by the slope of another one, taking the tool below where its own was found.
        src = (stored + r) % n;
        if (stored >= n) src = -1;
      }
      if (src != -1 && run.get(src, s)) LiftByProfile(c, s);
      if (!first) JoinToPrevious(c, output);
      if (first) firstStart = c.start();
      first = false;
      output.append(c);
    }
    if (closed && !first) {
      TPt3d end;
      int32_t at = -1;
      if (output.last_point(&end, &at) && Differs(end, firstStart, true)) {
        CFeature last;
        output.get(at, last);
        AppendJoin(output, last, end, firstStart);
      }
    }
  }
  run.clear();
  return changed;
}

bool CleanPathLoops(CPath& path, bool checkOnly) {
  const int32_t n = path.count();
  if (n == 0) return false;
  TempPath output(path.type());
  TempPath run(path.type());
  bool changed = false;
  bool afterRapid = false;
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!GetBare(path, i, f)) continue;
    if (f.type == kFeatRapid) {
      changed = CleanCutRun(run.p, output.p);
      if (checkOnly && changed) return true;
      output.p.append(f);
      afterRapid = true;
    } else if (f.type == kFeatCTool) {
      output.p.append(f);
    } else if (f.type == kFeatLine && afterRapid) {
      output.p.append(f);
      afterRapid = false;
    } else {
      run.p.append(f);
    }
  }
  changed = CleanCutRun(run.p, output.p);
  if (checkOnly) return changed;
  path.swap(output.p);
  return changed;
}
