// The solid queries of the internal interface: a face's B-spline copied for a module, an edge's
// curve in Bezier form, orientations and closed topologies, solid ids and work pieces, the swap
// of two solids, the stock at an operation, the unit factors and the modeller lock of a module
// that threads its own modeller work.
#include "plugins/internal/solid_queries.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/modules.h"
#include "platform/vecmat.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "services/folders.h"
#include "solids/bi/body_interface.h"
#include "solids/build/edge_splines.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/stock_bodies.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"

// Answers modules' questions about solids through C entry points that return a status code and
// write results through pointers the caller may often leave null. A face spline is copied from the
// modeller's form into one heap tree of faces, trims, loops and curves, which the info calls read
// in place and one free call takes down. Edge curves are converted afresh on each call and copied
// into the caller's arrays. Lengths from face splines pass through the part's unit scale. The lock
// calls share one table of entries, filled on first use.
static_assert(sizeof(QviSplineCurveFaceted) == 16);
// Modules read these structs by their binary layout, so sizes and offsets are pinned at compile
// time. A field added, reordered or resized stops the build here instead of shifting what a module
// reads.
static_assert(sizeof(QviSplineCurve) == 48 && sizeof(QviSplineCurve) == sizeof(SBiSplineCurve));
static_assert(sizeof(QviSplineLoop) == 24);
static_assert(sizeof(QviSplineTrimSurfs) == 16);
static_assert(sizeof(QviSplineFace) == 120);
static_assert(offsetof(QviSplineFace, knotCount1) == 12 && offsetof(QviSplineFace, controlCount2) == 24 &&
              offsetof(QviSplineFace, reserved32) == 32 && offsetof(QviSplineFace, reserved56) == 56 &&
              offsetof(QviSplineFace, knots1) == 80 && offsetof(QviSplineFace, knots2) == 88 &&
              offsetof(QviSplineFace, controls) == 96 && offsetof(QviSplineFace, trimCount) == 104 &&
              offsetof(QviSplineFace, trims) == 112);
static_assert(offsetof(QviSplineCurve, controlCount) == 16 && offsetof(QviSplineCurve, controls) == 24 &&
              offsetof(QviSplineCurve, knotCount) == 32 && offsetof(QviSplineCurve, knots) == 40);

namespace {

constexpr double kInchesPerMetre = 39.37007874;

bool ValidSolid(int32_t solid) { return IsValidGeo(GeoRef{solid, kGeoSolid}); }
// The face and spline queries refuse a number outside the table or a free slot only.
bool UsableSolid(int32_t solid) { return solid >= 1 && solid <= SolidCount() && GetSolidStatus(solid) != 1; }

// The modeller's entity is found from two keys, the body id of the solid and the entity id within
// it. The signed reference is reinterpreted as unsigned, so ids with the top bit set keep their
// bits.
CBiGeometry EntityOf(int32_t solid, int64_t ref) {
  return CBiGeometry(CBiEntity(GetSolidBiId(solid), CBiId(uint64_t(ref))));
}

// The modeller's progress and spin cursor off for one query, both put back on the way out.
class QuietModeller {
 public:
  // Each setter returns the previous setting, which is kept for the destructor. Being bound to
  // scope, the restore also happens on the early error returns of the queries.
  QuietModeller() : progress_(BiProgressSilent(1)), spin_(BiHookSpinCursorSet(nullptr)) {}
  ~QuietModeller() {
    BiHookSpinCursorSet(spin_);
    BiProgressSilent(progress_);
  }
  // A copy would run the destructor a second time and put the old settings back too early.
  QuietModeller(const QuietModeller&) = delete;
  QuietModeller& operator=(const QuietModeller&) = delete;

 private:
  int progress_;
  BiHookSpinCursor spin_;
};

// ---- The face spline copy ------------------------------------------------------------------------

double* NewDoubles(size_t n) { return new double[n == 0 ? 1 : n](); }

// The curve owns both arrays but not itself; the struct lies inside its loop's array.
void FreeCurve(QviSplineCurve& c) {
  delete[] c.controls;
  delete[] c.knots;
}

// The point, control and knot arrays must go before the arrays of structs that hold their
// pointers. One count serves both arrays, as CopySpline allocates them with the same length.
void FreeLoop(QviSplineLoop& l) {
  for (int32_t i = 0; i < l.count; ++i) {
    if (l.faceted) delete[] l.faceted[i].points;
    if (l.curves) FreeCurve(l.curves[i]);
  }
  delete[] l.faceted;
  delete[] l.curves;
}

// Takes the tree down from the leaves to the root, the reverse of how CopySpline builds it. The
// arrays must come from new[] and the root from new. Null inner arrays are tolerated, but s itself
// must not be null.
void FreeSpline(QviSplineFace* s) {
  delete[] s->knots1;
  delete[] s->knots2;
  delete[] s->controls;
  for (int32_t t = 0; t < s->trimCount && s->trims; ++t) {
    QviSplineTrimSurfs& trim = s->trims[t];
    for (int32_t l = 0; l < trim.count && trim.loops; ++l) FreeLoop(trim.loops[l]);
    delete[] trim.loops;
  }
  delete[] s->trims;
  delete s;
}

// A trim curve given as its points (u, v): the points, and the polyline as a B-spline of degree
// 1 with clamped knots at the points' running numbers.
void CopyTrimCurve(const std::vector<double>& uv, QviSplineCurveFaceted& faceted, QviSplineCurve& curve) {
  // The input alternates u and v, so n counts points, not doubles. An odd trailing value is
  // dropped: five values give n = 2 and four are copied.
  const int32_t n = int32_t(uv.size() / 2);
  faceted.count = n;
  faceted.points = NewDoubles(size_t(n) * 2);
  std::copy(uv.begin(), uv.begin() + 2 * n, faceted.points);
  curve.degree = 1;
  curve.controlCount = n;
  // Control points take four doubles each, (u, v, 0, 1): a flat point with weight 1. They stay in
  // the surface's parameters and take no unit scale.
  curve.controls = NewDoubles(size_t(n) * 4);
  for (int32_t i = 0; i < n; ++i) {
    double* c = curve.controls + 4 * i;
    c[0] = uv[size_t(2 * i)], c[1] = uv[size_t(2 * i + 1)], c[2] = 0, c[3] = 1;
  }
  // Degree 1 needs controls + 2 knots. Clamping k - 1 to 0..n - 1 doubles both ends: n = 4 gives
  // the six knots 0, 0, 1, 2, 3, 3. No points means no knots, which also keeps the clamp from
  // running with an upper bound of -1.
  curve.knotCount = n > 0 ? n + 2 : 0;
  curve.knots = NewDoubles(size_t(curve.knotCount));
  for (int32_t k = 0; k < curve.knotCount; ++k) curve.knots[k] = double(std::clamp(k - 1, 0, n - 1));
  // flag2 marks a polyline whose last point equals its first exactly, with no tolerance. The
  // points (0,0), (1,0), (1,1), (0,0) give 1. The test on n comes first, so an empty curve is not
  // indexed.
  curve.flag2 = n > 2 && uv[0] == uv[size_t(2 * n - 2)] && uv[1] == uv[size_t(2 * n - 1)] ? 1 : 0;
}

// Builds the copy a module keeps after the modeller's own spline is gone. The header holds three
// descriptors, two knot counts, two control counts and the flags, in that order. The caller owns
// the result and must release it through FreeSpline.
QviSplineFace* CopySpline(const SBiSplineFace& f) {
  auto* s = new QviSplineFace();
  s->descriptor[0] = f.header[0], s->descriptor[1] = f.header[1], s->descriptor[2] = f.header[2];
  s->knotCount1 = f.header[3], s->knotCount2 = f.header[4];
  s->controlCount1 = f.header[5], s->controlCount2 = f.header[6];
  s->flags = f.header[7];
  // Negative counts are taken as 0 for allocation, while the struct keeps the number as the header
  // gave it.
  const size_t n1 = size_t(std::max(0, s->knotCount1)), n2 = size_t(std::max(0, s->knotCount2));
  // Each array is one entry longer than its count and starts zeroed. The copies stop at the
  // shorter of count and source, so a short source leaves zeros at the end instead of reading past
  // it.
  s->knots1 = NewDoubles(n1 + 1);
  s->knots2 = NewDoubles(n2 + 1);
  std::copy(f.uKnots.begin(), f.uKnots.begin() + std::ptrdiff_t(std::min(n1, f.uKnots.size())), s->knots1);
  std::copy(f.vKnots.begin(), f.vKnots.begin() + std::ptrdiff_t(std::min(n2, f.vKnots.size())), s->knots2);
  const size_t points = size_t(std::max(0, s->controlCount1)) * size_t(std::max(0, s->controlCount2));
  s->controls = NewDoubles(4 * (points + 1));
  // Control positions come in metres and leave in part units: x = 0.05 becomes 50 in a millimetre
  // part and about 1.9685 in an inch part. The fourth value is no length and is copied unscaled,
  // as are the knots.
  const double toPart = MetersToPartScale();
  for (size_t i = 0; i < points && 4 * i + 3 < f.controls.size(); ++i) {
    for (int k = 0; k < 3; ++k) s->controls[4 * i + size_t(k)] = f.controls[4 * i + size_t(k)] * toPart;
    s->controls[4 * i + 3] = f.controls[4 * i + 3];
  }
  // The modeller gives one set of trim loops: one trim surface.
  s->trimCount = 1;
  s->trims = new QviSplineTrimSurfs[1]();
  QviSplineTrimSurfs& trim = s->trims[0];
  trim.count = int32_t(f.loops.size());
  trim.loops = new QviSplineLoop[f.loops.size()]();
  for (size_t l = 0; l < f.loops.size(); ++l) {
    QviSplineLoop& loop = trim.loops[l];
    const auto& curves = f.loops[l];
    loop.count = int32_t(curves.size());
    loop.faceted = new QviSplineCurveFaceted[curves.size()]();
    loop.curves = new QviSplineCurve[curves.size()]();
    for (size_t c = 0; c < curves.size(); ++c) CopyTrimCurve(curves[c], loop.faceted[c], loop.curves[c]);
  }
  return s;
}

// Shared bounds check of the loop and curve queries. A null spline, a missing array and an index
// out of range all come back as null, which the callers turn into -1.
const QviSplineLoop* LoopOf(const QviSplineFace* s, int32_t trim, int32_t loop) {
  if (!s || !s->trims || trim < 0 || trim >= s->trimCount) return nullptr;
  const QviSplineTrimSurfs& t = s->trims[trim];
  if (!t.loops || loop < 0 || loop >= t.count) return nullptr;
  return &t.loops[loop];
}

// ---- Edge curves ---------------------------------------------------------------------------------

// 0 with the spline; -1 invalid solid or no spline form, -2 no such edge.
int32_t EdgeSpline(int32_t solid, int64_t ref, int16_t cs, Geom::Spline& s) {
  if (!ValidSolid(solid)) return -1;
  const CBiEdge e{EntityOf(solid, ref).entity()};
  if (ref == 0 || !e.is()) return -2;
  return SplineFromEdge(e, GetSolidCS(solid), cs, s) ? 0 : -1;
}

// ---- The modeller lock module --------------------------------------------------------------------

struct LockEntries {
  // looked is kept apart from entry so that a failed lookup is remembered too. Without it a
  // missing module would be searched for again on every lock call.
  void* entry[4] = {};
  bool looked[4] = {};
  int32_t lookups = 0;
};
LockEntries& Lock() {
  static LockEntries entries;
  return entries;
}
// The order is fixed by the indices 0 to 3 that the four lock calls pass to LockEntry.
const char* const kLockEntryNames[4] = {"AcquirePSLock", "YieldPSLock", "IncPSThreadCount", "DecPSThreadCount"};

// The entry, looked up on its first use. The module is loaded by its full path in the program
// folder, so the current folder plays no part, and it stays loaded for the run.
void* LockEntry(int k) {
  // k must be 0 to 3; it is not checked. The slot is marked before the attempt, so each name is
  // tried once until ResetStationDynEntries clears the table, and a failure leaves its entry null.
  LockEntries& l = Lock();
  if (!l.looked[k]) {
    l.looked[k] = true;
    ++l.lookups;
    char folder[1024];
    if (qv_GetFolderPath(0, folder, int32_t(sizeof(folder))) == 0)
      if (ModuleRef m = LoadModuleIn(folder, "StationDyn.so")) l.entry[k] = FindModuleEntry(m, kLockEntryNames[k]);
  }
  return l.entry[k];
}

// A direction through the matrix's 3 x 3 part, its length kept.
TPt3d Turn(const trMatrix& m, const TPt3d& v) {
  const auto& a = m.m;
  return {a[0][0] * v.x + a[0][1] * v.y + a[0][2] * v.z, a[1][0] * v.x + a[1][1] * v.y + a[1][2] * v.z,
          a[2][0] * v.x + a[2][1] * v.y + a[2][2] * v.z};
}

// Diameters apply to lathe parts, unless the optional hook says their display is suppressed. A
// hook that is not installed counts as not suppressed.
bool DiameterShown() {
  if (!MachDefQuery::LathePart()) return false;
  const CSServiceHooks& h = GetCSServiceHooks();
  return !(h.diameterDisplaySuppressed && h.diameterDisplaySuppressed());
}

}  // namespace

double MetersToPartScale() { return PartUnitsInches() ? kInchesPerMetre : 1000.0; }

int32_t StationDynLookupCount() { return Lock().lookups; }
// Forgets the entries and the count, so the next lock call looks its name up again. The module
// itself is not unloaded here.
void ResetStationDynEntries() { Lock() = LockEntries{}; }

extern "C" {

// ---- Face splines --------------------------------------------------------------------------------

int32_t qvi_GetFaceSpline(int32_t solid, int64_t face, QviSplineFace** out) {
  // Declared first so that it covers the modeller calls below and is undone last, on every return.
  QuietModeller quiet;
  if (!UsableSolid(solid)) return -1;
  if (face == 0) return -2;
  const CBiFace f{EntityOf(solid, face).entity()};
  // A reference that is not a face of the body, and a face without a spline form, both end as -1;
  // a zero reference has its own code, -2.
  std::unique_ptr<SBiSplineFace> spline = f.is() ? f.spline_face() : nullptr;
  if (!spline) return -1;
  // On success the tree belongs to the caller, who hands it back through qvi_FreeFaceSpline. With
  // no out pointer nobody could free it, so it is dropped at once and the call still reports 0.
  QviSplineFace* copy = CopySpline(*spline);
  if (out) *out = copy;
  else FreeSpline(copy);
  return 0;
}

int32_t qvi_FreeFaceSpline(QviSplineFace* spline) {
  QuietModeller quiet;
  if (!spline) return -1;
  FreeSpline(spline);
  return 0;
}

// The three pointers handed out lead into the spline's own arrays, not to copies. They hold until
// qvi_FreeFaceSpline and must not be freed by themselves.
int32_t qvi_GetFaceSplineSurfInfo(QviSplineFace* s, int32_t* d1, int32_t* d2, int32_t* d3, int32_t* k1, int32_t* k2,
                                  int32_t* c1, int32_t* c2, double** knots1, double** knots2, double** controls,
                                  int32_t* trimCount) {
  if (!s) return -1;
  if (d1) *d1 = s->descriptor[0];
  if (d2) *d2 = s->descriptor[1];
  if (d3) *d3 = s->descriptor[2];
  if (k1) *k1 = s->knotCount1;
  if (k2) *k2 = s->knotCount2;
  if (c1) *c1 = s->controlCount1;
  if (c2) *c2 = s->controlCount2;
  if (knots1) *knots1 = s->knots1;
  if (knots2) *knots2 = s->knots2;
  if (controls) *controls = s->controls;
  if (trimCount) *trimCount = s->trimCount;
  return 0;
}

int32_t qvi_GetFaceSplineTrimSurfInfo(QviSplineFace* s, int32_t trim, int32_t* loopCount) {
  if (!s || !s->trims || trim < 0 || trim >= s->trimCount) return -1;
  if (loopCount) *loopCount = s->trims[trim].count;
  return 0;
}

int32_t qvi_GetFaceSplineTrimSurfLoopInfo(QviSplineFace* s, int32_t trim, int32_t loop, int32_t* curveCount) {
  const QviSplineLoop* l = LoopOf(s, trim, loop);
  if (!l) return -1;
  if (curveCount) *curveCount = l->count;
  return 0;
}

// The controls and knots are the spline's own memory, valid as long as it is. There are 4 *
// controlCount doubles behind controls and knotCount behind knots.
int32_t qvi_GetFaceSplineTrimSurfLoopCurveInfo(QviSplineFace* s, int32_t trim, int32_t loop, int32_t curve,
                                               int32_t* degree, int32_t* flag1, int32_t* flag2, int32_t* flag3,
                                               int32_t* controlCount, void** controls, int32_t* knotCount,
                                               void** knots) {
  const QviSplineLoop* l = LoopOf(s, trim, loop);
  if (!l || !l->curves || curve < 0 || curve >= l->count) return -1;
  const QviSplineCurve& c = l->curves[curve];
  if (degree) *degree = c.degree;
  if (flag1) *flag1 = c.flag1;
  if (flag2) *flag2 = c.flag2;
  if (flag3) *flag3 = c.flag3;
  if (controlCount) *controlCount = c.controlCount;
  if (controls) *controls = c.controls;
  if (knotCount) *knotCount = c.knotCount;
  if (knots) *knots = c.knots;
  return 0;
}

int32_t qvi_GetFaceSplineTrimSurfLoopCurvePoints(QviSplineFace* s, int32_t trim, int32_t loop, int32_t curve,
                                                 int32_t* count, void** points) {
  const QviSplineLoop* l = LoopOf(s, trim, loop);
  if (!l || !l->faceted || curve < 0 || curve >= l->count) return -1;
  // The count is in points of two doubles: a count of 4 means 8 doubles of u and v.
  if (count) *count = l->faceted[curve].count;
  if (points) *points = l->faceted[curve].points;
  return 0;
}

// ---- Edge curves ---------------------------------------------------------------------------------

int32_t qvi_GetEdgeCurve(int32_t solid, int64_t edge, int32_t* degree, int32_t* knotCount, int32_t* controlCount) {
  // Gives the sizes for the arrays of qvi_GetEdgeCurveData: knotCount entries for knots and for
  // multiplicities, and 4 * controlCount doubles for controls. Knots are counted once each, with
  // their repeats reported as multiplicities.
  QuietModeller quiet;
  Geom::Spline s;
  if (int32_t r = EdgeSpline(solid, edge, GetCurCS(), s)) return r;
  if (degree) *degree = s.degree();
  if (knotCount) *knotCount = s.k_count();
  if (controlCount) *controlCount = s.c_count();
  return 0;
}

int32_t qvi_GetEdgeCurveData(int32_t solid, int64_t edge, int32_t cs, int32_t* multiplicities, double* knots,
                             double* controls) {
  QuietModeller quiet;
  Geom::Spline s;
  // A cs of -1 stands for the current CS. The status of EdgeSpline is passed on unchanged, before
  // any output is written.
  if (int32_t r = EdgeSpline(solid, edge, cs == -1 ? GetCurCS() : int16_t(cs), s)) return r;
  const int32_t k = s.k_count();
  // Multiplicities are stored as doubles, so they are rounded before the end knots get their extra
  // one: stored 3, 3, 3 is reported as 4, 3, 4.
  for (int32_t i = 0; i < k; ++i) {
    if (knots) knots[i] = s.knot(i).value;
    // The modeller's clamped form holds the end knots once more than the Bezier form.
    if (multiplicities) multiplicities[i] = int32_t(std::lround(s.knot(i).mult)) + (i == 0 || i == k - 1 ? 1 : 0);
  }
  for (int32_t i = 0; i < s.c_count() && controls; ++i) {
    const Ctrl& c = s.ctrl(i);
    controls[4 * i] = c.x, controls[4 * i + 1] = c.y, controls[4 * i + 2] = c.z, controls[4 * i + 3] = c.w;
  }
  return 0;
}

// ---- Orientation and topology --------------------------------------------------------------------

int32_t qvi_GetFaceOrientation(int32_t solid, int64_t face, int32_t* out) {
  QuietModeller quiet;
  if (!UsableSolid(solid)) return -1;
  if (face == 0) return -2;
  const CBiFace f{EntityOf(solid, face).entity()};
  if (out) *out = f.orientation();
  return 0;
}

int32_t qvi_GetCutawayFaceOrientation(int32_t workPiece, int32_t mode, double* v) {
  if (!v) return 0;
  // Mode 0 ignores what v holds and writes +Z. In the other modes v is input as well as output.
  if (mode == 0) {
    v[0] = 0, v[1] = 0, v[2] = 1;
    return 0;
  }
  // Mode 1 takes the unit diagonal between +X and +Y; other non-zero modes take +Y.
  const TPt3d d = mode == 1 ? TPt3d{0.7071067811865476, 0.7071067811865476, 0} : TPt3d{0, 1, 0};
  // The standard front view's axes: right (1, 0, 0), up (0, 1, 0).
  const TPt3d right{1, 0, 0}, up{0, 1, 0};
  // The cross product of right and up, here (0, 0, 1), gives the view its third axis.
  const TPt3d z{right.y * up.z - right.z * up.y, right.z * up.x - right.x * up.z, right.x * up.y - right.y * up.x};
  trMatrix view;
  MatrixFromAxes(view, z, &right, nullptr);
  TPt3d t = Turn(view, d);
  TransformVecCS(t, WPStdCS(1, kStdXY), WPStdCS(workPiece, kStdXY));
  TPt3d n{d.y * t.z - d.z * t.y, d.z * t.x - d.x * t.z, d.x * t.y - d.y * t.x};
  const double len = n.length();
  n = len < 1e-15 ? TPt3d{1, 0, 0} : TPt3d{n.x / len, n.y / len, n.z / len};
  trMatrix r;
  RotationMatrix(r, n.z, d.x * t.x + d.y * t.y + d.z * t.z);
  const TPt3d out = Turn(r, TPt3d{v[0], v[1], v[2]});
  v[0] = out.x, v[1] = out.y, v[2] = out.z;
  return 0;
}

int32_t qvi_IsSolTopologyClosed(int32_t solid, int32_t* out) {
  if (!ValidSolid(solid)) return -1;
  // The answer is 1 until a topology of another type is met, so a body that yields no topology
  // reads as closed too. An invalid solid leaves out untouched.
  int32_t closed = 1;
  for (CBiTopology t = CBiBody(GetSolidBiId(solid)).first_topology(); t.is(); t = t.next())
    if (t.topology_type() != 1) {  // our solid region; sheets and wires are open
      closed = 0;
      break;
    }
  if (out) *out = closed;
  return 0;
}

// ---- Solids --------------------------------------------------------------------------------------

int32_t qvi_GetSolidID(int32_t solid, int32_t* out) {
  if (solid < 0 || solid > SolidCount()) return -1;
  // The body id is narrowed to its low 32 bits: 0x100000005 is handed out as 5.
  if (out) *out = int32_t(uint32_t(uint64_t(GetSolidBiId(solid))));
  return 0;
}

int32_t qvi_GetSolidWP(int32_t solid, int32_t* out) {
  // A live solid of type 1 to 4 answers with its own work piece if that number is within 1 to the
  // highest in use. Otherwise the work piece of the solid's CS is taken.
  int32_t wp = -1;
  const int32_t type = SolidTypeOf(solid);
  if (IsSolidLive(solid) && type >= 1 && type <= 4) {
    const int32_t w = GetSolidWorkpiece(solid);
    if (w >= 1 && w <= GetWPMaxID()) wp = w;
  }
  if (wp < 0) wp = GetCSWorkpiece(GetSolidCS(solid));
  if (out) *out = wp;
  return 0;
}

int32_t qvi_SwapSolidIds(int32_t a, int32_t b) {
  // Both solids are checked before the selection is touched, so a refused swap changes neither
  // selection nor undo. The undo state must be pushed before the records trade places.
  if (!ValidSolid(a) || !ValidSolid(b)) return -1;
  GetSolidSelectList().Clear(true);
  qv_AddSolSel(a, 0);
  qv_AddSolSel(b, 0);
  PushUndoState(28);
  return SwapSolidRecords(a, b);
}

// ---- Stock ---------------------------------------------------------------------------------------

int32_t qvi_GetStockBodyInfo(void*, int32_t workPiece, int32_t op, int32_t* outWorkPiece, double* matrix) {
  if (!outWorkPiece || !matrix) return -1;
  // Without a transfer matrix the result is the identity and from is set back to the work piece
  // asked for, so the caller reads 0, meaning no other work piece.
  int32_t from = workPiece;
  trMatrix m;
  if (!GetWPTransferMatrix(workPiece, int16_t(op), op <= 0, false, from, m)) {
    from = workPiece;
    GetIdentityMatrix(m);
  }
  *outWorkPiece = from == workPiece ? 0 : from;
  // The matrix goes out as 12 doubles, row by row: row 1, column 2 lands in matrix[6].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) matrix[4 * r + c] = m.m[r][c];
  return 0;
}

int32_t qvi_DestroyStockProfilePoints(void** record) {
  // The caller's pointer is cleared after the release, so a second call with it returns -1 instead
  // of freeing the block twice.
  if (!record || !*record) return -1;
  std::free(*record);  // one malloc block, as qvi_GetStockProfilePoints hands it out
  *record = nullptr;
  return 0;
}

int32_t qvi_MakeStockBodyFromProfile(int32_t workPiece, int32_t* solid) {
  return StockBodyFromProfile(workPiece, solid);
}

// ---- Modeller lock -------------------------------------------------------------------------------

void* qvi_AcquirePSLock(void) {
  // Null comes back when the module or its entry could not be found, so the caller cannot tell
  // that from a null returned by the entry itself.
  auto f = reinterpret_cast<void* (*)()>(LockEntry(0));
  return f ? f() : nullptr;
}
void* qvi_YieldPSLock(void* lock) {
  auto f = reinterpret_cast<void* (*)(void*)>(LockEntry(1));
  return f ? f(lock) : nullptr;
}
void* qvi_IncPSThreadCount(void) {
  auto f = reinterpret_cast<void* (*)()>(LockEntry(2));
  return f ? f() : nullptr;
}
void* qvi_DecPSThreadCount(void) {
  auto f = reinterpret_cast<void* (*)()>(LockEntry(3));
  return f ? f() : nullptr;
}

// ---- Unit factors --------------------------------------------------------------------------------

double qvi_MetersToPartScale(void) { return MetersToPartScale(); }
// The reciprocal of MetersToPartScale: 1 inch gives about 0.0254, 1 millimetre 0.001.
double qvi_PartToMetersScale(void) { return PartUnitsInches() ? 1 / kInchesPerMetre : 1 / 1000.0; }
// While diameters are shown a radius of 10 becomes 20, and the factor below turns it back;
// otherwise both factors are 1.
double qvi_RadToDiaScale(void) { return DiameterShown() ? 2.0 : 1.0; }
double qvi_DiaToRadScale(void) { return DiameterShown() ? 0.5 : 1.0; }

}  // extern "C"
