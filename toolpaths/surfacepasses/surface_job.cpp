/*
 * Tessellates the faces of a part list for a surfacing run. TessellatePartFaces adds the scale
 * factors, stop poll and progress, and TesselateSurfaceFaces does the work in a fixed order:
 * tessellate in modeller units, move each entry chain into the operation CS and part units, then
 * build the offset data. A nonzero status from the first step ends the run before the other two.
 * The stop switch, the progress pointer and the tessellator calls are process-wide state, so they
 * have to be set before the run starts.
 */
#include "toolpaths/surfacepasses/surface_job.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/util.h"
#include "services/user_abort.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

namespace {

bool gStopEnabled = false;
uint32_t gLastPoll = 0;
CUtProgress* gProgress = nullptr;

int BodyTessellateFaces(const uint32_t* faces, const int32_t* use, const double* tolerances,
                        const int32_t* faceFlags, int32_t count, int32_t options, double offset,
                        const double* view, SBiTesselEntry** out, SurfaceStopProc stop, SurfacePushProc push,
                        SurfacePopProc pop) {
  return BiTesselateFaces(faces, use, tolerances, faceFlags, count, options, offset,
                          CBiUnitVector(view[0], view[1], view[2]), out, stop, push, pop);
}
int BodyTessellateFace(uint32_t face, int32_t faceFlag, int32_t options, double offset, double tolerance,
                       const double* view, SBiTesselEntry** out) {
  return BiTesselateFace(face, faceFlag, options, offset, tolerance, CBiUnitVector(view[0], view[1], view[2]),
                         out);
}
SurfaceTessellator gTessellator{BodyTessellateFaces, BodyTessellateFace};

// (0, 0, -1) of the operation CS, seen in the CS of a face's solid.
void ViewIn(int16_t solidCS, double* out) {
  TPt3d v{0, 0, -1};
  TransformVecCS(v, int16_t(GetCurOpCS()), solidCS);
  out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

void TransformPoints(double* xyz, int32_t n, const trMatrix& m, double scale) {
  for (int32_t i = 0; i < n; ++i) {
    // The scale comes before the matrix, so the matrix's translation counts in scaled units: x =
    // 25.4 at scale 1/25.4 with a shift of 2 gives 3.
    TPt3d p{xyz[3 * i] * scale, xyz[3 * i + 1] * scale, xyz[3 * i + 2] * scale};
    TransformPos(p, m);
    xyz[3 * i] = p.x, xyz[3 * i + 1] = p.y, xyz[3 * i + 2] = p.z;
  }
}

// Directions turn with the matrix's rotation and keep their length.
void TransformDirections(double* xyz, int32_t n, const trMatrix& m) {
  for (int32_t i = 0; i < n; ++i) {
    // All three components are read first because the loop writes over them in place.
    const double x = xyz[3 * i], y = xyz[3 * i + 1], z = xyz[3 * i + 2];
    for (int r = 0; r < 3; ++r) xyz[3 * i + r] = m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z;
  }
}

// A face is held off by its class allowance plus the corner radius: allowance 0.5 and corner
// radius 3 give 3.5.
double OffsetDistance(const VSJob& job, int32_t faceClass) {
  switch (faceClass) {
    case kFaceClassDrive: return job.driveAllowance + job.cornerRadius;
    case kFaceClassCheck: return job.checkAllowance + job.cornerRadius;
    case kFaceClassFixture: return job.fixtureAllowance + job.cornerRadius;
    default: return job.cornerRadius;  // stock, and any class without an allowance
  }
}

}  // namespace

void InitVSJob(VSJob& job) {
  const uint8_t given = job.extendByBox;
  const double tilt = job.patternAngle;
  const uint8_t tiltFlag = job.patternFlag;
  // The reset puts every field back to its default, so the three kept ones are read before it and
  // written back after it.
  job = VSJob{};
  job.toolShape = 3;
  job.mode = 0;
  job.limitToBox = 1;
  job.extendByBox = given;
  job.patternAngle = tilt;
  job.patternFlag = tiltFlag;
}

// Only the call for all faces compares with the drive tolerance: with 0.01 for drive and 0.002 for
// check, a check face gets 0.01 there and 0.002 on its own.
double FaceTesselTolerance(const VSJob& job, int32_t faceClass, bool oneCall) {
  double own;
  switch (faceClass) {
    case kFaceClassDrive: return job.driveTolerance;
    case kFaceClassCheck: own = job.checkTolerance; break;
    case kFaceClassStock: own = job.stockTolerance; break;
    case kFaceClassFixture: own = job.fixtureTolerance; break;
    default: return 0;
  }
  return oneCall ? std::max(job.driveTolerance, own) : own;
}

bool FaceOutsideBoundary(int32_t face, const SurfaceModel& model) {
  // An index off the list answers false, which the tessellation reads as a face to keep.
  if (face < 0 || face >= model.partList.count) return false;
  const FaceEntry& e = model.partList[face];
  if (e.faceClass != kFaceClassCheck || model.boxList.IsEmpty()) return false;
  CBox3d b;
  b.max = TPt3d{e.maxX, e.maxY, 0};
  b.min = TPt3d{e.minX, e.minY, 0};
  return !model.boxList.TouchesBoxXY(b);
}

int32_t TransformTessel(SBiTesselEntry* entry, const trMatrix& m, double scale) {
  if (!entry || !entry->payload) return 0;
  if (entry->kind == kBiEntryPoints || entry->kind == kBiEntryPointsNormals) {
    auto* p = static_cast<SBiEntryPoints*>(entry->payload);
    TransformPoints(p->positions, p->count, m, scale);
    if (entry->kind == kBiEntryPointsNormals && p->normals) TransformDirections(p->normals, p->count, m);
  } else if (entry->kind == kBiEntryVertices) {
    auto* v = static_cast<SBiEntryVertices*>(entry->payload);
    TransformPoints(v->positions, v->count, m, scale);
    if (v->normals) TransformDirections(v->normals, v->count, m);
  }
  return 0;
}

void OffsetSurfaceFaces(const VSJob& job, const SurfaceModel& model, TessellationSet& set) {
  if (job.toolShape != 0) return;
  const HS_OffsetSurf_Proc offset = ToolpathCoreTable().HS_OffsetSurf;
  if (!offset) return;
  double a = job.cutAngle + 90;
  // The direction stands square to the cut angle in XY: a cut angle of 300 gives 390, wrapped to
  // 30, so n is (0.866, 0.5, 0).
  if (a > 360) a -= 360;
  const double n[3] = {std::cos(a * M_PI / 180), std::sin(a * M_PI / 180), 0};
  const int32_t count = std::min(set.count(), model.partList.count);
  for (int32_t i = 0; i < count; ++i) {
    if (!set[i]) continue;
    const FaceEntry& e = model.partList[i];
    unsigned char work[24] = {};
    offset(work, n, OffsetDistance(job, e.faceClass), job.toolRadius - job.cornerRadius, set[i],
           e.isSolidBody == 0 ? 1 : 0);
  }
}

namespace {

// The modeller's tessellations of the part-list faces into the set, in modeller coordinates.
int16_t TesselateFacesInto(const VSJob& job, const SurfaceModel& model, TessellationSet& set, int32_t n,
                           double toModeller, double chordFactor, bool optionFlag, SurfaceStopProc stop,
                           SurfacePushProc push, SurfacePopProc pop) {
  const int32_t options = optionFlag ? kBiTessOptionToolAxes : kBiTessOptionPlain;
  // Job lengths are in part units, so the radius and the tolerances are scaled before the modeller
  // gets them.
  const double radius = job.toolRadius * toModeller;
  // Mode 3 hands up to 999 faces to the modeller in one call; other modes and longer lists go face
  // by face.
  if (job.mode == 3 && n < 1000) {
    const size_t count = static_cast<size_t>(n);
    std::vector<uint32_t> faces(count);
    std::vector<int32_t> use(count), flags(count);
    std::vector<double> tol(count);
    for (int32_t i = 0; i < n; ++i) {
      const FaceEntry& e = model.partList[i];
      faces[size_t(i)] = e.face;
      // A face outside the boundary stays in the arrays with use 0, so that index i means the same
      // face in the part list, the arrays and the set.
      use[size_t(i)] = FaceOutsideBoundary(i, model) ? 0 : 1;
      tol[size_t(i)] = FaceTesselTolerance(job, e.faceClass, true) * chordFactor * toModeller;
      flags[size_t(i)] = e.isSolidBody;
    }
    double view[3] = {0, 0, -1};
    if (n > 0) ViewIn(int16_t(model.partList[0].solidCS), view);
    std::vector<SBiTesselEntry*> out(count, nullptr);
    if (n > 0 && gTessellator.tessellateFaces(faces.data(), use.data(), tol.data(), flags.data(), n, options,
                                              radius, view, out.data(), stop, push, pop) != 0)
      return kVSNoCuts;
    for (int32_t i = 0; i < n; ++i) set[i] = out[size_t(i)];
  } else {
    for (int32_t i = 0; i < n; ++i) {
      // The stop and boundary checks come before the push, so leaving the iteration at either one
      // cannot unbalance the progress steps.
      if (stop && stop()) return kVSStopped;
      if (FaceOutsideBoundary(i, model)) continue;
      const FaceEntry& e = model.partList[i];
      // The fraction is one over the faces left, counting this one: 1/4, 1/3, 1/2 and 1 for four
      // faces.
      if (push) push(1.0 / double(n - i));
      double view[3];
      ViewIn(int16_t(e.solidCS), view);
      SBiTesselEntry* t = nullptr;
      // A face the modeller cannot tessellate keeps no entry; the run goes on without it.
      gTessellator.tessellateFace(e.face, e.isSolidBody, options, radius,
                                  FaceTesselTolerance(job, e.faceClass, false) * chordFactor * toModeller, view,
                                  &t);
      set[i] = t;
      if (pop) pop();
    }
  }
  return 0;
}

}  // namespace

int16_t TesselateSurfaceFaces(const VSJob& job, const SurfaceModel& model, TessellationSet& set,
                              double toModeller, double fromModeller, double chordFactor, bool optionFlag,
                              SurfaceStopProc stop, SurfacePushProc push, SurfacePopProc pop) {
  const int32_t n = std::min(set.count(), model.partList.count);
  try {
    const int16_t status = TesselateFacesInto(job, model, set, n, toModeller, chordFactor, optionFlag, stop, push, pop);
    // Entries kept after a stop are still in modeller coordinates, since the move below has not
    // run for them.
    if (status != 0) return status;
  } catch (const XBiMemory&) {
    // The faces done so far stay with the set, which frees them; the run ends here.
    return kVSNoMemory;
  }
  const int16_t opCS = int16_t(GetCurOpCS());
  for (int32_t i = 0; i < n; ++i) {
    if (!set[i]) continue;
    const trMatrix* m = GetMatrixCSToCS(int16_t(model.partList[i].solidCS), opCS, true);
    const trMatrix matrix = m ? *m : trMatrix{};
    for (SBiTesselEntry* e = set[i]; e; e = e->next) TransformTessel(e, matrix, fromModeller);
  }
  // The offsets use allowances and radii in part units, so the positions must have been scaled and
  // moved first.
  OffsetSurfaceFaces(job, model, set);
  return 0;
}

bool SurfaceStopRequested() {
  if (!gStopEnabled) return false;
  // Between polls the answer is false and no earlier true is remembered, so a caller has to act on
  // the first true it gets.
  if (!TickElapsedSince(&gLastPoll, 20)) return false;
  return CheckUserAbort(0);
}

void EnableSurfaceStop(bool on) {
  gStopEnabled = on;
  gLastPoll = 0;
}

// The pointer is kept without ownership: set it to null before the object goes away, and do not
// change it between a push and its pop.
void SetSurfaceProgress(CUtProgress* progress) { gProgress = progress; }
void PushSurfaceProgress(double fraction) {
  if (gProgress) gProgress->push(fraction);
}
void PopSurfaceProgress() {
  if (gProgress) gProgress->pop();
}

// Each call falls back by itself when null, so neither stored pointer becomes null and the
// returned pair can be passed back to restore the former state.
SurfaceTessellator SetSurfaceTessellator(const SurfaceTessellator& calls) {
  const SurfaceTessellator old = gTessellator;
  gTessellator.tessellateFaces = calls.tessellateFaces ? calls.tessellateFaces : BodyTessellateFaces;
  gTessellator.tessellateFace = calls.tessellateFace ? calls.tessellateFace : BodyTessellateFace;
  return old;
}

int16_t TessellatePartFaces(const VSJob& job, const SurfaceModel& model, TessellationSet& set, double fraction,
                            bool optionFlag) {
  PushSurfaceProgress(fraction);
  const int16_t r = TesselateSurfaceFaces(job, model, set, ModellerToFactor(), ModellerFromFactor(), 0.9, optionFlag,
                                          SurfaceStopRequested, PushSurfaceProgress, PopSurfaceProgress);
  // A failure status reaches this pop too, so the step opened above is closed before the status is
  // returned.
  PopSurfaceProgress();
  return r;
}
