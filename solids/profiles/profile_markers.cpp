/*
 * Keeps four markers on a profile path and turns them into the stretch of path they enclose.
 * Markers 0 and 1 pick a feature; markers 2 and 3 hold the start and end as a feature number and a
 * parameter on it. Mouse points reach those values through the view hooks, and the same values
 * come back as arrows, dialog offsets and the extracted geometry. Side 1 follows the path and side
 * 0 runs against it, so offsets and extraction mirror the parameter for side 0. Stored parameters
 * refer to the unreversed path throughout.
 */
#include "solids/profiles/profile_markers.h"

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "platform/events.h"
#include "geometry/machine_cs.h"
#include "pathdata/store/stored_path.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/spline_extension.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"

namespace {

// Each hook is tested before it is called, so with none installed the marker arithmetic still
// works and only picking and drawing drop out.
MarkerViewHooks g_view;
SliceToolSet* (*g_current)() = nullptr;

// Parameters this close to 0 or 1 count as on the feature, so rounding at an end does not build a
// spline continuation.
constexpr double kExtLow = -1e-7;
constexpr double kExtHigh = 1.0000001;

bool PathValid(int16_t path) { return path >= 0 && path < ProfilerPathListCount(); }

// Markers store feature numbers, not pointers, and a number may no longer fit its path. Callers
// rely on the false given here for a bad path or index.
bool PathFeature(int16_t path, int32_t i, CFeature& f) {
  if (!PathValid(path)) return false;
  CPath& p = GetProfilerPath(path).path;
  if (i < 0 || i >= p.count()) return false;
  return p.get(i, f);
}

bool IsSpline(const CFeature& f) { return f.type == kFeatSpline || f.type == kFeatSplineIJK; }

// The point at parameter t of f, on a spline's continuation outside [0, 1].
bool FeaturePoint(const CFeature& f, double t, uint8_t mode, TPt3d* out, TPt3d* tangent) {
  // The continuation is a feature with its own 0 to 1 range. Before the start, t = -0.25 is read
  // at 0.75 on it; past the end, t = 1.25 is read at 0.25.
  if (IsSpline(f) && (t < kExtLow || t > kExtHigh)) {
    CFeature ext;
    const bool before = t < 0;
    if (!ExtendSplineFeature(f, before, mode, ext)) return false;
    return ext.eval(before ? t + 1 : t - 1, out, tangent);
  }
  return f.eval(t, out, tangent);
}

double FeatureLength(int16_t path, int32_t i) {
  CFeature f;
  return PathFeature(path, i, f) ? f.length() : 0;
}

void Invalidate() {
  if (g_view.invalidate) g_view.invalidate();
}

bool Screen(const TPt3d& p, Point* out) { return g_view.planeToScreen && g_view.planeToScreen(p, out); }

double PixelDistance(Point a, Point b) { return std::hypot(double(a.h - b.h), double(a.v - b.v)); }

int16_t Aperture() { return g_view.pickAperture ? g_view.pickAperture() : 0; }

void Write(CPath& out, const CFeature& f) { out.append(f); }

// The piece of f after t (keep after) or before t.
CFeature Cut(const CFeature& f, double t, bool keepAfter) {
  CFeature c(f);
  c.trim_at(t, nullptr, !keepAfter);
  return c;
}


}  // namespace

void SetMarkerViewHooks(const MarkerViewHooks& hooks) { g_view = hooks; }
const MarkerViewHooks& GetMarkerViewHooks() { return g_view; }

// ---- STool ----

bool STool::PlanePoint(TPt3d* out) const {
  CFeature f;
  if (!PathFeature(path, feature, f)) return false;
  return FeaturePoint(f, param, extMode, out, nullptr);
}

// Gives the origin when the marker's path or feature cannot be resolved, so a zero result does not
// prove a valid position. Plane number 0 falls back to the current coordinate system.
TPt3d STool::GetPosition(TPt3d* out) const {
  TPt3d p{0, 0, 0};
  if (PlanePoint(&p)) {
    const int16_t base = WPStdCS(1, 0);
    const int16_t plane = ProfilerPlaneCS() != 0 ? ProfilerPlaneCS() : GetCurCS();
    if (base != 0) TransformPosCS(p, plane, base, true);
  } else {
    p = TPt3d{0, 0, 0};
  }
  if (out) *out = p;
  return p;
}

Point STool::Track(Point* pt) {
  if (!dragProc) return CTool::Track(pt);
  // The drag callback receives the mouse less the grab offset, while the returned point is the
  // mouse position itself.
  const Point grab = grabOffset();
  Point last = *pt, mouse = *pt;
  while (ScriptStillDown(&mouse)) {
    if (mouse.h == last.h && mouse.v == last.v) continue;
    last = mouse;
    dragProc(Point{int16_t(mouse.v - grab.v), int16_t(mouse.h - grab.h)});
  }
  // The button came up at a point the loop may not have seen; a script gave its last one.
  if (!ScriptIsPlaying()) GetMouse(&mouse);
  *pt = mouse;
  return mouse;
}

// ---- picking ----

bool ResolvePickParam(Point pt, const CFeature& f, double* param) {
  TPt3d q;
  if (!g_view.screenToPlane || !g_view.screenToPlane(pt, &q)) return false;
  // The screen point carries no usable depth, so it takes the height of the feature's start before
  // the nearest parameter is sought.
  q.z = f.start().z;
  *param = std::clamp(f.param(q), 0.0, 1.0);
  return true;
}

// Compares distances in screen pixels, so the reach does not change with zoom. On a tie the lower
// feature number wins, because only a strictly smaller distance replaces the best. The parameter
// is written only along with a hit; a miss gives -1.
int32_t PickPathFeature(Point pt, int16_t path, double* param) {
  if (!PathValid(path)) return -1;
  CPath& p = GetProfilerPath(path).path;
  int32_t best = -1;
  double bestDist = double(Aperture()) + 0.5;
  for (int32_t i = 0; i < p.count(); ++i) {
    CFeature f;
    double t = 0;
    TPt3d q;
    Point s{};
    if (!p.get(i, f) || !ResolvePickParam(pt, f, &t) || !f.eval(t, &q, nullptr) || !Screen(q, &s)) continue;
    const double d = PixelDistance(s, pt);
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (param) *param = t;
    }
  }
  return best;
}

// Stays on the marker's present feature, however near another one lies. The ends are tried first
// and snap to exactly 0 or 1 within the pick aperture; the extraction compares against those exact
// values.
bool ProjectMarkerPoint(const SliceToolSet& set, int32_t marker, Point pt, double* param) {
  const STool* m = set.Marker(marker);
  CFeature f;
  if (!m || !PathFeature(set.path, m->feature, f)) return false;
  Point s{};
  const double ap = Aperture();
  if (Screen(f.start(), &s) && PixelDistance(s, pt) <= ap) {
    *param = 0;
    return true;
  }
  if (Screen(f.end(), &s) && PixelDistance(s, pt) <= ap) {
    *param = 1;
    return true;
  }
  TPt3d q;
  if (!g_view.screenToPlane || !g_view.screenToPlane(pt, &q)) return false;
  q.z = f.start().z;
  double t = std::clamp(f.param(q), 0.0, 1.0);
  // A clamped 0 or 1 may mean the pointer lies beyond the spline's end. If it is off the end point
  // by more than the tolerance, it is projected on the continuation instead. The result then runs
  // from -1 to 0 before the start or from 1 to 2 after the end.
  if (IsSpline(f) && (t == 0 || t == 1)) {
    const TPt3d e = t == 0 ? f.start() : f.end();
    const double tol = xAccuracy;
    if (std::fabs(q.x - e.x) > tol || std::fabs(q.y - e.y) > tol) {
      CFeature ext;
      if (ExtendSplineFeature(f, t == 0, m->extMode, ext)) {
        const double u = std::clamp(ext.param(q), 0.0, 1.0);
        t = t == 0 ? u - 1 : u + 1;
      }
    }
  }
  *param = t;
  return true;
}

// ---- the set ----

bool SliceToolSet::MoveMarker(Point pt, int32_t a, int32_t* out) {
  if (out) *out = 0;
  STool* m = Marker(a);
  if (!m) return true;
  const int32_t before = m->feature;
  if (a == 2 || a == 3) {
    double t = -1;
    if (ProjectMarkerPoint(*this, a, pt, &t)) {
      m->param = t;
      m->extMode = 0;
    }
  } else {
    double t = -1;
    const int32_t i = PickPathFeature(pt, path, &t);
    if (i < 0) {
      if (out) *out = 1;
      return true;
    }
    CFeature f;
    if (PathFeature(path, i, f) && ResolvePickParam(pt, f, &t)) {
      m->feature = i;
      m->param = t;
      m->extMode = 0;
    }
  }
  // Marker 2 follows marker 0 and marker 3 follows marker 1 on to a new feature, since a parameter
  // kept from the old feature would have no meaning there. Within the same feature the follower
  // stays put. It is erased before its fields change, while it still has its old position.
  if ((a == 0 || a == 1) && m->feature != before) {
    STool* follower = Marker(a + 2);
    if (follower) {
      follower->Erase();
      follower->feature = m->feature;
      follower->param = m->param;
      follower->extMode = 0;
    }
  }
  Invalidate();
  return true;
}

// Both arrows sit at marker 0 and are cleared first, so a failure on the way leaves nothing to
// hit. The direction comes from two projected points one plane unit apart, which takes the view's
// rotation into account.
void SliceToolSet::RebuildArrows() {
  forwardArrow.clear();
  reverseArrow.clear();
  const STool* m0 = Marker(0);
  CFeature f;
  if (!m0 || !PathFeature(path, m0->feature, f)) return;
  TPt3d p, t;
  Point s{}, s2{};
  if (!FeaturePoint(f, m0->param, m0->extMode, &p, &t) || !Screen(p, &s)) return;
  const double tl = t.length();
  if (tl <= 0 || !Screen(p + t * (1.0 / tl), &s2)) return;
  const double angle = std::atan2(-double(s2.v - s.v), double(s2.h - s.h));
  // Pixel outline along the tangent: the shaft starts 8 pixels from the marker and the tip lies at
  // 37. With the tangent pointing right on the screen, the forward tip is 37 pixels right of the
  // marker and the reverse tip 37 pixels left.
  static const int kPoly[7][2] = {{8, 3}, {28, 3}, {28, 9}, {37, 0}, {28, -9}, {28, -3}, {8, -3}};
  auto build = [&](double a, std::vector<Point>& poly) {
    const double c = std::cos(a), sn = std::sin(a);
    for (const auto& q : kPoly) {
      // Screen y runs down: the arrow's y is measured upwards so that it turns with the tangent.
      const double x = q[0] * c - q[1] * sn, y = q[0] * sn + q[1] * c;
      poly.push_back(Point{int16_t(std::lround(s.v - y)), int16_t(std::lround(s.h + x))});
    }
  };
  build(angle, forwardArrow);
  build(angle + M_PI, reverseArrow);
}

void SliceToolSet::BeginDrag(int32_t marker) {
  if (marker == 0) RebuildArrows();
}

void SliceToolSet::ContextClick(Point mouse, int32_t marker) {
  if (!g_view.contextMenu) return;
  std::vector<std::string> items{"Single Feature"};
  if (marker == 2 || marker == 3) items.push_back(g_view.offsetItemText ? g_view.offsetItemText() : std::string());
  const int32_t item = g_view.contextMenu(mouse, kMarkerContextMenu, items, single ? 1 : 0);
  if (item == 1) {
    single = single ? 0 : 1;
    if (ProfilerMarkersEnabled()) Invalidate();
  } else if (item == 2 && (marker == 2 || marker == 3) && g_view.openOffsetDialog) {
    g_view.openOffsetDialog(marker == 2 ? kStartOffsetWindow : kEndOffsetWindow);
  }
}

void SliceToolSet::DoubleClick(int32_t marker) {
  if (marker != 2 && marker != 3) return;
  single = single ? 0 : 1;
  Invalidate();
}

// A negative path stores only the path and the single flag, leaving side and tools as they were.
// Otherwise the old tools go before four new ones come in, in number order. A path with fewer than
// two features starts as single feature.
void InitMarkerSet(SliceToolSet& set, int16_t path, const Point* pt, bool redraw) {
  set.path = path;
  set.single = ProfilerPathFeatureCount(path) < 2 ? 1 : 0;
  if (path < 0) return;
  set.side = 0;
  set.RemoveAllTools();
  static const int16_t kPictures[4] = {20, 22, 24, 26};
  for (int16_t i = 0; i < 4; ++i) {
    auto* m = new STool(i, kPictures[i], kPictures[i] + 1);
    m->path = path;
    m->SetPlaced(true);
    // The callback keeps no reference to this set; the offset shown during a drag is that of the
    // current set.
    if (i == 2) m->dragProc = [](Point p) { ShowMarkerOffset(kStartOffsetWindow, &p); };
    if (i == 3) m->dragProc = [](Point p) { ShowMarkerOffset(kEndOffsetWindow, &p); };
    set.AddTool(m);
  }
  set.RebuildArrows();
  if (pt) {
    int32_t out = 0;
    // Markers 0 and 1 must move first: they choose the features on which 2 and 3 are then
    // projected.
    for (int32_t i = 0; i < 4; ++i) set.MoveMarker(*pt, i, &out);
  } else if (redraw) {
    DrawMarkerSet(set, 11);
    DrawMarkerSet(set, 10);
  }
}

// ---- offsets and accessors ----

double GetMarkerOffset(const SliceToolSet& set, int32_t marker) {
  const STool* m = set.Marker(marker);
  if (!m || (marker != 2 && marker != 3)) return 0;
  const double len = FeatureLength(set.path, m->feature);
  const double b = set.side == 0 ? 1 - m->param : m->param;
  return marker == 2 ? -b * len : (b - 1) * len;
}

int32_t GetMarkerFeature(const SliceToolSet& set, int32_t marker) {
  const STool* m = set.Marker(marker);
  return m ? m->feature : -1;
}

double GetMarkerParam(const SliceToolSet& set, int32_t marker) {
  const STool* m = set.Marker(marker);
  return m ? m->param : -1;
}

void SetMarkerFeature(SliceToolSet& set, int32_t marker, int32_t feature) {
  if (STool* m = set.Marker(marker)) m->feature = feature;
}

void SetMarkerParam(SliceToolSet& set, int32_t marker, double param) {
  if (STool* m = set.Marker(marker)) {
    m->param = param;
    m->extMode = 0;
  }
}

void SetCurrentMarkerSetSource(SliceToolSet* (*current)()) { g_current = current; }
SliceToolSet* CurrentMarkerSet() { return g_current ? g_current() : nullptr; }

// Inverse of GetMarkerOffset. With length 10 and side 1, a start offset of 2.5 gives parameter
// -0.25, ahead of the feature. The value is not clamped, and a feature without length is refused
// because the offset is divided by it.
void SetMarkerOffsetFromDialog(int16_t window, double x) {
  SliceToolSet* set = CurrentMarkerSet();
  if (!set || (window != kStartOffsetWindow && window != kEndOffsetWindow)) return;
  const int32_t marker = window == kStartOffsetWindow ? 2 : 3;
  STool* m = set->Marker(marker);
  if (!m) return;
  const double len = FeatureLength(set->path, m->feature);
  if (len <= 0) return;
  const double b = window == kStartOffsetWindow ? -x / len : (len + x) / len;
  m->param = set->side == 1 ? b : 1 - b;
  m->extMode = 0;
  Invalidate();
}

// With a point, shows the offset the marker would have there without storing it, which serves a
// drag in progress. With null, the stored parameter is used.
void ShowMarkerOffset(int16_t window, const Point* pt) {
  if (!g_view.offsetDialogOpen || !g_view.offsetDialogOpen(window) || !g_view.showOffset) return;
  SliceToolSet* set = CurrentMarkerSet();
  if (!set || (window != kStartOffsetWindow && window != kEndOffsetWindow)) return;
  const int32_t marker = window == kStartOffsetWindow ? 2 : 3;
  const STool* m = set->Marker(marker);
  if (!m) return;
  double b = m->param;
  if (pt && !ProjectMarkerPoint(*set, marker, *pt, &b)) return;
  if (set->side == 0) b = 1 - b;
  const double len = FeatureLength(set->path, m->feature);
  g_view.showOffset(window, window == kStartOffsetWindow ? -b * len : (b - 1) * len);
}

// ---- arrows ----

namespace {
bool InPolygon(const std::vector<Point>& poly, Point p) {
  bool in = false;
  const size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[i].h, yi = poly[i].v, xj = poly[j].h, yj = poly[j].v;
    // The uneven comparison passes over horizontal edges, so the division never meets a zero
    // height, and a corner shared by two edges is not counted twice.
    if ((yi > p.v) != (yj > p.v) && p.h < (xj - xi) * (p.v - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}
}  // namespace

bool HitMarkerArrow(const SliceToolSet& set, Point pt, int32_t* which) {
  if (set.forwardArrow.size() >= 3 && InPolygon(set.forwardArrow, pt)) {
    if (which) *which = 0;
    return true;
  }
  if (set.reverseArrow.size() >= 3 && InPolygon(set.reverseArrow, pt)) {
    if (which) *which = 1;
    return true;
  }
  return false;
}

bool ClickMarkerArrow(SliceToolSet& set, Point pt) {
  int32_t which = -1;
  if (!HitMarkerArrow(set, pt, &which)) return false;
  // Arrow numbers and sides run opposite: arrow 0, forward, sets side 1. The offsets are measured
  // along the travel direction, so both dialogs are refreshed after the change.
  set.side = which == 0 ? 1 : 0;
  DrawMarkerSet(set, 11);
  DrawMarkerSet(set, 10);
  ShowMarkerOffset(kStartOffsetWindow, nullptr);
  ShowMarkerOffset(kEndOffsetWindow, nullptr);
  return true;
}

// Kind 11 refreshes the view and the profiles; kind 10 then draws the stretch, arrows and markers
// on top. Callers use them in that order.
void DrawMarkerSet(SliceToolSet& set, int32_t kind) {
  if (kind == 11) {
    Invalidate();
    if (g_view.redrawProfiles) g_view.redrawProfiles();
    return;
  }
  if (kind != 10) return;
  CPath stretch;
  if (stretch.open(2, -1) && ExtractMarkedPath(set, stretch) && g_view.drawStretch) g_view.drawStretch(stretch);
  stretch.close();
  set.RebuildArrows();
  if (g_view.drawArrow) {
    g_view.drawArrow(set.forwardArrow, set.side == 1);
    g_view.drawArrow(set.reverseArrow, set.side == 0);
  }
  set.DrawAllTools();
}

// ---- the marked stretch ----

bool ExtractMarkedPath(const SliceToolSet& set, CPath& out) {
  const STool* ms = set.Marker(2);
  const STool* me = set.Marker(3);
  if (!ms || !me || !PathValid(set.path) || !out.is_open()) return false;
  CPath& src = GetProfilerPath(set.path).path;
  CPath work;
  if (!work.open(2, -1) || !src.copy_to(work)) return false;
  const int32_t n = work.count();
  if (n == 0) return false;
  int32_t a = ms->feature, b = me->feature;
  double c = ms->param, d = me->param;
  // Reversing turns feature i into n - 1 - i and parameter t into 1 - t: of four features, feature
  // 0 at 0.25 becomes feature 3 at 0.75. From here on the code only deals with forward travel.
  if (set.side == 0) {
    CPath rev;
    if (!rev.open(2, -1) || !src.copy_reversed_to(rev)) return false;
    work.swap(rev);
    a = n - a - 1;
    b = n - b - 1;
    c = 1 - c;
    d = 1 - d;
  }
  a = std::clamp(a, 0, n - 1);
  b = std::clamp(b, 0, n - 1);
  CFeature fa, fb;
  work.get(a, fa);
  // A lone closed feature is made to begin at the start marker, and the end is brought into the
  // range above 0 up to 1. Start 0.75 and end 0.25 become 0 and 0.5. Coinciding markers give 1, a
  // full turn.
  if (n == 1 && fa.is_closed()) {
    fa.reseat_closed(std::clamp(c, 0.0, 1.0));
    d -= c;
    c = 0;
    while (d <= 0) d += 1;
    while (d > kExtHigh) d -= 1;
  }
  work.get(b, fb);
  if (n == 1) fb = fa;
  const uint8_t extS = ms->extMode, extE = me->extMode;
  // The start on a spline's continuation before the feature.
  if (c < kExtLow && IsSpline(fa)) {
    CFeature ext;
    if (ExtendSplineFeature(fa, true, extS, ext)) Write(out, Cut(ext, c + 1, true));
  }
  // The part of a spline beyond its ends is written separately as a continuation, so the cut on
  // the feature itself stops at 0 or 1. Other types keep their parameter unclamped.
  const double cf = IsSpline(fa) ? std::clamp(c, 0.0, 1.0) : c;
  const double df = IsSpline(fb) ? std::clamp(d, 0.0, 1.0) : d;
  // A lone open feature cannot be run around: with single feature off it is cut as with it on.
  const bool lone = n == 1 && !fa.is_closed();
  if ((set.single || lone) && a == b && d > c) {
    CFeature piece = Cut(fa, df, false);
    // The end is cut first, so the start has to be rescaled to the shortened piece: 0.25 to 0.5
    // leaves the start at 0.25 / 0.5 = 0.5. An end at 0 skips this, as it would divide by zero.
    if (std::fabs(d) <= 1e-7) {
      Write(out, piece);
    } else {
      const double cs = (IsSpline(fa) && d > 1) ? cf : cf / df;
      Write(out, Cut(piece, cs, true));
    }
  } else if (n == 1) {
    // On a closed feature, the whole turn is followed by the part up to the end marker: an end at
    // 0.25 gives one and a quarter turns, an end at 1 just one.
    Write(out, fa);
    if (std::fabs(d - 1) > 1e-7) Write(out, Cut(fa, df, false));
  } else {
    // Exact comparison with 1 here, and with 0 at the end marker, omits pieces of no length.
    if (c != 1) Write(out, Cut(fa, cf, true));
    auto copy = [&](int32_t from, int32_t to) {
      for (int32_t i = from; i <= to; ++i) {
        CFeature f;
        if (work.get(i, f)) Write(out, f);
      }
    };
    // When the end feature does not come after the start feature, the run passes the path's last
    // feature and goes on from the first. With five features, start 3 and end 1, features 4 and 0
    // are copied whole.
    if (a < b) {
      copy(a + 1, b - 1);
    } else {
      copy(a + 1, n - 1);
      copy(0, b - 1);
    }
    if (d != 0) Write(out, Cut(fb, df, false));
  }
  // Comes last to keep travel order. An end at 1.25 keeps the first quarter of the continuation.
  if (d > kExtHigh && IsSpline(fb)) {
    CFeature ext;
    if (ExtendSplineFeature(fb, false, extE, ext)) Write(out, Cut(ext, d - 1, false));
  }
  return true;
}
