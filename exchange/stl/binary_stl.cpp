/*
 * Turns solids, facet bodies and the stock mesh into binary STL by two routes. Solids go to the
 * modeller's tessellator as parallel arrays of faces, marked faces and matrices; the call that
 * starts from the selection just gathers solid numbers and joins that route. The stock mesh is
 * written here, facet by facet, and needs a seekable file, because the count is known after the
 * last facet and is then put over the zero at offset 80. The mesh is freed on each way out, so a
 * caller must not use it afterwards.
 */
#include "exchange/stl/binary_stl.h"

#include <cstring>
#include <set>
#include <string>

#include "geometry/plane_geom.h"
#include "solids/exchange/stl_files.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The shifts fix the byte order whatever the host's is: 258 is written as 2, 1, 0, 0.
void PutU32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

// Compares axis by axis, so two points count as one when no coordinate differs by more than
// xAccuracy.
bool Coincide(const TPt3d& a, const TPt3d& b) {
  return std::abs(a.x - b.x) <= xAccuracy && std::abs(a.y - b.y) <= xAccuracy &&
         std::abs(a.z - b.z) <= xAccuracy;
}

// A vector shorter than 1e-15 comes back unchanged, which avoids a division by zero.
TPt3d Unit(TPt3d v) {
  const double len = v.length();
  return len < 1e-15 ? v : v * (1.0 / len);
}

}  // namespace

void WriteStlFacet(const TPt3d& normal, const TPt3d& a, const TPt3d& b, const TPt3d& c,
                   std::FILE* f) {
  WriteStlFacetRecord(f, normal, a, b, c);
}

void StlHeaderFromText(const char* text, char out[80]) {
  std::memset(out, 0, 80);
  if (text) std::memcpy(out, text, strnlen(text, 80));
}

int32_t FacetBodyToStlFile(const char* path, const char header[80], const CBiBody& body,
                           const trMatrix& matrix, double scale, bool append) {
  // The plug-in callers are answered 0 whatever happened; the bridge asks the writer itself.
  WriteBodyBinaryStl(path, header, body, matrix, scale, append);
  return 0;
}

int32_t SolidsToStlFiles(std::vector<int32_t> solids, int32_t mark, int16_t cs, const char* file1,
                         const char* header1, const char* file2, const char* header2,
                         double tolerance, int32_t flag) {
  // The cast turns a negative mark into a huge number, so -1 is refused along with 101, while 0 to
  // 100 pass.
  if (uint32_t(mark) > 100) return -4;
  if (solids.empty()) return -1;
  std::vector<UBiEntity> all, marked;
  std::vector<int32_t> matrixIndex;
  std::vector<trMatrix> matrices;
  std::vector<CBiBody> modellerBodies;
  const CSolidList& selection = GetSolidSelectList();
  for (int32_t solid : solids) {
    CSolidListBody* entry = nullptr;
    selection.FindBody(solid, &entry);
    SolidRec rec;
    if (!GetSolidRec(rec, solid)) continue;
    const CBiBody body{CBiId(rec.bodyId)};
    if (!body.is()) continue;
    // A facet body still gives its matrix and faces to the lists below; it just does not count as
    // a modeller body.
    if (!body.is_facet_body()) modellerBodies.push_back(body);
    trMatrix m;
    ModellerToCSMatrix(rec.cs, cs, m);
    matrices.push_back(m);
    // Taken from the matrix list, not from the loop, because skipped solids add no matrix. Solids
    // of 6 and 4 faces give six indices 0, then four 1, in step with the list of all faces.
    const int32_t index = int32_t(matrices.size() - 1);
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
      for (CBiFace face = t.first_face(); face.is(); face = face.next()) {
        int at = 0;
        if (entry && entry->Find(int32_t(face.entity()), &at) &&
            (mark == 100 || entry->GetValue(at) == mark))
          marked.push_back(face.entity());
        all.push_back(face.entity());
        matrixIndex.push_back(index);
      }
    }
  }
  if (modellerBodies.empty()) return -2;
  const std::set<UBiEntity> chosen(marked.begin(), marked.end());
  for (CBiBody& b : modellerBodies) {
    b.deselect(1);
    for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
      for (CBiFace face = t.first_face(); face.is(); face = face.next())
        if (chosen.count(face.entity())) face.select(0);
  }
  return BiTessSolidToSTL2(all.empty() ? nullptr : all.data(), int32_t(all.size()),
                           marked.empty() ? nullptr : marked.data(), int32_t(marked.size()),
                           matrixIndex.empty() ? nullptr : matrixIndex.data(), tolerance,
                           matrices.empty() ? nullptr : matrices.data(), false, file1, header1,
                           file2, header2, nullptr, -1, flag);
}

int32_t SelectedSolidsToStl(int16_t cs, const char* file1, const char* header1, const char* file2,
                            const char* header2, double tolerance) {
  std::vector<int32_t> solids;
  const CSolidList& selection = GetSolidSelectList();
  for (int i = 0; CSolidListBody* e = selection.NthBody(i); ++i)
    if (e->Size() > 0) solids.push_back(e->Solid());
  return SolidsToStlFiles(std::move(solids), 0, cs, file1, header1, file2, header2, tolerance, 0);
}

int32_t MeshToStlFile(StockMesh& mesh, int16_t, const char* path, const char* header) {
  if (!path) return FreeStockMesh(mesh), -2;
  std::FILE* f = std::fopen(path, "w+b");
  if (!f) return FreeStockMesh(mesh), -3;
  if (mesh.polygons.count <= 0) {
    std::fclose(f);
    FreeStockMesh(mesh);
    return -4;
  }
  char h[80];
  std::memset(h, ' ', 80);
  if (header) std::memcpy(h, header, 80);
  std::fwrite(h, 1, 80, f);
  PutU32(f, 0);
  uint32_t count = 0;
  std::vector<TPt3d> v;
  for (int32_t p = 0; p < mesh.polygons.count; ++p) {
    const StockMeshPolygon& poly = mesh.polygons.items[p];
    const TPt3d pn{poly.normal[0], poly.normal[1], poly.normal[2]};
    v.clear();
    for (int32_t k = 0; k < poly.coedges.count; ++k) {
      TPt3d q;
      // One vertex that cannot be had drops the whole polygon: the emptied list fails the size
      // test below.
      if (!MeshLoopVertex(mesh, poly, k, q)) {
        v.clear();
        break;
      }
      v.push_back(q);
    }
    if (v.size() < 3) continue;
    // Fan around the first vertex: five corners give 0-1-2, 0-2-3 and 0-3-4.
    for (size_t k = 2; k < v.size(); ++k) {
      const TPt3d &a = v[0], &b = v[k - 1], &c = v[k];
      if (Coincide(a, b) || Coincide(b, c) || Coincide(a, c)) continue;
      const TPt3d n = Unit(Cross(b - a, c - b));
      // A facet wound against its polygon's normal is written with b and c swapped and the normal
      // recomputed, so that winding and normal agree. A dot product of exactly zero keeps the
      // given order.
      if (Dot(n, pn) < 0) {
        const TPt3d n2 = Unit(Cross(c - a, b - c));
        if (Dot(n2, pn) > 0) {
          WriteStlFacet(n2, a, c, b, f);
          ++count;
        }
      } else {
        WriteStlFacet(n, a, b, c, f);
        ++count;
      }
    }
  }
  std::fflush(f);
  std::fseek(f, 80, SEEK_SET);
  PutU32(f, count);
  std::fflush(f);
  std::fclose(f);
  FreeStockMesh(mesh);
  return 0;
}
