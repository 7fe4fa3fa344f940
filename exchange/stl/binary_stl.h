#pragma once
// Binary STL writers for solids, facet bodies and the stock mesh: an 80-byte header of the
// caller's, a little-endian 32-bit facet count (written as 0 and patched at the end), then one
// 50-byte record a facet (normal, three vertices as 32-bit floats, a zero attribute word). All
// values are computed in doubles and narrowed only when written.
//
// Paths are UTF-8 file names; every header argument is an 80-byte field copied unchanged.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/convex_mesh.h"

// ---- The stock mesh ----------------------------------------------------------------------------
// StockMesh and its arrays: solids/profiles/convex_mesh.h.

// ---- Writers ---------------------------------------------------------------------------------

// One facet record: the normal, the three points and the zero attribute word.
void WriteStlFacet(const TPt3d& normal, const TPt3d& a, const TPt3d& b, const TPt3d& c,
                   std::FILE* f);

// A caller's header text as the 80-byte field the writers take: the text up to its NUL, at most
// 80 bytes, the rest zeros, so nothing past a shorter text (or none) is read.
void StlHeaderFromText(const char* text, char out[80]);

// The body's own facet strips, each point moved by matrix and then multiplied by scale. append:
// the facets go after those of an existing file and its count at offset 80 grows by them (the
// header stays as it was). 0 in every case: a file that cannot be opened is left alone.
int32_t FacetBodyToStlFile(const char* path, const char header[80], const CBiBody& body,
                           const trMatrix& matrix, double scale, bool append);

// The solids (numbers of the current group) tessellated by the modeller at the tolerance
// (metres) into cs: the faces listed in the selection with the mark value (100: every listed
// face) to file 1, all faces to file 2; either pair may be null. -4 for a mark value above 100
// (compared unsigned), -1 for no solids, -2 when every listed solid is a facet body, else the
// modeller's answer. The selection flags of the modeller solids are left on the marked faces.
int32_t SolidsToStlFiles(std::vector<int32_t> solids, int32_t mark, int16_t cs, const char* file1,
                         const char* header1, const char* file2, const char* header2,
                         double tolerance, int32_t flag);
// The solids that hold at least one entry of the solid selection, with mark value 0.
int32_t SelectedSolidsToStl(int16_t cs, const char* file1, const char* header1, const char* file2,
                            const char* header2, double tolerance);

// The stock mesh, its points already in the wanted CS (cs is not used), as fans of its polygons:
// 0, -2 without a path, -3 when the file cannot be created, -4 for a mesh without polygons (the
// file then exists, empty). The mesh is freed on every return. A null header gives 80 blanks.
int32_t MeshToStlFile(StockMesh& mesh, int16_t cs, const char* path, const char* header);
