/*
 * Turns a surfacing job into parallel cutting planes and traces the tool path on each one.
 * PlanCutPlanes projects the working box onto the plane normal and steps offsets across it, evenly
 * or through AdaptiveSpacing. RunPlaneBatches takes those offsets in groups: it opens a cut list
 * per plane, fills the lists from faces, floor and gaps, then traces them all into the same
 * VSPathSet. RunSinglePlane does this for one given point, without interval trees. A non-zero
 * status stops the remaining work and goes back to the caller, and cut lists are closed on the way
 * out.
 */
#include "toolpaths/surfacepasses/cut_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "services/log.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/interval_tree.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

namespace {

constexpr double kTiny = 1e-10;

// The slot order is fixed here: drive, stock, fixture, check. It differs from the face class
// numbers used in FillByClass, so a class cannot serve as an index.
VSToleranceSet TolerancesOf(const VSJob& job) {
  VSToleranceSet t;
  t.tol[0] = job.driveTolerance;
  t.tol[1] = job.stockTolerance;
  t.tol[2] = job.fixtureTolerance;
  t.tol[3] = job.checkTolerance;
  return t;
}

// Modes 5 and 10 get a height far below any normal part, so the floor does not limit their cuts.
// Other modes use the floor level raised by the plain corner radius, without allowance.
double FloorHeight(const VSJob& job) {
  return job.mode == 5 || job.mode == 10 ? -1000000.0 : job.floorLevel + job.cornerRadius;
}

int32_t SamplesFor(double tol, double r) {
  // A tolerance as large as the radius takes the minimum at once. This also covers a zero radius,
  // and keeps the acos argument below above 0.6.
  if (tol >= r) return 4;
  // Finer tolerance or larger radius gives more samples. With tol 0.01 and r 5, acos(0.9992) is
  // about 0.04, 3.14159 / 0.08 is about 39.3, rounded up to 40, plus one gives 41.
  return std::max(4, int32_t(std::ceil(3.14159 / (2 * std::acos(1 - 0.4 * tol / r)))) + 1);
}

// The first entry with this id decides, and only class 1 counts. An id that is not in the list is
// not selected.
bool Selected(const SurfaceModel& faces, int32_t id) {
  for (int32_t i = 0; i < faces.partList.count; ++i)
    if (int32_t(faces.partList[i].face) == id) return faces.partList[i].faceClass == 1;
  return false;
}

double AngleNear(double a, double b) { return std::fabs(a - b) <= 5e-5; }

TPt3d Scaled(const TPt3d& n, double o) { return TPt3d{n.x * o, n.y * o, 0}; }

VSBox FaceBox(const FaceEntry& f) {
  VSBox b;
  b.maxX = f.maxX, b.maxY = f.maxY, b.minX = f.minX, b.minY = f.minY;
  return b;
}

VSBox BoxOf(const CBox3d& c) {
  VSBox b;
  b.maxX = c.max.x, b.maxY = c.max.y, b.minX = c.min.x, b.minY = c.min.y;
  return b;
}

// Boxes that only share an edge overlap. A default VSBox, whose maxima lie below its minima,
// overlaps nothing.
bool Overlap(const VSBox& a, const VSBox& b) {
  return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// The floor flags and offsets of a mode.
struct FloorOffsets {
  bool floor = false, second = false;
  double base = 0, secondOffset = 0;
};
FloorOffsets FloorOffsetsOf(const VSJob& job) {
  FloorOffsets f;
  const double tenth = 0.1 * std::max(job.driveTolerance, job.checkTolerance);
  // The base is measured from the bare faces and uses the larger allowance, so FillByClass must
  // subtract each class's own allowance. With tolerances 0.01 and 0.02 and allowances 0.5 and 0.3,
  // tenth is 0.002 and base is 0.502.
  const double base = tenth + std::max(job.checkAllowance, job.driveAllowance);
  if (job.mode == 4 || job.mode == 5 || job.mode == 10) f.floor = true, f.base = base;
  if (job.mode == 6) f.floor = f.second = true, f.base = base, f.secondOffset = tenth;
  return f;
}

// Rewrites all the class-dependent fields of the request and leaves the plane fields alone, so one
// request can be reused from face to face. The flags and offsets are cleared first, otherwise a
// class without a floor would inherit them from the face before.
void FillByClass(const VSJob& job, int32_t cls, VSCutRequest& r) {
  const FloorOffsets fo = FloorOffsetsOf(job);
  double allowance = 0, tol = job.driveTolerance;
  r.faceClass = cls;
  r.floorFlag = r.secondFlag = 0;
  r.floorOffset = r.secondOffset = 0;
  switch (cls) {
    case 1: allowance = job.driveAllowance, tol = job.driveTolerance; break;
    case 2: allowance = job.checkAllowance, tol = job.checkTolerance; break;
    case 3: allowance = 0, tol = job.stockTolerance; break;
    // Class 5 is handed on as class 2 but keeps its fixture allowance and tolerance. The floor
    // test below looks at cls, not r.faceClass, so class 5 gets no floor flags.
    case 5: allowance = job.fixtureAllowance, tol = job.fixtureTolerance, r.faceClass = 2; break;
    default: break;
  }
  r.cutterRadius = job.toolRadius + allowance;
  r.cornerRadius = job.cornerRadius + allowance;
  // The allowance cancels out here: radius 5, corner 1 and allowance 0.5 give 5.5, 1.5 and a
  // difference of 4.
  r.radiusDiff = r.cutterRadius - r.cornerRadius;
  r.tolerance = tol;
  if (cls == 1 || cls == 2) {
    // Allowance plus offset comes to the same base for both classes. With base 0.502, an allowance
    // of 0.5 leaves 0.002 and one of 0.3 leaves 0.202.
    if (fo.floor) r.floorFlag = 1, r.floorOffset = fo.base - allowance;
    if (fo.second) r.secondFlag = 1, r.secondOffset = fo.secondOffset;
  }
}

// Owns the open cut lists of one batch. The open count must be raised right after each
// OpenCutList, because Close touches only that many. Close resets the count, so the destructor
// does not close them a second time, and an early return still releases them.
struct Batch {
  VSCutList lists[kCutSlotCount];
  int32_t open = 0;
  void Close() {
    for (int32_t i = 0; i < open; ++i) CloseCutList(&lists[i]);
    open = 0;
  }
  ~Batch() { Close(); }
};

// Owns the interval trees for the whole run. Only the first n are freed, so n has to follow each
// successful creation; a tree whose subdivision then fails is already counted and gets freed.
struct Trees {
  IntervalNode* t[kCutSlotCount] = {};
  int32_t n = 0;
  ~Trees() {
    for (int32_t i = 0; i < n; ++i) FreeIntervalTree(t[i]);
  }
};

// The progress callbacks are optional. Each Push needs its Pop on every path, error paths
// included.
void Push(SurfacePushProc push, double f) {
  if (push) push(f);
}
void Pop(SurfacePopProc pop) {
  if (pop) pop();
}

}  // namespace

TPt3d PlaneNormalOfAngle(double degrees) {
  double a = degrees + 90;
  // One turn is taken off at most, which is enough for angles from 0 to 360. Angle 0 becomes 90
  // and gives the normal (0, 1, 0).
  if (a > 360) a -= 360;
  const double r = a * M_PI / 180;
  return TPt3d{std::cos(r), std::sin(r), 0};
}

// A quarter turn to the left of the normal. At cut angle 0 the normal is (0, 1, 0) and the
// direction (-1, 0, 0), so positions u grow towards negative x.
TPt3d LineDirectionOf(const TPt3d& n) { return TPt3d{-n.y, n.x, 0}; }

VSBox JobAreaBox(const VSJob& job) {
  VSBox b;
  b.maxX = job.boxMaxX, b.maxY = job.boxMaxY, b.minX = job.boxMinX, b.minY = job.boxMinY;
  return b;
}

VSBox GetFaceListBox(const VSJob& job, const SurfaceModel& faces) {
  if (job.limitToBox) return JobAreaBox(job);
  // Without the area box the union starts inverted, so the first face sets all four sides. With no
  // faces either, it stays inverted.
  VSBox b = job.extendByBox ? JobAreaBox(job) : VSBox{};
  for (int32_t i = 0; i < faces.partList.count; ++i) {
    const FaceEntry& f = faces.partList[i];
    b.maxX = std::max(b.maxX, f.maxX), b.maxY = std::max(b.maxY, f.maxY);
    b.minX = std::min(b.minX, f.minX), b.minY = std::min(b.minY, f.minY);
  }
  return b;
}

void PlanCutPlanes(const VSJob& job, const SurfaceModel& faces, VSPlaneList& planes, TessellationSet& tessel) {
  const VSBox b = GetFaceListBox(job, faces);
  const double a = job.cutAngle;
  const TPt3d n = PlaneNormalOfAngle(a);
  double lo, hi;
  // At the four right angles the offsets are read straight from the box sides, which keeps cosine
  // rounding out of them. At 90 degrees the normal is (-1, 0, 0), so offsets are negated x values
  // and the sides change places.
  if (AngleNear(a, 0) || AngleNear(a, 360)) lo = b.minY, hi = b.maxY;
  else if (AngleNear(a, 180)) lo = -b.maxY, hi = -b.minY;
  else if (AngleNear(a, 90)) lo = -b.maxX, hi = -b.minX;
  else if (AngleNear(a, 270)) lo = b.minX, hi = b.maxX;
  else {
    // For a slanted normal the extremes lie at box corners. At 45 degrees a box from 0 to 10 both
    // ways gives offsets from about -7.07 to 7.07.
    const double xs[2] = {b.minX, b.maxX}, ys[2] = {b.minY, b.maxY};
    lo = 3.4e38, hi = -3.4e38;
    for (double x : xs)
      for (double y : ys) lo = std::min(lo, n.x * x + n.y * y), hi = std::max(hi, n.x * x + n.y * y);
  }
  const double s = job.passSpacing;
  planes.clear();
  // Written as a negated comparison so that NaN is caught as well as zero and negative values.
  if (!(s > 0) || !std::isfinite(s)) {
    KvLogInfo("surfacing stepover %g cannot step the planes: one plane at %g", s, lo);
    planes.push_back(lo);
    return;
  }
  if (job.spacingByRule) {
    PlanAdaptivePlanes(job.toolRadius, n, lo, hi, s, faces, tessel, planes);
    return;
  }
  // The small margin keeps a plane at hi when the summed steps land a hair above it. Otherwise no
  // plane is added at hi: from 0 to 10 with step 4 the offsets are 0, 4 and 8.
  for (double o = lo; o < hi + 1e-10; o += s) planes.push_back(o);
}

AdaptiveSpacing::AdaptiveSpacing(double R, const TPt3d& n, double lo, double hi, double s)
    : radius_(R), lo_(lo), hi_(hi), step_(s), normal_(n) {
  // Leaves m_ at 0, which Add and Planes both test before they touch f_.
  if (!(s > 0) || !std::isfinite(s)) return;
  // About 90 samples per stepover: a range of 10 with step 2 gives 450. A range shorter than a
  // ninetieth of the step still gets one sample.
  m_ = int32_t(std::floor((hi - lo) * 90 / s));
  if (m_ <= 0) m_ = 1;
  // A factor of 1 means the full stepover, and it stays so wherever no triangle is added.
  f_.assign(size_t(m_), 1.0);
}

// Lowers the factor of the samples under one triangle. Only the minimum is kept, so the order in
// which triangles are added does not matter.
void AdaptiveSpacing::Add(const double* const corners[3], const double* const normals[3]) {
  if (m_ == 0) return;
  const TPt3d& n = normal_;
  const double R = radius_, range = hi_ - lo_;
  TPt3d sum{0, 0, 0};
  double pmin = 3.4e38, pmax = -3.4e38;
  for (int32_t c = 0; c < 3; ++c) {
    const double* p = corners[c];
    const double* nn = normals[c];
    sum = sum + TPt3d{nn[0], nn[1], nn[2]};
    // Each corner is moved out along its own normal by the cutter radius before projection, so the
    // range marks where the tool stands, not where the face lies.
    const double proj = (p[0] + R * nn[0]) * n.x + (p[1] + R * nn[1]) * n.y + (p[2] + R * nn[2]) * n.z;
    pmin = std::min(pmin, proj), pmax = std::max(pmax, proj);
  }
  const double len = std::sqrt(Dot(sum, sum));
  // Corner normals that cancel out have no mean direction; the x axis stands in and avoids a
  // division by zero.
  const TPt3d normal = len < 1e-15 ? TPt3d{1, 0, 0} : sum * (1 / len);
  const double c = Dot(n, normal);
  // This is the sine of the angle between the plane normal and the face normal. A level face gives
  // 1 and the full step; a face tilted 60 degrees towards the plane normal gives c = 0.866 and a
  // factor of 0.5. A tilt along the cutting direction leaves the factor at 1. The max guards the
  // root against rounding below zero.
  const double kf = std::sqrt(std::max(0.0, 1 - c * c));
  int32_t i0 = 0, i1 = m_ - 1;
  // Over a nearly zero range the division is skipped and the triangle applies to all samples.
  // Otherwise floor and ceil widen the span outwards, and the clamp keeps the indices inside f_.
  if (std::fabs(range) > 5e-5) {
    i0 = std::clamp(int32_t(std::floor((pmin - lo_) / range * (m_ - 1))), 0, m_ - 1);
    i1 = std::clamp(int32_t(std::ceil((pmax - lo_) / range * (m_ - 1))), 0, m_ - 1);
  }
  for (int32_t i = i0; i <= i1; ++i) f_[size_t(i)] = std::min(f_[size_t(i)], kf);
}

// Walks the samples with L as the furthest offset the next plane may have. Each sample can only
// pull L in; once the walk passes L, a plane is set at that sample and L starts again one full
// step on.
void AdaptiveSpacing::Planes(VSPlaneList& planes) const {
  planes.clear();
  planes.push_back(lo_);
  if (m_ == 0) return;
  const double s = step_, range = hi_ - lo_;
  double p = lo_, L = lo_ + s;
  // The samples span lo to hi inclusive, hence m_ - 1 gaps. A single sample has no gap, and the
  // list then holds lo alone.
  const double step = m_ > 1 ? range / (m_ - 1) : 0;
  for (int32_t i = 0; i < m_; ++i) {
    // With lo 0 and step 1, a factor of 0.2 at 0.5 pulls L from 1 to 0.7, so the next plane comes
    // at the first sample beyond 0.7.
    L = std::min(L, p + s * f_[size_t(i)]);
    if (L < p) {
      planes.push_back(p);
      L = p + s;
    }
    p += step;
  }
}

void PlanAdaptivePlanes(double R, const TPt3d& n, double lo, double hi, double s, const SurfaceModel& faces,
                        TessellationSet& tessel, VSPlaneList& planes) {
  planes.clear();
  if (!(s > 0) || !std::isfinite(s)) {
    KvLogInfo("surfacing stepover %g cannot step the planes: one plane at %g", s, lo);
    planes.push_back(lo);
    return;
  }
  AdaptiveSpacing spacing(R, n, lo, hi, s);
  for (int32_t t = 0; t < tessel.count(); ++t) {
    SBiTesselEntry* chain = tessel[t];
    SBiTesselEntry* e8 = BiFindTesselEntry(chain, kBiEntryModuleData);
    SBiTesselEntry* e6 = BiFindTesselEntry(chain, kBiEntryVertices);
    // A chain needs both its triangle indices and its vertices; one that lacks either adds nothing
    // and leaves the spacing unchanged.
    if (!e8 || !e6 || !e8->payload || !e6->payload) continue;
    const auto* md = static_cast<const SBiEntryModuleData*>(e8->payload);
    const auto* vx = static_cast<const SBiEntryVertices*>(e6->payload);
    // The drop-cutter module names no face in its data (0): the chain then belongs to the face
    // the set holds it for.
    const int32_t own = t < faces.partList.count ? int32_t(faces.partList[t].face) : 0;
    const int32_t chainFace = md->entity ? md->entity : own;
    if (!Selected(faces, chainFace)) continue;
    for (int32_t k = 0; k < md->triangleCount; ++k) {
      // Triangles may name their own face, and 0 means the chain's face. Those on faces outside
      // class 1 do not tighten the spacing.
      if (md->faces && !Selected(faces, md->faces[k] ? md->faces[k] : chainFace)) continue;
      const double* corners[3];
      const double* normals[3];
      for (int32_t c = 0; c < 3; ++c) {
        const int32_t v = md->triangles[3 * k + c];
        corners[c] = vx->positions + 3 * v;
        normals[c] = vx->normals + 3 * v;
      }
      spacing.Add(corners, normals);
    }
  }
  spacing.Planes(planes);
}

// Sized for the larger of the drive and fixture radii, both at drive tolerance, so one count
// serves all face classes. The increment to odd comes last: 4 becomes 5, and a count raised to 20
// becomes 21.
int32_t CutSampleCount(const VSJob& job, bool raiseForCurves) {
  int32_t count = std::max(SamplesFor(job.driveTolerance, job.toolRadius + job.driveAllowance),
                           SamplesFor(job.driveTolerance, job.toolRadius + job.fixtureAllowance));
  if (raiseForCurves && count < 20) count = 20;
  if (count % 2 == 0) ++count;
  return count;
}

void FillFaceRequest(const VSJob& job, int32_t faceClass, VSCutRequest& r) { FillByClass(job, faceClass, r); }

// Clips the line against the x sides, then the y sides, and keeps the common part. For a box 0 to
// 10 by 0 to 5, P = (0, 2) and d = (-1, 0), x gives -10 to 0 and y, being parallel and inside,
// changes nothing.
void RangeOnPlaneLine(const VSBox& b, const TPt3d& P, const TPt3d& d, double* lo, double* hi) {
  double l = -3.4e38, h = 3.4e38;
  auto slab = [&](double p, double dd, double mn, double mx) {
    if (std::fabs(dd) <= kTiny) {
      if (p < mn - kTiny || p > mx + kTiny) l = 1, h = 0;  // misses: lo above hi
      return;
    }
    double a = (mn - p) / dd, c = (mx - p) / dd;
    // A negative direction component meets the far side first, so the two crossings are put in
    // order.
    if (a > c) std::swap(a, c);
    l = std::max(l, a), h = std::min(h, c);
  };
  slab(P.x, d.x, b.minX, b.maxX);
  if (!(l > h)) slab(P.y, d.y, b.minY, b.maxY);
  *lo = l, *hi = h;
}

// Tests the strip between the line through P and the same line moved by w along n. The box is
// beyond when all its corners lie on one outer side; touching does not count. With w = 4.5, a box
// reaching from 5 to 8 along n is beyond.
bool BoxBeyondLine(const VSBox& b, const TPt3d& P, double w, const TPt3d& n) {
  double g = 3.4e38, a = -3.4e38;
  const double xs[2] = {b.minX, b.maxX}, ys[2] = {b.minY, b.maxY};
  for (double x : xs)
    for (double y : ys) {
      const double s = (x - P.x) * n.x + (y - P.y) * n.y;
      g = std::min(g, s), a = std::max(a, s);
    }
  // A negative w puts the strip on the other side of P, so the limits swap roles. With w = 0 the
  // strip is just the line.
  if (w > 0) return a < -kTiny || g - w > kTiny;
  return a - w < -kTiny || g > kTiny;
}

bool FaceBoxOutside(const FaceEntry& face, const TPt3d& P, double w, const TPt3d& n, const VSBox* area) {
  // When an area box is given it alone decides, and the plane's position is not looked at.
  if (area) return !Overlap(FaceBox(face), *area);
  return BoxBeyondLine(FaceBox(face), P, w, n);
}

bool AllBoxesBeyondLine(const TPt3d& P, double w, const TPt3d& n, const BoxList& boxes) {
  // An empty list means no boundary was set, so the caller must not skip its faces.
  if (boxes.IsEmpty()) return false;
  for (const CBox3d& c : boxes.boxes)
    if (!BoxBeyondLine(BoxOf(c), P, w, n)) return false;
  return true;
}

VSBox BoxOfTwoPoints(const TPt3d& a, const TPt3d& b) {
  VSBox box;
  box.maxX = std::max(a.x, b.x), box.minX = std::min(a.x, b.x);
  box.maxY = std::max(a.y, b.y), box.minY = std::min(a.y, b.y);
  // A pair level in y gets a sliver of height, so the box is not flat in that direction.
  if (box.maxY - box.minY < 1e-10) box.maxY += 1e-10, box.minY -= 1e-10;
  return box;
}

int16_t AddBoundaryCut(VSCutList* list, const TPt3d& P, const TPt3d& d, const TPt3d& s, const TPt3d& e,
                       double floor, double h, uint32_t attr, const VSToleranceSet& tol) {
  // Divides by the x component unless it is near zero, since a line along y would divide by zero.
  auto along = [&](const TPt3d& p) { return std::fabs(d.x) <= kTiny ? (p.y - P.y) / d.y : (p.x - P.x) / d.x; };
  VSCut c{};
  c.face = -3;
  c.attr = attr;
  c.u0 = along(s), c.z0 = s.z + h, c.u1 = along(e), c.z1 = e.z + h;
  const double du = c.u1 - c.u0, dz = c.z1 - c.z0, len = std::hypot(du, dz);
  double nu = 0, nz = 1;
  if (len >= 1e-15) {
    // The normal is the segment direction turned a quarter turn, then flipped if it points down.
    // For du = 3 and dz = 4 it is (-0.8, 0.6). A segment without length keeps the upright normal
    // set above.
    nu = -dz / len, nz = du / len;
    if (nz < 0) nu = -nu, nz = -nz;
  }
  c.n0[0] = c.n1[0] = float(nu);
  c.n0[1] = c.n1[1] = float(nz);
  return AddCuts(list, 1, &c, floor, nullptr, tol);
}

// The attribute follows GetSurfaceMode rather than an argument, so the global mode has to match
// the job being run. RunSinglePlane passes a null tree.
int16_t AddFloorCut(VSCutList* list, double lo, double hi, double height, const VSToleranceSet& tol,
                    IntervalNode* tree) {
  VSCut c{};
  c.face = -1;
  c.attr = GetSurfaceMode() == 4 ? 512 : 256;
  c.u0 = lo, c.z0 = height, c.u1 = hi, c.z1 = height;
  c.n0[1] = c.n1[1] = 1;
  return AddCutsIndexed(list, 1, &c, height, nullptr, tol, tree);
}

int16_t AddGapCuts(VSCutList* list, const BoxList& boxes, const TPt3d& P, const TPt3d& d, double lo, double hi,
                   const VSToleranceSet& tol, IntervalNode* tree) {
  if (GetSurfaceMode() != 4 || lo > hi) return 0;
  std::vector<std::pair<double, double>> covered;
  for (const CBox3d& c : boxes.boxes) {
    double a, b;
    RangeOnPlaneLine(BoxOf(c), P, d, &a, &b);
    // Drops boxes the line misses and those it only touches at a point.
    if (a < b) covered.emplace_back(a, b);
  }
  // The walk below relies on ascending starts. For 0 to 10 with covered stretches 2 to 4, 3 to 6
  // and 8 to 12, it leaves the gaps 0 to 2 and 6 to 8.
  std::sort(covered.begin(), covered.end());
  std::vector<VSCut> cuts;
  auto gap = [&](double a, double b) {
    VSCut c{};
    c.face = -4;
    c.attr = 512;
    c.u0 = a, c.z0 = 100000, c.u1 = b, c.z1 = 100000;
    c.n0[1] = c.n1[1] = 1;
    cuts.push_back(c);
  };
  double at = lo;
  for (const auto& [a, b] : covered) {
    // A box may start beyond hi, so the gap is cut off there.
    if (a > at) gap(at, std::min(a, hi));
    at = std::max(at, b);  // a box inside an earlier one does not move the walk back
    if (at >= hi) break;
  }
  if (at < hi) gap(at, hi);
  return AddCutsIndexed(list, int32_t(cuts.size()), cuts.data(), -1000000, nullptr, tol, tree);
}

int16_t RunCutPlanes(const VSJob& job, const SurfaceModel& faces, VSPathSet* set, TessellationSet& tessel,
                     const VSPlaneList& planes, int32_t curveFlag, int32_t axisFlag, SurfaceStopProc stop,
                     SurfacePushProc push, SurfacePopProc pop) {
  // The offsets must have been planned for the same cut angle, because the normal is derived from
  // it again here.
  return RunPlaneBatches(job, faces, set, tessel, planes, curveFlag, axisFlag, stop, push, pop,
                         PlaneNormalOfAngle(job.cutAngle));
}

int16_t RunPlaneBatches(const VSJob& job, const SurfaceModel& faces, VSPathSet* set, TessellationSet& tessel,
                        const VSPlaneList& planes, int32_t curveFlag, int32_t axisFlag, SurfaceStopProc stop,
                        SurfacePushProc push, SurfacePopProc pop, const TPt3d& n) {
  const int32_t N = int32_t(planes.size());
  if (N == 0) return 0;
  const TPt3d d = LineDirectionOf(n);
  VSCutRun run;
  run.cornerRadius = job.cornerRadius;
  Trees trees;
  const int32_t b = std::min(kCutSlotCount, N);
  for (int32_t i = 0; i < b; ++i) {
    // Trees are built once and reset for each batch; failure to build one ends the run before any
    // list is opened.
    if (NewIntervalNode(&trees.t[i], 0, 0) != 0) return -5262;
    trees.n = i + 1;
    if (SubdivideIntervalNode(trees.t[i], 8) != 0) return -5262;
  }
  const VSBox faceBox = GetFaceListBox(job, faces);
  const VSBox area = JobAreaBox(job);
  const VSToleranceSet tol = TolerancesOf(job);
  const double F = FloorHeight(job);
  const bool ball = job.toolShape == 0;
  const bool boxes = !faces.boxList.IsEmpty();
  // Shared by all batches and faces: the plane fields are set per batch and the class fields per
  // face.
  VSCutRequest req{};
  req.sampleCount = CutSampleCount(job, curveFlag != 0);
  req.planeNormal[0] = n.x, req.planeNormal[1] = n.y;
  req.curveFlag = curveFlag;
  req.axisFlag = axisFlag;
  req.constantSpacing = job.spacingByRule ? 0 : 1;
  int16_t status = 0;
  for (int32_t g = 0; g < N;) {
    const int32_t bs = std::min(b, N - g);
    // Checked before the two pushes, so this return has nothing to pop.
    if (stop && stop()) return -5256;
    Push(push, 1.0 / (N - g));
    Push(push, 0.5);
    Batch batch;
    double clips[2 * kCutSlotCount], faceRange[2 * kCutSlotCount];
    for (int32_t i = 0; i < bs; ++i) {
      const TPt3d P = Scaled(n, planes[size_t(g + i)]);
      const double pp[3] = {P.x, P.y, 0}, dd[3] = {d.x, d.y, 0};
      OpenCutList(&batch.lists[i], pp, dd, curveFlag, axisFlag);
      batch.open = i + 1;
      RangeOnPlaneLine(area, P, d, &clips[2 * i], &clips[2 * i + 1]);
      RangeOnPlaneLine(faceBox, P, d, &faceRange[2 * i], &faceRange[2 * i + 1]);
      // The tree spans the stretch where the line crosses the face box, which differs from plane
      // to plane on slanted cuts.
      ResetIntervalTree(trees.t[i], faceRange[2 * i], faceRange[2 * i + 1]);
    }
    const TPt3d P0 = Scaled(n, planes[size_t(g)]);
    req.planePoint[0] = P0.x, req.planePoint[1] = P0.y, req.planePoint[2] = 0;
    req.planeCount = bs;
    double spacings[kCutSlotCount] = {};
    double band = 0;
    if (bs > 1) {
      if (req.constantSpacing) {
        // Even spacing needs just the first gap, and planes[1] exists because a batch of two or
        // more implies it.
        spacings[0] = planes[1] - planes[0];
        band = (bs - 1) * spacings[0];
      } else {
        // These are distances from the first plane of the batch, not between neighbours: offsets
        // 0, 1.5 and 2 give 1.5 and 2.
        for (int32_t i = 1; i < bs; ++i) spacings[i - 1] = planes[size_t(g + i)] - planes[size_t(g)];
        band = planes[size_t(g + bs - 1)] - planes[size_t(g)];
      }
      req.spacings = spacings;
    } else {
      req.spacings = nullptr;
    }
    // The band covers the whole batch, so faces are skipped only if no boundary box reaches any of
    // its planes. Floor and gap cuts are still added afterwards.
    if (!AllBoxesBeyondLine(P0, band, n, faces.boxList)) {
      const int32_t nf = faces.partList.count;
      for (int32_t i = 0; i < nf && i < tessel.count() && status == 0; ++i) {
        if (!tessel[i]) continue;
        if (stop && stop()) {
          // Leaves the loop instead of returning, so the pops below still run.
          status = -5256;
          break;
        }
        const FaceEntry& face = faces.partList[i];
        if (FaceBoxOutside(face, P0, band, n, nullptr) || FaceOutsideBoundary(i, faces)) continue;
        Push(push, 1.0 / (nf - i));
        FillByClass(job, face.faceClass, req);
        // One call fills the lists of all planes in the batch.
        status = IntakeFaceCuts(req, tessel[i], ball, face.isSolidBody, i, batch.lists, trees.t, F,
                                job.limitToBox ? clips : nullptr, tol);
        Pop(pop);
      }
    }
    Pop(pop);
    if (status != 0) {
      Pop(pop);
      return status;
    }
    // The floor under the area box uses the real floor level, not F, which is far below the part
    // in modes 5 and 10.
    if (job.extendByBox && !BoxBeyondLine(area, P0, band, n)) {
      for (int32_t i = 0; i < bs && status == 0; ++i)
        if (clips[2 * i] < clips[2 * i + 1])
          status = AddFloorCut(&batch.lists[i], clips[2 * i], clips[2 * i + 1], job.floorLevel + job.cornerRadius, tol,
                               trees.t[i]);
    }
    // Without this test for boxes, an empty list would count as one gap over the whole range.
    if (job.mode == 4 && boxes)
      for (int32_t i = 0; i < bs && status == 0; ++i)
        status = AddGapCuts(&batch.lists[i], faces.boxList, Scaled(n, planes[size_t(g + i)]), d, faceRange[2 * i],
                            faceRange[2 * i + 1], tol, trees.t[i]);
    // Tracing has to wait until all faces, floor and gap cuts are in the lists, since it works on
    // the finished list of each plane.
    for (int32_t i = 0; i < bs && status == 0; ++i)
      status = TraceCutEnvelopeIndexed(run, set, &batch.lists[i], trees.t[i], stop);
    batch.Close();
    Pop(pop);
    if (status != 0) return status;
    g += bs;
  }
  return 0;
}

int16_t RunSinglePlane(const VSJob& job, const SurfaceModel& faces, VSPathSet* set, TessellationSet& tessel,
                       const TPt3d* E, const TPt3d& P, int32_t curveFlag, int32_t axisFlag, SurfaceStopProc stop,
                       SurfacePushProc push, SurfacePopProc pop, bool addFloor, bool singleLine) {
  const TPt3d n = PlaneNormalOfAngle(job.cutAngle);
  const TPt3d d = LineDirectionOf(n);
  VSCutRun run;
  run.cornerRadius = job.cornerRadius;
  const double F = FloorHeight(job);
  const VSToleranceSet tol = TolerancesOf(job);
  const VSBox area = JobAreaBox(job);
  VSCutRequest req{};
  req.sampleCount = CutSampleCount(job, false);
  req.planePoint[0] = P.x, req.planePoint[1] = P.y;
  req.planeNormal[0] = n.x, req.planeNormal[1] = n.y;
  // A single line switches the curve flag off for both the request and the list, which must agree.
  req.curveFlag = singleLine ? 0 : curveFlag;
  req.axisFlag = axisFlag;
  req.planeCount = 1;
  req.constantSpacing = job.spacingByRule ? 0 : 1;
  VSCutList list;
  const double pp[3] = {P.x, P.y, 0}, dd[3] = {d.x, d.y, 0};
  OpenCutList(&list, pp, dd, req.curveFlag, axisFlag);
  Push(push, 1);
  int16_t status = 0;
  // Asking for a floor also brings in the faces, even when the plane misses all boundary boxes.
  if (addFloor || !AllBoxesBeyondLine(P, 0, n, faces.boxList)) {
    double clip[2];
    RangeOnPlaneLine(area, P, d, &clip[0], &clip[1]);
    if (addFloor) status = AddFloorCut(&list, clip[0], clip[1], F, tol, nullptr);
    const int32_t nf = faces.partList.count;
    for (int32_t i = 0; i < nf && i < tessel.count() && status == 0; ++i) {
      if (!tessel[i]) continue;
      const FaceEntry& face = faces.partList[i];
      // Faces are filtered by the area box here, not by distance to the plane as in the batch run.
      if (FaceBoxOutside(face, P, 0, n, &area) || FaceOutsideBoundary(i, faces)) continue;
      Push(push, 1.0 / (nf - i));
      FillByClass(job, face.faceClass, req);
      // Unlike the batch run, the clip range is passed whether or not the job is limited to its
      // box.
      status = IntakeFaceCuts(req, tessel[i], job.toolShape == 0, face.isSolidBody, i, &list, nullptr, F, clip, tol);
      Pop(pop);
    }
    if (status == 0 && job.mode == 4 && !faces.boxList.IsEmpty())
      status = AddGapCuts(&list, faces.boxList, P, d, clip[0], clip[1], tol, nullptr);
  }
  Pop(pop);
  if (status == 0 && (job.mode == 13 || singleLine || E)) {
    const uint32_t attr = job.mode == 13 ? 256 : 512;
    // The boundary cut needs both of its points: without an end point there is none to add.
    if (E)
      status = AddBoundaryCut(&list, P, d, *E, P, job.floorLevel + job.cornerRadius, job.cornerRadius, attr, tol);
  }
  if (status == 0) status = TraceCutEnvelope(run, set, &list, stop);
  // No path returns between opening the list and this call. An early return added above would have
  // to close the list itself.
  CloseCutList(&list);
  return status;
}
