// A solid of the open part as triangles for modules: the FB and FBN2 files, the Wavefront OBJ
// text, facet arrays in memory, STL of the selected solid, and a new solid built from triangles a
// module hands in. Every file is written to a temporary beside it and takes its name only when
// every byte is out: a full disk leaves no cut-short file and no file of the old name destroyed.
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/vecmat.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/internal/qvi.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_history.h"
#include "solids/exchange/stl_files.h"
#include "solids/operations/primitive_solids.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

static_assert(sizeof(QviMatrix) == sizeof(trMatrix) && offsetof(QviMatrix, m) == offsetof(trMatrix, m));

namespace {


bool ValidSolid(int32_t solid) { return IsValidGeo(GeoRef{solid, kGeoSolid}); }

int16_t WorkpieceBaseCS(int16_t cs) { return WPStdCS(GetCSWorkpiece(cs), kStdXY); }

struct Corner {
  TPt3d p, n;
};

// The strips' triangles of the faces of the solid's body (all, or the one whose id is face), in
// the strip triangle order: three corners each, modeller coordinates. onFace is told of each
// face before its triangles.
template <typename OnFace>
void Triangles(int32_t solid, uint64_t face, std::vector<Corner>& out, OnFace onFace) {
  const CBiBody body(GetSolidBiId(solid));
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      if (face != 0 && uint64_t(f.id()) != face) continue;
      onFace(f, out.size());
      SBiFacetStrip* strips = nullptr;
      const int n = f.polygons(&strips);
      for (int s = 0; s < n && strips; ++s) {
        const SBiFacetStrip& st = strips[s];
        for (int32_t k = 0; k + 2 < st.n; ++k) {
          const int32_t idx[3] = {k % 2 == 0 ? k : k + 2, k + 1, k % 2 == 0 ? k + 2 : k};
          for (int32_t i : idx) {
            const SBiFacetPoint& p = st.points[i];
            const SBiFacetPoint& q = st.normals[i];
            out.push_back({{p.x, p.y, p.z}, {q.x, q.y, q.z}});
          }
        }
      }
    }
}
void Triangles(int32_t solid, uint64_t face, std::vector<Corner>& out) {
  Triangles(solid, face, out, [](const CBiFace&, size_t) {});
}

// A direction through the matrix's 3 x 3 part, its length kept.
TPt3d Turn(const trMatrix& m, const TPt3d& v) {
  const auto& a = m.m;
  return {a[0][0] * v.x + a[0][1] * v.y + a[0][2] * v.z, a[1][0] * v.x + a[1][1] * v.y + a[1][2] * v.z,
          a[2][0] * v.x + a[2][1] * v.y + a[2][2] * v.z};
}

// The FB frames: positions in millimetres (whatever the part's units) through the CS-to-CS
// matrix of the mode, normals through the same matrix as directions.
void ToFBFrame(int32_t solid, int32_t mode, std::vector<Corner>& corners) {
  const int16_t from = GetSolidCS(solid);
  const trMatrix* m = nullptr;
  if (mode == -1) m = GetMatrixCSToCS(from, GetCurCS(), true);
  else if (mode != 0) m = GetMatrixCSToCS(from, WorkpieceBaseCS(from), true);
  for (Corner& c : corners) {
    c.p *= 1000.0;
    if (m) {
      TransformPos(c.p, *m);
      c.n = Turn(*m, c.n);
    }
  }
}

// ---- Checked files -------------------------------------------------------------------------------

// Writes to "<path>.part" and renames it over path at the end; every write and the close are
// checked, and a failure removes the temporary.
class CheckedFile {
 public:
  CheckedFile(const char* path, const char* mode) : path_(path ? path : ""), temp_(path_ + ".part") {
    if (path && *path) f_ = std::fopen(temp_.c_str(), mode);
  }
  ~CheckedFile() {
    if (f_) {
      std::fclose(f_);
      Discard();
    }
  }
  bool open() const { return f_ != nullptr; }
  std::FILE* file() { return f_; }
  void put(const void* data, size_t n) {
    if (ok_ && n && std::fwrite(data, 1, n, f_) != n) ok_ = false;
  }
  void i32(int32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(uint32_t(v) >> (8 * i));
    put(b, 4);
  }
  void f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
    put(b, 8);
  }
  void text(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (!ok_) return;
    va_list ap;
    va_start(ap, fmt);
    if (std::vfprintf(f_, fmt, ap) < 0) ok_ = false;
    va_end(ap);
  }
  void seek(long at) {
    if (ok_ && std::fseek(f_, at, SEEK_SET) != 0) ok_ = false;
  }
  // True when every byte is out under the file's own name.
  bool finish() {
    if (ok_ && std::fflush(f_) != 0) ok_ = false;
    if (std::fclose(f_) != 0) ok_ = false;
    f_ = nullptr;
    if (ok_ && std::rename(temp_.c_str(), path_.c_str()) != 0) ok_ = false;
    if (!ok_) Discard();
    return ok_;
  }

 private:
  void Discard() {
    struct stat st;
    if (::stat(temp_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(temp_.c_str());
  }
  std::string path_, temp_;
  std::FILE* f_ = nullptr;
  bool ok_ = true;
};

// ---- FBN2 colours --------------------------------------------------------------------------------

uint32_t TypeColor(int32_t type) {
  if (type == 2 || type == 4) return 0x000000FF;
  if (type == 1 || type == 3) return 0x00FF0000;
  return 0x00969696;
}

// 0xAABBGGRR, each channel 0..1 times 255, truncated.
uint32_t PackFBColor(const UATR::MaterialAttr& c) {
  auto channel = [](double v) { return uint32_t(std::clamp(v, 0.0, 1.0) * 255.0); };
  return channel(c.red) | channel(c.green) << 8 | channel(c.blue) << 16 | channel(c.alpha) << 24;
}

// Positions merge when exactly equal, ordered by the squared distance from the origin first.
struct PositionOrder {
  bool operator()(const TPt3d& a, const TPt3d& b) const {
    const double ra = a.x * a.x + a.y * a.y + a.z * a.z, rb = b.x * b.x + b.y * b.y + b.z * b.z;
    return std::tie(ra, a.x, a.y, a.z) < std::tie(rb, b.x, b.y, b.z);
  }
};

}  // namespace

extern "C" {

int32_t qvi_ExportSolidToFBFile(int32_t solid, const char* path, int32_t csMode) {
  if (!ValidSolid(solid)) return -1;
  CheckedFile f(path, "wb");
  if (!f.open()) return 1;
  std::vector<Corner> corners;
  Triangles(solid, 0, corners);
  ToFBFrame(solid, csMode, corners);
  // The count first as 0, written again when every triangle is out.
  f.i32(0);
  for (const Corner& c : corners) {
    f.f64(c.p.x), f.f64(c.p.y), f.f64(c.p.z);
    f.f64(c.n.x), f.f64(c.n.y), f.f64(c.n.z);
  }
  f.seek(0);
  f.i32(int32_t(corners.size() / 3));
  return f.finish() ? 0 : 1;
}

int32_t qvi_ExportSolidToFBFile2(int32_t solid, const char* path, const QviMatrix* matrix) {
  if (!ValidSolid(solid)) return -1;
  const int16_t cs = GetSolidCS(solid);
  trMatrix toBase;
  ModellerToCSMatrix(cs, WorkpieceBaseCS(cs), toBase);
  const trMatrix* turn = GetMatrixCSToCS(cs, WorkpieceBaseCS(cs), true);
  trMatrix user;
  if (matrix) {
    user.cls = matrix->classification;
    std::memcpy(user.m, matrix->m, sizeof(user.m));
  }
  const double toMM = PartUnitsInches() ? 25.4 : 1.0;
  // The attribute colour display's colour of the solid replaces its type's colour for every
  // face; a face's own colour there is that face's triangles'.
  uint32_t color = TypeColor(SolidTypeOf(solid));
  if (const UATR::MaterialAttr* own = GetActiveColor(true, solid, 0, true, false, true)) color = PackFBColor(*own);
  std::vector<Corner> corners;
  std::vector<std::pair<size_t, uint32_t>> faceColors;  // first corner of a face, its colour
  Triangles(solid, 0, corners, [&](const CBiFace& f, size_t first) {
    const UATR::MaterialAttr* c = GetActiveColor(true, solid, int64_t(uint64_t(f.id())), false, false, false);
    faceColors.push_back({first, c ? PackFBColor(*c) : color});
  });
  std::vector<int32_t> colors(corners.size() / 3, int32_t(color));
  for (size_t i = 0; i < faceColors.size(); ++i) {
    const size_t end = i + 1 < faceColors.size() ? faceColors[i + 1].first : corners.size();
    for (size_t k = faceColors[i].first / 3; k < end / 3; ++k) colors[k] = int32_t(faceColors[i].second);
  }
  std::map<TPt3d, int32_t, PositionOrder> numbers;
  std::vector<TPt3d> distinct;
  std::vector<int32_t> positionIndex;
  positionIndex.reserve(corners.size());
  for (Corner& c : corners) {
    TransformPos(c.p, toBase);
    c.p *= toMM;
    if (turn) c.n = Turn(*turn, c.n);
    if (matrix) {
      TransformPos(c.p, user);
      c.n = Turn(user, c.n);
    }
    auto [it, added] = numbers.emplace(c.p, int32_t(distinct.size()));
    if (added) distinct.push_back(c.p);
    positionIndex.push_back(it->second);
  }
  // The file only now: a mesh that cannot be built leaves nothing behind.
  CheckedFile f(path, "wb");
  if (!f.open()) return -1;
  const int32_t t = int32_t(colors.size());
  f.put("FBN2", 4);
  f.i32(1);
  f.i32(t);
  for (int32_t c : colors) f.i32(c);
  f.i32(3 * t);
  for (int32_t i : positionIndex) f.i32(i);
  f.i32(t);
  for (int32_t i = 0; i < t; ++i) f.i32(1);
  f.i32(3 * t);
  for (int32_t i = 0; i < 3 * t; ++i) f.i32(i);
  f.i32(t);
  for (int32_t i = 0; i < t; ++i) f.i32(3);
  f.i32(3 * int32_t(distinct.size()));
  for (const TPt3d& p : distinct) f.f64(p.x), f.f64(p.y), f.f64(p.z);
  f.i32(9 * t);
  for (const Corner& c : corners) f.f64(c.n.x), f.f64(c.n.y), f.f64(c.n.z);
  return f.finish() ? 0 : -1;
}

int32_t qvi_ExportSolidToOBJFile(int32_t solid, const char* path, int32_t flag) {
  if (!ValidSolid(solid)) return -1;
  CheckedFile f(path, "w");
  if (!f.open()) return 1;
  const int16_t cs = GetSolidCS(solid);
  const trMatrix* m = flag ? GetMatrixCSToCS(cs, WorkpieceBaseCS(cs), true) : nullptr;
  std::vector<Corner> corners;
  Triangles(solid, 0, corners);
  for (Corner& c : corners) {
    VectorFromModeller(&c.p.x);
    if (m) {
      TransformPos(c.p, *m);
      c.n = Turn(*m, c.n);
    }
  }
  const int32_t n = int32_t(corners.size());
  f.text("# Wavefront OBJ exported by Lumenar Marsk\n\n");
  f.text("# Fake TexCords\nvt 0.000000 0.000000\n\n");
  f.text("# %d vertices\n", n);
  for (const Corner& c : corners) f.text("v %f %f %f\n", c.p.x, c.p.y, c.p.z);
  f.text("\n\n# %d normals\n", n);
  for (const Corner& c : corners) f.text("vn %f %f %f\n", c.n.x, c.n.y, c.n.z);
  f.text("\n\n# %d faces\n\ng Body\ns 1\n", n / 3);
  for (int32_t i = 1; i + 2 <= n; i += 3) f.text("f %d/1/%d %d/1/%d %d/1/%d\n", i, i, i + 1, i + 1, i + 2, i + 2);
  return f.finish() ? 0 : 1;
}

int32_t qvi_FBOut(int32_t solid, int64_t face, int32_t csMode, int32_t* count, double** points) {
  if (!ValidSolid(solid)) return -1;
  std::vector<Corner> corners;
  Triangles(solid, uint64_t(face), corners);
  ToFBFrame(solid, csMode, corners);
  const size_t c = corners.size();
  if (count) *count = int32_t(c / 3);
  if (c > 0 && points) {
    double* block = new double[6 * c];
    for (size_t i = 0; i < c; ++i) {
      double* p = block + 3 * i;
      double* n = block + 3 * (c + i);
      p[0] = corners[i].p.x, p[1] = corners[i].p.y, p[2] = corners[i].p.z;
      n[0] = corners[i].n.x, n[1] = corners[i].n.y, n[2] = corners[i].n.z;
    }
    *points = block;
  }
  return 0;
}

int32_t qvi_GetSolidBodyFacets(int32_t solid, int32_t* count, double** points) {
  return qvi_FBOut(solid, 0, 0, count, points);
}

int32_t qvi_FreeSolidBodyFacets(double** points) {
  if (!points || !*points) return -1;
  delete[] * points;
  *points = nullptr;
  return 0;
}

int32_t qvi_ExportSTL(const char* path, int32_t binary) {
  return (binary ? ExportSolidStlBinary(path) : ExportSolidStl(path)) ? 1 : 0;
}

int32_t qvi_CreateFBImportSolid(int32_t count, float* points, int32_t indexCount, int32_t* indices, float* floats) {
  return CreateFacetImportSolid(count, points, indexCount, indices, floats) ? 0 : -1;
}

}  // extern "C"
