/*
 * Writes a body's facets as text STL, as binary STL, or as a file of triangles with a normal at
 * each corner. The faces deliver triangle strips, whose points are transformed first; each strip
 * is then cut into triangles of one common winding and written. The binary forms begin with a
 * provisional count that is overwritten after the last strip, so their files must be seekable. The
 * body writers close the file they are handed, while BinaryStlFile owns its file and needs Finish
 * to make it complete.
 */
#include "solids/exchange/stl_files.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kSolidMessages = 56;
constexpr int16_t kSelectOneSolid = 10;
constexpr int32_t kStlProgressKey = 13;

// The shifts put the low byte first on any machine, as binary STL requires: 258 is written as the
// bytes 2, 1, 0, 0.
void PutU32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
// Binary STL has 32-bit reals, so a coordinate keeps only about seven significant digits.
void PutF32(std::FILE* f, double x) {
  const float v = float(x);
  uint32_t u;
  std::memcpy(&u, &v, 4);
  PutU32(f, u);
}
void PutF64(std::FILE* f, double x) {
  uint64_t u;
  std::memcpy(&u, &x, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
  std::fwrite(b, 1, 8, f);
}

// Counted lines of the text form: CR LF written as bytes, whatever the system's text mode.
void Line(std::FILE* f, const char* text) {
  std::fputs(text, f);
  std::fputs("\r\n", f);
}

std::string SolidNameOf(int32_t solid) {
  char buf[256] = {};
  GetSolidName(solid, buf);
  return buf;
}

// Modeller coordinates of the solid's body to part units in the base CS of its work piece.
struct StlPlacement {
  trMatrix points;
  trMatrix normals;  // the rotation alone, for the facet file
};
// Points take the whole way from modeller coordinates, shift and units included. Normals take only
// the matrix between the two coordinate systems, or the identity when there is none.
StlPlacement PlacementOf(int16_t cs) {
  StlPlacement p;
  const int16_t base = WPStdCS(GetCSWorkpiece(cs), kStdXY);
  ModellerToCSMatrix(cs, base, p.points);
  if (const trMatrix* m = GetMatrixCSToCS(cs, base, true)) p.normals = *m;
  else GetIdentityMatrix(p.normals);
  return p;
}

int32_t CountFaces(const CBiBody& body) {
  int32_t n = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) n += t.n_faces();
  return n;
}

// Walks the body's strips with their points transformed; fn(points, n) per strip.
template <typename Fn>
void ForEachStrip(const CBiBody& body, const trMatrix& m, CUtProgress* progress, Fn&& fn) {
  int32_t left = CountFaces(body);
  std::vector<TPt3d> pts;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    for (CBiFace face = t.first_face(); face.is(); face = face.next()) {
      // The share is one part of the faces still to come: four faces push 1/4, 1/3, 1/2 and 1,
      // which are equal quarters when each is taken from what remains. left never falls below 1,
      // so the division holds.
      if (progress) progress->push(1.0 / double(left > 0 ? left : 1));
      if (left > 1) --left;
      SBiFacetStrip* strips = nullptr;
      const int n = face.polygons(&strips);
      for (int s = 0; s < n && strips; ++s) {
        const SBiFacetStrip& st = strips[s];
        // One buffer serves all strips, so fn may use the points only during its call.
        pts.resize(size_t(std::max(st.n, 0)));
        for (int32_t i = 0; i < st.n; ++i) {
          pts[size_t(i)] = {st.points[i].x, st.points[i].y, st.points[i].z};
          TransformPos(pts[size_t(i)], m);
        }
        fn(pts.data(), st.n, st);
      }
      if (progress) progress->pop();
    }
  }
}

bool ExactlyOneSolid(int32_t* solid) {
  const CSolidList& list = GetSolidSelectList();
  if (list.Count(kSolidListAny) != 1) {
    OK_Alert(kSolidMessages, kSelectOneSolid);
    return false;
  }
  *solid = list.NthSolid(0);
  return true;
}

using BodyWriter = bool (*)(std::FILE*, int32_t, int16_t, const CBiBody&);

// The writer closes the file, so this function must not. The facets are those the solid already
// has; no tolerance is applied here.
bool ExportSelected(const char* path, const char* mode, BodyWriter write) {
  int32_t solid = 0;
  if (!ExactlyOneSolid(&solid)) return false;
  std::FILE* f = path ? std::fopen(path, mode) : nullptr;
  if (!f) return false;
  write(f, solid, GetSolidCS(solid), CBiBody(GetSolidBiId(solid)));
  return true;
}

bool ExportWithTolerance(const char* path, const char* mode, int32_t solid, double tolerance,
                         BodyWriter write) {
  // A file this export makes and cannot finish is taken away again; one that was there before
  // (a device, a file of the user's) is left alone.
  struct stat before {};
  // Has to be asked before fopen, which creates a missing file and would make the answer true
  // every time.
  const bool existed = path && ::stat(path, &before) == 0;
  std::FILE* f = path ? std::fopen(path, mode) : nullptr;
  if (!f) return false;
  // The tolerance and the new facets go onto a duplicate, so the solid in the part keeps its own.
  // The duplicate is destroyed after writing, whether or not the write succeeded.
  const CBiId copy = BiBodyDuplicate(GetSolidBiId(solid));
  if (uint64_t(copy) == 0) {
    std::fclose(f);
    std::remove(path);
    return false;
  }
  SetBodyFacetTolerance(copy, tolerance);
  CBiBody body(copy);
  body.facet();
  const bool whole = write(f, solid, GetSolidCS(solid), body);
  BiBodyDestroy(copy);
  if (!whole && !existed) std::remove(path);
  return whole;
}

// Flushes and closes the file: true when every byte reached it.
bool CloseWhole(std::FILE* f) {
  // A stream's error flag stays set after a failed write, so this one check covers the unchecked
  // fwrite and fputs calls before it.
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  // fclose stands first so that it runs even when the flush failed.
  return std::fclose(f) == 0 && flushed;
}

}  // namespace

// Neighbouring triangles of a strip turn opposite ways, so odd ones are listed backwards and their
// normal is negated. With the points (0,0,0), (1,0,0), (0,1,0), (1,1,0), k = 0 gives the normal
// (0,0,1); k = 1 first gets (0,0,-1) from the cross product, then points 3, 2, 1 and again
// (0,0,1). p must hold at least k + 3 points.
void StlStripTriangle(const TPt3d* p, int32_t k, TPt3d& a, TPt3d& b, TPt3d& c, TPt3d& normal) {
  const TPt3d& p0 = p[k];
  const TPt3d& p1 = p[k + 1];
  const TPt3d& p2 = p[k + 2];
  normal = Cross(p1 - p0, p2 - p0);
  const double len = normal.length();
  // Points that coincide or lie in a line have no normal, and dividing by their length would give
  // no usable number. The triangle is still written, so a strip of n points yields n - 2 facets.
  if (len <= 1e-15) normal = {1, 0, 0};
  else normal *= 1.0 / len;
  if (k % 2 == 0) {
    a = p0, b = p1, c = p2;
  } else {
    a = p2, b = p1, c = p0;
    normal = -normal;
  }
}

// Twelve 32-bit reals and two attribute bytes make 50 bytes, so a file of n facets is 84 + 50n
// bytes long.
void WriteStlFacetRecord(std::FILE* f, const TPt3d& normal, const TPt3d& a, const TPt3d& b, const TPt3d& c) {
  for (const TPt3d& q : {normal, a, b, c}) PutF32(f, q.x), PutF32(f, q.y), PutF32(f, q.z);
  const uint8_t attribute[2] = {0, 0};
  std::fwrite(attribute, 1, 2, f);
}

// A file still open here never went through Finish: one made by Create is removed, one opened by
// Append is closed and stays.
BinaryStlFile::~BinaryStlFile() {
  if (!f_) return;
  std::fclose(f_);
  if (created_) std::remove(path_.c_str());
}

// header80 is copied whole without a look for a zero byte, so it must point to 80 readable bytes;
// null gives 80 blanks. If writing fails, the file stays open and the destructor closes and
// removes it.
bool BinaryStlFile::Create(const char* path, const char* header80) {
  if (f_ || !path || !*path) return false;
  f_ = std::fopen(path, "w+b");
  if (!f_) return false;
  path_ = path;
  created_ = true;
  count_ = 0;
  char h[80];
  std::memset(h, ' ', sizeof h);
  if (header80) std::memcpy(h, header80, sizeof h);
  std::fwrite(h, 1, sizeof h, f_);
  PutU32(f_, 0);
  return !std::ferror(f_);
}

bool BinaryStlFile::Append(const char* path) {
  if (f_ || !path || !*path) return false;
  // Append mode would force every write to the end of the file, and Finish could not replace the
  // count at byte 80; "r+b" allows both and fails when the file is missing.
  f_ = std::fopen(path, "r+b");
  if (!f_) return false;
  path_ = path;
  created_ = false;
  uint8_t b[4];
  if (std::fseek(f_, 80, SEEK_SET) != 0 || std::fread(b, 1, 4, f_) != 4 || std::fseek(f_, 0, SEEK_END) != 0) {
    std::fclose(f_);
    f_ = nullptr;
    return false;
  }
  // Counting goes on from the file's own number: 12 facets there and 30 added make Finish write
  // 42.
  count_ = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

void BinaryStlFile::Facet(const TPt3d& normal, const TPt3d& a, const TPt3d& b, const TPt3d& c) {
  if (!f_) return;
  WriteStlFacetRecord(f_, normal, a, b, c);
  ++count_;
}

void BinaryStlFile::Strip(const TPt3d* points, int32_t n) {
  if (f_) count_ += uint32_t(WriteStlStripBinary(f_, points, n));
}

// The object holds no file afterwards, whatever the result, so a second call returns false and the
// destructor has nothing left to do.
bool BinaryStlFile::Finish() {
  if (!f_) return false;
  bool ok = std::fflush(f_) == 0 && std::fseek(f_, 80, SEEK_SET) == 0;
  if (ok) PutU32(f_, count_);
  ok = ok && std::fflush(f_) == 0 && !std::ferror(f_);
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  // A partial file would pass for the model: one this writer made goes again.
  if (!ok && created_) std::remove(path_.c_str());
  return ok;
}

// With append set, header80 is not used and the file keeps the header it has.
bool WriteBodyBinaryStl(const char* path, const char* header80, const CBiBody& body, const trMatrix& matrix,
                        double scale, bool append) {
  BinaryStlFile out;
  if (!(append ? out.Append(path) : out.Create(path, header80))) return false;
  // The point buffer only grows: a strip longer than any before enlarges it.
  std::vector<TPt3d> pts;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace face = t.first_face(); face.is(); face = face.next()) {
      SBiFacetStrip* strips = nullptr;
      const int n = face.polygons(&strips);
      for (int i = 0; i < n && strips; ++i) {
        const SBiFacetStrip& st = strips[i];
        if (st.n > int32_t(pts.size())) pts.resize(size_t(st.n));
        for (int32_t j = 0; j < st.n; ++j) {
          TPt3d& p = pts[size_t(j)];
          p = {st.points[j].x, st.points[j].y, st.points[j].z};
          TransformPos(p, matrix);
          // Comes after the matrix, so the scale acts on the matrix's shift as well.
          p *= scale;
        }
        out.Strip(pts.data(), st.n);
      }
    }
  return out.Finish();
}

int32_t WriteStlStripText(std::FILE* f, const TPt3d* points, int32_t n) {
  int32_t written = 0;
  char line[160];
  for (int32_t k = 0; k + 2 < n; ++k) {
    TPt3d v[3], nv;
    StlStripTriangle(points, k, v[0], v[1], v[2], nv);
    // The # flag keeps the decimal point and trailing zeros at six significant digits: 12.5 is
    // written as 12.5000.
    std::snprintf(line, sizeof line, "\tfacet normal\t%#g\t%#g\t%#g", nv.x, nv.y, nv.z);
    Line(f, line);
    Line(f, "\t\touter loop");
    for (const TPt3d& q : v) {
      std::snprintf(line, sizeof line, "\t\t\tvertex\t%#g\t%#g\t%#g", q.x, q.y, q.z);
      Line(f, line);
    }
    Line(f, "\t\tendloop");
    Line(f, "\tendfacet");
    ++written;
  }
  return written;
}

// Returns n - 2 for three or more points and 0 for fewer. Callers add the results up for the count
// in the file, so it must match the records written.
int32_t WriteStlStripBinary(std::FILE* f, const TPt3d* points, int32_t n) {
  int32_t written = 0;
  for (int32_t k = 0; k + 2 < n; ++k) {
    TPt3d v[3], nv;
    StlStripTriangle(points, k, v[0], v[1], v[2], nv);
    PutF32(f, nv.x), PutF32(f, nv.y), PutF32(f, nv.z);
    for (const TPt3d& q : v) PutF32(f, q.x), PutF32(f, q.y), PutF32(f, q.z);
    const uint8_t attribute[2] = {0, 0};
    std::fwrite(attribute, 1, 2, f);
    ++written;
  }
  return written;
}

// Takes over f and closes it, so the caller must not use it again. The result is true only when
// every byte was written.
bool WriteBodyStl(std::FILE* f, int32_t solid, int16_t cs, const CBiBody& body) {
  if (!f) return false;
  const StlPlacement place = PlacementOf(cs);
  const std::string name = SolidNameOf(solid);
  ProgressScope progress = ProgressScope::ByKey(kStlProgressKey, 0);
  Line(f, ("solid " + name).c_str());
  ForEachStrip(body, place.points, &*progress,
               [&](const TPt3d* pts, int32_t n, const SBiFacetStrip&) { WriteStlStripText(f, pts, n); });
  Line(f, ("endsolid " + name).c_str());
  return CloseWhole(f);
}

bool WriteBodyStlBinary(std::FILE* f, int32_t solid, int16_t cs, const CBiBody& body) {
  if (!f) return false;
  const StlPlacement place = PlacementOf(cs);
  // The name padded with blanks, cut after 80 bytes.
  std::string header = SolidNameOf(solid).substr(0, 80);
  header.resize(80, ' ');
  ProgressScope progress = ProgressScope::ByKey(kStlProgressKey, 0);
  std::fwrite(header.data(), 1, 80, f);
  PutU32(f, 0);
  uint32_t count = 0;
  ForEachStrip(body, place.points, &*progress, [&](const TPt3d* pts, int32_t n, const SBiFacetStrip&) {
    count += uint32_t(WriteStlStripBinary(f, pts, n));
  });
  std::fflush(f);
  const bool body_ok = !std::ferror(f);
  // The facet count sits in bytes 80 to 83 and is known only now, so the zero written there is
  // replaced.
  std::fseek(f, 80, SEEK_SET);
  PutU32(f, count);
  return CloseWhole(f) && body_ok;
}

bool ExportSolidStl(const char* path) { return ExportSelected(path, "wb", WriteBodyStl); }
bool ExportSolidStlBinary(const char* path) {
  return ExportSelected(path, "w+b", WriteBodyStlBinary);
}
bool ExportSolidStlWithTolerance(const char* path, int32_t solid, double tolerance) {
  return ExportWithTolerance(path, "wb", solid, tolerance, WriteBodyStl);
}
bool ExportSolidStlBinaryWithTolerance(const char* path, int32_t solid, double tolerance) {
  return ExportWithTolerance(path, "w+b", solid, tolerance, WriteBodyStlBinary);
}

// The file is a 4-byte triangle count followed by three corners per triangle, each with position
// and normal as six 64-bit reals: 144 bytes a triangle. Needs exactly one selected solid.
bool WriteFacetBodyFile(const char* path) {
  int32_t solid = 0;
  if (!ExactlyOneSolid(&solid)) return false;
  std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return false;
  const int16_t cs = GetSolidCS(solid);
  const StlPlacement place = PlacementOf(cs);
  const CBiBody body(GetSolidBiId(solid));
  PutU32(f, 0);
  int32_t count = 0;
  std::vector<TPt3d> normals;
  ForEachStrip(body, place.points, nullptr, [&](const TPt3d* pts, int32_t n, const SBiFacetStrip& st) {
    normals.resize(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) {
      normals[size_t(i)] = {st.normals[i].x, st.normals[i].y, st.normals[i].z};
      // Normals are directions, so they go through the second matrix and not the one used for the
      // points.
      TransformNorm(normals[size_t(i)], place.normals);
    }
    for (int32_t k = 0; k + 2 < n; ++k) {
      // The vertices in the STL order of the triangle, each with its own strip normal.
      const int32_t order[2][3] = {{k, k + 1, k + 2}, {k + 2, k + 1, k}};
      // An odd k takes the second row, the same reversal StlStripTriangle makes, so both kinds of
      // file agree in winding.
      for (int32_t i : order[k % 2]) {
        const TPt3d& q = pts[i];
        const TPt3d& nv = normals[size_t(i)];
        PutF64(f, q.x), PutF64(f, q.y), PutF64(f, q.z);
        PutF64(f, nv.x), PutF64(f, nv.y), PutF64(f, nv.z);
      }
    }
    count += std::max(n - 2, 0);
  });
  std::fflush(f);
  std::fseek(f, 0, SEEK_SET);
  PutU32(f, uint32_t(count));
  std::fflush(f);
  std::fclose(f);
  return true;
}

// Goes by the live solids of the part, numbered from 1, and not by the selection. only ends as the
// last live solid found, which is the right one just because any count other than 1 returns first.
bool WriteSingleSolidAsciiSTL(const char* path) {
  int32_t only = 0, live = 0;
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n)) ++live, only = n;
  if (live != 1) {
    SolidAlert(live == 0 ? "The part holds no solid: no STL file of it was written."
                         : "The part holds more than one solid: no STL file of its target was written.");
    return false;
  }
  struct stat before {};
  // Looked up before fopen for the same reason as in ExportWithTolerance: a failed write then
  // removes only a file that was not there before.
  const bool existed = path && ::stat(path, &before) == 0;
  std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return false;
  const bool ok = WriteBodyStl(f, only, GetSolidCS(only), CBiBody(GetSolidBiId(only)));
  if (!ok && !existed) std::remove(path);
  return ok;
}
