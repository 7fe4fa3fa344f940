#pragma once
// Facet files into the plug-in API's facet record: ASCII STL, binary STL, the "FBN2" facet-body
// file and the raw facet file of double corners. The readers work on the file's bytes with their
// length, so a damaged file can only give a status: every count a file gives is checked against
// the bytes that follow it before anything is read or allocated for it.
//
// Binary fields are little-endian. Coordinates are taken as they stand: no units, no transform,
// no merging of coincident vertices.
#include <cstddef>
#include <cstdint>
#include <vector>

// The record handed to plug-ins. A plain C layout: the caller owns it and passes it cleared; the
// arrays are malloc'ed so that FreeFacetRep and a plug-in's own free() release them alike.
// Corner c of facet f is index 3f + c; every corner carries its own vertex and normal.
struct FacetRep {
  int32_t numFacets;     // entries of the loop-count list
  int32_t numVertices;   // corners
  float* vertices;       // 3 x numVertices: x, y, z of each corner
  int32_t numIndices;    // equal to numVertices
  int32_t* indices;      // 0, 1, 2, ... in order
  float* normals;        // 3 x numVertices: the normal at each corner
  int32_t* facetValues;  // one a facet ("FBN2" files only); otherwise left as the caller passed it
};

// Forms a caller may ask for.
enum : int32_t { kFacetFormAuto = 0, kFacetFormStl = 1, kFacetFormBody = 2 };

// One read's lists. STL and raw files fill the index lists with the running corner number, the
// loop counts with 1 and the corner counts with 3 once a facet; an "FBN2" file gives them as
// they are stored.
class FacetFileReader {
 public:
  std::vector<int32_t> facetValues;
  std::vector<int32_t> vertexIndices;
  std::vector<int32_t> loopCounts;
  std::vector<int32_t> normalIndices;
  std::vector<int32_t> cornerCounts;
  std::vector<double> positions;  // x, y, z a vertex
  std::vector<double> normals;    // x, y, z a corner

  // 2 binary STL (its size is 84 + 50 x the count at offset 80), 1 ASCII STL ("solid",
  // "facet", "vertex" and "endfacet" all occur, in any case), -1 neither.
  static int32_t GetStlFileKind(const uint8_t* bytes, size_t size);
  // 0, also when no facet was read; -1 when the file is no STL or its facet count is more than
  // its bytes hold (nothing is then added).
  int32_t ReadStlFile(const uint8_t* bytes, size_t size);
  // An "FBN2" file, else the raw form: 0, or -1 for a block count above 10,000,000 or one the
  // rest of the file cannot hold.
  int32_t ReadFacetBodyFile(const uint8_t* bytes, size_t size);
  // 0; -2 for another tag or a version other than 1; -1 for a negative section count or one
  // the rest of the file cannot hold.
  int32_t ReadFBN2File(const uint8_t* bytes, size_t size);
  // The lists into the record: 0, or -1 (the record untouched) without a facet, for an "FBN2"
  // vertex index outside its positions, fewer normals than corners, fewer facet values than
  // facets, or memory that cannot be had.
  int32_t ToFacetRep(FacetRep* rep) const;
  void Clear();
};

// A fresh reader over the bytes in the form asked for: 0 success; -1 the bytes cannot be read
// in that form, the form is not 0, 1 or 2, or no facet was read; -2 a null record.
int32_t FacetBytesToRep(const uint8_t* bytes, size_t size, FacetRep* rep, int32_t form);
// The same over the whole file at path (-1 when it cannot be read).
int32_t FacetFileToRep(const char* path, FacetRep* rep, int32_t form);
// Releases the four arrays that are not null; -1 for a null record, else 0. The fields keep
// their values.
int32_t FreeFacetRep(FacetRep* rep);
