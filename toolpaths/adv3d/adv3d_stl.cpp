/*
 * Writes the binary STL files that the engine reads, in millimetres, and collects the heights of
 * flat machined faces. ExportGeometrySTL picks a source for part and stock: modeller faces are
 * tessellated, facet bodies are written directly or appended, and a stock without bodies can be
 * built as a box or cylinder. The geometry manager supplies bodies, matrices and units, and its
 * lock is held while they are read. Tessellation progress finds its operation through a file-level
 * variable that the export sets first.
 */
#include "toolpaths/adv3d/adv3d_stl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "document/processes/task_manager.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/exchange/stl_files.h"
#include "solids/table/modeller_boxes.h"
#include "toolpaths/adv3d/adv3d_inputs.h"
#include "toolpaths/adv3d/adv3d_managers.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPi = 3.14159265358979323846;

// The operation whose export is running, for the modeller's progress callback (which carries
// no context of its own).
int16_t gProgressOp = 0;

int TessellationThunk(double fraction) {
  const double permille = std::clamp(fraction, 0.0, 1.0) * 1000;
  return TessellationProgress(gProgressOp, int16_t(permille)) ? 1 : 0;
}

// Folds an empty name into null, so that one test covers both. The result points into the caller's
// string and lives no longer than it.
const char* PathOrNull(const char* p) { return p && *p ? p : nullptr; }

void RemoveFile(const char* p) {
  // The result is ignored: a file that was never made is no error here.
  if (PathOrNull(p)) std::remove(p);
}

// The manager's matrices with the inch-to-millimetre scale folded in: the modeller's writer
// moves points by the matrix alone.
std::vector<trMatrix> InMillimetres(const std::vector<trMatrix>& ms, bool inch) {
  // Works on a copy, as the manager's matrices must stay in part units: the facet writers take
  // them unscaled, with the factor as a separate argument.
  std::vector<trMatrix> out = ms;
  if (!inch) return out;
  for (trMatrix& m : out) {
    for (auto& row : m.m)
      for (double& v : row) v *= kMmPerInch;
    // The matrix is classified again because its entries have changed.
    ClassifyMatrix(m);
  }
  return out;
}

// Each facet body after the first, or after what the file already holds, appended.
bool WriteFacetBodies(CAdv3DInputGeomMgr& mgr, const char* path, const std::vector<CBiBody>& bodies,
                      const std::vector<trMatrix>& matrices, bool appendFirst) {
  bool ok = true;
  // The write comes before "&& ok", so a failure does not keep later bodies from being tried but
  // still makes the result false. The loop stops at the shorter list, and no bodies at all counts
  // as success.
  for (size_t i = 0; i < bodies.size() && i < matrices.size(); ++i)
    ok = mgr.WriteBodySTL(path, bodies[i], matrices[i], appendFirst || i > 0) && ok;
  return ok;
}

// The modeller's tessellation of the faces, marked ones to file 1 and all to file 2.
bool TessellateFaces(const std::vector<int32_t>& faces, const std::vector<int32_t>& marked,
                     const std::vector<int32_t>& matrixIndices, const std::vector<trMatrix>& matrices,
                     double toleranceMetres, const char* file1, const char* file2) {
  if (faces.empty() || matrices.empty()) return false;
  // The modeller wants its own entity type, so the tags are copied. An empty marked list is passed
  // as null.
  std::vector<UBiEntity> f(faces.begin(), faces.end()), m(marked.begin(), marked.end());
  return BiTessSolidToSTL2(f.data(), int32_t(f.size()), m.empty() ? nullptr : m.data(), int32_t(m.size()),
                           matrixIndices.data(), toleranceMetres, matrices.data(), false, file1,
                           file1 ? Adv3DStlHeader() : nullptr, file2, file2 ? Adv3DStlHeader() : nullptr,
                           TessellationThunk, -1, 0) == 0;
}

// Clears each body's selection and then selects the chosen faces. A null set means every face,
// while an empty set leaves nothing selected.
void SelectOnly(const std::vector<CBiBody>& bodies, const std::set<int32_t>* chosen) {
  for (CBiBody b : bodies) {
    b.deselect(1);
    for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        if (!chosen || chosen->count(int32_t(f.entity()))) f.select(0);
  }
}

// A point of the stock in millimetres of the operation CS.
TPt3d StockPoint(TPt3d p, const trMatrix& m, bool inch) {
  // The point is moved first and scaled after, so that the matrix's translation is converted from
  // inches too.
  TransformPos(p, m);
  return inch ? p * kMmPerInch : p;
}
TPt3d StockNormal(TPt3d n, const trMatrix& m) {
  // A normal is a direction, so it gets no unit factor.
  TransformNorm(n, m);
  return n;
}

}  // namespace

const char* Adv3DStlHeader() {
  // Binary STL starts with an 80-byte header. The array has exactly that size and the language
  // fills the rest with zeros; being static, it stays valid after the return.
  static const char header[80] = "Korvanex Advanced 3D Machining Generated Binary STL File";
  return header;
}

void WriteSTLFacet(const TPt3d& normal, const TPt3d& p1, const TPt3d& p2, const TPt3d& p3, std::FILE* f) {
  if (f) WriteStlFacetRecord(f, normal, p1, p2, p3);
}

// Serves callers without a geometry manager, such as the slice job, so the unit comes as an
// argument. It does not append.
bool WriteEngineBodyStl(const char* path, const CBiBody& body, const trMatrix& matrix, bool inch) {
  return WriteBodyBinaryStl(PathOrNull(path), Adv3DStlHeader(), body, matrix, inch ? kMmPerInch : 1.0, false);
}

bool CAdv3DInputGeomMgr::WriteBodySTL(const char* path, const CBiBody& body, const trMatrix& matrix, bool append) {
  return WriteBodyBinaryStl(PathOrNull(path), Adv3DStlHeader(), body, matrix, inch_ ? kMmPerInch : 1.0, append);
}

uint16_t StockCylinderSides(double r, double t) {
  constexpr uint16_t kMin = 16, kMax = 65535;
  // Outside these the chord formula has no answer (no radius, a chord longer than the
  // diameter, a tolerance of nothing).
  if (!(r > 0) || !(t > 0) || !(t <= 2 * r)) return kMin;
  // A side spanning half the angle pi/n strays from the circle by r(1 - cos(pi/n)), and this is
  // the smallest n that keeps it within t. With r = 50 and t = 0.1, acos(0.998) is 0.06326, the
  // quotient 49.67 and n = 50.
  const double n = std::ceil(kPi / std::acos((r - t) / r));
  if (!(n >= kMin)) return kMin;
  // A tolerance too small to change r makes the quotient infinite; the cap catches that before the
  // cast to 16 bits.
  return n >= kMax ? kMax : uint16_t(n);
}

bool WriteStockStl(CAdv3DInputGeomMgr& mgr, const char* path, double chordTolerance) {
  // ExportGeometrySTL already holds this lock when it calls here, so the mutex has to be
  // recursive.
  std::lock_guard<std::recursive_mutex> hold(mgr.lock_);
  BinaryStlFile out;
  if (!out.Create(PathOrNull(path), Adv3DStlHeader())) return false;
  const trMatrix& m = mgr.stock_matrix_;
  const bool inch = mgr.inch_;
  const CBox3d& b = mgr.stock_box_;
  auto facet = [&](TPt3d n, TPt3d p1, TPt3d p2, TPt3d p3) {
    out.Facet(StockNormal(n, m), StockPoint(p1, m, inch), StockPoint(p2, m, inch), StockPoint(p3, m, inch));
  };
  // Type 0 is a box; any other type is written as an upright cylinder.
  if (mgr.stock_type_ == 0) {
    // Corners 0 to 3 run counterclockwise around the bottom as seen from above, and corner k + 4
    // lies directly over corner k.
    const TPt3d P[8] = {{b.min.x, b.min.y, b.min.z}, {b.max.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.min.z},
                        {b.min.x, b.max.y, b.min.z}, {b.min.x, b.min.y, b.max.z}, {b.max.x, b.min.y, b.max.z},
                        {b.max.x, b.max.y, b.max.z}, {b.min.x, b.max.y, b.max.z}};
    struct Tri {
      int a, b, c;
      TPt3d n;
    };
    // Vertices run counterclockwise as seen from outside, to agree with the stated normal.
    // Triangle 0, 3, 2 goes along +y and then +x, which gives -z.
    const Tri tris[12] = {{0, 3, 2, {0, 0, -1}}, {0, 2, 1, {0, 0, -1}}, {4, 5, 6, {0, 0, 1}},  {4, 6, 7, {0, 0, 1}},
                          {0, 1, 5, {0, -1, 0}}, {0, 5, 4, {0, -1, 0}}, {2, 3, 7, {0, 1, 0}},  {2, 7, 6, {0, 1, 0}},
                          {0, 4, 7, {-1, 0, 0}}, {0, 7, 3, {-1, 0, 0}}, {1, 2, 6, {1, 0, 0}},  {1, 6, 5, {1, 0, 0}}};
    for (const Tri& t : tris) facet(t.n, P[t.a], P[t.b], P[t.c]);
  } else {
    // The radius comes from the box's x extent alone, and the axis passes through the middle of
    // the box along z.
    const double cx = (b.min.x + b.max.x) / 2, cy = (b.min.y + b.max.y) / 2, r = (b.max.x - b.min.x) / 2;
    const int n = StockCylinderSides(r, chordTolerance);
    std::vector<TPt3d> radial(size_t(n) + 1);
    for (int k = 0; k <= n; ++k) {
      // The last entry takes angle 0 instead of 2 pi, so it equals the first exactly and the seam
      // closes without a rounding gap.
      const double a = k == n ? 0 : 2 * kPi * k / n;
      radial[size_t(k)] = {std::cos(a), std::sin(a), 0};
    }
    auto ring = [&](int k, double z) { return TPt3d{cx + r * radial[size_t(k)].x, cy + r * radial[size_t(k)].y, z}; };
    const TPt3d top{cx, cy, b.max.z}, bottom{cx, cy, b.min.z};
    for (int k = 1; k <= n; ++k) facet({0, 0, 1}, top, ring(k - 1, b.max.z), ring(k, b.max.z));
    // The bottom fan swaps the two ring points, so that its facets face down.
    for (int k = n; k >= 1; --k) facet({0, 0, -1}, bottom, ring(k, b.min.z), ring(k - 1, b.min.z));
    for (int k = 1; k <= n; ++k) {
      // The sum of two neighbouring radials points along the middle of the side. With 16 sides its
      // length is still about 1.96, so the fallback below is just a guard for the division.
      TPt3d s = radial[size_t(k - 1)] + radial[size_t(k)];
      const double len = s.length();
      s = len <= 1e-15 ? TPt3d{1, 0, 0} : s * (1.0 / len);
      const TPt3d b0 = ring(k - 1, b.min.z), b1 = ring(k, b.min.z), t0 = ring(k - 1, b.max.z), t1 = ring(k, b.max.z);
      facet(s, b0, b1, t1);
      facet(s, b0, t1, t0);
    }
  }
  return out.Finish();
}

bool ExportGeometrySTL(CAdv3DInputGeomMgr& mgr, const Adv3DStlRecord& record, double tolerance) {
  std::lock_guard<std::recursive_mutex> hold(mgr.lock_);
  const std::set<int32_t> machined(mgr.machined_faces_.begin(), mgr.machined_faces_.end());
  // Must be set before any tessellation, since the progress callback reads it.
  gProgressOp = record.progressTag;
  const char* path0 = PathOrNull(record.path[0]);
  const char* path1 = PathOrNull(record.path[1]);
  const char* path2 = PathOrNull(record.path[2]);
  // The modeller's tessellator takes its tolerance in metres.
  const double tolMetres = ModellerToFactor() * tolerance;

  bool part = false;
  // Without solid bodies the part consists of facet bodies alone. If there are none of those
  // either, part stays false and the export fails.
  if (mgr.part_body_tags_.empty()) {
    part = !mgr.facet_part_bodies_.empty() &&
           WriteFacetBodies(mgr, path0, mgr.facet_part_bodies_, mgr.facet_part_matrices_, false);
    if (!part && !mgr.facet_part_bodies_.empty()) RemoveFile(path0);
  } else {
    SelectOnly(mgr.solid_part_bodies_, &machined);
    // The file of all faces is required, while the file of marked faces may have no name.
    part = path0 && TessellateFaces(mgr.part_faces_, mgr.machined_faces_, mgr.face_matrix_indices_,
                                    InMillimetres(mgr.part_matrices_, mgr.inch_), tolMetres, path0, path1);
    // Facet bodies are appended to the tessellated file, so this has to come second. With none to
    // add, the result stays true.
    if (part) part = WriteFacetBodies(mgr, path0, mgr.facet_part_bodies_, mgr.facet_part_matrices_, true);
    // A part file without all of its bodies would be taken for the whole part.
    if (!part) RemoveFile(path0), RemoveFile(path1);
  }

  // Having no stock is not a failure: with no bodies and no stock flag this stays true and nothing
  // is written.
  bool stock = true;
  if (mgr.stock_body_tags_.empty()) {
    if (!mgr.facet_stock_bodies_.empty())
      stock = WriteFacetBodies(mgr, path2, mgr.facet_stock_bodies_, mgr.facet_stock_matrices_, false);
    else if (record.stockFlag)
      stock = WriteStockStl(mgr, path2, 10 * tolerance);
  } else {
    SelectOnly(mgr.solid_stock_bodies_, nullptr);
    // The stock goes into the second file slot, the one that receives every face; no faces are
    // marked, so the first slot stays empty.
    stock = path2 && TessellateFaces(mgr.stock_faces_, {}, mgr.stock_face_matrix_indices_,
                                     InMillimetres(mgr.stock_matrices_, mgr.inch_), tolMetres, nullptr, path2);
    if (stock) stock = WriteFacetBodies(mgr, path2, mgr.facet_stock_bodies_, mgr.facet_stock_matrices_, true);
  }
  // A failed stock removes its own file but leaves the part files in place.
  if (!stock) RemoveFile(path2);
  return part && stock;
}

// Adds heights to those the manager already holds; nothing is cleared here. A part made of facet
// bodies alone yields none.
void CollectFlatFaceLevels(CAdv3DInputGeomMgr& mgr) {
  std::lock_guard<std::recursive_mutex> hold(mgr.lock_);
  if (mgr.part_body_tags_.empty() || mgr.solid_part_bodies_.empty()) return;
  const std::set<int32_t> machined(mgr.machined_faces_.begin(), mgr.machined_faces_.end());
  const int16_t opCS = int16_t(GetCurOpCS());
  for (size_t i = 0; i < mgr.solid_part_bodies_.size(); ++i) {
    // A body without an entry in the list is taken to be in the operation's CS.
    const int16_t cs = i < mgr.part_body_cs_.size() ? mgr.part_body_cs_[i] : opCS;
    CBiUnitVector axis;
    // The axis is fetched once per body, in that body's CS, because its faces are classified
    // against it.
    ToolAxisInCS(axis, cs);
    for (CBiTopology t = mgr.solid_part_bodies_[i].first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        if (!machined.count(int32_t(f.entity())) || f.classify(axis) != kBiFaceFacing) continue;
        CBox3d box;
        GetFacePreciseBox(f, cs, opCS, box);
        // The middle of the box evens out small deviations: a face between 9.999 and 10.001 is
        // recorded at 10. The height is measured in the operation's CS, so bodies from different
        // systems compare directly.
        mgr.flat_heights_.insert((box.min.z + box.max.z) / 2);
      }
  }
}

bool TessellationProgress(int16_t op, int16_t permille) {
  // Per mille becomes whole percent with the fraction cut off: 255 is sent as 25 and 1000 as 100.
  return SendTaskProgress(op, int16_t(permille * 0.1), "Tessellation");
}
